#pragma once
// Time bounds of tests. A bound in a test is there to catch a hang or a lock
// held across an operation, never to measure speed (the benchmarks in bench/
// do that): it is set well above the normal figure and multiplied by the
// factor in PLIX_TEST_SLOWNESS (default 1), which scripts/test raises for
// the sanitizer passes and a user can raise on a slow or loaded machine.

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <string_view>
#include <system_error>

// The factor (at least 1); a value that is not a number counts as 1.
inline double TestSlowness() {
    static const double factor = [] {
        const char* text = std::getenv("PLIX_TEST_SLOWNESS");
        if (!text) return 1.0;
        const std::string_view s(text);
        double value = 1.0;
        const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
        return ec == std::errc() && end == s.data() + s.size() && value > 1.0 ? value : 1.0;
    }();
    return factor;
}

// A bound for this machine: `quiet` (the bound on a quiet machine, already
// well above the normal figure) times the factor.
template <class Rep, class Period>
std::chrono::milliseconds TestBound(std::chrono::duration<Rep, Period> quiet) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(quiet).count();
    return std::chrono::milliseconds(static_cast<long long>(static_cast<double>(ms) * TestSlowness()));
}

// The same in plain milliseconds, for the APIs that take an int.
inline int TestBoundMs(int quietMs) { return static_cast<int>(TestBound(std::chrono::milliseconds(quietMs)).count()); }
