// The live webcast as the user runs it from the main window, offscreen: the
// outputs typed into the Webcast Settings pages, real servers on 127.0.0.1,
// plays entered through the play-by-play screen, Stop and Final Upload, and
// a server that takes the connection and never answers.

#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include <QKeyEvent>
#include <QTableView>

#include "Common/Dll/KorvexWebCast/KorvexWebCast.h"
#include "Common/Dll/ZorWebCast/VnInetFile.h"
#include "Common/Dll/ZorWebCast/testkit/HtmlPages.h"
#include "Common/Lib/XmlDom.h"
#include "Korvex/core/webcast/clients/KorvexWebCastLibraryClient.h"
#include "Korvex/core/webcast/clients/KorvexWebCastServerClient.h"
#include "Platform/Com/Bstr.h"
#include "Platform/ConfigFolder.h"
#include "Platform/testkit/FileText.h"
#include "Platform/testkit/MountNamespace.h"
#include "Volleyball/app/PlixPlayEntryDialog.h"
#include "Volleyball/app/tests/WebCastWindowFixture.h"

namespace fs = std::filesystem;

namespace {

// A team's score in game 1 as the library engine's document holds it; empty
// when the engine has no row of it yet.
std::string LibraryGameOneScore(CMainFrame& frame, unsigned long team) {
    auto& library = dynamic_cast<CKorvexWebCastLibraryClient&>(frame.GetWebCast());
    CComPtr<IXMLDOMDocument2> doc = library.Engine()->CopyDocument();
    CComPtr<IXMLDOMNode> node;
    std::string text;
    if (doc && doc->selectSingleNode("/Webcast/Database/Tables/Table[@Name='PERIODS']/Data/row[@PERIODNUM='1' "
                                     "and @TMID='" +
                                         std::to_string(team) + "']/@SCORE",
                                     &node) == S_OK)
        node->get_text(&text);
    return text;
}

// The whole of a live webcast, as a sports information director sets it up
// and runs it during a match.
TEST_F(WebCastWindow, AMatchEnteredOnScreenIsPublishedToTheServerTheUserTypedIn) {
    TempFolder served;
    fs::create_directories(served.Path() / "live");
    fs::create_directories(served.Path() / "cstv");
    CTestServer ftp;
    ASSERT_TRUE(CTestServer::StartFtp(ftp, served.Path().string(), "cast", "ftp secret")) << ftp.Error();
    const fs::path page = served.Path() / "live" / "game.htm", pbpPage = served.Path() / "live" / "game_pbp.htm",
                   xml = served.Path() / "cstv" / "game.xml";

    // Nothing switched on yet: Start says so and nothing runs.
    Settings([](CPropertyFrame& frame) { Tick(PageWith(frame, Web::IDC_ENABLE), Web::IDC_ENABLE, false); });
    ASSERT_TRUE(Run(CKorvexMainFrame::kIdWebCastStart));
    ASSERT_EQ(ui.messages.size(), 1u) << Messages();
    EXPECT_NE(ui.messages[0].text.find("No webcast output is switched on"), std::string::npos) << Messages();
    EXPECT_FALSE(Frame().GetWebCast().IsRunning());
    ui.messages.clear();

    // The web pages and the game XML (the CSTV output, every 10 s)
    // to the FTP server.
    Settings([&](CPropertyFrame& frame) {
        WebOutput(frame, "ftp://127.0.0.1/live/game.htm", ftp.Port());
        CstvOutput(frame, ftp.Port());
        // "Network 10": every 10 s.
        FindControl<QComboBox>(PageWith(frame, Cstv::IDC_ENABLE), Cstv::IDC_REFRESH)->setCurrentIndex(2);
    });
    ASSERT_TRUE(Run(CKorvexMainFrame::kIdWebCastStart));
    ASSERT_TRUE(Frame().GetWebCast().IsRunning()) << Messages();
    EXPECT_TRUE(
        WaitFor([&] { return fs::exists(page) && fs::exists(pbpPage) && fs::exists(xml); }, std::chrono::seconds(30)))
        << ReadFileText(host->LogPath());
    // The status bar tells when the last upload arrived.
    ASSERT_TRUE(WaitFor(
        [&] {
            QLabel* label = Frame().GetWebCastStatusLabel();
            return label && label->text().contains("last upload");
        },
        std::chrono::seconds(30)));

    // 30 plays: a rally entered on the panel, then points for either team
    // by their buttons and F8.
    BackToTheWindow();
    ASSERT_TRUE(Run(ID_GAME_SUBSTITUTIONS));
    const auto focus = [this] { return Focus(); };
    const auto typeTab = [&](TPlrID p) {
        QTest::keyClicks(focus(), QString::fromStdString(p.GetTrimmedJerseyNumber()));
        QTest::keyClick(focus(), Qt::Key_Tab);
    };
    for (int i = 0; i < 6; ++i) typeTab(h[static_cast<size_t>(i)]);
    QTest::keyClick(focus(), Qt::Key_X);
    for (int i = 0; i < 6; ++i) typeTab(v[static_cast<size_t>(i)]);
    view->GetTeamButton(true).click();
    view->GetPanel().GetOffensiveField().setFocus();
    typeTab(h[0]);
    QTest::keyClicks(focus(), QString::fromStdString(v[1].GetTrimmedJerseyNumber()));
    QTest::keyClick(focus(), Qt::Key_Return);
    typeTab(v[3]);
    QTest::keyClicks(focus(), QString::fromStdString(h[2].GetTrimmedJerseyNumber()));
    QTest::keyClick(focus(), Qt::Key_Return);
    QTest::keyClicks(focus(), QString::fromStdString(h[4].GetTrimmedJerseyNumber()));
    QTest::keyClick(focus(), Qt::Key_K);
    QTest::keyClick(focus(), Qt::Key_Return);
    ASSERT_EQ(GameScore(1, ids.homeTeam), 1);
    for (int i = 0; i < 27; ++i) {
        view->GetTeamButton(i % 5 >= 2).click();
        QTest::keyClick(&Frame(), Qt::Key_F8);
    }
    const int64_t homeScore = GameScore(1, ids.homeTeam), visitorScore = GameScore(1, ids.visitorTeam);
    ASSERT_GT(homeScore, 1);
    ASSERT_GT(visitorScore, 0);

    // The pages and the XML follow the season's score within two passes of
    // the web output (10 s each).
    const auto pageScore = [&](int row) {
        return CHtmlDom(ReadFileText(page.string()), "ISO-8859-1")
            .Text("(//table[@class='stats'])[1]/tr[" + std::to_string(row) + "]/td[2]");
    };
    const auto xmlScore = [&](const char* vh) {
        CComPtr<IXMLDOMDocument2> doc;
        std::string points;
        VARIANT_BOOL ok = VARIANT_FALSE;
        CComPtr<IXMLDOMNode> node;
        if (SUCCEEDED(CreateXmlDocument(&doc)) &&
            doc->loadXML(CodePageToUtf8(ReadFileText(xml.string())), &ok) == S_OK && ok &&
            doc->selectSingleNode(std::string("/vbgame/team[@vh='") + vh + "']/linescore/linegame[@game='1']/@points",
                                  &node) == S_OK)
            node->get_text(&points);
        return points;
    };
    // Each play is a line of the play-by-play page.
    const auto pbpLines = [&] {
        return CHtmlDom(ReadFileText(pbpPage.string()), "ISO-8859-1").Texts("//li/text()[normalize-space()]").size();
    };
    // (A file is read again until it is whole: the server may be writing it.)
    EXPECT_TRUE(WaitFor(
        [&] {
            return pageScore(2) == std::to_string(visitorScore) && pageScore(3) == std::to_string(homeScore) &&
                   xmlScore("V") == std::to_string(visitorScore) && xmlScore("H") == std::to_string(homeScore) &&
                   pbpLines() >= 30;
        },
        std::chrono::seconds(30)))
        << "season " << visitorScore << "-" << homeScore << ", page " << pageScore(2) << "-" << pageScore(3) << ", XML "
        << xmlScore("V") << "-" << xmlScore("H") << ", play-by-play lines " << pbpLines() << "\n"
        << ReadFileText(host->LogPath());

    // Stop, then the final upload sends every output once more.
    ASSERT_TRUE(Run(CKorvexMainFrame::kIdWebCastStop));
    EXPECT_FALSE(Frame().GetWebCast().IsRunning());
    for (const fs::path& file : {page, pbpPage, xml}) fs::remove(file);
    ASSERT_TRUE(Run(CKorvexMainFrame::kIdWebCastFinalUpload));
    EXPECT_TRUE(WaitFor([&] { return !Frame().GetWebCast().FinalUploadBusy(); }, std::chrono::seconds(60)));
    for (const fs::path& file : {page, pbpPage, xml}) EXPECT_TRUE(fs::exists(file)) << file;
    EXPECT_EQ(xmlScore("H"), std::to_string(homeScore));
    EXPECT_TRUE(ui.messages.empty()) << Messages();
    // The log is the user's: in the settings' log folder (the test's), and
    // nothing went wrong but, at most, an upload that Stop cut short.
    std::istringstream log(ReadFileText(host->LogPath()));
    for (std::string line; std::getline(log, line);)
        EXPECT_NE(line.find(" failed (the webcast was stopped)!"), std::string::npos) << line;
}

// A volunteer sets the web output up with a folder: without Auto File
// Name the page refuses it when the volunteer leaves the box, saying what
// to type; with Auto File Name the pages arrive in it, and after a restart
// the folder is as typed, its trailing slash kept, and the pages go on
// arriving in it.
TEST_F(WebCastWindow, AFolderTypedAsTheWebAddressIsRefusedWithoutAnAutoFileNameAndKeptAsTypedWithOne) {
    TempFolder served;
    fs::create_directories(served.Path() / "live");
    fs::create_directories(served.Path() / "cstv");
    CTestServer ftp;
    ASSERT_TRUE(CTestServer::StartFtp(ftp, served.Path().string(), "cast", "ftp secret")) << ftp.Error();
    CMessageBoxReader boxes;
    const auto status = [this] {
        QLabel* label = Frame().GetWebCastStatusLabel();
        return label ? label->text() : QString();
    };

    // The CSTV page has no Auto File Name: a folder is refused there too.
    QString kept, cstvKept;
    Settings([&](CPropertyFrame& frame) {
        WebOutput(frame, "ftp://127.0.0.1/live/game.htm", ftp.Port());
        QWidget* web = PageWith(frame, Web::IDC_URL);
        Tick(web, Web::IDC_AUTO_FILE_NAME, false);
        TypeInto(web, Web::IDC_URL, "ftp://127.0.0.1/live/");
        LeaveBox(web, Web::IDC_URL);
        kept = FindControl<QLineEdit>(web, Web::IDC_URL)->text();
        QWidget* cstv = PageWith(frame, Cstv::IDC_URL);
        Tick(cstv, Cstv::IDC_ENABLE, true);
        TypeInto(cstv, Cstv::IDC_URL, "ftp://127.0.0.1/cstv/game.xml");
        LeaveBox(cstv, Cstv::IDC_URL);
        TypeInto(cstv, Cstv::IDC_URL, "ftp://127.0.0.1/cstv/");
        LeaveBox(cstv, Cstv::IDC_URL);
        cstvKept = FindControl<QLineEdit>(cstv, Cstv::IDC_URL)->text();
        Tick(cstv, Cstv::IDC_DEFAULT_PORT, false);
        TypeInto(cstv, Cstv::IDC_PORT, QString::number(ftp.Port()));
        Tick(cstv, Cstv::IDC_ANONYMOUS, false);
        TypeInto(cstv, Cstv::IDC_USERNAME, "cast");
        TypeInto(cstv, Cstv::IDC_PASSWORD, "ftp secret");
    });
    const QStringList said = boxes.Take();
    ASSERT_EQ(said.size(), 2) << said.join("\n").toStdString();
    for (const char* words :
         {"\"ftp://127.0.0.1/live/\" names a folder", "ftp://127.0.0.1/live/game.htm", "tick Auto File Name"})
        EXPECT_TRUE(said[0].contains(words)) << said[0].toStdString();
    EXPECT_EQ(kept, "ftp://127.0.0.1/live/game.htm");
    for (const char* words : {"\"ftp://127.0.0.1/cstv/\" names a folder", "ftp://127.0.0.1/cstv/game.xml"})
        EXPECT_TRUE(said[1].contains(words)) << said[1].toStdString();
    EXPECT_FALSE(said[1].contains("Auto File Name")) << said[1].toStdString();
    EXPECT_EQ(cstvKept, "ftp://127.0.0.1/cstv/game.xml");

    // Ticked, the box takes a folder (the page's own rule first cuts the
    // file name off the address it held).
    Settings([&](CPropertyFrame& frame) {
        QWidget* web = PageWith(frame, Web::IDC_URL);
        Tick(web, Web::IDC_AUTO_FILE_NAME, true);
        TypeInto(web, Web::IDC_URL, "ftp://127.0.0.1/live/");
        LeaveBox(web, Web::IDC_URL);
    });
    EXPECT_EQ(boxes.Take(), QStringList{"When Using The Auto File Name, A URL Can Not Have A File Name!"});
    ASSERT_TRUE(Run(CKorvexMainFrame::kIdWebCastStart));
    const fs::path page = served.Path() / "live" / "webcast.html", xml = served.Path() / "cstv" / "game.xml";
    EXPECT_TRUE(WaitFor([&] { return fs::exists(page) && fs::exists(xml); }, std::chrono::seconds(30)))
        << ReadFileText(host->LogPath());
    EXPECT_TRUE(WaitFor([&] { return status().contains("last upload") && !status().contains("error"); },
                        std::chrono::seconds(30)))
        << status().toStdString();
    ASSERT_TRUE(Run(CKorvexMainFrame::kIdWebCastStop));

    AppFixture::Stop();
    fs::remove(page);
    Start();
    ASSERT_EQ(Frame().OpenCompetitionById(ids.compId), 1);
    QString url;
    Settings([&](CPropertyFrame& frame) {
        url = FindControl<QLineEdit>(PageWith(frame, Web::IDC_URL), Web::IDC_URL)->text();
    });
    EXPECT_EQ(url.toStdString(), "ftp://127.0.0.1/live/");
    ASSERT_TRUE(Run(CKorvexMainFrame::kIdWebCastStart));
    EXPECT_TRUE(WaitFor([&] { return fs::exists(page); }, std::chrono::seconds(30))) << ReadFileText(host->LogPath());
    EXPECT_FALSE(fs::exists(served.Path() / "live" / "webcast.html" / "weblogo.gif"));
    ASSERT_TRUE(Run(CKorvexMainFrame::kIdWebCastStop));

    // Unticked again, the folder takes the name the pages had in it.
    Settings([&](CPropertyFrame& frame) {
        QWidget* web = PageWith(frame, Web::IDC_URL);
        Tick(web, Web::IDC_AUTO_FILE_NAME, false);
        url = FindControl<QLineEdit>(web, Web::IDC_URL)->text();
    });
    EXPECT_EQ(url.toStdString(), "ftp://127.0.0.1/live/webcast.html");
    EXPECT_TRUE(boxes.Take().isEmpty());
}

// A final upload the server refuses (a password mistyped) says so once,
// at its end, with the last failure in plain words: the file and the host.
TEST_F(WebCastWindow, AFinalUploadThatFailsSaysOnceWhatFailedAndWhere) {
    TempFolder served;
    fs::create_directories(served.Path() / "live");
    CTestServer ftp;
    ASSERT_TRUE(CTestServer::StartFtp(ftp, served.Path().string(), "cast", "another secret")) << ftp.Error();
    Settings([&](CPropertyFrame& frame) { WebOutput(frame, "ftp://127.0.0.1/live/game.htm", ftp.Port()); });
    ASSERT_TRUE(Run(CKorvexMainFrame::kIdWebCastFinalUpload));
    EXPECT_TRUE(WaitFor([&] { return !Frame().GetWebCast().FinalUploadBusy(); }, std::chrono::seconds(60)));
    ASSERT_EQ(ui.messages.size(), 1u) << Messages();
    const std::string& said = ui.messages[0].text;
    EXPECT_NE(said.find("did not reach every webcast output"), std::string::npos) << said;
    EXPECT_NE(said.find("to 127.0.0.1: the server refused the user name or password."), std::string::npos) << said;
    EXPECT_EQ(said.find("CKorvex"), std::string::npos) << said;
    const std::string log = LogOfThisTest();
    if (!log.empty()) {
        EXPECT_NE(log.find("failed (the server refused the user name or password)!"), std::string::npos) << log;
    }
    EXPECT_FALSE(fs::exists(served.Path() / "live" / "game.htm"));
}

// A server that takes the connection and never says a word: the window
// answers throughout the final upload, and Cancel ends it at once.
TEST_F(WebCastWindow, AFinalUploadToAServerThatNeverAnswersKeepsTheWindowAnsweringAndCancels) {
    CSilentServer silent;
    ASSERT_NE(silent.Port(), 0);
    // The transfer's own time-outs are far longer than the test.
    const std::string settings = GetPlixConfigFolder();
    std::ofstream(settings + "/WebCast.ini")
        << "[WebCast]\nLogFolder=" << settings << "\nConnectTimeout=300\nTotalTimeout=300\nLowSpeedTime=300\n";

    Settings([&](CPropertyFrame& frame) { WebOutput(frame, "ftp://127.0.0.1/live/game.htm", silent.Port()); });
    Frame().UpdateCommandUI();
    ASSERT_TRUE(Frame().QueryCommand(CKorvexMainFrame::kIdWebCastFinalUpload).IsEnabled());

    CStallMeter meter;
    qint64 cancelledAt = -1;
    bool busyAtCancel = false;
    WhenShown<QProgressDialog>([&](QProgressDialog* progress) {
        meter.Start();
        QTimer::singleShot(1500, progress, [&, progress] {
            busyAtCancel = Frame().GetWebCast().FinalUploadBusy();
            cancelledAt = meter.Now();
            auto* cancel = progress->findChild<QPushButton*>();
            ASSERT_NE(cancel, nullptr);
            cancel->click();
        });
    });
    ASSERT_TRUE(Run(CKorvexMainFrame::kIdWebCastFinalUpload));
    ASSERT_GE(cancelledAt, 0);
    EXPECT_TRUE(busyAtCancel);
    // Cancel: the upload ends (at once on a quiet machine), the window
    // answering; left to itself it would wait out the host's 300 s.
    EXPECT_TRUE(WaitFor([&] { return !Frame().GetWebCast().FinalUploadBusy(); }, std::chrono::seconds(10)));
    EXPECT_LT(meter.Now() - cancelledAt, TestBoundMs(10000));
    // A window held by the upload would not turn at all until the transfer
    // gave up (300 s) or the test ended; a loaded machine can hold a
    // turning one for a second or so.
    EXPECT_LT(meter.Stop(), TestBoundMs(10000));
    EXPECT_TRUE(ui.messages.empty()) << Messages();
    EXPECT_TRUE(WaitFor([&] { return Frame().QueryCommand(CKorvexMainFrame::kIdWebCastFinalUpload).IsEnabled(); },
                        std::chrono::seconds(10)));
}

// Set Default asks a configuration host that takes the connection and
// never answers: the window answers throughout, Cancel ends the wait at
// once, and the URL box keeps what the user had typed.
TEST_F(WebCastWindow, SetDefaultAgainstAHostThatNeverAnswersKeepsTheWindowAnsweringAndCancels) {
    CSilentServer silent;
    ASSERT_NE(silent.Port(), 0);
    const std::string settings = GetPlixConfigFolder();
    std::ofstream(settings + "/WebCast.ini") << "[WebCast]\nConnectTimeout=300\nTotalTimeout=300\nLowSpeedTime=300\n";

    CStallMeter meter;
    qint64 clickedAt = -1, cancelledAt = -1, returnedAt = -1, longest = -1;
    QString before, after, title;
    std::vector<int> shown;
    Settings([&](CPropertyFrame& frame) {
        QWidget* sync = PageWith(frame, Sync::IDC_CONFIG_HOST);
        Tick(sync, Sync::IDC_ENABLE, true);  // Enable Tide-link
        TypeInto(sync, Sync::IDC_URL, "http://mine.example.org/post");
        TypeInto(sync, Sync::IDC_CONFIG_HOST, QString("127.0.0.1:%1").arg(silent.Port()));
        before = FindControl<QLineEdit>(sync, Sync::IDC_URL)->text();
        WhenShown<QProgressDialog>([&](QProgressDialog* progress) {
            title = progress->windowTitle();
            // The bar, twice while the host keeps silent: the time waited
            // out of the lookup's 300 s.
            for (int at : {300, 1200})
                QTimer::singleShot(at, progress, [&, progress] {
                    auto* bar = progress->findChild<QProgressBar*>();
                    ASSERT_NE(bar, nullptr);
                    shown.push_back(bar->value());
                });
            QTimer::singleShot(1500, progress, [&, progress] {
                cancelledAt = meter.Now();
                auto* cancel = progress->findChild<QPushButton*>();
                ASSERT_NE(cancel, nullptr);
                cancel->click();
            });
        });
        meter.Start();
        clickedAt = meter.Now();
        QTest::mouseClick(FindControl<QPushButton>(sync, Sync::IDC_SET_DEFAULT), Qt::LeftButton);
        returnedAt = meter.Now();
        longest = meter.Stop();
        after = FindControl<QLineEdit>(sync, Sync::IDC_URL)->text();
    });
    EXPECT_EQ(title, "Set Default");
    // The bar moves while it waits.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_GT(shown[1], shown[0]);
    ASSERT_GE(cancelledAt, 0);
    EXPECT_GE(returnedAt - clickedAt, 1500);  // it did wait on the host
    // Both bounds only catch a window held until the host's 300 s run out.
    EXPECT_LT(returnedAt - cancelledAt, TestBoundMs(10000));
    EXPECT_LT(longest, TestBoundMs(10000));
    EXPECT_EQ(before, "http://mine.example.org/post");
    EXPECT_EQ(after, before);
    EXPECT_TRUE(ui.messages.empty()) << Messages();
}

// The hosts of the sports-results service and of the sync client's
// configuration file, typed into the pages beside the outputs: Set Default
// asks the configuration host at once, the final upload posts the results
// to the results host, and both are there again after a restart.
TEST_F(WebCastWindow, TheResultsAndConfigurationHostsTypedIntoThePagesAreUsedAndKept) {
    TempFolder dir;
    CTestServer http;
    ASSERT_TRUE(CTestServer::StartHttp(http, dir.File("requests.log"), "normal")) << http.Error();
    const std::string server = "127.0.0.1:" + std::to_string(http.Port());
    // What the configuration host says of this program.
    const std::string list = "[OTHER|http://a.example/][KVWEBCAST|http://client.example.org/post]";
    CVnInetFile put;
    uint32_t length = static_cast<uint32_t>(list.size());
    ASSERT_TRUE(put.UploadBuffer("http://" + server + "/config/clienturl.txt", list.data(), length));

    QString syncUrl;
    Settings([&](CPropertyFrame& frame) {
        WebOutput(frame, "http://" + server + "/live/game.htm", http.Port());
        QWidget* web = PageWith(frame, Web::IDC_RESULTS_HOST);
        Tick(web, Web::IDC_LIVE_SCORE, true);
        TypeInto(web, Web::IDC_RESULTS_HOST, QString::fromStdString(server));
        QWidget* sync = PageWith(frame, Sync::IDC_CONFIG_HOST);
        TypeInto(sync, Sync::IDC_CONFIG_HOST, QString::fromStdString(server));
        FindControl<QPushButton>(sync, Sync::IDC_SET_DEFAULT)->click();
        syncUrl = FindControl<QLineEdit>(sync, Sync::IDC_URL)->text();
    });
    EXPECT_EQ(syncUrl, "http://client.example.org/post");

    ASSERT_TRUE(Run(CKorvexMainFrame::kIdWebCastFinalUpload));
    EXPECT_TRUE(WaitFor([&] { return !Frame().GetWebCast().FinalUploadBusy(); }, std::chrono::seconds(60)));
    EXPECT_TRUE(ui.messages.empty()) << Messages();
    bool posted = false;
    for (const std::string& line : ReadLines(dir.File("requests.log")))
        posted = posted || (RequestField(line, "method") == "POST" &&
                            RequestField(line, "path") == "/fenwire/fenwire.asmx/Update");
    EXPECT_TRUE(posted) << ReadFileText(dir.File("requests.log")) << ReadFileText(host->LogPath());

    // Kept with the other settings.
    AppFixture::Stop();
    Start();
    ASSERT_EQ(Frame().OpenCompetitionById(ids.compId), 1);
    QString resultsHost, configHost;
    Settings([&](CPropertyFrame& frame) {
        resultsHost = FindControl<QLineEdit>(PageWith(frame, Web::IDC_RESULTS_HOST), Web::IDC_RESULTS_HOST)->text();
        configHost = FindControl<QLineEdit>(PageWith(frame, Sync::IDC_CONFIG_HOST), Sync::IDC_CONFIG_HOST)->text();
    });
    EXPECT_EQ(resultsHost.toStdString(), server);
    EXPECT_EQ(configHost.toStdString(), server);
}

// With the library engine chosen, Webcast Settings is its Configure dialog
// and Start and Stop drive it: its document follows the match (it sends
// nothing, so the final upload has nothing to deliver). The choice is kept.
TEST_F(WebCastWindow, TheLibraryEngineChosenInTheMenuRunsTheWebcast) {
    ASSERT_TRUE(Run(CKorvexMainFrame::kIdWebCastEngineLibrary));
    EXPECT_TRUE(Frame().QueryCommand(CKorvexMainFrame::kIdWebCastEngineLibrary).IsChecked());
    EXPECT_FALSE(Frame().QueryCommand(CKorvexMainFrame::kIdWebCastEngineServer).IsChecked());
    QString title;
    WhenShown<QDialog>([&title](QDialog* dialog) {
        title = dialog->windowTitle();
        dialog->reject();
    });
    ASSERT_TRUE(Run(CKorvexMainFrame::kIdWebCastSettings));
    EXPECT_EQ(title, "Configure");

    ASSERT_TRUE(Run(CKorvexMainFrame::kIdWebCastStart));
    ASSERT_TRUE(Frame().GetWebCast().IsRunning()) << Messages();
    // The engine is not to be changed while it runs.
    EXPECT_FALSE(Frame().QueryCommand(CKorvexMainFrame::kIdWebCastEngineServer).IsEnabled());
    BackToTheWindow();
    ASSERT_TRUE(Run(ID_GAME_SUBSTITUTIONS));
    const auto focus = [this] { return Focus(); };
    for (const auto* team : {&h, &v}) {
        for (int i = 0; i < 6; ++i) {
            QTest::keyClicks(focus(), QString::fromStdString((*team)[static_cast<size_t>(i)].GetTrimmedJerseyNumber()));
            QTest::keyClick(focus(), Qt::Key_Tab);
        }
        if (team == &h) QTest::keyClick(focus(), Qt::Key_X);
    }
    for (int i = 0; i < 7; ++i) {
        view->GetTeamButton(i % 5 >= 2).click();
        QTest::keyClick(&Frame(), Qt::Key_F8);
    }
    const std::string homeScore = std::to_string(GameScore(1, ids.homeTeam)),
                      visitorScore = std::to_string(GameScore(1, ids.visitorTeam));
    ASSERT_NE(homeScore, "0");
    const auto score = [this](unsigned long team) { return LibraryGameOneScore(Frame(), team); };
    // A team without a point may have no row yet.
    const auto visitorShown = [&] {
        const std::string shown = score(ids.visitorTeam);
        return shown == visitorScore || (visitorScore == "0" && shown.empty());
    };
    EXPECT_TRUE(WaitFor([&] { return score(ids.homeTeam) == homeScore && visitorShown(); }, std::chrono::seconds(30)))
        << score(ids.homeTeam) << "-" << score(ids.visitorTeam);
    // Its play-by-play: a line for each play (the starters too).
    CComPtr<IXMLDOMNodeList> lines;
    CComPtr<IXMLDOMDocument2> doc =
        dynamic_cast<CKorvexWebCastLibraryClient&>(Frame().GetWebCast()).Engine()->CopyDocument();
    ASSERT_EQ(doc->selectNodes("/Webcast/PlayByPlay//DisplayString", &lines), S_OK);
    long count = 0;
    lines->get_length(&count);
    EXPECT_GE(count, 7 + 12);

    ASSERT_TRUE(Run(CKorvexMainFrame::kIdWebCastStop));
    EXPECT_FALSE(Frame().GetWebCast().IsRunning());
    ASSERT_TRUE(Run(CKorvexMainFrame::kIdWebCastFinalUpload));
    EXPECT_TRUE(WaitFor([&] { return !Frame().GetWebCast().FinalUploadBusy(); }, std::chrono::seconds(60)));
    EXPECT_TRUE(ui.messages.empty()) << Messages();

    AppFixture::Stop();
    EXPECT_EQ(Start().GetWebCastEngine(), CKorvexMainFrame::kLibraryEngine);
}

// An HTML output typed into the library engine's dialogs, its address with
// an ampersand and quotes, its account with accents, quotes and markup
// characters, OK, and the program restarted: the settings file holds the
// text exactly as another XML reader reads it, and the dialog lists the
// output again. One more output added and the dialog cancelled keeps the
// file as it was.
TEST_F(WebCastWindow, LibrarySettingsTypedInItsDialogsAreKeptExactlyAcrossARestart) {
    const QString url = QString::fromUtf8("ftp://stats.lakeshore.example/canlı/maç?takım=ev&set=\"1\"");
    const QString user = QString::fromUtf8("Çağla O'Brien & Zoë");
    const QString password = QString::fromUtf8("p\"<&>'ş");
    // Waits for the dialog of this title to show, then lets `act` answer it.
    const auto whenTitled = [](const QString& title, std::function<void(QDialog*)> act) {
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [poll, title, act] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<QDialog*>(w);
                    dialog && dialog->isVisible() && dialog->windowTitle() == title) {
                    poll->stop();
                    poll->deleteLater();
                    act(dialog);
                    return;
                }
        });
        poll->start(5);
    };
    const auto type = [](QDialog* dialog, int id, const QString& text) {
        auto* edit = FindControl<QLineEdit>(dialog, id);
        ASSERT_NE(edit, nullptr) << id;
        edit->setFocus();
        // A letter beyond ASCII comes as the keyboard layout gives it: a key
        // with its text.
        for (const QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(edit, &press);
            QApplication::sendEvent(edit, &release);
        }
        ASSERT_EQ(edit->text(), text) << id;
    };
    // Configure's "HTML", dialog 1001 filled in and confirmed.
    const auto addHtml = [&](QDialog* configure, const QString& address) {
        whenTitled("HTML Webcast", [&, address](QDialog* html) {
            QTest::mouseClick(FindControl<QAbstractButton>(html, 1000), Qt::LeftButton, {}, QPoint(6, 6));
            type(html, 1003, address);
            type(html, 1014, user);
            type(html, 1015, password);
            QTest::mouseClick(FindControl<QAbstractButton>(html, 1), Qt::LeftButton);
        });
        QTest::mouseClick(FindControl<QAbstractButton>(configure, 1019), Qt::LeftButton);
    };
    const auto settings = [&](std::function<void(QDialog*)> answer) {
        bool shown = false;
        whenTitled("Configure", [&](QDialog* configure) {
            shown = true;
            answer(configure);
        });
        ASSERT_TRUE(Run(CKorvexMainFrame::kIdWebCastSettings));
        EXPECT_TRUE(shown);
    };
    const auto topAddress = [](QDialog* configure) {
        auto* grid = configure->findChild<QTableView*>();
        return grid && grid->model()->rowCount() > 0 ? grid->model()->index(0, 3).data().toString() : QString();
    };

    ASSERT_TRUE(Run(CKorvexMainFrame::kIdWebCastEngineLibrary));
    settings([&](QDialog* configure) {
        addHtml(configure, url);
        EXPECT_EQ(topAddress(configure), url);
        QTest::mouseClick(FindControl<QAbstractButton>(configure, 1), Qt::LeftButton);
    });
    EXPECT_TRUE(ui.messages.empty()) << Messages();

    AppFixture::Stop();
    Start();
    const std::string file = (fs::path(GetPlixConfigFolder()) / "WebcastConfig.xml").string();
    const std::string saved = ReadFileText(file);
    xmlDocPtr doc = xmlReadMemory(saved.data(), static_cast<int>(saved.size()), file.c_str(), nullptr, XML_PARSE_NONET);
    ASSERT_NE(doc, nullptr) << saved;
    xmlXPathContextPtr context = xmlXPathNewContext(doc);
    const auto attribute = [&](const char* name) {
        const std::string path = std::string("string(/Config/Outputs/Output[1]/@") + name + ")";
        xmlXPathObjectPtr value = xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(path.c_str()), context);
        const QString text =
            QString::fromUtf8(value && value->stringval ? reinterpret_cast<char*>(value->stringval) : "");
        xmlXPathFreeObject(value);
        return text;
    };
    EXPECT_EQ(attribute("type"), "HTML");
    EXPECT_EQ(attribute("enabled"), "1");
    EXPECT_EQ(attribute("url"), url);
    EXPECT_EQ(attribute("port"), "21");
    EXPECT_EQ(attribute("username"), user);
    EXPECT_EQ(attribute("password"), password);
    xmlXPathFreeContext(context);
    xmlFreeDoc(doc);

    ASSERT_EQ(Frame().OpenCompetitionById(ids.compId), 1);
    settings([&](QDialog* configure) {
        EXPECT_EQ(topAddress(configure), url);
        addHtml(configure, "http://second.lakeshore.example/");
        EXPECT_EQ(topAddress(configure), "http://second.lakeshore.example/");
        QTest::mouseClick(FindControl<QAbstractButton>(configure, 2), Qt::LeftButton);
    });
    EXPECT_EQ(ReadFileText(file), saved);
    EXPECT_TRUE(ui.messages.empty()) << Messages();
}

// The library engine stopped mid-game, points scored while it is stopped,
// then started again: its play-by-play is the whole match once, line for
// line what an engine started afresh on the reopened match holds, and its
// season part carries the score the line score shows.
TEST_F(WebCastWindow, TheLibraryEngineStoppedAndStartedAgainHoldsTheWholeMatchOnce) {
    ASSERT_TRUE(Run(CKorvexMainFrame::kIdWebCastEngineLibrary));
    const auto lines = [this] {
        auto& library = dynamic_cast<CKorvexWebCastLibraryClient&>(Frame().GetWebCast());
        std::vector<std::string> texts;
        CComPtr<IXMLDOMDocument2> doc = library.Engine() ? library.Engine()->CopyDocument() : nullptr;
        CComPtr<IXMLDOMNodeList> nodes;
        if (!doc || doc->selectNodes("/Webcast/PlayByPlay//DisplayString", &nodes) != S_OK) return texts;
        long count = 0;
        nodes->get_length(&count);
        for (long i = 0; i < count; ++i) {
            CComPtr<IXMLDOMNode> node;
            std::string text;
            nodes->get_item(i, &node);
            node->get_text(&text);
            texts.push_back(text);
        }
        return texts;
    };
    ASSERT_TRUE(Run(CKorvexMainFrame::kIdWebCastStart));
    ASSERT_TRUE(Frame().GetWebCast().IsRunning()) << Messages();
    EnterStarters();
    for (bool home : {true, true, false}) Point(home);
    const size_t beforeStop = lines().size();
    ASSERT_GE(beforeStop, 3u + 12u);

    ASSERT_TRUE(Run(CKorvexMainFrame::kIdWebCastStop));
    BackToTheWindow();
    for (bool home : {false, true}) Point(home);
    ASSERT_TRUE(Run(CKorvexMainFrame::kIdWebCastStart));
    ASSERT_TRUE(Frame().GetWebCast().IsRunning()) << Messages();
    const std::vector<std::string> restarted = lines();
    EXPECT_GT(restarted.size(), beforeStop);  // the points scored while it was stopped

    const std::string home = std::to_string(GameScore(1, ids.homeTeam));
    ASSERT_EQ(home, "3");
    const auto score = [this](unsigned long team) { return LibraryGameOneScore(Frame(), team); };
    EXPECT_TRUE(
        WaitFor([&] { return score(ids.homeTeam) == "3" && score(ids.visitorTeam) == "2"; }, std::chrono::seconds(30)))
        << score(ids.homeTeam) << "-" << score(ids.visitorTeam);

    // An engine of its own on the match reopened: the reference.
    ASSERT_TRUE(Run(CKorvexMainFrame::kIdWebCastStop));
    ASSERT_TRUE(Run(ID_FILE_CLOSE_MATCH));
    ASSERT_EQ(Frame().OpenCompetitionById(ids.compId), 1);
    ASSERT_TRUE(Run(CKorvexMainFrame::kIdWebCastStart));
    ASSERT_TRUE(Frame().GetWebCast().IsRunning()) << Messages();
    EXPECT_EQ(lines(), restarted);
    EXPECT_TRUE(ui.messages.empty()) << Messages();
}

// The library engine's settings file edited by hand and left no XML (an
// address with a bare "&"): the engine, once chosen, says so, naming the
// file and where it was kept; the file is kept byte for byte, and settings
// confirmed afterwards are saved in its place without touching it.
TEST_F(WebCastWindow, LibrarySettingsThatAreNoLongerXmlAreKeptAsideAndTold) {
    const std::string file = (fs::path(GetPlixConfigFolder()) / "WebcastConfig.xml").string();
    const std::string damaged =
        "<?xml version=\"1.0\"?>\n<Config version=\"1.0\"><HtmlTimeout>10</HtmlTimeout><XmlTimeout>10"
        "</XmlTimeout><WebcastTimeout>20</WebcastTimeout><Outputs><Output type=\"HTML\" enabled=\"1\" "
        "url=\"ftp://stats.lakeshore.example/live?game=1&side=home\" port=\"21\" anonymous=\"0\" "
        "username=\"scorer\" password=\"harbor-7\"/></Outputs></Config>\n";
    fs::create_directories(fs::path(file).parent_path());
    std::ofstream(file, std::ios::binary) << damaged;
    ASSERT_TRUE(Run(CKorvexMainFrame::kIdWebCastEngineLibrary));
    WhenShown<QDialog>([](QDialog* dialog) { dialog->reject(); });
    ASSERT_TRUE(Run(CKorvexMainFrame::kIdWebCastSettings));
    const auto told = [&] {
        int count = 0;
        for (const auto& m : ui.messages)
            count += m.text.find("\"" + file + "\" could not be read") != std::string::npos &&
                     m.text.find("kept in \"" + file + ".damaged\"") != std::string::npos;
        return count;
    };
    EXPECT_EQ(told(), 1) << Messages();
    EXPECT_EQ(ReadFileText(file + ".damaged"), damaged);

    WhenShown<QDialog>([](QDialog* dialog) { dialog->accept(); });
    ASSERT_TRUE(Run(CKorvexMainFrame::kIdWebCastSettings));
    EXPECT_NE(ReadFileText(file).find("<Config version=\"1.0\">"), std::string::npos);
    EXPECT_EQ(ReadFileText(file + ".damaged"), damaged);
    EXPECT_EQ(told(), 1) << Messages();
}

// What stands where the library engine's settings file should be cannot be
// read (a folder, a file far too large to be settings, the settings of a
// later version of the program): the engine, once chosen, says so instead
// of starting without outputs in silence, and puts it aside as it is;
// settings confirmed afterwards are saved in its place without touching it.
TEST_F(WebCastWindow, LibrarySettingsThatCannotBeReadAreKeptAsideAndTold) {
    const std::string file = (fs::path(GetPlixConfigFolder()) / "WebcastConfig.xml").string();
    const std::string later =
        "<?xml version=\"1.0\"?>\n<Config version=\"2.0\"><HtmlTimeout>10</HtmlTimeout><XmlTimeout>10"
        "</XmlTimeout><WebcastTimeout>20</WebcastTimeout><Outputs><Output type=\"HTML\" enabled=\"1\" "
        "url=\"ftp://stats.lakeshore.example/live/\" port=\"21\" anonymous=\"0\" username=\"scorer\" "
        "password=\"harbor-7\" passive=\"1\"/></Outputs></Config>\n";
    const struct {
        const char* what;
        std::function<void()> make;
        std::function<bool(const std::string&)> kept;  // what was there, at this path
        const char* read;                              // what the message says of the reading
    } cases[] = {
        {"a folder",
         [&] {
             fs::create_directories(file);
             std::ofstream(file + "/outputs.txt") << "ftp://stats.lakeshore.example/live/";
         },
         [](const std::string& at) {
             return fs::is_directory(at) && ReadFileText(at + "/outputs.txt") == "ftp://stats.lakeshore.example/live/";
         },
         "could not be read: it is not a file"},
        {"too large",
         [&] {
             std::ofstream(file) << "<?xml version=\"1.0\"?>\n<Config version=\"1.0\">";
             fs::resize_file(file, 3 << 20);  // sparse: takes no disk
         },
         [](const std::string& at) {
             std::error_code ec;
             return fs::is_regular_file(at) && fs::file_size(at, ec) == (3u << 20) &&
                    ReadFileText(at).rfind("<?xml version=\"1.0\"?>\n<Config version=\"1.0\">", 0) == 0;
         },
         "could not be read: it is too large to be settings"},
        {"a later version's", [&] { std::ofstream(file, std::ios::binary) << later; },
         [&](const std::string& at) { return ReadFileText(at) == later; },
         "could not be read: its settings version is \"2.0\", which this program does not read"},
    };
    ASSERT_TRUE(Run(CKorvexMainFrame::kIdWebCastEngineLibrary));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::create_directories(fs::path(file).parent_path());
        fs::remove_all(file);
        fs::remove_all(file + ".damaged");
        c.make();
        // The engine reads its settings when it is opened: after the match
        // that closed it, at Webcast Settings.
        ASSERT_TRUE(Run(ID_FILE_CLOSE_MATCH));
        ASSERT_EQ(Frame().OpenCompetitionById(ids.compId), 1);
        ui.messages.clear();
        WhenShown<QDialog>([](QDialog* dialog) { dialog->reject(); });
        ASSERT_TRUE(Run(CKorvexMainFrame::kIdWebCastSettings));
        ASSERT_EQ(ui.messages.size(), 1u) << Messages();
        const std::string& said = ui.messages[0].text;
        EXPECT_NE(said.find("\"" + file + "\" " + c.read), std::string::npos) << said;
        EXPECT_NE(said.find("kept in \"" + file + ".damaged\""), std::string::npos) << said;
        EXPECT_TRUE(c.kept(file + ".damaged"));

        WhenShown<QDialog>([](QDialog* dialog) { dialog->accept(); });
        ASSERT_TRUE(Run(CKorvexMainFrame::kIdWebCastSettings));
        EXPECT_NE(ReadFileText(file).find("<Config version=\"1.0\">"), std::string::npos);
        EXPECT_TRUE(c.kept(file + ".damaged"));
        EXPECT_EQ(ui.messages.size(), 1u) << Messages();
    }
}

// Damaged settings in a settings folder that cannot be written (mounted
// read-only): neither engine can put them aside, and each says so instead
// of naming a ".damaged" file that is not there. The file stays as it was.
TEST_F(WebCastWindow, DamagedSettingsThatCannotBeKeptAsideAreToldLeftWhereTheyAre) {
    const struct {
        const char* engine;
        int choose;
        const char* file;
        std::string damaged;
        const char* read;  // what the message says of the reading
    } cases[] = {
        {"server", CKorvexMainFrame::kIdWebCastEngineServer, "WebCastSettings.dat",
         std::string("\x00\x0C\x00\x00\x08\x00\x05\x00", 8), "The saved webcast settings could not be read"},
        {"library", CKorvexMainFrame::kIdWebCastEngineLibrary, "WebcastConfig.xml",
         "<?xml version=\"1.0\"?>\n<Config version=\"1.0\"><Outputs><Output type=\"HTML\" enabled=\"1\" "
         "url=\"ftp://stats.millbrook.example/live?game=1&side=home\"/></Outputs></Config>\n",
         "could not be read: it is not a complete settings document"},
    };
    const std::string folder = GetPlixConfigFolder();
    fs::create_directories(folder);
    if (!OwnMountNamespace()) GTEST_SKIP() << "no mount namespace here to make a folder read-only";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.engine);
        ASSERT_TRUE(Run(c.choose));
        const std::string file = (fs::path(folder) / c.file).string();
        std::ofstream(file, std::ios::binary) << c.damaged;
        ASSERT_EQ(mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr), 0) << std::strerror(errno);
        struct SUnmount {
            std::string path;
            ~SUnmount() { umount2(path.c_str(), MNT_DETACH); }
        } unmount{folder};
        ASSERT_EQ(mount(nullptr, folder.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr), 0)
            << std::strerror(errno);
        ui.messages.clear();
        WhenShown<QDialog>([](QDialog* dialog) { dialog->reject(); });
        ASSERT_TRUE(Run(CKorvexMainFrame::kIdWebCastSettings));
        ASSERT_EQ(ui.messages.size(), 1u) << Messages();
        const std::string& said = ui.messages[0].text;
        EXPECT_NE(said.find(c.read), std::string::npos) << said;
        EXPECT_EQ(said.find("kept in"), std::string::npos) << said;
        EXPECT_NE(
            said.find("could not be kept aside (" + std::make_error_code(std::errc::read_only_file_system).message() +
                      "): they are still in \"" + file + "\""),
            std::string::npos)
            << said;
        EXPECT_EQ(ReadFileText(file), c.damaged);
        EXPECT_FALSE(fs::exists(file + ".damaged"));
    }
}

// Webcast Settings looked at with no match open, then a match opened and
// the webcast started: the engine casts the match now open, read from its
// season's file, and not the no-match it was handed with its settings.
TEST_F(WebCastWindow, AWebcastStartedAfterSettingsSeenWithNoMatchOpenCastsTheMatchOpenedSince) {
    ASSERT_TRUE(Run(CKorvexMainFrame::kIdWebCastEngineLibrary));
    ASSERT_TRUE(Run(ID_FILE_CLOSE_MATCH));
    ASSERT_FALSE(GKorvexActiveCompClient::IsCompOpen());
    WhenShown<QDialog>([](QDialog* dialog) { dialog->reject(); });
    ASSERT_TRUE(Run(CKorvexMainFrame::kIdWebCastSettings));
    ASSERT_EQ(Frame().OpenCompetitionById(ids.compId), 1);
    ASSERT_TRUE(Run(CKorvexMainFrame::kIdWebCastStart));
    ASSERT_TRUE(Frame().GetWebCast().IsRunning());

    auto& library = dynamic_cast<CKorvexWebCastLibraryClient&>(Frame().GetWebCast());
    const auto cast = [&library](const std::string& path) {
        CComPtr<IXMLDOMDocument2> doc = library.Engine()->CopyDocument();
        CComPtr<IXMLDOMNode> node;
        std::string text;
        if (doc && doc->selectSingleNode(path, &node) == S_OK) node->get_text(&text);
        return text;
    };
    const std::string match = std::to_string(ids.compId);
    // The match's own row as the season's file holds it.
    const std::string home = std::to_string(Scalar("SELECT H_TMID FROM COMPETITIONS WHERE COMPID = " + match));
    EXPECT_TRUE(WaitFor(
        [&] {
            return cast("/Webcast/Database/@CompID") == match &&
                   cast("/Webcast/Database/Tables/Table[@Name='COMPETITIONS']/Data/row[@COMPID='" + match +
                        "']/@H_TMID") == home;
        },
        std::chrono::seconds(30)))
        << "cast: match " << cast("/Webcast/Database/@CompID") << ", home team "
        << cast("/Webcast/Database/Tables/Table[@Name='COMPETITIONS']/Data/row/@H_TMID");
    EXPECT_TRUE(ui.messages.empty()) << Messages();
}

// The same with the server engine and Final Upload alone: the game XML it
// sends is the match opened after its settings were typed in, its home
// team as the season's file holds it.
TEST_F(WebCastWindow, AFinalUploadAfterSettingsTypedWithNoMatchOpenSendsTheMatchOpenedSince) {
    TempFolder served;
    fs::create_directories(served.Path() / "live");
    fs::create_directories(served.Path() / "cstv");
    CTestServer ftp;
    ASSERT_TRUE(CTestServer::StartFtp(ftp, served.Path().string(), "cast", "ftp secret")) << ftp.Error();
    const fs::path xml = served.Path() / "cstv" / "game.xml";
    ASSERT_TRUE(Run(ID_FILE_CLOSE_MATCH));
    ASSERT_FALSE(GKorvexActiveCompClient::IsCompOpen());
    Settings([&](CPropertyFrame& frame) {
        WebOutput(frame, "ftp://127.0.0.1/live/game.htm", ftp.Port());
        CstvOutput(frame, ftp.Port());
    });
    ASSERT_EQ(Frame().OpenCompetitionById(ids.compId), 1);
    ASSERT_TRUE(Run(CKorvexMainFrame::kIdWebCastFinalUpload));
    EXPECT_TRUE(WaitFor([&] { return !Frame().GetWebCast().FinalUploadBusy(); }, std::chrono::seconds(60)));
    EXPECT_TRUE(ui.messages.empty()) << Messages();

    const std::string home =
        std::to_string(Scalar("SELECT H_TMID FROM COMPETITIONS WHERE COMPID = " + std::to_string(ids.compId)));
    CKorvexStatement team(*GKorvexSeasonDBClient::GetDatabase(), "SELECT ABBREV FROM TEAMS WHERE TMID = " + home);
    const std::string abbrev = team.Step() ? team.ColumnText(0) : std::string();
    ASSERT_FALSE(abbrev.empty());
    CComPtr<IXMLDOMDocument2> doc;
    VARIANT_BOOL ok = VARIANT_FALSE;
    CComPtr<IXMLDOMNode> node;
    std::string sent;
    if (SUCCEEDED(CreateXmlDocument(&doc)) && doc->loadXML(CodePageToUtf8(ReadFileText(xml.string())), &ok) == S_OK &&
        ok && doc->selectSingleNode("/vbgame/team[@vh='H']/@id", &node) == S_OK)
        node->get_text(&sent);
    EXPECT_EQ(sent, abbrev) << ReadFileText(xml.string());
}

// The CSTV page filled in and the Local Webcast page left without a URL:
// the CSTV upload goes only with that URL, and the final upload's message
// says so instead of sending the user to a log that holds nothing.
TEST_F(WebCastWindow, ACstvUploadWithoutTheWebAddressSaysWhyNothingWasSent) {
    TempFolder served;
    fs::create_directories(served.Path() / "cstv");
    CTestServer ftp;
    ASSERT_TRUE(CTestServer::StartFtp(ftp, served.Path().string(), "cast", "ftp secret")) << ftp.Error();
    Settings([&](CPropertyFrame& frame) {
        Tick(PageWith(frame, Web::IDC_ENABLE), Web::IDC_ENABLE, false);
        CstvOutput(frame, ftp.Port());
    });
    ASSERT_TRUE(Run(CKorvexMainFrame::kIdWebCastFinalUpload));
    EXPECT_TRUE(WaitFor([&] { return !Frame().GetWebCast().FinalUploadBusy(); }, std::chrono::seconds(60)));
    EXPECT_FALSE(fs::exists(served.Path() / "cstv" / "game.xml"));
    ASSERT_EQ(ui.messages.size(), 1u) << Messages();
    EXPECT_NE(ui.messages[0].text.find("The last failure: the CSTV upload was not sent: it is sent only when the "
                                       "Local Webcast page has a URL, and it has none!"),
              std::string::npos)
        << Messages();
}

// Webcast > Game Status chosen before Start (the title says "Pregame")
// reaches the webcast when it starts, as a choice made while it runs does:
// it was told to no webcast and never sent.
TEST_F(WebCastWindow, AGameStatusChosenBeforeStartIsToldWhenTheWebcastStarts) {
    ASSERT_TRUE(Run(CKorvexMainFrame::kIdWebCastEngineLibrary));
    ASSERT_TRUE(Run(ID_GAME_STATUS_PREGAME));
    ASSERT_TRUE(Run(CKorvexMainFrame::kIdWebCastStart));
    ASSERT_TRUE(Frame().GetWebCast().IsRunning()) << Messages();
    const auto status = [this] {
        auto& library = dynamic_cast<CKorvexWebCastLibraryClient&>(Frame().GetWebCast());
        CComPtr<IXMLDOMDocument2> doc = library.Engine()->CopyDocument();
        CComPtr<IXMLDOMNode> node;
        std::string text;
        if (doc && doc->selectSingleNode("/Webcast/Options/CurGameStatus", &node) == S_OK) node->get_text(&text);
        return text;
    };
    EXPECT_TRUE(WaitFor([&] { return status() == "Pregame"; }, std::chrono::seconds(30))) << status();
    ASSERT_TRUE(Run(ID_GAME_STATUS_DELAYED));
    EXPECT_TRUE(WaitFor([&] { return status() == "Delayed"; }, std::chrono::seconds(30))) << status();
    ASSERT_TRUE(Run(CKorvexMainFrame::kIdWebCastStop));
}

}  // namespace
