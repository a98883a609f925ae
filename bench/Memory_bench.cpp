// The program's peak memory (the most of it resident at once, as the kernel
// counts it for the process): the program started offscreen on a season
// and left until its window has settled, beside the same start with a
// 10,000-play match file on its command line, and beside a print run of a
// 400-match season (the print-outs dialog's own run of every report of its
// lists, with every match and every team selected: the job list of the
// reports bench's BM_PrintRun, see PrintRunJobs.h). Each run is a fresh process (this program started again with
// --child), so each pays for loading Qt and the season; a bare Qt program
// showing an empty main window is the floor. The figures are the counters:
// peak_MB, and over_season_MB for what the match or the print run adds to
// the season alone (measured in the same run). Goals: the match adds at most
// 10 MB; the print run peaks at 48 MB at most.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Korvex/core/settings/KvRegistry.h"
#include "Platform/Format.h"
#include "Platform/UIService.h"
#include "Platform/testkit/ScriptedUIService.h"
#include "Volleyball/app/PlixApp.h"
#include "Volleyball/reports/PlixPrintOutsModel.h"
#include "bench/BenchFixture.h"
#include "bench/BenchMatch.h"
#include "bench/PrintRunJobs.h"
#include "tools/GenerateSeason.h"

namespace {

const char kSeason[] = "Bench";       // the sample season with the bench match
const char kBigSeason[] = "Reports";  // the generated season made 400 matches
constexpr int kMatchPlays = 10000;
constexpr int kBigMatches = 400;
// How long the program runs once its window is up, so that what it does
// after showing it (the match's screens filling in) is in the figure.
constexpr int kSettleMs = 1500;

// The program as it starts; once its window is up it settles, runs the
// print run when asked, and quits.
class CMeasuredApp : public CPlixApp {
public:
    explicit CMeasuredApp(bool printRun) : m_printRun(printRun) {}
    int InitInstance() override {
        if (!CPlixApp::InitInstance()) return 0;
        QTimer::singleShot(0, qApp, [this] {
            if (m_printRun && !PrintRun()) std::_Exit(3);
            QTimer::singleShot(kSettleMs, qApp, &QCoreApplication::quit);
        });
        return 1;
    }

private:
    // Every report of every list, as the dialog's Print runs them after the
    // user chose them all.
    static bool PrintRun() {
        // The questions a report asks (a coach's name, say) are left
        // unanswered, as a user closing them would.
        IUIService& shown = GetUIService();
        CScriptedUIService unanswered;
        SetUIService(&unanswered);
        CPlixPrintOutsModel model;
        model.FillInAllReports();
        const CKorvexPrintOutsModel::SRunResult run = model.Run(PrintRunReportIds());
        SetUIService(&shown);
        std::fprintf(stderr, "print run: %d written, %d failed\n", run.written, run.failed);
        return run.written > 0 && !run.cancelled;
    }
    bool m_printRun;
};

int RunPlix(int argc, char** argv, bool printRun) {
    CMeasuredApp app(printRun);
    return app.Run(argc, argv);
}

// The runs, by name: the arguments the child gets after its mode.
std::map<std::string, std::vector<std::string>>& Runs() {
    static std::map<std::string, std::vector<std::string>> runs;
    return runs;
}
// The last peak of each run, for the figures over the season alone.
std::map<std::string, double>& Peaks() {
    static std::map<std::string, double> peaks;
    return peaks;
}

// The peak resident set of this process in kB, as its status gives it. The
// child reads its own: a parent's rusage would count the pages the child
// shared with it between fork and exec.
long OwnPeakKb() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return -1;
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1) break;
    std::fclose(status);
    return kb;
}

// Starts this program again as the child and waits for it; its peak
// resident set in MB, or -1 when it did not end cleanly.
double PeakOfChild(const std::string& mode, const std::vector<std::string>& args) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        ::dup2(pipeFds[1], 1);
        // Qt's notes about the offscreen screen would fill the report.
        int quiet = ::open("/dev/null", O_WRONLY);
        if (quiet >= 0 && !std::getenv("PLIX_BENCH_VERBOSE")) ::dup2(quiet, 2);
        std::vector<std::string> all = {"bench_memory", "--child", mode};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv("/proc/self/exe", argv.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    std::string said;
    char buffer[256];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    long kb = -1;
    const size_t at = said.rfind("peak_kB=");
    if (at == std::string::npos || std::sscanf(said.c_str() + at, "peak_kB=%ld", &kb) != 1 || kb <= 0) return -1;
    return static_cast<double>(kb) / 1024.0;
}

void Measure(benchmark::State& state, const std::string& run, const std::string& over) {
    std::vector<double> peaks;
    for (auto _ : state) {
        const double peak = PeakOfChild(run == "bare" ? "bare" : run == "print" ? "print" : "plix", Runs()[run]);
        if (peak < 0) {
            state.SkipWithError("the child did not end cleanly");
            return;
        }
        peaks.push_back(peak);
    }
    // The least of the runs: what the work needs, without another
    // process's pressure on the allocator's timing.
    const double peak = *std::min_element(peaks.begin(), peaks.end());
    Peaks()[run] = peak;
    state.counters["peak_MB"] = peak;
    if (!over.empty() && Peaks().count(over)) state.counters["over_season_MB"] = peak - Peaks()[over];
}

// The season alone runs first: the other figures are over it.
BENCHMARK_CAPTURE(Measure, BareQt, std::string("bare"), std::string())
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(Measure, SeasonAlone, std::string("season"), std::string())
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(Measure, Match10000Plays, std::string("match"), std::string("season"))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(Measure, BigSeasonAlone, std::string("bigseason"), std::string())
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(Measure, PrintRun400Matches, std::string("print"), std::string("bigseason"))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--child") == 0) {
        const std::string mode = argv[2];
        int result = 0;
        if (mode == "bare") {
            result = RunBareQtWindow(kSettleMs);
        } else {
            // The program sees its name and what follows the mode.
            std::vector<char*> args = {argv[0]};
            for (int i = 3; i < argc; ++i) args.push_back(argv[i]);
            int n = static_cast<int>(args.size());
            args.push_back(nullptr);
            result = RunPlix(n, args.data(), mode == "print");
        }
        std::printf("peak_kB=%ld\n", OwnPeakKb());
        return result;
    }

    // The sample season with a match of 10,000 plays entered through the
    // mediator and saved, and a generated season of 400 matches, in the
    // bench match's folders; the print run's selection stored as the dialog
    // stores it, and its open match the one the program opens.
    CBenchMatch& match = CBenchMatch::Get(kMatchPlays);
    const std::string data = match.Folder(), config = match.Folder() + "/config";
    const std::string matchFile = match.FilePath();
    std::fprintf(stderr, "bench: a match of %d plays in %s\n", match.Plays(), matchFile.c_str());
    SGeneratedSeason ids;
    std::string error;
    if (!GenerateSeason(kBigSeason, 1, &ids, &error, kBigMatches)) {
        std::fprintf(stderr, "bench: %s\n", error.c_str());
        return 1;
    }
    CKorvexDatabase* db = GKorvexSeasonDBClient::GetDatabase();
    if (!db || !StorePrintRunSelection(db->Handle(), kBigSeason, ids)) return 1;
    const std::string openMatch = GKorvexNameGenerator::GetPbpFilePath(kBigSeason, PrintRunOpenMatch(ids));
    GKorvexSeasonDBClient::CloseSeason();
    std::fprintf(stderr, "bench: the season %s has %zu matches\n", kBigSeason, ids.matches.size());
    Runs()["bare"] = {};
    Runs()["season"] = {"--season", kSeason};
    Runs()["match"] = {matchFile};
    Runs()["bigseason"] = {"--season", kBigSeason, openMatch};
    Runs()["print"] = {"--season", kBigSeason, openMatch};
    ::setenv("PLIX_DATA_DIR", data.c_str(), 1);
    ::setenv("PLIX_CONFIG_DIR", config.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
