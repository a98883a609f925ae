/*
 * Checks the text builders for play-by-play events: ComposeEventText, which joins an event-number
 * piece, a score piece and a phrase for each kind, and the two HTML report cells for the score and
 * the description. Each check compares whole strings, so any change in spacing, padding or entity
 * encoding fails here.
 */
#include "Volleyball/model/PlixEventText.h"

#include <gtest/gtest.h>

namespace {

// Builds the parts for the third event of game 2, so every composed text with a number starts with
// kNumber. Since teamAbbr equals visitorAbbr, every team phrase reads RVR.
SEventTextParts Parts(int kind, int home, int visitor) {
    SEventTextParts p;
    p.kind = kind;
    p.eventNumber = 3;
    p.gameNumber = 2;
    p.homePoints = home;
    p.visitorPoints = visitor;
    p.teamAbbr = "RVR";
    p.homeAbbr = "HCH";
    p.visitorAbbr = "RVR";
    return p;
}

struct TextCase {
    int kind, home, visitor;
    std::string text;
};

const std::string kNumber = "2030 ";  // third event of game 2
std::string Blanks(size_t n) { return std::string(n, ' '); }

// Kinds that pad instead of showing a score add blanks equal to the score text's length plus two.
// For example, " (4-3) " is 7 characters and gives 9 blanks, and " (10-3) " gives 10; at 10
// characters, as " (100-12) ", no blanks are added. End texts carry no number and compare the two
// totals.
const TextCase kTexts[] = {
    {eEventRally, 4, 3, kNumber + " (4-3) " + " RVR serving : "},
    {eEventRally, 10, 12, kNumber + " (10-12) " + " RVR serving : "},
    {eEventTimeOut, 4, 3, kNumber + Blanks(9) + " Time out "},      // 7-character score text
    {eEventTimeOut, 10, 3, kNumber + Blanks(10) + " Time out "},    // 8
    {eEventSubs, 10, 12, kNumber + Blanks(11) + " Substitutions"},  // 9
    {eEventCard, 100, 12, kNumber + " Penalty card issued"},        // 10: no padding
    {eEventRallyScoring, 0, 0, kNumber + Blanks(9) + " Rally Score "},
    {eEventDummy, 4, 3, kNumber + Blanks(9) + "Dummy Event"},
    {eEventHomeStarters, 4, 3, kNumber + " Starting for RVR"},  // no score piece
    {eEventVisitorStarters, 0, 0, kNumber + " Starting for RVR"},
    {eEventEndOfPeriod, 25, 23, "Game won by HCH"},
    {eEventEndOfPeriod, 23, 25, "Game won by RVR"},
    {eEventEndOfPeriod, 20, 20, "Game ends in a tie"},
    {eEventEndOfComp, 3, 1, "Match won by HCH"},
    {eEventEndOfComp, 2, 2, "Match ended in a tie."},
    {12, 4, 3, "NA"},
};

TEST(PlixEventText, TextByKindWithPadding) {
    for (const TextCase& c : kTexts)
        EXPECT_EQ(ComposeEventText(Parts(c.kind, c.home, c.visitor)), c.text) << "kind " << c.kind;
    EXPECT_EQ(EventNumberPiece(3, 2), "2030 ");
    EXPECT_EQ(EventNumberPiece(1, 1), "1010 ");
    EXPECT_EQ(EventScorePiece(eEventRally, 4, 3), " (4-3) ");
    EXPECT_EQ(EventScorePiece(eEventTimeOut, 4, 3), std::string(9, ' '));
    // A score text too wide to pad, here 1000-1000, gives no piece at all.
    EXPECT_EQ(EventScorePiece(eEventTimeOut, 1000, 1000), "");
}

TEST(PlixEventText, ReportScoreCell) {
    // Each cell spans seven positions, counting an &nbsp; as one: 9-10 gets one leading and two
    // trailing blanks, while 10-9 gets none leading and three trailing.
    EXPECT_EQ(PbpScoreCellText(9, 10), "&nbsp;9-10&nbsp;&nbsp;");
    EXPECT_EQ(PbpScoreCellText(10, 9), "10-9&nbsp;&nbsp;&nbsp;");
    EXPECT_EQ(PbpScoreCellText(0, 0), "&nbsp;0-0&nbsp;&nbsp;&nbsp;");
    EXPECT_EQ(PbpScoreCellText(25, 23), "25-23&nbsp;&nbsp;");
}

TEST(PlixEventText, ReportDescriptionCell) {
    // Ten &nbsp; entities. Rally, time-out and visitor-starters kinds get this indent when the
    // second argument is true; game over and match over do not.
    const std::string indent = "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;";
    EXPECT_EQ(PbpDescriptionCellText(eEventRally, false, "Alvarez", "Maya"), "Alvarez&#44;&nbsp;M");
    EXPECT_EQ(PbpDescriptionCellText(eEventRally, true, "O'Neill", "Clara"), indent + "O&#39;Neill&#44;&nbsp;C");
    EXPECT_EQ(PbpDescriptionCellText(eEventRally, false, "Øre", "Åsa"), "Øre&#44;&nbsp;Å");  // a whole letter
    EXPECT_EQ(PbpDescriptionCellText(eEventRally, false, "<b>", "&x"), "&lt;b&gt;&#44;&nbsp;&amp;");
    EXPECT_EQ(PbpDescriptionCellText(eEventRally, true, "", ""), indent);
    EXPECT_EQ(PbpDescriptionCellText(eEventTimeOut, true, "", ""), indent + "Time Out:");
    EXPECT_EQ(PbpDescriptionCellText(eEventCard, false, "", ""), "Penalty");
    EXPECT_EQ(PbpDescriptionCellText(eEventRallyScoring, false, "", ""), "Rally Mode");
    EXPECT_EQ(PbpDescriptionCellText(eEventEndOfPeriod, true, "", ""), "Game Over");
    EXPECT_EQ(PbpDescriptionCellText(eEventEndOfComp, true, "", ""), "Match Over");
    EXPECT_EQ(PbpDescriptionCellText(eEventSubs, false, "", ""), "Sub:");
    EXPECT_EQ(PbpDescriptionCellText(eEventVisitorStarters, true, "", ""), indent);
    EXPECT_EQ(PbpDescriptionCellText(eEventHomeStarters, false, "", ""), "");
    EXPECT_EQ(PbpDescriptionCellText(10, true, "", ""), "&nbsp;");
}

}  // namespace
