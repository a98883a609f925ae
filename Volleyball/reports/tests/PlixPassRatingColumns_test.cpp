/*
 * Checks the pass-rating column builders. It covers the player table's headings and order, the
 * played column as a sum or as an expression, and the statistics-only set. A database test then
 * runs the built columns through a record set over SEASON joined to ROSTERS, for each team of two
 * matches. Every printed cell is compared with the same figures counted in raw SQL and formatted
 * as the tables print them, including rows whose ratios have a zero divisor.
 */
#include "Volleyball/reports/PlixPassRatingColumns.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include "Korvex/core/db/KorvexRecordSet.h"
#include "Korvex/core/report/KorvexPOColumnArray.h"
#include "Korvex/core/report/KorvexPrint.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/Format.h"
#include "Platform/testkit/ScorerRounding.h"
#include "Volleyball/reports/testkit/PlixReportSeason.h"

namespace {

// With printableOnly set, hidden columns are skipped, so the list matches what a table draws.
std::vector<std::string> Headings(const CKorvexPOColumnArray& columns, bool printableOnly) {
    std::vector<std::string> out;
    for (int i = 0; i < columns.GetSize(); ++i)
        if (!printableOnly || columns.GetAt(i).printable) out.push_back(columns.GetAt(i).heading);
    return out;
}

TEST(PlixPassRatingColumns, PlayerSetInOrderWithTheSeasonsWordForSets) {
    CKorvexPOColumnArray sets, games;
    // The second argument picks the played heading, 1 for "SP" and 0 for "GP"; no other printable
    // heading differs.
    PlixBuildPassRatingColumns(sets, 1);
    PlixBuildPassRatingColumns(games, 0);
    const std::vector<std::string> expected = {"NO", "Player", "SP", "REC", "RE",  "%",   "P0",
                                               "P1", "P2",     "P3", "TOT", "PTS", "AVG", "P3%"};
    EXPECT_EQ(Headings(sets, true), expected);
    auto withGames = expected;
    withGames[2] = "GP";
    EXPECT_EQ(Headings(games, true), withGames);
    // The last name is selected (for ordering and lookups) but not drawn.
    ASSERT_EQ(sets.GetSize(), 15);
    EXPECT_EQ(sets.GetAt(1).field, "LASTNAME");
    EXPECT_EQ(sets.GetAt(1).printable, 0);
    // Counting the hidden last name, PLAYED sits at index 3, while its heading is third among the
    // printable ones.
    EXPECT_EQ(sets.GetColumnIndexFromString("PLAYED", 0), 3);
}

TEST(PlixPassRatingColumns, PlayedColumnSummedOrByExpression) {
    CKorvexPOColumnArray summed, team;
    PlixAddPassRatingPlayedColumn(summed, 1);
    // Given an expression, the column uses it as written with no aggregate. Here it sums PLAYED
    // only over the team player's rows.
    PlixAddPassRatingPlayedColumn(team, 0, "sum(IIF(played > 0 and lastname='team' and number='tm', played, 0))");
    EXPECT_EQ(summed.GetAt(0).aggregate, eSQLSum);
    EXPECT_EQ(summed.GetAt(0).heading, "SP");
    EXPECT_EQ(team.GetAt(0).aggregate, eSQLNone);
    EXPECT_EQ(team.GetAt(0).heading, "GP");
    EXPECT_FALSE(team.GetAt(0).formula.empty());
    // The statistics alone: what the match-by-match tables put after their
    // date and opponent.
    CKorvexPOColumnArray stats;
    // The eleven statistics come without number, name or played column.
    PlixAddPassRatingStatColumns(stats);
    EXPECT_EQ(Headings(stats, false),
              (std::vector<std::string>{"REC", "RE", "%", "P0", "P1", "P2", "P3", "TOT", "PTS", "AVG", "P3%"}));
}

// A fraction as the reports print it: three decimals, no leading 0.
std::string Fraction(double v) {
    // Rounds to three places the way scores are rounded. A value below 1 loses its leading zero,
    // so 2/3 reads ".667", while 1 reads "1.000".
    std::string s = FixedAsScored(v, 3);
    return s.compare(0, 2, "0.") == 0 ? s.substr(1) : s;
}

class PassRatingColumnsSeason : public PlixReportSeason {};

// Every team of a match: the set's query gives, per player, what raw SQL
// counts, printed as the tables print it (including the players and the
// team player without rated passes, whose ratios read 0).
TEST_F(PassRatingColumnsSeason, EveryCellEqualsRawSqlOnAMatch) {
    CKorvexPOColumnArray columns;
    PlixBuildPassRatingColumns(columns, 1);
    int rows = 0, withoutPasses = 0;
    for (unsigned long match : {ids.matches[5], ids.matchTotals[0]}) {
        CKorvexStatement teams(Db(), "SELECT H_TMID, V_TMID FROM COMPETITIONS WHERE COMPID = ?");
        teams.Bind(1, static_cast<int64_t>(match));
        ASSERT_TRUE(teams.Step());
        for (int side = 0; side < 2; ++side) {
            const unsigned long team = static_cast<unsigned long>(teams.ColumnInt(side));
            std::map<std::string, std::vector<std::string>> expected;  // by jersey number
            // One row per player of this team in this match, team player included. Column 3
            // subtracts errors from attempts in each SEASON row, floored at 0, before summing.
            CKorvexStatement raw(Db(),
                                 "SELECT r.NUMBER, r.LASTNAME || ', ' || r.FIRSTNAME, SUM(s.PLAYED), "
                                 "SUM(MAX(s.PATT - s.RE, 0)), SUM(s.RE), SUM(s.REC), SUM(s.P1), SUM(s.P2), SUM(s.P3), "
                                 "SUM(s.PATT), SUM(s.PTOT) FROM SEASON s JOIN ROSTERS r ON r.PLRID = s.PLRID "
                                 "WHERE s.COMPID = ? AND r.TMID = ? GROUP BY r.PLRID");
            raw.Bind(1, static_cast<int64_t>(match)).Bind(2, static_cast<int64_t>(team));
            while (raw.Step()) {
                auto n = [&](int c) { return static_cast<long long>(raw.ColumnInt(c)); };
                const long long rec = n(5), re = n(4), patt = n(9), ptot = n(10), p3 = n(8);
                if (patt == 0) ++withoutPasses;
                // The expected row follows the printable headings. REC shows attempts less errors
                // and P0 repeats RE. % divides the REC field by itself plus RE, AVG is points per
                // attempt, and P3% is the share of perfect passes; each ratio is 0 when its
                // divisor is 0. For example, 12 attempts, 30 points and 4 P3 give AVG 2.50 and P3%
                // 33.3.
                expected[raw.ColumnText(0)] = {
                    raw.ColumnText(0),
                    HtmlEscape(raw.ColumnText(1)),
                    Format("%lld", n(2)),
                    Format("%lld", n(3)),
                    Format("%lld", re),
                    Fraction(rec + re == 0 ? 0.0 : static_cast<double>(rec) / static_cast<double>(rec + re)),
                    Format("%lld", re),
                    Format("%lld", n(6)),
                    Format("%lld", n(7)),
                    Format("%lld", p3),
                    Format("%lld", patt),
                    Format("%lld", ptot),
                    FixedAsScored(patt == 0 ? 0.0 : static_cast<double>(ptot) / static_cast<double>(patt), 2),
                    FixedAsScored(patt == 0 ? 0.0 : 100.0 * static_cast<double>(p3) / static_cast<double>(patt), 1)};
            }
            // Builds the query as a report would: the columns write the select list, then SEASON
            // is joined to ROSTERS on PLRID, filtered by match and team, and grouped by player.
            CKorvexRecordSet set(kSeason, GKorvexNameGenerator::GetCommonKorvexAppPath());
            columns.FormatSQLBasic(set, 1);
            const std::string db = GKorvexNameGenerator::GetSeasonDBPath(kSeason);
            set.AddTable(db, "SEASON");
            set.AddTable(db, "ROSTERS", "PLRID", "SEASON", "PLRID");
            set.AddWhereCriteria("COMPID", "=", static_cast<double>(match), 1, 0);
            set.AddWhereCriteria("TMID", "=", static_cast<double>(team), 1, 0);
            set.AddGroupByField("PLRID", "ROSTERS");
            ASSERT_EQ(set.OpenBuildString(), 1);
            size_t seen = 0;
            for (; !set.IsEOF(); set.MoveNext(), ++seen) {
                std::vector<std::string> cells;
                for (int i = 0; i < columns.GetSize(); ++i)
                    if (columns.GetAt(i).printable) cells.push_back(CKorvexPrint::FormatColumnValue(columns, i, set));
                // Rows are matched by jersey number, the first printed cell, so the record set's
                // row order does not matter.
                ASSERT_TRUE(expected.count(cells[0])) << cells[0];
                EXPECT_EQ(cells, expected[cells[0]]) << "match " << match << " team " << team;
                ++rows;
            }
            // Equal counts, plus a match for each row, mean the record set returns exactly the raw
            // query's players.
            EXPECT_EQ(seen, expected.size());
        }
    }
    // The floors make sure real rows, including one with no rated passes, were compared, so the
    // zero-divisor branches ran.
    EXPECT_GT(rows, 20);
    EXPECT_GT(withoutPasses, 0) << "no row without rated passes was compared";
}

}  // namespace
