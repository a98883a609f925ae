/*
 * Checks the volleyball report factory against its catalogue. It covers file names built from a
 * stem with game and id suffixes, titles, short names, the id-range predicates, filter groups with
 * their bounds, and the index page's cells. Ids the catalogue does not hold fall through to the
 * core factory, so several checks compare with a fresh CKorvexPOReportFactory instead of fixed
 * text. Report creation depends on a static registry shared across tests, so the creation test
 * clears it before and after use.
 */
#include "Volleyball/reports/PlixPOReportFactory.h"

#include <gtest/gtest.h>

#include "Korvex/core/report/KorvexPrint.h"
#include "Volleyball/reports/testkit/PlixPOSectionsReport.h"
#include "Volleyball/reports/testkit/PlixReportIds.h"

namespace {

// Each case gives an id, a second and a third argument, where -1 means absent. The second becomes
// a "_N" suffix and the third is appended to the stem, so 200 with 40 and 3 gives "pbp3_40.html".
// A zero second argument adds nothing (100 with 0 gives "box.html"), while a zero third one is
// kept ("box0.html").
TEST(PlixPOReportFactory, FileNamesFromStemGameAndId) {
    CPlixPOReportFactory c;
    struct {
        int id, second, third;
        const char* name;
    } cases[] = {
        {305, 12, -1, "sleaders_12.html"},         {200, 40, 3, "pbp3_40.html"},     {102, -1, -1, "shbox.html"},
        {1001, 7, -1, "conf_indv_7.html"},         {100, 0, -1, "box.html"},         {100, -1, 0, "box0.html"},
        {1008, -1, -1, "conf_individuallow.html"}, {332, 5, -1, "report332_5.html"},  // not ours: the core names it
    };
    // The last argument is "ignored" in every case, so no expected name depends on it. The id is
    // streamed so that a failing case names its report.
    for (const auto& k : cases) EXPECT_EQ(c.GetReportFileName(k.id, k.second, k.third, "ignored"), k.name) << k.id;
}

// The table's titles and short names; an id outside it is the core's.
TEST(PlixPOReportFactory, TitlesShortNamesAndTests) {
    CPlixPOReportFactory c;
    // There are 38 entries, and the next test lists the same 38 ids, so a catalogue change means
    // updating both.
    EXPECT_EQ(CPlixPOReportFactory::GetCatalogue().size(), 38u);
    EXPECT_EQ(c.GetReportTitleName(308), "SDHSAA Season Stats Sheet");
    EXPECT_EQ(c.GetReportShortName(308), "SDHSAA Sheet");
    EXPECT_EQ(c.GetReportTitleName(1004), "Standings One Line");
    EXPECT_EQ(c.GetReportShortName(405), "Player Pass Ratings");
    // 106 is outside the table, so its title must be whatever the core factory gives, not a fixed
    // string.
    EXPECT_EQ(c.GetReportTitleName(106), CKorvexPOReportFactory().GetReportTitleName(106));
    // Each predicate is checked on an id that passes and on a neighbouring id that does not:
    // 105/106, 201/199 and 1008/1009.
    EXPECT_TRUE(c.IsInGameReport(105));
    EXPECT_FALSE(c.IsInGameReport(106));
    EXPECT_TRUE(c.IsPlayByPlayReport(201));
    EXPECT_FALSE(c.IsPlayByPlayReport(199));
    EXPECT_TRUE(c.IsConferenceReport(1008));
    EXPECT_FALSE(c.IsConferenceReport(1009));
    EXPECT_EQ(c.GetDefaultReportId(), 100);
    // There are six filter groups: GroupsAndTheirBounds checks 2 to 5 by value and 0 and 1 against
    // the core.
    EXPECT_EQ(c.GetNumReportFilters(), 6);
}

// The names the tests give the reports are the catalogue's reports of
// those titles, one name for each.
TEST(PlixPOReportFactory, TheTestsReportNamesAreTheCataloguesTitles) {
    // Each pair ties a test-kit id to the catalogue title expected for it. Titles repeat across
    // families, such as "Team High" for the season and the conference report, so lookups go by id
    // and never by title.
    const std::pair<EPlixReportId, const char*> named[] = {
        {kReportBoxScore, "Box Score"},
        {kReportBoxScoreDetailed, "Box Score Detailed"},
        {kReportBoxScoreShort, "Box Score Short"},
        {kReportBoxScorePoints, "Box Score Points"},
        {kReportBoxScoreDetailedPoints, "Box Score Detailed Points"},
        {kReportPassRatings, "Pass Ratings"},
        {kReportPlayByPlay, "Play by Play"},
        {kReportPlayByPlayFull, "Play by Play Full"},
        {kReportSeasonBox, "Season Box"},
        {kReportSeasonBoxDetailed, "Season Box Detailed"},
        {kReportSeasonResults, "Season Results"},
        {kReportSeasonResultsDetailed, "Season Results Detailed"},
        {kReportTeamStatistics, "Team Statistics"},
        {kReportCategoryLeaders, "Category Leaders"},
        {kReportSeasonPassRatings, "Season Pass Ratings"},
        {kReportSeasonServing, "Season Serving"},
        {kReportStateAssociationSheet, "SDHSAA Season Stats Sheet"},
        {kReportTeamMatchByMatch, "Team Match by Match"},
        {kReportOpponentMatchByMatch, "Opponent Match by Match"},
        {kReportPlayerMatchByMatch, "Player Match by Match"},
        {kReportIndividualMatchByMatch, "Individual Match by Match"},
        {kReportTeamMatchByMatchComparison, "Team Match by Match Comparison"},
        {kReportPlayerMatchByMatchPassRatings, "Player Match by Match Pass Ratings"},
        {kReportPlayerMatchByMatchServing, "Player Match by Match Serving"},
        {kReportTeamMatchByMatchServing, "Team Match by Match Serving"},
        {kReportTeamMatchByMatchPassRatings, "Team Match by Match Pass Ratings"},
        {kReportTeamHigh, "Team High"},
        {kReportPlayerHigh, "Player High"},
        {kReportIndividualHigh, "Individual High"},
        {kReportConfTeamStats, "Team Stats"},
        {kReportConfIndividualStats, "Individual Stats"},
        {kReportConfTeamStatsVsOpponents, "Team Stats Vs Opponents"},
        {kReportConfStandings, "Standings"},
        {kReportConfStandingsOneLine, "Standings One Line"},
        {kReportConfTeamHigh, "Team High"},
        {kReportConfTeamLow, "Team Low"},
        {kReportConfIndividualHigh, "Individual High"},
        {kReportConfIndividualLow, "Individual Low"},
    };
    // Equal counts, plus a found and matching entry for each listed id, tie the test kit's ids to
    // the catalogue.
    EXPECT_EQ(std::size(named), CPlixPOReportFactory::GetCatalogue().size());
    for (const auto& [id, title] : named) {
        const SPlixReportInfo* report = CPlixPOReportFactory::FindReport(id);
        // ASSERT ends the test on a missing id, so the dereference below never sees a null
        // pointer.
        ASSERT_NE(report, nullptr) << title;
        EXPECT_STREQ(report->title, title) << id;
    }
}

// Groups 2 to 5 have fixed id ranges and names. Group 6 and group -1 give -1 bounds and an empty
// name.
TEST(PlixPOReportFactory, GroupsAndTheirBounds) {
    CPlixPOReportFactory c;
    struct {
        int group, min, max;
        const char* name;
    } cases[] = {{2, 300, 309, "Season"},
                 {3, 400, 409, "Match By Match"},
                 {4, 500, 503, "Match Highs"},
                 {5, 100, 106, "Match Results"},
                 {6, -1, -1, ""},
                 {-1, -1, -1, ""}};
    for (const auto& k : cases) {
        EXPECT_EQ(c.GetReportFilterMin(k.group), k.min) << k.group;
        EXPECT_EQ(c.GetReportFilterMax(k.group), k.max) << k.group;
        EXPECT_EQ(c.GetReportFilterName(k.group), k.name) << k.group;
    }
    // Group 0's name and group 1's maximum belong to the core, so they are compared with its
    // values rather than with constants.
    CKorvexPOReportFactory core;
    EXPECT_EQ(c.GetReportFilterName(0), core.GetReportFilterName(0));
    EXPECT_EQ(c.GetReportFilterMax(1), core.GetReportFilterMax(1));
}

TEST(PlixPOReportFactory, IndexCells) {
    CPlixPOReportFactory c;
    // The "x" argument does not appear in the output. The header closes one row and opens a second
    // holding a nine-column empty cell.
    EXPECT_EQ(c.GetIndexStatsHeader("x"), "<th rowspan=\"2\">Stats</th></tr>\n<tr><th colspan=\"9\"></th></tr>\n");
    // The braced pair is a match id and a value whose bits pick the links. 0x05 yields Box and
    // Short, 0 an empty cell, and 0x20 only Pass Ratings, each href carrying the id as "_40" or
    // "_7".
    EXPECT_EQ(
        c.GetIndexBoxScoreLinks({40, 0x05}, 0, 0),
        "<td><a class=\"box\" href=\"box_40.html\">Box</a> <a class=\"box\" href=\"shbox_40.html\">Short</a></td>");
    EXPECT_EQ(c.GetIndexBoxScoreLinks({40, 0}, 0, 0), "<td></td>");
    EXPECT_EQ(c.GetIndexBoxScoreLinks({7, 0x20}, 0, 0),
              "<td><a class=\"box\" href=\"boxpassrate_7.html\">Pass Ratings</a></td>");
}

// Only a registered family gives reports; an id outside the table is the
// core's, which makes none.
TEST(PlixPOReportFactory, OnlyRegisteredReportsAreMade) {
    // The registry is static, so it is cleared first; otherwise a registration left by another
    // test, such as the print-out fixture's 304, could make the first creation succeed.
    CPlixPOReportFactory::UnregisterAll();
    CPlixPOReportFactory c;
    EXPECT_EQ(c.CreateNewReport(304), nullptr);
    EXPECT_FALSE(CPlixPOReportFactory::IsRegistered(304));
    // After registering the test kit's sections report under 304, creation succeeds and the report
    // takes id 304 and the catalogue's title for it.
    PlixRegisterSectionsReport(304);
    EXPECT_TRUE(CPlixPOReportFactory::IsRegistered(304));
    auto report = c.CreateNewReport(304);
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->GetReportID(), 304);
    EXPECT_EQ(report->GetReportTitle(), "Team Statistics");
    EXPECT_EQ(report->GetGeneratorString(), "Korvex_VB_Reports, 5.12.0.0");
    // 999 is outside the catalogue, so registration is refused and creation still yields null.
    EXPECT_FALSE(CPlixPOReportFactory::RegisterReport(999, [](int) { return nullptr; }));
    EXPECT_EQ(c.CreateNewReport(999), nullptr);
    // Clearing again leaves an empty registry for later tests. The already built factory then
    // makes nothing, so registrations are looked up when a report is created.
    CPlixPOReportFactory::UnregisterAll();
    EXPECT_EQ(c.CreateNewReport(304), nullptr);
}

}  // namespace
