// One refresh of the webcast server's season snapshot (a 5-game match in a
// 40-match season) beside a raw sqlite3 read of the same rows, and the time
// the refresh holds the engine lock to swap its rows in.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Common/Dll/ZorWebCast/KorvexWebCast.h"
#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/ConfigFolder.h"
#include "Platform/Format.h"
#include "Platform/TempFolder.h"
#include "bench/RawSeasonRead.h"
#include "tools/SampleSeason.h"

using ZorWebCast::CKorvexWebCast;

namespace {

// The sample season with 40 matches of 5 games between its two teams, each
// game with a SEASON row for every player and a score per team.
class CBenchSeason {
public:
    CBenchSeason() {
        GKorvexNameGenerator::SetDataRoot(m_dir.Path().string());
        SetPlixConfigFolder(m_dir.File("config"));
        SSampleSeason ids = CreateSampleSeason("Bench");
        GKorvexSeasonDBClient::CloseSeason();
        m_path = GKorvexNameGenerator::GetSeasonDBPath("Bench");
        sqlite3* db = nullptr;
        sqlite3_open(m_path.c_str(), &db);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (int m = 0; m < 40; ++m) {
            std::string sql = Format(
                "INSERT INTO COMPETITIONS (H_TMID, V_TMID, DATE, STARTTIME, STATUS, NUMPERIODS) "
                "VALUES (%lu, %lu, '2026-09-%02d', '19:00:00', 0, 5);",
                ids.homeTeam, ids.visitorTeam, 1 + m % 28);
            sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
            const long long comp = sqlite3_last_insert_rowid(db);
            if (m == 20) m_compId = comp;
            for (int g = 1; g <= 5; ++g) {
                sql = Format(
                    "INSERT INTO PERIODS (COMPID, TMID, PERIODNUM, SCORE) VALUES (%lld, %lu, %d, 25), "
                    "(%lld, %lu, %d, 21);"
                    "INSERT INTO SEASON (COMPID, PERIODNUM, PLRID, PLAYED, K, E, OA, DIG, SA) "
                    "SELECT %lld, %d, PLRID, 1, PLRID %% 5, PLRID %% 3, PLRID %% 7, PLRID %% 4, PLRID %% 2 "
                    "FROM ROSTERS;",
                    comp, ids.homeTeam, g, comp, ids.visitorTeam, g, comp, g);
                sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
            }
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);

        CKorvexWebCast* raw = nullptr;
        CKorvexWebCast::CreateInstance(&raw);
        m_engine.Attach(raw);
        m_engine->put_Log(0);
        CComBSTR p(m_path);
        m_engine->put_SeasonDBPath(p);
        m_engine->put_CompID(static_cast<long>(m_compId));
        m_engine->SetupConnection();
    }
    ~CBenchSeason() {
        m_engine.Release();
        SetPlixConfigFolder("");
        GKorvexNameGenerator::SetDataRoot("");
    }
    CKorvexWebCast& Engine() { return *m_engine; }
    const std::string& Path() const { return m_path; }
    long long CompId() const { return m_compId; }

private:
    TempFolder m_dir;
    std::string m_path;
    long long m_compId = 0;
    CComPtr<CKorvexWebCast> m_engine;
};

CBenchSeason& Season() {
    static CBenchSeason season;
    return season;
}

// A refresh after the scorer's next play (one cell written by another
// connection, outside the timing): every row read and put in place again.
void BM_WebCastRefresh(benchmark::State& state) {
    CBenchSeason& season = Season();
    sqlite3* writer = nullptr;
    sqlite3_open(season.Path().c_str(), &writer);
    long long worstSwap = 0;
    int kills = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string play = Format("UPDATE SEASON SET K = %d WHERE COMPID = %lld AND PERIODNUM = 5 AND PLRID = 2",
                                        ++kills, season.CompId());
        sqlite3_exec(writer, play.c_str(), nullptr, nullptr, nullptr);
        state.ResumeTiming();
        if (!season.Engine().RefreshDatabase()) state.SkipWithError("refresh failed");
        worstSwap = std::max(worstSwap, season.Engine().LastSwapNanoseconds());
    }
    sqlite3_close(writer);
    state.counters["lock_us_max"] = static_cast<double>(worstSwap) / 1000.0;
}
BENCHMARK(BM_WebCastRefresh)->Unit(benchmark::kMillisecond);

// The loop's usual second: nothing committed since the last refresh.
void BM_WebCastRefreshUnchanged(benchmark::State& state) {
    CBenchSeason& season = Season();
    season.Engine().RefreshDatabase();
    for (auto _ : state)
        if (!season.Engine().RefreshDatabase()) state.SkipWithError("refresh failed");
}
BENCHMARK(BM_WebCastRefreshUnchanged)->Unit(benchmark::kMillisecond);

// The raw baseline: the same tables, filtered the same way, every value
// read as text, in one read transaction.
void BM_RawSqliteRead(benchmark::State& state) {
    CBenchSeason& season = Season();
    sqlite3* db = nullptr;
    sqlite3_open_v2(season.Path().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    const std::string comp = std::to_string(season.CompId());
    const std::vector<std::string> queries = {
        "SELECT * FROM COMPETITIONS WHERE COMPID = " + comp, "SELECT * FROM PERIODS WHERE COMPID = " + comp,
        "SELECT * FROM PERIODTOTALS WHERE COMPID = " + comp, "SELECT * FROM REPORTINDEX WHERE COMPID = " + comp,
        "SELECT * FROM SEASON WHERE COMPID = " + comp,       "SELECT * FROM CONFTEAMS WHERE TMID IN (1, 2)",
        "SELECT * FROM CONFSTANDINGS WHERE TMID IN (1, 2)",  "SELECT * FROM ROSTERS WHERE TMID IN (1, 2)",
        "SELECT * FROM SUM_TEAM WHERE TMID IN (1, 2)",       "SELECT * FROM TEAMS WHERE TMID IN (1, 2)",
    };
    size_t bytes = 0;
    for (auto _ : state) bytes += ReadEveryRow(db, queries);
    benchmark::DoNotOptimize(bytes);
    sqlite3_close(db);
}
BENCHMARK(BM_RawSqliteRead)->Unit(benchmark::kMillisecond);

}  // namespace
