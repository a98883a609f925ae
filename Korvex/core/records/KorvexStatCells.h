#pragma once
// One player's statistic cells in SEASON: the row of (match, game, player),
// created when missing. The column is checked against the schema before any
// SQL is built; values are bound. Each returns 1 on success; a failure is
// shown to the user and returns 0. The writes go through the write path:
// the cells of one play are written inside the play's action (KorvexWrite),
// and a write that fails makes the whole action fail.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Korvex/core/records/KorvexIds.h"

[[nodiscard]] int KorvexAddToStat(unsigned long compId, int game, TPlrID player, const std::string& column, int amount);
[[nodiscard]] int KorvexSetStat(unsigned long compId, int game, TPlrID player, const std::string& column, int value);
// Inside a running action (KorvexWrite): steps the cell by amount when its
// new value stays within [low, high] (a missing row counts from 0 and is
// made), without a savepoint of its own: what it writes is one statement,
// written whole or not at all. 1 when stepped; 0 when the value would leave
// the range, or after a failure was shown, the action's other writes
// standing. A failure that ends the whole transaction throws, to fail the
// action with it. Outside an action the step is an action of its own.
[[nodiscard]] int KorvexStepStatInAction(unsigned long compId, int game, TPlrID player, const std::string& column,
                                         int amount, int64_t low, int64_t high);
// Reads a cell (a counter: 64 bits); 0 when the row does not exist (value 0).
int KorvexGetStat(unsigned long compId, int game, TPlrID player, const std::string& column, int64_t& value);
// The same into an int, for callers not yet reading 64 bits: a value that
// does not fit is refused (0, after telling the user), never wrapped.
int KorvexGetStat(unsigned long compId, int game, TPlrID player, const std::string& column, int& value);
// True for a SEASON counter column that statistics may be written to.
bool IsSeasonStatColumn(const std::string& column);

class CKorvexDatabase;
// Throws (a failed write) when moving the cell by amount would pass the
// range of a 64-bit count; a missing row counts from 0.
void KorvexCheckStatAdd(CKorvexDatabase& db, unsigned long compId, int game, unsigned long player,
                        const std::string& column, int64_t amount);
// The same for several cells of one row, read with one statement; the
// first cell that would pass the range, in the order given, throws.
void KorvexCheckStatAdds(CKorvexDatabase& db, unsigned long compId, int game, unsigned long player,
                         const std::vector<std::pair<std::string, int64_t>>& adds);
// Sets the given SEASON columns of every row of the match to 0, and the
// SCORE of every PERIODS row of the match (the first step of a rebuild).
[[nodiscard]] int KorvexZeroMatchStats(CKorvexDatabase* db, unsigned long compId,
                                       const std::vector<std::string>& seasonColumns);
// Deletes the match's SEASON rows whose every statistic is 0: what the
// plays credited to a player was all taken back (a substitution undone), so
// he has no row in the match, as one who never came on. Throws on failure.
void KorvexDropEmptyStatRows(CKorvexDatabase& db, unsigned long compId);
// Told by a writer that has just written every SEASON row of the match and
// left none whose every statistic is 0 (a rebuild's batch): the next
// KorvexDropEmptyStatRows of the match within the same action has nothing to
// delete, and does not read the rows again, unless anything was written
// since. Forgotten when the action ends, either way.
void KorvexNoEmptyStatRows(CKorvexDatabase& db, unsigned long compId);

// One SEASON column of the open game of the open match.
class CKorvexDBSeasonSingleStat {
public:
    // mode is kept for the callers' sake (0 reading, 1 writing); both work.
    explicit CKorvexDBSeasonSingleStat(std::string column, int mode = 1) : m_column(std::move(column)), m_mode(mode) {}
    int GetStat(TPlrID player, int64_t& value) const;
    int GetStat(TPlrID player, int& value) const;  // as KorvexGetStat into an int
    [[nodiscard]] int SetStat(TPlrID player, int value) const;
    [[nodiscard]] int AddToStat(TPlrID player, int amount) const;
    const std::string& GetColumn() const { return m_column; }
    int GetMode() const { return m_mode; }

private:
    std::string m_column;
    int m_mode;
};
