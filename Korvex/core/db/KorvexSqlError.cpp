#include "Korvex/core/db/KorvexSqlError.h"

std::string CKorvexSqlError::Describe() const {
    // A lock held elsewhere is no fault of the statement: the user hears
    // what waited, not the SQL.
    if (m_sql.empty() || (m_code & 0xff) == SQLITE_BUSY) return what();
    return std::string(what()) + " (SQL: " + m_sql + ")";
}
