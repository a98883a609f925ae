// The season file's tables, and their versions.
//
// A season file keeps the version of its tables in PRAGMA user_version.
// Opening it runs UpgradeSeasonSchema, which in one transaction adds what
// the file lacks of the definition below (tables, columns with their
// defaults, indexes, views, the text-size checks), then runs the steps of
// the versions newer than the file, and writes the version. A file of a
// newer version than kVersions' last is refused.
//
// To change the schema:
//   1. change the definition in BuildTables: a new table, or a new column at
//      the end of a table, with its default (a key or a UNIQUE column cannot
//      be added to a table that exists);
//   2. add one line to kVersions: the new number, what it adds, and the
//      function that changes existing rows when rows must change (else
//      nullptr);
//   3. keep a season file of the version before, as SQL text
//      (sqlite3 season.sqlite .dump > Korvex/core/db/tests/data/season_vN.sql):
//      the tests open every file kept there and check that it ends with the
//      tables of a new file.

#include "Korvex/core/db/SeasonSchema.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>
#include <utility>
#include <vector>

#include <sqlite3.h>

#include "Korvex/core/db/JetSql.h"
#include "Korvex/core/db/KorvexDatabase.h"
#include "Platform/Ascii.h"
#include "Platform/Format.h"

namespace {

void DeclareColumnKinds(CKorvexDatabase& db);
void SumEveryMatchAgain(CKorvexDatabase& db);
void DropMatchSumsByMatchIndex(CKorvexDatabase& db);

struct SSchemaVersion {
    int version;
    const char* adds;
    void (*changeRows)(CKorvexDatabase& db);  // nullptr: no rows change
};

const SSchemaVersion kVersions[] = {
    {1, "the tables of the first season files (made without a version: user_version 0)", nullptr},
    {2, "MATCHFILES, each match's match-file change number; the sizes of the text columns", nullptr},
    {3, "date-time columns declared DATETIME TEXT and TEAMS.GENDER BOOLEAN; stored values unchanged",
     DeclareColumnKinds},
    {4,
     "MATCHSUMS, a player's sums over the games of each match, kept for the season reports, and the SEASON "
     "triggers that mark a match's sums stale",
     nullptr},
    {5, "MATCHSUMS.RECCOUNTED, a player's receptions of a match counted game by game", SumEveryMatchAgain},
    {6,
     "IX_MATCHSUMS_COMPID_ALL, the kept sums a second time in match order (every column), in place of "
     "IX_MATCHSUMS_COMPID",
     DropMatchSumsByMatchIndex},
};

using T = EKorvexColumnType;
using Columns = std::vector<SKorvexColumnDef>;
using KeySets = std::vector<std::vector<std::string>>;

// One player's statistics in one game, in the order of the SEASON row.
const std::vector<std::string> kSeasonStats = {
    "PLAYED", "STARTED",  "INGAME",   "K",        "E",   "OA", "OASSIST", "EASSIST", "ASSIST",  "SA",
    "SE",     "SO",       "REC",      "RE",       "DIG", "BS", "BA",      "BE",      "OBLOCKS", "OBLOCKA",
    "BHE",    "USERDEF1", "USERDEF2", "USERDEF3", "P1",  "P2", "P3",      "PTOT",    "PATT"};

// The counters the team sums of SUM_TEAM carry; the opponents' sums carry
// the first eighteen (no user-defined ones).
const std::vector<std::string> kTeamSums = {"K",  "E",       "OA",      "OASSIST", "EASSIST",  "ASSIST",   "SA",
                                            "SE", "SO",      "REC",     "RE",      "DIG",      "BS",       "BA",
                                            "BE", "OBLOCKS", "OBLOCKA", "BHE",     "USERDEF1", "USERDEF2", "USERDEF3"};
constexpr size_t kOpponentSums = 18;

// The kept sums' columns after the match and the player: the sum of each
// statistic, with the receptions counted game by game (RECCOUNTED: a
// game's pass attempts less its reception errors, none below 0, which the
// pass ratings show) after the statistics of version 4, so that a
// statistic added later comes last in a new file and in an upgraded one.
constexpr size_t kStatsBeforeCounted = 29;
const char kCountedName[] = "RECCOUNTED";
const char kCountedSum[] = "SUM(CASE WHEN PATT > RE THEN PATT - RE ELSE 0 END)";

// A player's sums over the games of one match, without the grouping: the
// match, the player, whether the player played in it (COMPPLAYED) and
// started its first game (COMPSTARTED), then the sums in the order above.
std::string MatchSumsSelect() {
    std::string select =
        "SELECT COMPID, PLRID, CASE WHEN SUM(PLAYED) > 0 THEN 1 ELSE 0 END, "
        "MAX(CASE WHEN PERIODNUM = 1 AND STARTED > 0 THEN 1 ELSE 0 END)";
    for (size_t i = 0; i < kSeasonStats.size(); ++i) {
        select += ", SUM(\"" + kSeasonStats[i] + "\")";
        if (i + 1 == kStatsBeforeCounted) select += std::string(", ") + kCountedSum;
    }
    return select + " FROM SEASON";
}

SKorvexTableDef Table(const char* name, Columns columns, KeySets unique = {}, KeySets indexes = {}) {
    SKorvexTableDef t;
    t.name = name;
    t.columns = std::move(columns);
    t.unique = std::move(unique);
    t.indexes = std::move(indexes);
    return t;
}

void AddColumns(Columns& to, const std::vector<std::string>& names, T type, const std::string& prefix = "") {
    for (const auto& n : names) to.push_back({prefix + n, type, ""});
}

std::vector<SKorvexTableDef> BuildTables() {
    std::vector<SKorvexTableDef> t;

    // One team. LEAGUEID follows the id: it is the team's league in the
    // career queries. GENDER: 1 women, 0 men, NULL not set.
    t.push_back(Table("TEAMS", {{"TMID", T::Key, ""},
                                {"LEAGUEID", T::Integer, ""},
                                {"LOCATION", T::Text, "", 50},
                                {"NICKNAME", T::Text, "", 50},
                                {"ABBREV", T::Text, "", 10},
                                {"TEAMSHORT", T::Text, "", 20},
                                {"TEAMCODE", T::Text, "", 20},
                                {"HEADCOACH", T::Text, "", 50},
                                {"GENDER", T::Boolean, ""},
                                {"CSTV_TMID", T::Integer, ""}}));

    // One player; each team has one team player (NUMBER "TM", LASTNAME
    // "TEAM") that carries the team-only statistics.
    t.push_back(Table("ROSTERS",
                      {{"PLRID", T::Key, ""},
                       {"TMID", T::Counter, ""},
                       {"NUMBER", T::Text, "", 8},
                       {"FIRSTNAME", T::Text, "", 50},
                       {"LASTNAME", T::Text, "", 50},
                       {"PLRACTIVE", T::Counter, "1"},
                       {"PLRCODE", T::Text, "", 20},
                       {"YEAR", T::Text, "", 10},
                       {"POSITION", T::Text, "", 20},
                       {"LEAGUEID", T::Integer, ""}},
                      {}, {{"TMID"}}));

    t.push_back(Table("TOURNAMENTS", {{"TOURNID", T::Key, ""}, {"NAME", T::Text, "", 100}}));

    // Conferences of the season and their member teams.
    t.push_back(
        Table("CONFERENCES", {{"CONFID", T::Key, ""}, {"NAME", T::Text, "", 100}, {"ABBREV", T::Text, "", 20}}));
    t.push_back(
        Table("CONFTEAMS", {{"CONFID", T::Counter, ""}, {"TMID", T::Counter, ""}}, {{"CONFID", "TMID"}}, {{"TMID"}}));

    // One match. STATUS and ENTRYMODE are the two flags described in the
    // header. COMPTYPEID 3 is a conference match, 4 a postseason match.
    // LOCATION "H" home site, "N" neutral. FORFEIT 0 none, 1 the home team
    // forfeited, 2 the visitor. OC, OFT, OE keep the original values of an
    // imported game file. LEAGUEID is NULL for a match outside any league
    // feed, which is then never posted.
    t.push_back(
        Table("COMPETITIONS",
              {{"COMPID", T::Key, ""},         {"V_TMID", T::Counter, ""},      {"H_TMID", T::Counter, ""},
               {"DATE", T::DateTime, ""},      {"STARTTIME", T::DateTime, ""},  {"ENDTIME", T::DateTime, ""},
               {"ATTENDANCE", T::Counter, ""}, {"TICKETSSOLD", T::Counter, ""}, {"STATUS", T::Counter, "2"},
               {"ENTRYMODE", T::Counter, "2"}, {"COMPTYPEID", T::Counter, ""},  {"LOCATION", T::Text, "'H'", 10},
               {"NIGHTGAME", T::Counter, ""},  {"NUMPERIODS", T::Counter, ""},  {"FORFEIT", T::Counter, ""},
               {"LEAGUEID", T::Integer, ""},   {"HOMERECORD", T::Text, "", 20}, {"VISITORRECORD", T::Text, "", 20},
               {"CITY", T::Text, "", 50},      {"STATE", T::Text, "", 30},      {"TOURNID", T::Counter, ""},
               {"REFEREE1", T::Text, "", 50},  {"REFEREE2", T::Text, "", 50},   {"ARENA", T::Text, "", 100},
               {"NOTES", T::Text, ""},         {"OC", T::Text, "", 255},        {"OFT", T::Text, "", 255},
               {"OE", T::Text, "", 255},       {"CSTV_COMPID", T::Integer, ""}},
              {}, {{"H_TMID"}, {"V_TMID"}}));

    // One team's score in one game.
    t.push_back(Table("PERIODS",
                      {{"COMPID", T::Counter, ""},
                       {"TMID", T::Counter, ""},
                       {"PERIODNUM", T::Counter, ""},
                       {"SCORE", T::Counter, ""}},
                      {{"COMPID", "TMID", "PERIODNUM"}}));

    // One team's attack totals in one game of a match-totals match;
    // TEAM_ATTEMPTS counts the attempts that were neither kill nor error.
    t.push_back(Table("PERIODTOTALS",
                      {{"COMPID", T::Counter, ""},
                       {"TMID", T::Counter, ""},
                       {"PERIODNUM", T::Counter, ""},
                       {"TEAM_KILLS", T::Counter, ""},
                       {"TEAM_ERRORS", T::Counter, ""},
                       {"TEAM_ATTEMPTS", T::Counter, ""}},
                      {{"COMPID", "TMID", "PERIODNUM"}}));

    // One player's statistics in one game of one match. The key's leading
    // COMPID serves the match lookups; PLRID leads the joins with ROSTERS.
    Columns season = {{"COMPID", T::Counter, ""}, {"PERIODNUM", T::Counter, ""}, {"PLRID", T::Counter, ""}};
    AddColumns(season, kSeasonStats, T::Counter);
    t.push_back(Table("SEASON", season, {{"COMPID", "PERIODNUM", "PLRID"}}, {{"PLRID", "COMPID"}}));

    // One player's sums over the games of one match, with whether the player
    // played in the match (COMPPLAYED) and started its first game
    // (COMPSTARTED). Career and season totals read it; it follows SEASON.
    {
        Columns cols = {{"COMPID", T::Counter, ""},
                        {"PLRID", T::Counter, ""},
                        {"COMPPLAYED", T::Counter, ""},
                        {"COMPSTARTED", T::Counter, ""}};
        for (size_t i = 0; i < kSeasonStats.size(); ++i) {
            cols.push_back({kSeasonStats[i], T::Counter, ""});
            if (i + 1 == kStatsBeforeCounted) cols.push_back({kCountedName, T::Counter, ""});
        }
        SKorvexTableDef totals = Table("SEASON_TOTALS", cols);
        totals.viewSelect = MatchSumsSelect() + " GROUP BY COMPID, PLRID";
        t.push_back(totals);

        // The same sums kept as rows, so that a season report reads one row
        // a player's match instead of one a game. The triggers on SEASON
        // (SumsTriggerSql) put each match whose rows change in
        // MATCHSUMS_STALE; RefreshSeasonMatchSums sums those matches again.
        // Rows in PLRID order: a team's report reads its players' ranges.
        // A read by match (a team's opponents in its matches) finds each
        // match's rows side by side in an index of every column in match
        // order: through an index of COMPID alone each row was on a page of
        // its own.
        std::vector<std::string> byMatch = {"COMPID", "PLRID"};
        for (const auto& c : cols)
            if (c.name != "COMPID" && c.name != "PLRID") byMatch.push_back(c.name);
        t.push_back(Table("MATCHSUMS", cols, {{"PLRID", "COMPID"}}, {byMatch}));
        t.push_back(Table("MATCHSUMS_STALE", {{"COMPID", T::Counter, ""}}, {{"COMPID"}}));
    }

    // Scratch table of the conference team reports: one row per team of the
    // selected matches. The opponents' sums stay NULL for a team none of
    // whose matches has opponent rows.
    {
        Columns cols = {{"TMID", T::Counter, ""}, {"PLAYED", T::Counter, ""}};
        AddColumns(cols, kTeamSums, T::Counter);
        AddColumns(cols, std::vector<std::string>(kTeamSums.begin(), kTeamSums.begin() + kOpponentSums), T::Integer,
                   "OPP_");
        t.push_back(Table("SUM_TEAM", cols, {{"TMID"}}));
    }

    // Scratch table of the standings reports: one row per conference team;
    // a row added with its TMID alone starts with every count at 0.
    {
        Columns cols = {{"TMID", T::Counter, ""}};
        AddColumns(cols,
                   {"CONFMWINS", "CONFMLOSSES", "CONFGWINS", "CONFGLOSSES", "OVERMWINS", "OVERMLOSSES", "OVERGWINS",
                    "OVERGLOSSES"},
                   T::Counter);
        t.push_back(Table("CONFSTANDINGS", cols, {{"TMID"}}));
    }

    // The written report files: one row per file.
    t.push_back(Table("REPORTINDEX",
                      {{"INDEXID", T::Key, ""},
                       {"FILEPATH", T::Text, "", 4096},
                       {"REPORTID", T::Counter, ""},
                       {"COMPID", T::Counter, ""},
                       {"TMID", T::Counter, ""},
                       {"TITLE", T::Text, "", 255}},
                      {{"FILEPATH"}}, {{"COMPID"}}));

    // The change number of each match's play-by-play file as last saved
    // with the match's statistics: the file and the season are written in
    // one action, and a file whose number differs from this one was saved
    // without them (a crash between the two).
    t.push_back(Table("MATCHFILES", {{"COMPID", T::Counter, ""}, {"CHANGENO", T::Counter, ""}}, {{"COMPID"}}));
    return t;
}

std::string ColumnSql(const SKorvexColumnDef& c) {
    std::string sql = SeasonSqlName(c.name);
    switch (c.type) {
        case T::Counter:
            return sql + " INTEGER NOT NULL DEFAULT " + (c.defaultValue.empty() ? "0" : c.defaultValue);
        case T::Integer:
            sql += " INTEGER";
            break;
        case T::Real:
            sql += " REAL";
            break;
        case T::Text:
            sql += " TEXT COLLATE NOCASE";
            break;
        case T::DateTime:
            // The declared kind tells readers of the file (the webcast
            // engines) how to show the value; TEXT keeps the text affinity,
            // so what is stored never changes.
            sql += " DATETIME TEXT";
            break;
        case T::Boolean:
            sql += " BOOLEAN";
            break;
        case T::Key:
            return sql + " INTEGER PRIMARY KEY AUTOINCREMENT";
    }
    if (!c.defaultValue.empty()) sql += " DEFAULT " + c.defaultValue;
    return sql;
}

std::string NameList(const std::vector<std::string>& names) {
    std::string list;
    for (const auto& n : names) list += (list.empty() ? "" : ", ") + SeasonSqlName(n);
    return list;
}

// An index of every column of its table is named after its first column
// and "ALL".
std::string IndexName(const SKorvexTableDef& t, const std::vector<std::string>& cols) {
    std::string name = "IX_" + t.name;
    if (cols.size() == t.columns.size() && !cols.empty()) return name + "_" + cols.front() + "_ALL";
    for (const auto& c : cols) name += "_" + c;
    return name;
}

const char kSizeTriggerPrefix[] = "KX_SIZE_";

// The checks that refuse a text longer than its column's size: one trigger
// on insert, one on update. An update refuses only a text it changes, so a
// row stored before the sizes existed can still be edited.
std::vector<std::string> SizeTriggerSql(const SKorvexTableDef& t) {
    std::string onInsert, onUpdate;
    for (const auto& c : t.columns) {
        if (c.type != T::Text || c.size <= 0) continue;
        const std::string raise = "SELECT RAISE(ABORT, " +
                                  QuoteJetText(Format("The text for %s of %s is too long: at most %d characters fit.",
                                                      c.name.c_str(), t.name.c_str(), c.size)) +
                                  ") WHERE length(NEW." + SeasonSqlName(c.name) + ") > " + std::to_string(c.size);
        onInsert += raise + "; ";
        onUpdate += raise + " AND NEW." + SeasonSqlName(c.name) + " IS NOT OLD." + SeasonSqlName(c.name) + "; ";
    }
    if (onInsert.empty()) return {};
    const std::string name = kSizeTriggerPrefix + t.name;
    return {"CREATE TRIGGER " + SeasonSqlName(name + "_INSERT") + " BEFORE INSERT ON " + SeasonSqlName(t.name) +
                " BEGIN " + onInsert + "END",
            "CREATE TRIGGER " + SeasonSqlName(name + "_UPDATE") + " BEFORE UPDATE ON " + SeasonSqlName(t.name) +
                " BEGIN " + onUpdate + "END"};
}

const char kSumsTriggerPrefix[] = "KX_SUMS_";

// The triggers that mark a match's sums stale whenever a SEASON row of it is
// added, changed or deleted, whoever writes it, by name. A trigger's body
// runs only when the match is not marked yet (its WHEN): a play credits a
// few rows of a marked match, and each row then costs one lookup. The body
// cannot meet a conflict, so a writer's own conflict clause (INSERT OR
// ABORT ...), which would replace the body's, changes nothing.
std::vector<std::pair<std::string, std::string>> SumsTriggerSql() {
    std::vector<std::pair<std::string, std::string>> out;
    auto add = [&](const char* name, const char* event, const char* row, const std::string& also = "") {
        const std::string trigger = std::string(kSumsTriggerPrefix) + "SEASON_" + name;
        const std::string id = std::string(row) + ".COMPID";
        out.emplace_back(trigger, "CREATE TRIGGER " + SeasonSqlName(trigger) + " AFTER " + event + " ON SEASON WHEN " +
                                      also + "NOT EXISTS (SELECT 1 FROM MATCHSUMS_STALE WHERE COMPID = " + id +
                                      ") BEGIN INSERT INTO MATCHSUMS_STALE (COMPID) VALUES (" + id + "); END");
    };
    add("INSERT", "INSERT", "NEW");
    add("UPDATE", "UPDATE", "NEW");
    // A row moved to another match changes the sums of the match it left.
    add("MOVE", "UPDATE OF COMPID", "OLD", "OLD.COMPID IS NOT NEW.COMPID AND ");
    add("DELETE", "DELETE", "OLD");
    return out;
}

std::vector<std::string> Texts(CKorvexDatabase& db, const std::string& sql, const std::string& bound = "") {
    CKorvexStatement st(db, sql);
    if (!bound.empty()) st.Bind(1, bound);
    std::vector<std::string> out;
    while (st.Step()) out.push_back(st.ColumnText(0));
    return out;
}

bool HasTable(CKorvexDatabase& db, const std::string& name) {
    return !Texts(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?", name).empty();
}

// A table or view made without IF NOT EXISTS: another object of the same
// name is a clash that refuses the upgrade, not the table being there.
std::string WithoutIfNotExists(std::string sql) {
    const std::string clause = " IF NOT EXISTS";
    const size_t at = sql.find(clause);
    if (at != std::string::npos) sql.erase(at, clause.size());
    return sql;
}

// Adds what the file lacks of the definition; views and the size checks
// are made again, so that they follow the definition as it is now.
void AddWhatIsMissing(CKorvexDatabase& db) {
    for (const auto& name : Texts(db, "SELECT name FROM sqlite_master WHERE type = 'trigger' AND name GLOB ?",
                                  std::string(kSizeTriggerPrefix) + "*"))
        db.ExecuteRaw("DROP TRIGGER " + SeasonSqlName(name));
    for (const auto& t : SeasonTables()) {
        if (!t.viewSelect.empty()) {
            db.ExecuteRaw("DROP VIEW IF EXISTS " + SeasonSqlName(t.name));
            db.ExecuteRaw(WithoutIfNotExists(SeasonTableSql(t)));
            continue;
        }
        if (!HasTable(db, t.name)) {
            db.ExecuteRaw(WithoutIfNotExists(SeasonTableSql(t)));
        } else {
            const auto have = Texts(db, "SELECT name FROM pragma_table_info(?)", t.name);
            for (const auto& c : t.columns) {
                bool found = false;
                for (const auto& h : have) found = found || EqualsNoCase(h, c.name);
                if (!found) db.ExecuteRaw("ALTER TABLE " + SeasonSqlName(t.name) + " ADD COLUMN " + ColumnSql(c));
            }
        }
        // An index whose columns are not those of the definition (the index of
        // every column of the kept sums, once a column is added) is made again.
        for (const auto& idx : t.indexes) {
            const std::string name = IndexName(t, idx);
            const std::string sql =
                "CREATE INDEX " + SeasonSqlName(name) + " ON " + SeasonSqlName(t.name) + " (" + NameList(idx) + ")";
            const auto have = Texts(db, "SELECT sql FROM sqlite_master WHERE type = 'index' AND name = ?", name);
            if (!have.empty() && have.front() == sql) continue;
            if (!have.empty()) db.ExecuteRaw("DROP INDEX " + SeasonSqlName(name));
            db.ExecuteRaw(sql);
        }
        for (const auto& trigger : SizeTriggerSql(t)) db.ExecuteRaw(trigger);
    }
}

// Gives the date-time and yes/no columns of an older file their declared
// kinds. SQLite cannot change a column's declared type in place, so each
// such table is made again from its definition: its rows copied by column
// name, its record counter (never reused numbers) kept, its indexes and
// checks made again. The values are copied as they are stored.
void DeclareColumnKinds(CKorvexDatabase& db) {
    for (const auto& t : SeasonTables()) {
        if (!t.viewSelect.empty() || !HasTable(db, t.name)) continue;
        bool affected = false;
        for (const auto& c : t.columns) affected = affected || c.type == T::DateTime || c.type == T::Boolean;
        if (!affected) continue;
        SKorvexTableDef made = t;
        made.name = t.name + "__KINDS";
        std::string columns;
        for (const auto& c : t.columns) columns += (columns.empty() ? "" : ", ") + SeasonSqlName(c.name);
        CKorvexStatement counter(db, "SELECT seq FROM sqlite_sequence WHERE name = ?");
        counter.Bind(1, t.name);
        const bool hasCounter = counter.Step();
        const int64_t seq = hasCounter ? counter.ColumnInt(0) : 0;
        counter.Reset();
        db.ExecuteRaw(WithoutIfNotExists(SeasonTableSql(made)));
        db.ExecuteRaw("INSERT INTO " + SeasonSqlName(made.name) + " (" + columns + ") SELECT " + columns + " FROM " +
                      SeasonSqlName(t.name));
        db.ExecuteRaw("DROP TABLE " + SeasonSqlName(t.name));
        db.ExecuteRaw("ALTER TABLE " + SeasonSqlName(made.name) + " RENAME TO " + SeasonSqlName(t.name));
        if (hasCounter) {
            CKorvexStatement keep(db, "UPDATE sqlite_sequence SET seq = max(seq, ?) WHERE name = ?");
            keep.Bind(1, seq).Bind(2, t.name);
            keep.Run();
            if (db.Changes() == 0) {
                CKorvexStatement add(db, "INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)");
                add.Bind(1, t.name).Bind(2, seq);
                add.Run();
            }
        }
        for (const auto& idx : t.indexes)
            db.ExecuteRaw("CREATE INDEX IF NOT EXISTS " + SeasonSqlName(IndexName(t, idx)) + " ON " +
                          SeasonSqlName(t.name) + " (" + NameList(idx) + ")");
        for (const auto& trigger : SizeTriggerSql(t)) db.ExecuteRaw(trigger);
    }
}

// The program's own triggers and views, by folded name, with the text
// sqlite_master keeps of each (IF NOT EXISTS is not kept).
std::unordered_map<std::string, std::string> OwnObjects() {
    std::unordered_map<std::string, std::string> own;
    for (const auto& t : SeasonTables()) {
        if (!t.viewSelect.empty()) {
            own.emplace(ToLowerAscii(t.name), WithoutIfNotExists(SeasonTableSql(t)));
            continue;
        }
        const std::string name = kSizeTriggerPrefix + t.name;
        const std::vector<std::string> sql = SizeTriggerSql(t);
        if (sql.size() == 2) {
            own.emplace(ToLowerAscii(name + "_INSERT"), sql[0]);
            own.emplace(ToLowerAscii(name + "_UPDATE"), sql[1]);
        }
    }
    for (const auto& [name, sql] : SumsTriggerSql()) own.emplace(ToLowerAscii(name), sql);
    return own;
}

// Drops every trigger and view that is not the program's own as the
// program makes it; the names of those the program never makes go to
// `removed`.
void DropForeignObjects(CKorvexDatabase& db, std::vector<std::string>& removed) {
    const auto own = OwnObjects();
    struct SObject {
        std::string type, name, sql;
    };
    std::vector<SObject> found;
    {
        CKorvexStatement st(db, "SELECT type, name, sql FROM sqlite_master WHERE type IN ('trigger', 'view')");
        while (st.Step()) found.push_back({st.ColumnText(0), st.ColumnText(1), st.ColumnText(2)});
    }
    for (const SObject& o : found) {
        const auto it = own.find(ToLowerAscii(o.name));
        if (it != own.end() && it->second == o.sql) continue;
        db.ExecuteRaw(std::string(o.type == "view" ? "DROP VIEW " : "DROP TRIGGER ") + SeasonSqlName(o.name));
        if (it == own.end()) removed.push_back(o.type + " " + o.name);
    }
}

// Makes the program's own triggers and views that the file lacks.
void AddOwnObjects(CKorvexDatabase& db) {
    std::vector<std::string> have;
    {
        CKorvexStatement st(db, "SELECT name FROM sqlite_master WHERE type IN ('trigger', 'view')");
        while (st.Step()) have.push_back(ToLowerAscii(st.ColumnText(0)));
    }
    bool sumsUnwatched = false;
    for (const auto& [name, sql] : OwnObjects()) {
        if (std::find(have.begin(), have.end(), name) != have.end()) continue;
        db.ExecuteRaw(sql);
        sumsUnwatched = sumsUnwatched || name.rfind(ToLowerAscii(kSumsTriggerPrefix), 0) == 0;
    }
    // Without its triggers the file may have taken changes the sums missed
    // (a file of an earlier version, or one another program wrote): every
    // match is summed again when a report next reads the sums.
    if (sumsUnwatched) SumEveryMatchAgain(db);
}

// Every match's kept sums are summed again when a report next reads them.
void SumEveryMatchAgain(CKorvexDatabase& db) {
    db.ExecuteRaw("DELETE FROM MATCHSUMS_STALE");
    db.ExecuteRaw(
        "INSERT INTO MATCHSUMS_STALE (COMPID) SELECT DISTINCT COMPID FROM SEASON UNION SELECT "
        "COMPID FROM MATCHSUMS");
}

// The index of the kept sums by match alone, which the index of every
// column in match order replaces.
void DropMatchSumsByMatchIndex(CKorvexDatabase& db) { db.ExecuteRaw("DROP INDEX IF EXISTS IX_MATCHSUMS_COMPID"); }

}  // namespace

const int kSeasonSchemaVersion = kVersions[std::size(kVersions) - 1].version;

const std::vector<SKorvexTableDef>& SeasonTables() {
    static const std::vector<SKorvexTableDef> tables = BuildTables();
    return tables;
}

namespace {

// Folded "TABLE" and "TABLE.COLUMN" -> their definitions. Imports and
// format definitions look names up for every value they write or read.
struct SSchemaIndex {
    std::unordered_map<std::string, const SKorvexTableDef*> tables;
    std::unordered_map<std::string, const SKorvexColumnDef*> columns;
};

const SSchemaIndex& SchemaIndex() {
    static const SSchemaIndex index = [] {
        SSchemaIndex i;
        for (const auto& t : SeasonTables()) {
            const std::string table = ToLowerAscii(t.name);
            i.tables.emplace(table, &t);
            for (const auto& c : t.columns) i.columns.emplace(table + "." + ToLowerAscii(c.name), &c);
        }
        return i;
    }();
    return index;
}

}  // namespace

const SKorvexTableDef* FindSeasonTable(const std::string& table) {
    const auto& tables = SchemaIndex().tables;
    auto it = tables.find(ToLowerAscii(table));
    return it == tables.end() ? nullptr : it->second;
}

const SKorvexColumnDef* FindSeasonColumn(const std::string& table, const std::string& column) {
    const auto& columns = SchemaIndex().columns;
    auto it = columns.find(ToLowerAscii(table + "." + column));
    return it == columns.end() ? nullptr : it->second;
}

std::string SeasonTableSql(const SKorvexTableDef& table) {
    if (!table.viewSelect.empty()) {
        std::vector<std::string> names;
        for (const auto& c : table.columns) names.push_back(c.name);
        return "CREATE VIEW IF NOT EXISTS " + SeasonSqlName(table.name) + " (" + NameList(names) + ") AS " +
               table.viewSelect;
    }
    std::string sql = "CREATE TABLE IF NOT EXISTS " + SeasonSqlName(table.name) + " (";
    for (size_t i = 0; i < table.columns.size(); ++i) sql += (i ? ", " : "") + ColumnSql(table.columns[i]);
    for (const auto& u : table.unique) sql += ", UNIQUE (" + NameList(u) + ")";
    sql += ")";
    return sql;
}

namespace {

// The statement that sums the stale matches' SEASON rows into MATCHSUMS;
// stale is how the match is tested ("COMPID IN" or "+COMPID IN").
std::string SumsInsertSql(const char* stale) {
    std::vector<std::string> names;
    for (const auto& c : FindSeasonTable("MATCHSUMS")->columns) names.push_back(c.name);
    return "INSERT INTO MATCHSUMS (" + NameList(names) + ") " + MatchSumsSelect() + " WHERE " + stale +
           " (SELECT COMPID FROM MATCHSUMS_STALE) GROUP BY PLRID, COMPID";
}

}  // namespace

bool RefreshSeasonMatchSums(CKorvexDatabase& db) {
    if (!db.IsOpen()) return false;
    auto count = [&](const char* sql) {
        CKorvexStatement& st = db.Cached(sql);
        const int64_t n = st.Step() ? st.ColumnInt(0) : 0;
        st.Reset();
        return n;
    };
    try {
        if (count("SELECT count(*) FROM (SELECT 1 FROM MATCHSUMS_STALE LIMIT 1)") == 0) return true;
        if (sqlite3_db_readonly(db.Handle(), "main") != 0) return false;
        // A few matches are looked up by match and their rows grouped; most
        // of the season is read in the order of SEASON's index by player,
        // then match, which is the grouping's order: no sort of the season.
        static const std::string insert[2] = {SumsInsertSql("COMPID IN"), SumsInsertSql("+COMPID IN")};
        const bool most =
            count("SELECT count(*) FROM MATCHSUMS_STALE") * 2 > count("SELECT count(*) FROM COMPETITIONS");
        CKorvexTransaction tx(db);
        db.Cached("DELETE FROM MATCHSUMS WHERE COMPID IN (SELECT COMPID FROM MATCHSUMS_STALE)").Run();
        db.Cached(insert[most ? 1 : 0]).Run();
        db.Cached("DELETE FROM MATCHSUMS_STALE").Run();
        tx.Commit();
        return true;
    } catch (const CKorvexSqlError&) {
        return false;
    }
}

int SeasonSchemaVersion(CKorvexDatabase& db) {
    CKorvexStatement version(db, "PRAGMA user_version");
    const int64_t v = version.Step() ? version.ColumnInt(0) : 0;
    if (v != 0) return v > 0 && v < 1000000 ? static_cast<int>(v) : 1000000;
    CKorvexStatement tables(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table'");
    return tables.Step() && tables.ColumnInt(0) > 0 ? 1 : 0;
}

void UpgradeSeasonSchema(CKorvexDatabase& db, std::vector<std::string>* removed) {
    CKorvexTransaction tx(db);
    const int version = SeasonSchemaVersion(db);
    if (version > kSeasonSchemaVersion)
        throw CKorvexSqlError(Format("The season file %s was made by a newer version of the program (season tables "
                                     "version %d; this version knows up to %d). Open it with that version or a newer "
                                     "one; it was left as it is.",
                                     db.GetPath().c_str(), version, kSeasonSchemaVersion),
                              "", SQLITE_ERROR);
    // Before any row changes: a foreign trigger would fire on the upgrade's
    // own writes.
    std::vector<std::string> foreign;
    DropForeignObjects(db, foreign);
    if (version < kSeasonSchemaVersion) {
        AddWhatIsMissing(db);
        for (const auto& v : kVersions)
            if (v.version > version && v.changeRows && version > 0) v.changeRows(db);
    }
    AddOwnObjects(db);
    if (removed) *removed = std::move(foreign);
    // Written even when it is the same: the write proves the file takes
    // writes before anyone enters a play into it.
    db.ExecuteRaw(Format("PRAGMA user_version = %d", kSeasonSchemaVersion));
    tx.Commit();
}
