/*
 * Tests PlixCompleteMatchScore, which takes a winner code, a result kind and both sides'
 * game-by-game scores, and rewrites the scores in place so the declared winner has the match. It
 * returns 1 when it changed the lists and 0 when it left them alone. The parameterised cases pass
 * rules holding only the number of periods. The fixture case instead writes the test season's
 * rules file and calls the overload that takes a season name.
 */
#include "Volleyball/model/PlixCompleteMatchScore.h"

#include <gtest/gtest.h>

namespace {

// As the cases show, winnerCode 2 gives the match to the first list and 1 to the second; any other
// code changes nothing.
struct SCase {
    const char* name;
    int numberOfPeriods;
    int winnerCode;
    int resultKind;
    TPlixGameScores first, second;
    int result;
    TPlixGameScores wantFirst, wantSecond;
};

class CompleteMatchScore : public testing::TestWithParam<SCase> {};

TEST_P(CompleteMatchScore, GivesTheMatchToTheDeclaredWinner) {
    const SCase& c = GetParam();
    SPlixForfeitRules rules;
    rules.numberOfPeriods = c.numberOfPeriods;
    // These are copies, because the function rewrites the lists in place and the parameter is
    // const.
    TPlixGameScores first = c.first, second = c.second;
    EXPECT_EQ(PlixCompleteMatchScore(c.winnerCode, c.resultKind, first, second, rules), c.result);
    EXPECT_EQ(first, c.wantFirst);
    EXPECT_EQ(second, c.wantSecond);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CompleteMatchScore,
    testing::Values(
        SCase{"NoWinnerChangesNothing", 5, 0, 0, {30, 12}, {20}, 0, {30, 12}, {20}},
        SCase{"UnknownWinnerCodeChangesNothing", 5, 3, 2, {30}, {20}, 0, {30}, {20}},
        SCase{"DecidedForTheWinnerStays", 5, 2, 0, {30, 30, 30}, {20, 25, 28}, 0, {30, 30, 30}, {20, 25, 28}},
        SCase{
            "DecidedAgainstTheWinnerGivesTheDefault", 5, 1, 0, {30, 30, 30}, {20, 25, 28}, 1, {0, 0, 0}, {30, 30, 30}},
        SCase{"UnfinishedGameCompleted", 5, 2, 0, {30, 12}, {20, 10}, 1, {30, 30}, {20, 10}},
        SCase{"DecidingGameUsesItsOwnTarget",
              5,
              1,
              0,
              {30, 20, 30, 20, 14},
              {20, 30, 20, 30, 12},
              1,
              {30, 20, 30, 20, 14},
              {20, 30, 20, 30, 16}},
        SCase{"NotPlayedBestOfThreeFromEmptyLists", 3, 2, 2, {}, {}, 1, {30, 30}, {0, 0}},
        // One game each in a best of five: two more games complete it, 3-1,
        // and the fifth game stays unplayed.
        SCase{"StopsOnceTheWinnerHasTheGamesNeeded",
              5,
              2,
              0,
              {30, 20, 0, 0, 0},
              {20, 30, 0, 0, 0},
              1,
              {30, 20, 30, 30, 0},
              {20, 30, 0, 0, 0}},
        SCase{"AShorterSecondListIsLengthenedWithZeros", 5, 1, 0, {20, 10}, {}, 1, {20, 10}, {30, 30}},
        SCase{"ALeadOfTheLoserInAnOpenGameIsTurned", 5, 2, 0, {20}, {24}, 1, {30}, {24}},
        SCase{"GamesBeyondTheFifthAreIgnored",
              5,
              2,
              0,
              {30, 30, 30, 0, 0, 7},
              {20, 20, 20, 0, 0, 9},
              0,
              {30, 30, 30, 0, 0, 7},
              {20, 20, 20, 0, 0, 9}}),
    [](const testing::TestParamInfo<SCase>& info) { return std::string(info.param.name); });

}  // namespace

#include "Korvex/core/testkit/SeasonFixture.h"
#include "Volleyball/model/testkit/SeasonRuleWriter.h"

namespace {

class CompleteMatchScoreRules : public SeasonFixture {};

// Three periods and 25 points a game: result kind 2 with empty lists gives the visitor (code 1,
// the second list) two 25-point games and the home side two zeros.
TEST_F(CompleteMatchScoreRules, ReadsTheSeasonsRulesFile) {
    WriteSeasonRule(CPlixRules::kNumberOfPeriods, 3);
    WriteSeasonRule(CPlixRules::kPtsInNonDecidingGame, 25);
    TPlixGameScores home, visitor;
    EXPECT_EQ(PlixCompleteMatchScore(1, 2, home, visitor, "Test"), 1);
    EXPECT_EQ(visitor, (TPlixGameScores{25, 25}));
    EXPECT_EQ(home, (TPlixGameScores{0, 0}));
}

}  // namespace
