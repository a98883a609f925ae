/*
 * Runs the play-entry panel. Play buttons and player fields are registered from outside, and the
 * panel tracks the entry state, play type and sub-play type. After every change to these,
 * UpdateItems shows, enables and checks each item against them, and enables Enter only when the
 * play is complete. Entering fills a new segment from the fields and hands it to the mediator; if
 * the mediator refuses it, the typed entry is restored. Edit mode shows an existing play so it can
 * be changed, and find mode searches the document for a play like the one typed. Key presses in
 * the panel and its children pass through the event filter, which handles Tab and the hot keys.
 */
#include "Korvex/gui/KorvexPlayEntryDialog.h"

#include <QApplication>
#include <QChildEvent>
#include <QKeyEvent>
#include <memory>

#include "Korvex/core/pbp/KorvexDocSearch.h"
#include "Korvex/core/pbp/KorvexEvent.h"
#include "Korvex/core/pbp/KorvexPbpEditor.h"
#include "Korvex/core/pbp/KorvexPlaybyPlayMediator.h"
#include "Korvex/core/pbp/KorvexSegment.h"
#include "Korvex/core/records/KorvexActiveComp.h"

namespace {

// Margin around the rows, and the width and spacing of the Change, Find and Chg/Fnd buttons placed
// in the last row.
constexpr int kMargin = 4;
constexpr int kCommandWidth = 60;
constexpr int kCommandGap = 4;

}  // namespace

CKorvexPlayEntryDialog::CKorvexPlayEntryDialog(int, QWidget* parent)
    : QWidget(parent),
      m_enter(new CKorvexPlayEntryButton(kIdEnter, QStringLiteral("Enter"), this)),
      m_cancel(new CKorvexPlayEntryButton(kIdCancel, QStringLiteral("Cancel"), this)),
      m_find(new CKorvexPlayEntryButton(kIdFind, QStringLiteral("Find"), this)),
      m_change(new CKorvexPlayEntryButton(kIdChange, QStringLiteral("Change"), this)),
      m_changeFind(new CKorvexPlayEntryButton(kIdChangeFind, QStringLiteral("Chg/Fnd"), this)) {
    // The panel itself can hold the keyboard; KeepFocusOnField falls back to it when no field is
    // offered.
    setFocusPolicy(Qt::StrongFocus);
    // Key presses aimed at the panel itself reach eventFilter; childEvent adds the same filter to
    // each child.
    installEventFilter(this);
    // Command buttons act once per click; play buttons are made checkable in their own
    // constructor.
    for (CKorvexPlayEntryButton* b : {m_enter, m_cancel, m_find, m_change, m_changeFind}) b->setCheckable(false);
    connect(m_enter, &QPushButton::clicked, this, [this] { OnRadioEnter(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { OnRadioCancel(); });
    connect(m_change, &QPushButton::clicked, this, [this] { OnButtonChange(); });
    connect(m_changeFind, &QPushButton::clicked, this, [this] { OnButtonChangeFind(); });
    connect(m_find, &QPushButton::clicked, this, [this] { OnButtonFind(); });
    // Enter stays disabled until CheckPlayFinished finds a complete play; UpdateItems shows the
    // other three only in their modes.
    m_enter->setEnabled(false);
    m_change->hide();
    m_find->hide();
    m_changeFind->hide();
}

CKorvexPlayEntryDialog::~CKorvexPlayEntryDialog() = default;

CKorvexPlaybyPlayMediator* CKorvexPlayEntryDialog::GetMediator() {
    // May be null; every caller checks before using it.
    return GKorvexPlaybyPlayMediatorClient::GetMediator();
}

// ---------------------------------------------------------------- building

void CKorvexPlayEntryDialog::DoDataExchange() {
    // Registers the five command buttons under their ids so that GetDlgItem and GetButton find
    // them.
    for (CKorvexPlayEntryButton* b : {m_find, m_change, m_changeFind, m_cancel, m_enter})
        BindControl(b->GetControlID(), b);
}

void CKorvexPlayEntryDialog::BindControl(int id, QWidget* control) {
    // Null controls are ignored; a second control under the same id replaces the first.
    if (control) m_controls[id] = control;
}

QWidget* CKorvexPlayEntryDialog::GetDlgItem(int id) const {
    auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

void CKorvexPlayEntryDialog::SetPlayerFields(const std::vector<CKorvexPlayEntryPlayer*>& fields) {
    // The order matters: field i is player slot i in FillSegment and ShowSegment.
    m_fields = fields;
    for (CKorvexPlayEntryPlayer* f : m_fields) {
        f->SetDialog(this);
        BindControl(f->GetControlID(), f);
    }
}

void CKorvexPlayEntryDialog::AddToButtonList(CKorvexPlayEntryButton* button) {
    if (!button) return;
    button->SetDialog(this);
    BindControl(button->GetControlID(), button);
    m_buttons.push_back(button);
}

CKorvexPlayEntryButton* CKorvexPlayEntryDialog::GetButton(int id) const {
    // Null for an id that is unknown or bound to a player field.
    return dynamic_cast<CKorvexPlayEntryButton*>(GetDlgItem(id));
}

// ---------------------------------------------------------------- layout

QRect CKorvexPlayEntryDialog::GetRowRect(int row) const {
    // A row that does not exist gives an empty rectangle.
    return row >= 0 && row < static_cast<int>(m_rows.size()) ? m_rows[static_cast<size_t>(row)] : QRect();
}

void CKorvexPlayEntryDialog::CalculateLayout() {
    m_rows.clear();
    // At least one row, so the division never divides by zero and back() has a row. Example:
    // height 384 and 5 rows give (384-8)/5 = 75, with rows at y 4, 79, 154 and so on.
    const int rows = std::max(1, m_rowCount);
    const int height = (this->height() - 2 * kMargin) / rows;
    for (int i = 0; i < rows; ++i) m_rows.emplace_back(kMargin, kMargin + i * height, width() - 2 * kMargin, height);
    const QRect last = m_rows.back();
    // Change, Find and Chg/Fnd go left to right in the last row, starting one command slot plus 2
    // px right of the row's left edge.
    int left = last.left() + 2 + kCommandWidth + kCommandGap;
    for (CKorvexPlayEntryButton* b : {m_change, m_find, m_changeFind}) {
        b->SetRectangle(QRect(left, last.top(), kCommandWidth, last.height()));
        left += kCommandWidth + kCommandGap;
    }
}

QSize CKorvexPlayEntryDialog::sizeHint() const { return {458, 384}; }

void CKorvexPlayEntryDialog::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    CalculateLayout();
}

void CKorvexPlayEntryDialog::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // The focus passes on to the current field only while that field is visible, enabled and
    // offered; otherwise the panel keeps it.
    if (m_current && m_current->isVisibleTo(this) && m_current->isEnabled() && IsOffered(*m_current))
        m_current->setFocus(Qt::OtherFocusReason);
}

// ---------------------------------------------------------------- states

bool CKorvexPlayEntryDialog::IsOffered(const IKorvexPlayEntryItem& item) const {
    return item.IsOffered(m_state, m_type, m_sub);
}

int CKorvexPlayEntryDialog::SwitchState(int state) {
    m_state = state;
    // Counts the states entered, so OnEnter and EndEditMode can tell whether the mediator chose a
    // state during their call.
    ++m_statesEntered;
    UpdateItems();
    return 1;
}

int CKorvexPlayEntryDialog::SwitchState(int type, int sub) {
    m_type = type;
    m_sub = sub;
    // The items learn the new play before UpdateItems asks which of them are offered.
    for (CKorvexPlayEntryButton* b : m_buttons) b->SwitchState(type, sub);
    for (CKorvexPlayEntryPlayer* f : m_fields) f->SwitchState(type, sub);
    UpdateItems();
    return 1;
}

void CKorvexPlayEntryDialog::SwitchStateAfterPlay(CKorvexSegment*) { SwitchState(m_state); }

void CKorvexPlayEntryDialog::UpdateItems() {
    // Asked before any field is hidden: hiding the focused field hands the
    // focus to whatever widget comes next, in or out of the panel.
    const bool hadFocus = HasEntryFocus();
    for (CKorvexPlayEntryButton* b : m_buttons) {
        const bool offered = IsOffered(*b);
        b->ShowItem(offered);
        b->EnableItem(offered && m_entryEnabled);
        // Checked only while offered, so a hidden button never stays checked.
        b->setChecked(offered && b->IsSelectedFor(m_state, m_type, m_sub));
    }
    for (CKorvexPlayEntryPlayer* f : m_fields) {
        const bool offered = IsOffered(*f);
        f->ShowItem(offered);
        f->EnableItem(offered && m_entryEnabled);
    }
    m_change->setVisible(m_editMode != 0);
    m_find->setVisible(m_findMode != 0);
    m_changeFind->setVisible(m_findMode != 0);
    KeepFocusOnField(hadFocus);
    CheckPlayFinished();
}

bool CKorvexPlayEntryDialog::HasEntryFocus() const { return isAncestorOf(QApplication::focusWidget()) || hasFocus(); }

void CKorvexPlayEntryDialog::KeepFocusOnField() { KeepFocusOnField(HasEntryFocus()); }

void CKorvexPlayEntryDialog::KeepFocusOnField(bool hadFocus) {
    // The current field stays if it is still offered and enabled. Otherwise the next field in tab
    // order is used, then the first offered and enabled field, and finally the panel itself. The
    // focus moves only if the panel held it, so a change started elsewhere does not take the
    // keyboard.
    if (m_current && IsOffered(*m_current) && m_current->isEnabled()) return;
    CKorvexPlayEntryEdit* next = m_current ? m_current->TabNextItem() : nullptr;
    if (!next)
        for (CKorvexPlayEntryPlayer* f : m_fields)
            if (IsOffered(*f) && f->isEnabled()) {
                next = f;
                break;
            }
    if (next) {
        m_current = next;
        if (hadFocus) next->setFocus(Qt::OtherFocusReason);
    } else if (hadFocus) {
        QWidget::setFocus(Qt::OtherFocusReason);
    }
}

void CKorvexPlayEntryDialog::EnablePlayEntry(int enable) {
    // Nothing is entered into a match another program holds.
    m_entryEnabled = enable && !GKorvexActiveCompClient::IsCompReadOnly() ? 1 : 0;
    UpdateItems();
}

bool CKorvexPlayEntryDialog::IsPlayFinished() const {
    // While entry is disabled, or while no play type is chosen (type 0), a play is never complete.
    if (!m_entryEnabled || m_type == 0) return false;
    for (CKorvexPlayEntryPlayer* f : m_fields) {
        if (!IsOffered(*f)) continue;
        // Every offered field must either hold an entry, or be optional for this play and empty.
        if (f->HoldsEntry()) continue;
        // A number typed that names nobody is never dropped silently.
        if (!f->IsOptionalFor(m_type, m_sub) || !f->text().trimmed().isEmpty()) return false;
    }
    return true;
}

void CKorvexPlayEntryDialog::CheckPlayFinished() { m_enter->setEnabled(IsPlayFinished()); }

void CKorvexPlayEntryDialog::ClearPlayers() {
    for (CKorvexPlayEntryPlayer* f : m_fields) f->EmptyItem();
    CheckPlayFinished();
}

void CKorvexPlayEntryDialog::RefreshPlayers() {
    for (CKorvexPlayEntryPlayer* f : m_fields) f->ShowCurrentPlayer();
    CheckPlayFinished();
}

void CKorvexPlayEntryDialog::SetTeamNames(const QString& home, const QString& visitor) {
    m_homeName = home;
    m_visitorName = visitor;
}

void CKorvexPlayEntryDialog::SetFocus() { QWidget::setFocus(Qt::OtherFocusReason); }

// ---------------------------------------------------------------- modes

void CKorvexPlayEntryDialog::SetEditMode(int mode, int) {
    m_editMode = mode ? 1 : 0;
    // Leaving edit mode forgets the play that was shown.
    if (!m_editMode) m_displayed = nullptr;
    // The Edit menu's commands (Delete Play, Add Play, Commentary...) are
    // offered by the mediator's edit flag: it is set exactly while a play
    // is shown here for editing.
    if (CKorvexPlaybyPlayMediator* mediator = GetMediator()) mediator->SetEditFlag(m_editMode);
    for (CKorvexPlayEntryButton* b : m_buttons) b->SetEditMode(m_editMode);
    for (CKorvexPlayEntryPlayer* f : m_fields) {
        f->SetEditMode(m_editMode);
        // Leaving edit mode clears the team that ShowSegment gave each field.
        if (!m_editMode) f->SetTeam(TTmID());
    }
    UpdateItems();
}

void CKorvexPlayEntryDialog::SetFindMode(int mode) {
    m_findMode = mode ? 1 : 0;
    for (CKorvexPlayEntryButton* b : m_buttons) b->SetFindMode(m_findMode);
    for (CKorvexPlayEntryPlayer* f : m_fields) f->SetFindMode(m_findMode);
    UpdateItems();
}

int CKorvexPlayEntryDialog::ShowObject(IKorvexEditableObject* obj) {
    auto* play = dynamic_cast<CKorvexSegment*>(obj);
    // For an object that is not a play, its first child leaf is shown if it is a play; anything
    // else shows nothing and returns 0.
    if (!play && obj) play = dynamic_cast<CKorvexSegment*>(obj->GetFirstChildLeaf());
    if (!play) return 0;
    // Edit mode is entered before m_displayed is set, because SetEditMode clears it only when
    // leaving edit mode.
    SetEditMode(1, 1);
    m_displayed = play;
    SwitchStateForPlay(play);
    const int shown = ShowSegment(play);
    // The keyboard comes to the play shown, as it does to a field of one:
    // a play with nothing to type (a replay, a switch of scoring) clicked
    // in the list otherwise left it in the list, where Esc and Enter do
    // nothing, and the panel stayed in the edit.
    if (shown && !HasEntryFocus()) QWidget::setFocus(Qt::OtherFocusReason);
    return shown;
}

int CKorvexPlayEntryDialog::ShowSegment(CKorvexSegment* play) {
    if (!play) return 0;
    // Every field gets the play's team before the state switch and the players are shown, so each
    // number is read for the right side.
    const TTmID team(play->GetTMID());
    for (CKorvexPlayEntryPlayer* f : m_fields) f->SetTeam(team);
    SwitchState(play->GetPlayType(), play->GetSubPlayType());
    for (size_t i = 0; i < m_fields.size(); ++i)
        m_fields[i]->ShowPlayer(TPlrID(play->GetPlayer(static_cast<int>(i))), 1);
    CheckPlayFinished();
    return 1;
}

void CKorvexPlayEntryDialog::EndEditMode() {
    SetEditMode(0, 1);
    CKorvexPlaybyPlayMediator* mediator = GetMediator();
    // The count is taken before RestoreState, so the test below can see whether the mediator chose
    // a state.
    const int statesBefore = m_statesEntered;
    if (mediator) mediator->RestoreState();
    // A mediator that has put the panel where the plays left lead (at the
    // next serve after a substitution, with both lineups in) keeps it
    // there: the state that follows entering the last play again (Subs,
    // waiting for another substitution) would drop the next serve typed.
    if (m_statesEntered == statesBefore) SwitchStateAfterPlay(mediator ? mediator->GetCurrentSegment() : nullptr);
}

// ---------------------------------------------------------------- entering

CKorvexSegment* CKorvexPlayEntryDialog::CreateSegment() { return new CKorvexSegment(); }

// Accepts only a play that is not null, and only while the entry is complete; the play itself is
// left unchanged.
int CKorvexPlayEntryDialog::GetData(CKorvexSegment** play) { return play && *play && IsPlayFinished() ? 1 : 0; }

void CKorvexPlayEntryDialog::FillSegment(CKorvexSegment& play) const {
    // A play with no slots gets its player array first, so that SetPlayer has slots to fill.
    if (play.GetSlotCount() == 0) play.FillPlayerArray();
    // A play being changed keeps its own team; a new play takes the active team.
    const TTmID team = m_editMode && m_displayed ? TTmID(m_displayed->GetTMID()) : GActiveTeam::GetActiveTMID();
    play.SetTMID(team.GetValue());
    play.SetPlayType(m_type);
    play.SetSubPlayType(m_sub);
    for (size_t i = 0; i < m_fields.size(); ++i) {
        const CKorvexPlayEntryPlayer* f = m_fields[i];
        // A field that is not offered writes 0, so text left in a hidden field never reaches the
        // play.
        play.SetPlayer(static_cast<int>(i), IsOffered(*f) ? f->GetPlayerID(0).GetValue() : 0);
    }
}

CKorvexPlayEntryDialog::SEntry CKorvexPlayEntryDialog::SaveEntry() const {
    SEntry e;
    e.state = m_state, e.type = m_type, e.sub = m_sub;
    e.activeTeam = GActiveTeam::GetActiveTMID().GetValue();
    // Texts are stored in field order; RestoreEntry puts back only as many as both lists hold.
    for (CKorvexPlayEntryPlayer* f : m_fields) e.texts.push_back(f->text());
    e.current = m_current;
    return e;
}

void CKorvexPlayEntryDialog::RestoreEntry(const SEntry& e) {
    // Nothing of the refused play reached the match: the scorer corrects
    // the entry as it was, for the side it was typed for.
    if (CKorvexPlaybyPlayMediator* mediator = GetMediator())
        mediator->SetActiveTeam(e.activeTeam);
    else
        GActiveTeam::SetActiveTeam(TTmID(e.activeTeam));
    // The state goes first, then the play type, each followed by its own UpdateItems.
    SwitchState(e.state);
    SwitchState(e.type, e.sub);
    for (size_t i = 0; i < m_fields.size() && i < e.texts.size(); ++i) {
        m_fields[i]->setText(e.texts[i]);
        m_fields[i]->ShowCurrentPlayer();
    }
    if (e.current && IsOffered(*e.current)) e.current->SetItemFocus();
    CheckPlayFinished();
}

void CKorvexPlayEntryDialog::OnEnter() {
    // Keys and clicks pass the same test: nothing is entered while Enter is disabled.
    if (!m_enter->isEnabled()) return;
    if (m_editMode) {
        // In edit mode, Enter commits the change to the play shown.
        OnButtonChange();
        return;
    }
    CKorvexPlaybyPlayMediator* mediator = GetMediator();
    if (!mediator) return;
    CKorvexSegment* play = CreateSegment();
    FillSegment(*play);
    // A play that fails GetData never reached the mediator, so it is deleted here.
    if (!GetData(&play)) {
        delete play;
        return;
    }
    // The entry is saved before EnterPlay, because the mediator may switch the state while placing
    // the play.
    const SEntry typed = SaveEntry();
    const int statesBefore = m_statesEntered;
    // The mediator owns the play from here, placed or refused.
    if (!mediator->EnterPlay(play)) {
        RestoreEntry(typed);
        return;
    }
    // The mediator leaves some plays (substitutions and starters) without
    // choosing the next state: the panel chooses it.
    if (m_statesEntered == statesBefore) SwitchStateAfterPlay(play);
}

void CKorvexPlayEntryDialog::OnButtonChange() {
    CKorvexPlaybyPlayMediator* mediator = GetMediator();
    if (!m_editMode || !m_displayed || !mediator || !IsPlayFinished()) return;
    // The copy belongs to this function: it starts as the shown play, takes the fields on top, and
    // goes to ChangeObject by reference. The edit ends only when the change is accepted.
    std::unique_ptr<CKorvexSegment> edited(CreateSegment());
    edited->Assign(*m_displayed);
    FillSegment(*edited);
    CKorvexSegment* raw = edited.get();
    if (!GetData(&raw)) return;
    if (mediator->ChangeObject(m_displayed, *edited)) EndEditMode();
}

void CKorvexPlayEntryDialog::OnCancel() {
    if (m_editMode) {
        EndEditMode();
        return;
    }
    // Outside edit mode, Cancel enters the current state again, which refreshes the items and
    // counts as a state entered.
    SwitchState(m_state);
}

void CKorvexPlayEntryDialog::OnButtonFind() {
    CKorvexPlaybyPlayMediator* mediator = GetMediator();
    if (!m_findMode || !mediator || !mediator->GetDocument()) return;
    std::unique_ptr<CKorvexSegment> probe(CreateSegment());
    FillSegment(*probe);
    UKorvexDocSearch search(mediator->GetDocument());
    // From the play after the one shown, else from the start.
    if (m_displayed) {
        // The search steps past the shown play itself, so pressing Find again moves forward
        // through the match.
        search.StartAt(m_displayed);
        search.NextObject();
    } else {
        search.SetToStart();
    }
    CKorvexSegment* found = search.Find(*probe, 0);
    if (!found) return;
    mediator->GetEditor()->SelectObject(found);
    mediator->ShowObject(found);
}

void CKorvexPlayEntryDialog::OnButtonChangeFind() {
    // An accepted change ends the edit and clears m_displayed, so the find that follows starts
    // from the first play; a refused change leaves the edit open and the search starts after the
    // shown play.
    OnButtonChange();
    OnButtonFind();
}

void CKorvexPlayEntryDialog::PressButton(CKorvexPlayEntryButton* button) {
    // The same guard serves clicks and hot keys: nothing is pressed while entry is disabled or the
    // button is disabled.
    if (!button || !m_entryEnabled || !button->isEnabled()) return;
    if (button->IsEventButton()) {
        // An event button's type is an entry state, so only the state changes and the play being
        // entered stays.
        SwitchState(button->GetSelectedType());
        return;
    }
    // A 0 in the selection keeps what is being entered: the card buttons
    // choose the colour and the recipient independently.
    SwitchState(button->GetSelectedType() ? button->GetSelectedType() : m_type,
                button->GetSelectedSub() ? button->GetSelectedSub() : m_sub);
}

// ---------------------------------------------------------------- keys

CKorvexPlayEntryButton* CKorvexPlayEntryDialog::HotKeyButton(char key) const {
    CKorvexPlayEntryButton* found = nullptr;
    for (CKorvexPlayEntryButton* b : m_buttons) {
        // Only buttons that are enabled and visible inside the panel answer a key.
        if (b->GetChar() != key || !b->isVisibleTo(this) || !b->isEnabled()) continue;
        // Two buttons offered with one key would be a fault of the
        // registrations: neither is pressed.
        if (found) return nullptr;
        found = b;
    }
    return found;
}

void CKorvexPlayEntryDialog::TabNextWindow() {
    CKorvexPlayEntryEdit* next = m_current ? m_current->TabNextItem() : nullptr;
    // With no next item in tab order, KeepFocusOnField settles on the current field or the first
    // one offered.
    if (!next) KeepFocusOnField();
    if (next) next->SetItemFocus();
}

void CKorvexPlayEntryDialog::TabPrevWindow() {
    CKorvexPlayEntryEdit* prev = m_current ? m_current->TabPrevItem() : nullptr;
    if (prev) prev->SetItemFocus();
}

bool CKorvexPlayEntryDialog::PreTranslateKey(QKeyEvent* event) {
    const Qt::KeyboardModifiers mods = event->modifiers();
    const int key = event->key();
    // Shift+Tab may arrive either as Backtab or as Tab with Shift; both move back a field.
    if (key == Qt::Key_Backtab || (key == Qt::Key_Tab && (mods & Qt::ShiftModifier))) {
        TabPrevWindow();
        return true;
    }
    if (key == Qt::Key_Tab && !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
        TabNextWindow();
        return true;
    }
    // Shift is allowed, so upper- and lower-case letters give the same upper-case hot key: Key_S
    // maps to 'S'. A letter with no button returns false and reaches the field.
    if (key >= Qt::Key_A && key <= Qt::Key_Z && !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        if (CKorvexPlayEntryButton* b = HotKeyButton(static_cast<char>('A' + (key - Qt::Key_A)))) {
            PressButton(b);
            return true;
        }
    }
    return false;
}

bool CKorvexPlayEntryDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        // Returning true consumes the key before the panel or its child sees it.
        if (w == this || isAncestorOf(w)) return PreTranslateKey(static_cast<QKeyEvent*>(event));
    }
    return QWidget::eventFilter(watched, event);
}

void CKorvexPlayEntryDialog::childEvent(QChildEvent* event) {
    // Each direct child added gets the filter, so its key presses also pass through
    // PreTranslateKey.
    if (event->type() == QEvent::ChildAdded) event->child()->installEventFilter(this);
    QWidget::childEvent(event);
}
