/*
 * Implements the panel's captions and fields. A caption set as a field's title draws its own text,
 * and a name is drawn as a plain label. The number field takes up to four digits and asks the
 * panel to check again whether the play is complete after each edit by the scorer. The player
 * field resolves its text against its team's roster into one stored player id. After a player is
 * shown, resolved or the play changes, it updates its name caption and the panel's Enter state.
 * Layout cuts the row rectangle the panel gives into title, field and name.
 */
#include "Korvex/gui/KorvexPlayEntryEdit.h"

#include <QPainter>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>

#include "Korvex/core/records/KorvexActiveComp.h"
#include "Korvex/core/records/KorvexDBRecord.h"
#include "Korvex/gui/KorvexPlayEntryDialog.h"

CKorvexPlayEntryStatic::CKorvexPlayEntryStatic(int id, const QString& text, QWidget* parent)
    : QLabel(text, parent), m_id(id) {
    setObjectName(QString::number(id));
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void CKorvexPlayEntryStatic::paintEvent(QPaintEvent* event) {
    // A caption with no field set (a player's name) is painted by QLabel itself.
    if (!m_titleOf) {
        QLabel::paintEvent(event);
        return;
    }
    // As a label with a buddy draws its text, without the buddy's shortcut.
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    // The underline follows the style's hint, so some styles draw it only while Alt is held; no
    // buddy is set, so no shortcut is registered.
    const int mnemonic =
        style()->styleHint(QStyle::SH_UnderlineShortcut, &option, this) ? Qt::TextShowMnemonic : Qt::TextHideMnemonic;
    style()->drawItemText(&painter, contentsRect(), static_cast<int>(alignment()) | mnemonic, palette(), isEnabled(),
                          text(), foregroundRole());
}

// ---------------------------------------------------------------- number field

CKorvexPlayEntryEdit::CKorvexPlayEntryEdit(int id, QWidget* parent) : QLineEdit(parent), m_id(id) {
    setObjectName(QString::number(id));
    // The validator rejects any character but a digit. Together with the maximum length, a field
    // holds an empty text or one to four digits.
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
    setMaxLength(4);
    setFocusPolicy(Qt::StrongFocus);
    // textEdited is emitted only for the scorer's changes, not for setText, so showing a player
    // from code does not come back here.
    connect(this, &QLineEdit::textEdited, this, [this] { OnTextEdited(); });
}

bool CKorvexPlayEntryEdit::IsOffered(int, int type, int sub) const {
    // A play registered only as optional still counts: a field given AddOptionalPlay(5, 2) but no
    // AddPlay is offered for (5, 2), unless that play is disabled.
    return (GetPlays().Contains(type, sub) || m_optionalPlays.Contains(type, sub)) && !IsDisabledPlay(type, sub);
}

void CKorvexPlayEntryEdit::AddTitle(const QString& title, int type, int sub) {
    // Titles are grouped by their text: the same title added for a second play extends that
    // entry's set instead of adding an entry.
    for (auto& [plays, text] : m_titles)
        if (text == title) {
            plays.Add(type, sub);
            return;
        }
    CKorvexPlaySet plays;
    plays.Add(type, sub);
    m_titles.emplace_back(plays, title);
}

void CKorvexPlayEntryEdit::SetTitleWindow(CKorvexPlayEntryStatic* title) {
    m_title = title;
    if (m_title) m_title->SetTitleOf(this);
}

QString CKorvexPlayEntryEdit::GetTitleFor(int type, int sub) const {
    for (const auto& [plays, text] : m_titles)
        if (plays.Contains(type, sub)) return text;
    return m_defaultTitle;
}

CKorvexPlayEntryEdit* CKorvexPlayEntryEdit::TabNextItem() const {
    // The walk starts at the next field and stops on coming back to this one or at a null link. A
    // lone field, or one with no other usable field, gets nullptr.
    for (CKorvexPlayEntryEdit* e = m_next; e && e != this; e = e->m_next)
        if (e->isVisible() && e->isEnabled()) return e;
    return nullptr;
}

CKorvexPlayEntryEdit* CKorvexPlayEntryEdit::TabPrevItem() const {
    // The chain is a ring: the previous field is the last usable one met
    // before coming back here.
    CKorvexPlayEntryEdit* found = nullptr;
    // For the ring A→B→C→A, with all fields usable, the walk from A visits B and then C, so C is
    // returned.
    for (CKorvexPlayEntryEdit* e = m_next; e && e != this; e = e->m_next)
        if (e->isVisible() && e->isEnabled()) found = e;
    return found;
}

void CKorvexPlayEntryEdit::SetItemFocus() {
    setFocus(Qt::TabFocusReason);
    if (CKorvexPlayEntryDialog* dialog = GetDialog()) dialog->SetCurrentField(this);
}

void CKorvexPlayEntryEdit::SetRowRect(const QRect& row, int editWidth, int gap, double titleShare, int margin) {
    // For a row 400 pixels wide and a titleShare of 0.3, the title is 120 pixels wide and starts
    // margin pixels from the row's left.
    const int titleWidth = static_cast<int>(row.width() * titleShare);
    const QRect title(row.left() + margin, row.top(), titleWidth, row.height());
    if (m_title) m_title->setGeometry(title);
    // The height is the size hint, capped by the row less both margins, and centred in the row.
    // For a row 30 high, a margin of 2 and a hint of 22, the height is 22 and the top offset is 4.
    const int height = std::min(row.height() - 2 * margin, sizeHint().height());
    setGeometry(title.right() + 1 + gap, row.top() + (row.height() - height) / 2, editWidth, height);
}

void CKorvexPlayEntryEdit::SwitchState(int type, int sub) {
    IKorvexPlayEntryItem::SwitchState(type, sub);
    if (m_title) m_title->setText(GetTitleFor(type, sub));
}

void CKorvexPlayEntryEdit::EnableItem(int enable) {
    setEnabled(enable != 0);
    if (m_title) m_title->setEnabled(enable != 0);
}

void CKorvexPlayEntryEdit::ShowItem(int show) {
    setVisible(show != 0);
    if (m_title) m_title->setVisible(show != 0);
}

void CKorvexPlayEntryEdit::OnTextEdited() {
    if (CKorvexPlayEntryDialog* dialog = GetDialog()) dialog->CheckPlayFinished();
}

// ---------------------------------------------------------------- player field

CKorvexPlayEntryPlayer::CKorvexPlayEntryPlayer(int id, QWidget* parent) : CKorvexPlayEntryEdit(id, parent) {}

std::vector<TPlrID> CKorvexPlayEntryPlayer::FindByNumber(TTmID team, const QString& number) {
    std::vector<TPlrID> found;
    // Both the typed number and each roster number are trimmed, and then compared as strings: " 7"
    // matches "7", but "07" does not.
    const std::string wanted = number.trimmed().toStdString();
    // An invalid team or an empty text finds no one.
    if (!team.IsValid() || wanted.empty()) return found;
    // A player made inactive during the match is still found by the number
    // he plays under in it.
    const unsigned long match = GKorvexActiveCompClient::GetOpenCompIDValue();
    for (const CKorvexDBPlayerRec& p : CKorvexDBPlayerRec::GetArray(team, 1, {"NUMBER"}, 1, match))
        if (QString::fromStdString(p.NUMBER).trimmed().toStdString() == wanted) found.push_back(p.GetPLRID());
    return found;
}

int CKorvexPlayEntryPlayer::ShowPlayer(const TPlrID& player, int) {
    // The given id is stored as it is, not resolved from the text again.
    m_player = player;
    setText(player.IsValid() ? QString::fromStdString(player.GetTrimmedJerseyNumber()) : QString());
    UpdateName();
    if (CKorvexPlayEntryDialog* dialog = GetDialog()) dialog->CheckPlayFinished();
    return 1;
}

TPlrID CKorvexPlayEntryPlayer::GetPlayerID(int) const { return m_player; }

void CKorvexPlayEntryPlayer::ResolvePlayer() {
    const std::vector<TPlrID> found = FindByNumber(GetTeamID(), text());
    // No match and a shared number (two players wearing 7) both leave an invalid id. HoldsEntry is
    // then false and the play cannot be finished.
    m_player = found.size() == 1 ? found.front() : TPlrID();
}

void CKorvexPlayEntryPlayer::ShowCurrentPlayer() {
    ResolvePlayer();
    UpdateName();
    if (CKorvexPlayEntryDialog* dialog = GetDialog()) dialog->CheckPlayFinished();
}

void CKorvexPlayEntryPlayer::EmptyItem() {
    clear();
    m_player = TPlrID();
    UpdateName();
}

void CKorvexPlayEntryPlayer::UpdateName() {
    if (!m_name) return;
    m_name->setText(m_player.IsValid() ? QString::fromStdString(m_player.GetLastName()) : QString());
    // isVisibleTo asks only whether the field would show within its parent, so the name follows
    // the field even while the panel itself is hidden.
    m_name->setVisible(isVisibleTo(parentWidget()) && !IsNameHiddenFor(GetPlayType(), GetSubPlayType()));
}

void CKorvexPlayEntryPlayer::SwitchState(int type, int sub) {
    CKorvexPlayEntryEdit::SwitchState(type, sub);
    // The team may have changed with the play: keep a shown player only
    // while he still belongs to it.
    if (m_player.IsValid() && m_player.GetTeam() == GetTeamID() &&
        QString::fromStdString(m_player.GetTrimmedJerseyNumber()) == text().trimmed()) {
        UpdateName();
        return;
    }
    ShowCurrentPlayer();
}

void CKorvexPlayEntryPlayer::SetRowRect(const QRect& row, int editWidth, int gap, double titleShare, int margin) {
    CKorvexPlayEntryEdit::SetRowRect(row, editWidth, gap, titleShare, margin);
    if (!m_name) return;
    const int left = geometry().right() + 1 + gap;
    // The name fills the row from gap pixels after the field to the row's right less the margin;
    // the width is clamped at zero.
    m_name->setGeometry(left, row.top(), std::max(0, row.right() - margin - left + 1), row.height());
}

void CKorvexPlayEntryPlayer::ShowItem(int show) {
    CKorvexPlayEntryEdit::ShowItem(show);
    // The name is shown or hidden again to follow the field's new visibility.
    UpdateName();
}

void CKorvexPlayEntryPlayer::EnableItem(int enable) {
    CKorvexPlayEntryEdit::EnableItem(enable);
    if (m_name) m_name->setEnabled(enable != 0);
}
