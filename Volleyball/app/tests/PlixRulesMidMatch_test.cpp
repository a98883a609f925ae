// Configure > Rules... saved in the middle of a game scored by keys at the
// real main window: the game being played changes its scoring at the next
// rally when the saved rules change how it starts, and only then. The
// season's rules start every game in side-out scoring.

#include <QCheckBox>
#include <QPushButton>

#include "Volleyball/app/PlixDlgRulesCfg.h"
#include "Volleyball/app/tests/ScorerAtWindow.h"

namespace rulesmidmatch {

class RulesMidMatch : public ScorerAtWindow {
protected:
    // Configure > Rules..., one box of the open season's rules clicked,
    // Save, Close; the main window active again, as the window manager
    // leaves it.
    void SaveRulesWithClicked(const char* box) {
        bool shown = false;
        WhenShown<CPlixDlgRulesCfg>([&](CPlixDlgRulesCfg* dlg) {
            shown = true;
            dlg->findChild<QCheckBox*>(box)->click();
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
            EXPECT_EQ(Score(1, home), homePoints);
            EXPECT_EQ(Score(1, visitor), visitorPoints);
            EXPECT_EQ(LineCell(home, 1), std::to_string(homePoints));
            EXPECT_EQ(LineCell(visitor, 1), std::to_string(visitorPoints));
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
    SaveRulesWithClicked("game1");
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
    SaveRulesWithClicked("showSets");
    ServeReceived(h[1]);
    Kill(h[2]);
    ExpectGameOneEverywhere(1, 1);
}

}  // namespace rulesmidmatch
