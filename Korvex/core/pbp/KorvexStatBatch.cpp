#include "Korvex/core/pbp/KorvexStatBatch.h"

#include <algorithm>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/db/SeasonSchema.h"
#include "Korvex/core/records/KorvexStatCells.h"

namespace {

CKorvexStatBatch* g_active = nullptr;

int Refuse(const std::string& what) {
    GKorvexSeasonDBClient::ReportError(CKorvexSqlError(what, ""));
    return 0;
}

}  // namespace

CKorvexStatBatch::CKorvexStatBatch() {
    if (g_active)
        m_joined = g_active;
    else
        g_active = this;
}

CKorvexStatBatch::~CKorvexStatBatch() {
    if (g_active == this) g_active = nullptr;
}

CKorvexStatBatch* CKorvexStatBatch::Active() { return g_active; }

int CKorvexStatBatch::ColumnIndex(const std::string& column) {
    // A rebuild names a few dozen columns tens of thousands of times: each
    // name is first looked for in a small table placed by its length and
    // its first and last letters, which a short compare confirms.
    const size_t n = column.size();
    const size_t slot =
        n == 0 ? 0
               : (n * 7 + static_cast<unsigned char>(column[0]) * 3 + static_cast<unsigned char>(column[n - 1])) %
                     kRecentColumns;
    SRecentColumn& recent = m_recentColumns[slot];
    if (recent.index >= 0 && recent.name == column) return recent.index;
    auto it = m_columnIndex.find(column);
    if (it != m_columnIndex.end()) {
        recent = {column, it->second};
        return it->second;
    }
    const SKorvexColumnDef* c = FindSeasonColumn("SEASON", column);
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
    m_columnIndex.emplace(column, index);
    recent = {column, index};
    return index;
}

int CKorvexStatBatch::Put(unsigned long compId, int game, TPlrID player, const std::string& column, int64_t value,
                          bool set) {
    if (m_joined) return m_joined->Put(compId, game, player, column, value, set);
    const int index = ColumnIndex(column);
    if (index < 0) return Refuse("Unknown statistic column: " + column);
    if (compId == 0 || game < 1 || !player.IsValid())
        return Refuse("A statistic was written without its match, game or player.");
    const SRowKey key{compId, game, player.GetValue()};
    if (m_rows.empty() || !(key == m_lastKey)) {
        auto [it, added] = m_rowIndex.try_emplace(key, m_rows.size());
        if (added) m_rows.push_back({compId, game, player.GetValue(), {}});
        m_lastKey = key;
        m_lastRow = it->second;
    }
    std::vector<SCell>& cells = m_rows[m_lastRow].cells;
    for (SCell& cell : cells) {
        if (cell.column != index) continue;
        if (set) {
            cell.value = value;
            cell.set = true;
        } else if (__builtin_add_overflow(cell.value, value, &cell.value)) {
            return Refuse("A statistic would leave the range of counts a statistic can hold.");
        }
        return 1;
    }
    cells.push_back({index, value, set});
    return 1;
}

int CKorvexStatBatch::FromZero(unsigned long compId, const std::vector<std::string>& columns) {
    if (m_joined) return m_joined->FromZero(compId, columns);
    m_zeroColumns.clear();
    for (const std::string& c : columns) {
        const int index = ColumnIndex(c);
        if (index < 0) return Refuse("Unknown statistic column: " + c);
        if (std::find(m_zeroColumns.begin(), m_zeroColumns.end(), index) == m_zeroColumns.end())
            m_zeroColumns.push_back(index);
    }
    m_zeroComp = compId;
    return 1;
}

int CKorvexStatBatch::Add(unsigned long compId, int game, TPlrID player, const std::string& column, int amount) {
    return Put(compId, game, player, column, amount, false);
}

int CKorvexStatBatch::Set(unsigned long compId, int game, TPlrID player, const std::string& column, int value) {
    return Put(compId, game, player, column, value, true);
}

void CKorvexStatBatch::Once(const void* key, std::function<int()> write) {
    if (m_joined) return m_joined->Once(key, std::move(write));
    auto [it, added] = m_stepIndex.try_emplace(key, m_steps.size());
    if (added)
        m_steps.push_back(std::move(write));
    else
        m_steps[it->second] = std::move(write);
}

std::vector<bool> CKorvexStatBatch::ZeroRowsNotInBatch(CKorvexDatabase& db) {
    std::vector<bool> exists(m_rows.size(), false);
    std::vector<std::pair<int64_t, int64_t>> keys;  // game, player
    CKorvexStatement& read = db.Cached("SELECT PERIODNUM, PLRID FROM SEASON WHERE COMPID = ?");
    read.Bind(1, static_cast<int64_t>(m_zeroComp));
    while (read.Step()) keys.emplace_back(read.ColumnInt(0), read.ColumnInt(1));
    read.Reset();
    std::string zero;
    for (int c : m_zeroColumns) zero += (zero.empty() ? "\"" : ", \"") + m_columns[static_cast<size_t>(c)] + "\" = 0";
    for (const auto& [game, player] : keys) {
        const auto it =
            m_rowIndex.find(SRowKey{m_zeroComp, static_cast<int>(game), static_cast<unsigned long>(player)});
        if (it != m_rowIndex.end()) {
            exists[it->second] = true;
            continue;
        }
        if (zero.empty()) continue;
        CKorvexStatement& st =
            db.Cached("UPDATE SEASON SET " + zero + " WHERE COMPID = ? AND PERIODNUM = ? AND PLRID = ?");
        st.Bind(1, static_cast<int64_t>(m_zeroComp)).Bind(2, game).Bind(3, player);
        st.Run();
    }
    return exists;
}

void CKorvexStatBatch::WriteZeroedRow(CKorvexDatabase& db, const SRow& row) {
    // Every column that starts from zero takes its cell's value (moved from
    // 0, or given) or 0; any other cell moves from its value as it stands,
    // or takes the value given.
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
        if (std::find(m_zeroColumns.begin(), m_zeroColumns.end(), cell.column) != m_zeroColumns.end()) continue;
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
    const std::vector<bool> exists = m_zeroComp ? ZeroRowsNotInBatch(db) : std::vector<bool>();
    std::string sql;
    std::vector<std::pair<std::string, int64_t>> adds;
    for (size_t r = 0; r < m_rows.size(); ++r) {
        const SRow& row = m_rows[r];
        const bool fromZero = m_zeroComp != 0 && row.compId == m_zeroComp;
        if (fromZero && exists[r]) {
            WriteZeroedRow(db, row);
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
    for (const std::function<int()>& step : m_steps)
        if (!step()) return 0;
    return 1;
}

int KorvexCreditAdd(unsigned long compId, int game, TPlrID player, const std::string& column, int amount) {
    if (CKorvexStatBatch* batch = CKorvexStatBatch::Active()) return batch->Add(compId, game, player, column, amount);
    return KorvexAddToStat(compId, game, player, column, amount);
}

int KorvexCreditSet(unsigned long compId, int game, TPlrID player, const std::string& column, int value) {
    if (CKorvexStatBatch* batch = CKorvexStatBatch::Active()) return batch->Set(compId, game, player, column, value);
    return KorvexSetStat(compId, game, player, column, value);
}
