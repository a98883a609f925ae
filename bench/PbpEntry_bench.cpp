// Entering one play at the end of a five-game match (about 450 plays) and
// inserting one at the start of game 1 (which re-scores the rest of the
// game), each beside the raw SQLite writes of the same cells in one
// transaction, measured in the same run. The play is taken out again
// between iterations, outside the timing, so every iteration meets the same
// match.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "../Volleyball/model/tests/RandomMatch.h"
#include "KorvexActiveComp.h"
#include "KorvexCompetition.h"
#include "KorvexNameGenerator.h"
#include "KorvexPbpDoc.h"
#include "KorvexPbpEditor.h"
#include "KorvexPeriod.h"
#include "KorvexSeasonDB.h"
#include "PlixDocumentChecker.h"
#include "SampleSeason.h"
#include "TempFolder.h"
#include "UIService.h"

namespace {

// One cell the season database holds for the match: SEASON (game, player,
// column) or PERIODS (game, team, "SCORE").
using CellKey = std::tuple<std::string, int64_t, int64_t, std::string>;
using Cells = std::map<CellKey, int64_t>;

Cells ReadCells(CKorvexDatabase& db, unsigned long compId) {
    Cells cells;
    CKorvexStatement season(db, "SELECT * FROM SEASON WHERE COMPID = ?");
    season.Bind(1, static_cast<int64_t>(compId));
    while (season.Step()) {
        int64_t game = 0, player = 0;
        for (int c = 0; c < season.ColumnCount(); ++c) {
            if (season.ColumnName(c) == "PERIODNUM") game = season.ColumnInt(c);
            if (season.ColumnName(c) == "PLRID") player = season.ColumnInt(c);
        }
        for (int c = 0; c < season.ColumnCount(); ++c) {
            const std::string name = season.ColumnName(c);
            if (name == "COMPID" || name == "PERIODNUM" || name == "PLRID" || season.ColumnIsNull(c)) continue;
            cells[{"SEASON", game, player, name}] = season.ColumnInt(c);
        }
    }
    CKorvexStatement periods(db, "SELECT PERIODNUM, TMID, SCORE FROM PERIODS WHERE COMPID = ?");
    periods.Bind(1, static_cast<int64_t>(compId));
    while (periods.Step()) cells[{"PERIODS", periods.ColumnInt(0), periods.ColumnInt(1), "SCORE"}] = periods.ColumnInt(2);
    return cells;
}

// How much each cell an operation changed moved.
Cells Changed(const Cells& before, const Cells& after) {
    Cells out;
    for (const auto& [key, value] : after) {
        auto it = before.find(key);
        const int64_t was = it == before.end() ? 0 : it->second;
        if (it == before.end() || was != value) out[key] = value - was;
    }
    return out;
}

// The same cells moved by the same amounts with plain sqlite3 calls: one
// upsert per SEASON cell, one update per score row, in one transaction.
// Every iteration changes the stored values, as the real writes do (SQLite
// skips rewriting a row whose bytes stay the same).
class CRawWriter {
public:
    CRawWriter(sqlite3* db, unsigned long compId, const Cells& cells) : db_(db), compId_(compId), cells_(cells) {
        for (const auto& [key, value] : cells_) {
            const std::string& table = std::get<0>(key);
            const std::string& column = std::get<3>(key);
            std::string sql = table == "PERIODS"
                                  ? "UPDATE PERIODS SET SCORE = SCORE + ?4 WHERE COMPID = ?1 AND PERIODNUM = ?2 AND TMID = ?3"
                                  : "INSERT INTO SEASON (COMPID, PERIODNUM, PLRID, " + column +
                                        ") VALUES (?1, ?2, ?3, ?4) ON CONFLICT (COMPID, PERIODNUM, PLRID) DO UPDATE SET " +
                                        column + " = " + column + " + excluded." + column;
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr);
            statements_.push_back(st);
        }
    }
    ~CRawWriter() {
        for (sqlite3_stmt* st : statements_) sqlite3_finalize(st);
    }
    void Write() {
        sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
        size_t i = 0;
        for (const auto& [key, value] : cells_) {
            sqlite3_stmt* st = statements_[i++];
            sqlite3_bind_int64(st, 1, static_cast<sqlite3_int64>(compId_));
            sqlite3_bind_int64(st, 2, std::get<1>(key));
            sqlite3_bind_int64(st, 3, std::get<2>(key));
            sqlite3_bind_int64(st, 4, value == 0 ? 1 : value);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    }

private:
    sqlite3* db_;
    unsigned long compId_;
    Cells cells_;
    std::vector<sqlite3_stmt*> statements_;
};

// A season with a five-game match of about 450 plays entered through the
// mediator, the last game still open.
class CBenchMatch {
public:
    CBenchMatch() : uiScope_(ui_) {
        GKorvexNameGenerator::SetDataRoot(dir_.Path().string());
        GKorvexNameGenerator::SetConfigRoot((dir_.Path() / "config").string());
        ids_ = CreateSampleSeason("Bench");
        GKorvexActiveCompClient::OpenComp(ids_.compId);
        GPlixRulesClient::GetRules().LoadRules("Bench");
        GPlixRulesClient::RebuildRallyModeCache();
        std::vector<TPlrID> home, visitor;
        for (int i = 0; i < 12; ++i) {
            home.push_back(Player(ids_.homeTeam, i));
            visitor.push_back(Player(ids_.visitorTeam, i));
        }
        doc_.NewDocument(ids_.compId);
        med_.SetDocument(&doc_);
        med_.SetCheckerFactory(PlixDocumentCheckerFactory());
        GKorvexEditorClient::SetEditor(med_.GetEditor());
        CRandomMatch match(med_, TTmID(ids_.homeTeam), TTmID(ids_.visitorTeam), home, visitor, 450,
                           {5, 26, false});
        while (match.Step()) {
        }
    }
    ~CBenchMatch() {
        GKorvexEditorClient::SetEditor(nullptr);
        med_.SetDocument(nullptr);
        GKorvexActiveCompClient::CloseComp();
        GKorvexSeasonDBClient::CloseSeason();
        GKorvexNameGenerator::SetDataRoot("");
        GKorvexNameGenerator::SetConfigRoot("");
    }

    int CountPlays() const {
        int n = 0;
        for (CKorvexPeriod* g = doc_.GetCompetition()->GetHeadPeriod(); g; g = g->GetNextPeriod())
            for (CKorvexEvent* e = g->GetHeadEvent(); e; e = e->GetNextEvent()) n += e->NumberOfSegments();
        return n;
    }
    Cells Read() { return ReadCells(*GKorvexSeasonDBClient::GetDatabase(), ids_.compId); }
    sqlite3* Handle() { return GKorvexSeasonDBClient::GetDatabase()->Handle(); }
    unsigned long CompId() const { return ids_.compId; }

    // An ace by the team with the serve, as the scorer enters it.
    int EnterAce() {
        const TTmID team(med_.GetActiveTeam());
        TPlrID server = med_.GetServer();
        if (!server.IsValid() || server.GetTeam() != team) server = Player(team.GetValue(), 0);
        const TTmID other = GActiveTeam::GetCompetitor(team);
        auto* ace = new CPlixSegment(team, CPlixSegment::kServiceAce, CPlixSegment::kSubAceReceptionError);
        ace->SetPlayer(1, server.GetValue());
        ace->SetPlayer(2, Player(other.GetValue(), 1).GetValue());
        last_ = ace;
        return med_.EnterPlay(ace);
    }
    // The scorer's Insert Serve before the first rally of game 1, and the
    // new serve made an ace.
    int InsertAceAtStart() {
        CKorvexEvent* first = doc_.GetCompetition()->GetHeadPeriod()->GetHeadEvent();
        while (first && first->GetEventType() != eEventRally) first = first->GetNextEvent();
        if (!first || !med_.InsertServe(first)) return 0;
        auto* serve = dynamic_cast<CPlixSegment*>(med_.GetEditor()->GetSelectedObject());
        if (!serve) return 0;
        last_ = serve;
        const TTmID team(serve->GetTMID());
        CPlixSegment ace(*serve);
        ace.SetPlayType(CPlixSegment::kServiceAce);
        ace.SetSubPlayType(CPlixSegment::kSubAceReceptionError);
        ace.SetPlayer(1, Player(team.GetValue(), 0).GetValue());
        ace.SetPlayer(2, Player(GActiveTeam::GetCompetitor(team).GetValue(), 1).GetValue());
        return med_.ChangeObject(serve, ace);
    }
    // Takes the play entered or inserted last out again, with its rally.
    int RemoveLast() { return med_.RemovePlay(last_); }

private:
    static TPlrID Player(unsigned long team, int index) {
        CKorvexStatement st(*GKorvexSeasonDBClient::GetDatabase(),
                            "SELECT PLRID FROM ROSTERS WHERE TMID = ? AND NUMBER <> 'TM' ORDER BY PLRID LIMIT 1 OFFSET ?");
        st.Bind(1, static_cast<int64_t>(team)).Bind(2, index);
        return st.Step() ? TPlrID(static_cast<unsigned long>(st.ColumnInt(0))) : TPlrID();
    }

    TempFolder dir_;
    CScriptedUIService ui_;
    CUIServiceScope uiScope_;
    SSampleSeason ids_;
    CKorvexPbpDoc doc_;
    CPlixPbpMediator med_;
    CKorvexSegment* last_ = nullptr;
};

CBenchMatch& Match() {
    static CBenchMatch match;
    return match;
}

// The cells one operation writes, found by doing it once and taking it out.
template <typename Op>
Cells CellsWrittenBy(Op op) {
    CBenchMatch& m = Match();
    const Cells before = m.Read();
    op();
    const Cells after = m.Read();
    m.RemoveLast();
    return Changed(before, after);
}

void BM_EnterPlayAtEndOfMatch(benchmark::State& state) {
    CBenchMatch& m = Match();
    state.counters["plays"] = m.CountPlays();
    state.counters["cells"] = static_cast<double>(CellsWrittenBy([&] { m.EnterAce(); }).size());
    for (auto _ : state) {
        if (!m.EnterAce()) state.SkipWithError("the play was not entered");
        state.PauseTiming();
        m.RemoveLast();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EnterPlayAtEndOfMatch)->Unit(benchmark::kMillisecond);

void BM_EnterPlayAtEndOfMatch_RawWrites(benchmark::State& state) {
    CBenchMatch& m = Match();
    const Cells cells = CellsWrittenBy([&] { m.EnterAce(); });
    state.counters["cells"] = static_cast<double>(cells.size());
    CRawWriter raw(m.Handle(), m.CompId(), cells);
    for (auto _ : state) raw.Write();
}
BENCHMARK(BM_EnterPlayAtEndOfMatch_RawWrites)->Unit(benchmark::kMillisecond);

void BM_InsertPlayAtStartOfGame1(benchmark::State& state) {
    CBenchMatch& m = Match();
    state.counters["plays"] = m.CountPlays();
    state.counters["cells"] = static_cast<double>(CellsWrittenBy([&] { m.InsertAceAtStart(); }).size());
    for (auto _ : state) {
        if (!m.InsertAceAtStart()) state.SkipWithError("the play was not inserted");
        state.PauseTiming();
        m.RemoveLast();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InsertPlayAtStartOfGame1)->Unit(benchmark::kMillisecond);

void BM_InsertPlayAtStartOfGame1_RawWrites(benchmark::State& state) {
    CBenchMatch& m = Match();
    const Cells cells = CellsWrittenBy([&] { m.InsertAceAtStart(); });
    state.counters["cells"] = static_cast<double>(cells.size());
    CRawWriter raw(m.Handle(), m.CompId(), cells);
    for (auto _ : state) raw.Write();
}
BENCHMARK(BM_InsertPlayAtStartOfGame1_RawWrites)->Unit(benchmark::kMillisecond);

}  // namespace
