#include "Volleyball/reports/conference/PlixPOConfTeam.h"

#include "Volleyball/reports/conference/tests/ConferenceFixture.h"

namespace team_stats_test {

// One statistic of the team reports, as raw SQL over SUM_TEAM (column
// names without the opponents' prefix): its columns after the games with
// their decimals, and its rate and total.
struct SStat {
    const char* title;
    std::vector<std::pair<std::string, int>> columns;
    std::string rate, total;
};

const std::string kAttempts = "(OA + K + E)";
const std::string kBlocks = "(BS + BA / 2.0)";
std::string PerSet(const std::string& x) { return "(CASE WHEN PLAYED = 0 THEN 0 ELSE " + x + " * 1.0 / PLAYED END)"; }
const std::string kPct = "(CASE WHEN " + kAttempts + " = 0 THEN 0 ELSE (K - E) * 1.0 / " + kAttempts + " END)";

const SStat kStats[] = {
    {"Hitting Percentage", {{"K", 0}, {"E", 0}, {kAttempts, 0}, {kPct, 3}}, kPct, kPct},
    {"Kills", {{"K", 0}, {PerSet("K"), 2}}, PerSet("K"), "K"},
    {"Assists", {{"ASSIST", 0}, {PerSet("ASSIST"), 2}}, PerSet("ASSIST"), "ASSIST"},
    {"Service Aces", {{"SA", 0}, {PerSet("SA"), 2}}, PerSet("SA"), "SA"},
    {"Blocks", {{"BS", 0}, {"BA", 0}, {kBlocks, 1}, {PerSet(kBlocks), 2}}, PerSet(kBlocks), kBlocks},
    {"Digs", {{"DIG", 0}, {PerSet("DIG"), 2}}, PerSet("DIG"), "DIG"},
};

class TeamStats : public ConferenceReports {
protected:
    static bool Against(int id) { return id == 1002; }
    // The statistics' columns read from the team's sums or its opponents'.
    static std::string For(int id, std::string sql) {
        if (!Against(id)) return sql;
        for (const char* c : {"ASSIST", "OA", "SA", "BS", "BA", "DIG", "K", "E"}) {
            const std::string name = c;
            for (size_t at = 0; (at = sql.find(name, at)) != std::string::npos;) {
                const bool before =
                    at == 0 || (!std::isalnum(static_cast<unsigned char>(sql[at - 1])) && sql[at - 1] != '_');
                const bool after =
                    at + name.size() >= sql.size() || !std::isalnum(static_cast<unsigned char>(sql[at + name.size()]));
                const bool word = before && after;
                if (word) {
                    sql.insert(at, "OPP_");
                    at += 4;
                }
                at += name.size();
            }
        }
        return sql;
    }
    // The rows of statistic s counted here: conference teams with a sums
    // row, by the rate (or the total), best first (for 1002 the lowest,
    // then by short name), at most the rows asked for; criterion is raw SQL.
    std::vector<TRow> Expected(int id, const SStat& s, bool totals, const std::string& criterion, size_t rows) {
        const std::string key = For(id, totals ? s.total : s.rate);
        std::string sql = "SELECT TEAMSHORT, PLAYED";
        for (const auto& [column, decimals] : s.columns) sql += ", " + For(id, column);
        sql += " FROM TEAMS JOIN SUM_TEAM ON SUM_TEAM.TMID = TEAMS.TMID WHERE TEAMS.TMID IN (" + Members(0) + ")" +
               (criterion.empty() ? "" : " AND " + For(id, criterion)) + " ORDER BY " + key +
               (Against(id) ? " ASC, TEAMSHORT" : " DESC");
        std::vector<TRow> out;
        CKorvexStatement st(Db(), sql);
        while (st.Step() && out.size() < rows) {
            TRow row = {st.ColumnText(0), st.ColumnText(1)};
            for (size_t c = 0; c < s.columns.size(); ++c)
                row.push_back(Number(st.ColumnDouble(static_cast<int>(c) + 2), s.columns[c].second));
            out.push_back(row);
        }
        return out;
    }
    void Setting(int id, int sub, const char* what, const std::string& value) {
        const char* const team[] = {"Tm Hitting Percentage", "Tm Kills",  "Tm Assists",
                                    "Tm Ser Aces",           "Tm Blocks", "Tm Digs"};
        const char* const opp[] = {"Opp Hitting Percentage", "Opp Kills",  "Opp Assists",
                                   "Opp Ser Aces",           "Opp Blocks", "Opp Digs"};
        CKvRegistry().SetIniString(Format("Conference Report %d", id),
                                   std::string(Against(id) ? opp[sub] : team[sub]) + " " + what, value);
    }
    // The column the sub-report is ordered by, in its table.
    static size_t KeyColumn(const SStat& s, bool totals) {
        if (s.rate == s.total) return s.columns.size() + 1;
        return totals ? (s.columns.size() == 4 ? 4 : 2) : s.columns.size() + 1;
    }
};

// Both reports, ordered by rates and by totals, against raw SQL over the
// team sums the print-outs dialog rebuilt; headings by the season's rule.
TEST_F(TeamStats, EverySubReportEqualsRawSql) {
    for (int id : {1000, 1002})
        for (unsigned long totals : {0ul, 1ul}) {
            CKvRegistry().PoSetConfSortByTotal(totals);
            ASSERT_EQ(Export(id), 1) << (Messages().empty() ? "" : Messages()[0]);
            EXPECT_TRUE(ParsesCleanly(Page(id)));
            const auto subs = SubReports(id);
            ASSERT_EQ(subs.size(), 6u);
            for (size_t i = 0; i < 6; ++i) {
                const SStat& s = kStats[i];
                EXPECT_EQ(subs[i].first, std::string(s.title) + (Against(id) ? " by Opponents" : ""));
                const std::vector<TRow> rows(subs[i].second.begin() + 1, subs[i].second.end());
                const std::string what = Format("%d %s by %s", id, s.title, totals ? "totals" : "rates");
                SameRows(rows, Expected(id, s, totals, "", 10), KeyColumn(s, totals), what);
                // 1002 orders equal figures by short name.
                if (Against(id)) {
                    EXPECT_EQ(rows, Expected(id, s, totals, "", 10)) << what;
                }
            }
            EXPECT_EQ(subs[4].second[0], (TRow{"Team", "Set", "Solo", "Asst", "Total", "Avg/S"}));
        }
    ShowSets(false);
    ASSERT_EQ(Export(1000), 1);
    EXPECT_EQ(SubReports(1000)[1].second[0], (TRow{"Team", "G", "No", "Avg/G"}));
}

// Minimums: at least in 1000, at most in 1002; on the rate, or on the total
// with sort by totals; the hitting percentage's average on attempts per
// set and its percentage on the percentage; the caption says which.
TEST_F(TeamStats, MinimumCriteriaInBothDirections) {
    struct SCase {
        int id;
        unsigned long totals;
        int sub;
        const char *average, *percent;
        std::string criterion, title;
    };
    const SCase cases[] = {
        {1000, 0, 1, "9.5", "", PerSet("K") + " >= 9.5", "Kills (Min 9.5)"},
        {1000, 1, 1, "150", "", "K >= 150", "Kills (Min 150)"},
        {1000, 0, 0, "25", ".2", PerSet(kAttempts) + " >= 25 AND " + kPct + " >= 0.2",
         "Hitting Percentage (Min .2 and 25)"},
        {1002, 0, 1, "9.5", "", PerSet("K") + " <= 9.5", "Kills by Opponents (Max 9.5)"},
        {1002, 1, 5, "270", "", "DIG <= 270", "Digs by Opponents (Max 270)"},
        {1002, 0, 0, "", ".2", kPct + " <= 0.2", "Hitting Percentage by Opponents (Max .2)"},
    };
    for (const SCase& c : cases) {
        CKvRegistry().PoSetConfSortByTotal(c.totals);
        Setting(c.id, c.sub, "Min Average", c.average);
        Setting(c.id, c.sub, "Min Percent", c.percent);
        ASSERT_EQ(Export(c.id), 1);
        const auto sub = SubReports(c.id)[static_cast<size_t>(c.sub)];
        EXPECT_EQ(sub.first, c.title);
        const std::vector<TRow> rows(sub.second.begin() + 1, sub.second.end());
        const SStat& s = kStats[c.sub];
        const auto expected = Expected(c.id, s, c.totals, c.criterion, 10);
        EXPECT_FALSE(expected.empty()) << c.title;
        EXPECT_LT(expected.size(), 10u) << c.title << ": the minimum leaves teams out";
        SameRows(rows, expected, KeyColumn(s, c.totals), c.title);
        Setting(c.id, c.sub, "Min Average", "");
        Setting(c.id, c.sub, "Min Percent", "");
    }
}

// A team without games shows 0 in its rates, one without attempts .000;
// fewer rows when asked; a sub-report left out leaves no row.
TEST_F(TeamStats, ZeroGamesRowsAndSubReportsLeftOut) {
    const unsigned long team = ids.teams[0];
    Db().ExecuteRaw(
        Format("UPDATE SEASON SET PLAYED = 0, K = 0, E = 0, OA = 0 WHERE PLRID IN (SELECT PLRID FROM "
               "ROSTERS WHERE TMID = %lu)",
               team));
    Setting(1000, 2, "Rows", "3");
    Setting(1000, 4, "Include", "0");
    ASSERT_EQ(Export(1000), 1);
    const auto subs = SubReports(1000);
    ASSERT_EQ(subs.size(), 5u);
    for (const auto& s : subs) EXPECT_NE(s.first, "Blocks");
    EXPECT_EQ(subs[2].second.size(), 1 + 3u);
    const std::string name = TTmID(team).GetShortName();
    auto row = [&](size_t sub) -> TRow {
        for (const TRow& r : subs[sub].second)
            if (r[0] == name) return r;
        return {};
    };
    EXPECT_EQ(row(0), (TRow{name, "0", "0", "0", "0", ".000"}));
    EXPECT_EQ(row(1), (TRow{name, "0", "0", "0.00"}));
    EXPECT_EQ(row(4).at(3), "0.00");  // digs per set, the fifth table now
    // Every sub-report left out: the outer table is empty.
    for (int sub = 0; sub < 6; ++sub) Setting(1000, sub, "Include", "0");
    ASSERT_EQ(Export(1000), 1);
    EXPECT_TRUE(SubReports(1000).empty());
    EXPECT_TRUE(ParsesCleanly(Page(1000)));
}

}  // namespace team_stats_test
