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
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/ConfigFolder.h"
#include "Platform/Format.h"
#include "Platform/TempFolder.h"
#include "tools/SampleSeason.h"

using KorvexWebCast2::CKorvexWebCast;

namespace {

// The sample season with 18 more teams of 13 players each, and 40 matches
// of 5 games among the 20 teams, each game with a SEASON row for every
// player of its two teams and a score per team.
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
        std::vector<long long> teams = {static_cast<long long>(ids.homeTeam), static_cast<long long>(ids.visitorTeam)};
        for (int t = 0; t < 18; ++t) {
            std::string sql = Format(
                "INSERT INTO TEAMS (LOCATION, NICKNAME, ABBREV, TEAMSHORT) VALUES "
                "('Town %d', 'Team %d', 'T%02d', 'T%02d');",
                t, t, t, t);
            sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
            const long long tmid = sqlite3_last_insert_rowid(db);
            teams.push_back(tmid);
            for (int p = 0; p < 13; ++p) {
                sql = Format(
                    "INSERT INTO ROSTERS (TMID, NUMBER, FIRSTNAME, LASTNAME) VALUES (%lld, '%d', 'First%d', "
                    "'Last%d');",
                    tmid, p, p, p);
                sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
            }
        }
        for (int m = 0; m < 40; ++m) {
            const long long home = teams[size_t(m % 20)], visitor = teams[size_t((m * 7 + 3) % 20)];
            std::string sql = Format(
                "INSERT INTO COMPETITIONS (H_TMID, V_TMID, DATE, STARTTIME, STATUS, NUMPERIODS) "
                "VALUES (%lld, %lld, '2026-09-%02d', '19:00:00', 0, 5);",
                home, visitor == home ? teams[0] : visitor, 1 + m % 28);
            sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
            const long long comp = sqlite3_last_insert_rowid(db);
            if (m == 20) {
                m_compId = comp;
                m_homeTeam = home;
            }
            for (int g = 1; g <= 5; ++g) {
                sql = Format(
                    "INSERT INTO PERIODS (COMPID, TMID, PERIODNUM, SCORE) VALUES (%lld, %lld, %d, 25), "
                    "(%lld, %lld, %d, 21);"
                    "INSERT INTO SEASON (COMPID, PERIODNUM, PLRID, PLAYED, K, E, OA, DIG, SA) "
                    "SELECT %lld, %d, PLRID, 1, PLRID %% 5, PLRID %% 3, PLRID %% 7, PLRID %% 4, PLRID %% 2 "
                    "FROM ROSTERS WHERE TMID IN (%lld, %lld);",
                    comp, home, g, comp, visitor, g, comp, g, home, visitor);
                sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
            }
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        m_engine.SetCurrentDB(m_path);
        m_engine.SetCompId(static_cast<int>(m_compId));
        for (const char* name : {"CurPoss", "CurPeriod", "CurGameStatus", "xmlversion", "PlayClock"})
            m_engine.SetOption(name, "1");
        m_engine.RebuildNow();
    }
    ~CBenchSeason() {
        SetPlixConfigFolder("");
        GKorvexNameGenerator::SetDataRoot("");
    }
    CKorvexWebCast& Engine() { return m_engine; }
    const std::string& Path() const { return m_path; }
    long long CompId() const { return m_compId; }
    long long HomeTeam() const { return m_homeTeam; }

private:
    TempFolder m_dir;
    std::string m_path;
    long long m_compId = 0, m_homeTeam = 0;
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
    sqlite3* writer = nullptr;
    sqlite3_open(season.Path().c_str(), &writer);
    long long worstLock = 0, allLock = 0;
    int kills = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string play = Format(
            "UPDATE SEASON SET K = %d WHERE COMPID = %lld AND PERIODNUM = 5 AND PLRID = "
            "(SELECT MIN(PLRID) FROM ROSTERS WHERE TMID = %lld)",
            ++kills, season.CompId(), season.HomeTeam());
        sqlite3_exec(writer, play.c_str(), nullptr, nullptr, nullptr);
        state.ResumeTiming();
        if (season.Engine().RebuildNow() != 1) state.SkipWithError("rebuild failed");
        worstLock = std::max(worstLock, season.Engine().LastLockHoldNanoseconds());
        allLock += season.Engine().LastLockHoldNanoseconds();
    }
    sqlite3_close(writer);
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
    for (auto _ : state) {
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (const auto& q : queries) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, q.c_str(), -1, &st, nullptr) != SQLITE_OK) continue;
            while (sqlite3_step(st) == SQLITE_ROW)
                for (int c = 0; c < sqlite3_column_count(st); ++c) {
                    sqlite3_column_text(st, c);
                    bytes += static_cast<size_t>(sqlite3_column_bytes(st, c));
                }
            sqlite3_finalize(st);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    benchmark::DoNotOptimize(bytes);
    state.counters["tables"] = static_cast<double>(queries.size());
    state.counters["kB"] = static_cast<double>(bytes) / 1024.0 / static_cast<double>(state.iterations());
    sqlite3_close(db);
}
BENCHMARK(BM_RawSqliteReadAll)->Unit(benchmark::kMillisecond);

}  // namespace
