#include "Volleyball/reports/conference/PlixPOConfHighLow.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Platform/testkit/ScorerRounding.h"
#include "Volleyball/reports/conference/tests/ConferenceFixture.h"

namespace {

const char* const kKeys[] = {"TmHi Points",  "TmHi Kills", "TmHi Hit Percentage", "TmHi Attack Attempts",
                             "TmHi Assists", "TmHi Digs",  "TmHi Aces",           "TmHi Blocks"};
const char* const kTitles[] = {"Points",  "Kills", "Hitting Percentage", "Attack Attempts",
                               "Assists", "Digs",  "Service Aces",       "Blocks"};

// One sub-report as the page shows it: its first cell (title and
// minimums), then its rows without the first cell.
struct SSubReport {
    std::string title;
    std::vector<TRow> rows;
};

class HighLow : public ConferenceReports {
protected:
    static bool Individual(int id) { return id >= 1007; }
    static bool Low(int id) { return id == 1006 || id == 1008; }

    void Setting(int id, int sub, const char* what, const std::string& value) {
        CKvRegistry().SetIniString(Format("Conference Report %d", id), std::string(kKeys[sub]) + " " + what, value);
    }

    std::vector<SSubReport> Read(int id) {
        const auto tables = CHtmlPage::Load(Page(id)).Tables();
        std::vector<SSubReport> out;
        if (tables.empty()) return out;
        for (size_t r = 2; r < tables[0].rows.size(); ++r) {
            TRow row = tables[0].rows[r];
            if (!row.empty() && !row[0].empty()) out.push_back({row[0], {}});
            if (!out.empty()) out.back().rows.push_back(TRow(row.begin() + 1, row.end()));
        }
        return out;
    }

    // The rows of sub-report sub counted here from the raw rows: the
    // figure of each team (or player) in each selected match of a member
    // team, the minimums at least, the best (or worst) first, the rows
    // tied with the last of `shown` rows too.
    // With `exact`, ordered as the list's own sort orders them: then by name
    // too, and rows alike in all of it in the order SQLite's grouping and
    // sort give them (the same GROUP BY and as many ORDER BY terms).
    std::vector<TRow> Expected(int id, int sub, int shown, double minAverage, double minPercent, bool exact = false) {
        const bool ind = Individual(id);
        const std::string attempts = "(SUM(s.OA) + SUM(s.K) + SUM(s.E))";
        const std::string values[] = {
            "(SUM(s.K) + SUM(s.SA) + SUM(s.BS) + SUM(s.BA) / 2.0)",
            "SUM(s.K)",
            "(CASE WHEN " + attempts + " = 0 THEN 0 ELSE (SUM(s.K) - SUM(s.E)) * 1.0 / " + attempts + " END)",
            attempts,
            "SUM(s.ASSIST)",
            "SUM(s.DIG)",
            "SUM(s.SA)",
            ind ? "(SUM(s.BS) + SUM(s.BA))" : "(SUM(s.BS) + SUM(s.BA) / 2.0)"};
        const std::string v = values[sub];
        std::string sql = "SELECT " + v + ", SUM(s.K), SUM(s.E), " + attempts +
                          ", c.NUMPERIODS, MIN(r.LASTNAME || ', ' || r.FIRSTNAME), "
                          "CASE WHEN r.TMID = c.H_TMID THEN th.TEAMSHORT ELSE tv.TEAMSHORT END, "
                          "CASE WHEN r.TMID = c.H_TMID THEN 'vs ' || tv.TEAMSHORT ELSE 'at ' || th.TEAMSHORT END, "
                          "substr(c.DATE, 6, 2) || '/' || substr(c.DATE, 9, 2) || '/' || substr(c.DATE, 1, 4) "
                          "FROM ROSTERS r JOIN SEASON s ON s.PLRID = r.PLRID JOIN COMPETITIONS c ON c.COMPID = "
                          "s.COMPID JOIN TEAMS th ON th.TMID = c.H_TMID JOIN TEAMS tv ON tv.TMID = c.V_TMID "
                          "WHERE s.COMPID IN (" +
                          BuildCompIdArrayString(ids.matches) + ") AND r.TMID IN (" + Members(0) + ")" +
                          (ind ? " AND r.NUMBER <> 'TM'" : "") + " GROUP BY s.COMPID, r.TMID" +
                          (ind ? ", s.PLRID" : "") + " HAVING 1";
        if (minAverage > 0) sql += " AND " + (sub == 2 ? attempts : v) + " >= " + FormatNumber(minAverage);
        if (minPercent > 0 && sub == 2) sql += " AND " + v + " >= " + FormatNumber(minPercent);
        sql += std::string(" ORDER BY 1 ") + (Low(id) ? "ASC" : "DESC") + (sub == 2 ? ", 4 DESC" : "");
        if (exact)
            sql += ind ? ", MIN(r.LASTNAME || ', ' || r.FIRSTNAME) ASC"
                       : ", MIN(CASE WHEN r.TMID = c.H_TMID THEN th.TEAMSHORT ELSE tv.TEAMSHORT END) ASC";
        std::vector<TRow> out;
        CKorvexStatement st(Db(), sql);
        std::string previous;
        for (int counter = 1; st.Step(); ++counter) {
            const double value = st.ColumnDouble(0);
            std::string text;
            if (sub == 2) {
                text = FixedAsScored(value, 3);
                if (text.compare(0, 2, "0.") == 0) text.erase(0, 1);
                if (text.compare(0, 3, "-0.") == 0) text.erase(1, 1);
            } else {
                text = value == std::floor(value) ? Format("%.0f", value) : Format("%.1f", value);
            }
            if (counter > shown && text != previous) break;
            previous = text;
            TRow row = {text,
                        sub == 2
                            ? Format("(%lld-%lld-%lld)", static_cast<long long>(st.ColumnInt(1)),
                                     static_cast<long long>(st.ColumnInt(2)), static_cast<long long>(st.ColumnInt(3)))
                            : "",
                        st.ColumnText(4)};
            if (ind) row.push_back(st.ColumnText(5));
            for (int c = 6; c <= 8; ++c) row.push_back(st.ColumnText(c));
            out.push_back(row);
        }
        return out;
    }

    static void Same(const std::vector<TRow>& page, const std::vector<TRow>& expected, const std::string& what) {
        SameRows(page, expected, 0, what);
    }
};

// Every sub-report of the four reports, with the settings' defaults (ten
// rows), against the raw rows.
TEST_F(HighLow, EverySubReportEqualsRawSql) {
    for (int id = 1005; id <= 1008; ++id) {
        ASSERT_EQ(Export(id), 1) << (Messages().empty() ? "" : Messages()[0]);
        EXPECT_TRUE(ParsesCleanly(Page(id)));
        const auto subs = Read(id);
        ASSERT_EQ(subs.size(), 8u) << id;
        for (int sub = 0; sub < 8; ++sub) {
            EXPECT_EQ(subs[static_cast<size_t>(sub)].title, kTitles[sub]);
            Same(subs[static_cast<size_t>(sub)].rows, Expected(id, sub, 10, 0, 0), Format("%d/%s", id, kTitles[sub]));
        }
    }
    // The headings: the player column in the individual reports only.
    const auto team = CHtmlPage::Load(Page(1005)).Tables()[0].rows[0];
    EXPECT_EQ(team, (TRow{"Description", "Number", "", "G", "Team", "vs Opponent", "Date"}));
    EXPECT_EQ(CHtmlPage::Load(Page(1008)).Tables()[0].rows[0][4], "Player(s)");
}

// The user's settings: rows to show with the ties at the cut, minimums at
// least (in the low reports too), the hitting percentage's minimums on
// attempts and on the percentage, the captions, and a sub-report left out.
TEST_F(HighLow, SettingsRowsMinimumsAndCaptions) {
    struct SCase {
        int id, sub;
        const char *rows, *minAverage, *minPercent;
        const char* title;
    };
    const SCase cases[] = {
        {1005, 1, "3", "", "", "Kills"},
        {1006, 0, "2", "40", "", "Points (Min 40)"},
        {1005, 2, "", "100", ".3", "Hitting Percentage (Min .3 and 100)"},
        {1008, 2, "1", "10.5", "", "Hitting Percentage (Min 10.5)"},
        {1007, 7, "0", ".5", "", "Blocks (Min .5)"},
        {1008, 1, "-4; DROP TABLE SEASON", "x", "", "Kills"},  // text that is no number: the defaults
    };
    for (const SCase& c : cases) {
        Setting(c.id, c.sub, "Rows", c.rows);
        Setting(c.id, c.sub, "Min Average", c.minAverage);
        Setting(c.id, c.sub, "Min Percent", c.minPercent);
        Setting(c.id, 5, "Include", "0");
        ASSERT_EQ(Export(c.id), 1);
        const auto subs = Read(c.id);
        ASSERT_EQ(subs.size(), 7u) << c.title;  // Digs left out
        for (const SSubReport& s : subs) EXPECT_NE(s.title, "Digs");
        // Digs left out: the later sub-reports move up one.
        const SSubReport& s = subs[static_cast<size_t>(c.sub > 5 ? c.sub - 1 : c.sub)];
        EXPECT_EQ(s.title, c.title);
        const double average = CKorvexPOConfMainReport::ParseMinimum(c.minAverage);
        const double percent = CKorvexPOConfMainReport::ParseMinimum(c.minPercent);
        const auto expected = Expected(c.id, c.sub, CKorvexPOConfMainReport::ParseRows(c.rows, 10), average, percent);
        Same(s.rows, expected, c.title);
        EXPECT_FALSE(expected.empty()) << c.title;
    }
    EXPECT_GT(Scalar("SELECT COUNT(*) FROM SEASON"), 0);
    // The low report lists the smallest first, all at or above the minimum.
    const auto low = Read(1006)[0].rows;
    ASSERT_FALSE(low.empty());
    EXPECT_GE(std::stod(low.front()[0]), 40);
    EXPECT_LE(std::stod(low.front()[0]), std::stod(low.back()[0]));
    // Ties at the cut: rows beyond the number asked for, all of the last value.
    const auto kills = Read(1005)[1].rows;
    ASSERT_GE(kills.size(), 3u);
    for (size_t r = 3; r < kills.size(); ++r) EXPECT_EQ(kills[r][0], kills[2][0]);
}

// Rows alike in value (and attempts) and name, a player's or team's equal
// figures in several matches, come in the order the list's own sort gives
// them, high and low; with 300 rows asked a list shows more rows than it
// keeps while the season is first read, and is read again for them.
TEST_F(HighLow, RowsAlikeComeInTheOrderOfTheListsSort) {
    for (int id = 1005; id <= 1008; ++id) {
        for (int sub = 0; sub < 8; ++sub) Setting(id, sub, "Rows", sub % 2 ? "300" : "4");
        ASSERT_EQ(Export(id), 1);
        const auto subs = Read(id);
        ASSERT_EQ(subs.size(), 8u) << id;
        for (int sub = 0; sub < 8; ++sub) {
            const auto expected = Expected(id, sub, sub % 2 ? 300 : 4, 0, 0, true);
            EXPECT_EQ(subs[static_cast<size_t>(sub)].rows, expected) << id << "/" << kTitles[sub];
            if (sub % 2) {
                EXPECT_GE(expected.size(), Individual(id) ? 300u : 30u) << id << "/" << kTitles[sub];
            }
        }
    }
}

// On a season of 1,400 matches the low lists of 1,000 rows and two lists of
// some 9,000 zeros show more rows than the first reading of the season keeps
// over all lists: they are read again, several in one pass while their rows
// fit; every list still in its sort's order.
TEST_F(HighLow, ListsLongerThanAReadingKeepsComeInTheOrderOfTheirSort) {
    GKorvexSeasonDBClient::CloseSeason();
    std::filesystem::remove_all(std::filesystem::path(dir.Path()) / "seasons" / kSeason);
    std::string error;
    ASSERT_EQ(GenerateSeason(kSeason, 1, &ids, &error, 1400), 1) << error;
    CKvRegistry options;
    options.PoSetSelCompIdArray(ids.matches);
    options.PoSetSelTeamIdArray(ids.teams);
    options.PoSetSelConf(ids.conferences[0]);
    const int id = 1008;
    for (int sub = 0; sub < 8; ++sub) Setting(id, sub, "Rows", "1000");
    ASSERT_EQ(Export(id), 1);
    const auto subs = Read(id);
    ASSERT_EQ(subs.size(), 8u);
    for (int sub = 0; sub < 8; ++sub) {
        const auto expected = Expected(id, sub, 1000, 0, 0, true);
        EXPECT_EQ(subs[static_cast<size_t>(sub)].rows, expected) << kTitles[sub];
        EXPECT_GE(expected.size(), 1000u) << kTitles[sub];
    }
    // The zeros of the aces and blocks.
    EXPECT_GT(subs[6].rows.size(), 8192u);
    EXPECT_GT(subs[7].rows.size(), 8192u);
}

// A match whose id needs more than 32 bits: the lists still equal the raw
// rows (such a match is more than the rows kept in memory can name).
TEST_F(HighLow, MatchIdBeyondThirtyTwoBits) {
    const unsigned long big = 5000000000ul, old = ids.matches[3];
    for (const char* table : {"COMPETITIONS", "PERIODS", "SEASON"})
        Db().ExecuteRaw(Format("UPDATE %s SET COMPID = %lu WHERE COMPID = %lu", table, big, old));
    ids.matches[3] = big;
    CKvRegistry().PoSetSelCompIdArray(ids.matches);
    for (int id : {1005, 1008}) {
        ASSERT_EQ(Export(id), 1) << (Messages().empty() ? "" : Messages()[0]);
        const auto subs = Read(id);
        ASSERT_EQ(subs.size(), 8u) << id;
        for (int sub = 0; sub < 8; ++sub)
            Same(subs[static_cast<size_t>(sub)].rows, Expected(id, sub, 10, 0, 0), Format("%d/%s", id, kTitles[sub]));
    }
}

// A match at a neutral site reads as the listed home team's home match.
TEST_F(HighLow, NeutralSiteReadsAsTheHomeTeamsMatch) {
    CKvRegistry().PoSetSelCompIdArray({ids.matches[5]});  // BLD (listed home) and HCH at a neutral site
    ASSERT_EQ(Export(1005), 1);
    const auto points = Read(1005)[0].rows;
    ASSERT_EQ(points.size(), 2u);
    std::vector<std::string> sides = {points[0][3] + " " + points[0][4], points[1][3] + " " + points[1][4]};
    std::sort(sides.begin(), sides.end());
    EXPECT_EQ(sides, (std::vector<std::string>{"BLD vs HCH", "HCH at BLD"}));
    EXPECT_EQ(points[0][2], "5");
    EXPECT_EQ(points[0][5], "09/03/2026");
}

}  // namespace
