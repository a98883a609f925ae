#pragma once
// The in-game statistics lists and their controllers.
//
// CKorvexStatisticsList: a team's list: one row per player (item data: the
// player id), then a team row (item data: the team player), columns from a
// CKorvexColumnArray after the number and name columns. Its roster
// controller fills the rows; its statistics controller reads the values of
// the open game, or of the match (SetShowCompTotals(1)), from SEASON in one
// grouped query and writes the cells.
// CKorvexPlayerList: the list as the screens set it up (InitializeList).
// CKorvexInGameList: the six players on court (IKorvexInGameList), placed by
// a CKorvexInGameController.
// User-interface thread.

#include <string>
#include <vector>

#include "Korvex/core/pbp/KorvexPbpScreens.h"
#include "Korvex/core/records/KorvexIds.h"
#include "Korvex/core/shell/KorvexColumnArray.h"
#include "Korvex/gui/KorvexListCtrl.h"
#include "Korvex/gui/KorvexStatRecord.h"

class CKorvexStatisticsList;
class CKorvexDBPlayerRec;

// Players by jersey number as a number ("2" before "10"); other numbers
// after them, in the order given. The stored numbers sort as text.
void KorvexSortByJerseyNumber(std::vector<CKorvexDBPlayerRec>& players);

// What a list's controllers share: the list they fill and its team.
class IKorvexListController {
public:
    virtual ~IKorvexListController() = default;
    void SetPlayerList(CKorvexStatisticsList* list) { m_list = list; }
    CKorvexStatisticsList* GetPlayerList() const { return m_list; }
    // The team of the list; invalid without one.
    TTmID GetTMID() const;

private:
    CKorvexStatisticsList* m_list = nullptr;
};

// Fills a list's rows with the team's players.
class CKorvexRosterController : public IKorvexListController {
public:
    ~CKorvexRosterController() override = default;
    // One row per active player of the team by NUMBER, then the team row.
    // A player made inactive keeps his row where he has figures in the
    // match KeptMatch names (the open match).
    virtual void PopulateList();
    // Rereads one player's number and name.
    virtual void UpdatePlayer(const TPlrID& player);
    // Whether the list's player rows are those PopulateList gives now: a
    // player made inactive loses his row when his last figure in the match
    // is taken back.
    bool ListsTheRoster() const;
    // A row for a player (appended); its index.
    virtual int AddRowItem(const TPlrID& player);
    virtual int AddPlayer(const TPlrID& player) { return AddRowItem(player); }
    // Whether the list holds as many players as it may (0: no limit).
    virtual bool IsFull() const;
    void SetCapacity(int players) { m_capacity = players; }
    int GetCapacity() const { return m_capacity; }
    virtual void LeftButtonDown() {}
    virtual void LeftButtonUp() {}

protected:
    virtual unsigned long KeptMatch() const;

private:
    int m_capacity = 0;
};

// Reads a list's statistics: the first record holds the columns' statistics
// of a player row, the second (the team record) those of the team row plus
// any the controller adds.
class CKorvexStatsController : public IKorvexListController {
public:
    ~CKorvexStatsController() override = default;
    CKorvexColumnArray& GetColumns() { return m_columns; }
    const CKorvexColumnArray& GetColumns() const { return m_columns; }
    CKorvexStatRecord& GetPlayerRecord() { return m_records[0]; }
    CKorvexStatRecord& GetTeamRecord() { return m_records[1]; }
    const CKorvexStatRecord& GetTeamRecord() const { return m_records[1]; }
    // Integer options kept for the program's controllers.
    void SetOption(int index, int value) { m_options[index & 1] = value; }
    int GetOption(int index) const { return m_options[index & 1]; }

    // Every player row and the team row again.
    virtual void UpdateStats();
    // The rows of the players a play names, and the team row; any other
    // object rereads everything.
    virtual void UpdateStats(const IKorvexEditableObject* obj);
    // The team row (the argument is the program's).
    virtual void UpdateTeamTotals(int option);

protected:
    // Reads the rows of the given players (all rows when empty).
    void ReadPlayers(const std::vector<unsigned long>& players);

private:
    CKorvexColumnArray m_columns;
    CKorvexStatRecord m_records[2];
    int m_options[2] = {0, 0};
};

class CKorvexStatisticsList : public CKorvexListCtrl, public IKorvexStatisticsList {
    Q_OBJECT
public:
    explicit CKorvexStatisticsList(QWidget* parent = nullptr);
    ~CKorvexStatisticsList() override;

    void SetTeam(TTmID team) { m_team = team; }
    TTmID GetTeam() const { return m_team; }
    // The controllers (not owned).
    void SetRosterController(CKorvexRosterController* roster);
    void SetStatsController(CKorvexStatsController* stats);
    CKorvexRosterController* GetRosterController() const { return m_roster; }
    CKorvexStatsController* GetStatsController() const { return m_stats; }

    // The list columns before the statistics (number and name).
    static constexpr int kNumberColumn = 0;
    static constexpr int kNameColumn = 1;
    static constexpr int kFirstStatColumn = 2;
    // The list column of a statistics column.
    static int ListColumn(int statColumn) { return statColumn + kFirstStatColumn; }

    // The rows again (roster controller).
    virtual void UpdateRoster();
    void UpdateStats() override;
    void UpdateStats(const IKorvexEditableObject* obj) override;
    void SetShowCompTotals(int matchTotals) override { m_compTotals = matchTotals != 0; }
    int GetShowCompTotals() const { return m_compTotals ? 1 : 0; }
    // The game whose statistics are shown; 0 for the match.
    int GetShownPeriod() const;

    // The team row (the last row when the team has one), -1 for none.
    int GetTeamRow() const;
    void SetTeamRowPlayer(const TPlrID& teamPlayer) { m_teamPlayer = teamPlayer; }
    TPlrID GetTeamRowPlayer() const { return m_teamPlayer; }
    // The row of a player, -1 when not listed.
    int FindPlayer(const TPlrID& player) const { return player.IsValid() ? FindItemData(player.GetValue()) : -1; }
    int NumberOfPlayers() const { return GetItemCount(); }
    TPlrID GetPlayerAt(int row) const { return TPlrID(GetItemData(row)); }

    // Writes one cell of a statistics column from a record.
    void UpdateCell(int row, int statColumn, const CKorvexStatRecord& record);
    // A statistic as its column shows it.
    virtual std::string FormatStat(const SKorvexColumn& column, double value) const;

private:
    TTmID m_team;
    TPlrID m_teamPlayer;
    bool m_compTotals = false;
    CKorvexRosterController* m_roster = nullptr;
    CKorvexStatsController* m_stats = nullptr;
};

class CKorvexPlayerList : public CKorvexStatisticsList {
    Q_OBJECT
public:
    explicit CKorvexPlayerList(QWidget* parent = nullptr);
    ~CKorvexPlayerList() override;
    // The team, the columns (the statistics controller's when null) and the
    // name column's width; builds the columns and the rows.
    virtual void InitializeList(TTmID team, CKorvexColumnArray* columns, int nameWidth);
    virtual void ClearPlayers();
};

// Places the players of a lineup on the rows of an on-court list.
class CKorvexInGameController : public CKorvexRosterController {
public:
    ~CKorvexInGameController() override = default;
    // Shows the players, each on the row the program gives it
    // (ClaimPlayerPosition; a player without one takes ClaimFreePosition).
    virtual void ShowPlayers(const TPbpPlayerArray& players);
    virtual void ClearPlayers();
    void SelectPosition(int row);
    void PopulateList() override {}
    // The row (0-5) of a player of the lineup, negative when none.
    virtual int ClaimPlayerPosition(const TPlrID& player) = 0;
    // A free row: position when free, else the first free one.
    virtual int ClaimFreePosition(int position) = 0;
};

class CKorvexInGameList : public CKorvexPlayerList, public IKorvexInGameList {
    Q_OBJECT
public:
    static constexpr int kRows = 6;
    explicit CKorvexInGameList(QWidget* parent = nullptr);
    ~CKorvexInGameList() override;
    // Six empty rows for the team.
    virtual void InitializeList(TTmID team);
    using CKorvexPlayerList::InitializeList;
    CKorvexInGameController* GetInGameController() const;

    void ShowPlayers(const TPbpPlayerArray& players) override;
    void ClearPlayers() override;
    int GetSelectedRow() const override { return CKorvexListCtrl::GetSelectedRow(); }
    TPbpPlayerID GetPlayer(int row) const override { return GetItemData(row); }
    // Writes a player (or nobody) into a row.
    void SetRowPlayer(int row, const TPlrID& player);
};
