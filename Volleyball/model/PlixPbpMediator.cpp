// Entering plays: the event a play belongs in, placing and crediting it,
// the end of a rally, starters and substitutions.

#include "Volleyball/model/PlixPbpMediator.h"

#include <optional>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/pbp/KorvexCompetition.h"
#include "Korvex/core/pbp/KorvexPbpEditor.h"
#include "Korvex/core/records/KorvexActiveComp.h"
#include "Volleyball/model/PlixEvent.h"
#include "Volleyball/model/PlixGame.h"
#include "Volleyball/model/PlixPlrIDArray.h"
#include "Volleyball/model/PlixSegment.h"

namespace {

constexpr int kSlotSetter = 0;
constexpr int kSlotIn = 1;   // the player coming in or starting; the server
constexpr int kSlotOut = 2;  // the player going out; a starter's position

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

// ---------------------------------------------------------------- placing

void CPlixPbpMediator::Unplace(IKorvexEditableObject* object) {
    IZorLibEditableObject* parent = object ? object->GetParent() : nullptr;
    if (!parent) return;
    IKorvexPbpEditor* editor = GetEditor();
    if (IKorvexEditableObject* selected = editor->GetSelectedObject(); selected && object->Contains(selected))
        editor->SelectObject(nullptr);
    bool cleared = ForgetPointersInto(object);
    parent->RemoveObject(object);
    if (auto* event = dynamic_cast<CPlixEvent*>(parent)) event->ClearStartersCache(false);
    if (cleared) ResetPointers();
    UpdateEditor();
}

void CPlixPbpMediator::UndoEntry(CKorvexSegment* play, CKorvexEvent* openedEvent, bool openedGame) {
    IKorvexPbpEditor* editor = GetEditor();
    CKorvexEvent* event = play->GetEvent();
    if (event) {
        Unplace(play);
        // The event the play was put in may sit in the middle of the game.
        if (CKorvexPeriod* game = event->GetPeriod()) game->RecomputeGIP();
        // An event made for this play goes with it; one the caller placed
        // (an end of game or match) stays the caller's.
        if (!event->HasChildren() && (event == openedEvent || event->CanAcceptSub())) editor->DeleteEvent(event, 0);
    }
    if (openedEvent && openedEvent != event && openedEvent->GetParent() && !openedEvent->HasChildren())
        editor->DeleteEvent(openedEvent, 0);
    if (openedGame && GetDocument()) {
        CKorvexPeriod* game = GetDocument()->GetCompetition()->GetHeadPeriod();
        if (game && !game->HasChildren()) editor->DeletePeriod(game, 0);
    }
}

CKorvexEvent* CPlixPbpMediator::OpenEvent(int kind, TTmID team) {
    auto* event = new CPlixEvent(kind, team);
    if (!AddEvent(event)) {
        delete event;
        return nullptr;
    }
    m_pOpenedForEntry = event;
    return event;
}

// ---------------------------------------------------------------- entering

int CPlixPbpMediator::EnterPlay(CKorvexSegment* play) {
    if (!play) return 0;
    const bool hadGame = GetDocument() && GetDocument()->GetCompetition()->GetHeadPeriod();
    m_pOpenedForEntry = nullptr;
    // The play, its event and what they credit land together or not at all.
    int entered = 0;
    try {
        std::optional<CKorvexTransaction> tx;
        if (CKorvexDatabase* db = GKorvexSeasonDBClient::GetDatabase()) tx.emplace(*db);
        entered = EnterPlayInTransaction(play);
        if (entered && tx) tx->Commit();
    } catch (const std::exception& e) {
        GKorvexSeasonDBClient::ReportError(e);
        entered = 0;
    }
    CKorvexEvent* opened = m_pOpenedForEntry;
    m_pOpenedForEntry = nullptr;
    if (entered) return 1;

    const bool openedGame = !hadGame && GetDocument() && GetDocument()->GetCompetition()->GetHeadPeriod();
    UndoEntry(play, opened, openedGame);
    delete play;
    RestoreState();
    return 0;
}

int CPlixPbpMediator::EnterPlayInTransaction(CKorvexSegment* play) {
    auto* plixPlay = dynamic_cast<CPlixSegment*>(play);
    if (plixPlay && plixPlay->NeedsEntryPlayer()) play->SetPlayer(kSlotIn, TeamPlayerOf(GActiveTeam::GetActiveTMID()));
    const int type = play->GetPlayType();
    if (type == CPlixSegment::kSubOrStarter) return AddSubOrStarter(play);

    const TTmID team(play->GetTMID());
    CKorvexEvent* current = GetCurrentEvent();
    int placed = 0;
    switch (type) {
        case CPlixSegment::kPoint:
        case CPlixSegment::kSideOut:
            placed = AddPointOrSideOut(play);
            break;
        case CPlixSegment::kServe:
        case CPlixSegment::kServiceAce:
        case CPlixSegment::kServiceError:
            if (!OpenEvent(eEventRally, team)) return 0;
            break;
        case CPlixSegment::kHomeTimeOut:
        case CPlixSegment::kVisitorTimeOut:
            if (!OpenEvent(eEventTimeOut, team)) return 0;
            break;
        case CPlixSegment::kRallyScoringSwitch:
            if (!OpenEvent(eEventRallyScoring, team)) return 0;
            break;
        case CPlixSegment::kYellowCard:
        case CPlixSegment::kRedCard:
            if ((!current || current->GetEventType() != eEventCard) && !OpenEvent(eEventCard, team)) return 0;
            break;
        case CPlixSegment::kEndOfGame:
        case CPlixSegment::kEndOfMatch:
            break;  // they join the event made for them
        default:
            // The play joins the current rally; with none to join (before the
            // first event, after a lineup, time-out, card, switch, substitution
            // or the end of a game) it opens one, where it counts as a rally play.
            if ((!current || !current->IsRallyEvent()) && !OpenEvent(eEventRally, team)) return 0;
            break;
    }

    // Placed is checked: a play the editor refuses is never credited.
    if (!placed && !GetEditor()->AddSegment(play, nullptr, nullptr)) return 0;
    SetCurrentSegment(play);
    if (!play->SetStats(1)) return 0;
    if (!placed) {
        if (m_pHomeStats) m_pHomeStats->UpdateStats(play);
        if (m_pVisitorStats) m_pVisitorStats->UpdateStats(play);
    }
    if (play->TogglesActiveTeam()) ToggleActiveTeam();
    if (!play->ContinuesRally()) {
        // The rally is over.
        if (CKorvexEvent* event = GetCurrentEvent()) event->SetStats(1);
        if (IKorvexLineScore* lineScore = GetGameScore()) {
            lineScore->SetActiveTeam(GetActiveTeam());
            lineScore->UpdateStatsList();
        }
        EndRally(GetCurrentEvent());
    }
    if (type == CPlixSegment::kReplay) RefreshReplayEvent(play);
    if (IPlixPlayEntryPanel* panel = PlixPanel()) panel->SwitchStateAfterPlay(play);
    return 1;
}

int CPlixPbpMediator::AddPointOrSideOut(CKorvexSegment* play) {
    auto* plixPlay = dynamic_cast<CPlixSegment*>(play);
    if (plixPlay && plixPlay->NeedsEntryPlayer())
        play->SetPlayer(kSlotSetter, TeamPlayerOf(GActiveTeam::GetActiveTMID()));
    IKorvexPlayEntryPanel* panel = GetDialog();
    if (panel && panel->InEditMode()) {
        auto* selected = dynamic_cast<CPlixSegment*>(GetEditor()->GetSelectedObject());
        if (!selected || !CKorvexPlaybyPlayMediator::AddSegment(play, selected)) return 0;
        CKorvexEvent* event = selected->GetEvent();
        play->SetPlayer(kSlotSetter, TeamPlayerOf(TTmID(event->GetTeamid())));
        ObjectChanged(event);
        return 1;
    }
    // A point or side out only scores in a rally: it joins the current
    // event while that is a rally still open for plays, and otherwise opens
    // a rally of its own (never joining a time-out, card, switch,
    // substitution or lineup event, where it would count for nothing).
    CKorvexEvent* current = GetCurrentEvent();
    if (current && current->IsRallyEvent() && current->IsOpenForPlays()) return 0;
    OpenEvent(eEventRally, TTmID(play->GetTMID()));
    return 0;
}

int CPlixPbpMediator::EnsureGame() {
    if (GetCurrentPeriod()) return 1;
    auto* game = new CPlixGame(1);
    if (!AddPeriod(game)) {
        delete game;
        return 0;
    }
    SetOpenPeriod(1);
    return 1;
}

int CPlixPbpMediator::AddEvent(CKorvexEvent* event) {
    if (!event || !EnsureGame()) return 0;
    if (event->GetEventType() == eEventEndOfComp) return AddMatchEndEvent(event);
    return CKorvexPlaybyPlayMediator::AddEvent(event);
}

int CPlixPbpMediator::AddPeriod(CKorvexPeriod* game) {
    if (!CKorvexPlaybyPlayMediator::AddPeriod(game)) return 0;
    if (game->SetStats(1)) return 1;
    // A game without its score rows could never be scored: it goes again.
    Unplace(game);
    return 0;
}

// ---------------------------------------------------------------- end of a rally

TPlrID CPlixPbpMediator::ServerOfLineup(const CPlixPlrIDArray& lineup) {
    if (!lineup.IsComplete()) return TPlrID();
    CPlixPlrIDArray copy(lineup);
    return copy.GetAt(copy.NormalizeRotation());
}

TPlrID CPlixPbpMediator::FallbackServer(const CPlixEvent* event, bool sideOut) {
    if (!event || event->GetEventType() != eEventRally) return TPlrID();
    TTmID team(event->GetTeamid());
    CPlixPlrIDArray lineup;
    if (sideOut)
        event->GetLineupForNextRally(GActiveTeam::GetCompetitor(team), lineup);
    else
        event->GetLineup(team, lineup);
    return ServerOfLineup(lineup);
}

void CPlixPbpMediator::ShowLineup(TTmID team, const CPlixPlrIDArray& lineup) {
    IKorvexInGameList* list = GetInGameList(team.GetValue());
    if (!list) return;
    CPlixPlrIDArray order;
    lineup.GetRotationOrder(order);
    TPbpPlayerArray players;
    for (int i = 0; i < order.GetSize(); ++i) players.push_back(order.GetAt(i).GetValue());
    list->ShowPlayers(players);
}

void CPlixPbpMediator::EndRally(CKorvexEvent* event) {
    auto* rally = dynamic_cast<CPlixEvent*>(event);
    if (!rally) return;
    m_server = rally->GetNextServer();
    if (!rally->IsSideOut()) {
        if (!m_server.IsValid()) m_server = FallbackServer(rally, false);
        return;
    }
    CPlixPlrIDArray lineup;
    rally->GetLineupForNextRally(GActiveTeam::GetCompetitor(TTmID(rally->GetTeamid())), lineup);
    // The team's first serve of the game: no earlier rally names its server,
    // so it is the player the rotation has just brought to serve.
    if (!m_server.IsValid()) m_server = ServerOfLineup(lineup);
    const TTmID team = lineup.GetLineupTeam();
    if (m_server.IsValid() && m_server.GetTeam() == team) lineup.SetRotationTo(m_server);
    if (!team.IsValid()) return;
    lineup.MarkInGame(rally->GetPeriodNum());
    ShowLineup(team, lineup);
}

void CPlixPbpMediator::UpdateEventPlays(CKorvexEvent* event) {
    if (!event) return;
    for (IKorvexStatisticsList* list : {m_pVisitorStats, m_pHomeStats}) {
        if (!list) continue;
        for (CKorvexSegment* p = event->GetHeadSegment(); p; p = p->GetNextSegment()) list->UpdateStats(p);
    }
}

int CPlixPbpMediator::RefreshReplayEvent(CKorvexSegment* play) {
    UpdateEventPlays(play->GetEvent());
    return 1;
}

// ---------------------------------------------------------------- starters and substitutions

int CPlixPbpMediator::AddSubOrStarter(CKorvexSegment* play) {
    const bool starter = play->GetSubPlayType() == CPlixSegment::kSubStarter;
    if (!(starter ? AddStarter(play) : AddSub(play))) {
        RestoreState();
        return 0;
    }
    // A starter has been credited by AddStarter.
    if (!starter && !play->SetStats(1)) {
        TakeBackSubOrStarter(play);
        RestoreState();
        return 0;
    }
    if (m_pView) m_pView->UpdateQuickSubButtons();
    return 1;
}

void CPlixPbpMediator::TakeBackSubOrStarter(CKorvexSegment* play) {
    CKorvexEvent* event = play->GetEvent();
    Unplace(play);
    if (event && !event->HasChildren()) GetEditor()->DeleteEvent(event, 0);
}

int CPlixPbpMediator::AddStarter(CKorvexSegment* play) {
    if (!play) return 0;
    const TTmID team(play->GetTMID());
    if (!TPlrID(play->GetPlayer(kSlotOut)).IsValid())
        play->SetPlayer(kSlotOut, static_cast<TPbpPlayerID>(GetOpenRotationPosition(team)));
    if (!EnsureGame() || !CKorvexPlaybyPlayMediator::AddStarter(play)) return 0;
    CPlixPlrIDArray lineup;
    if (CPlixEvent* current = CurrentPlixEvent()) current->GetLineup(team, lineup);
    ShowLineup(team, lineup);
    if (!play->SetStats(1)) {
        TakeBackSubOrStarter(play);
        return 0;
    }
    return 1;
}

int CPlixPbpMediator::AddSub(CKorvexSegment* play) {
    if (!play || !EnsureGame() || !CKorvexPlaybyPlayMediator::AddSub(play)) return 0;
    const TTmID team(play->GetTMID());
    const TPlrID in(play->GetPlayer(kSlotIn)), out(play->GetPlayer(kSlotOut));
    CPlixPlrIDArray lineup;
    if (CPlixEvent* current = CurrentPlixEvent()) current->GetLineupForNextRally(team, lineup);
    ShowLineup(team, lineup);

    // After a substitution the incoming player's quick button offers the
    // player who went out.
    m_quickSubs[out.GetValue()] = in.GetValue();
    bool offered = m_quickSubs.count(in.GetValue()) == 0;
    for (const auto& [key, value] : m_quickSubs)
        if (key != out.GetValue() && value == in.GetValue()) offered = true;
    if (offered) m_quickSubs[in.GetValue()] = out.GetValue();

    if (out.IsValid() && out == m_server) {
        m_server = in;
        if (IPlixPlayEntryPanel* panel = PlixPanel()) panel->SetDefaultServer(m_server);
    }
    return 1;
}
