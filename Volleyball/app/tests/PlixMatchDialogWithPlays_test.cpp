// Configure > Matches and Games... on a match whose plays were keyed at the
// real main window: what the dialog may change of it, and what the season,
// its match file and the match's screens hold after.

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>
#include <functional>

#include "Volleyball/app/PlixDlgMatchFull.h"
#include "Volleyball/app/PlixGameScoreListCtrl.h"
#include "Volleyball/app/tests/BoxScoreAtWindow.h"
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
    // The closed match's entry mode chosen in its match settings and saved.
    void SwitchEntryTo(const char* mode) {
        InMatchDialog([&](Dlg& dlg) {
            Pick(dlg.m_entryMode, mode);
            QTest::mouseClick(dlg.m_save, Qt::LeftButton);
        });
    }
    // The match closed, switched to Box Score by Game in its settings (with
    // `games` games saved first, when given) and opened from the start
    // screen: its box score, or none.
    CPlixViewBox* ToBoxScoreByGame(const char* games = nullptr) {
        Menu(ID_FILE_CLOSE_MATCH);
        if (games) SaveGames(games);
        SwitchEntryTo("Box Score by Game");
        if (!OpenMatchFromStartScreen(ids.compId)) return nullptr;
        return dynamic_cast<CPlixViewBox*>(Frame().GetView());
    }
    // The match closed, switched to Play by Play in its settings and opened
    // again; both lineups typed, and two home aces.
    void ToPlayByPlayWithTwoAces() {
        Menu(ID_FILE_CLOSE_MATCH);
        SwitchEntryTo("Play by Play");
        OpenMatchFromMenu();
        TypeLineups();
        ChooseServingTeam(true);
        Ace(Court(visitor)[2]);
        Ace(Court(visitor)[3]);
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

// A match scored game by game, then switched to play by play, keeps the
// figures typed into its box score as its plays are keyed. Rebuild Stats
// would replace them with what the plays give: it names what would go
// first. No keeps the match as it was; Yes leaves the plays' figures alone.
TEST_F(MatchDialogWithPlays, RebuildStatsAsksBeforeFiguresTypedGameByGameGo) {
    CPlixViewBox* box = ToBoxScoreByGame("3");
    ASSERT_NE(box, nullptr);
    // Game 1: five kills of a home player typed. Game 2: the home score, 25.
    const TPlrID hitter = h[4];
    BoxScoreAtWindow::Enter(box->HomeStats(), box->HomeStats().FindPlayer(hitter), "K", "5");
    box->GameSelector().setFocus(Qt::OtherFocusReason);
    QTest::keyClick(&box->GameSelector(), Qt::Key_Down);
    ASSERT_EQ(GKorvexActiveCompClient::GetOpenPeriod(), 2);
    CPlixGameScoreListCtrl& line = box->LineScore();
    line.SetSelectedRow(CKorvexLineScoreListCtrl::kHomeRow, line.PeriodToColumn(2));
    line.setFocus(Qt::OtherFocusReason);
    QTest::keyClick(&line, '2');
    auto* editor = qobject_cast<QLineEdit*>(line.indexWidget(line.currentIndex()));
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "5");
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(Until([&] { return Score(2, home) == 25; }));
    ASSERT_EQ(Stat(1, hitter, "K"), 5);

    ToPlayByPlayWithTwoAces();
    EXPECT_EQ(Stat(1, hitter, "K"), 5) << "the typed kills went before the scorer was asked";

    const std::string kept = MatchFigures();
    ui.messages.clear();
    ui.answers = {IDNO};
    Menu(ID_EDIT_REBUILD_STATS);
    ASSERT_EQ(ui.messages.size(), 1u);
    const std::string& asked = ui.messages[0].text;
    const size_t named = asked.find("game 1, " + hitter.GetTeamAbbrev() + " #" + hitter.GetTrimmedJerseyNumber() + " " +
                                    hitter.GetLastName() + ": ");
    ASSERT_NE(named, std::string::npos) << asked;
    EXPECT_NE(asked.substr(named, asked.find('\n', named) - named).find("K 5 (the plays give 0)"), std::string::npos)
        << asked;
    EXPECT_NE(asked.find("game 2, score of " + home.GetName() + ": 25 (the plays give none)"), std::string::npos)
        << asked;
    EXPECT_EQ(MatchFigures(), kept);
    EXPECT_EQ(LineCell(home, 2), "25");

    Rebuild();
    // What two home aces give, from the rules: the server's two aces, no
    // kill, game 1 at 2-0 and no score in game 2.
    const TPlrID server = Court(home)[0];
    EXPECT_EQ(Stat(1, hitter, "K"), 0);
    EXPECT_EQ(Stat(1, server, "SA"), 2);
    EXPECT_EQ(Score(1, home), 2);
    EXPECT_EQ(Score(2, home), 0);
    // Nothing is left that the plays do not give.
    ui.messages.clear();
    Menu(ID_EDIT_REBUILD_STATS);
    EXPECT_TRUE(ui.messages.empty()) << ui.messages.front().text;
}

// The rebuild on opening a match whose last save the program did not
// finish (it stopped between the match file and the season) asks, as
// Rebuild Stats does, before figures typed game by game go: No opens the
// match with them as they were, and its plays go on; Yes rebuilds from
// the file as before.
TEST_F(MatchDialogWithPlays, TheRebuildAfterAnUnfinishedSaveAsksBeforeFiguresTypedGameByGameGo) {
    CPlixViewBox* box = ToBoxScoreByGame();
    ASSERT_NE(box, nullptr);
    const TPlrID hitter = h[4];
    BoxScoreAtWindow::Enter(box->HomeStats(), box->HomeStats().FindPlayer(hitter), "K", "5");
    ASSERT_EQ(Stat(1, hitter, "K"), 5);
    ToPlayByPlayWithTwoAces();
    const TPlrID server = Court(home)[0];
    ASSERT_EQ(Stat(1, server, "SA"), 2);

    int aces = 2;
    for (const int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer == IDNO ? "No" : "Yes");
        Menu(ID_FILE_CLOSE_MATCH);
        // The season's record of the file's last save, as a program that
        // stopped between the file and the season leaves it.
        CKorvexStatement(*GKorvexSeasonDBClient::GetDatabase(),
                         "UPDATE MATCHFILES SET CHANGENO = CHANGENO - 1 WHERE COMPID = ?1")
            .Bind(1, static_cast<int64_t>(ids.compId))
            .Run();
        ui.messages.clear();
        // OK to the word that the statistics are rebuilt, then the answer.
        ui.answers = {IDOK, answer};
        OpenMatchFromMenu();
        ui.answers.clear();
        ASSERT_EQ(ui.messages.size(), 2u);
        EXPECT_NE(ui.messages[0].text.find("They are rebuilt from the file."), std::string::npos)
            << ui.messages[0].text;
        const std::string& asked = ui.messages[1].text;
        EXPECT_NE(asked.find("game 1, " + hitter.GetTeamAbbrev() + " #" + hitter.GetTrimmedJerseyNumber() + " " +
                             hitter.GetLastName() + ": K 5 (the plays give 0)"),
                  std::string::npos)
            << asked;
        EXPECT_EQ(Stat(1, hitter, "K"), answer == IDNO ? 5 : 0);
        EXPECT_EQ(Stat(1, server, "SA"), aces);
        // The match takes its next play either way.
        Ace(Court(visitor)[4]);
        ++aces;
        EXPECT_TRUE(ui.exceptions.empty()) << ui.exceptions.front();
        EXPECT_EQ(Stat(1, server, "SA"), aces);
        EXPECT_EQ(Score(1, home), aces);
        EXPECT_EQ(Stat(1, hitter, "K"), answer == IDNO ? 5 : 0);
    }
}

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
