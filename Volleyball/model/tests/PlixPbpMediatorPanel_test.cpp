// What the play-entry panel asks of the mediator, and the panel's quick
// players passed through it.

#include <gtest/gtest.h>

#include "Volleyball/model/testkit/MediatorFixture.h"

using PanelQueries = MediatorFixture;

// Before any game exists there is no last event, so rally scoring reads 0.
TEST_F(PanelQueries, RallyScoringIsThatOfTheCurrentGamesLastEvent) {
    EXPECT_EQ(med->IsRallyScoring(), 0);  // no game yet
    BothStarters();
    ASSERT_NE(Serve(home, h[0]), nullptr);
    EXPECT_EQ(med->IsRallyScoring(), 0);
    ASSERT_NE(RallyScoring(home, true), nullptr);
    EXPECT_EQ(med->IsRallyScoring(), 1);
    // The rally opened after the switch still reports rally scoring, so the mode carries into
    // later events until it is switched off.
    ASSERT_NE(Serve(home, h[0]), nullptr);
    EXPECT_EQ(med->IsRallyScoring(), 1);
    ASSERT_NE(RallyScoring(home, false), nullptr);
    EXPECT_EQ(med->IsRallyScoring(), 0);
}

// Sub takes the team, the incoming player and then the outgoing one.
TEST_F(PanelQueries, CurrentEventHasSubsOnlyForASubstitutionEventWithPlays) {
    EXPECT_EQ(med->CurrentEventHasSubs(), 0);  // no event
    BothStarters();
    ASSERT_NE(Sub(home, h[7], h[3]), nullptr);
    ASSERT_EQ(Current()->GetEventType(), eEventSubs);
    EXPECT_EQ(med->CurrentEventHasSubs(), 1);
    // The serve opens a rally, so the current event is no longer a substitution event.
    ASSERT_NE(Serve(home, h[0]), nullptr);
    EXPECT_EQ(med->CurrentEventHasSubs(), 0);
}

// ShowPlayer reaches the panel at once, as a single entry in playersShown.
TEST_F(PanelQueries, PlayersAndQuickPlayersGoThroughToThePanel) {
    med->ShowPlayer(h[2]);
    EXPECT_EQ(panel.playersShown, std::vector<TPlrID>{h[2]});
    med->SetHomeQuickPlayer1(h[1]);
    med->SetHomeQuickPlayer2(h[2]);
    med->SetHomeQuickPlayer3(h[3]);
    med->SetVisitorQuickPlayer1(v[1]);
    med->SetVisitorQuickPlayer2(v[2]);
    med->SetVisitorQuickPlayer3(v[3]);
    // The panel holds the six quick players in order: home 1 to 3, then visitors 1 to 3.
    med->SetStartWithAttacker(1);
    const TPlrID expected[6] = {h[1], h[2], h[3], v[1], v[2], v[3]};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(panel.quick[i], expected[i]) << i;
    EXPECT_EQ(panel.startWithAttacker, 1);
    // The getters read the values back from the panel.
    const TPlrID read[6] = {med->GetHomeQuickPlayer1(),    med->GetHomeQuickPlayer2(),
                            med->GetHomeQuickPlayer3(),    med->GetVisitorQuickPlayer1(),
                            med->GetVisitorQuickPlayer2(), med->GetVisitorQuickPlayer3()};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(read[i], expected[i]) << i;
    // An empty id removes a quick player; without a panel there are none.
    med->SetVisitorQuickPlayer2(TPlrID());
    EXPECT_FALSE(med->GetVisitorQuickPlayer2().IsValid());
    // Once the panel is detached, sets and shows no longer reach it: its first quick player stays
    // h[1].
    med->SetDialog(nullptr);
    EXPECT_FALSE(med->GetHomeQuickPlayer1().IsValid());
    med->SetHomeQuickPlayer1(h[5]);
    med->ShowPlayer(h[5]);
    EXPECT_EQ(panel.quick[0], h[1]);
}
