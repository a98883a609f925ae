// What the scorer takes back at the real main window, offscreen, across the
// match's turns: the end of a finished match taken back with Ctrl+X or with
// the game that held it deleted from the list. The figures are held
// against those the match had before it was finished, against Rebuild
// Stats, and against the match opened again.

#include <QTest>

#include "Korvex/core/pbp/KorvexPeriod.h"
#include "Volleyball/app/tests/ScorerAtWindow.h"

namespace take_back_across_turns {

class TakeBackAcrossTurns : public ScorerAtWindow {
protected:
    // Game 1: two home aces, a visitors' kill and their ace; game 2 from
    // the previous starters, the visitors serving: their ace.
    void TwoGamesPlayed() {
        TypeLineups();
        ChooseServingTeam(true);
        Ace(Court(visitor)[1]);
        Ace(Court(visitor)[2]);
        ServeReceived(Court(visitor)[1]);
        Kill(Court(visitor)[3]);
        Ace(Court(home)[1]);
        NextGame(false);
        Ace(Court(home)[1]);
    }
    // The sets a team's entry carries in the match.
    int64_t Sets(TTmID team) {
        return Scalar("SELECT COALESCE(SUM(PLAYED), 0) FROM SEASON WHERE COMPID = " + std::to_string(ids.compId) +
                      " AND PLRID = " + std::to_string(team.GetTeamPlayer().GetValue()));
    }
    // The figures stored are those Rebuild Stats makes from the plays, and
    // the match opened again keeps them.
    void ExpectRebuildAndReopenAgree() {
        const std::string stored = ExpectRebuildKeepsTheFigures();
        Menu(ID_FILE_CLOSE_MATCH);
        OpenMatchFromMenu();
        EXPECT_EQ(MatchFigures(), stored) << "the match opened again";
    }
};

// Match Finished counts each team's sets into its entry; the end of the
// match taken back (Ctrl+X on it, then on the end of game 2) left the
// count there, so a match in progress carried the sets of a finished one
// until Rebuild Stats. Finished again, it counts them once.
TEST_F(TakeBackAcrossTurns, TheEndOfTheMatchTakenBackWithCtrlXTakesBackTheSetsCounted) {
    TwoGamesPlayed();
    const int64_t homeSets = Sets(home), visitorSets = Sets(visitor);
    Menu(ID_GAME_MATCH_FINISHED);
    ASSERT_TRUE(GKorvexActiveCompClient::IsCompFinished());
    ASSERT_EQ(Sets(home), 2);

    RemoveLastPlay(true);
    ASSERT_FALSE(GKorvexActiveCompClient::IsCompFinished());
    EXPECT_EQ(Sets(home), homeSets) << "the end of the match taken back";
    EXPECT_EQ(Sets(visitor), visitorSets) << "the end of the match taken back";
    RemoveLastPlay(true);
    EXPECT_EQ(Sets(home), homeSets) << "the end of game 2 taken back";
    EXPECT_EQ(Sets(visitor), visitorSets) << "the end of game 2 taken back";
    ExpectRebuildAndReopenAgree();

    // Game 2 goes on, and the match is finished again.
    Ace(Court(home)[1]);
    Menu(ID_GAME_MATCH_FINISHED);
    ASSERT_TRUE(GKorvexActiveCompClient::IsCompFinished());
    EXPECT_EQ(Sets(home), 2);
    EXPECT_EQ(Sets(visitor), 2);
    ExpectRebuildAndReopenAgree();
}

// The last game of a finished match deleted from the list takes the end
// of the match with it: the match is in progress again, with one game, and
// its teams' entries carry no count of a finished match.
TEST_F(TakeBackAcrossTurns, TheGameHoldingTheEndOfTheMatchDeletedTakesBackTheSetsCounted) {
    TwoGamesPlayed();
    const int64_t homeSets = Sets(home), visitorSets = Sets(visitor);
    Menu(ID_GAME_MATCH_FINISHED);
    ASSERT_TRUE(GKorvexActiveCompClient::IsCompFinished());

    ClickInList(Game(2));
    ui.answers = {IDYES, IDNO};  // the game goes; the end of game 1 stays
    Menu(ID_EDIT_DELETE_GAME);
    EXPECT_TRUE(ui.answers.empty());
    ui.answers.clear();
    ASSERT_EQ(Game(2), nullptr);
    EXPECT_FALSE(GKorvexActiveCompClient::IsCompFinished());
    EXPECT_EQ(Sets(home), homeSets);
    EXPECT_EQ(Sets(visitor), visitorSets);
    ExpectRebuildAndReopenAgree();
}

}  // namespace take_back_across_turns
