#pragma once
// Late-bound calls: IDispatch, through which a caller reaches an object's
// properties and methods by number (a dispid) with their arguments in
// variants. An object describes its members in a table of its own; there is
// no type-library format here, so GetTypeInfoCount answers 0.

#include <cstdint>
#include <string>

#include "Platform/Com/ComBase.h"
#include "Platform/Com/Variant.h"

using DISPID = int32_t;
using LCID = uint32_t;
using UINT = uint32_t;
using WORD = uint16_t;

constexpr DISPID DISPID_UNKNOWN = -1;
constexpr DISPID DISPID_PROPERTYPUT = -3;

// What a call to Invoke asks for.
constexpr WORD DISPATCH_METHOD = 0x1;
constexpr WORD DISPATCH_PROPERTYGET = 0x2;
constexpr WORD DISPATCH_PROPERTYPUT = 0x4;

// The arguments of a call: the last argument first (rgvarg[0]); a property
// put passes its value as the one named argument DISPID_PROPERTYPUT.
struct DISPPARAMS {
    VARIANT* rgvarg;
    DISPID* rgdispidNamedArgs;
    UINT cArgs;
    UINT cNamedArgs;
};

// Why a member failed: Invoke answers DISP_E_EXCEPTION and fills scode with
// the member's own result.
struct EXCEPINFO {
    WORD wCode;
    BSTR bstrSource;
    BSTR bstrDescription;
    BSTR bstrHelpFile;
    DWORD dwHelpContext;
    HRESULT scode;
};

class ITypeInfo;

constexpr IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr IID IID_NULL = {0x00000000, 0x0000, 0x0000, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}};

class IDispatch : public IUnknown {
public:
    virtual HRESULT GetTypeInfoCount(UINT* pctinfo) = 0;
    virtual HRESULT GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) = 0;
    // The dispids of member names (ASCII letters in any case); the first
    // name is the member, the others its parameters. DISP_E_UNKNOWNNAME
    // with DISPID_UNKNOWN for each name that is not known.
    virtual HRESULT GetIDsOfNames(REFIID riid, OLECHAR** rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId) = 0;
    virtual HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                           VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) = 0;
};

// Argument `position` (0 = the first) of a call, converted to vt into
// `out`. DISP_E_PARAMNOTFOUND when the call has no such argument,
// DISP_E_TYPEMISMATCH (with *argErr set) when it does not convert.
HRESULT DispGetParam(const DISPPARAMS* params, UINT position, VARTYPE vt, VARIANT* out, UINT* argErr);

// Fills an EXCEPINFO (when given) for a member that failed with hr and
// returns DISP_E_EXCEPTION.
HRESULT DispFailure(HRESULT hr, EXCEPINFO* info);
