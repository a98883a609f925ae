// The play-entry panel's keys: Enter, Esc, T, U, X, the quick-player keys
// and Tab, and what each does to the entry under way.

#include <QApplication>
#include <QKeyEvent>
#include <vector>

#include "Korvex/core/records/KorvexActiveComp.h"
#include "Volleyball/app/PlixPlayEntryDialog.h"
#include "Volleyball/model/PlixPbpMediator.h"
#include "Volleyball/model/PlixPlayFacts.h"
#include "Volleyball/model/PlixSegment.h"

using namespace PlixPlay;

// ---------------------------------------------------------------- keys

bool CPlixPlayEntryDialog::PreTranslateKey(QKeyEvent* event) {
    // A held key repeats nothing, and Ctrl chords belong to the base.
    if (event->isAutoRepeat() || (event->modifiers() & Qt::ControlModifier))
        return CKorvexPlayEntryDialog::PreTranslateKey(event);
    // Every key handled here is consumed by returning true; any other key, and a Ctrl chord or
    // auto-repeat, goes to the base.
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // With the Enter button disabled the key does nothing, but it is still consumed so it
            // never reaches the focused field.
            if (GetEnterButton()->isEnabled()) OnEnter();
            return true;
        case Qt::Key_Escape:
            // As the Cancel button: the play being entered is dropped. With
            // nothing to drop, Subs, Timeout and Card are left for the state
            // the panel was in.
            if (!GetEditMode() && !GetFindMode() && IsSideState(GetEntryState()) && !HoldsTypedEntry()) {
                CPlixPbpMediator* mediator = PlixMediator();
                // While the starters are still being entered (no mediator, or lineups empty or
                // incomplete), Esc does not leave the Subs state; it falls through to OnCancel
                // instead.
                const bool startersOpen = GetEntryState() == ePlixEntrySubs &&
                                          (!mediator || mediator->LineupsEmpty() || !mediator->LineupsComplete());
                if (!startersOpen) {
                    // For example, Subs entered from Rally has m_returnState set to Rally, so Esc
                    // goes back to Rally.
                    SwitchState(m_returnState);
                    if (mediator) mediator->ClearStatusText();
                    return true;
                }
            }
            OnCancel();
            return true;
        case Qt::Key_T:
            // Rally gets the setter move, a time-out play gets the other team, and Serve passes T
            // to the base. In any other state T is swallowed.
            if (GetEntryState() == ePlixEntryRally)
                MoveSetterToAttack();
            else if (GetPlayType() == kHomeTimeOut || GetPlayType() == kVisitorTimeOut)
                ToggleTimeOutTeam();
            else if (GetEntryState() == ePlixEntryServe)
                return CKorvexPlayEntryDialog::PreTranslateKey(event);
            return true;
        case Qt::Key_U:
            if (GetEntryState() == ePlixEntryRally) ClearAssistField();
            return true;
        case Qt::Key_X:
            if (CPlixPbpMediator* mediator = PlixMediator()) {
                // The active team is toggled first, so GetServingTeam then reads the team after
                // the toggle.
                mediator->ToggleActiveTeam();
                // Before the game's first serve the team chosen is the one
                // to serve: the serve mark goes with it.
                if (IKorvexLineScore* lineScore = mediator->GetGameScore())
                    lineScore->SetActiveTeam(mediator->GetServingTeam().GetValue());
            }
            // Runs even without a mediator, so the fields always follow whatever side is active.
            FollowActiveTeam();
            return true;
        case Qt::Key_Comma:
        case Qt::Key_Period:
        case Qt::Key_Semicolon: {
            QWidget* focus = QApplication::focusWidget();
            if (!focus) return CKorvexPlayEntryDialog::PreTranslateKey(event);
            // Comma, period and semicolon pick quick slot 0, 1 or 2 of the focused field's team.
            EnterQuickPlayer(event->key() == Qt::Key_Comma ? 0 : event->key() == Qt::Key_Period ? 1 : 2, focus);
            return true;
        }
        default:
            return CKorvexPlayEntryDialog::PreTranslateKey(event);
    }
}

bool CPlixPlayEntryDialog::HoldsTypedEntry() {
    // Only visible fields count, so text left in a hidden field does not keep Esc from leaving a
    // side state.
    for (CKorvexPlayEntryPlayer* f : GetPlayerFields())
        if (f->isVisibleTo(this) && !f->text().trimmed().isEmpty()) return true;
    // A choice made in the state (the other team's time-out, a red card, a
    // coach's card) is dropped first, as typing is.
    switch (GetEntryState()) {
        case ePlixEntryTimeOut:
            // The time-out state opens on the home time-out, so any other type means the scorer
            // changed it.
            return GetPlayType() != kHomeTimeOut;
        case ePlixEntryCard:
            // The card state opens on a yellow card to a player, so any change of type or
            // recipient counts as a choice.
            return GetPlayType() != kYellowCard || GetSubPlayType() != kSubCardPlayer;
        default:
            return false;
    }
}

void CPlixPlayEntryDialog::EnterQuickPlayer(int number, QWidget* focus) {
    auto* field = dynamic_cast<CKorvexPlayEntryPlayer*>(focus);
    // Quick players are players: not for the rotation position.
    if (!field || (field == &m_defensive && m_defensive.IsPositionMode())) return;
    // The focused field's team decides whether the home or the visitor slots are read.
    const TPlrID player = QuickPlayerOf(field->GetTeamID(), number);
    if (player.IsValid()) ShowQuickPlayer(player, field);
}

void CPlixPlayEntryDialog::ShowQuickPlayer(TPlrID player, QWidget* field) {
    auto* f = dynamic_cast<CKorvexPlayEntryPlayer*>(field);
    // A player who left the field's team, or changed number, is not entered.
    if (!f || !OnRoster(player, f->GetTeamID())) return;
    // Focus comes first so the text goes into the active field. ShowCurrentPlayer resolves the
    // number, and selectAll lets the next keystroke replace it.
    f->SetItemFocus();
    f->setText(Jersey(player));
    f->ShowCurrentPlayer();
    f->selectAll();
}

void CPlixPlayEntryDialog::MoveSetterToAttack() {
    // Only during entry, and only when the previous play keeps the rally going.
    if (GetEntryState() != ePlixEntryRally || GetEditMode()) return;
    CPlixPbpMediator* mediator = PlixMediator();
    auto* last = mediator ? dynamic_cast<CPlixSegment*>(mediator->GetCurrentPlay()) : nullptr;
    if (!last || !last->ContinuesRally()) return;

    const TTmID active = GActiveTeam::GetActiveTMID();
    TPlrID passer = last->GetSlotPlayer(kSlotDefender);
    // A defender of the other side is not taken as this team's passer.
    if (passer.IsValid() && passer.GetTeam() != active) passer = TPlrID();
    const std::vector<TPlrID> typed = CKorvexPlayEntryPlayer::FindByNumber(active, m_assist.text());
    // The typed assist number is used only when it names exactly one player of the active team; no
    // match or several matches fall back to quick slot 0.
    const TPlrID setter = typed.size() == 1 ? typed.front() : QuickPlayerOf(active, 0);
    // The raw assist text is kept for the case where no setter resolves.
    const QString before = m_assist.text();

    m_assist.SetItemFocus();
    m_assist.setText(passer.IsValid() ? Jersey(passer) : QString());
    m_assist.ShowCurrentPlayer();
    m_assist.selectAll();
    m_offensive.SetItemFocus();

    const QString moved = setter.IsValid() ? Jersey(setter) : before;
    // If the passer and the setter are the same player, the attacker field is left alone and keeps
    // the focus.
    if (passer.IsValid() && Jersey(passer) == moved) return;
    // An attacker already typed is kept; the setter fills the field only when it is blank.
    if (m_offensive.text().trimmed().isEmpty()) {
        m_offensive.setText(moved);
        m_offensive.ShowCurrentPlayer();
        m_offensive.selectAll();
    }
    // With an attacker in place, entry moves on to the defender.
    if (!m_offensive.text().trimmed().isEmpty()) m_defensive.SetItemFocus();
}

void CPlixPlayEntryDialog::ToggleTimeOutTeam() {
    if (GetPlayType() != kHomeTimeOut && GetPlayType() != kVisitorTimeOut) return;
    // A checked Home button means the home time-out is shown, so the other side's is chosen.
    if (m_home.isChecked())
        SwitchState(kVisitorTimeOut, kSubNoDetail);
    else
        SwitchState(kHomeTimeOut, kSubNoDetail);
}

void CPlixPlayEntryDialog::ClearAssistField() {
    m_assist.EmptyItem();
    // Clearing the assist can change whether the play is complete, so the Enter state is checked
    // again.
    CheckPlayFinished();
}

void CPlixPlayEntryDialog::TabNextWindow() {
    // A complete substitution is entered by Tab; otherwise Tab moves focus as usual.
    if (GetEntryState() == ePlixEntrySubs && !GetEditMode() && GetEnterButton()->isEnabled()) {
        OnRadioEnter();
        return;
    }
    CKorvexPlayEntryDialog::TabNextWindow();
}
