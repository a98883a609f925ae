// One rebuild of the library webcast engine's document (the match's rows,
// and every table without a COMPID column read whole) in a 40-match,
// 20-team season, beside a raw sqlite3 read of the same rows, and the time
// the rebuild holds the engine lock.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Common/Dll/KorvexWebCast/KorvexWebCast.h"
#include "Platform/Format.h"
#include "bench/BenchSeason.h"
#include "bench/RawSeasonRead.h"
#include "bench/SecondWriter.h"

using KorvexWebCast2::CKorvexWebCast;

namespace {

// The engine on a season of 20 teams and 40 matches, with the options the
// volleyball program sets.
class CBenchSeason {
public:
    CBenchSeason() {
        m_engine.SetCurrentDB(m_file.Path());
        m_engine.SetCompId(static_cast<int>(m_file.CompId()));
        for (const char* name : {"CurPoss", "CurPeriod", "CurGameStatus", "xmlversion", "PlayClock"})
            m_engine.SetOption(name, "1");
        m_engine.RebuildNow();
    }
    CKorvexWebCast& Engine() { return m_engine; }
    const std::string& Path() const { return m_file.Path(); }
    long long CompId() const { return m_file.CompId(); }
    long long HomeTeam() const { return m_file.HomeTeam(); }

private:
    CBenchSeasonFile m_file{18};
    CKorvexWebCast m_engine;
};

CBenchSeason& Season() {
    static CBenchSeason season;
    return season;
}

// A rebuild after the scorer's next play (one cell written by another
// connection, outside the timing): every row read, those that changed put
// in place.
void BM_KorvexWebCastRebuild(benchmark::State& state) {
    CBenchSeason& season = Season();
    CBenchSecondWriter writer(season.Path());
    long long worstLock = 0, allLock = 0;
    int kills = 0;
    for (auto _ : state) {
        state.PauseTiming();
        writer.Write(
            Format("UPDATE SEASON SET K = %d WHERE COMPID = %lld AND PERIODNUM = 5 AND PLRID = "
                   "(SELECT MIN(PLRID) FROM ROSTERS WHERE TMID = %lld)",
                   ++kills, season.CompId(), season.HomeTeam()));
        state.ResumeTiming();
        if (season.Engine().RebuildNow() != 1) state.SkipWithError("rebuild failed");
        worstLock = std::max(worstLock, season.Engine().LastLockHoldNanoseconds());
        allLock += season.Engine().LastLockHoldNanoseconds();
    }
    state.counters["lock_us_max"] = static_cast<double>(worstLock) / 1000.0;
    state.counters["lock_us_mean"] = static_cast<double>(allLock) / 1000.0 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_KorvexWebCastRebuild)->Unit(benchmark::kMillisecond);

// The worker's usual tick: nothing committed since the last one.
void BM_KorvexWebCastRebuildUnchanged(benchmark::State& state) {
    CBenchSeason& season = Season();
    season.Engine().RebuildNow();
    for (auto _ : state)
        if (season.Engine().RebuildNow() != 1) state.SkipWithError("rebuild failed");
}
BENCHMARK(BM_KorvexWebCastRebuildUnchanged)->Unit(benchmark::kMillisecond);

// A rebuild that builds every table (another match each time), and the
// lock it holds to put the new part in place.
void BM_KorvexWebCastRebuildWhole(benchmark::State& state) {
    CBenchSeason& season = Season();
    long long worstLock = 0;
    int flip = 0;
    for (auto _ : state) {
        season.Engine().SetCompId(static_cast<int>(season.CompId() + (++flip % 2)));
        if (season.Engine().RebuildNow() != 1) state.SkipWithError("rebuild failed");
        worstLock = std::max(worstLock, season.Engine().LastLockHoldNanoseconds());
    }
    season.Engine().SetCompId(static_cast<int>(season.CompId()));
    season.Engine().RebuildNow();
    state.counters["lock_us_max"] = static_cast<double>(worstLock) / 1000.0;
}
BENCHMARK(BM_KorvexWebCastRebuildWhole)->Unit(benchmark::kMillisecond);

// The raw baseline: the same tables, filtered the same way, every value
// read as text, in one read transaction.
void BM_RawSqliteReadAll(benchmark::State& state) {
    CBenchSeason& season = Season();
    sqlite3* db = nullptr;
    sqlite3_open_v2(season.Path().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    std::vector<std::string> queries;
    sqlite3_stmt* list = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT s.name, EXISTS (SELECT 1 FROM pragma_table_info(s.name) AS p WHERE p.name = 'COMPID') "
                       "FROM sqlite_schema AS s WHERE s.type = 'table' AND s.name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
                       "AND s.name NOT LIKE '~%' ORDER BY s.name",
                       -1, &list, nullptr);
    while (sqlite3_step(list) == SQLITE_ROW) {
        const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(list, 0));
        std::string q = "SELECT * FROM \"" + name + "\"";
        if (sqlite3_column_int(list, 1)) q += " WHERE COMPID = " + std::to_string(season.CompId());
        queries.push_back(q);
    }
    sqlite3_finalize(list);
    size_t bytes = 0;
    for (auto _ : state) bytes += ReadEveryRow(db, queries);
    benchmark::DoNotOptimize(bytes);
    state.counters["tables"] = static_cast<double>(queries.size());
    state.counters["kB"] = static_cast<double>(bytes) / 1024.0 / static_cast<double>(state.iterations());
    sqlite3_close(db);
}
BENCHMARK(BM_RawSqliteReadAll)->Unit(benchmark::kMillisecond);

}  // namespace
