#pragma once
// A bench with a main of its own reads its sizes first ("--matches N", ...)
// and hands the rest to Google Benchmark. --help prints the bench's own
// usage, then Google Benchmark's, and exits before anything is made.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/ToolOptions.h"

class CBenchOptions : public CToolOptions {
public:
    CBenchOptions(int argc, char** argv, const char* usage) : CToolOptions(argc, argv), m_program(argv[0]) {
        if (!Help()) return;
        std::fputs(usage, stdout);
        std::fputs("\nGoogle Benchmark's own options follow.\n\n", stdout);
        std::fflush(stdout);
        std::string help = "--help";
        char* args[] = {m_program, help.data(), nullptr};
        int n = 2;
        benchmark::Initialize(&n, args);  // prints its usage and exits
        std::exit(0);
    }

    // After the bench has taken its own options: a fault in them ends the
    // bench; what is left goes to Google Benchmark. 0 to go on.
    int InitializeBenchmark() {
        if (!Error().empty()) {
            std::fprintf(stderr, "%s: %s\nTry %s --help.\n", m_program, Error().c_str(), m_program);
            return 2;
        }
        std::vector<std::string> rest = Remaining();
        std::vector<char*> args = {m_program};
        for (std::string& a : rest) args.push_back(a.data());
        int n = static_cast<int>(args.size());
        args.push_back(nullptr);
        benchmark::Initialize(&n, args.data());
        return benchmark::ReportUnrecognizedArguments(n, args.data()) ? 1 : 0;
    }

private:
    char* m_program;
};
