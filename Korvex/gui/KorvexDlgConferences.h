#pragma once
// Configure > Conferences...: the open season's conferences, each with its
// name, abbreviation and member teams (the conference reports read them).
// The list on the left picks the conference shown on the right; New adds
// one, Delete takes the shown one out. OK saves every change as one action
// (CKorvexConferenceTable); a table that cannot be saved stays open with the
// reason shown. Cancel drops the changes. User-interface thread.

#include <QDialog>

#include "Korvex/core/report/KorvexConferenceTable.h"

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

class CKorvexDlgConferences : public QDialog {
    Q_OBJECT
public:
    explicit CKorvexDlgConferences(QWidget* parent = nullptr);

    QListWidget* GetConferenceList() const { return m_list; }
    QLineEdit* GetNameEdit() const { return m_name; }
    QLineEdit* GetAbbrevEdit() const { return m_abbrev; }
    QListWidget* GetTeamList() const { return m_teams; }
    QPushButton* GetNewButton() const { return m_new; }
    QPushButton* GetDeleteButton() const { return m_delete; }
    const CKorvexConferenceTable& GetTable() const { return m_table; }

    void AddConference();
    void DeleteConference();
    // Saves; closes the dialog when saved.
    void accept() override;

private:
    void FillList(int select);
    void ShowConference();
    // The right side's edits into the table.
    void TakeEdits();
    void OnRowChanged(int row);

    CKorvexConferenceTable m_table;
    QListWidget* m_list;
    QLineEdit* m_name;
    QLineEdit* m_abbrev;
    QListWidget* m_teams;
    QPushButton* m_new;
    QPushButton* m_delete;
    int m_shown = -1;
    bool m_filling = false;
};
