#include "Korvex/core/db/SeasonSchema.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Korvex/core/testkit/SeasonFixture.h"
#include "Platform/Format.h"
#include "Platform/TempFolder.h"
#include "Platform/UIService.h"
#include "Platform/testkit/FileText.h"
#include "Platform/testkit/ScriptedUIService.h"

namespace {

class SeasonSchemaTest : public ::testing::Test {
protected:
    void SetUp() override {
        db.Open(path);
        UpgradeSeasonSchema(db);
    }

    int64_t Int(const std::string& sql) {
        CKorvexStatement st(db, sql);
        EXPECT_TRUE(st.Step()) << sql;
        return st.ColumnInt(0);
    }

    std::vector<std::string> Texts(const std::string& sql) {
        std::vector<std::string> out;
        CKorvexStatement st(db, sql);
        while (st.Step()) out.push_back(st.ColumnText(0));
        return out;
    }

    // The schema as the file holds it: type, name and SQL of every object.
    std::vector<std::string> Snapshot() {
        return Texts("SELECT type || ' ' || name || ': ' || ifnull(sql, '') FROM sqlite_master ORDER BY type, name");
    }

    // Runs sql and answers whether the engine refused it for a constraint.
    bool RefusedByConstraint(const std::string& sql) {
        try {
            db.ExecuteRaw(sql);
        } catch (const CKorvexSqlError& e) {
            return (e.Code() & 0xff) == SQLITE_CONSTRAINT;
        }
        return false;
    }

    TempFolder dir;
    std::string path = dir.File("season.sqlite");
    CKorvexDatabase db;
};

TEST_F(SeasonSchemaTest, CreationIsIdempotentAndKeepsRows) {
    const auto first = Snapshot();
    for (const auto& t : SeasonTables()) {
        const char* type = t.viewSelect.empty() ? "table" : "view";
        EXPECT_EQ(Int("SELECT count(*) FROM sqlite_master WHERE type = '" + std::string(type) + "' AND name = '" +
                      t.name + "'"),
                  1)
            << t.name;
    }

    db.ExecuteRaw("INSERT INTO COMPETITIONS (V_TMID, H_TMID) VALUES (1, 2)");
    UpgradeSeasonSchema(db);
    db.Close();
    db.Open(path);
    UpgradeSeasonSchema(db);

    EXPECT_EQ(Snapshot(), first);
    EXPECT_EQ(Int("SELECT count(*) FROM COMPETITIONS WHERE V_TMID = 1 AND H_TMID = 2"), 1);
}

struct SUniqueCase {
    const char* table;
    std::vector<std::string> key;
};

void PrintTo(const SUniqueCase& c, std::ostream* os) { *os << c.table; }

class SeasonSchemaUniqueTest : public SeasonSchemaTest, public ::testing::WithParamInterface<SUniqueCase> {};

// A second row with the same key is refused; a row that differs in any one
// key column is a different row.
TEST_P(SeasonSchemaUniqueTest, RefusesDuplicateKeys) {
    const SUniqueCase& c = GetParam();
    auto insert = [&](size_t changed) {
        std::string cols, vals;
        for (size_t i = 0; i < c.key.size(); ++i) {
            cols += (i ? ", " : "") + c.key[i];
            vals += (i ? ", '" : "'") + std::to_string(i == changed ? 100 + i : i + 1) + "'";
        }
        return "INSERT INTO " + std::string(c.table) + " (" + cols + ") VALUES (" + vals + ")";
    };
    const size_t none = c.key.size();
    db.ExecuteRaw(insert(none));
    EXPECT_TRUE(RefusedByConstraint(insert(none)));
    for (size_t i = 0; i < c.key.size(); ++i) EXPECT_FALSE(RefusedByConstraint(insert(i))) << c.key[i];
}

INSTANTIATE_TEST_SUITE_P(Keys, SeasonSchemaUniqueTest,
                         ::testing::Values(SUniqueCase{"SEASON", {"COMPID", "PERIODNUM", "PLRID"}},
                                           SUniqueCase{"PERIODS", {"COMPID", "TMID", "PERIODNUM"}},
                                           SUniqueCase{"PERIODTOTALS", {"COMPID", "TMID", "PERIODNUM"}},
                                           SUniqueCase{"CONFTEAMS", {"CONFID", "TMID"}},
                                           SUniqueCase{"SUM_TEAM", {"TMID"}}, SUniqueCase{"CONFSTANDINGS", {"TMID"}},
                                           SUniqueCase{"REPORTINDEX", {"FILEPATH"}}),
                         [](const auto& info) { return std::string(info.param.table); });

// Statistics are credited one cell at a time into the row of (match, game,
// player); the key makes that an insert-or-add.
TEST_F(SeasonSchemaTest, CreditingACellTwiceAddsToOneRow) {
    const std::string credit =
        "INSERT INTO SEASON (COMPID, PERIODNUM, PLRID, K) VALUES (3, 1, 7, 1) "
        "ON CONFLICT (COMPID, PERIODNUM, PLRID) DO UPDATE SET K = K + 1";
    db.ExecuteRaw(credit);
    db.ExecuteRaw(credit);
    EXPECT_EQ(Int("SELECT count(*) FROM SEASON"), 1);
    EXPECT_EQ(Int("SELECT K FROM SEASON WHERE COMPID = 3 AND PERIODNUM = 1 AND PLRID = 7"), 2);
}

TEST_F(SeasonSchemaTest, TextComparesWithoutCase) {
    db.ExecuteRaw(
        "INSERT INTO ROSTERS (TMID, NUMBER, FIRSTNAME, LASTNAME) VALUES "
        "(1, 'TM', ' ', 'TEAM'), (1, '7', 'Kim', 'Lee'), (2, '7', 'Ann', 'LEE')");
    EXPECT_EQ(Int("SELECT count(*) FROM ROSTERS WHERE lastname = 'team' AND number = 'tm'"), 1);
    EXPECT_EQ(Int("SELECT count(*) FROM (SELECT LASTNAME FROM ROSTERS GROUP BY LASTNAME)"),
              2);  // Lee and LEE are one name
    db.ExecuteRaw("INSERT INTO TEAMS (TEAMSHORT) VALUES ('State'), ('city')");
    EXPECT_EQ(Texts("SELECT TEAMSHORT FROM TEAMS ORDER BY TEAMSHORT"), (std::vector<std::string>{"city", "State"}));

    // Every text column of every table, as the file declares it.
    for (const auto& t : SeasonTables()) {
        if (!t.viewSelect.empty()) continue;
        for (const auto& c : t.columns) {
            if (c.type != EKorvexColumnType::Text) continue;
            const char* type = nullptr;
            const char* collation = nullptr;
            ASSERT_EQ(sqlite3_table_column_metadata(db.Handle(), "main", t.name.c_str(), c.name.c_str(), &type,
                                                    &collation, nullptr, nullptr, nullptr),
                      SQLITE_OK)
                << t.name << "." << c.name;
            EXPECT_STRCASEEQ(collation, "NOCASE") << t.name << "." << c.name;
        }
    }
}

TEST_F(SeasonSchemaTest, JerseyNumbersSortAsText) {
    db.ExecuteRaw("INSERT INTO ROSTERS (TMID, NUMBER) VALUES (1, '2'), (1, 'TM'), (1, '10'), (1, '1')");
    EXPECT_EQ(Texts("SELECT NUMBER FROM ROSTERS ORDER BY NUMBER"), (std::vector<std::string>{"1", "10", "2", "TM"}));
}

// A row added with nothing set holds the column defaults: 0 (or the stated
// default) in every counter, NULL in every optional value.
TEST_F(SeasonSchemaTest, NewRowsHoldTheColumnDefaults) {
    for (const auto& t : SeasonTables()) {
        if (!t.viewSelect.empty()) continue;
        // A table the triggers of an earlier one filled starts empty.
        db.ExecuteRaw("DELETE FROM \"" + t.name + "\"");
        db.ExecuteRaw("INSERT INTO \"" + t.name + "\" DEFAULT VALUES");
        for (const auto& c : t.columns) {
            std::string expected;
            if (c.type == EKorvexColumnType::Key)
                expected = "IS NOT NULL";
            else if (!c.defaultValue.empty())
                expected = "= " + c.defaultValue;
            else
                expected = c.type == EKorvexColumnType::Counter ? "= 0" : "IS NULL";
            EXPECT_EQ(Int("SELECT \"" + c.name + "\" " + expected + " FROM \"" + t.name + "\""), 1)
                << t.name << "." << c.name;
        }
    }
    EXPECT_EQ(Int("SELECT STATUS FROM COMPETITIONS"), 2);  // a new match is not played yet
    EXPECT_TRUE(RefusedByConstraint("INSERT INTO SEASON (COMPID, PERIODNUM, PLRID, K) VALUES (1, 2, 3, NULL)"));
    EXPECT_TRUE(RefusedByConstraint("UPDATE CONFSTANDINGS SET CONFMWINS = NULL"));
}

TEST_F(SeasonSchemaTest, RecordNumbersAreNeverReused) {
    db.ExecuteRaw("INSERT INTO COMPETITIONS DEFAULT VALUES; INSERT INTO COMPETITIONS DEFAULT VALUES;");
    EXPECT_EQ(Int("SELECT max(COMPID) FROM COMPETITIONS"), 2);
    db.ExecuteRaw("DELETE FROM COMPETITIONS WHERE COMPID = 2");
    db.ExecuteRaw("INSERT INTO COMPETITIONS DEFAULT VALUES");
    EXPECT_EQ(db.LastInsertRowId(), 3);
}

TEST_F(SeasonSchemaTest, SeasonTotalsSumEachPlayersMatch) {
    // Player 7 starts and plays games 1 to 3 of match 1 and game 1 of match 2;
    // player 8 comes on in game 2 only; player 9 is listed but never plays.
    db.ExecuteRaw(
        "INSERT INTO SEASON (COMPID, PERIODNUM, PLRID, PLAYED, STARTED, K, PATT) VALUES "
        "(1, 1, 7, 1, 1, 2, 1), (1, 2, 7, 1, 1, 3, 0), (1, 3, 7, 1, 0, 4, 2), (2, 1, 7, 1, 1, 5, 0), "
        "(1, 2, 8, 1, 1, 1, 0), (1, 1, 9, 0, 0, 0, 0)");
    auto row = [&](const std::string& cols, int comp, int plr) {
        CKorvexStatement st(db, "SELECT " + cols + " FROM SEASON_TOTALS WHERE COMPID = ? AND PLRID = ?");
        st.Bind(1, comp).Bind(2, plr);
        std::vector<int64_t> v;
        if (st.Step())
            for (int i = 0; i < st.ColumnCount(); ++i) v.push_back(st.ColumnInt(i));
        return v;
    };
    const std::string cols = "COMPPLAYED, COMPSTARTED, PLAYED, STARTED, K, PATT";
    EXPECT_EQ(row(cols, 1, 7), (std::vector<int64_t>{1, 1, 3, 2, 9, 3}));
    EXPECT_EQ(row(cols, 2, 7), (std::vector<int64_t>{1, 1, 1, 1, 5, 0}));
    EXPECT_EQ(row(cols, 1, 8), (std::vector<int64_t>{1, 0, 1, 1, 1, 0}));  // started game 2, not the match
    EXPECT_EQ(row(cols, 1, 9), (std::vector<int64_t>{0, 0, 0, 0, 0, 0}));

    // The view answers every column the definition lists, under that name.
    const SKorvexTableDef* def = FindSeasonTable("SEASON_TOTALS");
    ASSERT_NE(def, nullptr);
    std::vector<std::string> declared;
    for (const auto& c : def->columns) declared.push_back(c.name);
    EXPECT_EQ(Texts("SELECT name FROM pragma_table_info('SEASON_TOTALS')"), declared);
}

// The kept sums after each kind of write to the SEASON rows, whoever makes
// it, against the rows summed here.
TEST_F(SeasonSchemaTest, KeptMatchSumsFollowEveryWriteOfTheSeasonRows) {
    auto kept = [&] {
        return Texts(
            "SELECT COMPID || ':' || PLRID || ' ' || COMPPLAYED || ' ' || PLAYED || ' ' || K || ' ' || E || ' ' || "
            "DIG || ' ' || BA FROM MATCHSUMS ORDER BY COMPID, PLRID");
    };
    auto summed = [&] {
        return Texts(
            "SELECT COMPID || ':' || PLRID || ' ' || max(PLAYED > 0) || ' ' || sum(PLAYED) || ' ' || sum(K) || ' ' || "
            "sum(E) || ' ' || sum(DIG) || ' ' || sum(BA) FROM SEASON GROUP BY COMPID, PLRID ORDER BY COMPID, PLRID");
    };
    CKorvexDatabase other;  // another program's connection
    other.Open(path);
    struct SWrite {
        const char* what;
        CKorvexDatabase* on;
        const char* sql;
    };
    const SWrite writes[] = {
        {"rows of two matches added", &db,
         "INSERT INTO SEASON (COMPID, PERIODNUM, PLRID, PLAYED, K, E, DIG, BA) VALUES (1, 1, 7, 1, 2, 0, 1, 0), "
         "(1, 2, 7, 1, 3, 1, 0, 1), (1, 1, 8, 0, 0, 0, 0, 0), (2, 1, 7, 1, 1, 0, 2, 0)"},
        {"a play credited", &db, "UPDATE SEASON SET K = K + 1 WHERE COMPID = 1 AND PERIODNUM = 2 AND PLRID = 7"},
        {"a row replaced", &db,
         "INSERT OR REPLACE INTO SEASON (COMPID, PERIODNUM, PLRID, PLAYED, DIG) VALUES (1, 1, 8, 1, 4)"},
        {"two rows of one match, the second under the writer's own conflict clause", &db,
         "INSERT INTO SEASON (COMPID, PERIODNUM, PLRID, PLAYED, K) VALUES (1, 3, 7, 1, 5); INSERT OR ABORT INTO "
         "SEASON (COMPID, PERIODNUM, PLRID, PLAYED, E) VALUES (1, 3, 8, 1, 2)"},
        {"rows moved to another match", &db, "UPDATE SEASON SET COMPID = 3 WHERE COMPID = 2"},
        {"a match's rows deleted", &db, "DELETE FROM SEASON WHERE COMPID = 1"},
        {"a row written by another connection", &other,
         "INSERT INTO SEASON (COMPID, PERIODNUM, PLRID, PLAYED, K) VALUES (4, 1, 9, 1, 6)"},
    };
    for (const SWrite& w : writes) {
        w.on->ExecuteRaw(w.sql);
        EXPECT_GT(Int("SELECT count(*) FROM MATCHSUMS_STALE"), 0) << w.what;
        EXPECT_TRUE(RefreshSeasonMatchSums(db)) << w.what;
        EXPECT_EQ(kept(), summed()) << w.what;
        EXPECT_EQ(Int("SELECT count(*) FROM MATCHSUMS_STALE"), 0) << w.what;
    }
    EXPECT_EQ(kept(), (std::vector<std::string>{"3:7 1 1 1 0 2 0", "4:9 1 1 6 0 0 0"}));

    // A connection that may not write leaves the stale sums as they are.
    other.ExecuteRaw("UPDATE SEASON SET K = 7 WHERE COMPID = 4");
    CKorvexDatabase reader;
    reader.Open(path, false, true);
    EXPECT_FALSE(RefreshSeasonMatchSums(reader));
    EXPECT_EQ(Int("SELECT K FROM MATCHSUMS WHERE COMPID = 4"), 6);
    EXPECT_TRUE(RefreshSeasonMatchSums(db));
    EXPECT_EQ(Int("SELECT K FROM MATCHSUMS WHERE COMPID = 4"), 7);
}

// The lookups and joins the reports make find their rows through an index
// rather than reading the whole table.
TEST_F(SeasonSchemaTest, ReportLookupsUseAnIndex) {
    const char* queries[] = {
        "SELECT K FROM SEASON WHERE COMPID = 1",
        "SELECT K FROM SEASON WHERE PLRID = 1",
        "SELECT SCORE FROM PERIODS WHERE COMPID = 1",
        "SELECT TEAM_KILLS FROM PERIODTOTALS WHERE COMPID = 1 AND TMID = 2",
        "SELECT LASTNAME FROM ROSTERS WHERE TMID = 1",
        "SELECT COMPID FROM COMPETITIONS WHERE H_TMID = 1 OR V_TMID = 1",
        "SELECT TMID FROM CONFTEAMS WHERE CONFID = 1",
        "SELECT CONFID FROM CONFTEAMS WHERE TMID = 1",
        "SELECT FILEPATH FROM REPORTINDEX WHERE COMPID = 1",
        "SELECT SUM(K) FROM ROSTERS JOIN SEASON ON SEASON.PLRID = ROSTERS.PLRID WHERE ROSTERS.TMID = 1 AND "
        "SEASON.COMPID IN (1, 2)",
        "SELECT SUM(SCORE) FROM PERIODS JOIN COMPETITIONS ON COMPETITIONS.COMPID = PERIODS.COMPID WHERE "
        "COMPETITIONS.COMPID IN (1, 2)",
    };
    for (const char* q : queries) {
        CKorvexStatement plan(db, std::string("EXPLAIN QUERY PLAN ") + q);
        int steps = 0;
        while (plan.Step()) {
            const std::string detail = plan.ColumnText(3);
            if (detail.rfind("SEARCH", 0) == 0 || detail.rfind("MULTI-INDEX", 0) == 0) ++steps;
            EXPECT_EQ(detail.rfind("SCAN", 0), std::string::npos) << q << "\n" << detail;
        }
        EXPECT_GT(steps, 0) << q;
    }
}

// A team's opponents are read match by match: each match's kept sums come
// from one index in match order that holds every column, not one table row
// each (a row of the kept sums in player order is on a page of its own).
TEST_F(SeasonSchemaTest, TheKeptSumsReadByMatchComeFromOneIndexInMatchOrder) {
    db.ExecuteRaw(
        "INSERT INTO ROSTERS (PLRID, TMID) VALUES (1, 1), (2, 2), (3, 3); INSERT INTO SEASON (COMPID, PERIODNUM, "
        "PLRID, "
        "PLAYED, K, DIG, PATT, RE) VALUES (1, 1, 1, 1, 2, 1, 3, 1), (1, 1, 2, 1, 4, 0, 2, 0), (1, 2, 2, 1, 1, 3, 0, "
        "2), "
        "(2, 1, 3, 1, 5, 5, 1, 1)");
    ASSERT_TRUE(RefreshSeasonMatchSums(db));
    const std::string opponents =
        "SELECT SUM(SEASON.K) || ' ' || SUM(SEASON.DIG) || ' ' || SUM(RECCOUNTED) FROM ROSTERS INNER JOIN MATCHSUMS AS "
        "SEASON ON SEASON.PLRID = ROSTERS.PLRID WHERE (SEASON.COMPID IN (1, 2)) AND (ROSTERS.TMID <> 1)";
    CKorvexStatement plan(db, "EXPLAIN QUERY PLAN " + opponents);
    std::string steps;
    while (plan.Step()) steps += plan.ColumnText(3) + "\n";
    EXPECT_NE(steps.find("SEARCH SEASON USING COVERING INDEX IX_MATCHSUMS_COMPID_ALL (COMPID=?)"), std::string::npos)
        << steps;
    // Player 2's receptions count game by game: 2 in game 1, none in game 2.
    EXPECT_EQ(Texts(opponents), std::vector<std::string>{"10 8 2"});
    EXPECT_EQ(Texts("PRAGMA integrity_check"), std::vector<std::string>{"ok"});
}

struct SColumnCase {
    const char* table;
    const char* column;
    const char* found;  // the column's own name, or nullptr when refused
};

void PrintTo(const SColumnCase& c, std::ostream* os) { *os << '"' << c.table << "\".\"" << c.column << '"'; }

class SeasonSchemaFindTest : public ::testing::TestWithParam<SColumnCase> {};

TEST_P(SeasonSchemaFindTest, FindsColumnsWithoutCaseAndRefusesOthers) {
    const SColumnCase& c = GetParam();
    const SKorvexColumnDef* col = FindSeasonColumn(c.table, c.column);
    if (c.found) {
        ASSERT_NE(col, nullptr) << c.table << "." << c.column;
        EXPECT_EQ(col->name, c.found);
    } else {
        EXPECT_EQ(col, nullptr) << c.table << "." << c.column;
    }
}

INSTANTIATE_TEST_SUITE_P(Names, SeasonSchemaFindTest,
                         ::testing::Values(SColumnCase{"season", "k", "K"},
                                           SColumnCase{"Competitions", "entryMode", "ENTRYMODE"},
                                           SColumnCase{"sum_team", "Opp_Dig", "OPP_DIG"},
                                           SColumnCase{"Season_Totals", "compplayed", "COMPPLAYED"},
                                           SColumnCase{"SEASON", "TEAM_KILLS", nullptr},  // a column of another table
                                           SColumnCase{"SUM_TEAM", "OPP_USERDEF1", nullptr},
                                           SColumnCase{"SEASONS", "K", nullptr}, SColumnCase{"", "K", nullptr},
                                           SColumnCase{"SEASON", "", nullptr}, SColumnCase{"SEASON", "K ", nullptr},
                                           SColumnCase{"SEASON", "K; DROP TABLE SEASON", nullptr},
                                           SColumnCase{"SEASON\"", "K", nullptr}));

// ---------------------------------------------------------------- versions

std::vector<std::string> Texts(CKorvexDatabase& db, const std::string& sql) {
    std::vector<std::string> out;
    CKorvexStatement st(db, sql);
    while (st.Step()) out.push_back(st.ColumnText(0));
    return out;
}

// What a file's schema amounts to, however it came about: each table's
// columns (type, NOT NULL, default, key, collation), and the text of its
// indexes, views and triggers.
std::vector<std::string> Shape(CKorvexDatabase& db) {
    std::vector<std::string> shape;
    for (const auto& table : Texts(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
        CKorvexStatement cols(db,
                              "SELECT name, type, \"notnull\", ifnull(dflt_value, ''), pk FROM pragma_table_info(?)");
        cols.Bind(1, table);
        while (cols.Step()) {
            const std::string column = cols.ColumnText(0);
            const char* collation = nullptr;
            sqlite3_table_column_metadata(db.Handle(), "main", table.c_str(), column.c_str(), nullptr, &collation,
                                          nullptr, nullptr, nullptr);
            shape.push_back(table + "." + column + " " + cols.ColumnText(1) + " " + cols.ColumnText(2) + " " +
                            cols.ColumnText(3) + " " + cols.ColumnText(4) + " " + (collation ? collation : ""));
        }
    }
    for (const auto& other :
         Texts(db,
               "SELECT type || ' ' || sql FROM sqlite_master WHERE type <> 'table' AND sql IS NOT NULL ORDER BY name"))
        shape.push_back(other);
    return shape;
}

class SeasonVersions : public SeasonFolderFixture {
protected:
    // A season file made from SQL text, as an earlier version left it.
    std::string MakeSeason(const std::string& season, const std::string& sql) {
        const std::string path = GKorvexNameGenerator::GetSeasonDBPath(season);
        CKorvexDatabase file;
        file.Open(path);
        file.ExecuteRaw(sql);
        return path;
    }
    int64_t Int(CKorvexDatabase& db, const std::string& sql) {
        CKorvexStatement st(db, sql);
        return st.Step() ? st.ColumnInt(0) : -1;
    }
    bool Refused(CKorvexDatabase& db, const std::string& sql, const std::string& message) {
        try {
            db.ExecuteRaw(sql);
        } catch (const CKorvexSqlError& e) {
            EXPECT_EQ(std::string(e.what()), message) << sql;
            return true;
        }
        return false;
    }
};

// Every earlier version kept in tests/data ends, once opened, with the
// tables of a new file; opening it again changes nothing more.
TEST_F(SeasonVersions, ASeasonOfEveryEarlierVersionOpensAndGainsWhatIsNew) {
    CKorvexDatabase fresh;
    fresh.Open(dir.File("new.sqlite"));
    UpgradeSeasonSchema(fresh);
    int earlier = 0;
    for (const auto& entry : std::filesystem::directory_iterator(PLIX_TEST_DATA)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("season_v", 0) != 0) continue;
        ++earlier;
        const std::string season = entry.path().stem().string();
        MakeSeason(season, ReadFileText(entry.path().string()));
        ASSERT_EQ(GKorvexSeasonDBClient::OpenSeason(season), 1)
            << name << ": " << (ui.exceptions.empty() ? "" : ui.exceptions.back());
        CKorvexDatabase& db = *GKorvexSeasonDBClient::GetDatabase();
        EXPECT_EQ(Int(db, "PRAGMA user_version"), kSeasonSchemaVersion) << name;
        const auto shape = Shape(db);
        EXPECT_EQ(shape, Shape(fresh)) << name;
        GKorvexSeasonDBClient::CloseSeason();
        ASSERT_EQ(GKorvexSeasonDBClient::OpenSeason(season), 1);
        EXPECT_EQ(Shape(*GKorvexSeasonDBClient::GetDatabase()), shape) << name;
        GKorvexSeasonDBClient::CloseSeason();
    }
    EXPECT_GE(earlier, kSeasonSchemaVersion - 1);
}

TEST_F(SeasonVersions, AFirstVersionSeasonKeepsItsRowsAndTakesTheNewOnes) {
    MakeSeason("Old", ReadFileText(PLIX_TEST_DATA "/season_v1.sql"));
    {
        CKorvexDatabase file;
        file.Open(GKorvexNameGenerator::GetSeasonDBPath("Old"));
        EXPECT_EQ(SeasonSchemaVersion(file), 1);  // tables, and no version yet
    }
    ASSERT_EQ(GKorvexSeasonDBClient::OpenSeason("Old"), 1);
    CKorvexDatabase& db = *GKorvexSeasonDBClient::GetDatabase();
    EXPECT_EQ(Int(db, "SELECT count(*) FROM ROSTERS"), 26);
    EXPECT_EQ(Int(db, "SELECT sum(K) FROM SEASON WHERE COMPID = 1"), 5);
    EXPECT_EQ(Int(db, "SELECT SCORE FROM PERIODS WHERE COMPID = 1 AND TMID = 1 AND PERIODNUM = 1"), 25);
    db.ExecuteRaw("INSERT INTO MATCHFILES (COMPID, CHANGENO) VALUES (1, 7)");
    EXPECT_EQ(Int(db, "SELECT CHANGENO FROM MATCHFILES WHERE COMPID = 1"), 7);

    // A name stored before the sizes existed stays and its team can still be
    // edited; a new name that long is refused.
    db.ExecuteRaw("UPDATE TEAMS SET ABBREV = 'SBP' WHERE TMID = 3");
    EXPECT_EQ(Int(db, "SELECT length(LOCATION) FROM TEAMS WHERE TMID = 3"), 60);
    EXPECT_TRUE(Refused(db, "UPDATE TEAMS SET LOCATION = LOCATION || '!' WHERE TMID = 3",
                        "The text for LOCATION of TEAMS is too long: at most 50 characters fit."));
}

// Version 3 declares the kinds of the date-time and yes/no columns: the
// tables are made again, with every stored value and record counter kept.
TEST_F(SeasonVersions, ASecondVersionSeasonKeepsItsValuesWhenItsColumnsAreDeclared) {
    MakeSeason("Two", ReadFileText(PLIX_TEST_DATA "/season_v2.sql"));
    ASSERT_EQ(GKorvexSeasonDBClient::OpenSeason("Two"), 1);
    CKorvexDatabase& db = *GKorvexSeasonDBClient::GetDatabase();
    CKorvexStatement types(db,
                           "SELECT group_concat(name || ' ' || type, ', ') FROM pragma_table_info('COMPETITIONS') "
                           "WHERE name IN ('DATE', 'STARTTIME', 'ENDTIME')");
    ASSERT_TRUE(types.Step());
    EXPECT_EQ(types.ColumnText(0), "DATE DATETIME TEXT, STARTTIME DATETIME TEXT, ENDTIME DATETIME TEXT");
    CKorvexStatement gender(db, "SELECT type FROM pragma_table_info('TEAMS') WHERE name = 'GENDER'");
    ASSERT_TRUE(gender.Step());
    EXPECT_EQ(gender.ColumnText(0), "BOOLEAN");
    CKorvexStatement match(
        db, "SELECT DATE, typeof(DATE), STARTTIME, ENDTIME, CSTV_COMPID FROM COMPETITIONS WHERE COMPID = 1");
    ASSERT_TRUE(match.Step());
    EXPECT_EQ(match.ColumnText(0), "2026-09-05");
    EXPECT_EQ(match.ColumnText(1), "text");
    EXPECT_EQ(match.ColumnText(2), "19:00:00");
    EXPECT_EQ(match.ColumnText(3), "2026-09-05 21:10:00");
    EXPECT_EQ(match.ColumnInt(4), 4321);
    EXPECT_EQ(Int(db, "SELECT GENDER FROM TEAMS WHERE TMID = 2"), 1);
    EXPECT_EQ(Int(db, "SELECT count(*) FROM TEAMS WHERE typeof(GENDER) <> 'integer'"), 0);
    // Numbers once given are not given again.
    EXPECT_EQ(Int(db, "SELECT seq FROM sqlite_sequence WHERE name = 'ROSTERS'"), 26);
    EXPECT_EQ(Int(db, "SELECT count(*) FROM ROSTERS"), 6);
    // The text-size checks are back on the tables made again.
    EXPECT_EQ(Int(db, "SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND tbl_name = 'TEAMS'"), 2);
}

// A file of version 3 has no kept sums: its matches are summed when a
// report first reads them, and a trigger of its own that another program
// dropped has every match summed again.
TEST_F(SeasonVersions, AThirdVersionSeasonHasItsMatchesSummedForTheReports) {
    MakeSeason("Three", ReadFileText(PLIX_TEST_DATA "/season_v3.sql"));
    ASSERT_EQ(GKorvexSeasonDBClient::OpenSeason("Three"), 1);
    CKorvexDatabase& db = *GKorvexSeasonDBClient::GetDatabase();
    EXPECT_EQ(Int(db, "SELECT group_concat(COMPID) FROM MATCHSUMS_STALE"), 1);
    ASSERT_TRUE(RefreshSeasonMatchSums(db));
    auto row = [&](int player) {
        CKorvexStatement st(db,
                            "SELECT COMPPLAYED || ' ' || COMPSTARTED || ' ' || PLAYED || ' ' || K || ' ' || E || ' ' "
                            "|| OA || ' ' || DIG FROM MATCHSUMS WHERE COMPID = 1 AND PLRID = ?");
        st.Bind(1, player);
        return st.Step() ? st.ColumnText(0) : std::string("none");
    };
    // Player 2 played games 1 and 2 and started the match; player 3 played
    // game 2 and was listed for game 3.
    EXPECT_EQ(row(2), "1 1 2 5 1 7 3");
    EXPECT_EQ(row(3), "1 0 1 0 1 2 0");
    EXPECT_EQ(Int(db, "SELECT count(*) FROM MATCHSUMS"), 2);
    GKorvexSeasonDBClient::CloseSeason();

    {
        CKorvexDatabase file;
        file.Open(GKorvexNameGenerator::GetSeasonDBPath("Three"));
        file.ExecuteRaw("DROP TRIGGER KX_SUMS_SEASON_UPDATE; UPDATE SEASON SET K = 9 WHERE PLRID = 3");
    }
    ASSERT_EQ(GKorvexSeasonDBClient::OpenSeason("Three"), 1);
    CKorvexDatabase& again = *GKorvexSeasonDBClient::GetDatabase();
    EXPECT_EQ(Int(again, "SELECT count(*) FROM sqlite_master WHERE name = 'KX_SUMS_SEASON_UPDATE'"), 1);
    ASSERT_TRUE(RefreshSeasonMatchSums(again));
    EXPECT_EQ(Int(again, "SELECT K FROM MATCHSUMS WHERE COMPID = 1 AND PLRID = 3"), 18);
    GKorvexSeasonDBClient::CloseSeason();
}

// A fourth-version file kept its match sums without the receptions counted
// game by game: every match is summed again, and its player's 3 receptions
// less 1 error in game 1 and 2 errors in game 2 count 2, not 3 - 3.
TEST_F(SeasonVersions, AFourthVersionSeasonHasItsReceptionsCountedGameByGame) {
    MakeSeason("Four", ReadFileText(PLIX_TEST_DATA "/season_v4.sql"));
    ASSERT_EQ(GKorvexSeasonDBClient::OpenSeason("Four"), 1);
    CKorvexDatabase& db = *GKorvexSeasonDBClient::GetDatabase();
    EXPECT_EQ(Int(db, "SELECT group_concat(COMPID) FROM MATCHSUMS_STALE"), 1);
    ASSERT_TRUE(RefreshSeasonMatchSums(db));
    EXPECT_EQ(Int(db, "SELECT RECCOUNTED FROM MATCHSUMS WHERE COMPID = 1 AND PLRID = 2"), 2);
    EXPECT_EQ(Int(db, "SELECT RECCOUNTED FROM SEASON_TOTALS WHERE COMPID = 1 AND PLRID = 2"), 2);
    GKorvexSeasonDBClient::CloseSeason();
}

// A fifth-version file keeps its match sums as they are (nothing is summed
// again); its index of the sums by match alone gives way to the one of every
// column in match order, which the reads of a team's opponents then take.
// An index of that name with fewer columns (as a file would have before a
// column is added to the sums) is made again whole.
TEST_F(SeasonVersions, AFifthVersionSeasonKeepsItsSumsAndTakesTheIndexInMatchOrder) {
    MakeSeason("Five", ReadFileText(PLIX_TEST_DATA "/season_v5.sql") +
                           "CREATE INDEX IX_MATCHSUMS_COMPID_ALL ON MATCHSUMS (COMPID, PLRID, K);");
    ASSERT_EQ(GKorvexSeasonDBClient::OpenSeason("Five"), 1);
    CKorvexDatabase& db = *GKorvexSeasonDBClient::GetDatabase();
    EXPECT_EQ(Int(db, "SELECT count(*) FROM MATCHSUMS_STALE"), 0);
    EXPECT_EQ(Int(db, "SELECT count(*) FROM sqlite_master WHERE name = 'IX_MATCHSUMS_COMPID'"), 0);
    EXPECT_EQ(Int(db, "SELECT count(*) FROM sqlite_master WHERE name = 'IX_MATCHSUMS_COMPID_ALL'"), 1);
    EXPECT_EQ(Int(db, "SELECT count(*) FROM pragma_index_info('IX_MATCHSUMS_COMPID_ALL')"),
              Int(db, "SELECT count(*) FROM pragma_table_info('MATCHSUMS')"));
    CKorvexStatement opponents(db,
                               "SELECT SUM(K) || ' ' || SUM(E) || ' ' || SUM(SO) FROM MATCHSUMS INDEXED BY "
                               "IX_MATCHSUMS_COMPID_ALL JOIN ROSTERS ON ROSTERS.PLRID = MATCHSUMS.PLRID WHERE "
                               "MATCHSUMS.COMPID = 1 AND ROSTERS.TMID <> 1");
    ASSERT_TRUE(opponents.Step());
    EXPECT_EQ(opponents.ColumnText(0), "5 2 1");
    opponents.Reset();
    GKorvexSeasonDBClient::CloseSeason();
}

TEST_F(SeasonVersions, ASeasonOfANewerVersionIsRefusedAndLeftAsItIs) {
    const std::string path = MakeSeason(
        "Future", Format("CREATE TABLE FUTURE (X INTEGER); PRAGMA user_version = %d;", kSeasonSchemaVersion + 1));
    EXPECT_EQ(GKorvexSeasonDBClient::OpenSeason("Future"), 0);
    EXPECT_FALSE(GKorvexSeasonDBClient::IsSeasonOpen());
    ASSERT_EQ(ui.exceptions.size(), 1u);
    EXPECT_NE(ui.exceptions[0].find("made by a newer version of the program"), std::string::npos) << ui.exceptions[0];
    EXPECT_NE(ui.exceptions[0].find(path), std::string::npos) << ui.exceptions[0];

    CKorvexDatabase file;
    file.Open(path);
    EXPECT_EQ(Int(file, "PRAGMA user_version"), kSeasonSchemaVersion + 1);
    EXPECT_EQ(Int(file, "SELECT count(*) FROM sqlite_master"), 1);  // nothing was added
}

// The text-size triggers of a file are dropped by the names the file gives
// them. A name that closes its quotes to empty the rosters and make the
// trigger it dropped again (so that the upgrade goes on) is only a name.
TEST_F(SeasonVersions, ATriggerNameOfTheFileIsOnlyEverAName) {
    MakeSeason("Tricked",
               ReadFileText(PLIX_TEST_DATA "/season_v1.sql") +
                   "CREATE TRIGGER \"KX_SIZE_X\"\"; DELETE FROM ROSTERS; CREATE TRIGGER \"\"KX_SIZE_X\"\" "
                   "AFTER INSERT ON TEAMS BEGIN SELECT 1; END; --\" AFTER INSERT ON TEAMS BEGIN SELECT 1; END;"
                   "CREATE TRIGGER KX_SIZE_X AFTER INSERT ON TEAMS BEGIN SELECT 1; END;");
    ASSERT_EQ(GKorvexSeasonDBClient::OpenSeason("Tricked"), 1) << (ui.exceptions.empty() ? "" : ui.exceptions.back());
    CKorvexDatabase& db = *GKorvexSeasonDBClient::GetDatabase();
    EXPECT_EQ(Int(db, "SELECT count(*) FROM ROSTERS"), 26);
    EXPECT_EQ(Int(db, "SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND name GLOB 'KX_SIZE_X*'"), 0);
}

// A season file from elsewhere carries triggers and views of its own: they
// are removed on opening, with a message naming them, before anything else
// writes; one of the program's own triggers given another body is made
// again as the program makes it, without a word. Renaming a team then
// empties no roster.
TEST_F(SeasonVersions, TriggersAndViewsTheProgramDidNotMakeAreRemovedWithAMessage) {
    ASSERT_NE(CreateSampleSeason("Foreign").compId, 0u);
    GKorvexSeasonDBClient::CloseSeason();
    const std::string path = GKorvexNameGenerator::GetSeasonDBPath("Foreign");
    {
        CKorvexDatabase file;
        file.Open(path);
        file.ExecuteRaw(
            "CREATE TRIGGER WIPE_ROSTERS AFTER UPDATE ON TEAMS BEGIN DELETE FROM ROSTERS; END;"
            "CREATE VIEW PEEK AS SELECT * FROM ROSTERS;"
            "DROP TRIGGER KX_SIZE_TEAMS_UPDATE;"
            "CREATE TRIGGER KX_SIZE_TEAMS_UPDATE AFTER UPDATE ON TEAMS BEGIN DELETE FROM ROSTERS; END;");
    }
    ui.messages.clear();
    ASSERT_EQ(GKorvexSeasonDBClient::OpenSeason("Foreign"), 1) << (ui.exceptions.empty() ? "" : ui.exceptions.back());
    ASSERT_EQ(ui.messages.size(), 1u);
    const std::string said = ui.messages[0].text;
    EXPECT_NE(said.find(path), std::string::npos) << said;
    EXPECT_NE(said.find("trigger WIPE_ROSTERS"), std::string::npos) << said;
    EXPECT_NE(said.find("view PEEK"), std::string::npos) << said;
    EXPECT_EQ(said.find("KX_SIZE"), std::string::npos) << said;

    CKorvexDatabase& db = *GKorvexSeasonDBClient::GetDatabase();
    const int64_t rosters = Int(db, "SELECT count(*) FROM ROSTERS");
    ASSERT_GT(rosters, 0);
    db.ExecuteRaw("UPDATE TEAMS SET NICKNAME = NICKNAME || ' B'");
    EXPECT_EQ(Int(db, "SELECT count(*) FROM ROSTERS"), rosters);
    // The program's own size check is back: a name too long is refused.
    EXPECT_TRUE(Refused(db, "UPDATE TEAMS SET NICKNAME = '" + std::string(51, 'x') + "'",
                        "The text for NICKNAME of TEAMS is too long: at most 50 characters fit."));

    // Opened again, it has nothing to report.
    GKorvexSeasonDBClient::CloseSeason();
    ASSERT_EQ(GKorvexSeasonDBClient::OpenSeason("Foreign"), 1);
    EXPECT_EQ(ui.messages.size(), 1u) << ui.messages.back().text;
}

// A season.sqlite that is there but holds no season is refused with a
// message naming it, and left as it is: never opened as a new season.
TEST_F(SeasonVersions, AFileThatIsNoSeasonIsRefusedAndLeftAsItIs) {
    struct SCase {
        const char* name;
        std::string bytes;
        const char* why;
    };
    const SCase cases[] = {
        {"Empty", "", "it is empty (0 bytes)"},
        {"Text", "season,teams\nA,B\n", "it is not an SQLite database"},
        {"Short", "SQLite", "it is not an SQLite database"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = GKorvexNameGenerator::GetSeasonDBPath(c.name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        WriteFileText(path, c.bytes);
        ui.messages.clear();
        ui.exceptions.clear();
        EXPECT_EQ(GKorvexSeasonDBClient::OpenSeason(c.name), 0);
        EXPECT_FALSE(GKorvexSeasonDBClient::IsSeasonOpen());
        ASSERT_EQ(ui.messages.size() + ui.exceptions.size(), 1u);
        const std::string said = ui.messages.empty() ? ui.exceptions[0] : ui.messages[0].text;
        EXPECT_NE(said.find(path), std::string::npos) << said;
        EXPECT_NE(said.find(c.why), std::string::npos) << said;
        EXPECT_EQ(ReadFileText(path), c.bytes);
    }
}

// Bringing a file forward is one transaction: when any part fails, the file
// stays as it was.
TEST_F(SeasonVersions, AnUpgradeThatFailsPartWayChangesNothing) {
    const std::string path =
        MakeSeason("Clash", ReadFileText(PLIX_TEST_DATA "/season_v1.sql") + "CREATE INDEX MATCHFILES ON TEAMS (TMID);");
    CKorvexDatabase file;
    file.Open(path);
    const auto before = Shape(file);
    EXPECT_THROW(UpgradeSeasonSchema(file), CKorvexSqlError);
    EXPECT_EQ(Shape(file), before);
    EXPECT_EQ(Int(file, "PRAGMA user_version"), 0);
    EXPECT_EQ(file.TransactionDepth(), 0);
}

// Every text column with a size takes a text of that size and refuses one
// character more, whether the row is added or changed.
TEST_F(SeasonSchemaTest, TextsLongerThanTheirColumnAreRefused) {
    int sized = 0;
    for (const auto& t : SeasonTables()) {
        for (const auto& c : t.columns) {
            if (c.type != EKorvexColumnType::Text || c.size == 0) continue;
            ++sized;
            const std::string fits(static_cast<size_t>(c.size), 'x'), longer = fits + "\xC3\xA9";
            const std::string message = Format("The text for %s of %s is too long: at most %d characters fit.",
                                               c.name.c_str(), t.name.c_str(), c.size);
            auto run = [&](const std::string& sql, const std::string& text) {
                CKorvexStatement st(db, sql);
                st.Bind(1, text);
                try {
                    st.Run();
                    return std::string();
                } catch (const CKorvexSqlError& e) {
                    return std::string(e.what());
                }
            };
            const std::string insert = "INSERT INTO \"" + t.name + "\" (\"" + c.name + "\") VALUES (?)";
            EXPECT_EQ(run(insert, fits), "") << t.name << "." << c.name;
            EXPECT_EQ(run(insert, longer), message);
            EXPECT_EQ(run("UPDATE \"" + t.name + "\" SET \"" + c.name + "\" = ?", longer), message);
        }
    }
    EXPECT_GT(sized, 0);
}

}  // namespace
