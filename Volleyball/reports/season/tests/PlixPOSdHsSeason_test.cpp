// The state association's season sheet (308): its header with the coaches'
// answers and the won-lost record, its player lines and team totals against
// raw sums of the generated season.

#include "Volleyball/reports/season/PlixPOSdHsSeason.h"

#include <gtest/gtest.h>

#include "Volleyball/reports/season/tests/SeasonReportTest.h"

namespace {

using TRows = std::vector<std::vector<std::string>>;

// Builds each expected sheet straight from the database through the fixture's Rows, Selected and
// TeamSelected, so the report is checked against SQL sums over the same match selection it was
// given.
class SdHsSeasonTest : public SeasonReportTest {
protected:
    // The player lines by last name, then the team's totals line.
    TRows Expected(unsigned long team) {
        const std::string t = std::to_string(team);
        // The sums feed indexes 1 to 12 of each row in this order (SA, SO, SE, K, OA, E, ASSIST,
        // OASSIST, EASSIST, BS, BA, DIG); index 0 is the name or the totals label.
        const std::string sums =
            "SUM(s.SA), SUM(s.SO), SUM(s.SE), SUM(s.K), SUM(s.OA), SUM(s.E), SUM(s.ASSIST), SUM(s.OASSIST), "
            "SUM(s.EASSIST), SUM(s.BS), SUM(s.BA), SUM(s.DIG)";
        // Shared by both queries: the player query adds NUMBER <> 'TM' so the team player gets no
        // line, while the totals query keeps that filter off and so also sums the team player's
        // rows.
        const std::string from = " FROM SEASON s JOIN ROSTERS r ON r.PLRID = s.PLRID WHERE r.TMID = " + t +
                                 " AND s.COMPID IN (" + Selected() + ")";
        // Grouping by PLRID and ordering by last name and then PLRID keeps two players with the
        // same last name in a fixed order.
        auto rows = Rows("SELECT r.FIRSTNAME || ' ' || r.LASTNAME, " + sums + from +
                         " AND r.NUMBER <> 'TM' GROUP BY s.PLRID ORDER BY r.LASTNAME, s.PLRID");
        // With no GROUP BY this aggregate yields a single row, so the totals line is always
        // appended last.
        rows.push_back(Rows("SELECT 'Team Totals:', " + sums + from)[0]);
        TRows out;
        for (const auto& r : rows) {
            auto d = [&](int i) { return r[static_cast<size_t>(i)].AsDouble(); };
            const double sa = d(1), so = d(2), se = d(3), k = d(4), oa = d(5), e = d(6), a = d(7), oas = d(8),
                         eas = d(9);
            // For example, sa=4, so=30 and se=6 give serves 34, attempts 40 and 100*34/40 = 85 at
            // no decimals; k=20, e=5 and oa=25 give attacks 45, attempts 50 and (20-5)/50 = .3
            // passed through Cut.
            out.push_back({r[0].AsString(), Count(sa + so), Count(sa + so + se),
                           Fixed(100 * Div(sa + so, sa + so + se), 0), Count(sa), Count(k + oa), Count(oa + k + e),
                           Cut(Div(k - e, oa + k + e)), Count(k), Count(a + oas), Count(oas + eas + a),
                           Fixed(100 * Div(a + oas, oas + eas + a), 0), Count(a), Count(d(10)), Count(d(11)),
                           Count(d(12))});
        }
        return out;
    }
    // The team's wins and losses over the selected matches, by the record's rule.
    std::pair<int, int> WonLost(unsigned long team) {
        int won = 0, lost = 0;
        const std::string t = std::to_string(team);
        // Per selected match: the forfeit code, whether the team was home, the periods it won and
        // lost by score within NUMPERIODS, and how many period rows exist in that range.
        for (const auto& r :
             Rows("SELECT c.FORFEIT, c.H_TMID = " + t +
                  ", (SELECT COUNT(*) FROM PERIODS a JOIN PERIODS b ON b.COMPID = a.COMPID AND b.PERIODNUM = "
                  "a.PERIODNUM AND b.TMID <> a.TMID WHERE a.COMPID = c.COMPID AND a.TMID = " +
                  t +
                  " AND a.PERIODNUM <= c.NUMPERIODS AND a.SCORE > b.SCORE), "
                  "(SELECT COUNT(*) FROM PERIODS a JOIN PERIODS b ON b.COMPID = a.COMPID AND b.PERIODNUM = "
                  "a.PERIODNUM AND b.TMID <> a.TMID WHERE a.COMPID = c.COMPID AND a.TMID = " +
                  t +
                  " AND a.PERIODNUM <= c.NUMPERIODS AND a.SCORE < b.SCORE), "
                  "(SELECT COUNT(*) FROM PERIODS p WHERE p.COMPID = c.COMPID AND p.PERIODNUM BETWEEN 1 AND "
                  "c.NUMPERIODS) FROM COMPETITIONS c WHERE c.COMPID IN (" +
                  TeamSelected(team) + ")")) {
            const int forfeit = r[0].AsInt();
            const bool home = r[1].AsInt() != 0;
            // A forfeit code of 2 credits the home side and any other nonzero code credits the
            // away side; e.g. code 2 for an away team counts as lost.
            if (forfeit) {
                ((forfeit == 2) == home ? won : lost) += 1;
            } else if (r[4].AsInt() > 0) {
                if (r[2].AsInt() > r[3].AsInt()) ++won;
                if (r[2].AsInt() < r[3].AsInt()) ++lost;
            }
        }
        return {won, lost};
    }
};

// The stored head coach is not asked for; the assistants and the state
// question are, and every number is the raw one.
TEST_F(SdHsSeasonTest, SheetOfATeamWithItsHeadCoach) {
    for (unsigned long team : {ids.markupTeam, ids.teams[17]}) {
        SCOPED_TRACE(team);
        ui.prompts.clear();
        // The assistant answer has outer spaces and tags; it is expected trimmed, with the tags
        // kept as text.
        ui.promptAnswers = {std::string("  Sam <b>Lee</b> & Jo  "), std::string("Yes")};
        const auto tables = Tables(308, team);
        // Only two prompts appear because both teams have a stored head coach.
        ASSERT_EQ(ui.prompts.size(), 2u);
        EXPECT_EQ(ui.prompts[0].caption, "Assistant Coach Name(s)");
        EXPECT_EQ(ui.prompts[0].prompt, "Please enter the name(s) for the assistant coach(es):");
        EXPECT_EQ(ui.prompts[1].caption, "Qualified for State");
        EXPECT_EQ(ui.prompts[1].prompt, "Qualified last year for the state tournament:");
        ASSERT_EQ(tables.size(), 3u);  // the header, the frame, the sheet
        const auto stored = Rows("SELECT LOCATION, HEADCOACH FROM TEAMS WHERE TMID = " + std::to_string(team))[0];
        const SHtmlTable& head = tables[0];
        ASSERT_EQ(head.rows.size(), 4u);
        EXPECT_EQ(head.rows[0][0], "SEASON INDIVIDUAL STATISTICS SHEET");
        EXPECT_EQ(head.rows[1][0], "School " + stored[0].AsString() + "____________________");
        // The school gets a fixed 20 underscores after it, while the coach name is padded to 50
        // characters.
        EXPECT_EQ(head.rows[1][1], "Coach Name " + CPlixPOSdHsSeason::PadWithUnderscores(stored[1].AsString(), 50));
        const auto [won, lost] = WonLost(team);
        EXPECT_EQ(head.rows[2][0], Format("Match Won-Lost Record: Won %d Lost %d", won, lost));
        EXPECT_EQ(head.rows[2][1],
                  "Assistant Coach Name " + CPlixPOSdHsSeason::PadWithUnderscores("Sam <b>Lee</b> & Jo", 42));
        // The state answer is padded to 10 characters, as the empty case below shows.
        EXPECT_EQ(head.rows[3][0], "Qualified last year for the state tournament Yes_______");

        const TRows lines = Lines(tables[2]);
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines[0], (std::vector<std::string>{"Athlete's Name", "SERVES", "ATTEMPTS", "%", "ACES", "ATTACKS",
                                                      "ATTEMPTS", "%", "KILLS", "SETS", "ATTEMPTS", "%", "ASSISTS",
                                                      "BLK SOLO", "BLK ASST", "DIGS"}));
        EXPECT_EQ(TRows(lines.begin() + 1, lines.end()), Expected(team));
    }
    // The one bold element is the totals label, so the typed <b> must reach the page as text, not
    // as markup.
    EXPECT_EQ(CHtmlPage::Load(Page(308, ids.teams[17])).Count("b"), 1);  // "Team Totals:" only
}

// Without a stored head coach the user is asked first; a long name is
// written whole; cancelled questions leave only the lines; no selected
// match gives 0 and 0.
TEST_F(SdHsSeasonTest, QuestionsAndTheirEdges) {
    const unsigned long team = ids.teams[3];
    // A head coach of spaces only counts as none stored, which adds the head coach question in
    // front of the other two.
    Db().ExecuteRaw("UPDATE TEAMS SET HEADCOACH = '   ' WHERE TMID = " + std::to_string(team));
    const std::string longName(60, 'x');
    // nullopt stands for a cancelled question.
    ui.promptAnswers = {longName, std::nullopt, std::nullopt};
    SelectMatches({});
    const auto tables = Tables(308, team);
    ASSERT_EQ(ui.prompts.size(), 3u);
    EXPECT_EQ(ui.prompts[0].caption, "Head Coach Name");
    EXPECT_EQ(ui.prompts[0].prompt, "Please enter the Head Coach's name for the report:");
    ASSERT_EQ(tables.size(), 3u);
    // The 60-character name is longer than the 50 width, so it is written whole with no
    // underscores.
    EXPECT_EQ(tables[0].rows[1][1], "Coach Name " + longName);
    EXPECT_EQ(tables[0].rows[2][0], "Match Won-Lost Record: Won 0 Lost 0");
    // The cancelled assistant answer leaves 42 underscores alone.
    EXPECT_EQ(tables[0].rows[2][1], "Assistant Coach Name " + std::string(42, '_'));
    EXPECT_EQ(tables[0].rows[3][0], "Qualified last year for the state tournament __________");
    const TRows lines = Lines(tables[2]);
    ASSERT_EQ(lines.size(), 2u);  // headings and the totals, no player
    EXPECT_EQ(lines[1][0], "Team Totals:");
}

TEST(SdHsSeasonText, UnderscoresFillToTheWidthInCharacters) {
    // Width is counted in characters, not bytes: the 5 characters of "Ñúñez" padded to 8 get 3
    // underscores, and text already wider than the width is returned as is.
    EXPECT_EQ(CPlixPOSdHsSeason::PadWithUnderscores("Ñúñez", 8), "Ñúñez___");
    EXPECT_EQ(CPlixPOSdHsSeason::PadWithUnderscores("", 3), "___");
    EXPECT_EQ(CPlixPOSdHsSeason::PadWithUnderscores("abcd", 3), "abcd");
}

}  // namespace
