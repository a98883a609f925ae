// A match scored by keys on the play-entry panel with the real mediator on a
// temporary season: after each play the statistics written, the score and
// what the panel offers next. The view's commands that change the panel's
// state (F2 substitutions, F3 card, F6 time-out) are stood in for by the
// state switch they make.

#include "Volleyball/app/tests/PlixPanelFixture.h"

#include <map>
#include <string>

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

    // Every statistic a play can credit that is not 0 in the match's SEASON
    // rows, by player and column.
    using TCells = std::map<std::pair<unsigned long, std::string>, int64_t>;
    TCells Credited() {
        TCells out;
        for (const char* column : {"SO", "REC", "SA", "RE", "SE", "ASSIST", "K", "BE", "BHE", "OASSIST", "E", "BA",
                                   "BS", "OA", "DIG", "OBLOCKA", "OBLOCKS", "EASSIST"}) {
            CKorvexStatement st(*db, std::string("SELECT PLRID, SUM(") + column +
                                         ") FROM SEASON WHERE COMPID = ? GROUP BY PLRID HAVING SUM(" + column +
                                         ") <> 0");
            st.Bind(1, static_cast<int64_t>(ids.compId));
            while (st.Step()) out[{static_cast<unsigned long>(st.ColumnInt(0)), column}] = st.ColumnInt(1);
        }
        return out;
    }
    // The play just entered credited exactly these cells, one each.
    void ExpectCredits(std::initializer_list<std::pair<TPlrID, const char*>> credits) {
        for (const auto& [player, column] : credits) ++m_expected[{player.GetValue(), column}];
        EXPECT_EQ(Credited(), m_expected);
    }
    TCells m_expected;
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
    ExpectCredits({});  // nothing but the lineups so far

    // ---- A serve received, set and attacked, dug by the servers.
    TypeTab(h[0]);
    Type(Number(v[1]));
    Key(Qt::Key_Return);
    ExpectCredits({{h[0], "SO"}, {v[1], "REC"}});
    ExpectNext(ePlixEntryRally, kAttack, kSubAttackDug);
    // The receivers attack: their quick setter is offered in the assist field.
    EXPECT_EQ(entry->GetAssistField().GetPlayerID(0), v[2]);
    Key(Qt::Key_Tab);
    TypeTab(v[3]);
    Type(Number(h[2]));
    Key(Qt::Key_Return);
    ExpectCredits({{v[2], "OASSIST"}, {v[3], "OA"}, {h[2], "DIG"}});
    ExpectNext(ePlixEntryRally, kAttack, kSubAttackDug);

    // ---- The servers set and kill: a point for the serving side.
    TypeTab(h[3]);
    Type(Number(h[4]));
    Key(Qt::Key_K);
    ExpectNext(ePlixEntryRally, kKill, kSubKillAssisted);
    Key(Qt::Key_Return);
    ExpectCredits({{h[3], "ASSIST"}, {h[4], "K"}});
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
    ExpectCredits({{h[0], "SA"}, {v[4], "RE"}});
    ExpectScore(2, 0);
    ExpectNext(ePlixEntryServe, kServe, kSubServeReceived);

    // ---- A service error: the visitors gain the serve.
    Key(Qt::Key_E);
    ExpectNext(ePlixEntryServe, kServiceError, kSubNoDetail);
    Key(Qt::Key_Return);
    ExpectCredits({{h[0], "SE"}});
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
    ExpectCredits({{visitorServer, "SA"}, {home.GetTeamPlayer(), "RE"}});
    ExpectScore(2, 1);

    // ---- A dig, then a block for the side out.
    Key(Qt::Key_R);
    Key(Qt::Key_Tab);
    Type(Number(h[1]));
    Key(Qt::Key_Return);
    ExpectCredits({{visitorServer, "SO"}, {h[1], "REC"}});
    ExpectNext(ePlixEntryRally, kAttack, kSubAttackDug);
    TypeTab(h[3]);
    TypeTab(h[4]);
    Type(Number(v[5]));
    Key(Qt::Key_D);
    Key(Qt::Key_Return);
    ExpectCredits({{h[3], "OASSIST"}, {h[4], "OA"}, {v[5], "DIG"}});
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
    ExpectCredits({{v[3], "E"}, {v[2], "OASSIST"}, {h[5], "BA"}, {h[1], "BA"}});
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
    ExpectCredits({});
    ExpectNext(ePlixEntryServe, kServe, kSubServeReceived);

    // ---- A yellow card to a player; the card state stays for another.
    ViewCommand(ePlixEntryCard);
    ExpectNext(ePlixEntryCard, kYellowCard, kSubCardPlayer);
    Type(Number(h[2]));
    Key(Qt::Key_Return);
    ASSERT_EQ(Last()->GetPlayType(), kYellowCard);
    EXPECT_EQ(Last()->GetSlotPlayer(kSlotLead), h[2]);
    EXPECT_EQ(Current()->GetEventType(), eEventCard);
    ExpectCredits({});
    ExpectNext(ePlixEntryCard, kYellowCard, kSubCardPlayer);
    ViewCommand(ePlixEntryCard);
    ExpectNext(ePlixEntryServe, kServe, kSubServeReceived);

    // ---- Rally scoring switched on.
    EXPECT_TRUE(entry->GetRallyModeStatic().isHidden());
    Button(CPlixPlayEntryDialog::kIdRally).click();
    ExpectNext(ePlixEntryRallyScore, kRallyScoringSwitch, kSubRallyScoringOn);
    Key(Qt::Key_Return);
    EXPECT_EQ(Current()->GetEventType(), eEventRallyScoring);
    ExpectCredits({});
    EXPECT_TRUE(med->IsRallyScoring());
    EXPECT_FALSE(entry->GetRallyModeStatic().isHidden());
    ExpectNext(ePlixEntryServe, kServe, kSubServeReceived);
    // Offered again, the switch turns it off.
    Button(CPlixPlayEntryDialog::kIdRally).click();
    ExpectNext(ePlixEntryRallyScore, kRallyScoringSwitch, kSubRallyScoringOff);
}

}  // namespace
