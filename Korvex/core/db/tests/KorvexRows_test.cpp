#include "Korvex/core/db/KorvexRows.h"

#include <gtest/gtest.h>

#include <string>

#include "Korvex/core/db/KorvexDatabase.h"

namespace korvex_rows_test {

// A long list of rows of mixed kinds, each cell known from its row number
// alone: 3,000 rows of an integer, a text longer than a short string, a
// real and a NULL every seventh row. The rows must come back cell for cell
// wherever they are looked at, first to last, last to first, by criterion,
// and after being read again into the same holder.
// A name finds its column however often it is asked for, a name given
// later included, and each query's rows answer with their own columns.
TEST(KorvexRowsTest, NamesFindTheColumnsOfTheRowsHeldNow) {
    CKorvexDatabase db;
    db.Open(":memory:", false, false);
    CKorvexRows rows;
    {
        CKorvexStatement st(db, "SELECT 1 AS A, 2 AS B");
        rows.Load(st);
    }
    for (int ask = 0; ask < 2; ++ask) {
        EXPECT_EQ(rows.FindColumn("B"), 1);
        EXPECT_EQ(rows.FindColumn(" b "), 1);
        EXPECT_EQ(rows.FindColumn("sumB"), -1);
    }
    rows.AddName("sumB", 1);
    EXPECT_EQ(rows.FindColumn("sumB"), 1);
    EXPECT_EQ(rows.Value(rows.FindColumn("sumB")).AsInt64(), 2);
    {
        CKorvexStatement st(db, "SELECT 3 AS B, 4 AS C, 5 AS A");
        rows.Load(st);
    }
    EXPECT_EQ(rows.FindColumn("B"), 0);
    EXPECT_EQ(rows.FindColumn("A"), 2);
    EXPECT_EQ(rows.FindColumn("sumB"), -1);
    EXPECT_EQ(rows.Value(rows.FindColumn("A")).AsInt64(), 5);
}

TEST(KorvexRowsTest, ALongListKeepsEveryCellWhereverItIsLookedAt) {
    CKorvexDatabase db;
    db.Open(":memory:", false, false);
    const std::string sql =
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 2999) "
        "SELECT i AS ID, 'player number ' || i || ' of the list' AS NAME, i / 4.0 AS AVG, "
        "CASE WHEN i % 7 = 0 THEN NULL ELSE i * 3 END AS K FROM n ORDER BY i";
    auto name = [](size_t i) { return "player number " + std::to_string(i) + " of the list"; };
    auto check = [&](const CKorvexRows& rows, size_t i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows.ValueAt(i, 0).AsInt64(), static_cast<int64_t>(i));
        EXPECT_EQ(rows.ValueAt(i, 1).AsString(), name(i));
        EXPECT_DOUBLE_EQ(rows.ValueAt(i, 2).AsDouble(), static_cast<double>(i) / 4.0);
        if (i % 7 == 0)
            EXPECT_TRUE(rows.ValueAt(i, 3).IsNull());
        else
            EXPECT_EQ(rows.ValueAt(i, 3).AsInt64(), static_cast<int64_t>(i * 3));
    };

    CKorvexRows rows;
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        CKorvexStatement st(db, sql);
        rows.Load(st);
        ASSERT_EQ(rows.RowCount(), 3000u);
        ASSERT_EQ(rows.ColumnCount(), 4);
        size_t i = 0;
        for (int on = rows.MoveFirst(); on; on = rows.MoveNext(), ++i) {
            EXPECT_EQ(rows.Value(rows.FindColumn("id")).AsInt64(), static_cast<int64_t>(i));
            if (i % 500 == 0) check(rows, i);
        }
        EXPECT_EQ(i, 3000u);
        for (size_t r = 3000; r-- > 0;)
            if (r % 97 == 0 || r > 2990) check(rows, r);
        EXPECT_TRUE(rows.ValueAt(3000, 0).IsNull()) << "past the last row";
        EXPECT_TRUE(rows.ValueAt(5, 4).IsNull()) << "past the last column";

        ASSERT_EQ(rows.FindFirst("[ID] = 2345"), 1);
        EXPECT_EQ(rows.Position(), 2345u);
        EXPECT_EQ(rows.Value(1).AsString(), name(2345));
    }

    // Rows added and changed after a load sit beside the loaded ones.
    rows.AppendRow({CKorvexVariant(int64_t{3000}), CKorvexVariant(std::string("added"))});
    rows.SetRow(1234, {CKorvexVariant(int64_t{-1}), CKorvexVariant(std::string("changed"))});
    ASSERT_EQ(rows.RowCount(), 3001u);
    EXPECT_EQ(rows.ValueAt(3000, 1).AsString(), "added");
    EXPECT_TRUE(rows.ValueAt(3000, 2).IsNull());
    EXPECT_EQ(rows.ValueAt(1234, 0).AsInt64(), -1);
    EXPECT_TRUE(rows.ValueAt(1234, 3).IsNull());
    check(rows, 1233);
    check(rows, 1235);
}

}  // namespace korvex_rows_test
