#include "AppFixture.h"
// AppFixture first: it brings the model headers before Qt's.

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QStyleOptionViewItem>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <charconv>
#include <map>
#include <string>

#include "Korvex/core/records/KorvexStatCells.h"
#include "Korvex/gui/KorvexDlgTables.h"
#include "Platform/testkit/Slowness.h"
#include "Volleyball/app/PlixDlgMatchFull.h"
#include "Volleyball/app/PlixResource.h"
#include "Volleyball/app/PlixViewBox.h"
#include "Volleyball/app/tests/BoxScoreAtWindow.h"
#include "Volleyball/app/tests/FigurePlaces.h"
#include "Volleyball/stats/PlixCompRec.h"

// The box-score screen where its paths cross others: a command or the
// window's closing while a cell is still being typed, a match entered game
// by game seen by match, the pass-rating grid's game rows, and the Rosters
// dialog during entry.
namespace box_entry_paths {

class BoxEntryPaths : public BoxScoreAtWindow {
protected:
    int64_t Stat(TPlrID p, int game, const char* column) {
        int64_t v = 0;
        KorvexGetStat(match, game, p, column, v);
        return v;
    }
    // A cell as a number, read in the C locale (".750", " 8").
    static double Number(const CPlixViewBoxListCtrl& grid, int row, const char* field) {
        const std::string text = grid.GetItemText(row, grid.GetColFromStat(field));
        const size_t start = text.find_first_not_of(' ');
        double value = -1;
        if (start != std::string::npos) std::from_chars(text.data() + start, text.data() + text.size(), value);
        return value;
    }
    // Configure > Matches and Games..., the match chosen, its number of
    // games typed over, Save Match, Close.
    void SaveGames(const char* games) {
        bool shown = false;
        WhenShown<CPlixDlgMatchFull>([&](CPlixDlgMatchFull* dlg) {
            shown = true;
            dlg->m_matchSelect->setCurrentIndex(dlg->m_matchSelect->findData(static_cast<qulonglong>(match)));
            dlg->m_numPeriods->setFocus();
            dlg->m_numPeriods->selectAll();
            QTest::keyClicks(dlg->m_numPeriods, games);
            QTest::mouseClick(dlg->m_save, Qt::LeftButton);
            QTest::mouseClick(dlg->m_close, Qt::LeftButton);
        });
        Menu(ID_CONFIG_MATCHES);
        ASSERT_TRUE(shown);
    }
    int64_t Games() { return Scalar("SELECT NUMPERIODS FROM COMPETITIONS WHERE COMPID = " + std::to_string(match)); }
    int64_t AttackTotal(const char* column, int game) {
        return Scalar(std::string("SELECT ") + column + " FROM PERIODTOTALS WHERE PERIODNUM = " + std::to_string(game) +
                      " AND COMPID = " + std::to_string(match) + " AND TMID = " + std::to_string(ids.homeTeam));
    }
};

// A figure typed into a cell whose editor is still open when a command
// runs (a menu or its key leaves the cell open) or the window closes is the
// match's figure: the command acts with it, and nothing is lost.
TEST_F(BoxEntryPaths, ACellStillBeingTypedIsStoredBeforeACommandOrTheWindowActsOnTheMatch) {
    struct Case {
        const char* what;
        int entryMode;
        int command;  // 0: the window closed
    };
    const Case cases[] = {
        {"Close Match", 1, ID_FILE_CLOSE_MATCH},
        {"Match Finished", 0, ID_GAME_MATCH_FINISHED},
        {"Box Score by Match", 1, ID_VIEW_BOX_BY_MATCH},
        {"the window closed", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Stop();  // each case in a program of its own, on a match of its own
        CPlixViewBox& view = Open(c.entryMode);
        const TPlrID p = HomePlayer(2);
        CPlixViewBoxListCtrl& stats = view.HomeStats();
        ASSERT_NE(nullptr, TypeInto(stats, stats.FindPlayer(p), "K", "7"));
        if (c.command)
            Menu(c.command);
        else
            Frame().close();
        QCoreApplication::processEvents();
        EXPECT_EQ(7, Stat(p, 1, "K"));
        if (c.entryMode == 0 && GKorvexActiveCompClient::IsCompOpen()) {
            // Finished with the figure in it: the screen shows it, and the
            // cell no longer takes anything.
            EXPECT_TRUE(GKorvexActiveCompClient::IsCompFinished());
            EXPECT_EQ("7", stats.GetItemText(stats.FindPlayer(p), stats.GetColFromStat("K")));
            EXPECT_EQ(nullptr, stats.indexWidget(stats.currentIndex()));
        }
    }
}

// "Box Score by Match" of a match entered game by game shows the match:
// each player's figures of every game, and a team row that adds them up,
// total attacks and hitting percentage included (it showed the first game,
// and the team's attack totals of the open game beside the players').
TEST_F(BoxEntryPaths, AMatchEnteredByGameSeenByMatchShowsTheMatchAndATeamRowThatAddsItUp) {
    CPlixViewBox& view = Open(1);
    CPlixViewBoxListCtrl& stats = view.HomeStats();
    const TPlrID a = HomePlayer(1), b = HomePlayer(4);
    struct Typed {
        int game;
        TPlrID player;
        const char* field;
        int value;
    };
    const Typed typed[] = {{1, a, "K", 3}, {1, a, "TotAttacks", 6}, {1, b, "E", 1}, {2, a, "K", 4},
                           {2, a, "E", 1}, {2, a, "TotAttacks", 9}, {2, b, "K", 2}, {2, b, "TotAttacks", 5},
                           {3, b, "K", 1}, {3, b, "TotAttacks", 1}};
    // What the match adds up to, player by player, from the figures typed.
    std::map<unsigned long, std::map<std::string, int>> match;
    for (int game = 1; game <= 3; ++game) {
        // The game chosen in the selector with the keyboard.
        view.GameSelector().setFocus(Qt::OtherFocusReason);
        while (view.GameSelector().currentIndex() < game - 1) QTest::keyClick(&view.GameSelector(), Qt::Key_Down);
        ASSERT_EQ(game, GKorvexActiveCompClient::GetOpenPeriod());
        std::map<unsigned long, std::map<std::string, int>> inGame;
        for (const Typed& t : typed) {
            if (t.game != game) continue;
            Enter(stats, stats.FindPlayer(t.player), t.field, std::to_string(t.value));
            inGame[t.player.GetValue()][t.field] = t.value;
        }
        for (auto& [player, figures] : inGame) {
            match[player]["K"] += figures["K"];
            match[player]["E"] += figures["E"];
            match[player]["TotAttacks"] += std::max(figures["TotAttacks"], figures["K"] + figures["E"]);
        }
    }

    Menu(ID_VIEW_BOX_BY_MATCH);
    CPlixViewBoxListCtrl& byMatch = View().HomeStats();
    int kills = 0, errors = 0, attacks = 0;
    for (const TPlrID p : {a, b}) {
        std::map<std::string, int>& m = match[p.GetValue()];
        const int row = byMatch.FindPlayer(p);
        for (const char* field : {"K", "E", "TotAttacks"})
            EXPECT_EQ(m[field], Number(byMatch, row, field)) << p.GetLastName() << " " << field;
        EXPECT_NEAR(static_cast<double>(m["K"] - m["E"]) / m["TotAttacks"], Number(byMatch, row, "AttacksPct"), 0.0005)
            << p.GetLastName();
        kills += m["K"];
        errors += m["E"];
        attacks += m["TotAttacks"];
    }
    const int team = byMatch.GetPlayerRowCount();
    // Every figure is shown whole, by the list's own measure and its grid
    // line: the team row's "0.364" was cut to "0.3..." under " PCT ".
    QStyleOptionViewItem option;
    option.initFrom(&byMatch);
    const int gridLine = byMatch.showGrid() ? 1 : 0;
    for (int row = 0; row < byMatch.rowCount(); ++row) {
        for (int col = 0; col < byMatch.columnCount(); ++col) {
            const QModelIndex cell = byMatch.model()->index(row, col);
            EXPECT_LE(byMatch.itemDelegateForIndex(cell)->sizeHint(option, cell).width() + gridLine,
                      byMatch.columnWidth(col))
                << cell.data().toString().toStdString() << " under " << byMatch.GetColumnHeader(col);
        }
    }
    EXPECT_EQ(kills, Number(byMatch, team, "K"));
    EXPECT_EQ(attacks, Number(byMatch, team, "TotAttacks"));
    EXPECT_NEAR(static_cast<double>(kills - errors) / attacks, Number(byMatch, team, "AttacksPct"), 0.0005);
    // The game rows stay each game's.
    EXPECT_EQ(6 + 1, Number(byMatch, team + 1, "TotAttacks"));  // a's 6 and b's error
    EXPECT_EQ(9 + 5, Number(byMatch, team + 2, "TotAttacks"));

    // Back by game, the screen opens on the first game again, and shows it.
    Menu(ID_VIEW_BOX_BY_GAME);
    EXPECT_EQ(1, GKorvexActiveCompClient::GetOpenPeriod());
    EXPECT_EQ(3, Number(View().HomeStats(), View().HomeStats().FindPlayer(a), "K"));
}

// The game rows of match-totals entry keep the team's attack totals of each
// game, which only the statistics grid's K, E and TA take; the pass-rating
// grid's "TA " is its reception attempts, and its game rows take nothing
// (a figure typed or stepped there became the game's attack attempts).
TEST_F(BoxEntryPaths, ThePassRatingGridsGameRowsLeaveTheGamesAttackTotalsAlone) {
    CPlixViewBox& view = Open(0);
    view.TeamTabs().ShowAllLists();
    view.HomeTabs().ShowAllLists();
    CPlixViewBoxListCtrl& pass = view.HomePass();
    CPlixViewBoxListCtrl& stats = view.HomeStats();
    const int game1 = pass.GetPlayerRowCount() + 1;

    Enter(pass, game1, "PATT", "9");
    pass.SetSelectedRow(game1, pass.GetColFromStat("PATT"));
    pass.setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.CurrentGrid() == &pass; }, TestBoundMs(20000)));
    view.PlusButton().click();
    EXPECT_EQ(0, AttackTotal("TEAM_ATTEMPTS", 1));
    EXPECT_EQ(0, AttackTotal("TEAM_KILLS", 1));
    EXPECT_EQ("0", stats.GetItemText(game1, stats.GetColFromStat("TotAttacks")));
    EXPECT_EQ("", pass.GetItemText(game1, pass.GetColFromStat("PATT")));

    // The statistics grid's game row takes them.
    Enter(stats, game1, "K", "4");
    Enter(stats, game1, "TotAttacks", "9");
    EXPECT_EQ(4, AttackTotal("TEAM_KILLS", 1));
    EXPECT_EQ(5, AttackTotal("TEAM_ATTEMPTS", 1));  // the attempts beside the kills and errors
    EXPECT_EQ("9", stats.GetItemText(game1, stats.GetColFromStat("TotAttacks")));
}

// A player added in the Rosters dialog while a box score is entered has his
// rows in the grids at once (the grids kept the rows they opened with until
// the match was opened again), and his figures are the team's.
TEST_F(BoxEntryPaths, APlayerAddedInTheRostersDialogDuringEntryGetsHisRows) {
    CPlixViewBox& view = Open(0);
    const int players = view.HomeStats().GetPlayerRowCount();
    bool answered = false;
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<CKorvexDlgRosters*>(QApplication::activeModalWidget());
        if (!dlg) {
            if (QWidget* other = QApplication::activeModalWidget()) other->close();
            return;
        }
        QComboBox* team = dlg->GetTeamChooser();
        team->setCurrentIndex(team->findData(static_cast<qulonglong>(ids.homeTeam)));
        for (QPushButton* b : dlg->findChildren<QPushButton*>())
            if (b->text() == "&Add Player") b->click();
        QTableWidget* table = dlg->GetTable();
        const int r = table->rowCount() - 1;
        table->item(r, 0)->setText("77");
        table->item(r, 1)->setText("Wren");
        table->item(r, 2)->setText("Latecomer");
        for (QPushButton* b : dlg->findChildren<QPushButton*>())
            if (b->text() == "OK" || b->text() == "&OK") b->click();
        answered = true;
    });
    Menu(ID_CONFIG_ROSTERS);
    ASSERT_TRUE(answered);
    ASSERT_EQ(nullptr, QApplication::activeModalWidget());

    CPlixViewBoxListCtrl& stats = View().HomeStats();
    ASSERT_EQ(players + 1, stats.GetPlayerRowCount());
    ASSERT_EQ(players + 1, View().HomePass().GetPlayerRowCount());
    int row = -1;
    for (int r = 0; r < stats.GetPlayerRowCount(); ++r)
        if (stats.GetItemText(r, 1) == "Latecomer") row = r;
    ASSERT_GE(row, 0);
    EXPECT_EQ("77", stats.GetItemText(row, 0));
    Enter(stats, row, "K", "5");
    EXPECT_EQ(5, Stat(stats.GetRowPlayer(row), 1, "K"));
    EXPECT_EQ("5", stats.GetItemText(stats.GetPlayerRowCount(), stats.GetColFromStat("K")));
}

// A player whose figures are typed without his games played (GP left
// empty) is still in the match's box scores, and his figures are in the
// team's totals there as they are in the season box (the box scores left
// him out, and his kills with him, though the attack by set counted them).
TEST_F(BoxEntryPaths, APlayerWithFiguresButNoGamesPlayedIsInTheBoxScoresAndTheirTotals) {
    for (const int entryMode : {0, 1}) {
        SCOPED_TRACE(entryMode == 0 ? "match totals" : "game by game");
        Stop();
        CPlixViewBox& view = Open(entryMode);
        CPlixViewBoxListCtrl& stats = view.HomeStats();
        const TPlrID forgotten = HomePlayer(1), played = HomePlayer(2);
        Enter(stats, stats.FindPlayer(forgotten), "K", "5");
        Enter(stats, stats.FindPlayer(forgotten), "E", "1");
        Enter(stats, stats.FindPlayer(forgotten), "TotAttacks", "9");
        Enter(stats, stats.FindPlayer(played), "PLAYED", entryMode == 0 ? "3" : "1");
        Enter(stats, stats.FindPlayer(played), "K", "3");
        Enter(stats, stats.FindPlayer(played), "TotAttacks", "4");
        Enter(stats, stats.FindPlayer(played), "DIG", "2");
        // The visitors' line comes first on each page.
        CPlixViewBoxListCtrl& visitors = view.VisitorStats();
        const TPlrID visitor(SampleSeasonRoster(ids.visitorTeam).at(1));
        Enter(visitors, visitors.FindPlayer(visitor), "PLAYED", entryMode == 0 ? "3" : "1");
        Enter(visitors, visitors.FindPlayer(visitor), "DIG", "4");
        ASSERT_EQ(5, Stat(forgotten, 1, "K"));
        ASSERT_EQ(0, Stat(forgotten, 1, "PLAYED"));

        const figure_places::TPages pages =
            figure_places::PrintSeason([this] { Frame().GetCommandAction(ID_FILE_PRINT_SEASON)->trigger(); }, kSeason,
                                       match, {ids.homeTeam, ids.visitorTeam},
                                       {kReportBoxScore, kReportBoxScoreDetailed, kReportBoxScoreShort,
                                        kReportBoxScorePoints, kReportSeasonBox, kReportSeasonBoxDetailed});
        const figure_places::TFigures truth =
            figure_places::FiguresOf({{"K", 5 + 3}, {"E", 1}, {"OA", 3 + 1}, {"DIG", 2}});
        for (const figure_places::SPlace& place : figure_places::ReportPlaces([&](int id, bool homeTeam) {
                 return figure_places::PageOf(pages, id, homeTeam ? ids.homeTeam : ids.visitorTeam);
             })) {
            // The box scores and season boxes were printed, not the rest.
            if (!place.name.ends_with("box score") && !place.name.starts_with("box score") &&
                !place.name.starts_with("detailed box score") && !place.name.starts_with("season box"))
                continue;
            const figure_places::TFigures shown = place.read(true);
            EXPECT_FALSE(shown.empty()) << place.name;
            for (const auto& [figure, value] : shown)
                EXPECT_EQ(value, truth.at(figure)) << figure << " of the home team in the " << place.name;
        }
        // His own line, with the games he was given.
        const std::string name = forgotten.GetLastName() + ", " + forgotten.GetFirstName();
        figure_places::TFigures line =
            figure_places::Under(figure_places::PageOf(pages, kReportBoxScore, 0).Tables(), "No", name, 0);
        EXPECT_EQ(line["K"], "5") << name;
        EXPECT_EQ(line["E"], "1") << name;
        EXPECT_EQ(line["TA"], "9") << name;
        EXPECT_NE(figure_places::PageOf(pages, kReportBoxScoreShort, 0)
                      .Text()
                      .find(forgotten.GetFirstName() + " " + forgotten.GetLastName() + " 5-0-0"),
                  std::string::npos);
    }
}

// The match dialog's number of games raised to five and lowered to three
// again asks before the games that go only when one holds a figure (the
// empty score and attack rows that five games gave them were taken for
// statistics: the question came, and its default No kept five games).
TEST_F(BoxEntryPaths, FewerGamesAskOnlyWhenAGameThatGoesHoldsAFigure) {
    const std::string question = "The match has statistics in games after game 3. Delete them?";
    struct Case {
        const char* what;
        int entryMode;
        const char* typedInGame5;  // a player's kills, or the game row's; none
    };
    const Case cases[] = {
        {"nothing typed in games 4 and 5", 1, nullptr},
        {"a player's kill in game 5", 1, "player"},
        {"the game 5 row's kills in match totals", 0, "game row"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Stop();
        CPlixViewBox& view = Open(c.entryMode);
        ASSERT_EQ(Games(), 3);
        SaveGames("5");
        ASSERT_EQ(Games(), 5);
        if (c.typedInGame5) {
            CPlixViewBoxListCtrl& stats = View().HomeStats();
            if (c.entryMode == 1) {
                view.GameSelector().setFocus(Qt::OtherFocusReason);
                while (view.GameSelector().currentIndex() < 4) QTest::keyClick(&view.GameSelector(), Qt::Key_Down);
                ASSERT_EQ(5, GKorvexActiveCompClient::GetOpenPeriod());
                Enter(stats, stats.FindPlayer(HomePlayer(1)), "K", "2");
                ASSERT_EQ(2, Stat(HomePlayer(1), 5, "K"));
            } else {
                Enter(stats, stats.GetPlayerRowCount() + 5, "K", "2");
                ASSERT_EQ(2, AttackTotal("TEAM_KILLS", 5));
            }
        }
        ui.messages.clear();
        ui.answers = {IDNO};
        SaveGames("3");
        const bool asked = std::any_of(ui.messages.begin(), ui.messages.end(),
                                       [&](const CScriptedUIService::Shown& m) { return m.text == question; });
        EXPECT_EQ(asked, c.typedInGame5 != nullptr);
        EXPECT_EQ(Games(), c.typedInGame5 ? 5 : 3) << "No keeps the games; without a question they go";
        ui.answers.clear();
    }
}

}  // namespace box_entry_paths
