#pragma once
// Waits for something another thread does, without sleeping longer than
// needed: polls every millisecond up to a limit.

#include <chrono>
#include <thread>

template <class F>
bool WaitFor(F&& done, std::chrono::milliseconds limit = std::chrono::milliseconds(3000)) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
