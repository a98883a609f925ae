#pragma once
// The error every operation on a season database throws: what failed, the
// SQL it failed on, and SQLite's result code.

#include <sqlite3.h>

#include <stdexcept>
#include <string>
#include <utility>

// A failure of the database engine, with the SQL that failed.
class CKorvexSqlError : public std::runtime_error {
public:
    CKorvexSqlError(const std::string& message, std::string sql, int code = SQLITE_ERROR)
        : std::runtime_error(message), m_sql(std::move(sql)), m_code(code) {}
    const std::string& Sql() const { return m_sql; }
    int Code() const { return m_code; }
    // "message (SQL: ...)" for the user's error box and logs.
    std::string Describe() const;

private:
    std::string m_sql;
    int m_code;
};
