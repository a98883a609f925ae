/*
 * Loads every row of one "SELECT * FROM" query into memory with the row id in front, then changes
 * the table one row at a time. The constructor rewrites the translated query to select _ROWID_
 * first and checks that every result column comes from the same table and schema. AddNew or Edit
 * starts an empty map of pending values, which SetFieldValue fills. Update turns that map into one
 * INSERT or UPDATE, then reads the written row back into m_rows. CancelUpdate drops the pending
 * values unwritten.
 */
#include "Korvex/core/db/KorvexTableRecordSet.h"

#include <cctype>

#include "Korvex/core/db/JetSql.h"
#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/KorvexSqlError.h"
#include "Platform/Format.h"

namespace {

const char kRowId[] = "kx_rowid";

// Position after "SELECT *" (blanks allowed between), or npos.
size_t AfterSelectStar(const std::string& sql) {
    size_t p = sql.find_first_not_of(" \t\r\n");
    if (p == std::string::npos || !EqualsNoCase(sql.substr(p, 6), "SELECT")) return std::string::npos;
    p += 6;
    size_t star = sql.find_first_not_of(" \t\r\n", p);
    // At least one blank must follow SELECT, so "SELECT*" and a word such as "SELECTED" give npos.
    if (star == p || star == std::string::npos || sql[star] != '*') return std::string::npos;
    return star + 1;
}

}  // namespace

bool CKorvexTableRecordSet::IsEditableQuery(const std::string& jetSelect) {
    size_t p = AfterSelectStar(jetSelect);
    if (p == std::string::npos) return false;
    size_t from = jetSelect.find_first_not_of(" \t\r\n", p);
    // from > p demands a blank after the star: "SELECT * FROM T" passes, "SELECT *FROM T" does
    // not.
    return from != std::string::npos && from > p && EqualsNoCase(jetSelect.substr(from, 4), "FROM");
}

CKorvexTableRecordSet::CKorvexTableRecordSet(CKorvexDatabase& db, const std::string& jetSelect)
    : m_db(db), m_jet(jetSelect) {
    if (!IsEditableQuery(jetSelect))
        throw CKorvexSqlError("Only the rows of one table (SELECT * FROM ...) can be changed.", jetSelect);
    std::string sql = db.Translate(jetSelect);
    size_t p = AfterSelectStar(sql);
    // "SELECT * FROM T WHERE X = 1" becomes "SELECT _ROWID_ AS kx_rowid, * FROM T WHERE X = 1", so
    // column 0 is the row id and the table's own columns start at 1.
    sql = "SELECT _ROWID_ AS " + std::string(kRowId) + ", *" + sql.substr(p);
    CKorvexStatement st(db, sql);
    const int n = st.ColumnCount();
    for (int c = 0; c < n; ++c) {
        const char* table = sqlite3_column_table_name(st.Handle(), c);
        const char* schema = sqlite3_column_database_name(st.Handle(), c);
        // Column 0 is checked too. A computed column or one read through a view has no table name
        // and refuses the query, as does a join of two tables.
        if (!table || !schema || (c > 0 && (m_table != table || m_schema != schema)))
            throw CKorvexSqlError("Only the rows of one table can be changed.", sql);
        m_table = table;
        m_schema = schema;
    }
    m_rows.Load(st);
}

int CKorvexTableRecordSet::Column(const std::string& name) const {
    int c = m_rows.FindColumn(name);
    // c <= 0 also rejects the row id column, so kx_rowid can never be read or set by name.
    if (c <= 0) throw CKorvexSqlError("Unknown column \"" + name + "\" of " + m_table + ".", m_jet);
    return c;
}

CKorvexVariant CKorvexTableRecordSet::GetFieldValue(const std::string& column) const {
    int c = Column(column);
    if (m_mode != EMode::None) {
        auto it = m_pending.find(c);
        if (it != m_pending.end()) return it->second;
        // While adding, a column not set yet reads as NULL, not as the current row's value. While
        // editing, it falls through to the row as read.
        if (m_mode == EMode::Add) return CKorvexVariant();
    }
    return m_rows.Value(c);
}

void CKorvexTableRecordSet::AddNew() {
    m_mode = EMode::Add;
    m_pending.clear();
}

void CKorvexTableRecordSet::Edit() {
    if (m_rows.IsEOF()) throw CKorvexSqlError("No current row to change in " + m_table + ".", m_jet);
    m_mode = EMode::Edit;
    m_pending.clear();
}

void CKorvexTableRecordSet::SetFieldValue(const std::string& column, const CKorvexVariant& value) {
    if (m_mode == EMode::None) throw CKorvexSqlError("Set a value of " + m_table + " without AddNew or Edit.", m_jet);
    m_pending[Column(column)] = value;
}

void CKorvexTableRecordSet::CancelUpdate() {
    m_mode = EMode::None;
    m_pending.clear();
}

std::vector<CKorvexVariant> CKorvexTableRecordSet::ReadRow(long long rowId) {
    CKorvexStatement st(m_db, "SELECT _ROWID_, * FROM " + SeasonSqlName(m_schema) + "." + SeasonSqlName(m_table) +
                                  " WHERE _ROWID_ = ?");
    // Gives an empty row when no row has that id.
    st.Bind(1, static_cast<int64_t>(rowId));
    std::vector<CKorvexVariant> row;
    if (st.Step())
        for (int c = 0; c < st.ColumnCount(); ++c) row.push_back(st.Column(c));
    return row;
}

void CKorvexTableRecordSet::Update() {
    const EMode mode = m_mode;
    std::map<int, CKorvexVariant> values;
    values.swap(m_pending);
    // Mode and pending values are cleared before anything can throw, so a failed write never
    // leaves a row half in progress.
    m_mode = EMode::None;
    if (mode == EMode::None) throw CKorvexSqlError("Update of " + m_table + " without AddNew or Edit.", m_jet);

    const std::string target = SeasonSqlName(m_schema) + "." + SeasonSqlName(m_table);
    std::string sql;
    if (mode == EMode::Add) {
        if (values.empty()) {
            // AddNew with nothing set still adds a row, of column defaults only.
            sql = "INSERT INTO " + target + " DEFAULT VALUES";
        } else {
            std::string cols, marks;
            for (const auto& [c, v] : values) {
                cols += (cols.empty() ? "" : ", ") + SeasonSqlName(m_rows.ColumnName(c));
                marks += marks.empty() ? "?" : ", ?";
            }
            sql = "INSERT INTO " + target + " (" + cols + ") VALUES (" + marks + ")";
        }
    } else {
        // An Edit that set nothing writes nothing and keeps the row as read.
        if (values.empty()) return;
        for (const auto& [c, v] : values)
            sql += (sql.empty() ? "" : ", ") + SeasonSqlName(m_rows.ColumnName(c)) + " = ?";
        sql = "UPDATE " + target + " SET " + sql + " WHERE _ROWID_ = ?";
    }
    CKorvexStatement st(m_db, sql);
    int i = 1;
    // The map iterates in column order, the same order in which the column list and SET list were
    // built, so placeholder i matches its column.
    for (const auto& [c, v] : values) st.Bind(i++, v);
    long long rowId = mode == EMode::Add ? 0 : m_rows.Value(0).AsInt64();
    // The row id takes the last placeholder, the one in WHERE _ROWID_ = ?.
    if (mode == EMode::Edit) st.Bind(i, static_cast<int64_t>(rowId));
    st.Run();
    if (mode == EMode::Add) {
        // The row is read back so that defaults and trigger changes show; it is appended and the
        // position stays where it was.
        m_rows.AppendRow(ReadRow(m_db.LastInsertRowId()));
    } else {
        m_rows.SetRow(m_rows.Position(), ReadRow(rowId));
    }
}
