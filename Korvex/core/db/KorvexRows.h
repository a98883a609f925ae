#pragma once
// Rows read at once from a query, with a cursor, and the names to find the
// columns by (without regard to case, as Jet compares names).

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "Korvex/core/db/KorvexVariant.h"

class CKorvexStatement;

class CKorvexRows {
public:
    void Clear();
    // Reads every row of a statement; its column names become the first names.
    void Load(CKorvexStatement& st);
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
    // 1 when on a row afterwards, else 0.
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
    std::vector<std::string> m_columns;
    std::unordered_map<std::string, int> m_index;
    std::vector<CKorvexVariant> m_cells;  // row after row
    size_t m_rows = 0;
    size_t m_pos = 0;
};
