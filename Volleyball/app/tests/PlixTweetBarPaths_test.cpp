// The tweet bar at the real main window while a match is scored by keys:
// games won by either team, the match level in games, the match finished,
// its end taken back and the match finished again. The figures are checked
// against the games the test itself played and against what opening the
// match again shows.

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTableWidget>

#include "Korvex/gui/KorvexDlgBarTwitter.h"
#include "Korvex/gui/KorvexDlgTables.h"
#include "Volleyball/app/PlixDlgTweetTemplates.h"
#include "Volleyball/app/tests/ScorerAtWindow.h"

namespace tweetbarpaths {

class TweetBarPaths : public ScorerAtWindow {
protected:
    std::string Bar() { return Frame().GetTwitterBar()->GetTwitterText(); }
};

// Games won by either team, the match level after two, the match finished,
// its end taken back with Ctrl+X and the match finished again: the bar says
// where the match stands each time, as opening the match again would.
TEST_F(TweetBarPaths, TheBarFollowsTheMatchThroughItsEndTakenBack) {
    ShowWindow();
    TypeLineups();
    ChooseServingTeam(false);
    PointsTo(1, visitor, 25);
    NextGame(true);
    EXPECT_EQ(Bar(), "End of 1st game, RVR leads 1 - 0.");
    PointsTo(2, home, 25);
    NextGame(true);
    EXPECT_EQ(Bar(), "End of 2nd game, HCH and RVR tied at 1.");
    PointsTo(3, home, 25);
    NextGame(true);
    EXPECT_EQ(Bar(), "End of 3rd game, HCH leads 2 - 1.");
    PointsTo(4, home, 25);
    Menu(ID_GAME_MATCH_FINISHED);
    ASSERT_TRUE(GKorvexActiveCompClient::IsCompFinished());
    // Three games to one, as the line score has it.
    EXPECT_EQ(LineCell(home, 6), "3");
    EXPECT_EQ(LineCell(visitor, 6), "1");
    const std::string over = "HCH over RVR 3 - 1. Final Boxscore. #Volleyball";
    EXPECT_EQ(Bar(), over);

    // The end of the match taken back: the match is not over, and the bar
    // no longer says so; it says what the match opened again says.
    RemoveLastPlay(false);
    ASSERT_FALSE(GKorvexActiveCompClient::IsCompFinished());
    const std::string taken = Bar();
    EXPECT_EQ(taken, "End of 4th game, HCH leads 3 - 1.");
    Menu(ID_FILE_CLOSE_MATCH);
    OpenMatchFromMenu();
    EXPECT_EQ(Bar(), taken);

    Menu(ID_GAME_MATCH_FINISHED);
    EXPECT_EQ(Bar(), over);
}

// In the middle of a match, the end-of-game template retyped in its dialog
// and the visitors' abbreviation changed in Teams...: the next game's end
// says it with both.
TEST_F(TweetBarPaths, TemplatesAndAbbreviationsChangedMidMatchMakeTheNextText) {
    ShowWindow();
    TypeLineups();
    ChooseServingTeam(false);
    PointsTo(1, visitor, 25);
    NextGame(false);
    EXPECT_EQ(Bar(), "End of 1st game, RVR leads 1 - 0.");

    bool shown = false;
    WhenShown<CPlixDlgTweetTemplates>([&](CPlixDlgTweetTemplates* dlg) {
        shown = true;
        QListWidget* list = dlg->GetSituationList();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
        QPlainTextEdit* edit = dlg->GetTextEdit();
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, "<<AbbrVisitor>> <<ScoreVisitor>>, <<AbbrHome>> <<ScoreHome>> after <<CurGameText>>");
        dlg->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    Menu(ID_CONFIG_TWEET_TEMPLATES);
    ASSERT_TRUE(shown);
    RenameAbbreviation(ids.visitorTeam, "QRV");

    // Back at the window, the visitors win game 2 as well: not level, the
    // edited template.
    ShowWindow();
    PointsTo(2, visitor, 25);
    Menu(ID_GAME_START_NEXT_GAME);
    EXPECT_EQ(LineCell(visitor, 6), "2");
    EXPECT_EQ(Bar(), "QRV 2, HCH 0 after 2nd");
}

}  // namespace tweetbarpaths
