/*
 * Declares the season database's tables in code and turns them into SQLite statements. BuildTables
 * runs once, on the first SeasonTables call, and the lookups return pointers into that static
 * list. SeasonTableSql writes a CREATE TABLE from one definition, and CreateSeasonSchema runs it
 * for every table, together with its indexes, inside one transaction.
 */
#include "SeasonSchema.h"

#include "Format.h"
#include "KorvexDatabase.h"

namespace {

using T = EKorvexColumnType;

std::vector<SKorvexColumnDef> Counters(std::initializer_list<const char*> names) {
    std::vector<SKorvexColumnDef> cols;
    // Every counter gets an empty default, which SeasonTableSql turns into 0.
    for (const char* n : names) cols.push_back({n, T::Counter, ""});
    return cols;
}

std::vector<SKorvexTableDef> BuildTables() {
    std::vector<SKorvexTableDef> t;

    // Each definition gives the table name, then its columns (name, type and default as SQL text),
    // then the column sets made UNIQUE, then the column sets that are indexed.
    t.push_back({"TEAMS",
                 {{"TMID", T::Key, ""},
                  {"LOCATION", T::Text, ""},
                  {"NICKNAME", T::Text, ""},
                  {"ABBREV", T::Text, ""},
                  {"SHORTNAME", T::Text, ""}},
                 {},
                 {}});

    t.push_back({"ROSTERS",
                 {{"PLRID", T::Key, ""},
                  {"TMID", T::Counter, ""},
                  {"NUMBER", T::Text, ""},
                  {"FIRSTNAME", T::Text, ""},
                  {"LASTNAME", T::Text, ""},
                  {"PLRACTIVE", T::Counter, "1"},
                  {"PLRCODE", T::Text, ""},
                  {"YEAR", T::Text, ""}},
                 {},
                 {{"TMID"}}});

    // Defaults are pasted into the SQL as written, so LOCATION's text default keeps its own quotes
    // and gives DEFAULT 'H'.
    t.push_back({"COMPETITIONS",
                 {{"COMPID", T::Key, ""},
                  {"V_TMID", T::Counter, ""},
                  {"H_TMID", T::Counter, ""},
                  {"DATE", T::DateTime, ""},
                  {"STARTTIME", T::DateTime, ""},
                  {"ENDTIME", T::DateTime, ""},
                  {"ATTENDANCE", T::Counter, ""},
                  {"STATUS", T::Counter, "2"},
                  {"ENTRYMODE", T::Counter, "2"},
                  {"COMPTYPEID", T::Counter, ""},
                  {"LOCATION", T::Text, "'H'"},
                  {"NIGHTGAME", T::Counter, ""},
                  {"NUMPERIODS", T::Counter, ""},
                  {"FORFEIT", T::Counter, ""},
                  {"HOMERECORD", T::Text, ""},
                  {"VISITORRECORD", T::Text, ""},
                  {"CITY", T::Text, ""},
                  {"STATE", T::Text, ""},
                  {"TOURNID", T::Counter, ""},
                  {"REFEREE1", T::Text, ""},
                  {"REFEREE2", T::Text, ""},
                  {"ARENA", T::Text, ""},
                  {"NOTES", T::Text, ""},
                  {"TOTALSONLY", T::Counter, ""},
                  {"FIXEDPERIODS", T::Counter, ""}},
                 {},
                 {}});

    // The UNIQUE set allows only one row per match, team and period.
    t.push_back({"PERIODS",
                 {{"COMPID", T::Counter, ""}, {"TMID", T::Counter, ""}, {"PERIODNUM", T::Counter, ""}, {"SCORE", T::Counter, ""}},
                 {{"COMPID", "TMID", "PERIODNUM"}},
                 {}});

    t.push_back({"PERIODTOTALS",
                 {{"COMPID", T::Counter, ""},
                  {"TMID", T::Counter, ""},
                  {"PERIODNUM", T::Counter, ""},
                  {"TEAM_KILLS", T::Counter, ""},
                  {"TEAM_ERRORS", T::Counter, ""},
                  {"TEAM_ATTEMPTS", T::Counter, ""}},
                 {{"COMPID", "TMID", "PERIODNUM"}},
                 {}});

    // The UNIQUE triple allows one row per match, game and player, which is what lets an INSERT OR
    // IGNORE of an existing key leave that row alone; PLRID gets its own index.
    SKorvexTableDef season{"SEASON", {{"COMPID", T::Counter, ""}, {"PERIODNUM", T::Counter, ""}, {"PLRID", T::Counter, ""}}, {{"COMPID", "PERIODNUM", "PLRID"}}, {{"PLRID"}}};
    for (auto& c : Counters({"PLAYED", "STARTED", "INGAME", "K", "E", "OA", "OASSIST", "EASSIST", "ASSIST", "SA", "SE", "SO", "REC", "RE", "DIG", "BS", "BA", "BE", "OBLOCKS", "OBLOCKA", "BHE", "USERDEF1", "USERDEF2", "USERDEF3", "P1", "P2", "P3", "PTOT", "PATT"}))
        season.columns.push_back(c);
    t.push_back(season);
    return t;
}

const char* TypeSql(const SKorvexColumnDef& c) {
    switch (c.type) {
        // The Counter text ends in DEFAULT for SeasonTableSql to complete; INTEGER PRIMARY KEY
        // makes the Key column an alias of SQLite's row id.
        case T::Counter: return "INTEGER NOT NULL DEFAULT ";
        case T::Integer: return "INTEGER";
        case T::Real: return "REAL";
        // NOCASE makes comparisons and UNIQUE checks on these columns ignore ASCII case.
        case T::Text: return "TEXT COLLATE NOCASE";
        case T::DateTime: return "TEXT";
        case T::Key: return "INTEGER PRIMARY KEY";
    }
    return "";
}

}  // namespace

const std::vector<SKorvexTableDef>& SeasonTables() {
    // Built on the first call and kept for the life of the program, so the pointers that
    // FindSeasonTable and FindSeasonColumn return stay valid.
    static const std::vector<SKorvexTableDef> tables = BuildTables();
    return tables;
}

const SKorvexTableDef* FindSeasonTable(const std::string& table) {
    for (const auto& t : SeasonTables())
        if (EqualsNoCase(t.name, table)) return &t;
    return nullptr;
}

const SKorvexColumnDef* FindSeasonColumn(const std::string& table, const std::string& column) {
    const SKorvexTableDef* t = FindSeasonTable(table);
    if (!t) return nullptr;
    for (const auto& c : t->columns)
        if (EqualsNoCase(c.name, column)) return &c;
    return nullptr;
}

std::string SeasonTableSql(const SKorvexTableDef& table) {
    // IF NOT EXISTS leaves a table that is already in the file as it is, so that table gains no
    // columns from a changed definition.
    std::string sql = "CREATE TABLE IF NOT EXISTS \"" + table.name + "\" (";
    bool first = true;
    for (const auto& c : table.columns) {
        if (!first) sql += ", ";
        first = false;
        sql += "\"" + c.name + "\" " + TypeSql(c);
        // Example: PLRACTIVE gives "PLRACTIVE" INTEGER NOT NULL DEFAULT 1, and a counter with no
        // default ends in DEFAULT 0.
        if (c.type == T::Counter) {
            sql += c.defaultValue.empty() ? "0" : c.defaultValue;
        } else if (!c.defaultValue.empty()) {
            sql += " DEFAULT " + c.defaultValue;
        }
    }
    for (const auto& u : table.unique) {
        sql += ", UNIQUE (";
        // Example: SEASON's set gives , UNIQUE ("COMPID", "PERIODNUM", "PLRID").
        for (size_t i = 0; i < u.size(); ++i) sql += (i ? ", \"" : "\"") + u[i] + "\"";
        sql += ")";
    }
    sql += ")";
    return sql;
}

void CreateSeasonSchema(CKorvexDatabase& db) {
    CKorvexTransaction tx(db);
    for (const auto& t : SeasonTables()) {
        db.ExecuteRaw(SeasonTableSql(t));
        for (const auto& idx : t.indexes) {
            // Index names join the table and its columns: the ROSTERS index on TMID becomes
            // IX_ROSTERS_TMID.
            std::string name = "IX_" + t.name;
            std::string cols;
            for (const auto& c : idx) {
                name += "_" + c;
                cols += (cols.empty() ? "\"" : ", \"") + c + "\"";
            }
            db.ExecuteRaw("CREATE INDEX IF NOT EXISTS \"" + name + "\" ON \"" + t.name + "\" (" + cols + ")");
        }
    }
    // Nothing is committed until every table and index statement has run.
    tx.Commit();
}
