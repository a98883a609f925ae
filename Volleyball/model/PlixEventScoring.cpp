// The running score of a game: rally winners under either scoring mode, the
// state after each event, carrying a change forward, the game's score row
// and the next server.

#include <string>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/pbp/KorvexPbpEditor.h"
#include "Korvex/core/pbp/KorvexSegment.h"
#include "Korvex/core/pbp/KorvexStatBatch.h"
#include "Korvex/core/records/KorvexActiveComp.h"
#include "Volleyball/model/PlixEvent.h"
#include "Volleyball/model/PlixRallyScoring.h"
#include "Volleyball/model/PlixRules.h"
#include "Volleyball/model/PlixSegment.h"

namespace {

int LastPlayType(const CKorvexEvent& e) {
    const CKorvexSegment* last = e.GetTailSegment();
    return last ? last->GetPlayType() : 0;
}

// A rally that ends in a replay, a card or a time-out leaves the state as
// the event before it left it.
bool LeavesStateAlone(const CKorvexEvent& e) { return PlixPlayFactsOf(LastPlayType(e)).keepsState; }

// Writes one team's score of a game into its PERIODS row, which crediting
// the game has made; throws when that row is missing. Every rally that ends
// writes two of these, so the statement is kept prepared.
void WriteTeamScore(CKorvexDatabase& db, unsigned long compId, TTmID team, int game, int score) {
    CKorvexStatement& st = db.Cached("UPDATE PERIODS SET SCORE = ? WHERE COMPID = ? AND TMID = ? AND PERIODNUM = ?");
    st.Bind(1, score)
        .Bind(2, static_cast<int64_t>(compId))
        .Bind(3, static_cast<int64_t>(team.GetValue()))
        .Bind(4, game);
    st.Run();
    if (db.Changes() != 1)
        throw CKorvexSqlError("The score row of game " + std::to_string(game) + " is missing.", st.Sql());
}

// Asks the play-by-play list to show an object's line again.
void UpdatePbpDisplay(IKorvexEditableObject* obj) {
    if (IKorvexPbpEditor* editor = GKorvexEditorClient::GetEditor()) editor->UpdateObject(obj);
}

}  // namespace

// A game starts at 0-0 with no rally counted: the state its first event is
// given whether it is placed live or the game is re-scored.
IKorvexGIPRec* CPlixEvent::CreateGIPRec() const { return new GIPRec(0, 0, 0, 0); }

TTmID CPlixEvent::GetRallyWinner() const {
    if (GetEventType() != eEventRally || !GetHeadSegment()) return TTmID();
    return RallyWinnerUnder(IsRallyScoring());
}

TTmID CPlixEvent::RallyWinnerUnder(bool rallyScoring) const {
    if (GetEventType() != eEventRally) return TTmID();
    const CKorvexSegment* first = GetHeadSegment();
    const CKorvexSegment* last = GetTailSegment();
    if (!first || !last) return TTmID();
    SRallyPlays r;
    r.firstType = first->GetPlayType();
    r.server = TTmID(first->GetTMID());
    r.receiver = GActiveTeam::GetCompetitor(r.server);
    r.lastType = last->GetPlayType();
    r.lastTeam = TTmID(last->GetTMID());
    return RallyWinner(r, rallyScoring);
}

bool CPlixEvent::IsRallyScoring() const {
    // The latest switch of the game decides; without one, the rules for the
    // game. Walked on the core's events back to one whose mode is known,
    // then forward again, each volleyball event keeping its mode.
    if (m_modeStamp == GetStampAt()) return m_rallyScoring;
    auto switchMode = [](const CKorvexEvent* e, bool& mode) {
        if (e->GetEventType() != eEventRallyScoring || !e->GetHeadSegment()) return false;
        mode = e->GetHeadSegment()->GetSubPlayType() == CPlixSegment::kSubRallyScoringOn;
        return true;
    };
    const CKorvexEvent* e = this;
    bool mode = false;
    for (;;) {
        auto* known = dynamic_cast<const CPlixEvent*>(e);
        if (known && known != this && known->m_modeStamp == known->GetStampAt()) {
            mode = known->m_rallyScoring;
            break;
        }
        if (switchMode(e, mode)) break;
        const CKorvexEvent* prev = e->GetPrevEvent();
        if (!prev) {
            mode = GPlixRulesClient::IsRallyModeGame(e->GetPeriodNum()) != 0;
            break;
        }
        e = prev;
    }
    for (;; e = e->GetNextEvent()) {
        switchMode(e, mode);
        // Every event passed is marked, whether it keeps a mode or not, so
        // that a change before it reaches the events after it.
        e->NoteKeptAt();
        if (auto* plix = dynamic_cast<const CPlixEvent*>(e)) {
            plix->m_rallyScoring = mode;
            plix->m_modeStamp = plix->GetStampAt();
        }
        if (e == this) return mode;
    }
}

bool CPlixEvent::IsSideOut() const {
    if (GetEventType() != eEventRally) return false;
    // Asked of every rally by a rebuild, by the next server and by the
    // play-by-play report: the answer is kept with the scoring mode it was
    // worked out under, for the same stamp, which a change to the rally's
    // plays or team moves.
    return IsSideOutAt(GetStampAt());
}

bool CPlixEvent::PassesServeAt(uint64_t stamp) const {
    const bool rallyScoring = m_modeStamp == stamp ? m_rallyScoring : IsRallyScoring();
    if (m_passesStamp != stamp || m_passesMode != rallyScoring) {
        m_passesServe = RallyPassesServe(RallyWinnerUnder(rallyScoring), Team(), LastPlayType(*this), rallyScoring);
        m_passesMode = rallyScoring;
        // IsRallyScoring has marked this event and those before it as
        // keeping answers, so that a change before it reaches it.
        m_passesStamp = stamp;
    }
    return m_passesServe;
}

bool CPlixEvent::HandsOnStateBefore() const {
    // The end of a game right before the end of the match, and an event
    // whose last play is a replay, a card or a time-out.
    if (GetEventType() == eEventEndOfPeriod) {
        const CPlixEvent* next = NextPlixEvent();
        if (next && next->GetEventType() == eEventEndOfComp) return true;
    }
    return GetHeadSegment() && LeavesStateAlone(*this);
}

void CPlixEvent::AddOutcome(GIPRec& r) const {
    const bool rallyScoring = IsRallyScoring();
    const TTmID winner = RallyWinnerUnder(rallyScoring);
    if (winner.IsValid() && winner == GActiveTeam::GetHomeTMID()) ++r.m_nHomePoints;
    if (winner.IsValid() && winner == GActiveTeam::GetVisitorTMID()) ++r.m_nVisitorPoints;
    if (GetEventType() == eEventRally)
        ++r.m_nRallyCount;
    else if (IsStartingLineup())
        r.m_nRallyCount = 0;
    r.m_nRallyScoring = rallyScoring ? 1 : 0;
}

void CPlixEvent::ComputeGIP(IKorvexGIPRec& out) const {
    // An event that leaves the state alone hands on the state after the
    // event before it; walk back to the event that decides (nothing is
    // written when none does).
    const CPlixEvent* e = this;
    while (e->HandsOnStateBefore()) {
        e = e->PrevEvent();
        if (!e) return;
    }
    GIPRec r = e->GetEventType() == eEventEndOfPeriod ? GIPRec(0, 0, 0, 1) : e->m_gip;
    e->AddOutcome(r);
    out.CopyFrom(r);
}

void CPlixEvent::ComputeGIPAfter(const IKorvexGIPRec& before, IKorvexGIPRec& out) const {
    // As ComputeGIP, with the state after the event before it known.
    if (HandsOnStateBefore()) {
        // The state before it is the state after the event before it (or,
        // for a game's first event, what the caller holds: left as it is).
        if (PrevEvent()) out.CopyFrom(before);
        return;
    }
    GIPRec r = GetEventType() == eEventEndOfPeriod ? GIPRec(0, 0, 0, 1) : m_gip;
    AddOutcome(r);
    out.CopyFrom(r);
}

void CPlixEvent::GetGIPRec(IKorvexGIPRec& out) const {
    if (!GetPrev() && m_gip.IsEmpty() && dynamic_cast<GIPRec*>(&out)) {
        out.CopyFrom(GIPRec(IsRallyScoring() ? 1 : 0, 0, 0, 0));
        return;
    }
    out.CopyFrom(m_gip);
}

void CPlixEvent::PropagateGIP(const IKorvexGIPRec& before) {
    GIPRec state;
    state.CopyFrom(before);
    // Iterative, so that a long game cannot run out of stack.
    for (CPlixEvent* e = this; e;) {
        if (e->m_gip.IsEmpty()) {
            e->m_gip = state;
            return;
        }
        // A card or time-out is refreshed even when its state is unchanged.
        const int lastKind = PlixPlayFactsOf(LastPlayType(*e)).eventKind;
        const bool forced = e->GetHeadSegment() && (lastKind == eEventCard || lastKind == eEventTimeOut);
        if (state == e->m_gip && !forced) return;
        e->m_gip = state;
        UpdatePbpDisplay(e);
        const int kind = e->GetEventType();
        if ((kind == eEventEndOfPeriod || kind == eEventEndOfComp) && e->GetHeadSegment())
            UpdatePbpDisplay(e->GetHeadSegment());  // its text shows the score
        IZorLibEditableObject* next = e->GetNext();
        if (!next) return;
        // The state it began with is now stored: it hands on from there.
        e->ComputeGIPAfter(GIPRec(state), state);
        CPlixEvent* nextEvent = dynamic_cast<CPlixEvent*>(next);
        if (!nextEvent) {
            if (auto* other = dynamic_cast<CKorvexEvent*>(next)) other->PropagateGIP(state);
            return;
        }
        e = nextEvent;
    }
}

int CPlixEvent::WriteGameScore() const {
    // A rebuild writes each game's score once, from the game's last event
    // as it finally stands.
    if (CKorvexStatBatch* batch = CKorvexStatBatch::Active()) {
        if (!batch->Holds(this)) batch->Once(this, [this] { return WriteGameScore(); });
        return 1;
    }
    GIPRec state;
    if (GetRallyWinner().IsValid())
        ComputeGIP(state);
    else
        GetGIPRec(state);
    const unsigned long compId = GKorvexActiveCompClient::GetOpenCompIDValue();
    const int game = GetPeriodNum();
    // Both rows or neither. Scores are whole numbers; nothing is cut to a byte.
    return KorvexWrite([&] {
        CKorvexDatabase& db = *GKorvexSeasonDBClient::GetDatabase();
        WriteTeamScore(db, compId, GActiveTeam::GetHomeTMID(), game, state.m_nHomePoints);
        WriteTeamScore(db, compId, GActiveTeam::GetVisitorTMID(), game, state.m_nVisitorPoints);
        return 1;
    });
}

// ---------------------------------------------------------------- servers

TPlrID CPlixEvent::GetRallyServer() const {
    const CKorvexSegment* first = GetHeadSegment();
    if (!IsRallyEvent() || !first) return TPlrID();
    // A point or a side out given with no serve names the team, not who
    // served.
    const int type = first->GetPlayType();
    if (type == CPlixSegment::kPoint || type == CPlixSegment::kSideOut) return TPlrID();
    return TPlrID(first->GetPlayer(CPlixSegment::kSlotLead));
}

TTmID CPlixEvent::GetServingTeam() const {
    const CKorvexSegment* first = GetHeadSegment();
    if (GetEventType() != eEventRally || !first) return TTmID();
    const int type = first->GetPlayType();
    if (type != CPlixSegment::kPoint && type != CPlixSegment::kSideOut) return Team();
    for (const CPlixEvent* e = PrevEvent(); e; e = e->PrevEvent())
        if (TTmID team = e->GetServeTeamAfter(); team.IsValid()) return team;
    return Team();
}

TTmID CPlixEvent::GetServeTeamAfter() const {
    const CKorvexSegment* last = GetTailSegment();
    if (GetEventType() != eEventRally || !last) return TTmID();
    // A rally still in play: its team serves it.
    if (last->ContinuesRally()) return Team();
    return IsSideOut() ? GActiveTeam::GetCompetitor(Team()) : Team();
}

TPlrID CPlixEvent::GetNextServer() const {
    const CPlixEvent* prev = PrevEvent();
    if (!prev) return TPlrID();
    switch (GetEventType()) {
        case eEventSubs: {
            // The substitutes follow one another in the serving place: a
            // player who came in for the server and went out again in the
            // same break hands the serve on to the one who replaced him.
            TPlrID server = prev->GetNextServer();
            for (const CKorvexSegment* p = GetHeadSegment(); p; p = p->GetNextSegment())
                if (TPlrID(p->GetPlayer(CPlixSegment::kSlotOut)) == server)
                    server = TPlrID(p->GetPlayer(CPlixSegment::kSlotIn));
            return server;
        }
        case eEventRally: {
            if (!GetHeadSegment()) return prev->GetNextServer();
            const TTmID next = GetServeTeamAfter();
            if (next == GetServingTeam()) {
                // The serving team kept the serve: the same player serves
                // again, also after a point or a side out that names nobody.
                const TPlrID server = GetRallyServer();
                if (!server.IsValid()) return prev->GetNextServer();
                // A server no longer on court (his substitution deleted
                // since): the player in the serving place serves.
                CPlixPlrIDArray lineup;
                if (GetLineup(next, lineup) && lineup.IsComplete() && !lineup.Member(server))
                    return lineup.GetAt(lineup.NormalizeRotation());
                return server;
            }
            // The other team won the serve, however the rally was entered:
            // the player after its last server.
            return prev->FindNextServerOfTeam(next, TPlrID());
        }
        default:
            return prev->GetNextServer();
    }
}

TPlrID CPlixEvent::FindNextServerOfTeam(TTmID team, TPlrID hint) const {
    for (const CPlixEvent* e = this; e; e = e->PrevEvent(), hint = TPlrID()) {
        if (e->GetEventType() == eEventRally && e->GetHeadSegment()) {
            if (e->GetServingTeam() != team) continue;
            // The team's latest serve. A point or a side out given with F8 or
            // F7 names no server: the rotation tells who served then.
            if (!hint.IsValid()) hint = e->GetRallyServer();
            return e->GetServerAfter(hint);
        }
        // The team's latest other event (a time-out, card, substitution or
        // lineup) names no server either.
        if (e->Team() == team && !e->IsRallyEvent()) return TPlrID();
    }
    return TPlrID();
}

TPlrID CPlixEvent::GetServerAfter(TPlrID server) const {
    if (!server.IsValid()) return TPlrID();
    const TTmID team = server.GetTeam();
    for (const CPlixEvent* e = this; e; e = e->PrevEvent()) {
        if (team != e->Team()) continue;
        CPlixPlrIDArray lineup;
        bool known = e->GetLineup(team, lineup);
        if (!known && !lineup.IsComplete()) return TPlrID();
        // A server no longer on court (his substitution deleted since) served
        // from the serving place the lineup stands at.
        return lineup.NextPlayer(lineup.Member(server) || !lineup.IsComplete() ? server : TPlrID());
    }
    return TPlrID();
}
