// The program's peak memory (the most of it resident at once, as the kernel
// counts it for the process): the program started offscreen on a season
// and left until its window has settled, beside the same start with a
// 10,000-play match file on its command line, and beside a print run of a
// 400-match season (every report of the print-outs lists, for one team, its
// conference and all 400 matches, as the print-outs dialog's Print makes
// it). Each run is a fresh process (this program started again with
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
    // user selected them all.
    static bool PrintRun() {
        // The questions a report asks (a coach's name, say) are left
        // unanswered, as a user closing them would.
        IUIService& shown = GetUIService();
        CScriptedUIService unanswered;
        SetUIService(&unanswered);
        CPlixPrintOutsModel model;
        model.FillInAllReports();
        std::vector<int> ids;
        for (int l = 0; l < CKorvexPrintOutsModel::eNumLists; ++l)
            if (IKorvexReportList* list = model.GetList(static_cast<CKorvexPrintOutsModel::EList>(l)))
                for (int i = 0; i < list->GetCount(); ++i)
                    if (list->GetItemData(i) >= 0) ids.push_back(list->GetItemData(i));
        const CKorvexPrintOutsModel::SRunResult run = model.Run(ids);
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

// Every row of the season's tables that names a match, copied for a new
// match, until the season has `matches` matches: the reports then read as
// many rows as a season of that many matches holds.
bool GrowSeason(const std::string& path, int matches) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return false;
    auto exec = [db](const std::string& sql) {
        return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    };
    // The tables with a COMPID column, and their columns but an own row id.
    std::map<std::string, std::vector<std::string>> tables;
    std::vector<std::string> names;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name <> 'COMPETITIONS'", -1, &st,
                       nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    auto columns = [db](const std::string& table, bool* ownId) {
        std::vector<std::string> out;
        int keys = 0;
        std::string key;
        sqlite3_stmt* info = nullptr;
        sqlite3_prepare_v2(db, ("PRAGMA table_info(\"" + table + "\")").c_str(), -1, &info, nullptr);
        while (sqlite3_step(info) == SQLITE_ROW) {
            const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(info, 1));
            const std::string type = reinterpret_cast<const char*>(sqlite3_column_text(info, 2));
            if (sqlite3_column_int(info, 5) > 0) {
                ++keys;
                if (type == "INTEGER") key = name;
            }
            out.push_back(name);
        }
        sqlite3_finalize(info);
        *ownId = keys == 1 && !key.empty();
        if (*ownId) out.erase(std::find(out.begin(), out.end(), key));
        return out;
    };
    for (const std::string& t : names) {
        bool ownId = false;
        std::vector<std::string> c = columns(t, &ownId);
        if (std::find(c.begin(), c.end(), "COMPID") != c.end()) tables[t] = c;
    }
    bool compOwnId = false;
    const std::vector<std::string> compColumns = columns("COMPETITIONS", &compOwnId);
    std::vector<long long> existing;
    sqlite3_prepare_v2(db, "SELECT COMPID FROM COMPETITIONS ORDER BY COMPID", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) existing.push_back(sqlite3_column_int64(st, 0));
    sqlite3_finalize(st);
    bool ok = compOwnId && !existing.empty() && exec("BEGIN");
    auto join = [](const std::vector<std::string>& c, const std::string& compId) {
        std::string out;
        for (const std::string& name : c) out += (out.empty() ? "" : ", ") + (name == "COMPID" ? compId : name);
        return out;
    };
    for (size_t i = 0; ok && existing.size() + i < static_cast<size_t>(matches); ++i) {
        const long long from = existing[i % existing.size()];
        ok = exec("INSERT INTO COMPETITIONS (" + join(compColumns, "COMPID") + ") SELECT " +
                  join(compColumns, "COMPID") + " FROM COMPETITIONS WHERE COMPID = " + std::to_string(from));
        const std::string to = std::to_string(sqlite3_last_insert_rowid(db));
        for (const auto& [t, c] : tables)
            ok = ok && exec("INSERT INTO \"" + t + "\" (" + join(c, "COMPID") + ") SELECT " + join(c, to) + " FROM \"" +
                            t + "\" WHERE COMPID = " + std::to_string(from));
    }
    ok = exec(ok ? "COMMIT" : "ROLLBACK") && ok;
    sqlite3_close(db);
    return ok;
}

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
    // mediator and saved, and a generated season grown to 400 matches, in
    // the bench match's folders.
    CBenchMatch& match = CBenchMatch::Get(kMatchPlays);
    const std::string data = match.Folder(), config = match.Folder() + "/config";
    const std::string matchFile = match.FilePath();
    std::fprintf(stderr, "bench: a match of %d plays in %s\n", match.Plays(), matchFile.c_str());
    SGeneratedSeason ids;
    std::string error;
    if (!GenerateSeason(kBigSeason, 1, &ids, &error)) {
        std::fprintf(stderr, "bench: %s\n", error.c_str());
        return 1;
    }
    GKorvexSeasonDBClient::CloseSeason();
    if (!GrowSeason(GKorvexNameGenerator::GetSeasonDBPath(kBigSeason), kBigMatches)) {
        std::fprintf(stderr, "bench: the season could not grow to %d matches\n", kBigMatches);
        return 1;
    }
    // The print run's selection, as the dialog stores it before its run:
    // every match, the first team and player, the first conference.
    {
        sqlite3* db = nullptr;
        sqlite3_open(GKorvexNameGenerator::GetSeasonDBPath(kBigSeason).c_str(), &db);
        std::vector<unsigned long> all;
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT COMPID FROM COMPETITIONS ORDER BY DATE, STARTTIME, COMPID", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) all.push_back(static_cast<unsigned long>(sqlite3_column_int64(st, 0)));
        sqlite3_finalize(st);
        unsigned long player = 0;
        sqlite3_prepare_v2(db,
                           "SELECT PLRID FROM ROSTERS WHERE TMID = ? AND TRIM(NUMBER) <> 'TM' ORDER BY LASTNAME, "
                           "FIRSTNAME, PLRID LIMIT 1",
                           -1, &st, nullptr);
        sqlite3_bind_int64(st, 1, static_cast<sqlite3_int64>(ids.teams[0]));
        if (sqlite3_step(st) == SQLITE_ROW) player = static_cast<unsigned long>(sqlite3_column_int64(st, 0));
        sqlite3_finalize(st);
        sqlite3_close(db);
        std::fprintf(stderr, "bench: the season %s has %zu matches\n", kBigSeason, all.size());
        CKorvexPrintOutsModel::SSelection selection;
        selection.season = kBigSeason;
        selection.matches = all;
        selection.teams = {ids.teams[0]};
        selection.player = player;
        selection.conference = ids.conferences[0];
        if (!CPlixPrintOutsModel().StoreSelection(selection)) return 1;
        CKvRegistry().PoSetSelComp(all.front());
    }
    Runs()["bare"] = {};
    Runs()["season"] = {"--season", kSeason};
    Runs()["match"] = {matchFile};
    Runs()["bigseason"] = {"--season", kBigSeason};
    Runs()["print"] = {"--season", kBigSeason};
    ::setenv("PLIX_DATA_DIR", data.c_str(), 1);
    ::setenv("PLIX_CONFIG_DIR", config.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
