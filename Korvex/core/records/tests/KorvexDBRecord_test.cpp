/*
 * Exercises the record layer against a SeasonFixture season: id lookups, roster sorting,
 * read-before-write on match records, autonumbered adds, game scores with the match result, and
 * statistic upkeep. Each test writes through the record classes or KorvexStatCells and then checks
 * either the records read back or the tables directly with Scalar. The fixture supplies two teams
 * of 13 rostered rows each and one match.
 */
#include "Korvex/core/records/KorvexDBRecord.h"

#include "Korvex/core/records/KorvexDBCompRec.h"
#include "Korvex/core/records/KorvexStatCells.h"
#include "Korvex/core/testkit/SeasonFixture.h"

using Records = SeasonFixture;

TEST_F(Records, IdsLookUpNamesNumbersAndTheTeamPlayer) {
    TTmID home(ids.homeTeam);
    EXPECT_EQ(home.GetName(), "Harbor City");
    EXPECT_EQ(home.GetAbbr(), "HCH");
    // Each team has a roster row standing for the team itself, with the last name TEAM.
    TPlrID teamPlayer = home.GetTeamPlayer();
    ASSERT_TRUE(teamPlayer.IsValid());
    EXPECT_TRUE(teamPlayer.IsTeamPlayer());
    EXPECT_EQ(teamPlayer.GetLastName(), "TEAM");
    TPlrID first = Player(ids.homeTeam);
    EXPECT_FALSE(first.IsTeamPlayer());
    EXPECT_EQ(first.GetTeam(), home);
    EXPECT_EQ(first.GetFullName(), "Maya Alvarez");
    EXPECT_EQ(first.GetTeamAbbrev(), "HCH");
    EXPECT_EQ(TCompID(ids.compId).GetHomeTeam(), home);
    // An unknown player gives an empty name instead of a failure, just as an unknown match gives 0
    // periods below.
    EXPECT_EQ(TPlrID(999999).GetLastName(), "");
    db->ExecuteRaw("UPDATE COMPETITIONS SET NUMPERIODS = 4 WHERE COMPID = " + std::to_string(ids.compId));
    EXPECT_EQ(TCompID(ids.compId).NumberOfPeriods(), 4);
    EXPECT_EQ(TCompID(999999).NumberOfPeriods(), 0);
}

TEST_F(Records, RosterOrderFollowsJerseyTextAndFlags) {
    auto players = CKorvexDBPlayerRec::GetArray(TTmID(ids.homeTeam), 1, {"NUMBER"}, 0);
    ASSERT_EQ(players.size(), 13u);
    // NUMBER is text, as the stored rosters expect: "1", "10", "11", ... "TM".
    EXPECT_EQ(players[0].NUMBER, "1");
    EXPECT_EQ(players[1].NUMBER, "10");
    EXPECT_EQ(players.back().NUMBER, "TM");
    // Changing the last argument from 0 to 1 drops one of the 13 rows.
    EXPECT_EQ(CKorvexDBPlayerRec::GetArray(TTmID(ids.homeTeam), 1, {"NUMBER"}, 1).size(), 12u);
    // A sort column that is not in the table never reaches SQL.
    EXPECT_TRUE(CKorvexDBPlayerRec::GetArray(TTmID(ids.homeTeam), 1, {"NUMBER; DROP TABLE ROSTERS"}, 0).empty());
    // The refused sort column is reported once as an error, and the table is untouched: both
    // teams' 13 rows remain.
    EXPECT_EQ(ui.exceptions.size(), 1u);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ROSTERS"), 26);
}

TEST_F(Records, SetRecordNeedsARecordThatWasReadOrAdded) {
    CKorvexDBCompRec bare(ids.compId);
    bare.ATTENDANCE = 500;
    EXPECT_EQ(bare.SetRecord(), 0);  // would otherwise overwrite the match with defaults
    // The stored home team is unchanged, so nothing was written.
    EXPECT_EQ(Scalar("SELECT H_TMID FROM COMPETITIONS WHERE COMPID = 1"), static_cast<int64_t>(ids.homeTeam));

    CKorvexDBCompRec rec(ids.compId);
    ASSERT_EQ(rec.GetRecord(), 1);
    rec.ATTENDANCE = 500;
    rec.CITY = "Harbor City";
    EXPECT_EQ(rec.SetRecord(), 1);
    CKorvexDBCompRec again(ids.compId);
    ASSERT_EQ(again.GetRecord(), 1);
    EXPECT_EQ(again.ATTENDANCE, 500);
    EXPECT_EQ(again.CITY, "Harbor City");
    // Fields not assigned keep the values that were read, such as H_TMID.
    EXPECT_EQ(again.H_TMID, ids.homeTeam);

    CKorvexDBCompRec missing(4242);
    EXPECT_EQ(missing.GetRecord(), 0);
    EXPECT_FALSE(missing.IsLoaded());
}

TEST_F(Records, AddAssignsTheAutonumberAndDeleteRemoves) {
    CKorvexDBTeamRec team;
    team.LOCATION = "Lakeside";
    team.HEADCOACH = "Pat O'Neil";
    ASSERT_EQ(team.AddRecord(), 1);
    // The new id comes after the fixture's teams, and the apostrophe in the coach's name reads
    // back unchanged.
    EXPECT_GT(team.GetAutoNumber(), ids.visitorTeam);
    EXPECT_EQ(TTmID(team.GetAutoNumber()).GetName(), "Lakeside");
    CKorvexDBTeamRec read(team.GetTMID());
    ASSERT_EQ(read.GetRecord(), 1);
    EXPECT_EQ(read.HEADCOACH, "Pat O'Neil");
    EXPECT_EQ(team.DeleteRecord(), 1);
    EXPECT_EQ(team.HasRecord(), 0);
}

TEST_F(Records, GameScoresGiveTheWinnerAndTheMatchResult) {
    struct Game {
        int home, visitor;
    } games[] = {{25, 20}, {18, 25}, {25, 23}, {25, 10}};
    int g = 1;
    for (auto s : games) {
        for (auto [team, score] : {std::pair{ids.homeTeam, s.home}, std::pair{ids.visitorTeam, s.visitor}}) {
            CKorvexDBPeriodRec p;
            p.COMPID = ids.compId;
            p.TMID = team;
            p.PERIODNUM = g;
            p.SCORE = score;
            ASSERT_EQ(p.AddRecord(), 1);
        }
        ++g;
    }
    CKorvexDBPeriodScoreRec second(ids.compId, 2);
    ASSERT_EQ(second.GetRecord(), 1);
    EXPECT_EQ(second.m_HomeScore, 18);
    EXPECT_EQ(second.GetWinTeam(), TTmID(ids.visitorTeam));
    // No game 5 was added, so its read finds nothing.
    EXPECT_EQ(CKorvexDBPeriodScoreRec(ids.compId, 5).GetRecord(), 0);

    CKorvexDBCompRec rec(ids.compId);
    ASSERT_EQ(rec.GetRecord(), 1);
    // Set only in memory, since GetScoreWinLoss works from the record in hand.
    rec.NUMPERIODS = 4;
    std::string score;
    EXPECT_EQ(rec.GetScoreWinLoss(ids.homeTeam, score), 'W');
    EXPECT_EQ(score, "3-1");
    EXPECT_EQ(rec.GetScoreWinLoss(ids.visitorTeam, score), 'L');
    EXPECT_EQ(score, "1-3");
    rec.FORFEIT = 1;  // the home team forfeited
    EXPECT_EQ(rec.GetScoreWinLoss(ids.homeTeam, score), 'L');
    EXPECT_EQ(rec.GetGameLocation(TTmID(ids.homeTeam)), "h");
    EXPECT_EQ(rec.GetGameLocation(TTmID(ids.visitorTeam)), "a");
    rec.LOCATION = "N";
    // "N" makes both teams read "n"; a team not in the match gets an empty string.
    EXPECT_EQ(rec.GetGameLocation(TTmID(ids.visitorTeam)), "n");
    EXPECT_EQ(rec.GetGameLocation(TTmID(77)), "");
}

TEST_F(Records, MatchStatisticsUpkeep) {
    TPlrID a = Player(ids.homeTeam), b = Player(ids.visitorTeam);
    for (int g = 1; g <= 3; ++g) {
        // Player a gets K of 1, 2 and 3 in games 1 to 3, which sums to 6 in game 1 once moved; b's
        // DIG of 2 per game sums to 6.
        ASSERT_EQ(KorvexAddToStat(ids.compId, g, a, "K", g), 1);
        ASSERT_EQ(KorvexAddToStat(ids.compId, g, b, "DIG", 2), 1);
        ASSERT_EQ(KorvexSetStat(ids.compId, g, a, "STARTED", 1), 1);
    }
    CKorvexDBCompRec rec(ids.compId);
    ASSERT_EQ(rec.GetRecord(), 1);
    // A row for game 3 exists, so the match has statistics beyond game 2.
    EXPECT_EQ(rec.CheckCompHasStatsBeyond(2), 1);
    ASSERT_EQ(rec.MoveStatsToFirstPeriod(), 1);
    EXPECT_EQ(rec.CheckCompHasStatsBeyond(1), 0);
    int k = 0, dig = 0, started = 0;
    KorvexGetStat(ids.compId, 1, a, "K", k);
    KorvexGetStat(ids.compId, 1, b, "DIG", dig);
    KorvexGetStat(ids.compId, 1, a, "STARTED", started);
    EXPECT_EQ(k, 6);
    EXPECT_EQ(dig, 6);
    EXPECT_EQ(started, 3);  // the core sums; the volleyball record counts starts once

    ASSERT_EQ(rec.OneTeamsStatsDelete(ids.visitorTeam), 1);
    // After the move each player has one row, so deleting the visitor's leaves only a's.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM SEASON"), 1);
    ASSERT_EQ(rec.DeleteStats(), 1);
    EXPECT_EQ(rec.GetNumStatRecords(), 0);
}

TEST_F(Records, MovingATeamsStatisticsFollowsJerseyNumbers) {
    // Home #2 (Brooks) and visitor #2 (Bennett) wear the same number.
    TPlrID brooks = Player(ids.homeTeam, 1), bennett = Player(ids.visitorTeam, 0);
    ASSERT_EQ(brooks.GetTrimmedJerseyNumber(), "2");
    ASSERT_EQ(bennett.GetTrimmedJerseyNumber(), "2");
    ASSERT_EQ(KorvexAddToStat(ids.compId, 1, brooks, "SA", 3), 1);
    CKorvexDBCompRec rec(ids.compId);
    ASSERT_EQ(rec.GetRecord(), 1);
    // Statistics follow the jersey number, so Brooks's 3 SA land on Bennett, the visitor wearing
    // #2.
    ASSERT_EQ(rec.OneTeamsStatsMove(ids.homeTeam, ids.visitorTeam), 1);
    int sa = 0;
    EXPECT_EQ(KorvexGetStat(ids.compId, 1, bennett, "SA", sa), 1);
    EXPECT_EQ(sa, 3);
}
