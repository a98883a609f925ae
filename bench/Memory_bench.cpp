// The program's peak memory (the most of it resident at once, as the kernel
// counts it for the process): the program started offscreen on a season
// and left until its window has settled, beside the same start with a
// 10,000-play match file on its command line, and beside a print run of a
// 400-match season (the print-outs dialog's own run of every report of its
// lists, with every match and every team selected: the job list of the
// reports bench's BM_PrintRun, see PrintRunJobs.h). Each run is a fresh
// process (this program started again with --child), so each pays for
// loading Qt and the season; a bare Qt program showing an empty main window
// is the floor. Then the real Plix of this build tree on the 400-match
// season, with PrintRunDriver.cpp preloaded to work its window: with the
// season and its match open and nothing run, without the driver (what the
// driver costs), and through the print run started from the menu and the
// dialog as a user starts it; its pages must be those of this program's own
// print run, byte for byte, or the run fails. The figures are the counters:
// peak_MB, over_season_MB for what the match or the print run adds to the
// season alone (measured in the same run), files for the pages a print run
// wrote, run_s and run_cpu_s for the print run's wall and CPU time (in Plix
// from the click on Print, in the bench's own run from the model's start).
// Goals: the match adds at most 10 MB; the print run peaks at 48 MB
// at most, in Plix.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <ctime>

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/KorvexSeasonBinding.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Korvex/core/settings/KvRegistry.h"
#include "Korvex/core/webcast/clients/KorvexWebCastServerClient.h"
#include "Platform/Com/ComClassTable.h"
#include "Platform/Format.h"
#include "Platform/UIService.h"
#include "Platform/testkit/ScriptedUIService.h"
#include "Volleyball/app/PlixApp.h"
#include "Volleyball/reports/PlixPrintOutsModel.h"
#include "bench/BenchFixture.h"
#include "bench/BenchMatch.h"
#include "bench/BenchOptions.h"
#include "bench/PrintRunJobs.h"
#include "bench/ProcessCpu.h"
#include "tools/GenerateSeason.h"

namespace {

const char kSeason[] = "Bench";       // the sample season with the bench match
const char kBigSeason[] = "Reports";  // the generated season made 400 matches
int g_matchPlays = 10000;             // --plays
int g_bigMatches = 400;               // --matches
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
        const auto start = std::chrono::steady_clock::now();
        const long cpuBefore = ProcessCpuMs();
        CPlixPrintOutsModel model;
        model.FillInAllReports();
        const CKorvexPrintOutsModel::SRunResult run = model.Run(PrintRunReportIds());
        std::printf("print_run_ms=%lld\nprint_run_cpu_ms=%ld\n",
                    static_cast<long long>(
                        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                            .count()),
                    ProcessCpuMs() - cpuBefore);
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

// One measured run: this program as the child (`mode` says which), or the
// real Plix of this build tree with or without the driver preloaded.
struct SRun {
    std::string mode;               // "bare", "season" or "print" for this program's child
    std::vector<std::string> args;  // after the mode, or Plix's own
    bool plix = false;
    std::vector<std::string> env;        // added to Plix's environment
    bool preload = true;                 // without it, the peak is read from outside (see PeakOfChild)
    std::string program = PLIX_PROGRAM;  // the Plix started (a second installed copy, say)
};

// The runs, by name.
std::map<std::string, SRun>& Runs() {
    static std::map<std::string, SRun> runs;
    return runs;
}
// The last peak of each run, for the figures over the season alone, and
// its wall time.
std::map<std::string, double>& Peaks() {
    static std::map<std::string, double> peaks;
    return peaks;
}
std::map<std::string, double>& Walls() {
    static std::map<std::string, double> walls;
    return walls;
}

// The peak resident set of a process in kB, as its status gives it. The
// child reads its own: a parent's rusage would count the pages the child
// shared with it between fork and exec.
long PeakKbOf(const std::string& status) {
    std::FILE* file = std::fopen(status.c_str(), "r");
    if (!file) return -1;
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, file))
        if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1) break;
    std::fclose(file);
    return kb;
}
long OwnPeakKb() { return PeakKbOf("/proc/self/status"); }

// What a child wrote as "key=N" last, or -1.
long Said(const std::string& said, const std::string& key) {
    long value = -1;
    const size_t at = said.rfind(key + "=");
    if (at == std::string::npos || std::sscanf(said.c_str() + at + key.size() + 1, "%ld", &value) != 1) return -1;
    return value;
}

double SecondsSince(const timespec& from) {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec - from.tv_sec) + static_cast<double>(now.tv_nsec - from.tv_nsec) / 1e9;
}

// A run that hangs (a window nobody closes) ends the bench run.
constexpr double kChildDeadlineSeconds = 900;

// Starts the run's process and waits for it; its peak resident set in MB,
// or -1 when it did not end cleanly (why on stderr). What it wrote to
// stdout is in `said`. Plix without the driver cannot say its peak or quit:
// its status is read from here until it has run as long as the same start
// with the driver took (`settledAfter`) and its peak has not moved for a
// second, and it is killed then.
double PeakOfChild(const SRun& run, std::string& said, double settledAfter) {
    std::vector<std::string> all;
    if (run.plix) {
        // PLIX_BENCH_WRAP="heaptrack -o FILE", say: a tool that runs Plix
        // (words split at spaces), to see what its peak is made of.
        if (const char* wrap = std::getenv("PLIX_BENCH_WRAP"))
            for (const char* at = wrap; *at;) {
                const size_t n = std::strcspn(at, " ");
                if (n) all.emplace_back(at, n);
                at += n + (at[n] ? 1 : 0);
            }
        all.push_back(run.program);
        all.insert(all.end(), run.args.begin(), run.args.end());
    } else {
        all = {"bench_memory", "--child", run.mode};
        all.insert(all.end(), run.args.begin(), run.args.end());
    }
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e) envText.emplace_back(*e);
    if (run.plix) {
        // The run's own values take the place of the bench's (QT_QPA_PLATFORM).
        for (const std::string& e : run.env) {
            const std::string key = e.substr(0, e.find('=') + 1);
            envText.erase(std::remove_if(envText.begin(), envText.end(),
                                         [&key](const std::string& have) { return have.rfind(key, 0) == 0; }),
                          envText.end());
        }
        envText.insert(envText.end(), run.env.begin(), run.env.end());
        if (run.preload) envText.push_back(std::string("LD_PRELOAD=") + PLIX_PRINT_DRIVER);
    }
    std::vector<char*> envp;
    for (std::string& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);

    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        ::dup2(pipeFds[1], 1);
        // Qt's notes about the offscreen screen would fill the report.
        int quiet = ::open("/dev/null", O_WRONLY);
        if (quiet >= 0 && !std::getenv("PLIX_BENCH_VERBOSE")) ::dup2(quiet, 2);
        if (run.plix)
            ::execvpe(all.front().c_str(), argv.data(), envp.data());
        else
            ::execve("/proc/self/exe", argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    timespec started{};
    ::clock_gettime(CLOCK_MONOTONIC, &started);
    const std::string status = "/proc/" + std::to_string(pid) + "/status";
    long outsidePeak = -1;
    double movedAt = 0;
    bool open = true, killed = false;
    int exit = 0;
    for (;;) {
        if (open) {
            pollfd fd{pipeFds[0], POLLIN, 0};
            if (::poll(&fd, 1, 100) > 0) {
                char buffer[256];
                const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
                if (n > 0)
                    said.append(buffer, static_cast<size_t>(n));
                else
                    open = false;
            }
        } else {
            ::usleep(100 * 1000);
        }
        if (::waitpid(pid, &exit, WNOHANG) == pid) break;
        const double now = SecondsSince(started);
        if (!run.preload) {
            const long kb = PeakKbOf(status);
            if (kb != outsidePeak) outsidePeak = kb, movedAt = now;
            if (now >= settledAfter && now - movedAt >= 1.0) {
                ::kill(pid, SIGKILL);
                killed = true;
            }
        }
        if (now > kChildDeadlineSeconds) {
            std::fprintf(stderr, "bench: the child ran for more than %.0f s\n", kChildDeadlineSeconds);
            ::kill(pid, SIGKILL);
        }
        if (killed) {
            ::waitpid(pid, &exit, 0);
            break;
        }
    }
    ::close(pipeFds[0]);
    if (killed) return outsidePeak > 0 ? static_cast<double>(outsidePeak) / 1024.0 : -1;
    if (!WIFEXITED(exit) || WEXITSTATUS(exit) != 0) {
        std::fprintf(stderr, "bench: the child ended with %d\n", exit);
        return -1;
    }
    const long kb = Said(said, "peak_kB");
    return kb > 0 ? static_cast<double>(kb) / 1024.0 : -1;
}

// The user's class table as the first copy's start left it.
std::string& FirstTable() {
    static std::string table;
    return table;
}

// An X server of its own for the runs on X (Xvfb, when installed): its
// display (":N"), or "" when it could not start; stopped with the bench.
// Other programs on the machine start X servers of their own: one that lets
// Xvfb pick the first free display can meet another picking the same one at
// the same moment, and find its display gone. Each try names a display of its
// own, away from the usual ones, and takes the next when that one is taken.
class CXvfb {
public:
    CXvfb() {
        const int first = 100 + static_cast<int>(::getpid() % 400);
        for (int display = first; display < first + 20 && m_display.empty(); ++display) Start(display);
    }
    ~CXvfb() {
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
    }
    const std::string& Display() const { return m_display; }
    // False when the server has ended since it started (another program on
    // the machine may stop every X server it finds): then it is started
    // again, on a display of its own.
    bool Alive() const { return m_pid > 0 && ::waitpid(m_pid, nullptr, WNOHANG) == 0; }
    void Restart() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
        m_pid = -1;
        const std::string was = m_display;
        m_display.clear();
        const int first = 100 + static_cast<int>((::getpid() + 20) % 400);
        for (int display = first; display < first + 20 && m_display.empty(); ++display)
            if (":" + std::to_string(display) != was) Start(display);
    }

private:
    // Xvfb says its display on the pipe once it listens, or ends when the
    // display is taken.
    void Start(int display) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(fds[0]);
            int quiet = ::open("/dev/null", O_WRONLY);
            if (quiet >= 0) ::dup2(quiet, 2);
            const std::string fd = std::to_string(fds[1]), name = ":" + std::to_string(display);
            ::execlp("Xvfb", "Xvfb", name.c_str(), "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
                     "-nolisten", "tcp", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        char number[32] = {};
        pollfd fd{fds[0], POLLIN, 0};
        if (m_pid > 0 && ::poll(&fd, 1, 30000) > 0 && ::read(fds[0], number, sizeof number - 1) > 0 &&
            std::atoi(number) == display)
            m_display = ":" + std::to_string(display);
        ::close(fds[0]);
        if (m_display.empty() && m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
    }

    pid_t m_pid = -1;
    std::string m_display;
};

// The bench's X server, while it runs.
CXvfb*& TheXvfb() {
    static CXvfb* xvfb = nullptr;
    return xvfb;
}

// The run's environment names the X server's display as it is now: the
// server is started again first when it has ended.
void KeepXAlive(SRun& run) {
    CXvfb* xvfb = TheXvfb();
    const auto display =
        std::find_if(run.env.begin(), run.env.end(), [](const std::string& e) { return e.rfind("DISPLAY=", 0) == 0; });
    if (!xvfb || display == run.env.end()) return;
    if (!xvfb->Alive()) {
        std::fprintf(stderr, "bench: the X server %s ended: started again\n", xvfb->Display().c_str());
        xvfb->Restart();
    }
    *display = "DISPLAY=" + xvfb->Display();
}

// A second installed copy of the program in `folder` (its program, its
// libraries, its data), as a second package installed elsewhere holds it:
// its program's path, or "" when it could not be made.
std::string SecondCopy(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    const fs::path tree = fs::path(PLIX_PROGRAM).parent_path().parent_path();
    std::error_code ec;
    fs::remove_all(folder, ec);
    for (const char* part : {"bin", "lib/plix"}) {
        fs::create_directories(folder / part, ec);
        fs::copy(tree / part, folder / part, fs::copy_options::recursive, ec);
        if (ec) return "";
    }
    if (fs::exists(tree / "share" / "plix", ec)) {
        fs::create_directories(folder / "share" / "plix", ec);
        fs::copy(tree / "share" / "plix", folder / "share" / "plix", fs::copy_options::recursive, ec);
    }
    const fs::path program = folder / "bin" / fs::path(PLIX_PROGRAM).filename();
    return fs::exists(program, ec) ? program.string() : "";
}

// The folder the print run writes, emptied before each run; the bench's own
// run's pages are kept beside it to compare Plix's run with.
std::string& ReportFolder() {
    static std::string folder;
    return folder;
}
std::string BenchPages() { return ReportFolder() + ".bench"; }

// The files of a folder, by name.
std::map<std::string, std::string> FilesOf(const std::string& folder) {
    std::map<std::string, std::string> files;
    std::error_code ec;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder, ec)) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        files[std::filesystem::relative(e.path(), folder).string()] =
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return files;
}

// Empty when the pages written are those expected, else which are not.
std::string Differences(const std::map<std::string, std::string>& written,
                        const std::map<std::string, std::string>& expected, const std::string& source) {
    std::string wrong;
    for (const auto& [name, bytes] : written) {
        const auto it = expected.find(name);
        if (it == expected.end())
            wrong += " " + name + " (not in " + source + ")";
        else if (it->second != bytes)
            wrong += " " + name + " (differs)";
    }
    for (const auto& [name, bytes] : expected)
        if (!written.count(name)) wrong += " " + name + " (only in " + source + ")";
    return wrong.empty() ? wrong : "the pages are not those of " + source + ":" + wrong;
}

// Empty when the print run wrote its pages (the same as the bench's own run
// when that ran), else what is wrong.
std::string CheckPages(const std::string& run, double& files) {
    const auto written = FilesOf(ReportFolder());
    files = static_cast<double>(written.size());
    if (written.size() < 2) return "the print run wrote no pages";
    // PLIX_BENCH_PAGES names a folder of pages an earlier tree wrote (this
    // run's go there when it does not exist): a change that lowers the peak
    // must leave them as they were.
    if (const char* kept = std::getenv("PLIX_BENCH_PAGES")) {
        std::error_code ec;
        if (!std::filesystem::exists(kept)) std::filesystem::copy(ReportFolder(), kept, ec);
        if (ec) return std::string("the pages could not be kept in ") + kept + ": " + ec.message();
        if (std::string wrong = Differences(written, FilesOf(kept), kept); !wrong.empty()) return wrong;
    }
    if (run == "print") {
        std::error_code ec;
        std::filesystem::remove_all(BenchPages(), ec);
        std::filesystem::rename(ReportFolder(), BenchPages(), ec);
        return ec ? "the pages could not be kept: " + ec.message() : "";
    }
    if (!std::filesystem::exists(BenchPages())) return "";
    return Differences(written, FilesOf(BenchPages()), "the bench's run");
}

void Measure(benchmark::State& state, const std::string& name, const std::string& over) {
    SRun& run = Runs()[name];
    const bool printRun = name == "print" || name == "plixprint" || name == "plixprintx";
    std::vector<double> peaks;
    std::string said;
    double files = 0;
    if (run.mode.empty()) {
        state.SkipWithError("not set up (Xvfb is not installed, or the second copy could not be made)");
        return;
    }
    for (auto _ : state) {
        if (printRun) {
            std::error_code ec;
            std::filesystem::remove_all(ReportFolder(), ec);
        }
        // Each start of the second copy finds the class table as the first
        // copy left it.
        if (name == "plixsecond") std::ofstream(CComClassTable::DefaultPath(), std::ios::binary) << FirstTable();
        said.clear();
        timespec started{};
        ::clock_gettime(CLOCK_MONOTONIC, &started);
        KeepXAlive(run);
        const double peak = PeakOfChild(run, said, Walls().count("plixidle") ? Walls()["plixidle"] : 10.0);
        Walls()[name] = SecondsSince(started);
        if (peak < 0) {
            state.SkipWithError("the child did not end cleanly");
            return;
        }
        if (printRun) {
            const std::string wrong = CheckPages(name, files);
            if (!wrong.empty()) {
                state.SkipWithError(wrong.c_str());
                return;
            }
        }
        peaks.push_back(peak);
    }
    // The least of the runs: what the work needs, without another
    // process's pressure on the allocator's timing.
    const double peak = *std::min_element(peaks.begin(), peaks.end());
    Peaks()[name] = peak;
    state.counters["peak_MB"] = peak;
    if (!over.empty() && Peaks().count(over)) state.counters["over_season_MB"] = peak - Peaks()[over];
    if (printRun) state.counters["files"] = files;
    if (const long driver = Said(said, "driver_kB"); run.plix && driver >= 0)
        state.counters["driver_MB"] = static_cast<double>(driver) / 1024.0;
    if (const long closed = Said(said, "questions_closed"); closed >= 0) state.counters["questions_closed"] = closed;
    if (const long ms = Said(said, "print_run_ms"); ms >= 0) state.counters["run_s"] = static_cast<double>(ms) / 1000.0;
    if (const long ms = Said(said, "print_run_cpu_ms"); ms >= 0)
        state.counters["run_cpu_s"] = static_cast<double>(ms) / 1000.0;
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
// Plix itself on the 400-match season with its open match: with the driver
// and nothing run, without the driver (what the driver adds is the
// difference), and through the print run worked in its window.
BENCHMARK_CAPTURE(Measure, PlixBigSeasonAlone, std::string("plixidle"), std::string())
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(Measure, PlixBigSeasonNoDriver, std::string("plixbare"), std::string("plixidle"))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(Measure, PlixPrintRun400Matches, std::string("plixprint"), std::string("plixidle"))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
// The same on a real X server (Xvfb, started by the bench when it is
// installed): the windows' backing stores are the X server's shared memory
// there, and Qt's X11 plugin and its libraries are loaded.
BENCHMARK_CAPTURE(Measure, PlixBigSeasonAloneXvfb, std::string("plixidlex"), std::string())
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(Measure, PlixPrintRun400MatchesXvfb, std::string("plixprintx"), std::string("plixidlex"))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
// A second installed copy of Plix (the same files in another folder) started
// on the same settings folder, whose class table names the first copy's
// engine: over the first copy's start with nothing run.
BENCHMARK_CAPTURE(Measure, PlixSecondCopyBigSeasonAlone, std::string("plixsecond"), std::string("plixidle"))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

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

    CBenchOptions options(argc, argv,
                          "Usage: bench_memory [--plays N] [--matches M] [Google Benchmark's options]\n"
                          "The peak memory of Plix on a season, on a long match and through a print run.\n"
                          "  --plays N     plays of the long match (default 10000)\n"
                          "  --matches M   matches of the season printed (default 400)\n"
                          "  -h, --help    print this help and exit\n");
    long long plays = g_matchPlays, matches = g_bigMatches;
    options.TakeNumber("--plays", 1, 1000000, plays);
    options.TakeNumber("--matches", kFewestGeneratedMatches, 100000, matches);
    if (const int fault = options.InitializeBenchmark()) return fault;
    g_matchPlays = static_cast<int>(plays);
    g_bigMatches = static_cast<int>(matches);

    // The sample season with a match of 10,000 plays entered through the
    // mediator and saved, and a generated season of 400 matches, in the
    // bench match's folders; the print run's selection stored as the dialog
    // stores it, and its open match the one the program opens.
    CBenchMatch& match = CBenchMatch::Get(g_matchPlays);
    const std::string data = match.Folder(), config = match.Folder() + "/config";
    const std::string matchFile = match.FilePath();
    std::fprintf(stderr, "bench: a match of %d plays in %s\n", match.Plays(), matchFile.c_str());
    SGeneratedSeason ids;
    std::string error;
    if (!GenerateSeason(kBigSeason, 1, &ids, &error, g_bigMatches)) {
        std::fprintf(stderr, "bench: %s\n", error.c_str());
        return 1;
    }
    CKorvexDatabase* db = GKorvexSeasonDBClient::GetDatabase();
    if (!db || !StorePrintRunSelection(db->Handle(), kBigSeason, ids)) return 1;
    const std::string openMatch = GKorvexNameGenerator::GetPbpFilePath(kBigSeason, PrintRunOpenMatch(ids));
    GKorvexSeasonDBClient::CloseSeason();
    std::fprintf(stderr, "bench: the season %s has %zu matches\n", kBigSeason, ids.matches.size());
    CKorvexPrintOutsModel::SSelection chosen;
    {
        CKorvexSeasonBinding binding(kBigSeason);
        chosen = CPlixPrintOutsModel().LoadSelection();
    }
    const std::vector<std::string> big = {"--season", kBigSeason, openMatch};
    const std::vector<std::string> drive = {"PLIX_DRIVE_CONFERENCE=" + std::to_string(chosen.conference),
                                            "PLIX_DRIVE_PLAYER=" + std::to_string(chosen.player)};
    Runs()["bare"] = {"bare", {}, false, {}, true};
    Runs()["season"] = {"season", {"--season", kSeason}, false, {}, true};
    Runs()["match"] = {"season", {matchFile}, false, {}, true};
    Runs()["bigseason"] = {"season", big, false, {}, true};
    Runs()["print"] = {"print", big, false, {}, true};
    Runs()["plixidle"] = {"season", big, true, {"PLIX_DRIVE=idle"}, true};
    Runs()["plixbare"] = {"bare", big, true, {}, false};
    Runs()["plixprint"] = {"print", big, true, {"PLIX_DRIVE=print"}, true};
    Runs()["plixprint"].env.insert(Runs()["plixprint"].env.end(), drive.begin(), drive.end());
    ::setenv("PLIX_DATA_DIR", data.c_str(), 1);
    ::setenv("PLIX_CONFIG_DIR", config.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ReportFolder() = GKorvexNameGenerator::GetReportPath(kBigSeason);
    // Plix's first start with a new configuration registers the webcast
    // engine beside it, which loads the engine's library and the TLS
    // libraries it links (7 MB more, once): registered here, every run
    // measures a start like the user's every other one.
    const std::string engines = CKorvexWebCastServerClient::RegisterInstalledEngine(
        (std::filesystem::path(PLIX_PROGRAM).parent_path().parent_path() / "lib" / "plix").string());
    if (!engines.empty()) std::fprintf(stderr, "bench: %s\n", engines.c_str());
    {
        std::ifstream in(CComClassTable::DefaultPath(), std::ios::binary);
        FirstTable().assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (const std::string second = SecondCopy(data + "/second"); !second.empty()) {
        Runs()["plixsecond"] = Runs()["plixidle"];
        Runs()["plixsecond"].program = second;
    } else {
        std::fprintf(stderr, "bench: the second copy could not be made\n");
    }
    CXvfb xvfb;
    TheXvfb() = &xvfb;
    if (!xvfb.Display().empty()) {
        const std::vector<std::string> x = {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + xvfb.Display()};
        Runs()["plixidlex"] = Runs()["plixidle"];
        Runs()["plixprintx"] = Runs()["plixprint"];
        for (const char* run : {"plixidlex", "plixprintx"})
            Runs()[run].env.insert(Runs()[run].env.end(), x.begin(), x.end());
    } else {
        std::fprintf(stderr, "bench: no Xvfb: the runs on X are skipped\n");
    }

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
