// Earlier plays and games corrected from the play-by-play list of the real
// main window, offscreen, while a later game is being scored: a play or a
// game chosen in the list with the mouse, then the Edit menu. The window is
// held against a tally kept from the rules alone (CReferenceScorer), and the
// season's figures against Rebuild Stats and the match opened again.

#include <QTest>

#include "Korvex/core/pbp/KorvexCompetition.h"
#include "Korvex/core/pbp/KorvexEvent.h"
#include "Korvex/core/pbp/KorvexPeriod.h"
#include "Volleyball/app/tests/ScorerAtWindow.h"
#include "Volleyball/model/testkit/ReferenceScorer.h"

namespace list_edits {

using ESide = CReferenceScorer::ESide;
constexpr ESide kHome = CReferenceScorer::kHome, kVisitor = CReferenceScorer::kVisitor;

class ListEdits : public ScorerAtWindow {
protected:
    CReferenceScorer::TCourt Starters(const std::vector<TPlrID>& roster) {
        CReferenceScorer::TCourt court;
        for (size_t i = 0; i < 6; ++i) court[i] = roster[i].GetValue();
        return court;
    }
    // The tally of a match begun from the starters typed, `serving` to serve.
    CReferenceScorer Begun(ESide serving) {
        CReferenceScorer model;
        model.StartGame();
        model.Starters(kHome, Starters(h));
        model.Starters(kVisitor, Starters(v));
        model.ChooseServe(serving);
        return model;
    }
    // The rallies of game 2 below: the visitors' ace, their service error,
    // the home ace.
    static void GameTwoRallies(CReferenceScorer& model) {
        for (ESide won : {kVisitor, kHome, kHome}) model.RallyWonBy(won);
    }
    // Game 1 won 25-0 on the home side's aces; game 2 begun from the
    // previous starters, the visitors serving: their ace, their service
    // error, a home ace. `model` keeps the same from the rules.
    void TwoGames(CReferenceScorer& model) {
        TypeLineups();
        ChooseServingTeam(true);
        model = Begun(kHome);
        for (int n = 0; n < 25; ++n) {
            Ace(Court(visitor)[2]);
            model.RallyWonBy(kHome);
        }
        Menu(ID_GAME_START_NEXT_GAME);
        Menu(ID_GAME_PREVIOUS_STARTERS);
        model.StartGame();
        model.PreviousStarters();
        ChooseServingTeam(false);
        model.ChooseServe(kVisitor);
        Ace(Court(home)[1]);
        ServiceError();
        Ace(Court(visitor)[1]);
        GameTwoRallies(model);
    }
    // The window shows what the rules give: the line score of every game,
    // and the serve at the panel.
    void ExpectWindowShows(const CReferenceScorer& model, const char* when) {
        SCOPED_TRACE(when);
        for (int g = 1; g <= 5; ++g)
            for (ESide side : {kHome, kVisitor}) {
                const TTmID team = side == kHome ? home : visitor;
                const std::string cell = LineCell(team, g);
                EXPECT_EQ(cell.empty() ? "0" : cell, std::to_string(g <= model.Games() ? model.ScoreOf(g, side) : 0))
                    << "line score of game " << g << (side == kHome ? ", home" : ", visitors");
            }
        EXPECT_EQ(State(), ePlixEntryServe);
        EXPECT_EQ(ServeMark(), model.Serving() == kHome ? home : visitor);
        EXPECT_EQ(ServeField().GetValue(), model.Server());
        ExpectListsShowGame(model.Games());
    }
    // Rebuild Stats finds the figures the edits left; so does the match
    // opened again.
    void ExpectRebuildAndReopenAgree(const CReferenceScorer& model) {
        ExpectRebuildKeepsTheFigures();
        Menu(ID_FILE_CLOSE_MATCH);
        OpenMatchFromMenu();
        ExpectWindowShows(model, "the match opened again");
    }
};

// A rally of game 1 chosen in the list while game 2 is under way: Edit >
// Delete Play is offered (the panel shows the play for editing) and takes
// the rally out of game 1 alone.
TEST_F(ListEdits, APlayOfAnEarlierGameChosenInTheListIsDeletedFromTheEditMenu) {
    CReferenceScorer model;
    TwoGames(model);
    ExpectWindowShows(model, "game 2 under way");
    EXPECT_FALSE(Offered(ID_EDIT_DELETE_PLAY)) << "nothing is shown for editing";

    ClickInList(Rally(1, 10)->GetHeadSegment());
    ASSERT_TRUE(Panel().GetEditMode());
    // While the play is shown, what would enter or rebuild around it waits.
    EXPECT_FALSE(Offered(ID_EDIT_REBUILD_STATS));
    EXPECT_FALSE(Offered(ID_GAME_SUBSTITUTIONS));
    ui.answers.push_back(IDOK);  // its whole rally goes with the ace
    Menu(ID_EDIT_DELETE_PLAY);
    EXPECT_TRUE(ui.answers.empty()) << "the rally's removal was not asked";
    ui.answers.clear();

    // The same session without the tenth ace of game 1.
    CReferenceScorer without = Begun(kHome);
    for (int n = 0; n < 24; ++n) without.RallyWonBy(kHome);
    without.StartGame();
    without.PreviousStarters();
    without.ChooseServe(kVisitor);
    GameTwoRallies(without);
    EXPECT_FALSE(Panel().GetEditMode());
    EXPECT_TRUE(Offered(ID_EDIT_REBUILD_STATS));
    ExpectWindowShows(without, "the ace deleted");
    EXPECT_EQ(Score(1, home), 24);
    EXPECT_EQ(Stat(1, h[0], "SA"), 24);

    // Entry goes on in game 2.
    Ace(Court(visitor)[1]);
    without.RallyWonBy(kHome);
    ExpectWindowShows(without, "the next ace");
    ExpectRebuildAndReopenAgree(without);
}

// A game chosen in the list and deleted (Edit > Delete Game): the window
// shows the game the plays left lead to, and the next play typed is entered.
TEST_F(ListEdits, AfterDeleteGameTheWindowShowsTheGameThatIsLeft) {
    CReferenceScorer model;
    TwoGames(model);

    // Game 1 goes: game 2 becomes game 1.
    ClickInList(Game(1));
    ui.answers.push_back(IDYES);
    Menu(ID_EDIT_DELETE_GAME);
    ui.answers.clear();
    CReferenceScorer left = Begun(kVisitor);
    GameTwoRallies(left);
    ExpectWindowShows(left, "game 1 deleted");
    Ace(Court(visitor)[1]);
    left.RallyWonBy(kHome);
    ExpectWindowShows(left, "an ace after the deletion");
    EXPECT_EQ(Score(1, home), 2);
    ExpectRebuildAndReopenAgree(left);
}

TEST_F(ListEdits, AfterTheGameBeingScoredIsDeletedTheWindowShowsTheGameBefore) {
    CReferenceScorer model;
    TwoGames(model);

    // Game 2 goes; the end of game 1 is kept (No to taking it back).
    ClickInList(Game(2));
    ui.answers = {IDYES, IDNO};
    Menu(ID_EDIT_DELETE_GAME);
    EXPECT_TRUE(ui.answers.empty());
    ui.answers.clear();
    CReferenceScorer left = Begun(kHome);
    for (int n = 0; n < 25; ++n) left.RallyWonBy(kHome);
    ExpectWindowShows(left, "game 2 deleted");
    EXPECT_TRUE(Offered(ID_GAME_START_NEXT_GAME));
    ExpectRebuildAndReopenAgree(left);
}

}  // namespace list_edits
