// Start-up of the program on the sample season, offscreen, until its main
// window is shown (the program quits at the first turn of its event loop
// after start-up), beside a bare Qt program that shows an empty main window
// the same way (plix_bare_qt_window, which links Qt Widgets alone: this
// bench's own program links every library of the program, and would load
// them all for the floor too). Each run is a fresh process (the program this
// bench is, started again with --child, or the bare one), so both pay for
// loading and starting Qt. Target: Plix within 1 s.
//
// Then what a long match costs the start: Plix started on the season
// "Bench" alone, and on the match file of a 10,000-play match of that
// season (its season opened from it), each a fresh process whose CPU time
// (user and system, all threads) and minor page faults are read when it
// ends. The end of the run prints the CPU the match adds (median of the
// children's; and pair by pair, the season alone and then the match, the
// median of the pairs' differences). Target: at most 100 ms.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/records/KorvexActiveComp.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/TempFolder.h"
#include "Volleyball/app/PlixApp.h"
#include "bench/BenchFixture.h"
#include "bench/BenchMatch.h"
#include "bench/BenchOptions.h"
#include "tools/SampleSeason.h"

namespace {

const char kSeason[] = "Sample Season";

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The program as it starts, quitting once its window is up.
class CQuitWhenShownApp : public CPlixApp {
public:
    int InitInstance() override {
        if (!CPlixApp::InitInstance()) return 0;
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        return 1;
    }
};

// The program started with the command line given (after its name).
int RunPlix(int argc, char** argv) {
    std::vector<char*> args = {const_cast<char*>("Plix")};
    for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
    args.push_back(nullptr);
    CQuitWhenShownApp app;
    return app.Run(static_cast<int>(args.size()) - 1, args.data());
}

// The command line of each kind of child, set up in main.
std::map<std::string, std::vector<std::string>>& Children() {
    static std::map<std::string, std::vector<std::string>> children;
    return children;
}

// Each child's CPU time (ms) and minor page faults, as it ended.
struct SChildUse {
    std::vector<double> cpuMs, minflt;
};
std::map<std::string, SChildUse>& ChildUse() {
    static std::map<std::string, SChildUse> use;
    return use;
}

// Starts this program again as the child, waits for it and records its
// use; false when it did not start cleanly.
bool RunChildOnce(const char* which) {
    std::vector<std::string> all = {"bench_startup", "--child"};
    for (const std::string& a : Children()[which]) all.push_back(a);
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
        // Qt's notes about the offscreen screen would fill the report.
        int quiet = ::open("/dev/null", O_WRONLY);
        if (quiet >= 0) ::dup2(quiet, 2);
        if (std::strcmp(which, "bare") == 0)
            ::execl(PLIX_BARE_QT_WINDOW, "bare", static_cast<char*>(nullptr));
        else
            ::execv("/proc/self/exe", argv.data());
        ::_exit(127);
    }
    int status = 0;
    rusage use{};
    ::wait4(pid, &status, 0, &use);
    ChildUse()[which].cpuMs.push_back(static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) * 1e3 +
                                      static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e3);
    ChildUse()[which].minflt.push_back(static_cast<double>(use.ru_minflt));
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void RunChild(benchmark::State& state, const char* which) {
    for (auto _ : state)
        if (!RunChildOnce(which)) state.SkipWithError("the child did not start cleanly");
    state.counters["child_cpu_ms"] = Median(ChildUse()[which].cpuMs);
    state.counters["child_minflt"] = Median(ChildUse()[which].minflt);
}

// What the match adds, pair by pair: the season alone and then its match,
// one right after the other, so that both meet the same moments of a shared
// machine (a run of ten of each meets the machine's load at two times).
std::vector<double>& PairedDifferences() {
    static std::vector<double> differences;
    return differences;
}

void BM_PlixStartupMatchOverSeasonPaired(benchmark::State& state) {
    for (auto _ : state) {
        if (!RunChildOnce("pairedSeason") || !RunChildOnce("pairedMatch"))
            state.SkipWithError("the child did not start cleanly");
        PairedDifferences().push_back(ChildUse()["pairedMatch"].cpuMs.back() -
                                      ChildUse()["pairedSeason"].cpuMs.back());
    }
    state.counters["adds_cpu_ms"] = Median(PairedDifferences());
}

void BM_PlixStartup(benchmark::State& state) { RunChild(state, "plix"); }
void BM_BareQtStartup(benchmark::State& state) { RunChild(state, "bare"); }
void BM_PlixStartupBenchSeason(benchmark::State& state) { RunChild(state, "season"); }
void BM_PlixStartupMatch10000(benchmark::State& state) { RunChild(state, "match"); }

BENCHMARK(BM_BareQtStartup)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_PlixStartup)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_PlixStartupBenchSeason)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_PlixStartupMatch10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_PlixStartupMatchOverSeasonPaired)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(15);

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--child") == 0) return RunPlix(argc - 2, argv + 2);

    CBenchOptions options(argc, argv,
                          "Usage: bench_startup [Google Benchmark's options]\n"
                          "How long Plix takes to show its window on the sample season, beside a bare Qt window.\n"
                          "  -h, --help    print this help and exit\n");
    if (const int fault = options.InitializeBenchmark()) return fault;

    // The bench match's season "Bench" with its 10,000-play match saved,
    // and the sample season beside it, in the bench match's folders; the
    // season and the match are let go of, as no other program holds them
    // when the user starts Plix.
    CBenchMatch& match = CBenchMatch::Get(10000);
    const std::string data = match.Folder(), config = match.Folder() + "/config";
    const std::string matchFile = match.FilePath();
    GKorvexActiveCompClient::CloseComp();
    GKorvexSeasonDBClient::CloseSeason();
    if (CreateSampleSeason(kSeason).compId == 0) return 1;
    GKorvexSeasonDBClient::CloseSeason();
    ::setenv("PLIX_DATA_DIR", data.c_str(), 1);
    ::setenv("PLIX_CONFIG_DIR", config.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    Children()["plix"] = {"--season", kSeason};
    Children()["season"] = {"--season", "Bench"};
    Children()["match"] = {matchFile};
    Children()["pairedSeason"] = Children()["season"];
    Children()["pairedMatch"] = Children()["match"];

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!ChildUse()["season"].cpuMs.empty() && !ChildUse()["match"].cpuMs.empty()) {
        const double season = Median(ChildUse()["season"].cpuMs), withMatch = Median(ChildUse()["match"].cpuMs);
        std::printf(
            "\nPlix started on the season alone %.1f ms CPU (%.0f minor faults), on its %d-play match "
            "%.1f ms CPU (%.0f minor faults): the match adds %.1f ms CPU (median of the children)\n",
            season, Median(ChildUse()["season"].minflt), match.Plays(), withMatch, Median(ChildUse()["match"].minflt),
            withMatch - season);
    }
    if (!PairedDifferences().empty()) {
        std::vector<double> sorted = PairedDifferences();
        std::sort(sorted.begin(), sorted.end());
        std::printf(
            "The match adds %.1f ms CPU by the median of %zu pairs run one right after the other (the pairs from "
            "%.1f to %.1f ms; the season alone %.1f ms, minor faults %.0f and %.0f)\n",
            Median(sorted), sorted.size(), sorted.front(), sorted.back(), Median(ChildUse()["pairedSeason"].cpuMs),
            Median(ChildUse()["pairedSeason"].minflt), Median(ChildUse()["pairedMatch"].minflt));
    }
    return 0;
}
