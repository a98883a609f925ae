#include "Korvex/core/pbp/KorvexStatBatch.h"

#include <sqlite3.h>

#include <algorithm>
#include <mutex>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/db/SeasonSchema.h"
#include "Korvex/core/records/KorvexStatCells.h"

namespace {

CKorvexStatBatch* g_active = nullptr;

[[gnu::noinline]] int Refuse(const std::string& what) {
    GKorvexSeasonDBClient::ReportError(CKorvexSqlError(what, ""));
    return 0;
}

}  // namespace

CKorvexStatColumn::CKorvexStatColumn(const char* name) : m_name(name) {
    static std::mutex lock;
    static std::unordered_map<std::string, int> numbers;
    const std::lock_guard<std::mutex> held(lock);
    m_number = numbers.try_emplace(name, static_cast<int>(numbers.size())).first->second;
}

CKorvexStatBatch::CKorvexStatBatch() {
    m_placedByNumber.fill(-1);
    if (g_active)
        m_joined = g_active;
    else
        g_active = this;
}

CKorvexStatBatch::~CKorvexStatBatch() {
    if (g_active == this) g_active = nullptr;
}

CKorvexStatBatch* CKorvexStatBatch::Active() { return g_active; }

int CKorvexStatBatch::ColumnIndex(std::string_view column) {
    // A rebuild names a few dozen columns tens of thousands of times: each
    // name is first looked for in a small table placed by its length and
    // its first and last letters, which a short compare confirms.
    const size_t n = column.size();
    const size_t slot =
        n == 0 ? 0
               : (n * 7 + static_cast<unsigned char>(column[0]) * 3 + static_cast<unsigned char>(column[n - 1])) %
                     kRecentColumns;
    const SRecentColumn& recent = m_recentColumns[slot];
    if (recent.index >= 0 && recent.name == column) return recent.index;
    return FindColumn(column, slot);
}

int CKorvexStatBatch::FindColumn(std::string_view column, size_t slot) {
    const std::string name(column);
    auto it = m_columnIndex.find(name);
    if (it != m_columnIndex.end()) {
        m_recentColumns[slot] = {name, it->second};
        return it->second;
    }
    const SKorvexColumnDef* c = FindSeasonColumn("SEASON", name);
    if (!c || c->type != EKorvexColumnType::Counter || c->name == "COMPID" || c->name == "PERIODNUM" ||
        c->name == "PLRID")
        return -1;
    int index = -1;
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i] == c->name) index = static_cast<int>(i);
    if (index < 0) {
        index = static_cast<int>(m_columns.size());
        m_columns.push_back(c->name);
    }
    m_columnIndex.emplace(name, index);
    m_recentColumns[slot] = {name, index};
    return index;
}

int CKorvexStatBatch::RefusePut(std::string_view column, int answer) {
    if (answer == kNotAStatistic) return Refuse("Unknown statistic column: " + std::string(column));
    if (answer == kNoCell) return Refuse("A statistic was written without its match, game or player.");
    return Refuse("A statistic would leave the range of counts a statistic can hold.");
}

CKorvexStatBatch::SRow* CKorvexStatBatch::FindRow(const SRowKey& key, SRecentRow& recent) {
    auto [it, added] = m_rowIndex.try_emplace(key, m_rows.size());
    if (added) {
        m_rows.push_back({key.compId, key.game, key.player, {}, {}});
        // Room for the cells a player's game usually has (a dozen or two),
        // made once: grown as they came, each row was moved some five times.
        m_rows.back().cells.reserve(kPlacedColumns);
    }
    recent = {key, &m_rows[it->second]};
    return recent.row;
}

int CKorvexStatBatch::FindNumberedColumn(const CKorvexStatColumn& column) {
    const size_t number = static_cast<size_t>(column.Number());
    if (m_numberedColumns.size() <= number) m_numberedColumns.resize(number + 1, 0);
    const int index = ColumnIndex(column.Name());
    m_numberedColumns[number] = index + 2;
    if (number < kPlacedNumbers && index >= 0 && index < kPlacedColumns)
        m_placedByNumber[number] = static_cast<int8_t>(index);
    return index;
}

// A rebuild puts a few cells for each of thousands of plays: what is rare
// (a joined batch, a refusal, a new row or cell, a column not named
// before) is done out of this path.
inline CKorvexStatBatch::SRow* CKorvexStatBatch::RowOf(unsigned long compId, int game, TPlrID player) {
    if (compId == 0 || game < 1 || !player.IsValid()) return nullptr;
    // The plays of a game credit its few dozen players' rows in turn: each
    // row is first looked for among those met lately, placed by its player
    // and game.
    const SRowKey key{compId, game, player.GetValue()};
    if (SRow* row = MetLately(key)) return row;
    return FindRow(key, m_recentRows[RecentRowSlot(key)]);
}

inline int CKorvexStatBatch::PutCell(SRow& row, int index, int64_t value, bool set) {
    SCell* cell = nullptr;
    if (index < kPlacedColumns) {
        if (const uint8_t at = row.placed[static_cast<size_t>(index)]) cell = &row.cells[at - 1u];
    } else {
        for (SCell& c : row.cells)
            if (c.column == index) cell = &c;
    }
    if (!cell) return AddCell(row, index, value, set);
    if (set) {
        cell->value = value;
        cell->set = true;
    } else if (__builtin_add_overflow(cell->value, value, &cell->value)) {
        return 0;
    }
    return 1;
}

inline int CKorvexStatBatch::PutAt(unsigned long compId, int game, TPlrID player, int index, int64_t value, bool set) {
    if (index < 0) return kNotAStatistic;
    SRow* row = RowOf(compId, game, player);
    return row ? PutCell(*row, index, value, set) : kNoCell;
}

inline int CKorvexStatBatch::NumberedColumn(const CKorvexStatColumn& column) {
    const size_t number = static_cast<size_t>(column.Number());
    return number < m_numberedColumns.size() && m_numberedColumns[number] != 0 ? m_numberedColumns[number] - 2
                                                                               : FindNumberedColumn(column);
}

int CKorvexStatBatch::Put(unsigned long compId, int game, TPlrID player, std::string_view column, int64_t value,
                          bool set) {
    if (m_joined) return m_joined->Put(compId, game, player, column, value, set);
    const int answer = PutAt(compId, game, player, ColumnIndex(column), value, set);
    return answer == 1 ? 1 : RefusePut(column, answer);
}

int CKorvexStatBatch::Put(unsigned long compId, int game, TPlrID player, const CKorvexStatColumn& column, int64_t value,
                          bool set) {
    if (m_joined) return m_joined->Put(compId, game, player, column, value, set);
    const int answer = PutAt(compId, game, player, NumberedColumn(column), value, set);
    return answer == 1 ? 1 : RefusePut(column.Name(), answer);
}

int CKorvexStatBatch::AddAndSetAnyway(unsigned long compId, int game, TPlrID player, const CKorvexStatColumn& added,
                                      int amount, const CKorvexStatColumn& given, int value) {
    if (m_joined) return m_joined->AddAndSet(compId, game, player, added, amount, given, value);
    const int addedIndex = NumberedColumn(added), givenIndex = NumberedColumn(given);
    if (addedIndex < 0) return RefusePut(added.Name(), kNotAStatistic);
    if (givenIndex < 0) return RefusePut(given.Name(), kNotAStatistic);
    SRow* row = RowOf(compId, game, player);
    if (!row) return RefusePut(added.Name(), kNoCell);
    if (!PutCell(*row, addedIndex, amount, false)) return RefusePut(added.Name(), 0);
    if (!PutCell(*row, givenIndex, value, true)) return RefusePut(given.Name(), 0);
    return 1;
}

int CKorvexStatBatch::SetEach(unsigned long compId, int game, const TPlrID* players, size_t count,
                              const CKorvexStatColumn& column, int value) {
    if (m_joined) return m_joined->SetEach(compId, game, players, count, column, value);
    const int index = NumberedColumn(column);
    if (index < 0) return RefusePut(column.Name(), kNotAStatistic);
    for (size_t i = 0; i < count; ++i) {
        if (!players[i].IsValid()) continue;
        SRow* row = RowOf(compId, game, players[i]);
        if (!row) return RefusePut(column.Name(), kNoCell);
        (void)PutCell(*row, index, value, true);  // a value given is always in range
    }
    return 1;
}

bool CKorvexStatBatch::HoldsEach(unsigned long compId, int game, const TPlrID* players, size_t count,
                                 const CKorvexStatColumn& column, int64_t value) {
    if (m_joined) return m_joined->HoldsEach(compId, game, players, count, column, value);
    const int index = PlacedIndex(column);
    if (compId == 0 || game < 1 || index < 0) return false;
    for (size_t i = 0; i < count; ++i) {
        if (!players[i].IsValid()) continue;
        const SRow* row = MetLately(SRowKey{compId, game, players[i].GetValue()});
        if (!row) return false;
        const uint8_t at = row->placed[static_cast<size_t>(index)];
        if (at == 0) return false;
        const SCell& cell = row->cells[at - 1u];
        if (!cell.set || cell.value != value) return false;
    }
    return true;
}

int CKorvexStatBatch::AddCell(SRow& row, int index, int64_t value, bool set) {
    if (m_keepOnlyZeroed && !IsZeroColumn(index)) return 1;
    row.cells.push_back({index, value, set});
    if (index < kPlacedColumns) row.placed[static_cast<size_t>(index)] = static_cast<uint8_t>(row.cells.size());
    return 1;
}

int CKorvexStatBatch::FromZero(unsigned long compId, const std::vector<std::string>& columns, int game) {
    if (m_joined) return m_joined->FromZero(compId, columns, game);
    m_zeroColumns.clear();
    for (const std::string& c : columns) {
        const int index = ColumnIndex(c);
        if (index < 0) return Refuse("Unknown statistic column: " + c);
        if (std::find(m_zeroColumns.begin(), m_zeroColumns.end(), index) == m_zeroColumns.end())
            m_zeroColumns.push_back(index);
    }
    m_isZeroColumn.assign(m_columns.size(), 0);
    for (int c : m_zeroColumns) m_isZeroColumn[static_cast<size_t>(c)] = 1;
    m_zeroComp = compId;
    m_zeroGame = game > 0 ? game : 0;
    m_zeroedRowSql.clear();
    return 1;
}

bool CKorvexStatBatch::ReadAlong(std::vector<std::string> terms,
                                 std::function<void(int, unsigned long, const int64_t*)> see) {
    if (m_joined) return m_joined->ReadAlong(std::move(terms), std::move(see));
    if (m_zeroComp == 0) return false;
    m_alongTerms = std::move(terms);
    m_seeAlong = std::move(see);
    return true;
}

int CKorvexStatBatch::Add(unsigned long compId, int game, TPlrID player, std::string_view column, int amount) {
    return Put(compId, game, player, column, amount, false);
}

int CKorvexStatBatch::Set(unsigned long compId, int game, TPlrID player, std::string_view column, int value) {
    return Put(compId, game, player, column, value, true);
}

int CKorvexStatBatch::Add(unsigned long compId, int game, TPlrID player, const CKorvexStatColumn& column, int amount) {
    return Put(compId, game, player, column, amount, false);
}

int CKorvexStatBatch::Set(unsigned long compId, int game, TPlrID player, const CKorvexStatColumn& column, int value) {
    return Put(compId, game, player, column, value, true);
}

TTmID CKorvexStatBatch::TeamOf(TPlrID player) {
    if (m_joined) return m_joined->TeamOf(player);
    for (const auto& [id, team] : m_teams)
        if (id == player.GetValue()) return team;
    m_teams.emplace_back(player.GetValue(), player.GetTeam());
    return m_teams.back().second;
}

bool CKorvexStatBatch::Holds(const void* key) {
    if (m_joined) return m_joined->Holds(key);
    return key == m_lastStepKey || m_stepIndex.count(key) != 0;
}

void CKorvexStatBatch::Once(const void* key, std::function<int()> write) {
    if (m_joined) return m_joined->Once(key, std::move(write));
    if (m_keepOnlyZeroed) return;
    m_lastStepKey = key;
    auto [it, added] = m_stepIndex.try_emplace(key, m_steps.size());
    if (added)
        m_steps.push_back(std::move(write));
    else
        m_steps[it->second] = std::move(write);
}

std::vector<CKorvexStatBatch::EStored> CKorvexStatBatch::ZeroRowsNotInBatch(CKorvexDatabase& db) {
    std::vector<EStored> stored(m_rows.size(), kNotStored);
    m_allRowsInBatch = true;
    std::vector<std::pair<int64_t, int64_t>> zeroed;  // game, player
    // The cells are read with the keys: a row that already holds every
    // value the batch gives it (a rebuild of a match whose figures were
    // right, the usual case) is not written again.
    std::string read = "SELECT PERIODNUM, PLRID";
    for (int c : m_zeroColumns) read += ", \"" + m_columns[static_cast<size_t>(c)] + "\"";
    // What a caller reads along (ReadAlong) comes last, after the cells.
    for (const std::string& term : m_alongTerms) read += ", " + term;
    read += m_zeroGame ? " FROM SEASON WHERE COMPID = ? AND PERIODNUM = ?" : " FROM SEASON WHERE COMPID = ?";
    CKorvexStatement& rows = db.Cached(read);
    rows.Bind(1, static_cast<int64_t>(m_zeroComp));
    if (m_zeroGame) rows.Bind(2, m_zeroGame);
    sqlite3_stmt* const h = rows.Handle();
    const int along = static_cast<int>(m_zeroColumns.size()) + 2;
    std::vector<int64_t> alongValues(m_alongTerms.size());
    while (rows.Step()) {
        // The keys are integers: read as such, without a variant.
        const int64_t game = sqlite3_column_int64(h, 0), player = sqlite3_column_int64(h, 1);
        if (m_seeAlong) {
            for (size_t k = 0; k < alongValues.size(); ++k) {
                // An integer (the usual cell) read as such, without a variant.
                const int at = along + static_cast<int>(k);
                alongValues[k] =
                    sqlite3_column_type(h, at) == SQLITE_INTEGER ? sqlite3_column_int64(h, at) : rows.ColumnInt(at);
            }
            m_seeAlong(static_cast<int>(game), static_cast<unsigned long>(player), alongValues.data());
        }
        const auto it =
            m_rowIndex.find(SRowKey{m_zeroComp, static_cast<int>(game), static_cast<unsigned long>(player)});
        if (it == m_rowIndex.end()) {
            zeroed.emplace_back(game, player);
            m_allRowsInBatch = false;
            continue;
        }
        const SRow& row = m_rows[it->second];
        bool same = ZeroedOnly(row);
        // As ColumnHoldsInt: the cell holds the value as an integer. Each
        // cell is looked up once and its type and value read from what that
        // gives, not looked up for each (the connection is opened without a
        // mutex, in which mode a column's value may be read so).
        for (int k = 0; same && k + 2 < along; ++k) {
            sqlite3_value* const cell = sqlite3_column_value(h, k + 2);
            same = sqlite3_value_type(cell) == SQLITE_INTEGER &&
                   sqlite3_value_int64(cell) == CellValue(row, m_zeroColumns[static_cast<size_t>(k)]);
        }
        stored[it->second] = same ? kStoredAsGiven : kStored;
    }
    rows.Reset();
    std::string zero;
    for (int c : m_zeroColumns) zero += (zero.empty() ? "\"" : ", \"") + m_columns[static_cast<size_t>(c)] + "\" = 0";
    for (const auto& [game, player] : zeroed) {
        if (zero.empty()) continue;
        CKorvexStatement& st =
            db.Cached("UPDATE SEASON SET " + zero + " WHERE COMPID = ? AND PERIODNUM = ? AND PLRID = ?");
        st.Bind(1, static_cast<int64_t>(m_zeroComp)).Bind(2, game).Bind(3, player);
        st.Run();
    }
    return stored;
}

int64_t CKorvexStatBatch::CellValue(const SRow& row, int column) {
    if (column < kPlacedColumns) {
        const uint8_t at = row.placed[static_cast<size_t>(column)];
        return at ? row.cells[at - 1u].value : 0;
    }
    for (const SCell& cell : row.cells)
        if (cell.column == column) return cell.value;
    return 0;
}

void CKorvexStatBatch::WriteZeroedRow(CKorvexDatabase& db, const SRow& row) {
    // Every column that starts from zero takes its cell's value (moved from
    // 0, or given) or 0; any other cell moves from its value as it stands,
    // or takes the value given. A rebuild's rows hold cells of those columns
    // alone: the one statement they share is made once.
    if (ZeroedOnly(row) && !m_zeroColumns.empty()) {
        if (m_zeroedRowSql.empty()) {
            std::string sets;
            for (int c : m_zeroColumns)
                sets += (sets.empty() ? "\"" : ", \"") + m_columns[static_cast<size_t>(c)] + "\" = ?";
            m_zeroedRowSql = "UPDATE SEASON SET " + sets + " WHERE COMPID = ? AND PERIODNUM = ? AND PLRID = ?";
        }
        // Looked up by its text once per write, not once a row.
        if (m_zeroedRow)
            m_zeroedRow->Reset();
        else
            m_zeroedRow = &db.Cached(m_zeroedRowSql);
        CKorvexStatement& st = *m_zeroedRow;
        int n = 1;
        for (int c : m_zeroColumns) st.Bind(n++, CellValue(row, c));
        st.Bind(n, static_cast<int64_t>(row.compId))
            .Bind(n + 1, row.game)
            .Bind(n + 2, static_cast<int64_t>(row.player));
        st.Run();
        return;
    }
    std::vector<std::pair<std::string, int64_t>> adds;
    std::vector<int64_t> values;
    std::string sets;
    for (int c : m_zeroColumns) {
        int64_t value = 0;
        for (const SCell& cell : row.cells)
            if (cell.column == c) value = cell.value;
        sets += (sets.empty() ? "\"" : ", \"") + m_columns[static_cast<size_t>(c)] + "\" = ?";
        values.push_back(value);
    }
    for (const SCell& cell : row.cells) {
        if (IsZeroColumn(cell.column)) continue;
        const std::string& c = m_columns[static_cast<size_t>(cell.column)];
        sets += (sets.empty() ? "\"" : ", \"") + c + "\" = " + (cell.set ? "?" : "\"" + c + "\" + ?");
        values.push_back(cell.value);
        if (!cell.set) adds.emplace_back(c, cell.value);
    }
    if (sets.empty()) return;
    KorvexCheckStatAdds(db, row.compId, row.game, row.player, adds);
    CKorvexStatement& st = db.Cached("UPDATE SEASON SET " + sets + " WHERE COMPID = ? AND PERIODNUM = ? AND PLRID = ?");
    int n = 1;
    for (int64_t v : values) st.Bind(n++, v);
    st.Bind(n, static_cast<int64_t>(row.compId)).Bind(n + 1, row.game).Bind(n + 2, static_cast<int64_t>(row.player));
    st.Run();
}

int CKorvexStatBatch::WriteRows() {
    CKorvexDatabase& db = GKorvexSeasonDBClient::RequireDatabase();
    m_zeroedRow = nullptr;
    const std::vector<EStored> stored = m_zeroComp ? ZeroRowsNotInBatch(db) : std::vector<EStored>();
    std::string sql;
    std::vector<std::pair<std::string, int64_t>> adds;
    for (size_t r = 0; r < m_rows.size(); ++r) {
        const SRow& row = m_rows[r];
        const bool fromZero = StartsFromZero(row);
        if (fromZero && stored[r] != kNotStored) {
            if (stored[r] == kStored) WriteZeroedRow(db, row);
            continue;
        }
        // One upsert per row: a cell given a value takes it, a cell moved
        // by an amount moves by it (a new row starts from 0). The cells
        // moved are checked against the row as it stands, all at once (a
        // row of the match that starts from zero is known not to exist).
        adds.clear();
        if (!fromZero)
            for (const SCell& cell : row.cells)
                if (!cell.set) adds.emplace_back(m_columns[static_cast<size_t>(cell.column)], cell.value);
        KorvexCheckStatAdds(db, row.compId, row.game, row.player, adds);
        std::string names, marks, updates;
        for (const SCell& cell : row.cells) {
            const std::string& c = m_columns[static_cast<size_t>(cell.column)];
            names += ", \"" + c + "\"";
            marks += ", ?";
            updates += (updates.empty() ? "\"" : ", \"") + c +
                       "\" = " + (cell.set ? "excluded.\"" + c + "\"" : "\"" + c + "\" + excluded.\"" + c + "\"");
        }
        if (row.cells.empty()) continue;
        sql = "INSERT INTO SEASON (COMPID, PERIODNUM, PLRID" + names + ") VALUES (?, ?, ?" + marks +
              ") ON CONFLICT (COMPID, PERIODNUM, PLRID) DO UPDATE SET " + updates;
        CKorvexStatement& st = db.Cached(sql);
        st.Bind(1, static_cast<int64_t>(row.compId)).Bind(2, row.game).Bind(3, static_cast<int64_t>(row.player));
        int n = 4;
        for (const SCell& cell : row.cells) st.Bind(n++, cell.value);
        st.Run();
    }
    return 1;
}

int CKorvexStatBatch::Write() {
    if (m_joined || !m_gathering) return 1;
    m_gathering = false;
    if (g_active == this) g_active = nullptr;
    if (!KorvexWrite([&] { return WriteRows(); })) return 0;
    return RunSteps();
}

namespace {

// Straight to the season, outside a batch (a play entered).
[[gnu::noinline]] int AddToSeason(unsigned long compId, int game, TPlrID player, std::string_view column, int amount) {
    return KorvexAddToStat(compId, game, player, std::string(column), amount);
}

[[gnu::noinline]] int SetInSeason(unsigned long compId, int game, TPlrID player, std::string_view column, int value) {
    return KorvexSetStat(compId, game, player, std::string(column), value);
}

}  // namespace

int KorvexCreditAdd(unsigned long compId, int game, TPlrID player, std::string_view column, int amount) {
    if (CKorvexStatBatch* batch = CKorvexStatBatch::Active()) return batch->Add(compId, game, player, column, amount);
    return AddToSeason(compId, game, player, column, amount);
}

int KorvexCreditSet(unsigned long compId, int game, TPlrID player, std::string_view column, int value) {
    if (CKorvexStatBatch* batch = CKorvexStatBatch::Active()) return batch->Set(compId, game, player, column, value);
    return SetInSeason(compId, game, player, column, value);
}

int KorvexCreditAdd(unsigned long compId, int game, TPlrID player, const CKorvexStatColumn& column, int amount) {
    if (CKorvexStatBatch* batch = CKorvexStatBatch::Active()) return batch->Add(compId, game, player, column, amount);
    return AddToSeason(compId, game, player, column.Name(), amount);
}

int KorvexCreditSet(unsigned long compId, int game, TPlrID player, const CKorvexStatColumn& column, int value) {
    if (CKorvexStatBatch* batch = CKorvexStatBatch::Active()) return batch->Set(compId, game, player, column, value);
    return SetInSeason(compId, game, player, column.Name(), value);
}

int KorvexCreditAddAndSet(unsigned long compId, int game, TPlrID player, const CKorvexStatColumn& added, int amount,
                          const CKorvexStatColumn& given, int value) {
    if (CKorvexStatBatch* batch = CKorvexStatBatch::Active())
        return batch->AddAndSet(compId, game, player, added, amount, given, value);
    return AddToSeason(compId, game, player, added.Name(), amount) &&
                   SetInSeason(compId, game, player, given.Name(), value)
               ? 1
               : 0;
}

int KorvexCreditSetEach(unsigned long compId, int game, const TPlrID* players, size_t count,
                        const CKorvexStatColumn& column, int value) {
    if (CKorvexStatBatch* batch = CKorvexStatBatch::Active())
        return batch->SetEach(compId, game, players, count, column, value);
    for (size_t i = 0; i < count; ++i)
        if (players[i].IsValid() && !SetInSeason(compId, game, players[i], column.Name(), value)) return 0;
    return 1;
}

bool CKorvexStatBatch::LeavesNoEmptyRow() const {
    // Every row of the whole match was read, each one is the batch's, and
    // each is given a count other than 0 in a column that starts from zero
    // (which it then holds as written).
    if (m_zeroComp == 0 || m_zeroGame != 0 || m_keepOnlyZeroed || !m_allRowsInBatch) return false;
    for (const SRow& row : m_rows)
        if (StartsFromZero(row) && std::none_of(row.cells.begin(), row.cells.end(), [this](const SCell& cell) {
                return IsZeroColumn(cell.column) && cell.value != 0;
            }))
            return false;
    return true;
}

namespace {

// Notes whether a SEASON row is inserted or changed while it lives.
class CSeasonRowsWatch {
public:
    explicit CSeasonRowsWatch(sqlite3* db) : m_db(db) { sqlite3_update_hook(m_db, &OnChange, &m_changed); }
    ~CSeasonRowsWatch() { sqlite3_update_hook(m_db, nullptr, nullptr); }
    CSeasonRowsWatch(const CSeasonRowsWatch&) = delete;
    CSeasonRowsWatch& operator=(const CSeasonRowsWatch&) = delete;
    bool Changed() const { return m_changed; }

private:
    static void OnChange(void* changed, int, const char*, const char* table, sqlite3_int64) {
        if (sqlite3_stricmp(table, "SEASON") == 0) *static_cast<bool*>(changed) = true;
    }
    sqlite3* m_db;
    bool m_changed = false;
};

}  // namespace

int CKorvexStatBatch::RunSteps() {
    // A rebuild leaves no row of the match empty: the core's drop of empty
    // rows after it is told so, rather than reading the rows a third time,
    // unless a step (a game's score) wrote a SEASON row as well.
    CKorvexDatabase& db = GKorvexSeasonDBClient::RequireDatabase();
    if (!LeavesNoEmptyRow()) {
        for (const std::function<int()>& step : m_steps)
            if (!step()) return 0;
        return 1;
    }
    bool seasonWritten = false;
    {
        const CSeasonRowsWatch watch(db.Handle());
        for (const std::function<int()>& step : m_steps)
            if (!step()) return 0;
        seasonWritten = watch.Changed();
    }
    if (!seasonWritten) KorvexNoEmptyStatRows(db, m_zeroComp);
    return 1;
}
