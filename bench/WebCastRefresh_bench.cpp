// One refresh of the webcast server's season snapshot (a 5-game match in a
// 40-match season) beside a raw sqlite3 read of the same rows, and the time
// the refresh holds the engine lock to swap its rows in.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Common/Dll/ZorWebCast/KorvexWebCast.h"
#include "Platform/Format.h"
#include "bench/BenchSeason.h"
#include "bench/RawSeasonRead.h"

using ZorWebCast::CKorvexWebCast;

namespace {

// The engine on the season of 40 matches between the sample season's two
// teams.
class CBenchSeason {
public:
    CBenchSeason() {
        CKorvexWebCast* raw = nullptr;
        CKorvexWebCast::CreateInstance(&raw);
        m_engine.Attach(raw);
        m_engine->put_Log(0);
        CComBSTR p(m_file.Path());
        m_engine->put_SeasonDBPath(p);
        m_engine->put_CompID(static_cast<long>(m_file.CompId()));
        m_engine->SetupConnection();
    }
    ~CBenchSeason() { m_engine.Release(); }
    CKorvexWebCast& Engine() { return *m_engine; }
    const std::string& Path() const { return m_file.Path(); }
    long long CompId() const { return m_file.CompId(); }

private:
    CBenchSeasonFile m_file{0};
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
