// The engine's interfaces for late-bound callers: the member table and the
// calls by dispid.
#include "Common/Dll/ZorWebCast/KorvexWebCastMembers.h"

#include "Platform/Ascii.h"

namespace {

using A = EWebCastAccess;

// One row of kStrings: a dispid with pointers to the BSTR getter and setter of IKorvexWebCast.
// InvokeWebCastMember finds the row by dispid and calls through it as engine->*get or
// engine->*put.
struct SStringAccessors {
    DISPID dispid;
    HRESULT (IKorvexWebCast::*get)(BSTR*);
    HRESULT (IKorvexWebCast::*put)(BSTR);
};
// The VT_I4 counterpart of SStringAccessors. InvokeWebCastMember scans kLongs in the same way once
// kStrings has no row for the dispid.
struct SLongAccessors {
    DISPID dispid;
    HRESULT (IKorvexWebCast::*get)(long*);
    HRESULT (IKorvexWebCast::*put)(long);
};

// Token pasting builds get_Name and put_Name from the property name, so every name listed must
// have both accessors on IKorvexWebCast or the table does not compile.
#define ZOR_S(id, Name) \
    { id, &IKorvexWebCast::get_##Name, &IKorvexWebCast::put_##Name }
// Every dispid here is a VT_BSTR property that takes puts in WebCastMembers, including the kPutGet
// ones (52, 54, 55). The read-only string, version (16), is absent and is served by the switch in
// InvokeWebCastMember.
const SStringAccessors kStrings[] = {
    ZOR_S(1, SeasonDBPath),        ZOR_S(3, UploadURL),    ZOR_S(4, UserName),       ZOR_S(5, Password),
    ZOR_S(24, IndexPage),          ZOR_S(26, CstvUsn),     ZOR_S(27, CstvPsw),       ZOR_S(31, CstvUrl),
    ZOR_S(35, CstvUrlPath),        ZOR_S(38, TidelinkURL), ZOR_S(42, MAC),           ZOR_S(44, GameFile),
    ZOR_S(45, HomeFile),           ZOR_S(46, VsrFile),     ZOR_S(52, WhiteBrandUrl), ZOR_S(54, WhiteBrandDefaultUrl),
    ZOR_S(55, WhiteBrandLocalUrl), ZOR_S(56, ResultsHost), ZOR_S(57, ConfigHost),
};
#undef ZOR_S
#define ZOR_L(id, Name) \
    { id, &IKorvexWebCast::get_##Name, &IKorvexWebCast::put_##Name }
// The settable VT_I4 properties. The read-only Running (14) and the method FinalUpload (37) are
// absent and go through the switch instead.
const SLongAccessors kLongs[] = {
    ZOR_L(6, Port),
    ZOR_L(7, RefreshTime),
    ZOR_L(8, Enable),
    ZOR_L(13, CompID),
    ZOR_L(19, AutoGenFileName),
    ZOR_L(20, OutputXML),
    ZOR_L(21, LiveScore),
    ZOR_L(22, Log),
    ZOR_L(23, UploadWebIndex),
    ZOR_L(25, WebCastEnabled),
    ZOR_L(28, CstvRefreshTime),
    ZOR_L(29, CstvPort),
    ZOR_L(30, CstvEnabled),
    ZOR_L(32, DefaultPort),
    ZOR_L(33, CstvDefaultPort),
    ZOR_L(39, SyncPort),
    ZOR_L(40, TidelinkEnabled),
    ZOR_L(41, SyncDefaultPort),
    ZOR_L(43, UdpPort),
    ZOR_L(47, PlaywireEnabled),
    ZOR_L(48, NetworkEnabled),
    ZOR_L(49, FileEnabled),
    ZOR_L(50, DefaultUdp),
    ZOR_L(51, IsWhiteBrand),
    ZOR_L(53, WhiteBrandPort),
};
#undef ZOR_L

// Puts a member's result into the caller's variant (when there is one).
void Give(VARIANT* result, CComVariant value) {
    // With no result variant the value is simply dropped. CComVariant's destructor then frees a
    // string or releases an object that was handed over.
    if (!result) return;
    // Frees whatever the caller's variant held before it is overwritten.
    VariantClear(result);
    *static_cast<VARIANT*>(result) = value;
    // The bitwise copy moves ownership into result. Marking value empty stops its destructor from
    // freeing what result now holds.
    value.vt = VT_EMPTY;
}

// Where long is 64 bits, the value is narrowed to 32 bits here.
void GiveLong(VARIANT* result, long value) { Give(result, CComVariant(static_cast<int32_t>(value))); }

// Takes over the BSTR without copying it, so the caller must not free it afterwards.
void GiveString(VARIANT* result, BSTR value) {
    CComVariant v;
    v.vt = VT_BSTR;
    v.bstrVal = value;  // taken over
    Give(result, std::move(v));
}

// vt decides how the pointer is read: punkVal and pdispVal share storage. Ownership of the
// reference passes to the variant.
void GiveObject(VARIANT* result, VARTYPE vt, IUnknown* object) {
    CComVariant v;
    v.vt = vt;
    v.punkVal = object;  // the reference is taken over
    Give(result, std::move(v));
}

// The kind of call and its number of arguments.
HRESULT CheckCall(const SWebCastMember& member, WORD flags, const DISPPARAMS* params, UINT arguments, bool& put) {
    // A null DISPPARAMS counts as zero arguments.
    const UINT count = params ? params->cArgs : 0;
    put = false;
    // A method takes only DISPATCH_METHOD. For example, a property get on Start (9) gives
    // DISP_E_MEMBERNOTFOUND.
    if (member.access == A::kMethod) {
        if (!(flags & DISPATCH_METHOD)) return DISP_E_MEMBERNOTFOUND;
    } else if (flags & DISPATCH_PROPERTYPUT) {
        // Both kGetPut and kPutGet take puts; only kGet refuses them.
        if (member.access == A::kGet) return DISP_E_MEMBERNOTFOUND;
        // A put always needs exactly one argument, whatever the caller asked for. For example, a
        // put on Port (6) with cArgs 1 gives S_OK with put set.
        put = true;
        arguments = 1;
    } else if (!(flags & (DISPATCH_PROPERTYGET | DISPATCH_METHOD))) {
        return DISP_E_MEMBERNOTFOUND;
    }
    // The count must match exactly. Named arguments (cNamedArgs) are not looked at.
    return count == arguments ? S_OK : DISP_E_BADPARAMCOUNT;
}

// The value of a property put, converted to the property's type.
HRESULT PutValue(const DISPPARAMS* params, VARTYPE vt, CComVariant& value, UINT* argErr) {
    // CheckCall has already made sure there is exactly one argument, so rgvarg[0] exists. The
    // conversion writes into value and leaves the caller's argument unchanged.
    HRESULT hr = VariantChangeType(&value, &params->rgvarg[0], 0, vt);
    if (FAILED(hr)) {
        // The argument at fault is index 0 in rgvarg, the only argument.
        if (argErr) *argErr = 0;
        return DISP_E_TYPEMISMATCH;
    }
    return S_OK;
}

// The member's own result: failures go back in the EXCEPINFO.
HRESULT Done(HRESULT hr, EXCEPINFO* info) { return FAILED(hr) ? DispFailure(hr, info) : S_OK; }

}  // namespace

// The table is built on the first call and returned by reference afterwards. Dispid 2 has no
// entry, so FindWebCastMember gives nullptr for it and Invoke answers DISP_E_MEMBERNOTFOUND.
const std::vector<SWebCastMember>& WebCastMembers() {
    static const std::vector<SWebCastMember> members = {
        {1, "SeasonDBPath", VT_BSTR, A::kGetPut},
        {3, "UploadURL", VT_BSTR, A::kGetPut},
        {4, "UserName", VT_BSTR, A::kGetPut},
        {5, "Password", VT_BSTR, A::kGetPut},
        {6, "Port", VT_I4, A::kGetPut},
        {7, "RefreshTime", VT_I4, A::kGetPut},
        {8, "Enable", VT_I4, A::kGetPut},
        {9, "Start", VT_EMPTY, A::kMethod},
        {10, "Stop", VT_EMPTY, A::kMethod},
        {11, "Restart", VT_EMPTY, A::kMethod},
        {12, "GetStatus", VT_UNKNOWN, A::kMethod},
        {13, "CompID", VT_I4, A::kGetPut},
        {14, "Running", VT_I4, A::kGet},
        {15, "PlayByPlay", VT_DISPATCH, A::kGet},
        {16, "version", VT_BSTR, A::kGet},
        {17, "SetOption", VT_EMPTY, A::kMethod},
        {18, "GetOption", VT_VARIANT, A::kMethod},
        {19, "AutoGenFileName", VT_I4, A::kGetPut},
        {20, "OutputXML", VT_I4, A::kGetPut},
        {21, "LiveScore", VT_I4, A::kGetPut},
        {22, "Log", VT_I4, A::kGetPut},
        {23, "UploadWebIndex", VT_I4, A::kGetPut},
        {24, "IndexPage", VT_BSTR, A::kGetPut},
        {25, "WebCastEnabled", VT_I4, A::kGetPut},
        {26, "CstvUsn", VT_BSTR, A::kGetPut},
        {27, "CstvPsw", VT_BSTR, A::kGetPut},
        {28, "CstvRefreshTime", VT_I4, A::kGetPut},
        {29, "CstvPort", VT_I4, A::kGetPut},
        {30, "CstvEnabled", VT_I4, A::kGetPut},
        {31, "CstvUrl", VT_BSTR, A::kGetPut},
        {32, "DefaultPort", VT_I4, A::kGetPut},
        {33, "CstvDefaultPort", VT_I4, A::kGetPut},
        {34, "OutType", VT_UI4, A::kGet},
        {35, "CstvUrlPath", VT_BSTR, A::kGetPut},
        {36, "XmlDoc", VT_UNKNOWN, A::kGet},
        {37, "FinalUpload", VT_I4, A::kMethod},
        {38, "TidelinkURL", VT_BSTR, A::kGetPut},
        {39, "SyncPort", VT_I4, A::kGetPut},
        {40, "TidelinkEnabled", VT_I4, A::kGetPut},
        {41, "SyncDefaultPort", VT_I4, A::kGetPut},
        {42, "MAC", VT_BSTR, A::kGetPut},
        {43, "UdpPort", VT_I4, A::kGetPut},
        {44, "GameFile", VT_BSTR, A::kGetPut},
        {45, "HomeFile", VT_BSTR, A::kGetPut},
        {46, "VsrFile", VT_BSTR, A::kGetPut},
        {47, "PlaywireEnabled", VT_I4, A::kGetPut},
        {48, "NetworkEnabled", VT_I4, A::kGetPut},
        {49, "FileEnabled", VT_I4, A::kGetPut},
        {50, "DefaultUdp", VT_I4, A::kGetPut},
        {51, "IsWhiteBrand", VT_I4, A::kPutGet},
        {52, "WhiteBrandUrl", VT_BSTR, A::kPutGet},
        {53, "WhiteBrandPort", VT_I4, A::kGetPut},
        {54, "WhiteBrandDefaultUrl", VT_BSTR, A::kPutGet},
        {55, "WhiteBrandLocalUrl", VT_BSTR, A::kPutGet},
        {56, "ResultsHost", VT_BSTR, A::kGetPut},
        {57, "ConfigHost", VT_BSTR, A::kGetPut},
        {58, "BeginHandOver", VT_EMPTY, A::kMethod},
        {59, "EndHandOver", VT_EMPTY, A::kMethod},
    };
    return members;
}

// The dispids run 1 to 6 with no gap. The PBP InvokeWebCastMember relies on this when it indexes
// kArguments by dispid.
const std::vector<SWebCastMember>& WebCastPbpMembers() {
    static const std::vector<SWebCastMember> members = {
        {1, "Add", VT_I4, A::kMethod},       {2, "Delete", VT_I4, A::kMethod},
        {3, "GetXML", VT_I4, A::kMethod},    {4, "SetXML", VT_I4, A::kMethod},
        {5, "PbpAddXml", VT_I4, A::kMethod}, {6, "DeleteCstvPbpNodes", VT_I4, A::kMethod},
    };
    return members;
}

const std::vector<SWebCastMappedProperty>& WebCastPropertyMap() {
    // The entries hold these addresses, not copies of the CLSIDs. Entries with a null page
    // (SeasonDBPath, RefreshTime, Enable, one DefaultPort, CompID) have no settings page.
    static const CLSID* const web = &CLSID_PPKorvexWebCast;
    static const CLSID* const cstv = &CLSID_PPWebCastCSTV;
    static const CLSID* const sync = &CLSID_PPKorvexTidelink;
    static const CLSID* const feed = &CLSID_PPPlaywire;
    static const std::vector<SWebCastMappedProperty> map = {
        {"SeasonDBPath", 1, nullptr},
        {"UploadURL", 3, web},
        {"UserName", 4, web},
        {"Password", 5, web},
        {"Port", 6, web},
        {"RefreshTime", 7, nullptr},
        {"Enable", 8, nullptr},
        {"DefaultPort", 32, nullptr},
        {"CompID", 13, nullptr},
        {"AutoGenFileName", 19, web},
        {"OutputXML", 20, web},
        {"LiveScore", 21, web},
        {"WebCastEnabled", 25, web},
        {"MAC", 42, web},
        {"CstvUsn", 26, cstv},
        {"CstvPsw", 27, cstv},
        {"CstvRefreshTime", 28, cstv},
        {"CstvPort", 29, cstv},
        {"CstvEnabled", 30, cstv},
        {"CstvUrl", 31, cstv},
        {"DefaultPort", 32, cstv},
        {"CstvDefaultPort", 33, cstv},
        {"TidelinkURL", 38, sync},
        {"SyncPort", 39, sync},
        {"TidelinkEnabled", 40, sync},
        {"SyncDefaultPort", 41, sync},
        {"UdpPort", 43, feed},
        {"GameFile", 44, feed},
        {"HomeFile", 45, feed},
        {"VsrFile", 46, feed},
        {"PlaywireEnabled", 47, feed},
        {"NetworkEnabled", 48, feed},
        {"FileEnabled", 49, feed},
        {"DefaultUdp", 50, feed},
    };
    return map;
}

// A linear scan that returns the first match. Each dispid occurs once in both tables.
const SWebCastMember* FindWebCastMember(const std::vector<SWebCastMember>& members, DISPID dispid) {
    for (const auto& m : members)
        if (m.dispid == dispid) return &m;
    return nullptr;
}

// Methods return before any dispid check, so the two exceptions below only ever apply to
// IKorvexWebCast properties.
std::string WebCastMemberHelp(const SWebCastMember& member, bool put) {
    if (member.access == A::kMethod) return std::string("method ") + member.name;
    // The help text says "Version" although the table name is "version".
    if (member.dispid == 16) return "property Version";
    // Only the setter of WhiteBrandPort says "WhitebrandPort"; its getter uses the table name.
    if (member.dispid == 53 && put) return "property WhitebrandPort";
    return std::string("property ") + member.name;
}

HRESULT WebCastGetIDsOfNames(const std::vector<SWebCastMember>& members, OLECHAR** names, UINT count, DISPID* ids) {
    // Null arrays are refused before anything is written.
    if (!names || !ids) return E_POINTER;
    HRESULT hr = S_OK;
    for (UINT i = 0; i < count; ++i) {
        // Every slot starts unknown and only names[0] is matched. For example, count 2 with
        // {"port", "x"} gives ids {6, DISPID_UNKNOWN} and DISP_E_UNKNOWNNAME.
        ids[i] = DISPID_UNKNOWN;
        if (i == 0 && names[0]) {
            // The name is converted to UTF-8 before comparing. The loop does not stop at a match,
            // but the table names are distinct, so at most one matches.
            const std::string name = WideToUtf8(names[0]);
            for (const auto& m : members)
                if (EqualsNoCase(name, m.name)) ids[0] = m.dispid;
        }
        // Once an unknown name sets the failure, a later known one does not clear it.
        if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

HRESULT InvokeWebCastMember(IKorvexWebCast* engine, DISPID dispid, WORD flags, DISPPARAMS* params, VARIANT* result,
                            EXCEPINFO* info, UINT* argErr) {
    // An unknown dispid fails here, before any check of flags or arguments.
    const SWebCastMember* member = FindWebCastMember(WebCastMembers(), dispid);
    if (!member) return DISP_E_MEMBERNOTFOUND;
    // SetOption (17) takes two arguments and GetOption (18) takes one. Every other method and
    // every property get takes none.
    const UINT arguments = dispid == 17 ? 2 : dispid == 18 ? 1 : 0;
    bool put = false;
    // put tells the table loops below whether to call the setter or the getter.
    HRESULT hr = CheckCall(*member, flags, params, arguments, put);
    if (FAILED(hr)) return hr;

    // Properties are tried first in kStrings, then in kLongs. A dispid in neither table falls
    // through to the switch.
    for (const auto& s : kStrings) {
        if (s.dispid != dispid) continue;
        if (put) {
            CComVariant value;
            if (FAILED(hr = PutValue(params, VT_BSTR, value, argErr))) return hr;
            // The converted BSTR is only lent to the setter; value frees it on return.
            return Done((engine->*s.put)(value.bstrVal), info);
        }
        BSTR out = nullptr;
        // When the getter fails, result is left untouched and the error goes into EXCEPINFO.
        if (FAILED(hr = (engine->*s.get)(&out))) return Done(hr, info);
        GiveString(result, out);
        return S_OK;
    }
    for (const auto& l : kLongs) {
        if (l.dispid != dispid) continue;
        if (put) {
            CComVariant value;
            if (FAILED(hr = PutValue(params, VT_I4, value, argErr))) return hr;
            // lVal is valid because PutValue converted the argument to VT_I4.
            return Done((engine->*l.put)(value.lVal), info);
        }
        long out = 0;
        if (FAILED(hr = (engine->*l.get)(&out))) return Done(hr, info);
        GiveLong(result, out);
        return S_OK;
    }

    // Only methods and read-only properties reach this switch. CheckCall has already refused puts
    // on these members, so put is not consulted.
    switch (dispid) {
        case 9:
            return Done(engine->Start(), info);
        case 10:
            return Done(engine->Stop(), info);
        case 11:
            return Done(engine->Restart(), info);
        case 12: {
            IXMLDOMNode* node = nullptr;
            if (FAILED(hr = engine->GetStatus(&node))) return Done(hr, info);
            GiveObject(result, VT_UNKNOWN, node);
            return S_OK;
        }
        case 14: {
            long running = 0;
            if (FAILED(hr = engine->get_Running(&running))) return Done(hr, info);
            GiveLong(result, running);
            return S_OK;
        }
        case 15: {
            IDispatch* pbp = nullptr;
            // The reference the getter returns is handed to the VT_DISPATCH variant, and then to
            // result.
            if (FAILED(hr = engine->get_PlayByPlay(&pbp))) return Done(hr, info);
            CComVariant v;
            v.vt = VT_DISPATCH;
            v.pdispVal = pbp;
            Give(result, std::move(v));
            return S_OK;
        }
        case 16: {
            BSTR version = nullptr;
            if (FAILED(hr = engine->get_version(&version))) return Done(hr, info);
            GiveString(result, version);
            return S_OK;
        }
        case 17: {
            CComVariant name;
            // DispGetParam counts positions in call order, while rgvarg is stored last-first. The
            // name is position 0 (rgvarg[1]) and the value is rgvarg[0], the second argument.
            if (FAILED(hr = DispGetParam(params, 0, VT_BSTR, &name, argErr))) return hr;
            const VARIANT& value = params->rgvarg[0];
            // A value passed by reference as VT_BYREF|VT_VARIANT is unwrapped; a null reference is
            // refused. The value is passed on without type conversion.
            const VARIANT* plain = value.vt == (VT_BYREF | VT_VARIANT) ? value.pvarVal : &value;
            if (!plain) return E_INVALIDARG;
            return Done(engine->SetOption(name.bstrVal, *plain), info);
        }
        case 18: {
            CComVariant name, value;
            if (FAILED(hr = DispGetParam(params, 0, VT_BSTR, &name, argErr))) return hr;
            if (FAILED(hr = engine->GetOption(name.bstrVal, &value))) return Done(hr, info);
            // Whatever type GetOption wrote is moved into result unchanged.
            Give(result, std::move(value));
            return S_OK;
        }
        case 34: {
            unsigned long out = 0;
            if (FAILED(hr = engine->get_OutType(&out))) return Done(hr, info);
            CComVariant v;
            v.vt = VT_UI4;
            // Where unsigned long is 64 bits, OutType is narrowed to 32 bits for VT_UI4.
            v.ulVal = static_cast<uint32_t>(out);
            Give(result, std::move(v));
            return S_OK;
        }
        case 36: {
            IXMLDOMDocument2* doc = nullptr;
            if (FAILED(hr = engine->get_XmlDoc(&doc))) return Done(hr, info);
            // The IXMLDOMDocument2 reference is handed over tagged as VT_UNKNOWN.
            GiveObject(result, VT_UNKNOWN, doc);
            return S_OK;
        }
        case 37: {
            long ok = 0;
            if (FAILED(hr = engine->FinalUpload(&ok))) return Done(hr, info);
            GiveLong(result, ok);
            return S_OK;
        }
        case 58:
            return Done(engine->BeginHandOver(), info);
        case 59:
            return Done(engine->EndHandOver(), info);
        default:
            // With the present tables every dispid in WebCastMembers is served above. This is
            // reached only if the tables fall out of step.
            return DISP_E_MEMBERNOTFOUND;
    }
}

HRESULT InvokeWebCastMember(IKorvexWebCastPbp* pbp, DISPID dispid, WORD flags, DISPPARAMS* params, VARIANT* result,
                            EXCEPINFO* info, UINT* argErr) {
    const SWebCastMember* member = FindWebCastMember(WebCastPbpMembers(), dispid);
    if (!member) return DISP_E_MEMBERNOTFOUND;
    // The argument counts are indexed by dispid, and slot 0 is unused. The lookup above limits
    // dispid to 1–6, so the index stays in range. For example, PbpAddXml (5) takes 4 arguments.
    static const UINT kArguments[] = {0, 6, 1, 1, 1, 4, 2};
    bool put = false;
    HRESULT hr = CheckCall(*member, flags, params, kArguments[dispid], put);
    if (FAILED(hr)) return hr;
    // Fetches the argument at a call-order position, converted to vt. On a failure it sets
    // *argErr.
    const auto arg = [&](UINT position, VARTYPE vt, CComVariant& out) {
        return DispGetParam(params, position, vt, &out, argErr);
    };
    // Every PBP method reports a success flag here, and it comes back to the caller as VT_I4.
    long ok = 0;
    switch (dispid) {
        case 1: {
            CComVariant parent, index, id, team, text, shot;
            // The || chain stops at the first argument that fails and returns its HRESULT; later
            // arguments are not read.
            if (FAILED(hr = arg(0, VT_I4, parent)) || FAILED(hr = arg(1, VT_I4, index)) ||
                FAILED(hr = arg(2, VT_I4, id)) || FAILED(hr = arg(3, VT_I4, team)) ||
                FAILED(hr = arg(4, VT_BSTR, text)) || FAILED(hr = arg(5, VT_BSTR, shot)))
                return hr;
            hr = pbp->Add(parent.lVal, index.lVal, id.lVal, team.lVal, text.bstrVal, shot.bstrVal, &ok);
            break;
        }
        case 2: {
            CComVariant id;
            if (FAILED(hr = arg(0, VT_I4, id))) return hr;
            hr = pbp->Delete(id.lVal, &ok);
            break;
        }
        case 3: {
            // The XML comes back in the caller's variant, passed by reference.
            VARIANT& out = params->rgvarg[0];
            // GetXML writes into the caller's own variable, so only a non-null VT_BYREF|VT_VARIANT
            // is accepted.
            if (out.vt != (VT_BYREF | VT_VARIANT) || !out.pvarVal) {
                if (argErr) *argErr = 0;
                return DISP_E_TYPEMISMATCH;
            }
            hr = pbp->GetXML(out.pvarVal, &ok);
            break;
        }
        case 4: {
            CComVariant xml;
            if (FAILED(hr = arg(0, VT_BSTR, xml))) return hr;
            hr = pbp->SetXML(xml.bstrVal, &ok);
            break;
        }
        case 5: {
            CComVariant root, parent, sibling;
            if (FAILED(hr = arg(0, VT_BSTR, root)) || FAILED(hr = arg(1, VT_I4, parent)) ||
                FAILED(hr = arg(2, VT_I4, sibling)))
                return hr;
            // rgvarg is stored last-first, so index 0 is the fourth argument, the node. It is read
            // directly because DispGetParam is not used for objects here.
            const VARIANT& nodeArg = params->rgvarg[0];
            CComPtr<IXMLDOMNode> node;
            // VT_UNKNOWN and VT_DISPATCH are read alike through punkVal. If QueryInterface fails,
            // node stays null.
            if ((nodeArg.vt == VT_UNKNOWN || nodeArg.vt == VT_DISPATCH) && nodeArg.punkVal)
                nodeArg.punkVal->QueryInterface(IID_IXMLDOMNode, reinterpret_cast<void**>(&node));
            // VT_EMPTY or VT_NULL passes a null node. Any other argument that did not yield a node
            // is a type mismatch at rgvarg index 0.
            if (!node && nodeArg.vt != VT_EMPTY && nodeArg.vt != VT_NULL) {
                if (argErr) *argErr = 0;
                return DISP_E_TYPEMISMATCH;
            }
            hr = pbp->PbpAddXml(root.bstrVal, parent.lVal, sibling.lVal, node, &ok);
            break;
        }
        case 6: {
            CComVariant id, root;
            if (FAILED(hr = arg(0, VT_I4, id)) || FAILED(hr = arg(1, VT_BSTR, root))) return hr;
            hr = pbp->DeleteCstvPbpNodes(id.lVal, root.bstrVal, &ok);
            break;
        }
        default:
            return DISP_E_MEMBERNOTFOUND;
    }
    // Unlike the engine's members, every PBP failure goes through DispFailure here.
    if (FAILED(hr)) return DispFailure(hr, info);
    GiveLong(result, ok);
    return S_OK;
}
