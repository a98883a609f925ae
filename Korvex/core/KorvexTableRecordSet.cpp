/*
 * Gives editable access to the rows of one table read through a Jet "SELECT * FROM" query. The
 * constructor translates the query, puts the row id in front of the columns, checks that every
 * column comes from one table and loads the rows into rows_. AddNew or Edit start collecting
 * values by column index in pending_, and GetFieldValue reads them back first. Update writes one
 * INSERT or UPDATE and reloads the changed row into rows_; CancelUpdate drops the values.
 */
#include "KorvexTableRecordSet.h"

#include <cctype>

#include "Format.h"
#include "KorvexDatabase.h"

namespace {

const char kRowId[] = "kx_rowid";

// Embedded quotes are doubled: a"b becomes "a""b".
std::string QuoteName(const std::string& name) {
    std::string q = "\"";
    for (char c : name) {
        if (c == '"') q += '"';
        q += c;
    }
    return q + "\"";
}

// Position after "SELECT *" (blanks allowed between), or npos.
size_t AfterSelectStar(const std::string& sql) {
    size_t p = sql.find_first_not_of(" \t\r\n");
    if (p == std::string::npos || !EqualsNoCase(sql.substr(p, 6), "SELECT")) return std::string::npos;
    p += 6;
    size_t star = sql.find_first_not_of(" \t\r\n", p);
    // star == p rejects SELECT* because a blank must follow SELECT. Example: "  select * from T"
    // has SELECT at 2 and the star at 9, so 10 is returned.
    if (star == p || star == std::string::npos || sql[star] != '*') return std::string::npos;
    return star + 1;
}

}  // namespace

bool CKorvexTableRecordSet::IsEditableQuery(const std::string& jetSelect) {
    size_t p = AfterSelectStar(jetSelect);
    if (p == std::string::npos) return false;
    size_t from = jetSelect.find_first_not_of(" \t\r\n", p);
    // from > p also wants a blank between the star and FROM, so SELECT *FROM T is refused.
    return from != std::string::npos && from > p && EqualsNoCase(jetSelect.substr(from, 4), "FROM");
}

CKorvexTableRecordSet::CKorvexTableRecordSet(CKorvexDatabase& db, const std::string& jetSelect) : db_(db), jet_(jetSelect) {
    if (!IsEditableQuery(jetSelect))
        throw CKorvexSqlError("Only the rows of one table (SELECT * FROM ...) can be changed.", jetSelect);
    std::string sql = db.Translate(jetSelect);
    size_t p = AfterSelectStar(sql);
    // For a translated SELECT * FROM TEAMS this gives SELECT _ROWID_ AS kx_rowid, * FROM TEAMS, so
    // column 0 is always the row id.
    sql = "SELECT _ROWID_ AS " + std::string(kRowId) + ", *" + sql.substr(p);
    CKorvexStatement st(db, sql);
    const int n = st.ColumnCount();
    for (int c = 0; c < n; ++c) {
        // SQLite gives a null table name for a column not read straight from a table, such as an
        // expression; every later column must match the table and schema of the one before it.
        const char* table = sqlite3_column_table_name(st.Handle(), c);
        const char* schema = sqlite3_column_database_name(st.Handle(), c);
        if (!table || !schema || (c > 0 && (table_ != table || schema_ != schema)))
            throw CKorvexSqlError("Only the rows of one table can be changed.", sql);
        table_ = table;
        schema_ = schema;
    }
    rows_.Load(st);
}

int CKorvexTableRecordSet::Column(const std::string& name) const {
    int c = rows_.FindColumn(name);
    // c <= 0 also refuses column 0, so the row id can be neither read nor set by name.
    if (c <= 0) throw CKorvexSqlError("Unknown column \"" + name + "\" of " + table_ + ".", jet_);
    return c;
}

CKorvexVariant CKorvexTableRecordSet::GetFieldValue(const std::string& column) const {
    int c = Column(column);
    if (mode_ != EMode::None) {
        auto it = pending_.find(c);
        if (it != pending_.end()) return it->second;
        // A new row has no stored values, so a field that has not been set reads as null rather
        // than as the current row's value.
        if (mode_ == EMode::Add) return CKorvexVariant();
    }
    return rows_.Value(c);
}

void CKorvexTableRecordSet::AddNew() {
    mode_ = EMode::Add;
    pending_.clear();
}

void CKorvexTableRecordSet::Edit() {
    if (rows_.IsEOF()) throw CKorvexSqlError("No current row to change in " + table_ + ".", jet_);
    mode_ = EMode::Edit;
    pending_.clear();
}

void CKorvexTableRecordSet::SetFieldValue(const std::string& column, const CKorvexVariant& value) {
    if (mode_ == EMode::None) throw CKorvexSqlError("Set a value of " + table_ + " without AddNew or Edit.", jet_);
    pending_[Column(column)] = value;
}

void CKorvexTableRecordSet::CancelUpdate() {
    mode_ = EMode::None;
    pending_.clear();
}

std::vector<CKorvexVariant> CKorvexTableRecordSet::ReadRow(long long rowId) {
    CKorvexStatement st(db_, "SELECT _ROWID_, * FROM " + QuoteName(schema_) + "." + QuoteName(table_) + " WHERE _ROWID_ = ?");
    st.Bind(1, static_cast<int64_t>(rowId));
    std::vector<CKorvexVariant> row;
    if (st.Step())
        for (int c = 0; c < st.ColumnCount(); ++c) row.push_back(st.Column(c));
    return row;
}

void CKorvexTableRecordSet::Update() {
    // The values and the mode are taken out and reset first, so every call, including one that
    // throws, leaves the record set outside AddNew and Edit.
    const EMode mode = mode_;
    std::map<int, CKorvexVariant> values;
    values.swap(pending_);
    mode_ = EMode::None;
    if (mode == EMode::None) throw CKorvexSqlError("Update of " + table_ + " without AddNew or Edit.", jet_);

    const std::string target = QuoteName(schema_) + "." + QuoteName(table_);
    std::string sql;
    if (mode == EMode::Add) {
        // Add with no values still inserts a row, with every column at its default.
        if (values.empty()) {
            sql = "INSERT INTO " + target + " DEFAULT VALUES";
        } else {
            std::string cols, marks;
            for (const auto& [c, v] : values) {
                cols += (cols.empty() ? "" : ", ") + QuoteName(rows_.ColumnName(c));
                marks += marks.empty() ? "?" : ", ?";
            }
            sql = "INSERT INTO " + target + " (" + cols + ") VALUES (" + marks + ")";
        }
    } else {
        if (values.empty()) return;
        for (const auto& [c, v] : values) sql += (sql.empty() ? "" : ", ") + QuoteName(rows_.ColumnName(c)) + " = ?";
        sql = "UPDATE " + target + " SET " + sql + " WHERE _ROWID_ = ?";
    }
    CKorvexStatement st(db_, sql);
    int i = 1;
    // pending_ is a std::map ordered by column index, the order the column list was built in.
    // Example: values for columns 3 and 1 bind column 1 to ?1 and column 3 to ?2, and for Edit the
    // row id to ?3.
    for (const auto& [c, v] : values) st.Bind(i++, v);
    long long rowId = mode == EMode::Add ? 0 : rows_.Value(0).AsInt64();
    if (mode == EMode::Edit) st.Bind(i, static_cast<int64_t>(rowId));
    st.Run();
    if (mode == EMode::Add) {
        // ReadRow gives the row id and then the table's columns, the layout rows_ was loaded with;
        // the new row goes at the end and the cursor does not move.
        rows_.AppendRow(ReadRow(db_.LastInsertRowId()));
    } else {
        rows_.SetRow(rows_.Position(), ReadRow(rowId));
    }
}
