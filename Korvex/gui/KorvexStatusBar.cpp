/*
 * Manages the main window's status bar. Text panes are labels kept in m_panes: SetIndicators
 * rebuilds them, and SetPaneInfo reinserts a pane with its width share as the layout stretch.
 * Three notice labels are created on first use as permanent widgets at the right end. The
 * read-only and lock notices show a fixed short text, with the full detail in the tool tip and a
 * "notice" property; the dropped notice shows its own text. Each getter returns text only while
 * its label is visible.
 */
#include "Korvex/gui/KorvexStatusBar.h"

#include <QLabel>

#include "Korvex/gui/KorvexQtText.h"

CKorvexStatusBar::CKorvexStatusBar(QWidget* parent) : QStatusBar(parent) { setSizeGripEnabled(true); }

int CKorvexStatusBar::SetIndicators(const std::vector<int>& ids) {
    // The old labels are removed and deleted, so label pointers from earlier panes are no longer
    // valid.
    for (SPane& p : m_panes) {
        removeWidget(p.label);
        delete p.label;
    }
    m_panes.clear();
    for (int id : ids) {
        SPane p;
        p.id = id;
        p.label = new QLabel(this);
        // Labels are named by index: "pane0", "pane1" and so on.
        p.label->setObjectName(QString("pane%1").arg(m_panes.size()));
        p.label->setMinimumWidth(1);
        addWidget(p.label, p.share);
        m_panes.push_back(p);
    }
    return ids.empty() ? 0 : 1;
}

void CKorvexStatusBar::SetPaneInfo(int pane, int id, unsigned style, int widthPercent) {
    if (pane < 0 || pane >= GetPaneCount()) return;
    SPane& p = m_panes[static_cast<size_t>(pane)];
    p.id = id;
    p.style = style;
    // A share of zero or less becomes 1.
    p.share = widthPercent > 0 ? widthPercent : 1;
    // The share is the pane's stretch: it keeps its part of the width.
    removeWidget(p.label);
    // QStatusBar::removeWidget hides the label. Reinserting it at the same index applies the new
    // stretch, and show() makes it visible again.
    insertWidget(pane, p.label, p.share);
    p.label->show();
}

int CKorvexStatusBar::GetPaneId(int pane) const {
    return pane >= 0 && pane < GetPaneCount() ? m_panes[static_cast<size_t>(pane)].id : 0;
}

int CKorvexStatusBar::GetPaneShare(int pane) const {
    return pane >= 0 && pane < GetPaneCount() ? m_panes[static_cast<size_t>(pane)].share : 0;
}

std::string CKorvexStatusBar::GetPaneText(int pane) const {
    if (pane < 0 || pane >= GetPaneCount()) return std::string();
    return m_panes[static_cast<size_t>(pane)].label->text().toStdString();
}

void CKorvexStatusBar::SetPaneText(int pane, const std::string& text, int redraw) {
    if (pane < 0 || pane >= GetPaneCount()) return;
    QLabel* label = m_panes[static_cast<size_t>(pane)].label;
    // What a command said gives way to what the match shows next.
    if (!text.empty()) clearMessage();
    label->setText(QString::fromStdString(text));
    // repaint draws the label at once instead of waiting for the event loop.
    if (redraw) label->repaint();
}

namespace {

QLabel* Notice(QStatusBar* bar, QLabel*& label, const char* name) {
    // Each notice label is created once and then reused.
    if (!label) {
        label = new QLabel(bar);
        label->setObjectName(name);
        bar->addPermanentWidget(label);
    }
    return label;
}

// A notice's short text in the bar and its whole text as a plain tool tip;
// hidden while there is nothing to say.
void ShowNotice(QLabel* label, const QString& shown, const std::string& detail) {
    // An empty detail clears the text and hides the label.
    label->setText(detail.empty() ? QString() : shown);
    label->setToolTip(PlainToolTip(detail));
    // The detail is stored so ShownNotice can return it whole.
    label->setProperty("notice", QString::fromStdString(detail));
    label->setVisible(!detail.empty());
}

// The whole text of a notice while the bar shows it.
std::string ShownNotice(const QWidget* bar, const QLabel* label) {
    // isVisibleTo checks visibility relative to the bar, so a hidden main window does not hide a
    // notice that applies.
    return label && label->isVisibleTo(bar) ? label->property("notice").toString().toStdString() : std::string();
}

}  // namespace

void CKorvexStatusBar::SetReadOnlyNotice(const std::string& reason) {
    ShowNotice(Notice(this, m_readOnly, "readOnlyNotice"), tr("Read-only: held by another program"), reason);
}

std::string CKorvexStatusBar::GetReadOnlyNotice() const { return ShownNotice(this, m_readOnly); }

void CKorvexStatusBar::SetLockWarning(const std::string& warning) {
    ShowNotice(Notice(this, m_lockWarning, "lockWarning"), tr("Not locked: enter this match on one computer only"),
               warning);
}

std::string CKorvexStatusBar::GetLockWarning() const { return ShownNotice(this, m_lockWarning); }

void CKorvexStatusBar::SetDroppedNotice(const std::string& text) {
    QLabel* label = Notice(this, m_dropped, "droppedNotice");
    label->setText(QString::fromStdString(text));
    // The dropped notice shows its text as given, without a tool tip.
    label->setVisible(!text.empty());
}

std::string CKorvexStatusBar::GetDroppedNotice() const {
    return m_dropped && m_dropped->isVisibleTo(this) ? m_dropped->text().toStdString() : std::string();
}
