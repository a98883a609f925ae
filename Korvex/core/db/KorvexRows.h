#pragma once
// Rows read at once from a query, with a cursor, and the names to find the
// columns by (without regard to case, as Jet compares names). Or rows read
// forward only, one at a time as the cursor moves: a caller that reads the
// first few of a long sorted list holds only the row it is on.

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Korvex/core/db/KorvexVariant.h"

class CKorvexStatement;
class CKorvexCachedStatement;

class CKorvexRows {
public:
    CKorvexRows();
    ~CKorvexRows();
    CKorvexRows(const CKorvexRows&) = delete;
    CKorvexRows& operator=(const CKorvexRows&) = delete;

    // Forgets the rows; a statement read forward only is reset and let go.
    void Clear();
    // Reads every row of a statement; its column names become the first names.
    void Load(CKorvexStatement& st);
    // Reads the statement forward only: its first row now, each next one as
    // MoveNext comes to it. The statement is held until the last row has
    // been read or Clear; it is reset then. Going back (MoveFirst off the
    // first row, FindFirst) is not possible; RowCount counts the rows read
    // so far. Throws CKorvexSqlError when the first row cannot be read.
    void Stream(CKorvexCachedStatement st);
    // Another name for a column; a name already given keeps its column.
    void AddName(const std::string& name, int column);
    // The column of a name, or -1.
    int FindColumn(const std::string& name) const;

    int ColumnCount() const { return static_cast<int>(m_columns.size()); }
    const std::string& ColumnName(int column) const { return m_columns[static_cast<size_t>(column)]; }
    size_t RowCount() const { return m_rows; }
    size_t Position() const { return m_pos; }

    bool IsEOF() const { return m_pos >= m_rows; }
    bool IsBOF() const { return m_rows == 0; }
    // 1 when on a row afterwards, else 0. Read forward only, MoveNext throws
    // CKorvexSqlError when the next row cannot be read (the rows end there).
    int MoveFirst();
    int MoveNext();

    // The current row's value; NULL when not on a row or the column is unknown.
    const CKorvexVariant& Value(int column) const;
    const CKorvexVariant& ValueAt(size_t row, int column) const;

    void AppendRow(std::vector<CKorvexVariant> row);
    void SetRow(size_t row, std::vector<CKorvexVariant> values);

    // Moves to the first row that meets a Jet criterion over the columns, such
    // as "[fstTMID]=5 AND [noPERIODNUM]=2" or "fstNUMBER = \"TM\"" (texts are
    // compared without regard to case). 1 when found; 0, with the position
    // kept, when not. Throws CKorvexSqlError for a criterion it cannot read.
    int FindFirst(const std::string& criteria);

private:
    // Read forward only: the statement's next row in place of the one held,
    // or the end of the rows.
    void StepStream();
    void EndStream();

    std::vector<std::string> m_columns;
    std::unordered_map<std::string, int> m_index;
    // The names asked for, as given, with their columns: a page asks for the
    // same few names row after row, and each look in the index makes its
    // key anew (trimmed, in lower case).
    mutable std::vector<std::pair<std::string, int>> m_asked;
    // Row after row, from row m_first. Kept in chunks: a vector grown by
    // doubling held up to three times the rows while it copied them, and
    // up to twice once loaded; a long team-wide query is most of a report's
    // memory.
    std::deque<CKorvexVariant> m_cells;
    std::vector<CKorvexVariant> m_row;  // read forward only: the row held
    size_t m_rows = 0;
    size_t m_pos = 0;
    size_t m_first = 0;                                // read forward only: the row m_cells holds
    bool m_forward = false;                            // read forward only
    std::unique_ptr<CKorvexCachedStatement> m_stream;  // while rows are left to read
};
