// A match scored by keys on the play-entry panel with the real mediator on a
// temporary season: after each play the statistics written, the score and
// what the panel offers next. The view's commands that change the panel's
// state (F2 substitutions, F3 card, F6 time-out) are stood in for by the
// state switch they make.

#include "Volleyball/app/tests/PlixPanelFixture.h"

namespace {

using namespace PlixPlay;

class KeyedMatch : public PanelFixture {
protected:
    // What the view's F2, F3 and F6 do to the panel.
    void ViewCommand(int state) { entry->SwitchState(entry->GetEntryState() == state ? ePlixEntryServe : state); }
    void ExpectNext(int state, int type, int sub) {
        EXPECT_EQ(entry->GetEntryState(), state);
        EXPECT_EQ(Play(), std::make_pair(type, sub));
    }
    void ExpectScore(int homePoints, int visitorPoints) {
        EXPECT_EQ(Score(1, home), homePoints);
        EXPECT_EQ(Score(1, visitor), visitorPoints);
    }
};

TEST_F(KeyedMatch, BothStartingLineupsByNumberAndTab) {
    ViewCommand(ePlixEntrySubs);
    ExpectNext(ePlixEntrySubs, kSubOrStarter, kSubStarter);
    for (TTmID team : {home, visitor}) {
        const std::vector<TPlrID>& players = team == home ? h : v;
        for (int i = 0; i < 6; ++i) {
            ASSERT_EQ(GActiveTeam::GetActiveTMID(), team);
            // The open position is offered; the player goes in by number
            // and Tab enters him.
            EXPECT_EQ(entry->GetDefensiveField().text(), QString::number(i + 1)) << i;
            EXPECT_EQ(Focus(), &entry->GetOffensiveField());
            TypeTab(players[static_cast<size_t>(i)]);
            ASSERT_EQ(Last()->GetSlotPlayer(kSlotIn), players[static_cast<size_t>(i)]);
            EXPECT_EQ(Last()->GetPlayer(kSlotPosition), static_cast<TPbpPlayerID>(i));
            EXPECT_EQ(Cell(1, players[static_cast<size_t>(i)], "STARTED"), 1);
            EXPECT_EQ(Cell(1, players[static_cast<size_t>(i)], "INGAME"), 1);
        }
        if (team == home) {
            // Still the substitution state for the other lineup: X turns the
            // fields to the visitors and their first open position.
            ExpectNext(ePlixEntrySubs, kSubOrStarter, kSubStarter);
            Key(Qt::Key_X);
        }
    }
    EXPECT_TRUE(med->LineupsComplete());
    EXPECT_LE(Cell(1, h[6], "STARTED"), 0);  // no row, or 0
    ExpectNext(ePlixEntryServe, kServe, kSubServeReceived);
    // With both lineups complete the substitution state enters
    // substitutions.
    ViewCommand(ePlixEntrySubs);
    ExpectNext(ePlixEntrySubs, kSubOrStarter, kSubSubstitution);
    EXPECT_EQ(entry->GetDefensiveField().text(), QString());
}

TEST_F(KeyedMatch, RalliesOfAGame) {
    BothStarters();
    ASSERT_EQ(GActiveTeam::GetActiveTMID(), home);  // the home team serves first
    entry->SetVisitorQuickPlayer1(v[2]);
    ExpectNext(ePlixEntryServe, kServe, kSubServeReceived);
    EXPECT_EQ(Focus(), &entry->GetOffensiveField());

    // ---- A serve received, set and attacked, dug by the servers.
    TypeTab(h[0]);
    Type(Number(v[1]));
    Key(Qt::Key_Return);
    EXPECT_EQ(Cell(1, h[0], "SO"), 1);
    EXPECT_EQ(Cell(1, v[1], "REC"), 1);
    ExpectNext(ePlixEntryRally, kAttack, kSubAttackDug);
    // The receivers attack: their quick setter is offered in the assist field.
    EXPECT_EQ(entry->GetAssistField().GetPlayerID(0), v[2]);
    Key(Qt::Key_Tab);
    TypeTab(v[3]);
    Type(Number(h[2]));
    Key(Qt::Key_Return);
    EXPECT_EQ(Cell(1, v[2], "OASSIST"), 1);
    EXPECT_EQ(Cell(1, v[3], "OA"), 1);
    EXPECT_EQ(Cell(1, h[2], "DIG"), 1);
    ExpectNext(ePlixEntryRally, kAttack, kSubAttackDug);

    // ---- The servers set and kill: a point for the serving side.
    TypeTab(h[3]);
    Type(Number(h[4]));
    Key(Qt::Key_K);
    ExpectNext(ePlixEntryRally, kKill, kSubKillAssisted);
    Key(Qt::Key_Return);
    EXPECT_EQ(Cell(1, h[3], "ASSIST"), 1);
    EXPECT_EQ(Cell(1, h[4], "K"), 1);
    ExpectScore(1, 0);
    ExpectNext(ePlixEntryServe, kServe, kSubServeReceived);
    // The same server again, already in the serve field.
    EXPECT_EQ(entry->GetOffensiveField().GetPlayerID(0), h[0]);

    // ---- An ace with the receiver's error.
    Key(Qt::Key_A);
    ExpectNext(ePlixEntryServe, kServiceAce, kSubAceReceptionError);
    Key(Qt::Key_Tab);
    Type(Number(v[4]));
    Key(Qt::Key_Return);
    EXPECT_EQ(Cell(1, h[0], "SA"), 1);
    EXPECT_EQ(Cell(1, v[4], "RE"), 1);
    ExpectScore(2, 0);
    ExpectNext(ePlixEntryServe, kServe, kSubServeReceived);

    // ---- A service error: the visitors gain the serve.
    Key(Qt::Key_E);
    ExpectNext(ePlixEntryServe, kServiceError, kSubNoDetail);
    Key(Qt::Key_Return);
    EXPECT_EQ(Cell(1, h[0], "SE"), 1);
    ExpectScore(2, 0);
    EXPECT_EQ(GActiveTeam::GetActiveTMID(), visitor);
    const TPlrID visitorServer = med->GetServer();
    ASSERT_TRUE(visitorServer.IsValid());
    EXPECT_EQ(visitorServer.GetTeam(), visitor);
    EXPECT_EQ(entry->GetOffensiveField().GetPlayerID(0), visitorServer);

    // ---- An ace on the receiving team's error: T in the serve state.
    Key(Qt::Key_T);
    ExpectNext(ePlixEntryServe, kServiceAce, kSubAceTeamReceptionError);
    Key(Qt::Key_Return);
    ASSERT_EQ(Last()->GetPlayType(), kServiceAce);
    EXPECT_EQ(Last()->GetSlotPlayer(kSlotDefender), home.GetTeamPlayer());
    EXPECT_EQ(Cell(1, visitorServer, "SA"), 1);
    EXPECT_EQ(Cell(1, home.GetTeamPlayer(), "RE"), 1);
    ExpectScore(2, 1);

    // ---- A dig, then a block for the side out.
    Key(Qt::Key_R);
    Key(Qt::Key_Tab);
    Type(Number(h[1]));
    Key(Qt::Key_Return);
    ExpectNext(ePlixEntryRally, kAttack, kSubAttackDug);
    TypeTab(h[3]);
    TypeTab(h[4]);
    Type(Number(v[5]));
    Key(Qt::Key_D);
    Key(Qt::Key_Return);
    EXPECT_EQ(Cell(1, v[5], "DIG"), 1);
    EXPECT_EQ(Cell(1, h[4], "OA"), 1);
    // The visitors attack into a block of two.
    EXPECT_EQ(entry->GetAssistField().GetPlayerID(0), v[2]);
    Key(Qt::Key_Tab);
    Type(Number(v[3]));
    Key(Qt::Key_B);
    ExpectNext(ePlixEntryRally, kAttackError, kSubAttackBlocked);
    Key(Qt::Key_Tab);
    TypeTab(h[5]);
    EXPECT_EQ(Focus(), &entry->GetSecondBlockerField());
    Type(Number(h[1]));
    Key(Qt::Key_Return);
    EXPECT_EQ(Cell(1, v[3], "E"), 1);
    EXPECT_EQ(Cell(1, v[2], "OASSIST"), 2);
    EXPECT_EQ(Cell(1, h[5], "BA"), 1);
    EXPECT_EQ(Cell(1, h[1], "BA"), 1);
    EXPECT_EQ(Cell(1, h[5], "BS"), 0);
    ExpectScore(2, 1);  // a side out scores nothing
    EXPECT_EQ(GActiveTeam::GetActiveTMID(), home);
    ExpectNext(ePlixEntryServe, kServe, kSubServeReceived);

    // ---- A time-out: T turns it to the visitors'.
    ViewCommand(ePlixEntryTimeOut);
    ExpectNext(ePlixEntryTimeOut, kHomeTimeOut, kSubNoDetail);
    Key(Qt::Key_T);
    ExpectNext(ePlixEntryTimeOut, kVisitorTimeOut, kSubNoDetail);
    Key(Qt::Key_Return);
    ASSERT_EQ(Last()->GetPlayType(), kVisitorTimeOut);
    EXPECT_EQ(Last()->GetSlotPlayer(kSlotLead), visitor.GetTeamPlayer());
    EXPECT_EQ(Current()->GetEventType(), eEventTimeOut);
    ExpectNext(ePlixEntryServe, kServe, kSubServeReceived);

    // ---- A yellow card to a player; the card state stays for another.
    ViewCommand(ePlixEntryCard);
    ExpectNext(ePlixEntryCard, kYellowCard, kSubCardPlayer);
    Type(Number(h[2]));
    Key(Qt::Key_Return);
    ASSERT_EQ(Last()->GetPlayType(), kYellowCard);
    EXPECT_EQ(Last()->GetSlotPlayer(kSlotLead), h[2]);
    EXPECT_EQ(Current()->GetEventType(), eEventCard);
    ExpectNext(ePlixEntryCard, kYellowCard, kSubCardPlayer);
    ViewCommand(ePlixEntryCard);
    ExpectNext(ePlixEntryServe, kServe, kSubServeReceived);

    // ---- Rally scoring switched on.
    EXPECT_TRUE(entry->GetRallyModeStatic().isHidden());
    Button(CPlixPlayEntryDialog::kIdRally).click();
    ExpectNext(ePlixEntryRallyScore, kRallyScoringSwitch, kSubRallyScoringOn);
    Key(Qt::Key_Return);
    EXPECT_EQ(Current()->GetEventType(), eEventRallyScoring);
    EXPECT_TRUE(med->IsRallyScoring());
    EXPECT_FALSE(entry->GetRallyModeStatic().isHidden());
    ExpectNext(ePlixEntryServe, kServe, kSubServeReceived);
    // Offered again, the switch turns it off.
    Button(CPlixPlayEntryDialog::kIdRally).click();
    ExpectNext(ePlixEntryRallyScore, kRallyScoringSwitch, kSubRallyScoringOff);

    // Nothing but what was named was credited to the carded player.
    EXPECT_EQ(Cell(1, h[2], "DIG"), 1);
    EXPECT_EQ(Cell(1, h[2], "K"), 0);
}

}  // namespace
