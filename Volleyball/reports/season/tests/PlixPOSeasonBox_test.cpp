/*
 * Checks the season box reports 300 and 301 cell by cell against raw SQL sums. ExpectBoxEqualsRaw
 * finds the box table, rebuilds each player line, the team player's row and the totals line from
 * ROSTERS and SEASON over the selected matches, and compares them with the page. 301 is the
 * detailed form with 28 columns and 300 the short one with 16. The tests change the team, edit the
 * data, empty the match selection and switch the set and game heading words.
 */
#include "Volleyball/reports/season/PlixPOSeasonBox.h"

#include <gtest/gtest.h>

#include "Volleyball/reports/season/tests/SeasonReportTest.h"

namespace {

class SeasonBoxTest : public SeasonReportTest {
protected:
    // The box of the team, every cell, against sums counted raw.
    void ExpectBoxEqualsRaw(int id, unsigned long team) {
        SCOPED_TRACE(Format("report %d, team %lu", id, team));
        const bool detailed = id == 301;
        const auto tables = Tables(id, team);
        ASSERT_FALSE(tables.empty());
        // 301 writes its box inside an outer table: the box is the first
        // table with the headings.
        const SHtmlTable* box = nullptr;
        for (const auto& t : tables)
            if (!t.rows.empty() && t.Cell(0, 1) == "ATTACK") box = box ? box : &t;
        ASSERT_NE(box, nullptr);
        const auto rows = Lines(*box);
        const size_t columns = detailed ? 28 : 16;
        // rows[0] holds the group headings, so the column count is checked on rows[1].
        ASSERT_EQ(rows[1].size(), columns);

        // Index 0 is the name and indexes 1 to 16 follow these sums; index 17 is the sets played
        // (PLAYED) and index 18 the distinct selected matches in which the player had PLAYED > 0.
        const std::string sums =
            "SUM(s.K), SUM(s.E), SUM(s.OA), SUM(s.ASSIST), SUM(s.OASSIST), SUM(s.EASSIST), SUM(s.SA), SUM(s.SE), "
            "SUM(s.SO), SUM(s.RE), SUM(s.REC), SUM(s.DIG), SUM(s.BS), SUM(s.BA), SUM(s.BE), SUM(s.BHE), "
            "SUM(s.PLAYED), (SELECT COUNT(DISTINCT x.COMPID) FROM SEASON x WHERE x.PLRID = r.PLRID AND x.PLAYED > 0 "
            "AND x.COMPID IN (" +
            Selected() + "))";
        const auto players =
            Rows("SELECT r.NUMBER || ' ' || r.FIRSTNAME || ' ' || r.LASTNAME, " + sums +
                 " FROM ROSTERS r JOIN SEASON s ON s.PLRID = r.PLRID WHERE r.TMID = " + std::to_string(team) +
                 " AND s.COMPID IN (" + Selected() + ") GROUP BY r.PLRID ORDER BY r.NUMBER");
        // Every value of a line, as the box shows it; sets divide the rates.
        auto expect = [&](const std::vector<CKorvexVariant>& v, double sets, bool totals) {
            auto d = [&](int i) { return v[static_cast<size_t>(i)].AsDouble(); };
            const double k = d(1), e = d(2), oa = d(3), a = d(4), oas = d(5), eas = d(6), sa = d(7), se = d(8),
                         so = d(9), re = d(10), rec = d(11), dig = d(12), bs = d(13), ba = d(14), be = d(15),
                         bhe = d(16);
            const double ta = k + e + oa, aa = a + oas + eas, ts = sa + se + so, tr = rec + re;
            // On the totals line block assists count half: bs=4 and ba=6 give 10 on a player line
            // but 4 + 3 = 7.0 on the totals.
            const double blocks = totals ? bs + ba / 2 : bs + ba;
            auto rate = [&](double n) { return Fixed(Div(n, sets), 2); };
            std::vector<std::pair<std::string, bool>> cells = {
                {Count(k), false},
                {rate(k), true},
                {Count(e), false},
                {Count(ta), false},
                {Cut(Div(k - e, ta)), false},
                {Count(a), false},
                {rate(a), true},
                {Count(aa), true},
                {Cut(Div(a, aa)), true},
                {Count(sa), false},
                {rate(sa), true},
                {Count(se), false},
                {Count(ts), true},
                {Cut(Div(ts - se, ts)), true},
                {Count(re), false},
                {Count(tr), true},
                {Cut(Div(tr - re, tr)), true},
                {Count(dig), false},
                {rate(dig), true},
                {Count(bs), false},
                {Count(ba), false},
                {totals ? Fixed(blocks, 1) : Count(blocks), true},
                {totals ? Cut(Div(blocks, sets), 2) : Fixed(Div(blocks, sets), 2), true},
                {Count(be), false},
                {Count(bhe), false},
            };
            std::vector<std::string> out;
            for (const auto& [text, detailedOnly] : cells)
                if (detailed || !detailedOnly) out.push_back(text);
            return out;
        };
        // Player lines start after the two heading rows.
        size_t row = 2;
        std::vector<CKorvexVariant> team_;
        for (const auto& p : players) {
            // The roster row numbered "TM" is the team player: it is kept for the team row and the
            // totals and never compared as a player line, wherever its number sorts.
            if (p[0].AsString().rfind("TM ", 0) == 0) {
                team_ = p;
                continue;
            }
            ASSERT_LT(row, rows.size());
            const auto& r = rows[row++];
            SCOPED_TRACE(p[0].AsString());
            ASSERT_EQ(r.size(), columns);
            EXPECT_EQ(r[0], p[0].AsString());
            // Column 1 shows the sets played and column 2 the matches played.
            EXPECT_EQ(r[1], Count(p[17].AsDouble()));
            EXPECT_EQ(r[2], Count(p[18].AsDouble()));
            EXPECT_EQ(std::vector<std::string>(r.begin() + 3, r.end()), expect(p, p[17].AsDouble(), false));
        }
        // The team row holds the team's own reception errors only.
        ASSERT_LT(row + 1, rows.size());
        ASSERT_EQ(rows[row].size(), columns);
        EXPECT_EQ(rows[row][0], "TM TEAM");
        for (size_t c = 1; c < columns; ++c)
            EXPECT_EQ(rows[row][c], c == (detailed ? 17u : 10u) ? Count(team_.empty() ? 0 : team_[10].AsDouble()) : "")
                << c;
        // The totals: every row summed; the sets and matches the team's.
        const auto all =
            Rows("SELECT 'TOTALS', " + sums.substr(0, sums.find(", (SELECT")) +
                 " FROM ROSTERS r JOIN SEASON s ON s.PLRID = r.PLRID WHERE r.TMID = " + std::to_string(team) +
                 " AND s.COMPID IN (" + Selected() + ")");
        // The totals take their sets and matches from the team player, not from any sum over
        // players.
        const double sets = team_.empty() ? 0 : team_[17].AsDouble();
        const auto& totals = rows.back();
        EXPECT_EQ(totals[0], "TOTALS");
        EXPECT_EQ(totals[1], Count(sets));
        EXPECT_EQ(totals[2], Count(team_.empty() ? 0 : team_[18].AsDouble()));
        EXPECT_EQ(std::vector<std::string>(totals.begin() + 3, totals.end()), expect(all[0], sets, true));
    }
};

TEST_F(SeasonBoxTest, EveryCellEqualsRawSumsForTwoTeamsInBothForms) {
    for (unsigned long team : {ids.teams[2], ids.teams[11]})
        for (int id : {300, 301}) ExpectBoxEqualsRaw(id, team);
}

// A jersey number that sorts after the team player's "TM", a player with
// statistics but no set played, a negative attack percentage and reception
// errors credited to the team: the totals still take the team's sets.
TEST_F(SeasonBoxTest, OddRowsLeaveTheTotalsToTheTeam) {
    const unsigned long team = ids.teams[6];
    const std::string t = std::to_string(team);
    // 'Z9' sorts after "TM", so this player's line comes after the team player's row in the
    // NUMBER-ordered query.
    Db().ExecuteRaw("UPDATE ROSTERS SET NUMBER = 'Z9' WHERE PLRID = (SELECT MIN(PLRID) FROM ROSTERS WHERE TMID = " + t +
                    " AND NUMBER <> 'TM')");
    Db().ExecuteRaw(
        "UPDATE SEASON SET PLAYED = 0, K = 1, E = 5 WHERE PLRID = (SELECT MAX(PLRID) FROM ROSTERS WHERE TMID = " + t +
        ")");
    // Adds 3 reception errors to the team player's first-period rows.
    Db().ExecuteRaw("UPDATE SEASON SET RE = RE + 3 WHERE PLRID = (SELECT PLRID FROM ROSTERS WHERE TMID = " + t +
                    " AND NUMBER = 'TM') AND PERIODNUM = 1");
    for (int id : {300, 301}) ExpectBoxEqualsRaw(id, team);
    const auto rows = Lines(Tables(301, team)[1]);
    // The last player is the one numbered Z9; his sets are not the totals'.
    EXPECT_EQ(rows[rows.size() - 3][0].substr(0, 3), "Z9 ");
    EXPECT_NE(rows.back()[1], rows[rows.size() - 3][1]);
}

TEST_F(SeasonBoxTest, NoSelectedMatchGivesZerosAndNoPlayers) {
    SelectMatches({});
    for (int id : {300, 301}) {
        SCOPED_TRACE(id);
        const auto tables = Tables(id, ids.teams[0]);
        const auto box = Lines(tables[id == 301 ? 1 : 0]);
        ASSERT_EQ(box.size(), 4u);  // two heading rows, the team row, the totals
        EXPECT_EQ(box[2][0], "TM TEAM");
        EXPECT_EQ(box[2][id == 301 ? 17 : 10], "0");
        const auto& totals = box[3];
        EXPECT_EQ(totals[1], "0");
        EXPECT_EQ(totals[2], "0");
        // The attack percentage is column 7 in 301 (after K, K/SET, E, TA) and column 6 in 300.
        EXPECT_EQ(totals[id == 301 ? 7 : 6], ".000");
        if (id == 301) {
            EXPECT_EQ(totals[4], "0.00");
            // Columns 24 and 25 are the block total and the block rate of 301's totals line.
            EXPECT_EQ(totals[24], "0.0");
            EXPECT_EQ(totals[25], ".00");
        }
        // With no selected match the page text still shows "(0-0)".
        EXPECT_NE(CHtmlPage::Load(Page(id, ids.teams[0])).Text().find("(0-0)"), std::string::npos);
    }
}

TEST_F(SeasonBoxTest, HeadingsFollowTheSeasonsSetWord) {
    const std::vector<std::string> sets = {
        "# Player", "SP", "MP",  "K",  "K/SET", "E",   "TA",  "Pct",   "A",  "A/SET", "TA",  "Pct",   "SA", "A/SET",
        "SE",       "TA", "Pct", "RE", "TA",    "Pct", "DIG", "D/SET", "BS", "BA",    "TOT", "B/SET", "BE", "BHE"};
    EXPECT_EQ(Tables(301, ids.teams[1])[1].rows[1], sets);
    EXPECT_EQ(Tables(300, ids.teams[1])[0].rows[0],
              (std::vector<std::string>{"", "ATTACK", "SET", "SERVE", "PASS", "DEF", "BLOCK", "GEN"}));
    SetShowSets(false);
    std::vector<std::string> games = sets;
    for (auto& h : games)
        if (h.find("/SET") != std::string::npos) h = h.substr(0, h.find('/')) + "/GM";
    // "SP" turns into "GP" when games are shown instead of sets.
    games[1] = "GP";
    EXPECT_EQ(Tables(301, ids.teams[1])[1].rows[1], games);
    EXPECT_EQ(Tables(300, ids.teams[1])[0].rows[1],
              (std::vector<std::string>{"# Player", "GP", "MP", "K", "E", "TA", "Pct", "A", "SA", "SE", "RE", "DIG",
                                        "BS", "BA", "BE", "BHE"}));
}

}  // namespace
