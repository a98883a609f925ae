#pragma once
// The members of the engine's two interfaces as late-bound callers see them:
// dispid, name, type, access and help text, in interface order. They serve
// IDispatch (names to dispids, calls by dispid) and the saved settings,
// which read and write every property through it.

#include <string>
#include <vector>

#include "Common/Dll/ZorWebCast/IKorvexWebCast.h"

enum class EWebCastAccess {
    kGetPut,  // a property with getter and setter, the getter first
    kPutGet,  // the same, the setter first in the interface
    kGet,     // read only
    kMethod,
};

struct SWebCastMember {
    DISPID dispid;
    const char* name;
    // The property's type; for a method the type of its result (VT_EMPTY
    // for none).
    VARTYPE type;
    EWebCastAccess access;
};

// IKorvexWebCast's members, in interface order.
const std::vector<SWebCastMember>& WebCastMembers();
// IKorvexWebCastPbp's members (all methods whose result is the success flag).
const std::vector<SWebCastMember>& WebCastPbpMembers();
// The member of a dispid, or nullptr.
const SWebCastMember* FindWebCastMember(const std::vector<SWebCastMember>& members, DISPID dispid);
// The help text of an accessor ("property Port") or a method ("method Start").
std::string WebCastMemberHelp(const SWebCastMember& member, bool put);

// One property the saved settings hold (all three forms carry these, in
// this order), with the settings page that edits it (null: none).
struct SWebCastMappedProperty {
    const char* name;  // also its key in a property bag
    DISPID dispid;
    const CLSID* page;
};
// The 34 entries; DefaultPort stands in it twice.
const std::vector<SWebCastMappedProperty>& WebCastPropertyMap();

// IDispatch of the engine's interfaces. Names are found ignoring ASCII
// case; only the member's own name is known (no parameter names).
HRESULT WebCastGetIDsOfNames(const std::vector<SWebCastMember>& members, OLECHAR** names, UINT count, DISPID* ids);
// Calls a member by dispid: property get (no arguments) and put (one), or
// a method with its arguments. DISP_E_MEMBERNOTFOUND for an unknown dispid
// or a kind of call the member does not take, DISP_E_BADPARAMCOUNT,
// DISP_E_TYPEMISMATCH (with *argErr), DISP_E_EXCEPTION when the member
// itself failed (its result in the EXCEPINFO).
HRESULT InvokeWebCastMember(IKorvexWebCast* engine, DISPID dispid, WORD flags, DISPPARAMS* params, VARIANT* result,
                            EXCEPINFO* info, UINT* argErr);
HRESULT InvokeWebCastMember(IKorvexWebCastPbp* pbp, DISPID dispid, WORD flags, DISPPARAMS* params, VARIANT* result,
                            EXCEPINFO* info, UINT* argErr);
inline const std::vector<SWebCastMember>& WebCastMembersOf(IKorvexWebCast*) { return WebCastMembers(); }
inline const std::vector<SWebCastMember>& WebCastMembersOf(IKorvexWebCastPbp*) { return WebCastPbpMembers(); }

// The IDispatch of one of the engine's dual interfaces, by its own member
// table. There is no type information to give.
template <class I>
class CWebCastDualPart : public I {
public:
    HRESULT GetTypeInfoCount(UINT* count) final {
        if (!count) return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** info) final {
        if (!info) return E_POINTER;
        *info = nullptr;
        return DISP_E_BADINDEX;
    }
    HRESULT GetIDsOfNames(REFIID riid, OLECHAR** names, UINT count, LCID, DISPID* ids) final {
        if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
        return WebCastGetIDsOfNames(WebCastMembersOf(static_cast<I*>(this)), names, count, ids);
    }
    HRESULT Invoke(DISPID dispid, REFIID riid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* info,
                   UINT* argErr) final {
        if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
        return InvokeWebCastMember(static_cast<I*>(this), dispid, flags, params, result, info, argErr);
    }
};
