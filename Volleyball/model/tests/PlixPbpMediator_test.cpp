/*
 * Tests how the mediator places each play the scorer enters: when a first play opens game 1, which
 * event a play joins or opens, what is credited to the SEASON rows and when, how lineups,
 * substitutions and side outs change the courts and the server, and what a refused play leaves
 * behind. Tests enter plays through the fixture's helpers and then compare the event kinds of a
 * game, single stat cells, the current segment and the notices recorded by the fake screens. A
 * refused play returns nullptr and leaves events, the current segment and the stats as they were.
 */
#include <gtest/gtest.h>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/pbp/KorvexPbpEditor.h"
#include "Korvex/core/testkit/FailingWrites.h"
#include "Volleyball/model/testkit/MediatorFixture.h"

using Entry = MediatorFixture;

// With no game open, the first serve opens game 1 as well as its rally.
TEST_F(Entry, FirstPlayOfTheMatchOpensGameOneThenItsRally) {
    ASSERT_NE(Serve(home, h[0], v[1]), nullptr);
    ASSERT_EQ(Match()->NumberOfPeriods(), 1);
    EXPECT_EQ(Kinds(GameAt(1)), std::vector<int>{eEventRally});
    EXPECT_EQ(GameAt(1)->GetStatsSet(), 1);
    EXPECT_EQ(MatchValue("NUMPERIODS"), 1);
    // Game 1 gets two PERIODS rows and NUMPERIODS becomes 1.
    EXPECT_EQ(Rows("PERIODS", "PERIODNUM = 1"), 2);
    EXPECT_EQ(GKorvexActiveCompClient::GetOpenPeriod(), 1);
    // The serve is credited at once: the serve attempt to the server, the
    // reception to the receiver.
    EXPECT_EQ(Cell(1, h[0], "SO"), 1);
    EXPECT_EQ(Cell(1, v[1], "REC"), 1);
    // The serve becomes the current segment, and the panel hears once that a serve was entered.
    EXPECT_EQ(med->GetCurrentSegment()->GetPlayType(), CPlixSegment::kServe);
    EXPECT_EQ(panel.afterPlayTypes, std::vector<int>{CPlixSegment::kServe});
}

// Which event each play type goes to, after a serve has opened a rally.
struct SEventChoice {
    const char* name;
    int type;
    // Detail code passed with the play type.
    int sub;
    // True when the play leaves the serve's rally for a new event.
    bool opensEvent;
    int kind;  // of the event the play ends up in
};

// Each case runs on a fresh fixture with a home serve already entered.
class EventChoice : public MediatorFixture, public ::testing::WithParamInterface<SEventChoice> {};

TEST_P(EventChoice, PlayGoesToItsEvent) {
    const SEventChoice& c = GetParam();
    ASSERT_NE(Serve(home, h[0]), nullptr);
    CKorvexEvent* rally = med->GetCurrentEvent();
    // The play is entered for the visitors by v[2] right after the home serve.
    CPlixSegment* play = Enter(visitor, c.type, c.sub, {TPlrID(), v[2]});
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->GetEvent() != rally, c.opensEvent);
    EXPECT_EQ(play->GetEvent()->GetEventType(), c.kind);
    // Whichever event it lands in, the entered play becomes the current segment.
    EXPECT_EQ(med->GetCurrentSegment(), play);
}

// Serves, aces and service errors start a rally of their own, timeouts, cards and rally-scoring
// switches open their own kind of event, and every other play joins the serve's rally.
INSTANTIATE_TEST_SUITE_P(
    Table, EventChoice,
    ::testing::Values(SEventChoice{"Serve", CPlixSegment::kServe, 1, true, eEventRally},
                      SEventChoice{"Ace", CPlixSegment::kServiceAce, 3, true, eEventRally},
                      SEventChoice{"ServiceError", CPlixSegment::kServiceError, 25, true, eEventRally},
                      SEventChoice{"Attack", CPlixSegment::kAttack, 15, false, eEventRally},
                      SEventChoice{"Kill", CPlixSegment::kKill, 5, false, eEventRally},
                      SEventChoice{"AttackError", CPlixSegment::kAttackError, 8, false, eEventRally},
                      SEventChoice{"Replay", CPlixSegment::kReplay, 25, false, eEventRally},
                      SEventChoice{"FreeBall", CPlixSegment::kFreeBall, 25, false, eEventRally},
                      SEventChoice{"Point", CPlixSegment::kPoint, 0, false, eEventRally},
                      SEventChoice{"SideOut", CPlixSegment::kSideOut, 0, false, eEventRally},
                      SEventChoice{"HomeTimeOut", CPlixSegment::kHomeTimeOut, 25, true, eEventTimeOut},
                      SEventChoice{"Card", CPlixSegment::kYellowCard, 19, true, eEventCard},
                      SEventChoice{"RallyScoring", CPlixSegment::kRallyScoringSwitch, 23, true, eEventRallyScoring}),
    [](const auto& info) { return std::string(info.param.name); });

// With nothing open, a point opens a rally credited to the scoring team.
TEST_F(Entry, PointJoinsAnOpenRallyAndOpensOneAfterTheRallyEnded) {
    ASSERT_NE(Point(home), nullptr);  // the first play of a rally
    CKorvexEvent* first = med->GetCurrentEvent();
    EXPECT_EQ(first->GetEventType(), eEventRally);
    EXPECT_EQ(first->GetTeamid(), home.GetValue());
    EXPECT_EQ(Score(1, home), 1);

    // A point ends its rally, so the next point cannot join it and opens another.
    ASSERT_NE(Point(home), nullptr);  // after a point: a new rally
    EXPECT_NE(med->GetCurrentEvent(), first);
    CKorvexEvent* second = med->GetCurrentEvent();

    ASSERT_NE(Serve(visitor, v[0]), nullptr);
    ASSERT_NE(Attack(home, h[1]), nullptr);
    CKorvexEvent* third = med->GetCurrentEvent();
    ASSERT_NE(third, second);
    ASSERT_NE(Point(visitor), nullptr);  // after an attack: joins
    EXPECT_EQ(med->GetCurrentEvent(), third);
    // The third rally holds the serve, the attack and the point.
    EXPECT_EQ(third->NumberOfSegments(), 3);
    EXPECT_EQ(Score(1, home), 2);
    // The visitors served the third rally, so their point scores.
    EXPECT_EQ(Score(1, visitor), 1);
}

// A point or side out right after an event that is not a rally opens a
// rally of its own, where it scores.
struct SAfterEvent {
    const char* name;
    int kind;
};

// EnterEvent adds one event of the given kind; the lineup kinds need nothing further.
class PointAfterEvent : public MediatorFixture, public ::testing::WithParamInterface<SAfterEvent> {
protected:
    void EnterEvent(int kind) {
        switch (kind) {
            case eEventTimeOut:
                ASSERT_NE(TimeOut(visitor), nullptr);
                break;
            case eEventCard:
                ASSERT_NE(Card(visitor, v[3]), nullptr);
                break;
            case eEventRallyScoring:
                ASSERT_NE(RallyScoring(home, true), nullptr);
                break;
            case eEventSubs:
                ASSERT_NE(Sub(visitor, v[7], v[3]), nullptr);
                break;
            default:
                break;  // the lineups are the events already
        }
    }
};

TEST_P(PointAfterEvent, OpensARallyAndScores) {
    BothStarters();
    // Home's serve and kill give home the first point before the event under test is entered.
    ASSERT_NE(Serve(home, h[0]), nullptr);
    ASSERT_NE(Kill(home, h[2]), nullptr);
    EnterEvent(GetParam().kind);
    CKorvexEvent* before = med->GetCurrentEvent();
    ASSERT_EQ(before->GetEventType(), GetParam().kind);
    ASSERT_NE(Point(home), nullptr);
    CKorvexEvent* rally = med->GetCurrentEvent();
    EXPECT_NE(rally, before);
    EXPECT_EQ(rally->GetEventType(), eEventRally);
    EXPECT_EQ(Score(1, home), 2);

    // A timeout followed by a side out likewise leaves a rally as the current event.
    ASSERT_NE(TimeOut(home), nullptr);
    ASSERT_NE(SideOut(home), nullptr);
    EXPECT_EQ(med->GetCurrentEvent()->GetEventType(), eEventRally);
}

// One case for each event kind that is not a rally.
INSTANTIATE_TEST_SUITE_P(Kinds, PointAfterEvent,
                         ::testing::Values(SAfterEvent{"TimeOut", eEventTimeOut}, SAfterEvent{"Card", eEventCard},
                                           SAfterEvent{"RallyScoring", eEventRallyScoring},
                                           SAfterEvent{"Substitutions", eEventSubs}),
                         [](const auto& info) { return std::string(info.param.name); });

// The visitors' starter event, the last of the two lineups, keeps its six segments; the point
// opens a rally after it.
TEST_F(Entry, PointAfterTheStartingLineupsOpensARally) {
    BothStarters();
    CKorvexEvent* lineup = med->GetCurrentEvent();
    ASSERT_TRUE(lineup->IsStartingLineup());
    ASSERT_NE(Point(visitor), nullptr);
    EXPECT_NE(med->GetCurrentEvent(), lineup);
    EXPECT_EQ(lineup->NumberOfSegments(), 6);
    EXPECT_EQ(Score(1, visitor), 1);
}

// A card after a rally opens a card event; a second card joins that event even for the other team.
TEST_F(Entry, SecondCardJoinsTheCardEventAndACardAfterARallyOpensOne) {
    ASSERT_NE(Serve(home, h[0]), nullptr);
    ASSERT_NE(Card(home, h[1]), nullptr);
    CKorvexEvent* cards = med->GetCurrentEvent();
    ASSERT_NE(Card(visitor, v[1]), nullptr);
    EXPECT_EQ(med->GetCurrentEvent(), cards);
    EXPECT_EQ(cards->NumberOfSegments(), 2);
    EXPECT_EQ(Kinds(GameAt(1)), (std::vector<int>{eEventRally, eEventCard}));
}

// A kill with no game and no rally opens both and is credited at once.
TEST_F(Entry, RallyPlayWithNoRallyToJoinOpensOne) {
    CPlixSegment* kill = Kill(home, h[2]);
    ASSERT_NE(kill, nullptr);
    EXPECT_EQ(kill->GetEvent()->GetEventType(), eEventRally);
    EXPECT_EQ(Cell(1, h[2], "K"), 1);

    // After the lineups: the attack is no starter.
    BothStarters();
    CPlixSegment* attack = Attack(visitor, v[3], h[1]);
    ASSERT_NE(attack, nullptr);
    EXPECT_EQ(attack->GetEvent()->GetEventType(), eEventRally);
    // The rally's previous event is the starter event, still holding its six segments.
    EXPECT_EQ(GameAt(1)->GetTailEvent()->GetPrevEvent()->NumberOfSegments(), 6);
    EXPECT_EQ(Cell(1, v[3], "OA"), 1);
    // After a timeout an attack error cannot join an earlier rally and opens its own.
    ASSERT_NE(TimeOut(home), nullptr);
    CPlixSegment* error = AttackError(visitor, v[3]);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->GetEvent()->GetEventType(), eEventRally);
}

// With no document set, every play is refused, no rows are written and the panel is not told.
TEST_F(Entry, PlayWithNowhereToGoIsRefusedAndCreditsNothing) {
    med->SetDocument(nullptr);
    EXPECT_EQ(Serve(home, h[0], v[1]), nullptr);
    EXPECT_EQ(Kill(home, h[2]), nullptr);
    EXPECT_EQ(Point(home), nullptr);
    EXPECT_EQ(med->GetCurrentSegment(), nullptr);
    EXPECT_EQ(Rows("SEASON"), 0);
    EXPECT_EQ(Rows("PERIODS"), 0);
    EXPECT_TRUE(panel.afterPlayTypes.empty());
}

TEST_F(Entry, RefusedSubstitutionIsNotCreditedAndChangesNothing) {
    BothStarters();
    ASSERT_NE(Serve(home, h[0]), nullptr);
    CKorvexSegment* serve = med->GetCurrentSegment();
    const auto kindsBefore = Kinds(GameAt(1));
    ui.messages.clear();
    // h[7] is on the bench: he cannot be taken out.
    EXPECT_EQ(Sub(home, h[8], h[7]), nullptr);
    // The message is the player's last name followed by CPlixEvent::kNotInGame.
    EXPECT_EQ(Messages(), std::vector<std::string>{h[7].GetLastName() + CPlixEvent::kNotInGame});
    EXPECT_EQ(Kinds(GameAt(1)), kindsBefore);
    EXPECT_EQ(med->GetCurrentSegment(), serve);
    // Cell reads -1 for both columns: h[8] is given neither.
    EXPECT_EQ(Cell(1, h[8], "PLAYED"), -1);
    EXPECT_EQ(Cell(1, h[8], "INGAME"), -1);
}

TEST_F(Entry, PlayThatCannotBeCreditedIsTakenBackWithTheGameItOpened) {
    // Any insert or update of the K column in SEASON fails while noKills is armed.
    CFailingWrites noKills(*db, "SEASON", CFailingWrites::kInsert | CFailingWrites::kUpdate, "K");
    EXPECT_EQ(Kill(home, h[2]), nullptr);
    // The kill had opened game 1 and its rally; both are taken back with it, and no rows or period
    // count remain.
    EXPECT_EQ(Match()->NumberOfPeriods(), 0);
    EXPECT_EQ(med->GetCurrentPeriod(), nullptr);
    EXPECT_EQ(Rows("PERIODS"), 0);
    EXPECT_EQ(MatchValue("NUMPERIODS"), 0);
    EXPECT_EQ(Rows("SEASON"), 0);
    EXPECT_FALSE(ui.exceptions.empty());

    // Later plays go in as usual.
    ASSERT_NE(Serve(home, h[0]), nullptr);
    // The fault is still armed, so a kill after the serve is refused again, leaving the serve as
    // the rally's only play, the current segment and still credited.
    EXPECT_EQ(Kill(home, h[2]), nullptr);
    EXPECT_EQ(GameAt(1)->GetHeadEvent()->NumberOfSegments(), 1);
    EXPECT_EQ(med->GetCurrentSegment()->GetPlayType(), CPlixSegment::kServe);
    EXPECT_EQ(Cell(1, h[0], "SO"), 1);
}

// Positions 5 to 1 are given in reverse order, leaving only 0 open.
TEST_F(Entry, StartersTakeOpenPositionsAndAreCreditedOnce) {
    // Positions given for all but the first: it takes the first open one.
    for (int i = 5; i >= 1; --i)
        ASSERT_NE(Enter(home, CPlixSegment::kSubOrStarter, CPlixSegment::kSubStarter, {TPlrID(), h[i], TPlrID(i)}),
                  nullptr);
    CPlixSegment* first = Enter(home, CPlixSegment::kSubOrStarter, CPlixSegment::kSubStarter, {TPlrID(), h[0]});
    ASSERT_NE(first, nullptr);
    // The open position h[0] takes is not written into the play: its third slot stays 0.
    EXPECT_EQ(first->GetPlayer(2), 0u);
    // The court shows the starters in position order, not in the order they were entered.
    EXPECT_EQ(homeCourt.shown, Ids({h[0], h[1], h[2], h[3], h[4], h[5]}));
    EXPECT_EQ(Cell(1, h[0], "STARTED"), 1);
    EXPECT_EQ(Cell(1, h[3], "STARTED"), 1);
    EXPECT_EQ(Cell(1, h[3], "INGAME"), 1);
    EXPECT_EQ(Kinds(GameAt(1)), std::vector<int>{eEventHomeStarters});
    // The view relabels at least once per starter.
    EXPECT_GE(view.relabels, 6);
}

TEST_F(Entry, SubstitutionAfterTheLineupsOpensASubstitutionEvent) {
    BothStarters();
    // h[7] comes in for h[4] and takes position 4 on the court.
    ASSERT_NE(Sub(home, h[7], h[4]), nullptr);
    EXPECT_EQ(Kinds(GameAt(1)), (std::vector<int>{eEventHomeStarters, eEventVisitorStarters, eEventSubs}));
    EXPECT_EQ(homeCourt.shown, Ids({h[0], h[1], h[2], h[3], h[7], h[5]}));
    EXPECT_EQ(Cell(1, h[7], "INGAME"), 1);
    // The outgoing player's INGAME drops to 0; the incoming one is marked in game and played.
    EXPECT_EQ(Cell(1, h[4], "INGAME"), 0);
    EXPECT_EQ(Cell(1, h[7], "PLAYED"), 1);
}

TEST_F(Entry, SubstitutingTheServerMakesTheIncomingPlayerServe) {
    BothStarters();
    ASSERT_NE(Serve(home, h[0]), nullptr);
    // Home wins the rally on its own serve, so h[0] keeps serving.
    ASSERT_NE(Kill(home, h[2]), nullptr);
    ASSERT_EQ(med->GetServer(), h[0]);
    ASSERT_NE(Sub(home, h[9], h[0]), nullptr);
    // The incoming h[9] takes over as server, and the panel's default server follows.
    EXPECT_EQ(med->GetServer(), h[9]);
    EXPECT_EQ(panel.defaultServer, h[9]);
}

TEST_F(Entry, QuickSubstitutesFollowTheSubstitutions) {
    BothStarters();
    EXPECT_EQ(med->GetQuickSub(h[2]), TPlrID());
    ASSERT_NE(Sub(home, h[8], h[2]), nullptr);
    ASSERT_NE(Serve(home, h[0]), nullptr);
    ASSERT_NE(Kill(home, h[1]), nullptr);
    // After h[8] came in for h[2] and h[2] went back in for h[8], each is recorded as the other's
    // quick substitute.
    ASSERT_NE(Sub(home, h[2], h[8]), nullptr);
    EXPECT_EQ(med->GetQuickSub(h[2]), h[8]);
    EXPECT_EQ(med->GetQuickSub(h[8]), h[2]);
    // Removing one pairing leaves h[8] with no quick substitute.
    med->RemoveQuickSub(h[8]);
    EXPECT_EQ(med->GetQuickSub(h[8]), TPlrID());
}

TEST_F(Entry, SideOutRotatesTheTeamThatGainsTheServeAndNamesItsServer) {
    BothStarters();
    ASSERT_NE(Serve(home, h[0], v[1]), nullptr);
    ASSERT_NE(Kill(home, h[3]), nullptr);  // home scores: nobody rotates
    EXPECT_EQ(med->GetServer(), h[0]);
    // Home kept the serve, so the visitors' court is either not drawn yet or still in starting
    // order.
    EXPECT_TRUE(visitorCourt.shown.empty() || visitorCourt.shown == Ids({v[0], v[1], v[2], v[3], v[4], v[5]}));

    ASSERT_NE(Serve(home, h[0], v[1]), nullptr);
    ASSERT_NE(Attack(home, h[3], v[4]), nullptr);
    ASSERT_NE(Kill(visitor, v[2]), nullptr);  // side out
    // The visitors' first serve of the game: the player the rotation brings
    // to the serving position.
    EXPECT_EQ(med->GetServer(), v[1]);
    // Rotating moves every visitor one row forward: v[1] to the first row, v[0] to the last.
    EXPECT_EQ(visitorCourt.shown, Ids({v[1], v[2], v[3], v[4], v[5], v[0]}));
    EXPECT_EQ(Cell(1, v[5], "INGAME"), 1);
    EXPECT_EQ(lineScore.serving, visitor.GetValue());
    // The side out scores no point: home 1, visitors 0.
    EXPECT_EQ(Score(1, home), 1);
    EXPECT_EQ(Score(1, visitor), 0);

    ASSERT_NE(Serve(visitor, v[1], h[2]), nullptr);
    // The visitors' attack error hands the serve back; home rotates and h[1] serves.
    ASSERT_NE(AttackError(visitor, v[3]), nullptr);  // side out back to home
    EXPECT_EQ(med->GetServer(), h[1]);
    EXPECT_EQ(homeCourt.shown, Ids({h[1], h[2], h[3], h[4], h[5], h[0]}));
}

TEST_F(Entry, ReplayRefreshesEveryPlayOfItsRally) {
    ASSERT_NE(Serve(home, h[0]), nullptr);
    ASSERT_NE(Attack(visitor, v[2], h[4]), nullptr);
    homeStats.updated.clear();
    visitorStats.updated.clear();
    // A replay voids the credits of its rally's earlier plays.
    CPlixSegment* replay = Enter(home, CPlixSegment::kReplay, CPlixSegment::kSubNoDetail);
    ASSERT_NE(replay, nullptr);
    // The attack's credit is void; the lists read all three plays again.
    EXPECT_EQ(Cell(1, v[2], "OA"), 0);
    EXPECT_EQ(visitorStats.updated.size(), 4u);  // the replay, then the event's three plays
    EXPECT_EQ(homeStats.updated.size(), 4u);
    // The replay itself is the last play each list is told of.
    EXPECT_EQ(visitorStats.updated.back(), replay);
}
