/*
 * Implements the season reader over one read-only SQLite connection. Open checks the file and
 * publishes the handle under m_handle, which Close and Interrupt also take, so an interrupt never
 * reaches a freed handle. Kept prepares each statement once and caches it by its SQL text. Every
 * user resets its statement afterwards so it can run again. ReadTables and ReadRows run between
 * BeginSnapshot and EndSnapshot so a refresh shares one read transaction.
 */
#include "Common/Lib/SeasonReader.h"

namespace {

// Upper-cases ASCII letters only and leaves every other byte, so the result does not depend on the
// locale; e.g. "varchar(20)" becomes "VARCHAR(20)".
std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

}  // namespace

// Linear search with an exact, case-sensitive comparison; when names repeat, the first matching
// column wins.
int SSeasonTable::Find(const std::string& column) const {
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name == column) return static_cast<int>(i);
    return -1;
}

// Close finalizes kept statements and ends any open snapshot, so destroying an open reader
// releases its connection.
CSeasonReader::~CSeasonReader() { Close(); }

// Doubles each embedded double quote and wraps the result, so any name stays one identifier: a"b
// becomes "a""b".
std::string CSeasonReader::Quote(const std::string& name) {
    std::string out = "\"";
    for (char c : name) {
        out += c;
        if (c == '"') out += '"';
    }
    return out + "\"";
}

// Always returns false so callers can return it directly; the message is what plus the
// connection's last error, or "not open" without a connection.
bool CSeasonReader::Fail(std::string* error, const std::string& what) const {
    if (error) *error = what + ": " + (m_db ? sqlite3_errmsg(m_db) : "not open");
    return false;
}

bool CSeasonReader::Open(const std::string& path, std::string* error) {
    // Closing first means reopening drops the previous connection and its kept statements.
    Close();
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite may hand back a handle even when opening fails, and its message is more specific
        // than the bare result code; sqlite3_close accepts a null handle.
        if (error) *error = "cannot open " + path + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close(db);
        return false;
    }
    // Set before the first read, so the schema check below also waits up to 250 ms for a lock held
    // elsewhere.
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // Reading the schema shows a file that is not a database.
    rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        if (error) *error = "cannot read " + path + ": " + sqlite3_errmsg(db);
        sqlite3_close(db);
        return false;
    }
    // The handle is published only after both checks pass, under the lock that Interrupt takes.
    std::lock_guard<std::mutex> lock(m_handle);
    m_db = db;
    m_path = path;
    return true;
}

void CSeasonReader::Close() {
    std::lock_guard<std::mutex> lock(m_handle);
    if (!m_db) return;
    // Statements are finalized before the connection closes; otherwise sqlite3_close_v2 keeps the
    // connection alive until they are.
    for (auto& [sql, st] : m_kept) sqlite3_finalize(st);
    m_kept.clear();
    // An unfinished snapshot is rolled back so the read transaction does not outlive the
    // connection.
    if (m_inSnapshot) sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    m_inSnapshot = false;
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_path.clear();
}

bool CSeasonReader::IsOpen() const {
    std::lock_guard<std::mutex> lock(m_handle);
    return m_db != nullptr;
}

void CSeasonReader::Interrupt() {
    std::lock_guard<std::mutex> lock(m_handle);
    // Holding the lock keeps Close from freeing the handle while the interrupt is sent.
    if (m_db) sqlite3_interrupt(m_db);
}

bool CSeasonReader::BeginSnapshot(std::string* error) {
    if (!m_db) return Fail(error, "begin");
    // A second call inside a snapshot keeps the first transaction rather than nesting one.
    if (m_inSnapshot) return true;
    // A plain BEGIN is deferred: the snapshot is fixed by the first read after it, not by this
    // call.
    if (sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) return Fail(error, "begin");
    m_inSnapshot = true;
    return true;
}

void CSeasonReader::EndSnapshot() {
    if (!m_db || !m_inSnapshot) return;
    // When COMMIT fails the transaction is rolled back; either way the flag is cleared, so a later
    // BeginSnapshot starts afresh.
    if (sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    m_inSnapshot = false;
}

sqlite3_stmt* CSeasonReader::Kept(const std::string& sql) {
    auto it = m_kept.find(sql);
    if (it != m_kept.end()) return it->second;
    // Statements are keyed by their exact SQL text, so each new table or filter size adds one; at
    // 256 all are finalized and the cache begins again.
    if (m_kept.size() >= 256) {  // tables came and went: start again
        for (auto& [text, st] : m_kept) sqlite3_finalize(st);
        m_kept.clear();
    }
    sqlite3_stmt* st = nullptr;
    // SQLITE_PREPARE_PERSISTENT marks the statement for long reuse; a failed or empty preparation
    // is not cached, so the next call tries again.
    if (sqlite3_prepare_v3(m_db, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &st, nullptr) !=
            SQLITE_OK ||
        !st) {
        sqlite3_finalize(st);
        return nullptr;
    }
    m_kept.emplace(sql, st);
    return st;
}

int64_t CSeasonReader::PragmaNumber(const char* sql, int64_t fallback) {
    if (!m_db) return fallback;
    sqlite3_stmt* st = Kept(sql);
    if (!st) return fallback;
    // No row or an error gives the fallback; the reset lets the kept statement run again.
    const int64_t value = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : fallback;
    sqlite3_reset(st);
    return value;
}

int64_t CSeasonReader::DataVersion() { return PragmaNumber("PRAGMA data_version", 0); }

int64_t CSeasonReader::SchemaVersion() { return PragmaNumber("PRAGMA schema_version", -1); }

bool CSeasonReader::ReadTables(std::vector<SSeasonTable>& tables, std::string* error) {
    tables.clear();
    if (!m_db) return Fail(error, "tables");
    // ESCAPE '\' makes the underscore in the pattern literal, since a bare _ matches any
    // character; only names beginning "sqlite_" are skipped, and BINARY orders names by bytes.
    sqlite3_stmt* list = Kept(
        "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
        "ORDER BY name COLLATE BINARY");
    sqlite3_stmt* cols = Kept("SELECT name, type FROM pragma_table_info(?) ORDER BY cid");
    if (!list || !cols) return Fail(error, "tables");
    // A failed step resets that statement so the kept copy stays usable; tables keeps what was
    // read so far.
    const auto failed = [&](sqlite3_stmt* st, const std::string& what) {
        const bool result = Fail(error, what);
        sqlite3_reset(st);
        return result;
    };
    int rc;
    // All names are collected and the list reset before any columns are read.
    while ((rc = sqlite3_step(list)) == SQLITE_ROW) {
        SSeasonTable t;
        t.name = reinterpret_cast<const char*>(sqlite3_column_text(list, 0));
        tables.push_back(std::move(t));
    }
    if (rc != SQLITE_DONE) return failed(list, "tables");
    sqlite3_reset(list);
    for (SSeasonTable& t : tables) {
        // SQLITE_TRANSIENT makes SQLite copy the name; each table's name is rebound before its
        // steps.
        sqlite3_bind_text(cols, 1, t.name.c_str(), static_cast<int>(t.name.size()), SQLITE_TRANSIENT);
        while ((rc = sqlite3_step(cols)) == SQLITE_ROW) {
            const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(cols, 0));
            const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(cols, 1));
            // Null text from SQLite becomes an empty string, as a std::string cannot be built from
            // a null pointer.
            t.columns.push_back({name ? name : "", Upper(type ? type : "")});
        }
        if (rc != SQLITE_DONE) return failed(cols, "columns of " + t.name);
        sqlite3_reset(cols);
    }
    return true;
}

bool CSeasonReader::ReadRows(const SSeasonTable& table, const std::string& where, const std::vector<int64_t>& values,
                             const RowFn& row, std::string* error) {
    if (!m_db) return Fail(error, "rows of " + table.name);
    std::string sql = "SELECT ";
    // Every name is quoted; e.g. columns a and b of table t, with where "id" and two values, give
    // SELECT "a", "b" FROM "t" WHERE "id" IN (?, ?).
    for (size_t i = 0; i < table.columns.size(); ++i) sql += (i ? ", " : "") + Quote(table.columns[i].name);
    // A table with no columns still selects a constant, so the statement is valid and the callback
    // runs once per row with an empty vector.
    if (table.columns.empty()) sql += "1";
    sql += " FROM " + Quote(table.name);
    if (!where.empty()) {
        sql += " WHERE " + Quote(where) + " IN (";
        for (size_t i = 0; i < values.size(); ++i) sql += i ? ", ?" : "?";
        sql += ")";
    }
    // The cache is keyed by the text, so each count of values is its own kept statement.
    sqlite3_stmt* const stmt = Kept(sql);
    if (!stmt) return Fail(error, "rows of " + table.name);
    // Resets the statement on every return, including the failure path and an exception thrown by
    // the callback.
    struct SReset {
        sqlite3_stmt* st;
        ~SReset() { sqlite3_reset(st); }
    } reset{stmt};
    for (size_t i = 0; !where.empty() && i < values.size(); ++i)
        sqlite3_bind_int64(stmt, static_cast<int>(i + 1), values[i]);
    // One vector is reused for all rows, so the callback must copy what it keeps; integer and real
    // keep earlier rows' values when the type differs, so only the field matching type is
    // meaningful.
    std::vector<SSeasonValue> cells(table.columns.size());
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        for (size_t c = 0; c < table.columns.size(); ++c) {
            SSeasonValue& v = cells[c];
            const int col = static_cast<int>(c);
            v.type = sqlite3_column_type(stmt, col);
            v.text.clear();
            switch (v.type) {
                case SQLITE_INTEGER:
                    v.integer = sqlite3_column_int64(stmt, col);
                    break;
                case SQLITE_FLOAT: {
                    v.real = sqlite3_column_double(stmt, col);
                    // SQLite's own text of the number, for readers that show
                    // values as the database writes them.
                    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
                    // The text is requested after the double and measured with column_bytes
                    // afterwards, the order SQLite needs for the length to match that text.
                    if (t) v.text.assign(t, static_cast<size_t>(sqlite3_column_bytes(stmt, col)));
                    break;
                }
                case SQLITE_TEXT:
                case SQLITE_BLOB: {
                    const void* p = v.type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_column_text(stmt, col))
                                                          : sqlite3_column_blob(stmt, col);
                    const int n = sqlite3_column_bytes(stmt, col);
                    // An empty blob gives a null pointer, which leaves text empty.
                    if (p) v.text.assign(static_cast<const char*>(p), static_cast<size_t>(n));
                    break;
                }
                default:
                    // A NULL leaves text cleared and the numbers as they were.
                    break;
            }
        }
        row(cells);
    }
    if (rc != SQLITE_DONE) return Fail(error, "rows of " + table.name);
    return true;
}
