#pragma once
// A console reporter that, after the usual lines, prints every benchmark
// named "WORK/N" beside its raw baseline "WORK_Raw/N" of the same run: CPU
// and wall time, their ratios, and how the work grows from the smallest N
// it ran at (its CPU, and its ratio to raw). With repetitions it takes the
// median of the runs. A bench with a main of its own uses it as
//   CRatioReporter display; benchmark::RunSpecifiedBenchmarks(&display);

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "Platform/Format.h"
#include "bench/BenchAbout.h"
#include "bench/BenchOptions.h"

class CRatioReporter : public benchmark::ConsoleReporter {
public:
    CRatioReporter() : benchmark::ConsoleReporter(OO_None) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred || r.run_type != Run::RT_Iteration) continue;
            const std::string& name = r.run_name.function_name;
            const size_t slash = name.find('/');
            if (slash == std::string::npos) continue;
            const std::string family = name.substr(0, slash);
            const long n = std::atol(name.c_str() + slash + 1);
            STimes& t = m_times[family][n];
            const double unit = benchmark::GetTimeUnitMultiplier(r.time_unit);
            t.cpu.push_back(r.GetAdjustedCPUTime() / unit);
            t.wall.push_back(r.GetAdjustedRealTime() / unit);
        }
    }

    void Finalize() override {
        std::ostream& out = GetOutputStream();
        for (const auto& [family, sizes] : m_times) {
            if (family.size() > 4 && family.compare(family.size() - 4, 4, "_Raw") == 0) continue;
            const auto raw = m_times.find(family + "_Raw");
            out << "\n"
                << family << (raw == m_times.end() ? "" : " against " + family + "_Raw")
                << ": N, CPU and wall (ms), ratio to raw CPU / wall, growth from the smallest N (CPU, ratio)\n";
            double firstCpu = 0, firstRatio = 0;
            for (const auto& [n, t] : sizes) {
                const double cpu = Median(t.cpu) * 1e3, wall = Median(t.wall) * 1e3;
                out << Format("  %7ld %10.3f %10.3f", n, cpu, wall);
                double ratio = 0;
                if (raw != m_times.end()) {
                    const auto r = raw->second.find(n);
                    if (r != raw->second.end() && Median(r->second.cpu) > 0) {
                        ratio = cpu / (Median(r->second.cpu) * 1e3);
                        out << Format("   raw %10.3f %10.3f   %5.2fx / %5.2fx", Median(r->second.cpu) * 1e3,
                                      Median(r->second.wall) * 1e3, ratio, wall / (Median(r->second.wall) * 1e3));
                    }
                }
                if (firstCpu == 0) {
                    firstCpu = cpu;
                    firstRatio = ratio;
                } else {
                    out << Format("   growth x%.2f", cpu / firstCpu);
                    if (firstRatio > 0 && ratio > 0) out << Format(" (ratio x%.2f)", ratio / firstRatio);
                }
                out << "\n";
            }
        }
        ConsoleReporter::Finalize();
    }

private:
    struct STimes {
        std::vector<double> cpu, wall;  // seconds
    };
    static double Median(std::vector<double> v) {
        if (v.empty()) return 0;
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }
    std::map<std::string, std::map<long, STimes>> m_times;  // by family, then N
};

// The main of a bench that prints its ratios.
inline int RunWithRatios(int argc, char** argv) {
    CBenchOptions options(argc, argv, PlixBenchUsage().c_str());
    if (const int fault = options.InitializeBenchmark()) return fault;
    CRatioReporter display;
    benchmark::RunSpecifiedBenchmarks(&display);
    benchmark::Shutdown();
    return 0;
}
