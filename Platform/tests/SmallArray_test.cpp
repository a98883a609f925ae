// The small array against std::vector, the same steps done to both: in
// place, across the step to the heap, and copied either way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "Platform/SmallArray.h"

namespace {

using TSmall = CSmallArray<uint64_t, 6>;

void ExpectSame(const TSmall& small, const std::vector<uint64_t>& model) {
    ASSERT_EQ(small.size(), model.size());
    EXPECT_EQ(small.empty(), model.empty());
    EXPECT_TRUE(std::equal(small.begin(), small.end(), model.begin(), model.end()));
}

}  // namespace

TEST(SmallArray, DoesWhatAVectorDoesInPlaceAndOnTheHeap) {
    TSmall small(6);
    std::vector<uint64_t> model(6);
    ExpectSame(small, model);
    for (uint64_t v = 1; v <= 20; ++v) {  // through the step to the heap
        small.push_back(v);
        model.push_back(v);
        small[0] = v * 3;
        model[0] = v * 3;
        ExpectSame(small, model);
    }
    small.resize(3);
    model.resize(3);
    ExpectSame(small, model);
    small.resize(9);  // the slots that come back read 0
    model.resize(9);
    ExpectSame(small, model);
    small.assign(4, 7);
    model.assign(4, 7);
    ExpectSame(small, model);
    std::rotate(small.begin(), small.begin() + 1, small.end());
    EXPECT_EQ(small.front(), 7u);
    small.clear();
    model.clear();
    ExpectSame(small, model);
}

TEST(SmallArray, CopiesAreEqualAndApart) {
    for (size_t n : {0u, 2u, 6u, 7u, 15u}) {
        TSmall a;
        for (size_t i = 0; i < n; ++i) a.push_back(i + 1);
        TSmall b(a);
        EXPECT_EQ(a, b) << n;
        TSmall c(2);
        c = a;
        EXPECT_EQ(c, a) << n;
        c.push_back(99);
        EXPECT_NE(c, a) << n;
        if (n > 0) {
            b[0] = 42;
            EXPECT_EQ(a[0], 1u) << n;
        }
        TSmall big(12);
        big = a;  // a copy into one already on the heap
        EXPECT_EQ(big, a) << n;
    }
}
