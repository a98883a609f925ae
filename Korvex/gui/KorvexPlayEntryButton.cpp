/*
 * Implements the play buttons of the entry panel and the rows that hold them. Each button is
 * checkable and passes its click to the owning dialog's PressButton, which decides what the press
 * selects. Whenever its text or width changes, the button picks between its caption and its short
 * caption. Its colours come from a style sheet built from a back and text colour pair. A button
 * set keeps pointers to buttons it does not own, lays them out across its row, and passes enable,
 * uncheck and colour calls to each of them.
 */
#include "Korvex/gui/KorvexPlayEntryButton.h"

#include <QKeySequence>
#include <QPalette>

#include "Korvex/core/shell/KorvexButtonColors.h"
#include "Korvex/gui/KorvexPlayEntryDialog.h"

namespace {

// The text as drawn: "&x" underlines x, "&&" is an ampersand.
QString Drawn(const QString& caption) {
    QString out;
    for (int i = 0; i < caption.size(); ++i) {
        // An ampersand followed by a character is dropped and that character kept: "Ser&ve" draws
        // as "Serve" and "A&&B" as "A&B"; a trailing ampersand is kept as drawn.
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size()) ++i;
        out += caption[i];
    }
    return out;
}

// Room a push button keeps around its text.
constexpr int kCaptionPadding = 10;

}  // namespace

CKorvexPlayEntryButton::CKorvexPlayEntryButton(int id, const QString& caption, QWidget* parent)
    : QPushButton(parent), m_id(id), m_caption(caption), m_shortCaption(caption) {
    setObjectName(QString::number(id));
    setCheckable(true);
    // Keys stay with the player fields: a click never takes the focus.
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QPushButton::clicked, this, [this] {
        if (CKorvexPlayEntryDialog* dialog = GetDialog()) dialog->PressButton(this);
    });
    FitCaption();
}

bool CKorvexPlayEntryButton::IsSelectedFor(int state, int type, int sub) const {
    // A type of 0 matches any play type, but the sub-play type must still match exactly: a button
    // with type 0 and sub 3 shows checked for type 7, sub 3.
    if (m_eventButton) return m_selType == state;
    if (m_playTypeButton) return m_selType == type;
    return (m_selType == 0 || m_selType == type) && m_selSub == sub;
}

int CKorvexPlayEntryButton::IsDisabledEvent(int state) const {
    // With no events registered, the button counts as enabled only in the stateless rally state
    // (2) and as disabled in every other state.
    if (GetEvents().empty()) return state == kStatelessButtonState ? 0 : 1;
    return IKorvexPlayEntryItem::IsDisabledEvent(state);
}

void CKorvexPlayEntryButton::SetButtonText(const QString& caption, const QString& shortCaption) {
    m_caption = caption;
    m_shortCaption = shortCaption;
    FitCaption();
}

void CKorvexPlayEntryButton::SetRectangle(const QRect& rect) {
    setGeometry(rect);
    FitCaption();
}

void CKorvexPlayEntryButton::resizeEvent(QResizeEvent* event) {
    QPushButton::resizeEvent(event);
    FitCaption();
}

void CKorvexPlayEntryButton::FitCaption() {
    // The drawn width plus padding must fit the button: a caption of 85 px in a 90 px button needs
    // 95, so the short caption is shown.
    const bool fits = fontMetrics().horizontalAdvance(Drawn(m_caption)) + kCaptionPadding <= width();
    setText(fits ? m_caption : m_shortCaption);
    // The underlined letter is a hint for the panel's own hot key: no
    // Alt shortcut of the window system besides it.
    setShortcut(QKeySequence());
}

SKorvexButtonColors CKorvexPlayEntryButton::DefaultColors() {
    const SKorvexColorPair c = CKorvexButtonColors::GetDefault(CKorvexButtonColors::PlayEntry);
    return {QColor::fromRgb(c.back), QColor::fromRgb(c.text)};
}

void CKorvexPlayEntryButton::SetColors(const SKorvexButtonColors& colors) {
    // The play being entered stands out: its buttons darker and framed.
    const QString sheet =
        QStringLiteral(
            "QPushButton { background-color: %1; color: %2; border: 1px solid %3; border-radius: 3px; }"
            "QPushButton:checked { background-color: %4; border: 2px solid %2; font-weight: bold; }"
            "QPushButton:disabled { color: %3; }")
            .arg(colors.back.name(), colors.text.name(), colors.back.darker(160).name(),
                 colors.back.darker(130).name());
    setStyleSheet(sheet);
}

void CKorvexPlayEntryButton::SetRegColorsToBtn(int on) {
    if (on) {
        // The colours the user chose in Play Entry Button Colors...
        const SKorvexColorPair c = CKorvexButtonColors::Get(CKorvexButtonColors::PlayEntry);
        SetColors({QColor::fromRgb(c.back), QColor::fromRgb(c.text)});
    } else {
        // An empty style sheet gives the button back its platform look.
        setStyleSheet(QString());
    }
}

void CKorvexPlayEntryButton::SetDefaultColorsEditToBtn() {
    // A default-constructed palette gives the application's edit-field colours.
    const QPalette pal;
    SetColors({pal.color(QPalette::Base), pal.color(QPalette::Text)});
}

void CKorvexPlayEntryButtonSet::AddButton(CKorvexPlayEntryButton* button, int) {
    // Null buttons are skipped and the flag is ignored; the set never deletes what it holds.
    if (button) m_buttons.push_back(button);
}

void CKorvexPlayEntryButtonSet::SetRowRect(const QRect& row, int spread, int, int gap) {
    m_row = row;
    if (!spread || m_buttons.empty()) return;
    const int n = static_cast<int>(m_buttons.size());
    // Example: a row 300 wide with 4 buttons and gap 4 gives (300-12)/4 = 72, so buttons start 76
    // apart; the remainder of the division stays empty at the right end.
    const int width = (row.width() - (n - 1) * gap) / n;
    for (int i = 0; i < n; ++i)
        m_buttons[static_cast<size_t>(i)]->SetRectangle(
            QRect(row.left() + i * (width + gap), row.top() + gap, width, row.height() - 2 * gap));
}

void CKorvexPlayEntryButtonSet::EnableButtons(int enable) {
    for (CKorvexPlayEntryButton* b : m_buttons) b->EnableItem(enable);
}

void CKorvexPlayEntryButtonSet::Uncheck() {
    for (CKorvexPlayEntryButton* b : m_buttons) b->setChecked(false);
}

void CKorvexPlayEntryButtonSet::SetRegColorsToBtn(int on) {
    for (CKorvexPlayEntryButton* b : m_buttons) b->SetRegColorsToBtn(on);
}
