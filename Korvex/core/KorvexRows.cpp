/*
 * Keeps a statement's result in memory as one row-major vector of cells, with a cursor (pos_) that
 * MoveFirst, MoveNext and FindFirst move and Value reads. Load fills the column names, a trimmed
 * lowercase name index and the cells. AppendRow and SetRow let a caller add or rewrite rows in the
 * same layout. FindFirst has SQLite test each row, binding that row's cells into one prepared
 * statement.
 */
#include "KorvexRows.h"

#include "Format.h"
#include "JetSql.h"
#include "KorvexDatabase.h"

namespace {

const CKorvexVariant kNull;

// Lookups trim and lowercase ASCII, so " Kills " and "kills" find the same column.
std::string Key(const std::string& name) { return ToLowerAscii(Trim(name)); }

// Criteria are evaluated by SQLite itself, on a connection of their own, so
// that they follow the same rules as the queries.
CKorvexDatabase& CriteriaDatabase() {
    thread_local CKorvexDatabase db;
    if (!db.IsOpen()) db.Open(":memory:", false, false);
    return db;
}

}  // namespace

void CKorvexRows::Clear() {
    columns_.clear();
    index_.clear();
    cells_.clear();
    rows_ = 0;
    pos_ = 0;
}

void CKorvexRows::Load(CKorvexStatement& st) {
    Clear();
    const int n = st.ColumnCount();
    for (int c = 0; c < n; ++c) {
        columns_.push_back(st.ColumnName(c));
        AddName(columns_.back(), c);
    }
    while (st.Step()) {
        for (int c = 0; c < n; ++c) cells_.push_back(st.Column(c));
        ++rows_;
    }
}

void CKorvexRows::AddName(const std::string& name, int column) {
    // emplace keeps the first column under a key, so with two columns named K, FindColumn returns
    // the first; unnamed columns get no entry.
    if (!name.empty()) index_.emplace(Key(name), column);
}

int CKorvexRows::FindColumn(const std::string& name) const {
    auto it = index_.find(Key(name));
    return it == index_.end() ? -1 : it->second;
}

int CKorvexRows::MoveFirst() {
    pos_ = 0;
    return IsEOF() ? 0 : 1;
}

int CKorvexRows::MoveNext() {
    if (pos_ < rows_) ++pos_;
    return IsEOF() ? 0 : 1;
}

const CKorvexVariant& CKorvexRows::Value(int column) const { return ValueAt(pos_, column); }

const CKorvexVariant& CKorvexRows::ValueAt(size_t row, int column) const {
    if (row >= rows_ || column < 0 || column >= ColumnCount()) return kNull;
    // Example: with 3 columns, row 2, column 1 is cell 2*3+1 = 7.
    return cells_[row * columns_.size() + static_cast<size_t>(column)];
}

void CKorvexRows::AppendRow(std::vector<CKorvexVariant> row) {
    // Short rows are padded with nulls and long rows are cut to the column count, which keeps the
    // row-major layout whole.
    row.resize(columns_.size());
    for (auto& v : row) cells_.push_back(std::move(v));
    ++rows_;
}

void CKorvexRows::SetRow(size_t row, std::vector<CKorvexVariant> values) {
    if (row >= rows_) return;
    values.resize(columns_.size());
    for (size_t c = 0; c < columns_.size(); ++c) cells_[row * columns_.size() + c] = std::move(values[c]);
}

int CKorvexRows::FindFirst(const std::string& criteria) {
    std::vector<int> params;
    // Each field name of the criteria becomes a numbered parameter and params records its column:
    // the first name met becomes ?1, the second ?2, and so on, bound per row below.
    std::string jet = RewriteJetNames(criteria, [&](const std::string& name) -> std::optional<std::string> {
        int c = FindColumn(name);
        if (c < 0) throw CKorvexSqlError("Unknown field \"" + name + "\" in the search criteria.", criteria);
        params.push_back(c);
        return Format("(?%zu COLLATE NOCASE)", params.size());
    });
    CKorvexStatement st(CriteriaDatabase(), "SELECT CASE WHEN (" + TranslateJetSql(jet, nullptr) + ") THEN 1 ELSE 0 END");
    // The statement is prepared once and reset for each row; the search always starts at row 0,
    // and the cursor stays where it was when no row matches.
    for (size_t r = 0; r < rows_; ++r) {
        st.Reset();
        for (size_t i = 0; i < params.size(); ++i) st.Bind(static_cast<int>(i + 1), ValueAt(r, params[i]));
        if (st.Step() && st.ColumnInt(0) == 1) {
            pos_ = r;
            return 1;
        }
    }
    return 0;
}
