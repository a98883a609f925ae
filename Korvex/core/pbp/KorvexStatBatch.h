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

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/records/KorvexIds.h"

class CKorvexDatabase;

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
    [[nodiscard]] int Add(unsigned long compId, int game, TPlrID player, const std::string& column, int amount);
    [[nodiscard]] int Set(unsigned long compId, int game, TPlrID player, const std::string& column, int value);
    // The rebuild's first step: the given SEASON columns of every row of
    // the match start from 0. They are zeroed as the rows are written, each
    // row once (a row the batch has no cell of, with one statement of its
    // own), not by a write of every row before. 0 (after telling the user)
    // for a column that is not a statistic.
    [[nodiscard]] int FromZero(unsigned long compId, const std::vector<std::string>& columns);
    // A write of its own that only its last state matters for (a game's
    // score, from the game's last event): run once per key, at the end,
    // after the cells.
    void Once(const void* key, std::function<int()> write);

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
    struct SRow {
        unsigned long compId;
        int game;
        unsigned long player;
        std::vector<SCell> cells;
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

    int Put(unsigned long compId, int game, TPlrID player, const std::string& column, int64_t value, bool set);
    // The schema's spelling of a statistic column, as an index into
    // m_columns; -1 when the column is not a statistic.
    int ColumnIndex(const std::string& column);
    int WriteRows();
    // The rows of the match that starts from zero (FromZero): which of the
    // batch's rows exist (by index into m_rows), the others zeroed.
    std::vector<bool> ZeroRowsNotInBatch(CKorvexDatabase& db);
    void WriteZeroedRow(CKorvexDatabase& db, const SRow& row);

    CKorvexStatBatch* m_joined = nullptr;  // the batch this one joined
    bool m_gathering = true;
    std::vector<std::string> m_columns;
    std::unordered_map<std::string, int> m_columnIndex;
    // The columns named last, a few at a time (see ColumnIndex).
    struct SRecentColumn {
        std::string name;
        int index = -1;
    };
    static constexpr size_t kRecentColumns = 64;
    SRecentColumn m_recentColumns[kRecentColumns];
    std::vector<SRow> m_rows;
    std::unordered_map<SRowKey, size_t, SRowHash> m_rowIndex;
    // The row written last: a play credits its player's cells one after
    // another.
    SRowKey m_lastKey{0, 0, 0};
    size_t m_lastRow = 0;
    unsigned long m_zeroComp = 0;    // the match that starts from zero, or 0
    std::vector<int> m_zeroColumns;  // into m_columns
    std::vector<std::function<int()>> m_steps;
    std::unordered_map<const void*, size_t> m_stepIndex;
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
[[nodiscard]] int KorvexCreditAdd(unsigned long compId, int game, TPlrID player, const std::string& column, int amount);
[[nodiscard]] int KorvexCreditSet(unsigned long compId, int game, TPlrID player, const std::string& column, int value);
