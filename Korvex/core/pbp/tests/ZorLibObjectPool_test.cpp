// Where a play-by-play tree's objects live: every object keeps its own
// bytes whatever is made and freed around it, and objects made one after
// another lie one after another.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <random>
#include <vector>

#include "Korvex/core/pbp/KorvexSegment.h"
#include "Korvex/core/pbp/ZorLibObjectPool.h"

namespace {

struct SLive {
    unsigned char* at;
    std::size_t size;
    unsigned char mark;
};

bool Intact(const SLive& o) {
    return std::all_of(o.at, o.at + o.size, [&](unsigned char c) { return c == o.mark; });
}

}  // namespace

TEST(ZorLibObjectPool, ObjectsKeepTheirBytesThroughAnyOrderOfMakingAndFreeing) {
    // Sizes of several classes, one beyond the blocks' largest; enough
    // objects to fill many blocks, freed at random and made again, until
    // everything is freed and made once more.
    std::mt19937 random(7);
    const std::size_t sizes[] = {24, 184, 208, 240, 512, 513, 2000};
    std::vector<SLive> live;
    unsigned char mark = 0;
    auto make = [&](std::size_t size) {
        auto* at = static_cast<unsigned char*>(ZorLibAllocateObject(size));
        mark = static_cast<unsigned char>(mark + 1);
        std::memset(at, mark, size);
        live.push_back({at, size, mark});
    };
    auto freeAt = [&](std::size_t i) {
        ZorLibFreeObject(live[i].at, live[i].size);
        live[i] = live.back();
        live.pop_back();
    };
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 6000; ++i) make(sizes[random() % std::size(sizes)]);
        for (int i = 0; i < 4000 && !live.empty(); ++i) freeAt(random() % live.size());
        for (const SLive& o : live) ASSERT_TRUE(Intact(o)) << "an object of " << o.size << " bytes was overwritten";
    }
    // No two objects share a byte.
    std::vector<std::pair<std::uintptr_t, std::uintptr_t>> spans;
    for (const SLive& o : live) spans.push_back({reinterpret_cast<std::uintptr_t>(o.at), o.size});
    std::sort(spans.begin(), spans.end());
    for (std::size_t i = 1; i < spans.size(); ++i) ASSERT_LE(spans[i - 1].first + spans[i - 1].second, spans[i].first);
    while (!live.empty()) freeAt(live.size() - 1);
    for (int i = 0; i < 3000; ++i) make(208);
    for (const SLive& o : live) ASSERT_TRUE(Intact(o));
    while (!live.empty()) freeAt(0);
}

TEST(ZorLibObjectPool, PlaysMadeOneAfterAnotherLieOneAfterAnother) {
#if !ZORLIB_OBJECT_POOL
    GTEST_SKIP() << "under a sanitizer the objects come from the general heap";
#else
    // Between them, what an entry also makes on the heap (a string, a
    // vector) goes elsewhere.
    std::vector<CKorvexSegment*> plays;
    std::vector<std::vector<char>> others;
    for (int i = 0; i < 1000; ++i) {
        plays.push_back(new CKorvexSegment(1, i, 0));
        others.emplace_back(200 + i % 50);
    }
    int next = 0;
    for (size_t i = 1; i < plays.size(); ++i)
        if (reinterpret_cast<char*>(plays[i]) - reinterpret_cast<char*>(plays[i - 1]) ==
            static_cast<std::ptrdiff_t>((sizeof(CKorvexSegment) + 15) / 16 * 16))
            ++next;
    // Only a change of block breaks the run.
    EXPECT_GE(next, 990);
    for (CKorvexSegment* p : plays) delete p;
#endif
}
