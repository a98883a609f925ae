// The main of a bench without one of its own: --help names the bench and
// what it measures before Google Benchmark's own options.

#include <benchmark/benchmark.h>

#include "bench/BenchAbout.h"
#include "bench/BenchOptions.h"

int main(int argc, char** argv) {
    CBenchOptions options(argc, argv, PlixBenchUsage().c_str());
    if (const int fault = options.InitializeBenchmark()) return fault;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
