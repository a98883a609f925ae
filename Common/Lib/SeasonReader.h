#pragma once
// Reads a season database for the webcast engines while the scorer writes
// it: the file is opened read-only (a missing file is never created), every
// table and column name is quoted, every value bound, and each refresh reads
// inside one read transaction, so it sees one commit's state. In WAL mode a
// reader never blocks the scorer's writes; a lock held elsewhere makes a
// read give up after the busy timeout (250 ms).
//
// One thread uses a reader at a time (its connection takes no locks of its
// own); Interrupt may be called from any thread to end a read under way.

#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

struct SSeasonColumn {
    std::string name;
    std::string declaredType;  // as the table declares it, upper-cased
};

struct SSeasonTable {
    std::string name;
    std::vector<SSeasonColumn> columns;
    // The column's position, or -1 (exact name).
    int Find(const std::string& column) const;
};

// One value as stored.
struct SSeasonValue {
    int type = SQLITE_NULL;  // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB or SQLITE_NULL
    int64_t integer = 0;
    double real = 0;
    std::string text;  // text, the bytes of a blob, or SQLite's text of a real
};

class CSeasonReader {
public:
    static constexpr int kBusyTimeoutMs = 250;

    CSeasonReader() = default;
    ~CSeasonReader();
    CSeasonReader(const CSeasonReader&) = delete;
    CSeasonReader& operator=(const CSeasonReader&) = delete;

    // Opens the file read-only and checks that it is a database; false with
    // the reason in *error.
    bool Open(const std::string& path, std::string* error);
    void Close();
    bool IsOpen() const;
    const std::string& Path() const { return m_path; }

    // Ends a read under way on another thread (it fails as interrupted).
    void Interrupt();

    // Starts and ends the read transaction of one refresh.
    bool BeginSnapshot(std::string* error);
    void EndSnapshot();

    // The tables (not views, not SQLite's own), in name order, with their
    // columns in table order.
    bool ReadTables(std::vector<SSeasonTable>& tables, std::string* error);

    // Every row of the table (all its columns, in order), or only those
    // whose column `where` equals one of `values`.
    using RowFn = std::function<void(const std::vector<SSeasonValue>& row)>;
    bool ReadRows(const SSeasonTable& table, const std::string& where, const std::vector<int64_t>& values,
                  const RowFn& row, std::string* error);

    // A number that changes whenever another connection commits to the
    // file (0 when it cannot be read).
    int64_t DataVersion();
    // A number that changes whenever a table is made, changed or dropped
    // (-1 when it cannot be read).
    int64_t SchemaVersion();

    // "table name" quoted for SQL.
    static std::string Quote(const std::string& name);

private:
    bool Fail(std::string* error, const std::string& what) const;
    // A statement prepared once and kept (reset after each use) while the
    // file is open: the same reads come every refresh.
    sqlite3_stmt* Kept(const std::string& sql);
    int64_t PragmaNumber(const char* sql, int64_t fallback);

    mutable std::mutex m_handle;  // m_db against Interrupt
    sqlite3* m_db = nullptr;
    std::map<std::string, sqlite3_stmt*> m_kept;
    std::string m_path;
    bool m_inSnapshot = false;
};
