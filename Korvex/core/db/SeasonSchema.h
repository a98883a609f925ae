#pragma once
// The season database's tables, defined once as data. The schema is created
// from this table, and any table or column name that reaches SQL as text is
// checked against it first.
//
// Conventions the rest of the program relies on:
// - statistics and flags are counters, never NULL, 0 unless set;
// - text compares without case, as the reports' Jet SQL expects
//   (lastname='team' finds "TEAM"); jersey numbers are text, so "10" sorts
//   before "2" and "TM";
// - dates and times are ISO text ("YYYY-MM-DD HH:MM:SS"), which sorts in time
//   order;
// - yes/no values (PLRACTIVE, GENDER, NIGHTGAME) are 1 or 0;
// - the date-time columns are declared DATETIME TEXT and TEAMS.GENDER
//   BOOLEAN, so that readers of the file (the webcast engines) show them as
//   date-times and True/False; what is stored is as above;
// - record numbers (COMPID, TMID, PLRID, ...) are never reused, so a new
//   match never inherits a deleted match's play-by-play file or report rows.
//
// The match row (COMPETITIONS) carries two one-byte flags:
// - STATUS: 0 final, 1 in progress, 2 not played (new matches);
// - ENTRYMODE: 0 match totals, 1 game by game, 2 play by play (3 as 2).
//   Only matches in entry mode 0 keep PERIODTOTALS rows; every other mode
//   derives a game's team attack totals from the players' SEASON rows.

#include <string>
#include <vector>

class CKorvexDatabase;

enum class EKorvexColumnType {
    Counter,   // INTEGER NOT NULL DEFAULT 0
    Integer,   // INTEGER (may be NULL)
    Real,      // REAL
    Text,      // TEXT COLLATE NOCASE
    DateTime,  // DATETIME TEXT: sortable ISO "YYYY-MM-DD HH:MM:SS" text
    Boolean,   // BOOLEAN (1 or 0, may be NULL)
    Key,       // INTEGER PRIMARY KEY AUTOINCREMENT (record number, never reused)
};

struct SKorvexColumnDef {
    std::string name;
    EKorvexColumnType type;
    std::string defaultValue;  // SQL literal; empty for the type's default
    // Text: the most characters the column holds (0: no limit). A longer
    // text is refused when written, with a message naming the column.
    int size = 0;
};

struct SKorvexTableDef {
    std::string name;
    std::vector<SKorvexColumnDef> columns;
    std::vector<std::vector<std::string>> unique;   // UNIQUE column sets
    std::vector<std::vector<std::string>> indexes;  // plain indexes for joins
    // Not empty for a view: the SQLite SELECT whose result columns are
    // `columns`, in order. Views are read-only.
    std::string viewSelect = {};
};

// Every table (and view) of a season file, in creation order.
const std::vector<SKorvexTableDef>& SeasonTables();

// The table by name (case-insensitive), or nullptr.
const SKorvexTableDef* FindSeasonTable(const std::string& table);

// The column by name (case-insensitive), or nullptr.
const SKorvexColumnDef* FindSeasonColumn(const std::string& table, const std::string& column);

// The version of the season tables this program makes and reads; a file
// keeps the version of its tables in PRAGMA user_version.
extern const int kSeasonSchemaVersion;

// The version a file's tables are at: its user_version, 1 for a file made
// before versions were kept (tables, user_version 0), 0 for an empty file.
int SeasonSchemaVersion(CKorvexDatabase& db);

// Makes the tables of a new file, or brings an older file's tables to
// kSeasonSchemaVersion (what it lacks is added, with its defaults), in one
// transaction that also writes the version: on a file that cannot be
// written it fails with SQLITE_READONLY. A file of a newer version is
// refused. Throws CKorvexSqlError.
//
// Triggers and views the program does not make (a season file from
// elsewhere may carry its own, which would change rows behind every write)
// are removed first, in the same transaction; their kinds and names
// ("trigger NAME", "view NAME") go to *removed when given. One of the
// program's own names with another definition is made again as the program
// makes it.
void UpgradeSeasonSchema(CKorvexDatabase& db, std::vector<std::string>* removed = nullptr);

// Sums again the matches whose SEASON rows changed since MATCHSUMS last
// summed them (the ones MATCHSUMS_STALE lists), in one transaction; nothing
// to write costs one read. False, with nothing changed, when the file takes
// no write now (opened read-only, a file without the table, a failed
// write): the reader then sums the SEASON rows itself.
bool RefreshSeasonMatchSums(CKorvexDatabase& db);

// The CREATE TABLE (or CREATE VIEW) text of a table (for tests and tools).
std::string SeasonTableSql(const SKorvexTableDef& table);
