#pragma once
// The season database: one SQLite file per season, in WAL mode with full
// sync, so a statistic that was written and committed survives a crash.
// Every value from outside is bound; Jet SQL text is translated when run.

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "KorvexVariant.h"

// A failure of the database engine, with the SQL that failed.
class CKorvexSqlError : public std::runtime_error {
public:
    CKorvexSqlError(const std::string& message, std::string sql, int code = SQLITE_ERROR)
        : std::runtime_error(message), sql_(std::move(sql)), code_(code) {}
    const std::string& Sql() const { return sql_; }
    int Code() const { return code_; }
    // "message (SQL: ...)" for the user's error box and logs.
    std::string Describe() const;

private:
    std::string sql_;
    int code_;
};

class CKorvexDatabase;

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
    CKorvexStatement& Bind(int index, const char* value) { return Bind(index, std::string(value)); }
    CKorvexStatement& BindNull(int index);

    // Advances to the next row; false when done. Throws CKorvexSqlError.
    bool Step();
    // Runs a statement that returns no rows.
    void Run();
    void Reset();

    int ColumnCount() const;
    std::string ColumnName(int col) const;
    CKorvexVariant Column(int col) const;
    int64_t ColumnInt(int col) const;
    double ColumnDouble(int col) const;
    std::string ColumnText(int col) const;
    bool ColumnIsNull(int col) const;

    const std::string& Sql() const { return sql_; }
    sqlite3_stmt* Handle() { return stmt_; }

private:
    CKorvexDatabase& db_;
    std::string sql_;
    sqlite3_stmt* stmt_ = nullptr;
};

class CKorvexDatabase {
public:
    CKorvexDatabase() = default;
    ~CKorvexDatabase();
    CKorvexDatabase(const CKorvexDatabase&) = delete;
    CKorvexDatabase& operator=(const CKorvexDatabase&) = delete;

    // Opens (and with create, makes) the file; sets WAL, full sync, foreign
    // keys and the Jet functions. Throws CKorvexSqlError.
    void Open(const std::string& path, bool create = true, bool readOnly = false);
    void Close();
    bool IsOpen() const { return db_ != nullptr; }
    const std::string& GetPath() const { return path_; }
    sqlite3* Handle() { return db_; }

    // Runs SQLite SQL as written (several statements allowed).
    void ExecuteRaw(const std::string& sql);
    // Runs one Jet SQL statement, translated to SQLite first.
    void Execute(const std::string& jetSql);
    // Translates Jet SQL for this database (cross-database names attached).
    std::string Translate(const std::string& jetSql);
    // Rows changed by the last statement.
    int Changes() const;
    int64_t LastInsertRowId() const;

    // The schema name under which the file at path is reachable from this
    // connection: "main" for the file itself, otherwise attached on demand
    // with the path bound (never pasted into SQL).
    std::string AttachAlias(const std::string& path);

    // A prepared statement kept for the connection's life, reset and with its
    // bindings cleared, for writes repeated on every play.
    CKorvexStatement& Cached(const std::string& sql);

    // Nesting depth of open transactions (savepoints).
    int TransactionDepth() const { return depth_; }

private:
    friend class CKorvexTransaction;
    friend class CKorvexStatement;

    sqlite3* db_ = nullptr;
    std::string path_;
    std::vector<std::pair<std::string, std::string>> attached_;  // path, alias
    std::vector<std::unique_ptr<CKorvexStatement>> cache_;
    int depth_ = 0;
    int savepointSerial_ = 0;
};

// One user action that writes: lands whole or not at all. Rolls back unless
// Commit ran. Nested transactions are savepoints inside the outer one.
class CKorvexTransaction {
public:
    explicit CKorvexTransaction(CKorvexDatabase& db);
    ~CKorvexTransaction();
    CKorvexTransaction(const CKorvexTransaction&) = delete;
    CKorvexTransaction& operator=(const CKorvexTransaction&) = delete;

    void Commit();

private:
    CKorvexDatabase& db_;
    std::string name_;
    bool done_ = false;
};
