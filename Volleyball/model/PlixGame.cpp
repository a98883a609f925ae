#include "Volleyball/model/PlixGame.h"

#include <memory>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/pbp/KorvexEvent.h"
#include "Korvex/core/pbp/KorvexSegment.h"
#include "Korvex/core/records/KorvexActiveComp.h"
#include "Korvex/core/records/KorvexDBCompRec.h"
#include "Korvex/core/records/KorvexDBRecord.h"
#include "Platform/Archive.h"
#include "Platform/Format.h"
#include "Volleyball/model/GIPRec.h"
#include "Volleyball/model/PlixEvent.h"
#include "Volleyball/model/PlixPlayFacts.h"

IMPLEMENT_RUNTIME_CLASS(CPlixGame, CKorvexPeriod, 250, true)

namespace {

CKorvexDBPeriodRec PeriodRow(unsigned long compId, TTmID team, int game) {
    CKorvexDBPeriodRec row;
    row.COMPID = compId;
    row.TMID = team.GetValue();
    row.PERIODNUM = game;
    return row;
}

// Adds a team's 0 row for the game unless it has one already.
int AddPeriodRowIfMissing(unsigned long compId, TTmID team, int game) {
    // Asked for every game at every rebuild: one statement, prepared once.
    const int has = KorvexGuard([&] {
        CKorvexStatement& st = GKorvexSeasonDBClient::RequireDatabase().Cached(
            "SELECT 1 FROM PERIODS WHERE COMPID = ? AND TMID = ? AND PERIODNUM = ? LIMIT 1");
        st.Bind(1, static_cast<int64_t>(compId)).Bind(2, static_cast<int64_t>(team.GetValue())).Bind(3, game);
        const bool found = st.Step();
        st.Reset();
        return found ? 1 : 0;
    });
    if (has) return 1;
    CKorvexDBPeriodRec row = PeriodRow(compId, team, game);
    row.SCORE = 0;
    return row.AddRecord();
}

// The number of games the match's record counts; 0 when it cannot be read
// (the whole record is then read, which tells what failed).
// TCompID::NumberOfPeriods reads the same count but reports a failed read
// itself, which the record's read would then report a second time.
int GamesCounted(unsigned long compId) {
    try {
        CKorvexStatement& st =
            GKorvexSeasonDBClient::RequireDatabase().Cached("SELECT NUMPERIODS FROM COMPETITIONS WHERE COMPID = ?");
        st.Bind(1, static_cast<int64_t>(compId));
        const int64_t games = st.Step() ? st.ColumnInt(0) : 0;
        st.Reset();
        return static_cast<int>(games);
    } catch (const std::exception&) {
        return 0;
    }
}

int SetNumPeriods(CKorvexDBCompRec& comp, int games) {
    comp.NUMPERIODS = games;
    if (!comp.SetRecord()) return 0;
    // The open match's record is saved whole when its status changes: it
    // must not carry an old count back (nor keep this one when the action
    // that wrote it rolls back).
    CKorvexDBActiveComp* active = GKorvexActiveCompClient::GetActiveComp();
    if (active && active->GetComp().GetAutoNumber() == comp.GetAutoNumber()) {
        GKorvexSeasonDBClient::GetDatabase()->OnRollback([was = active->GetComp().NUMPERIODS] {
            if (CKorvexDBActiveComp* open = GKorvexActiveCompClient::GetActiveComp()) open->GetComp().NUMPERIODS = was;
        });
        active->GetComp().NUMPERIODS = games;
    }
    return 1;
}

}  // namespace

void CPlixGame::Serialize(CArchive& ar) {
    // Nothing of its own: the number comes from the game's place.
    if (ar.IsLoading()) (void)ar.GetObjectSchema();
    ar.SerializeClass(RUNTIME_CLASS(CKorvexPeriod));
    CKorvexPeriod::Serialize(ar);
}

int CPlixGame::GetPeriodNum() const { return GetIndex() + 1; }

std::string CPlixGame::GetPlayText() const { return Format("Game %d", GetPeriodNum()); }

int CPlixGame::SetStats(int n) {
    const int game = GetPeriodNum();
    const TTmID home = GActiveTeam::GetHomeTMID(), visitor = GActiveTeam::GetVisitorTMID();
    // An amount that does not change the credit touches only the rows.
    const bool changesCredit = (n > 0 && !GetStatsSet()) || (n < 0 && GetStatsSet());
    return KorvexWrite([&] {
        const unsigned long compId = GKorvexActiveCompClient::GetOpenCompIDValue();
        // The rows come first, whether or not the game is credited: crediting
        // again restores a missing row, and a removal always drops them.
        if (n > 0) {
            if (!AddPeriodRowIfMissing(compId, home, game) || !AddPeriodRowIfMissing(compId, visitor, game)) return 0;
        } else {
            CKorvexDBPeriodRec homeRow = PeriodRow(compId, home, game), visitorRow = PeriodRow(compId, visitor, game);
            if (!homeRow.DeleteRecord() || !visitorRow.DeleteRecord()) return 0;
        }
        if (!changesCredit) return 1;
        // A rebuild credits every game of a match that counts them all
        // already: the count alone is read (the match's whole record, read
        // for each game, cost a short match's rebuild a tenth of its work).
        if (n > 0 && GamesCounted(compId) >= game) return CKorvexPeriod::SetStats(n);
        std::unique_ptr<CKorvexDBCompRec> comp = GKorvexActiveCompClient::CreateCompRec();
        comp->SetAutoNumber(compId);
        if (!comp->GetRecord()) return 0;
        if (n > 0 && comp->NUMPERIODS < game && !SetNumPeriods(*comp, game)) return 0;
        // One game goes: the match counts one fewer than its last game.
        if (n < 0 && !SetNumPeriods(*comp, static_cast<CKorvexPeriod*>(GetTailofList())->GetPeriodNum() - 1)) return 0;
        // The core's flag follows the amount, so that a removed game is no
        // longer taken for a credited one.
        return CKorvexPeriod::SetStats(n);
    });
}

void CPlixGame::Recompute() {
    for (CKorvexEvent* e = GetHeadEvent(); e; e = e->GetNextEvent())
        static_cast<CPlixEvent*>(e)->ClearStartersCache(false);
    RecomputeGIP();
}

void CPlixGame::RecomputeGIP() {
    GIPRec state(0, 0, 0, 0);
    for (CKorvexEvent* e = GetHeadEvent(); e; e = e->GetNextEvent()) {
        e->PropagateGIP(state);
        if (e->GetNextEvent()) e->ComputeGIPAfter(GIPRec(state), state);
    }
}

void CPlixGame::FindStartersEvent(TPlrIDArray& starters, TTmID team) const {
    auto isStarters = [&](const CKorvexEvent* e) {
        return e && e->IsStartingLineup() && TTmID(e->GetTeamid()) == team;
    };
    const CKorvexEvent* first = GetHeadEvent();
    const CKorvexEvent* found = nullptr;
    if (isStarters(first))
        found = first;
    else if (first && isStarters(first->GetNextEvent()))
        found = first->GetNextEvent();
    if (!found) {
        starters.RemoveAll();
        return;
    }
    for (const CKorvexSegment* p = found->GetHeadSegment(); p; p = p->GetNextSegment())
        starters.Add(TPlrID(p->GetPlayer(PlixPlay::kSlotIn)));
}

SPlixGameStart PlixGameStartOf(const CKorvexPeriod& game) {
    SPlixGameStart start;
    for (CKorvexEvent* e = game.GetHeadEvent(); e; e = e->GetNextEvent()) {
        if (e->GetEventType() == eEventRally) {
            start.firstRally = e;
            break;
        }
        if (e->GetEventType() == eEventRallyScoring && e->GetHeadSegment()) start.switched = true;
        if (e->IsStartingLineup()) start.lastLineup = e;
    }
    return start;
}
