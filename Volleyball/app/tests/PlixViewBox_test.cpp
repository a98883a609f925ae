#include "AppFixture.h"
// AppFixture first: it brings the model headers before Qt's.

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QThread>
#include <filesystem>
#include <fstream>

#include "Korvex/core/records/KorvexStatCells.h"
#include "Korvex/core/settings/KvRegistry.h"
#include "Korvex/core/testkit/RecordingWebCast.h"
#include "Korvex/core/testkit/SeasonHash.h"
#include "Korvex/gui/KorvexTabListGroup.h"
#include "Platform/testkit/UdpSender.h"
#include "Volleyball/app/PlixGameScoreListCtrl.h"
#include "Volleyball/app/PlixImportExport.h"
#include "Volleyball/app/PlixRemoteStatsPortEx.h"
#include "Volleyball/app/PlixResource.h"
#include "Volleyball/app/PlixViewBox.h"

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
    // Runs the event loop until done() holds (at most two seconds).
    template <class Done>
    bool Until(Done done) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < 2000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return done();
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
    const int row = view.HomeStats().FindPlayer(p);
    EXPECT_EQ("1.000", view.HomeStats().GetItemText(row, view.HomeStats().GetColFromHeader(" PCT ")));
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
    EXPECT_EQ("2",
              view.HomeStats().GetItemText(view.HomeStats().FindPlayer(p), view.HomeStats().GetColFromStat("PLAYED")));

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
    while (view.RemoteStatsPort().GetWaiting() < 1 && waited.elapsed() < 2000) QThread::msleep(5);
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

}  // namespace
