#include "Common/Lib/SeasonReader.h"

namespace {

class CStatement {
public:
    CStatement(sqlite3* db, const std::string& sql) {
        m_rc = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &m_stmt, nullptr);
    }
    ~CStatement() { sqlite3_finalize(m_stmt); }
    CStatement(const CStatement&) = delete;
    CStatement& operator=(const CStatement&) = delete;
    bool Ok() const { return m_rc == SQLITE_OK && m_stmt; }
    sqlite3_stmt* Get() const { return m_stmt; }

private:
    sqlite3_stmt* m_stmt = nullptr;
    int m_rc = SQLITE_OK;
};

std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

}  // namespace

int SSeasonTable::Find(const std::string& column) const {
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name == column) return static_cast<int>(i);
    return -1;
}

CSeasonReader::~CSeasonReader() { Close(); }

std::string CSeasonReader::Quote(const std::string& name) {
    std::string out = "\"";
    for (char c : name) {
        out += c;
        if (c == '"') out += '"';
    }
    return out + "\"";
}

bool CSeasonReader::Fail(std::string* error, const std::string& what) const {
    if (error) *error = what + ": " + (m_db ? sqlite3_errmsg(m_db) : "not open");
    return false;
}

bool CSeasonReader::Open(const std::string& path, std::string* error) {
    Close();
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        if (error) *error = "cannot open " + path + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close(db);
        return false;
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // Reading the schema shows a file that is not a database.
    rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        if (error) *error = "cannot read " + path + ": " + sqlite3_errmsg(db);
        sqlite3_close(db);
        return false;
    }
    std::lock_guard<std::mutex> lock(m_handle);
    m_db = db;
    m_path = path;
    return true;
}

void CSeasonReader::Close() {
    std::lock_guard<std::mutex> lock(m_handle);
    if (!m_db) return;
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
    if (m_db) sqlite3_interrupt(m_db);
}

bool CSeasonReader::BeginSnapshot(std::string* error) {
    if (!m_db) return Fail(error, "begin");
    if (m_inSnapshot) return true;
    if (sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) return Fail(error, "begin");
    m_inSnapshot = true;
    return true;
}

void CSeasonReader::EndSnapshot() {
    if (!m_db || !m_inSnapshot) return;
    if (sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    m_inSnapshot = false;
}

int64_t CSeasonReader::DataVersion() {
    if (!m_db) return 0;
    CStatement st(m_db, "PRAGMA data_version");
    return st.Ok() && sqlite3_step(st.Get()) == SQLITE_ROW ? sqlite3_column_int64(st.Get(), 0) : 0;
}

bool CSeasonReader::ReadTables(std::vector<SSeasonTable>& tables, std::string* error) {
    tables.clear();
    if (!m_db) return Fail(error, "tables");
    CStatement list(m_db,
                    "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
                    "ORDER BY name COLLATE BINARY");
    if (!list.Ok()) return Fail(error, "tables");
    int rc;
    while ((rc = sqlite3_step(list.Get())) == SQLITE_ROW) {
        SSeasonTable t;
        t.name = reinterpret_cast<const char*>(sqlite3_column_text(list.Get(), 0));
        tables.push_back(std::move(t));
    }
    if (rc != SQLITE_DONE) return Fail(error, "tables");
    for (SSeasonTable& t : tables) {
        CStatement cols(m_db, "SELECT name, type FROM pragma_table_info(?) ORDER BY cid");
        if (!cols.Ok()) return Fail(error, "columns of " + t.name);
        sqlite3_bind_text(cols.Get(), 1, t.name.c_str(), static_cast<int>(t.name.size()), SQLITE_TRANSIENT);
        while ((rc = sqlite3_step(cols.Get())) == SQLITE_ROW) {
            const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(cols.Get(), 0));
            const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(cols.Get(), 1));
            t.columns.push_back({name ? name : "", Upper(type ? type : "")});
        }
        if (rc != SQLITE_DONE) return Fail(error, "columns of " + t.name);
    }
    return true;
}

bool CSeasonReader::ReadRows(const SSeasonTable& table, const std::string& where, const std::vector<int64_t>& values,
                             const RowFn& row, std::string* error) {
    if (!m_db) return Fail(error, "rows of " + table.name);
    std::string sql = "SELECT ";
    for (size_t i = 0; i < table.columns.size(); ++i) sql += (i ? ", " : "") + Quote(table.columns[i].name);
    if (table.columns.empty()) sql += "1";
    sql += " FROM " + Quote(table.name);
    if (!where.empty()) {
        sql += " WHERE " + Quote(where) + " IN (";
        for (size_t i = 0; i < values.size(); ++i) sql += i ? ", ?" : "?";
        sql += ")";
    }
    CStatement st(m_db, sql);
    if (!st.Ok()) return Fail(error, "rows of " + table.name);
    for (size_t i = 0; !where.empty() && i < values.size(); ++i)
        sqlite3_bind_int64(st.Get(), static_cast<int>(i + 1), values[i]);
    std::vector<SSeasonValue> cells(table.columns.size());
    int rc;
    while ((rc = sqlite3_step(st.Get())) == SQLITE_ROW) {
        for (size_t c = 0; c < table.columns.size(); ++c) {
            SSeasonValue& v = cells[c];
            const int col = static_cast<int>(c);
            v.type = sqlite3_column_type(st.Get(), col);
            v.text.clear();
            switch (v.type) {
                case SQLITE_INTEGER:
                    v.integer = sqlite3_column_int64(st.Get(), col);
                    break;
                case SQLITE_FLOAT:
                    v.real = sqlite3_column_double(st.Get(), col);
                    break;
                case SQLITE_TEXT:
                case SQLITE_BLOB: {
                    const void* p = v.type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_column_text(st.Get(), col))
                                                          : sqlite3_column_blob(st.Get(), col);
                    const int n = sqlite3_column_bytes(st.Get(), col);
                    if (p) v.text.assign(static_cast<const char*>(p), static_cast<size_t>(n));
                    break;
                }
                default:
                    break;
            }
        }
        row(cells);
    }
    if (rc != SQLITE_DONE) return Fail(error, "rows of " + table.name);
    return true;
}
