// Start-up of the program on the sample season, offscreen, until its main
// window is shown (the program quits at the first turn of its event loop
// after start-up), beside a bare Qt program that shows an empty main window
// the same way (plix_bare_qt_window, which links Qt Widgets alone: this
// bench's own program links every library of the program, and would load
// them all for the floor too). Each run is a fresh process (the program this
// bench is, started again with --child, or the bare one), so both pay for
// loading and starting Qt. Target: Plix within 1 s.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/TempFolder.h"
#include "Volleyball/app/PlixApp.h"
#include "bench/BenchFixture.h"
#include "bench/BenchOptions.h"
#include "tools/SampleSeason.h"

namespace {

const char kSeason[] = "Sample Season";

// The program as it starts, quitting once its window is up.
class CQuitWhenShownApp : public CPlixApp {
public:
    int InitInstance() override {
        if (!CPlixApp::InitInstance()) return 0;
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        return 1;
    }
};

int RunPlix() {
    char name[] = "Plix", season[] = "--season", seasonName[] = "Sample Season";
    char* argv[] = {name, season, seasonName, nullptr};
    CQuitWhenShownApp app;
    return app.Run(3, argv);
}

// Starts this program again as the child and waits for it.
void RunChild(benchmark::State& state, const char* which) {
    for (auto _ : state) {
        pid_t pid = ::fork();
        if (pid == 0) {
            // Qt's notes about the offscreen screen would fill the report.
            int quiet = ::open("/dev/null", O_WRONLY);
            if (quiet >= 0) ::dup2(quiet, 2);
            if (std::strcmp(which, "bare") == 0)
                ::execl(PLIX_BARE_QT_WINDOW, "bare", static_cast<char*>(nullptr));
            else
                ::execl("/proc/self/exe", "bench_startup", "--child", which, static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("the child did not start cleanly");
    }
}

void BM_PlixStartup(benchmark::State& state) { RunChild(state, "plix"); }
void BM_BareQtStartup(benchmark::State& state) { RunChild(state, "bare"); }

BENCHMARK(BM_BareQtStartup)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_PlixStartup)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0 && std::strcmp(argv[2], "plix") == 0) return RunPlix();

    CBenchOptions options(argc, argv,
                          "Usage: bench_startup [Google Benchmark's options]\n"
                          "How long Plix takes to show its window on the sample season, beside a bare Qt window.\n"
                          "  -h, --help    print this help and exit\n");
    if (const int fault = options.InitializeBenchmark()) return fault;

    // One sample season for every run, in folders of its own.
    TempFolder dir;
    const std::string data = (dir.Path() / "data").string(), config = (dir.Path() / "config").string();
    ::setenv("PLIX_DATA_DIR", data.c_str(), 1);
    ::setenv("PLIX_CONFIG_DIR", config.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (CreateSampleSeason(kSeason).compId == 0) return 1;
    GKorvexSeasonDBClient::CloseSeason();

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
