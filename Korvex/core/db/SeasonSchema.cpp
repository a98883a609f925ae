#include "Korvex/core/db/SeasonSchema.h"

#include <stdexcept>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Platform/Format.h"

namespace {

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

// The bounds of the columns that people type into. Every other text column
// holds what imports bring; a number of 4 bytes takes up to 9 digits.
void SetColumnSizes(std::vector<SKorvexTableDef>& tables) {
    struct SSize {
        const char* table;
        const char* column;
        int size;
    };
    static const SSize kSizes[] = {
        {"TEAMS", "LOCATION", 30},
        {"TEAMS", "NICKNAME", 30},
        {"TEAMS", "ABBREV", 10},
        {"TEAMS", "TEAMSHORT", 15},
        {"TEAMS", "TEAMCODE", 10},
        {"TEAMS", "HEADCOACH", 40},
        {"ROSTERS", "NUMBER", 4},
        {"ROSTERS", "FIRSTNAME", 30},
        {"ROSTERS", "LASTNAME", 30},
        {"ROSTERS", "PLRCODE", 10},
        {"ROSTERS", "YEAR", 4},
        {"ROSTERS", "POSITION", 15},
        {"TOURNAMENTS", "NAME", 50},
        {"CONFERENCES", "NAME", 50},
        {"CONFERENCES", "ABBREV", 10},
        {"COMPETITIONS", "ATTENDANCE", 4},
        {"COMPETITIONS", "TICKETSSOLD", 4},
        {"COMPETITIONS", "HOMERECORD", 10},
        {"COMPETITIONS", "VISITORRECORD", 10},
        {"COMPETITIONS", "CITY", 30},
        {"COMPETITIONS", "STATE", 20},
        {"COMPETITIONS", "REFEREE1", 25},
        {"COMPETITIONS", "REFEREE2", 25},
        {"COMPETITIONS", "ARENA", 25},
        {"COMPETITIONS", "NOTES", 2000},
    };
    for (const SSize& s : kSizes) {
        bool found = false;
        for (auto& t : tables)
            if (t.name == s.table)
                for (auto& c : t.columns)
                    if (c.name == s.column) c.size = s.size, found = true;
        if (!found) throw std::logic_error(std::string("no column ") + s.table + "." + s.column);
    }
}

std::vector<SKorvexTableDef> BuildTables() {
    std::vector<SKorvexTableDef> t;

    // One team. LEAGUEID follows the id: it is the team's league in the
    // career queries. GENDER: 1 women, 0 men, NULL not set.
    t.push_back(Table("TEAMS", {{"TMID", T::Key, ""},
                                {"LEAGUEID", T::Integer, ""},
                                {"LOCATION", T::Text, ""},
                                {"NICKNAME", T::Text, ""},
                                {"ABBREV", T::Text, ""},
                                {"TEAMSHORT", T::Text, ""},
                                {"TEAMCODE", T::Text, ""},
                                {"HEADCOACH", T::Text, ""},
                                {"GENDER", T::Integer, ""},
                                {"CSTV_TMID", T::Integer, ""}}));

    // One player; each team has one team player (NUMBER "TM", LASTNAME
    // "TEAM") that carries the team-only statistics.
    t.push_back(Table("ROSTERS",
                      {{"PLRID", T::Key, ""},
                       {"TMID", T::Counter, ""},
                       {"NUMBER", T::Text, ""},
                       {"FIRSTNAME", T::Text, ""},
                       {"LASTNAME", T::Text, ""},
                       {"PLRACTIVE", T::Counter, "1"},
                       {"PLRCODE", T::Text, ""},
                       {"YEAR", T::Text, ""},
                       {"POSITION", T::Text, ""},
                       {"LEAGUEID", T::Integer, ""}},
                      {}, {{"TMID"}}));

    t.push_back(Table("TOURNAMENTS", {{"TOURNID", T::Key, ""}, {"NAME", T::Text, ""}}));

    // Conferences of the season and their member teams.
    t.push_back(Table("CONFERENCES", {{"CONFID", T::Key, ""}, {"NAME", T::Text, ""}, {"ABBREV", T::Text, ""}}));
    t.push_back(
        Table("CONFTEAMS", {{"CONFID", T::Counter, ""}, {"TMID", T::Counter, ""}}, {{"CONFID", "TMID"}}, {{"TMID"}}));

    // One match. STATUS and ENTRYMODE are the two flags described in the
    // header. COMPTYPEID 3 is a conference match, 4 a postseason match.
    // LOCATION "H" home site, "N" neutral. FORFEIT 0 none, 1 the home team
    // forfeited, 2 the visitor. OC, OFT, OE keep the original values of an
    // imported game file. LEAGUEID is NULL for a match outside any league
    // feed, which is then never posted.
    t.push_back(Table("COMPETITIONS", {{"COMPID", T::Key, ""},         {"V_TMID", T::Counter, ""},
                                       {"H_TMID", T::Counter, ""},     {"DATE", T::DateTime, ""},
                                       {"STARTTIME", T::DateTime, ""}, {"ENDTIME", T::DateTime, ""},
                                       {"ATTENDANCE", T::Counter, ""}, {"TICKETSSOLD", T::Counter, ""},
                                       {"STATUS", T::Counter, "2"},    {"ENTRYMODE", T::Counter, "2"},
                                       {"COMPTYPEID", T::Counter, ""}, {"LOCATION", T::Text, "'H'"},
                                       {"NIGHTGAME", T::Counter, ""},  {"NUMPERIODS", T::Counter, ""},
                                       {"FORFEIT", T::Counter, ""},    {"LEAGUEID", T::Integer, ""},
                                       {"HOMERECORD", T::Text, ""},    {"VISITORRECORD", T::Text, ""},
                                       {"CITY", T::Text, ""},          {"STATE", T::Text, ""},
                                       {"TOURNID", T::Counter, ""},    {"REFEREE1", T::Text, ""},
                                       {"REFEREE2", T::Text, ""},      {"ARENA", T::Text, ""},
                                       {"NOTES", T::Text, ""},         {"OC", T::Text, ""},
                                       {"OFT", T::Text, ""},           {"OE", T::Text, ""},
                                       {"CSTV_COMPID", T::Integer, ""}},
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
        AddColumns(cols, kSeasonStats, T::Counter);
        std::string select =
            "SELECT COMPID, PLRID, CASE WHEN SUM(PLAYED) > 0 THEN 1 ELSE 0 END, "
            "MAX(CASE WHEN PERIODNUM = 1 AND STARTED > 0 THEN 1 ELSE 0 END)";
        for (const auto& s : kSeasonStats) select += ", SUM(\"" + s + "\")";
        select += " FROM SEASON GROUP BY COMPID, PLRID";
        SKorvexTableDef totals = Table("SEASON_TOTALS", cols);
        totals.viewSelect = select;
        t.push_back(totals);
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
                       {"FILEPATH", T::Text, ""},
                       {"REPORTID", T::Counter, ""},
                       {"COMPID", T::Counter, ""},
                       {"TMID", T::Counter, ""},
                       {"TITLE", T::Text, ""}},
                      {{"FILEPATH"}}, {{"COMPID"}}));
    SetColumnSizes(t);
    return t;
}

const char* TypeSql(const SKorvexColumnDef& c) {
    switch (c.type) {
        case T::Counter:
            return "INTEGER NOT NULL DEFAULT ";
        case T::Integer:
            return "INTEGER";
        case T::Real:
            return "REAL";
        case T::Text:
            return "TEXT COLLATE NOCASE";
        case T::DateTime:
            return "TEXT";
        case T::Key:
            return "INTEGER PRIMARY KEY AUTOINCREMENT";
    }
    return "";
}

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

std::string NameList(const std::vector<std::string>& names) {
    std::string list;
    for (const auto& n : names) list += (list.empty() ? "" : ", ") + Quoted(n);
    return list;
}

std::string IndexName(const SKorvexTableDef& t, const std::vector<std::string>& cols) {
    std::string name = "IX_" + t.name;
    for (const auto& c : cols) name += "_" + c;
    return name;
}

}  // namespace

const std::vector<SKorvexTableDef>& SeasonTables() {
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
    if (!table.viewSelect.empty()) {
        std::vector<std::string> names;
        for (const auto& c : table.columns) names.push_back(c.name);
        return "CREATE VIEW IF NOT EXISTS " + Quoted(table.name) + " (" + NameList(names) + ") AS " + table.viewSelect;
    }
    std::string sql = "CREATE TABLE IF NOT EXISTS " + Quoted(table.name) + " (";
    bool first = true;
    for (const auto& c : table.columns) {
        if (!first) sql += ", ";
        first = false;
        sql += Quoted(c.name) + " " + TypeSql(c);
        if (c.type == T::Counter) {
            sql += c.defaultValue.empty() ? "0" : c.defaultValue;
        } else if (!c.defaultValue.empty()) {
            sql += " DEFAULT " + c.defaultValue;
        }
    }
    for (const auto& u : table.unique) sql += ", UNIQUE (" + NameList(u) + ")";
    sql += ")";
    return sql;
}

void CreateSeasonSchema(CKorvexDatabase& db) {
    CKorvexTransaction tx(db);
    for (const auto& t : SeasonTables()) {
        db.ExecuteRaw(SeasonTableSql(t));
        for (const auto& idx : t.indexes)
            db.ExecuteRaw("CREATE INDEX IF NOT EXISTS " + Quoted(IndexName(t, idx)) + " ON " + Quoted(t.name) + " (" +
                          NameList(idx) + ")");
    }
    tx.Commit();
}
