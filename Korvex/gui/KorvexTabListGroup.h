#pragma once
// A group of lists under a row of tabs, one tab per list: either the list
// of the selected tab alone (ShowSingleList) or every list one above the
// other (ShowAllLists). User-interface thread.

#include <QWidget>
#include <string>
#include <vector>

class QTabBar;
class QVBoxLayout;

class CKorvexTabListGroup : public QWidget {
    Q_OBJECT
public:
    explicit CKorvexTabListGroup(QWidget* parent = nullptr);
    ~CKorvexTabListGroup() override;

    // Adds a list (reparented into the group) under a tab.
    void AddList(QWidget* list, const std::string& caption);
    // The team view mode to start with: 1, one list at a time.
    int InitializeGroup();
    // Shows one list alone; -1 the selected tab's. Selects its tab.
    void ShowList(int index);
    void ShowAllLists();
    void ShowSingleList();
    bool ShowsAllLists() const { return m_all; }
    int GetCurSel() const;
    void SetCurSel(int index);
    int GetListCount() const { return static_cast<int>(m_lists.size()); }
    QWidget* GetList(int index) const;
    QTabBar* GetTabBar() const { return m_tabs; }

signals:
    // The user chose another tab.
    void SelectionChanged(int index);

private:
    QTabBar* m_tabs = nullptr;
    QVBoxLayout* m_layout = nullptr;
    std::vector<QWidget*> m_lists;
    bool m_all = false;
};
