#pragma once
// What a box-score grid does beyond showing and storing a player's cell:
// lower bounds for the computed totals, the cells that follow a change
// (hitting percentage, team row, game row, pass ratings and reception
// attempts, written back to SEASON where the ratings say so), and the game
// rows, stored in PERIODTOTALS in match-totals entry.
//
// The logic reads and writes the grid through IPlixBoxGridCells, so it runs
// without a screen. One user action (an edit or a step with everything that
// follows it) is one transaction: the cells it sets are held back and shown
// only once the action has committed, so a failed write changes no cell.
// User-interface thread.

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Korvex/core/records/KorvexIds.h"

// The grid as the logic sees it. Rows 0 to n - 1 are players, row n the
// team row, rows n + 1 to n + g the game rows.
class IPlixBoxGridCells {
public:
    virtual ~IPlixBoxGridCells() = default;
    virtual int GetPlayerRowCount() const = 0;  // n
    virtual int GetGameCount() const = 0;       // g
    virtual TPlrID GetRowPlayer(int row) const = 0;
    virtual TTmID GetGridTeam() const = 0;
    // The game whose figures the player and team rows show; 0 for the
    // whole match.
    virtual int GetShownGame() const = 0;
    // The column of a field (any case) or of a header (exact, with its
    // blanks); -1 when the grid has none.
    virtual int GetColFromStat(const std::string& field) const = 0;
    virtual int GetColFromHeader(const std::string& header) const = 0;
    virtual std::string GetColumnField(int col) const = 0;
    virtual std::string GetColumnHeader(int col) const = 0;
    virtual int GetColumnCount() const = 0;
    virtual std::string GetCellText(int row, int col) const = 0;
    virtual void SetCellText(int row, int col, const std::string& text) = 0;
    // The same cell in the other grid of the team (statistics and pass
    // ratings), found by field.
    virtual void SyncSiblingCell(int row, const std::string& field, const std::string& text) = 0;
};

class CPlixBoxGridLogic {
public:
    explicit CPlixBoxGridLogic(IPlixBoxGridCells& cells) : m_cells(cells) {}

    int TeamRow() const { return m_cells.GetPlayerRowCount(); }
    bool IsGameRow(int row) const { return row > TeamRow(); }

    // ----- player cells (the caller has checked that the cell may change)
    // Stores a typed value into a player's cell: a counter as typed, a
    // computed total (TotAttacks, TotServes, TotAssAtt) through its free
    // part (OA, SO, OASSIST). A value below the total's lower bound, below
    // 0, or a text that is not digits is refused: the cell shows the stored
    // value again and 0 is returned. 1 when stored with everything that
    // follows it.
    int CommitEdit(int row, int col, const std::string& text);
    // Steps a player's cell by amount; never below 0 or below a computed
    // total's bound. 1 when stored with everything that follows it.
    int Step(int row, int col, int amount);

    // ----- game rows (match-totals entry only; the caller checks the mode)
    // Stores a typed kill, error or total-attack value of a game row into
    // its PERIODTOTALS row. Refused (0, the stored values shown) for a
    // value below 0, a total below kills + errors, a row that does not
    // exist, another column, or a text that is not digits.
    int CommitGameRowEdit(int row, int col, const std::string& text);
    // Adds amount to the game row's total of the column unless it would go
    // below 0 (for total attacks: below kills + errors). 1 when changed.
    int StepGameRow(int row, int col, int amount);

    // ----- refills (no transaction: they only read)
    // The game rows' labels and values (after the player and team rows).
    void FillGameRows();
    // Game row of game (below 0: the open game): in match-totals entry the
    // team's PERIODTOTALS row, else the sums of the players' cells.
    void UpdateGameRow(int game);

    // The value shown for a player's cell from SEASON (a counter or a
    // computed total); 0 when unread.
    int64_t StoredValue(TPlrID player, const std::string& field) const;
    // The lower bound of a computed total for the player; 0 for others.
    int64_t LowerBound(TPlrID player, const std::string& field) const;
    // Shows the team row's total attacks ("%2d") and hitting percentage
    // (statistics grids only).
    void ShowTeamAttackTotals() {
        UpdateTeamAttackTotals();
        Flush();
    }
    // While held, a change still stores everything that follows it, but
    // the cells only derived from the season (computed totals, percentages,
    // averages, the team and game rows) are left for the caller, who
    // refills the whole grid once a run of changes is over: remote lines
    // applied as a batch would otherwise read the whole team again for
    // every line. A step of a counter that moves no other stored cell is
    // then written to the season alone; each cell so stepped is shown once,
    // with its stored value, when the hold ends.
    void HoldDerivedCells(bool hold);

private:
    // The cells set by the running action, shown once it commits.
    std::string Text(int row, int col) const;
    void Set(int row, int col, const std::string& text);
    void Sibling(int row, const std::string& field, const std::string& text);
    void Flush();
    void Discard();

    // Stores a value into a player's cell; false on a failed write.
    bool Store(TPlrID player, const std::string& field, int64_t value);
    // Runs work as one action; shows its cells after commit, else shows
    // the stored values of the cell again.
    int RunAction(int row, int col, const std::function<bool()>& work);
    bool StoreAndFollow(int row, int col, int64_t value);
    bool Follow(int row, int col, const std::string& field);
    void RestoreCell(int row, int col);

    void UpdateRowPercentage(int row);
    void SumTeamRow();
    void UpdateTeamAttackTotals();
    bool UpdatePassRatings(int row, bool force);
    bool UpdateReceptionAttempts(int row);
    // The "Avg" cells of the row and the team row, from the stored ratings.
    void UpdatePassAverages(int row);
    // In a play-by-play match a figure the entered plays count is lowered
    // only when the scorer says so (asked once per figure and action).
    bool AgreesToLower(TPlrID player, const std::string& field, int64_t value);
    int GameRowAction(int row, int col, bool typed, int64_t value);
    // A game row's kills, errors and other attempts.
    struct SAttacks {
        int64_t kills = 0, errors = 0, others = 0;
    };
    void ShowGameRow(int game, const SAttacks& attacks);
    // The sums of the players' cells of every game of the open match that
    // has any (below 0 counts as 0), by game.
    std::map<int, SAttacks> ReadPlayerAttacksByGame() const;

    IPlixBoxGridCells& m_cells;
    std::map<std::pair<int, int>, std::string> m_pending;
    struct SSibling {
        int row;
        std::string field, text;
    };
    std::vector<SSibling> m_pendingSiblings;
    std::set<std::string> m_lowerAsked;
    bool m_holdDerived = false;
    // The cells stepped in the season alone while held, by row and column.
    std::set<std::pair<int, int>> m_heldSteps;
};

// Steps a team's score of one game of the open match (PERIODS) by amount,
// never below 0; a game without a score row gets one. One action; 1 when
// the score changed, 0 when it would go below 0 or the write failed (shown).
[[nodiscard]] int PlixStepGameScore(TTmID team, int game, int amount);
// Stores a typed score (digits only, at most 32767) as that team's score of
// the game, through the same write as the step. 1 when the score changed;
// 0 for refused text, the same score or a failed write (shown).
[[nodiscard]] int PlixSetGameScore(TTmID team, int game, const std::string& text);
