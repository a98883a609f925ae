// Entering one play at the end of a five-game match (about 450 plays) and
// inserting one at the start of game 1 (which re-scores the rest of the
// game), each beside a raw baseline measured in the same run: the SQLite
// writes of the same cells in one transaction, then the match file's bytes
// written to a temporary file, synced, renamed over the file and the folder
// synced (each action saves the match file that way). The play is taken out
// again between iterations, outside the timing, so every iteration meets the
// same match.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/pbp/KorvexCompetition.h"
#include "Korvex/core/pbp/KorvexPbpDoc.h"
#include "Korvex/core/pbp/KorvexPbpEditor.h"
#include "Korvex/core/pbp/KorvexPeriod.h"
#include "Korvex/core/records/KorvexActiveComp.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/TempFolder.h"
#include "Platform/UIService.h"
#include "Platform/testkit/ScriptedUIService.h"
#include "Volleyball/model/PlixDocumentChecker.h"
#include "Volleyball/model/testkit/PlixMatchBuilder.h"
#include "Volleyball/model/testkit/RandomMatch.h"
#include "bench/RawFileSave.h"
#include "tools/SampleSeason.h"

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
    while (periods.Step())
        cells[{"PERIODS", periods.ColumnInt(0), periods.ColumnInt(1), "SCORE"}] = periods.ColumnInt(2);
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
    CRawWriter(sqlite3* db, unsigned long compId, const Cells& cells) : m_db(db), m_compId(compId), m_cells(cells) {
        for (const auto& [key, value] : m_cells) {
            const std::string& table = std::get<0>(key);
            const std::string& column = std::get<3>(key);
            std::string sql =
                table == "PERIODS"
                    ? "UPDATE PERIODS SET SCORE = SCORE + ?4 WHERE COMPID = ?1 AND PERIODNUM = ?2 AND TMID = ?3"
                    : "INSERT INTO SEASON (COMPID, PERIODNUM, PLRID, " + column +
                          ") VALUES (?1, ?2, ?3, ?4) ON CONFLICT (COMPID, PERIODNUM, PLRID) DO UPDATE SET " + column +
                          " = " + column + " + excluded." + column;
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(m_db, sql.c_str(), -1, &st, nullptr);
            m_statements.push_back(st);
        }
    }
    ~CRawWriter() {
        for (sqlite3_stmt* st : m_statements) sqlite3_finalize(st);
    }
    void Write() {
        sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr);
        size_t i = 0;
        for (const auto& [key, value] : m_cells) {
            sqlite3_stmt* st = m_statements[i++];
            sqlite3_bind_int64(st, 1, static_cast<sqlite3_int64>(m_compId));
            sqlite3_bind_int64(st, 2, std::get<1>(key));
            sqlite3_bind_int64(st, 3, std::get<2>(key));
            sqlite3_bind_int64(st, 4, value == 0 ? 1 : value);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    }

private:
    sqlite3* m_db;
    unsigned long m_compId;
    Cells m_cells;
    std::vector<sqlite3_stmt*> m_statements;
};

// A season with a five-game match of about 450 plays entered through the
// mediator, the last game still open.
class CBenchMatch {
public:
    CBenchMatch() : m_uiScope(m_ui) {
        GKorvexNameGenerator::SetDataRoot(m_dir.Path().string());
        GKorvexNameGenerator::SetConfigRoot((m_dir.Path() / "config").string());
        m_ids = CreateSampleSeason("Bench");
        GKorvexActiveCompClient::OpenComp(m_ids.compId);
        GPlixRulesClient::GetRules().LoadRules("Bench");
        GPlixRulesClient::RebuildRallyModeCache();
        m_home = SampleRoster(m_ids.homeTeam);
        m_visitor = SampleRoster(m_ids.visitorTeam);
        m_doc.NewDocument(m_ids.compId);
        m_med.SetDocument(&m_doc);
        m_med.SetCheckerFactory(PlixDocumentCheckerFactory());
        GKorvexEditorClient::SetEditor(m_med.GetEditor());
        CRandomMatch match(m_med, TTmID(m_ids.homeTeam), TTmID(m_ids.visitorTeam), m_home, m_visitor, 450,
                           {5, 26, false});
        while (match.Step()) {
        }
    }
    ~CBenchMatch() {
        GKorvexEditorClient::SetEditor(nullptr);
        m_med.SetDocument(nullptr);
        GKorvexActiveCompClient::CloseComp();
        GKorvexSeasonDBClient::CloseSeason();
        GKorvexNameGenerator::SetDataRoot("");
        GKorvexNameGenerator::SetConfigRoot("");
    }

    int CountPlays() const {
        int n = 0;
        for (CKorvexPeriod* g = m_doc.GetCompetition()->GetHeadPeriod(); g; g = g->GetNextPeriod())
            for (CKorvexEvent* e = g->GetHeadEvent(); e; e = e->GetNextEvent()) n += e->NumberOfSegments();
        return n;
    }
    Cells Read() { return ReadCells(*GKorvexSeasonDBClient::GetDatabase(), m_ids.compId); }
    // The match file's bytes as they stand, and where it is saved.
    std::vector<uint8_t> FileBytes() const { return m_doc.SaveToBytes(); }
    std::string FilePath() const { return GKorvexNameGenerator::GetPbpFilePath("Bench", m_ids.compId); }
    sqlite3* Handle() { return GKorvexSeasonDBClient::GetDatabase()->Handle(); }
    unsigned long CompId() const { return m_ids.compId; }

    // An ace by the team with the serve, as the scorer enters it.
    int EnterAce() {
        const TTmID team(m_med.GetActiveTeam());
        TPlrID server = m_med.GetServer();
        if (!server.IsValid() || server.GetTeam() != team) server = Player(team, 0);
        const TTmID other = GActiveTeam::GetCompetitor(team);
        auto* ace = new CPlixSegment(team, CPlixSegment::kServiceAce, CPlixSegment::kSubAceReceptionError);
        ace->SetPlayer(1, server.GetValue());
        ace->SetPlayer(2, Player(other, 1).GetValue());
        m_last = ace;
        return m_med.EnterPlay(ace);
    }
    // The scorer's Insert Serve before the first rally of game 1, and the
    // new serve made an ace.
    int InsertAceAtStart() {
        CKorvexEvent* first = m_doc.GetCompetition()->GetHeadPeriod()->GetHeadEvent();
        while (first && first->GetEventType() != eEventRally) first = first->GetNextEvent();
        if (!first || !m_med.InsertServe(first)) return 0;
        auto* serve = dynamic_cast<CPlixSegment*>(m_med.GetEditor()->GetSelectedObject());
        if (!serve) return 0;
        m_last = serve;
        const TTmID team(serve->GetTMID());
        CPlixSegment ace(*serve);
        ace.SetPlayType(CPlixSegment::kServiceAce);
        ace.SetSubPlayType(CPlixSegment::kSubAceReceptionError);
        ace.SetPlayer(1, Player(team, 0).GetValue());
        ace.SetPlayer(2, Player(GActiveTeam::GetCompetitor(team), 1).GetValue());
        return m_med.ChangeObject(serve, ace);
    }
    // Takes the play entered or inserted last out again, with its rally.
    int RemoveLast() { return m_med.RemovePlay(m_last); }

private:
    // A player from the rosters read once, so that no look-up is timed.
    TPlrID Player(TTmID team, int index) const {
        return (team.GetValue() == m_ids.homeTeam ? m_home : m_visitor)[static_cast<size_t>(index)];
    }

    TempFolder m_dir;
    CScriptedUIService m_ui;
    CUIServiceScope m_uiScope;
    SSampleSeason m_ids;
    CKorvexPbpDoc m_doc;
    CPlixPbpMediator m_med;
    CKorvexSegment* m_last = nullptr;
    std::vector<TPlrID> m_home, m_visitor;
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
    std::vector<uint8_t> bytes;
    const Cells cells = CellsWrittenBy([&] {
        m.EnterAce();
        bytes = m.FileBytes();
    });
    state.counters["cells"] = static_cast<double>(cells.size());
    state.counters["bytes"] = static_cast<double>(bytes.size());
    CRawWriter raw(m.Handle(), m.CompId(), cells);
    const std::string path = m.FilePath();
    for (auto _ : state) {
        raw.Write();
        if (!RawSaveFile(path, bytes)) state.SkipWithError("the file was not written");
    }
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
    std::vector<uint8_t> bytes;
    const Cells cells = CellsWrittenBy([&] {
        m.InsertAceAtStart();
        bytes = m.FileBytes();
    });
    state.counters["cells"] = static_cast<double>(cells.size());
    CRawWriter raw(m.Handle(), m.CompId(), cells);
    const std::string path = m.FilePath();
    for (auto _ : state) {
        raw.Write();
        if (!RawSaveFile(path, bytes)) state.SkipWithError("the file was not written");
    }
}
BENCHMARK(BM_InsertPlayAtStartOfGame1_RawWrites)->Unit(benchmark::kMillisecond);

}  // namespace
