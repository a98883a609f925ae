#include "Korvex/core/db/KorvexDatabase.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "Korvex/core/db/JetSql.h"
#include "Platform/Format.h"
#include "Platform/UIService.h"

namespace {

// Queries sort and hold their rows in memory: the season box of a season
// takes a good deal and gives it back when it is done. glibc returns the
// free memory at the top of its heap to the system as soon as more than its
// trim threshold is free, and moves that threshold with the sizes of the
// blocks it maps and unmaps, so the same query run again faulted its memory
// in afresh each time (the same SQL run raw did not: its blocks happened to
// raise the threshold). The memory is kept for the next query
// instead: blocks up to 32 MB come from the heap and up to 64 MB of free
// memory stay there. The peak the program uses is the same.
void KeepFreedMemoryForTheNextQuery() {
    static const bool kept = [] {
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
        return true;
    }();
    (void)kept;
}

// A query that sorts more rows than an index gives in order keeps them in
// memory up to the larger of the connection's page cache and SQLite's own
// floor of 250 pages (1 MB), and writes the rest to a temporary file. With
// that floor a few pages, a connection whose page cache was made small for a
// long run of reads (see CKorvexPageCacheScope) sorts within that size too,
// as the conference high and low lists of a long season need. Connections
// with the usual cache sort as before. Set before SQLite starts (it reads
// the value once), so from the program's start.
constexpr unsigned kSortFloorPages = 16;
[[maybe_unused]] const bool g_sortFloorSet = sqlite3_config(SQLITE_CONFIG_PMASZ, kSortFloorPages) == SQLITE_OK;

}  // namespace

namespace {

[[noreturn]] void Throw(sqlite3* db, const std::string& sql, int rc) {
    std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    throw CKorvexSqlError(msg, sql, rc);
}

}  // namespace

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

CKorvexStatement& CKorvexStatement::Bind(int index, const std::string& value) { return BindText(index, value); }

CKorvexStatement& CKorvexStatement::BindText(int index, std::string_view value) {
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
    m_db.EndWait();
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // A statement refused for a lock stays running until reset, and a
    // running write keeps every later savepoint from opening.
    std::string msg = sqlite3_errmsg(m_db.m_db);
    sqlite3_reset(m_stmt);
    throw CKorvexSqlError(msg, m_sql, rc);
}

void CKorvexStatement::Run() {
    while (Step()) {
    }
    sqlite3_reset(m_stmt);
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

bool CKorvexStatement::ColumnHoldsInt(int col, int64_t value) const {
    return sqlite3_column_type(m_stmt, col) == SQLITE_INTEGER && sqlite3_column_int64(m_stmt, col) == value;
}

// ---------------------------------------------------------------- database

CKorvexDatabase::~CKorvexDatabase() { Close(); }

namespace {

bool IsFilePath(const std::string& path) { return !path.empty() && path != ":memory:" && path.rfind("file:", 0) != 0; }

// Why the file, or the folder that holds (or would hold) it, cannot be
// written, or "" when both can. SQLite would otherwise open such a file
// read-only without a word, and every play would then fail. The folder
// matters too: the season keeps its journal beside the file.
std::string WhyNotWritable(const std::string& path) {
    namespace fs = std::filesystem;
    auto reason = [](int err) {
        if (err == EROFS) return std::string("the disk or mount it is on is read-only");
        if (err == EACCES || err == EPERM) return std::string("you do not have permission to write it");
        return std::string(std::strerror(err));
    };
    std::error_code ec;
    if (fs::exists(path, ec) && faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
        return "The season file " + path + " is read-only: " + reason(errno) + ".";
    // The nearest folder that exists: a new season's folders are made there.
    fs::path folder = fs::absolute(fs::path(path), ec).parent_path();
    while (!folder.empty() && !fs::exists(folder, ec) && folder != folder.parent_path()) folder = folder.parent_path();
    if (!folder.empty() && faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return "The folder " + folder.string() + " of the season file " + path + " cannot be written (" +
               reason(errno) + "); the season keeps its journal there.";
    return std::string();
}

}  // namespace

std::string KorvexReadOnlyMessage(const std::string& why) {
    return why +
           " Plays and changes could not be saved, so the season was not opened. Move the season to a folder you "
           "can write to, or make it writable, and open it again.";
}

void CKorvexDatabase::Open(const std::string& path, bool create, bool readOnly) {
    Close();
    int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (create && !readOnly) {
        flags |= SQLITE_OPEN_CREATE;
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    }
    if (!readOnly && IsFilePath(path)) {
        std::string why = WhyNotWritable(path);
        if (!why.empty()) throw CKorvexSqlError(KorvexReadOnlyMessage(why), "", SQLITE_READONLY);
    }
    KeepFreedMemoryForTheNextQuery();
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        throw CKorvexSqlError("Cannot open the season database " + path + ": " + msg, "", rc);
    }
    static std::atomic<uint64_t> openings{0};
    m_db = db;
    m_path = path;
    m_opening = ++openings;
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_handler(m_db, &CKorvexDatabase::OnBusy, this);
    sqlite3_set_authorizer(m_db, &CKorvexDatabase::Authorize, this);
    if (!readOnly && sqlite3_db_readonly(m_db, "main") == 1) {
        Close();
        throw CKorvexSqlError(KorvexReadOnlyMessage("The season file " + path + " could only be opened read-only."), "",
                              SQLITE_READONLY);
    }
    try {
        if (!readOnly) ExecuteRaw("PRAGMA journal_mode=WAL;");
        ExecuteRaw("PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;");
        RegisterJetFunctions(m_db);
    } catch (...) {
        Close();
        throw;
    }
    // The file SQLite made or opened, as it is now (the WAL pragma has
    // written to it): later writes check that it is still the one there.
    struct stat st {};
    if (IsFilePath(path) && ::stat(path.c_str(), &st) == 0) {
        m_fileKnown = true;
        m_fileDevice = static_cast<uint64_t>(st.st_dev);
        m_fileInode = static_cast<uint64_t>(st.st_ino);
    }
}

std::string CKorvexDatabase::WhatBecameOfTheFile() const {
    if (!m_fileKnown) return std::string();
    struct stat st {};
    if (::stat(m_path.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return "was deleted or moved away";
        return std::string("can no longer be found (") + std::strerror(errno) + ")";
    }
    if (static_cast<uint64_t>(st.st_dev) != m_fileDevice || static_cast<uint64_t>(st.st_ino) != m_fileInode)
        return "was replaced by another file";
    return std::string();
}

void CKorvexDatabase::Close() {
    m_cache.clear();
    m_jetCache.clear();
    m_readCache.clear();
    m_txStatements.clear();
    if (m_db) sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_path.clear();
    m_opening = 0;
    m_fileKnown = false;
    m_attached.clear();
    m_depth = 0;
    m_rollbackFailed = false;
}

void CKorvexDatabase::SetBusyTimeout(int milliseconds) { m_busyTimeout = milliseconds; }

int CKorvexDatabase::OnBusy(void* self, int count) {
    auto* db = static_cast<CKorvexDatabase*>(self);
    const auto now = std::chrono::steady_clock::now();
    if (count == 0) db->m_busySince = now;
    const auto left = std::chrono::milliseconds(db->m_busyTimeout) - (now - db->m_busySince);
    if (left <= std::chrono::steady_clock::duration::zero()) return 0;
    if (db->m_showWaits && !db->m_waitShown) {
        db->m_waitShown = true;
        const std::string holder = KorvexDescribeLockHolder(db->m_path);
        GetUIService().ShowWaiting("Waiting for the season database " + db->m_path + ": another program" +
                                   (holder.empty() ? std::string() : " (" + holder + ")") + " is writing to it.");
    }
    std::this_thread::sleep_for(
        std::min<std::chrono::steady_clock::duration>(left, std::chrono::milliseconds(count < 10 ? 2 : 10)));
    return 1;
}

void CKorvexDatabase::EndWait() {
    if (!m_waitShown) return;
    m_waitShown = false;
    GetUIService().ShowWaiting("");
}

std::string KorvexDescribeLockHolder(const std::string& path) {
    // The file and its journals, as /proc/locks names them (device, inode).
    std::vector<std::string> files;
    for (const char* suffix : {"", "-shm", "-wal", "-journal"}) {
        struct stat st {};
        if (::stat((path + suffix).c_str(), &st) != 0) continue;
        files.push_back(
            Format("%02x:%02x:%llu", major(st.st_dev), minor(st.st_dev), static_cast<unsigned long long>(st.st_ino)));
    }
    std::ifstream locks("/proc/locks");
    std::string line;
    // A writer is the one waited for; a reader is named only without one.
    long writer = 0, reader = 0;
    while (std::getline(locks, line)) {
        // "1: POSIX  ADVISORY  WRITE 1234 08:01:5678 0 EOF"
        std::istringstream in(line);
        std::string number, kind, mode, access, file;
        long pid = 0;
        if (!(in >> number >> kind >> mode >> access >> pid >> file)) continue;
        if (pid <= 0 || pid == static_cast<long>(::getpid())) continue;
        if (std::find(files.begin(), files.end(), file) == files.end()) continue;
        long& found = access == "WRITE" ? writer : reader;
        if (!found) found = pid;
    }
    if (const long pid = writer ? writer : reader) {
        std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
        std::string name;
        std::getline(comm, name);
        std::string shown;
        for (char c : name)
            if (c >= 0x20 && c < 0x7f) shown += c;
        return (shown.empty() ? std::string() : shown + ", ") + "process " + std::to_string(pid);
    }
    return std::string();
}

std::vector<std::string> CKorvexDatabase::TakeUnreportedFailures() {
    std::vector<std::string> failures;
    failures.swap(m_unreported);
    return failures;
}

void CKorvexDatabase::Fail(std::string message) { m_unreported.push_back(std::move(message)); }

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
    auto& st = m_cache[sql];
    if (st) {
        st->Reset();
        return *st;
    }
    try {
        st = std::make_unique<CKorvexStatement>(*this, sql);
    } catch (...) {
        m_cache.erase(sql);
        throw;
    }
    return *st;
}

namespace {

using TStatementCache = std::unordered_map<std::string, std::pair<std::unique_ptr<CKorvexStatement>, uint64_t>>;

// What SQLite holds for a prepared statement: its program and expressions. A
// report's statement that lists a long season's matches is large.
size_t StatementBytes(CKorvexStatement& st) {
    return static_cast<size_t>(sqlite3_stmt_status(st.Handle(), SQLITE_STMTSTATUS_MEMUSED, 0));
}

// The cached statement for `key`, reset; made by `prepare` when missing.
// Reports and exports come back to few queries in a row (the same report for
// each team, the same lookups for each match), so the cache keeps the most
// recently used ones up to a few hundred statements or a quarter of a
// megabyte, whichever comes first: kept by number alone, a print run's
// statements held a great deal of memory to its end. A print run prepares
// hundreds of different statements, some large (a conference's lists name
// all its matches), nearly all used for one report; what it uses again
// comes back within a report, so a quarter of a megabyte keeps its time and
// more only holds the peak higher. A statement a caller holds is never
// dropped, whatever its age or state.
CKorvexCachedStatement FromCache(TStatementCache& cache, uint64_t& use, const std::string& key,
                                 const std::function<std::unique_ptr<CKorvexStatement>()>& prepare) {
    constexpr size_t kKeep = 256;
    constexpr size_t kKeepBytes = 256 * 1024;
    auto it = cache.find(key);
    if (it != cache.end()) {
        it->second.second = ++use;
        it->second.first->Reset();
        return CKorvexCachedStatement(*it->second.first);
    }
    auto st = prepare();
    auto& entry = cache[key];
    entry = {std::move(st), ++use};
    // Held before the cache makes room, so the new one is spared too.
    CKorvexCachedStatement held(*entry.first);
    size_t bytes = 0;
    for (auto& [sql, e] : cache) bytes += StatementBytes(*e.first);
    while (bytes > kKeepBytes || cache.size() > kKeep) {
        auto oldest = cache.end();
        for (auto i = cache.begin(); i != cache.end(); ++i)
            if (!i->second.first->IsHeld() && (oldest == cache.end() || i->second.second < oldest->second.second))
                oldest = i;
        if (oldest == cache.end()) break;
        bytes -= std::min(bytes, StatementBytes(*oldest->second.first));
        cache.erase(oldest);
    }
    return held;
}

}  // namespace

CKorvexCachedStatement CKorvexDatabase::CachedJet(const std::string& jetSql) {
    return FromCache(m_jetCache, m_lastUse, jetSql,
                     [&] { return std::make_unique<CKorvexStatement>(*this, Translate(jetSql)); });
}

CKorvexCachedStatement CKorvexDatabase::CachedRead(const std::string& sql) {
    return FromCache(m_readCache, m_lastUse, sql, [&] {
        CKorvexReadOnlyScope readsOnly(*this);
        return std::make_unique<CKorvexStatement>(*this, sql);
    });
}

CKorvexPageCacheScope::CKorvexPageCacheScope(CKorvexDatabase& db, int kb) : m_db(db) {
    CKorvexStatement st(db, "PRAGMA cache_size");
    if (st.Step()) m_before = st.ColumnInt(0);
    st.Reset();
    if (m_before != 0) db.ExecuteRaw(Format("PRAGMA cache_size = %d", -kb));
}

CKorvexPageCacheScope::~CKorvexPageCacheScope() {
    if (m_before == 0 || !m_db.IsOpen()) return;
    try {
        m_db.ExecuteRaw(Format("PRAGMA cache_size = %lld", static_cast<long long>(m_before)));
    } catch (const CKorvexSqlError&) {
        // Only the cache's size stays smaller: nothing the user needs to hear.
    }
}

int CKorvexDatabase::Changes() const { return m_db ? sqlite3_changes(m_db) : 0; }

int64_t CKorvexDatabase::TotalChanges() const { return m_db ? sqlite3_total_changes64(m_db) : 0; }

CKorvexDatabase::SContentStamp CKorvexDatabase::GetContentStamp() {
    SContentStamp stamp;
    if (!m_db) return stamp;
    CKorvexStatement& version = Cached("PRAGMA data_version");
    const bool read = version.Step();
    stamp.version = read ? version.ColumnInt(0) : -1;
    version.Reset();
    stamp.opening = m_opening;
    stamp.changes = TotalChanges();
    return stamp;
}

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

int CKorvexDatabase::Authorize(void* self, int action, const char*, const char*, const char*, const char*) {
    if (static_cast<CKorvexDatabase*>(self)->m_readsOnly == 0) return SQLITE_OK;
    switch (action) {
        case SQLITE_SELECT:
        case SQLITE_READ:
        case SQLITE_FUNCTION:
            return SQLITE_OK;
        default:
            return SQLITE_DENY;
    }
}
