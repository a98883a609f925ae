/*
 * Checks the constant string tables from PlixConstants. Each table must hold exactly its expected
 * number of entries followed by an empty string, and ConstantTableCount and ConstantTableEntries
 * are checked against that layout. A second test pins selected entries and their order, including
 * key and title lists that pair by index. A third test builds a header line from the export names
 * to fix their exact text and order.
 */
#include "Volleyball/stats/PlixConstants.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One row of the table-driven check: the table under test, the entry count it must report, and a
// name streamed with any failure so the failing table can be told apart.
struct STable {
    const char* name;
    const char* const* table;
    int count;
};

}  // namespace

TEST(PlixConstants, EveryTableEndsAfterItsEntries) {
    // Counts are real entries only, so the terminator sits at index count; for example
    // BoxScoreColumnHeads has 24 entries, so BoxScoreColumnHeads[24] must be the empty string.
    const STable tables[] = {
        {"InGameReportTitles", InGameReportTitles, 3},
        {"PlayerPositions", PlayerPositions, 10},
        {"RuleKeys", RuleKeys, 9},
        {"ConfTeamCategoryKeys", ConfTeamCategoryKeys, 6},
        {"ConfTeamCategoryTitles", ConfTeamCategoryTitles, 6},
        {"ConfIndividualCategoryKeys", ConfIndividualCategoryKeys, 7},
        {"ConfIndividualCategoryTitles", ConfIndividualCategoryTitles, 7},
        {"ConfOpponentCategoryKeys", ConfOpponentCategoryKeys, 6},
        {"ConfOpponentCategoryTitles", ConfOpponentCategoryTitles, 6},
        {"ConfTeamHighLowCategoryKeys", ConfTeamHighLowCategoryKeys, 8},
        {"ConfTeamHighLowCategoryTitles", ConfTeamHighLowCategoryTitles, 8},
        {"ConfIndividualHighLowCategoryKeys", ConfIndividualHighLowCategoryKeys, 8},
        {"ConfIndividualHighLowCategoryTitles", ConfIndividualHighLowCategoryTitles, 8},
        {"MaxPrepsExportNames", MaxPrepsExportNames, 16},
        {"BoxScoreColumnHeads", BoxScoreColumnHeads, 24},
        {"BoxScoreColumnHeadsPadded", BoxScoreColumnHeadsPadded, 17},
    };
    for (const auto& t : tables) {
        EXPECT_EQ(ConstantTableCount(t.table), t.count) << t.name;
        // Reads one slot past the last counted entry, so a table without its empty terminator
        // fails here.
        EXPECT_STREQ(t.table[t.count], "") << t.name;
        auto entries = ConstantTableEntries(t.table);
        // ASSERT rather than EXPECT, because the emptiness loop that follows would check the wrong
        // set if the sizes differed.
        ASSERT_EQ(static_cast<int>(entries.size()), t.count) << t.name;
        // An empty entry before the end could not be told apart from the terminator, so none is
        // allowed.
        for (const auto& e : entries) EXPECT_FALSE(e.empty()) << t.name;
    }
}

TEST(PlixConstants, EntriesAndTheirOrder) {
    using V = std::vector<std::string>;
    // Whole-list comparisons fix the order as well as the text of each entry.
    EXPECT_EQ(ConstantTableEntries(InGameReportTitles),
              (V{"Box score: Match Totals", "Box score: Game by Game", "Play-by-play: Simple mode"}));
    // Keys are compared exactly as stored, so any rename must keep the same spelling,
    // PtsInNonDecingGame included.
    EXPECT_EQ(
        ConstantTableEntries(RuleKeys),
        (V{"NumberOfPeriods", "StartInRallyModeGame1", "StartInRallyModeGame2", "StartInRallyModeGame3",
           "StartInRallyModeGame4", "StartInRallyModeGame5", "PtsInDecidingGame", "PtsInNonDecingGame", "ShowSets"}));
    EXPECT_EQ(ConstantTableEntries(PlayerPositions),
              (V{"Setter", "OH", "MH", "Opposite", "Passer", "Libero", "DS", "LSH", "RSH", "MB"}));

    // Key and title lists pair by index.
    EXPECT_STREQ(ConfIndividualCategoryKeys[1], "Ind Hitting Percentage");
    EXPECT_STREQ(ConfIndividualCategoryTitles[1], "Hitting Percentage");
    EXPECT_STREQ(ConfOpponentCategoryKeys[5], "Opp Digs");
    EXPECT_STREQ(ConfOpponentCategoryTitles[5], "Digs by Opponents");
    // Each key and its title share an index, so inserting into one list without the other breaks
    // these pairs.
    EXPECT_STREQ(ConfTeamCategoryKeys[3], "Tm Ser Aces");
    EXPECT_STREQ(ConfTeamCategoryTitles[3], "Service Aces");
    // The two high/low pairs are separate lists with the same entries.
    EXPECT_NE(ConfTeamHighLowCategoryKeys, ConfIndividualHighLowCategoryKeys);
    EXPECT_EQ(ConstantTableEntries(ConfTeamHighLowCategoryKeys),
              ConstantTableEntries(ConfIndividualHighLowCategoryKeys));
    EXPECT_EQ(ConstantTableEntries(ConfTeamHighLowCategoryTitles),
              ConstantTableEntries(ConfIndividualHighLowCategoryTitles));
    // The individual high/low keys carry the TmHi prefix because they equal the team list entry
    // for entry.
    EXPECT_STREQ(ConfIndividualHighLowCategoryKeys[2], "TmHi Hit Percentage");
    EXPECT_STREQ(ConfIndividualHighLowCategoryTitles[2], "Hitting Percentage");

    // Index 23 is the last of the 24 entries before the terminator.
    EXPECT_STREQ(BoxScoreColumnHeads[12], "TA");
    EXPECT_STREQ(BoxScoreColumnHeads[23], "Pct");
    // Padded heads embed HTML non-breaking spaces; index 16 is the last of the 17 entries.
    EXPECT_STREQ(BoxScoreColumnHeadsPadded[3], "&nbsp;&nbsp;&nbsp;K");
    EXPECT_STREQ(BoxScoreColumnHeadsPadded[16], "PTS");
    EXPECT_STREQ(HtmlNbsp, "&nbsp;");
}

TEST(PlixConstants, MaxPrepsHeaderLine) {
    std::string header = "Jersey";
    // Appends each export name after a '|', giving Jersey followed by all 16 names in table order;
    // any change to an entry's text or order changes this line.
    for (const auto& name : ConstantTableEntries(MaxPrepsExportNames)) header += "|" + name;
    EXPECT_EQ(header,
              "Jersey|MatchGamesPlayed|TotalServes|ServingAces|ServingErrors|AttacksAttempts|AttacksKills|"
              "AttacksErrors|ServingReceivedSuccess|ServingReceivedErrors|BlocksSolo|BlocksAssists|BlocksErrors|"
              "BallHandlingAttempt|Assists|AssistsErrors|Digs");
}
