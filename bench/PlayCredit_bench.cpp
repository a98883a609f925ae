// Crediting one play (a kill off a block error: setter, attacker and the
// blocker who erred, six cells) through CPlixSegment::SetStats, committed,
// beside the same cells written as rows with raw SQLite calls on the same
// season file in one transaction, measured in the same run: one upsert per
// player's row with both its cells (the count moved, PLAYED set), each
// statement prepared once: the least that stores the same rows.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <string>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/pbp/KorvexCompetition.h"
#include "Korvex/core/pbp/KorvexEvent.h"
#include "Korvex/core/pbp/KorvexPeriod.h"
#include "Korvex/core/records/KorvexActiveComp.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/TempFolder.h"
#include "Volleyball/model/PlixSegment.h"
#include "tools/SampleSeason.h"

namespace {

// The sample season with its match open and three players of it.
struct SBenchSeason {
    SBenchSeason() {
        GKorvexNameGenerator::SetDataRoot(dir.Path().string());
        ids = CreateSampleSeason("Bench");
        GKorvexActiveCompClient::OpenComp(ids.compId);
        CKorvexDatabase& db = *GKorvexSeasonDBClient::GetDatabase();
        CKorvexStatement st(db, "SELECT PLRID FROM ROSTERS WHERE NUMBER <> 'TM' ORDER BY TMID DESC, PLRID LIMIT 3");
        for (auto& p : players)
            if (st.Step()) p = static_cast<unsigned long>(st.ColumnInt(0));
    }
    ~SBenchSeason() {
        GKorvexActiveCompClient::CloseComp();
        GKorvexSeasonDBClient::CloseSeason();
        GKorvexNameGenerator::SetDataRoot("");
    }
    TempFolder dir;
    SSampleSeason ids;
    unsigned long players[3] = {};
};

void BM_CreditPlay_PlixSegment(benchmark::State& state) {
    SBenchSeason season;
    CKorvexCompetition match(season.ids.compId);
    auto* game = new CKorvexPeriod();
    if (!match.AddObject(game, nullptr)) state.SkipWithError("the game was not placed");
    auto* rally = new CKorvexEvent(1, season.ids.homeTeam);
    if (!game->AddEvent(rally, nullptr)) state.SkipWithError("the rally was not placed");
    auto* kill =
        new CPlixSegment(TTmID(season.ids.visitorTeam), CPlixSegment::kKill, CPlixSegment::kSubKillOffBlockError);
    for (int slot = 0; slot < 3; ++slot) kill->SetPlayer(slot, season.players[slot]);
    if (!rally->AddSegment(kill, nullptr)) state.SkipWithError("the kill was not placed");

    for (auto _ : state) {
        if (!kill->SetStats(1)) state.SkipWithError("crediting failed");
        state.PauseTiming();
        kill->SetStatsFlag(0);  // credit the same play again next time
        state.ResumeTiming();
    }
    state.counters["cells"] =
        benchmark::Counter(6.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CreditPlay_PlixSegment)->Unit(benchmark::kMicrosecond);

void BM_CreditPlay_RawSqlite(benchmark::State& state) {
    SBenchSeason season;
    sqlite3* db = GKorvexSeasonDBClient::GetDatabase()->Handle();
    auto prepare = [db](const std::string& column) {
        std::string sql = "INSERT INTO SEASON (COMPID, PERIODNUM, PLRID, \"" + column +
                          "\", PLAYED) VALUES (?, ?, ?, ?, 1) ON CONFLICT (COMPID, PERIODNUM, PLRID) DO UPDATE SET \"" +
                          column + "\" = \"" + column + "\" + excluded.\"" + column + "\", PLAYED = 1";
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
        return st;
    };
    sqlite3_stmt* rows[3] = {prepare("ASSIST"), prepare("K"), prepare("BE")};
    auto run = [&](sqlite3_stmt* st, unsigned long player, int value) {
        sqlite3_bind_int64(st, 1, static_cast<sqlite3_int64>(season.ids.compId));
        sqlite3_bind_int(st, 2, 1);
        sqlite3_bind_int64(st, 3, static_cast<sqlite3_int64>(player));
        sqlite3_bind_int(st, 4, value);
        int rc = sqlite3_step(st);
        sqlite3_reset(st);
        return rc == SQLITE_DONE;
    };
    for (auto _ : state) {
        bool ok = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
        for (int slot = 0; slot < 3; ++slot) ok = run(rows[slot], season.players[slot], 1) && ok;
        ok = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
        if (!ok) state.SkipWithError("raw write failed");
    }
    for (sqlite3_stmt* st : rows) sqlite3_finalize(st);
    state.counters["cells"] =
        benchmark::Counter(6.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CreditPlay_RawSqlite)->Unit(benchmark::kMicrosecond);

}  // namespace
