// The main window's own behaviour: title and game status, closing a match,
// the remote-stats routing, the toggles, the tweet bar, seasons, and what
// happens with match files and command lines that cannot be opened.

#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTest>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "Korvex/core/pbp/KorvexPbpDoc.h"
#include "Korvex/core/settings/KvRegistry.h"
#include "Korvex/core/shell/KorvexSeasonCatalog.h"
#include "Korvex/core/testkit/RecordingWebCast.h"
#include "Korvex/core/testkit/SeasonRows.h"
#include "Korvex/gui/KorvexDlgBarTwitter.h"
#include "Korvex/gui/KorvexDlgOpenMatch.h"
#include "Korvex/gui/KorvexStatusBar.h"
#include "Korvex/gui/KorvexViewWelcome.h"
#include "Platform/KorvexIniFile.h"
#include "Platform/testkit/ProgramFolderScope.h"
#include "Platform/testkit/Slowness.h"
#include "Volleyball/app/PlixDlgMatchFull.h"
#include "Volleyball/app/PlixDlgPrintOuts.h"
#include "Volleyball/app/PlixRecordFactory.h"
#include "Volleyball/app/PlixResource.h"
#include "Volleyball/app/tests/AppFixture.h"
#include "Volleyball/exchange/PlixImportExportFile.h"
#include "Volleyball/reports/PlixPOReportFactory.h"
#include "Volleyball/reports/testkit/PlixReportIds.h"
#include "Volleyball/stats/PlixCompRec.h"

namespace fs = std::filesystem;

namespace {

using MainFrameTest = AppFixture;

std::string Title(const CMainFrame& frame) { return frame.windowTitle().toStdString(); }

TEST_F(MainFrameTest, TitleFollowsTheGameStatusAndTheWebcastIsTold) {
    UseTestViews();  // the frame's options alone
    CRecordingWebCast webcast;
    CWebCastScope scope(webcast);
    CMainFrame& frame = Start();
    EXPECT_EQ(Title(frame), "Korvex Volleyball");
    EXPECT_TRUE(frame.QueryCommand(ID_GAME_STATUS_IN_PROGRESS).IsChecked());
    ASSERT_EQ(frame.OpenCompetitionById(ids.compId), 1);

    ASSERT_TRUE(frame.RunCommand(ID_GAME_STATUS_PREGAME));
    EXPECT_EQ(Title(frame), "Korvex Volleyball - Pregame");
    EXPECT_TRUE(frame.QueryCommand(ID_GAME_STATUS_PREGAME).IsChecked());
    EXPECT_FALSE(frame.QueryCommand(ID_GAME_STATUS_IN_PROGRESS).IsChecked());
    ASSERT_TRUE(frame.RunCommand(ID_GAME_STATUS_IN_PROGRESS));
    EXPECT_EQ(Title(frame), "Korvex Volleyball - In Progress");
    ASSERT_TRUE(frame.RunCommand(ID_GAME_STATUS_DELAYED));
    EXPECT_EQ(webcast.options,
              (std::vector<std::pair<std::string, std::string>>{
                  {"CurGameStatus", "Pregame"}, {"CurGameStatus", "x"}, {"CurGameStatus", "Delayed"}}));

    // The status stays when the match closes; only another choice changes it.
    ASSERT_TRUE(frame.RunCommand(ID_FILE_CLOSE_MATCH));
    EXPECT_EQ(Title(frame), "Korvex Volleyball - Delayed");
    EXPECT_FALSE(frame.QueryCommand(ID_GAME_STATUS_DELAYED).IsEnabled());
}

TEST_F(MainFrameTest, WhiteBrandingNamesTheWindow) {
    fs::create_directories(dir.Path() / "config");
    std::ofstream(dir.Path() / "config" / "Branding.ini") << "[Branding]\nWhiteBranding=TRUE\nAppTitle=Metro Stats\n";
    EXPECT_EQ(Title(Start()), "Metro Stats");
    Stop();
    std::ofstream(dir.Path() / "config" / "Branding.ini") << "[Branding]\nWhiteBranding=maybe\nAppTitle=Metro Stats\n";
    EXPECT_EQ(Title(Start()), "Korvex Volleyball");  // a malformed switch reads as off
}

TEST_F(MainFrameTest, CloseMatchCountsTheGamesOfAFinishedMatchAndClearsTheBars) {
    CMainFrame& frame = Start();
    // Without a match: no count, but the bars are cleared all the same.
    frame.GetKorvexStatusBar()->SetPaneText(0, "left", 1);
    frame.OnFileCloseMatch();
    EXPECT_EQ(frame.GetKorvexStatusBar()->GetPaneText(0), "");

    unsigned long match = AddMatch(0, 0);
    for (int game = 1; game <= 3; ++game)
        PutGameScore(*GKorvexSeasonDBClient::GetDatabase(), match, ids.homeTeam, ids.visitorTeam, game, 25, 20 + game);
    ASSERT_EQ(frame.OpenCompetitionById(match), 1);
    EXPECT_TRUE(frame.IsTwitterBarVisible());
    EXPECT_NE(frame.GetTwitterBar()->GetTwitterText(), "");
    frame.GetKorvexStatusBar()->SetPaneText(1, "Game 3", 1);
    ASSERT_TRUE(frame.RunCommand(ID_FILE_CLOSE_MATCH));
    const std::string played =
        "SELECT PLAYED FROM SEASON WHERE COMPID = " + std::to_string(match) + " AND PERIODNUM = 1 AND PLRID = ";
    EXPECT_EQ(Scalar(played + std::to_string(TTmID(ids.homeTeam).GetTeamPlayer().GetValue())), 3);
    EXPECT_EQ(Scalar(played + std::to_string(TTmID(ids.visitorTeam).GetTeamPlayer().GetValue())), 3);
    EXPECT_FALSE(frame.IsTwitterBarVisible());
    EXPECT_EQ(frame.GetTwitterBar()->GetTwitterText(), "");
    EXPECT_EQ(frame.GetKorvexStatusBar()->GetPaneText(1), "");
    EXPECT_FALSE(GKorvexActiveCompClient::IsCompOpen());
    EXPECT_EQ(frame.GetViewMode(), -1);
    EXPECT_NE(dynamic_cast<CKorvexViewWelcome*>(frame.GetView()), nullptr);

    // Closing the window does the same count.
    CKorvexStatement(*GKorvexSeasonDBClient::GetDatabase(), "DELETE FROM SEASON").Run();
    ASSERT_EQ(frame.OpenCompetitionById(match), 1);
    frame.close();
    EXPECT_EQ(Scalar(played + std::to_string(TTmID(ids.homeTeam).GetTeamPlayer().GetValue())), 3);
}

TEST_F(MainFrameTest, StatusBarPanesKeepATenthAndNineTenths) {
    CMainFrame& frame = Start();
    CKorvexStatusBar* bar = frame.GetKorvexStatusBar();
    ASSERT_EQ(bar->GetPaneCount(), 3);
    EXPECT_EQ(bar->GetPaneId(0), ID_INDICATOR_LEFT);
    EXPECT_EQ(bar->GetPaneShare(0), 10);
    EXPECT_EQ(bar->GetPaneId(1), ID_INDICATOR_RIGHT);
    EXPECT_EQ(bar->GetPaneShare(1), 90);
    frame.resize(1000, 600);
    frame.show();
    QCoreApplication::processEvents();
    const int left = bar->findChild<QWidget*>("pane0")->width(), right = bar->findChild<QWidget*>("pane1")->width();
    EXPECT_NEAR(static_cast<double>(right) / left, 9.0, 1.0);
}

// Remote-stats data that counts its own deletions.
struct SCountedData : CPlixRemoteStatsData {
    explicit SCountedData(std::atomic<int>& gone) : m_gone(gone) { Command = "INCREMENT"; }
    ~SCountedData() override { ++m_gone; }
    std::atomic<int>& m_gone;
};

TEST_F(MainFrameTest, RemoteStatsReachOnlyABoxScoreViewAndAreFreedEveryTime) {
    UseTestViews();
    CMainFrame& frame = Start();
    std::atomic<int> gone{0};
    auto post = [&] {
        // From the receive thread, as the port does.
        std::thread sender([&] { PostRemoteStats(&frame, std::make_unique<SCountedData>(gone)); });
        sender.join();
        QCoreApplication::sendPostedEvents(&frame);
    };
    post();  // no in-game view
    EXPECT_EQ(gone, 1);

    ASSERT_EQ(frame.OpenCompetitionById(ids.compId), 1);
    post();  // the play-by-play view
    EXPECT_EQ(gone, 2);
    EXPECT_TRUE(TestView()->applied.empty());

    ASSERT_TRUE(frame.RunCommand(ID_VIEW_BOX_BY_GAME));
    post();  // the box-score view
    EXPECT_EQ(gone, 3);
    EXPECT_EQ(TestView()->applied, std::vector<std::string>{"INCREMENT"});

    frame.RouteRemoteStats(nullptr);  // nothing to route
    // Never delivered: the data goes with the window's pending events.
    PostRemoteStats(&frame, std::make_unique<SCountedData>(gone));
    Stop();
    EXPECT_EQ(gone, 4);
}

TEST_F(MainFrameTest, AllowRemoteStatsEntryOpensThePortOnlyInTheBoxScoreView) {
    UseTestViews();
    CMainFrame& frame = Start();
    auto setting = [] {
        int on = -1;
        CKvRegistry().GetAllowRemoteStatsEntry(&on);
        return on;
    };
    ASSERT_EQ(frame.OpenCompetitionById(ids.compId), 1);
    ASSERT_TRUE(frame.RunCommand(ID_CONFIG_ALLOW_REMOTE_STATS));
    EXPECT_EQ(setting(), 1);
    EXPECT_TRUE(TestView()->remoteStats.empty());  // play by play: the setting only
    EXPECT_TRUE(frame.QueryCommand(ID_CONFIG_ALLOW_REMOTE_STATS).IsChecked());

    ASSERT_TRUE(frame.RunCommand(ID_VIEW_BOX_BY_GAME));
    ASSERT_TRUE(frame.RunCommand(ID_CONFIG_ALLOW_REMOTE_STATS));
    ASSERT_TRUE(frame.RunCommand(ID_CONFIG_ALLOW_REMOTE_STATS));
    EXPECT_EQ(TestView()->remoteStats, (std::vector<int>{0, 1}));
    EXPECT_EQ(setting(), 1);
}

TEST_F(MainFrameTest, FinishAndCheckGoToTheViewsThatDoThem) {
    UseTestViews();
    CMainFrame& frame = Start();
    frame.FinishMatch();  // no match: nothing
    ASSERT_EQ(frame.OpenCompetitionById(ids.compId), 1);
    frame.FinishMatch();
    frame.CheckPbpForErrors();
    EXPECT_EQ(TestView()->finished, 1);
    EXPECT_EQ(TestView()->checked, 1);
    ASSERT_TRUE(frame.RunCommand(ID_VIEW_BOX_BY_MATCH));
    frame.FinishMatch();
    frame.CheckPbpForErrors();
    EXPECT_EQ(TestView()->finished, 1);
    EXPECT_EQ(TestView()->checked, 0);

    ASSERT_EQ(frame.OpenCompetitionById(AddMatch(2, 0)), 1);  // already final
    frame.FinishMatch();
    EXPECT_EQ(TestView()->finished, 0);
}

TEST_F(MainFrameTest, TheTweetBarKeepsEveryKeyOfTheWindow) {
    CMainFrame& frame = Start();
    ASSERT_EQ(frame.OpenCompetitionById(ids.compId), 1);
    ASSERT_TRUE(frame.IsTwitterBarVisible());
    EXPECT_EQ(frame.GetTwitterBar()->GetTwitterText(),
              "Match starting at 7:00 PM.  Follow live stats of HCH vs RVR. #Volleyball");  // no link, no league
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame, TestBoundMs(30000)));
    QPlainTextEdit* text = frame.GetTwitterBar()->findChild<QPlainTextEdit*>("tweetText");
    text->setFocus();
    bool shown = false;
    WhenShown<CPlixDlgMatchFull>([&](CPlixDlgMatchFull* dlg) {
        shown = true;
        dlg->reject();
    });
    QTest::keyClick(text, Qt::Key_N, Qt::ControlModifier);
    EXPECT_TRUE(shown);
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame, TestBoundMs(30000)));
    text->setFocus();
    QTest::keyClick(text, Qt::Key_Q, Qt::ControlModifier);  // Quick Display: not in this version
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.back().text, "This feature is not available in this version.");

    // Hidden by its setting, the bar stays hidden when a match opens.
    ASSERT_EQ(CKvRegistry().SetShowdlgbarTwitter(0), 1);
    frame.OnFileCloseMatch();
    ASSERT_EQ(frame.OpenCompetitionById(ids.compId), 1);
    EXPECT_FALSE(frame.IsTwitterBarVisible());
}

// The start screen lists the season as it stands once Configure > Matches
// or File > New Match closes, whatever changed meanwhile.
TEST_F(MainFrameTest, TheStartScreenListsTheMatchesAfreshAfterTheMatchDialog) {
    CMainFrame& frame = Start();
    auto* list = frame.GetView()->findChild<QTableWidget*>("matchList");
    ASSERT_NE(list, nullptr);
    const int before = list->rowCount();
    for (int id : {ID_CONFIG_MATCHES, ID_FILE_NEW_MATCH}) {
        AddMatch(2, 0);  // another match of the season, stored while the dialog is open
        WhenShown<CPlixDlgMatchFull>([](CPlixDlgMatchFull* dlg) { dlg->reject(); });
        ASSERT_TRUE(frame.RunCommand(id)) << id;
        list = frame.GetView()->findChild<QTableWidget*>("matchList");
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->rowCount(), before + (id == ID_CONFIG_MATCHES ? 1 : 2)) << id;
    }
}

TEST_F(MainFrameTest, AMatchFileThatCannotBeReadOpensNothingAndTheOpenMatchStays) {
    UseTestViews();
    CMainFrame& frame = Start();
    ASSERT_EQ(frame.OpenCompetitionById(ids.compId), 1);
    CKorvexView* view = frame.GetView();
    unsigned long other = AddMatch(2, 1);
    const std::string path = GKorvexNameGenerator::GetPbpFilePath(kSeason, other);
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << "not a match";
    ui.messages.clear();
    EXPECT_EQ(frame.OpenCompetitionById(other), 0);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find(path), std::string::npos) << ui.messages[0].text;
    EXPECT_NE(ui.messages[0].text.find("it is not a match file"), std::string::npos) << ui.messages[0].text;
    EXPECT_EQ(GKorvexActiveCompClient::GetOpenCompIDValue(), ids.compId);
    EXPECT_EQ(frame.GetView(), view);

    // A sound file of another match under this match's name is refused too.
    CKorvexPbpDoc doc;
    doc.NewDocument(ids.compId);
    ASSERT_EQ(doc.SaveDocumentAs(path), 1);
    EXPECT_EQ(frame.OpenCompetitionById(other), 0);
    EXPECT_NE(ui.messages.back().text.find("it holds match " + std::to_string(ids.compId)), std::string::npos);
    EXPECT_EQ(GKorvexActiveCompClient::GetOpenCompIDValue(), ids.compId);

    EXPECT_EQ(frame.OpenCompetitionFile((dir.Path() / "elsewhere.plx").string()), 0);
    EXPECT_NE(ui.messages.back().text.find("it is not in a season's folder"), std::string::npos);
    EXPECT_EQ(GKorvexActiveCompClient::GetOpenCompIDValue(), ids.compId);

    // A link to a season's match file, beside it or anywhere else, is
    // refused as a link, naming what it points to.
    const std::string beside = fs::path(path).parent_path() / "99.plx", away = (dir.Path() / "linked.plx").string();
    for (const std::string& link : {beside, away}) {
        fs::create_symlink(path, link);
        EXPECT_EQ(frame.OpenCompetitionFile(link), 0) << link;
        const std::string said = ui.messages.back().text;
        EXPECT_NE(said.find("\"" + link + "\" cannot be opened: it is a symbolic link (to \"" + path + "\")"),
                  std::string::npos)
            << said;
        EXPECT_EQ(said.find("not in a season's folder"), std::string::npos) << said;
        EXPECT_EQ(GKorvexActiveCompClient::GetOpenCompIDValue(), ids.compId);
    }
}

TEST_F(MainFrameTest, CommandLineOpensASeasonsMatchFileOrNamesWhatItCannotOpen) {
    // A match file in its season's folder opens its season and its match.
    ASSERT_EQ(GKorvexSeasonDBClient::OpenSeason(kSeason), 1);
    CKorvexPbpDoc doc;
    doc.NewDocument(ids.compId);
    ASSERT_EQ(doc.SaveDocument(), 1);
    const std::string path = doc.GetPathName();
    GKorvexSeasonDBClient::CloseSeason();
    CMainFrame& frame = Start({path});
    EXPECT_EQ(GKorvexSeasonDBClient::GetOpenSeasonName(), kSeason);
    EXPECT_EQ(GKorvexActiveCompClient::GetOpenCompIDValue(), ids.compId);
    EXPECT_EQ(frame.GetViewMode(), 2);
    Stop();

    ui.messages.clear();
    Start({"--season", "Nope"});
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "The season \"Nope\" does not exist.");
    EXPECT_FALSE(GKorvexSeasonDBClient::IsSeasonOpen());
    EXPECT_FALSE(fs::exists(GKorvexNameGenerator::GetSeasonPath("Nope")));  // nothing made
    Stop();

    app = std::make_unique<CPlixApp>();
    app->SetCommandLine({"report.txt"});
    EXPECT_EQ(app->InitInstance(), 0);
    EXPECT_EQ(ui.messages.back().text, "\"report.txt\" is not a match file (.plx) or packed match file (.pbx).");
}

// A packed match file given to the program (opened from a file manager) is
// imported into the season the program opens and shows in its match list;
// with no season to open, the user is told how to import it.
TEST_F(MainFrameTest, CommandLineImportsAPackedMatchFileIntoTheSeasonItOpens) {
    ASSERT_EQ(GKorvexSeasonDBClient::OpenSeason(kSeason), 1);
    CKorvexPbpDoc doc;
    doc.NewDocument(ids.compId);
    ASSERT_EQ(doc.SaveDocument(), 1);
    const std::string packed = (dir.Path() / "Final.PBX").string();
    ASSERT_EQ(CPlixImportExportFile().ExportKorvexPackedCompetitionFile(packed, TCompID(ids.compId), 1), 1)
        << (ui.messages.empty() ? "" : ui.messages.back().text);
    const size_t before = CKorvexSeasonCatalog::ListMatches().size();
    GKorvexSeasonDBClient::CloseSeason();

    // The season holds the match the file was made from, not played yet:
    // the user is asked first, and says Yes.
    ui.answers = {IDYES};
    CMainFrame& frame = Start({"--season", kSeason, packed});
    EXPECT_EQ(GKorvexSeasonDBClient::GetOpenSeasonName(), kSeason);
    EXPECT_EQ(CKorvexSeasonCatalog::ListMatches().size(), before + 1);
    EXPECT_FALSE(GKorvexActiveCompClient::IsCompOpen());
    EXPECT_NE(dynamic_cast<CKorvexViewWelcome*>(frame.centralWidget()), nullptr);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text.rfind("The season already has this match: Ridgeview at Harbor City on 09/05/2026 "
                                        "(no game scores), match " +
                                            std::to_string(ids.compId) + ".",
                                        0),
              0u)
        << ui.messages[0].text;
    ui.answers.clear();
    Stop();

    GKorvexNameGenerator::SetConfigRoot((dir.Path() / "fresh-config").string());  // no season last worked in
    Start({packed});
    EXPECT_FALSE(GKorvexSeasonDBClient::IsSeasonOpen());
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_NE(ui.messages.back().text.find("no season is open"), std::string::npos) << ui.messages.back().text;
}

// A first start on a fresh home: no season at all. The start screen and
// Open Match (Ctrl+O) say what to do, as a state and not an error: make a
// season, or copy the sample season shipped beside the program. Done as
// they say, the sample's match opens.
TEST_F(MainFrameTest, WithNoSeasonOpenMatchTellsHowToMakeOneOrCopyTheSample) {
    const fs::path program = dir.Path() / "installed" / "bin";
    fs::create_directories(program);
    const CProgramFolderScope installed(program.string());
    GKorvexNameGenerator::SetDataRoot((program.parent_path() / "share" / "plix" / "sample").string());
    ASSERT_NE(CreateSampleSeason("Sample Season").compId, 0u);
    GKorvexSeasonDBClient::CloseSeason();
    GKorvexNameGenerator::SetDataRoot((dir.Path() / "fresh-data").string());
    GKorvexNameGenerator::SetConfigRoot((dir.Path() / "fresh-config").string());

    CMainFrame& frame = Start({});
    ASSERT_FALSE(GKorvexSeasonDBClient::IsSeasonOpen());
    const std::string guidance = CKorvexViewWelcome::NoSeasonGuidance();
    auto* welcome = dynamic_cast<CKorvexViewWelcome*>(frame.centralWidget());
    ASSERT_NE(welcome, nullptr);
    bool hintShown = false;
    for (QLabel* label : welcome->findChildren<QLabel*>()) hintShown |= label->text().toStdString() == guidance;
    EXPECT_TRUE(hintShown) << guidance;
    // Its long paths wrap: the window still fits a small laptop's screen.
    EXPECT_LE(frame.minimumSizeHint().width(), 1024);

    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame, TestBoundMs(30000)));
    ui.messages.clear();
    QTest::keyClick(&frame, Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(ui.messages.size(), 1u);
    const auto& said = ui.messages.back();
    EXPECT_EQ(said.text, guidance);
    EXPECT_EQ(said.type & 0xF0u, static_cast<unsigned>(MB_ICONINFORMATION)) << said.text;
    EXPECT_NE(said.text.find("New Season..."), std::string::npos) << said.text;

    // The two folders it names, quoted: the sample's, and where it goes.
    std::vector<std::string> quoted;
    for (size_t at = said.text.find('"'); at != std::string::npos; at = said.text.find('"', at + 1)) {
        const size_t end = said.text.find('"', at + 1);
        ASSERT_NE(end, std::string::npos) << said.text;
        quoted.push_back(said.text.substr(at + 1, end - at - 1));
        at = end;
    }
    ASSERT_EQ(quoted.size(), 2u) << said.text;
    EXPECT_TRUE(fs::exists(fs::path(quoted[0]) / "season.sqlite")) << quoted[0];
    fs::create_directories(quoted[1]);
    fs::copy(quoted[0], fs::path(quoted[1]) / fs::path(quoted[0]).filename(), fs::copy_options::recursive);

    // Copied in while the program runs: Open Match now says to choose it,
    // and the start screen's season list, opened, lists it (no restart).
    ui.messages.clear();
    QTest::keyClick(&frame, Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages.back().text, "No season is open. Choose one on the start screen, then open its match.");
    auto* seasons = frame.centralWidget()->findChild<QComboBox*>("seasonChooser");
    ASSERT_NE(seasons, nullptr);
    seasons->showPopup();
    ASSERT_EQ(seasons->count(), 1);
    EXPECT_EQ(seasons->itemText(0).toStdString(), "Sample Season");
    seasons->hidePopup();
    seasons->setCurrentIndex(0);
    ASSERT_EQ(GKorvexSeasonDBClient::GetOpenSeasonName(), "Sample Season");
    // Its match is on Open Match's list, and opens.
    int listed = -1;
    WhenShown<CKorvexDlgOpenMatch>([&listed](CKorvexDlgOpenMatch* dlg) {
        listed = dlg->GetList()->rowCount();
        QTest::keyClick(dlg, Qt::Key_Return);
    });
    QTest::keyClick(&frame, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(listed, 1);
    EXPECT_EQ(GKorvexActiveCompClient::GetOpenCompIDValue(), CKorvexSeasonCatalog::ListMatches().front().compId);
}

// A season that appears while the start screen shows another (copied in
// from elsewhere, made by a second program) is on the season list when the
// user comes back to the window, without opening the list.
TEST_F(MainFrameTest, ASeasonCopiedInWhileTheProgramRunsIsListedWhenTheWindowIsActivated) {
    CMainFrame& frame = Start();
    auto* seasons = frame.centralWidget()->findChild<QComboBox*>("seasonChooser");
    ASSERT_NE(seasons, nullptr);
    ASSERT_EQ(seasons->count(), 1);
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame, TestBoundMs(30000)));
    const fs::path seasonFolder = fs::path(GKorvexNameGenerator::GetSeasonDBPath(kSeason)).parent_path();
    fs::copy(seasonFolder, seasonFolder.parent_path() / "Autumn Tournament", fs::copy_options::recursive);
    QWidget elsewhere;  // the file manager the user copied it with
    elsewhere.show();
    elsewhere.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere, TestBoundMs(30000)));
    EXPECT_EQ(seasons->count(), 1);
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame, TestBoundMs(30000)));
    ASSERT_EQ(seasons->count(), 2);
    EXPECT_EQ(seasons->itemText(0).toStdString(), "Autumn Tournament");
    EXPECT_EQ(seasons->currentText().toStdString(), kSeason);
}

// With seasons but none open (the last one was removed), Open Match says to
// choose one, again as information.
TEST_F(MainFrameTest, WithSeasonsButNoneOpenOpenMatchSaysToChooseOne) {
    GKorvexNameGenerator::SetConfigRoot((dir.Path() / "fresh-config").string());  // no season last worked in
    CMainFrame& frame = Start({});
    ASSERT_FALSE(GKorvexSeasonDBClient::IsSeasonOpen());
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame, TestBoundMs(30000)));
    ui.messages.clear();
    QTest::keyClick(&frame, Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages.back().text, "No season is open. Choose one on the start screen, then open its match.");
    EXPECT_EQ(ui.messages.back().type & 0xF0u, static_cast<unsigned>(MB_ICONINFORMATION));
}

TEST_F(MainFrameTest, ANewSeasonGetsTheDefaultTweetsAndIsOpenedNextTime) {
    CMainFrame& frame = Start();
    ASSERT_EQ(frame.OpenCompetitionById(ids.compId), 1);
    ui.promptAnswers = {std::string("Sample"), std::string("Spring 2027")};
    EXPECT_EQ(frame.CreateNewSeason(), 0);  // the name is taken
    EXPECT_EQ(ui.messages.back().text, "There is a season named \"Sample\" already.");
    EXPECT_EQ(GKorvexActiveCompClient::GetOpenCompIDValue(), ids.compId);
    ASSERT_EQ(frame.CreateNewSeason(), 1);
    EXPECT_EQ(ui.prompts.back().prompt, "Name of the new season:");
    EXPECT_EQ(GKorvexSeasonDBClient::GetOpenSeasonName(), "Spring 2027");
    EXPECT_FALSE(GKorvexActiveCompClient::IsCompOpen());
    const std::string ini = GKorvexNameGenerator::GetConfigIniSeasonPath("Spring 2027");
    EXPECT_EQ(CKorvexIniFile::ReadString(ini, "TWITTER", "OnOpenEnabled", ""), "1");
    EXPECT_NE(CKorvexIniFile::ReadString(ini, "TWITTER", "OnEndPeriodTied", "").find("tied at"), std::string::npos);
    Stop();
    Start({});
    EXPECT_EQ(GKorvexSeasonDBClient::GetOpenSeasonName(), "Spring 2027");
}

TEST_F(MainFrameTest, PrintSeasonOpensThePrintOutsDialogAndTheRecordsComeFromTheProgram) {
    CMainFrame& frame = Start();
    bool shown = false;
    WhenShown<CPlixDlgPrintOuts>([&](CPlixDlgPrintOuts* dlg) {
        shown = true;
        dlg->reject();
    });
    ASSERT_TRUE(frame.RunCommand(ID_FILE_PRINT_SEASON));
    EXPECT_TRUE(shown);
    EXPECT_TRUE(CPlixPOReportFactory::IsRegistered(kReportSeasonBox));  // the season reports are offered

    CPlixRecordFactory factory;
    EXPECT_NE(dynamic_cast<CPlixCompRec*>(factory.NewCompetitionRecord().get()), nullptr);
    EXPECT_NE(dynamic_cast<CPlixPOReportFactory*>(factory.NewReportFactory().get()), nullptr);
    // The open match's record is the program's.
    ASSERT_EQ(frame.OpenCompetitionById(ids.compId), 1);
    EXPECT_NE(dynamic_cast<CPlixCompRec*>(&GKorvexActiveCompClient::GetActiveComp()->GetComp()), nullptr);
}

TEST_F(MainFrameTest, AutoStartInterfaceTogglesAndNamesAMissingProgram) {
    CMainFrame& frame = Start();
    ASSERT_TRUE(frame.RunCommand(ID_CONFIG_AUTO_START_INTERFACE));
    int on = 0;
    CKvRegistry().GetAutoStartInterface(&on);
    EXPECT_EQ(on, 1);
    EXPECT_TRUE(frame.GetCommandAction(ID_CONFIG_AUTO_START_INTERFACE)->isChecked());
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_NE(ui.messages.back().text.find("Muro.exe\" is missing."), std::string::npos) << ui.messages.back().text;
    ASSERT_TRUE(frame.RunCommand(ID_CONFIG_AUTO_START_INTERFACE));
    CKvRegistry().GetAutoStartInterface(&on);
    EXPECT_EQ(on, 0);
    EXPECT_FALSE(frame.GetCommandAction(ID_CONFIG_AUTO_START_INTERFACE)->isChecked());
}

TEST_F(MainFrameTest, OpenedMatchesAreRememberedAsRecentFiles) {
    CMainFrame& frame = Start();
    unsigned long other = AddMatch(1, 1);
    ASSERT_EQ(frame.OpenCompetitionById(ids.compId), 1);
    ASSERT_EQ(frame.OpenCompetitionById(other), 1);
    ASSERT_EQ(frame.GetRecentFiles().size(), 2u);
    EXPECT_EQ(frame.GetRecentFiles()[0], GKorvexNameGenerator::GetPbpFilePath(kSeason, other));
    Stop();
    CMainFrame& again = Start();
    ASSERT_EQ(again.GetRecentFiles().size(), 2u);
    // A match not entered yet has no file; its entry still opens it.
    EXPECT_EQ(again.OpenCompetitionFile(again.GetRecentFiles()[1]), 1);
    EXPECT_EQ(GKorvexActiveCompClient::GetOpenCompIDValue(), ids.compId);
}

}  // namespace
