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
#include "Volleyball/reports/testkit/PlixPOSectionsReport.h"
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
// at start-up; the framework's own report stands for one until they land.
void RegisterFamilies() { PlixRegisterSectionsReport(304); }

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

// The numbers of each registered report, by raw statements prepared once
// (one per table the report shows).
std::vector<std::string> RawReport(int id, unsigned long team, const std::string& matches) {
    std::vector<std::string> sql;
    if (id == 304) {  // the framework's own report
        const std::string t = Format("%lu", team);
        sql.push_back("SELECT c.COMPID, (SELECT LOCATION FROM TEAMS WHERE TMID = CASE WHEN c.H_TMID = " + t +
                      " THEN c.V_TMID ELSE c.H_TMID END), a.PERIODNUM, a.SCORE, b.SCORE FROM COMPETITIONS c "
                      "LEFT JOIN PERIODS a ON a.COMPID = c.COMPID AND a.TMID = " +
                      t + " LEFT JOIN PERIODS b ON b.COMPID = c.COMPID AND b.PERIODNUM = a.PERIODNUM AND b.TMID <> " +
                      t + " WHERE c.COMPID IN (" + matches + ") AND " + t +
                      " IN (c.H_TMID, c.V_TMID) ORDER BY c.COMPID, a.PERIODNUM");
        sql.push_back(
            "SELECT MIN(r.NUMBER), MIN(r.LASTNAME), SUM(s.PLAYED), SUM(s.K), SUM(s.OA + s.K + s.E), "
            "SUM(s.K - s.E) FROM ROSTERS r JOIN SEASON s ON s.PLRID = r.PLRID WHERE r.TMID = " +
            t + " AND r.NUMBER <> 'TM' AND s.COMPID IN (" + matches + ") GROUP BY r.PLRID ORDER BY 1");
        sql.push_back(
            "SELECT c.LOCATION, c.COMPTYPEID, c.FORFEIT, SUM(a.SCORE > b.SCORE), SUM(a.SCORE < b.SCORE) "
            "FROM COMPETITIONS c LEFT JOIN PERIODS a ON a.COMPID = c.COMPID AND a.TMID = " +
            t + " LEFT JOIN PERIODS b ON b.COMPID = c.COMPID AND b.PERIODNUM = a.PERIODNUM AND b.TMID <> " + t +
            " WHERE c.COMPID IN (" + matches + ") GROUP BY c.COMPID");
    }
    return sql;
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

}  // namespace
