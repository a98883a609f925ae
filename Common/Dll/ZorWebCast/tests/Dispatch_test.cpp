// The engine through IDispatch, and the engine aggregated in another object.
#include "Common/Dll/ZorWebCast/KorvexWebCastMembers.h"
#include "Common/Dll/ZorWebCast/tests/WebCastFixture.h"

namespace {

struct SCall {
    std::vector<CComVariant> args;  // last argument first, as Invoke takes them
    DISPID named = DISPID_PROPERTYPUT;
    CComVariant result;
    EXCEPINFO info{};
    UINT argErr = 99;
};

HRESULT Call(IDispatch* object, DISPID dispid, WORD flags, SCall& call) {
    static_assert(sizeof(CComVariant) == sizeof(VARIANT));
    DISPPARAMS params{call.args.data(), flags == DISPATCH_PROPERTYPUT ? &call.named : nullptr,
                      static_cast<UINT>(call.args.size()), flags == DISPATCH_PROPERTYPUT ? 1u : 0u};
    return object->Invoke(dispid, IID_NULL, 0, flags, &params, &call.result, &call.info, &call.argErr);
}

CComVariant Get(IDispatch* object, DISPID dispid) {
    SCall call;
    EXPECT_EQ(Call(object, dispid, DISPATCH_PROPERTYGET, call), S_OK) << dispid;
    return call.result;
}

HRESULT Put(IDispatch* object, DISPID dispid, const VARIANT& value) {
    SCall call;
    call.args = {value};
    return Call(object, dispid, DISPATCH_PROPERTYPUT, call);
}

// Every property reaches its own accessor: a value put by dispid is what
// the interface then reads, and what a get by dispid gives.
TEST_F(WebCastTest, EveryPropertyIsReachedByItsDispid) {
    IKorvexWebCast* face = engine;
    for (const auto& member : WebCastMembers()) {
        if (member.access == EWebCastAccess::kMethod || member.access == EWebCastAccess::kGet) continue;
        if (member.dispid == 35) continue;  // CstvUrlPath: put does nothing
        // The hosts take host names only.
        const bool host = member.dispid == 56 || member.dispid == 57;
        CComVariant value = member.type != VT_BSTR ? CComVariant(int32_t(100 + member.dispid))
                            : host                 ? CComVariant("host" + std::to_string(member.dispid) + ".example")
                                                   : CComVariant("the value of " + std::to_string(member.dispid));
        ASSERT_EQ(Put(face, member.dispid, value), S_OK) << member.name;
        DISPID id = 0;
        OLECHAR* names[1];
        std::wstring name = Utf8ToWide(member.name);
        names[0] = name.data();
        ASSERT_EQ(face->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
        EXPECT_EQ(id, member.dispid);
        EXPECT_EQ(Get(face, member.dispid).vt, member.type) << member.name;
        CComVariant text(Get(face, member.dispid));
        ASSERT_EQ(text.ChangeType(VT_BSTR), S_OK);
        CComVariant expected(value);
        ASSERT_EQ(expected.ChangeType(VT_BSTR), S_OK);
        EXPECT_EQ(BstrToUtf8(text.bstrVal), BstrToUtf8(expected.bstrVal)) << member.name;
    }
    long port = 0;
    engine->get_Port(&port);
    EXPECT_EQ(port, 106);
    CComBSTR mac;
    engine->get_MAC(&mac);
    EXPECT_EQ(mac.Utf8(), "the value of 42");
}

TEST_F(WebCastTest, LateBoundCallsAreCheckedAndFailuresComeBackInTheExceptionInfo) {
    IKorvexWebCast* face = engine;
    SCall call;
    EXPECT_EQ(Call(face, 2, DISPATCH_PROPERTYGET, call), DISP_E_MEMBERNOTFOUND);  // dispid 2 is not used
    EXPECT_EQ(Put(face, 14, CComVariant(int32_t(1))), DISP_E_MEMBERNOTFOUND);     // Running is read only
    SCall two;
    two.args = {CComVariant(int32_t(1)), CComVariant(int32_t(2))};
    EXPECT_EQ(Call(face, 6, DISPATCH_PROPERTYGET, two), DISP_E_BADPARAMCOUNT);
    SCall text;
    text.args = {CComVariant("twenty-one")};
    EXPECT_EQ(Call(face, 6, DISPATCH_PROPERTYPUT, text), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(text.argErr, 0u);
    SCall zero;
    zero.args = {CComVariant(int32_t(0))};
    EXPECT_EQ(Call(face, 7, DISPATCH_PROPERTYPUT, zero), DISP_E_EXCEPTION);
    EXPECT_EQ(zero.info.scode, E_INVALIDARG);
    EXPECT_EQ(Get(face, 7).lVal, 10000);

    DISPID ids[2];
    std::wstring a = L"whitebrandport", b = L"pVal";
    OLECHAR* names[2] = {a.data(), b.data()};
    EXPECT_EQ(face->GetIDsOfNames(IID_NULL, names, 2, 0, ids), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids[0], 53);
    EXPECT_EQ(ids[1], DISPID_UNKNOWN);
    UINT count = 9;
    EXPECT_EQ(face->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 0u);

    const auto help = [](DISPID id, bool put) {
        return WebCastMemberHelp(*FindWebCastMember(WebCastMembers(), id), put);
    };
    EXPECT_EQ(help(16, false), "property Version");
    EXPECT_EQ(help(53, true), "property WhitebrandPort");
    EXPECT_EQ(help(53, false), "property WhiteBrandPort");
    EXPECT_EQ(help(9, false), "method Start");
}

TEST_F(WebCastTest, MethodsAndThePlayByPlayAreCalledByDispidToo) {
    IKorvexWebCast* face = engine;
    SCall set;
    set.args = {CComVariant("H"), CComVariant("CurPoss")};
    ASSERT_EQ(Call(face, 17, DISPATCH_METHOD, set), S_OK);
    SCall get;
    get.args = {CComVariant("CurPoss")};
    ASSERT_EQ(Call(face, 18, DISPATCH_METHOD, get), S_OK);
    EXPECT_EQ(BstrToUtf8(get.result.bstrVal), "H");
    EXPECT_EQ(Get(face, 34).vt, VT_UI4);
    EXPECT_EQ(Get(face, 34).ulVal, 0x01u);

    CComVariant pbpValue = Get(face, 15);
    ASSERT_EQ(pbpValue.vt, VT_DISPATCH);
    IDispatch* pbp = pbpValue.pdispVal;
    SCall add;
    add.args = {CComVariant(""),
                CComVariant("Match"),
                CComVariant(int32_t(0)),
                CComVariant(int32_t(1)),
                CComVariant(int32_t(ZORCAST_ID_LAST)),
                CComVariant(int32_t(ZORCAST_ID_ROOT))};
    ASSERT_EQ(Call(pbp, 1, DISPATCH_METHOD, add), S_OK);
    EXPECT_EQ(add.result.lVal, 1);
    CComVariant xml;
    VARIANT byRef;
    VariantInit(&byRef);
    byRef.vt = VT_BYREF | VT_VARIANT;
    byRef.pvarVal = &xml;
    SCall getXml;
    getXml.args.emplace_back(byRef);  // a reference: copied as it is
    ASSERT_EQ(Call(pbp, 3, DISPATCH_METHOD, getXml), S_OK);
    EXPECT_EQ(BstrToUtf8(xml.bstrVal),
              "<PlayByPlay><Competition ID=\"1\"><DisplayString>Match</DisplayString></Competition></PlayByPlay>");
}

// An object that aggregates the engine: the engine's interfaces answer for
// it, and its references are the outer object's.
class COuter final : public IUnknown {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_IUnknown) {
            *ppv = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        return inner->QueryInterface(riid, ppv);
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }  // the test owns it

    ULONG refs = 1;
    CComPtr<IUnknown> inner;
};

TEST_F(WebCastTest, CanBeAggregated) {
    COuter outer;
    void* out = nullptr;
    EXPECT_EQ(CKorvexWebCast::CreateObject(&outer, IID_IKorvexWebCast, &out), CLASS_E_NOAGGREGATION);
    ASSERT_EQ(CKorvexWebCast::CreateObject(&outer, IID_IUnknown, reinterpret_cast<void**>(&outer.inner)), S_OK);
    EXPECT_EQ(outer.refs, 1u);

    CComPtr<IKorvexWebCast> face;
    ASSERT_EQ(outer.QueryInterface(IID_IKorvexWebCast, reinterpret_cast<void**>(&face)), S_OK);
    EXPECT_EQ(outer.refs, 2u);  // the reference is the outer object's
    CComPtr<IUnknown> identity;
    ASSERT_EQ(face->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
    EXPECT_EQ(identity.Get(), static_cast<IUnknown*>(&outer));
    identity.Release();
    long refresh = 0;
    EXPECT_EQ(face->get_RefreshTime(&refresh), S_OK);
    EXPECT_EQ(refresh, 10000);
    face.Release();
    EXPECT_EQ(outer.refs, 1u);
    outer.inner.Release();  // the engine goes with its own last reference
}

}  // namespace
