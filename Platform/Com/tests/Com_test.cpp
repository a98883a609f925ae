/*
 * Tests of the COM emulation layer. They check that BSTRs keep their length and convert to UTF-8
 * and the code page, and that VariantChangeType works in the C locale. They also cover bounds,
 * locking and deep copies of SAFEARRAYs, a global interface table shared across threads, and the
 * empty connection-point helpers.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <thread>
#include <vector>

#include "Platform/Com/Variant.h"

namespace {

TEST(Bstr, KeepsLengthAndUnicodeAndConvertsToTheCodePage) {
    // "Zoë ☃" is five UTF-16 units, each character one unit, so Length is 5 while Utf8 gives the
    // original bytes back.
    CComBSTR s("Zoë ☃");
    EXPECT_EQ(s.Length(), 5u);
    EXPECT_EQ(s.Utf8(), "Zoë ☃");
    // Copy returns a new BSTR that the caller owns, hence the SysFreeString.
    BSTR copy = s.Copy();
    EXPECT_EQ(SysStringLen(copy), 5u);
    SysFreeString(copy);
    EXPECT_EQ(SysStringLen(nullptr), 0u);

    // Embedded NUL survives: the length is kept, not searched.
    OLECHAR raw[] = {L'a', 0, L'b'};
    BSTR withNul = SysAllocStringLen(raw, 3);
    EXPECT_EQ(BstrToUtf8(withNul), std::string("a\0b", 3));
    SysFreeString(withNul);

    // A character the code page lacks (the snowman) and a byte that is not valid UTF-8 both come
    // out as '?'. The ë becomes one byte and converts back.
    EXPECT_EQ(Utf8ToCodePage("Zoë ☃"), "Zo\xEB ?");
    EXPECT_EQ(CodePageToUtf8("Zo\xEB"), "Zoë");
    EXPECT_EQ(Utf8ToCodePage("bad \xFF byte"), "bad ? byte");
}

// Builders of raw VARIANTs for the case table. V leaves the value fields as VariantInit set them.
VARIANT V(VARTYPE vt) {
    VARIANT v;
    VariantInit(&v);
    v.vt = vt;
    return v;
}
VARIANT I4(int32_t i) {
    VARIANT v = V(VT_I4);
    v.lVal = i;
    return v;
}
VARIANT R8(double d) {
    VARIANT v = V(VT_R8);
    v.dblVal = d;
    return v;
}
VARIANT Bool(bool b) {
    VARIANT v = V(VT_BOOL);
    v.boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}

TEST(Variant, ConvertsInTheCLocaleAndRefusesNullAndBadText) {
    // A user's decimal comma must not reach the text forms.
    const char* old = std::setlocale(LC_ALL, nullptr);
    std::string saved = old ? old : "C";
    // If this locale is not installed, setlocale returns null and changes nothing, and the cases
    // run in the locale already in force.
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    struct SCase {
        VARIANT from;
        const char* textIn;  // when set, the source is this text
        VARTYPE to;
        HRESULT hr;
        const char* expect;
    };
    // Each row converts to `to` and expects `hr`, then `expect` as text. Empty gives "" or 0, null
    // is refused for every target, and text is trimmed but needs a point, not a comma. 99999999999
    // overflows 32 bits, and halves go to even (2.5 → 2, 3.5 → 4).
    const SCase cases[] = {
        {I4(2), nullptr, VT_BSTR, S_OK, "2"},
        {R8(2.5), nullptr, VT_BSTR, S_OK, "2.5"},
        {R8(1e21), nullptr, VT_BSTR, S_OK, "1E+21"},
        {Bool(true), nullptr, VT_BSTR, S_OK, "True"},
        {V(VT_EMPTY), nullptr, VT_BSTR, S_OK, ""},
        {V(VT_NULL), nullptr, VT_BSTR, DISP_E_TYPEMISMATCH, nullptr},
        {V(VT_NULL), nullptr, VT_I4, DISP_E_TYPEMISMATCH, nullptr},
        {V(VT_EMPTY), " 42 ", VT_I4, S_OK, "42"},
        {V(VT_EMPTY), "2,5", VT_R8, DISP_E_TYPEMISMATCH, nullptr},
        {V(VT_EMPTY), "2.5", VT_R8, S_OK, "2.5"},
        {V(VT_EMPTY), "abc", VT_I4, DISP_E_TYPEMISMATCH, nullptr},
        {V(VT_EMPTY), "", VT_I4, DISP_E_TYPEMISMATCH, nullptr},
        {V(VT_EMPTY), "99999999999", VT_I4, DISP_E_OVERFLOW, nullptr},
        {V(VT_EMPTY), "False", VT_BOOL, S_OK, "False"},
        {R8(2.5), nullptr, VT_I4, S_OK, "2"},  // half to even
        {R8(3.5), nullptr, VT_I4, S_OK, "4"},
        {V(VT_EMPTY), nullptr, VT_I4, S_OK, "0"},
    };
    for (const SCase& c : cases) {
        // A row with text converts from a BSTR variant of that text and ignores `from`.
        CComVariant from = c.textIn ? CComVariant(c.textIn) : CComVariant(c.from);
        CComVariant out;
        HRESULT hr = VariantChangeType(&out, &from, 0, c.to);
        SCOPED_TRACE(std::string(c.textIn ? c.textIn : "") + " -> " + std::to_string(c.to));
        ASSERT_EQ(hr, c.hr);
        if (c.expect) {
            std::string text;
            // The result is read back as text so that rows of every type compare as strings.
            ASSERT_TRUE(out.ToText(text));
            EXPECT_EQ(text, c.expect);
            EXPECT_EQ(out.vt, c.to);
        }
    }
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(SafeArray, BoundsElementsLocksAndDeepCopies) {
    // Each bound is {count, lower bound}, the first for dimension 1. Dimension 1 runs from -1 to 0
    // (-1 + 2 - 1) and dimension 2 from 10 to 12 (10 + 3 - 1).
    SAFEARRAYBOUND bounds[2] = {{2, -1}, {3, 10}};
    SAFEARRAY* psa = SafeArrayCreate(VT_BSTR, 2, bounds);
    ASSERT_NE(psa, nullptr);
    int32_t lb = 0, ub = 0;
    ASSERT_EQ(SafeArrayGetLBound(psa, 1, &lb), S_OK);
    ASSERT_EQ(SafeArrayGetUBound(psa, 1, &ub), S_OK);
    EXPECT_EQ(lb, -1);
    EXPECT_EQ(ub, 0);
    ASSERT_EQ(SafeArrayGetUBound(psa, 2, &ub), S_OK);
    EXPECT_EQ(ub, 12);
    // Dimensions count from 1, so dimension 3 of a two-dimensional array is a bad index.
    EXPECT_EQ(SafeArrayGetLBound(psa, 3, &lb), DISP_E_BADINDEX);

    CComBSTR text("x");
    int32_t at[2] = {0, 12};
    EXPECT_EQ(SafeArrayPutElement(psa, at, text.Get()), S_OK);
    // 1 is past dimension 1's upper bound of 0.
    int32_t outside[2] = {1, 12};
    EXPECT_EQ(SafeArrayPutElement(psa, outside, text.Get()), DISP_E_BADINDEX);

    ASSERT_EQ(SafeArrayLock(psa), S_OK);
    // Destroy is refused while a lock is held.
    EXPECT_EQ(SafeArrayDestroy(psa), DISP_E_ARRAYISLOCKED);
    ASSERT_EQ(SafeArrayUnlock(psa), S_OK);
    // An unlock with no lock held is refused instead of taking the count below zero.
    EXPECT_EQ(SafeArrayUnlock(psa), E_UNEXPECTED);

    CComVariant holder;
    holder.vt = VT_ARRAY | VT_BSTR;
    holder.parray = psa;
    // Copying the variant gives a new array whose element reads back as the same text.
    CComVariant copy(holder);
    ASSERT_NE(copy.parray, psa);
    BSTR got = nullptr;
    ASSERT_EQ(SafeArrayGetElement(copy.parray, at, &got), S_OK);
    EXPECT_EQ(BstrToUtf8(got), "x");
    SysFreeString(got);
    // Zero dimensions and VT_UNKNOWN elements are both refused with a null array.
    EXPECT_EQ(SafeArrayCreate(VT_BSTR, 0, bounds), nullptr);
    EXPECT_EQ(SafeArrayCreate(VT_UNKNOWN, 1, bounds), nullptr);
}

const IID IID_ITestThing = {0x1234, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8}};

// Counts its live instances in *m_alive so that the test can see when the last reference goes. It
// answers only IUnknown and IID_ITestThing.
class CThing final : public IUnknown {
public:
    explicit CThing(int* alive) : m_alive(alive) { ++*m_alive; }
    ~CThing() override { --*m_alive; }
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (riid != IID_IUnknown && riid != IID_ITestThing) return E_NOINTERFACE;
        *ppv = this;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return m_refs.AddRefImpl(); }
    ULONG Release() override { return m_refs.ReleaseImpl(this); }

private:
    int* m_alive;
    CComRefCount m_refs;
};

TEST(GlobalInterfaceTable, HoldsObjectsByCookieAcrossThreadsUntilRevoked) {
    int alive = 0;
    CComPtr<IGlobalInterfaceTable> git;
    ASSERT_EQ(CoGetStdGlobalInterfaceTable(&git), S_OK);
    DWORD cookie = 0;
    {
        CComPtr<CThing> thing = MakeComObject<CThing>(&alive);
        ASSERT_EQ(git->RegisterInterfaceInGlobal(thing, IID_ITestThing, &cookie), S_OK);
        EXPECT_NE(cookie, 0u);
        const IID other = {9, 9, 9, {0}};
        DWORD none = 7;
        // An interface the object refuses fails the registration and zeros the cookie; the 7
        // beforehand proves it was written.
        EXPECT_EQ(git->RegisterInterfaceInGlobal(thing, other, &none), E_NOINTERFACE);
        EXPECT_EQ(none, 0u);
    }
    // The local pointer is gone, so only the table's reference keeps the object alive.
    EXPECT_EQ(alive, 1);  // the table keeps it
    std::vector<std::thread> threads;
    // Four threads each fetch and release the object 200 times at once. A failed fetch does not
    // fail the test.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                IUnknown* p = nullptr;
                if (SUCCEEDED(git->GetInterfaceFromGlobal(cookie, IID_ITestThing, reinterpret_cast<void**>(&p))))
                    p->Release();
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(git->RevokeInterfaceFromGlobal(cookie), S_OK);
    // Revoking dropped the last reference, and afterwards the cookie is unknown to both calls.
    EXPECT_EQ(alive, 0);
    IUnknown* p = nullptr;
    EXPECT_EQ(git->GetInterfaceFromGlobal(cookie, IID_ITestThing, reinterpret_cast<void**>(&p)), E_INVALIDARG);
    EXPECT_EQ(git->RevokeInterfaceFromGlobal(cookie), E_INVALIDARG);
}

TEST(ConnectionPoints, AnEmptyMapOffersNone) {
    // A non-null sentinel shows that the failure clears the out-parameter.
    IConnectionPoint* point = reinterpret_cast<IConnectionPoint*>(1);
    EXPECT_EQ(NoConnectionPoint(IID_IUnknown, &point), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(point, nullptr);
    CComPtr<IEnumConnectionPoints> points;
    ASSERT_EQ(NoConnectionPoints(&points), S_OK);
    IConnectionPoint* got[1] = {};
    // 5 shows that Next writes the count. S_FALSE means fewer than asked were fetched, here none.
    ULONG fetched = 5;
    EXPECT_EQ(points->Next(1, got, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
}

}  // namespace
