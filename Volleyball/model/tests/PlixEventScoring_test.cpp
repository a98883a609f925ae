#include "Platform/Format.h"
#include "Volleyball/model/testkit/PlixMatchFixture.h"

namespace {

using RunningScore = PlixMatchFixture;

struct Expect {
    const char* what;
    int rally, home, visitor, count;  // the state after the event
    bool sideOut;
};

// A game that starts under side-out scoring, has a time-out and
// substitutions, switches to rally scoring and has a replay.
TEST_F(RunningScore, AcrossTimeOutsSubstitutionsAndASwitchToRallyScoring) {
    const TPlrID hs = homePlayers[0], vs = visitorPlayers[0];
    AddBothStarters();
    AddRally({{home, kServe, hs}, {home, kKill}});
    AddRally({{home, kServe, hs}, {visitor, kKill}});
    AddSingle(eEventTimeOut, visitor, CPlixSegment::kVisitorTimeOut, CPlixSegment::kSubNoDetail);
    AddRally({{visitor, kServe, vs}, {home, kAttackError}});
    AddSingle(eEventSubs, home, CPlixSegment::kSubOrStarter, CPlixSegment::kSubSubstitution, homePlayers[6],
              homePlayers[1]);
    AddRally({{visitor, kServe, vs}, {home, kAttack}, {home, kKill}});
    AddSingle(eEventRallyScoring, home, CPlixSegment::kRallyScoringSwitch, CPlixSegment::kSubRallyScoringOn);
    AddRally({{visitor, kServe, vs}, {home, kKill}});
    AddRally({{home, kServiceError, hs}});
    AddRally({{visitor, kServe, vs}, {visitor, kReplay}});
    AddRally({{visitor, kServe, vs}, {home, kAttackError}});
    AddSingle(eEventEndOfPeriod, TTmID(), CPlixSegment::kEndOfGame);
    game->RecomputeGIP();

    const Expect expected[] = {
        {"home starters", 0, 0, 0, 0, false},
        {"visitor starters", 0, 0, 0, 0, false},
        {"home serves, home kill: point", 0, 1, 0, 1, false},
        {"home serves, visitor kill: side out only", 0, 1, 0, 2, true},
        {"time-out", 0, 1, 0, 2, false},
        {"visitor serves, home attack error: point", 0, 1, 1, 3, false},
        {"substitutions", 0, 1, 1, 3, false},
        {"visitor serves, home kill after an attack: side out", 0, 1, 1, 4, true},
        {"switch to rally scoring", 1, 1, 1, 4, false},
        {"visitor serves, home kill: point and serve", 1, 2, 1, 5, true},
        {"home service error: visitor point", 1, 2, 2, 6, true},
        {"replay: nothing changes", 1, 2, 2, 6, false},
        {"visitor serves, home attack error", 1, 2, 3, 7, false},
        {"end of game: a fresh state", 1, 0, 0, 1, false},
    };
    std::vector<CPlixEvent*> events = Events(game);
    ASSERT_EQ(events.size(), std::size(expected));
    GIPRec before(0, 0, 0, 0);
    for (size_t i = 0; i < events.size(); ++i) {
        const Expect& x = expected[i];
        EXPECT_TRUE(events[i]->GetStoredGIPRec() == before) << x.what << ": state before";
        GIPRec after = After(events[i]);
        EXPECT_EQ(after.m_nRallyScoring, x.rally) << x.what;
        EXPECT_EQ(after.m_nHomePoints, x.home) << x.what;
        EXPECT_EQ(after.m_nVisitorPoints, x.visitor) << x.what;
        EXPECT_EQ(after.m_nRallyCount, x.count) << x.what;
        EXPECT_EQ(events[i]->IsSideOut(), x.sideOut) << x.what;
        before = after;
    }
    // The game's rows hold the score in force when the game ended.
    ASSERT_EQ(game->SetStats(1), 1);
    ASSERT_EQ(events.back()->WriteGameScore(), 1);
    EXPECT_EQ(Scalar(Format("SELECT SCORE FROM PERIODS WHERE PERIODNUM = 1 AND TMID = %lu", ids.homeTeam)), 2);
    EXPECT_EQ(Scalar(Format("SELECT SCORE FROM PERIODS WHERE PERIODNUM = 1 AND TMID = %lu", ids.visitorTeam)), 3);
}

TEST_F(RunningScore, FirstEventAndEndsOfGameAndMatch) {
    // Nothing given yet: the first event reads 0-0 with no rallies.
    CPlixEvent* first = AddRally({{home, kAce, homePlayers[0]}});
    GIPRec r;
    first->GetGIPRec(r);
    EXPECT_TRUE(r == GIPRec(0, 0, 0, 0));
    game->RecomputeGIP();
    AddRally({{home, kAce, homePlayers[0]}});
    CPlixEvent* end = AddSingle(eEventEndOfPeriod, TTmID(), CPlixSegment::kEndOfGame);
    game->RecomputeGIP();
    EXPECT_TRUE(After(end) == GIPRec(0, 0, 0, 1));
    // Followed by the end of the match, the end of the game passes its score on.
    CPlixEvent* matchEnd = AddSingle(eEventEndOfComp, TTmID(), CPlixSegment::kEndOfMatch);
    game->RecomputeGIP();
    EXPECT_TRUE(After(end) == GIPRec(0, 2, 0, 2));
    EXPECT_TRUE(matchEnd->GetStoredGIPRec() == GIPRec(0, 2, 0, 2));
    EXPECT_EQ(end->GetPlayText(), "Game won by HCH");
}

TEST_F(RunningScore, GamesStartInTheModeTheRulesSay) {
    SetRule("StartInRallyModeGame3", 1);
    AddGame();
    CPlixGame* g3 = AddGame();
    CPlixEvent* e1 = AddRally({{home, kServe, homePlayers[0]}, {visitor, kKill}});
    CPlixEvent* e3 = AddEvent(eEventRally, home, g3);
    AddPlay(e3, MakePlay(home, kServe, 0, homePlayers[0]));
    AddPlay(e3, MakePlay(visitor, kKill));
    EXPECT_FALSE(e1->IsRallyScoring());
    EXPECT_TRUE(e3->IsRallyScoring());
    EXPECT_EQ(e3->GetRallyWinner(), visitor);
    EXPECT_FALSE(e1->GetRallyWinner().IsValid());
    // A switch turns the mode off again for the rest of the game.
    CPlixEvent* off = AddEvent(eEventRallyScoring, home, g3);
    AddPlay(off, MakePlay(home, CPlixSegment::kRallyScoringSwitch, CPlixSegment::kSubRallyScoringOff));
    CPlixEvent* later = AddEvent(eEventRally, home, g3);
    AddPlay(later, MakePlay(home, kServe, 0, homePlayers[0]));
    EXPECT_FALSE(later->IsRallyScoring());
    // Beyond the games the rules have, side-out scoring.
    SetRule("NumberOfPeriods", 2);
    EXPECT_FALSE(e3->IsRallyScoring());
    // The mode an event keeps follows the rules, with nothing else changed.
    EXPECT_FALSE(e1->IsRallyScoring());
    SetRule("StartInRallyModeGame1", 1);
    EXPECT_TRUE(e1->IsRallyScoring());
    EXPECT_EQ(e1->GetRallyWinner(), visitor);
}

TEST_F(RunningScore, ScoresAboveAByteAreKept) {
    SetRule("StartInRallyModeGame1", 1);
    ASSERT_EQ(game->SetStats(1), 1);
    for (int i = 0; i < 300; ++i) AddRally({{home, kAce, homePlayers[0]}});
    AddRally({{visitor, kAce, visitorPlayers[0]}});
    game->RecomputeGIP();
    CPlixEvent* last = Events(game).back();
    EXPECT_EQ(After(last).m_nHomePoints, 300);
    ASSERT_EQ(last->WriteGameScore(), 1);
    EXPECT_EQ(Scalar(Format("SELECT SCORE FROM PERIODS WHERE PERIODNUM = 1 AND TMID = %lu", ids.homeTeam)), 300);
    EXPECT_EQ(Scalar(Format("SELECT SCORE FROM PERIODS WHERE PERIODNUM = 1 AND TMID = %lu", ids.visitorTeam)), 1);

    // Both rows or neither: without the visitor's row the home row stays.
    db->Execute(Format("DELETE FROM PERIODS WHERE TMID = %lu", ids.visitorTeam));
    db->Execute("UPDATE PERIODS SET SCORE = 5");
    EXPECT_EQ(last->WriteGameScore(), 0);
    EXPECT_EQ(Scalar(Format("SELECT SCORE FROM PERIODS WHERE PERIODNUM = 1 AND TMID = %lu", ids.homeTeam)), 5);
}

TEST_F(RunningScore, PropagationStopsAtTheFirstEventAlreadyRight) {
    SetRule("StartInRallyModeGame1", 1);
    for (int i = 0; i < 8; ++i) AddRally({{home, kServe, homePlayers[0]}, {home, kKill}});
    game->RecomputeGIP();
    std::vector<CPlixEvent*> e = Events(game);
    const GIPRec bogus(1, 40, 40, 40);

    // A stale state further on stays: the walk stops at event 3, which is
    // already right.
    e[6]->PropagateGIP(bogus);
    e[3]->PropagateGIP(After(e[2]));
    EXPECT_TRUE(e[6]->GetStoredGIPRec() == bogus);

    // A change carries on through every later event that differs.
    AddPlay(e[2], MakePlay(visitor, kKill));  // the rally is now the visitor's point
    e[3]->PropagateGIP(After(e[2]));
    for (size_t i = 3; i < e.size(); ++i) EXPECT_TRUE(e[i]->GetStoredGIPRec() == After(e[i - 1])) << i;
    EXPECT_EQ(After(e.back()).m_nHomePoints, 7);
    EXPECT_EQ(After(e.back()).m_nVisitorPoints, 1);

    // An event not yet given a state takes it and carries nothing on.
    CPlixEvent* fresh = new CPlixEvent(eEventRally, home);
    ASSERT_EQ(game->AddEvent(fresh, e[1]), 1);
    fresh->PropagateGIP(After(e[1]));
    EXPECT_TRUE(fresh->GetStoredGIPRec() == After(e[1]));
    EXPECT_TRUE(e[2]->GetStoredGIPRec() == After(e[1]));  // untouched (no plays: it adds nothing)
}

TEST_F(RunningScore, ATimeOutAlwaysPassesTheStateOn) {
    AddRally({{home, kAce, homePlayers[0]}});
    CPlixEvent* timeOut = AddSingle(eEventTimeOut, home, CPlixSegment::kHomeTimeOut);
    AddRally({{home, kAce, homePlayers[0]}});
    AddRally({{home, kAce, homePlayers[0]}});
    game->RecomputeGIP();
    std::vector<CPlixEvent*> e = Events(game);
    e[2]->PropagateGIP(GIPRec(0, 9, 9, 9));
    // The time-out's own state is right, but its step is never skipped.
    timeOut->PropagateGIP(After(e[0]));
    EXPECT_TRUE(e[2]->GetStoredGIPRec() == GIPRec(0, 1, 0, 1));
    EXPECT_TRUE(e[3]->GetStoredGIPRec() == GIPRec(0, 2, 0, 2));
}

}  // namespace
