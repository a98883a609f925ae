// The match-by-match reports (400 to 404): each row, the totals and the
// averages against raw sums of the generated season, the sets counted from
// the game scores, and the comparison paired by match.

#include "Volleyball/reports/season/PlixPOMatchByMatch.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "Volleyball/reports/season/tests/SeasonReportTest.h"

namespace {

using TRows = std::vector<std::vector<std::string>>;

class MatchByMatchTest : public SeasonReportTest {
protected:
    enum ESide { eTeam, eOpponents, ePlayer };

    // The sets a match counts for the team: games both teams scored, not level.
    std::pair<int, int> Sets(unsigned long match, unsigned long team) {
        const std::string t = std::to_string(team), c = std::to_string(match);
        const auto r = Rows(
            "SELECT COALESCE(SUM(a.SCORE > b.SCORE), 0), COALESCE(SUM(a.SCORE < b.SCORE), 0) FROM PERIODS a "
            "JOIN COMPETITIONS m ON m.COMPID = a.COMPID JOIN PERIODS b ON b.COMPID = a.COMPID AND b.PERIODNUM = "
            "a.PERIODNUM AND b.TMID = CASE WHEN m.H_TMID = " +
            t + " THEN m.V_TMID ELSE m.H_TMID END WHERE a.COMPID = " + c + " AND a.TMID = " + t)[0];
        return {r[0].AsInt(), r[1].AsInt()};
    }

    // The rows the table should show (matches, TOTALS, the averages): of
    // the team's players, of the players who faced it, or of one player.
    TRows Expected(unsigned long team, ESide side, unsigned long player = 0) {
        const std::string t = std::to_string(team);
        const std::string who = side == eTeam        ? "r.TMID = " + t
                                : side == eOpponents ? "r.TMID <> " + t
                                                     : "r.PLRID = " + std::to_string(player);
        const auto rows = Rows(
            "SELECT c.COMPID, strftime('%m/%d/%Y', c.DATE), o.TEAMSHORT, SUM(s.PLAYED), SUM(s.K), SUM(s.E), "
            "SUM(s.OA + s.K + s.E), SUM(s.ASSIST), SUM(s.SA), SUM(s.SE), SUM(s.RE), SUM(s.DIG), SUM(s.BS), "
            "SUM(s.BA), SUM(s.BE), SUM(s.BHE) FROM SEASON s JOIN ROSTERS r ON r.PLRID = s.PLRID "
            "JOIN COMPETITIONS c ON c.COMPID = s.COMPID JOIN TEAMS o ON o.TMID = CASE WHEN c.H_TMID = " +
            t + " THEN c.V_TMID ELSE c.H_TMID END WHERE s.COMPID IN (" + TeamSelected(team) + ") AND " + who +
            " GROUP BY c.COMPID ORDER BY c.DATE, c.COMPID");
        const bool setCount = side != ePlayer;
        auto blocks = [&](double bs, double ba) { return setCount ? Format("%.1f", bs + ba / 2) : Count(bs + ba); };
        // K E TA A SA SE RE DIG BS BA BE BHE
        double totals[12] = {};
        double sets = 0;
        TRows out;
        for (const auto& r : rows) {
            auto d = [&](int i) { return r[static_cast<size_t>(i)].AsDouble(); };
            const double matchSets = setCount ? [&] {
                auto [won, lost] = Sets(static_cast<unsigned long>(r[0].AsInt64()), team);
                return double(won + lost);
            }()
                                              : d(3);
            sets += matchSets;
            std::vector<std::string> row = {r[1].AsString(), r[2].AsString(), Count(matchSets)};
            for (int i = 0; i < 12; ++i) totals[i] += d(4 + i);
            row.insert(row.end(), {Count(d(4)), Count(d(5)), Count(d(6)), Cut(Div(d(4) - d(5), d(6)))});
            for (int i = 7; i <= 14; ++i) row.push_back(Count(d(i)));
            row.push_back(blocks(d(12), d(13)));
            row.push_back(Count(d(15)));
            out.push_back(row);
        }
        std::vector<std::string> total = {"TOTALS",
                                          "",
                                          Count(sets),
                                          Count(totals[0]),
                                          Count(totals[1]),
                                          Count(totals[2]),
                                          totals[2] == 0 ? ".000" : Cut((totals[0] - totals[1]) / totals[2])};
        for (int i = 3; i <= 10; ++i) total.push_back(Count(totals[i]));
        total.push_back(blocks(totals[8], totals[9]));
        total.push_back(Count(totals[11]));
        out.push_back(total);
        // No sets average to 0, in the form of the report's other averages.
        auto avg = [&](double v) {
            const double a = sets == 0 ? 0.0 : v / sets;
            return setCount ? Cut(a, 1) : Fixed(a, 1);
        };
        std::vector<std::string> average = {
            GetShowSets() ? "AVG / SET" : "AVG / GM", "", "", avg(totals[0]), avg(totals[1]), avg(totals[2]), ""};
        for (int i = 3; i <= 10; ++i) average.push_back(avg(totals[i]));
        average.push_back(avg(setCount ? totals[8] + totals[9] / 2 : totals[8] + totals[9]));
        average.push_back(avg(totals[11]));
        out.push_back(average);
        return out;
    }
    bool GetShowSets() const { return showSets; }

    // The team's selected matches that have rows, by date.
    std::vector<std::vector<CKorvexVariant>> MatchesWithRows(unsigned long team) {
        return Rows("SELECT COMPID FROM COMPETITIONS WHERE COMPID IN (" + TeamSelected(team) +
                    ") AND COMPID IN (SELECT COMPID FROM SEASON) ORDER BY DATE, COMPID");
    }
    // Removes a match's rows of the team's players (op "=") or of the others ("<>").
    void DeleteSide(const std::string& match, unsigned long team, const char* op) {
        Db().ExecuteRaw("DELETE FROM SEASON WHERE COMPID = " + match +
                        " AND PLRID IN (SELECT PLRID FROM ROSTERS WHERE TMID " + op + " " + std::to_string(team) + ")");
    }

    // The rows of a match-by-match table under its two heading rows.
    static TRows Body(const SHtmlTable& table) {
        TRows lines = Lines(table);
        return TRows(lines.begin() + 2, lines.end());
    }

    bool showSets = true;
};

// The team's and the opponents' match by match of two teams (one named
// with markup): every row, the totals, and the averages per set counted
// from the game scores.
TEST_F(MatchByMatchTest, TeamAndOpponentRowsAreTheRawSums) {
    for (unsigned long team : {ids.markupTeam, ids.teams[5]}) {
        SCOPED_TRACE(team);
        const auto teamPage = Tables(400, team);
        ASSERT_GE(teamPage.size(), 2u);
        EXPECT_EQ(teamPage[0].Cell(0, 0),
                  Rows("SELECT ABBREV FROM TEAMS WHERE TMID = " + std::to_string(team))[0][0].AsString());
        const TRows lines = Lines(teamPage[1]);
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[1], (std::vector<std::string>{"Date", "Opponent", "SP", "K", "E", "TA", "Pct", "A", "SA", "SE",
                                                      "RE", "DIG", "BS", "BA", "BE", "Total", "BHE"}));
        EXPECT_EQ(Body(teamPage[1]), Expected(team, eTeam));
        EXPECT_NE(teamPage[1].rows.back()[0].find("Overall Record"), std::string::npos);

        const auto oppPage = Tables(401, team);
        ASSERT_GE(oppPage.size(), 2u);
        EXPECT_NE(oppPage[0].Cell(0, 0).find("OPPONENTS"), std::string::npos);
        EXPECT_EQ(Body(oppPage[1]), Expected(team, eOpponents));
    }
}

// Every player's block (played mode: the player's own sets, averages with
// their leading 0), and one player's report for the player of the report
// options.
TEST_F(MatchByMatchTest, PlayerBlocksAndTheIndividualReport) {
    const unsigned long team = ids.teams[2];
    // A player without a match gets its block with zeros; an inactive one none.
    Db().ExecuteRaw("INSERT INTO ROSTERS (TMID, NUMBER, FIRSTNAME, LASTNAME, PLRACTIVE) VALUES (" +
                    std::to_string(team) + ", '15', 'New', 'Comer', 1), (" + std::to_string(team) +
                    ", '16', 'Gone', 'Away', 0)");
    const auto players =
        Rows("SELECT PLRID, NUMBER || ' ' || FIRSTNAME || ' ' || LASTNAME FROM ROSTERS WHERE TMID = " +
             std::to_string(team) + " AND PLRACTIVE <> 0 AND TRIM(NUMBER) <> 'TM' ORDER BY NUMBER, PLRID");
    ASSERT_EQ(Export(402, team), 1);
    ASSERT_TRUE(ParsesCleanly(Page(402, team)));
    const auto tables = CHtmlPage::Load(Page(402, team)).Tables();
    ASSERT_FALSE(tables.empty());
    // The one table: per player a spacer, the name, two heading rows, the
    // rows, TOTALS and the averages.
    TRows expected;
    for (const auto& p : players) {
        expected.push_back({p[1].AsString()});
        expected.push_back({});  // first heading row
        expected.push_back({});  // second heading row
        for (auto& row : Expected(team, ePlayer, static_cast<unsigned long>(p[0].AsInt64()))) expected.push_back(row);
    }
    TRows shown;
    for (const auto& row : tables[0].rows) {
        if (row.size() == 1 && row[0].empty()) continue;  // spacers and rules
        shown.push_back(row);
    }
    ASSERT_EQ(shown.size(), expected.size());
    for (size_t i = 0; i < shown.size(); ++i)
        if (!expected[i].empty()) {
            EXPECT_EQ(shown[i], expected[i]) << i;
        }
    // The player without a match averages 0.0 everywhere, as a player with
    // matches and a zero count does, not ".000".
    const auto comer = std::find(shown.begin(), shown.end(), std::vector<std::string>{"15 New Comer"});
    ASSERT_NE(comer, shown.end());
    const auto averages =
        std::find_if(comer, shown.end(), [](const auto& r) { return !r.empty() && r[0] == "AVG / SET"; });
    ASSERT_NE(averages, shown.end());
    EXPECT_EQ(*averages, (std::vector<std::string>{"AVG / SET", "", "", "0.0", "0.0", "0.0", "", "0.0", "0.0", "0.0",
                                                   "0.0", "0.0", "0.0", "0.0", "0.0", "0.0", "0.0"}));

    const auto player = players[3];
    CKvRegistry().PoSetSelPlayer(static_cast<unsigned long>(player[0].AsInt64()));
    ASSERT_EQ(Export(403, team), 1);
    EXPECT_TRUE(ui.menus.empty());
    const std::string page = Page(403, static_cast<unsigned long>(player[0].AsInt64()));
    ASSERT_TRUE(ParsesCleanly(page));
    const auto individual = CHtmlPage::Load(page).Tables();
    ASSERT_EQ(individual.size(), 2u);  // the title and the table, no record block
    const auto name =
        Rows("SELECT '# ' || NUMBER || ' ' || LASTNAME || ' , ' || FIRSTNAME FROM ROSTERS WHERE PLRID = " +
             std::to_string(player[0].AsInt64()))[0][0];
    EXPECT_EQ(individual[0].Cell(0, 0), name.AsString());
    EXPECT_EQ(Body(individual[1]), Expected(team, ePlayer, static_cast<unsigned long>(player[0].AsInt64())));
}

// Without a player in the report options the user picks one; a cancelled
// pick writes nothing and says that a player must be chosen.
TEST_F(MatchByMatchTest, IndividualReportAsksForItsPlayer) {
    const unsigned long team = ids.teams[4];
    CKvRegistry().PoSetSelPlayer(0);
    ui.menuAnswers.push_back(0);
    EXPECT_EQ(Export(403, team), 0);
    ASSERT_EQ(ui.menus.size(), 1u);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0],
              "Unable To Create Individual Match by Match Report:\nA player must be chosen for this report.");
    EXPECT_FALSE(std::filesystem::exists(ReportFolder()) && !std::filesystem::is_empty(ReportFolder()));

    ui.menuAnswers.push_back(3);
    ASSERT_EQ(Export(403, team), 1);
    const auto picked = Rows("SELECT PLRID FROM ROSTERS WHERE TMID = " + std::to_string(team) +
                             " AND TRIM(NUMBER) <> 'TM' ORDER BY LASTNAME, FIRSTNAME, PLRID LIMIT 1 OFFSET 2")[0][0];
    const std::string page = Page(403, static_cast<unsigned long>(picked.AsInt64()));
    ASSERT_TRUE(ParsesCleanly(page));
    EXPECT_EQ(Body(CHtmlPage::Load(page).Tables()[1]),
              Expected(team, ePlayer, static_cast<unsigned long>(picked.AsInt64())));
}

// The opponents are the players who faced the team: a season-wide
// selection lists no match of two other teams.
TEST_F(MatchByMatchTest, OpponentsAreOnlyThoseWhoFacedTheTeam) {
    const unsigned long team = ids.teams[7];
    const auto tables = Tables(401, team);
    ASSERT_GE(tables.size(), 2u);
    const TRows body = Body(tables[1]);
    const int64_t teamMatches = Scalar("SELECT COUNT(*) FROM (" + TeamSelected(team) + ")");
    EXPECT_LE(static_cast<int64_t>(body.size()) - 2, teamMatches);
    const int64_t faced = Scalar(
        "SELECT COALESCE(SUM(s.K), 0) FROM SEASON s JOIN ROSTERS r ON r.PLRID = s.PLRID "
        "WHERE r.TMID <> " +
        std::to_string(team) + " AND s.COMPID IN (" + TeamSelected(team) + ")");
    EXPECT_EQ(body[body.size() - 2][3], std::to_string(faced));
}

// The comparison: each cell the team's and its opponents' value, sets won
// and lost, paired by match even when one side has no rows in a match.
TEST_F(MatchByMatchTest, ComparisonPairsTheSidesByMatch) {
    const unsigned long team = ids.teams[5];
    const auto matches = MatchesWithRows(team);
    ASSERT_GE(matches.size(), 3u);
    // The opponents of the first match lose their rows.
    DeleteSide(matches[0][0].AsString(), team, "<>");

    const TRows own = Expected(team, eTeam), opp = Expected(team, eOpponents);
    ASSERT_EQ(own.size(), opp.size() + 1);
    const auto tables = Tables(404, team);
    ASSERT_GE(tables.size(), 2u);
    const TRows lines = Lines(tables[1]);
    EXPECT_EQ(lines[1][0], "Opponent");
    EXPECT_EQ(lines[1][1], "Score");
    const TRows body(lines.begin() + 2, lines.end());
    ASSERT_EQ(body.size(), own.size() - 1);  // the matches and Totals, no averages
    double won = 0, lost = 0;
    for (size_t i = 0; i + 1 < body.size(); ++i) {
        SCOPED_TRACE(i);
        const std::vector<std::string>& o = own[i];
        // The first match has no opponents' rows: zeros on their side.
        const std::vector<std::string> zero = {"",  "",  "0", "0", "0", "0", ".000", "0", "0",
                                               "0", "0", "0", "0", "0", "0", "0.0",  "0"};
        const std::vector<std::string>& p = i == 0 ? zero : opp[i - 1];
        auto [w, l] = Sets(static_cast<unsigned long>(matches[i][0].AsInt64()), team);
        won += w;
        lost += l;
        EXPECT_EQ(body[i][0], o[1]);
        EXPECT_EQ(body[i][1], Format("%d-%d", w, l));
        EXPECT_EQ(body[i][2], o[2]);
        for (int k : {3, 4, 5}) EXPECT_EQ(body[i][k], o[k] + "/" + p[k]);
        EXPECT_EQ(body[i][6], o[6] + "/" + p[6]);
        for (int k = 7; k <= 14; ++k) EXPECT_EQ(body[i][k], o[k] + "/" + p[k]);
        EXPECT_EQ(body[i][15], o[15] + "/" + p[15]);
        EXPECT_EQ(body[i][16], o[16] + "/" + p[16]);
    }
    const std::vector<std::string>& totals = body.back();
    const std::vector<std::string>& ownTotals = own[own.size() - 2];
    const std::vector<std::string>& oppTotals = opp[opp.size() - 2];
    EXPECT_EQ(totals[0], "Totals");
    EXPECT_EQ(totals[1], Format("%.0f-%.0f", won, lost));
    EXPECT_EQ(totals[2], ownTotals[2]);
    for (int k : {3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16})
        EXPECT_EQ(totals[static_cast<size_t>(k)],
                  ownTotals[static_cast<size_t>(k)] + "/" + oppTotals[static_cast<size_t>(k)]);
    EXPECT_EQ(totals[6], ownTotals[6] + "/" + oppTotals[6]);
    EXPECT_NE(CHtmlPage::Load(Page(404, team)).Text().find("Note: Stats are displayed in the format TEAM/OPPONENT"),
              std::string::npos);
}

// A match of the team whose own players have no rows (the opponents' rows
// alone): its row shows zeros on the team's side, its opponents' sums on
// theirs, and both count in the totals.
TEST_F(MatchByMatchTest, ComparisonOfAMatchWithTheOpponentsRowsAlone) {
    const unsigned long team = ids.teams[6];
    const auto matches = MatchesWithRows(team);
    ASSERT_GE(matches.size(), 2u);
    // The last match by date keeps the opponents' rows only.
    DeleteSide(matches.back()[0].AsString(), team, "=");

    const TRows own = Expected(team, eTeam), opp = Expected(team, eOpponents);
    ASSERT_EQ(opp.size(), own.size() + 1);
    const TRows lines = Lines(Tables(404, team)[1]);
    const TRows body(lines.begin() + 2, lines.end());
    ASSERT_EQ(body.size(), matches.size() + 1);
    const std::vector<std::string> zero = {"",  "",  "",  "0", "0", "0", ".000", "0", "0",
                                           "0", "0", "0", "0", "0", "0", "0.0",  "0"};
    for (size_t i = 0; i < matches.size(); ++i) {
        SCOPED_TRACE(i);
        const std::vector<std::string>& o = i + 1 < matches.size() ? own[i] : zero;
        const std::vector<std::string>& p = opp[i];
        EXPECT_EQ(body[i][0], p[1]);
        for (int k = 3; k <= 16; ++k) EXPECT_EQ(body[i][k], o[k] + "/" + p[k]);
    }
    const std::vector<std::string>& ownTotals = own[own.size() - 2];
    const std::vector<std::string>& oppTotals = opp[opp.size() - 2];
    for (int k : {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16})
        EXPECT_EQ(body.back()[static_cast<size_t>(k)],
                  ownTotals[static_cast<size_t>(k)] + "/" + oppTotals[static_cast<size_t>(k)]);
}

// A few of the season's matches selected (the team's own rows are then
// read match by match, not player by player): each report shows those
// matches alone, the same sums.
TEST_F(MatchByMatchTest, AFewSelectedMatchesGiveTheirRowsAlone) {
    const unsigned long team = ids.teams[5];
    std::vector<unsigned long> few;
    for (const auto& r :
         Rows(TeamSelected(team) + " AND COMPID IN (SELECT COMPID FROM SEASON) ORDER BY COMPID DESC LIMIT 3"))
        few.push_back(static_cast<unsigned long>(r[0].AsInt64()));
    // and a match of two other teams
    few.push_back(static_cast<unsigned long>(Rows("SELECT min(COMPID) FROM COMPETITIONS WHERE H_TMID <> " +
                                                  std::to_string(team) + " AND V_TMID <> " + std::to_string(team))[0][0]
                                                 .AsInt64()));
    SelectMatches(few);
    const TRows own = Expected(team, eTeam), opp = Expected(team, eOpponents);
    ASSERT_EQ(own.size(), 3u + 2u);
    EXPECT_EQ(Body(Tables(400, team)[1]), own);
    EXPECT_EQ(Body(Tables(401, team)[1]), opp);
    const TRows comparison = Lines(Tables(404, team)[1]);
    ASSERT_EQ(comparison.size(), 2u + 3u + 1u);
    EXPECT_EQ(comparison.back()[3], own[3][3] + "/" + opp[3][3]);  // the kills' totals
}

// The player reports of a few selected matches (and one of two other
// teams): each player's block and one player's report hold those matches
// alone; two of them on one date come in match order, in every report.
TEST_F(MatchByMatchTest, PlayerReportsOfAFewMatchesOneDateInMatchOrder) {
    const unsigned long team = ids.teams[4];
    const std::string t = std::to_string(team);
    std::vector<unsigned long> few;
    for (const auto& r :
         Rows(TeamSelected(team) + " AND COMPID IN (SELECT COMPID FROM SEASON) ORDER BY COMPID LIMIT 4"))
        few.push_back(static_cast<unsigned long>(r[0].AsInt64()));
    ASSERT_EQ(few.size(), 4u);
    few.push_back(static_cast<unsigned long>(
        Scalar("SELECT min(COMPID) FROM COMPETITIONS WHERE H_TMID <> " + t + " AND V_TMID <> " + t)));
    // The last of them played on the date of the second: the later match
    // comes after the earlier one of that date.
    Db().ExecuteRaw("UPDATE COMPETITIONS SET DATE = (SELECT DATE FROM COMPETITIONS WHERE COMPID = " +
                    std::to_string(few[1]) + ") WHERE COMPID = " + std::to_string(few[3]));
    SelectMatches(few);

    // A player of both matches of that date.
    const auto player =
        Rows("SELECT PLRID, NUMBER || ' ' || FIRSTNAME || ' ' || LASTNAME FROM ROSTERS WHERE TMID = " + t +
             " AND PLRACTIVE <> 0 AND TRIM(NUMBER) <> 'TM' AND PLRID IN (SELECT PLRID FROM " +
             "SEASON WHERE COMPID = " + std::to_string(few[3]) + ") AND PLRID IN (SELECT PLRID " +
             "FROM SEASON WHERE COMPID = " + std::to_string(few[1]) + ") ORDER BY PLRID LIMIT 1")[0];
    const auto plrid = static_cast<unsigned long>(player[0].AsInt64());
    const TRows own = Expected(team, ePlayer, plrid);
    const std::string shared =
        Rows("SELECT strftime('%m/%d/%Y', DATE) FROM COMPETITIONS WHERE COMPID = " + std::to_string(few[1]))[0][0]
            .AsString();
    EXPECT_EQ(std::count_if(own.begin(), own.end(), [&](const auto& r) { return r[0] == shared; }), 2);

    const auto tables = Tables(402, team);
    ASSERT_FALSE(tables.empty());
    TRows shown;
    for (const auto& row : tables[0].rows)
        if (!(row.size() == 1 && row[0].empty())) shown.push_back(row);
    const auto name = std::find(shown.begin(), shown.end(), std::vector<std::string>{player[1].AsString()});
    ASSERT_NE(name, shown.end());
    ASSERT_GE(shown.end() - name, static_cast<std::ptrdiff_t>(3 + own.size()));
    EXPECT_EQ(TRows(name + 3, name + 3 + static_cast<std::ptrdiff_t>(own.size())), own);

    CKvRegistry().PoSetSelPlayer(plrid);
    ASSERT_EQ(Export(403, team), 1);
    const std::string page = Page(403, plrid);
    ASSERT_TRUE(ParsesCleanly(page));
    const auto individual = CHtmlPage::Load(page).Tables();
    ASSERT_EQ(individual.size(), 2u);
    EXPECT_EQ(Body(individual[1]), own);

    for (int id : {400, 401}) {
        SCOPED_TRACE(id);
        const TRows rows = Body(Tables(id, team)[1]);
        const TRows expected = Expected(team, id == 400 ? eTeam : eOpponents);
        ASSERT_EQ(expected.size(), 4u + 2u);
        EXPECT_EQ(rows, expected);
    }
}

// No selected match: the headings, a row of zeros and averages of ".0";
// with the season saying "Game", the game words.
TEST_F(MatchByMatchTest, NothingSelectedAndGameWords) {
    SetShowSets(false);
    showSets = false;
    SelectMatches({});
    for (int id : {400, 401}) {
        SCOPED_TRACE(id);
        const auto tables = Tables(id, ids.teams[0]);
        ASSERT_GE(tables.size(), 2u);
        const TRows lines = Lines(tables[1]);
        EXPECT_EQ(lines[1][2], "GP");
        EXPECT_EQ(Body(tables[1]), Expected(ids.teams[0], id == 400 ? eTeam : eOpponents));
        EXPECT_EQ(Body(tables[1]).back()[0], "AVG / GM");
        EXPECT_EQ(Body(tables[1])[0][6], ".000");
        EXPECT_EQ(Body(tables[1]).back()[3], ".0");
    }
    const auto comparison = Tables(404, ids.teams[0]);
    ASSERT_GE(comparison.size(), 2u);
    EXPECT_EQ(Lines(comparison[1]).back(),
              (std::vector<std::string>{"Totals", "0-0", "0", "0/0", "0/0", "0/0", ".0/.0", "0/0", "0/0", "0/0", "0/0",
                                        "0/0", "0/0", "0/0", "0/0", "0.0/0.0", "0/0"}));
}

}  // namespace
