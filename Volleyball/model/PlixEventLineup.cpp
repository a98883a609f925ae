// Who is on court at an event: the latest starting lineup of the team, the
// substitutions since, and the rotation when the team gains the serve.

#include "Korvex/core/pbp/KorvexSegment.h"
#include "Volleyball/model/PlixEvent.h"
#include "Volleyball/model/PlixPlayFacts.h"

bool CPlixEvent::GetLineup(TTmID team, CPlixPlrIDArray& lineup) const {
    if (GetEventType() == eEventEndOfPeriod) {
        lineup.RemoveAll();
        lineup.SetSize(CPlixPlrIDArray::kCourtPlayers);
        return true;
    }
    if (CanAcceptSub()) return IsStartingLineup() ? GetStartingLineup(team, lineup) : ApplySubstitutions(team, lineup);
    const CPlixEvent* prev = PrevEvent();
    if (!prev || !prev->GetLineup(team, lineup)) return false;
    if (team == Team()) {
        TPlrID server = GetRallyServer();
        if (server.IsValid()) lineup.SetRotationTo(server);
    }
    return true;
}

bool CPlixEvent::GetStartingLineup(TTmID team, CPlixPlrIDArray& lineup) const {
    const CPlixEvent* e = this;
    while (!e->IsStartingLineup() || e->Team() != team) {
        e = e->PrevEvent();
        if (!e) {
            lineup.ZeroPlayers();
            return false;
        }
    }
    std::unique_ptr<CPlixPlrIDArray>& cache = e->m_pStartersCache;
    if (cache && cache->IsComplete()) {
        lineup.AssignIds(*cache);
        return true;
    }
    if (!cache) cache = std::make_unique<CPlixPlrIDArray>();
    cache->RemoveAll();
    cache->SetSize(CPlixPlrIDArray::kCourtPlayers);
    for (const CKorvexSegment* p = e->GetHeadSegment(); p; p = p->GetNextSegment()) {
        TPlrID player(p->GetPlayer(PlixPlay::kSlotIn));
        if (player.GetTeam() != team) continue;
        const unsigned long position = p->GetPlayer(PlixPlay::kSlotPosition);  // from 0
        if (position < static_cast<unsigned long>(CPlixPlrIDArray::kCourtPlayers))
            cache->SetAt(static_cast<int>(position), player);
    }
    lineup.AssignIds(*cache);
    return true;
}

bool CPlixEvent::ApplySubstitutions(TTmID team, CPlixPlrIDArray& lineup) const {
    if (const CPlixEvent* prev = PrevEvent()) prev->GetLineup(team, lineup);
    for (const CKorvexSegment* p = GetHeadSegment(); p; p = p->GetNextSegment()) {
        TPlrID in(p->GetPlayer(PlixPlay::kSlotIn));
        if (in.GetTeam() == team) lineup.SubstitutePlayer(in, TPlrID(p->GetPlayer(PlixPlay::kSlotOut)));
    }
    return true;
}

void CPlixEvent::GetLineupForNextRally(TTmID team, CPlixPlrIDArray& lineup) const {
    GetLineup(team, lineup);
    // The latest rally decides who serves next. The team turns when that
    // rally is over and passed the serve to it, however it ended (a kill of
    // the receiving side as much as an error of the serving side). A
    // replayed rally passes nothing: nobody turns.
    const CPlixEvent* rally = this;
    while (rally && !rally->IsRallyEvent()) rally = rally->PrevEvent();
    if (!rally) return;
    const CKorvexSegment* last = rally->GetTailSegment();
    if (!last || last->ContinuesRally() || !rally->IsSideOut() || team == rally->Team()) return;
    // The player after the team's last server moves to the serving position.
    CPlixPlrIDArray order;
    lineup.GetRotationOrder(order);
    order.SetRotationIndex(0);
    lineup.RotateToFront(order.NextPlayer(TPlrID()));
}

void CPlixEvent::ClearStartersCache(bool later) {
    for (CPlixEvent* e = this; e; e = later ? e->NextPlixEvent() : nullptr)
        if (e->m_pStartersCache) e->m_pStartersCache->RemoveAll();
}
