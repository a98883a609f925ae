#include "Korvex/core/records/KorvexDBCompRec.h"
#include "Platform/Format.h"
#include "Volleyball/model/testkit/PlixMatchFixture.h"

namespace {

using PlixGameTest = PlixMatchFixture;

TEST_F(PlixGameTest, NumberAndCaptionFollowThePlace) {
    CPlixGame* g2 = AddGame();
    CPlixGame* g3 = new CPlixGame(17);  // the number given is not kept
    ASSERT_EQ(match->AddObject(g3, g2), 1);
    EXPECT_EQ(g3->GetPeriodNum(), 3);
    EXPECT_EQ(g3->GetPlayText(), "Game 3");
    CPlixEvent* e = AddEvent(eEventRally, home, g3);
    EXPECT_EQ(e->GetPeriodNum(), 3);
    ASSERT_EQ(match->DeleteObject(game), 1);
    game = nullptr;
    EXPECT_EQ(g3->GetPlayText(), "Game 2");
    EXPECT_EQ(e->GetPeriodNum(), 2);
}

class PlixGameStats : public PlixGameTest {
protected:
    int NumPeriods() {
        return static_cast<int>(Scalar(Format("SELECT NUMPERIODS FROM COMPETITIONS WHERE COMPID = %lu", ids.compId)));
    }
    void SetNumPeriods(int n) {
        db->Execute(Format("UPDATE COMPETITIONS SET NUMPERIODS = %d WHERE COMPID = %lu", n, ids.compId));
    }
    int64_t Rows(int game) { return Scalar(Format("SELECT COUNT(*) FROM PERIODS WHERE PERIODNUM = %d", game)); }
    std::vector<CPlixGame*> games;
    void MakeGames(int n) {
        games = {game};
        while (static_cast<int>(games.size()) < n) games.push_back(AddGame());
    }
};

TEST_F(PlixGameStats, CreditingAddsRowsAndRaisesTheCount) {
    MakeGames(4);
    SetNumPeriods(3);
    ASSERT_EQ(games[3]->SetStats(1), 1);
    EXPECT_EQ(NumPeriods(), 4);
    EXPECT_EQ(Rows(4), 2);
    EXPECT_EQ(Scalar("SELECT SUM(SCORE) FROM PERIODS WHERE PERIODNUM = 4"), 0);
    EXPECT_EQ(games[3]->GetStatsSet(), 1);
    ASSERT_EQ(games[1]->SetStats(1), 1);
    EXPECT_EQ(NumPeriods(), 4);  // a game before the last leaves the count

    // Crediting again restores a missing row and keeps a stored score.
    db->Execute("UPDATE PERIODS SET SCORE = 21 WHERE PERIODNUM = 4");
    db->Execute(Format("DELETE FROM PERIODS WHERE PERIODNUM = 4 AND TMID = %lu", ids.visitorTeam));
    ASSERT_EQ(games[3]->SetStats(1), 1);
    EXPECT_EQ(Rows(4), 2);
    EXPECT_EQ(Scalar(Format("SELECT SCORE FROM PERIODS WHERE PERIODNUM = 4 AND TMID = %lu", ids.homeTeam)), 21);
}

TEST_F(PlixGameStats, RemovingTheCreditCountsOneGameLess) {
    MakeGames(5);
    for (CPlixGame* g : games) ASSERT_EQ(g->SetStats(1), 1);
    EXPECT_EQ(NumPeriods(), 5);
    ASSERT_EQ(games[4]->SetStats(-1), 1);
    EXPECT_EQ(NumPeriods(), 4);
    EXPECT_EQ(Rows(5), 0);
    // The core's flag follows: the game is no longer credited ...
    EXPECT_EQ(games[4]->GetStatsSet(), 0);
    // ... so removing again drops the rows but leaves the count.
    ASSERT_EQ(games[4]->SetStats(1), 1);
    games[4]->SetStatsFlag(0);
    ASSERT_EQ(games[4]->SetStats(-1), 1);
    EXPECT_EQ(Rows(5), 0);
    EXPECT_EQ(NumPeriods(), 5);  // raised by the credit above, left by the removal
}

TEST_F(PlixGameStats, AFailedWriteChangesNothing) {
    MakeGames(2);
    // No match record: the count cannot be kept, so the rows are not added.
    db->Execute(Format("DELETE FROM COMPETITIONS WHERE COMPID = %lu", ids.compId));
    EXPECT_EQ(games[1]->SetStats(1), 0);
    EXPECT_EQ(Rows(2), 0);
    EXPECT_EQ(games[1]->GetStatsSet(), 0);
}

TEST_F(PlixGameStats, RecomputeStartsEachGameAtZero) {
    MakeGames(2);
    CPlixEvent* a = AddEvent(eEventRally, home, games[1]);
    AddPlay(a, MakePlay(home, kAce, 0, homePlayers[0]));
    CPlixEvent* b = AddEvent(eEventRally, visitor, games[1]);
    AddPlay(b, MakePlay(visitor, kAce, 0, visitorPlayers[0]));
    a->PropagateGIP(GIPRec(1, 7, 7, 7));
    games[1]->RecomputeGIP();
    EXPECT_TRUE(a->GetStoredGIPRec() == GIPRec(0, 0, 0, 0));
    EXPECT_TRUE(b->GetStoredGIPRec() == GIPRec(0, 1, 0, 1));
    games[0]->RecomputeGIP();  // no events: nothing happens
}

TEST_F(PlixGameTest, StartersOfATeam) {
    TPlrIDArray found;
    found.Add(visitorPlayers[11]);
    game->FindStartersEvent(found, home);  // no events: emptied
    EXPECT_TRUE(found.IsEmpty());

    AddStarters(home, homePlayers);
    AddStarters(visitor, visitorPlayers);
    found.Add(homePlayers[11]);  // not emptied first
    game->FindStartersEvent(found, visitor);
    EXPECT_EQ(found.GetCount(), 7);
    EXPECT_EQ(found.Find(visitorPlayers[5]), 6);

    // A lineup that is not first or second is not found.
    CPlixGame* g2 = AddGame();
    AddEvent(eEventRally, home, g2);
    AddEvent(eEventTimeOut, home, g2);
    CPlixEvent* late = AddEvent(eEventVisitorStarters, TTmID(), g2);
    AddPlay(late,
            MakePlay(visitor, CPlixSegment::kSubOrStarter, CPlixSegment::kSubStarter, visitorPlayers[0], TPlrID(0)));
    g2->FindStartersEvent(found, visitor);
    EXPECT_TRUE(found.IsEmpty());
}

}  // namespace
