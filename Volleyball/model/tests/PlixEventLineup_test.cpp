#include "Volleyball/model/testkit/PlixMatchFixture.h"

namespace {

using EventLineup = PlixMatchFixture;

std::vector<TPlrID> Ids(const CPlixPlrIDArray& a) {
    std::vector<TPlrID> out;
    for (int i = 0; i < a.GetSize(); ++i) out.push_back(a.GetAt(i));
    return out;
}

TEST_F(EventLineup, StarterRefusals) {
    CPlixEvent* e = AddEvent(eEventHomeStarters, TTmID());
    auto starter = [&](TTmID team, TPlrID p, long position) {
        return MakePlay(team, CPlixSegment::kSubOrStarter, CPlixSegment::kSubStarter, p,
                        TPlrID(static_cast<unsigned long>(position)));
    };
    // Without a position: the first empty one, written back into the position slot.
    ASSERT_EQ(AddPlay(e, starter(home, homePlayers[0], 2)), 1);
    EXPECT_EQ(e->GetTeamid(), home.GetValue());  // the first starter names the team
    CPlixSegment* free = starter(home, homePlayers[1], -1);
    ASSERT_EQ(AddPlay(e, free), 1);
    EXPECT_EQ(free->GetPlayer(CPlixSegment::kSlotPosition), 0u);
    CPlixSegment* next = starter(home, homePlayers[2], -1);
    ASSERT_EQ(AddPlay(e, next), 1);
    EXPECT_EQ(next->GetPlayer(CPlixSegment::kSlotPosition), 1u);  // position 2 is taken by the first starter

    // The other team, a player already in, a taken position: refused.
    EXPECT_EQ(AddPlay(e, starter(visitor, visitorPlayers[0], 4)), 0);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(AddPlay(e, starter(home, homePlayers[0], 5)), 0);
    EXPECT_EQ(AddPlay(e, starter(home, homePlayers[3], 2)), 0);
    EXPECT_EQ(AddPlay(e, starter(home, homePlayers[3], 6)), 0);  // no such position: no message
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].text, "Alvarez Is Already In The Game And Can Not Be Subbed In");
    EXPECT_EQ(ui.messages[1].text, "Alvarez Is Already In The Game in the Selected Rotation Position");
    EXPECT_EQ(e->NumberOfSegments(), 3);

    for (int i = 3; i < 6; ++i) ASSERT_EQ(AddPlay(e, starter(home, homePlayers[i], i)), 1);
    EXPECT_EQ(AddPlay(e, starter(home, homePlayers[6], -1)), 0);  // a seventh: no message
    EXPECT_EQ(ui.messages.size(), 2u);
    CPlixPlrIDArray lineup;
    ASSERT_TRUE(e->GetLineup(home, lineup));
    EXPECT_EQ(Ids(lineup), (std::vector<TPlrID>{homePlayers[1], homePlayers[2], homePlayers[0], homePlayers[3],
                                                homePlayers[4], homePlayers[5]}));
}

TEST_F(EventLineup, RefusedFirstStarterLeavesTheEventAsItWas) {
    CPlixEvent* e = AddEvent(eEventVisitorStarters, TTmID());
    EXPECT_EQ(AddPlay(e, MakePlay(visitor, CPlixSegment::kSubOrStarter, CPlixSegment::kSubStarter, visitorPlayers[0],
                                  TPlrID(9))),
              0);
    EXPECT_FALSE(TTmID(e->GetTeamid()).IsValid());
}

TEST_F(EventLineup, SubstitutionRefusalsAndLineups) {
    AddBothStarters();
    CPlixEvent* subs = AddEvent(eEventSubs, home);
    auto sub = [&](TPlrID in, TPlrID out) {
        return MakePlay(home, CPlixSegment::kSubOrStarter, CPlixSegment::kSubSubstitution, in, out);
    };
    EXPECT_EQ(AddPlay(subs, sub(homePlayers[2], homePlayers[0])), 0);
    EXPECT_EQ(AddPlay(subs, sub(homePlayers[7], homePlayers[9])), 0);
    ASSERT_EQ(AddPlay(subs, sub(homePlayers[6], homePlayers[0])), 1);
    EXPECT_EQ(AddPlay(subs, sub(homePlayers[8], homePlayers[0])), 0);  // already gone in this event
    ASSERT_EQ(ui.messages.size(), 3u);
    EXPECT_EQ(ui.messages[0].text, "Nguyen Is Already In The Game And Can Not Be Subbed In");
    EXPECT_EQ(ui.messages[1].text, "Thompson Is Not In The Game And Can Not Be Subbed Out");
    EXPECT_EQ(ui.messages[2].text, "Alvarez Is Not In The Game And Can Not Be Subbed Out");

    CPlixPlrIDArray lineup;
    ASSERT_TRUE(subs->GetLineup(home, lineup));
    EXPECT_EQ(lineup.GetAt(0), homePlayers[6]);
    ASSERT_TRUE(subs->GetLineup(visitor, lineup));  // the other team passes through
    EXPECT_EQ(Ids(lineup), std::vector<TPlrID>(visitorPlayers.begin(), visitorPlayers.begin() + 6));

    // A rally points the serving team's lineup at its server.
    CPlixEvent* rally = AddRally({{home, kServe, homePlayers[3]}, {home, kKill}});
    CPlixPlrIDArray served;
    ASSERT_TRUE(rally->GetLineup(home, served));
    EXPECT_EQ(served.GetRotationIndex(), 3);
    CPlixPlrIDArray other;
    ASSERT_TRUE(rally->GetLineup(visitor, other));
    EXPECT_EQ(other.GetRotationIndex(), 0);

    // After the end of the game nobody is on court.
    CPlixEvent* end = AddSingle(eEventEndOfPeriod, TTmID(), CPlixSegment::kEndOfGame);
    ASSERT_TRUE(end->GetLineup(home, lineup));
    EXPECT_EQ(Ids(lineup), std::vector<TPlrID>(6));
}

TEST_F(EventLineup, NoStartersNoLineup) {
    CPlixEvent* rally = AddRally({{home, kServe, homePlayers[0]}, {home, kKill}});
    CPlixPlrIDArray lineup;
    EXPECT_FALSE(rally->GetLineup(home, lineup));
    // Subbing without starters: nobody is on court to go out.
    CPlixEvent* subs = AddEvent(eEventSubs, home);
    EXPECT_EQ(AddPlay(subs, MakePlay(home, CPlixSegment::kSubOrStarter, CPlixSegment::kSubSubstitution, homePlayers[6],
                                     homePlayers[0])),
              0);
}

TEST_F(EventLineup, TheTeamThatGainsTheServeRotates) {
    AddBothStarters();
    // Home serves with its server at position 0 and loses the rally.
    CPlixEvent* lost = AddRally({{home, kServe, homePlayers[0]}, {visitor, kKill}});
    ASSERT_TRUE(lost->IsSideOut());
    CPlixPlrIDArray v, h;
    lost->GetLineupForNextRally(visitor, v);
    EXPECT_EQ(Ids(v), (std::vector<TPlrID>{visitorPlayers[1], visitorPlayers[2], visitorPlayers[3], visitorPlayers[4],
                                           visitorPlayers[5], visitorPlayers[0]}));
    EXPECT_EQ(v.GetRotationIndex(), 0);
    lost->GetLineupForNextRally(home, h);  // the side that served does not turn
    EXPECT_EQ(h.GetAt(0), homePlayers[0]);

    // A replayed rally is played again: nobody turns, the server serves again.
    CPlixEvent* replay = AddRally({{visitor, kServe, visitorPlayers[1]}, {visitor, kReplay}});
    EXPECT_FALSE(replay->IsSideOut());
    EXPECT_FALSE(replay->GetRallyWinner().IsValid());
    replay->GetLineupForNextRally(home, h);
    EXPECT_EQ(h.GetAt(0), homePlayers[0]);
    replay->GetLineupForNextRally(visitor, v);
    EXPECT_EQ(v.GetAt(v.GetRotationIndex()), visitorPlayers[1]);
    EXPECT_EQ(replay->GetNextServer(), visitorPlayers[1]);

    // Visitor wins its serve: the same player serves again.
    CPlixEvent* kept = AddRally({{visitor, kServe, visitorPlayers[1]}, {visitor, kKill}});
    EXPECT_EQ(kept->GetNextServer(), visitorPlayers[1]);
    // Visitor loses it: home's next server is the player after its last one.
    CPlixEvent* back = AddRally({{visitor, kServe, visitorPlayers[1]}, {home, kKill}});
    EXPECT_EQ(back->GetNextServer(), homePlayers[1]);
    back->GetLineupForNextRally(home, h);
    EXPECT_EQ(h.GetAt(0), homePlayers[1]);
    // And the visitor after the player who served last for it.
    CPlixEvent* hs = AddRally({{home, kServe, homePlayers[1]}, {visitor, kKill}});
    EXPECT_EQ(hs->GetNextServer(), visitorPlayers[2]);

    // A substitution of the next server names the player coming in.
    CPlixEvent* subs = AddEvent(eEventSubs, visitor);
    ASSERT_EQ(AddPlay(subs, MakePlay(visitor, CPlixSegment::kSubOrStarter, CPlixSegment::kSubSubstitution,
                                     visitorPlayers[8], visitorPlayers[2])),
              1);
    EXPECT_EQ(subs->GetNextServer(), visitorPlayers[8]);
}

TEST_F(EventLineup, NobodyTurnsWhileTheServeStays) {
    AddBothStarters();
    CPlixPlrIDArray v;
    // The receiving side errs: the serving side keeps the serve.
    CPlixEvent* error = AddRally({{home, kServe, homePlayers[0]}, {visitor, kAttackError}});
    error->GetLineupForNextRally(visitor, v);
    EXPECT_EQ(v.GetAt(0), visitorPlayers[0]);
    // A rally still in play has passed nothing yet; a time-out after a side
    // out still shows the turned lineup.
    CPlixEvent* open = AddRally({{home, kServe, homePlayers[0]}, {visitor, kAttack}});
    open->GetLineupForNextRally(visitor, v);
    EXPECT_EQ(v.GetAt(0), visitorPlayers[0]);
    AddPlay(open, MakePlay(home, kAttackError));
    CPlixEvent* timeOut = AddSingle(eEventTimeOut, home, CPlixSegment::kHomeTimeOut);
    timeOut->GetLineupForNextRally(visitor, v);
    EXPECT_EQ(v.GetAt(0), visitorPlayers[1]);
}

TEST_F(EventLineup, FirstSideOutOfAGameHasNoKnownServer) {
    AddBothStarters();
    CPlixEvent* first = AddRally({{home, kServe, homePlayers[0]}, {visitor, kKill}});
    EXPECT_FALSE(first->GetNextServer().IsValid());
}

TEST_F(EventLineup, StartersCacheFollowsTheLineupEvent) {
    CPlixEvent* starters = AddStarters(home, homePlayers);
    CPlixPlrIDArray a;
    ASSERT_TRUE(starters->GetStartingLineup(home, a));
    EXPECT_TRUE(a.IsComplete());
    // An edit of a starter is seen once the cache is cleared.
    static_cast<CPlixSegment*>(starters->GetHeadSegment())->SetPlayer(CPlixSegment::kSlotIn, homePlayers[9].GetValue());
    starters->GetStartingLineup(home, a);
    EXPECT_EQ(a.GetAt(0), homePlayers[0]);
    ASSERT_TRUE(starters->GetLineup(home, a));
    EXPECT_EQ(a.GetAt(0), homePlayers[0]);
    starters->ClearStartersCache(true);
    starters->GetStartingLineup(home, a);
    EXPECT_EQ(a.GetAt(0), homePlayers[9]);
    ASSERT_TRUE(starters->GetLineup(home, a));  // the lineups kept are worked out again
    EXPECT_EQ(a.GetAt(0), homePlayers[9]);

    CPlixGame* g2 = AddGame();
    CPlixEvent* rally = AddEvent(eEventRally, home, g2);
    EXPECT_FALSE(rally->GetStartingLineup(visitor, a));
    EXPECT_EQ(Ids(a), std::vector<TPlrID>(6));
}

}  // namespace
