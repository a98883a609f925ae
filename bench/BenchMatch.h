#pragma once
// A realistic match for the play-by-play benchmarks: a season of its own
// (in a temporary folder, the sample teams and match) and a match of about
// the given number of plays (five games from 250 plays, fewer below), entered through the volleyball
// mediator by the random match generator as a scorer would enter it, every
// game in the scoring mode the rules give it (no scoring switches). The last
// game stays open for more plays. The rosters are read once, so that no
// look-up falls inside a timed region. The cells of the season can be read
// and written again with plain SQLite calls, for the raw baselines.
//
// Only one bench match exists at a time (the open season, match and editor
// are the program's own globals): Get(plays) drops the one before when
// another size is asked for.

#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "Korvex/core/db/KorvexDatabase.h"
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
#include "Volleyball/model/PlixPbpMediator.h"
#include "Volleyball/model/PlixRules.h"
#include "Volleyball/model/testkit/PlixMatchBuilder.h"
#include "Volleyball/model/testkit/RandomMatch.h"
#include "tools/SampleSeason.h"

// One cell the season database holds for the match: SEASON (game, player,
// column) or PERIODS (game, team, "SCORE").
using BenchCellKey = std::tuple<std::string, int64_t, int64_t, std::string>;
using BenchCells = std::map<BenchCellKey, int64_t>;

inline BenchCells ReadBenchCells(CKorvexDatabase& db, unsigned long compId) {
    BenchCells cells;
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

// How much each cell that an operation changed moved.
inline BenchCells ChangedBenchCells(const BenchCells& before, const BenchCells& after) {
    BenchCells out;
    for (const auto& [key, value] : after) {
        auto it = before.find(key);
        const int64_t was = it == before.end() ? 0 : it->second;
        if (it == before.end() || was != value) out[key] = value - was;
    }
    return out;
}

// The cells not 0: what a match's statistics finally hold.
inline BenchCells NonZeroBenchCells(const BenchCells& cells) {
    BenchCells out;
    for (const auto& [key, value] : cells)
        if (value != 0 || std::get<0>(key) == "PERIODS") out[key] = value;
    return out;
}

// The same cells written with plain sqlite3 calls: one upsert per SEASON
// cell, one update per score row, in one transaction. Add() moves each cell
// by its amount (as entering a play does); Set() gives each cell its value
// (as a rebuild leaves it), one more on every other call so that the rows
// really change each time, as the real writes' rows do.
class CRawCellWriter {
public:
    CRawCellWriter(sqlite3* db, unsigned long compId, const BenchCells& cells)
        : m_db(db), m_compId(compId), m_cells(cells) {
        for (const auto& [key, value] : m_cells) {
            (void)value;
            const std::string& table = std::get<0>(key);
            const std::string& column = std::get<3>(key);
            const std::string add =
                table == "PERIODS"
                    ? "UPDATE PERIODS SET SCORE = SCORE + ?4 WHERE COMPID = ?1 AND PERIODNUM = ?2 AND TMID = ?3"
                    : "INSERT INTO SEASON (COMPID, PERIODNUM, PLRID, " + column +
                          ") VALUES (?1, ?2, ?3, ?4) ON CONFLICT (COMPID, PERIODNUM, PLRID) DO UPDATE SET " + column +
                          " = " + column + " + excluded." + column;
            const std::string set =
                table == "PERIODS"
                    ? "UPDATE PERIODS SET SCORE = ?4 WHERE COMPID = ?1 AND PERIODNUM = ?2 AND TMID = ?3"
                    : "INSERT INTO SEASON (COMPID, PERIODNUM, PLRID, " + column +
                          ") VALUES (?1, ?2, ?3, ?4) ON CONFLICT (COMPID, PERIODNUM, PLRID) DO UPDATE SET " + column +
                          " = excluded." + column;
            m_add.push_back(Prepare(add));
            m_set.push_back(Prepare(set));
        }
    }
    ~CRawCellWriter() {
        for (sqlite3_stmt* st : m_add) sqlite3_finalize(st);
        for (sqlite3_stmt* st : m_set) sqlite3_finalize(st);
    }
    CRawCellWriter(const CRawCellWriter&) = delete;
    CRawCellWriter& operator=(const CRawCellWriter&) = delete;

    bool Add() {
        return Write(m_add, [](const BenchCellKey&, int64_t value) { return value == 0 ? 1 : value; });
    }
    bool Set() {
        const int64_t extra = (m_calls++) % 2;
        return Write(m_set, [extra](const BenchCellKey&, int64_t value) { return value + extra; });
    }
    // Puts the cells back as `was` holds them (0 where it has none): the
    // writes above leave the match's scores and statistics where no play
    // put them, and the next bench enters its plays on that match.
    bool Restore(const BenchCells& was) {
        return Write(m_set, [&was](const BenchCellKey& key, int64_t) {
            const auto it = was.find(key);
            return it == was.end() ? int64_t{0} : it->second;
        });
    }
    size_t Count() const { return m_cells.size(); }

private:
    sqlite3_stmt* Prepare(const std::string& sql) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(m_db, sql.c_str(), -1, &st, nullptr);
        return st;
    }
    template <typename Value>
    bool Write(const std::vector<sqlite3_stmt*>& statements, Value value) {
        bool ok = sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        size_t i = 0;
        for (const auto& [key, amount] : m_cells) {
            sqlite3_stmt* st = statements[i++];
            sqlite3_bind_int64(st, 1, static_cast<sqlite3_int64>(m_compId));
            sqlite3_bind_int64(st, 2, std::get<1>(key));
            sqlite3_bind_int64(st, 3, std::get<2>(key));
            sqlite3_bind_int64(st, 4, value(key, amount));
            ok = sqlite3_step(st) == SQLITE_DONE && ok;
            sqlite3_reset(st);
        }
        return sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
    }

    sqlite3* m_db;
    unsigned long m_compId;
    BenchCells m_cells;
    std::vector<sqlite3_stmt*> m_add, m_set;
    int m_calls = 0;
};

class CBenchMatch {
public:
    static constexpr int kGames = 5;

    // The bench match of about `plays` plays, built on the first call.
    static CBenchMatch& Get(int plays) {
        std::unique_ptr<CBenchMatch>& match = Held();
        if (!match || match->m_asked != plays || !match->m_entered) {
            match.reset();
            match.reset(new CBenchMatch(plays));
            match->EnterMatch();
        }
        return *match;
    }
    // A season and an empty match for `plays` plays, its plays not entered
    // yet (EnterMatch enters them): for timing the entry itself.
    static CBenchMatch& Empty(int plays) {
        std::unique_ptr<CBenchMatch>& match = Held();
        match.reset();
        match.reset(new CBenchMatch(plays));
        return *match;
    }
    // Enters the match's plays as one action, as the random match generator
    // makes them; 1 when the action was taken.
    int EnterMatch() {
        // About three plays a rally and a dozen starters a game; a small
        // match has fewer games, so that its games are still played.
        const int games = m_asked >= 250 ? kGames : std::max(1, m_asked / 50);
        CRandomMatch::SShape shape{games, std::max(1, (m_asked / games - 12) / 3), false};
        shape.scoringSwitches = false;
        CRandomMatch match(m_med, TTmID(m_ids.homeTeam), TTmID(m_ids.visitorTeam), m_home, m_visitor, 450, shape);
        // Entered as one action, so that the match file is saved once.
        const int done = m_med.Write([&] {
            while (match.Step()) {
            }
            return 1;
        });
        m_plays = 0;
        for (CKorvexPeriod* g = m_doc.GetCompetition()->GetHeadPeriod(); g; g = g->GetNextPeriod())
            for (CKorvexEvent* e = g->GetHeadEvent(); e; e = e->GetNextEvent()) m_plays += e->NumberOfSegments();
        m_entered = true;
        return done;
    }

    ~CBenchMatch() {
        GKorvexEditorClient::SetEditor(nullptr);
        m_med.SetDocument(nullptr);
        GKorvexActiveCompClient::CloseComp();
        GKorvexSeasonDBClient::CloseSeason();
        GKorvexNameGenerator::SetDataRoot("");
        GKorvexNameGenerator::SetConfigRoot("");
    }
    CBenchMatch(const CBenchMatch&) = delete;
    CBenchMatch& operator=(const CBenchMatch&) = delete;

    CKorvexPbpDoc& Doc() { return m_doc; }
    CPlixPbpMediator& Mediator() { return m_med; }
    const std::string& Folder() const { return m_folder; }
    int Plays() const { return m_plays; }
    BenchCells Read() { return ReadBenchCells(*GKorvexSeasonDBClient::GetDatabase(), m_ids.compId); }
    // The match file's bytes as they stand, and where it is saved.
    std::vector<uint8_t> FileBytes() const { return m_doc.SaveToBytes(); }
    // The match written afresh: every object, none from the bytes it kept.
    std::vector<uint8_t> FreshFileBytes() const {
        IZorLibEditableObject::ForgetKeptBytes();
        return m_doc.SaveToBytes();
    }
    std::string FilePath() const { return GKorvexNameGenerator::GetPbpFilePath("Bench", m_ids.compId); }
    // Where a raw baseline saves the same bytes: beside the match file, in
    // the same folder, but not over it: the program never saves over a match
    // file that anything else wrote since its own last save, and refuses the
    // play instead.
    std::string RawFilePath() const { return FilePath() + ".raw"; }
    sqlite3* Handle() { return GKorvexSeasonDBClient::GetDatabase()->Handle(); }
    unsigned long CompId() const { return m_ids.compId; }

    // An ace by the team with the serve, as the scorer enters it.
    int EnterAce() {
        const TTmID team(m_med.GetActiveTeam());
        TPlrID server = m_med.GetServer();
        if (!server.IsValid() || !OnRoster(team, server)) server = Player(team, 0);
        const TTmID other = GActiveTeam::GetCompetitor(team);
        auto* ace = new CPlixSegment(team, CPlixSegment::kServiceAce, CPlixSegment::kSubAceReceptionError);
        ace->SetPlayer(CPlixSegment::kSlotLead, server.GetValue());
        ace->SetPlayer(CPlixSegment::kSlotDefender, Player(other, 1).GetValue());
        // A refused play is the mediator's to free: nothing is left to take out.
        m_last = m_med.EnterPlay(ace) ? ace : nullptr;
        return m_last != nullptr;
    }
    // The scorer's Insert Serve before the first rally of game 1, then the
    // new serve made an ace: two actions, each re-scoring the rest of the
    // game.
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
        ace.SetPlayer(CPlixSegment::kSlotLead, Player(team, 0).GetValue());
        ace.SetPlayer(CPlixSegment::kSlotDefender, Player(GActiveTeam::GetCompetitor(team), 1).GetValue());
        return m_med.ChangeObject(serve, ace);
    }
    // Takes the play entered or inserted last out again, with its rally.
    int RemoveLast() {
        CKorvexSegment* last = std::exchange(m_last, nullptr);
        return last ? m_med.RemovePlay(last) : 0;
    }

private:
    explicit CBenchMatch(int plays) : m_asked(plays), m_uiScope(m_ui) {
        m_folder = m_dir.Path().string();
        GKorvexNameGenerator::SetDataRoot(m_folder);
        GKorvexNameGenerator::SetConfigRoot((m_dir.Path() / "config").string());
        m_ids = CreateSampleSeason("Bench");
        (void)GKorvexActiveCompClient::OpenComp(m_ids.compId);
        GPlixRulesClient::GetRules().LoadRules("Bench");
        GPlixRulesClient::RebuildRallyModeCache();
        m_home = SampleRoster(m_ids.homeTeam);
        m_visitor = SampleRoster(m_ids.visitorTeam);
        m_doc.NewDocument(m_ids.compId);
        m_med.SetDocument(&m_doc);
        m_med.SetCheckerFactory(PlixDocumentCheckerFactory());
        GKorvexEditorClient::SetEditor(m_med.GetEditor());
    }

    static std::unique_ptr<CBenchMatch>& Held() {
        static std::unique_ptr<CBenchMatch> match;
        return match;
    }

    // A player from the rosters read once, and whether one is on the team's.
    const std::vector<TPlrID>& Roster(TTmID team) const {
        return team.GetValue() == m_ids.homeTeam ? m_home : m_visitor;
    }
    TPlrID Player(TTmID team, int index) const { return Roster(team)[static_cast<size_t>(index)]; }
    bool OnRoster(TTmID team, TPlrID player) const {
        return std::find(Roster(team).begin(), Roster(team).end(), player) != Roster(team).end();
    }

    int m_asked;
    TempFolder m_dir;
    std::string m_folder;
    CScriptedUIService m_ui;
    CUIServiceScope m_uiScope;
    SSampleSeason m_ids;
    CKorvexPbpDoc m_doc;
    CPlixPbpMediator m_med;
    CKorvexSegment* m_last = nullptr;
    std::vector<TPlrID> m_home, m_visitor;
    int m_plays = 0;
    bool m_entered = false;
};

// The sizes every cost is printed at.
inline const std::vector<int>& BenchMatchSizes() {
    static const std::vector<int> sizes = {14, 100, 1000, 10000};
    return sizes;
}
