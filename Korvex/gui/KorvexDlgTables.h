#pragma once
// Teams... and Rosters...: the season's teams, and one team's roster, as
// small tables to edit. OK saves the whole table as one action (see
// CKorvexTeamTable, CKorvexRosterTable); a table that cannot be saved stays
// open with the reason shown. Cells take at most their column's characters;
// jersey numbers take digits only. User-interface thread.

#include <QDialog>
#include <string>
#include <vector>

#include "Korvex/core/shell/KorvexRosterTables.h"

class QComboBox;
class QTableWidget;

class CKorvexDlgTeams : public QDialog {
    Q_OBJECT
public:
    explicit CKorvexDlgTeams(QWidget* parent = nullptr);
    QTableWidget* GetTable() const { return m_table; }
    void AddRow();
    void DeleteRow(int row);
    // Saves; closes the dialog when saved.
    void accept() override;

private:
    QTableWidget* m_table;
    std::vector<unsigned long> m_deleted;
};

class CKorvexDlgRosters : public QDialog {
    Q_OBJECT
public:
    // positions: what the position column offers.
    CKorvexDlgRosters(const std::vector<std::string>& positions, QWidget* parent = nullptr);
    QComboBox* GetTeamChooser() const { return m_team; }
    QTableWidget* GetTable() const { return m_table; }
    unsigned long GetTeam() const { return m_teamId; }
    void AddRow();
    void DeleteRow(int row);
    // Saves the roster shown. 1 when saved (or nothing changed).
    int Save();
    void accept() override;

private:
    void LoadTeam();
    void OnTeamChosen();
    std::vector<SKorvexPlayerRow> Rows() const;

    std::vector<std::string> m_positions;
    QComboBox* m_team;
    QTableWidget* m_table;
    unsigned long m_teamId = 0;
    std::vector<unsigned long> m_deleted;
    bool m_changed = false;
    bool m_loading = false;
};
