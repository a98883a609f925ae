// Substitutions and starters taken back at the real main window, offscreen:
// with Ctrl+X while they are the last play, or with Edit > Delete Play on
// the row chosen in the play-by-play list. A player who never came in did
// not play the game and is not on court, and the player who stayed on
// court is: the season's PLAYED, STARTED and INGAME say so at once, as
// Edit > Rebuild Stats works them out from the plays left.

#include <QTest>

#include "Korvex/core/pbp/KorvexCompetition.h"
#include "Korvex/core/pbp/KorvexEvent.h"
#include "Korvex/core/pbp/KorvexPeriod.h"
#include "Volleyball/app/tests/LineupAtWindow.h"
#include "Volleyball/model/PlixSegment.h"

namespace sub_taken_back {

// A player's marks in a game: played, started, on court.
struct SMarks {
    int64_t played, started, inGame;
    bool operator==(const SMarks&) const = default;
};
constexpr SMarks kStarterOnCourt{1, 1, 1}, kBench{0, 0, 0};

class SubTakenBack : public LineupAtWindow {
protected:
    // A player's marks in game 1.
    SMarks Marks(TPlrID p) { return {Stat(1, p, "PLAYED"), Stat(1, p, "STARTED"), Stat(1, p, "INGAME")}; }
    void ExpectMarks(TPlrID p, SMarks wanted, const char* when) {
        const SMarks got = Marks(p);
        EXPECT_EQ(got, wanted) << when << ": #" << p.GetTrimmedJerseyNumber() << " has played " << got.played
                               << ", started " << got.started << ", on court " << got.inGame;
    }
    // Lineups typed, the home side serving three aces.
    void BeginGame() {
        TypeLineups();
        ChooseServingTeam(true);
        for (int n = 0; n < 3; ++n) Ace(Court(visitor)[2]);
        ASSERT_EQ(Score(1, home), 3);
    }
};

// Ctrl+X right after a substitution of either side: the substitute goes
// back to the bench with no game played, the player who went out is on
// court again.
TEST_F(SubTakenBack, CtrlXAfterASubstitutionLeavesTheSubstituteUnplayedAndThePlayerOnCourt) {
    BeginGame();
    for (const auto& [in, out] : {std::pair{h[6], h[2]}, std::pair{v[7], v[4]}}) {
        SCOPED_TRACE(in.GetTeam() == home ? "home" : "visitors");
        Substitute(in, out);
        ExpectMarks(in, {1, 0, 1}, "substitute in");
        ExpectMarks(out, {1, 1, 0}, "starter out");
        RemoveLastPlay(false);
        ExpectMarks(in, kBench, "substitution taken back");
        ExpectMarks(out, kStarterOnCourt, "substitution taken back");
        ExpectRebuildKeepsTheFigures("substitution taken back");
    }
    // Entry goes on as before.
    Ace(Court(visitor)[2]);
    EXPECT_EQ(Score(1, home), 4);
    ExpectRebuildKeepsTheFigures("the next ace");
}

// A substitution chosen in the list after more rallies and deleted there:
// the rallies after it keep their figures, the substitute's marks go.
TEST_F(SubTakenBack, ASubstitutionDeletedFromTheListTakesItsMarksWithIt) {
    BeginGame();
    Substitute(v[6], v[3]);
    Substitute(h[7], h[4]);
    for (int n = 0; n < 2; ++n) Ace(Court(visitor)[2]);
    ASSERT_EQ(Score(1, home), 5);

    ClickInList(SubstitutionOf(v[6]));
    ASSERT_TRUE(Panel().GetEditMode());
    Menu(ID_EDIT_DELETE_PLAY);
    EXPECT_FALSE(Panel().GetEditMode());
    ASSERT_EQ(SubstitutionOf(v[6]), nullptr);
    ExpectMarks(v[6], kBench, "visitors' substitution deleted");
    ExpectMarks(v[3], kStarterOnCourt, "visitors' substitution deleted");
    // The other side's substitution stands.
    ExpectMarks(h[7], {1, 0, 1}, "home substitution kept");
    ExpectMarks(h[4], {1, 1, 0}, "home substitution kept");
    EXPECT_EQ(Score(1, home), 5);
    EXPECT_EQ(Stat(1, h[0], "SA"), 5);
    ExpectRebuildKeepsTheFigures("visitors' substitution deleted");
}

// A player subbed out and back in: taking back the return leaves him off
// court, and a game played.
TEST_F(SubTakenBack, TakingBackAReturnLeavesThePlayerOffCourtWithHisGamePlayed) {
    BeginGame();
    Substitute(h[6], h[2]);
    Ace(Court(visitor)[2]);
    Substitute(h[2], h[6]);
    RemoveLastPlay(false);
    ExpectMarks(h[2], {1, 1, 0}, "return taken back");
    ExpectMarks(h[6], {1, 0, 1}, "return taken back");
    ExpectRebuildKeepsTheFigures("return taken back");
}

// The team entry marked played by a team reception error (A, T) that is
// taken back with its rally has not played the game.
TEST_F(SubTakenBack, ATeamReceptionErrorTakenBackLeavesTheTeamEntryUnplayed) {
    BeginGame();
    const TPlrID team = visitor.GetTeamPlayer();
    ASSERT_EQ(Stat(1, team, "PLAYED"), 0);
    Key(Qt::Key_A);
    Key(Qt::Key_T);
    Key(Qt::Key_Return);
    ASSERT_EQ(Stat(1, team, "RE"), 1);
    EXPECT_EQ(Stat(1, team, "PLAYED"), 1);
    RemoveLastPlay(true);
    EXPECT_EQ(Stat(1, team, "RE"), 0);
    EXPECT_EQ(Stat(1, team, "PLAYED"), 0);
    ExpectRebuildKeepsTheFigures("team reception error taken back");
}

// Ctrl+L on a substitution, another player typed in place of the one who
// came in, Enter: the player first named never came in.
TEST_F(SubTakenBack, ASubstitutionChangedToAnotherPlayerMovesTheMarks) {
    BeginGame();
    Substitute(h[6], h[2]);
    Key(Qt::Key_L, Qt::ControlModifier);
    ASSERT_NO_FATAL_FAILURE(RetypePlayerComingIn(h[6], h[8]));
    EXPECT_FALSE(Panel().GetEditMode());
    ExpectMarks(h[6], kBench, "substitution changed");
    ExpectMarks(h[8], {1, 0, 1}, "substitution changed");
    ExpectMarks(h[2], {1, 1, 0}, "substitution changed");
    ExpectRebuildKeepsTheFigures("substitution changed");
}

// Ctrl+X after the last starter typed takes the start back: the player is
// not on court and has not played; the one typed instead has.
TEST_F(SubTakenBack, AStarterTakenBackIsNeitherOnCourtNorPlayed) {
    TypeLineups();
    ASSERT_EQ(view->GetMediator().GetCurrentPlay()->GetSubPlayType(), int(CPlixSegment::kSubStarter));
    ExpectMarks(v[5], kStarterOnCourt, "starter typed");
    RemoveLastPlay(false);
    EXPECT_EQ(view->GetCourtList(false).FindPlayer(v[5]), -1) << "the starter taken back is shown on court";
    ExpectMarks(v[5], kBench, "starter taken back");
    ExpectRebuildKeepsTheFigures("starter taken back");

    TypeTab(v[8]);
    EXPECT_GE(view->GetCourtList(false).FindPlayer(v[8]), 0) << "the starter typed instead is not on court";
    ChooseServingTeam(true);
    Ace(Court(visitor)[2]);
    ExpectMarks(v[5], kBench, "another starter and an ace");
    ExpectMarks(v[8], kStarterOnCourt, "another starter and an ace");
    ExpectRebuildKeepsTheFigures("another starter and an ace");
}

}  // namespace sub_taken_back
