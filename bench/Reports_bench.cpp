// The report framework on the generated season, each beside raw sqlite3
// statements prepared once that compute the same numbers:
// - the team sums (SUM_TEAM) rebuilt for all 40 matches;
// - a table of 40 rows and 28 columns drawn from its query;
// - every report of the catalogue that is registered, written once for one
//   team (the families add theirs to RegisterFamilies and RawReport).
// The season lives in /dev/shm when there is one, so that the disk's sync
// time does not hide the work.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/KorvexRecordSet.h"
#include "Korvex/core/db/KorvexSeasonBinding.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/records/KorvexActiveComp.h"
#include "Korvex/core/report/KorvexPOColumnArray.h"
#include "Korvex/core/report/KorvexPrint.h"
#include "Korvex/core/report/KorvexReportText.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Korvex/core/settings/KvRegistry.h"
#include "Platform/Format.h"
#include "Platform/UIService.h"
#include "Volleyball/reports/PlixPOReportFactory.h"
#include "Volleyball/reports/PlixPrintOutsModel.h"
#include "Volleyball/reports/season/PlixSeasonReports.h"
#include "Volleyball/stats/PlixCompRec.h"
#include "tools/GenerateSeason.h"

namespace fs = std::filesystem;

namespace {

const char kSeason[] = "Generated";
const char* const kStats[] = {"PLAYED",   "STARTED",  "K",        "E",  "OA",  "OASSIST", "EASSIST", "ASSIST", "SA",
                              "SE",       "SO",       "REC",      "RE", "DIG", "BS",      "BA",      "BE",     "BHE",
                              "USERDEF1", "USERDEF2", "USERDEF3", "P1", "P2",  "P3",      "PTOT",    "PATT"};
const char* const kSums[] = {"K",  "E",       "OA",      "OASSIST", "EASSIST",  "ASSIST",   "SA",
                             "SE", "SO",      "REC",     "RE",      "DIG",      "BS",       "BA",
                             "BE", "OBLOCKS", "OBLOCKA", "BHE",     "USERDEF1", "USERDEF2", "USERDEF3"};

// Silent: the bench shows nothing.
class CQuietUI : public IUIService {
public:
    int MessageBox(const std::string& text, const std::string&, unsigned type) override {
        std::fprintf(stderr, "bench: %s\n", text.c_str());
        return DefaultAnswer(type);
    }
    void ShowExceptionMessage(const std::string& text) override { std::fprintf(stderr, "bench: %s\n", text.c_str()); }
};

// The reports of the families built so far, as the program registers them
// at start-up.
void RegisterFamilies() { PlixRegisterSeasonReports(); }

class CBenchSeason {
public:
    CBenchSeason() {
        std::error_code ec;
        const fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        m_root = base / Format("plix-bench-%d", static_cast<int>(::getpid()));
        fs::create_directories(m_root / "seasons");
        SetUIService(&m_ui);
        GKorvexNameGenerator::SetDataRoot(m_root.string());
        GKorvexNameGenerator::SetConfigRoot((m_root / "config").string());
        const fs::path built = fs::path(PLIX_GENERATED_SEASON_DIR) / "seasons" / kSeason;
        if (fs::exists(built / "season.sqlite", ec)) {
            fs::copy(built, m_root / "seasons" / kSeason, fs::copy_options::recursive);
            if (GKorvexSeasonDBClient::OpenSeason(kSeason)) ids = ReadGeneratedSeason();
        } else {
            std::string error;
            if (!GenerateSeason(kSeason, 1, &ids, &error)) std::fprintf(stderr, "bench: %s\n", error.c_str());
        }
        GKorvexActiveCompClient::SetCompRecFactory([] { return std::make_unique<CPlixCompRec>(); });
        CKvRegistry options;
        options.PoSetSelSeason(kSeason);
        options.PoSetSelCompIdArray(ids.matches);
        db = GKorvexSeasonDBClient::GetDatabase();
        RegisterFamilies();
    }
    ~CBenchSeason() {
        GKorvexSeasonDBClient::CloseSeason();
        SetUIService(nullptr);
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }
    std::string File(const std::string& name) const { return (m_root / name).string(); }

    SGeneratedSeason ids;
    CKorvexDatabase* db = nullptr;

private:
    fs::path m_root;
    CQuietUI m_ui;
};

CBenchSeason& Season() {
    static CBenchSeason season;
    return season;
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
    if (sqlite3_prepare_v2(Season().db->Handle(), sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
        std::fprintf(stderr, "bench: %s\n", sqlite3_errmsg(Season().db->Handle()));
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

void BM_SumTeamRaw(benchmark::State& state) {
    CBenchSeason& s = Season();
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
    sqlite3_stmt* steps[] = {Prepare("DELETE FROM SUM_TEAM"), Prepare(insert), Prepare(opp), Prepare(played)};
    sqlite3* h = s.db->Handle();
    for (auto _ : state) {
        sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
        for (sqlite3_stmt* st : steps) {
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    }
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
        rs.OpenBuildString(4, 256);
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

// The numbers of each registered report, by raw statements prepared once
// (one per table the report shows).
std::vector<std::string> RawReport(int id, unsigned long team, const std::string& matches) {
    if (id >= 300 && id <= 307) return RawSeasonReport(id, team, matches);
    return {};
}

void BM_Catalogue(benchmark::State& state) {
    CBenchSeason& s = Season();
    const int id = static_cast<int>(state.range(0));
    const TTmID team(s.ids.teams[3]);
    CPlixPOReportFactory catalogue;
    for (auto _ : state) {
        std::unique_ptr<CKorvexPrint> report = catalogue.CreateNewReport(id);
        if (!report || !report->ExportFile(0, team)) state.SkipWithError("the report failed");
    }
    state.SetLabel(catalogue.GetReportTitleName(id));
}

void BM_CatalogueRaw(benchmark::State& state) {
    CBenchSeason& s = Season();
    const int id = static_cast<int>(state.range(0));
    std::vector<sqlite3_stmt*> statements;
    for (const std::string& sql : RawReport(id, s.ids.teams[3], BuildCompIdArrayString(s.ids.matches)))
        statements.push_back(Prepare(sql));
    for (auto _ : state) {
        std::string out;
        for (sqlite3_stmt* st : statements) StepAll(st, out);
        benchmark::DoNotOptimize(out);
    }
    for (sqlite3_stmt* st : statements) sqlite3_finalize(st);
    state.SetLabel(CPlixPOReportFactory().GetReportTitleName(id));
}

// Every registered report of the catalogue.
void CatalogueIds(benchmark::internal::Benchmark* b) {
    RegisterFamilies();
    for (const SPlixReportInfo& r : CPlixPOReportFactory::GetCatalogue())
        if (CPlixPOReportFactory::IsRegistered(r.id)) b->Arg(r.id);
}
BENCHMARK(BM_Catalogue)->Apply(CatalogueIds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CatalogueRaw)->Apply(CatalogueIds)->Unit(benchmark::kMillisecond);

// The whole catalogue as a print run makes it: every registered report for
// each of the season's 20 teams.
void BM_CatalogueWhole(benchmark::State& state) {
    CBenchSeason& s = Season();
    CPlixPOReportFactory catalogue;
    int reports = 0;
    for (auto _ : state) {
        reports = 0;
        for (const SPlixReportInfo& r : CPlixPOReportFactory::GetCatalogue()) {
            if (!CPlixPOReportFactory::IsRegistered(r.id)) continue;
            for (unsigned long team : s.ids.teams) {
                std::unique_ptr<CKorvexPrint> report = catalogue.CreateNewReport(r.id);
                if (!report || !report->ExportFile(0, TTmID(team))) state.SkipWithError("a report failed");
                ++reports;
            }
        }
    }
    state.SetLabel(Format("%d reports", reports));
}
BENCHMARK(BM_CatalogueWhole)->Unit(benchmark::kMillisecond);

}  // namespace
