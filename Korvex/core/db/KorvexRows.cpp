/*
 * Holds a query's rows in one of two ways: loaded all at once into one run of cells, or read
 * forward only, keeping just the current row while a held statement gives the next. Column names
 * go through a trimmed, lower-cased index, with a small memo of names as asked. FindFirst hands
 * its criterion to SQLite: each field name becomes a bound parameter, and the expression is
 * evaluated row by row on a connection of its own. Clear comes first in Load and Stream, so a set
 * never mixes the two modes.
 */
#include "Korvex/core/db/KorvexRows.h"

#include "Korvex/core/db/JetSql.h"
#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/KorvexSqlError.h"
#include "Platform/Format.h"

namespace {

// Returned by reference for every miss, so a caller never holds a reference into cells that do not
// exist.
const CKorvexVariant kNull;

// " Season.K " and "season.k" give the same key.
std::string Key(const std::string& name) { return ToLowerAscii(Trim(name)); }

// Criteria are evaluated by SQLite itself, on a connection of their own, so
// that they follow the same rules as the queries.
CKorvexDatabase& CriteriaDatabase() {
    // One connection per thread, opened in memory on first use and kept for the thread's life.
    thread_local CKorvexDatabase db;
    if (!db.IsOpen()) db.Open(":memory:", false, false);
    return db;
}

}  // namespace

CKorvexRows::CKorvexRows() = default;

// A set dropped mid-stream resets the statement it still holds.
CKorvexRows::~CKorvexRows() { EndStream(); }

void CKorvexRows::Clear() {
    EndStream();
    m_columns.clear();
    m_index.clear();
    m_asked.clear();
    m_cells.clear();
    m_row.clear();
    m_rows = 0;
    m_pos = 0;
    m_first = 0;
    m_forward = false;
}

void CKorvexRows::Load(CKorvexStatement& st) {
    Clear();
    const int n = st.ColumnCount();
    // Each column is found under its name and its field's two: room for
    // them all at once, not grown name by name.
    m_index.reserve(static_cast<size_t>(n) * 3);
    for (int c = 0; c < n; ++c) {
        m_columns.push_back(st.ColumnName(c));
        AddName(m_columns.back(), c);
    }
    while (st.Step()) {
        // Row-major: the cell of row r, column c is at r * n + c.
        for (int c = 0; c < n; ++c) m_cells.push_back(st.Column(c));
        ++m_rows;
    }
}

void CKorvexRows::Stream(CKorvexCachedStatement st) {
    Clear();
    m_forward = true;
    m_stream = std::make_unique<CKorvexCachedStatement>(std::move(st));
    CKorvexStatement& s = **m_stream;
    const int n = s.ColumnCount();
    m_index.reserve(static_cast<size_t>(n) * 3);  // as Load
    for (int c = 0; c < n; ++c) {
        m_columns.push_back(s.ColumnName(c));
        AddName(m_columns.back(), c);
    }
    // The first row is read at once, so IsEOF right after Stream tells whether the query gave any
    // rows.
    StepStream();
}

void CKorvexRows::StepStream() {
    CKorvexStatement& s = **m_stream;
    bool row = false;
    try {
        // A statement reset under us (a write began on the connection, or the
        // same query was asked for again) would start over from its first
        // row: the rows would come twice.
        if (m_rows > 0 && !sqlite3_stmt_busy(s.Handle()))
            throw CKorvexSqlError("The query's rows were given up before they were all read.", s.Sql());
        row = s.Step();
    } catch (...) {
        EndStream();
        m_row.clear();
        m_first = m_pos = m_rows;
        throw;
    }
    m_row.clear();
    if (!row) {
        EndStream();
        m_first = m_pos = m_rows;
        return;
    }
    for (int c = 0; c < ColumnCount(); ++c) m_row.push_back(s.Column(c));
    // The held row's index is the count so far: the first row gives m_first 0 and m_rows 1, the
    // second m_first 1 and m_rows 2.
    m_first = m_pos = m_rows++;
}

void CKorvexRows::EndStream() {
    if (!m_stream) return;
    (**m_stream).Reset();
    m_stream.reset();
}

void CKorvexRows::AddName(const std::string& name, int column) {
    if (name.empty()) return;
    // emplace does not overwrite, so a name already given keeps its first column.
    m_index.emplace(Key(name), column);
    m_asked.clear();  // a name that was unknown may be known now
}

int CKorvexRows::FindColumn(const std::string& name) const {
    for (const auto& [asked, column] : m_asked)
        if (asked == name) return column;
    auto it = m_index.find(Key(name));
    const int column = it == m_index.end() ? -1 : it->second;
    // Misses are memoised as -1 too, which is why AddName empties the memo; past 64 entries,
    // further names go to the index every time.
    if (m_asked.size() < 64) m_asked.emplace_back(name, column);
    return column;
}

int CKorvexRows::MoveFirst() {
    if (!m_forward) m_pos = 0;
    // Read forward only, this cannot go back: it gives 1 only while still on row 0.
    return IsEOF() || m_pos != 0 ? 0 : 1;
}

int CKorvexRows::MoveNext() {
    if (m_forward) {
        if (m_stream) StepStream();
        return IsEOF() ? 0 : 1;
    }
    // Stops at m_rows, so further calls past the end stay at EOF.
    if (m_pos < m_rows) ++m_pos;
    return IsEOF() ? 0 : 1;
}

const CKorvexVariant& CKorvexRows::Value(int column) const { return ValueAt(m_pos, column); }

const CKorvexVariant& CKorvexRows::ValueAt(size_t row, int column) const {
    if (row >= m_rows || row < m_first || column < 0 || column >= ColumnCount()) return kNull;
    // With 3 columns, loaded row 2, column 1 is cell 7; read forward only, row equals m_first, so
    // the offset is just the column.
    const size_t at = (row - m_first) * m_columns.size() + static_cast<size_t>(column);
    if (m_forward) return at < m_row.size() ? m_row[at] : kNull;
    return at < m_cells.size() ? m_cells[at] : kNull;
}

void CKorvexRows::AppendRow(std::vector<CKorvexVariant> row) {
    // Padded or cut to the column count, so the row-major layout holds.
    row.resize(m_columns.size());
    for (auto& v : row) m_cells.push_back(std::move(v));
    ++m_rows;
}

void CKorvexRows::SetRow(size_t row, std::vector<CKorvexVariant> values) {
    // A row past the end is ignored.
    if (row >= m_rows) return;
    values.resize(m_columns.size());
    for (size_t c = 0; c < m_columns.size(); ++c) m_cells[row * m_columns.size() + c] = std::move(values[c]);
}

int CKorvexRows::FindFirst(const std::string& criteria) {
    if (m_forward) throw CKorvexSqlError("A query read forward only cannot be searched.", criteria);
    std::vector<int> params;
    // Each field named becomes its own numbered parameter, so a criterion naming two columns uses
    // ?1 and ?2, bound below from that row's values.
    std::string jet = RewriteJetNames(criteria, [&](const std::string& name) -> std::optional<std::string> {
        int c = FindColumn(name);
        if (c < 0) throw CKorvexSqlError("Unknown field \"" + name + "\" in the search criteria.", criteria);
        params.push_back(c);
        return Format("(?%zu COLLATE NOCASE)", params.size());
    });
    // Prepared once; every row resets and rebinds the same statement.
    CKorvexStatement st(CriteriaDatabase(),
                        "SELECT CASE WHEN (" + TranslateJetSql(jet, nullptr) + ") THEN 1 ELSE 0 END");
    for (size_t r = 0; r < m_rows; ++r) {
        st.Reset();
        for (size_t i = 0; i < params.size(); ++i) st.Bind(static_cast<int>(i + 1), ValueAt(r, params[i]));
        if (st.Step() && st.ColumnInt(0) == 1) {
            m_pos = r;
            return 1;
        }
    }
    return 0;
}
