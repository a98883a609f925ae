// A whole match entered play by play as the scorer enters it, checked
// against the season database after each game.

#include <gtest/gtest.h>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Volleyball/model/testkit/MediatorFixture.h"
#include "Volleyball/stats/PlixCompRec.h"

// Drives a complete four-game match through the fixture's entry helpers, as a scorer would, and
// checks the court display, the server, the line score and the SEASON and PERIODS rows along the
// way. WholeMatch adds two helpers. StartNextGame ends the open game and opens the next one with
// the previous starters. Credited turns every credited statistic and game score of the match into
// one text. Games 1 to 3 use side-out scoring and game 4 switches to rally scoring; after the
// match ends, Credited() is compared before and after RebuildComp, so crediting play by play and
// rebuilding from the document must agree.
class WholeMatch : public MediatorFixture {
protected:
    // Each step must return 1 before the next one runs. An ASSERT failing here returns only from
    // this helper, and the test goes on in whatever game is open.
    void StartNextGame() {
        ASSERT_EQ(med->EndGame(), 1);
        ASSERT_EQ(med->StartNextGame(), 1);
        ASSERT_EQ(med->UsePreviousStarters(), 1);
        ASSERT_EQ(med->LineupsComplete(), 1);
    }
    // The statistics that plays credit, per game and player, as one text.
    std::string Credited() {
        std::string out;
        // Rows are ordered by game and player, so two calls over the same data give identical
        // text. Each column is written as an integer followed by a space, one row per line.
        CKorvexStatement st(
            *db,
            "SELECT PERIODNUM, PLRID, K, E, OA, DIG, SA, SE, RE, BS, BA, BHE, ASSIST, OASSIST, SO, REC, "
            "STARTED, INGAME FROM SEASON WHERE COMPID = ? ORDER BY PERIODNUM, PLRID");
        st.Bind(1, static_cast<int64_t>(ids.compId));
        while (st.Step()) {
            for (int c = 0; c < st.ColumnCount(); ++c) out += std::to_string(st.ColumnInt(c)) + " ";
            out += "\n";
        }
        // Only the game number and the score are written. TMID only fixes the order of the two
        // teams within a game.
        CKorvexStatement p(*db, "SELECT PERIODNUM, TMID, SCORE FROM PERIODS WHERE COMPID = ? ORDER BY PERIODNUM, TMID");
        p.Bind(1, static_cast<int64_t>(ids.compId));
        while (p.Step()) out += std::to_string(p.ColumnInt(0)) + ":" + std::to_string(p.ColumnInt(2)) + " ";
        return out;
    }
};

TEST_F(WholeMatch, FourGamesEnteredPlayByPlay) {
    // ---- Game 1, side-out scoring.
    BothStarters();
    EXPECT_EQ(homeCourt.shown, Ids({h[0], h[1], h[2], h[3], h[4], h[5]}));
    EXPECT_EQ(med->LineupsComplete(), 1);

    // Rally 1 under side-out scoring: h[3] digs v[2]'s attack (assisted by v[3]), and h[4] kills
    // with h[5]'s assist. Home scores on its own serve, so h[0] keeps serving.
    ASSERT_NE(Serve(home, h[0], v[1]), nullptr);
    ASSERT_NE(Attack(visitor, v[2], h[3], v[3]), nullptr);
    ASSERT_NE(Kill(home, h[4], h[5]), nullptr);  // 1-0
    EXPECT_EQ(med->GetServer(), h[0]);

    ASSERT_NE(Serve(home, h[0], v[1]), nullptr);
    ASSERT_NE(Attack(visitor, v[2], h[3]), nullptr);
    // h[4]'s attack is blocked by v[3] and v[4], both credited BA. The side out rotates the
    // visitors, bringing v[1] to serve.
    ASSERT_NE(Blocked(home, h[4], v[3], v[4]), nullptr);  // side out
    EXPECT_EQ(med->GetServer(), v[1]);
    EXPECT_EQ(visitorCourt.shown, Ids({v[1], v[2], v[3], v[4], v[5], v[0]}));
    EXPECT_EQ(lineScore.serving, visitor.GetValue());

    ASSERT_NE(Serve(visitor, v[1], h[2]), nullptr);
    // h[1]'s attack error gives the serving visitors their point.
    ASSERT_NE(AttackError(home, h[1]), nullptr);  // 1-1

    ASSERT_NE(TimeOut(home), nullptr);
    // The time-out is an event of its own before this rally. v[1]'s service error is a side out
    // that rotates home, so h[1] serves next.
    ASSERT_NE(Serve(visitor, v[1]), nullptr);
    ASSERT_NE(ServiceError(visitor, v[1]), nullptr);  // side out
    EXPECT_EQ(med->GetServer(), h[1]);
    EXPECT_EQ(homeCourt.shown, Ids({h[1], h[2], h[3], h[4], h[5], h[0]}));

    // h[7] takes h[3]'s place in the same position. Later h[7] shows INGAME 1 and STARTED 0, and
    // h[3] shows INGAME 0.
    ASSERT_NE(Sub(home, h[7], h[3]), nullptr);
    EXPECT_EQ(homeCourt.shown, Ids({h[1], h[2], h[7], h[4], h[5], h[0]}));
    ASSERT_NE(Serve(home, h[1], v[2]), nullptr);
    ASSERT_NE(Enter(visitor, CPlixSegment::kBallHandlingError, CPlixSegment::kSubBallHandling, {v[5]}),
              nullptr);  // 2-1
    EXPECT_EQ(Score(1, home), 2);
    EXPECT_EQ(Score(1, visitor), 1);
    EXPECT_EQ(med->GetServer(), h[1]);

    StartNextGame();
    // The end of game 1 is credited to home, the 2-1 winner.
    EXPECT_EQ(Kinds(GameAt(1)).back(), eEventEndOfPeriod);
    EXPECT_EQ(GameAt(1)->GetTailEvent()->GetHeadSegment()->GetTMID(), home.GetValue());
    EXPECT_EQ(MatchValue("NUMPERIODS"), 2);

    // ---- Game 2: the visitors serve first and win it.
    ASSERT_NE(Serve(visitor, v[0], h[1]), nullptr);
    // The receivers' kill wins the serve back without a point.
    ASSERT_NE(Kill(home, h[2]), nullptr);  // side out
    EXPECT_EQ(med->GetServer(), h[1]);
    ASSERT_NE(Ace(home, h[1], v[4]), nullptr);  // 1-0
    // Point and SideOut are entered without plays. SideOut gives the serve to the visitors, whose
    // rotation brings v[1] to serve.
    ASSERT_NE(Point(home), nullptr);            // 2-0
    ASSERT_NE(SideOut(home), nullptr);          // the visitors gain the serve
    EXPECT_EQ(med->GetServer(), v[1]);
    ASSERT_NE(Serve(visitor, v[1], h[3]), nullptr);
    ASSERT_NE(Attack(home, h[3], v[5]), nullptr);
    ASSERT_NE(Kill(visitor, v[2], v[3]), nullptr);  // 2-1
    // The card is an event of its own, and the point after it is a separate rally.
    ASSERT_NE(Card(visitor, v[2]), nullptr);
    ASSERT_NE(Point(visitor), nullptr);  // a rally of its own: 2-2
    ASSERT_NE(Serve(visitor, v[1]), nullptr);
    ASSERT_NE(Kill(visitor, v[3]), nullptr);  // 2-3
    EXPECT_EQ(Score(2, home), 2);
    EXPECT_EQ(Score(2, visitor), 3);

    StartNextGame();
    // The visitors won game 2 3-2, so its end is credited to them.
    EXPECT_EQ(GameAt(2)->GetTailEvent()->GetHeadSegment()->GetTMID(), visitor.GetValue());

    // ---- Game 3.
    ASSERT_NE(Serve(home, h[0]), nullptr);
    ASSERT_NE(Kill(home, h[5]), nullptr);  // 1-0

    StartNextGame();

    // ---- Game 4, switched to rally scoring.
    ASSERT_NE(RallyScoring(home, true), nullptr);
    ASSERT_NE(Serve(home, h[0], v[1]), nullptr);
    // Under rally scoring the receivers score on their kill (0-1) and win the serve.
    ASSERT_NE(Kill(visitor, v[2]), nullptr);  // 0-1, side out
    EXPECT_EQ(med->GetServer(), v[1]);
    ASSERT_NE(Serve(visitor, v[1], h[1]), nullptr);
    // v[3]'s error while the visitors serve gives home both the point and the serve.
    ASSERT_NE(AttackError(visitor, v[3]), nullptr);  // 1-1, side out
    EXPECT_EQ(med->GetServer(), h[1]);
    ASSERT_NE(Serve(home, h[1]), nullptr);
    // h[2] is credited BS and v[2] E. Home scores on its own serve, so h[1] stays the server.
    ASSERT_NE(Blocked(visitor, v[2], h[2]), nullptr);  // 2-1
    EXPECT_EQ(med->GetServer(), h[1]);
    EXPECT_EQ(Score(4, home), 2);
    EXPECT_EQ(Score(4, visitor), 1);

    // ---- Match finished: game 4 is ended first, then the home win.
    ASSERT_EQ(med->AddEvent(new CPlixEvent(eEventEndOfComp, TTmID())), 1);
    EXPECT_EQ(Kinds(GameAt(4)),
              (std::vector<int>{eEventHomeStarters, eEventVisitorStarters, eEventRallyScoring, eEventRally, eEventRally,
                                eEventRally, eEventEndOfPeriod, eEventEndOfComp}));
    EXPECT_EQ(GameAt(4)->GetTailEvent()->GetTeamid(), home.GetValue());
    EXPECT_EQ(MatchValue("STATUS"), 0);
    EXPECT_EQ(MatchValue("NUMPERIODS"), 4);
    EXPECT_EQ(panel.afterPlayTypes.back(), CPlixSegment::kEndOfMatch);

    // ---- The database.
    const int scores[4][2] = {{2, 1}, {2, 3}, {1, 0}, {2, 1}};
    for (int g = 1; g <= 4; ++g) {
        EXPECT_EQ(Score(g, home), scores[g - 1][0]) << "game " << g;
        EXPECT_EQ(Score(g, visitor), scores[g - 1][1]) << "game " << g;
        EXPECT_EQ(Cell(g, h[0], "STARTED"), 1) << "game " << g;
        EXPECT_EQ(Cell(g, v[5], "STARTED"), 1) << "game " << g;
    }
    EXPECT_EQ(Rows("PERIODS"), 8);
    // Game 1.
    EXPECT_EQ(Cell(1, h[4], "K"), 1);
    EXPECT_EQ(Cell(1, h[5], "ASSIST"), 1);
    EXPECT_EQ(Cell(1, h[4], "E"), 1);
    EXPECT_EQ(Cell(1, v[3], "BA"), 1);
    EXPECT_EQ(Cell(1, v[4], "BA"), 1);
    EXPECT_EQ(Cell(1, h[3], "DIG"), 2);
    EXPECT_EQ(Cell(1, v[2], "OA"), 2);
    EXPECT_EQ(Cell(1, v[3], "OASSIST"), 1);
    EXPECT_EQ(Cell(1, h[1], "E"), 1);
    EXPECT_EQ(Cell(1, v[1], "SE"), 1);
    EXPECT_EQ(Cell(1, v[5], "BHE"), 1);
    EXPECT_EQ(Cell(1, h[0], "SO"), 2);
    EXPECT_EQ(Cell(1, v[1], "REC"), 2);
    EXPECT_EQ(Cell(1, h[7], "INGAME"), 1);
    EXPECT_EQ(Cell(1, h[3], "INGAME"), 0);
    EXPECT_EQ(Cell(1, h[7], "STARTED"), 0);
    // Later games.
    EXPECT_EQ(Cell(2, h[1], "SA"), 1);
    EXPECT_EQ(Cell(2, v[4], "RE"), 1);
    EXPECT_EQ(Cell(2, v[2], "K"), 1);
    EXPECT_EQ(Cell(2, v[3], "K"), 1);
    EXPECT_EQ(Cell(2, h[3], "OA"), 1);
    EXPECT_EQ(Cell(3, h[5], "K"), 1);
    EXPECT_EQ(Cell(4, h[2], "BS"), 1);
    EXPECT_EQ(Cell(4, v[2], "E"), 1);
    // The kills are h[4] in game 1, h[2], v[2] and v[3] in game 2, h[5] in game 3 and v[2] in game
    // 4, for 6 in all. Blocks, aces and errors add none.
    EXPECT_EQ(Scalar("SELECT SUM(K) FROM SEASON WHERE COMPID = " + std::to_string(ids.compId)), 6);
    CPlixCompRec comp;
    EXPECT_EQ(comp.GetGamesWon(home), 3);
    EXPECT_EQ(comp.GetGamesWon(visitor), 1);

    // What was credited play by play is what a rebuild from the document gives.
    const std::string entered = Credited();
    ASSERT_EQ(med->RebuildComp(0), 1);
    EXPECT_EQ(Credited(), entered);
}
