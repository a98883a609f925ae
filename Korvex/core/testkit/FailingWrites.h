#pragma once
// Makes chosen writes to a season table fail, as a full disk or a broken
// file would: a trigger that raises an error. Removed when the object goes,
// or earlier with Remove (to let the same writes go in again).

#include <string>

class CKorvexDatabase;

class CFailingWrites {
public:
    enum : unsigned { kInsert = 1, kUpdate = 2, kDelete = 4, kAnyWrite = kInsert | kUpdate | kDelete };

    // Writes of the kinds in `on` to table fail with the error text. With a
    // column, an update fails only when it sets that column and an insert
    // only when it gives it a value other than 0 or NULL; with a condition
    // (SQL over NEW, or OLD for a delete) only when it holds too. The table
    // and column must be the season's own.
    CFailingWrites(CKorvexDatabase& db, const std::string& table, unsigned on = kAnyWrite,
                   const std::string& column = "", const std::string& condition = "",
                   const std::string& error = "disk full");
    ~CFailingWrites();
    CFailingWrites(const CFailingWrites&) = delete;
    CFailingWrites& operator=(const CFailingWrites&) = delete;

    void Remove();

private:
    CKorvexDatabase& m_db;
    std::string m_name;  // the triggers' common prefix
    unsigned m_on = 0;
};
