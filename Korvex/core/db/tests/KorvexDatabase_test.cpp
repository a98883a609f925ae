#include "Korvex/core/db/KorvexDatabase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Korvex/core/db/SeasonSchema.h"
#include "Platform/TempFolder.h"

TEST(KorvexDatabase, OpensInWalModeWithFullSync) {
    TempFolder dir;
    CKorvexDatabase db;
    db.Open(dir.File("s.sqlite"));
    CKorvexStatement jm(db, "PRAGMA journal_mode");
    ASSERT_TRUE(jm.Step());
    EXPECT_EQ(jm.ColumnText(0), "wal");
    CKorvexStatement sync(db, "PRAGMA synchronous");
    ASSERT_TRUE(sync.Step());
    EXPECT_EQ(sync.ColumnInt(0), 2);  // FULL
}

TEST(KorvexDatabase, TransactionRollsBackUnlessCommitted) {
    TempFolder dir;
    CKorvexDatabase db;
    db.Open(dir.File("s.sqlite"));
    db.ExecuteRaw("CREATE TABLE T (A INTEGER)");
    {
        CKorvexTransaction tx(db);
        db.ExecuteRaw("INSERT INTO T VALUES (1)");
    }
    {
        CKorvexTransaction outer(db);
        db.ExecuteRaw("INSERT INTO T VALUES (2)");
        {
            CKorvexTransaction inner(db);
            db.ExecuteRaw("INSERT INTO T VALUES (3)");
        }  // inner rolled back, outer goes on
        outer.Commit();
    }
    CKorvexStatement st(db, "SELECT group_concat(A) FROM T");
    ASSERT_TRUE(st.Step());
    EXPECT_EQ(st.ColumnText(0), "2");
    EXPECT_EQ(db.TransactionDepth(), 0);
}

TEST(KorvexDatabase, ErrorsCarryTheSql) {
    TempFolder dir;
    CKorvexDatabase db;
    db.Open(dir.File("s.sqlite"));
    try {
        db.ExecuteRaw("SELEC 1");
        FAIL() << "no error";
    } catch (const CKorvexSqlError& e) {
        EXPECT_EQ(e.Sql(), "SELEC 1");
        EXPECT_NE(e.Describe().find("SELEC 1"), std::string::npos);
    }
}

TEST(KorvexDatabase, ValuesAreBoundNotPasted) {
    TempFolder dir;
    CKorvexDatabase db;
    db.Open(dir.File("s.sqlite"));
    UpgradeSeasonSchema(db);
    CKorvexStatement ins(db, "INSERT INTO ROSTERS (TMID, NUMBER, LASTNAME) VALUES (?, ?, ?)");
    ins.Bind(1, 1).Bind(2, "TM").Bind(3, "O'Brien'); DROP TABLE ROSTERS; --");
    ins.Run();
    CKorvexStatement sel(db, "SELECT LASTNAME FROM ROSTERS WHERE NUMBER = 'tm'");  // text compares without case
    ASSERT_TRUE(sel.Step());
    EXPECT_EQ(sel.ColumnText(0), "O'Brien'); DROP TABLE ROSTERS; --");
}

TEST(KorvexDatabase, AttachesOtherFilesUnderOneAliasEach) {
    TempFolder dir;
    {
        CKorvexDatabase other;
        other.Open(dir.File("other.sqlite"));
        other.ExecuteRaw("CREATE TABLE X (V INTEGER); INSERT INTO X VALUES (42);");
    }
    CKorvexDatabase db;
    db.Open(dir.File("s.sqlite"));
    EXPECT_EQ(db.AttachAlias(dir.File("s.sqlite")), "main");
    std::string alias = db.AttachAlias(dir.File("other.sqlite"));
    EXPECT_EQ(db.AttachAlias(dir.File("./other.sqlite")), alias);
    CKorvexStatement st(db, "SELECT V FROM " + alias + ".X");
    ASSERT_TRUE(st.Step());
    EXPECT_EQ(st.ColumnInt(0), 42);
    // A path that names no file is refused rather than created empty.
    EXPECT_THROW(db.AttachAlias(dir.File("missing.sqlite")), CKorvexSqlError);
    EXPECT_FALSE(std::filesystem::exists(dir.File("missing.sqlite")));
}

TEST(KorvexDatabase, AReadOnlyScopeLetsStatementsReadAndNothingElse) {
    TempFolder dir;
    CKorvexDatabase db;
    db.Open(dir.File("s.sqlite"));
    db.ExecuteRaw("CREATE TABLE T (A INTEGER); INSERT INTO T VALUES (1); CREATE VIEW V AS SELECT A FROM T");
    {
        CKorvexReadOnlyScope readsOnly(db);
        CKorvexStatement read(db, "SELECT MAX(A) FROM V JOIN T USING (A)");
        ASSERT_TRUE(read.Step());
        EXPECT_EQ(read.ColumnInt(0), 1);
        for (const char* sql : {"DELETE FROM T", "INSERT INTO T VALUES (2)", "UPDATE T SET A = 3", "DROP TABLE T",
                                "PRAGMA journal_mode = DELETE", "ATTACH DATABASE ':memory:' AS X"})
            EXPECT_THROW(CKorvexStatement(db, sql), CKorvexSqlError) << sql;
        { CKorvexReadOnlyScope inner(db); }
        EXPECT_THROW(CKorvexStatement(db, "DELETE FROM T"), CKorvexSqlError) << "an inner scope's end";
    }
    // Gone with its scope.
    db.ExecuteRaw("INSERT INTO T VALUES (2)");
    CKorvexStatement count(db, "SELECT COUNT(*) FROM T");
    ASSERT_TRUE(count.Step());
    EXPECT_EQ(count.ColumnInt(0), 2);
}

// Kept statements for SQL built from outside names: read-only whenever they
// are asked for, prepared once, reset each time they are handed out.
TEST(KorvexDatabase, CachedReadsAreKeptAndCanOnlyRead) {
    TempFolder dir;
    CKorvexDatabase db;
    db.Open(dir.File("s.sqlite"));
    db.ExecuteRaw("CREATE TABLE T (A INTEGER); INSERT INTO T VALUES (1); INSERT INTO T VALUES (2)");
    CKorvexCachedStatement first = db.CachedRead("SELECT A FROM T ORDER BY A");
    ASSERT_TRUE(first->Step());  // left half read
    CKorvexCachedStatement again = db.CachedRead("SELECT A FROM T ORDER BY A");
    EXPECT_EQ(&*again, &*first);
    ASSERT_TRUE(again->Step());
    EXPECT_EQ(again->ColumnInt(0), 1) << "handed out reset";
    for (const char* sql : {"DELETE FROM T", "UPDATE T SET A = 3", "PRAGMA journal_mode = DELETE"})
        EXPECT_THROW(static_cast<void>(db.CachedRead(sql)), CKorvexSqlError) << sql;
    // A write transaction is not kept from starting by a kept read left open.
    ASSERT_TRUE(again->Step());
    CKorvexTransaction tx(db);
    db.ExecuteRaw("INSERT INTO T VALUES (3)");
    tx.Commit();
    CKorvexStatement count(db, "SELECT COUNT(*) FROM T");
    ASSERT_TRUE(count.Step());
    EXPECT_EQ(count.ColumnInt(0), 3);
}

// A caller may hold a kept query while it asks for many others (a game
// file's match query while it reads each team's): however far past its
// limit the cache goes, a held statement stays usable, even one that has run
// to its end, while those nobody holds are dropped.
TEST(KorvexDatabase, HeldCachedStatementsSurviveTheCacheLimit) {
    TempFolder dir;
    CKorvexDatabase db;
    db.Open(dir.File("s.sqlite"));
    db.ExecuteRaw("CREATE TABLE T (A INTEGER); INSERT INTO T VALUES (1); INSERT INTO T VALUES (2)");
    const struct {
        CKorvexCachedStatement (CKorvexDatabase::*cached)(const std::string&);
        const char* others;
    } kCaches[] = {{&CKorvexDatabase::CachedJet, "SELECT A + "}, {&CKorvexDatabase::CachedRead, "SELECT A - "}};
    for (const auto& cache : kCaches) {
        SCOPED_TRACE(cache.others);
        CKorvexCachedStatement held = (db.*cache.cached)("SELECT A FROM T ORDER BY A");
        while (held->Step()) {
        }
        for (int i = 0; i < 300; ++i) {
            CKorvexCachedStatement other = (db.*cache.cached)(cache.others + std::to_string(i) + " FROM T");
            ASSERT_TRUE(other->Step());
        }
        held->Reset();
        ASSERT_TRUE(held->Step());
        EXPECT_EQ(held->ColumnInt(0), 1);
        held->Reset();
        int kept = 0;
        for (sqlite3_stmt* st = sqlite3_next_stmt(db.Handle(), nullptr); st; st = sqlite3_next_stmt(db.Handle(), st))
            kept += std::string_view(sqlite3_sql(st)).starts_with(cache.others);
        EXPECT_LE(kept, 256);
    }
}

namespace sort_memory_test {

// SQLite's heap now and the most it held since the last call.
int64_t HeapPeakSinceLast(int64_t* now) {
    sqlite3_int64 current = 0, peak = 0;
    sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &current, &peak, 1);
    if (now) *now = current;
    return peak;
}

}  // namespace sort_memory_test

// A sort larger than a small page cache keeps no more than that cache in
// memory (the rest goes to a temporary file) and still gives every row in
// order; with the usual cache the same sort stays in memory.
TEST(KorvexDatabase, ASortWithinASmallPageCacheHoldsNoMoreThanTheCache) {
    using sort_memory_test::HeapPeakSinceLast;
    TempFolder dir;
    CKorvexDatabase db;
    db.Open(dir.File("s.sqlite"));
    // 3 MB of rows in an order no index gives: the key is the row number's
    // digits reversed.
    static constexpr int kRows = 12000;
    db.ExecuteRaw(
        "CREATE TABLE T (K TEXT, PAD TEXT);"
        "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < " +
        std::to_string(kRows) +
        ") INSERT INTO T SELECT reverse_digits, printf('%0250d', I) FROM "
        "(SELECT I, (I % 10) * 10000 + (I / 10 % 10) * 1000 + (I / 100 % 10) * 100 + (I / 1000 % 10) * 10 + "
        "(I / 10000) AS reverse_digits FROM N)");
    const auto sortedPeak = [&db] {
        int64_t before = 0;
        HeapPeakSinceLast(&before);
        CKorvexStatement st(db, "SELECT K, PAD FROM T ORDER BY K");
        int rows = 0;
        std::string last;
        bool ordered = true;
        while (st.Step()) {
            std::string key = st.ColumnText(0);
            ordered = ordered && (rows == 0 || last <= key);
            last = std::move(key);
            ++rows;
        }
        EXPECT_EQ(rows, kRows);
        EXPECT_TRUE(ordered);
        return HeapPeakSinceLast(nullptr) - before;
    };
    int64_t small = 0;
    {
        CKorvexPageCacheScope pages(db, 256);
        small = sortedPeak();
    }
    const int64_t usual = sortedPeak();
    // SQLite's own floor let it hold 1 MB here.
    EXPECT_LT(small, 640 * 1024) << "the sort held " << small << " bytes within a 256 kB cache";
    EXPECT_GT(usual, 2 * small) << "the usual cache's sort held " << usual << " bytes";
}
