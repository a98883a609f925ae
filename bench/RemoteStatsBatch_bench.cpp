// Applying a batch of 1,000 remote-stats lines on the box-score screen (one
// action, ApplyRemoteStatsBatch, and the one refresh it posts), beside the same cells
// stepped with plain SQLite UPDATEs in one transaction, in the same run.
// Target: the batch within 5 times the raw writes. Then the most lines that
// wait at the port (1,024) of PERIOD (the game switched each time) and of
// SUBIN (a substitution in each game in turn), each kind as one batch.
// Target: each within 2 s (a window that applied each line by itself took
// 6 and 13 s).

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/records/KorvexActiveComp.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/ConfigFolder.h"
#include "Platform/Format.h"
#include "Platform/TempFolder.h"
#include "Volleyball/app/PlixRemoteStatsPortEx.h"
#include "Volleyball/app/PlixViewBox.h"
#include "Volleyball/stats/PlixCompRec.h"
#include "bench/BenchFixture.h"
#include "tools/SampleSeason.h"

namespace {

constexpr int kLines = 1000;
const char* const kCodes[] = {"k", "dig", "a", "sa", "bs", "ba"};
const char* const kColumns[] = {"K", "DIG", "ASSIST", "SA", "BS", "BA"};

struct SRemoteSeason : SBenchMatchSeason {
    SRemoteSeason() { players = SampleSeasonRoster(ids.homeTeam); }
    std::vector<unsigned long> players;
};

SRemoteSeason& Season() {
    static SRemoteSeason season;
    return season;
}

// The i-th line: a step up of one of six statistics for one of the home
// players, in game 1.
std::string Line(const SRemoteSeason& season, int i) {
    const size_t p = static_cast<size_t>(i) % season.players.size();
    return Format("HCH\tINCREMENT\t1\t%lu\t%s\t1", season.players[p], kCodes[i % 6]);
}

// The lines applied as one batch on the box-score screen, with the refresh
// it posts, once per iteration.
void ApplyBatches(benchmark::State& state, const std::vector<std::string>& texts) {
    BenchQtApp();
    CPlixViewBox view;
    if (!Season().OpenScreen(view)) {
        state.SkipWithError("match not opened");
        return;
    }
    long long applied = 0;
    for (auto _ : state) {
        state.PauseTiming();
        IPlixFrameView::RemoteLines lines;
        for (const std::string& t : texts) {
            auto data = std::make_unique<CPlixRemoteStatsData>();
            data->SetFromLine(t.data(), t.size());
            lines.push_back(std::move(data));
        }
        state.ResumeTiming();
        applied += view.ApplyRemoteStatsBatch(lines, std::chrono::steady_clock::time_point::max()).applied;
        // The batch's refresh, posted for the next turn of the event loop.
        QCoreApplication::sendPostedEvents(&view);
    }
    state.counters["applied per batch"] = static_cast<double>(applied) / static_cast<double>(state.iterations());
    view.OnClose();
    GKorvexActiveCompClient::CloseComp();
}

void BM_RemoteStatsBatchOf1000(benchmark::State& state) {
    std::vector<std::string> texts;
    for (int i = 0; i < kLines; ++i) texts.push_back(Line(Season(), i));
    ApplyBatches(state, texts);
}
BENCHMARK(BM_RemoteStatsBatchOf1000)->Unit(benchmark::kMillisecond);

// The lines that wait at most at the port, of PERIOD (/0) or SUBIN (/1).
void BM_RemoteStatsWaitingLines(benchmark::State& state) {
    const bool subs = state.range(0) == 1;
    std::vector<std::string> texts;
    for (int i = 0; i < CPlixRemoteStatsPortEx::kMaxWaiting; ++i) {
        const int game = 1 + (i + 1) % 3;
        texts.push_back(subs ? Format("HCH\tSUBIN\t%d\t%lu", game, Season().players[3])
                             : Format("HCH\tPERIOD\t%d", game));
    }
    ApplyBatches(state, texts);
}
BENCHMARK(BM_RemoteStatsWaitingLines)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same 1,000 cells stepped with plain SQLite: one UPDATE per line (an
// INSERT for a player's first cell of the game), one transaction.
void BM_RawSqliteSameRowsOneTransaction(benchmark::State& state) {
    SRemoteSeason& season = Season();
    sqlite3* db = nullptr;
    sqlite3_open_v2(season.path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    std::vector<sqlite3_stmt*> steps;
    for (const char* column : kColumns) {
        sqlite3_stmt* st = nullptr;
        const std::string sql = std::string("INSERT INTO SEASON (COMPID, PERIODNUM, PLRID, ") + column +
                                ") VALUES (?, 1, ?, 1) ON CONFLICT (COMPID, PERIODNUM, PLRID) DO UPDATE SET " + column +
                                " = " + column + " + 1";
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            state.SkipWithError(sqlite3_errmsg(db));
            sqlite3_close(db);
            return;
        }
        steps.push_back(st);
    }
    for (auto _ : state) {
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (int i = 0; i < kLines; ++i) {
            sqlite3_stmt* st = steps[static_cast<size_t>(i % 6)];
            sqlite3_bind_int64(st, 1, static_cast<sqlite3_int64>(season.match));
            sqlite3_bind_int64(
                st, 2, static_cast<sqlite3_int64>(season.players[static_cast<size_t>(i) % season.players.size()]));
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    for (sqlite3_stmt* st : steps) sqlite3_finalize(st);
    sqlite3_close(db);
}
BENCHMARK(BM_RawSqliteSameRowsOneTransaction)->Unit(benchmark::kMillisecond);

}  // namespace
