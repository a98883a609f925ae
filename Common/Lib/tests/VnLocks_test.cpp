/*
 * Tests the lock, global interface table and safe array wrappers through their visible behaviour.
 * The critical section test counts nested entries of one lock object and probes from a second
 * thread whether the section is free. The SmartGIT test checks what is refused before and after
 * Create. The safe array tests check bounds, counts, element access, the exception thrown for a
 * bad lower bound, and which arrays Attach accepts.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Common/Lib/VnLocks.h"

namespace {

// True when another thread can take the section now.
bool FreeForOthers(CVnCriticalSection& section) {
    // The probe thread is joined at once, so a held section makes this call wait rather than
    // return false; a passing test only ever sees true.
    std::atomic<bool> got{false};
    std::thread([&] {
        CVnCriticalSectionLock probe(section);
        got = true;
    }).join();
    return got;
}

TEST(VnCriticalSectionLock, LeavesExactlyAsOftenAsItEntered) {
    CVnCriticalSection section;
    {
        CVnCriticalSectionLock lock(section);
        lock.Enter();
        lock.Enter();
        // The constructor enters once, so two more Enter calls make 3.
        EXPECT_EQ(lock.Count(), 3);
        lock.Leave();
        EXPECT_EQ(lock.Count(), 2);
    }
    EXPECT_TRUE(FreeForOthers(section));
    {
        CVnCriticalSectionLock lock(section);
        lock.Leave();
        // Leave at a count of 0 does nothing, so the count does not go negative and the section
        // stays free.
        lock.Leave();  // at 0: nothing
        EXPECT_EQ(lock.Count(), 0);
        EXPECT_TRUE(FreeForOthers(section));
    }
    EXPECT_TRUE(FreeForOthers(section));
}

TEST(SmartGIT, OneCreatePerHolderAndCookiesThatFailWhenUnknown) {
    CSmartGIT git;
    // Before Create there is no table, so Register yields kNoCookie; after Create a null object is
    // refused the same way.
    EXPECT_EQ(git.Register(IID_IUnknown, nullptr), CSmartGIT::kNoCookie);  // no table yet
    ASSERT_TRUE(git.Create());
    EXPECT_FALSE(git.Create());
    EXPECT_TRUE(git.IsCreated());
    EXPECT_EQ(git.Register(IID_IUnknown, nullptr), CSmartGIT::kNoCookie);
    void* p = nullptr;
    // A cookie that was never registered makes Get and Revoke fail.
    EXPECT_FALSE(git.Get(12345, IID_IUnknown, &p));
    EXPECT_FALSE(git.Revoke(12345));
    // A second holder in the same process reaches the same table.
    CSmartGIT other;
    // Create succeeds for a new holder even though the first holder already created the table.
    EXPECT_TRUE(other.Create());
}

TEST(VnSafeArray, BoundsCountsAndRefusals) {
    // Four elements from lower bound 0 give upper bound 3; asking about a dimension that does not
    // exist gives -1.
    CVnSafeArrayString one(4, 0);
    ASSERT_TRUE(one.IsValid());
    EXPECT_EQ(one.GetLBound(1), 0);
    EXPECT_EQ(one.GetUBound(1), 3);
    EXPECT_EQ(one.GetCount(1), 4);
    EXPECT_EQ(one.GetCount(2), -1);
    CComBSTR s("v");
    EXPECT_TRUE(one.PutElement(s, 3));
    EXPECT_FALSE(one.PutElement(s, 4));
    EXPECT_FALSE(one.PutElement(s, -1000, -1000, -1000, -1000, -1000));
    BSTR got = nullptr;
    ASSERT_TRUE(one.GetElement(&got, 3));
    EXPECT_EQ(BstrToUtf8(got), "v");
    SysFreeString(got);

    // Two dimensions: the last pair given is dimension 1.
    CVnSafeArrayVariant two(2, 0, 3, 5);
    // Dimension 1 is 3 elements from 5, so index 7 is its last; dimension 2 is 2 elements from 0.
    EXPECT_EQ(two.GetCount(1), 3);
    EXPECT_EQ(two.GetLBound(1), 5);
    EXPECT_EQ(two.GetCount(2), 2);
    EXPECT_TRUE(two.PutElement(CComVariant(int32_t(7)), 1, 7));
    CComVariant back;
    EXPECT_TRUE(two.GetElement(&back, 1, 7));
    EXPECT_EQ(back.lVal, 7);
    CComVariant copy;
    ASSERT_TRUE(two.GetVariant(&copy));
    EXPECT_EQ(copy.vt, VT_ARRAY | VT_VARIANT);

    EXPECT_NO_THROW(CVnSafeArrayString(1, -999));
    // A lower bound of -1000 throws a long while -999 is accepted; VnGuarded turns that throw into
    // E_FAIL.
    EXPECT_THROW(CVnSafeArrayString(1, -1000), long);
    EXPECT_EQ(VnGuarded([] {
                  CVnSafeArrayString bad(1, -1000);
                  return S_OK;
              }),
              E_FAIL);

    // Upper bound -1 reads as a failure, so the count is -1.
    CVnSafeArrayString negative(2, -2);
    EXPECT_EQ(negative.GetUBound(1), -1);
    EXPECT_EQ(negative.GetCount(1), -1);
}

TEST(VnSafeArray, AttachTakesOnlyStringArrays) {
    CVnSafeArrayVariant source(2, 0);
    CComVariant variantArray;
    ASSERT_TRUE(source.GetVariant(&variantArray));
    CVnSafeArrayString target(1, 0);
    // An array of variants is refused with a throw, and both the source variant and the target
    // array are left as they were.
    EXPECT_THROW(target.Attach(variantArray), long);
    EXPECT_EQ(variantArray.vt, VT_ARRAY | VT_VARIANT);
    EXPECT_EQ(target.GetCount(1), 1);

    CVnSafeArrayString strings(3, 1);
    CComVariant stringArray;
    ASSERT_TRUE(strings.GetVariant(&stringArray));
    target.Attach(stringArray);
    // Attaching a string array takes it out of the variant, which becomes VT_EMPTY.
    EXPECT_EQ(stringArray.vt, VT_EMPTY);
    EXPECT_EQ(target.GetCount(1), 3);
    EXPECT_EQ(target.GetLBound(1), 1);
}

}  // namespace
