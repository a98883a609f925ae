// The periodic timer: its period rules, its ticks, and that no tick comes
// once it is killed or gone.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "Common/Dll/KorvexWebCast/VnTimer.h"
#include "Common/Dll/KorvexWebCast/tests/WaitFor.h"

namespace {

// Shared between the test and the timer's callback, so every field is atomic.
struct SProbe {
    std::atomic<int> ticks{0}, late{0};
    std::atomic<bool> gone{false};
    std::atomic<DWORD> lastId{0};
};

// Counts a tick as late when it arrives after the test has marked the timer gone.
void Tick(DWORD id, intptr_t user) {
    auto* probe = reinterpret_cast<SProbe*>(user);
    if (probe->gone) ++probe->late;
    probe->lastId = id;
    ++probe->ticks;
}

TEST(VnTimer, PeriodRulesAndTicks) {
    CVnTimer idle;
    EXPECT_FALSE(idle.IsRunning());
    // A period of 0 starts the timer at the 1000 ms default.
    EXPECT_TRUE(idle.StartPeriodic(0));
    EXPECT_EQ(idle.GetDelay(), 1000);
    EXPECT_FALSE(idle.StartPeriodic(5));  // a running timer keeps its period
    EXPECT_EQ(idle.GetDelay(), 1000);
    CVnTimer huge;
    // A period of 5,000,000 ms is clamped to kMaxPeriodMs.
    huge.StartPeriodic(5000000);
    EXPECT_EQ(huge.GetDelay(), CVnTimer::kMaxPeriodMs);

    SProbe probe;
    CVnTimer timer;
    timer.SetCallback(&Tick, reinterpret_cast<intptr_t>(&probe));
    ASSERT_TRUE(timer.StartPeriodic(2));
    ASSERT_TRUE(WaitFor([&] { return probe.ticks.load() >= 3; }));
    // The callback receives the timer's own id.
    EXPECT_EQ(probe.lastId.load(), timer.GetTimerId());
    timer.Kill();
    EXPECT_FALSE(timer.IsRunning());
    const int after = probe.ticks;
    // Ten milliseconds would hold several 2 ms ticks, yet none may arrive after Kill.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(probe.ticks.load(), after);
    ASSERT_TRUE(timer.StartPeriodic(1));  // killed timers start again
    ASSERT_TRUE(WaitFor([&] { return probe.ticks.load() > after; }));
}

TEST(VnTimer, NoTickComesAfterTheTimerIsGone) {
    // Odd rounds let the timer tick for a millisecond before it is destroyed. Even rounds destroy
    // it almost at once.
    for (int i = 0; i < 100; ++i) {
        auto probe = std::make_unique<SProbe>();
        {
            CVnTimer timer;
            timer.SetCallback(&Tick, reinterpret_cast<intptr_t>(probe.get()));
            timer.StartPeriodic(1);
            if (i % 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Set only after the destructor has returned, so any tick counted from here on came too
        // late.
        probe->gone = true;
        std::this_thread::yield();
        EXPECT_EQ(probe->late.load(), 0);
    }
}

}  // namespace
