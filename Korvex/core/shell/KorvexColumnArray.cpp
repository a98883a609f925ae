/*
 * Keeps the in-game list's columns in order and finds them by position, field or header. Returned
 * indices are positions in the vector.
 */
#include "Korvex/core/shell/KorvexColumnArray.h"

#include "Platform/Format.h"

int CKorvexColumnArray::AddColumn(const std::string& header, const std::string& field, unsigned flags,
                                  const std::string& description, int aggregate, int width, const std::string& formula,
                                  int decimals, int noWindow) {
    m_columns.push_back({header, field, flags, description, aggregate, width, formula, decimals, noWindow});
    // The new column is last, so its index is the size minus one: 0 for the first column added.
    return GetSize() - 1;
}

// The field is matched in any case; with duplicates the first column wins.
int CKorvexColumnArray::GetColFromStat(const std::string& field) const {
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (EqualsNoCase(m_columns[i].field, field)) return static_cast<int>(i);
    return -1;
}

// The header must match exactly, blanks and case included.
int CKorvexColumnArray::GetColFromHeader(const std::string& header) const {
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].header == header) return static_cast<int>(i);
    return -1;
}

int CKorvexColumnArray::SetColumnHeader(int index, const std::string& header) {
    // An index outside the array changes nothing and returns 0.
    if (index < 0 || index >= GetSize()) return 0;
    m_columns[static_cast<size_t>(index)].header = header;
    return 1;
}
