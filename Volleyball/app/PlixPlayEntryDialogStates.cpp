// The play-entry panel's states: what each entry state starts with, which
// state follows a play or shows one, and the fields' players as the state
// and the active team change.

#include <QString>

#include "Korvex/core/records/KorvexActiveComp.h"
#include "Volleyball/app/PlixPlayEntryDialog.h"
#include "Volleyball/model/PlixEvent.h"
#include "Volleyball/model/PlixPbpMediator.h"
#include "Volleyball/model/PlixPlayFacts.h"
#include "Volleyball/model/PlixSegment.h"

using namespace PlixPlay;

namespace {

// Null gives false; otherwise true only for the first segment of its event.
bool FirstOfEvent(const CKorvexSegment* play) { return play && !play->GetPrevSegment(); }

}  // namespace

bool CPlixPlayEntryDialog::IsSideState(int state) {
    return state == ePlixEntrySubs || state == ePlixEntryTimeOut || state == ePlixEntryCard;
}

QString CPlixPlayEntryDialog::Jersey(TPlrID player) { return QString::fromStdString(player.GetTrimmedJerseyNumber()); }

bool CPlixPlayEntryDialog::OnRoster(TPlrID player, TTmID team) {
    if (!player.IsValid()) return false;
    // Searches the team by the player's current number. It is true only if that exact player comes
    // back, so a player who left the team or changed number fails, and an invalid ID fails at
    // once.
    for (TPlrID p : CKorvexPlayEntryPlayer::FindByNumber(team, Jersey(player)))
        if (p == player) return true;
    return false;
}

// ---------------------------------------------------------------- states

int CPlixPlayEntryDialog::SwitchState(int type, int sub) { return CKorvexPlayEntryDialog::SwitchState(type, sub); }

int CPlixPlayEntryDialog::SwitchState(int state) {
    // Entry is switched on before any state, including Closed, which switches it off again below.
    if (!IsPlayEntryEnabled()) EnablePlayEntry(1);
    if (!GetEditMode()) {
        const int before = m_entryState;
        // m_returnState is set only when stepping from a normal state into a side state. Rally
        // returns to Rally, and every other state returns to Serve. Going Rally to Subs to Card
        // keeps Rally. In edit mode both members stay untouched.
        if (IsSideState(state) && !IsSideState(before))
            m_returnState = before == ePlixEntryRally ? ePlixEntryRally : ePlixEntryServe;
        m_entryState = state;
    }
    CPlixPbpMediator* mediator = PlixMediator();
    m_timeOutBy.setVisible(state == ePlixEntryTimeOut);
    m_toggleRallyScore.setVisible(state == ePlixEntryRallyScore);
    // The rally-scoring note shows only outside find mode and only when the mediator reports rally
    // scoring.
    m_rallyMode.setVisible(mediator && mediator->IsRallyScoring() && !GetFindMode());
    // Players are cleared before the base rebuilds the controls for the new state.
    ClearPlayers();
    CKorvexPlayEntryDialog::SwitchState(state);
    switch (state) {
        case ePlixEntryServe: {
            // This two-int call picks the base's play type and subtype; it does not re-enter this
            // state switch.
            SwitchState(kServe, kSubServeReceived);
            m_offensive.SetItemFocus();
            OfferServer();
            break;
        }
        case ePlixEntryRally: {
            SwitchState(kAttack, kSubAttackDug);
            m_assist.SetItemFocus();
            // The assist field is offered its team's quick setter (slot 0), selected so it can be
            // typed over.
            const TPlrID setter = QuickPlayerOf(m_assist.GetTeamID(), 0);
            if (setter.IsValid() && mediator) {
                mediator->ShowPlayer(setter);
                m_assist.selectAll();
            }
            // m_startWithAttacker decides whether the scorer starts on the attacker or the setter.
            if (m_startWithAttacker)
                m_offensive.SetItemFocus();
            else
                m_assist.SetItemFocus();
            break;
        }
        case ePlixEntrySubs: {
            const bool starters = !mediator || mediator->LineupsEmpty() || !mediator->LineupsComplete();
            // While lineups are empty or incomplete, or there is no mediator, subs are entered as
            // starters.
            SwitchState(kSubOrStarter, starters ? kSubStarter : kSubSubstitution);
            m_offensive.SetItemFocus();
            break;
        }
        case ePlixEntryCard:
            SwitchState(kYellowCard, kSubCardPlayer);
            m_offensive.SetItemFocus();
            break;
        case ePlixEntryTimeOut:
            SwitchState(kHomeTimeOut, kSubNoDetail);
            break;
        case ePlixEntryRallyScore:
            SwitchState(kRallyScoringSwitch,
                        mediator && mediator->IsRallyScoring() ? kSubRallyScoringOff : kSubRallyScoringOn);
            break;
        default:
            // The match is over: nothing can be entered.
            SwitchState(kServe, kSubServeReceived);
            EnablePlayEntry(0);
            // Every button is disabled and unchecked, and Enter stays visible but disabled, so
            // nothing can be picked until another state enables entry.
            for (CKorvexPlayEntryButton* b : GetButtonList()) {
                b->EnableItem(0);
                b->setChecked(false);
            }
            GetEnterButton()->setEnabled(false);
            GetEnterButton()->show();
            SetPlayType(0, 0);
            SetFocus();
            break;
    }
    // Always reports success.
    return 1;
}

void CPlixPlayEntryDialog::SwitchStateAfterPlay(CKorvexSegment* play) {
    if (!play) {
        // With no play, entry restarts at the serve unless a find is under way.
        if (!GetFindMode()) SwitchState(ePlixEntryServe);
        return;
    }
    CPlixPbpMediator* mediator = PlixMediator();
    switch (play->GetPlayType()) {
        case kServe:
        case kAttack:
        case kFreeBall:
            // A serve, attack or free ball keeps the rally going, so the next entry is a rally
            // play.
            SwitchState(ePlixEntryRally);
            break;
        case kYellowCard:
        case kRedCard:
            // After a card the panel stays in the card state for a further card.
            SwitchState(ePlixEntryCard);
            break;
        case kSubOrStarter: {
            const bool lineupsOpen = !mediator || mediator->LineupsEmpty() || !mediator->LineupsComplete();
            const bool moreSubs =
                play->GetSubPlayType() == kSubSubstitution && mediator && mediator->CurrentEventHasSubs();
            // Subs stay open while starters are still needed, or after a substitution when the
            // event already holds subs; otherwise play resumes at the serve. A starter entered
            // once lineups are complete goes to Serve.
            SwitchState(lineupsOpen || moreSubs ? ePlixEntrySubs : ePlixEntryServe);
            break;
        }
        case kEndOfMatch:
            SwitchState(ePlixEntryClosed);
            break;
        case kDummyPlay:
        // A dummy or unset play leaves the state as it is.
        case kUnset:
            break;
        default:  // every play that ends the rally, time-outs and the switch
            SwitchState(ePlixEntryServe);
            break;
    }
}

void CPlixPlayEntryDialog::SwitchStateForPlay(CKorvexSegment* play) {
    if (!play) return;
    switch (play->GetPlayType()) {
        case kServe:
        case kServiceAce:
        case kServiceError:
            // Each play is shown in the state whose buttons can express it.
            SwitchState(ePlixEntryServe);
            break;
        case kPoint:
        case kSideOut:
        case kReplay:
            // A point, side-out or replay opening an event is shown in the serve state; later in
            // an event the state is left as it is.
            if (FirstOfEvent(play)) SwitchState(ePlixEntryServe);
            break;
        case kHomeTimeOut:
        case kVisitorTimeOut:
            // Shown with the Home and Visitor buttons, so that a time-out
            // given to the wrong side can be given to the other (T or a
            // click): the serve state offers neither.
            SwitchState(ePlixEntryTimeOut);
            break;
        case kYellowCard:
        case kRedCard:
            SwitchState(ePlixEntryCard);
            break;
        case kSubOrStarter:
            SwitchState(ePlixEntrySubs);
            break;
        case kRallyScoringSwitch:
            SwitchState(ePlixEntryRallyScore);
            break;
        default:
            // Any other play is a rally play.
            SwitchState(ePlixEntryRally);
            break;
    }
}

int CPlixPlayEntryDialog::ShowSegment(CKorvexSegment* play) {
    // The base shows the play first; the state is then corrected below.
    const int shown = CKorvexPlayEntryDialog::ShowSegment(play);
    if (!play) return shown;
    const int type = play->GetPlayType();
    if (type == kDummyPlay) {
        // A dummy play is shown as an empty rally entry if it follows another play, or as an empty
        // serve entry if it opens the event.
        SwitchState(play->GetPrevSegment() ? ePlixEntryRally : ePlixEntryServe);
        for (CKorvexPlayEntryPlayer* f : GetPlayerFields()) f->EmptyItem();
    }
    if ((type == kPoint || type == kSideOut) && FirstOfEvent(play)) {
        ClearPlayers();
        // A point or side-out that opens an event is shown with a bare serve type, and that result
        // is returned instead of the base's.
        return CKorvexPlayEntryDialog::SwitchState(kServe, kSubServeReceived);
    }
    if (GetEditMode()) {
        auto* event = dynamic_cast<CPlixEvent*>(play->GetEvent());
        // While editing, the rally-scoring note follows the shown play's own event.
        m_rallyMode.setVisible(event && event->IsRallyScoring());
    }
    return shown;
}

void CPlixPlayEntryDialog::StartFindPlay(int flag) {
    SetFindKind(2);
    // The state is switched before find mode is set, so the rally-scoring note is hidden
    // explicitly afterwards.
    SwitchState(ePlixEntryRally);
    SetFindMode(flag);
    m_rallyMode.hide();
}

void CPlixPlayEntryDialog::StartFindServe(int flag) {
    SetFindKind(1);
    SwitchState(ePlixEntryServe);
    SetFindMode(flag);
}

void CPlixPlayEntryDialog::SetDefaultServer(const TPlrID& server) {
    // Only the serve state shows a server, and only a valid one.
    if (GetEntryState() != ePlixEntryServe || !server.IsValid()) return;
    m_offensive.ShowPlayer(server, 1);
    m_offensive.selectAll();
}

void CPlixPlayEntryDialog::ShowPlayer(const TPlrID& player) {
    auto* field = dynamic_cast<CKorvexPlayEntryPlayer*>(GetCurrentField());
    // A player who left the field's team stays out of it.
    if (field && OnRoster(player, field->GetTeamID())) field->ShowPlayer(player, 1);
}

TPlrID CPlixPlayEntryDialog::QuickPlayerOf(TTmID team, int number) const {
    // Any team other than home reads the visitor slots; number must be 0 to 2.
    return team == GActiveTeam::GetHomeTMID() ? m_homeQuick[number] : m_visitorQuick[number];
}

void CPlixPlayEntryDialog::FollowActiveTeam() {
    // Nothing is done while entry is off or no play type is chosen.
    if (!IsPlayEntryEnabled() || !GetPlayType()) return;
    const bool entering = !GetEditMode() && !GetFindMode();
    // The setter the rally offered is his team's: the number would name a
    // player of the other side, whom nobody named.
    const TPlrID setter = m_assist.GetPlayerID(0);
    const bool quickSetter = entering && GetEntryState() == ePlixEntryRally && setter.IsValid() &&
                             setter == QuickPlayerOf(setter.GetTeam(), 0);
    // Reapplying the same type and subtype rebuilds the fields for the new active team.
    SwitchState(GetPlayType(), GetSubPlayType());
    if (quickSetter) {
        const TPlrID other = QuickPlayerOf(m_assist.GetTeamID(), 0);
        // The new side's quick setter replaces the old one only if he is on its roster; otherwise
        // the assist is emptied.
        if (OnRoster(other, m_assist.GetTeamID()))
            m_assist.ShowPlayer(other, 1);
        else
            m_assist.EmptyItem();
        CheckPlayFinished();
    }
    // At the serve the new side's server is offered.
    if (GetEntryState() == ePlixEntryServe && entering) OfferServer();
}

void CPlixPlayEntryDialog::FollowRosters() {
    for (CKorvexPlayEntryPlayer* f : GetPlayerFields()) {
        // A rotation position names no player.
        if (f == &m_defensive && m_defensive.IsPositionMode()) continue;
        const TPlrID shown = f->GetPlayerID(0);
        // A player still on his team's roster is shown again under the number he wears now.
        if (shown.IsValid() && OnRoster(shown, f->GetTeamID()))
            f->ShowPlayer(shown, 1);
        else
            // Deleted or made inactive: a play credited to him would name a
            // player the match file cannot find. The number stays, resolved
            // again, so Enter waits for one on the roster.
            f->ShowCurrentPlayer();
    }
    CheckPlayFinished();
}

void CPlixPlayEntryDialog::OfferServer() {
    CPlixPbpMediator* mediator = PlixMediator();
    const TPlrID server = mediator ? mediator->GetServer() : TPlrID();
    // The server is offered only when the mediator names one on the serving field's team;
    // otherwise the field is emptied.
    if (server.IsValid() && OnRoster(server, m_offensive.GetTeamID()))
        m_offensive.ShowPlayer(server, 1);
    else
        m_offensive.EmptyItem();
    // A number typed replaces the server offered.
    m_offensive.selectAll();
    // Filling or emptying the server can change whether the play is complete.
    CheckPlayFinished();
}
