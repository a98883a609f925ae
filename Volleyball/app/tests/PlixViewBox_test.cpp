#include "AppFixture.h"
// AppFixture first: it brings the model headers before Qt's.

#include <QComboBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "Korvex/core/records/KorvexStatCells.h"
#include "Korvex/core/settings/KvRegistry.h"
#include "Korvex/core/testkit/RecordingWebCast.h"
#include "Korvex/core/testkit/SeasonHash.h"
#include "Korvex/gui/KorvexDlgTables.h"
#include "Korvex/gui/KorvexQtUIService.h"
#include "Korvex/gui/KorvexStatusBar.h"
#include "Korvex/gui/KorvexTabListGroup.h"
#include "Platform/Format.h"
#include "Platform/testkit/Slowness.h"
#include "Platform/testkit/UdpSender.h"
#include "Volleyball/app/PlixDlgMatchFull.h"
#include "Volleyball/app/PlixGameScoreListCtrl.h"
#include "Volleyball/app/PlixImportExport.h"
#include "Volleyball/app/PlixRemoteStatsPortEx.h"
#include "Volleyball/app/PlixResource.h"
#include "Volleyball/app/PlixViewBox.h"
#include "Volleyball/app/tests/FigurePlaces.h"
#include "Volleyball/reports/testkit/PlixReportIds.h"

namespace {

class PlixViewBoxTest : public AppFixture {
protected:
    // The program on a new match of the given entry mode, its box-score view shown.
    CPlixViewBox& Open(int entryMode, int status = 1) {
        CMainFrame& frame = Start();
        match = AddMatch(entryMode, status);
        EXPECT_EQ(frame.OpenCompetitionById(match), 1);
        auto* view = dynamic_cast<CPlixViewBox*>(frame.GetView());
        EXPECT_NE(view, nullptr);
        return *view;
    }
    static std::vector<std::string> Headers(const CPlixViewBoxListCtrl& grid) {
        std::vector<std::string> h;
        for (int c = 0; c < grid.GetColumnCount(); ++c) h.push_back(grid.GetColumnHeader(c));
        return h;
    }
    // A cell of the match; 0 when the player has no row for the game.
    int64_t Stat(TPlrID p, int game, const char* column) {
        int64_t v = 0;
        KorvexGetStat(match, game, p, column, v);
        return v;
    }
    TPlrID HomePlayer(int index = 0) { return TPlrID(SampleSeasonRoster(ids.homeTeam).at(static_cast<size_t>(index))); }
    // Types text into the list's current cell as a scorer would: the first
    // key opens the in-place editor, the rest go to it. The editor, if any.
    static QLineEdit* TypeInto(QAbstractItemView& list, const std::string& text) {
        QTest::keyClick(&list, text.at(0));
        auto* editor = qobject_cast<QLineEdit*>(list.indexWidget(list.currentIndex()));
        if (editor) QTest::keyClicks(editor, QString::fromStdString(text.substr(1)));
        return editor;
    }

    unsigned long match = 0;
};

TEST_F(PlixViewBoxTest, InitialUpdateBuildsTheGridsTabsAndSelectorOfTheEntryMode) {
    CPlixViewBox& view = Open(1);
    EXPECT_EQ(IPlixFrameView::kBoxScoreView, view.GetFrameViewKind());
    const std::vector<std::string> stats = {" # ", "HCH", "GP ", "GS ", " K ", " E ", "TA ", " PCT ", " A ",
                                            "AE ", "TAA", "BHE", "SA ", "SE ", "TSA", "REC", "RE ",   "DIG",
                                            "BS ", "BA ", "BE ", "ZBS", "ZBA", "UD1", "UD2", "UD3"};
    EXPECT_EQ(stats, Headers(view.HomeStats()));
    EXPECT_EQ("RVR", view.VisitorStats().GetColumnHeader(1));
    const std::vector<std::string> pass = {" # ", "HCH", "PO ", "P1 ", "P2 ", "P3 ", "TA ", "Pts ", "Avg"};
    EXPECT_EQ(pass, Headers(view.HomePass()));
    // Twelve players, the team row, three game rows.
    EXPECT_EQ(12 + 1 + 3, view.HomeStats().GetItemCount());
    EXPECT_EQ("Game 2", view.HomeStats().GetItemText(12 + 2, 1));
    EXPECT_EQ("+", view.HomeStats().GetItemText(12 + 2, 0));
    EXPECT_EQ(CPlixViewBoxListCtrl::kGameRowData, view.HomeStats().GetItemData(12 + 3));
    EXPECT_EQ(" 0", view.HomeStats().GetItemText(12, view.HomeStats().GetColFromHeader("TA ")));
    // Home team first.
    EXPECT_EQ("HCH", view.TeamTabs().GetTabBar()->tabText(0).toStdString());
    EXPECT_EQ(3, view.GameSelector().count());
    EXPECT_EQ(0, view.GameSelector().currentIndex());
    EXPECT_FALSE(view.GameSelector().isHidden());
    EXPECT_EQ(1, GKorvexActiveCompClient::GetOpenPeriod());
    EXPECT_EQ(&view.HomeStats(), view.CurrentGrid());
    EXPECT_EQ(1, view.GetIconBuilds());
    EXPECT_FALSE(view.PlusButton().icon().isNull());

    // A second initial update rebuilds and keeps the icons and the tabs.
    view.OnInitialUpdate();
    EXPECT_EQ(1, view.GetIconBuilds());
    EXPECT_EQ(2, view.TeamTabs().GetListCount());
    EXPECT_EQ(stats, Headers(view.HomeStats()));

    EXPECT_EQ(0, view.OnRecalc(0, 329));
    EXPECT_EQ(1, view.OnRecalc(0, CKorvexView::kRecalcLayout));
}

TEST_F(PlixViewBoxTest, MatchTotalsHideTheSelectorAndSelectNoGame) {
    CPlixViewBox& view = Open(0);
    EXPECT_EQ(0, view.GetViewMode());
    EXPECT_TRUE(view.GameSelector().isHidden());
    EXPECT_EQ(-1, view.GameSelector().currentIndex());
}

TEST_F(PlixViewBoxTest, ChoosingAGameSwitchesTheGridsAndTellsTheWebcastOnlyGameByGame) {
    for (int mode : {1, 0}) {
        CRecordingWebCast cast;
        CWebCastScope scope(cast);
        CPlixViewBox& view = Open(mode);
        ASSERT_EQ(1, KorvexSetStat(match, 3, HomePlayer(), "K", 4));
        view.GameSelector().setCurrentIndex(2);
        view.OnSelchangeGame();
        EXPECT_EQ(3, GKorvexActiveCompClient::GetOpenPeriod());
        EXPECT_EQ("4", view.HomeStats().GetItemText(0, view.HomeStats().GetColFromStat("K"))) << mode;
        const bool told = std::find(cast.options.begin(), cast.options.end(),
                                    std::pair<std::string, std::string>("CurPeriod", "3")) != cast.options.end();
        EXPECT_EQ(mode == 1, told) << mode;
        Stop();
    }
}

TEST_F(PlixViewBoxTest, TeamDisplayCommandsAndTheirChecks) {
    CPlixViewBox& view = Open(1);
    CMainFrame& frame = Frame();
    ASSERT_TRUE(frame.RunCommand(ID_VIEW_BOTH_TEAMS));
    EXPECT_TRUE(view.TeamTabs().ShowsAllLists());
    EXPECT_EQ(2, view.GetTeamDisplayMode());
    EXPECT_TRUE(frame.QueryCommand(ID_VIEW_BOTH_TEAMS).IsChecked());
    EXPECT_FALSE(frame.QueryCommand(ID_VIEW_HOME_ONLY).IsChecked());
    ASSERT_TRUE(frame.RunCommand(ID_VIEW_HOME_ONLY));
    EXPECT_FALSE(view.TeamTabs().ShowsAllLists());
    EXPECT_EQ(0, view.TeamTabs().GetCurSel());
    EXPECT_EQ(1, view.GetTeamDisplayMode());
    EXPECT_TRUE(frame.QueryCommand(ID_VIEW_HOME_ONLY).IsChecked());
    EXPECT_FALSE(frame.QueryCommand(ID_VIEW_BOTH_TEAMS).IsChecked());
    ASSERT_TRUE(frame.RunCommand(ID_VIEW_VISITOR_ONLY));
    EXPECT_EQ(1, view.TeamTabs().GetCurSel());
    EXPECT_TRUE(frame.QueryCommand(ID_VIEW_VISITOR_ONLY).IsChecked());
    EXPECT_FALSE(frame.QueryCommand(ID_VIEW_HOME_ONLY).IsChecked());
    ASSERT_TRUE(frame.RunCommand(ID_VIEW_BOTH_TEAMS));
    EXPECT_TRUE(view.TeamTabs().ShowsAllLists());

    // A click on a team's "Pass Rating" tab shows that grid instead.
    frame.show();
    QTabBar* tabs = view.HomeTabs().GetTabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    EXPECT_EQ(1, view.HomeTabs().GetCurSel());
    EXPECT_FALSE(view.HomePass().isHidden());
    EXPECT_TRUE(view.HomeStats().isHidden());
}

TEST_F(PlixViewBoxTest, MatchFinishedFinishesAndReopensOnlyInItsOwnViewMode) {
    Open(1);
    CMainFrame& frame = Frame();
    ASSERT_TRUE(frame.QueryCommand(ID_GAME_MATCH_FINISHED).IsEnabled());
    ASSERT_TRUE(frame.RunCommand(ID_GAME_MATCH_FINISHED));
    EXPECT_EQ(0, Scalar("SELECT STATUS FROM COMPETITIONS WHERE COMPID = " + std::to_string(match)));
    EXPECT_TRUE(frame.QueryCommand(ID_GAME_MATCH_FINISHED).IsChecked());
    ASSERT_TRUE(frame.RunCommand(ID_GAME_MATCH_FINISHED));
    EXPECT_EQ(1, Scalar("SELECT STATUS FROM COMPETITIONS WHERE COMPID = " + std::to_string(match)));
    EXPECT_FALSE(frame.QueryCommand(ID_GAME_MATCH_FINISHED).IsChecked());
    // Seen by match, a game-by-game match is not finished from here.
    ASSERT_TRUE(frame.RunCommand(ID_VIEW_BOX_BY_MATCH));
    ASSERT_NE(nullptr, dynamic_cast<CPlixViewBox*>(frame.GetView()));
    EXPECT_FALSE(frame.QueryCommand(ID_GAME_MATCH_FINISHED).IsEnabled());
}

// Configure > Output Season Xml: while it is on, each team of a match gets
// its season statistics file when the match is finished, and again when it
// is closed after changes; off, or closed unchanged, nothing is written.
TEST_F(PlixViewBoxTest, OutputSeasonXmlFollowsFinishedAndChangedMatches) {
    CPlixViewBox& view = Open(1);
    CMainFrame& frame = Frame();
    frame.show();
    const std::string home = PlixSeasonXmlPath(ids.homeTeam), visitor = PlixSeasonXmlPath(ids.visitorTeam);
    auto totals = [](const std::string& path) {
        std::ifstream in(path);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t from = text.find("<totals"), to = text.find("</totals>");
        return from == std::string::npos || to == std::string::npos ? std::string() : text.substr(from, to - from);
    };
    ASSERT_TRUE(frame.RunCommand(ID_GAME_MATCH_FINISHED));
    EXPECT_FALSE(std::filesystem::exists(home));
    ASSERT_TRUE(frame.RunCommand(ID_GAME_MATCH_FINISHED));  // in progress again

    ASSERT_TRUE(frame.RunCommand(ID_CONFIG_OUTPUT_SEASON_XML));
    EXPECT_TRUE(frame.QueryCommand(ID_CONFIG_OUTPUT_SEASON_XML).IsChecked());
    CPlixViewBoxListCtrl& stats = view.HomeStats();
    stats.SetSelectedRow(0, stats.GetColFromStat("K"));
    stats.setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(Until([&] { return view.CurrentGrid() == &stats; }));
    view.PlusButton().click();
    ASSERT_TRUE(frame.RunCommand(ID_GAME_MATCH_FINISHED));
    ASSERT_TRUE(std::filesystem::exists(visitor));
    EXPECT_NE(totals(home).find(" k=\"1\""), std::string::npos) << totals(home);
    ASSERT_FALSE(ui.statuses.empty());
    EXPECT_EQ(ui.statuses.back(),
              "Wrote the season statistics XML of RVR and HCH to " + GKorvexNameGenerator::GetSeasonPath(kSeason));

    // Reopened, changed and closed: written again.
    ASSERT_TRUE(frame.RunCommand(ID_GAME_MATCH_FINISHED));
    view.PlusButton().click();
    std::filesystem::remove(home);
    ASSERT_TRUE(frame.RunCommand(ID_FILE_CLOSE_MATCH));
    EXPECT_TRUE(std::filesystem::exists(home));
    // Opened and closed without a change: left alone.
    std::filesystem::remove(home);
    ASSERT_EQ(frame.OpenCompetitionById(match), 1);
    ASSERT_TRUE(frame.RunCommand(ID_FILE_CLOSE_MATCH));
    EXPECT_FALSE(std::filesystem::exists(home));
}

TEST_F(PlixViewBoxTest, PlusAndMinusStepTheGridThatHadTheFocusLast) {
    CPlixViewBox& view = Open(1);
    Frame().show();
    const TPlrID p = HomePlayer();
    CPlixViewBoxListCtrl& pass = view.HomePass();
    view.TeamTabs().ShowAllLists();
    view.HomeTabs().ShowAllLists();
    pass.SetSelectedRow(0, pass.GetColFromStat("P2"));
    pass.setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(Until([&] { return view.CurrentGrid() == &pass; }));
    view.PlusButton().click();
    view.PlusButton().click();
    EXPECT_EQ(2, Stat(p, 1, "P2"));
    EXPECT_EQ(4, Stat(p, 1, "PTOT"));
    EXPECT_EQ("2", view.HomeStats().GetItemText(0, view.HomeStats().GetColFromStat("REC")));
    view.MinusButton().click();
    EXPECT_EQ(1, Stat(p, 1, "P2"));
    EXPECT_EQ(2, Stat(p, 1, "PTOT"));  // a step down follows as well
    EXPECT_EQ("1", view.HomeStats().GetItemText(0, view.HomeStats().GetColFromStat("REC")));

    CPlixViewBoxListCtrl& stats = view.HomeStats();
    stats.SetSelectedRow(0, stats.GetColFromStat("K"));
    stats.setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(Until([&] { return view.CurrentGrid() == &stats; }));
    view.PlusButton().click();
    EXPECT_EQ(1, Stat(p, 1, "K"));
    EXPECT_EQ("1.000", stats.GetItemText(0, stats.GetColFromHeader(" PCT ")));
    EXPECT_EQ("1", stats.GetItemText(12 + 1, stats.GetColFromStat("K")));  // game 1 row

    // The line score steps the selected team's game score, never below 0.
    CPlixGameScoreListCtrl& line = view.LineScore();
    line.SetSelectedRow(CKorvexLineScoreListCtrl::kHomeRow, line.PeriodToColumn(2));
    line.setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(Until([&] { return view.CurrentGrid() == &line; }));
    const std::string score =
        "SELECT COALESCE(MAX(SCORE), -1) FROM PERIODS WHERE PERIODNUM = 2 AND COMPID = " + std::to_string(match) +
        " AND TMID = " + std::to_string(ids.homeTeam);
    view.PlusButton().click();
    view.PlusButton().click();
    EXPECT_EQ(2, Scalar(score));
    EXPECT_EQ("2", line.GetItemText(CKorvexLineScoreListCtrl::kHomeRow, line.PeriodToColumn(2)));
    for (int i = 0; i < 3; ++i) view.MinusButton().click();
    EXPECT_EQ(0, Scalar(score));
    EXPECT_EQ(1, Stat(p, 1, "K"));  // the grids are left alone
}

TEST_F(PlixViewBoxTest, ATypedGameScoreIsStoredAndShownAndRefusedTextKeepsTheStoredOne) {
    CPlixViewBox& view = Open(0);
    Frame().show();
    CPlixGameScoreListCtrl& line = view.LineScore();
    const int home = CKorvexLineScoreListCtrl::kHomeRow, visitor = CKorvexLineScoreListCtrl::kVisitorRow;
    const int col = line.PeriodToColumn(1);
    auto score = [&](unsigned long team) {
        return Scalar("SELECT COALESCE(MAX(SCORE), -1) FROM PERIODS WHERE PERIODNUM = 1 AND COMPID = " +
                      std::to_string(match) + " AND TMID = " + std::to_string(team));
    };
    const int gw = line.GetColumnCount() - 1;

    // Typed through the in-place editor: letters never reach the cell.
    line.SetSelectedRow(home, col);
    line.setFocus(Qt::OtherFocusReason);
    QLineEdit* editor = TypeInto(line, "2x5");
    ASSERT_NE(nullptr, editor);
    EXPECT_EQ("25", editor->text().toStdString());
    QTest::keyClick(editor, Qt::Key_Return);  // the editor commits from the event loop
    ASSERT_TRUE(Until([&] { return score(ids.homeTeam) == 25; }));
    EXPECT_EQ("25", line.GetItemText(home, col));
    EXPECT_EQ("1", line.GetItemText(home, gw));  // games won follow

    // An editor still open is committed when the view collects its edits.
    line.SetSelectedRow(visitor, col);
    ASSERT_NE(nullptr, TypeInto(line, "27"));
    view.GetLastEdit();
    EXPECT_EQ(27, score(ids.visitorTeam));
    EXPECT_EQ("0", line.GetItemText(home, gw));
    EXPECT_EQ("1", line.GetItemText(visitor, gw));

    // Refused text stores nothing and shows the stored score again.
    line.SetSelectedRow(home, col);
    for (const char* text : {"", "abc", "-3", "1 2", "+4", "32768", "9999999999"}) {
        line.SetItemText(home, col, text);
        EXPECT_EQ(0, line.SetEditCell(text)) << text;
        EXPECT_EQ(25, score(ids.homeTeam)) << text;
        EXPECT_EQ("25", line.GetItemText(home, col)) << text;
    }
    EXPECT_EQ(1, line.SetEditCell("0"));
    EXPECT_EQ(0, score(ids.homeTeam));
    EXPECT_EQ(0, line.DecrementTeamScore());  // never below 0
    EXPECT_EQ(1, line.IncrementTeamScore());
    EXPECT_EQ(1, score(ids.homeTeam));

    // The team column and the games-won column take nothing.
    for (int c : {0, gw}) {
        line.SetSelectedRow(home, c);
        EXPECT_EQ(0, line.SetEditCell("7")) << c;
        EXPECT_EQ(0, line.IncrementTeamScore()) << c;
    }
    EXPECT_EQ(1, score(ids.homeTeam));
}

TEST_F(PlixViewBoxTest, GameScoresAreTypedOnlyInTheViewOfTheMatchsOwnEntryModeWhileItIsOpen) {
    struct Case {
        const char* name;
        int entryMode, status, viewCommand;
        bool takes;
    };
    const Case cases[] = {
        {"match totals", 0, 1, 0, true},
        {"game by game", 1, 1, 0, true},
        {"game by game seen by match", 1, 1, ID_VIEW_BOX_BY_MATCH, false},
        {"finished match", 1, 0, 0, false},
        {"play by play seen by game", 2, 1, ID_VIEW_BOX_BY_GAME, false},
    };
    for (const Case& c : cases) {
        CMainFrame& frame = Start();
        match = AddMatch(c.entryMode, c.status);
        ASSERT_EQ(frame.OpenCompetitionById(match), 1) << c.name;
        if (c.viewCommand) {
            ASSERT_TRUE(frame.RunCommand(c.viewCommand)) << c.name;
        }
        auto* view = dynamic_cast<CPlixViewBox*>(frame.GetView());
        ASSERT_NE(nullptr, view) << c.name;
        CPlixGameScoreListCtrl& line = view->LineScore();
        line.SetSelectedRow(CKorvexLineScoreListCtrl::kHomeRow, line.PeriodToColumn(2));
        EXPECT_EQ(c.takes ? 1 : 0, line.SetEditCell("9")) << c.name;
        EXPECT_EQ(c.takes ? 1 : 0, line.IncrementTeamScore()) << c.name;
        EXPECT_EQ(c.takes ? 10 : -1,
                  Scalar("SELECT COALESCE(MAX(SCORE), -1) FROM PERIODS WHERE PERIODNUM = 2 AND COMPID = " +
                         std::to_string(match) + " AND TMID = " + std::to_string(ids.homeTeam)))
            << c.name;
        // The editor opens only where a score may be typed.
        frame.show();
        line.setFocus(Qt::OtherFocusReason);
        EXPECT_EQ(c.takes, TypeInto(line, "4") != nullptr) << c.name;
        Stop();
    }
}

TEST_F(PlixViewBoxTest, APlayByPlayMatchByGameShowsItsPlaysAndOnlyPassRatingsChange) {
    CMainFrame& frame = Start();
    match = ids.compId;  // entered play by play
    const TPlrID p = HomePlayer(1);
    ASSERT_EQ(1, KorvexSetStat(match, 1, p, "K", 3));
    ASSERT_EQ(1, KorvexSetStat(match, 1, p, "RE", 1));
    ASSERT_EQ(frame.OpenCompetitionById(match), 1);
    ASSERT_TRUE(frame.RunCommand(ID_VIEW_BOX_BY_GAME));
    auto* view = dynamic_cast<CPlixViewBox*>(frame.GetView());
    ASSERT_NE(view, nullptr);
    GKorvexActiveCompClient::SetOpenPeriod(1);
    view->UpdateView();
    CPlixViewBoxListCtrl& stats = view->HomeStats();
    const int row = stats.FindPlayer(p);
    ASSERT_GE(row, 0);
    EXPECT_EQ("3", stats.GetItemText(row, stats.GetColFromStat("K")));
    stats.SetSelectedRow(row, stats.GetColFromStat("K"));
    EXPECT_EQ(0, stats.CheckFieldEntryMode());
    EXPECT_EQ(0, stats.IncrementStat(1));
    EXPECT_EQ(3, Stat(p, 1, "K"));
    for (const char* field : {"REC", "RE"}) {
        stats.SetSelectedRow(row, stats.GetColFromStat(field));
        EXPECT_EQ(1, stats.CheckFieldEntryMode()) << field;
    }
    CPlixViewBoxListCtrl& pass = view->HomePass();
    pass.SetSelectedRow(row, pass.GetColFromStat("P3"));
    EXPECT_EQ(1, pass.SetEditCell("2"));
    EXPECT_EQ(2, Stat(p, 1, "P3"));
    EXPECT_EQ(3, Stat(p, 1, "PATT"));  // RE 1 + 2
}

// The pass-rating average follows what is typed: the player's rating
// points over his attempts, and the team's over the team's.
TEST_F(PlixViewBoxTest, TypedPassRatingsUpdateThePlayersAndTheTeamsAverage) {
    CPlixViewBox& view = Open(1);
    Frame().show();
    view.TeamTabs().ShowAllLists();
    view.HomeTabs().ShowAllLists();
    CPlixViewBoxListCtrl& pass = view.HomePass();
    const int avg = pass.GetColFromHeader("Avg");
    ASSERT_GE(avg, 0);
    const auto type = [&](int row, const char* field, const std::string& text) {
        pass.SetSelectedRow(row, pass.GetColFromStat(field));
        pass.setFocus(Qt::OtherFocusReason);
        QLineEdit* editor = TypeInto(pass, text);
        ASSERT_NE(editor, nullptr) << field;
        QTest::keyClick(editor, Qt::Key_Return);  // the editor commits from the event loop
        ASSERT_TRUE(Until([&] { return pass.indexWidget(pass.currentIndex()) == nullptr; })) << field;
    };
    type(0, "RE", "1");
    type(0, "P3", "4");
    EXPECT_EQ(5, Stat(HomePlayer(0), 1, "PATT"));
    EXPECT_EQ(12, Stat(HomePlayer(0), 1, "PTOT"));
    EXPECT_EQ("2.40", pass.GetItemText(0, avg));
    EXPECT_EQ("2.40", pass.GetItemText(12, avg));
    type(1, "P1", "2");
    EXPECT_EQ("1.00", pass.GetItemText(1, avg));
    EXPECT_EQ("2.00", pass.GetItemText(12, avg));  // 14 points, 7 attempts
}

// Pass ratings typed into the box score of a box-score match are what the
// Pass Ratings report, printed through File > Print Season, shows of the
// team: RE, and the reception percentage REC / (REC + RE), REC the
// receptions rated 1 to 3. (The detailed box score lists only players with
// sets played, and ratings alone give none.)
TEST_F(PlixViewBoxTest, TypedPassRatingsArePrintedInThePassRatings) {
    CPlixViewBox& view = Open(1);
    Frame().show();
    view.TeamTabs().ShowAllLists();
    view.HomeTabs().ShowAllLists();
    CPlixViewBoxListCtrl& pass = view.HomePass();
    const auto type = [&](int row, const char* field, const std::string& text) {
        pass.SetSelectedRow(row, pass.GetColFromStat(field));
        pass.setFocus(Qt::OtherFocusReason);
        QLineEdit* editor = TypeInto(pass, text);
        ASSERT_NE(editor, nullptr) << field;
        QTest::keyClick(editor, Qt::Key_Return);
        ASSERT_TRUE(Until([&] { return pass.indexWidget(pass.currentIndex()) == nullptr; })) << field;
    };
    type(0, "RE", "1");
    type(0, "P3", "4");
    type(0, "P2", "2");
    type(1, "P1", "3");
    type(1, "RE", "2");

    const figure_places::TPages pages =
        figure_places::PrintSeason([this] { Frame().GetCommandAction(ID_FILE_PRINT_SEASON)->trigger(); }, kSeason,
                                   match, {ids.homeTeam, ids.visitorTeam}, {kReportPassRatings});
    std::vector<figure_places::SPlace> places;
    for (figure_places::SPlace& place : figure_places::ReportPlaces(
             [&](int id, bool homeTeam) { return figure_places::PageOf(pages, id, homeTeam ? ids.homeTeam : 0); }))
        if (place.name == "pass ratings") places.push_back(place);
    ASSERT_EQ(places.size(), 1u);
    figure_places::ExpectPlacesAgree(
        places,
        [](bool homeTeam) {
            return figure_places::FiguresOf(homeTeam ? figure_places::TCounts{{"REC", 9}, {"RE", 3}}
                                                     : figure_places::TCounts{});
        },
        "pass ratings typed");
}

// In a play-by-play match the receptions counted from the plays are not
// lowered by a typed rating unless the scorer says so; No is the default.
TEST_F(PlixViewBoxTest, ARatingThatLowersReceptionsCountedFromPlaysAsksFirst) {
    CMainFrame& frame = Start();
    match = ids.compId;  // entered play by play
    const TPlrID p = HomePlayer(1);
    ASSERT_EQ(1, KorvexSetStat(match, 1, p, "REC", 6));
    ASSERT_EQ(frame.OpenCompetitionById(match), 1);
    ASSERT_TRUE(frame.RunCommand(ID_VIEW_BOX_BY_GAME));
    auto* view = dynamic_cast<CPlixViewBox*>(frame.GetView());
    ASSERT_NE(view, nullptr);
    frame.show();
    view->TeamTabs().ShowAllLists();
    view->HomeTabs().ShowAllLists();
    CPlixViewBoxListCtrl& pass = view->HomePass();
    const int row = pass.FindPlayer(p);
    ASSERT_GE(row, 0);
    const auto typeP3 = [&](const std::string& text) {
        pass.SetSelectedRow(row, pass.GetColFromStat("P3"));
        pass.setFocus(Qt::OtherFocusReason);
        QLineEdit* editor = TypeInto(pass, text);
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_Return);  // the editor commits from the event loop
        ASSERT_TRUE(Until([&] { return pass.indexWidget(pass.currentIndex()) == nullptr; }));
    };
    const int recCol = view->HomeStats().GetColFromStat("REC");
    // Unanswered, the question takes its default: nothing changes.
    typeP3("4");
    ASSERT_EQ(ui.messages.size(), 1u);
    const std::string asked = ui.messages.back().text;
    EXPECT_NE(asked.find("REC"), std::string::npos) << asked;
    EXPECT_NE(asked.find("by 2, from 6 to 4"), std::string::npos) << asked;
    EXPECT_EQ(ui.messages.back().type & MB_DEFBUTTON2, static_cast<unsigned>(MB_DEFBUTTON2));
    EXPECT_EQ(6, Stat(p, 1, "REC"));
    EXPECT_EQ(0, Stat(p, 1, "P3"));
    EXPECT_EQ("0", pass.GetItemText(row, pass.GetColFromStat("P3")));
    EXPECT_EQ("6", view->HomeStats().GetItemText(row, recCol));
    // Yes: the ratings decide.
    ui.answers.push_back(IDYES);
    typeP3("4");
    EXPECT_EQ(4, Stat(p, 1, "REC"));
    EXPECT_EQ(4, Stat(p, 1, "P3"));
    EXPECT_EQ("4", view->HomeStats().GetItemText(row, recCol));
    // Raising asks nothing.
    const size_t asks = ui.messages.size();
    typeP3("5");
    EXPECT_EQ(ui.messages.size(), asks);
    EXPECT_EQ(5, Stat(p, 1, "REC"));
}

// How much slower a sanitized build applies remote lines than a plain one.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kSanitizedFactor = 10;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr int kSanitizedFactor = 10;
#else
constexpr int kSanitizedFactor = 1;
#endif
#else
constexpr int kSanitizedFactor = 1;
#endif

// How long the window keeps waiting an event a clock posts every 2 ms: the
// longest it is kept from input and painting. (A QTimer of the window would
// not tell: Qt runs timers only when no posted event is waiting, and a flood
// posts all the time.)
class CWindowWaitClock {
public:
    CWindowWaitClock() {
        m_thread = std::thread([this] {
            while (m_on) {
                const auto posted = std::chrono::steady_clock::now();
                QMetaObject::invokeMethod(
                    &m_window,
                    [this, posted] {
                        const long long us = std::chrono::duration_cast<std::chrono::microseconds>(
                                                 std::chrono::steady_clock::now() - posted)
                                                 .count();
                        if (us > m_longestUs) m_longestUs = us;
                    },
                    Qt::QueuedConnection);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    ~CWindowWaitClock() { Stop(); }
    CWindowWaitClock(const CWindowWaitClock&) = delete;
    CWindowWaitClock& operator=(const CWindowWaitClock&) = delete;
    // Stops the clock; the longest wait so far, in milliseconds.
    long long Stop() {
        m_on = false;
        if (m_thread.joinable()) m_thread.join();
        QCoreApplication::processEvents();
        return m_longestUs / 1000;
    }

private:
    QObject m_window;  // what is posted to it goes with it
    std::atomic<long long> m_longestUs{0};
    std::atomic<bool> m_on{true};
    std::thread m_thread;
};

// ----- remote stats, datagram to SEASON

class PlixRemoteStatsLinkTest : public PlixViewBoxTest {
protected:
    void SetUp() override {
        PlixViewBoxTest::SetUp();
        CKvRegistry settings;
        ASSERT_EQ(1, settings.SetAllowRemoteStatsEntry(1));
        ASSERT_EQ(1, settings.SetIniString("Remote Stats", "Address", "127.0.0.1"));
        ASSERT_EQ(1, settings.SetIniString("Remote Stats", "Port", "0"));
    }
    CPlixViewBox& OpenLinked(int mode) {
        CPlixViewBox& view = Open(mode);
        EXPECT_EQ(1, view.RemoteStatsPort().IsOpen());
        port = view.RemoteStatsPort().GetBoundPort();
        return view;
    }
    void Send(const std::string& line) { sender.Send(port, line); }
    std::string Id(TPlrID p) { return std::to_string(p.GetValue()); }
    // A UDP socket bound on loopback to a port the system picks, as another
    // program would hold it; that port set as the station's "Port". The
    // socket is left open in fd.
    void HoldStationPort(int& fd) {
        fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(fd, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(0, ::bind(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at));
        socklen_t length = sizeof at;
        ASSERT_EQ(0, ::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &length));
        port = ntohs(at.sin_port);
        ASSERT_EQ(1, CKvRegistry().SetIniString("Remote Stats", "Port", std::to_string(port)));
    }

    CUdpSender sender;
    int port = 0;
};

TEST_F(PlixRemoteStatsLinkTest, IncrementsFollowTheGameAndStepDownOnce) {
    CRecordingWebCast cast;
    CWebCastScope scope(cast);
    CPlixViewBox& view = OpenLinked(1);
    const TPlrID p = HomePlayer(3);
    Send("HCH\tINCREMENT\t2\t" + Id(p) + "\tk\t1\r\n");
    ASSERT_TRUE(Until([&] { return Stat(p, 2, "K") == 1; }));
    EXPECT_EQ(1, view.GameSelector().currentIndex());
    EXPECT_EQ(2, GKorvexActiveCompClient::GetOpenPeriod());
    EXPECT_NE(cast.options.end(), std::find(cast.options.begin(), cast.options.end(),
                                            std::pair<std::string, std::string>("CurPeriod", "2")));
    // The screen follows at the next turn of the event loop.
    const int row = view.HomeStats().FindPlayer(p);
    const int pct = view.HomeStats().GetColFromHeader(" PCT ");
    EXPECT_TRUE(Until([&] { return view.HomeStats().GetItemText(row, pct) == "1.000"; }))
        << view.HomeStats().GetItemText(row, pct);
    EXPECT_EQ("1", view.HomeStats().GetItemText(12 + 2, view.HomeStats().GetColFromStat("K")));

    Send("HCH\tINCREMENT\t2\t" + Id(p) + "\tk\t5");
    ASSERT_TRUE(Until([&] { return Stat(p, 2, "K") == 6; }));
    Send("HCH\tINCREMENT\t2\t" + Id(p) + "\tk\t-3");  // one step down
    ASSERT_TRUE(Until([&] { return Stat(p, 2, "K") == 5; }));

    // Lines to ignore, then one that applies: only the last one counts.
    for (const std::string& ignored :
         std::vector<std::string>{"RVR\tINCREMENT\t2\t" + Id(p) + "\tk\t1", "HCH\tincrement\t2\t" + Id(p) + "\tk\t1",
                                  "HCH\tINCREMENT\t2\t" + Id(p) + "\tK\t1", "HCH\tSET\t2\t" + Id(p) + "\tk\t1",
                                  "HCH\tINCREMENT\t2\t" + Id(p) + " OR 1=1\tk\t1"})
        Send(ignored);
    Send("HCH\tINCREMENT\t2\t" + Id(p) + "\tdig\t1");
    ASSERT_TRUE(Until([&] { return Stat(p, 2, "DIG") == 1; }));
    EXPECT_EQ(5, Stat(p, 2, "K"));
}

TEST_F(PlixRemoteStatsLinkTest, PeriodSubstitutionsAndBadLinesInMatchTotals) {
    CPlixViewBox& view = OpenLinked(0);
    const TPlrID p = HomePlayer(4);
    // Match totals: the game field switches nothing.
    Send("HCH\tPERIOD\t3");
    Send("HCH\tSUBIN\t2\t" + Id(p));
    ASSERT_TRUE(Until([&] { return Stat(p, 1, "USERDEF2") == 2; }));
    EXPECT_EQ(-1, view.GameSelector().currentIndex());
    EXPECT_EQ(1, GKorvexActiveCompClient::GetOpenPeriod());
    EXPECT_EQ(1, Stat(p, 1, "INGAME"));
    Send("HCH\tSUBIN\t4\t" + Id(p));
    ASSERT_TRUE(Until([&] { return Stat(p, 1, "USERDEF2") == 10; }));
    EXPECT_EQ(2, Stat(p, 1, "PLAYED"));
    const auto shownPlayed = [&] {
        return view.HomeStats().GetItemText(view.HomeStats().FindPlayer(p), view.HomeStats().GetColFromStat("PLAYED"));
    };
    EXPECT_TRUE(Until([&] { return shownPlayed() == "2"; })) << shownPlayed();

    // Lines that must change nothing, then a SUBOUT that shows they were seen.
    ASSERT_EQ(1, KorvexSetStat(match, 1, HomePlayer(5), "INGAME", 1));
    const auto before = SeasonTablesText(*GKorvexSeasonDBClient::GetDatabase());
    CKorvexStatement(*GKorvexSeasonDBClient::GetDatabase(),
                     "INSERT INTO ROSTERS (TMID, NUMBER, FIRSTNAME, LASTNAME) VALUES (999, '1', 'X', 'Y')")
        .Run();
    const std::string foreign = std::to_string(Scalar("SELECT MAX(PLRID) FROM ROSTERS"));
    CUdpSender stranger("127.0.0.3");
    for (const std::string& bad : std::vector<std::string>{
             "HCH\tSUBOUT\t1\t" + Id(p) + " OR 1=1", "HCH\tSUBOUT\t1\t0; DELETE FROM SEASON",
             "HCH\tSUBIN\t1\t" + foreign, "HCH\tSUBIN\t1\t99999999999", std::string("HCH\0\tSUBOUT\t1\t", 14) + Id(p)})
        Send(bad);
    CKorvexStatement(*GKorvexSeasonDBClient::GetDatabase(), "DELETE FROM ROSTERS WHERE TMID = 999").Run();
    Send("HCH\tSUBOUT\t\t" + Id(HomePlayer(5)));
    ASSERT_TRUE(Until([&] { return Stat(HomePlayer(5), 1, "INGAME") == 0; }));
    auto after = SeasonTablesText(*GKorvexSeasonDBClient::GetDatabase());
    EXPECT_EQ(before.at("ROSTERS"), after.at("ROSTERS"));
    EXPECT_EQ(1, Stat(p, 1, "INGAME"));  // only the good SUBOUT applied
    EXPECT_EQ(10, Stat(p, 1, "USERDEF2"));
}

TEST_F(PlixRemoteStatsLinkTest, HundredLinesBackToBackAreAppliedInOrder) {
    OpenLinked(1);
    const TPlrID p = HomePlayer(2);
    for (int i = 0; i < 100; ++i) Send("HCH\tINCREMENT\t1\t" + Id(p) + "\tsa\t" + (i % 10 == 9 ? "-1" : "1"));
    // 90 steps up and 10 down, in order: never below 0, so 80.
    ASSERT_TRUE(Until([&] { return Stat(p, 1, "SA") == 80; })) << Stat(p, 1, "SA");
}

// Lines for several players back to back, as a batch takes them: each
// steps its own player's cell, and the current cell is the last line's, as
// if each line had been taken on its own.
TEST_F(PlixRemoteStatsLinkTest, LinesForSeveralPlayersStepTheirOwnRowsAndLeaveTheLastLineCurrent) {
    CPlixViewBox& view = OpenLinked(1);
    for (int i = 0; i < 60; ++i) Send("HCH\tINCREMENT\t1\t" + Id(HomePlayer(1 + i % 6)) + "\tk\t1");
    Send("HCH\tINCREMENT\t1\t" + Id(HomePlayer(4)) + "\tdig\t1");
    ASSERT_TRUE(Until([&] { return Stat(HomePlayer(4), 1, "DIG") == 1; }));
    for (int j = 1; j <= 6; ++j) EXPECT_EQ(10, Stat(HomePlayer(j), 1, "K")) << "player " << j;
    CPlixViewBoxListCtrl& grid = view.HomeStats();
    const int row = grid.FindPlayer(HomePlayer(4)), col = grid.GetColFromStat("DIG");
    ASSERT_GE(row, 0);
    EXPECT_TRUE(Until([&] { return grid.GetSelectedRow() == row && grid.GetSelectedColumn() == col; }))
        << grid.GetSelectedRow() << " " << grid.GetSelectedColumn();
    EXPECT_EQ("10", grid.GetItemText(grid.FindPlayer(HomePlayer(2)), grid.GetColFromStat("K")));
}

// Lines waiting together are applied as one batch: a line the cell
// refuses (below 0, past the largest count) or the season refuses (another
// program's trigger) is dropped alone, and every other line is credited,
// the grid showing what the season holds once the batch is over.
TEST_F(PlixRemoteStatsLinkTest, ABatchDropsItsBadLinesAloneAndCreditsTheRest) {
    CPlixViewBox& view = OpenLinked(1);
    CMainFrame& frame = Frame();
    CKorvexDatabase& db = *GKorvexSeasonDBClient::GetDatabase();
    const TPlrID a = HomePlayer(1), b = HomePlayer(2), full = HomePlayer(3), guarded = HomePlayer(4),
                 none = HomePlayer(5);
    // b has no row of game 1 yet; full's aces are at the largest count.
    CKorvexStatement(db, "DELETE FROM SEASON WHERE PERIODNUM = 1 AND PLRID = " + Id(b)).Run();
    ASSERT_EQ(1, KorvexSetStat(match, 1, full, "SA", INT32_MAX));
    for (const char* when : {"BEFORE INSERT", "BEFORE UPDATE"})
        CKorvexStatement(db, std::string("CREATE TEMP TRIGGER \"refuse ") + when + "\" " + when +
                                 " ON main.SEASON WHEN NEW.PLRID = " + Id(guarded) +
                                 " BEGIN SELECT RAISE(ABORT, 'blocks of this player are refused'); END")
            .Run();
    const long long appliedBefore = frame.GetRemoteApplied(), droppedBefore = frame.GetRemoteDropped();
    const auto line = [&](TPlrID p, const char* code, const char* amount) {
        return "HCH\tINCREMENT\t1\t" + Id(p) + "\t" + code + "\t" + amount;
    };
    const std::vector<std::string> lines = {
        line(a, "k", "1"),        line(b, "dig", "-1"),  // no row: below 0, and no row is made
        line(full, "sa", "1"),                           // past the largest count
        line(b, "dig", "2"),                             // makes b's row
        line(guarded, "bs", "1"),                        // the trigger refuses it
        line(none, "k", "-1"),                           // below 0
        line(a, "k", "1"),        line(b, "dig", "-1"), line(a, "a", "3")};
    // Sent while the window does nothing: they wait together.
    for (const std::string& l : lines) Send(l);
    QThread::msleep(300);
    ASSERT_TRUE(Until([&] {
        return frame.GetRemoteApplied() - appliedBefore + frame.GetRemoteDropped() - droppedBefore ==
               static_cast<long long>(lines.size());
    }));
    EXPECT_EQ(5, frame.GetRemoteApplied() - appliedBefore);
    EXPECT_EQ(4, frame.GetRemoteDropped() - droppedBefore);
    EXPECT_EQ(2, Stat(a, 1, "K"));
    EXPECT_EQ(3, Stat(a, 1, "ASSIST"));
    EXPECT_EQ(1, Stat(b, 1, "DIG"));
    EXPECT_EQ(INT32_MAX, Stat(full, 1, "SA"));
    EXPECT_EQ(0, Stat(guarded, 1, "BS"));
    EXPECT_EQ(0, Stat(none, 1, "K"));
    ASSERT_EQ(1u, ui.exceptions.size());
    EXPECT_NE(std::string::npos, ui.exceptions.back().find("blocks of this player are refused"))
        << ui.exceptions.back();
    // The grid, once refilled, shows the season's cells and their sums.
    CPlixViewBoxListCtrl& grid = view.HomeStats();
    const auto shown = [&](TPlrID p, const char* column) {
        return grid.GetItemText(grid.FindPlayer(p), grid.GetColFromStat(column));
    };
    const std::string kills = std::to_string(
        Scalar("SELECT SUM(K) FROM SEASON WHERE PERIODNUM = 1 AND COMPID = " + std::to_string(match) +
               " AND PLRID IN (SELECT PLRID FROM ROSTERS WHERE TMID = " + std::to_string(ids.homeTeam) + ")"));
    const auto teamKills = [&] { return grid.GetItemText(grid.GetPlayerRowCount(), grid.GetColFromStat("K")); };
    ASSERT_TRUE(Until([&] { return teamKills() == kills; })) << teamKills() << " shown, the season " << kills;
    EXPECT_EQ("2", shown(a, "K"));
    EXPECT_EQ("3", shown(a, "ASSIST"));
    EXPECT_EQ("1", shown(b, "DIG"));
    EXPECT_EQ("2147483647", shown(full, "SA"));
    EXPECT_EQ("0", shown(none, "K"));
    for (const char* when : {"BEFORE INSERT", "BEFORE UPDATE"})
        CKorvexStatement(db, std::string("DROP TRIGGER temp.\"refuse ") + when + "\"").Run();
}

TEST_F(PlixRemoteStatsLinkTest, ThePortClosesWithTheSettingAndWithTheView) {
    CPlixViewBox& view = OpenLinked(1);
    CMainFrame& frame = Frame();
    const TPlrID p = HomePlayer(6);
    ASSERT_TRUE(frame.RunCommand(ID_CONFIG_ALLOW_REMOTE_STATS));  // off
    EXPECT_EQ(0, view.RemoteStatsPort().IsOpen());
    Send("HCH\tINCREMENT\t1\t" + Id(p) + "\tk\t1");
    ASSERT_TRUE(frame.RunCommand(ID_CONFIG_ALLOW_REMOTE_STATS));  // on again
    ASSERT_EQ(1, view.RemoteStatsPort().IsOpen());
    port = view.RemoteStatsPort().GetBoundPort();
    Send("HCH\tINCREMENT\t1\t" + Id(p) + "\tdig\t1");
    ASSERT_TRUE(Until([&] { return Stat(p, 1, "DIG") == 1; }));
    EXPECT_EQ(0, Stat(p, 1, "K"));  // sent while closed

    // Lines waiting when the view goes are freed unapplied.
    Send("HCH\tINCREMENT\t1\t" + Id(p) + "\tk\t1");
    QElapsedTimer waited;
    waited.start();
    while (view.RemoteStatsPort().GetWaiting() < 1 && waited.elapsed() < TestBoundMs(20000)) QThread::msleep(5);
    ASSERT_EQ(1, view.RemoteStatsPort().GetWaiting());
    frame.CloseCompetition();
    ASSERT_EQ(nullptr, dynamic_cast<CPlixViewBox*>(frame.GetView()));
    QCoreApplication::processEvents();
    EXPECT_EQ(0, Stat(p, 1, "K"));
    CUdpSender late;
    late.Send(port, "HCH\tINCREMENT\t1\t" + Id(p) + "\tk\t1");
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(0, Stat(p, 1, "K"));
}

// The scorer moves between View > Box Score by Game and Box Score by Match
// while the station sends kills: the lines waiting for the window as the
// screens change, and those sent after to the port the station knows, are
// all the match's; only the one line of a sender not allowed is dropped,
// and counted once.
TEST_F(PlixRemoteStatsLinkTest, LinesSentWhileTheScorerSwitchesBoxScoresAreAllCredited) {
    ASSERT_EQ(1, CKvRegistry().SetIniString("Remote Stats", "Allowed Senders", "127.0.0.1"));
    OpenLinked(1);
    CMainFrame& frame = Frame();
    const TPlrID p = HomePlayer(4);
    const long long droppedBefore = frame.GetRemoteDropped();
    CUdpSender("127.0.0.2").Send(port, "HCH\tINCREMENT\t2\t" + Id(p) + "\tk\t1");
    Send("HCH\tINCREMENT\t2\t" + Id(p) + "\tk\t1");
    int sent = 1;
    ASSERT_TRUE(Until([&] { return Stat(p, 2, "K") == 1 && frame.GetRemoteDropped() - droppedBefore == 1; }));
    for (const int mode : {0, 1, 0}) {
        SCOPED_TRACE(mode == 0 ? "to Box Score by Match" : "to Box Score by Game");
        auto* shown = dynamic_cast<CPlixViewBox*>(frame.GetView());
        ASSERT_NE(nullptr, shown);
        for (int i = 0; i < 3; ++i) Send("HCH\tINCREMENT\t2\t" + Id(p) + "\tk\t1");
        sent += 3;
        QElapsedTimer waited;
        waited.start();
        while (shown->RemoteStatsPort().GetWaiting() < 3 && waited.elapsed() < TestBoundMs(20000)) QThread::msleep(5);
        ASSERT_EQ(3, shown->RemoteStatsPort().GetWaiting());
        Menu(mode == 0 ? ID_VIEW_BOX_BY_MATCH : ID_VIEW_BOX_BY_GAME);
        ASSERT_EQ(mode, frame.GetViewMode());
        ASSERT_NE(nullptr, dynamic_cast<CPlixViewBox*>(frame.GetView()));
        Send("HCH\tINCREMENT\t2\t" + Id(p) + "\tk\t1");
        ++sent;
        EXPECT_TRUE(Until([&] { return Stat(p, 2, "K") == sent; })) << Stat(p, 2, "K") << " of " << sent;
    }
    EXPECT_EQ(1, frame.GetRemoteDropped() - droppedBefore);
    // The match's box score shows them all.
    CPlixViewBoxListCtrl& grid = dynamic_cast<CPlixViewBox*>(frame.GetView())->HomeStats();
    EXPECT_TRUE(Until([&] { return grid.GetItemText(grid.FindPlayer(p), grid.GetColFromStat("K")) == "13"; }))
        << grid.GetItemText(grid.FindPlayer(p), grid.GetColFromStat("K"));
}

// Lines the station sent while one match was open and that the window had
// not taken yet when the scorer opened another match (of the same home team,
// from File > Recent Matches) are not credited to that match: they are
// counted as dropped, and the new match's own lines apply.
TEST_F(PlixRemoteStatsLinkTest, LinesOfTheMatchLeftAreNotCreditedToTheMatchOpenedNext) {
    CMainFrame& frame = Start();
    const unsigned long next = AddMatch(1, 1);
    ASSERT_EQ(1, frame.OpenCompetitionById(next));
    match = AddMatch(1, 1);
    ASSERT_EQ(1, frame.OpenCompetitionById(match));
    auto* left = dynamic_cast<CPlixViewBox*>(frame.GetView());
    ASSERT_NE(nullptr, left);
    port = left->RemoteStatsPort().GetBoundPort();
    const TPlrID p = HomePlayer(2);
    for (int i = 0; i < 3; ++i) Send("HCH\tINCREMENT\t1\t" + Id(p) + "\tk\t1");
    QElapsedTimer waited;
    waited.start();
    while (left->RemoteStatsPort().GetWaiting() < 3 && waited.elapsed() < TestBoundMs(20000)) QThread::msleep(5);
    ASSERT_EQ(3, left->RemoteStatsPort().GetWaiting());
    const long long appliedBefore = frame.GetRemoteApplied(), droppedBefore = frame.GetRemoteDropped();

    QMenu* recent = nullptr;
    for (QMenu* menu : frame.findChildren<QMenu*>())
        if (menu->title() == "Recent &Matches") recent = menu;
    ASSERT_NE(nullptr, recent);
    const std::string file = std::filesystem::path(GKorvexNameGenerator::GetPbpFilePath(kSeason, next)).filename();
    QAction* item = nullptr;
    for (QAction* action : recent->actions())
        if (action->text().endsWith(QString::fromStdString(file))) item = action;
    ASSERT_NE(nullptr, item);
    item->trigger();
    ASSERT_EQ(next, GKorvexActiveCompClient::GetOpenCompIDValue());
    auto* opened = dynamic_cast<CPlixViewBox*>(frame.GetView());
    ASSERT_NE(nullptr, opened);
    ASSERT_TRUE(Until(
        [&] { return frame.GetRemoteApplied() - appliedBefore + frame.GetRemoteDropped() - droppedBefore >= 3; }));
    EXPECT_EQ(3, frame.GetRemoteDropped() - droppedBefore);
    EXPECT_EQ(0, Stat(p, 1, "K"));  // the left match was closed before they were taken
    match = next;
    EXPECT_EQ(0, Stat(p, 1, "K")) << "the left match's kills went to the match opened next";

    port = opened->RemoteStatsPort().GetBoundPort();
    Send("HCH\tINCREMENT\t1\t" + Id(p) + "\tdig\t1");
    ASSERT_TRUE(Until([&] { return Stat(p, 1, "DIG") == 1; }));
    EXPECT_EQ(0, Stat(p, 1, "K"));
    EXPECT_EQ(3, frame.GetRemoteDropped() - droppedBefore);
}

// The scorer is typing a figure into a cell of the home grid when the
// station's lines arrive: each line steps its own player's cell, the editor
// stays on the typed cell with what was typed, and on Enter the figure goes
// into that cell (over a line's step of the same cell). A line that moves
// to another game first stores what is typed in the game it was typed for.
TEST_F(PlixRemoteStatsLinkTest, LinesArrivingWhileTheScorerTypesLeaveTheTypedCellToTheScorer) {
    CPlixViewBox& view = OpenLinked(1);
    Frame().show();
    CPlixViewBoxListCtrl& grid = view.HomeStats();
    const TPlrID typed = HomePlayer(1), remote = HomePlayer(5);
    const int digs = grid.GetColFromStat("DIG");
    grid.SetSelectedRow(grid.FindPlayer(typed), digs);
    grid.setFocus(Qt::OtherFocusReason);
    QLineEdit* editor = TypeInto(grid, "4");
    ASSERT_NE(nullptr, editor);
    Send("HCH\tINCREMENT\t1\t" + Id(typed) + "\tdig\t1");  // the typed cell: the figure typed wins
    Send("HCH\tINCREMENT\t1\t" + Id(remote) + "\tk\t1");
    Send("HCH\tSUBIN\t1\t" + Id(remote));
    ASSERT_TRUE(Until([&] { return Stat(remote, 1, "INGAME") == 1; }));
    QCoreApplication::processEvents();  // the grid's refresh
    // The scorer goes on typing, then presses Enter.
    ASSERT_EQ(editor, grid.indexWidget(grid.currentIndex()));
    QTest::keyClicks(editor, "2");
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(Until([&] { return grid.indexWidget(grid.currentIndex()) == nullptr; }));
    EXPECT_EQ(42, Stat(typed, 1, "DIG"));
    EXPECT_EQ(1, Stat(remote, 1, "K"));
    EXPECT_EQ(0, Stat(remote, 1, "DIG"));
    // The grid shows both once the editor has closed.
    EXPECT_TRUE(Until([&] { return grid.GetItemText(grid.FindPlayer(remote), grid.GetColFromStat("K")) == "1"; }));
    EXPECT_EQ("42", grid.GetItemText(grid.FindPlayer(typed), digs));

    // The station moves to game 2 while the scorer types a figure of game 1:
    // the figure is game 1's.
    grid.SetSelectedRow(grid.FindPlayer(typed), digs);
    ASSERT_NE(nullptr, TypeInto(grid, "7"));
    Send("HCH\tPERIOD\t2");
    ASSERT_TRUE(Until([&] { return GKorvexActiveCompClient::GetOpenPeriod() == 2; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(7, Stat(typed, 1, "DIG"));
    EXPECT_EQ(0, Stat(typed, 2, "DIG"));
    EXPECT_TRUE(Until([&] { return grid.GetItemText(grid.FindPlayer(typed), digs) == "0"; }))
        << grid.GetItemText(grid.FindPlayer(typed), digs);
}

// The station's kills arrive while the Rosters dialog tells the scorer that
// a player with statistics cannot be deleted: the question is asked in the
// middle of the roster's save, which is then undone. The kills are credited
// once the save is over, and none of them goes back with it.
TEST_F(PlixRemoteStatsLinkTest, LinesArrivingWhileAnotherActionAsksAreCreditedAfterIt) {
    CPlixViewBox& view = OpenLinked(1);
    CMainFrame& frame = Frame();
    const TPlrID kept = HomePlayer(2), remote = HomePlayer(5);
    ASSERT_EQ(1, KorvexSetStat(match, 1, kept, "DIG", 3));  // has statistics: cannot be deleted
    // The boxes are the program's own, shown by the window (until the
    // dialog has closed: nothing below returns before that).
    CKorvexQtUIService qtUi;
    qtUi.SetParent(&frame);
    SetUIService(&qtUi);
    const long long appliedBefore = frame.GetRemoteApplied();
    std::string told;
    WhenShown<CKorvexDlgRosters>([&](CKorvexDlgRosters* dlg) {
        QComboBox* chooser = dlg->GetTeamChooser();
        chooser->setCurrentIndex(chooser->findData(static_cast<qulonglong>(ids.homeTeam)));
        QTableWidget* table = dlg->GetTable();
        for (int r = 0; r < table->rowCount(); ++r)
            if (table->item(r, 0)->data(Qt::UserRole).toULongLong() == kept.GetValue()) table->setCurrentCell(r, 0);
        dlg->findChild<QPushButton*>("deleteRow")->click();
        WhenShown<QMessageBox>([&](QMessageBox* box) {
            told = box->text().toStdString();
            for (int i = 0; i < 3; ++i) Send("HCH\tINCREMENT\t1\t" + Id(remote) + "\tk\t1");
            // The lines reach the window while the question is open.
            QElapsedTimer waited;
            waited.start();
            while (view.RemoteStatsPort().GetWaiting() + (frame.GetRemoteApplied() - appliedBefore) < 3 &&
                   waited.elapsed() < TestBoundMs(20000))
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        });
        dlg->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        if (dlg->isVisible()) dlg->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
    });
    Menu(ID_CONFIG_ROSTERS);
    SetUIService(&ui);
    EXPECT_NE(std::string::npos, told.find("cannot be deleted")) << told;
    EXPECT_EQ(1, Scalar("SELECT COUNT(*) FROM ROSTERS WHERE PLRID = " + Id(kept)));
    EXPECT_TRUE(Until([&] { return frame.GetRemoteApplied() - appliedBefore == 3; }))
        << frame.GetRemoteApplied() - appliedBefore;
    EXPECT_EQ(3, Stat(remote, 1, "K")) << "the station's kills went back with the roster's save";
    CPlixViewBoxListCtrl& grid = view.HomeStats();
    EXPECT_TRUE(Until([&] { return grid.GetItemText(grid.FindPlayer(remote), grid.GetColFromStat("K")) == "3"; }))
        << grid.GetItemText(grid.FindPlayer(remote), grid.GetColFromStat("K"));
}

// The station's lines arrive while the scorer edits the home roster in
// Rosters...: he deletes a player with no figures yet, whom the station then
// credits, and clears "Active" for another. The save is refused, as for any
// player with statistics, and the credited player keeps his roster row and
// his figures. Once "Active" is cleared, a line for that player (his row
// has gone) and one for an id nobody has credit nobody, and are counted as
// dropped, in the status bar too.
TEST_F(PlixRemoteStatsLinkTest, LinesArrivingWhileTheRosterIsEditedCreditOnlyPlayersTheMatchKeeps) {
    CPlixViewBox& view = OpenLinked(1);
    CMainFrame& frame = Frame();
    const TPlrID credited = HomePlayer(3), idle = HomePlayer(4);
    const std::string nobody = std::to_string(Scalar("SELECT MAX(PLRID) FROM ROSTERS") + 1000);
    const long long appliedBefore = frame.GetRemoteApplied(), droppedBefore = frame.GetRemoteDropped();
    const auto editHomeRoster = [&](const std::function<void(CKorvexDlgRosters*, QTableWidget*, int, int)>& act) {
        bool shown = false;
        WhenShown<CKorvexDlgRosters>([&](CKorvexDlgRosters* dlg) {
            shown = true;
            QComboBox* chooser = dlg->GetTeamChooser();
            chooser->setCurrentIndex(chooser->findData(static_cast<qulonglong>(ids.homeTeam)));
            QTableWidget* table = dlg->GetTable();
            int credRow = -1, idleRow = -1;
            for (int r = 0; r < table->rowCount(); ++r) {
                const auto id = table->item(r, 0)->data(Qt::UserRole).toULongLong();
                if (id == credited.GetValue()) credRow = r;
                if (id == idle.GetValue()) idleRow = r;
            }
            act(dlg, table, credRow, idleRow);
            dlg->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
            if (dlg->isVisible()) dlg->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
        });
        Menu(ID_CONFIG_ROSTERS);
        ASSERT_TRUE(shown);
    };
    editHomeRoster([&](CKorvexDlgRosters* dlg, QTableWidget* table, int credRow, int) {
        ASSERT_GE(credRow, 0);
        table->setCurrentCell(credRow, 0);
        dlg->findChild<QPushButton*>("deleteRow")->click();
        Send("HCH\tINCREMENT\t1\t" + Id(credited) + "\tk\t1");
        Send("HCH\tINCREMENT\t2\t" + Id(credited) + "\tdig\t1");
        // Credited while the dialog is open.
        EXPECT_TRUE(Until([&] { return frame.GetRemoteApplied() - appliedBefore == 2; }));
    });
    ASSERT_EQ(1u, ui.messages.size());
    EXPECT_NE(std::string::npos, ui.messages[0].text.find("cannot be deleted")) << ui.messages[0].text;
    EXPECT_EQ(1, Scalar("SELECT COUNT(*) FROM ROSTERS WHERE PLRID = " + Id(credited)));
    EXPECT_EQ(1, Stat(credited, 1, "K"));
    EXPECT_EQ(1, Stat(credited, 2, "DIG"));

    editHomeRoster([&](CKorvexDlgRosters*, QTableWidget* table, int, int idleRow) {
        ASSERT_GE(idleRow, 0);
        table->item(idleRow, 5)->setCheckState(Qt::Unchecked);
    });
    ASSERT_EQ(0, Scalar("SELECT PLRACTIVE FROM ROSTERS WHERE PLRID = " + Id(idle)));
    ASSERT_LT(view.HomeStats().FindPlayer(idle), 0);
    Send("HCH\tINCREMENT\t2\t" + Id(idle) + "\tk\t1");
    Send("HCH\tINCREMENT\t2\t" + nobody + "\tk\t1");
    Send("HCH\tSUBOUT\t2\t" + nobody);
    Send("HCH\tINCREMENT\t2\t" + Id(credited) + "\tdig\t1");
    ASSERT_TRUE(Until([&] { return Stat(credited, 2, "DIG") == 2 && frame.GetRemoteDropped() - droppedBefore == 3; }))
        << frame.GetRemoteDropped() - droppedBefore << " dropped";
    EXPECT_EQ(3, frame.GetRemoteApplied() - appliedBefore);
    EXPECT_EQ(0, Scalar("SELECT COUNT(*) FROM SEASON WHERE PLRID IN (" + Id(idle) + ", " + nobody + ")"));
    EXPECT_EQ(Format("Remote stats: %lld lines dropped", frame.GetRemoteDropped()),
              frame.GetKorvexStatusBar()->GetDroppedNotice());
    // The grid of game 2 shows the credited player's two digs.
    CPlixViewBoxListCtrl& grid = view.HomeStats();
    EXPECT_TRUE(Until([&] { return grid.GetItemText(grid.FindPlayer(credited), grid.GetColFromStat("DIG")) == "2"; }))
        << grid.GetItemText(grid.FindPlayer(credited), grid.GetColFromStat("DIG"));
}

// What the station sent is the match's in every report, summed over its
// games, as the counts sent make it by the NCAA rules; lines sent once the
// scorer has finished the match are counted as dropped and credit nothing,
// and once it is reopened the station's lines count again.
TEST_F(PlixRemoteStatsLinkTest, TheStationsFiguresAreTheReportsAndAFinishedMatchTakesNone) {
    CPlixViewBox& view = OpenLinked(1);
    CMainFrame& frame = Frame();
    const TPlrID a = HomePlayer(1), b = HomePlayer(2);
    const TPlrID v = TPlrID(SampleSeasonRoster(ids.visitorTeam).at(1));
    const auto send = [&](int game, TPlrID p, const char* code, int amount, int times) {
        for (int i = 0; i < times; ++i)
            Send("HCH\tINCREMENT\t" + std::to_string(game) + "\t" + Id(p) + "\t" + code + "\t" +
                 std::to_string(amount));
    };
    // The players come on as the station says: each game they play is marked.
    for (const auto& [game, p] : std::vector<std::pair<int, TPlrID>>{{1, a}, {1, b}, {2, a}, {2, b}, {2, v}})
        Send("HCH\tSUBIN\t" + std::to_string(game) + "\t" + Id(p));
    send(1, a, "k", 1, 4);
    send(1, a, "k", -2, 1);  // one step down
    send(1, b, "k", 2, 1);
    send(1, a, "dig", 1, 3);
    send(1, b, "sa", 1, 2);
    send(1, a, "bs", 1, 1);
    send(2, b, "ba", 1, 2);
    send(2, a, "k", 1, 1);
    send(2, a, "a", 3, 1);
    send(2, v, "k", 1, 1);  // a visiting player's row takes the step as well
    send(2, v, "dig", 1, 2);
    const figure_places::TCounts home = {{"K", 3 + 2 + 1}, {"DIG", 3}, {"SA", 2}, {"BS", 1}, {"BA", 2}};
    const figure_places::TCounts visitors = {{"K", 1}, {"DIG", 2}};
    ASSERT_TRUE(Until([&] { return Stat(v, 2, "DIG") == 2; }));
    EXPECT_EQ(3, Stat(a, 1, "K"));
    EXPECT_EQ(1, Stat(a, 2, "K"));
    EXPECT_EQ(3, Stat(a, 2, "ASSIST"));

    Menu(ID_GAME_MATCH_FINISHED);
    ASSERT_TRUE(GKorvexActiveCompClient::IsCompFinished());
    const long long droppedBefore = frame.GetRemoteDropped();
    send(2, a, "k", 1, 2);
    ASSERT_TRUE(Until([&] { return frame.GetRemoteDropped() - droppedBefore == 2; }));

    const figure_places::TPages pages =
        figure_places::PrintSeason([this] { Frame().GetCommandAction(ID_FILE_PRINT_SEASON)->trigger(); }, kSeason,
                                   match, {ids.homeTeam, ids.visitorTeam}, figure_places::kPlaceReports);
    std::vector<figure_places::SPlace> places = figure_places::ReportPlaces([&](int id, bool homeTeam) {
        return figure_places::PageOf(pages, id, homeTeam ? ids.homeTeam : ids.visitorTeam);
    });
    // Team Statistics prints a reception percentage of no receptions its own
    // way (in both columns); every other figure of it is in the places left.
    std::erase_if(places,
                  [](const figure_places::SPlace& place) { return place.name.rfind("team statistics", 0) == 0; });
    figure_places::ExpectPlacesAgree(
        places, [&](bool homeTeam) { return figure_places::FiguresOf(homeTeam ? home : visitors); },
        "the station's figures, the match finished");

    Menu(ID_GAME_MATCH_FINISHED);  // reopened
    ASSERT_FALSE(GKorvexActiveCompClient::IsCompFinished());
    send(2, a, "k", 1, 1);
    ASSERT_TRUE(Until([&] { return Stat(a, 2, "K") == 2; }));
    CPlixViewBoxListCtrl& grid = view.HomeStats();
    EXPECT_TRUE(Until([&] { return grid.GetItemText(grid.FindPlayer(a), grid.GetColFromStat("K")) == "2"; }));
    EXPECT_EQ(3, Stat(a, 1, "K"));
}

// Another program holds the remote-stats port when the match opens: the
// scorer is told which port and why, and once that program has let it go,
// Allow Remote Stats Entry turned off and on again opens it and the
// station's lines are credited.
TEST_F(PlixRemoteStatsLinkTest, APortAnotherProgramHoldsIsNamedAndTakenWhenTheLinkIsTurnedOnAgain) {
    int other = -1;
    ASSERT_NO_FATAL_FAILURE(HoldStationPort(other));

    CPlixViewBox& view = Open(1);
    EXPECT_EQ(0, view.RemoteStatsPort().IsOpen());
    ASSERT_EQ(1u, ui.messages.size());
    EXPECT_NE(std::string::npos, ui.messages[0].text.find("port " + std::to_string(port))) << ui.messages[0].text;
    EXPECT_NE(std::string::npos, ui.messages[0].text.find(std::strerror(EADDRINUSE))) << ui.messages[0].text;

    ::close(other);
    const TPlrID p = HomePlayer(3);
    Menu(ID_CONFIG_ALLOW_REMOTE_STATS);  // off
    Menu(ID_CONFIG_ALLOW_REMOTE_STATS);  // on again
    ASSERT_EQ(1, view.RemoteStatsPort().IsOpen());
    EXPECT_EQ(port, view.RemoteStatsPort().GetBoundPort());
    EXPECT_TRUE(Frame().QueryCommand(ID_CONFIG_ALLOW_REMOTE_STATS).IsChecked());
    Send("HCH\tINCREMENT\t1\t" + Id(p) + "\tbs\t1");
    EXPECT_TRUE(Until([&] { return Stat(p, 1, "BS") == 1; }));
    EXPECT_EQ(1u, ui.messages.size());
}

// In game-by-game entry a line for a game the match does not have (yet) is
// not credited to the game open now; a line for one of its games is.
TEST_F(PlixRemoteStatsLinkTest, LinesForAGameTheMatchDoesNotHaveAreDropped) {
    CPlixViewBox& view = OpenLinked(1);
    ASSERT_EQ(3, view.GameSelector().count());
    CMainFrame& frame = Frame();
    const TPlrID p = HomePlayer(3), q = HomePlayer(4);
    const long long droppedBefore = frame.GetRemoteDropped();
    Send("HCH\tINCREMENT\t4\t" + Id(p) + "\tk\t2");
    Send("HCH\tSUBIN\t5\t" + Id(q));
    Send("HCH\tINCREMENT\t3\t" + Id(p) + "\tdig\t1");
    ASSERT_TRUE(Until([&] { return Stat(p, 3, "DIG") == 1; }));
    EXPECT_EQ(3, GKorvexActiveCompClient::GetOpenPeriod());
    for (int g = 1; g <= 3; ++g) {
        EXPECT_EQ(0, Stat(p, g, "K")) << g;
        EXPECT_EQ(0, Stat(q, g, "INGAME")) << g;
        EXPECT_EQ(0, Stat(q, g, "PLAYED")) << g;
    }
    EXPECT_EQ(2, frame.GetRemoteDropped() - droppedBefore);
}

// Configure > Matches raises the open match's games from 3 to 4, then lowers
// them to 2 while game 4 is open: the box score offers the games the match
// has, the station's line for game 4 lands in game 4 once the match has it,
// and a line for game 3 once it has gone is dropped.
TEST_F(PlixRemoteStatsLinkTest, TheGamesSavedInTheMatchDialogAreTheGamesOfTheBoxScoreAndTheStation) {
    CPlixViewBox& view = OpenLinked(1);
    CMainFrame& frame = Frame();
    const TPlrID p = HomePlayer(3);
    const auto saveGames = [&](const char* games) {
        bool shown = false;
        WhenShown<CPlixDlgMatchFull>([&](CPlixDlgMatchFull* dlg) {
            shown = true;
            dlg->m_matchSelect->setCurrentIndex(dlg->m_matchSelect->findData(static_cast<qulonglong>(match)));
            dlg->m_numPeriods->selectAll();
            QTest::keyClicks(dlg->m_numPeriods, games);
            QTest::mouseClick(dlg->m_save, Qt::LeftButton);
            QTest::mouseClick(dlg->m_close, Qt::LeftButton);
        });
        Menu(ID_CONFIG_MATCHES);
        EXPECT_TRUE(shown);
    };
    saveGames("4");
    ASSERT_EQ(4, Scalar("SELECT NUMPERIODS FROM COMPETITIONS WHERE COMPID = " + std::to_string(match)));
    EXPECT_EQ(4, view.GameSelector().count());
    Send("HCH\tINCREMENT\t4\t" + Id(p) + "\tk\t1");
    ASSERT_TRUE(Until([&] { return Stat(p, 4, "K") == 1; }));
    EXPECT_EQ(3, view.GameSelector().currentIndex());
    Send("HCH\tINCREMENT\t3\t" + Id(p) + "\tk\t1");
    Send("HCH\tINCREMENT\t4\t" + Id(p) + "\tk\t1");
    ASSERT_TRUE(Until([&] { return Stat(p, 4, "K") == 2; }));

    ui.answers = {IDYES};  // games 3 and 4 have figures: they go
    saveGames("2");
    ASSERT_EQ(2, Scalar("SELECT NUMPERIODS FROM COMPETITIONS WHERE COMPID = " + std::to_string(match)));
    EXPECT_EQ(2, view.GameSelector().count());
    EXPECT_EQ(1, GKorvexActiveCompClient::GetOpenPeriod());
    EXPECT_EQ(0, view.GameSelector().currentIndex());
    const long long droppedBefore = frame.GetRemoteDropped();
    Send("HCH\tINCREMENT\t3\t" + Id(p) + "\tk\t1");
    Send("HCH\tINCREMENT\t2\t" + Id(p) + "\tdig\t1");
    ASSERT_TRUE(Until([&] { return Stat(p, 2, "DIG") == 1; }));
    EXPECT_EQ(0, Scalar("SELECT COUNT(*) FROM SEASON WHERE PERIODNUM > 2 AND COMPID = " + std::to_string(match)));
    EXPECT_EQ(1, frame.GetRemoteDropped() - droppedBefore);
}

// A flood of lines sent back to back never holds the window for long;
// every line applied is credited once, and every line that is not is
// counted as dropped, in the status bar too.
TEST_F(PlixRemoteStatsLinkTest, AFloodKeepsTheWindowAnsweringAndCountsEveryLineNotApplied) {
    struct SFlood {
        const char* name;
        int entryMode;
        int lines;
        // The i-th line of the flood for player p.
        std::function<std::string(int, const std::string&)> line;
    };
    const SFlood floods[] = {
        {"kills", 1, 200000, [](int, const std::string& p) { return "HCH\tINCREMENT\t1\t" + p + "\tk\t1"; }},
        {"substitutions", 0, 20000,
         [](int i, const std::string& p) { return "HCH\tSUBIN\t" + std::to_string(1 + i % 5) + "\t" + p; }},
    };
    // The season in memory: what is measured is the window's work, not the
    // disk's flushes (a loaded disk takes 100 ms and more for one).
    TempFolder memory(TempFolder::MemoryBase());
    GKorvexNameGenerator::SetDataRoot((memory.Path() / "data").string());
    ids = CreateSampleSeason(kSeason);
    ASSERT_NE(ids.compId, 0u);
    GKorvexSeasonDBClient::CloseSeason();
    for (const SFlood& flood : floods) {
        SCOPED_TRACE(flood.name);
        CPlixViewBox& view = OpenLinked(flood.entryMode);
        CMainFrame& frame = Frame();
        const TPlrID p = HomePlayer(1), probe = HomePlayer(2);
        const long long appliedBefore = frame.GetRemoteApplied(), droppedBefore = frame.GetRemoteDropped();

        QCoreApplication::processEvents();
        CWindowWaitClock clock;
        std::atomic<bool> sent{false};
        std::thread sender([&] {
            CUdpSender station;
            for (int i = 0; i < flood.lines; ++i) station.Send(port, flood.line(i, Id(p)));
            sent = true;
        });
        // Once the flood is sent, a dig now and then for another player: the
        // system reports what it lost with the next line it delivers.
        int probes = 0;
        auto accounted = [&] {
            return frame.GetRemoteApplied() - appliedBefore + frame.GetRemoteDropped() - droppedBefore ==
                   flood.lines + probes;
        };
        QElapsedTimer waited;
        waited.start();
        auto lastProbe = std::chrono::steady_clock::now();
        while (!(sent && accounted()) && waited.elapsed() < TestBoundMs(120000)) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (sent && std::chrono::steady_clock::now() - lastProbe > std::chrono::milliseconds(50)) {
                if (sender.joinable()) sender.join();
                Send("HCH\tINCREMENT\t1\t" + Id(probe) + "\tdig\t1");
                ++probes;
                lastProbe = std::chrono::steady_clock::now();
            }
        }
        if (sender.joinable()) sender.join();
        const long long longestMs = clock.Stop();
        ASSERT_TRUE(accounted()) << "applied " << frame.GetRemoteApplied() - appliedBefore << ", dropped "
                                 << frame.GetRemoteDropped() - droppedBefore << ", sent " << flood.lines + probes;
        const long long applied = frame.GetRemoteApplied() - appliedBefore;
        EXPECT_GT(applied, 0);
        // The wait is some tens of milliseconds even with the machine's
        // cores three times over busy, more under a sanitizer on a loaded
        // machine. The bound only catches a window that stopped answering;
        // the figure is printed and kept.
        RecordProperty(std::string("longest wait ms ") + flood.name, static_cast<int>(longestMs));
        std::string load;
        std::getline(std::ifstream("/proc/loadavg"), load);
        std::printf("Longest wait of the window under a flood of %d %s: %lld ms (load %s)\n", flood.lines, flood.name,
                    longestMs, load.c_str());
        EXPECT_LT(longestMs, TestBoundMs(10000)) << "an event waited this long (ms) for the window";
        if (flood.entryMode == 1) {
            // Each applied line is one kill or one dig.
            EXPECT_EQ(Stat(p, 1, "K") + Stat(probe, 1, "DIG"), applied);
        } else {
            // Every game came on at least once; each line sets only bits.
            EXPECT_EQ(31, Stat(p, 1, "USERDEF2"));
            EXPECT_EQ(5, Stat(p, 1, "PLAYED"));
        }
        const std::string dropped = frame.GetKorvexStatusBar()->GetDroppedNotice();
        if (frame.GetRemoteDropped() > 0) {
            EXPECT_EQ(dropped, "Remote stats: " + std::to_string(frame.GetRemoteDropped()) + " lines dropped");
        }
        // The screen shows what the season holds.
        if (flood.entryMode == 1) {
            const int row = view.HomeStats().FindPlayer(p);
            EXPECT_EQ(std::to_string(Stat(p, 1, "K")),
                      view.HomeStats().GetItemText(row, view.HomeStats().GetColFromStat("K")));
        }
        Stop();
    }
}

// A thousand and twenty-four lines waiting of PERIOD (switching the game
// each time) and then of SUBIN (in each game of the match in turn) are
// applied in batches, the window answering meanwhile, and the screen ends on
// the game of the last line. How fast a batch goes is bench_remotestatsbatch's
// to measure; here a bound only catches a hang.
TEST_F(PlixRemoteStatsLinkTest, WaitingPeriodAndSubstitutionLinesAreAppliedInBatches) {
    CPlixViewBox& view = OpenLinked(1);
    const int games = view.GameSelector().count();
    ASSERT_GE(games, 3);
    const auto game = [games](int i) { return std::to_string(1 + (i + 1) % games); };
    const struct {
        const char* name;
        std::function<std::string(int, const std::string&)> line;
    } kinds[] = {
        {"PERIOD", [&](int i, const std::string&) { return "HCH\tPERIOD\t" + game(i); }},
        {"SUBIN", [&](int i, const std::string& p) { return "HCH\tSUBIN\t" + game(i) + "\t" + p; }},
    };
    CMainFrame& frame = Frame();
    const TPlrID p = HomePlayer(3);
    const int lines = CPlixRemoteStatsPortEx::kMaxWaiting;
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const long long before = frame.GetRemoteApplied() + frame.GetRemoteDropped();
        // Sent while the window does nothing: they wait, read by the port.
        for (int i = 0; i < lines; ++i) {
            Send(kind.line(i, Id(p)));
            if (i % 64 == 63) std::this_thread::sleep_for(std::chrono::milliseconds(2));  // the port reads them
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // The clock starts with the window's first turn at them.
        QElapsedTimer took;
        took.start();
        CWindowWaitClock clock;
        const bool all = Until([&] { return frame.GetRemoteApplied() + frame.GetRemoteDropped() - before >= lines; });
        const qint64 ms = took.elapsed();
        const long long longest = clock.Stop();
        ASSERT_TRUE(all) << frame.GetRemoteApplied() + frame.GetRemoteDropped() - before;
        std::printf("%d waiting %s lines applied in %lld ms, the window waiting at most %lld ms\n", lines, kind.name,
                    static_cast<long long>(ms), longest);
        // The window's longest wait is some slices of the batch; the bound
        // only catches a window that stopped answering (ten times wider in a
        // sanitized build, whose every write to the season takes some 15 ms;
        // PLIX_TEST_SLOWNESS adds the load of the machine).
        EXPECT_LT(longest, TestBoundMs(5000 * kSanitizedFactor));
        // The screen ends on the game of the last line.
        const int last = 1 + lines % games;
        EXPECT_EQ(last, GKorvexActiveCompClient::GetOpenPeriod());
        EXPECT_EQ(last - 1, view.GameSelector().currentIndex());
    }
    // Each game had its substitution; the player is in the last one.
    for (int g = 1; g <= games; ++g) {
        EXPECT_EQ(1, Stat(p, g, "PLAYED")) << g;
        EXPECT_EQ(g == 1 + lines % games ? 1 : 0, Stat(p, g, "INGAME")) << g;
    }
    const int row = view.HomeStats().FindPlayer(p);
    EXPECT_TRUE(
        Until([&] { return view.HomeStats().GetItemText(row, view.HomeStats().GetColFromStat("PLAYED")) == "1"; }));
}

// A game-by-game match seen as Box Score by Match: the screen shows the
// match's totals and takes no figure typed, but each line the station sends
// names its game, and is credited to that game as in the by-game view (the
// step of a cell at 0 down is refused as there); the totals on screen and
// the game chosen once the view is by game again show what was sent.
TEST_F(PlixRemoteStatsLinkTest, AGameByGameMatchSeenByMatchTakesTheStationsFiguresIntoTheirGames) {
    OpenLinked(1);
    CMainFrame& frame = Frame();
    Menu(ID_VIEW_BOX_BY_MATCH);
    auto* byMatch = dynamic_cast<CPlixViewBox*>(frame.GetView());
    ASSERT_NE(nullptr, byMatch);
    ASSERT_EQ(1, byMatch->RemoteStatsPort().IsOpen());
    port = byMatch->RemoteStatsPort().GetBoundPort();
    const TPlrID p = HomePlayer(3), v = TPlrID(SampleSeasonRoster(ids.visitorTeam).at(2));
    const long long appliedBefore = frame.GetRemoteApplied(), droppedBefore = frame.GetRemoteDropped();
    const std::vector<std::string> lines = {"HCH\tINCREMENT\t2\t" + Id(p) + "\tk\t2",
                                            "HCH\tINCREMENT\t1\t" + Id(p) + "\tdig\t3",
                                            "HCH\tINCREMENT\t2\t" + Id(p) + "\tk\t-5",    // one step down
                                            "HCH\tINCREMENT\t1\t" + Id(v) + "\tk\t1",     // the visitors' grid
                                            "HCH\tINCREMENT\t3\t" + Id(p) + "\tdig\t-1",  // at 0: refused
                                            "HCH\tSUBIN\t2\t" + Id(p)};
    for (const std::string& line : lines) Send(line);
    ASSERT_TRUE(Until([&] {
        return frame.GetRemoteApplied() - appliedBefore + frame.GetRemoteDropped() - droppedBefore ==
               static_cast<long long>(lines.size());
    }));
    EXPECT_EQ(5, frame.GetRemoteApplied() - appliedBefore);
    EXPECT_EQ(1, frame.GetRemoteDropped() - droppedBefore);
    EXPECT_EQ(0, Stat(p, 1, "K"));
    EXPECT_EQ(1, Stat(p, 2, "K"));
    EXPECT_EQ(3, Stat(p, 1, "DIG"));
    EXPECT_EQ(0, Stat(p, 3, "DIG"));
    EXPECT_EQ(1, Stat(v, 1, "K"));
    EXPECT_EQ(1, Stat(p, 2, "PLAYED"));
    const auto shown = [](CPlixViewBoxListCtrl& grid, TPlrID player, const char* field) {
        return grid.GetItemText(grid.FindPlayer(player), grid.GetColFromStat(field));
    };
    EXPECT_TRUE(Until([&] { return shown(byMatch->HomeStats(), p, "DIG") == "3"; }))
        << shown(byMatch->HomeStats(), p, "DIG");
    EXPECT_EQ("1", shown(byMatch->HomeStats(), p, "K"));
    EXPECT_EQ("1", shown(byMatch->VisitorStats(), v, "K"));

    Menu(ID_VIEW_BOX_BY_GAME);
    auto* byGame = dynamic_cast<CPlixViewBox*>(frame.GetView());
    ASSERT_NE(nullptr, byGame);
    QTest::keyClick(&byGame->GameSelector(), Qt::Key_Down);  // game 2 chosen
    ASSERT_EQ(2, GKorvexActiveCompClient::GetOpenPeriod());
    EXPECT_EQ("1", shown(byGame->HomeStats(), p, "K"));
    EXPECT_EQ("0", shown(byGame->HomeStats(), p, "DIG"));
}

// On the port the station is set up for (a fixed one), Allow Remote Stats
// Entry turned off in one match stays off in the next: its lines are not
// heard; turned on there, the port the first match had is taken again
// without a word, and its lines go to the match open now only.
TEST_F(PlixRemoteStatsLinkTest, TheLinkTurnedOffStaysOffInTheNextMatchAndTakesItsPortAgainWhenOn) {
    // A port free now, set as the station's.
    int probe = -1;
    ASSERT_NO_FATAL_FAILURE(HoldStationPort(probe));
    ::close(probe);
    CPlixViewBox& first = Open(1);
    ASSERT_EQ(1, first.RemoteStatsPort().IsOpen());
    CMainFrame& frame = Frame();
    const TPlrID p = HomePlayer(2);
    Send("HCH\tINCREMENT\t1\t" + Id(p) + "\tk\t1");
    ASSERT_TRUE(Until([&] { return Stat(p, 1, "K") == 1; }));
    Menu(ID_CONFIG_ALLOW_REMOTE_STATS);  // off
    const unsigned long firstMatch = match;
    Menu(ID_FILE_CLOSE_MATCH);
    match = AddMatch(0, 1);  // match totals, the same home team
    ASSERT_EQ(1, frame.OpenCompetitionById(match));
    auto* second = dynamic_cast<CPlixViewBox*>(frame.GetView());
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(0, second->RemoteStatsPort().IsOpen());
    Send("HCH\tINCREMENT\t1\t" + Id(p) + "\tk\t1");  // not heard
    QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
    EXPECT_EQ(0, Stat(p, 1, "K"));
    Menu(ID_CONFIG_ALLOW_REMOTE_STATS);  // on
    ASSERT_EQ(1, second->RemoteStatsPort().IsOpen());
    EXPECT_EQ(port, second->RemoteStatsPort().GetBoundPort());
    Send("HCH\tINCREMENT\t1\t" + Id(p) + "\tdig\t1");
    ASSERT_TRUE(Until([&] { return Stat(p, 1, "DIG") == 1; }));
    EXPECT_EQ(0, Stat(p, 1, "K"));
    Send("HCH\tINCREMENT\t1\t" + Id(p) + "\tk\t1");
    ASSERT_TRUE(Until([&] { return Stat(p, 1, "K") == 1; }));
    match = firstMatch;
    EXPECT_EQ(1, Stat(p, 1, "K"));  // only its own line
    EXPECT_TRUE(ui.messages.empty());
}

}  // namespace
