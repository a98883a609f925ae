#pragma once
// The season statistics of one team's players on the start screen: a row
// per player with the player's totals over every match of the open season,
// in the statistics columns of the settings or, while the settings hold
// none, in the program's default columns (CKorvexApp::GetDefaultStatColumns).
// The settings' list is section "Statistics", key "Columns": the fields or
// statistic keys of default columns, separated by commas, in the order to
// show; names that are no default column are passed over. User-interface
// thread.

#include <QWidget>

#include "Korvex/core/shell/KorvexColumnArray.h"
#include "Korvex/gui/KorvexStatisticsList.h"

class QComboBox;

// The columns a season statistics list shows: the settings' list, else the
// defaults. The number and name columns come first.
void KorvexSeasonStatColumns(CKorvexColumnArray& columns);

// Reads each player's season totals into the list.
class CKorvexSeasonStatsController : public CKorvexStatsController {
public:
    void UpdateStats() override;
    void UpdateStats(const IKorvexEditableObject*) override { UpdateStats(); }
    void UpdateTeamTotals(int) override {}
};

// Players without the team row: a season's team totals are the reports'.
class CKorvexSeasonRosterController : public CKorvexRosterController {
public:
    void PopulateList() override;

protected:
    // The season's figures show the roster as it is, whatever match is open.
    unsigned long KeptMatch() const override { return 0; }
};

class CKorvexSeasonStats : public QWidget {
    Q_OBJECT
public:
    explicit CKorvexSeasonStats(QWidget* parent = nullptr);

    // The open season's teams again, and the chosen team's players.
    void Refresh();
    QComboBox* GetTeamBox() const { return m_team; }
    CKorvexPlayerList* GetList() const { return m_list; }

private:
    void ShowTeam();

    QComboBox* m_team;
    CKorvexPlayerList* m_list;
    CKorvexSeasonRosterController m_roster;
    CKorvexSeasonStatsController m_stats;
};
