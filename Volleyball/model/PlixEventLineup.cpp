// Who is on court at an event: the latest starting lineup of the team, the
// substitutions since, and the rotation when the team gains the serve.
//
// An event's lineup follows from the lineup at the event before it and the
// event itself, so each event keeps the lineups it was asked for (with the
// event's stamp they hold for, which a change before or at the event
// moves) and works out a missing one from the nearest event before it that
// knows its own: asking every event of a game walks the game once, and a
// play entered at the end has only the last event work its lineups out.

#include "Korvex/core/pbp/KorvexSegment.h"
#include "Korvex/core/pbp/KorvexStatBatch.h"
#include "Volleyball/model/PlixEvent.h"
#include "Volleyball/model/PlixPlayFacts.h"

namespace {

// The team turns one place when the rally passed it the serve, however that
// rally ended (a kill of the receiving side as much as an error of the
// serving side, or a point or side out given with F8 or F7 for either side).
// A replayed rally passes nothing: nobody turns.
void TurnIfServeGained(const CPlixEvent* rally, TTmID team, CPlixPlrIDArray& lineup) {
    if (!rally) return;
    const CKorvexSegment* last = rally->GetTailSegment();
    if (!last || last->ContinuesRally() || rally->GetServeTeamAfter() != team || rally->GetServingTeam() == team)
        return;
    // The player after the team's last server moves to the serving position.
    CPlixPlrIDArray order;
    lineup.GetRotationOrder(order);
    order.SetRotationIndex(0);
    lineup.RotateToFront(order.NextPlayer(TPlrID()));
}

// Whether a substitution can be made on the lineup: the player going out is
// on court and the player coming in is not. One typed is refused otherwise;
// one left so by an earlier play deleted since changes nothing (bringing a
// player on court in again would put him in two places).
bool CanSubstitute(const CKorvexSegment& sub, const CPlixPlrIDArray& lineup) {
    return lineup.Member(TPlrID(sub.GetPlayer(PlixPlay::kSlotOut))) &&
           !lineup.Member(TPlrID(sub.GetPlayer(PlixPlay::kSlotIn)));
}

// The event's substitutions of the team, made on the lineup before it (those
// before `stop` alone, when one is given).
void Substitute(const CKorvexEvent& event, TTmID team, CPlixPlrIDArray& lineup, const CKorvexSegment* stop = nullptr) {
    for (const CKorvexSegment* p = event.GetHeadSegment(); p && p != stop; p = p->GetNextSegment()) {
        TPlrID in(p->GetPlayer(PlixPlay::kSlotIn));
        if (in.GetTeam() == team && CanSubstitute(*p, lineup))
            lineup.SubstitutePlayer(in, TPlrID(p->GetPlayer(PlixPlay::kSlotOut)));
    }
}

}  // namespace

const CPlixEvent::SLineupAt* CPlixEvent::KeptLineup(TTmID team, uint64_t stamp) const {
    if (!m_lineups) return nullptr;
    for (int i = 0; i < 2; ++i)
        if (m_lineups[i].stamp == stamp && m_lineups[i].team == team.GetValue()) return &m_lineups[i];
    return nullptr;
}

const CPlixEvent::SLineupAt& CPlixEvent::LineupAt(TTmID team) const {
    if (const SLineupAt* kept = KeptLineup(team, GetStampAt())) return *kept;
    // Back to the game's first event, or to one that knows its lineup.
    const CPlixEvent* e = this;
    const SLineupAt* before = nullptr;
    for (const CPlixEvent* prev = e->PrevEvent(); prev; prev = e->PrevEvent()) {
        if ((before = prev->KeptLineup(team, prev->GetStampAt()))) break;
        e = prev;
    }
    // Then forward, each event working out its own from the one before.
    for (;;) {
        const uint64_t stamp = e->GetStampAt();
        if (!e->m_lineups) e->m_lineups = std::make_unique<SLineupAt[]>(2);
        SLineupAt* slot = &e->m_lineups[0];
        if (slot->team != team.GetValue() && (e->m_lineups[1].team == team.GetValue() || slot->stamp == stamp))
            slot = &e->m_lineups[1];
        e->WorkOutLineup(team, before, *slot);
        slot->complete = slot->lineup.IsComplete();
        slot->team = team.GetValue();
        slot->stamp = stamp;
        e->NoteKeptAt();
        if (e == this) return *slot;
        before = slot;
        e = static_cast<const CPlixEvent*>(e->GetNext());
    }
}

void CPlixEvent::WorkOutLineup(TTmID team, const SLineupAt* before, SLineupAt& out) const {
    out.starters = IsStartingLineup() && Team() == team ? this : before ? before->starters : nullptr;
    if (GetEventType() == eEventEndOfPeriod) {
        // Nobody is on court after the end of a game.
        out.lineup = CPlixPlrIDArray();
        out.known = true;
        return;
    }
    if (IsStartingLineup()) {
        // The team's latest starting lineup, whichever team's this one is.
        out.known = out.starters != nullptr;
        if (out.known)
            StartersOf(out.starters, team, out.lineup);
        else
            out.lineup = CPlixPlrIDArray();
        return;
    }
    if (CanAcceptSub()) {
        out.lineup = before ? before->lineup : CPlixPlrIDArray();
        Substitute(*this, team, out.lineup);
        out.known = true;
        return;
    }
    // Anything else has the lineup before it, on its server when this is a
    // rally of the team.
    out.lineup = before ? before->lineup : CPlixPlrIDArray();
    out.known = before && before->known;
    if (out.known && GetHeadSegment() && team == GetServingTeam()) {
        TPlrID server = GetRallyServer();
        if (server.IsValid() && (out.lineup.Member(server) || !out.lineup.IsComplete())) {
            out.lineup.SetRotationTo(server);
        } else if (const CPlixEvent* prev = PrevEvent()) {
            // A rally that names no server (a point or side out given with
            // F8 or F7), or one whose server is not on court (his
            // substitution deleted since): the team serving it stands as the
            // rally before left it, the player in the serving place serving.
            TurnIfServeGained(prev->LatestRally(), team, out.lineup);
        }
    }
}

void CPlixEvent::StartersOf(const CPlixEvent* starters, TTmID team, CPlixPlrIDArray& lineup) {
    std::unique_ptr<CPlixPlrIDArray>& cache = starters->m_pStartersCache;
    if (!cache || !cache->IsComplete()) {
        if (!cache) cache = std::make_unique<CPlixPlrIDArray>();
        cache->RemoveAll();
        cache->SetSize(CPlixPlrIDArray::kCourtPlayers);
        for (const CKorvexSegment* p = starters->GetHeadSegment(); p; p = p->GetNextSegment()) {
            TPlrID player(p->GetPlayer(PlixPlay::kSlotIn));
            if (player.GetTeam() != team) continue;
            const unsigned long position = p->GetPlayer(PlixPlay::kSlotPosition);  // from 0
            if (position < static_cast<unsigned long>(CPlixPlrIDArray::kCourtPlayers))
                cache->SetAt(static_cast<int>(position), player);
        }
    }
    lineup.AssignIds(*cache);
    lineup.SetRotationIndex(0);
}

bool CPlixEvent::GetLineup(TTmID team, CPlixPlrIDArray& lineup) const {
    const SLineupAt& at = LineupAt(team);
    lineup = at.lineup;
    return at.known;
}

bool CPlixEvent::GetStartingLineup(TTmID team, CPlixPlrIDArray& lineup) const {
    const CPlixEvent* starters = LineupAt(team).starters;
    if (!starters) {
        lineup = CPlixPlrIDArray();
        return false;
    }
    StartersOf(starters, team, lineup);
    return true;
}

bool CPlixEvent::ApplySubstitutions(TTmID team, CPlixPlrIDArray& lineup) const {
    lineup = LineupBefore(team, nullptr);
    return true;
}

CPlixPlrIDArray CPlixEvent::LineupBefore(TTmID team, const CKorvexSegment* at) const {
    const CPlixEvent* prev = PrevEvent();
    CPlixPlrIDArray lineup = prev ? prev->LineupAt(team).lineup : CPlixPlrIDArray();
    Substitute(*this, team, lineup, at);
    return lineup;
}

bool CPlixEvent::AcceptsSubstitutionAt(const CKorvexSegment& sub, const CKorvexSegment* at) const {
    return SubstitutionFits(sub, LineupBefore(TTmID(sub.GetTMID()), at));
}

bool CPlixEvent::SubstitutionTakesPlace(const CKorvexSegment& sub) const {
    const TTmID team = CKorvexStatBatch::TeamOfActive(TPlrID(sub.GetPlayer(PlixPlay::kSlotIn)));
    // The event's first play is held against the lineup kept at the event
    // before it, read in place; a later one against that lineup with the
    // substitutions before it made.
    if (&sub == GetHeadSegment()) {
        const CPlixEvent* prev = PrevEvent();
        if (!prev) return true;
        const SLineupAt& before = prev->LineupAt(team);
        return !before.complete || CanSubstitute(sub, before.lineup);
    }
    const CPlixPlrIDArray lineup = LineupBefore(team, &sub);
    // Without a whole lineup there is nothing to hold it against.
    return !lineup.IsComplete() || CanSubstitute(sub, lineup);
}

bool CPlixEvent::AcceptsStarterAt(const CKorvexSegment& starter, const CKorvexSegment* at) const {
    const TTmID team(starter.GetTMID());
    CPlixPlrIDArray lineup;
    for (const CKorvexSegment* p = GetHeadSegment(); p; p = p->GetNextSegment()) {
        const TPlrID player(p->GetPlayer(PlixPlay::kSlotIn));
        const unsigned long position = p->GetPlayer(PlixPlay::kSlotPosition);  // from 0
        if (p != at && player.GetTeam() == team &&
            position < static_cast<unsigned long>(CPlixPlrIDArray::kCourtPlayers))
            lineup.SetAt(static_cast<int>(position), player);
    }
    return PlaceStarter(starter, lineup) >= 0;
}

const CPlixEvent* CPlixEvent::LatestRally() const {
    const CPlixEvent* rally = this;
    while (rally && !rally->IsRallyEvent()) rally = rally->PrevEvent();
    return rally;
}

void CPlixEvent::GetLineupForNextRally(TTmID team, CPlixPlrIDArray& lineup) const {
    GetLineup(team, lineup);
    // The latest rally decides who serves next.
    TurnIfServeGained(LatestRally(), team, lineup);
}

void CPlixEvent::ClearStartersCache(bool later) {
    for (CPlixEvent* e = this; e; e = later ? e->NextPlixEvent() : nullptr)
        if (e->m_pStartersCache) e->m_pStartersCache->RemoveAll();
    // The lineups worked out from the starters, here and after, are read
    // afresh too.
    NoteChangeAt();
}
