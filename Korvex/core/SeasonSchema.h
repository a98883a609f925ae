#pragma once
// The season database's tables, defined once as data. The schema is created
// from this table, and any table or column name that reaches SQL as text is
// checked against it first.

#include <string>
#include <vector>

class CKorvexDatabase;

enum class EKorvexColumnType {
    Counter,   // INTEGER NOT NULL DEFAULT 0
    Integer,   // INTEGER (may be NULL)
    Real,      // REAL
    Text,      // TEXT COLLATE NOCASE
    DateTime,  // TEXT, sortable ISO "YYYY-MM-DD HH:MM:SS"
    Key,       // INTEGER PRIMARY KEY (record number, the table's autonumber)
};

struct SKorvexColumnDef {
    std::string name;
    EKorvexColumnType type;
    std::string defaultValue;  // SQL literal; empty for the type's default
};

struct SKorvexTableDef {
    std::string name;
    std::vector<SKorvexColumnDef> columns;
    std::vector<std::vector<std::string>> unique;   // UNIQUE column sets
    std::vector<std::vector<std::string>> indexes;  // plain indexes for joins
};

// Every table of a season file.
const std::vector<SKorvexTableDef>& SeasonTables();

// The table by name (case-insensitive), or nullptr.
const SKorvexTableDef* FindSeasonTable(const std::string& table);

// The column by name (case-insensitive), or nullptr.
const SKorvexColumnDef* FindSeasonColumn(const std::string& table, const std::string& column);

// Creates every missing table and index (idempotent).
void CreateSeasonSchema(CKorvexDatabase& db);

// The CREATE TABLE text of a table (for tests and tools).
std::string SeasonTableSql(const SKorvexTableDef& table);
