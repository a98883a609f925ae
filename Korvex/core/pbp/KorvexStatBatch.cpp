#include "Korvex/core/pbp/KorvexStatBatch.h"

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
    auto [it, added] = m_rowIndex.try_emplace(key, m_rows.size());
    if (added) m_rows.push_back({compId, game, player.GetValue(), {}});
    std::vector<SCell>& cells = m_rows[it->second].cells;
    for (SCell& cell : cells) {
        if (cell.column != index) continue;
        if (set) {
            cell.value = value;
            cell.set = true;
        } else {
            cell.value += value;
        }
        return 1;
    }
    cells.push_back({index, value, set});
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

int CKorvexStatBatch::WriteRows() {
    CKorvexDatabase& db = GKorvexSeasonDBClient::RequireDatabase();
    std::string sql;
    std::vector<std::pair<std::string, int64_t>> adds;
    for (const SRow& row : m_rows) {
        // One upsert per row: a cell given a value takes it, a cell moved
        // by an amount moves by it (a new row starts from 0). The cells
        // moved are checked against the row as it stands, all at once.
        adds.clear();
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
