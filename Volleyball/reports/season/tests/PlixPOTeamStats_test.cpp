/*
 * Checks the team statistics report (304) against sums taken straight from the SEASON, ROSTERS,
 * COMPETITIONS and PERIODS tables. TeamStatsTest rebuilds the expected statistics rows in
 * ExpectedStats and the expected by-set tables in ExpectedBySet. StatRows reduces the page's first
 * table to the same caption-and-two-values shape. ExpectTeamStatsEqualRaw exports the page and
 * compares both tables. Each test first edits the raw tables or the selection (unpaired period
 * rows, a few matches, missing rows, nothing selected) and then expects the page to follow the raw
 * counts.
 */
#include "Volleyball/reports/season/PlixPOTeamStats.h"

#include <gtest/gtest.h>

#include <map>

#include "Volleyball/model/PlixCompleteMatchScore.h"
#include "Volleyball/reports/season/tests/SeasonReportTest.h"

namespace {

using TRows = std::vector<std::vector<std::string>>;

class TeamStatsTest : public SeasonReportTest {
protected:
    // The statistics rows (caption, team, opponents), counted raw.
    TRows ExpectedStats(unsigned long team) {
        const std::string t = std::to_string(team);
        // The sixteen sums shared by both sides; index 15 (ball handling errors) gets its own row
        // rather than a place in the section list.
        const std::string sums =
            "SELECT SUM(s.K), SUM(s.E), SUM(s.OA), SUM(s.ASSIST), SUM(s.OASSIST), SUM(s.EASSIST), SUM(s.SA), "
            "SUM(s.SE), SUM(s.SO), SUM(s.RE), SUM(s.REC), SUM(s.DIG), SUM(s.BS), SUM(s.BA), SUM(s.BE), SUM(s.BHE) "
            "FROM SEASON s JOIN ROSTERS r ON r.PLRID = s.PLRID WHERE ";
        // The team's side sums its players over every selected match. The opponents' side takes
        // every other roster only within the team's own matches, so rows from unrelated matches
        // stay out.
        const auto own = Rows(sums + "r.TMID = " + t + " AND s.COMPID IN (" + Selected() + ")")[0];
        const auto opp = Rows(sums + "r.TMID <> " + t + " AND s.COMPID IN (" + TeamSelected(team) + ")")[0];
        // Sets played come from the team's 'TM' roster row alone; COALESCE turns "no such rows"
        // into 0, which the rate lambda then shows as "0.0".
        const double sets =
            Rows("SELECT COALESCE(SUM(s.PLAYED), 0) FROM SEASON s JOIN ROSTERS r ON r.PLRID = s.PLRID WHERE r.TMID = " +
                 t + " AND r.NUMBER = 'TM' AND s.COMPID IN (" + Selected() + ")")[0][0]
                .AsDouble();
        const bool setWord = showSets;
        // A zero denominator yields the literal "0.0" rather than a division, so an empty season
        // never prints nan or inf.
        auto rate = [&](double n) { return sets == 0 ? std::string("0.0") : Fixed(n / sets, 1); };
        auto pct = [&](double n, double d) { return d == 0 ? std::string("0.0") : Cut(n / d); };
        TRows rows;
        // The first pass (the team) creates each row with its caption; the second pass (the
        // opponents) only appends its value, so both sides must list the values in the same order.
        for (const auto* side : {&own, &opp}) {
            auto d = [&](int i) { return (*side)[static_cast<size_t>(i)].AsDouble(); };
            // Derived totals, for example k=10, e=3, OA=7 gives ta=20 and an attack percentage of
            // (10-3)/20 = .35; ts is aces plus serve errors plus SO, and tr is reception errors
            // plus REC.
            const double k = d(0), e = d(1), ta = k + e + d(2), a = d(3), aa = a + d(4) + d(5), sa = d(6), se = d(7),
                         ts = sa + se + d(8), re = d(9), tr = re + d(10), dig = d(11), bs = d(12), ba = d(13),
                         be = d(14);
            const std::vector<std::pair<std::string, std::string>> values = {
                {"Kills", Count(k)},
                {"Errors", Count(e)},
                {"Total Attacks", Count(ta)},
                {"Attack Pct", pct(k - e, ta)},
                {setWord ? "Kills/Set" : "Kills/Game", rate(k)},
                {"Assists", Count(a)},
                {"Attempts", Count(aa)},
                {"Assist Pct", pct(a, aa)},
                {setWord ? "Assists/Set" : "Assists/Game", rate(a)},
                {"Aces", Count(sa)},
                {"Errors", Count(se)},
                {"Attempts", Count(ts)},
                {"Serve Pct", pct(ts - se, ts)},
                {setWord ? "Aces/Set" : "Aces/Game", rate(sa)},
                {"Errors", Count(re)},
                {setWord ? "Errors/Set" : "Errors/Game", rate(re)},
                {"Attempts", Count(tr)},
                {"Reception Pct", pct(tr - re, tr)},
                {"Digs", Count(dig)},
                {setWord ? "Digs/Set" : "Digs/Game", rate(dig)},
                {"Block Solo", Count(bs)},
                {"Block Assist", Count(ba)},
                {"Total Blocks", Fixed(bs + ba / 2, 1)},
                {setWord ? "Blocks Per Set" : "Blocks Per Game", rate(bs + ba / 2)},
                {"Block Errors", Count(be)},
            };
            // The captions repeat ("Errors", "Attempts"), so rows are matched by position, never
            // by caption.
            if (rows.empty())
                for (const auto& [caption, value] : values) rows.push_back({caption, value});
            else
                for (size_t i = 0; i < values.size(); ++i) rows[i].push_back(values[i].second);
        }
        // Appended after both passes with three cells; StatRows recognises it by that size and
        // caption.
        rows.push_back({"BALL HANDLING ERRORS", Count(own[15].AsDouble()), Count(opp[15].AsDouble())});
        // Attendance of the team's matches played or under way, by site.
        int64_t dates[3] = {}, totals[3] = {};
        // STATUS < 2 keeps matches played or under way. Site 0 is home, 1 is away and 2 is neutral
        // (LOCATION 'N' wins over the home check).
        for (const auto& r : Rows("SELECT CASE WHEN LOCATION = 'N' THEN 2 WHEN H_TMID = " + t +
                                  " THEN 0 ELSE 1 END, COUNT(*), SUM(ATTENDANCE) FROM COMPETITIONS WHERE STATUS < 2 "
                                  "AND COMPID IN (" +
                                  TeamSelected(team) + ") GROUP BY 1")) {
            dates[r[0].AsInt()] = r[1].AsInt64();
            totals[r[0].AsInt()] = r[2].AsInt64();
        }
        // The joint is "-" for home and "/" otherwise; 4 dates totalling 1000 give "4-250"
        // (integer division); no dates give "0-0".
        auto avg = [&](int s, const char* joint) {
            return dates[s] ? std::to_string(dates[s]) + joint + std::to_string(totals[s] / dates[s])
                            : std::string("0-0");
        };
        // The second column adds away and neutral attendance together.
        rows.push_back({"Total", std::to_string(totals[0]), std::to_string(totals[1] + totals[2])});
        rows.push_back({"Dates/Avg Per Date", avg(0, "-"), avg(1, "/")});
        rows.push_back({"Neutral site # /Avg", "", avg(2, "/")});
        return rows;
    }
    // The statistics rows of the page: caption and the two values.
    static TRows StatRows(const SHtmlTable& table) {
        TRows out;
        for (const auto& r : table.rows) {
            // Statistic rows on the page have four cells; the first is dropped. Other three-cell
            // rows, such as headings, are skipped.
            if (r.size() == 4)
                out.push_back({r[1], r[2], r[3]});
            else if (r.size() == 3 && r[0] == "BALL HANDLING ERRORS")
                out.push_back(r);
        }
        return out;
    }

    // The by-set tables counted raw: each game the pair of the team's row and
    // its opponent's row of one match, games 1 to 5.
    TRows ExpectedBySet(unsigned long team) {
        const std::string t = std::to_string(team);
        const std::string abbr = Rows("SELECT ABBREV FROM TEAMS WHERE TMID = " + t)[0][0].AsString();
        // Joining the team's period row to the opponent's row of the same game keeps only real
        // pairs. A game only one side has, a game outside 1 to 5, and a third team's row all drop
        // out. Forfeits are left to the loop below.
        const auto games = Rows(
            "SELECT a.COMPID, a.PERIODNUM, a.SCORE, b.SCORE FROM PERIODS a JOIN COMPETITIONS c ON c.COMPID = a.COMPID "
            "JOIN PERIODS b ON b.COMPID = a.COMPID AND b.PERIODNUM = a.PERIODNUM AND b.TMID = CASE WHEN c.H_TMID = " +
            t + " THEN c.V_TMID ELSE c.H_TMID END WHERE a.TMID = " + t +
            " AND a.PERIODNUM BETWEEN 1 AND 5 AND c.FORFEIT = 0 AND a.COMPID IN (" + TeamSelected(team) +
            ") ORDER BY a.COMPID");
        std::map<int64_t, std::pair<int, int>> setsByMatch;
        // Indexed by game number 1 to 5; slot 0 stays unused. A tied game counts for neither side.
        int wonBySet[2][6] = {};
        auto count = [&](int64_t match, int game, int64_t own, int64_t other) {
            auto& m = setsByMatch[match];
            if (own > other) ++m.first, ++wonBySet[0][game];
            if (own < other) ++m.second, ++wonBySet[1][game];
        };
        for (const auto& g : games) count(g[0].AsInt64(), g[1].AsInt(), g[2].AsInt64(), g[3].AsInt64());
        // A forfeit's games are those of its result, completed for the
        // forfeit's winner as the standings and Season Results complete it.
        for (const auto& f : Rows("SELECT COMPID, H_TMID, FORFEIT, STATUS FROM COMPETITIONS WHERE FORFEIT <> 0 AND "
                                  "COMPID IN (" +
                                  TeamSelected(team) + ")")) {
            // The forfeit's stored scores are laid into two five-game arrays and completed as the
            // report completes them; "TMID = home" is 1 for the home team's rows.
            TPlixGameScores home(5, 0), visitor(5, 0);
            for (const auto& r : Rows(
                     "SELECT TMID = " + f[1].AsString() +
                     ", PERIODNUM, SCORE FROM PERIODS WHERE PERIODNUM BETWEEN 1 AND 5 AND COMPID = " + f[0].AsString()))
                (r[0].AsInt() ? home : visitor)[static_cast<size_t>(r[1].AsInt() - 1)] =
                    static_cast<uint32_t>(r[2].AsInt64());
            PlixCompleteMatchScore(f[2].AsInt(), f[3].AsInt(), home, visitor, std::string(kSeason));
            const bool isHome = f[1].AsInt64() == static_cast<int64_t>(team);
            // All five games are counted; a game left 0-0 adds nothing since neither side is
            // ahead.
            for (size_t k = 0; k < 5; ++k)
                count(f[0].AsInt64(), static_cast<int>(k + 1), isHome ? home[k] : visitor[k],
                      isHome ? visitor[k] : home[k]);
        }
        // Indexed by the number of decided sets, so a 3-1 win adds to slot 4; a match with equal
        // set counts adds to neither side.
        int matchWins[2][6] = {};
        for (const auto& [id, m] : setsByMatch) {
            if (m.first > m.second) ++matchWins[0][m.first + m.second];
            if (m.second > m.first) ++matchWins[1][m.first + m.second];
        }
        // Unlike the two tables above, points sum every period row of games 1 to 5 in the team's
        // matches, with anyone but the team going to Opponents, and forfeits count their stored
        // scores only.
        int64_t points[2][6] = {};
        for (const auto& r :
             Rows("SELECT TMID = " + t +
                  ", PERIODNUM, SUM(SCORE) FROM PERIODS WHERE PERIODNUM BETWEEN 1 AND 5 AND COMPID IN (" +
                  TeamSelected(team) + ") GROUP BY 1, 2"))
            points[r[0].AsInt() ? 0 : 1][r[1].AsInt()] = r[2].AsInt64();
        TRows rows;
        // Emits the label, games 1 to 5 and their total.
        auto add = [&](const std::string& label, const auto& counts) {
            std::vector<std::string> row = {label};
            int64_t total = 0;
            for (int g = 1; g <= 5; ++g) {
                row.push_back(std::to_string(counts[g]));
                total += counts[g];
            }
            row.push_back(std::to_string(total));
            rows.push_back(row);
        };
        const std::vector<std::string> heading = {"1", "2", "3", "4", "5", "Total"};
        auto headingRow = [&](const std::string& label) {
            rows.push_back({label});
            rows.back().insert(rows.back().end(), heading.begin(), heading.end());
        };
        headingRow(showSets ? "MATCH WINS BY #SETS" : "MATCH WINS BY #GAMES");
        add(abbr, matchWins[0]);
        add("Opponents", matchWins[1]);
        headingRow(showSets ? "SETS WON BY SET" : "GAMES WON BY GAME");
        add(abbr, wonBySet[0]);
        add("Opponents", wonBySet[1]);
        headingRow(showSets ? "POINTS BY SET" : "POINTS BY GAME");
        add(abbr, points[0]);
        add("Opponents", points[1]);
        return rows;
    }

    // The page must hold exactly two tables: the statistics and the by-set block.
    void ExpectTeamStatsEqualRaw(unsigned long team) {
        SCOPED_TRACE(team);
        const auto tables = Tables(304, team);
        ASSERT_EQ(tables.size(), 2u);
        EXPECT_EQ(StatRows(tables[0]), ExpectedStats(team));
        EXPECT_EQ(Lines(tables[1]), ExpectedBySet(team));
    }

    // Must be set together with SetShowSets so the expected captions use the same word as the
    // page.
    bool showSets = true;
};

TEST_F(TeamStatsTest, EverySectionAndSetTableEqualsRawCounts) {
    for (unsigned long team : {ids.teams[2], ids.teams[16]}) ExpectTeamStatsEqualRaw(team);
    const auto tables = Tables(304, ids.teams[2]);
    // Row 1 names the team by its abbreviation, which must reach the cell unescaped as text.
    EXPECT_EQ(tables[0].rows[1], (std::vector<std::string>{"TEAM STATISTICS", "T&C", "OPP"}));
}

// Rows that do not pair up: a game only one side has a row for, a game
// numbered outside 1 to 5, and a row of a team not in the match. The tables
// count the pairs of the team and its opponent alone.
TEST_F(TeamStatsTest, SetTablesCountOnlyTheTeamsPairsOfGamesOneToFive) {
    const unsigned long team = ids.teams[4];
    const auto matches = Rows(TeamSelected(team) + " AND STATUS = 0 ORDER BY COMPID");
    ASSERT_GE(matches.size(), 2u);
    // Match a loses the opponent's game 2 row, leaving the team's row unpaired.
    const std::string a = std::to_string(matches[0][0].AsInt64()), b = std::to_string(matches[1][0].AsInt64());
    Db().ExecuteRaw("DELETE FROM PERIODS WHERE COMPID = " + a + " AND PERIODNUM = 2 AND TMID <> " +
                    std::to_string(team));
    // The team wins game 1 of match b by far; a stranger's row (its id above
    // both teams', so last in the game) would make it a loss.
    Db().ExecuteRaw("UPDATE PERIODS SET SCORE = 50 WHERE PERIODNUM = 1 AND COMPID = " + b +
                    " AND TMID = " + std::to_string(team));
    // The stranger must be neither team of match b, or its row would pair like a real opponent's.
    const auto pair = Rows("SELECT H_TMID, V_TMID FROM COMPETITIONS WHERE COMPID = " + b)[0];
    unsigned long stranger = ids.teams[19];
    if (stranger == static_cast<unsigned long>(pair[0].AsInt64()) ||
        stranger == static_cast<unsigned long>(pair[1].AsInt64()))
        stranger = ids.teams[18];
    // Adds a game 13 row for the team and the stranger's 99-point game 1 row to match b.
    Db().ExecuteRaw("INSERT INTO PERIODS (COMPID, TMID, PERIODNUM, SCORE) VALUES (" + b + ", " + std::to_string(team) +
                    ", 13, 30), (" + b + ", " + std::to_string(stranger) + ", 1, 99)");
    ExpectTeamStatsEqualRaw(team);
}

TEST_F(TeamStatsTest, GameWordsWhenTheSeasonDoesNotShowSets) {
    SetShowSets(false);
    // The fixture's copy of the setting, so the expected captions use "Game".
    showSets = false;
    ExpectTeamStatsEqualRaw(ids.teams[7]);
}

// A few of the season's matches selected: the team's own rows are then read
// match by match, not player by player; the same sums of those matches.
TEST_F(TeamStatsTest, AFewSelectedMatchesCountTheirRowsAlone) {
    const unsigned long team = ids.teams[9];
    std::vector<unsigned long> few;
    for (const auto& r : Rows(TeamSelected(team) + " ORDER BY COMPID LIMIT 2"))
        few.push_back(static_cast<unsigned long>(r[0].AsInt64()));
    ASSERT_EQ(few.size(), 2u);
    // With two matches selected, both sides' sums and the sets played come from those matches
    // alone.
    SelectMatches(few);
    ExpectTeamStatsEqualRaw(team);
}

// A match of the team with its opponents' rows alone, and another whose
// team player has no rows: the sums and the sets of the rows that are there.
TEST_F(TeamStatsTest, MatchesWithoutTheTeamsRowsOrItsTeamPlayer) {
    const unsigned long team = ids.teams[12];
    const std::string t = std::to_string(team);
    const auto matches = Rows(TeamSelected(team) + " AND COMPID IN (SELECT COMPID FROM SEASON) ORDER BY COMPID");
    ASSERT_GE(matches.size(), 2u);
    const std::string a = matches[0][0].AsString(), b = matches[1][0].AsString();
    // Match a keeps only its opponents' rows; match b loses only the team's 'TM' row, so it adds
    // to the sums but not to the sets played.
    Db().ExecuteRaw("DELETE FROM SEASON WHERE COMPID = " + a +
                    " AND PLRID IN (SELECT PLRID FROM ROSTERS WHERE TMID = " + t + ")");
    Db().ExecuteRaw("DELETE FROM SEASON WHERE COMPID = " + b +
                    " AND PLRID IN (SELECT PLRID FROM ROSTERS WHERE NUMBER = 'TM' AND TMID = " + t + ")");
    const auto tables = Tables(304, team);
    ASSERT_EQ(tables.size(), 2u);
    // Only the statistics table is compared, since these deletions leave PERIODS untouched.
    EXPECT_EQ(StatRows(tables[0]), ExpectedStats(team));
}

TEST_F(TeamStatsTest, NoSelectedMatchGivesZeros) {
    SelectMatches({});
    const auto tables = Tables(304, ids.teams[0]);
    ASSERT_EQ(tables.size(), 2u);
    for (const auto& r : StatRows(tables[0])) {
        SCOPED_TRACE(r[0]);
        // Percentages, per-set rates and blocks per set print "0.0" with zero sets, as does Total
        // Blocks, which is always formatted with one decimal.
        const bool ratio =
            r[0].find("Pct") != std::string::npos || r[0].find("/Set") != std::string::npos || r[0] == "Blocks Per Set";
        if (r[0] == "Dates/Avg Per Date") {
            EXPECT_EQ(r[1], "0-0");
            EXPECT_EQ(r[2], "0-0");
        } else if (r[0] == "Neutral site # /Avg") {
            EXPECT_EQ(r[2], "0-0");
        } else {
            EXPECT_EQ(r[1], ratio || r[0] == "Total Blocks" ? "0.0" : "0");
            EXPECT_EQ(r[2], r[1]);
        }
    }
    // Heading rows are skipped; every count row must be all zeros.
    for (const auto& r : Lines(tables[1])) {
        if (r[0] != "MATCH WINS BY #SETS" && r[0] != "SETS WON BY SET" && r[0] != "POINTS BY SET") {
            EXPECT_EQ(r, (std::vector<std::string>{r[0], "0", "0", "0", "0", "0", "0"}));
        }
    }
    EXPECT_EQ(ExpectedBySet(ids.teams[0]), Lines(tables[1]));
}

}  // namespace
