/*
 * Checks the short box score page of one match against figures counted straight from the season
 * database. The fixture exports report 102 for a selected match, confirms the file name and that
 * the HTML parses, and returns the page text. Each played match's text is compared with a string
 * rebuilt from SQL: the pairing, the winner's result with set scores, and each team's
 * kills-aces-blocks line and totals. The site, attendance and referees are then compared cell by
 * cell. A forfeit gets completed scores, and an unplayed match has no result line.
 */
#include "Volleyball/reports/PlixPOShortBox.h"

#include <gtest/gtest.h>

#include "Korvex/core/report/testkit/ReportHtml.h"
#include "Platform/Format.h"
#include "Volleyball/reports/testkit/PlixMatchReportSeason.h"

namespace {

class ShortBoxTest : public PlixMatchReportSeason {
protected:
    // Export returns the written path; the first message, if any, is streamed so that a failed
    // export shows why.
    std::string Page(unsigned long match) {
        SelectMatch(match);
        const std::string path = Export(102);
        EXPECT_EQ(path, InFolder(Format("shbox_%lu.html", match))) << (Messages().empty() ? "" : Messages()[0]);
        EXPECT_TRUE(ParsesCleanly(path));
        return CHtmlPage::Load(path).Text();
    }
    // A team is shown by its location, or by its nickname when the location is empty.
    std::string Name(unsigned long team) {
        return Rows(
            Format("SELECT CASE WHEN LOCATION <> '' THEN LOCATION ELSE NICKNAME END FROM TEAMS WHERE TMID = "
                   "%lu",
                   team))[0][0];
    }
    // A team's heading and line, counted raw: every player who played but
    // the team player, kills-aces-blocks (solo and assisted), and the totals
    // with assisted blocks as halves.
    std::string TeamLine(unsigned long match, unsigned long team, const char* recordColumn) {
        // recordColumn is VISITORRECORD or HOMERECORD, the record printed in brackets after the
        // name.
        std::string line = Name(team) + " (" +
                           Rows(Format("SELECT %s FROM COMPETITIONS WHERE COMPID = %lu", recordColumn, match))[0][0] +
                           ") (kills-aces-blocks) ";
        // Column 3 counts solo and assisted blocks alike for the player's line, while column 4
        // counts assisted blocks as halves for the total. A player with 2 solo and 3 assisted
        // blocks shows 5 but adds 3.5. HAVING drops players without sets played, and the 'TM' row
        // is excluded.
        const auto players = Rows(Format(
            "SELECT r.FIRSTNAME || ' ' || r.LASTNAME, SUM(s.K), SUM(s.SA), SUM(s.BS + s.BA), SUM(s.BS) + SUM(s.BA) / "
            "2.0 FROM SEASON s JOIN ROSTERS r ON r.PLRID = s.PLRID WHERE s.COMPID = %lu AND r.TMID = %lu AND "
            "r.NUMBER <> 'TM' GROUP BY r.PLRID HAVING SUM(s.PLAYED) <> 0 ORDER BY r.PLRID",
            match, team));
        double k = 0, sa = 0, blocks = 0;
        for (size_t i = 0; i < players.size(); ++i) {
            const auto& p = players[i];
            line += (i ? "; " : "") + p[0] + " " + p[1] + "-" + p[2] + "-" + p[3];
            k += Real(p[1]);
            sa += Real(p[2]);
            blocks += Real(p[4]);
        }
        // Kills and aces are whole and print without decimals, while blocks can end in a half and
        // print with one, as in "Totals 40-6-7.5".
        return line + Format(". Totals %.0f-%.0f-%.1f", k, sa, blocks);
    }
    std::string Scores(unsigned long match, unsigned long team) {
        std::string out;
        // Joins each of this team's set rows with the other team's row for the same set, giving
        // "own-other" in set order, such as "25-20, 22-25".
        for (auto& r : Rows(Format("SELECT a.SCORE || '-' || b.SCORE FROM PERIODS a JOIN PERIODS b ON b.COMPID = "
                                   "a.COMPID AND b.PERIODNUM = a.PERIODNUM AND b.TMID <> a.TMID WHERE a.COMPID = %lu "
                                   "AND a.TMID = %lu ORDER BY a.PERIODNUM",
                                   match, team)))
            out += (out.empty() ? "" : ", ") + r[0];
        return out;
    }
};

// A played match: the pairing, the result from the winner's side, each
// team's line (the team player left out), the match information.
TEST_F(ShortBoxTest, LinesEqualRawSql) {
    // Two ordinary matches and one from the totals list go through the same comparison.
    for (unsigned long match : {ids.matches[5], ids.matches[9], ids.matchTotals[0]}) {
        const unsigned long home = HomeOf(match), visitor = VisitorOf(match);
        const std::string text = Page(match);
        // Counts the sets the home team won and lost; the side with more set wins is the winner,
        // and its view gives the scores.
        const auto won =
            Rows(Format("SELECT SUM(a.SCORE > b.SCORE), SUM(a.SCORE < b.SCORE) FROM PERIODS a JOIN "
                        "PERIODS b ON b.COMPID = a.COMPID AND b.PERIODNUM = a.PERIODNUM AND b.TMID <> "
                        "a.TMID WHERE a.COMPID = %lu AND a.TMID = %lu",
                        match, home))[0];
        const bool homeWon = std::stoi(won[0]) > std::stoi(won[1]);
        const unsigned long winner = homeWon ? home : visitor, loser = homeWon ? visitor : home;
        const std::string expected = Name(visitor) + " vs. " + Name(home) + " " + Name(winner) + " def. " +
                                     Name(loser) + " " + Scores(match, winner) + " " +
                                     TeamLine(match, visitor, "VISITORRECORD") + " " +
                                     TeamLine(match, home, "HOMERECORD") + " Site:";
        // Only the start of the text, up to "Site:", is compared; the match information is checked
        // by table cell below.
        EXPECT_EQ(text.substr(0, expected.size()), expected) << match;
        const auto m =
            Rows(Format("SELECT ARENA || ', ' || CITY || ', ' || STATE, ATTENDANCE, REFEREE1 || ', ' || "
                        "REFEREE2 FROM COMPETITIONS WHERE COMPID = %lu",
                        match))[0];
        // Reloads the file that Page just wrote in order to read its tables.
        const auto tables = CHtmlPage::Load(InFolder(Format("shbox_%lu.html", match))).Tables();
        ASSERT_EQ(tables.size(), 4u);  // pairing, result, match information, notes
        // The information table has the site alone on its first row, attendance as the middle of
        // three cells, and the referees alone on the third row.
        EXPECT_EQ(tables[2].rows[0], std::vector<std::string>{"Site: " + m[0]});
        ASSERT_EQ(tables[2].rows[1].size(), 3u);
        EXPECT_EQ(tables[2].rows[1][1], "Attendance: " + m[1]);
        EXPECT_EQ(tables[2].rows[2], std::vector<std::string>{"Referees: " + m[2]});
    }
}

// A forfeit is won by the other side, whose view of the completed scores
// the line gives; a match not decided has no result line; a team without
// players who played shows its totals only.
TEST_F(ShortBoxTest, ForfeitsUndecidedMatchesAndEmptyTeams) {
    const unsigned long match = ids.forfeitUnplayed;  // the home team forfeited before play
    const std::string text = Page(match);
    const unsigned long home = HomeOf(match), visitor = VisitorOf(match);
    // The home team forfeited, so the visitor wins with three sets completed 25-0, followed by the
    // word forfeit.
    EXPECT_NE(text.find(Name(visitor) + " def. " + Name(home) + " 25-0, 25-0, 25-0 forfeit"), std::string::npos)
        << text;
    // With no player rows, the heading runs straight into ". Totals 0-0-0.0".
    EXPECT_NE(text.find("(kills-aces-blocks) . Totals 0-0-0.0"), std::string::npos) << text;

    // A match without play still shows its pairing but contains no " def. " text.
    const std::string open = Page(ids.unplayed);
    EXPECT_EQ(open.find(" def. "), std::string::npos) << open;
    EXPECT_NE(open.find(Name(VisitorOf(ids.unplayed)) + " vs. " + Name(HomeOf(ids.unplayed))), std::string::npos);
}

}  // namespace
