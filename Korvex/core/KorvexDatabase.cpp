#include "KorvexDatabase.h"

#include <filesystem>

#include "Format.h"
#include "JetSql.h"

namespace {

[[noreturn]] void Throw(sqlite3* db, const std::string& sql, int rc) {
    // With a connection the message is its latest error; without one only the code's generic text
    // is available.
    std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    throw CKorvexSqlError(msg, sql, rc);
}

}  // namespace

std::string CKorvexSqlError::Describe() const {
    if (sql_.empty()) return what();
    return std::string(what()) + " (SQL: " + sql_ + ")";
}

// ---------------------------------------------------------------- statement

CKorvexStatement::CKorvexStatement(CKorvexDatabase& db, const std::string& sql) : db_(db), sql_(sql) {
    // A closed database is refused before prepare could be given a null handle.
    if (!db.db_) throw CKorvexSqlError("The season database is not open.", sql, SQLITE_MISUSE);
    const char* tail = nullptr;
    // Only the first statement in sql is compiled; tail is not used, so any text after that
    // statement is not run.
    int rc = sqlite3_prepare_v2(db.db_, sql.c_str(), static_cast<int>(sql.size()), &stmt_, &tail);
    if (rc != SQLITE_OK) Throw(db.db_, sql, rc);
    // Text with no statement, such as only whitespace or a comment, prepares with SQLITE_OK but
    // leaves a null handle.
    if (!stmt_) throw CKorvexSqlError("empty statement", sql, SQLITE_MISUSE);
}

CKorvexStatement::~CKorvexStatement() { sqlite3_finalize(stmt_); }

CKorvexStatement& CKorvexStatement::Bind(int index, const CKorvexVariant& value) {
    const auto& raw = value.Raw();
    // Each variant alternative goes to the matching overload; any other alternative binds NULL.
    if (auto p = std::get_if<int64_t>(&raw)) return Bind(index, *p);
    if (auto p = std::get_if<double>(&raw)) return Bind(index, *p);
    if (auto p = std::get_if<std::string>(&raw)) return Bind(index, *p);
    return BindNull(index);
}

CKorvexStatement& CKorvexStatement::Bind(int index, int64_t value) {
    int rc = sqlite3_bind_int64(stmt_, index, value);
    if (rc != SQLITE_OK) Throw(db_.db_, sql_, rc);
    return *this;
}

CKorvexStatement& CKorvexStatement::Bind(int index, double value) {
    int rc = sqlite3_bind_double(stmt_, index, value);
    if (rc != SQLITE_OK) Throw(db_.db_, sql_, rc);
    return *this;
}

CKorvexStatement& CKorvexStatement::Bind(int index, const std::string& value) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so value may be destroyed right after the
    // call.
    int rc = sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK) Throw(db_.db_, sql_, rc);
    return *this;
}

CKorvexStatement& CKorvexStatement::BindNull(int index) {
    int rc = sqlite3_bind_null(stmt_, index);
    if (rc != SQLITE_OK) Throw(db_.db_, sql_, rc);
    return *this;
}

bool CKorvexStatement::Step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // Throw never returns, so no return is needed after it.
    Throw(db_.db_, sql_, rc);
}

void CKorvexStatement::Run() {
    while (Step()) {
    }
}

void CKorvexStatement::Reset() {
    // Reset rewinds the statement; clear_bindings then sets every parameter to NULL, so no value
    // from the last run carries over.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

int CKorvexStatement::ColumnCount() const { return sqlite3_column_count(stmt_); }

std::string CKorvexStatement::ColumnName(int col) const {
    const char* n = sqlite3_column_name(stmt_, col);
    return n ? n : "";
}

CKorvexVariant CKorvexStatement::Column(int col) const {
    switch (sqlite3_column_type(stmt_, col)) {
        // Integers come back as long long; TEXT and BLOB columns both fall to the default and are
        // read as text.
        case SQLITE_INTEGER: return CKorvexVariant(static_cast<long long>(sqlite3_column_int64(stmt_, col)));
        case SQLITE_FLOAT: return CKorvexVariant(sqlite3_column_double(stmt_, col));
        case SQLITE_NULL: return CKorvexVariant();
        default: return CKorvexVariant(ColumnText(col));
    }
}

int64_t CKorvexStatement::ColumnInt(int col) const { return Column(col).AsInt64(); }
double CKorvexStatement::ColumnDouble(int col) const { return Column(col).AsDouble(); }

std::string CKorvexStatement::ColumnText(int col) const {
    // Text is fetched before its length so the byte count is that of the text form; the length
    // keeps embedded zero bytes.
    const unsigned char* t = sqlite3_column_text(stmt_, col);
    int n = sqlite3_column_bytes(stmt_, col);
    return t ? std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(n)) : std::string();
}

bool CKorvexStatement::ColumnIsNull(int col) const { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }

// ---------------------------------------------------------------- database

CKorvexDatabase::~CKorvexDatabase() { Close(); }

void CKorvexDatabase::Open(const std::string& path, bool create, bool readOnly) {
    // Opening again first closes the current connection and everything tied to it.
    Close();
    int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    // Parent folders are made only when the file may be created; a failure there is ignored and
    // surfaces as the open's own error.
    if (create && !readOnly) {
        flags |= SQLITE_OPEN_CREATE;
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    }
    sqlite3* db = nullptr;
    // NOMUTEX leaves the connection without its own mutex, so it must be used by one thread at a
    // time.
    int rc = sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        // sqlite3_open_v2 can return a handle even on failure, and that handle must still be
        // closed.
        sqlite3_close(db);
        throw CKorvexSqlError("Cannot open the season database " + path + ": " + msg, "", rc);
    }
    db_ = db;
    path_ = path;
    sqlite3_extended_result_codes(db_, 1);
    // Waits up to 5000 ms for another connection's lock before failing as busy.
    sqlite3_busy_timeout(db_, 5000);
    try {
        // The journal mode is changed only when writing is allowed.
        if (!readOnly) ExecuteRaw("PRAGMA journal_mode=WAL;");
        ExecuteRaw("PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;");
        RegisterJetFunctions(db_);
    } catch (...) {
        Close();
        throw;
    }
}

void CKorvexDatabase::Close() {
    // The cache is cleared first so each statement is finalized while its connection is still
    // open.
    cache_.clear();
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
    path_.clear();
    attached_.clear();
    depth_ = 0;
}

void CKorvexDatabase::ExecuteRaw(const std::string& sql) {
    if (!db_) throw CKorvexSqlError("The season database is not open.", sql, SQLITE_MISUSE);
    char* err = nullptr;
    int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        // The engine's own message is preferred, and it must be released with sqlite3_free.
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
    // Matching is on the exact SQL text; a hit is reset and its bindings cleared before it is
    // reused.
    for (auto& st : cache_)
        if (st->Sql() == sql) {
            st->Reset();
            return *st;
        }
    // Entries are unique_ptrs, so returned references stay valid as the vector grows, until Close
    // clears the cache.
    cache_.push_back(std::make_unique<CKorvexStatement>(*this, sql));
    return *cache_.back();
}

int CKorvexDatabase::Changes() const { return db_ ? sqlite3_changes(db_) : 0; }

int64_t CKorvexDatabase::LastInsertRowId() const { return db_ ? sqlite3_last_insert_rowid(db_) : 0; }

std::string CKorvexDatabase::AttachAlias(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // Paths are compared in canonical form; if that fails, the path is only normalized lexically.
    auto canon = [&](const std::string& p) {
        fs::path c = fs::weakly_canonical(fs::path(p), ec);
        return ec ? fs::path(p).lexically_normal().string() : c.string();
    };
    std::string want = canon(path);
    // An empty path, or the connection's own file, is main and needs no attachment.
    if (path.empty() || want == canon(path_)) return "main";
    for (const auto& [p, alias] : attached_)
        if (p == want) return alias;
    // Attaching a missing file would create an empty database in its place.
    if (!fs::is_regular_file(want, ec)) throw CKorvexSqlError("The database " + path + " does not exist.", "");
    // Aliases count up with the list: the first attached file is kx1, the second kx2.
    std::string alias = Format("kx%zu", attached_.size() + 1);
    CKorvexStatement st(*this, "ATTACH DATABASE ? AS " + alias);
    // The path is bound; the alias, built only from a number, is the one part written into the
    // SQL.
    st.Bind(1, want);
    st.Run();
    attached_.emplace_back(want, alias);
    return alias;
}

// ---------------------------------------------------------------- transaction

CKorvexTransaction::CKorvexTransaction(CKorvexDatabase& db) : db_(db) {
    // savepointSerial_ is never reset, so every savepoint name is new, even while nested ones are
    // open.
    name_ = Format("kx_sp%d", ++db_.savepointSerial_);
    db_.ExecuteRaw("SAVEPOINT " + name_);
    ++db_.depth_;
}

CKorvexTransaction::~CKorvexTransaction() {
    if (done_) return;
    try {
        // Rolling back to a savepoint leaves it open, so RELEASE follows to remove it from the
        // stack.
        db_.ExecuteRaw("ROLLBACK TO " + name_ + "; RELEASE " + name_);
    } catch (...) {
        // The connection is gone or broken; nothing more can be undone here.
    }
    // The depth drops even when the rollback failed, so it stays matched with the constructor's
    // increment.
    --db_.depth_;
}

void CKorvexTransaction::Commit() {
    if (done_) return;
    // If RELEASE throws, done_ stays false and the destructor rolls the savepoint back.
    db_.ExecuteRaw("RELEASE " + name_);
    done_ = true;
    --db_.depth_;
}
