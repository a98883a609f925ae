/*
 * Tests CSeasonReader against a SQLite file that the fixture's own connection writes in WAL mode.
 * Each test opens a reader on that file and lists its tables. It then reads rows through a
 * callback, either whole or filtered on one column, and sometimes inside a snapshot opened by
 * BeginSnapshot and closed by EndSnapshot. The cases cover names that need quoting, refusing
 * missing or non-database files, snapshot isolation while the writer commits, a timed give-up on
 * an exclusive lock, and Interrupt stopping one read without spoiling the next.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "Common/Lib/SeasonReader.h"
#include "Platform/TempFolder.h"
#include "Platform/testkit/Slowness.h"

namespace {

void Exec(sqlite3* db, const char* sql) {
    // A fatal assertion here returns only from this helper; the SQL text is streamed into the
    // message so the statement that failed is named.
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
}

class SeasonReaderTest : public ::testing::Test {
protected:
    // WAL mode lets the writer commit while a reader holds a snapshot, which the snapshot test
    // relies on. The schema has four parts: a table whose name holds quotes, a semicolon and SQL
    // text; a view that must not be listed; and three rows in T, two with COMPID 1, so a filter on
    // COMPID = 1 yields 2.
    void SetUp() override {
        ASSERT_EQ(sqlite3_open(path.c_str(), &writer), SQLITE_OK);
        Exec(writer, "PRAGMA journal_mode=WAL");
        Exec(writer,
             "CREATE TABLE \"odd \"\"name\"\"; DROP TABLE T\" (COMPID INTEGER, \"my col\" TEXT);"
             "CREATE TABLE T (COMPID INTEGER, D DATETIME, R REAL, N TEXT);"
             "CREATE VIEW V AS SELECT * FROM T;"
             "INSERT INTO T VALUES (1, '2009-07-03 19:00:00', 2.5, NULL), (2, NULL, NULL, 'x'), (1, NULL, NULL, 'y');"
             "INSERT INTO \"odd \"\"name\"\"; DROP TABLE T\" VALUES (1, 'a b');");
    }
    void TearDown() override { sqlite3_close(writer); }

    // Declared before path because members are initialized in declaration order and path is built
    // from dir.
    TempFolder dir;
    std::string path = dir.File("season.sqlite");
    // The writing connection, closed in TearDown after every test.
    sqlite3* writer = nullptr;
};

TEST_F(SeasonReaderTest, ReadsTablesAndFilteredRowsWithNamesQuoted) {
    CSeasonReader reader;
    std::string error;
    ASSERT_TRUE(reader.Open(path, &error)) << error;
    std::vector<SSeasonTable> tables;
    ASSERT_TRUE(reader.ReadTables(tables, &error)) << error;
    ASSERT_EQ(tables.size(), 2u);  // no view, no sqlite_ table
    EXPECT_EQ(tables[0].name, "T");
    EXPECT_EQ(tables[1].name, "odd \"name\"; DROP TABLE T");
    EXPECT_EQ(tables[0].columns[1].declaredType, "DATETIME");

    ASSERT_TRUE(reader.BeginSnapshot(&error));
    std::vector<std::vector<SSeasonValue>> rows;
    // COMPID with {1} keeps the two rows whose COMPID is 1; the later read with an empty column
    // name and no values takes every row.
    ASSERT_TRUE(reader.ReadRows(
        tables[0], "COMPID", {1}, [&](const auto& r) { rows.push_back(r); }, &error));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][1].text, "2009-07-03 19:00:00");
    EXPECT_EQ(rows[0][2].type, SQLITE_FLOAT);
    EXPECT_EQ(rows[0][2].real, 2.5);
    EXPECT_EQ(rows[0][2].text, "2.5");  // as SQLite writes it
    EXPECT_EQ(rows[0][3].type, SQLITE_NULL);
    rows.clear();
    ASSERT_TRUE(reader.ReadRows(
        tables[1], "", {}, [&](const auto& r) { rows.push_back(r); }, &error))
        << error;
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][1].text, "a b");
    reader.EndSnapshot();

    // The odd name was read as a name: T is still there.
    ASSERT_TRUE(reader.ReadTables(tables, &error));
    EXPECT_EQ(tables.size(), 2u);
}

TEST_F(SeasonReaderTest, NeverCreatesAFileAndRefusesWhatIsNotADatabase) {
    CSeasonReader reader;
    std::string error;
    const std::string missing = dir.File("missing.sqlite");
    // Opening a missing path must fail without leaving a file behind, unlike a plain sqlite3_open,
    // which creates one.
    EXPECT_FALSE(reader.Open(missing, &error));
    EXPECT_FALSE(std::filesystem::exists(missing));
    EXPECT_NE(error.find("cannot open"), std::string::npos);

    const std::string text = dir.File("notes.txt");
    {
        FILE* f = fopen(text.c_str(), "w");
        fputs("this is not a season file, just some text that is long enough to look like a header", f);
        fclose(f);
    }
    EXPECT_FALSE(reader.Open(text, &error));
    EXPECT_NE(error.find("cannot read"), std::string::npos);
    EXPECT_FALSE(reader.IsOpen());
    // No -wal file beside the text file shows the failed open wrote nothing next to it.
    EXPECT_FALSE(std::filesystem::exists(text + "-wal"));
}

TEST_F(SeasonReaderTest, SeesOneCommitPerSnapshotAndNeverBlocksTheWriter) {
    CSeasonReader reader;
    std::string error;
    ASSERT_TRUE(reader.Open(path, &error));
    std::vector<SSeasonTable> tables;
    ASSERT_TRUE(reader.ReadTables(tables, &error));
    ASSERT_TRUE(reader.BeginSnapshot(&error));
    // before counts the three rows of T; during must match it although the writer commits a
    // fourth, and after, read once the snapshot ends, must be one more.
    size_t before = 0, during = 0;
    ASSERT_TRUE(reader.ReadRows(
        tables[0], "", {}, [&](const auto&) { ++before; }, &error));
    // The writer commits while the snapshot is open, without waiting.
    auto start = std::chrono::steady_clock::now();
    Exec(writer, "INSERT INTO T VALUES (3, NULL, NULL, 'z')");
    // A writer that waited for the reader would be refused (it has no busy
    // timeout) or stall; the bound only catches the stall.
    EXPECT_LT(std::chrono::steady_clock::now() - start, TestBound(std::chrono::seconds(10)));
    ASSERT_TRUE(reader.ReadRows(
        tables[0], "", {}, [&](const auto&) { ++during; }, &error));
    EXPECT_EQ(during, before);
    reader.EndSnapshot();
    size_t after = 0;
    ASSERT_TRUE(reader.ReadRows(
        tables[0], "", {}, [&](const auto&) { ++after; }, &error));
    EXPECT_EQ(after, before + 1);

    // A schema change made by another connection, here a new table, must show as a different
    // value.
    const int64_t schema = reader.SchemaVersion();
    EXPECT_GT(schema, 0);
    Exec(writer, "CREATE TABLE LATER (A INTEGER)");
    EXPECT_NE(reader.SchemaVersion(), schema);
}

TEST_F(SeasonReaderTest, GivesUpOnAnExclusiveLockWithinTheBusyTimeout) {
    // In WAL mode with exclusive locking the writer keeps its lock after COMMIT, so the reader
    // cannot get in at all.
    Exec(writer, "PRAGMA locking_mode=EXCLUSIVE");
    Exec(writer, "BEGIN EXCLUSIVE");
    Exec(writer, "INSERT INTO T VALUES (4, NULL, NULL, NULL)");
    Exec(writer, "COMMIT");  // keeps the exclusive lock
    CSeasonReader reader;
    std::string error;
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(reader.Open(path, &error));
    auto took = std::chrono::steady_clock::now() - start;
    // The lower bound shows the reader waited out its busy timeout rather than failing at once.
    EXPECT_GE(took, std::chrono::milliseconds(200));
    EXPECT_LT(took, TestBound(std::chrono::seconds(10)));  // a wait that never ends
    EXPECT_NE(error.find("locked"), std::string::npos) << error;
}

TEST_F(SeasonReaderTest, AnInterruptEndsARead) {
    // 200000 rows from a recursive CTE make a read long enough that an interrupt after the tenth
    // row lands well before it ends.
    Exec(writer,
         "CREATE TABLE BIG (COMPID INTEGER);"
         "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c LIMIT 200000) "
         "INSERT INTO BIG SELECT x FROM c;");
    CSeasonReader reader;
    std::string error;
    ASSERT_TRUE(reader.Open(path, &error));
    std::vector<SSeasonTable> tables;
    // The test takes tables[0] to be BIG, ahead of T.
    ASSERT_TRUE(reader.ReadTables(tables, &error));
    size_t rows = 0;
    bool ok = reader.ReadRows(
        tables[0], "", {},
        [&](const auto&) {
            // Interrupt is called from inside the row callback, on the reading thread itself.
            if (++rows == 10) reader.Interrupt();
        },
        &error);
    EXPECT_FALSE(ok);
    EXPECT_LT(rows, 200000u);
    EXPECT_NE(error.find("interrupt"), std::string::npos) << error;
    // The same read again, whole: an interrupted read leaves nothing behind.
    rows = 0;
    EXPECT_TRUE(reader.ReadRows(
        tables[0], "", {}, [&](const auto&) { ++rows; }, &error));
    EXPECT_EQ(rows, 200000u);
}

}  // namespace
