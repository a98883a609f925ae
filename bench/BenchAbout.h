#pragma once
// What a bench is and measures, for its --help: the build gives every bench
// its name and the opening comment of its source (bench/BenchAbout.cmake).

#include <string>

extern const char* const kPlixBenchName;
extern const char* const kPlixBenchAbout;

// The usage of a bench that takes no options of its own.
inline std::string PlixBenchUsage() {
    return std::string("Usage: ") + kPlixBenchName + " [Google Benchmark's options]\n\n" + kPlixBenchAbout +
           "\n  -h, --help    print this help and exit\n";
}
