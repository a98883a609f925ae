#include "Volleyball/reports/season/PlixPOSeasonResults.h"

#include <gtest/gtest.h>

#include "Volleyball/reports/season/tests/SeasonReportTest.h"

namespace {

TEST(SeasonResultsText, StartTimesInTwelveHourForm) {
    const std::pair<const char*, const char*> cases[] = {
        {"1899-12-30 00:30:00", "12:30 am"},
        {"1899-12-30 09:05:00", "9:05 am"},
        {"12:00:00", "12:00 pm"},
        {"1899-12-30 13:07:00", "1:07 pm"},
        {"1899-12-30 23:59:00", "11:59 pm"},
        {"", ""},
        {"later", ""},
    };
    for (const auto& [stored, shown] : cases) EXPECT_EQ(CPlixPOSeasonResults::FormatStartTime(stored), shown) << stored;
}

class SeasonResultsTest : public SeasonReportTest {
protected:
    // The row a match should have in the team's list, counted raw.
    std::vector<std::string> ExpectedRow(unsigned long match, unsigned long team, bool detailed) {
        const std::string t = std::to_string(team), c = std::to_string(match);
        const auto r = Rows(
            "SELECT c.DATE, c.STARTTIME, c.COMPTYPEID, c.H_TMID, c.LOCATION, o.TEAMSHORT, c.FORFEIT, c.NUMPERIODS, "
            "(SELECT COUNT(*) FROM PERIODS a JOIN PERIODS b ON b.COMPID = a.COMPID AND b.PERIODNUM = a.PERIODNUM "
            " AND b.TMID = o.TMID WHERE a.COMPID = c.COMPID AND a.TMID = " +
            t +
            " AND a.PERIODNUM <= c.NUMPERIODS AND a.SCORE > b.SCORE), "
            "(SELECT COUNT(*) FROM PERIODS a JOIN PERIODS b ON b.COMPID = a.COMPID AND b.PERIODNUM = a.PERIODNUM "
            " AND b.TMID = o.TMID WHERE a.COMPID = c.COMPID AND a.TMID = " +
            t +
            " AND a.PERIODNUM <= c.NUMPERIODS AND a.SCORE < b.SCORE), "
            "(SELECT COUNT(*) FROM PERIODS p WHERE p.COMPID = c.COMPID AND p.PERIODNUM BETWEEN 1 AND c.NUMPERIODS), "
            "c.HOMERECORD, c.VISITORRECORD, c.ARENA, c.ATTENDANCE, "
            "(SELECT group_concat(a.SCORE || '-' || b.SCORE, ', ') FROM (SELECT * FROM PERIODS ORDER BY PERIODNUM) a "
            " JOIN PERIODS b ON b.COMPID = a.COMPID AND b.PERIODNUM = a.PERIODNUM AND b.TMID = o.TMID "
            " WHERE a.COMPID = c.COMPID AND a.TMID = " +
            t +
            " AND NOT (a.SCORE = 0 AND b.SCORE = 0)) "
            "FROM COMPETITIONS c JOIN TEAMS o ON o.TMID = CASE WHEN c.H_TMID = " +
            t + " THEN c.V_TMID ELSE c.H_TMID END WHERE c.COMPID = " + c)[0];
        const bool home = static_cast<unsigned long>(r[3].AsInt64()) == team;
        const int forfeit = r[6].AsInt(), won = r[8].AsInt(), lost = r[9].AsInt();
        char result = ' ';
        if (forfeit)
            result = (forfeit == 2) == home ? 'W' : 'L';
        else if (r[10].AsInt() > 0)
            result = won > lost ? 'W' : (won < lost ? 'L' : 'T');
        const std::string date = r[0].AsString();
        std::vector<std::string> row = {date.substr(5, 2) + "/" + date.substr(8, 2) + "/" + date.substr(0, 4)};
        if (detailed) {
            const int h = std::stoi(r[1].AsString().substr(11, 2));
            row.push_back(Format("%d", h > 12 ? h - 12 : (h == 0 ? 12 : h)) + ":" + r[1].AsString().substr(14, 2) +
                          (h >= 12 ? " pm" : " am"));
        }
        row.push_back(r[2].AsInt() == 3 ? "*" : "");
        row.push_back(r[4].AsString() == "N" ? "n" : (home ? "h" : "a"));
        row.push_back("");
        row.push_back(r[5].AsString());
        row.push_back(result == ' ' ? "" : Format("%d-%d", won, lost));
        row.push_back("");
        row.push_back(result == 'W' ? (forfeit ? "Wf" : "W") : "");
        row.push_back(result == 'L' ? (forfeit ? "Lf" : "L") : "");
        row.push_back(r[15].AsString());
        row.push_back(home ? r[11].AsString() : r[12].AsString());
        row.push_back("");
        if (detailed) {
            row.push_back("");
            row.push_back(r[13].AsString());
            row.push_back("");
        }
        row.push_back(Count(r[14].AsDouble()));
        return row;
    }
    // The team's matches among the selected ones, in date order.
    std::vector<unsigned long> TeamMatches(unsigned long team) {
        std::vector<unsigned long> out;
        for (const auto& r : Rows(TeamSelected(team) + " ORDER BY DATE, COMPID"))
            out.push_back(static_cast<unsigned long>(r[0].AsInt64()));
        return out;
    }
};

// Teams with an ordinary season, a match in progress, an unplayed one and
// the two forfeits: every row against the raw tables, in date order.
TEST_F(SeasonResultsTest, RowsEqualTheMatchesTheTeamPlayed) {
    for (unsigned long team : {ids.teams[3], ids.teams[16], ids.teams[17], ids.teams[18], ids.teams[19]})
        for (int id : {302, 303}) {
            SCOPED_TRACE(Format("report %d, team %lu", id, team));
            const auto tables = Tables(id, team);
            ASSERT_GE(tables.size(), 1u);
            const auto lines = Lines(tables[0]);
            const auto matches = TeamMatches(team);
            ASSERT_EQ(lines.size(), matches.size() + 1);  // the headings, then a row per match
            for (size_t i = 0; i < matches.size(); ++i) {
                std::vector<std::string> want = ExpectedRow(matches[i], team, id == 303);
                // A forfeit's scores are completed for its winner (the second
                // game finished, the third its too), and its score counts them.
                const bool lost = want[id == 303 ? 9 : 8] == "Lf";
                if (matches[i] == ids.forfeitUnplayed)
                    want[id == 303 ? 10 : 9] = lost ? "0-25, 0-25, 0-25" : "25-0, 25-0, 25-0";
                if (matches[i] == ids.forfeitInProgress)
                    want[id == 303 ? 10 : 9] =
                        want[id == 303 ? 10 : 9].substr(0, 5) + (lost ? ", 14-25, 0-25" : ", 25-14, 25-0");
                if (matches[i] == ids.forfeitUnplayed || matches[i] == ids.forfeitInProgress)
                    want[id == 303 ? 6 : 5] = lost ? "0-3" : "3-0";
                // The match being played (a set each, the third at 14-12):
                // the sets finished so far, and no result yet.
                if (matches[i] == ids.inProgress) {
                    const size_t score = id == 303 ? 6 : 5;
                    want[score] = "1-1";
                    want[score + 2] = want[score + 3] = "";
                }
                EXPECT_EQ(lines[i + 1], want) << matches[i];
            }
        }
}

// A selection of a few of the team's matches and a match of its opponents
// only, two of them on one date: the list holds the team's selected
// matches, those of one date by id, and the record block counts them.
TEST_F(SeasonResultsTest, AFewSelectedMatchesWithADateShared) {
    const unsigned long team = ids.teams[3];
    const auto all = TeamMatches(team);
    ASSERT_GE(all.size(), 4u);
    const std::string t = std::to_string(team), first = std::to_string(all[0]);
    const std::string opponent = "(SELECT H_TMID + V_TMID - " + t + " FROM COMPETITIONS WHERE COMPID = " + first + ")";
    const unsigned long others =
        static_cast<unsigned long>(Scalar("SELECT COMPID FROM COMPETITIONS WHERE H_TMID <> " + t + " AND V_TMID <> " +
                                          t + " AND (H_TMID = " + opponent + " OR V_TMID = " + opponent + ") LIMIT 1"));
    ASSERT_NE(others, 0u);
    // The latest selected match moves to the first one's date.
    Db().ExecuteRaw("UPDATE COMPETITIONS SET DATE = (SELECT DATE FROM COMPETITIONS WHERE COMPID = " + first +
                    ") WHERE COMPID = " + std::to_string(all[3]));
    Db().ExecuteRaw("UPDATE TEAMS SET TEAMSHORT = 'Renamed' WHERE TMID IN (SELECT H_TMID + V_TMID - " + t +
                    " FROM COMPETITIONS WHERE COMPID = " + std::to_string(all[2]) + ")");
    SelectMatches({all[3], others, all[2], all[0]});
    const auto matches = TeamMatches(team);
    ASSERT_EQ(matches, (std::vector<unsigned long>{all[0], all[3], all[2]}));
    for (int id : {302, 303}) {
        SCOPED_TRACE(id);
        const auto tables = Tables(id, team);
        ASSERT_GE(tables.size(), 3u);
        const auto lines = Lines(tables[0]);
        ASSERT_EQ(lines.size(), matches.size() + 1);
        int won = 0, lost = 0;
        for (size_t i = 0; i < matches.size(); ++i) {
            const auto want = ExpectedRow(matches[i], team, id == 303);
            EXPECT_EQ(lines[i + 1], want) << matches[i];
            won += want[id == 303 ? 8 : 7] == "W";
            lost += want[id == 303 ? 9 : 8] == "L";
        }
        EXPECT_EQ(Lines(tables[2])[1], (std::vector<std::string>{"Overall:", Format("(%d-%d)", won, lost)}));
    }
}

TEST_F(SeasonResultsTest, HeadingsAndTheLegendFollowTheSeason) {
    // Team 17 forfeited a match: the legend explains the "f".
    // The list begins with a break, then the headings.
    auto tables = Tables(302, ids.teams[17]);
    EXPECT_EQ(tables[0].rows[1], (std::vector<std::string>{"Date", "", "", "", "Opponent", "Score", "", "W", "L",
                                                           "Score-by-Set", "Record", "", "Attend"}));
    EXPECT_EQ(tables.back().rows.size(), 2u);
    EXPECT_EQ(tables.back().rows[1], (std::vector<std::string>{"", "f", "denotes a forfeited game."}));
    // Team 3 has no forfeit: one line.
    tables = Tables(303, ids.teams[3]);
    EXPECT_EQ(tables.back().rows,
              (std::vector<std::vector<std::string>>{{"Note:", "*", "denotes a conference game."}}));
    SetShowSets(false);
    tables = Tables(303, ids.teams[3]);
    EXPECT_EQ(tables[0].rows[1],
              (std::vector<std::string>{"Date", "Time", "", "", "", "Opponent", "Score", "", "W", "L", "Score-by-Game",
                                        "Record", "", "", "Site", "", "Attend"}));
}

// The attendance summary counts played and started matches by site, in
// whole numbers; a match not played yet counts nowhere.
TEST_F(SeasonResultsTest, AttendanceSummaryLeavesOutMatchesNotPlayed) {
    for (unsigned long team : {ids.teams[17], ids.teams[19], ids.teams[5]}) {
        SCOPED_TRACE(team);
        const std::string t = std::to_string(team);
        const auto raw =
            Rows("SELECT CASE WHEN LOCATION = 'N' THEN 2 WHEN H_TMID = " + t +
                 " THEN 0 ELSE 1 END AS site, COUNT(*), SUM(ATTENDANCE) FROM COMPETITIONS WHERE (H_TMID = " + t +
                 " OR V_TMID = " + t + ") AND STATUS <> 2 GROUP BY site");
        int64_t dates[3] = {}, totals[3] = {};
        for (const auto& r : raw) {
            dates[r[0].AsInt()] = r[1].AsInt64();
            totals[r[0].AsInt()] = r[2].AsInt64();
        }
        const auto tables = Tables(302, team);
        // The list, the outer table of the two blocks, the record block, the summary, the legend.
        ASSERT_EQ(tables.size(), 5u);
        const auto summary = Lines(tables[3]);
        ASSERT_EQ(summary.size(), 5u);
        EXPECT_EQ(summary[0], (std::vector<std::string>{"Attendance Summary:", "Dates", "Totals", "Average"}));
        const char* captions[] = {"Home", "Away", "Neutral"};
        for (int s = 0; s < 3; ++s)
            EXPECT_EQ(summary[static_cast<size_t>(s) + 1],
                      (std::vector<std::string>{captions[s], std::to_string(dates[s]), std::to_string(totals[s]),
                                                std::to_string(dates[s] ? totals[s] / dates[s] : 0)}));
        const int64_t d = dates[0] + dates[1] + dates[2], n = totals[0] + totals[1] + totals[2];
        EXPECT_EQ(summary[4], (std::vector<std::string>{"Total", std::to_string(d), std::to_string(n),
                                                        std::to_string(d ? n / d : 0)}));
    }
}

TEST_F(SeasonResultsTest, NoSelectedMatchGivesAnEmptyListAndZeros) {
    SelectMatches({});
    const auto tables = Tables(303, ids.teams[0]);
    ASSERT_EQ(tables.size(), 5u);
    EXPECT_EQ(Lines(tables[0]).size(), 1u);  // the headings only
    EXPECT_EQ(Lines(tables[2])[1], (std::vector<std::string>{"Overall:", "(0-0)"}));
    EXPECT_EQ(Lines(tables[3])[4], (std::vector<std::string>{"Total", "0", "0", "0"}));
    EXPECT_EQ(tables[4].rows.size(), 1u);
    // Team id 0: the file is named by the stem alone.
    ASSERT_EQ(Export(302, 0), 1);
    EXPECT_TRUE(std::filesystem::exists(InFolder("sresults.html")));
}

// Empty arena, record and start time and a match without scores give empty
// cells; names and arenas are escaped.
TEST_F(SeasonResultsTest, MissingTextsGiveEmptyCells) {
    const unsigned long team = ids.teams[3];
    const unsigned long match = TeamMatches(team)[0];
    Db().ExecuteRaw(
        "UPDATE COMPETITIONS SET ARENA = '', HOMERECORD = '', VISITORRECORD = '', STARTTIME = '' "
        "WHERE COMPID = " +
        std::to_string(match));
    Db().ExecuteRaw("DELETE FROM PERIODS WHERE COMPID = " + std::to_string(match));
    const auto row = Lines(Tables(303, team)[0])[1];
    EXPECT_EQ(row[1], "");   // time
    EXPECT_EQ(row[6], "");   // score
    EXPECT_EQ(row[8], "");   // W
    EXPECT_EQ(row[9], "");   // L
    EXPECT_EQ(row[10], "");  // set scores
    EXPECT_EQ(row[11], "");  // record
    EXPECT_EQ(row[14], "");  // arena
    const std::string html = [&] {
        std::ifstream in(Page(303, team));
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    EXPECT_EQ(html.find("Arena & Center"), std::string::npos);
    EXPECT_NE(html.find("Arena &amp; Center"), std::string::npos);
}

}  // namespace
