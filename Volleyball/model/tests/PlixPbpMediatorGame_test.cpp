/*
 * Tests how games end and open on the mediator: ending a game, opening the next, taking back an
 * empty next game, finishing the match, copying the previous starters, choosing an open rotation
 * row, switching to match totals and keeping quick substitutes. Each test enters plays through the
 * fixture's helpers, then checks the period list, the tail event of a game, the PERIODS rows and
 * match values in the database, the open period held by the active-competition client, and the
 * counters of the fake screens. A game must hold plays before EndGame succeeds, and StartNextGame
 * follows an ended game.
 */
#include <gtest/gtest.h>

#include "Volleyball/model/testkit/MediatorFixture.h"

using GameControl = MediatorFixture;

// One visitor serve and kill make a 1-0 game for the visitors, which is then ended and game 2
// opened.
TEST_F(GameControl, StartNextGameEndsTheGameForItsWinnerAndOpensTheNext) {
    BothStarters();
    ASSERT_NE(Serve(visitor, v[0]), nullptr);
    ASSERT_NE(Kill(visitor, v[3]), nullptr);
    ASSERT_EQ(med->CurrentGameHasPlays(), 1);
    // Ending the game leaves no current event, so the next play has to open an event of its own.
    ASSERT_EQ(med->EndGame(), 1);
    EXPECT_EQ(med->GetCurrentEvent(), nullptr);
    CKorvexEvent* end = GameAt(1)->GetTailEvent();
    EXPECT_EQ(end->GetEventType(), eEventEndOfPeriod);
    // The end-of-period event itself carries team 0, while its one segment names the winner, here
    // the visitors.
    EXPECT_EQ(end->GetTeamid(), 0u);
    ASSERT_EQ(end->NumberOfSegments(), 1);
    EXPECT_EQ(end->GetHeadSegment()->GetPlayType(), CPlixSegment::kEndOfGame);
    EXPECT_EQ(end->GetHeadSegment()->GetTMID(), visitor.GetValue());
    EXPECT_EQ(Score(1, visitor), 1);

    // Resetting the counter means the check below counts only the redraw that StartNextGame asks
    // for.
    homeStats.fullUpdates = 0;
    ASSERT_EQ(med->StartNextGame(), 1);
    EXPECT_EQ(Match()->NumberOfPeriods(), 2);
    EXPECT_EQ(med->GetCurrentPeriod(), GameAt(2));
    EXPECT_EQ(GKorvexActiveCompClient::GetOpenPeriod(), 2);
    EXPECT_EQ(MatchValue("NUMPERIODS"), 2);
    // Game 2 gets two PERIODS rows, the same count the first play writes for game 1.
    EXPECT_EQ(Rows("PERIODS", "PERIODNUM = 2"), 2);
    // The new game starts with both courts blank and no server until lineups and a serve are
    // entered.
    EXPECT_TRUE(homeCourt.shown.empty());
    EXPECT_TRUE(visitorCourt.shown.empty());
    EXPECT_EQ(med->GetServer(), TPlrID());
    EXPECT_EQ(homeStats.fullUpdates, 1);
    EXPECT_EQ(panel.refreshes, 1);
    EXPECT_EQ(med->CurrentGameHasPlays(), 0);
    // The match can be finished although game 2 has no plays, because game 1 has ended.
    EXPECT_EQ(med->CanFinishMatch(), 1);
    EXPECT_EQ(med->LineupsEmpty(), 1);
}

// A game that opens without lineups counts its rallies from its first one,
// entered live as after the match is opened again.
TEST_F(GameControl, RalliesOfAGameWithoutLineupsAreCountedFromTheFirst) {
    // No starters are entered here; the serve names h[0] as server and v[1] as receiver.
    ASSERT_NE(Serve(home, h[0], v[1]), nullptr);
    ASSERT_NE(Kill(home, h[2]), nullptr);
    ASSERT_NE(Serve(home, h[0], v[1]), nullptr);
    ASSERT_NE(Kill(visitor, v[2]), nullptr);
    ASSERT_EQ(med->EndGame(), 1);
    const std::string live = GameAt(1)->GetTailEvent()->GetHeadSegment()->GetPlayText();
    // Home scores the first rally with a kill; the visitors win the second on home's serve, a side
    // out with no point, so the text reads 1 - 0 over 2 rallies.
    EXPECT_NE(live.find("1 - 0 in 2 rallies"), std::string::npos) << live;

    // The document is saved to bytes and loaded again, and the stored game-end text must match the
    // live one.
    const auto bytes = doc.SaveToBytes();
    CKorvexPbpDoc reopened;
    ASSERT_EQ(reopened.LoadFromBytes(bytes.data(), bytes.size(), nullptr), 1);
    EXPECT_EQ(reopened.GetCompetition()->GetHeadPeriod()->GetTailEvent()->GetHeadSegment()->GetPlayText(), live);
}

// With no plays at all, neither ending the game nor finishing the match is allowed.
TEST_F(GameControl, AnEmptyFirstGameCannotBeEnded) {
    EXPECT_EQ(med->EndGame(), 0);
    EXPECT_EQ(med->CanFinishMatch(), 0);
    BothStarters();
    ASSERT_NE(Point(home), nullptr);
    ASSERT_EQ(med->EndGame(), 1);
    ASSERT_EQ(med->StartNextGame(), 1);
    // The scorer removes the empty game 2: game 1 is current again and is
    // not ended a second time.
    ui.answers = {IDOK};
    ASSERT_EQ(med->EndGame(), 1);
    // Taking back game 2 removes it from the period list, its PERIODS rows and the NUMPERIODS
    // count, and the open period falls back to 1.
    EXPECT_EQ(Match()->NumberOfPeriods(), 1);
    EXPECT_EQ(Rows("PERIODS", "PERIODNUM = 2"), 0);
    EXPECT_EQ(MatchValue("NUMPERIODS"), 1);
    EXPECT_EQ(GKorvexActiveCompClient::GetOpenPeriod(), 1);
    EXPECT_EQ(Kinds(GameAt(1)),
              (std::vector<int>{eEventHomeStarters, eEventVisitorStarters, eEventRally, eEventEndOfPeriod}));
    // A fresh game 2 can still be opened after the empty one was removed.
    ASSERT_EQ(med->StartNextGame(), 1);
    EXPECT_EQ(Match()->NumberOfPeriods(), 2);
}

// Home takes game 1 with one point, then scores twice in game 2 before the match is finished.
TEST_F(GameControl, MatchFinishedEndsTheGameThenNamesTheWinner) {
    ASSERT_NE(Point(home), nullptr);
    ASSERT_EQ(med->EndGame(), 1);
    ASSERT_EQ(med->StartNextGame(), 1);
    ASSERT_NE(Point(home), nullptr);
    ASSERT_NE(Point(home), nullptr);
    // Game 2 has plays: finishing ends it first.
    ASSERT_EQ(med->AddEvent(new CPlixEvent(eEventEndOfComp, TTmID())), 1);
    EXPECT_EQ(Kinds(GameAt(2)), (std::vector<int>{eEventRally, eEventRally, eEventEndOfPeriod, eEventEndOfComp}));
    CKorvexEvent* matchEnd = GameAt(2)->GetTailEvent();
    // The match-end event and its segment both name home as the winner.
    EXPECT_EQ(matchEnd->GetTeamid(), home.GetValue());
    ASSERT_EQ(matchEnd->NumberOfSegments(), 1);
    EXPECT_EQ(matchEnd->GetHeadSegment()->GetPlayType(), CPlixSegment::kEndOfMatch);
    EXPECT_EQ(matchEnd->GetHeadSegment()->GetTMID(), home.GetValue());
    // STATUS reads 0 once the match is finished, and the competition client reports it finished.
    EXPECT_EQ(MatchValue("STATUS"), 0);
    EXPECT_TRUE(GKorvexActiveCompClient::IsCompFinished());
    // The panel's last notice of a play type is the end of the match.
    EXPECT_EQ(panel.afterPlayTypes.back(), CPlixSegment::kEndOfMatch);
    EXPECT_EQ(Score(2, home), 2);
}

// Home takes game 1 and the visitors game 2, so the match stands level at one game each.
TEST_F(GameControl, MatchFinishedAfterAGameEndAddsOnlyTheMatchEndAndALevelMatchHasNoWinner) {
    ASSERT_NE(Point(home), nullptr);
    ASSERT_EQ(med->EndGame(), 1);
    ASSERT_EQ(med->StartNextGame(), 1);
    ASSERT_NE(Point(visitor), nullptr);
    ASSERT_EQ(med->EndGame(), 1);
    med->RestoreState();  // the view redraws; the game end stays closed
    ASSERT_EQ(med->AddEvent(new CPlixEvent(eEventEndOfComp, TTmID())), 1);
    // Game 2 was already ended, so finishing adds only the match end after the existing end of
    // period.
    EXPECT_EQ(Kinds(GameAt(2)), (std::vector<int>{eEventRally, eEventEndOfPeriod, eEventEndOfComp}));
    // A level match names no winner: team 0 on both the event and its segment.
    EXPECT_EQ(GameAt(2)->GetTailEvent()->GetTeamid(), 0u);
    EXPECT_EQ(GameAt(2)->GetTailEvent()->GetHeadSegment()->GetTMID(), 0u);
    EXPECT_EQ(MatchValue("STATUS"), 0);
}

// Home starters are entered with an explicit position each; the visitors come from the fixture's
// Starters helper.
TEST_F(GameControl, PreviousStartersAreCopiedWithTheirPositions) {
    // Home lines up in positions given out of order.
    const int positions[6] = {3, 0, 5, 1, 4, 2};
    for (int i = 0; i < 6; ++i)
        ASSERT_NE(
            Enter(home, CPlixSegment::kSubOrStarter, CPlixSegment::kSubStarter, {TPlrID(), h[i], TPlrID(positions[i])}),
            nullptr);
    Starters(visitor, v);
    ASSERT_NE(Point(home), nullptr);
    ASSERT_EQ(med->EndGame(), 1);
    ASSERT_EQ(med->StartNextGame(), 1);
    // Copying the starters writes both starter events into game 2 and fills both lineups.
    ASSERT_EQ(med->UsePreviousStarters(), 1);
    ASSERT_EQ(Kinds(GameAt(2)), (std::vector<int>{eEventHomeStarters, eEventVisitorStarters}));
    EXPECT_EQ(med->LineupsComplete(), 1);
    CPlixPlrIDArray lineup;
    ASSERT_TRUE(Current()->GetLineup(home, lineup));
    // Each player must sit at the position it was given in game 1, e.g. h[0] at 3 and h[1] at 0.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(lineup.GetAt(positions[i]), h[i]);
    // The copied starters are credited STARTED in game 2's stats as well.
    EXPECT_EQ(Cell(2, h[4], "STARTED"), 1);
    EXPECT_EQ(Cell(2, v[5], "STARTED"), 1);
}

// An empty lineup offers position 0.
TEST_F(GameControl, OpenRotationPositionPrefersTheSelectedEmptyRow) {
    EXPECT_EQ(med->GetOpenRotationPosition(home), 0);
    // h[0] gets no position and takes 0; h[1] is placed at 1, so 2 is the first open row.
    ASSERT_NE(Enter(home, CPlixSegment::kSubOrStarter, CPlixSegment::kSubStarter, {TPlrID(), h[0]}), nullptr);
    ASSERT_NE(Enter(home, CPlixSegment::kSubOrStarter, CPlixSegment::kSubStarter, {TPlrID(), h[1], TPlrID(1)}),
              nullptr);
    EXPECT_EQ(med->GetOpenRotationPosition(home), 2);
    // The court shows rows 2 to 5 empty; selecting row 4 makes it the row offered.
    homeCourt.shown = Ids({h[0], h[1], TPlrID(), TPlrID(), TPlrID(), TPlrID()});
    homeCourt.selected = 4;
    EXPECT_EQ(med->GetOpenRotationPosition(home), 4);
    homeCourt.selected = 1;  // a filled row does not count
    EXPECT_EQ(med->GetOpenRotationPosition(home), 2);
    // With no row selected and all six positions filled, the answer is 0 again.
    homeCourt.selected = -1;
    for (int i = 2; i < 6; ++i)
        ASSERT_NE(Enter(home, CPlixSegment::kSubOrStarter, CPlixSegment::kSubStarter, {TPlrID(), h[i], TPlrID(i)}),
                  nullptr);
    EXPECT_EQ(med->GetOpenRotationPosition(home), 0);
    EXPECT_EQ(med->LineupsEmpty(), 0);
    // The lineups are neither empty nor complete, since only home has starters.
    EXPECT_EQ(med->LineupsComplete(), 0);
}

// Each switch sets the totals flag on both stat lists and redraws each once, so two switches give
// two full updates per list.
TEST_F(GameControl, MatchTotalsSwitchBothListsAndRedrawsThem) {
    med->SetShowCompTotals(1);
    EXPECT_EQ(homeStats.matchTotals, 1);
    EXPECT_EQ(visitorStats.matchTotals, 1);
    EXPECT_EQ(homeStats.fullUpdates, 1);
    med->SetShowCompTotals(0);
    EXPECT_EQ(visitorStats.matchTotals, 0);
    EXPECT_EQ(visitorStats.fullUpdates, 2);
}

TEST_F(GameControl, QuickSubstitutesAreSetAndRemoved) {
    EXPECT_EQ(med->GetQuickSub(h[1]), TPlrID());
    // The quick substitute is stored under the second argument, h[1], and can be removed by that
    // key.
    med->SetQuickSub(h[9], h[1]);
    EXPECT_EQ(med->GetQuickSub(h[1]), h[9]);
    med->RemoveQuickSub(h[1]);
    EXPECT_EQ(med->GetQuickSub(h[1]), TPlrID());
}
