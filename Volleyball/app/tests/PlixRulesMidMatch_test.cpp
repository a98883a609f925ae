// Configure > Rules... saved in the middle of a game scored by keys at the
// real main window: the game being played changes its scoring at the next
// rally when the saved rules change how it starts, and only then. The
// season's rules start every game in side-out scoring.

#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>

#include "Volleyball/app/PlixDlgRulesCfg.h"
#include "Volleyball/app/tests/ScorerAtWindow.h"

namespace rulesmidmatch {

class RulesMidMatch : public ScorerAtWindow {
protected:
    // Configure > Rules..., boxes of the open season's rules clicked, Save,
    // Close; the main window active again, as the window manager leaves it.
    void SaveRulesWithClicked(std::initializer_list<const char*> boxes) {
        bool shown = false;
        WhenShown<CPlixDlgRulesCfg>([&](CPlixDlgRulesCfg* dlg) {
            shown = true;
            for (const char* box : boxes) dlg->findChild<QAbstractButton*>(box)->click();
            dlg->findChild<QPushButton*>("save")->click();
            dlg->findChild<QPushButton*>("close")->click();
        });
        Menu(ID_CONFIG_RULES);
        ASSERT_TRUE(shown);
        Frame().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame(), TestBoundMs(30000)));
    }
    // The home team serves; the visitors receive and kill: they win the
    // rally. Then they serve; the home team receives and kills.
    void TwoRalliesEachWonByTheReceivers() {
        ChooseServingTeam(true);
        ServeReceived(v[1]);
        Kill(v[2]);
        ServeReceived(h[1]);
        Kill(h[2]);
    }
    void ExpectGameScore(int game, int homePoints, int visitorPoints) {
        EXPECT_EQ(Score(game, home), homePoints);
        EXPECT_EQ(Score(game, visitor), visitorPoints);
        EXPECT_EQ(LineCell(home, game), std::to_string(homePoints));
        EXPECT_EQ(LineCell(visitor, game), std::to_string(visitorPoints));
    }
    // Game 1's score in the season, the line score, and after Rebuild
    // Stats and the match opened again.
    void ExpectGameOneEverywhere(int homePoints, int visitorPoints) {
        for (const char* when : {"as entered", "rebuilt", "opened again"}) {
            SCOPED_TRACE(when);
            if (std::string(when) == "rebuilt") {
                ui.answers.push_back(IDYES);
                Menu(ID_EDIT_REBUILD_STATS);
                ui.answers.clear();
            } else if (std::string(when) == "opened again") {
                Menu(ID_FILE_CLOSE_MATCH);
                OpenMatchFromMenu();
            }
            ExpectGameScore(1, homePoints, visitorPoints);
        }
    }
};

// Rally scoring gives every rally's winner a point; side-out scoring only
// the side that served it.
TEST_F(RulesMidMatch, GameOneTurnedToRallyScoringByTheRulesScoresTheRalliesAfterTheSaveSo) {
    TypeLineups();
    ChooseServingTeam(true);
    ServeReceived(v[1]);
    Kill(v[2]);  // side out: no point
    ASSERT_EQ(Score(1, visitor), 0);
    SaveRulesWithClicked({"game1"});
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_NE(ui.messages.back().text.find("game 1, being played, changes its scoring there"), std::string::npos);
    ServeReceived(h[1]);
    Kill(h[2]);  // rally scoring now: a point to the receivers
    ExpectGameOneEverywhere(1, 0);
}

TEST_F(RulesMidMatch, RulesSavedWithoutAChangeToTheGameKeepTheScoringTheScorerChose) {
    TypeLineups();
    // The scorer turns game 1 to rally scoring (Game > Rally Score).
    Menu(ID_GAME_RALLY_SCORE);
    ChooseServingTeam(true);
    ServeReceived(v[1]);
    Kill(v[2]);
    ASSERT_EQ(Score(1, visitor), 1);
    // Rules saved that say nothing new of game 1's scoring.
    SaveRulesWithClicked({"showSets"});
    ServeReceived(h[1]);
    Kill(h[2]);
    ExpectGameOneEverywhere(1, 1);
}

// Five games to three while game 4 is played in rally scoring: the rally
// it has had keeps its point, and the game turns to side-out scoring (the
// new rules' for a game past three) from its next rally.
TEST_F(RulesMidMatch, FewerGamesSavedDuringGameFourKeepItsRalliesScoredAsTheyWere) {
    SaveRulesWithClicked({"fiveGames", "game1", "game2", "game3", "game4", "game5"});
    ui.messages.clear();
    TypeLineups();
    for (int game = 1; game <= 3; ++game) {
        ChooseServingTeam(true);
        Ace(Court(visitor)[2]);
        Menu(ID_GAME_START_NEXT_GAME);
        Menu(ID_GAME_PREVIOUS_STARTERS);
    }
    ChooseServingTeam(true);
    ServeReceived(v[1]);
    Kill(v[2]);  // rally scoring: a point to the receivers
    ASSERT_EQ(Score(4, visitor), 1);
    SaveRulesWithClicked({"threeGames"});
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_NE(ui.messages.back().text.find("game 4, being played"), std::string::npos);
    ServeReceived(h[1]);
    Kill(h[2]);  // side-out scoring now: the serve changes sides, no point
    ExpectGameScore(4, 0, 1);
}

// Best of five turned to best of three in game 2, and back: the line score
// shows the saved rules' games at once (the columns of games not yet
// played, then "GW"), not only after the next rally.
TEST_F(RulesMidMatch, TheLineScoreShowsTheGamesOfTheSavedRulesAtOnce) {
    TypeLineups();
    ChooseServingTeam(true);
    Ace(Court(visitor)[2]);
    Menu(ID_GAME_START_NEXT_GAME);
    Menu(ID_GAME_PREVIOUS_STARTERS);
    ChooseServingTeam(true);
    Ace(Court(visitor)[2]);
    const struct {
        const char* box;
        int games;
    } saves[] = {{"threeGames", 3}, {"fiveGames", 5}};
    for (const auto& save : saves) {
        SCOPED_TRACE(save.box);
        SaveRulesWithClicked({save.box});
        CKorvexLineScoreListCtrl& lineScore = view->GetLineScore();
        ASSERT_EQ(lineScore.GetColumnCount(), 1 + save.games + 1);  // the teams, the games, "GW"
        EXPECT_EQ(lineScore.GetColumnHeader(save.games + 1), "GW");
        EXPECT_EQ(LineCell(home, 2), "1");
        EXPECT_EQ(LineCell(home, save.games + 1), "1");  // game 1 won
    }
}

// Closing the dialog answered "Yes, save" while a point value is illegal:
// the value is refused and the dialog stays with the edits, which are saved
// once the value is mended.
TEST_F(RulesMidMatch, ClosingWithAnIllegalValueKeepsTheDialogAndItsEditsUntilTheyAreSaved) {
    TypeLineups();
    ChooseServingTeam(true);
    ServeReceived(v[1]);
    Kill(v[2]);  // side out: no point
    bool shown = false;
    WhenShown<CPlixDlgRulesCfg>([&](CPlixDlgRulesCfg* dlg) {
        shown = true;
        auto* deciding = dlg->findChild<QLineEdit*>("deciding");
        auto* close = dlg->findChild<QPushButton*>("close");
        dlg->findChild<QAbstractButton*>("game1")->click();
        deciding->selectAll();
        QTest::keyClicks(deciding, "0");
        ui.answers = {IDYES};
        close->click();
        ASSERT_FALSE(ui.messages.empty());
        EXPECT_EQ(ui.messages.back().text, "Illegal value for Points in Deciding Game");
        ASSERT_TRUE(dlg->isVisible()) << "the dialog closed on a save it refused";
        EXPECT_TRUE(dlg->findChild<QAbstractButton*>("game1")->isChecked());
        deciding->selectAll();
        QTest::keyClicks(deciding, "15");
        ui.answers = {IDYES};
        close->click();
        EXPECT_FALSE(dlg->isVisible());
    });
    Menu(ID_CONFIG_RULES);
    ASSERT_TRUE(shown);
    Frame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame(), TestBoundMs(30000)));
    EXPECT_NE(ui.messages.back().text.find("game 1, being played, changes its scoring there"), std::string::npos);
    ServeReceived(h[1]);
    Kill(h[2]);  // rally scoring now: a point to the receivers
    ExpectGameOneEverywhere(1, 0);
}

}  // namespace rulesmidmatch
