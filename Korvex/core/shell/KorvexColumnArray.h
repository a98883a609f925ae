#pragma once
// The statistics columns an in-game list shows: a header, the field (a
// SEASON column, or a statistic key when the column is a formula), display
// flags the list interprets, a description, how the field is aggregated
// (0 as stored, 1 summed, 5 first), a width (0: the list's own), the
// formula's expression, its decimals and whether the column has a window of
// its own. Lists find columns by field or by header; headers keep their
// blanks (" PCT ", "TA ").

#include <string>
#include <vector>

struct SKorvexColumn {
    std::string header;
    std::string field;
    unsigned flags = 0;
    std::string description;
    int aggregate = 0;
    int width = 0;
    std::string formula;
    int decimals = 0;
    int noWindow = 0;
};

class CKorvexColumnArray {
public:
    // Appends a column; its index.
    int AddColumn(const std::string& header, const std::string& field, unsigned flags, const std::string& description,
                  int aggregate, int width, const std::string& formula, int decimals, int noWindow);
    void RemoveAll() { m_columns.clear(); }
    int GetSize() const { return static_cast<int>(m_columns.size()); }
    const SKorvexColumn& GetAt(int index) const { return m_columns.at(static_cast<size_t>(index)); }
    const std::vector<SKorvexColumn>& GetColumns() const { return m_columns; }

    // The index of the column of a field or statistic key (any case), or -1.
    int GetColFromStat(const std::string& field) const;
    // The index of the column with exactly this header, or -1.
    int GetColFromHeader(const std::string& header) const;
    // Renames a column. 0 for an index outside the array.
    int SetColumnHeader(int index, const std::string& header);

private:
    std::vector<SKorvexColumn> m_columns;
};
