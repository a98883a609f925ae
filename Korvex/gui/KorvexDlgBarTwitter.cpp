/*
 * Builds the message bar: a two-line edit, a running count against kMaxLength and a Copy button.
 * Each text change, typed or set through SetTwitterText, refreshes the count. Copy takes the text
 * as it stands.
 */
#include "Korvex/gui/KorvexDlgBarTwitter.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

CKorvexDlgBarTwitter::CKorvexDlgBarTwitter(QWidget* parent)
    : QWidget(parent), m_text(new QPlainTextEdit), m_count(new QLabel), m_copy(new QPushButton(tr("Copy"))) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    m_text->setObjectName("tweetText");
    m_text->setTabChangesFocus(true);
    m_text->setPlaceholderText(
        tr("The message about the match appears here when a match opens, a game ends or the match is over."));
    // Two lines of the edit's current font plus 12 pixels, so the bar's height follows the font
    // size.
    m_text->setFixedHeight(QFontMetrics(m_text->font()).lineSpacing() * 2 + 12);
    m_count->setObjectName("tweetCount");
    m_copy->setObjectName("tweetCopy");
    m_copy->setToolTip(tr("Copy the message to the clipboard"));
    // Copied between rallies: a click leaves the keyboard where the scorer
    // types the next one. Tab still reaches the button.
    m_copy->setFocusPolicy(Qt::TabFocus);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_count);
    layout->addWidget(m_copy);
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] { UpdateCount(); });
    connect(m_copy, &QPushButton::clicked, this, [this] { CopyText(); });
    // Shows "0/280" before any text arrives.
    UpdateCount();
}

void CKorvexDlgBarTwitter::SetTwitterText(const std::string& text) {
    m_text->setPlainText(QString::fromStdString(text));
}

std::string CKorvexDlgBarTwitter::GetTwitterText() const { return m_text->toPlainText().toStdString(); }

void CKorvexDlgBarTwitter::CopyText() { QApplication::clipboard()->setText(m_text->toPlainText()); }

void CKorvexDlgBarTwitter::UpdateCount() {
    // Counts code points, not UTF-16 units: a character stored as a surrogate pair counts once, so
    // a single such character plus "ab" shows 3/280.
    const int n = static_cast<int>(m_text->toPlainText().toUcs4().size());
    m_count->setText(QString("%1/%2").arg(n).arg(kMaxLength));
    // Too long: dark red on white, legible under any palette.
    m_count->setStyleSheet(n > kMaxLength ? "color: #B22222; background-color: #FFFFFF;" : "");
}
