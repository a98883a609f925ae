#pragma once
// Waits for something another thread does, without sleeping longer than
// needed: polls every millisecond up to a limit long enough to tell a hang
// from a slow machine.

#include <chrono>
#include <thread>

#include "Platform/testkit/Slowness.h"

template <class F>
bool WaitFor(F&& done, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    const auto until = std::chrono::steady_clock::now() + TestBound(limit);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
