#include "AppFixture.h"
// AppFixture first: it brings the model headers before Qt's.

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <string>
#include <utility>

#include "Korvex/core/records/KorvexStatCells.h"
#include "Korvex/gui/KorvexTabListGroup.h"
#include "Volleyball/app/PlixDlgMatchFull.h"
#include "Volleyball/app/PlixGameScoreListCtrl.h"
#include "Volleyball/app/PlixViewBox.h"
#include "Volleyball/app/tests/BoxScoreAtWindow.h"
#include "Volleyball/app/tests/FigurePlaces.h"
#include "Volleyball/reports/testkit/PlixReportIds.h"
#include "Volleyball/stats/PlixCompRec.h"

// The box-score screen where the scorer's paths cross: a figure typed and
// the game or the team shown changed before the cell is left, "+" and "-"
// after another team's or grid's tab was chosen, Match Finished that leaves
// the match fewer games, pass ratings typed game by game when the match
// turns to match totals, and a game left 0-0 before games played.
namespace box_grid_crossings {

class BoxGridCrossings : public BoxScoreAtWindow {
protected:
    int64_t Stat(TPlrID p, int game, const char* column) {
        int64_t v = 0;
        KorvexGetStat(match, game, p, column, v);
        return v;
    }
    TPlrID VisitorPlayer(int index) {
        return TPlrID(SampleSeasonRoster(ids.visitorTeam).at(static_cast<size_t>(index)));
    }
    // A new match of five games by box score, game by game, with the rows
    // the match dialog gives them, open on the screen.
    CPlixViewBox& OpenFiveGames() {
        CMainFrame& frame = Start();
        match = AddMatch(1, 1);
        CKorvexStatement(*GKorvexSeasonDBClient::GetDatabase(),
                         "UPDATE COMPETITIONS SET NUMPERIODS = 5 WHERE COMPID = " + std::to_string(match))
            .Run();
        CPlixCompRec rec;
        rec.SetAutoNumber(match);
        EXPECT_TRUE(rec.GetRecord());
        EXPECT_EQ(1, rec.AddPeriodRecs());
        EXPECT_EQ(1, rec.AddPeriodTotalRecs());
        EXPECT_EQ(frame.OpenCompetitionById(match), 1);
        frame.show();
        QApplication::setActiveWindow(&frame);
        return View();
    }
    // A game's score typed into the line score, home then visitors.
    static void TypeScore(CPlixGameScoreListCtrl& line, int game, const std::string& homeScore,
                          const std::string& visitorScore) {
        for (const auto& [row, score] : {std::pair{CKorvexLineScoreListCtrl::kHomeRow, homeScore},
                                         std::pair{CKorvexLineScoreListCtrl::kVisitorRow, visitorScore}}) {
            line.SetSelectedRow(row, line.PeriodToColumn(game));
            line.setFocus(Qt::OtherFocusReason);
            QTest::keyClick(&line, score[0]);
            auto* editor = qobject_cast<QLineEdit*>(line.indexWidget(line.currentIndex()));
            ASSERT_NE(nullptr, editor);
            QTest::keyClicks(editor, QString::fromStdString(score.substr(1)));
            QTest::keyClick(editor, Qt::Key_Return);
            QCoreApplication::processEvents();
        }
    }
    // A tab clicked with the mouse, as the scorer picks a team or a grid.
    static void ClickTab(CKorvexTabListGroup& tabs, int index) {
        QTabBar* bar = tabs.GetTabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
        QCoreApplication::processEvents();
    }
};

// "+" and "-" step the cell of the grid on screen: once the other team's tab
// (or F10, F11) or the other grid's tab is chosen, the grid now hidden is
// never stepped (the home player's kills went up while the visitors' grid
// was shown). A figure still being typed when the tab is chosen stays the
// home player's, in the game it was typed for.
TEST_F(BoxGridCrossings, PlusAndMinusStepTheGridShownAfterATabIsChosen) {
    CPlixViewBox& view = Open(1);
    QApplication::setActiveWindow(&Frame());
    ASSERT_FALSE(view.TeamTabs().ShowsAllLists());
    const TPlrID home = HomePlayer(2), visitor = VisitorPlayer(3);
    CPlixViewBoxListCtrl& visitorStats = view.VisitorStats();
    visitorStats.SetSelectedRow(visitorStats.FindPlayer(visitor), visitorStats.GetColFromStat("K"));
    CPlixViewBoxListCtrl& homeStats = view.HomeStats();
    ASSERT_NE(nullptr, TypeInto(homeStats, homeStats.FindPlayer(home), "K", "7"));

    const auto name = [](TPlrID p) { return p.GetFirstName() + " " + p.GetLastName(); };
    EXPECT_EQ(name(home), view.PlayerDisplay().text().toStdString());

    ClickTab(view.TeamTabs(), 1);  // the visitors
    ASSERT_TRUE(visitorStats.isVisible());
    EXPECT_EQ(7, Stat(home, 1, "K"));
    // The label above the grids names the player "+" steps.
    EXPECT_EQ(name(visitor), view.PlayerDisplay().text().toStdString());
    view.PlusButton().click();
    view.PlusButton().click();
    view.MinusButton().click();
    EXPECT_EQ(1, Stat(visitor, 1, "K"));
    EXPECT_EQ(7, Stat(home, 1, "K"));
    EXPECT_EQ("1", visitorStats.GetItemText(visitorStats.FindPlayer(visitor), visitorStats.GetColFromStat("K")));

    // View > Home Team Only (F10): the home grid again, its cell as left.
    Menu(ID_VIEW_HOME_ONLY);
    EXPECT_EQ(name(home), view.PlayerDisplay().text().toStdString());
    view.PlusButton().click();
    EXPECT_EQ(8, Stat(home, 1, "K"));
    EXPECT_EQ(1, Stat(visitor, 1, "K"));
    Menu(ID_VIEW_VISITOR_ONLY);
    view.MinusButton().click();
    EXPECT_EQ(0, Stat(visitor, 1, "K"));
    EXPECT_EQ(8, Stat(home, 1, "K"));

    // The visitors' pass ratings: nothing chosen there, "+" steps nothing.
    ClickTab(*dynamic_cast<CKorvexTabListGroup*>(view.TeamTabs().GetList(1)), 1);
    ASSERT_TRUE(view.VisitorPass().isVisible());
    view.PlusButton().click();
    EXPECT_EQ(0, Stat(visitor, 1, "K"));
    EXPECT_EQ(8, Stat(home, 1, "K"));

    // Both teams shown (F12), the home tab chosen last: the visitors' "Stats"
    // tab clicked over their pass grid hands "+" to the visitors' statistics,
    // on the cell left there (hidden with the focus, the grid moved its
    // cell to the next column, and "+" stepped the errors).
    Menu(ID_VIEW_HOME_ONLY);
    Menu(ID_VIEW_BOTH_TEAMS);
    ASSERT_TRUE(view.VisitorPass().isVisible());
    view.VisitorPass().SetSelectedRow(view.VisitorPass().FindPlayer(visitor), view.VisitorPass().GetColFromStat("P1"));
    view.VisitorPass().setFocus(Qt::MouseFocusReason);
    ClickTab(*dynamic_cast<CKorvexTabListGroup*>(view.TeamTabs().GetList(1)), 0);
    ASSERT_TRUE(visitorStats.isVisible());
    EXPECT_EQ(visitorStats.GetColFromStat("K"), visitorStats.GetSelectedColumn());
    view.PlusButton().click();
    EXPECT_EQ(1, Stat(visitor, 1, "K"));
    EXPECT_EQ(0, Stat(visitor, 1, "E"));
    EXPECT_EQ(0, Stat(visitor, 1, "P1"));
    EXPECT_EQ(8, Stat(home, 1, "K"));
}

// A figure being typed when the scorer picks another game (a click on the
// game selector, then the arrow key) stays in the game it was typed for; the grid then shows the
// game chosen, and the figure typed there is that game's.
TEST_F(BoxGridCrossings, AFigureTypedBeforeAnotherGameIsChosenStaysInItsGame) {
    CPlixViewBox& view = Open(1);
    QApplication::setActiveWindow(&Frame());
    const TPlrID p = HomePlayer(2);
    CPlixViewBoxListCtrl& stats = view.HomeStats();
    const int row = stats.FindPlayer(p);
    ASSERT_NE(nullptr, TypeInto(stats, row, "K", "7"));
    view.GameSelector().setFocus(Qt::MouseFocusReason);
    QTest::keyClick(&view.GameSelector(), Qt::Key_Down);
    QCoreApplication::processEvents();
    EXPECT_EQ(2, GKorvexActiveCompClient::GetOpenPeriod());
    EXPECT_EQ(7, Stat(p, 1, "K"));
    EXPECT_EQ(0, Stat(p, 2, "K"));
    EXPECT_EQ("0", stats.GetItemText(row, stats.GetColFromStat("K")));
    Enter(stats, row, "K", "3");
    EXPECT_EQ(3, Stat(p, 2, "K"));
    EXPECT_EQ(7, Stat(p, 1, "K"));
}

// A match made for five games and won 3-0 by box score, game by game: Match
// Finished leaves it three games, as the scores give them, and the screen
// shows those three at once: the game selector, the grids' game rows and
// the line score, whose games won agree with Season Results. Reopened, no
// figure or score can go into a fourth game (the screen kept the five
// games: a figure typed in game 4 of the three-game match counted in its
// totals and nowhere else, and the line score took a score Season Results
// never counted).
TEST_F(BoxGridCrossings, MatchFinishedShowsTheGamesTheScoresLeaveTheMatch) {
    CPlixViewBox& view = OpenFiveGames();
    ASSERT_EQ(5, view.GameSelector().count());

    CPlixGameScoreListCtrl& line = view.LineScore();
    for (int game = 1; game <= 3; ++game)
        for (const auto& [row, score] : {std::pair{CKorvexLineScoreListCtrl::kHomeRow, "25"},
                                         std::pair{CKorvexLineScoreListCtrl::kVisitorRow, "21"}}) {
            line.SetSelectedRow(row, line.PeriodToColumn(game));
            line.setFocus(Qt::OtherFocusReason);
            QTest::keyClick(&line, score[0]);
            auto* editor = qobject_cast<QLineEdit*>(line.indexWidget(line.currentIndex()));
            ASSERT_NE(nullptr, editor);
            QTest::keyClicks(editor, score + 1);
            QTest::keyClick(editor, Qt::Key_Return);
            QCoreApplication::processEvents();
        }
    const TPlrID p = HomePlayer(2);
    CPlixViewBoxListCtrl& stats = view.HomeStats();
    Enter(stats, stats.FindPlayer(p), "K", "4");

    Menu(ID_GAME_MATCH_FINISHED);
    ASSERT_TRUE(GKorvexActiveCompClient::IsCompFinished());
    EXPECT_EQ(3, Scalar("SELECT NUMPERIODS FROM COMPETITIONS WHERE COMPID = " + std::to_string(match)));
    // Season Results' figure: the home side won 3-0.
    CPlixCompRec results;
    results.SetAutoNumber(match);
    ASSERT_TRUE(results.GetRecord());
    std::string won;
    EXPECT_EQ('W', results.GetScoreWinLoss(ids.homeTeam, won));
    EXPECT_EQ("3-0", won);
    auto shown = [&] {
        EXPECT_EQ(3, view.GameSelector().count());
        EXPECT_EQ(stats.GetPlayerRowCount() + 1 + 3, stats.GetItemCount());
        EXPECT_EQ("Game 3", stats.GetItemText(stats.GetItemCount() - 1, stats.GetColFromStat("LASTNAME")));
        ASSERT_EQ(3 + 2, line.GetColumnCount());  // the team, three games, games won
        EXPECT_EQ("3", line.GetItemText(CKorvexLineScoreListCtrl::kHomeRow, 4));
        EXPECT_EQ("0", line.GetItemText(CKorvexLineScoreListCtrl::kVisitorRow, 4));
    };
    shown();
    EXPECT_EQ(4, Stat(p, 1, "K"));

    // Reopened for a correction: still three games.
    Menu(ID_GAME_MATCH_FINISHED);
    ASSERT_FALSE(GKorvexActiveCompClient::IsCompFinished());
    shown();
    EXPECT_EQ(0, Scalar("SELECT COUNT(*) FROM PERIODS WHERE PERIODNUM > 3 AND COMPID = " + std::to_string(match)));
}

// Pass ratings typed game by game stay the match's when Configure > Matches
// and Games... turns it to Box Score by Match: each player's ratings of
// every game are added into the first game, as his other figures are, and
// his reception attempts and points follow them (they were set to 0, the
// ratings lost while the receptions stayed).
TEST_F(BoxGridCrossings, PassRatingsTypedByGameStayWhenTheMatchTurnsToMatchTotals) {
    CPlixViewBox& view = Open(1);
    QApplication::setActiveWindow(&Frame());
    const TPlrID p = HomePlayer(2);
    CPlixViewBoxListCtrl& pass = view.HomePass();
    ClickTab(*dynamic_cast<CKorvexTabListGroup*>(view.TeamTabs().GetList(0)), 1);
    const int row = pass.FindPlayer(p);
    // Game 1: two poor passes and three good ones; game 2: four perfect.
    const struct {
        int game;
        const char* field;
        const char* value;
    } typed[] = {{1, "P1", "2"}, {1, "P2", "3"}, {2, "P3", "4"}};
    for (const auto& t : typed) {
        if (view.GameSelector().currentIndex() != t.game - 1) {
            view.GameSelector().setFocus(Qt::MouseFocusReason);
            QTest::keyClick(&view.GameSelector(), Qt::Key_Down);
        }
        Enter(pass, row, t.field, t.value);
    }
    ASSERT_EQ(4, Stat(p, 2, "P3"));
    Menu(ID_FILE_CLOSE_MATCH);

    ui.answers = {IDYES};
    bool shown = false;
    WhenShown<CPlixDlgMatchFull>([&](CPlixDlgMatchFull* dlg) {
        shown = true;
        dlg->m_matchSelect->setCurrentIndex(dlg->m_matchSelect->findData(static_cast<qulonglong>(match)));
        dlg->m_entryMode->setCurrentIndex(dlg->m_entryMode->findData(0));
        QTest::mouseClick(dlg->m_save, Qt::LeftButton);
        QTest::mouseClick(dlg->m_close, Qt::LeftButton);
    });
    Menu(ID_CONFIG_MATCHES);
    ASSERT_TRUE(shown);
    ASSERT_EQ(0, Scalar("SELECT ENTRYMODE FROM COMPETITIONS WHERE COMPID = " + std::to_string(match)));

    ASSERT_EQ(Frame().OpenCompetitionById(match), 1);
    CPlixViewBoxListCtrl& folded = View().HomePass();
    const int r = folded.FindPlayer(p);
    // Attempts: 2 + 3 + 4; points: 2 x 1 + 3 x 2 + 4 x 3.
    for (const auto& [field, figure] : {std::pair{"P1", "2"}, std::pair{"P2", "3"}, std::pair{"P3", "4"},
                                        std::pair{"PATT", "9"}, std::pair{"PTOT", "20"}}) {
        EXPECT_EQ(figure, folded.GetItemText(r, folded.GetColFromStat(field))) << field;
        EXPECT_EQ(std::stoll(figure), Stat(p, 1, field)) << field;
    }
    EXPECT_EQ("2.22", folded.GetItemText(r, folded.GetColFromStat("PassRateAvg")));
    CPlixViewBoxListCtrl& stats = View().HomeStats();
    EXPECT_EQ("9", stats.GetItemText(stats.FindPlayer(p), stats.GetColFromStat("REC")));
}

// Game 2 of a five-game match left 0-0 while games 1, 3 and 4 are scored
// in the line score: the Box Score's score by set names each game by its
// number, as the line score and Team Statistics do (numbered by place,
// game 3's score stood under "2").
TEST_F(BoxGridCrossings, AGameLeftZeroZeroKeepsTheNumbersOfTheGamesAfterIt) {
    CPlixViewBox& view = OpenFiveGames();
    CPlixGameScoreListCtrl& line = view.LineScore();
    const struct {
        int game;
        const char* home;
        const char* visitor;
    } typed[] = {{1, "25", "21"}, {3, "18", "25"}, {4, "25", "20"}};
    for (const auto& t : typed) TypeScore(line, t.game, t.home, t.visitor);

    const figure_places::TPages pages =
        figure_places::PrintSeason([this] { Menu(ID_FILE_PRINT_SEASON); }, kSeason, match, {ids.homeTeam},
                                   {kReportBoxScore, kReportTeamStatistics});
    const CHtmlPage box = figure_places::PageOf(pages, kReportBoxScore, 0);
    using TRow = std::vector<std::string>;
    std::vector<TRow> scoreBySet;
    for (const SHtmlTable& t : box.Tables())
        if (!t.rows.empty() && t.rows[0].size() > 1 && t.rows[0][0] == "TEAMS") scoreBySet = t.rows;
    TRow numbers = {"TEAMS"}, homeRow = {TTmID(ids.homeTeam).GetShortName()},
         visitorRow = {TTmID(ids.visitorTeam).GetShortName()};
    for (const auto& t : typed) {
        numbers.push_back(std::to_string(t.game));
        homeRow.push_back(t.home);
        visitorRow.push_back(t.visitor);
        // The line score's column of the game.
        EXPECT_EQ(std::to_string(t.game), line.GetColumnHeader(line.PeriodToColumn(t.game)));
        EXPECT_EQ(t.home, line.GetItemText(CKorvexLineScoreListCtrl::kHomeRow, line.PeriodToColumn(t.game)));
    }
    EXPECT_EQ(scoreBySet, (std::vector<TRow>{numbers, visitorRow, homeRow})) << "the box score's score by set";
    // Team Statistics' points by set put each game under its number.
    std::string pointsBySet;
    for (const SHtmlTable& t : figure_places::PageOf(pages, kReportTeamStatistics, ids.homeTeam).Tables()) {
        bool under = false;
        for (const TRow& r : t.rows) {
            if (r.size() != 7) continue;
            if (under)
                for (size_t c = 1; c < 7; ++c) pointsBySet += r[c] + " ";
            under = r[0].rfind("POINTS BY", 0) == 0;
        }
    }
    EXPECT_EQ(pointsBySet, "25 0 18 25 0 68 ");
}

}  // namespace box_grid_crossings
