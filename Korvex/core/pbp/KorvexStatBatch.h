#pragma once
// The statistics a rebuild credits, gathered in memory while it credits the
// match object by object, and written at its end once per row of the season
// (SEASON rows, with every cell the rebuild moved) and once per score step.
// Many plays credit the same cells (every credited player's PLAYED, the
// players on court's INGAME, the game's score after every rally): written
// as they come, a rebuild wrote about five times per play.
//
// While a batch lives it is the active one: the cell writes of the match's
// objects (KorvexCreditAdd/KorvexCreditSet, and the steps the sport defers
// with Once) go to it instead of the season. Reading a cell while a batch
// gathers gives its value from before the batch; nothing the rebuild does
// reads them. A batch made while another is active joins it. The gathered
// writes are dropped unless Write runs, so an action that rolls back leaves
// nothing behind. User-interface thread.

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/records/KorvexIds.h"

class CKorvexDatabase;
class CKorvexStatement;

// A statistic column that the program's own tables name (its name a string
// that lives as long as the program): the name, and a number given to the
// name once for the process, by which a batch finds the column without
// comparing names (a rebuild names a few dozen columns tens of thousands of
// times). Any thread.
class CKorvexStatColumn {
public:
    explicit CKorvexStatColumn(const char* name);
    const char* Name() const { return m_name; }
    int Number() const { return m_number; }

private:
    const char* m_name;
    int m_number;
};

class CKorvexStatBatch {
public:
    CKorvexStatBatch();
    ~CKorvexStatBatch();
    CKorvexStatBatch(const CKorvexStatBatch&) = delete;
    CKorvexStatBatch& operator=(const CKorvexStatBatch&) = delete;

    // The batch gathering now, or null.
    static CKorvexStatBatch* Active();

    // A cell of SEASON moved by an amount, or given a value; the later
    // writes of a cell apply after the earlier ones, as written one by one.
    // 0 (after telling the user) for a column that is not a statistic or a
    // cell without its match, game or player, as the season would refuse.
    [[nodiscard]] int Add(unsigned long compId, int game, TPlrID player, std::string_view column, int amount);
    [[nodiscard]] int Set(unsigned long compId, int game, TPlrID player, std::string_view column, int value);
    [[nodiscard]] int Add(unsigned long compId, int game, TPlrID player, const CKorvexStatColumn& column, int amount);
    [[nodiscard]] int Set(unsigned long compId, int game, TPlrID player, const CKorvexStatColumn& column, int value);
    // Add of one cell and then Set of another of the same row (a player
    // credited and marked as having played), the row found once.
    [[nodiscard]] int AddAndSet(unsigned long compId, int game, TPlrID player, const CKorvexStatColumn& added,
                                int amount, const CKorvexStatColumn& given, int value);
    // The match a play's cells go to, worked out by match() once per game
    // (period, not null: the object that holds the play's event) while the
    // batch lives, as GameOf: nothing moves a game to another match, nor
    // opens another, while a rebuild credits the match.
    template <class Match>
    unsigned long MatchOf(const void* period, Match&& match) {
        return m_matchOf.Of(period, std::forward<Match>(match));
    }
    // Set of the same cell of several players (the empty ids skipped).
    [[nodiscard]] int SetEach(unsigned long compId, int game, const TPlrID* players, size_t count,
                              const CKorvexStatColumn& column, int value);
    // Whether SetEach of the same players, column and value would change
    // nothing: each valid player's cell has already been given that value in
    // the batch. A rebuild marks the same six players on court at side out
    // after side out; false whenever the batch cannot tell at once (a row not
    // met lately), so that the caller writes them.
    bool HoldsEach(unsigned long compId, int game, const TPlrID* players, size_t count, const CKorvexStatColumn& column,
                   int64_t value);
    // The rebuild's first step: the given SEASON columns of every row of
    // the match (of one of its games, when game is above 0) start from 0.
    // They are zeroed as the rows are written, each row once (a row the
    // batch has no cell of, with one statement of its own), not by a write
    // of every row before. 0 (after telling the user) for a column that is
    // not a statistic.
    [[nodiscard]] int FromZero(unsigned long compId, const std::vector<std::string>& columns, int game = 0);
    // With FromZero, the rows of the match (or game) that starts from zero
    // are read once, when the batch writes them, before any is written: a
    // rebuild that needs figures of those rows from before it names them
    // here (SQL terms of a SEASON row, each read as an integer) instead of
    // reading the rows again. see is given each row's game, its player and
    // the terms' values, in the order named. False (nothing will be read)
    // without FromZero.
    bool ReadAlong(std::vector<std::string> terms,
                   std::function<void(int game, unsigned long player, const int64_t* values)> see);
    // A walk that works out again only the columns that start from zero
    // (a game's marks after a removal): the cells of every other column
    // and the deferred steps are dropped as they come, so that crediting
    // the objects again moves nothing else.
    void KeepOnlyZeroed() { m_keepOnlyZeroed = true; }
    // A write of its own that only its last state matters for (a game's
    // score, from the game's last event): run once per key, at the end,
    // after the cells. Holds: a write is waiting for key (every event of a
    // game names the game's last one).
    void Once(const void* key, std::function<int()> write);
    bool Holds(const void* key);

    // The game a play's cells go to, worked out by number() once per game
    // (period: the object that holds the play's event) while the batch
    // lives: nothing moves a game while a rebuild credits the match, and
    // every play credited asks.
    template <class Number>
    int GameOf(const void* period, Number&& number) {
        return m_gameOf.Of(period, std::forward<Number>(number));
    }
    // GameOf of the active batch for a play or event held by period; without
    // a batch (or a period), number() as it stands.
    template <class Number>
    static int GameOfActive(const void* period, Number&& number) {
        CKorvexStatBatch* batch = period ? Active() : nullptr;
        return batch ? batch->GameOf(period, std::forward<Number>(number)) : number();
    }

    // The team of a player, read from the season once per player while the
    // batch lives: nothing moves a player to another team while a rebuild
    // credits the match, and every substitution credited asks for its team.
    // Without a batch, read as it stands.
    TTmID TeamOf(TPlrID player);
    static TTmID TeamOfActive(TPlrID player) {
        CKorvexStatBatch* batch = Active();
        return batch ? batch->TeamOf(player) : player.GetTeam();
    }

    // Writes what was gathered, inside the running action; the batch stops
    // gathering first. 1 when every write succeeded. A joined batch writes
    // nothing: the batch it joined does.
    [[nodiscard]] int Write();

    // How many SEASON rows and deferred steps wait to be written.
    size_t RowCount() const { return m_rows.size(); }
    size_t StepCount() const { return m_steps.size(); }

private:
    struct SCell {
        int column;     // into m_columns
        int64_t value;  // the value given, or the amount added
        bool set;       // given a value (else moved by value)
    };
    // The first columns named have their cell's place in a row kept (plus
    // one; 0 for none): a play's credit finds its cell without a search.
    static constexpr int kPlacedColumns = 32;
    struct SRow {
        unsigned long compId;
        int game;
        unsigned long player;
        std::vector<SCell> cells;
        std::array<uint8_t, kPlacedColumns> placed{};
    };
    struct SRowKey {
        unsigned long compId;
        int game;
        unsigned long player;
        bool operator==(const SRowKey& o) const { return compId == o.compId && game == o.game && player == o.player; }
    };
    struct SRowHash {
        size_t operator()(const SRowKey& k) const {
            return std::hash<unsigned long>()(k.compId * 1000003u ^ k.player * 31u ^
                                              static_cast<unsigned long>(k.game));
        }
    };

    // A row met lately: its key and the row (null: none).
    struct SRecentRow {
        SRowKey key{0, 0, 0};
        SRow* row = nullptr;
    };
    // The place of a row's key among those met lately (see RowOf).
    static size_t RecentRowSlot(const SRowKey& key) {
        return (key.player * 8 + static_cast<unsigned long>(key.game)) % kRecentRows;
    }
    // The row of key when it is the one met lately in its place, else null.
    SRow* MetLately(const SRowKey& key) {
        const SRecentRow& recent = m_recentRows[RecentRowSlot(key)];
        return recent.key == key ? recent.row : nullptr;
    }
    // AddAndSet when a cell or row is new, a column not looked up yet, a
    // count out of range, a cell refused, or the batch joined.
    [[gnu::noinline]] int AddAndSetAnyway(unsigned long compId, int game, TPlrID player, const CKorvexStatColumn& added,
                                          int amount, const CKorvexStatColumn& given, int value);

    int Put(unsigned long compId, int game, TPlrID player, std::string_view column, int64_t value, bool set);
    int Put(unsigned long compId, int game, TPlrID player, const CKorvexStatColumn& column, int64_t value, bool set);
    // Put's own work, once the column's index is known (-1: not a
    // statistic): 1; else 0 (a count that would leave its range),
    // kNotAStatistic or kNoCell, for the caller to refuse. RowOf gives the
    // row of a cell, null without its match, game or player; PutCell
    // writes the cell of a column in the row.
    static constexpr int kNotAStatistic = -1;
    static constexpr int kNoCell = -2;
    int PutAt(unsigned long compId, int game, TPlrID player, int index, int64_t value, bool set);
    SRow* RowOf(unsigned long compId, int game, TPlrID player);
    int PutCell(SRow& row, int index, int64_t value, bool set);
    // The index of a column named by its number, found by its name the
    // first time.
    int NumberedColumn(const CKorvexStatColumn& column);
    [[gnu::noinline]] int FindNumberedColumn(const CKorvexStatColumn& column);
    // The column's index where it was looked up before and a row places it
    // (the quick paths); -1 otherwise.
    int PlacedIndex(const CKorvexStatColumn& column) const {
        const size_t number = static_cast<size_t>(column.Number());
        return number < kPlacedNumbers ? m_placedByNumber[number] : -1;
    }
    // The schema's spelling of a statistic column, as an index into
    // m_columns; -1 when the column is not a statistic. FindColumn looks up
    // one not named lately (slot: its place among the recent ones).
    int ColumnIndex(std::string_view column);
    [[gnu::noinline]] int FindColumn(std::string_view column, size_t slot);
    // Put's rare steps: a refusal (told to the user; 0) of what PutAt
    // answered, a row not met lately, a cell the row does not have
    // yet.
    [[gnu::noinline]] static int RefusePut(std::string_view column, int answer);
    // The row of key when it is not the one met lately in its place of
    // m_recentRows (a new row when it has none), which it becomes.
    [[gnu::noinline]] SRow* FindRow(const SRowKey& key, SRecentRow& recent);
    [[gnu::noinline]] int AddCell(SRow& row, int index, int64_t value, bool set);
    int WriteRows();
    // The rows of the match that starts from zero (FromZero): which of the
    // batch's rows exist (by index into m_rows), the others zeroed.
    enum EStored : uint8_t { kNotStored, kStored, kStoredAsGiven };
    std::vector<EStored> ZeroRowsNotInBatch(CKorvexDatabase& db);
    void WriteZeroedRow(CKorvexDatabase& db, const SRow& row);
    // The value gathered in a row's cell of a column; 0 for none.
    static int64_t CellValue(const SRow& row, int column);

    CKorvexStatBatch* m_joined = nullptr;  // the batch this one joined
    bool m_gathering = true;
    std::vector<std::string> m_columns;
    std::unordered_map<std::string, int> m_columnIndex;
    // By a CKorvexStatColumn's number: its index plus 2 (1: not a
    // statistic; 0: not looked up yet).
    std::vector<int> m_numberedColumns;
    // The same for the quick paths, by the first numbers: the index where it
    // is placed in a row (see kPlacedColumns), else -1.
    static constexpr size_t kPlacedNumbers = 128;
    std::array<int8_t, kPlacedNumbers> m_placedByNumber;
    // The columns named last, a few at a time (see ColumnIndex).
    struct SRecentColumn {
        std::string name;
        int index = -1;
    };
    static constexpr size_t kRecentColumns = 64;
    SRecentColumn m_recentColumns[kRecentColumns];
    // A deque, so that a row stays where it is as rows are added: the rows
    // met lately are kept by their address.
    std::deque<SRow> m_rows;
    std::unordered_map<SRowKey, size_t, SRowHash> m_rowIndex;
    // The rows met lately, placed by their player and game (see RowOf).
    static constexpr size_t kRecentRows = 256;
    SRecentRow m_recentRows[kRecentRows];
    unsigned long m_zeroComp = 0;   // the match that starts from zero, or 0
    int m_zeroGame = 0;             // its game that does, or 0 for every game
    bool m_keepOnlyZeroed = false;  // see KeepOnlyZeroed
    // A row of the match (and game) that starts from zero.
    bool StartsFromZero(const SRow& row) const {
        return m_zeroComp != 0 && row.compId == m_zeroComp && (m_zeroGame == 0 || row.game == m_zeroGame);
    }
    std::vector<int> m_zeroColumns;    // into m_columns
    std::vector<char> m_isZeroColumn;  // by index into m_columns: one of them
    bool IsZeroColumn(int column) const {
        return static_cast<size_t>(column) < m_isZeroColumn.size() && m_isZeroColumn[static_cast<size_t>(column)];
    }
    // Whether each of the row's cells is of a column that starts from zero.
    bool ZeroedOnly(const SRow& row) const {
        return std::all_of(row.cells.begin(), row.cells.end(),
                           [this](const SCell& cell) { return IsZeroColumn(cell.column); });
    }
    std::vector<std::string> m_alongTerms;  // see ReadAlong
    std::function<void(int, unsigned long, const int64_t*)> m_seeAlong;
    std::string m_zeroedRowSql;               // a row of those columns alone, written
    CKorvexStatement* m_zeroedRow = nullptr;  // its statement, while the rows are written
    std::vector<std::function<int()>> m_steps;
    std::unordered_map<const void*, size_t> m_stepIndex;
    const void* m_lastStepKey = nullptr;  // the key Once was given last
    // A figure of the game whose objects the batch met last, worked out
    // once for the game (see GameOf, MatchOf).
    template <class T>
    struct SOfGameMetLast {
        const void* period = nullptr;
        T value{};
        template <class WorkOut>
        T Of(const void* of, WorkOut&& workOut) {
            if (of != period) {
                value = workOut();
                period = of;
            }
            return value;
        }
    };
    SOfGameMetLast<int> m_gameOf;
    std::vector<std::pair<unsigned long, TTmID>> m_teams;  // see TeamOf: a match's few dozen players
    SOfGameMetLast<unsigned long> m_matchOf;
    // Whether the rows read by ZeroRowsNotInBatch were all the batch's.
    bool m_allRowsInBatch = false;
    // Whether the rows written leave no row of the match whose every
    // statistic is 0 (see KorvexNoEmptyStatRows).
    bool LeavesNoEmptyRow() const;
    // The deferred steps, in order, after the rows: 0 at the first that fails.
    int RunSteps();
};

// Runs the crediting of one object of the match: within the active batch as
// it is (the batch's action lands whole or not at all, and nothing it
// gathers is in the season yet), otherwise as one write (KorvexWrite), a
// savepoint of the running action.
template <class Work>
[[nodiscard]] int KorvexCredit(Work&& work) {
    if (CKorvexStatBatch::Active()) return work();
    return KorvexWrite(std::forward<Work>(work));
}

// The cell writes of the objects of a match: into the active batch, or
// straight to the season (KorvexAddToStat/KorvexSetStat) without one.
[[nodiscard]] int KorvexCreditAdd(unsigned long compId, int game, TPlrID player, std::string_view column, int amount);
[[nodiscard]] int KorvexCreditSet(unsigned long compId, int game, TPlrID player, std::string_view column, int value);
[[nodiscard]] int KorvexCreditAdd(unsigned long compId, int game, TPlrID player, const CKorvexStatColumn& column,
                                  int amount);
[[nodiscard]] int KorvexCreditSet(unsigned long compId, int game, TPlrID player, const CKorvexStatColumn& column,
                                  int value);
// KorvexCreditSet of the same cell of several players, the empty ids
// skipped; 0 at the first that failed.
[[nodiscard]] int KorvexCreditSetEach(unsigned long compId, int game, const TPlrID* players, size_t count,
                                      const CKorvexStatColumn& column, int value);
// KorvexCreditAdd of one cell, then KorvexCreditSet of another of the same
// row.
[[nodiscard]] int KorvexCreditAddAndSet(unsigned long compId, int game, TPlrID player, const CKorvexStatColumn& added,
                                        int amount, const CKorvexStatColumn& given, int value);

inline int CKorvexStatBatch::AddAndSet(unsigned long compId, int game, TPlrID player, const CKorvexStatColumn& added,
                                       int amount, const CKorvexStatColumn& given, int value) {
    // Nearly every credit of a rebuild meets both columns looked up before,
    // in a row met lately that has both cells: done where the play credits
    // (none of the rarer steps below), the sum kept only when in range. A
    // row met lately has its match, game and player (RowOf made sure), and
    // a joined batch meets none, nor looks up any column.
    const int addedIndex = PlacedIndex(added), givenIndex = PlacedIndex(given);
    if (addedIndex >= 0 && givenIndex >= 0) {
        if (SRow* row = MetLately(SRowKey{compId, game, player.GetValue()})) {
            const uint8_t addedAt = row->placed[static_cast<size_t>(addedIndex)];
            const uint8_t givenAt = row->placed[static_cast<size_t>(givenIndex)];
            int64_t sum = 0;
            if (addedAt != 0 && givenAt != 0 && addedAt != givenAt &&
                !__builtin_add_overflow(row->cells[addedAt - 1u].value, static_cast<int64_t>(amount), &sum)) {
                row->cells[addedAt - 1u].value = sum;
                SCell& set = row->cells[givenAt - 1u];
                set.value = value;
                set.set = true;
                return 1;
            }
        }
    }
    return AddAndSetAnyway(compId, game, player, added, amount, given, value);
}
