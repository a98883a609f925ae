#pragma once
// The season database: one SQLite file per season, in WAL mode with full
// sync, so a statistic that was written and committed survives a crash.
// Every value from outside is bound; Jet SQL text is translated when run.

#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Korvex/core/db/KorvexSqlError.h"
#include "Korvex/core/db/KorvexVariant.h"

class CKorvexDatabase;

// The other program that holds a lock on the SQLite file at path (its
// journal files included), as "name, process 1234"; empty when the system
// does not tell.
std::string KorvexDescribeLockHolder(const std::string& path);

// The message for a season file that cannot be written: why (a sentence
// naming the file or folder), what it means and what the user can do.
std::string KorvexReadOnlyMessage(const std::string& why);

// One prepared statement. Parameters are numbered from 1; columns from 0.
class CKorvexStatement {
public:
    CKorvexStatement(CKorvexDatabase& db, const std::string& sql);
    ~CKorvexStatement();
    CKorvexStatement(const CKorvexStatement&) = delete;
    CKorvexStatement& operator=(const CKorvexStatement&) = delete;

    CKorvexStatement& Bind(int index, const CKorvexVariant& value);
    CKorvexStatement& Bind(int index, int64_t value);
    CKorvexStatement& Bind(int index, int value) { return Bind(index, static_cast<int64_t>(value)); }
    CKorvexStatement& Bind(int index, unsigned value) { return Bind(index, static_cast<int64_t>(value)); }
    CKorvexStatement& Bind(int index, double value);
    CKorvexStatement& Bind(int index, const std::string& value);
    // Text given as a view: bound as a copy, so it need not outlive the call.
    CKorvexStatement& BindText(int index, std::string_view value);
    CKorvexStatement& Bind(int index, const char* value) { return Bind(index, std::string(value)); }
    CKorvexStatement& BindNull(int index);

    // Advances to the next row; false when done. Throws CKorvexSqlError,
    // after resetting the statement: a statement that failed is never left
    // running on the connection (a write left running blocks every later
    // transaction).
    bool Step();
    // Runs a statement that returns no rows, then resets it.
    void Run();
    // Resets the statement and clears its bindings.
    void Reset();

    int ColumnCount() const;
    std::string ColumnName(int col) const;
    CKorvexVariant Column(int col) const;
    int64_t ColumnInt(int col) const;
    double ColumnDouble(int col) const;
    std::string ColumnText(int col) const;
    bool ColumnIsNull(int col) const;
    // Whether the column holds the integer value as an integer: what
    // binding value to it would store again.
    bool ColumnHoldsInt(int col, int64_t value) const;

    const std::string& Sql() const { return m_sql; }
    sqlite3_stmt* Handle() { return m_stmt; }
    // Whether a CKorvexCachedStatement holds it.
    bool IsHeld() const { return m_holders > 0; }

private:
    friend class CKorvexCachedStatement;

    CKorvexDatabase& m_db;
    std::string m_sql;
    sqlite3_stmt* m_stmt = nullptr;
    int m_holders = 0;  // live CKorvexCachedStatements: the cache may not drop it
};

// A statement of the connection's query cache (CKorvexDatabase::CachedJet,
// CachedRead), kept in the cache for as long as this lives: a caller that
// reads rows while it asks for other queries, or keeps the statement for
// later, never finds it dropped under it. Use it through a named variable;
// it must not outlive the connection.
class [[nodiscard]] CKorvexCachedStatement {
public:
    explicit CKorvexCachedStatement(CKorvexStatement& st) : m_st(&st) { ++st.m_holders; }
    ~CKorvexCachedStatement() {
        if (m_st) --m_st->m_holders;
    }
    CKorvexCachedStatement(CKorvexCachedStatement&& other) noexcept : m_st(std::exchange(other.m_st, nullptr)) {}
    CKorvexCachedStatement(const CKorvexCachedStatement&) = delete;
    CKorvexCachedStatement& operator=(const CKorvexCachedStatement&) = delete;
    CKorvexCachedStatement& operator=(CKorvexCachedStatement&&) = delete;

    // Only through a named holder: a reference taken from a temporary one
    // would outlive its hold.
    CKorvexStatement& operator*() & { return *m_st; }
    CKorvexStatement* operator->() & { return m_st; }
    CKorvexStatement& operator*() && = delete;
    CKorvexStatement* operator->() && = delete;

private:
    CKorvexStatement* m_st;
};

class CKorvexReadOnlyScope;

class CKorvexDatabase {
public:
    CKorvexDatabase() = default;
    ~CKorvexDatabase();
    CKorvexDatabase(const CKorvexDatabase&) = delete;
    CKorvexDatabase& operator=(const CKorvexDatabase&) = delete;

    // Opens (and with create, makes) the file; sets WAL, full sync, foreign
    // keys and the Jet functions. Throws CKorvexSqlError. Opened for writing,
    // a file that cannot be written (the file, its folder or its disk
    // refuses) is refused with a message that names the file and the reason
    // (code SQLITE_READONLY) rather than opened read-only in silence.
    void Open(const std::string& path, bool create = true, bool readOnly = false);
    void Close();
    bool IsOpen() const { return m_db != nullptr; }
    const std::string& GetPath() const { return m_path; }
    // What became of the file the connection opened, when it is no longer
    // the one at its path: "was deleted or moved away", "was replaced by
    // another file"; "" while it is (and for a database that is no file).
    // SQLite goes on writing to a file deleted or replaced under it, where
    // nobody finds the rows again, so the outermost transaction asks this
    // before it begins. One stat of the path against the device and inode
    // the file had when it was opened.
    std::string WhatBecameOfTheFile() const;
    sqlite3* Handle() { return m_db; }

    // Runs SQLite SQL as written (several statements allowed).
    void ExecuteRaw(const std::string& sql);
    // Runs one Jet SQL statement, translated to SQLite first.
    void Execute(const std::string& jetSql);
    // Translates Jet SQL for this database (cross-database names attached).
    std::string Translate(const std::string& jetSql);
    // Rows changed by the last statement.
    int Changes() const;
    // Rows changed through this connection since it opened (a rollback
    // does not take its rows back out of the count).
    int64_t TotalChanges() const;
    // What the database holds, as a stamp: one equal to a stamp taken
    // earlier means that no row changed in between, through this connection
    // or any other (a write that was rolled back may still change it). A
    // stamp of one opening of a connection never equals one of another.
    // Costs one read of the database.
    struct SContentStamp {
        uint64_t opening = 0;  // which opening of a connection in this process
        int64_t changes = -1;  // rows changed through it
        int64_t version = -1;  // SQLite's data version: commits of other connections
        bool operator==(const SContentStamp&) const = default;
    };
    SContentStamp GetContentStamp();
    int64_t LastInsertRowId() const;

    // The schema name under which the file at path is reachable from this
    // connection: "main" for the file itself, otherwise attached on demand
    // with the path bound (never pasted into SQL).
    std::string AttachAlias(const std::string& path);

    // A prepared statement kept for the connection's life, reset and with its
    // bindings cleared, for writes and look-ups repeated on every play. It
    // serves one look-up or write at a time: an outermost transaction that
    // begins resets the cached statements left running (a look-up left half
    // read holds an old snapshot, which would keep the write lock from it).
    CKorvexStatement& Cached(const std::string& sql);
    // The same for a Jet query read again and again (reports run the same
    // queries for every team and match): translated and prepared once, kept
    // while the connection is open (the most recent few hundred, and every
    // one a caller still holds).
    CKorvexCachedStatement CachedJet(const std::string& jetSql);
    // The same for SQL built from outside names (a format definition's
    // queries): prepared under a read-only scope, so it can only read, and
    // kept apart from the statements our own code writes with.
    CKorvexCachedStatement CachedRead(const std::string& sql);

    // Nesting depth of open transactions (savepoints).
    int TransactionDepth() const { return m_depth; }

    // How long a transaction waits for another program's write lock before
    // it is refused (milliseconds).
    void SetBusyTimeout(int milliseconds);
    int GetBusyTimeout() const { return m_busyTimeout; }
    // Whether the user sees such a wait (a busy cursor, and what it waits
    // for, through the UI service): the open season's database does.
    void SetShowWaits(bool on) { m_showWaits = on; }

    // Failures the user has not been told of yet: a rollback that failed (so
    // the action may not be wholly undone) or a notice that failed after its
    // action committed. The write path shows them; each is given once.
    std::vector<std::string> TakeUnreportedFailures();

    // What one user action does besides its SQL, tied to the outermost
    // transaction. Outside a transaction each runs at once (a before-commit
    // step too, which then throws its failure).
    // - BeforeCommit: runs, in order, just before the outermost commit (the
    //   match file is saved here); a step that throws rolls the whole action
    //   back and the failure goes to the caller of Commit.
    // - AfterCommit: notices to screens and the webcast, sent in order once
    //   the outermost transaction has committed; dropped on rollback.
    // - OnRollback: puts back what the action changed outside the database
    //   (run last first) when it, or the savepoint it was queued in, rolls
    //   back; dropped on commit.
    void BeforeCommit(std::function<void()> step);
    void AfterCommit(std::function<void()> notice);
    void OnRollback(std::function<void()> undo);

private:
    friend class CKorvexTransaction;
    friend class CKorvexStatement;
    friend class CKorvexReadOnlyScope;

    // The connection's authorizer, installed once: it lets everything
    // through unless a CKorvexReadOnlyScope lives. Switching authorizers
    // instead would expire every statement the connection has prepared.
    static int Authorize(void* self, int action, const char*, const char*, const char*, const char*);

    // The statements that open, end and undo a transaction at one depth:
    // BEGIN IMMEDIATE, COMMIT and ROLLBACK for the outermost; SAVEPOINT,
    // RELEASE and ROLLBACK TO of the depth's savepoint inside it. Prepared
    // once per depth.
    struct STransactionStatements {
        std::unique_ptr<CKorvexStatement> begin, commit, rollback;
    };
    STransactionStatements& TransactionStatements(int depth);
    // Resets the statements still running: cached ones (a lookup left half
    // read holds an old snapshot, which would refuse the write lock), and
    // with allWrites every write of the connection.
    void ResetRunning(bool allWrites);
    void Fail(std::string message);
    // SQLite's busy handler: waits in short steps up to the busy timeout,
    // telling the user what it waits for.
    static int OnBusy(void* self, int count);
    // A wait shown to the user is over.
    void EndWait();

    sqlite3* m_db = nullptr;
    std::string m_path;
    uint64_t m_opening = 0;
    // The device and inode of the file as opened; not looked at while
    // m_fileKnown is false (no file, or it could not be looked at).
    bool m_fileKnown = false;
    uint64_t m_fileDevice = 0, m_fileInode = 0;
    std::vector<std::pair<std::string, std::string>> m_attached;                 // path, alias
    std::unordered_map<std::string, std::unique_ptr<CKorvexStatement>> m_cache;  // SQL text -> statement
    // Jet text -> its prepared translation, with the order of last use.
    std::unordered_map<std::string, std::pair<std::unique_ptr<CKorvexStatement>, uint64_t>> m_jetCache;
    uint64_t m_lastUse = 0;  // counts the uses of the Jet and read caches, to order them
    // SQL text -> its read-only statement, with the order of last use.
    std::unordered_map<std::string, std::pair<std::unique_ptr<CKorvexStatement>, uint64_t>> m_readCache;
    std::vector<STransactionStatements> m_txStatements;  // by depth, outermost first
    int m_depth = 0;
    int m_readsOnly = 0;  // live CKorvexReadOnlyScopes
    int m_busyTimeout = 5000;
    std::chrono::steady_clock::time_point m_busySince;
    bool m_showWaits = false;
    bool m_waitShown = false;
    // A rollback inside the running action failed: nothing of it may commit.
    bool m_rollbackFailed = false;
    std::vector<std::string> m_unreported;
    std::vector<std::function<void()>> m_beforeCommit;
    std::vector<std::function<void()>> m_afterCommit;
    std::vector<std::function<void()>> m_onRollback;
};

// While one lives, statements prepared on the connection may only read:
// SQL whose text outside input shaped (a format definition's names, however
// checked) can then never write, attach or change a setting. Statements
// prepared before keep running. Scopes nest.
class CKorvexReadOnlyScope {
public:
    explicit CKorvexReadOnlyScope(CKorvexDatabase& db) : m_db(db) { ++m_db.m_readsOnly; }
    ~CKorvexReadOnlyScope() { --m_db.m_readsOnly; }
    CKorvexReadOnlyScope(const CKorvexReadOnlyScope&) = delete;
    CKorvexReadOnlyScope& operator=(const CKorvexReadOnlyScope&) = delete;

private:
    CKorvexDatabase& m_db;
};

// While one lives, the connection keeps at most `kb` of the file's pages in
// memory (SQLite's page cache), for a long run of reads that need not keep
// the whole file: pages over it are let go at once, and read again from the
// file (which the system keeps) when asked for again. The size before comes
// back when it goes.
class CKorvexPageCacheScope {
public:
    CKorvexPageCacheScope(CKorvexDatabase& db, int kb);
    ~CKorvexPageCacheScope();
    CKorvexPageCacheScope(const CKorvexPageCacheScope&) = delete;
    CKorvexPageCacheScope& operator=(const CKorvexPageCacheScope&) = delete;

private:
    CKorvexDatabase& m_db;
    int64_t m_before = 0;  // SQLite's cache_size: pages, or kB when negative
};

// One user action that writes: lands whole or not at all. Rolls back unless
// Commit ran. The outermost transaction takes the write lock at once
// (BEGIN IMMEDIATE), waiting up to the busy timeout for another program to
// let go of it, and is refused with a message when it cannot; nested
// transactions are savepoints inside the outer one. Use it through
// KorvexWrite (KorvexSeasonDB.h), which reports failures to the user. It and
// the database's commit hooks are in KorvexDatabaseTransaction.cpp.
class CKorvexTransaction {
public:
    // Throws CKorvexSqlError when the transaction cannot begin: another
    // program holds the write lock too long, or (outermost) the season file
    // is no longer the one the connection opened (WhatBecameOfTheFile).
    explicit CKorvexTransaction(CKorvexDatabase& db);
    // Rolls back unless committed; a rollback that fails here is kept for
    // the write path to report (CKorvexDatabase::TakeUnreportedFailures) and
    // keeps every enclosing transaction from committing.
    ~CKorvexTransaction();
    CKorvexTransaction(const CKorvexTransaction&) = delete;
    CKorvexTransaction& operator=(const CKorvexTransaction&) = delete;

    // Runs the before-commit steps (outermost only), commits, then sends the
    // notices. Throws when a step or the commit fails; the transaction then
    // stays open and rolls back when it goes.
    void Commit();
    // Rolls back now; throws CKorvexSqlError when the rollback fails.
    void RollBack();

private:
    // Undoes the transaction; the failure's text, or "" when it went back.
    std::string Undo();

    CKorvexDatabase& m_db;
    int m_level = 0;  // depth of this transaction, 0 the outermost
    bool m_done = false;
    // The hook queues' lengths when this transaction began: a savepoint that
    // rolls back drops what was queued inside it.
    size_t m_beforeMark = 0, m_afterMark = 0, m_rollbackMark = 0;
};
