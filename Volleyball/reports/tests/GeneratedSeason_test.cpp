// The generated season keeps the promises the report tests rely on.

#include <gtest/gtest.h>

#include <filesystem>

#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/Format.h"
#include "Volleyball/reports/testkit/PlixReportSeason.h"

namespace fs = std::filesystem;

namespace {

class GeneratedSeasonTest : public PlixReportSeason {
protected:
    // Every row of a query as text, one line each.
    std::string Dump(const std::string& sql) {
        std::string out;
        CKorvexStatement st(Db(), sql);
        while (st.Step()) {
            for (int c = 0; c < st.ColumnCount(); ++c) out += (st.ColumnIsNull(c) ? "null" : st.ColumnText(c)) + "|";
            out += "\n";
        }
        return out;
    }
};

TEST_F(GeneratedSeasonTest, TeamsConferencesAndRosters) {
    EXPECT_EQ(ids.teams.size(), 20u);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TEAMS"), 20);
    EXPECT_EQ(Dump("SELECT CONFID, COUNT(*) FROM CONFTEAMS GROUP BY CONFID"), "1|10|\n2|10|\n");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM (SELECT TMID, SUM(NUMBER = 'TM' AND LASTNAME = 'TEAM') AS tm, "
                     "SUM(NUMBER <> 'TM') AS n FROM ROSTERS GROUP BY TMID HAVING tm = 1 AND n BETWEEN 12 AND 15)"),
              20);
    // Names a report must escape or carry as UTF-8.
    for (const char* like : {"%&%", "%'%", "%<%", "%ü%"}) {
        CKorvexStatement st(Db(),
                            "SELECT (SELECT COUNT(*) FROM TEAMS WHERE LOCATION LIKE ?1) + (SELECT COUNT(*) FROM "
                            "ROSTERS WHERE LASTNAME LIKE ?1 OR FIRSTNAME LIKE ?1)");
        st.Bind(1, like);
        ASSERT_TRUE(st.Step());
        EXPECT_GT(st.ColumnInt(0), 0) << like;
    }
    EXPECT_EQ(Scalar(Format("SELECT COUNT(*) FROM TEAMS WHERE TMID = %lu AND LOCATION = "
                            "'<script>alert(1)</script> & \"Co\"'",
                            ids.markupTeam)),
              1);
}

TEST_F(GeneratedSeasonTest, MatchesOfEveryKindWithEveryColumnFilled) {
    EXPECT_EQ(ids.matches.size(), 40u);
    EXPECT_EQ(Dump("SELECT STATUS, FORFEIT, COUNT(*) FROM COMPETITIONS GROUP BY STATUS, FORFEIT"),
              "0|0|36|\n1|0|1|\n1|2|1|\n2|0|1|\n2|1|1|\n");
    EXPECT_EQ(Dump("SELECT NUMPERIODS, COUNT(*) > 0 FROM COMPETITIONS WHERE STATUS = 0 GROUP BY NUMPERIODS"),
              "3|1|\n4|1|\n5|1|\n");
    EXPECT_EQ(Dump("SELECT ENTRYMODE, COUNT(*) FROM COMPETITIONS GROUP BY ENTRYMODE"), "0|2|\n1|36|\n2|2|\n");
    EXPECT_EQ(Dump("SELECT DISTINCT COMPTYPEID FROM COMPETITIONS ORDER BY 1"), "0|\n3|\n");
    EXPECT_EQ(Dump("SELECT DISTINCT LOCATION FROM COMPETITIONS ORDER BY 1"), "H|\nN|\n");
    // Conference matches are between teams of one conference.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM COMPETITIONS c JOIN CONFTEAMS a ON a.TMID = c.H_TMID JOIN CONFTEAMS b ON "
                     "b.TMID = c.V_TMID WHERE c.COMPTYPEID = 3 AND a.CONFID <> b.CONFID"),
              0);
    CKorvexStatement st(Db(), "SELECT * FROM COMPETITIONS");
    while (st.Step())
        for (int c = 0; c < st.ColumnCount(); ++c)
            EXPECT_FALSE(st.ColumnIsNull(c) || st.ColumnText(c).empty())
                << st.ColumnName(c) << " of " << st.ColumnText(0);
    // Dates are in match order.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM COMPETITIONS a JOIN COMPETITIONS b ON b.COMPID = a.COMPID + 1 "
                     "WHERE b.DATE < a.DATE"),
              0);
}

TEST_F(GeneratedSeasonTest, StatisticsKeepTheirRules) {
    // PLAYED is 0 or 1 per set wherever sets are kept apart.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM SEASON s JOIN ROSTERS r ON r.PLRID = s.PLRID JOIN COMPETITIONS c ON "
                     "c.COMPID = s.COMPID WHERE c.ENTRYMODE <> 0 AND r.NUMBER <> 'TM' AND s.PLAYED NOT IN (0, 1)"),
              0);
    // Pass ratings add up on every row the generator wrote.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM SEASON s JOIN COMPETITIONS c ON c.COMPID = s.COMPID WHERE c.ENTRYMODE <> 2 "
                     "AND (PATT <> RE + P1 + P2 + P3 OR PTOT <> P1 + 2 * P2 + 3 * P3)"),
              0);
    // Blocks are solo or shared by two: a side's block assists in a set are even.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM (SELECT SUM(s.BA) AS ba FROM SEASON s JOIN ROSTERS r ON r.PLRID = s.PLRID "
                     "GROUP BY s.COMPID, s.PERIODNUM, r.TMID) WHERE ba % 2 <> 0"),
              0);
    // The team player's PLAYED in game 1 is the sets its team played.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM COMPETITIONS c JOIN ROSTERS r ON r.TMID IN (c.H_TMID, c.V_TMID) AND "
                     "r.NUMBER = 'TM' WHERE (SELECT COUNT(*) FROM PERIODS p WHERE p.COMPID = c.COMPID AND p.TMID = "
                     "r.TMID) <> COALESCE((SELECT PLAYED FROM SEASON s WHERE s.COMPID = c.COMPID AND s.PLRID = "
                     "r.PLRID AND s.PERIODNUM = 1), 0)"),
              0);
    // A side's score is its kills and aces and the other side's errors, per
    // set, and per match where the match is kept as totals.
    const std::string points =
        "WITH side AS (SELECT s.COMPID, CASE WHEN c.ENTRYMODE = 0 THEN 0 ELSE s.PERIODNUM END AS g, r.TMID, "
        "SUM(K + SA) AS won, SUM(E + SE + BHE) AS lost FROM SEASON s JOIN ROSTERS r ON r.PLRID = s.PLRID JOIN "
        "COMPETITIONS c ON c.COMPID = s.COMPID GROUP BY 1, 2, 3), "
        "score AS (SELECT p.COMPID, CASE WHEN c.ENTRYMODE = 0 THEN 0 ELSE p.PERIODNUM END AS g, p.TMID, "
        "SUM(p.SCORE) AS pts FROM PERIODS p JOIN COMPETITIONS c ON c.COMPID = p.COMPID GROUP BY 1, 2, 3) "
        "SELECT COUNT(*) > 150, SUM(score.pts <> a.won + b.lost) FROM score JOIN side a ON a.COMPID = score.COMPID AND "
        "a.g = "
        "score.g AND a.TMID = score.TMID JOIN side b ON b.COMPID = score.COMPID AND b.g = score.g AND b.TMID <> "
        "score.TMID";
    EXPECT_EQ(Dump(points), "1|0|\n");
    // Matches kept as totals have game 1 only, and their games' attack totals.
    for (unsigned long match : ids.matchTotals) {
        EXPECT_EQ(Scalar(Format("SELECT COUNT(*) FROM SEASON WHERE COMPID = %lu AND PERIODNUM <> 1", match)), 0);
        EXPECT_EQ(Dump(Format("SELECT t.TMID, SUM(t.TEAM_KILLS), SUM(t.TEAM_ERRORS), SUM(t.TEAM_ATTEMPTS) FROM "
                              "PERIODTOTALS t WHERE "
                              "t.COMPID = %lu GROUP BY t.TMID",
                              match)),
                  Dump(Format(
                      "SELECT r.TMID, SUM(s.K), SUM(s.E), SUM(s.OA) FROM SEASON s JOIN ROSTERS r ON r.PLRID = s.PLRID "
                      "WHERE s.COMPID = %lu GROUP BY r.TMID",
                      match)));
    }
    // The unplayed matches have nothing.
    for (unsigned long match : {ids.unplayed, ids.forfeitUnplayed})
        EXPECT_EQ(Scalar(Format("SELECT (SELECT COUNT(*) FROM SEASON WHERE COMPID = %lu) + "
                                "(SELECT COUNT(*) FROM PERIODS WHERE COMPID = %lu)",
                                match, match)),
                  0);
}

TEST_F(GeneratedSeasonTest, PlayByPlayMatchesHaveTheirDocuments) {
    ASSERT_EQ(ids.playByPlay.size(), 2u);
    for (unsigned long match : ids.playByPlay) {
        const std::string file = GKorvexNameGenerator::GetPbpFilePath(kSeason, match);
        EXPECT_GT(fs::file_size(file), 1000u) << file;
        EXPECT_EQ(Scalar(Format("SELECT STATUS FROM COMPETITIONS WHERE COMPID = %lu", match)), 0);
        EXPECT_GT(Scalar(Format("SELECT SUM(K) FROM SEASON WHERE COMPID = %lu", match)), 10);
    }
}

// The same seed gives the same season.
TEST_F(GeneratedSeasonTest, SameSeedSameSeason) {
    const std::string tables[] = {"TEAMS", "ROSTERS", "COMPETITIONS", "SEASON", "PERIODS", "PERIODTOTALS"};
    std::string first;
    for (const auto& t : tables) first += Dump("SELECT * FROM " + t + " ORDER BY 1, 2, 3");
    GKorvexSeasonDBClient::CloseSeason();
    SGeneratedSeason again;
    std::string error;
    ASSERT_EQ(GenerateSeason("Again", 1, &again, &error), 1) << error;
    std::string second;
    for (const auto& t : tables) second += Dump("SELECT * FROM " + t + " ORDER BY 1, 2, 3");
    EXPECT_EQ(first, second);
    EXPECT_EQ(again.matches, ids.matches);
    EXPECT_EQ(GenerateSeason("Again", 1, &again, &error), 0);  // an existing season is not overwritten
    EXPECT_EQ(error, "the season exists already");
}

}  // namespace
