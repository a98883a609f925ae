/*
 * Tests the HTML cells an event adds to a play-by-play table row: the game heading, the score and
 * description cells, the points-scored cells and the play text cells. Each test builds events in
 * the fixture's game, fills a TPlixPbpCellRow and compares cell texts and alignments, with Texts
 * flattening a row to its texts.
 */
#include "Volleyball/model/testkit/PlixMatchFixture.h"

namespace {

using EventCells = PlixMatchFixture;

std::vector<std::string> Texts(const TPlixPbpCellRow& row) {
    std::vector<std::string> out;
    for (const CHTMLCell& c : row) out.push_back(c.text);
    return out;
}

using S = std::vector<std::string>;
// The non-breaking-space indent that precedes a description text.
const std::string kIndent = "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;";

TEST_F(EventCells, GameHeading) {
    CPlixGame* g2 = AddGame();
    CPlixEvent* first = AddEvent(eEventRally, home, g2);
    TPlixPbpCellRow row;
    // Under the default rules a rally in the second game is headed Set 2.
    first->AddPbpGameHeadingCells(row);
    EXPECT_EQ(Texts(row), (S{"", "Set 2", "Play by Play", "HCH", "&nbsp;", "RVR"}));
    EXPECT_EQ(row[2].hAlign, "CENTER");
    EXPECT_EQ(row[3].hAlign, "LEFT");
    EXPECT_EQ(row[5].hAlign, "LEFT");
    EXPECT_EQ(row[1].hAlign, "");

    // With ShowSets off the label becomes Game; a fresh event is added so its heading is built
    // under the changed rule.
    SetRule("ShowSets", 0);
    CPlixEvent reloaded(eEventRally, home);  // the heading follows the season's rules
    ASSERT_EQ(g2->AddEvent(&reloaded, nullptr), 1);
    row.clear();
    reloaded.AddPbpGameHeadingCells(row);
    // The stack event is removed before it leaves scope, so the game keeps no pointer to it.
    EXPECT_EQ(g2->RemoveObject(&reloaded), &reloaded);
    EXPECT_EQ(Texts(row)[1], "Game 2");

    CPlixEvent loose(eEventRally, home);  // outside a game: the empty cell only
    row.clear();
    loose.AddPbpGameHeadingCells(row);
    EXPECT_EQ(Texts(row), S{""});
}

TEST_F(EventCells, ScoreAndDescription) {
    CPlixEvent* rally = AddRally({{visitor, kServe, visitorPlayers[8]}, {visitor, kKill}});
    game->RecomputeGIP();
    rally->PropagateGIP(GIPRec(1, 9, 9, 18));  // rally scoring: the visitor's point makes 9-10
    TPlixPbpCellRow row;
    rally->AddPbpPlayCells(row);
    // Texts are HTML-escaped: the apostrophe and comma appear as entities.
    EXPECT_EQ(Texts(row), (S{"&nbsp;9-10&nbsp;&nbsp;", kIndent + "O&#39;Neill&#44;&nbsp;C"}));
    EXPECT_EQ(row[0].vAlign, "TOP");
    EXPECT_EQ(row[1].vAlign, "TOP");
    EXPECT_EQ(row[0].hAlign, "CENTER");
    EXPECT_EQ(row[1].hAlign, "CENTER");

    row.clear();
    CPlixEvent* starters = AddStarters(home, homePlayers);
    starters->AddPbpPlayCells(row);
    EXPECT_EQ(Texts(row)[1], "");  // the prefix alone

    row.clear();
    // An end of period with no team gives an empty first cell and Game Over.
    CPlixEvent* end = AddSingle(eEventEndOfPeriod, TTmID(), CPlixSegment::kEndOfGame);
    end->AddPbpPlayCells(row);
    EXPECT_EQ(Texts(row), (S{"", "Game Over"}));
    EXPECT_EQ(row[0].hAlign, "");
}

TEST_F(EventCells, PointsScored) {
    // Rally scoring from the first game, so a rally won by either side scores a point.
    SetRule("StartInRallyModeGame1", 1);
    CPlixEvent* homePoint = AddRally({{home, kServe, homePlayers[0]}, {home, kKill}});
    CPlixEvent* visitorPoint = AddRally({{home, kServe, homePlayers[0]}, {visitor, kKill}});
    CPlixEvent* replay = AddRally({{visitor, kServe, visitorPlayers[0]}, {visitor, kReplay}});
    CPlixEvent* timeOut = AddSingle(eEventTimeOut, home, CPlixSegment::kHomeTimeOut);
    CPlixEvent* off =
        AddSingle(eEventRallyScoring, home, CPlixSegment::kRallyScoringSwitch, CPlixSegment::kSubRallyScoringOff);
    CPlixEvent* sideOut = AddRally({{visitor, kServe, visitorPlayers[0]}, {home, kKill}});
    // Scores are recomputed once all events exist, before any cells are read.
    game->RecomputeGIP();
    // Every score cell must be centred and bottom-aligned.
    auto cells = [](const CPlixEvent* e) {
        TPlixPbpCellRow row;
        e->AddPbpScoreCells(row);
        for (const CHTMLCell& c : row) {
            EXPECT_EQ(c.hAlign, "CENTER");
            EXPECT_EQ(c.vAlign, "BOTTOM");
        }
        return Texts(row);
    };
    EXPECT_EQ(cells(homePoint), (S{"1", "&nbsp;", "&nbsp;"}));
    EXPECT_EQ(cells(visitorPoint), (S{"&nbsp;", "&nbsp;", "1"}));
    EXPECT_EQ(cells(replay), (S{"&nbsp;", "&nbsp;", "&nbsp;"}));  // played again: no side out
    // A time-out and a scoring switch add no score cells at all.
    EXPECT_EQ(cells(timeOut), S{});
    EXPECT_EQ(cells(off), S{});
    // After rally scoring is switched off, the visitor's serve lost to home shows SO in the middle
    // cell instead of a point.
    EXPECT_EQ(cells(sideOut), (S{"&nbsp;", "SO", "&nbsp;"}));
}

TEST_F(EventCells, PlayTexts) {
    CPlixEvent* rally = AddRally({{home, kServe, homePlayers[0]}, {visitor, kKill, visitorPlayers[1]}});
    TPlixPbpCellRow full, last;
    // true joins every play's text with <BR> in one cell; false gives only the last play's own
    // text cell.
    rally->AddPbpRowCells(full, true);
    rally->AddPbpRowCells(last, false);
    ASSERT_EQ(full.size(), 1u);
    EXPECT_EQ(full[0].text, rally->GetHeadSegment()->GetPlayText() + "<BR>" + rally->GetTailSegment()->GetPlayText());
    TPlixPbpCellRow own;
    static_cast<CPlixSegment*>(rally->GetTailSegment())->AddPbpTextCell(own);
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0].text, own[0].text);

    CPlixEvent* empty = AddEvent(eEventRally, home);
    TPlixPbpCellRow none;
    empty->AddPbpRowCells(none, false);
    // An empty rally adds no cell, but a time-out with no plays still adds one holding its own
    // text.
    EXPECT_TRUE(none.empty());
    CPlixEvent* timeOut = AddEvent(eEventTimeOut, home);
    timeOut->AddPbpRowCells(none, false);
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0].text, timeOut->GetPlayText());
}

}  // namespace
