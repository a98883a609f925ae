// The report framework on the generated season, each beside raw sqlite3
// statements prepared once that compute the same numbers:
// - the team sums (SUM_TEAM) rebuilt for all 40 matches;
// - a table of 40 rows and 28 columns drawn from its query;
// - every report of the catalogue that is registered, written once for one
//   team (the families add theirs to RegisterFamilies and RawReport; the
//   one-player reports for the team of the player the selection names,
//   whom they take); the
//   match reports for a 5-set match, the play-by-play pages for the open
//   match entered play by play; each on the season of 40 matches and on
//   one of 400 (a one-match report should cost the same on both);
// - the print run of the whole catalogue on both seasons, scheduled by the
//   print-outs dialog's own run, beside the raw reads of the same jobs.
// A report's raw side is the cheaper of two floors that read the same
// numbers: the hand-written statements below, and the program's own reads
// of that export run again (ReplayReads.h: each statement it ran, prepared
// once, bound as it bound it, stepped to its end with every value read and
// nothing formatted); which is cheaper is timed when the benchmark is set
// up. The hand-written statements sum the season's SEASON rows, which is
// dearer than the kept sums (MATCHSUMS, SUM_TEAM) the season and conference
// reports read. The print run's raw side is the team sums' raw rebuild and
// the reads of one whole run of the program run again.
// The season lives in /dev/shm when there is one, so that the disk's sync
// time does not hide the work.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/KorvexRecordSet.h"
#include "Korvex/core/db/KorvexSeasonBinding.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/pbp/KorvexCompetition.h"
#include "Korvex/core/pbp/KorvexPbpDoc.h"
#include "Korvex/core/pbp/KorvexPeriod.h"
#include "Korvex/core/pbp/KorvexPlaybyPlayMediator.h"
#include "Korvex/core/pbp/KorvexSegment.h"
#include "Korvex/core/records/KorvexActiveComp.h"
#include "Korvex/core/records/KorvexDBRecord.h"
#include "Korvex/core/report/KorvexPOColumnArray.h"
#include "Korvex/core/report/KorvexPrint.h"
#include "Korvex/core/report/KorvexReportText.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Korvex/core/settings/KvRegistry.h"
#include "Platform/Format.h"
#include "Platform/Progress.h"
#include "Platform/UIService.h"
#include "Volleyball/model/PlixEvent.h"
#include "Volleyball/model/PlixPbpMediator.h"
#include "Volleyball/reports/PlixMatchReports.h"
#include "Volleyball/reports/PlixPOReportFactory.h"
#include "Volleyball/reports/PlixPrintOutsModel.h"
#include "Volleyball/reports/conference/PlixConferenceReports.h"
#include "Volleyball/reports/season/PlixSeasonReports.h"
#include "Volleyball/stats/PlixCompRec.h"
#include "bench/BenchOptions.h"
#include "bench/PrintRunJobs.h"
#include "bench/RawFileSave.h"
#include "bench/ReplayReads.h"
#include "tools/GenerateSeason.h"

namespace fs = std::filesystem;

namespace {

const char kSeason[] = "Generated";
const char kSeason400[] = "Generated400";
const char kSeason2000[] = "Generated2000";
const char* const kStats[] = {"PLAYED",   "STARTED",  "K",        "E",  "OA",  "OASSIST", "EASSIST", "ASSIST", "SA",
                              "SE",       "SO",       "REC",      "RE", "DIG", "BS",      "BA",      "BE",     "BHE",
                              "USERDEF1", "USERDEF2", "USERDEF3", "P1", "P2",  "P3",      "PTOT",    "PATT"};
const char* const kSums[] = {"K",  "E",       "OA",      "OASSIST", "EASSIST",  "ASSIST",   "SA",
                             "SE", "SO",      "REC",     "RE",      "DIG",      "BS",       "BA",
                             "BE", "OBLOCKS", "OBLOCKA", "BHE",     "USERDEF1", "USERDEF2", "USERDEF3"};

// With PLIX_BENCH_KINDS set, the print run's CPU time split by report
// (the text of each progress step up to its team or match), printed when
// the season is left: what each kind of report costs at each size.
class CKindProfile {
public:
    static double Now() {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    }
    // The season's page cache misses so far (pages read from the file).
    static long Misses() {
        CKorvexDatabase* db = GKorvexSeasonDBClient::GetDatabase();
        int misses = 0, high = 0;
        if (db && db->Handle()) sqlite3_db_status(db->Handle(), SQLITE_DBSTATUS_CACHE_MISS, &misses, &high, 0);
        return misses;
    }
    // A step of a run begins (or, with "", the run ends).
    void Step(const std::string& text) {
        const double now = Now();
        const long misses = Misses();
        if (!m_kind.empty()) {
            auto& k = m_kinds[m_kind];
            ++k.steps;
            k.cpu += now - m_start;
            k.misses += misses - m_misses;
        }
        m_kind = text.substr(0, text.find(':'));
        m_start = now;
        m_misses = misses;
    }
    void Print(int matches) {
        if (m_kinds.empty()) return;
        double all = 0;
        long steps = 0;
        for (const auto& [kind, k] : m_kinds) all += k.cpu, steps += k.steps;
        std::fprintf(stderr, "bench: the print run's CPU by report, %d matches (%ld steps, %.3f s)\n", matches, steps,
                     all);
        for (const auto& [kind, k] : m_kinds)
            std::fprintf(stderr, "kind %8.3f s %5.1f%% %6ld x %7.3f ms %8.1f pages read  %s\n", k.cpu,
                         100 * k.cpu / all, k.steps, 1e3 * k.cpu / static_cast<double>(k.steps),
                         static_cast<double>(k.misses) / static_cast<double>(k.steps), kind.c_str());
        m_kinds.clear();
    }

private:
    struct SKind {
        long steps = 0;
        double cpu = 0;   // seconds
        long misses = 0;  // pages the season's connection read from its file
    };
    std::map<std::string, SKind> m_kinds;  // by the step's text
    std::string m_kind;
    double m_start = 0;
    long m_misses = 0;
};

// Kept to the end of the process: the season printing it is left after
// every static made later is gone.
CKindProfile& KindProfile() {
    static CKindProfile* profile = new CKindProfile;
    return *profile;
}

class CKindProgress : public CProgress {
public:
    ~CKindProgress() override { KindProfile().Step(""); }
    void SetText(const std::string& text) override {
        KindProfile().Step(text);
        CProgress::SetText(text);
    }
};

// Silent: the bench shows nothing.
class CQuietUI : public CUIServiceBase {
public:
    std::unique_ptr<IProgress> BeginProgress(const std::string& title, long long total) override {
        if (!std::getenv("PLIX_BENCH_KINDS")) return CUIServiceBase::BeginProgress(title, total);
        auto progress = std::make_unique<CKindProgress>();
        progress->Begin(title, total);
        return progress;
    }
    int MessageBox(const std::string& text, const std::string&, unsigned type) override {
        std::fprintf(stderr, "bench: %s\n", text.c_str());
        return DefaultAnswer(type);
    }
    void ShowExceptionMessage(const std::string& text) override { std::fprintf(stderr, "bench: %s\n", text.c_str()); }
    // A one-player report takes the first player it offers.
    int TrackPopupMenu(const std::vector<SUIMenuItem>& items) override { return items.empty() ? 0 : items[0].id; }
};

// The reports of the families built so far, as the program registers them
// at start-up.
void RegisterFamilies() {
    PlixRegisterSeasonReports();
    PlixRegisterConferenceReports();
    PlixRegisterMatchReports();
}

// With PLIX_BENCH_SQL_PROFILE set, the time SQLite spent in each statement
// of the open season's connection, by its text, the 40 longest printed at
// the end (or as many as its value says, when more): which queries grow
// with the season.
class CSqlProfile {
public:
    void Attach(sqlite3* h) {
        m_misses = 0;
        sqlite3_trace_v2(h, SQLITE_TRACE_PROFILE, &CSqlProfile::Trace, this);
    }
    ~CSqlProfile() { Print(); }
    // The statements of the season that was open, printed and forgotten.
    void Print() {
        if (m_time.empty()) return;
        std::vector<std::pair<std::string, std::pair<long, double>>> all(m_time.begin(), m_time.end());
        std::sort(all.begin(), all.end(),
                  [](const auto& a, const auto& b) { return a.second.second > b.second.second; });
        const char* wanted = std::getenv("PLIX_BENCH_SQL_PROFILE");
        const size_t shown = std::max<size_t>(40, wanted ? std::strtoul(wanted, nullptr, 10) : 0);
        for (size_t i = 0; i < all.size() && i < shown; ++i)
            std::fprintf(stderr, "sql %9.1f ms %7ld x %9ld pages  %s\n", all[i].second.second / 1e6,
                         all[i].second.first, m_pages[all[i].first], all[i].first.c_str());
        // And those that read the most of the file.
        std::vector<std::pair<std::string, long>> pages(m_pages.begin(), m_pages.end());
        std::sort(pages.begin(), pages.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
        for (size_t i = 0; i < pages.size() && i < 40 && pages[i].second > 0; ++i)
            std::fprintf(stderr, "pages %9ld %7ld x  %s\n", pages[i].second, m_time[pages[i].first].first,
                         pages[i].first.c_str());
        m_time.clear();
        m_pages.clear();
    }

private:
    static int Trace(unsigned, void* self, void* statement, void* ns) {
        auto* profile = static_cast<CSqlProfile*>(self);
        sqlite3_stmt* st = static_cast<sqlite3_stmt*>(statement);
        const char* sql = sqlite3_sql(st);
        auto& t = profile->m_time[sql ? sql : ""];
        ++t.first;
        t.second += static_cast<double>(*static_cast<sqlite3_int64*>(ns));
        // The pages read from the file since the last statement ended: the
        // statements of a report run one after another, so nearly all of
        // them are this one's.
        int misses = 0, high = 0;
        sqlite3_db_status(sqlite3_db_handle(st), SQLITE_DBSTATUS_CACHE_MISS, &misses, &high, 0);
        profile->m_pages[sql ? sql : ""] += misses - profile->m_misses;
        profile->m_misses = misses;
        return 0;
    }
    std::map<std::string, std::pair<long, double>> m_time;  // text -> runs, ns
    std::map<std::string, long> m_pages;                    // text -> pages read
    int m_misses = 0;
};

CSqlProfile& SqlProfile() {
    static CSqlProfile profile;
    return profile;
}

// The generated season of 40 matches, one of 400 and one of 2,000 (the same
// kinds of matches, ten and fifty times as many), one open at a time:
// Season(n) opens the one of n matches with the report options a print-outs
// dialog leaves for it. The seasons live in /dev/shm when there is one, so
// that a sync costs nothing; Season(n, true) opens a copy of the same
// season on the disk the temporary folder is on, as a user's season is.
// The larger seasons are made when first asked for.
class CBenchSeason {
public:
    CBenchSeason() {
        std::error_code ec;
        const fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        const std::string name = Format("plix-bench-%d", static_cast<int>(::getpid()));
        m_roots[0] = base / name;
        m_roots[1] = fs::temp_directory_path() / (name + "-disk");
        for (const fs::path& root : m_roots) fs::create_directories(root / "seasons");
        SetUIService(&m_ui);
        GKorvexNameGenerator::SetDataRoot(m_roots[0].string());
        GKorvexNameGenerator::SetConfigRoot((m_roots[0] / "config").string());
        const fs::path built = fs::path(PLIX_GENERATED_SEASON_DIR) / "seasons" / kSeason;
        std::string error;
        if (fs::exists(built / "season.sqlite", ec))
            fs::copy(built, m_roots[0] / "seasons" / kSeason, fs::copy_options::recursive);
        else if (!GenerateSeason(kSeason, 1, nullptr, &error))
            std::fprintf(stderr, "bench: %s\n", error.c_str());
        GKorvexSeasonDBClient::CloseSeason();
        GKorvexActiveCompClient::SetCompRecFactory([] { return std::make_unique<CPlixCompRec>(); });
        RegisterFamilies();
        Use(40);
    }
    ~CBenchSeason() {
        Leave();
        SetUIService(nullptr);
        // PLIX_BENCH_KEEP_SEASONS keeps them, to look at their queries' plans.
        std::error_code ec;
        if (std::getenv("PLIX_BENCH_KEEP_SEASONS"))
            std::fprintf(stderr, "bench: the seasons are kept in %s\n", m_roots[0].c_str());
        else
            for (const fs::path& root : m_roots) fs::remove_all(root, ec);
    }
    std::string File(const std::string& name) const { return (m_roots[0] / name).string(); }

    // Opens the season of 40, 400 or 2,000 matches, on tmpfs or on the disk,
    // unless it is the open one.
    void Use(int matches, bool disk = false) {
        if (matches == size && disk == onDisk) return;
        Leave();
        season = matches == 2000 ? kSeason2000 : matches == 400 ? kSeason400 : kSeason;
        Make(season, matches, disk);
        GKorvexNameGenerator::SetDataRoot(m_roots[disk ? 1 : 0].string());
        if (!GKorvexSeasonDBClient::OpenSeason(season)) std::fprintf(stderr, "bench: %s not open\n", season.c_str());
        ids = ReadGeneratedSeason();
        size = matches;
        onDisk = disk;
        // The print run's selection (the match reports print its 5-set
        // match); the play-by-play pages are the open match's, with its
        // document.
        db = GKorvexSeasonDBClient::GetDatabase();
        if (db && std::getenv("PLIX_BENCH_SQL_PROFILE")) SqlProfile().Attach(db->Handle());
        if (!db || !StorePrintRunSelection(db->Handle(), season, ids))
            std::fprintf(stderr, "bench: no report options\n");
        match = ids.matches[5];
        // The team of the player the selection names: a one-player report
        // is written for it, as the user prints the report of the player
        // chosen (for another team the report would offer a pick of its
        // players instead, reading them all for a menu).
        unsigned long player = 0;
        CKvRegistry().PoGetSelPlayer(&player);
        playerTeam = ids.teams[3];
        sqlite3_stmt* st = nullptr;
        if (db && sqlite3_prepare_v2(db->Handle(), "SELECT TMID FROM ROSTERS WHERE PLRID = ?", -1, &st, nullptr) ==
                      SQLITE_OK) {
            sqlite3_bind_int64(st, 1, static_cast<sqlite3_int64>(player));
            if (sqlite3_step(st) == SQLITE_ROW) playerTeam = static_cast<unsigned long>(sqlite3_column_int64(st, 0));
        }
        sqlite3_finalize(st);
        doc = std::make_unique<CKorvexPbpDoc>();
        const unsigned long open = PrintRunOpenMatch(ids);
        if (open && GKorvexActiveCompClient::OpenComp(open) &&
            doc->OpenDocument(GKorvexNameGenerator::GetPbpFilePath(season, open))) {
            mediator = std::make_unique<CPlixPbpMediator>();
            mediator->SetDocument(doc.get());
            GKorvexPlaybyPlayMediatorClient::SetMediator(mediator.get());
        }
        // The team sums the conference team reports read, as the print-outs
        // dialog rebuilds them before those reports.
        CKorvexSeasonBinding run(season);
        if (!CPlixPrintOutsModel().BuildSumTeamTable()) std::fprintf(stderr, "bench: no team sums\n");
    }

    int size = 0;         // matches of the open season
    bool onDisk = false;  // the open season is on the disk, not in /dev/shm
    std::string season;
    SGeneratedSeason ids;
    CKorvexDatabase* db = nullptr;
    unsigned long match = 0;
    unsigned long playerTeam = 0;  // the team of the selected player
    std::unique_ptr<CKorvexPbpDoc> doc;
    std::unique_ptr<CPlixPbpMediator> mediator;

private:
    void Leave() {
        if (size && std::getenv("PLIX_BENCH_SQL_PROFILE")) {
            std::fprintf(stderr, "bench: the statements of the season of %d matches\n", size);
            SqlProfile().Print();
        }
        if (size) KindProfile().Print(size);
        GKorvexPlaybyPlayMediatorClient::SetMediator(nullptr);
        mediator.reset();
        doc.reset();
        GKorvexActiveCompClient::CloseComp();
        GKorvexSeasonDBClient::CloseSeason();
        db = nullptr;
        size = 0;
    }

    // The season made in /dev/shm when it is not there yet, and copied to
    // the disk when it is wanted there.
    void Make(const std::string& name, int matches, bool disk) {
        std::error_code ec;
        const fs::path made = m_roots[0] / "seasons" / name;
        if (!fs::exists(made / "season.sqlite", ec)) {
            GKorvexNameGenerator::SetDataRoot(m_roots[0].string());
            std::string error;
            if (!GenerateSeason(name, 1, nullptr, &error, matches)) std::fprintf(stderr, "bench: %s\n", error.c_str());
            GKorvexSeasonDBClient::CloseSeason();
        }
        const fs::path copy = m_roots[1] / "seasons" / name;
        if (disk && !fs::exists(copy / "season.sqlite", ec)) fs::copy(made, copy, fs::copy_options::recursive, ec);
    }

    fs::path m_roots[2];  // /dev/shm (or the temporary folder), then the disk
    CQuietUI m_ui;
};

CBenchSeason& Open() {
    static CBenchSeason season;
    return season;
}

// The season of that many matches (40, 400 or 2,000), open, in /dev/shm or
// on the disk.
CBenchSeason& Season(int matches = 40, bool disk = false) {
    Open().Use(matches, disk);
    return Open();
}

// Steps a statement to its end, formatting every value as a report would.
size_t StepAll(sqlite3_stmt* st, std::string& out) {
    size_t rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            char cell[64];
            if (sqlite3_column_type(st, c) == SQLITE_TEXT)
                out.append(reinterpret_cast<const char*>(sqlite3_column_text(st, c)));
            else {
                std::snprintf(cell, sizeof cell, "%.3f", sqlite3_column_double(st, c));
                out.append(cell);
            }
        }
    }
    sqlite3_reset(st);
    return rows;
}

sqlite3_stmt* Prepare(const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(Open().db->Handle(), sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
        std::fprintf(stderr, "bench: %s\n", sqlite3_errmsg(Open().db->Handle()));
    return st;
}

// ---------------------------------------------------------------- team sums

void BM_SumTeamRebuild(benchmark::State& state) {
    CBenchSeason& s = Season();
    CPlixPrintOutsModel model;
    CKorvexSeasonBinding run(kSeason);
    for (auto _ : state)
        if (!model.BuildSumTeamTable()) state.SkipWithError("the rebuild failed");
    (void)s;
}
BENCHMARK(BM_SumTeamRebuild)->Unit(benchmark::kMillisecond);

// The raw rebuild of the team sums: its four statements, prepared.
void PrepareSumTeam(CBenchSeason& s, sqlite3_stmt* steps[4]) {
    const std::string in = "s.COMPID IN (" + BuildCompIdArrayString(s.ids.matches) + ")";
    std::string insert = "INSERT INTO SUM_TEAM (TMID", select = "SELECT r.TMID";
    for (const char* c : kSums) {
        insert += std::string(", ") + c;
        select += std::string(", SUM(s.") + c + ")";
    }
    insert += ") " + select + " FROM ROSTERS r JOIN SEASON s ON s.PLRID = r.PLRID WHERE " + in + " GROUP BY r.TMID";
    std::string opp = "UPDATE SUM_TEAM SET ";
    for (int i = 0; i < 18; ++i)
        opp += std::string(i ? ", " : "") + "OPP_" + kSums[i] + " = (SELECT SUM(s." + kSums[i] +
               ") FROM SEASON s JOIN ROSTERS r ON r.PLRID = s.PLRID JOIN COMPETITIONS c ON c.COMPID = s.COMPID WHERE " +
               in + " AND (c.V_TMID = SUM_TEAM.TMID OR c.H_TMID = SUM_TEAM.TMID) AND r.TMID <> SUM_TEAM.TMID)";
    const std::string played =
        "UPDATE SUM_TEAM SET PLAYED = COALESCE((SELECT SUM(s.PLAYED) FROM SEASON s JOIN ROSTERS r ON r.PLRID = "
        "s.PLRID WHERE " +
        in + " AND r.TMID = SUM_TEAM.TMID AND r.NUMBER = 'TM' AND r.LASTNAME = 'TEAM'), PLAYED)";
    steps[0] = Prepare("DELETE FROM SUM_TEAM");
    steps[1] = Prepare(insert);
    steps[2] = Prepare(opp);
    steps[3] = Prepare(played);
}

void RunSumTeam(sqlite3* h, sqlite3_stmt* const steps[4]) {
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    for (int i = 0; i < 4; ++i) {
        sqlite3_step(steps[i]);
        sqlite3_reset(steps[i]);
    }
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
}

void BM_SumTeamRaw(benchmark::State& state) {
    CBenchSeason& s = Season();
    sqlite3_stmt* steps[4];
    PrepareSumTeam(s, steps);
    for (auto _ : state) RunSumTeam(s.db->Handle(), steps);
    for (sqlite3_stmt* st : steps) sqlite3_finalize(st);
}
BENCHMARK(BM_SumTeamRaw)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- a 40 x 28 table

// A report that draws the table into an open page again and again.
class CTableReport : public CKorvexPrint {
public:
    CTableReport() : CKorvexPrint(0) {}
};

void BM_DrawTable40x28(benchmark::State& state) {
    CBenchSeason& s = Season();
    CKorvexPOColumnArray columns;
    columns.AddColumn("NUMBER", "#", eSQLFirst, "", 0, 0, 1, 0, -100, "");
    columns.AddColumn("LASTNAME", "Name", eSQLFirst, "", 0, 0, 1, 0, -100, "");
    for (const char* c : kStats) columns.AddColumn(c, c, eSQLSum, "", ePOJustifyRight, 0, 1, 0, -100, "");
    CTableReport page;
    page.OpenOutput(s.File("table.html"));
    page.PrintReportHeader(0, "VERDANA", 2);
    const std::string db = GKorvexNameGenerator::GetSeasonDBPath(kSeason);
    for (auto _ : state) {
        CKorvexRecordSet rs(kSeason, GKorvexNameGenerator::GetCommonKorvexAppPath());
        columns.FormatSQLBasic(rs, 1);
        rs.AddTable(db, "ROSTERS");
        rs.AddTable(db, "SEASON", "PLRID", "ROSTERS", "PLRID");
        rs.AddWhereCriteria("ROSTERS.PLRID", "<=", 40, 1, 0);
        rs.AddGroupByField("PLRID", "ROSTERS");
        rs.AddOrderByField("PLRID", 1);
        rs.OpenBuildString();
        page.DrawTableStart(columns, 0, "95%", 0, 0);
        if (page.DrawTable(columns, rs, 0, "", -1) != 40) state.SkipWithError("not 40 rows");
        page.EndTable();
    }
    page.DiscardOutput();
}
BENCHMARK(BM_DrawTable40x28)->Unit(benchmark::kMicrosecond);

void BM_DrawTable40x28Raw(benchmark::State& state) {
    CBenchSeason& s = Season();
    std::string sql = "SELECT MIN(r.NUMBER), MIN(r.LASTNAME)";
    for (const char* c : kStats) sql += std::string(", SUM(s.") + c + ")";
    sql += " FROM ROSTERS r JOIN SEASON s ON s.PLRID = r.PLRID WHERE r.PLRID <= 40 GROUP BY r.PLRID ORDER BY r.PLRID";
    sqlite3_stmt* st = Prepare(sql);
    const int fd = ::open(s.File("raw.html").c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    for (auto _ : state) {
        std::string out;
        if (StepAll(st, out) != 40) state.SkipWithError("not 40 rows");
        if (::write(fd, out.data(), out.size()) < 0) state.SkipWithError("cannot write");
    }
    ::close(fd);
    sqlite3_finalize(st);
}
BENCHMARK(BM_DrawTable40x28Raw)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------- the catalogue

// The season reports' numbers (300 to 307), by raw statements: one per
// table or block a page shows.
std::vector<std::string> RawSeasonReport(int id, unsigned long team, const std::string& matches) {
    const std::string t = Format("%lu", team);
    const std::string own =
        "(SELECT COMPID FROM COMPETITIONS WHERE COMPID IN (" + matches + ") AND " + t + " IN (H_TMID, V_TMID))";
    // A game of the team's matches: its score and its opponent's.
    const std::string games = "FROM COMPETITIONS c JOIN PERIODS a ON a.COMPID = c.COMPID AND a.TMID = " + t +
                              " JOIN PERIODS b ON b.COMPID = c.COMPID AND b.PERIODNUM = a.PERIODNUM AND b.TMID = "
                              "CASE WHEN c.H_TMID = " +
                              t + " THEN c.V_TMID ELSE c.H_TMID END WHERE c.COMPID IN " + own;
    const std::string record =
        "SELECT c.LOCATION, c.COMPTYPEID, c.FORFEIT, SUM(a.SCORE > b.SCORE), "
        "SUM(a.SCORE < b.SCORE) " +
        games + " GROUP BY c.COMPID";
    const std::string attendance = "SELECT c.LOCATION = 'N', c.H_TMID = " + t +
                                   ", COUNT(*), SUM(c.ATTENDANCE) FROM COMPETITIONS c WHERE c.STATUS < 2 AND "
                                   "c.COMPID IN " +
                                   own + " GROUP BY 1, 2";
    const std::string sums =
        "SUM(s.K), SUM(s.E), SUM(s.OA + s.K + s.E), SUM(s.ASSIST), "
        "SUM(s.OASSIST + s.EASSIST + s.ASSIST), SUM(s.SA), SUM(s.SE), SUM(s.SO + s.SE + s.SA), "
        "SUM(s.RE), SUM(s.REC + s.RE), SUM(s.DIG), SUM(s.BS), SUM(s.BA), SUM(s.BE), SUM(s.BHE)";
    const std::string roster = " FROM ROSTERS r JOIN SEASON s ON s.PLRID = r.PLRID WHERE ";
    const std::string sets =
        "SELECT SUM(s.PLAYED)" + roster + "r.TMID = " + t + " AND r.NUMBER = 'TM' AND s.COMPID IN (" + matches + ")";
    std::vector<std::string> sql;
    switch (id) {
        case 300:
        case 301:
            sql.push_back("SELECT r.NUMBER, r.FIRSTNAME, r.LASTNAME, " + sums +
                          ", SUM(s.PLAYED), COUNT(DISTINCT CASE WHEN s.PLAYED > 0 THEN s.COMPID END)" + roster +
                          "r.TMID = " + t + " AND s.COMPID IN (" + matches + ") GROUP BY r.PLRID ORDER BY r.NUMBER");
            sql.push_back(record);
            break;
        case 302:
        case 303:
            sql.push_back(
                "SELECT c.DATE, c.STARTTIME, c.COMPTYPEID, c.LOCATION, o.TEAMSHORT, c.FORFEIT, "
                "c.HOMERECORD, c.VISITORRECORD, c.ARENA, c.ATTENDANCE, SUM(a.SCORE > b.SCORE), "
                "SUM(a.SCORE < b.SCORE), group_concat(a.SCORE || '-' || b.SCORE, ', ') FROM COMPETITIONS c "
                "JOIN TEAMS o ON o.TMID = CASE WHEN c.H_TMID = " +
                t + " THEN c.V_TMID ELSE c.H_TMID END LEFT JOIN PERIODS a ON a.COMPID = c.COMPID AND a.TMID = " + t +
                " LEFT JOIN PERIODS b ON b.COMPID = c.COMPID AND b.PERIODNUM = a.PERIODNUM AND b.TMID = "
                "o.TMID WHERE c.COMPID IN " +
                own + " GROUP BY c.COMPID ORDER BY c.DATE");
            sql.push_back(record);
            sql.push_back(attendance);
            break;
        case 304:
            sql.push_back("SELECT " + sums + roster + "r.TMID = " + t + " AND s.COMPID IN (" + matches + ")");
            sql.push_back("SELECT " + sums + roster + "r.TMID <> " + t + " AND s.COMPID IN " + own);
            sql.push_back(sets);
            sql.push_back(attendance);
            sql.push_back(
                "SELECT w, n, COUNT(*) FROM (SELECT SUM(a.SCORE > b.SCORE) > SUM(a.SCORE < b.SCORE) AS w, "
                "SUM(a.SCORE <> b.SCORE) AS n " +
                games + " AND a.PERIODNUM BETWEEN 1 AND 5 GROUP BY c.COMPID) GROUP BY w, n");
            sql.push_back(
                "SELECT a.PERIODNUM, SUM(a.SCORE > b.SCORE), SUM(a.SCORE < b.SCORE), SUM(a.SCORE), "
                "SUM(b.SCORE) " +
                games + " AND a.PERIODNUM BETWEEN 1 AND 5 GROUP BY a.PERIODNUM");
            break;
        case 306: {
            const std::string pass =
                "SUM(s.PLAYED), SUM(s.PATT) - SUM(s.RE), SUM(s.RE), SUM(s.REC), SUM(s.P1), "
                "SUM(s.P2), SUM(s.P3), SUM(s.PATT), SUM(s.PTOT), SUM(s.PTOT) * 1.0 / "
                "NULLIF(SUM(s.PATT), 0), 100.0 * SUM(s.P3) / NULLIF(SUM(s.PATT), 0)";
            sql.push_back("SELECT r.NUMBER, r.LASTNAME || ', ' || r.FIRSTNAME, " + pass + roster + "r.TMID = " + t +
                          " AND s.COMPID IN (" + matches + ") GROUP BY r.PLRID ORDER BY r.NUMBER");
            sql.push_back("SELECT " + pass + roster + "r.TMID = " + t + " AND s.COMPID IN (" + matches + ")");
            sql.push_back("SELECT " + pass + roster + "r.TMID <> " + t + " AND s.COMPID IN " + own);
            sql.push_back(sets);
            break;
        }
        case 307: {
            // Per match, then over the matches, as the page adds them.
            const std::string serve =
                "SUM(SA), SUM(SE), SUM(SA + SE + SO), SUM(SA + SE + SO) * 1.0 / "
                "NULLIF(SUM(P), 0), SUM(SA) * 1.0 / NULLIF(SUM(SE), 0)";
            const std::string perMatch =
                "SELECT r.PLRID AS PLRID, MIN(r.NUMBER) AS NUMBER, s.COMPID, SUM(s.SA) AS SA, "
                "SUM(s.SE) AS SE, SUM(s.SO) AS SO, ";
            sql.push_back("SELECT MIN(NUMBER), " + serve + " FROM (" + perMatch + "SUM(s.PLAYED) AS P" + roster +
                          "r.TMID = " + t + " AND s.COMPID IN " + own +
                          " GROUP BY r.PLRID, s.COMPID) GROUP BY PLRID ORDER BY 1");
            for (const char* op : {"=", "<>"})
                sql.push_back("SELECT " + serve + " FROM (" + perMatch +
                              "SUM(CASE WHEN r.NUMBER = 'TM' THEN s.PLAYED ELSE 0 END) AS P" + roster + "r.TMID " + op +
                              " " + t + " AND s.COMPID IN " + own + " GROUP BY s.COMPID)");
            break;
        }
        default:
            break;
    }
    return sql;
}

// The conference reports' numbers for the first conference.
std::vector<std::string> RawConferenceReport(int id, const std::string& matches) {
    const std::string members =
        "(SELECT TMID FROM CONFTEAMS WHERE CONFID = " + std::to_string(Open().ids.conferences[0]) + ")";
    const std::string in = "s.COMPID IN (" + matches + ")";
    std::vector<std::string> sql;
    if (id == 1000 || id == 1002) {  // a statement per statistic over the team sums: its rate, its columns
        const std::string p = id == 1002 ? "OPP_" : "";
        const std::string per = " * 1.0 / NULLIF(PLAYED, 0)";
        const std::string attempts = p + "OA + " + p + "K + " + p + "E", blocks = p + "BS + " + p + "BA / 2.0";
        const std::pair<std::string, std::string> stats[] = {
            {"(" + p + "K - " + p + "E) * 1.0 / NULLIF(" + attempts + ", 0)", p + "K, " + p + "E, " + attempts},
            {p + "K" + per, p + "K"},
            {p + "ASSIST" + per, p + "ASSIST"},
            {p + "SA" + per, p + "SA"},
            {"(" + blocks + ")" + per, p + "BS, " + p + "BA, " + blocks},
            {p + "DIG" + per, p + "DIG"}};
        for (const auto& [rate, columns] : stats)
            sql.push_back("SELECT " + rate + ", t.TEAMSHORT, u.PLAYED, " + columns +
                          " FROM TEAMS t JOIN SUM_TEAM u ON u.TMID = t.TMID WHERE t.TMID IN " + members +
                          " ORDER BY 1 " + (id == 1002 ? "ASC, 2" : "DESC"));
    } else if (id == 1001) {  // the teams' sets, then a statement per statistic over the players
        sql.push_back("SELECT r.TMID, SUM(s.PLAYED) FROM ROSTERS r JOIN SEASON s ON s.PLRID = r.PLRID WHERE " + in +
                      " AND r.NUMBER = 'TM' GROUP BY r.TMID");
        const std::string per = " * 1.0 / NULLIF(SUM(s.PLAYED), 0)";
        const std::string points = "(SUM(s.K) + SUM(s.SA) + SUM(s.BS) + SUM(s.BA) / 2.0)";
        const std::string attempts = "SUM(s.OA + s.K + s.E)";
        const std::pair<std::string, std::string> stats[] = {
            {points + per, "SUM(s.K), SUM(s.SA), SUM(s.BS), SUM(s.BA), " + points},
            {"SUM(s.K - s.E) * 1.0 / NULLIF(" + attempts + ", 0)", "SUM(s.K), SUM(s.E), " + attempts},
            {"SUM(s.K)" + per, "SUM(s.K)"},
            {"SUM(s.ASSIST)" + per, "SUM(s.ASSIST)"},
            {"SUM(s.SA)" + per, "SUM(s.SA)"},
            {"SUM(s.BS + s.BA)" + per, "SUM(s.BS), SUM(s.BA), SUM(s.BS + s.BA)"},
            {"SUM(s.DIG)" + per, "SUM(s.DIG)"}};
        for (const auto& [rate, columns] : stats)
            sql.push_back("SELECT " + rate +
                          ", MIN(r.LASTNAME || ', ' || r.FIRSTNAME), MIN(t.ABBREV), SUM(s.PLAYED), " + columns +
                          " FROM ROSTERS r JOIN SEASON s ON s.PLRID = r.PLRID JOIN TEAMS t ON t.TMID = r.TMID WHERE " +
                          in + " AND r.TMID IN " + members +
                          " AND r.NUMBER <> 'TM' GROUP BY s.PLRID ORDER BY 1 DESC, MIN(r.LASTNAME) LIMIT 10");
    } else if (id == 1003 || id == 1004) {  // the standings, then the schedule
        sql.push_back(
            "WITH g AS (SELECT c.COMPID, c.COMPTYPEID, p.TMID, SUM(p.SCORE > q.SCORE) AS w, SUM(p.SCORE < q.SCORE) "
            "AS l FROM COMPETITIONS c JOIN PERIODS p ON p.COMPID = c.COMPID JOIN PERIODS q ON q.COMPID = p.COMPID "
            "AND q.PERIODNUM = p.PERIODNUM AND q.TMID <> p.TMID WHERE c.COMPID IN (" +
            matches +
            ") GROUP BY c.COMPID, p.TMID) SELECT t.TEAMSHORT, SUM(g.COMPTYPEID = 3 AND g.w > g.l), "
            "SUM(g.COMPTYPEID = 3 AND g.w < g.l), SUM(CASE WHEN g.COMPTYPEID = 3 THEN g.w END), "
            "SUM(CASE WHEN g.COMPTYPEID = 3 THEN g.l END), SUM(g.w > g.l), SUM(g.w < g.l), SUM(g.w), SUM(g.l) "
            "FROM TEAMS t LEFT JOIN g ON g.TMID = t.TMID WHERE t.TMID IN " +
            members + " GROUP BY t.TMID ORDER BY 2 DESC, 3, 1");
        sql.push_back(
            "SELECT c.COMPID, c.DATE, c.STARTTIME, c.COMPTYPEID, c.FORFEIT, p.TMID, p.PERIODNUM, p.SCORE, "
            "th.TEAMSHORT, tv.TEAMSHORT FROM PERIODS p JOIN COMPETITIONS c ON c.COMPID = p.COMPID JOIN TEAMS th ON "
            "th.TMID = c.H_TMID JOIN TEAMS tv ON tv.TMID = c.V_TMID WHERE c.COMPID IN (" +
            matches +
            ") AND (c.FORFEIT > 0 OR c.STATUS < 2) ORDER BY c.DATE DESC, c.STARTTIME, c.COMPID, p.TMID, "
            "p.PERIODNUM");
    } else if (id >= 1005 && id <= 1008) {  // a statement per statistic over the single matches
        const bool individual = id >= 1007;
        const std::string attempts = "SUM(s.OA + s.K + s.E)";
        for (const std::string& value :
             {std::string("SUM(s.K) + SUM(s.SA) + SUM(s.BS) + SUM(s.BA) / 2.0"), std::string("SUM(s.K)"),
              "SUM(s.K - s.E) * 1.0 / NULLIF(" + attempts + ", 0)", attempts, std::string("SUM(s.ASSIST)"),
              std::string("SUM(s.DIG)"), std::string("SUM(s.SA)"),
              std::string(individual ? "SUM(s.BS + s.BA)" : "SUM(s.BS) + SUM(s.BA) / 2.0")})
            sql.push_back("SELECT " + value + ", SUM(s.K), SUM(s.E), " + attempts +
                          ", MIN(c.NUMPERIODS), MIN(r.LASTNAME || ', ' || r.FIRSTNAME), MIN(th.TEAMSHORT), "
                          "MIN(tv.TEAMSHORT), MIN(c.DATE) FROM ROSTERS r JOIN SEASON s ON s.PLRID = r.PLRID JOIN "
                          "COMPETITIONS c ON c.COMPID = s.COMPID JOIN TEAMS th ON th.TMID = c.H_TMID JOIN TEAMS tv "
                          "ON tv.TMID = c.V_TMID WHERE " +
                          in + " AND r.TMID IN " + members + (individual ? " AND r.NUMBER <> 'TM'" : "") +
                          " GROUP BY s.COMPID, r.TMID" + (individual ? ", s.PLRID" : "") + " ORDER BY 1 " +
                          (id == 1006 || id == 1008 ? "ASC" : "DESC") + " LIMIT 12");
    }
    return sql;
}

// The leaders, the state sheet, the match-by-match reports and the match
// highs (305, 308, 400 to 408, 500 to 502): one statement per table, or per
// list or section of one where the page ranks its rows several ways.
std::vector<std::string> RawLeadersReport(int id, unsigned long team, const std::string& matches) {
    const std::string t = Format("%lu", team);
    const std::string own =
        "(SELECT COMPID FROM COMPETITIONS WHERE COMPID IN (" + matches + ") AND " + t + " IN (H_TMID, V_TMID))";
    const std::string roster = " FROM ROSTERS r JOIN SEASON s ON s.PLRID = r.PLRID ";
    const std::string opponent =
        "JOIN COMPETITIONS c ON c.COMPID = s.COMPID JOIN TEAMS o ON o.TMID = CASE WHEN c.H_TMID = " + t +
        " THEN c.V_TMID ELSE c.H_TMID END ";
    // The one player of 403 and 502: the first the report offers.
    const std::string player = "(SELECT PLRID FROM ROSTERS WHERE TMID = " + t +
                               " AND TRIM(NUMBER) <> 'TM' ORDER BY LASTNAME, FIRSTNAME, PLRID LIMIT 1)";
    const std::string pct = "1.0 * (SUM(s.K) - SUM(s.E)) / NULLIF(SUM(s.OA + s.K + s.E), 0)";
    auto per = [](const std::string& sum) { return "1.0 * " + sum + " / NULLIF(SUM(s.PLAYED), 0)"; };
    const std::string mbm = "SUM(s.PLAYED), SUM(s.K), SUM(s.E), SUM(s.OA + s.K + s.E), " + pct +
                            ", SUM(s.ASSIST), SUM(s.SA), SUM(s.SE), SUM(s.RE), SUM(s.DIG), SUM(s.BS), SUM(s.BA), "
                            "SUM(s.BE), SUM(s.BS) + SUM(s.BA) / 2.0, SUM(s.BHE)";
    const std::string sets =
        "SELECT a.COMPID, SUM(a.SCORE > b.SCORE), SUM(a.SCORE < b.SCORE) FROM PERIODS a JOIN COMPETITIONS c ON "
        "c.COMPID = a.COMPID JOIN PERIODS b ON b.COMPID = a.COMPID AND b.PERIODNUM = a.PERIODNUM AND b.TMID = CASE "
        "WHEN c.H_TMID = " +
        t + " THEN c.V_TMID ELSE c.H_TMID END WHERE a.TMID = " + t + " AND a.COMPID IN " + own + " GROUP BY a.COMPID";
    const std::string record = "SELECT c.LOCATION, c.COMPTYPEID, c.FORFEIT, c.H_TMID, x.* FROM COMPETITIONS c JOIN (" +
                               sets + ") x ON x.COMPID = c.COMPID";
    const std::string pass =
        "SUM(s.PLAYED), SUM(s.PATT) - SUM(s.RE), SUM(s.RE), 1.0 * SUM(s.REC) / NULLIF(SUM(s.REC + s.RE), 0), "
        "SUM(s.P1), SUM(s.P2), SUM(s.P3), SUM(s.PATT), SUM(s.PTOT), 1.0 * SUM(s.PTOT) / NULLIF(SUM(s.PATT), 0), "
        "100.0 * SUM(s.P3) / NULLIF(SUM(s.PATT), 0)";
    const std::string teamSets = "SUM(CASE WHEN r.NUMBER = 'TM' THEN s.PLAYED ELSE 0 END)";
    auto serve = [](const std::string& played) {
        return played +
               ", SUM(s.SA), SUM(s.SE), SUM(s.SA + s.SE + s.SO), 1.0 * SUM(s.SA + s.SO) / NULLIF(SUM(s.SA + s.SE + "
               "s.SO), 0), 1.0 * SUM(s.SA) / NULLIF(SUM(s.SE), 0), 1.0 * SUM(s.SA) / NULLIF(SUM(s.SA + s.SE + s.SO), "
               "0), 1.0 * SUM(s.SE) / NULLIF(SUM(s.SA + s.SE + s.SO), 0)";
    };
    const std::string teamRows = "WHERE r.TMID = " + t + " AND s.COMPID IN (" + matches + ")";
    std::vector<std::string> sql;
    switch (id) {
        case 305: {
            const std::pair<std::string, std::string> sections[] = {
                {"SUM(s.K), " + per("SUM(s.K)") + ", SUM(s.E), SUM(s.OA + s.K + s.E), " + pct, pct},
                {"SUM(s.K), " + per("SUM(s.K)"), per("SUM(s.K)")},
                {"SUM(s.ASSIST), " + per("SUM(s.ASSIST)"), per("SUM(s.ASSIST)")},
                {"SUM(s.SA), SUM(s.SE), " + per("SUM(s.SA)"), per("SUM(s.SA)")},
                {"SUM(s.BS), SUM(s.BA), SUM(s.BS + s.BA), " + per("SUM(s.BS + s.BA)") + ", SUM(s.BE)",
                 per("SUM(s.BS + s.BA)")},
                {"SUM(s.DIG), " + per("SUM(s.DIG)") + ", SUM(s.BHE)", per("SUM(s.DIG)")},
                {"SUM(s.RE), " + per("SUM(s.RE)"), per("SUM(s.RE)")},
            };
            for (const auto& [values, rate] : sections)
                sql.push_back("SELECT MIN(r.NUMBER), MIN(r.FIRSTNAME), MIN(r.LASTNAME), SUM(s.PLAYED), " + values +
                              roster + teamRows + " AND r.NUMBER <> 'TM' GROUP BY s.PLRID ORDER BY " + rate +
                              " DESC, s.PLRID");
            break;
        }
        case 308: {
            const std::string sheet =
                "SUM(s.SA + s.SO), SUM(s.SO + s.SE + s.SA), 100.0 * SUM(s.SA + s.SO) / NULLIF(SUM(s.SO + s.SE + "
                "s.SA), 0), SUM(s.SA), SUM(s.K + s.OA), SUM(s.OA + s.K + s.E), " +
                pct +
                ", SUM(s.K), SUM(s.ASSIST + s.OASSIST), SUM(s.OASSIST + s.EASSIST + s.ASSIST), 100.0 * "
                "SUM(s.ASSIST + s.OASSIST) / NULLIF(SUM(s.OASSIST + s.EASSIST + s.ASSIST), 0), SUM(s.ASSIST), "
                "SUM(s.BS), SUM(s.BA), SUM(s.DIG)";
            sql.push_back("SELECT MIN(r.FIRSTNAME) || ' ' || MIN(r.LASTNAME), " + sheet + roster + teamRows +
                          " AND r.NUMBER <> 'TM' GROUP BY s.PLRID ORDER BY MIN(r.LASTNAME), s.PLRID");
            sql.push_back("SELECT " + sheet + roster + teamRows);
            sql.push_back(record);
            break;
        }
        case 400:
        case 401:
            sql.push_back("SELECT c.DATE, o.TEAMSHORT, " + mbm + roster + opponent + "WHERE r.TMID " +
                          (id == 400 ? "=" : "<>") + " " + t + " AND s.COMPID IN " + own +
                          " GROUP BY c.COMPID ORDER BY c.DATE, c.COMPID");
            sql.push_back(sets);
            sql.push_back(record);
            break;
        case 402:
        case 403:
            sql.push_back("SELECT s.PLRID, MIN(r.NUMBER), c.DATE, o.TEAMSHORT, " + mbm + roster + opponent +
                          "WHERE r.TMID = " + t + " AND s.COMPID IN " + own +
                          (id == 403 ? " AND s.PLRID = " + player : std::string(" AND r.NUMBER <> 'TM'")) +
                          " GROUP BY s.PLRID, c.COMPID ORDER BY 2, 1, c.DATE, c.COMPID");
            if (id == 403)  // the player's name over the table
                sql.push_back("SELECT NUMBER, LASTNAME, FIRSTNAME FROM ROSTERS WHERE PLRID = " + player);
            break;
        case 404:
            for (const char* side : {"=", "<>"})
                sql.push_back("SELECT c.COMPID, o.TEAMSHORT, " + mbm + roster + opponent + "WHERE r.TMID " + side +
                              " " + t + " AND s.COMPID IN " + own + " GROUP BY c.COMPID ORDER BY c.DATE, c.COMPID");
            sql.push_back(sets);
            break;
        case 405:
        case 408: {
            const std::string played = id == 408 ? teamSets + ", " + pass : pass;
            const std::string who = id == 405 ? " AND r.NUMBER <> 'TM'" : "";
            const std::string by = id == 405 ? "s.PLRID, " : "";
            sql.push_back("SELECT MIN(r.NUMBER), c.DATE, o.TEAMSHORT, " + played + roster + opponent + teamRows + who +
                          " GROUP BY " + by + "c.COMPID ORDER BY " + by + "c.DATE");
            sql.push_back("SELECT MIN(r.NUMBER), " + played + roster + teamRows + who +
                          (id == 405 ? " GROUP BY s.PLRID" : ""));
            break;
        }
        case 406:
        case 407: {
            const std::string values = serve(id == 407 ? teamSets : "SUM(s.PLAYED)");
            const std::string who = id == 406 ? " AND r.NUMBER <> 'TM'" : "";
            const std::string by = id == 406 ? "s.PLRID, " : "";
            sql.push_back("SELECT MIN(r.NUMBER), c.DATE, o.TEAMSHORT, " + values + roster + opponent + teamRows + who +
                          " GROUP BY " + by + "c.COMPID ORDER BY " + by + "c.DATE");
            sql.push_back("SELECT MIN(r.NUMBER), " + values + roster + teamRows + who +
                          (id == 406 ? " GROUP BY s.PLRID" : ""));
            break;
        }
        case 500:
        case 501:
        case 502: {
            // The per-match sums every list ranks.
            const std::string blocks = id == 500 ? "SUM(s.BS) + SUM(s.BA) / 2.0" : "SUM(s.BS + s.BA)";
            const std::string who = id == 502 ? " AND s.PLRID = " + player : "";
            sql.push_back(
                "SELECT c.COMPID, c.DATE, c.H_TMID, c.NUMPERIODS, o.TEAMSHORT, MIN(r.LASTNAME), "
                "MIN(r.FIRSTNAME), SUM(s.K), SUM(s.E), SUM(s.OA + s.K + s.E), " +
                pct + ", SUM(s.ASSIST), SUM(s.DIG), SUM(s.SA), " + blocks + roster + opponent + teamRows + who +
                " GROUP BY c.COMPID" + (id == 500 ? "" : ", s.PLRID") + " ORDER BY c.DATE");
            if (id == 502)  // the player's name over the lists
                sql.push_back("SELECT NUMBER, LASTNAME, FIRSTNAME FROM ROSTERS WHERE PLRID = " + player);
            break;
        }
        default:
            break;
    }
    return sql;
}

// The numbers of each registered report, by raw statements prepared once
// (one per table the report shows).
std::vector<std::string> RawReport(int id, unsigned long team, const std::string& matches, unsigned long match) {
    if (id >= 1000) return RawConferenceReport(id, matches);
    if (id >= 300 && id <= 307 && id != 305) return RawSeasonReport(id, team, matches);
    if (id >= 305) return RawLeadersReport(id, team, matches);
    std::vector<std::string> sql;
    const std::string m = Format("%lu", match);
    const std::string from = " FROM SEASON s JOIN ROSTERS r ON r.PLRID = s.PLRID WHERE s.COMPID = " + m;
    const std::string info =
        "SELECT c.*, h.LOCATION, h.TEAMSHORT, v.LOCATION, v.TEAMSHORT FROM COMPETITIONS c JOIN TEAMS h ON h.TMID = "
        "c.H_TMID JOIN TEAMS v ON v.TMID = c.V_TMID WHERE c.COMPID = " +
        m;
    const std::string scores = "SELECT TMID, PERIODNUM, SCORE FROM PERIODS WHERE COMPID = " + m + " ORDER BY 2, 1";
    if (id >= 100 && id <= 104 && id != 102) {  // the box scores
        std::string stats =
            "SUM(s.PLAYED), SUM(s.K), SUM(s.E), SUM(s.K + s.E + s.OA), 1.0 * SUM(s.K - s.E) / MAX(1, SUM(s.K + s.E + "
            "s.OA)), SUM(s.ASSIST), SUM(s.SA), SUM(s.SE), SUM(s.RE), SUM(s.DIG), SUM(s.BS), SUM(s.BA), SUM(s.BE), "
            "SUM(s.BHE), SUM(s.K + s.SA + s.BS) + SUM(s.BA) / 2.0";
        if (id == 101 || id == 104)
            stats +=
                ", SUM(s.ASSIST + s.OASSIST + s.EASSIST), 1.0 * SUM(s.ASSIST) / MAX(1, SUM(s.ASSIST + s.OASSIST + "
                "s.EASSIST)), SUM(s.SA + s.SE + s.SO), 1.0 * SUM(s.SA + s.SO) / MAX(1, SUM(s.SA + s.SE + s.SO)), "
                "SUM(s.REC), 1.0 * SUM(s.REC) / MAX(1, SUM(s.REC + s.RE))";
        sql.push_back(
            "SELECT r.TMID, MIN(r.NUMBER), MIN(r.LASTNAME), MIN(r.FIRSTNAME), SUM(CASE WHEN s.STARTED > 0 "
            "AND s.PERIODNUM = 1 THEN 1 ELSE 0 END) AS st, " +
            stats + from + " AND s.PLAYED > 0 GROUP BY r.TMID, r.PLRID ORDER BY r.TMID, st DESC, 2");
        sql.push_back("SELECT r.TMID, " + stats + from + " AND s.PLAYED > 0 GROUP BY r.TMID");
        sql.push_back("SELECT r.TMID, SUM(s.BS) + SUM(s.BA) / 2.0" + from + " GROUP BY r.TMID");
        sql.push_back(
            "SELECT r.TMID, s.PERIODNUM, SUM(s.K), SUM(s.E), SUM(s.K + s.E + s.OA), 1.0 * SUM(s.K - s.E) / "
            "MAX(1, SUM(s.K + s.E + s.OA))" +
            from + " GROUP BY r.TMID, s.PERIODNUM HAVING SUM(s.PLAYED) > 0 ORDER BY 1, 2");
        sql.push_back(scores);
        sql.push_back(info);
    } else if (id == 102) {  // the short box
        sql.push_back(
            "SELECT r.TMID, MIN(r.FIRSTNAME), MIN(r.LASTNAME), SUM(s.K), SUM(s.SA), SUM(s.BS + s.BA), "
            "SUM(s.BS) + SUM(s.BA) / 2.0" +
            from + " AND r.NUMBER <> 'TM' GROUP BY r.TMID, r.PLRID HAVING SUM(s.PLAYED) <> 0");
        sql.push_back(scores);
        sql.push_back(info);
    } else if (id == 105) {  // the pass ratings
        const std::string stats =
            "SUM(s.PLAYED), SUM(s.PATT) - SUM(s.RE), SUM(s.RE), 1.0 * SUM(s.REC) / MAX(1, SUM(s.REC + s.RE)), "
            "SUM(s.P1), SUM(s.P2), SUM(s.P3), SUM(s.PATT), SUM(s.PTOT), 1.0 * SUM(s.PTOT) / MAX(1, SUM(s.PATT)), "
            "100.0 * SUM(s.P3) / MAX(1, SUM(s.PATT))";
        sql.push_back("SELECT r.TMID, MIN(r.NUMBER), MIN(r.LASTNAME), MIN(r.FIRSTNAME), " + stats + from +
                      " GROUP BY r.TMID, r.PLRID ORDER BY 1, 2");
        sql.push_back("SELECT r.TMID, " + stats + from + " GROUP BY r.TMID");
        sql.push_back(info);
    }
    return sql;
}

// The play-by-play pages' baseline: the same walk of the document (every
// event's cells and its running score, handed on from event to event as
// the page hands it on; the starters' records, unless the reads are the
// export's own, which read them), nothing written.
void WalkDocument(const CKorvexPbpDoc& doc, bool full, bool readPlayers, std::string& out) {
    for (const CKorvexPeriod* g = doc.GetCompetition()->GetHeadPeriod(); g; g = g->GetNextPeriod()) {
        GIPRec running;
        for (const CKorvexEvent* e = g->GetHeadEvent(); e; e = e->GetNextEvent()) {
            const auto* event = dynamic_cast<const CPlixEvent*>(e);
            if (!event) continue;
            TPlixPbpCellRow cells;
            if (e->IsStartingLineup()) {
                for (const CKorvexSegment* p = e->GetHeadSegment(); readPlayers && p; p = p->GetNextSegment()) {
                    CKorvexDBPlayerRec rec(TPlrID(p->GetPlayer(1)));
                    rec.GetRecord();
                    out += rec.LASTNAME;
                }
                e->ComputeGIP(running);
                if (CKorvexEvent* next = e->GetNextEvent()) next->PropagateGIP(running);
                continue;
            }
            event->AddPbpPlayCells(cells);
            event->AddPbpRowCells(cells, full);
            event->AddPbpScoreCells(cells);
            e->ComputeGIP(running);
            // Handed on, as the page hands it: the next event starts there.
            if (CKorvexEvent* next = e->GetNextEvent()) next->PropagateGIP(running);
            for (const CHTMLCell& c : cells) out += c.text;
            out += std::to_string(running.m_nHomePoints);
        }
    }
}

// The team a report of the catalogue is written for: the selected player's
// for the one-player reports (403, 502), the fourth team for the others.
unsigned long CatalogueTeam(const CBenchSeason& s, int id) {
    return id == 403 || id == 502 ? s.playerTeam : s.ids.teams[3];
}

// Every report of the catalogue once, for the team (or the match) of the
// season of range(1) matches.
void BM_Catalogue(benchmark::State& state) {
    CBenchSeason& s = Season(static_cast<int>(state.range(1)), state.range(2) != 0);
    const int id = static_cast<int>(state.range(0));
    const TTmID team(CatalogueTeam(s, id));
    CPlixPOReportFactory catalogue;
    for (auto _ : state) {
        std::unique_ptr<CKorvexPrint> report = catalogue.CreateNewReport(id);
        if (!report || !report->ExportFile(0, team)) state.SkipWithError("the report failed");
    }
    state.SetLabel(catalogue.GetReportTitleName(id));
}

// The raw reads of one report: its statements prepared once, then stepped
// (and the play-by-play pages' walk of the document).
class CRawReport {
public:
    CRawReport(int id, unsigned long team, unsigned long match) : m_id(id) {
        CBenchSeason& s = Open();
        for (const std::string& sql : RawReport(id, team, BuildCompIdArrayString(s.ids.matches), match))
            m_statements.push_back(Prepare(sql));
    }
    ~CRawReport() {
        for (sqlite3_stmt* st : m_statements) sqlite3_finalize(st);
    }
    CRawReport(const CRawReport&) = delete;
    CRawReport& operator=(const CRawReport&) = delete;
    // In one read transaction: one snapshot of the season for the report.
    void Run(double& sum) {
        sqlite3* h = Open().db->Handle();
        sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
        for (sqlite3_stmt* st : m_statements) CReplayReads::ReadAll(st, sum);
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        Walk(m_id);
    }
    // The play-by-play pages' walk of the open match's document.
    static void Walk(int id, bool readPlayers = true) {
        if ((id == 200 || id == 201) && Open().doc) {
            // In one read transaction, as the export reads: the plays'
            // texts read the players' names, and a statement run alone
            // takes and gives back the season's lock each time.
            sqlite3* h = Open().db->Handle();
            sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
            std::string out;
            WalkDocument(*Open().doc, id == 201, readPlayers, out);
            benchmark::DoNotOptimize(out);
            sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        }
    }

private:
    int m_id;
    std::vector<sqlite3_stmt*> m_statements;
};

double CpuNow() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The median CPU of some runs of a piece of work.
template <typename Work>
double MedianCpu(Work work, int runs = 7) {
    std::vector<double> cpu;
    for (int i = 0; i < runs; ++i) {
        const double start = CpuNow();
        work();
        cpu.push_back(CpuNow() - start);
    }
    std::sort(cpu.begin(), cpu.end());
    return cpu[cpu.size() / 2];
}

// A report's raw floor: the hand-written reads, or the program's own reads
// of the export run again when they are cheaper (see the top of the file).
class CReportFloor {
public:
    CReportFloor(int id, TTmID team, unsigned long match) : m_id(id), m_hand(id, team.GetValue(), match) {
        sqlite3* h = Open().db->Handle();
        // The reads of an export after one before it, as the benchmark's
        // exports meet the season: what the first export reads and keeps
        // (the rules, the options, a kept sum refreshed) is not read again.
        for (int pass = 0; pass < 2; ++pass) {
            CRecordReads recorded(h);
            std::unique_ptr<CKorvexPrint> report = CPlixPOReportFactory().CreateNewReport(id);
            if (!report || !report->ExportFile(0, team)) return;
            m_replay = CReplayReads(h, recorded);
        }
        if (!m_replay.Ok()) return;
        double sum = 0;
        const double hand = MedianCpu([&] { m_hand.Run(sum); });
        const double replay = MedianCpu([&] { RunReplay(sum); });
        m_useReplay = replay < hand;
    }
    void Run(double& sum) {
        if (!m_useReplay) return m_hand.Run(sum);
        RunReplay(sum);
    }
    const char* Kind() const { return m_useReplay ? "the export's own reads" : "hand-written reads"; }

private:
    // The export's reads in one read transaction (one snapshot of the
    // season, as a reader of the whole report takes it), then the walk.
    void RunReplay(double& sum) {
        sqlite3* h = Open().db->Handle();
        sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
        m_replay.Run(sum);
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        CRawReport::Walk(m_id, false);
    }

    int m_id;
    CRawReport m_hand;
    CReplayReads m_replay;
    bool m_useReplay = false;
};

void BM_CatalogueRaw(benchmark::State& state) {
    CBenchSeason& s = Season(static_cast<int>(state.range(1)), state.range(2) != 0);
    const int id = static_cast<int>(state.range(0));
    CReportFloor raw(id, TTmID(CatalogueTeam(s, id)), s.match);
    for (auto _ : state) {
        double sum = 0;
        raw.Run(sum);
        benchmark::DoNotOptimize(sum);
    }
    state.SetLabel(CPlixPOReportFactory().GetReportTitleName(id) + ", " + raw.Kind());
}

// The report folder of the open season emptied of its files, before a
// run whose pages are wanted.
void EmptyReportFolder() {
    std::error_code ec;
    std::vector<fs::path> old;
    for (const auto& e : fs::directory_iterator(GKorvexNameGenerator::GetReportPath(Open().season), ec))
        if (e.is_regular_file(ec)) old.push_back(e.path());
    for (const fs::path& f : old) fs::remove(f, ec);
}

// The pages of the open season's report folder (file name, bytes), by name.
std::vector<std::pair<std::string, std::string>> ReportFolderPages() {
    std::vector<std::pair<std::string, std::string>> pages;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(GKorvexNameGenerator::GetReportPath(Open().season), ec)) {
        const std::string name = e.path().filename().string();
        if (!e.is_regular_file(ec) || name.empty() || name[0] == '.') continue;
        std::ifstream in(e.path(), std::ios::binary);
        pages.emplace_back(name, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
    std::sort(pages.begin(), pages.end());
    return pages;
}

// The pages an export of the report writes, found by exporting it once
// into its emptied report folder.
std::vector<std::pair<std::string, std::string>> ExportedPages(int id, TTmID team) {
    EmptyReportFolder();
    std::unique_ptr<CKorvexPrint> report = CPlixPOReportFactory().CreateNewReport(id);
    if (!report || !report->ExportFile(0, team)) return {};
    return ReportFolderPages();
}

// The folder the raw baselines write their pages into: one of their own
// beside the report folder (on the same file system), so that the export's
// folder is changed by nothing but its own writes; the pages' paths in it.
void PlaceRawPages(std::vector<std::pair<std::string, std::string>>& pages) {
    const fs::path folder = fs::path(GKorvexNameGenerator::GetReportPath(Open().season)).parent_path() / "raw-reports";
    std::error_code ec;
    fs::create_directories(folder, ec);
    for (auto& page : pages) page.first = (folder / page.first).string();
}

std::string PagesLabel(const std::vector<std::pair<std::string, std::string>>& pages) {
    size_t bytes = 0;
    for (const auto& page : pages) bytes += page.second.size();
    return pages.size() == 1 ? Format("%zu bytes", bytes) : Format("%zu bytes in %zu pages", bytes, pages.size());
}

// The raw reads of one report, then the pages its export writes written as
// durably, with plain POSIX calls: the same bytes under the same names, in
// the raw pages' folder. One page is saved as every report page is
// (RawSavePage); the pages of a report of several are staged and put in
// place together, with one sync (RawSavePagesTogether).
void BM_CatalogueRawWritten(benchmark::State& state) {
    CBenchSeason& s = Season(static_cast<int>(state.range(1)), state.range(2) != 0);
    const int id = static_cast<int>(state.range(0));
    std::vector<std::pair<std::string, std::string>> pages = ExportedPages(id, TTmID(CatalogueTeam(s, id)));
    if (pages.empty()) {
        state.SkipWithError("the report wrote no page");
        return;
    }
    PlaceRawPages(pages);
    CReportFloor raw(id, TTmID(CatalogueTeam(s, id)), s.match);
    for (auto _ : state) {
        double sum = 0;
        raw.Run(sum);
        benchmark::DoNotOptimize(sum);
        const bool saved = pages.size() == 1 ? RawSavePage(pages[0].first, pages[0].second)
                                             : RawSavePagesTogether(pages, pages.size());
        if (!saved) state.SkipWithError("cannot write the page");
    }
    state.SetLabel(CPlixPOReportFactory().GetReportTitleName(id) + ", " + raw.Kind() + ", " + PagesLabel(pages));
}

std::vector<int> RegisteredIds() {
    RegisterFamilies();
    std::vector<int> ids;
    for (const SPlixReportInfo& r : CPlixPOReportFactory::GetCatalogue())
        if (CPlixPOReportFactory::IsRegistered(r.id)) ids.push_back(r.id);
    return ids;
}

// Every registered report of the catalogue, on the season of 40 matches,
// then on the one of 400, both in /dev/shm, then on the season of 40 on the
// disk; the season-wide reports that read every match of a team (the season
// box and the leaders) also on the season of 2,000 matches, to show how they
// grow with the season, and the box score, which should not grow;
// PLIX_BENCH_AT_2000=ID,ID,... adds other reports there.
void CatalogueIds(benchmark::internal::Benchmark* b) {
    for (int matches : {40, 400})
        for (int id : RegisteredIds()) b->Args({id, matches, 0});
    std::vector<int> at2000 = {100, 300, 301, 305, 1001, 1003, 1004, 1005, 1006, 1007, 1008};
    if (const char* more = std::getenv("PLIX_BENCH_AT_2000"))
        for (const char* p = more; *p;) {
            char* end = nullptr;
            const long id = std::strtol(p, &end, 10);
            if (end == p) break;
            if (std::find(at2000.begin(), at2000.end(), static_cast<int>(id)) == at2000.end())
                at2000.push_back(static_cast<int>(id));
            p = *end == ',' ? end + 1 : end;
        }
    for (int id : at2000) b->Args({id, 2000, 0});
    for (int id : RegisteredIds()) b->Args({id, 40, 1});
}
BENCHMARK(BM_Catalogue)->Apply(CatalogueIds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CatalogueRaw)->Apply(CatalogueIds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CatalogueRawWritten)->Apply(CatalogueIds)->Unit(benchmark::kMillisecond);

// The print run of the whole catalogue, as the print-outs dialog makes it
// with every report of its lists chosen and the selection of PrintRunJobs.h
// (the one the memory bench's print run makes): the team sums rebuilt once, every match report once per match,
// every team report once per team, the conference reports once, then the
// index pages.
void BM_PrintRun(benchmark::State& state) {
    Season(static_cast<int>(state.range(0)), state.range(1) != 0);
    const std::vector<int> ids = PrintRunReportIds();
    CPlixPrintOutsModel::SRunResult result;
    for (auto _ : state) {
        CPlixPrintOutsModel model;
        model.FillInAllReports();
        result = model.Run(ids);
        if (result.written == 0) state.SkipWithError("no report written");
    }
    state.SetLabel(Format("%d reports written, %d not", result.written, result.failed));
    state.counters["reports"] = result.written;
    // The pages of the run kept for a comparison of two builds' pages
    // (PLIX_BENCH_PAGES names a folder; each season's pages go in a folder
    // named by its matches).
    if (const char* keep = std::getenv("PLIX_BENCH_PAGES")) {
        const fs::path to = fs::path(keep) / (std::to_string(state.range(0)) + (state.range(1) ? "-disk" : ""));
        std::error_code ec;
        fs::remove_all(to, ec);
        fs::create_directories(to, ec);
        for (const auto& [name, bytes] : ReportFolderPages()) std::ofstream(to / name, std::ios::binary) << bytes;
    }
}

// The raw reads of the print run: the reads of one whole run of the
// program, recorded, to be run again (and the run's pages written).
CReplayReads PrintRunReads(CBenchSeason& s) {
    sqlite3* h = s.db->Handle();
    CReplayReads reads;
    // The second run's reads, as the benchmark's runs meet the season.
    for (int pass = 0; pass < 2; ++pass) {
        CRecordReads recorded(h);
        CPlixPrintOutsModel model;
        model.FillInAllReports();
        if (model.Run(PrintRunReportIds()).written == 0) return {};
        reads = CReplayReads(h, recorded);
    }
    return reads;
}

// One pass of the print run's raw reads: the raw team sums, then the run's
// reads (and the play-by-play pages' walk of the document).
void RunPrintRunRaw(sqlite3* h, sqlite3_stmt* const sums[4], const CReplayReads& reads) {
    RunSumTeam(h, sums);
    double sum = 0;
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    reads.Run(sum);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    benchmark::DoNotOptimize(sum);
    for (int id : PrintRunReportIds()) CRawReport::Walk(id, false);
}

// Its raw reads: the raw team sums, then the run's reads.
void BM_PrintRunRaw(benchmark::State& state) {
    CBenchSeason& s = Season(static_cast<int>(state.range(0)), state.range(1) != 0);
    const CReplayReads reads = PrintRunReads(s);
    if (!reads.Ok() || reads.Runs() == 0) {
        state.SkipWithError("the run's reads could not be recorded");
        return;
    }
    sqlite3_stmt* sums[4];
    PrepareSumTeam(s, sums);
    sqlite3* h = s.db->Handle();
    for (auto _ : state) RunPrintRunRaw(h, sums, reads);
    for (sqlite3_stmt* st : sums) sqlite3_finalize(st);
    state.SetLabel(Format("%zu reads of %zu statements", reads.Runs(), reads.Statements()));
}

// The same raw reads, then every page the run writes (found by running it
// once into the emptied report folder) put in place as the run puts them,
// a batch of pages with one sync (the play-by-play pages, which the run
// puts in place on their own, too: fewer syncs than the run gives them).
void BM_PrintRunRawWritten(benchmark::State& state) {
    CBenchSeason& s = Season(static_cast<int>(state.range(0)), state.range(1) != 0);
    EmptyReportFolder();
    const CReplayReads reads = PrintRunReads(s);
    std::vector<std::pair<std::string, std::string>> pages = ReportFolderPages();
    PlaceRawPages(pages);
    if (!reads.Ok() || reads.Runs() == 0) {
        state.SkipWithError("the run's reads could not be recorded");
        return;
    }
    sqlite3_stmt* sums[4];
    PrepareSumTeam(s, sums);
    sqlite3* h = s.db->Handle();
    for (auto _ : state) {
        RunPrintRunRaw(h, sums, reads);
        if (!RawSavePagesTogether(pages, CKorvexPrintOutsModel::kPagesPerPlace))
            state.SkipWithError("cannot write the pages");
    }
    for (sqlite3_stmt* st : sums) sqlite3_finalize(st);
    state.SetLabel(Format("%zu reads, ", reads.Runs()) + PagesLabel(pages));
}
// The print run at 40, 400 and 2,000 matches in /dev/shm, then at 40 and 400
// on the disk.
void PrintRunSizes(benchmark::internal::Benchmark* b) {
    for (int matches : {40, 400, 2000}) b->Args({matches, 0});
    for (int matches : {40, 400}) b->Args({matches, 1});
}
BENCHMARK(BM_PrintRun)->Apply(PrintRunSizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintRunRaw)->Apply(PrintRunSizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintRunRawWritten)->Apply(PrintRunSizes)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The console's report, then each export's ratios to its raw baselines: to
// the raw reads with the durable write of the same pages (the goal's ratio)
// and to the raw reads alone, CPU and wall. A figure is the median of the repetitions when
// there are several (the aggregate, else the median of the runs reported).
class CRatioReporter : public benchmark::ConsoleReporter {
public:
    CRatioReporter() : benchmark::ConsoleReporter(OO_None) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            STimes& t = m_times[r.run_name.function_name][r.run_name.args];
            const double unit = benchmark::GetTimeUnitMultiplier(r.time_unit);
            const double cpu = r.GetAdjustedCPUTime() / unit, wall = r.GetAdjustedRealTime() / unit;
            if (r.run_type == Run::RT_Iteration) {
                t.cpu.push_back(cpu);
                t.wall.push_back(wall);
            } else if (r.aggregate_name == "median") {
                t.cpu = {cpu};
                t.wall = {wall};
                t.aggregated = true;
            } else {
                continue;
            }
            if (t.label.empty()) t.label = r.report_label;
            auto reports = r.counters.find("reports");
            if (reports != r.counters.end()) t.reports = reports->second.value;
        }
    }

    void Finalize() override {
        std::ostream& out = GetOutputStream();
        for (const SFamily& f : kFamilies) {
            auto work = m_times.find(f.work);
            if (work == m_times.end()) continue;
            // The goal's ratio first: a report's result is its page saved
            // durably, so its raw side is the raw reads with the same pages
            // written as durably; the bare reads' ratio is information.
            out << "\n"
                << f.work << ", CPU / wall: " << (f.goal ? "the goal's ratio, " : "") << "to " << f.written
                << " (raw reads + the same durable write); beside it, for information, to " << f.raw
                << " (the raw reads alone):\n";
            out << Format("  %-8s %-40.40s %8s      %8s      %17s   %17s\n", "", "", "CPU", "wall",
                          f.goal ? "goal's ratio" : "with the write", "reads alone");
            for (auto& [args, t] : work->second) {
                out << Format("  %-8s %-40.40s %8.3f ms / %8.3f ms", args.c_str(), t.label.c_str(), Median(t.cpu) * 1e3,
                              Median(t.wall) * 1e3);
                for (const char* raw : {f.written, f.raw}) {
                    const STimes* r = Find(raw, args);
                    if (r && !r->cpu.empty())
                        out << Format("   %5.2fx / %5.2fx", Median(t.cpu) / Median(r->cpu),
                                      Median(t.wall) / Median(r->wall));
                    else
                        out << "        -        ";
                }
                out << "\n";
            }
        }
        Growth(out);
        ConsoleReporter::Finalize();
    }

private:
    struct STimes {
        std::vector<double> cpu, wall;  // seconds
        bool aggregated = false;
        std::string label;
        double reports = 0;  // the print run's reports written
    };

    // How the work grows with the season: the print run's CPU per report at
    // each size against the same at 40 matches (in the same place), and the
    // reports benched at 2,000 matches at 40, 400 and 2,000 beside their raw
    // reads, with the factor of each step (x10 then x5 matches).
    void Growth(std::ostream& out) const {
        for (const char* family : {"BM_PrintRun", "BM_PrintRunRaw"}) {
            auto runs = m_times.find(family);
            if (runs == m_times.end()) continue;
            out << "\n" << family << ", CPU per report (growth from the season of 40 matches):\n";
            for (const char* disk : {"0", "1"}) {
                const STimes* small = Find(family, std::string("40/") + disk);
                const STimes* reports40 = Find("BM_PrintRun", std::string("40/") + disk);
                for (int matches : {40, 400, 2000}) {
                    const std::string args = Format("%d/%s", matches, disk);
                    const STimes* t = Find(family, args);
                    const STimes* counted = Find("BM_PrintRun", args);
                    if (!t || t->cpu.empty() || !counted || counted->reports <= 0) continue;
                    const double per = Median(t->cpu) / counted->reports;
                    out << Format("  %5d matches %-8s %6.0f reports  %8.3f s CPU  %7.3f ms a report", matches,
                                  disk[0] == '1' ? "(disk)" : "(tmpfs)", counted->reports, Median(t->cpu), per * 1e3);
                    if (small && !small->cpu.empty() && reports40 && reports40->reports > 0)
                        out << Format("   %5.2fx", per / (Median(small->cpu) / reports40->reports));
                    out << "\n";
                }
            }
        }
        auto catalogue = m_times.find("BM_Catalogue");
        if (catalogue == m_times.end()) return;
        bool header = false;
        for (const auto& [args, t] : catalogue->second) {
            const std::string suffix = "/2000/0";
            if (args.size() <= suffix.size() || args.compare(args.size() - suffix.size(), suffix.size(), suffix) != 0)
                continue;
            const std::string id = args.substr(0, args.size() - suffix.size());
            if (!header) out << "\nGrowth with the season, CPU at 40 / 400 / 2,000 matches (x 400/40, x 2,000/400):\n";
            header = true;
            for (const char* family : {"BM_Catalogue", "BM_CatalogueRaw"}) {
                const STimes* at[3] = {Find(family, id + "/40/0"), Find(family, id + "/400/0"),
                                       Find(family, id + "/2000/0")};
                if (!at[0] || !at[1] || !at[2] || at[0]->cpu.empty() || at[1]->cpu.empty() || at[2]->cpu.empty())
                    continue;
                const double c[3] = {Median(at[0]->cpu), Median(at[1]->cpu), Median(at[2]->cpu)};
                out << Format("  %-16s %-5s %-28.28s %8.3f / %8.3f / %8.3f ms   x%5.2f  x%5.2f\n", family, id.c_str(),
                              t.label.c_str(), c[0] * 1e3, c[1] * 1e3, c[2] * 1e3, c[1] / c[0], c[2] / c[1]);
            }
        }
    }
    struct SFamily {
        const char* work;
        const char* raw;
        const char* written;
        bool goal;  // whether the ratio to the written raw is the goal's ("each report <= 5x")
    };
    static constexpr SFamily kFamilies[] = {{"BM_Catalogue", "BM_CatalogueRaw", "BM_CatalogueRawWritten", true},
                                            {"BM_PrintRun", "BM_PrintRunRaw", "BM_PrintRunRawWritten", false}};

    static double Median(std::vector<double> v) {
        if (v.empty()) return 0;
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }
    const STimes* Find(const std::string& family, const std::string& args) const {
        auto f = m_times.find(family);
        if (f == m_times.end()) return nullptr;
        auto a = f->second.find(args);
        return a == f->second.end() ? nullptr : &a->second;
    }

    std::map<std::string, std::map<std::string, STimes>> m_times;  // by family, then arguments
};

}  // namespace

int main(int argc, char** argv) {
    CBenchOptions options(argc, argv,
                          "Usage: bench_reports [Google Benchmark's options]\n"
                          "Every report on generated seasons of 40 and 400 matches, the season-wide ones also\n"
                          "on 2,000, and the print run of them all at 40, 400 and 2,000 matches, on tmpfs and\n"
                          "on the disk, each beside the raw reads and writes of the same pages.\n"
                          "  -h, --help    print this help and exit\n");
    if (const int fault = options.InitializeBenchmark()) return fault;
    CRatioReporter display;
    benchmark::RunSpecifiedBenchmarks(&display);
    benchmark::Shutdown();
    return 0;
}
