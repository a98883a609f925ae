// The season box query through the record set beside the same SQL run with
// raw sqlite3 calls, and the cost of building the query text.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Korvex/core/db/JetSql.h"
#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/KorvexRecordSet.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/Format.h"
#include "Platform/TempFolder.h"

namespace {

// Twenty-one statistic columns, shared by the fixture's SEASON inserts, the record set's sum
// fields and the hand-built baseline, so all three benches work on the same columns in the same
// order.
const char* const kSums[] = {"PLAYED", "STARTED", "K",  "E",   "OA",  "OASSIST", "EASSIST",
                             "ASSIST", "SA",      "SE", "SO",  "REC", "RE",      "DIG",
                             "BS",     "BA",      "BE", "BHE", "P3",  "PTOT",    "PATT"};

// Pairs a field key with its Jet expression text.
struct SFormula {
    const char* key;
    const char* jet;
};
// The six computed fields. Their Jet text refers to the FIRST and SUM aliases the record set gives
// (fstLASTNAME, SUM(OA)), and it is pasted into the hand-built select as it stands.
const SFormula kFormulas[] = {
    {"FullName", "fstLASTNAME & \", \" & fstFIRSTNAME"},
    {"TotAttacks", "SUM(OA) + SUM(K) + SUM(E)"},
    {"AttacksPct", "IIf((SUM(OA) + SUM(K) + SUM(E))=0,0,((SUM(K) - SUM(E))/(SUM(OA) + SUM(K) + SUM(E))))"},
    {"ServePct", "IIf((SUM(SO) + SUM(SE) + SUM(SA))=0,0,((SUM(SA) + SUM(SO))/(SUM(SO) + SUM(SE) + SUM(SA))))"},
    {"TotBlocksTeam", "SUM(BS) + SUM(BA) / 2"},
    {"PassRateAvg", "IIf((SUM(PATT))=0,0,((SUM(PTOT))/(SUM(PATT))))"},
};

// 200 players, 10 matches of 3 games: 6,000 SEASON rows.
class CSeasonFixture {
public:
    CSeasonFixture() {
        GKorvexNameGenerator::SetDataRoot(m_dir.Path().string());
        // Without an open season, every bench below would have no database, so construction aborts
        // the process.
        if (!GKorvexSeasonDBClient::OpenSeason("Bench")) std::abort();
        CKorvexDatabase& db = *GKorvexSeasonDBClient::GetDatabase();
        // All 200 roster rows and 6,000 season rows go into one transaction, committed at the end,
        // so the fixture's setup is not one commit per row.
        CKorvexTransaction tx(db);
        CKorvexStatement player(
            db, "INSERT INTO ROSTERS (PLRID, TMID, NUMBER, FIRSTNAME, LASTNAME) VALUES (?, ?, ?, ?, ?)");
        for (int p = 1; p <= 200; ++p) {
            player.Reset();
            // The team is 1 + p % 10, so players spread over teams 1 to 10. The number is p % 30,
            // so numbers repeat and the ORDER BY NUMBER meets ties.
            player.Bind(1, p)
                .Bind(2, 1 + p % 10)
                .Bind(3, std::to_string(p % 30))
                .Bind(4, Format("First%d", p))
                .Bind(5, Format("Last%d", p));
            player.Run();
        }
        // The column list and its placeholders are built together from kSums. The bind positions
        // below (4 + i) rely on the same order.
        std::string cols = "COMPID, PERIODNUM, PLRID", marks = "?, ?, ?";
        for (const char* c : kSums) {
            cols += std::string(", ") + c;
            marks += ", ?";
        }
        CKorvexStatement row(db, "INSERT INTO SEASON (" + cols + ") VALUES (" + marks + ")");
        // 10 matches × 3 games × 200 players gives the 6,000 rows the counter reports.
        for (int m = 1; m <= 10; ++m)
            for (int g = 1; g <= 3; ++g)
                for (int p = 1; p <= 200; ++p) {
                    row.Reset();
                    row.Bind(1, m).Bind(2, g).Bind(3, p);
                    // Each value falls in 0 to 4. For example, p=1, m=1, g=1, i=0 gives (7 + 3 + 1
                    // + 0) % 5 = 1.
                    for (int i = 0; i < 21; ++i) row.Bind(4 + i, (p * 7 + m * 3 + g + i) % 5);
                    row.Run();
                }
        tx.Commit();
    }
    // Closes the season and clears the data root that the constructor set.
    ~CSeasonFixture() {
        GKorvexSeasonDBClient::CloseSeason();
        GKorvexNameGenerator::SetDataRoot("");
    }

private:
    TempFolder m_dir;
};

// A function-local static, so the season is built once, on the first bench that calls it, and
// shared by every later one.
CSeasonFixture& Fixture() {
    static CSeasonFixture fixture;
    return fixture;
}

// 30 fields: three FIRST names, 21 sums, six formulas.
void BuildSeasonBox(CKorvexRecordSet& rs) {
    // Both tables are added from this one season file path.
    const std::string path = GKorvexNameGenerator::GetSeasonDBPath("Bench");
    rs.AddField("NUMBER", eSQLFirst);
    rs.AddField("LASTNAME", eSQLFirst);
    rs.AddField("FIRSTNAME", eSQLFirst);
    for (const char* c : kSums) rs.AddField(c, eSQLSum, "", "%.0f");
    for (const auto& f : kFormulas) rs.AddField(f.key, eSQLNone, f.jet, "%.3f");
    rs.AddTable(path, "ROSTERS");
    rs.AddTable(path, "SEASON", "PLRID", "ROSTERS", "PLRID");
    // The 1 passed here and to AddOrderByField is handed to the record set as given.
    rs.AddWhereCriteria("SEASON.COMPID in (1,2,3,4,5,6,7,8,9,10)", 1);
    rs.AddGroupByField("PLRID", "ROSTERS");
    rs.AddOrderByField("NUMBER", 1);
}

void BM_SeasonBoxRecordSet(benchmark::State& state) {
    Fixture();
    double sink = 0;
    for (auto _ : state) {
        // The record set is created, filled and opened inside the loop, so each iteration times
        // field setup, SQL building and translation as well as the query and reads.
        CKorvexRecordSet rs("Bench", GKorvexNameGenerator::GetCommonKorvexAppPath());
        BuildSeasonBox(rs);
        if (!rs.OpenBuildString()) state.SkipWithError("query failed");
        for (; !rs.IsEOF(); rs.MoveNext()) {
            sink += rs.GetFieldValueAsString("FullName").size();
            for (const char* c : kSums) sink += rs.GetFieldValueAsDouble(c);
            for (const auto& f : kFormulas) sink += rs.GetFieldValueAsDouble(f.key);
        }
    }
    benchmark::DoNotOptimize(sink);
    state.counters["rows_in"] = 6000;
}
BENCHMARK(BM_SeasonBoxRecordSet)->Unit(benchmark::kMillisecond);

// The same SQL (as the record set translates it) with prepare/step and
// reading every column: the work SQLite itself does.
void BM_SeasonBoxRawSqlite(benchmark::State& state) {
    Fixture();
    CKorvexDatabase& db = *GKorvexSeasonDBClient::GetDatabase();
    CKorvexRecordSet rs("Bench", GKorvexNameGenerator::GetCommonKorvexAppPath());
    BuildSeasonBox(rs);
    // The SQL is built and translated once, before the loop, so the loop times only prepare, step
    // and column reads.
    const std::string sql = db.Translate(rs.DebugSQLString(0));
    double sink = 0;
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db.Handle(), sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
            state.SkipWithError("prepare failed");
        const int n = sqlite3_column_count(st);
        while (sqlite3_step(st) == SQLITE_ROW) {
            // Columns 0 to 2 are skipped as doubles. From column 3 on, every column is read as a
            // double.
            sink += sqlite3_column_bytes(st, 3);
            for (int c = 3; c < n; ++c) sink += sqlite3_column_double(st, c);
        }
        sqlite3_finalize(st);
    }
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_SeasonBoxRawSqlite)->Unit(benchmark::kMillisecond);

// Building the 30-field Jet text (no database involved).
void BM_BuildSql30Fields(benchmark::State& state) {
    Fixture();
    size_t sink = 0;
    for (auto _ : state) {
        // An empty path is enough because only the SQL text is built and no query is opened.
        CKorvexRecordSet rs("Bench", "");
        BuildSeasonBox(rs);
        sink += rs.DebugSQLString(0).size();
    }
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_BuildSql30Fields)->Unit(benchmark::kMicrosecond);

// ... and its translation to SQLite text.
void BM_TranslateSql30Fields(benchmark::State& state) {
    Fixture();
    CKorvexRecordSet rs("Bench", "");
    BuildSeasonBox(rs);
    // Built once so that the loop times translation alone.
    const std::string jet = rs.DebugSQLString(0);
    size_t sink = 0;
    // Every table path resolves to "main", so translation needs no attached database.
    for (auto _ : state) sink += TranslateJetSql(jet, [](const std::string&) { return std::string("main"); }).size();
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_TranslateSql30Fields)->Unit(benchmark::kMicrosecond);

// Baseline: the same select text pasted together by hand.
void BM_BuildSqlByHand(benchmark::State& state) {
    size_t sink = 0;
    for (auto _ : state) {
        // Uses the same fst, sum and no alias prefixes and the same join, filter, grouping and
        // order as BM_BuildSeasonBox, so it is a like-for-like cost of building the string.
        std::string sql =
            "SELECT FIRST(ROSTERS.NUMBER) AS fstNUMBER, FIRST(ROSTERS.LASTNAME) AS fstLASTNAME, "
            "FIRST(ROSTERS.FIRSTNAME) AS fstFIRSTNAME";
        for (const char* c : kSums) sql += std::string(", SUM(SEASON.") + c + ") AS sum" + c;
        for (const auto& f : kFormulas) sql += std::string(", ") + f.jet + " AS no" + f.key;
        sql +=
            " FROM ROSTERS INNER JOIN SEASON ON SEASON.PLRID = ROSTERS.PLRID WHERE (SEASON.COMPID in "
            "(1,2,3,4,5,6,7,8,9,10)) GROUP BY ROSTERS.PLRID ORDER BY FIRST(ROSTERS.NUMBER) ASC";
        sink += sql.size();
    }
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_BuildSqlByHand)->Unit(benchmark::kMicrosecond);

}  // namespace
