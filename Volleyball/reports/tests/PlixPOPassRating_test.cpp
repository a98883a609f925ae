#include "Volleyball/reports/PlixPOPassRating.h"

#include <gtest/gtest.h>

#include "Korvex/core/report/testkit/ReportHtml.h"
#include "Platform/Format.h"
#include "Platform/testkit/ScorerRounding.h"
#include "Volleyball/reports/testkit/PlixMatchReportSeason.h"

namespace {

class PassRatingTest : public PlixMatchReportSeason {
protected:
    // One team's table as raw SQL gives it: the heading row, a row per
    // player (by jersey number as text), the rule and the totals.
    std::vector<std::vector<std::string>> Expected(unsigned long match, unsigned long team, const std::string& games,
                                                   const char* setsWord) {
        const std::string where = Format("s.COMPID = %lu AND r.TMID = %lu", match, team) +
                                  (games.empty() ? "" : " AND s.PERIODNUM IN (" + games + ")");
        // REC, RE, the reception fraction (of the counted receptions, as the
        // box score's), P0 to P3, TOT, PTS, AVG and P3%:
        // counted raw, the three ratios printed here as reports print them.
        const std::string stats =
            "SUM(MAX(s.PATT - s.RE, 0)), SUM(s.RE), "
            "CASE WHEN SUM(s.REC) + SUM(s.RE) = 0 THEN 0 ELSE 1.0 * SUM(s.REC) / (SUM(s.REC) + SUM(s.RE)) END, "
            "SUM(s.RE), SUM(s.P1), SUM(s.P2), SUM(s.P3), SUM(s.PATT), SUM(s.PTOT), "
            "CASE WHEN SUM(s.PATT) = 0 THEN 0 ELSE 1.0 * SUM(s.PTOT) / SUM(s.PATT) END, "
            "CASE WHEN SUM(s.PATT) = 0 THEN 0 ELSE 100.0 * SUM(s.P3) / SUM(s.PATT) END";
        auto print = [](std::vector<std::string> row, size_t first) {
            const double fraction = Real(row[first + 2]);
            const std::string f = FixedAsScored(fraction, 3);
            row[first + 2] = fraction < 1 ? f.substr(1) : f;
            row[first + 9] = FixedAsScored(Real(row[first + 9]), 2);
            row[first + 10] = FixedAsScored(Real(row[first + 10]), 1);
            return row;
        };
        std::vector<std::vector<std::string>> rows = {
            {"NO", "Player", setsWord, "REC", "RE", "%", "P0", "P1", "P2", "P3", "TOT", "PTS", "AVG", "P3%"}};
        for (auto& r : Rows("SELECT r.NUMBER, rtrim(r.LASTNAME || ', ' || r.FIRSTNAME), SUM(s.PLAYED), " + stats +
                            " FROM SEASON s JOIN ROSTERS r ON r.PLRID = s.PLRID WHERE " + where +
                            " GROUP BY r.PLRID ORDER BY r.NUMBER"))
            rows.push_back(print(r, 3));
        rows.push_back({""});
        // The team's sets: its team player's in the match, or the chosen
        // games its players played.
        const std::string sets =
            games.empty() ? Format(
                                "SELECT SUM(s.PLAYED) FROM SEASON s JOIN ROSTERS r ON r.PLRID = s.PLRID WHERE "
                                "s.COMPID = %lu AND r.TMID = %lu AND r.NUMBER = 'TM'",
                                match, team)
                          : "SELECT COUNT(DISTINCT s.PERIODNUM) FROM SEASON s JOIN ROSTERS r ON r.PLRID = s.PLRID "
                            "WHERE " +
                                where + " AND r.NUMBER <> 'TM' AND s.PLAYED > 0";
        rows.push_back(print(Rows("SELECT 'Team Totals:', (" + sets + "), " + stats +
                                  " FROM SEASON s JOIN ROSTERS r ON r.PLRID = s.PLRID WHERE " + where)
                                 .at(0),
                             2));
        return rows;
    }
};

// On a 5-set match: all games; games 1 and 3; the words of a season that
// speaks of games.
TEST_F(PassRatingTest, EveryCellEqualsRawSql) {
    const unsigned long match = ids.matches[5];
    ASSERT_EQ(Scalar(Format("SELECT COUNT(*) FROM PERIODS WHERE COMPID = %lu", match)), 10);
    struct {
        const char* filter;
        const char* games;
        bool sets;
        const char* caption;
    } cases[] = {{" ", "", true, ""}, {"PERIODNUM in (1,3)", "1,3", true, " - Game(s) 1,3"}, {" ", "", false, ""}};
    for (const auto& c : cases) {
        SelectMatch(match);
        SetGames(c.filter);
        SetShowSets(c.sets);
        const std::string path = Export(105);
        ASSERT_EQ(path, InFolder(Format("boxpassrate_%lu.html", match))) << (Messages().empty() ? "" : Messages()[0]);
        ASSERT_TRUE(ParsesCleanly(path));
        const CHtmlPage page = CHtmlPage::Load(path);
        EXPECT_EQ(page.Title(), std::string("Pass Ratings") + c.caption);
        const auto tables = page.Tables();
        ASSERT_EQ(tables.size(), 3u);
        EXPECT_EQ(tables[0].Cell(0, 0), "Serve Reception (Pass) Ratings");
        const unsigned long teams[] = {VisitorOf(match), HomeOf(match)};
        for (int t = 0; t < 2; ++t)
            EXPECT_EQ(tables[1 + t].rows, Expected(match, teams[t], c.games, c.sets ? "SP" : "GP"))
                << c.filter << (c.sets ? " sets" : " games") << " team " << teams[t];
    }
}

// Two players of one jersey number tie on the order: the one added to the
// roster last comes first, as it did when the match's rows were grouped and
// then sorted. Numbers that differ in their letters' case alone come in the
// order of the letters' codes ("7B" before "7a"), though the roster's column
// compares without case: given to the player added first, "7B" comes first,
// where a caseless order or the tie's order would put it second.
TEST_F(PassRatingTest, PlayersOfOneNumberComeLastAddedFirst) {
    const unsigned long match = ids.matches[5], team = VisitorOf(match);
    const auto pair =
        Rows(Format("SELECT r.PLRID, rtrim(r.LASTNAME || ', ' || r.FIRSTNAME) FROM ROSTERS r WHERE "
                    "r.TMID = %lu AND r.NUMBER <> 'TM' AND r.PLRID IN (SELECT PLRID FROM SEASON WHERE "
                    "COMPID = %lu) ORDER BY r.PLRID LIMIT 2",
                    team, match));
    ASSERT_EQ(pair.size(), 2u);
    for (const STiedNumbers& c : TiedNumbers()) {
        const std::vector<std::string> expected = GiveNumbers(c, pair[0], pair[1]);
        SelectMatch(match);
        const std::string path = Export(105);
        ASSERT_FALSE(path.empty());
        std::vector<std::string> tied;
        const auto tables = CHtmlPage::Load(path).Tables();
        ASSERT_EQ(tables.size(), 3u);
        for (const auto& row : tables[1].rows)
            if (row.size() > 2 && (row[0] == c.first || row[0] == c.second)) tied.push_back(row[1]);
        EXPECT_EQ(tied, expected) << c.first << " " << c.second;
    }
}

// The heading names the teams by their short names, escaped, and the match's
// date, start time and site.
TEST_F(PassRatingTest, HeadingNamesTheMatch) {
    unsigned long match = 0;
    for (unsigned long m : ids.matches)
        if (HomeOf(m) == ids.markupTeam || VisitorOf(m) == ids.markupTeam) match = m;
    ASSERT_NE(match, 0u);
    SelectMatch(match);
    const std::string path = Export(105);
    ASSERT_FALSE(path.empty());
    const auto heading = CHtmlPage::Load(path).Tables().at(0);
    const auto row = Rows(Format(
        "SELECT v.TEAMSHORT || ' at ' || h.TEAMSHORT, substr(c.DATE, 6, 2) || '/' || substr(c.DATE, 9, 2) || '/' || "
        "substr(c.DATE, 1, 4), c.ARENA, c.CITY || ', ' || c.STATE FROM COMPETITIONS c JOIN TEAMS v ON v.TMID = "
        "c.V_TMID JOIN TEAMS h ON h.TMID = c.H_TMID WHERE c.COMPID = %lu",
        match))[0];
    EXPECT_EQ(heading.Cell(1, 0), row[0]);
    EXPECT_EQ(heading.Cell(2, 0), "Date: " + row[1] + " Time: " +
                                      (Scalar(Format("SELECT substr(STARTTIME, 12, 2) FROM COMPETITIONS WHERE "
                                                     "COMPID = %lu",
                                                     match)) == 19
                                           ? "07:30 pm"
                                           : "05:00 pm") +
                                      " Site: " + row[2] + " " + row[3]);
}

// A report printed with no match selected, or one that names a match the
// season does not have, writes nothing and says why.
TEST_F(PassRatingTest, RefusesWithoutAMatch) {
    SelectMatch(0);
    EXPECT_EQ(Export(105), "");
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].rfind("Unable To Create Pass Rating Report:\nError Creating Report Generator!\n", 0), 0u);
    EXPECT_NE(Messages()[0].find("\"Selected Match\""), std::string::npos);
}

}  // namespace
