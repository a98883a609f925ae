#include "Volleyball/stats/PlixDBPeriodTotRec.h"

#include "Volleyball/stats/testkit/PlixSeasonFixture.h"

using PeriodTotals = PlixSeasonFixture;

TEST(PeriodTotalsKeys, FilterRequiredDataAndChangeCode) {
    CPlixDBPeriodTotRec rec(5, 7, 2);
    EXPECT_EQ(rec.GetFilterString(), "[COMPID]=5 AND [PERIODNUM]=2 AND [TMID]=7");  // game before team
    EXPECT_EQ(rec.GetTableName(), "PERIODTOTALS");
    EXPECT_EQ(rec.GetChangeMessage(), 2048u);
    rec.PERIODNUM = 0;
    EXPECT_TRUE(rec.HasRequiredData());
    rec.TMID = 0;
    EXPECT_FALSE(rec.HasRequiredData());
    rec.TEAM_KILLS = 4;
    rec.Reset();
    EXPECT_EQ(rec.COMPID, 0u);
    EXPECT_EQ(rec.TEAM_KILLS, 0);
}

TEST_F(PeriodTotals, AddReadChangeAndSave) {
    CPlixDBPeriodTotRec rec(ids.compId, ids.homeTeam, 2);
    rec.TEAM_KILLS = 14;
    rec.TEAM_ERRORS = 5;
    rec.TEAM_ATTEMPTS = 20;
    ASSERT_EQ(rec.AddRecord(), 1);

    CPlixDBPeriodTotRec again(ids.compId, ids.homeTeam, 2);
    ASSERT_EQ(again.GetRecord(), 1);
    EXPECT_EQ(again.TEAM_KILLS, 14);
    EXPECT_EQ(again.TEAM_ERRORS, 5);
    EXPECT_EQ(again.TEAM_ATTEMPTS, 20);
    again.TEAM_ERRORS = -3;  // a decrement below zero is still a value the column holds
    ASSERT_EQ(again.SetRecord(), 1);
    EXPECT_EQ(Scalar("SELECT TEAM_ERRORS FROM PERIODTOTALS WHERE PERIODNUM = 2"), -3);

    // Other keys, other rows.
    EXPECT_EQ(CPlixDBPeriodTotRec(ids.compId, ids.visitorTeam, 2).HasRecord(), 0);
    EXPECT_EQ(CPlixDBPeriodTotRec(ids.compId, ids.homeTeam, 1).HasRecord(), 0);
}

TEST_F(PeriodTotals, AMissingRowReadsAsZeroTotalsAndCannotBeSaved) {
    CPlixDBPeriodTotRec rec(ids.compId, ids.homeTeam, 3);
    rec.TEAM_KILLS = 9;
    rec.TEAM_ERRORS = 8;
    rec.TEAM_ATTEMPTS = 7;
    EXPECT_EQ(rec.GetRecord(), 0);
    EXPECT_EQ(rec.COMPID, ids.compId);
    EXPECT_EQ(rec.TMID, ids.homeTeam);
    EXPECT_EQ(rec.PERIODNUM, 3);
    EXPECT_EQ(rec.TEAM_KILLS, 0);
    EXPECT_EQ(rec.TEAM_ERRORS, 0);
    EXPECT_EQ(rec.TEAM_ATTEMPTS, 0);
    // Neither read nor added: saving would match nothing and lose the totals
    // silently, so it is refused.
    rec.TEAM_KILLS = 9;
    EXPECT_EQ(rec.SetRecord(), 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM PERIODTOTALS"), 0);
    EXPECT_TRUE(ui.exceptions.empty());
}

TEST_F(PeriodTotals, TotalsThatDoNotFitTheColumnAreRefusedNotWrapped) {
    CPlixDBPeriodTotRec edge(ids.compId, ids.homeTeam, 1);
    edge.TEAM_KILLS = CPlixDBPeriodTotRec::kMaxTotal;
    edge.TEAM_ERRORS = CPlixDBPeriodTotRec::kMinTotal;
    ASSERT_EQ(edge.AddRecord(), 1);
    EXPECT_EQ(Scalar("SELECT TEAM_KILLS FROM PERIODTOTALS"), 32767);
    EXPECT_EQ(Scalar("SELECT TEAM_ERRORS FROM PERIODTOTALS"), -32768);

    edge.TEAM_KILLS = 32768;  // would read back as -32768 if cut to two bytes
    EXPECT_EQ(edge.SetRecord(), 0);
    ASSERT_EQ(ui.exceptions.size(), 1u);
    EXPECT_NE(ui.exceptions[0].find("kills in game 1 (32768)"), std::string::npos) << ui.exceptions[0];
    EXPECT_EQ(Scalar("SELECT TEAM_KILLS FROM PERIODTOTALS"), 32767);

    CPlixDBPeriodTotRec low(ids.compId, ids.visitorTeam, 1);
    low.TEAM_ATTEMPTS = -40000;
    EXPECT_EQ(low.AddRecord(), 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM PERIODTOTALS"), 1);

    // A total some other program stored out of range reads back as it is
    // (not wrapped into range) and is not saved back.
    db->ExecuteRaw("UPDATE PERIODTOTALS SET TEAM_KILLS = 3000000000");
    CPlixDBPeriodTotRec stored(ids.compId, ids.homeTeam, 1);
    ASSERT_EQ(stored.GetRecord(), 1);
    EXPECT_EQ(stored.TEAM_KILLS, 3000000000LL);
    EXPECT_EQ(stored.SetRecord(), 0);
    ASSERT_EQ(ui.exceptions.size(), 3u);
    EXPECT_NE(ui.exceptions[2].find("(3000000000)"), std::string::npos) << ui.exceptions[2];
}
