// The season pass ratings (306) and the season serving (307): players, the
// team's totals and its opponents' in the team's matches, against raw sums.

#include <gtest/gtest.h>

#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Volleyball/reports/season/tests/SeasonReportTest.h"

namespace {

using TRows = std::vector<std::vector<std::string>>;

class SeasonPassServeTest : public SeasonReportTest {
protected:
    // The team's sets: its team player's PLAYED over the selected matches.
    double TeamSets(unsigned long team) {
        return Rows(
                   "SELECT COALESCE(SUM(s.PLAYED), 0) FROM SEASON s JOIN ROSTERS r ON r.PLRID = s.PLRID WHERE "
                   "r.TMID = " +
                   std::to_string(team) + " AND r.NUMBER = 'TM' AND s.COMPID IN (" + Selected() + ")")[0][0]
            .AsDouble();
    }
    // "NO", "Player", then the sums, per player ordered by number, or for
    // the team's rows or its opponents' rows in its matches.
    std::vector<std::vector<CKorvexVariant>> Sums(unsigned long team, const std::string& sums, int kind) {
        const std::string t = std::to_string(team);
        const std::string from = " FROM SEASON s JOIN ROSTERS r ON r.PLRID = s.PLRID WHERE ";
        if (kind == 0)
            return Rows("SELECT r.NUMBER, rtrim(r.LASTNAME || ', ' || r.FIRSTNAME), " + sums + from + "r.TMID = " + t +
                        " AND s.COMPID IN (" + Selected() + ") GROUP BY r.PLRID ORDER BY r.NUMBER");
        return Rows("SELECT '', '', " + sums + from + "r.TMID " + (kind == 1 ? "=" : "<>") + " " + t +
                    " AND s.COMPID IN (" + TeamSelected(team) + ")");
    }
    // A table's rows as the page shows them: players, then the two totals
    // rows with their label in place of the number and the name.
    static TRows Shown(const SHtmlTable& table) {
        TRows out;
        for (size_t i = 1; i < table.rows.size(); ++i)
            if (table.rows[i].size() > 1) out.push_back(table.rows[i]);
        return out;
    }
    static void Label(TRows& rows, size_t at, const std::string& label) {
        rows[at].erase(rows[at].begin());
        rows[at][0] = label;
    }

    TRows ExpectedPassRatings(unsigned long team) {
        const std::string sums =
            "SUM(s.PLAYED), SUM(MAX(s.PATT - s.RE, 0)), SUM(s.RE), SUM(s.REC), SUM(s.P1), SUM(s.P2), SUM(s.P3), "
            "SUM(s.PATT), SUM(s.PTOT)";
        TRows rows;
        for (int kind = 0; kind < 3; ++kind)
            for (const auto& r : Sums(team, sums, kind)) {
                auto d = [&](int i) { return r[static_cast<size_t>(i)].AsDouble(); };
                const double sets = kind == 0 ? d(2) : TeamSets(team);
                const double re = d(4), rec = d(5), patt = d(9);  // the counted receptions, as the box score
                rows.push_back({r[0].AsString(), r[1].AsString(), Count(sets), Count(d(3)), Count(re),
                                Cut(Div(rec, rec + re)), Count(re), Count(d(6)), Count(d(7)), Count(d(8)), Count(patt),
                                Count(d(10)), Fixed(Div(d(10), patt), 2), Fixed(100 * Div(d(8), patt), 1)});
            }
        Label(rows, rows.size() - 2, "Team Totals:");
        Label(rows, rows.size() - 1, "Opp Totals:");
        return rows;
    }

    TRows ExpectedServing(unsigned long team) {
        const std::string sums =
            "SUM(s.PLAYED), SUM(s.SA), SUM(s.SE), SUM(s.SO), "
            "SUM(CASE WHEN r.NUMBER = 'TM' THEN s.PLAYED ELSE 0 END)";
        TRows rows;
        for (int kind = 0; kind < 3; ++kind)
            for (const auto& r : Sums(team, sums, kind)) {
                auto d = [&](int i) { return r[static_cast<size_t>(i)].AsDouble(); };
                // A player's own sets; a side's sets are its team players'.
                const double sets = kind == 0 ? d(2) : d(6);
                const double sa = d(3), se = d(4), ta = sa + se + d(5);
                auto rate = [&](double n, double by) { return Fixed(Div(n, by), 2); };
                rows.push_back({r[0].AsString(), r[1].AsString(), Count(sets), Count(sa), Count(se), Count(ta),
                                Cut(Div(ta - se, ta)), rate(ta, sets), rate(sa, sets), rate(se, sets), rate(sa, se),
                                rate(sa, ta), rate(se, ta)});
            }
        Label(rows, rows.size() - 2, "Team Totals:");
        Label(rows, rows.size() - 1, "Opp Totals:");
        return rows;
    }
};

TEST_F(SeasonPassServeTest, PassRatingsEqualRawSumsForTwoTeams) {
    for (unsigned long team : {ids.teams[2], ids.teams[13]}) {
        SCOPED_TRACE(team);
        const auto tables = Tables(306, team);
        ASSERT_EQ(tables.size(), 1u);
        EXPECT_EQ(tables[0].rows[0], (std::vector<std::string>{"NO", "Player", "SP", "REC", "RE", "%", "P0", "P1", "P2",
                                                               "P3", "TOT", "PTS", "AVG", "P3%"}));
        EXPECT_EQ(Shown(tables[0]), ExpectedPassRatings(team));
    }
}

TEST_F(SeasonPassServeTest, ServingEqualsRawSumsForTwoTeams) {
    for (unsigned long team : {ids.teams[2], ids.teams[13]}) {
        SCOPED_TRACE(team);
        const auto tables = Tables(307, team);
        ASSERT_EQ(tables.size(), 1u);
        EXPECT_EQ(tables[0].rows[0], (std::vector<std::string>{"NO", "Player", "SP", "SA", "SE", "TA", "Pct", "TA/Set",
                                                               "SA/Set", "SE/Set", "SA/SE", "SA/TA", "SE/TA"}));
        EXPECT_EQ(Shown(tables[0]), ExpectedServing(team));
    }
}

// A few of the season's matches selected: the team's own rows are then read
// match by match, not player by player; the same sums of those matches.
TEST_F(SeasonPassServeTest, AFewSelectedMatchesCountTheirRowsAlone) {
    const unsigned long team = ids.teams[13];
    std::vector<unsigned long> few;
    for (const auto& r : Rows(TeamSelected(team) + " ORDER BY COMPID DESC LIMIT 3"))
        few.push_back(static_cast<unsigned long>(r[0].AsInt64()));
    SelectMatches(few);
    EXPECT_EQ(Shown(Tables(306, team)[0]), ExpectedPassRatings(team));
    EXPECT_EQ(Shown(Tables(307, team)[0]), ExpectedServing(team));
}

// A player with no serve and no set, a match whose team player played no
// set, and the season's game words.
TEST_F(SeasonPassServeTest, EmptyCountsGiveZerosAndGameWords) {
    const unsigned long team = ids.teams[8];
    const std::string t = std::to_string(team);
    Db().ExecuteRaw(
        "UPDATE SEASON SET PLAYED = 0, SA = 0, SE = 0, SO = 0, P1 = 0, P2 = 0, P3 = 0, PATT = 0, PTOT = 0, "
        "RE = 0, REC = 0 WHERE PLRID = (SELECT MIN(PLRID) FROM ROSTERS WHERE TMID = " +
        t + " AND NUMBER <> 'TM')");
    Db().ExecuteRaw("UPDATE SEASON SET PLAYED = 0 WHERE PLRID = (SELECT PLRID FROM ROSTERS WHERE TMID = " + t +
                    " AND NUMBER = 'TM') AND COMPID = (" + TeamSelected(team) + " ORDER BY COMPID LIMIT 1)");
    SetShowSets(false);
    auto tables = Tables(307, team);
    EXPECT_EQ(tables[0].rows[0][2], "GP");
    EXPECT_EQ(tables[0].rows[0][7], "TA/Gm");
    EXPECT_EQ(Shown(tables[0]), ExpectedServing(team));
    tables = Tables(306, team);
    EXPECT_EQ(tables[0].rows[0][2], "GP");
    EXPECT_EQ(Shown(tables[0]), ExpectedPassRatings(team));
}

// A game with more reception errors than pass attempts counts no
// reception, whatever the player's other games of the match hold: "REC" is
// counted game by game, not from the match's sums.
TEST_F(SeasonPassServeTest, ReceptionsAreCountedGameByGame) {
    const unsigned long team = ids.teams[4];
    // A player of the team with rows for games 1 and 2 of one of its matches.
    const auto found = Rows(
        "SELECT s.PLRID, s.COMPID FROM SEASON s JOIN ROSTERS r ON r.PLRID = s.PLRID WHERE r.TMID = " +
        std::to_string(team) + " AND r.NUMBER <> 'TM' AND s.PERIODNUM = 2 AND s.COMPID IN (" + TeamSelected(team) +
        ") AND EXISTS (SELECT 1 FROM SEASON g WHERE g.PLRID = s.PLRID AND g.COMPID = s.COMPID AND g.PERIODNUM = 1) "
        "ORDER BY s.COMPID, s.PLRID LIMIT 1");
    ASSERT_EQ(found.size(), 1u);
    const std::string player = found[0][0].AsString(), match = found[0][1].AsString();
    Db().ExecuteRaw("UPDATE SEASON SET PATT = 0, RE = 3, P1 = 0, P2 = 0, P3 = 0, PTOT = 0 WHERE PLRID = " + player +
                    " AND COMPID = " + match + " AND PERIODNUM = 1");
    Db().ExecuteRaw("UPDATE SEASON SET PATT = 5, RE = 1, P1 = 2, P2 = 2, P3 = 1, PTOT = 7 WHERE PLRID = " + player +
                    " AND COMPID = " + match + " AND PERIODNUM = 2");
    const TRows expected = ExpectedPassRatings(team);
    EXPECT_EQ(Shown(Tables(306, team)[0]), expected);
    // The player's row: 4 counted where the sums' 5 - 4 would give 1.
    const auto counted = Rows("SELECT SUM(MAX(PATT - RE, 0)), SUM(PATT) - SUM(RE) FROM SEASON WHERE PLRID = " + player +
                              " AND COMPID = " + match + " AND PERIODNUM <= 2");
    EXPECT_EQ(counted[0][0].AsDouble() - counted[0][1].AsDouble(), 3);
}

// Players level on their number keep the roster's order (by player id) in
// both reports, each with sums of their own rows; a player with no first
// name is shown by the last name alone.
TEST_F(SeasonPassServeTest, PlayersLevelOnNumberKeepTheRosterOrder) {
    const unsigned long team = ids.teams[11];
    const std::string t = std::to_string(team);
    const auto players = Rows("SELECT PLRID, NUMBER FROM ROSTERS WHERE TMID = " + t +
                              " AND NUMBER <> 'TM' AND PLRID IN (SELECT PLRID FROM SEASON) ORDER BY PLRID");
    ASSERT_GE(players.size(), 3u);
    const std::string first = players[0][0].AsString(), last = players.back()[0].AsString();
    // The last player takes the first's number; the first loses its first name.
    Db().ExecuteRaw("UPDATE ROSTERS SET NUMBER = (SELECT NUMBER FROM ROSTERS WHERE PLRID = " + first +
                    ") WHERE PLRID = " + last);
    Db().ExecuteRaw("UPDATE ROSTERS SET FIRSTNAME = '' WHERE PLRID = " + first);
    const auto names = Rows("SELECT rtrim(LASTNAME || ', ' || FIRSTNAME) FROM ROSTERS WHERE PLRID IN (" + first + ", " +
                            last + ") ORDER BY PLRID");
    for (int id : {306, 307}) {
        SCOPED_TRACE(id);
        const TRows shown = Shown(Tables(id, team)[0]);
        std::vector<std::string> level;
        for (const auto& row : shown)
            if (row[0] == players[0][1].AsString()) level.push_back(row[1]);
        EXPECT_EQ(level, (std::vector<std::string>{names[0][0].AsString(), names[1][0].AsString()}));
        EXPECT_EQ(level[0].back(), ',');
        EXPECT_EQ(shown, id == 306 ? ExpectedPassRatings(team) : ExpectedServing(team));
    }
}

// With another season open, the reports read the season selected for them.
TEST_F(SeasonPassServeTest, ReportsReadTheSelectedSeasonWhileAnotherIsOpen) {
    const unsigned long team = ids.teams[5];
    const TRows serving = ExpectedServing(team), passing = ExpectedPassRatings(team);
    GKorvexSeasonDBClient::CloseSeason();
    const std::string seasons = GKorvexNameGenerator::GetDataRoot() + "/seasons";
    std::filesystem::copy(seasons + "/" + kSeason, seasons + "/Other", std::filesystem::copy_options::recursive);
    ASSERT_EQ(GKorvexSeasonDBClient::OpenSeason("Other"), 1);
    Db().ExecuteRaw("UPDATE SEASON SET SA = 0, SE = 0, SO = 0, P3 = 0");
    EXPECT_EQ(Shown(Tables(307, team)[0]), serving);
    EXPECT_EQ(Shown(Tables(306, team)[0]), passing);
}

}  // namespace
