/*
 * Tests conference report 1001's individual leaders by exporting it and checking each of its seven
 * sub-reports against rows counted independently with raw SQL over ROSTERS, SEASON and TEAMS.
 * kStats gives each statistic's column expressions with their decimals and the rate and total
 * expressions it is ordered by. Expected builds one query from an entry, then keeps only players
 * with enough of their team's sets and formats the figures. KeyColumn names the sorted column that
 * SameRows and the tie checks use. Setting writes per-sub-report INI keys, which the tests clear
 * after each case.
 */
#include "Volleyball/reports/conference/PlixPOConfIndividual.h"

#include <map>

#include "Volleyball/reports/conference/tests/ConferenceFixture.h"

namespace individual_test {

// One statistic of the individual report as raw SQL over a player's SEASON
// rows: its columns after the sets with their decimals, its rate and total.
struct SStat {
    const char* title;
    std::vector<std::pair<std::string, int>> columns;
    std::string rate, total;
};

std::string Sum(const char* c) { return std::string("SUM(s.") + c + ")"; }
std::string PerSet(const std::string& x) {
    // Gives 0 instead of dividing by zero when no sets were played; 12 kills over 4 sets gives
    // 3.0.
    return "(CASE WHEN SUM(s.PLAYED) = 0 THEN 0 ELSE " + x + " * 1.0 / SUM(s.PLAYED) END)";
}
// A block assist counts half a point: 10 K, 2 SA, 1 BS and 3 BA give 14.5.
const std::string kPoints = "(SUM(s.K) + SUM(s.SA) + SUM(s.BS) + SUM(s.BA) / 2.0)";
const std::string kAttempts = "(SUM(s.OA) + SUM(s.K) + SUM(s.E))";
// K 10, E 2 and OA 28 give 40 attempts and (10 - 2) / 40 = 0.2; no attempts gives 0.
const std::string kPct =
    "(CASE WHEN " + kAttempts + " = 0 THEN 0 ELSE (SUM(s.K) - SUM(s.E)) * 1.0 / " + kAttempts + " END)";
const std::string kBlocks = "(SUM(s.BS) + SUM(s.BA))";

// The order must match the sub-reports on the page and the keys in Setting. Points and Hitting
// Percentage have equal rate and total, so sorting by totals never changes their order.
const SStat kStats[] = {
    {"Points",
     {{Sum("K"), 0}, {Sum("SA"), 0}, {Sum("BS"), 0}, {Sum("BA"), 0}, {kPoints, 1}, {PerSet(kPoints), 2}},
     PerSet(kPoints),
     PerSet(kPoints)},
    {"Hitting Percentage", {{Sum("K"), 0}, {Sum("E"), 0}, {kAttempts, 0}, {kPct, 3}}, kPct, kPct},
    {"Kills", {{Sum("K"), 0}, {PerSet(Sum("K")), 2}}, PerSet(Sum("K")), Sum("K")},
    {"Assists", {{Sum("ASSIST"), 0}, {PerSet(Sum("ASSIST")), 2}}, PerSet(Sum("ASSIST")), Sum("ASSIST")},
    {"Service Aces", {{Sum("SA"), 0}, {PerSet(Sum("SA")), 2}}, PerSet(Sum("SA")), Sum("SA")},
    {"Blocks", {{Sum("BS"), 0}, {Sum("BA"), 0}, {kBlocks, 0}, {PerSet(kBlocks), 2}}, PerSet(kBlocks), kBlocks},
    {"Digs", {{Sum("DIG"), 0}, {PerSet(Sum("DIG")), 2}}, PerSet(Sum("DIG")), Sum("DIG")},
};

class Individual : public ConferenceReports {
protected:
    void Setting(int sub, const char* what, const std::string& value) {
        // Indexed by sub, in the same order as kStats.
        const char* const keys[] = {"Ind Points",  "Ind Hitting Percentage", "Ind Kills",
                                    "Ind Assists", "Ind Ser Aces",           "Ind Blocks",
                                    "Ind Digs"};
        CKvRegistry().SetIniString("Conference Report 1001", std::string(keys[sub]) + " " + what, value);
    }
    // The rows of statistic s counted here: players (not team players) of
    // the conference's teams over the selected matches, best first, those
    // who played at least `share` of their team's sets (the team player's
    // PLAYED), at most `rows` of them.
    std::vector<TRow> Expected(const SStat& s, bool totals, const std::string& having, double share, size_t rows) {
        // A team's sets are the PLAYED of its team player, the roster row numbered 'TM'.
        std::map<std::string, double> teamSets;
        CKorvexStatement games(Db(),
                               "SELECT r.TMID, SUM(s.PLAYED) FROM ROSTERS r JOIN SEASON s ON s.PLRID = r.PLRID "
                               "WHERE r.NUMBER = 'TM' AND s.COMPID IN (" +
                                   BuildCompIdArrayString(ids.matches) + ") GROUP BY r.TMID");
        while (games.Step()) teamSets[games.ColumnText(0)] = games.ColumnDouble(1);
        // Result columns: 0 name, 1 team abbreviation, 2 sets, then each of s.columns from 3, then
        // the team id last.
        std::string sql = "SELECT MIN(r.LASTNAME || ', ' || r.FIRSTNAME), MIN(t.ABBREV), SUM(s.PLAYED)";
        for (const auto& [column, decimals] : s.columns) sql += ", " + column;
        // HAVING filters on the aggregates before ordering; ties on the key fall back to last
        // name.
        sql +=
            ", MIN(r.TMID) FROM ROSTERS r JOIN SEASON s ON s.PLRID = r.PLRID JOIN TEAMS t ON t.TMID = r.TMID "
            "WHERE s.COMPID IN (" +
            BuildCompIdArrayString(ids.matches) + ") AND r.TMID IN (" + Members(0) +
            ") AND r.NUMBER <> 'TM' GROUP BY s.PLRID" + (having.empty() ? "" : " HAVING " + having) + " ORDER BY " +
            (totals ? s.total : s.rate) + " DESC, MIN(r.LASTNAME)";
        std::vector<TRow> out;
        CKorvexStatement st(Db(), sql);
        // The team id's index, e.g. 3 + 2 = 5 for Kills.
        const int team = 3 + static_cast<int>(s.columns.size());
        // The share filter runs after SQL ordering, so `rows` caps only the players that pass it.
        while (st.Step() && out.size() < rows) {
            // With share 0 every player passes; a team missing from teamSets is inserted as 0
            // sets, which also passes.
            if (st.ColumnDouble(2) < share * teamSets[st.ColumnText(team)]) continue;
            TRow row = {st.ColumnText(0), st.ColumnText(1), st.ColumnText(2)};
            for (size_t c = 0; c < s.columns.size(); ++c)
                row.push_back(Number(st.ColumnDouble(static_cast<int>(c) + 3), s.columns[c].second));
            out.push_back(row);
        }
        return out;
    }
    // The row's column c sits at index 3 + c, so columns.size() + 2 is the last one. When rate and
    // total match, the key is the last column. Sorting by totals uses index 5, the block total,
    // when there are four columns, and otherwise index 3, the raw sum.
    static size_t KeyColumn(const SStat& s, bool totals) {
        if (s.rate == s.total) return s.columns.size() + 2;
        return totals ? (s.columns.size() == 4 ? 5 : 3) : s.columns.size() + 2;
    }
};

// Every sub-report, by rates and by totals (points always by points per
// set), with and without a share of the team's sets, against raw SQL; team
// players never listed; equal figures by last name.
TEST_F(Individual, EverySubReportEqualsRawSql) {
    struct SCase {
        unsigned long totals;
        const char* share;
        double value;
        const char* note;
    };
    // share goes to the INI as text; value is the same share for Expected; note is the caption the
    // page must show, or none when no share is set.
    const SCase cases[] = {
        {0, "", 0, nullptr},
        {1, "0.5", 0.5,
         "(Players listed below meet or exceed the minimum and have played in at least 50.0 % of their team's games.)"},
        {0, "0.333", 0.333,
         "(Players listed below meet or exceed the minimum and have played in at least 33.3 % of their team's games.)"},
    };
    for (const SCase& c : cases) {
        CKvRegistry().PoSetConfSortByTotal(c.totals);
        CKvRegistry().SetIniString("Conference Report 1001", "Min Percent Played", c.share);
        ASSERT_EQ(Export(1001), 1) << (Messages().empty() ? "" : Messages()[0]);
        EXPECT_TRUE(ParsesCleanly(Page(1001)));
        const std::string text = CHtmlPage::Load(Page(1001)).Text();
        if (c.note)
            EXPECT_NE(text.find(c.note), std::string::npos) << text.substr(0, 200);
        else
            EXPECT_EQ(text.find("(Players listed"), std::string::npos);
        // A team player's name would start with "TEAM,", so none is listed.
        EXPECT_EQ(text.find("TEAM,"), std::string::npos);
        const auto subs = SubReports(1001);
        ASSERT_EQ(subs.size(), 7u);
        for (size_t i = 0; i < 7; ++i) {
            const SStat& s = kStats[i];
            EXPECT_EQ(subs[i].first, s.title);
            // The first row is the heading, skipped.
            const std::vector<TRow> rows(subs[i].second.begin() + 1, subs[i].second.end());
            const std::string what = Format("%s, totals %lu, share %s", s.title, c.totals, c.share);
            SameRows(rows, Expected(s, c.totals, "", c.value, 10), KeyColumn(s, c.totals), what);
            // Equal figures follow the last names.
            const size_t key = KeyColumn(s, c.totals);
            auto last = [](const std::string& name) { return name.substr(0, name.find(", ")); };
            for (size_t r = 1; r < rows.size(); ++r) {
                // Ties are compared on the formatted strings of the key column.
                if (rows[r][key] == rows[r - 1][key]) {
                    EXPECT_LE(last(rows[r - 1][0]), last(rows[r][0])) << what;
                }
            }
        }
        EXPECT_EQ(subs[0].second[0], (TRow{"Player", "Team", "Set", "K", "SA", "BS", "BA", "Pts", "Avg/S"}));
    }
}

// Minimums: the hitting percentage's average is on attempts per set, its
// percentage on the percentage; the others on the rate (or the total with
// sort by totals); the caption says them.
TEST_F(Individual, MinimumsAndGamesWords) {
    struct SCase {
        unsigned long totals;
        int sub;
        const char *average, *percent;
        std::string having, title;
    };
    // Hitting Percentage joins both minimums with AND. Sorting by totals puts Digs' minimum on its
    // total but keeps Points on points per set.
    const SCase cases[] = {
        {0, 1, "3", ".3", PerSet(kAttempts) + " >= 3 AND " + kPct + " >= 0.3", "Hitting Percentage (Min .3 and 3)"},
        {0, 2, "1.5", "", PerSet(Sum("K")) + " >= 1.5", "Kills (Min 1.5)"},
        {1, 6, "30", "", Sum("DIG") + " >= 30", "Digs (Min 30)"},
        {1, 0, "2.5", "", PerSet(kPoints) + " >= 2.5", "Points (Min 2.5)"},
    };
    for (const SCase& c : cases) {
        CKvRegistry().PoSetConfSortByTotal(c.totals);
        Setting(c.sub, "Min Average", c.average);
        Setting(c.sub, "Min Percent", c.percent);
        ASSERT_EQ(Export(1001), 1);
        const auto sub = SubReports(1001)[static_cast<size_t>(c.sub)];
        EXPECT_EQ(sub.first, c.title);
        const std::vector<TRow> rows(sub.second.begin() + 1, sub.second.end());
        const SStat& s = kStats[c.sub];
        const auto expected = Expected(s, c.totals, c.having, 0, 10);
        // Makes sure the minimums leave rows to compare.
        EXPECT_FALSE(expected.empty()) << c.title;
        SameRows(rows, expected, KeyColumn(s, c.totals), c.title);
        // Cleared so that later cases and exports see no minimum.
        Setting(c.sub, "Min Average", "");
        Setting(c.sub, "Min Percent", "");
    }
    // A player without sets shows 0 in his rates.
    Db().ExecuteRaw(
        Format("UPDATE SEASON SET PLAYED = 0 WHERE PLRID IN (SELECT PLRID FROM ROSTERS WHERE TMID = %lu "
               "AND NUMBER <> 'TM')",
               ids.teams[0]));
    // Without sets the headings read G and Avg/G.
    ShowSets(false);
    // 1000 rows so that every player of the updated team appears.
    Setting(2, "Rows", "1000");
    CKvRegistry().PoSetConfSortByTotal(1);
    ASSERT_EQ(Export(1001), 1);
    const auto kills = SubReports(1001)[2].second;
    EXPECT_EQ(kills[0], (TRow{"Player", "Team", "G", "No", "Avg/G"}));
    const std::string abbrev = TTmID(ids.teams[0]).GetAbbr();
    int zeroes = 0;
    for (const TRow& r : kills)
        if (r[1] == abbrev) {
            EXPECT_EQ(r[2], "0");
            // Zero sets give a rate of 0.00, not a failed division.
            EXPECT_EQ(r[4], "0.00");
            ++zeroes;
        }
    EXPECT_GT(zeroes, 0);
}

}  // namespace individual_test
