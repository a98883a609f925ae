#include "Korvex/core/db/KorvexDatabase.h"

#include <filesystem>

#include "Korvex/core/db/JetSql.h"
#include "Platform/Format.h"

namespace {

[[noreturn]] void Throw(sqlite3* db, const std::string& sql, int rc) {
    std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    throw CKorvexSqlError(msg, sql, rc);
}

}  // namespace

std::string CKorvexSqlError::Describe() const {
    if (m_sql.empty()) return what();
    return std::string(what()) + " (SQL: " + m_sql + ")";
}

// ---------------------------------------------------------------- statement

CKorvexStatement::CKorvexStatement(CKorvexDatabase& db, const std::string& sql) : m_db(db), m_sql(sql) {
    if (!db.m_db) throw CKorvexSqlError("The season database is not open.", sql, SQLITE_MISUSE);
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(db.m_db, sql.c_str(), static_cast<int>(sql.size()), &m_stmt, &tail);
    if (rc != SQLITE_OK) Throw(db.m_db, sql, rc);
    if (!m_stmt) throw CKorvexSqlError("empty statement", sql, SQLITE_MISUSE);
}

CKorvexStatement::~CKorvexStatement() { sqlite3_finalize(m_stmt); }

CKorvexStatement& CKorvexStatement::Bind(int index, const CKorvexVariant& value) {
    const auto& raw = value.Raw();
    if (auto p = std::get_if<int64_t>(&raw)) return Bind(index, *p);
    if (auto p = std::get_if<double>(&raw)) return Bind(index, *p);
    if (auto p = std::get_if<std::string>(&raw)) return Bind(index, *p);
    return BindNull(index);
}

CKorvexStatement& CKorvexStatement::Bind(int index, int64_t value) {
    int rc = sqlite3_bind_int64(m_stmt, index, value);
    if (rc != SQLITE_OK) Throw(m_db.m_db, m_sql, rc);
    return *this;
}

CKorvexStatement& CKorvexStatement::Bind(int index, double value) {
    int rc = sqlite3_bind_double(m_stmt, index, value);
    if (rc != SQLITE_OK) Throw(m_db.m_db, m_sql, rc);
    return *this;
}

CKorvexStatement& CKorvexStatement::Bind(int index, const std::string& value) {
    int rc = sqlite3_bind_text(m_stmt, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK) Throw(m_db.m_db, m_sql, rc);
    return *this;
}

CKorvexStatement& CKorvexStatement::BindNull(int index) {
    int rc = sqlite3_bind_null(m_stmt, index);
    if (rc != SQLITE_OK) Throw(m_db.m_db, m_sql, rc);
    return *this;
}

bool CKorvexStatement::Step() {
    int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    Throw(m_db.m_db, m_sql, rc);
}

void CKorvexStatement::Run() {
    while (Step()) {
    }
}

void CKorvexStatement::Reset() {
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

int CKorvexStatement::ColumnCount() const { return sqlite3_column_count(m_stmt); }

std::string CKorvexStatement::ColumnName(int col) const {
    const char* n = sqlite3_column_name(m_stmt, col);
    return n ? n : "";
}

CKorvexVariant CKorvexStatement::Column(int col) const {
    switch (sqlite3_column_type(m_stmt, col)) {
        case SQLITE_INTEGER:
            return CKorvexVariant(static_cast<long long>(sqlite3_column_int64(m_stmt, col)));
        case SQLITE_FLOAT:
            return CKorvexVariant(sqlite3_column_double(m_stmt, col));
        case SQLITE_NULL:
            return CKorvexVariant();
        default:
            return CKorvexVariant(ColumnText(col));
    }
}

int64_t CKorvexStatement::ColumnInt(int col) const { return Column(col).AsInt64(); }
double CKorvexStatement::ColumnDouble(int col) const { return Column(col).AsDouble(); }

std::string CKorvexStatement::ColumnText(int col) const {
    const unsigned char* t = sqlite3_column_text(m_stmt, col);
    int n = sqlite3_column_bytes(m_stmt, col);
    return t ? std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(n)) : std::string();
}

bool CKorvexStatement::ColumnIsNull(int col) const { return sqlite3_column_type(m_stmt, col) == SQLITE_NULL; }

// ---------------------------------------------------------------- database

CKorvexDatabase::~CKorvexDatabase() { Close(); }

void CKorvexDatabase::Open(const std::string& path, bool create, bool readOnly) {
    Close();
    int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (create && !readOnly) {
        flags |= SQLITE_OPEN_CREATE;
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    }
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        throw CKorvexSqlError("Cannot open the season database " + path + ": " + msg, "", rc);
    }
    m_db = db;
    m_path = path;
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, 5000);
    try {
        if (!readOnly) ExecuteRaw("PRAGMA journal_mode=WAL;");
        ExecuteRaw("PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;");
        RegisterJetFunctions(m_db);
    } catch (...) {
        Close();
        throw;
    }
}

void CKorvexDatabase::Close() {
    m_cache.clear();
    if (m_db) sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_path.clear();
    m_attached.clear();
    m_depth = 0;
}

void CKorvexDatabase::ExecuteRaw(const std::string& sql) {
    if (!m_db) throw CKorvexSqlError("The season database is not open.", sql, SQLITE_MISUSE);
    char* err = nullptr;
    int rc = sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        std::string msg = err ? err : sqlite3_errstr(rc);
        sqlite3_free(err);
        throw CKorvexSqlError(msg, sql, rc);
    }
}

std::string CKorvexDatabase::Translate(const std::string& jetSql) {
    return TranslateJetSql(jetSql, [this](const std::string& p) { return AttachAlias(p); });
}

void CKorvexDatabase::Execute(const std::string& jetSql) {
    CKorvexStatement st(*this, Translate(jetSql));
    st.Run();
}

CKorvexStatement& CKorvexDatabase::Cached(const std::string& sql) {
    for (auto& st : m_cache)
        if (st->Sql() == sql) {
            st->Reset();
            return *st;
        }
    m_cache.push_back(std::make_unique<CKorvexStatement>(*this, sql));
    return *m_cache.back();
}

int CKorvexDatabase::Changes() const { return m_db ? sqlite3_changes(m_db) : 0; }

int64_t CKorvexDatabase::LastInsertRowId() const { return m_db ? sqlite3_last_insert_rowid(m_db) : 0; }

std::string CKorvexDatabase::AttachAlias(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    auto canon = [&](const std::string& p) {
        fs::path c = fs::weakly_canonical(fs::path(p), ec);
        return ec ? fs::path(p).lexically_normal().string() : c.string();
    };
    std::string want = canon(path);
    if (path.empty() || want == canon(m_path)) return "main";
    for (const auto& [p, alias] : m_attached)
        if (p == want) return alias;
    // Attaching a missing file would create an empty database in its place.
    if (!fs::is_regular_file(want, ec)) throw CKorvexSqlError("The database " + path + " does not exist.", "");
    std::string alias = Format("kx%zu", m_attached.size() + 1);
    CKorvexStatement st(*this, "ATTACH DATABASE ? AS " + alias);
    st.Bind(1, want);
    st.Run();
    m_attached.emplace_back(want, alias);
    return alias;
}

// ---------------------------------------------------------------- hooks

void CKorvexDatabase::BeforeCommit(std::function<void()> step) {
    if (m_depth == 0)
        step();
    else
        m_beforeCommit.push_back(std::move(step));
}

void CKorvexDatabase::AfterCommit(std::function<void()> notice) {
    if (m_depth == 0)
        notice();
    else
        m_afterCommit.push_back(std::move(notice));
}

void CKorvexDatabase::OnRollback(std::function<void()> undo) {
    if (m_depth > 0) m_onRollback.push_back(std::move(undo));
}

// ---------------------------------------------------------------- transaction

CKorvexTransaction::CKorvexTransaction(CKorvexDatabase& db) : m_db(db) {
    m_name = Format("kx_sp%d", ++m_db.m_savepointSerial);
    m_db.ExecuteRaw("SAVEPOINT " + m_name);
    ++m_db.m_depth;
    m_beforeMark = m_db.m_beforeCommit.size();
    m_afterMark = m_db.m_afterCommit.size();
    m_rollbackMark = m_db.m_onRollback.size();
}

CKorvexTransaction::~CKorvexTransaction() {
    if (!m_done) RollBack();
}

void CKorvexTransaction::RollBack() {
    m_done = true;
    try {
        m_db.ExecuteRaw("ROLLBACK TO " + m_name + "; RELEASE " + m_name);
    } catch (...) {
        // The connection is gone or broken; nothing more can be undone here.
    }
    --m_db.m_depth;
    // What the action changed outside the database goes back, last first.
    std::vector<std::function<void()>> undo(m_db.m_onRollback.begin() + static_cast<long>(m_rollbackMark),
                                            m_db.m_onRollback.end());
    m_db.m_onRollback.resize(m_rollbackMark);
    m_db.m_beforeCommit.resize(m_beforeMark);
    m_db.m_afterCommit.resize(m_afterMark);
    for (auto it = undo.rbegin(); it != undo.rend(); ++it) {
        try {
            (*it)();
        } catch (...) {
            // Putting back must not stop putting back the rest.
        }
    }
}

void CKorvexTransaction::Commit() {
    if (m_done) return;
    const bool outermost = m_db.m_depth == 1;
    if (outermost) {
        // Steps may queue further steps (a save that publishes); run until none is left.
        for (size_t i = m_beforeMark; i < m_db.m_beforeCommit.size(); ++i) {
            auto step = m_db.m_beforeCommit[i];
            step();  // a failure leaves the transaction open: the destructor rolls back
        }
    }
    m_db.ExecuteRaw("RELEASE " + m_name);
    m_done = true;
    --m_db.m_depth;
    if (!outermost) return;
    m_db.m_beforeCommit.clear();
    m_db.m_onRollback.clear();
    std::vector<std::function<void()>> notices;
    notices.swap(m_db.m_afterCommit);
    for (auto& notice : notices) notice();
}
