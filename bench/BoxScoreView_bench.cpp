// Refilling the box-score screen (UpdateView: the line score, the four
// grids with their team and game rows) for a five-game match entered game by
// game with every player of both teams in every game, offscreen, beside the
// same numbers read with plain SQLite queries (each grid's players and team
// row of the open game, each game's attack totals, the line score) in the
// same run. Target: UpdateView within 20 ms.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <memory>
#include <string>

#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/records/KorvexActiveComp.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/ConfigFolder.h"
#include "Platform/Format.h"
#include "Platform/TempFolder.h"
#include "Volleyball/app/PlixViewBox.h"
#include "Volleyball/stats/PlixCompRec.h"
#include "bench/BenchFixture.h"
#include "tools/SampleSeason.h"

namespace {

// The match's five games, entered game by game.
struct SBoxSeason : SBenchMatchSeason {
    SBoxSeason() {
        CKorvexDatabase& db = *GKorvexSeasonDBClient::GetDatabase();
        CKorvexStatement(db, "BEGIN").Run();
        int seed = 1;
        for (unsigned long team : {ids.homeTeam, ids.visitorTeam})
            for (unsigned long p : SampleSeasonRoster(team))
                for (int game = 1; game <= 5; ++game) {
                    seed = (seed * 37 + 11) % 101;
                    CKorvexStatement st(
                        db,
                        "INSERT INTO SEASON (COMPID, PERIODNUM, PLRID, PLAYED, K, E, OA, ASSIST, DIG, "
                        "SA, SE, SO, REC, RE, P1, P2, P3, PATT, PTOT) VALUES (?, ?, ?, 1, ?, ?, ?, ?, ?, "
                        "?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
                    st.Bind(1, static_cast<int64_t>(match)).Bind(2, game).Bind(3, static_cast<int64_t>(p));
                    for (int c = 4; c <= 18; ++c) st.Bind(c, (seed + c) % 7);
                    st.Run();
                }
        for (int game = 1; game <= 5; ++game)
            for (unsigned long team : {ids.homeTeam, ids.visitorTeam}) {
                CKorvexStatement st(db, "INSERT INTO PERIODS (COMPID, TMID, PERIODNUM, SCORE) VALUES (?, ?, ?, ?)");
                st.Bind(1, static_cast<int64_t>(match)).Bind(2, static_cast<int64_t>(team)).Bind(3, game);
                st.Bind(4, team == ids.homeTeam ? 25 : 20 + game).Run();
            }
        CKorvexStatement(db, "COMMIT").Run();
    }
};

SBoxSeason& Season() {
    static SBoxSeason season;
    return season;
}

void BM_BoxScoreUpdateView(benchmark::State& state) {
    BenchQtApp();
    SBoxSeason& season = Season();
    CPlixViewBox view;
    if (!season.OpenScreen(view)) {
        state.SkipWithError("match not opened");
        return;
    }
    GKorvexActiveCompClient::SetOpenPeriod(3);
    for (auto _ : state) view.UpdateView();
    state.counters["rows"] = view.HomeStats().GetItemCount() * 2.0;
    GKorvexActiveCompClient::CloseComp();
}
BENCHMARK(BM_BoxScoreUpdateView)->Unit(benchmark::kMillisecond);

// The same numbers straight from SQLite: per grid the players and the team
// of the open game, the five games' attack totals, and the line score.
void BM_RawSqliteBoxScoreRead(benchmark::State& state) {
    SBoxSeason& season = Season();
    sqlite3* db = nullptr;
    sqlite3_open_v2(season.path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    const char* players =
        "SELECT SEASON.PLRID, SUM(PLAYED), SUM(STARTED), SUM(K), SUM(E), SUM(OA) + SUM(K) + SUM(E), "
        "IIF(SUM(OA) + SUM(K) + SUM(E) = 0, 0, (SUM(K) - SUM(E)) * 1.0 / (SUM(OA) + SUM(K) + SUM(E))), SUM(ASSIST), "
        "SUM(EASSIST), SUM(BHE), SUM(SA), SUM(SE), SUM(SO), SUM(REC), SUM(RE), SUM(DIG), SUM(BS), SUM(BA), SUM(BE), "
        "SUM(OBLOCKS), SUM(OBLOCKA), SUM(USERDEF1), SUM(USERDEF2), SUM(USERDEF3), SUM(P1), SUM(P2), SUM(P3), "
        "SUM(PATT), SUM(PTOT) FROM SEASON JOIN ROSTERS ON ROSTERS.PLRID = SEASON.PLRID WHERE SEASON.COMPID = ? AND "
        "ROSTERS.TMID = ? AND SEASON.PERIODNUM = ? GROUP BY SEASON.PLRID";
    const char* team =
        "SELECT SUM(K), SUM(E), SUM(OA), SUM(ASSIST), SUM(SA), SUM(REC), SUM(P1), SUM(PATT) FROM SEASON JOIN ROSTERS "
        "ON ROSTERS.PLRID = SEASON.PLRID WHERE SEASON.COMPID = ? AND ROSTERS.TMID = ? AND SEASON.PERIODNUM = ?";
    const char* lineScore = "SELECT TMID, PERIODNUM, SCORE FROM PERIODS WHERE COMPID = ?";
    sqlite3_stmt *p = nullptr, *t = nullptr, *l = nullptr;
    sqlite3_prepare_v2(db, players, -1, &p, nullptr);
    sqlite3_prepare_v2(db, team, -1, &t, nullptr);
    sqlite3_prepare_v2(db, lineScore, -1, &l, nullptr);
    long long sum = 0;
    const auto run = [&](sqlite3_stmt* st, unsigned long teamId, int game) {
        sqlite3_bind_int64(st, 1, static_cast<sqlite3_int64>(season.match));
        if (teamId) sqlite3_bind_int64(st, 2, static_cast<sqlite3_int64>(teamId));
        if (game) sqlite3_bind_int(st, 3, game);
        while (sqlite3_step(st) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(st); ++c) sum += sqlite3_column_int64(st, c);
        sqlite3_reset(st);
    };
    for (auto _ : state) {
        for (unsigned long teamId : {season.ids.homeTeam, season.ids.visitorTeam}) {
            for (int grid = 0; grid < 2; ++grid) {  // statistics and pass ratings
                run(p, teamId, 3);
                run(t, teamId, 3);
                for (int game = 1; game <= 5; ++game) run(t, teamId, game);
            }
        }
        run(l, 0, 0);
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_finalize(p);
    sqlite3_finalize(t);
    sqlite3_finalize(l);
    sqlite3_close(db);
}
BENCHMARK(BM_RawSqliteBoxScoreRead)->Unit(benchmark::kMillisecond);

}  // namespace
