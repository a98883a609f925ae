/*
 * Stacks lists under a tab bar in a vertical layout, where tab and list share an index. Clicking a
 * tab emits SelectionChanged with its index; setting the current tab from code is done with the
 * tab bar's signals blocked. In single-list mode only the current list is visible, while in
 * all-lists mode every list shows and the tabs only mark the selection.
 */
#include "Korvex/gui/KorvexTabListGroup.h"

#include <QSignalBlocker>
#include <QTabBar>
#include <QVBoxLayout>

#include "Korvex/gui/KorvexQtText.h"

CKorvexTabListGroup::CKorvexTabListGroup(QWidget* parent) : QWidget(parent) {
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(2);
    m_tabs = new QTabBar(this);
    m_tabs->setExpanding(false);
    m_layout->addWidget(m_tabs);
    connect(m_tabs, &QTabBar::tabBarClicked, this, [this](int index) {
        // tabBarClicked gives -1 for a click outside any tab, and that click is ignored.
        if (index >= 0) emit SelectionChanged(index);
    });
}

CKorvexTabListGroup::~CKorvexTabListGroup() = default;

void CKorvexTabListGroup::AddList(QWidget* list, const std::string& caption) {
    list->setParent(this);
    // A stretch of 1 lets the lists take the height the tab bar leaves.
    m_layout->addWidget(list, 1);
    m_lists.push_back(list);
    QSignalBlocker block(m_tabs);
    m_tabs->addTab(PlainCaption(caption));
}

int CKorvexTabListGroup::InitializeGroup() {
    ShowSingleList();
    // The group starts in single-list mode showing the first list.
    ShowList(0);
    return 1;
}

QWidget* CKorvexTabListGroup::GetList(int index) const {
    return index >= 0 && index < GetListCount() ? m_lists[static_cast<size_t>(index)] : nullptr;
}

int CKorvexTabListGroup::GetCurSel() const { return m_tabs->currentIndex(); }

void CKorvexTabListGroup::SetCurSel(int index) {
    QSignalBlocker block(m_tabs);
    m_tabs->setCurrentIndex(index);
}

void CKorvexTabListGroup::ShowList(int index) {
    // An index below 0 means the current tab.
    if (index < 0) index = GetCurSel();
    if (index < 0 || index >= GetListCount()) return;
    SetCurSel(index);
    // In all-lists mode only the tab moves; every list stays visible.
    if (m_all) return;
    for (int i = 0; i < GetListCount(); ++i) m_lists[static_cast<size_t>(i)]->setVisible(i == index);
}

void CKorvexTabListGroup::ShowAllLists() {
    m_all = true;
    for (QWidget* list : m_lists) list->setVisible(true);
}

void CKorvexTabListGroup::ShowSingleList() {
    m_all = false;
    ShowList(-1);
}
