#pragma once
// The editable statistics grid of the box-score screen: one per team for
// the statistics and one per team for the pass ratings. Rows: the team's
// players, the team row, then one row per game of the match (item data -2,
// "+" and "Game %d"). A cell takes digits only; what a typed or stepped
// value does (bounds, the cells that follow it, the game rows stored in
// match-totals entry) is CPlixBoxGridLogic's, one action per change.
// User-interface thread.

#include <functional>
#include <string>
#include <unordered_map>

#include "Korvex/core/shell/KorvexColumnArray.h"
#include "Korvex/gui/KorvexStatisticsList.h"
#include "Volleyball/stats/PlixBoxGridLogic.h"

class QLabel;
class CPlixRemoteStatsData;

class CPlixViewBoxListCtrl : public CKorvexStatisticsList, public IPlixBoxGridCells {
    Q_OBJECT
public:
    // The item data of a game row.
    static constexpr unsigned long kGameRowData = static_cast<unsigned long>(-2);
    // Sets the same field's cell of the team's other grid.
    using SiblingSync = std::function<void(CPlixViewBoxListCtrl*, int, const std::string&, const std::string&)>;

    explicit CPlixViewBoxListCtrl(QWidget* parent = nullptr);
    ~CPlixViewBoxListCtrl() override;
    // Names the player of `row` in the screen's player label, when the grid
    // has one (the statistics grids), as a cell chosen there does.
    void ShowCurrentPlayer(int row);

    // The team, the game count and the columns (the grid keeps its own copy;
    // the first two are the number and the name). Fills the rows.
    void InitializeList(TTmID team, int games, const CKorvexColumnArray& columns, int option);
    const CKorvexColumnArray& GetColumns() const { return m_columns; }
    // The view mode of the screen (0 by match, 1 by game).
    void SetViewMode(int mode) { m_viewMode = mode; }
    void SetSiblingSync(SiblingSync sync) { m_siblingSync = std::move(sync); }
    // The label that names the player of the current row.
    void SetPlayerStatic(QLabel* label) { m_playerStatic = label; }

    // Refills the player rows, the team row and the game rows.
    virtual void UpdateStatsList();
    // Refills them now, or once the scorer's open editor has closed: a
    // refill would drop what is being typed (remote lines).
    void UpdateStatsListWhenNotTyping();
    // The open game changed: the grid shows it.
    void ChangeStatsPeriod() { UpdateStatsList(); }

    // Commits a typed text into the current cell. 1 when stored.
    virtual int SetEditCell(const std::string& text);
    // Steps the current cell. 1 when stored.
    virtual int IncrementStat(int amount);
    virtual int DecrementStat();
    // Commits the text of an editor still open.
    void SetBufferToCell();
    // An open match that is not finished.
    int CheckEntryMode(int option) const;
    // Whether the current column may change.
    virtual int CheckFieldEntryMode() const;
    // A remote INCREMENT: steps the player's cell of the line's statistic.
    // 1 when a step was made.
    int ApplyRemoteStat(const CPlixRemoteStatsData* data);
    // Sets the cell of a field in a row (from the sibling grid).
    void UpdateFieldCell(int row, const std::string& field, const std::string& text);
    // While held, steps leave the derived cells to the next UpdateStatsList,
    // the name of the current row's player waits for the release, and so
    // does the move of the current cell to the cell a remote line stepped
    // last (a batch moved it line after line).
    void HoldDerivedCells(bool hold);

    // IPlixBoxGridCells
    int GetPlayerRowCount() const override { return m_playerRows; }
    int GetGameCount() const override { return m_games; }
    TPlrID GetRowPlayer(int row) const override { return TPlrID(GetItemData(row)); }
    TTmID GetGridTeam() const override { return GetTeam(); }
    int GetShownGame() const override { return GetShownPeriod(); }
    int GetColFromStat(const std::string& field) const override { return m_columns.GetColFromStat(field); }
    int GetColFromHeader(const std::string& header) const override { return m_columns.GetColFromHeader(header); }
    std::string GetColumnField(int col) const override;
    std::string GetColumnHeader(int col) const override;
    int GetColumnCount() const override { return CKorvexStatisticsList::GetColumnCount(); }
    std::string GetCellText(int row, int col) const override { return GetItemText(row, col); }
    void SetCellText(int row, int col, const std::string& text) override { SetItemText(row, col, text); }
    void SyncSiblingCell(int row, const std::string& field, const std::string& text) override;

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    // Hidden with the keyboard focus (a tab chose another list), the grid
    // hands the focus on and keeps its current cell.
    bool focusNextPrevChild(bool next) override;

private:
    bool IsTyping() const { return state() == QAbstractItemView::EditingState; }
    // Steps a cell, as IncrementStat steps the current one.
    int StepCell(int row, int col, int amount);
    // Whether the column may change.
    int FieldEntryModeAt(int col) const;
    // The first row of a player; -1 when none.
    int PlayerRow(unsigned long player);

    CKorvexRosterController m_rosterController;
    CKorvexStatsController m_statsController;
    CKorvexColumnArray m_columns;
    CPlixBoxGridLogic m_logic{*this};
    int m_games = 0;
    int m_playerRows = 0;
    int m_viewMode = 0;
    SiblingSync m_siblingSync;
    QLabel* m_playerStatic = nullptr;
    bool m_holdDerived = false;
    // A refill waits for the open editor to close.
    bool m_refillLate = false;
    // The current row moved while held: its player is named on release.
    bool m_playerLate = false;
    // The cell a remote line stepped last while held; row -1 for none.
    int m_lateRow = -1, m_lateCol = -1;
    // While held, the player of each row, read once; m_rowsMapped is the
    // number of player rows read (-1 before the first line).
    std::unordered_map<unsigned long, int> m_rowOfPlayer;
    int m_rowsMapped = -1;
};
