// Entering plays: the event a play belongs in, placing and crediting it,
// the end of a rally, starters and substitutions.

#include "Volleyball/model/PlixPbpMediator.h"

#include <algorithm>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/pbp/KorvexCompetition.h"
#include "Korvex/core/pbp/KorvexPbpEditor.h"
#include "Korvex/core/records/KorvexActiveComp.h"
#include "Volleyball/model/PlixEvent.h"
#include "Volleyball/model/PlixGame.h"
#include "Volleyball/model/PlixPlrIDArray.h"
#include "Volleyball/model/PlixRules.h"
#include "Volleyball/model/PlixSegment.h"

namespace {

TPbpPlayerID TeamPlayerOf(TTmID team) { return team.GetTeamPlayer().GetValue(); }

}  // namespace

CPlixPbpMediator::CPlixPbpMediator() { m_server = TPlrID(0); }

CPlixPbpMediator::~CPlixPbpMediator() = default;

void CPlixPbpMediator::SetStatLists(IKorvexStatisticsList* home, IKorvexStatisticsList* visitor) {
    m_pHomeStats = home;
    m_pVisitorStats = visitor;
}

void CPlixPbpMediator::SetOpenPeriod(int game) {
    CKorvexPlaybyPlayMediator::SetOpenPeriod(game);
    GKorvexActiveCompClient::SetOpenPeriod(game);
}

IPlixPlayEntryPanel* CPlixPbpMediator::PlixPanel() const { return dynamic_cast<IPlixPlayEntryPanel*>(GetDialog()); }

CPlixEvent* CPlixPbpMediator::CurrentPlixEvent() const { return dynamic_cast<CPlixEvent*>(GetCurrentEvent()); }

CKorvexEvent* CPlixPbpMediator::CreateEvent(int kind, TPbpTeamID team) { return new CPlixEvent(kind, TTmID(team)); }

void CPlixPbpMediator::RememberState(CKorvexDatabase& db) {
    CKorvexPlaybyPlayMediator::RememberState(db);
    db.OnRollback([this, server = m_server, gip = m_gip, quickSubs = m_quickSubs,
                   open = GKorvexActiveCompClient::GetOpenPeriod(), followRules = m_followRules] {
        m_followRules = followRules;
        m_server = server;
        m_gip = gip;
        m_quickSubs = quickSubs;
        GKorvexActiveCompClient::SetOpenPeriod(open);
    });
}

// ---------------------------------------------------------------- placing

CKorvexEvent* CPlixPbpMediator::OpenEvent(int kind, TTmID team) {
    if (kind == eEventRally && m_followRules && !SwitchToSavedRules(team)) return nullptr;
    auto* event = new CPlixEvent(kind, team);
    return AddEvent(event) ? event : nullptr;
}

int CPlixPbpMediator::FollowSavedRules(bool& startKept) {
    CKorvexPeriod* game = GetCurrentPeriod();
    const int begun = game ? game->GetPeriodNum() : 0;
    // What the rules said of the game being played until now.
    const int before = begun > 0 ? GPlixRulesClient::GetRules().GetStartInRallyMode(begun) : 0;
    const bool startedInRally = begun > 0 && GPlixRulesClient::IsRallyModeGame(begun) != 0;
    GPlixRulesClient::ReloadRules(begun);
    // The match file does not keep how a game started: opened again, the
    // game being played would be read from its start under the new rules,
    // and the rallies already played scored anew (the next rally wrote that
    // score over the one they were played to). Its start says it outright.
    const bool readOtherwise = begun > 0 && GPlixRulesClient::StartsInRallyOnceOpened(begun) != startedInRally;
    startKept = !readOtherwise || KeepGameStart(*game, startedInRally) != 0;
    // Only rules that change how this game starts switch it: a scoring the
    // scorer chose with Rally Score stays when other rules are saved. A
    // switch still to come from an earlier save stays to come.
    m_followRules = m_followRules || (begun > 0 && GPlixRulesClient::GetRules().GetStartInRallyMode(begun) != before);
    // The line score's game columns are the rules' number of games: best of
    // three shows three at once, not after the next rally.
    if (IKorvexLineScore* lineScore = GetGameScore()) lineScore->UpdateStatsList();
    return begun;
}

int CPlixPbpMediator::KeepGameStart(CKorvexPeriod& game, bool rally) {
    const SPlixGameStart start = PlixGameStartOf(game);
    if (start.switched || !start.firstRally) return 1;
    CKorvexEvent* firstRally = start.firstRally;
    return Write([&] {
        const TTmID team(firstRally->GetTeamid());
        GIPRec state;
        firstRally->GetGIPRec(state);
        auto* event = new CPlixEvent(eEventRallyScoring, team);
        event->PropagateGIP(state);
        if (!CKorvexPlaybyPlayMediator::InsertEvent(event, firstRally)) return 0;
        auto* play = new CPlixSegment(team, CPlixSegment::kRallyScoringSwitch,
                                      rally ? CPlixSegment::kSubRallyScoringOn : CPlixSegment::kSubRallyScoringOff);
        if (!GetEditor()->AddPlayToEvent(play, event, 1)) return 0;
        return event->SetStats(1);
    });
}

int CPlixPbpMediator::SwitchToSavedRules(TTmID team) {
    CKorvexPeriod* game = GetCurrentPeriod();
    if (!game) return 1;
    const bool wanted = GPlixRulesClient::GetRules().GetStartInRallyMode(game->GetPeriodNum()) != 0;
    if ((IsRallyScoring() != 0) == wanted) {
        m_followRules = false;
        return 1;
    }
    // As the scorer's Rally button would: an event of its own, credited.
    std::unique_ptr<CKorvexSegment> change(
        new CPlixSegment(team, CPlixSegment::kRallyScoringSwitch,
                         wanted ? CPlixSegment::kSubRallyScoringOn : CPlixSegment::kSubRallyScoringOff));
    m_followRules = false;
    // Put in on the program's own account: the side entering stays.
    const TPbpTeamID entering = GetActiveTeam();
    if (!EnterNow(change)) return 0;
    SetActiveTeam(entering);
    return 1;
}

// ---------------------------------------------------------------- entering

int CPlixPbpMediator::EnterPlay(CKorvexSegment* play) {
    std::unique_ptr<CKorvexSegment> owned(play);
    if (!play) return 0;
    // The play, its event and what they credit land together or not at all.
    return Write([&] { return EnterNow(owned); });
}

int CPlixPbpMediator::EnterNow(std::unique_ptr<CKorvexSegment>& owned) {
    CKorvexSegment* play = owned.get();
    auto* plixPlay = dynamic_cast<CPlixSegment*>(play);
    if (plixPlay && plixPlay->NeedsEntryPlayer())
        play->SetPlayer(CPlixSegment::kSlotIn, TeamPlayerOf(GActiveTeam::GetActiveTMID()));
    const int type = play->GetPlayType();
    const SPlixPlayFacts& facts = PlixPlayFactsOf(type);
    const EPlixPlacement where = PlixPlacementOf(type, CurrentEventFacts(), InEditMode());
    if (where == EPlixPlacement::kSubOrStarterEvent) return AddSubOrStarter(owned.release());

    bool placed = false;
    if (facts.entry == EPlixEntry::JoinsOpenRally) {
        const int choice = AddPointOrSideOut(play);
        if (choice < 0) return 0;
        placed = choice > 0;
    } else if (where == EPlixPlacement::kNewEvent && !OpenEvent(facts.eventKind, TTmID(play->GetTMID()))) {
        return 0;
    }

    // Placed is checked: a play the editor refuses is never credited.
    if (!placed && !GetEditor()->AddSegment(play, nullptr, nullptr)) return 0;
    owned.release();
    // A point placed after the selected play re-scores its rally and the rest.
    if (placed && !ObjectChanged(play->GetEvent())) return 0;
    SetCurrentSegment(play);
    if (!play->SetStats(1)) return 0;
    if (!placed) UpdateStatLists(play);
    // A card or a switch of the scoring moves no serve: the panel enters
    // for the team with the serve, as the match opened again has it.
    // (Repeating the side change of the rally before, either turned the
    // panel from a side that had just won the serve, and the line score
    // marked the other side as serving.)
    const bool movesNoServe = facts.eventKind == eEventCard || facts.eventKind == eEventRallyScoring;
    if (movesNoServe && GameHasRallyUpTo(GetCurrentEvent()))
        SetActiveTeam(GetServingTeam().GetValue());
    else if (play->TogglesActiveTeam())
        ToggleActiveTeam();
    if (!play->ContinuesRally()) {
        // The rally is over.
        CKorvexEvent* event = GetCurrentEvent();
        if (event && !event->SetStats(1)) return 0;
        if (IKorvexLineScore* lineScore = GetGameScore())
            KorvexAfterCommit([lineScore, team = GetActiveTeam()] {
                lineScore->SetActiveTeam(team);
                lineScore->UpdateStatsList();
            });
        if (!EndRally(event)) return 0;
    }
    if (facts.credit == EPlixPlayCredit::VoidsRally) RefreshReplayEvent(play);
    if (IPlixPlayEntryPanel* panel = PlixPanel())
        KorvexAfterCommit([panel, play] { panel->SwitchStateAfterPlay(play); });
    return 1;
}

int CPlixPbpMediator::AddPointOrSideOut(CKorvexSegment* play) {
    auto* plixPlay = dynamic_cast<CPlixSegment*>(play);
    if (plixPlay && plixPlay->NeedsEntryPlayer())
        play->SetPlayer(CPlixSegment::kSlotSetter, TeamPlayerOf(GActiveTeam::GetActiveTMID()));
    switch (PlixPlacementOf(CPlixSegment::kPoint, CurrentEventFacts(), InEditMode())) {
        case EPlixPlacement::kAfterSelectedPlay: {
            auto* selected = dynamic_cast<CPlixSegment*>(GetEditor()->GetSelectedObject());
            if (!selected) return 0;
            // After a time-out, card, switch of the scoring or substitution
            // shown, the point opens a rally of its own right after it, as
            // it does typed after one: in that event it scored nothing.
            if (auto* shown = dynamic_cast<CPlixEvent*>(selected->GetEvent()); shown && !shown->IsRallyEvent()) {
                const int kind = shown->GetEventType();
                if (kind == eEventTimeOut || kind == eEventCard || kind == eEventRallyScoring || kind == eEventSubs) {
                    const TTmID team(play->GetTMID());
                    GIPRec state;
                    shown->ComputeGIP(state);
                    auto rally = std::make_unique<CPlixEvent>(eEventRally, team);
                    rally->PropagateGIP(state);
                    CPlixEvent* placed = rally.get();
                    if (!CKorvexPlaybyPlayMediator::AddEvent(rally.release(), shown) ||
                        !GetEditor()->AddSegment(play, nullptr, placed))
                        return -1;
                    play->SetPlayer(CPlixSegment::kSlotSetter, TeamPlayerOf(team));
                    return 1;
                }
            }
            if (!GetEditor()->AddSegment(play, selected, nullptr)) return 0;
            play->SetPlayer(CPlixSegment::kSlotSetter, TeamPlayerOf(TTmID(selected->GetEvent()->GetTeamid())));
            return 1;
        }
        case EPlixPlacement::kCurrentEvent:
            return 0;
        default:
            return OpenEvent(eEventRally, TTmID(play->GetTMID())) ? 0 : -1;
    }
}

SPlixCurrentEvent CPlixPbpMediator::CurrentEventFacts() const {
    SPlixCurrentEvent facts;
    if (CKorvexEvent* current = GetCurrentEvent()) {
        facts.exists = true;
        facts.kind = current->GetEventType();
        facts.isRally = current->IsRallyEvent();
        facts.openForPlays = current->IsOpenForPlays();
    }
    return facts;
}

bool CPlixPbpMediator::InEditMode() const {
    IKorvexPlayEntryPanel* panel = GetDialog();
    return panel && panel->InEditMode();
}

int CPlixPbpMediator::EnsureGame() {
    if (GetCurrentPeriod()) return 1;
    if (!AddPeriod(new CPlixGame(1))) return 0;
    SetOpenPeriod(1);
    // Play has begun: the match lists show the match in progress.
    CKorvexDBActiveComp* active = GKorvexActiveCompClient::GetActiveComp();
    if (active && !active->GetComp().IsPlayed() && !GKorvexActiveCompClient::SetStatusAndSaveRecord(eCompInProgress))
        return 0;
    return 1;
}

int CPlixPbpMediator::AddEvent(CKorvexEvent* event) {
    if (event && event->GetEventType() == eEventEndOfComp) return AddMatchEndEvent(event);
    std::unique_ptr<CKorvexEvent> owned(event);
    return Write([&] { return event && EnsureGame() && CKorvexPlaybyPlayMediator::AddEvent(owned.release()); });
}

int CPlixPbpMediator::AddPeriod(CKorvexPeriod* game) {
    std::unique_ptr<CKorvexPeriod> owned(game);
    // A game without its score rows could never be scored: it is credited
    // as it is placed, or not placed at all.
    return Write([&] { return CKorvexPlaybyPlayMediator::AddPeriod(owned.release()) && game->SetStats(1); });
}

// ---------------------------------------------------------------- end of a rally

TPlrID CPlixPbpMediator::ServerOfLineup(const CPlixPlrIDArray& lineup) {
    if (!lineup.IsComplete()) return TPlrID();
    CPlixPlrIDArray copy(lineup);
    return copy.GetAt(copy.NormalizeRotation());
}

TPlrID CPlixPbpMediator::FallbackServer(const CPlixEvent* event) {
    if (!event || event->GetEventType() != eEventRally) return TPlrID();
    // The serving position of the team that serves next, turned when it
    // has just won the serve.
    CPlixPlrIDArray lineup;
    event->GetLineupForNextRally(event->GetServeTeamAfter(), lineup);
    return ServerOfLineup(lineup);
}

namespace {

// A rally whose last play leaves the ball in play.
bool RallyIsOpen(const CKorvexEvent* event) {
    if (!event || event->GetEventType() != eEventRally) return false;
    const CKorvexSegment* last = event->GetTailSegment();
    return last && last->ContinuesRally();
}

}  // namespace

TPlrID CPlixPbpMediator::RotationServer(TTmID team) const {
    const CPlixEvent* event = CurrentPlixEvent();
    if (!event || !team.IsValid()) return TPlrID();
    CPlixPlrIDArray lineup;
    event->GetLineupForNextRally(team, lineup);
    return lineup.GetLineupTeam() == team ? ServerOfLineup(lineup) : TPlrID();
}

TTmID CPlixPbpMediator::GetServingTeam() const {
    const CPlixEvent* event = CurrentPlixEvent();
    if (RallyIsOpen(event)) return TTmID(event->GetTeamid());
    // Between rallies the serve is where the last rally of the game left
    // it; before the first, with the team the scorer chose.
    for (const CKorvexEvent* e = event; e; e = e->GetPrevEvent()) {
        auto* rally = dynamic_cast<const CPlixEvent*>(e);
        if (!rally || rally->GetEventType() != eEventRally || !rally->GetHeadSegment()) continue;
        const TTmID team(rally->GetTeamid());
        return rally->IsSideOut() ? GActiveTeam::GetCompetitor(team) : team;
    }
    return GActiveTeam::GetActiveTMID();
}

TPlrID CPlixPbpMediator::GetServer() const {
    const TTmID team = GetServingTeam();
    if (m_server.IsValid() && (!team.IsValid() || m_server.GetTeam() == team)) return m_server;
    // Nothing names a server of this team yet: the rotation does.
    return RotationServer(team);
}

void CPlixPbpMediator::ShowLineup(TTmID team, const CPlixPlrIDArray& lineup) {
    IKorvexInGameList* list = GetInGameList(team.GetValue());
    if (!list) return;
    CPlixPlrIDArray order;
    lineup.GetRotationOrder(order);
    TPbpPlayerArray players;
    for (int i = 0; i < order.GetSize(); ++i) players.push_back(order.GetAt(i).GetValue());
    // Each quick-substitution button stands for a row: when a rotation
    // moves the players, the labels move with them (they named the
    // substitute of the player who had left the row).
    KorvexAfterCommit([list, players, view = m_pView] {
        list->ShowPlayers(players);
        if (view) view->UpdateQuickSubButtons();
    });
}

int CPlixPbpMediator::EndRally(CKorvexEvent* event) {
    auto* rally = dynamic_cast<CPlixEvent*>(event);
    if (!rally) return 1;
    m_server = rally->GetNextServer();
    // The team that won the serve turns, whichever team the rally was
    // entered for (a point given with F8 to the side that did not serve as
    // much as a side out of the side that did).
    const TTmID next = rally->GetServeTeamAfter();
    if (next == rally->GetServingTeam()) {
        if (!m_server.IsValid()) m_server = FallbackServer(rally);
        return 1;
    }
    CPlixPlrIDArray lineup;
    rally->GetLineupForNextRally(next, lineup);
    // The team's first serve of the game: no earlier rally names its server,
    // so it is the player the rotation has just brought to serve.
    if (!m_server.IsValid()) m_server = ServerOfLineup(lineup);
    const TTmID team = lineup.GetLineupTeam();
    if (m_server.IsValid() && m_server.GetTeam() == team) lineup.SetRotationTo(m_server);
    if (!team.IsValid()) return 1;
    if (!lineup.MarkInGame(rally->GetPeriodNum())) return 0;
    ShowLineup(team, lineup);
    return 1;
}

void CPlixPbpMediator::UpdateStatLists(const IKorvexEditableObject* object) {
    KorvexAfterCommit([home = m_pHomeStats, visitor = m_pVisitorStats, object] {
        if (home) home->UpdateStats(object);
        if (visitor) visitor->UpdateStats(object);
    });
}

void CPlixPbpMediator::UpdateEventPlays(CKorvexEvent* event) {
    if (!event) return;
    std::vector<const IKorvexEditableObject*> plays;
    for (CKorvexSegment* p = event->GetHeadSegment(); p; p = p->GetNextSegment()) plays.push_back(p);
    KorvexAfterCommit([visitor = m_pVisitorStats, home = m_pHomeStats, plays] {
        for (IKorvexStatisticsList* list : {visitor, home})
            if (list)
                for (const IKorvexEditableObject* p : plays) list->UpdateStats(p);
    });
}

int CPlixPbpMediator::RefreshReplayEvent(CKorvexSegment* play) {
    UpdateEventPlays(play->GetEvent());
    return 1;
}

// ---------------------------------------------------------------- starters and substitutions

int CPlixPbpMediator::AddSubOrStarter(CKorvexSegment* play) {
    std::unique_ptr<CKorvexSegment> owned(play);
    if (!play) return 0;
    const bool starter = play->GetSubPlayType() == CPlixSegment::kSubStarter;
    return Write([&] {
        if (!(starter ? AddStarter(owned.release()) : AddSub(owned.release()))) return 0;
        // A starter has been credited by AddStarter.
        if (!starter && !play->SetStats(1)) return 0;
        if (IPlixPbpView* view = m_pView) KorvexAfterCommit([view] { view->UpdateQuickSubButtons(); });
        return 1;
    });
}

int CPlixPbpMediator::AddStarter(CKorvexSegment* play) {
    std::unique_ptr<CKorvexSegment> owned(play);
    if (!play) return 0;
    const TTmID team(play->GetTMID());
    return Write([&] {
        // Rotation place 1 is held as 0, as is a place not given: while that
        // place is open the starter takes it, rather than a row clicked
        // earlier (the scorer typed 1 after clicking, or the previous game's
        // lineup is copied).
        if (!TPlrID(play->GetPlayer(CPlixSegment::kSlotPosition)).IsValid() && !FirstPlaceOpen(team))
            play->SetPlayer(CPlixSegment::kSlotPosition, static_cast<TPbpPlayerID>(GetOpenRotationPosition(team)));
        if (!EnsureGame() || !CKorvexPlaybyPlayMediator::AddStarter(owned.release())) return 0;
        CPlixPlrIDArray lineup;
        if (CPlixEvent* current = CurrentPlixEvent()) current->GetLineup(team, lineup);
        ShowLineup(team, lineup);
        return play->SetStats(1);
    });
}

int CPlixPbpMediator::AddSub(CKorvexSegment* play) {
    std::unique_ptr<CKorvexSegment> owned(play);
    if (!play) return 0;
    const TTmID team(play->GetTMID());
    const TPlrID in(play->GetPlayer(CPlixSegment::kSlotIn)), out(play->GetPlayer(CPlixSegment::kSlotOut));
    return Write([&] {
        if (!EnsureGame() || !CKorvexPlaybyPlayMediator::AddSub(owned.release())) return 0;
        CPlixPlrIDArray lineup;
        if (CPlixEvent* current = CurrentPlixEvent()) current->GetLineupForNextRally(team, lineup);
        ShowLineup(team, lineup);

        PlixNoteSubstitution(m_quickSubs, in, out);

        if (out.IsValid() && out == m_server) {
            m_server = in;
            if (IPlixPlayEntryPanel* panel = PlixPanel())
                KorvexAfterCommit([panel, server = m_server] { panel->SetDefaultServer(server); });
        }
        return 1;
    });
}
