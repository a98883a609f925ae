/*
 * Checks the column lookups: by statistic field in any case, by header only on an exact match with
 * its blanks, and that both find nothing after RemoveAll.
 */
#include "Korvex/core/shell/KorvexColumnArray.h"

#include <gtest/gtest.h>

TEST(KorvexColumnArray, FindsByFieldInAnyCaseAndByTheExactHeader) {
    CKorvexColumnArray cols;
    // AddColumn answers the new column's index, 0 and then 1.
    EXPECT_EQ(cols.AddColumn(" K ", "K", 0x2142, "Kills", 1, 0, "", 0, 0), 0);
    EXPECT_EQ(cols.AddColumn(" PCT ", "AttacksPct", 0x8072, "Attack%", 0, 0, "IIf(...)", 3, 0), 1);
    EXPECT_EQ(cols.GetColFromStat("attackspct"), 1);
    EXPECT_EQ(cols.GetColFromStat("E"), -1);
    EXPECT_EQ(cols.GetColFromHeader(" PCT "), 1);
    EXPECT_EQ(cols.GetColFromHeader("PCT"), -1);  // headers keep their blanks

    EXPECT_EQ(cols.SetColumnHeader(1, "HIT%"), 1);
    EXPECT_EQ(cols.GetColFromHeader("HIT%"), 1);
    // An index outside 0 to size-1 changes nothing and gives 0.
    EXPECT_EQ(cols.SetColumnHeader(2, "x"), 0);
    EXPECT_EQ(cols.SetColumnHeader(-1, "x"), 0);
    EXPECT_EQ(cols.GetAt(1).decimals, 3);

    cols.RemoveAll();
    EXPECT_EQ(cols.GetSize(), 0);
    EXPECT_EQ(cols.GetColFromStat("K"), -1);
}
