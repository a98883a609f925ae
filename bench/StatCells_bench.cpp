// 1,000 statistic cell writes in one transaction through the cell writer,
// beside the same upserts done with raw SQLite calls on the same schema.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/records/KorvexStatCells.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/TempFolder.h"

namespace {

// The ten SEASON columns the writes add to, taken in turn by i % 10, so each gets 100 of the 1,000
// writes.
const char* kColumns[] = {"K", "E", "OA", "ASSIST", "SA", "SE", "SO", "DIG", "BS", "BA"};

void BM_CellWrites_Korvex(benchmark::State& state) {
    TempFolder dir;
    GKorvexNameGenerator::SetDataRoot(dir.Path().string());
    if (!GKorvexSeasonDBClient::OpenSeason("Bench")) return state.SkipWithError("the season did not open");
    for (auto _ : state) {
        // With i running 0 to 999, period 1 + i % 5 and player 1 + i % 24 repeat every 120 writes,
        // so all land on 120 rows of competition 1; i = 37 adds 1 to DIG of period 3, player 14.
        // Returning 0 at the first refused write makes ok false and skips the run.
        const int ok = KorvexWrite([&] {
            for (int i = 0; i < 1000; ++i)
                if (!KorvexAddToStat(1, 1 + i % 5, TPlrID(1 + i % 24), kColumns[i % 10], 1)) return 0;
            return 1;
        });
        if (!ok) return state.SkipWithError("a cell write failed");
    }
    GKorvexSeasonDBClient::CloseSeason();
    GKorvexNameGenerator::SetDataRoot("");
}
BENCHMARK(BM_CellWrites_Korvex)->Unit(benchmark::kMillisecond);

void BM_CellWrites_RawSqlite(benchmark::State& state) {
    TempFolder dir;
    GKorvexNameGenerator::SetDataRoot(dir.Path().string());
    // same schema and pragmas
    if (!GKorvexSeasonDBClient::OpenSeason("Bench")) return state.SkipWithError("the season did not open");
    sqlite3* db = GKorvexSeasonDBClient::GetDatabase()->Handle();
    sqlite3_stmt* st[10];
    // One prepared upsert per column, the column name spliced into the text because SQLite binds
    // values, not names; the conflict clause adds the bound 1 to the stored value, or inserts a
    // row holding it.
    for (int c = 0; c < 10; ++c) {
        std::string col = kColumns[c];
        std::string sql = "INSERT INTO SEASON (COMPID, PERIODNUM, PLRID, " + col +
                          ") VALUES (?, ?, ?, ?) ON CONFLICT (COMPID, PERIODNUM, PLRID) DO UPDATE SET " + col + " = " +
                          col + " + excluded." + col;
        sqlite3_prepare_v2(db, sql.c_str(), -1, &st[c], nullptr);
    }
    for (auto _ : state) {
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (int i = 0; i < 1000; ++i) {
            sqlite3_stmt* s = st[i % 10];
            sqlite3_bind_int64(s, 1, 1);
            sqlite3_bind_int(s, 2, 1 + i % 5);
            sqlite3_bind_int64(s, 3, 1 + i % 24);
            sqlite3_bind_int(s, 4, 1);
            sqlite3_step(s);
            // Resetting lets the same statement run again with the next bindings.
            sqlite3_reset(s);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    for (auto* s : st) sqlite3_finalize(s);
    GKorvexSeasonDBClient::CloseSeason();
    GKorvexNameGenerator::SetDataRoot("");
}
BENCHMARK(BM_CellWrites_RawSqlite)->Unit(benchmark::kMillisecond);

}  // namespace
