// Configure > Matches and Games... on a match whose plays were keyed at the
// real main window: what the dialog may change of it, and what the season,
// its match file and the match's screens hold after.

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>
#include <functional>

#include "Volleyball/app/PlixDlgMatchFull.h"
#include "Volleyball/app/tests/ScorerAtWindow.h"

namespace match_dialog_with_plays {

namespace fs = std::filesystem;

using Dlg = CPlixDlgMatchFull;

class MatchDialogWithPlays : public ScorerAtWindow {
protected:
    // Lineups typed, then in each of `games` games the home side serves two
    // aces; Start Next Game and Previous Starters between games.
    void PlayGames(int games) {
        TypeLineups();
        for (int game = 1; game <= games; ++game) {
            if (game > 1) {
                Menu(ID_GAME_START_NEXT_GAME);
                Menu(ID_GAME_PREVIOUS_STARTERS);
            }
            ChooseServingTeam(true);
            Ace(Court(visitor)[2]);
            Ace(Court(visitor)[3]);
            ASSERT_EQ(Score(game, home), 2);
        }
    }
    // Configure > Matches and Games..., the match chosen in its list, `steps`
    // worked as the user, Close.
    void InMatchDialog(const std::function<void(Dlg&)>& steps) {
        bool shown = false;
        WhenShown<Dlg>([&](Dlg* dlg) {
            shown = true;
            dlg->m_matchSelect->setCurrentIndex(dlg->m_matchSelect->findData(static_cast<qulonglong>(ids.compId)));
            steps(*dlg);
            QTest::mouseClick(dlg->m_close, Qt::LeftButton);
        });
        Menu(ID_CONFIG_MATCHES);
        ASSERT_TRUE(shown);
    }
    // The number of games typed over the field's, Save Match.
    void SaveGames(const char* games) {
        InMatchDialog([&](Dlg& dlg) {
            dlg.m_numPeriods->setFocus();
            dlg.m_numPeriods->selectAll();
            QTest::keyClicks(dlg.m_numPeriods, games);
            ASSERT_TRUE(dlg.m_save->isEnabled());
            QTest::mouseClick(dlg.m_save, Qt::LeftButton);
        });
    }
    static void Pick(QComboBox* combo, const char* text) {
        const int index = combo->findText(text);
        ASSERT_GE(index, 0) << text;
        combo->setCurrentIndex(index);
    }
    void Rebuild() {
        ui.answers.push_back(IDYES);
        Menu(ID_EDIT_REBUILD_STATS);
        ui.answers.clear();
    }
    int64_t Games() {
        return Scalar("SELECT NUMPERIODS FROM COMPETITIONS WHERE COMPID = " + std::to_string(ids.compId));
    }
    // The players' statistics and the game scores of MatchFigures, without
    // the team attack totals (a save of the match adds empty rows there).
    static std::string Played(const std::string& figures) { return figures.substr(0, figures.find("PERIODTOTALS")); }
    int64_t MatchFileRows() {
        return Scalar("SELECT COUNT(*) FROM MATCHFILES WHERE COMPID = " + std::to_string(ids.compId));
    }
};

// Delete Match takes the season's record of the match file's saves along
// with the match, its statistics and its file.
TEST_F(MatchDialogWithPlays, DeleteMatchLeavesNoRecordOfItsMatchFile) {
    PlayGames(1);
    const std::string file = view->GetDocument()->GetPathName();
    ASSERT_TRUE(fs::exists(file));
    ASSERT_EQ(MatchFileRows(), 1);
    Menu(ID_FILE_CLOSE_MATCH);
    InMatchDialog([&](Dlg& dlg) {
        ui.answers = {IDYES};
        ASSERT_TRUE(dlg.m_delete->isEnabled());
        QTest::mouseClick(dlg.m_delete, Qt::LeftButton);
    });
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM COMPETITIONS WHERE COMPID = " + std::to_string(ids.compId)), 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM SEASON WHERE COMPID = " + std::to_string(ids.compId)), 0);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(MatchFileRows(), 0);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text.rfind("Delete the match ", 0), 0u) << ui.messages[0].text;
}

// A number of games below the games the play-by-play holds is refused,
// closed or open, before any question: the statistics of game 3 would go
// while its plays stayed in the file, shown in the play-by-play and counted
// again by the next Rebuild Stats. A number that keeps every game played
// saves without a question.
TEST_F(MatchDialogWithPlays, FewerGamesThanThePlayByPlayHoldsAreRefusedOpenOrClosed) {
    PlayGames(3);
    ASSERT_EQ(Games(), 3);
    const std::string figures = MatchFigures();
    const std::string refused =
        "The play-by-play of this match holds games after game 2. Delete them in the play-by-play (Edit > Delete "
        "Game) before lowering the number of games.";
    for (const bool open : {true, false}) {
        SCOPED_TRACE(open ? "the match open" : "the match closed");
        if (!open) Menu(ID_FILE_CLOSE_MATCH);
        ui.messages.clear();
        ui.answers = {IDYES};
        SaveGames("2");
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, refused);
        EXPECT_EQ(Games(), 3);
        EXPECT_EQ(MatchFigures(), figures);
    }
    ui.answers.clear();
    OpenMatchFromMenu();
    EXPECT_EQ(LineCell(home, 3), "2");
    EXPECT_EQ(LineCell(visitor, 3), "0");
    Rebuild();
    EXPECT_EQ(MatchFigures(), figures);

    // Five games, then three again: every game played is kept, and the
    // empty rows of games 4 and 5 go without a question.
    Menu(ID_FILE_CLOSE_MATCH);
    ui.messages.clear();
    SaveGames("5");
    SaveGames("3");
    EXPECT_TRUE(ui.messages.empty()) << ui.messages.front().text;
    EXPECT_EQ(Games(), 3);
    EXPECT_EQ(Played(MatchFigures()), Played(figures));
}

// Home and visitor swapped after the plays were keyed: each team keeps its
// points and statistics, on the line score of the match opened again and
// after Rebuild Stats works them out from the plays.
TEST_F(MatchDialogWithPlays, SidesSwappedAfterThePlaysKeepEachTeamsFigures) {
    PlayGames(2);
    const std::string figures = Played(MatchFigures());
    Menu(ID_FILE_CLOSE_MATCH);
    InMatchDialog([&](Dlg& dlg) {
        Pick(dlg.m_visitor, "Harbor City");
        Pick(dlg.m_home, "Ridgeview");
        QTest::mouseClick(dlg.m_save, Qt::LeftButton);
    });
    EXPECT_TRUE(ui.messages.empty()) << ui.messages.front().text;
    ASSERT_EQ(Scalar("SELECT H_TMID FROM COMPETITIONS WHERE COMPID = " + std::to_string(ids.compId)), ids.visitorTeam);
    OpenMatchFromMenu();
    // Harbor City served the four aces; it is the visitor now.
    CKorvexLineScoreListCtrl& line = view->GetLineScore();
    EXPECT_EQ(line.GetItemText(CKorvexLineScoreListCtrl::kVisitorRow, 0), TTmID(ids.homeTeam).GetAbbr());
    for (int game : {1, 2}) {
        EXPECT_EQ(line.GetItemText(CKorvexLineScoreListCtrl::kVisitorRow, game), "2") << game;
        EXPECT_EQ(line.GetItemText(CKorvexLineScoreListCtrl::kHomeRow, game), "0") << game;
    }
    Rebuild();
    EXPECT_EQ(Played(MatchFigures()), figures);
}

}  // namespace match_dialog_with_plays
