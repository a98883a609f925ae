// What the live webcast tells a feed reader, as the statistics crew runs it from
// the main window (offscreen): the game XML's status, read from the CSTV
// upload on a loopback FTP server and from the game file, against the
// line score the window shows at three moments of a match; and a port
// written in the URL while Default Port is ticked, named on the page and
// in the failure it leads to.

#include <QTableWidgetItem>

#include "Common/Lib/XmlDom.h"
#include "Korvex/core/report/testkit/ReportHtml.h"
#include "Platform/testkit/FileText.h"
#include "Volleyball/app/PlixGameScoreListCtrl.h"
#include "Volleyball/app/PlixViewBox.h"
#include "Volleyball/app/tests/FigurePlaces.h"
#include "Volleyball/app/tests/WebCastWindowFixture.h"

namespace fs = std::filesystem;

namespace webcast_feed {

// The match's status as the game XML gives it, or as the window shows it.
struct SStatus {
    std::string complete, game, vscore, hscore, vpoints, hpoints;
    bool operator==(const SStatus&) const = default;
};

std::ostream& operator<<(std::ostream& out, const SStatus& s) {
    return out << "complete=" << s.complete << " game=" << s.game << " games " << s.vscore << "-" << s.hscore
               << " points " << s.vpoints << "-" << s.hpoints;
}

// The "status" element of a game XML file; empty values while the file
// cannot be read whole (the server may be writing it).
SStatus StatusIn(const fs::path& file) {
    SStatus status;
    CComPtr<IXMLDOMDocument2> doc;
    VARIANT_BOOL ok = VARIANT_FALSE;
    if (FAILED(CreateXmlDocument(&doc)) || doc->loadXML(CodePageToUtf8(ReadFileText(file.string())), &ok) != S_OK ||
        !ok)
        return status;
    const auto attribute = [&doc](const char* name) {
        CComPtr<IXMLDOMNode> node;
        std::string text;
        if (doc->selectSingleNode(std::string("/vbgame/status/@") + name, &node) == S_OK) node->get_text(&text);
        return text;
    };
    return {attribute("complete"), attribute("game"),    attribute("vscore"),
            attribute("hscore"),   attribute("vpoints"), attribute("hpoints")};
}

class WebCastFeed : public WebCastWindow {
protected:
    // What the window shows: the line score's highlighted game, its points
    // in that game and the games won ("GW"), and whether the Game menu
    // ticks Match Finished.
    SStatus WindowStatus() {
        CKorvexLineScoreListCtrl& line = view->GetLineScore();
        using L = CKorvexLineScoreListCtrl;
        const int current = line.GetHighlightedColumn(), won = line.GetColumnCount() - 1;
        QTableWidgetItem* header = current > 0 ? line.horizontalHeaderItem(current) : nullptr;
        Frame().UpdateCommandUI();
        SStatus s;
        s.complete = Frame().QueryCommand(ID_GAME_MATCH_FINISHED).IsChecked() ? "Y" : "N";
        s.game = header ? header->text().toStdString() : "";
        s.vscore = line.GetItemText(L::kVisitorRow, won);
        s.hscore = line.GetItemText(L::kHomeRow, won);
        s.vpoints = current > 0 ? line.GetItemText(L::kVisitorRow, current) : "";
        s.hpoints = current > 0 ? line.GetItemText(L::kHomeRow, current) : "";
        return s;
    }
    // Waits until both game XMLs give the status the window shows.
    void ExpectTheWindowsStatusIn(const std::vector<fs::path>& files, const char* moment) {
        const SStatus shown = WindowStatus();
        ASSERT_FALSE(shown.game.empty()) << moment;
        const bool same = WaitFor(
            [&] {
                for (const fs::path& file : files)
                    if (!(StatusIn(file) == shown)) return false;
                return true;
            },
            std::chrono::seconds(30));
        EXPECT_TRUE(same) << moment << ": the window shows " << shown << "\n"
                          << "the CSTV upload gives " << StatusIn(files[0]) << "\n"
                          << "the game file gives " << StatusIn(files[1]) << "\n"
                          << ReadFileText(host->LogPath());
    }
};

// Whether anything takes a connection on 127.0.0.1 at that port.
bool SomethingAnswersAt(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool answered = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    if (fd >= 0) ::close(fd);
    return answered;
}

// The crew sends the game XML to the CSTV server and to a game file and
// scores a match: mid game 1, mid game 2 after the home team won game 1,
// and after Match Finished, both give the game, the games won and the
// points the line score shows.
TEST_F(WebCastFeed, TheGameXmlStatusFollowsTheLineScoreThroughTheMatch) {
    TempFolder served;
    for (const char* folder : {"live", "cstv", "feed"}) fs::create_directories(served.Path() / folder);
    CTestServer ftp;
    ASSERT_TRUE(CTestServer::StartFtp(ftp, served.Path().string(), "cast", "ftp secret")) << ftp.Error();
    const std::vector<fs::path> xmls{served.Path() / "cstv" / "game.xml", served.Path() / "feed" / "game.xml"};

    // (The game XML goes out only while the web output has an address.)
    Settings([&](CPropertyFrame& frame) {
        WebOutput(frame, "ftp://127.0.0.1/live/game.htm", ftp.Port());
        QWidget* cstv = PageWith(frame, Cstv::IDC_ENABLE);
        Tick(cstv, Cstv::IDC_ENABLE, true);
        Tick(cstv, Cstv::IDC_DEFAULT_PORT, false);
        TypeInto(cstv, Cstv::IDC_URL, "ftp://127.0.0.1/cstv/game.xml");
        TypeInto(cstv, Cstv::IDC_PORT, QString::number(ftp.Port()));
        Tick(cstv, Cstv::IDC_ANONYMOUS, false);
        TypeInto(cstv, Cstv::IDC_USERNAME, "cast");
        TypeInto(cstv, Cstv::IDC_PASSWORD, "ftp secret");
        FindControl<QComboBox>(cstv, Cstv::IDC_REFRESH)->setCurrentIndex(2);  // "Network 10"
        QWidget* feed = PageWith(frame, Feed::IDC_ENABLE);
        Tick(feed, Feed::IDC_ENABLE, true);  // Enable Playwire
        Tick(feed, Feed::IDC_FILE, true);
        TypeInto(feed, Feed::IDC_GAME_FILE, QString::fromStdString(xmls[1].string()));
    });
    ASSERT_TRUE(Run(CKorvexMainFrame::kIdWebCastStart));
    ASSERT_TRUE(Frame().GetWebCast().IsRunning()) << Messages();

    // Game 1 under way.
    EnterStarters();
    for (bool home : {true, true, false, true, false, false, true}) Point(home);
    ExpectTheWindowsStatusIn(xmls, "mid game 1");

    // The home team takes game 1; game 2 under way.
    for (int i = 0; i < 60 && GameScore(1, ids.homeTeam) < 25; ++i) Point(true);
    ASSERT_EQ(GameScore(1, ids.homeTeam), 25);
    Menu(ID_GAME_START_NEXT_GAME);
    Menu(ID_GAME_PREVIOUS_STARTERS);
    for (bool home : {false, false, true, false}) Point(home);
    ASSERT_GT(GameScore(2, ids.visitorTeam), 0);
    ExpectTheWindowsStatusIn(xmls, "mid game 2");

    Menu(ID_GAME_MATCH_FINISHED);
    ASSERT_EQ(WindowStatus().complete, "Y");
    ExpectTheWindowsStatusIn(xmls, "after Match Finished");
    EXPECT_TRUE(ui.messages.empty()) << Messages();
}

// A port written in the URL while Default Port is ticked: the page says
// which port the webcast uses and how to use the other; the failure that
// follows says that nothing answers at that host and port, in the status
// bar and in the log; done as the page said, the pages arrive.
TEST_F(WebCastFeed, APortInTheUrlWhileDefaultPortIsTickedIsNamedOnThePageAndInTheFailure) {
    if (SomethingAnswersAt(21)) GTEST_SKIP() << "something answers at 127.0.0.1, port 21";
    TempFolder served;
    fs::create_directories(served.Path() / "live");
    CTestServer ftp;
    ASSERT_TRUE(CTestServer::StartFtp(ftp, served.Path().string(), "cast", "ftp secret")) << ftp.Error();
    const std::string port = std::to_string(ftp.Port());
    CMessageBoxReader boxes;
    const auto status = [this] {
        QLabel* label = Frame().GetWebCastStatusLabel();
        return label ? label->text().toStdString() : std::string();
    };

    QString shown;
    Settings([&](CPropertyFrame& frame) {
        QWidget* web = PageWith(frame, Web::IDC_ENABLE);
        Tick(web, Web::IDC_ENABLE, true);
        Tick(web, Web::IDC_OUTPUT_XML, false);
        Tick(web, Web::IDC_AUTO_FILE_NAME, false);
        Tick(web, Web::IDC_DEFAULT_PORT, true);
        TypeInto(web, Web::IDC_URL, QString::fromStdString("ftp://127.0.0.1:" + port + "/live/game.htm"));
        LeaveBox(web, Web::IDC_URL);
        shown = FindControl<QLineEdit>(web, Web::IDC_PORT)->text();
        Tick(web, Web::IDC_ANONYMOUS, false);
        TypeInto(web, Web::IDC_USERNAME, "cast");
        TypeInto(web, Web::IDC_PASSWORD, "ftp secret");
    });
    EXPECT_EQ(shown, "21");
    const QStringList said = boxes.Take();
    ASSERT_EQ(said.size(), 1) << said.join("\n").toStdString();
    for (const std::string& words : std::vector<std::string>{
             "The URL names port " + port, "so the webcast uses port 21.",
             "To use port " + port + ", untick Default Port and type " + port + " in the Port box."})
        EXPECT_TRUE(said[0].contains(QString::fromStdString(words))) << said[0].toStdString();

    ASSERT_TRUE(Run(CKorvexMainFrame::kIdWebCastStart));
    ASSERT_TRUE(WaitFor([&] { return status().find("last error") != std::string::npos; }, std::chrono::seconds(30)))
        << status();
    const std::string cause =
        "nothing answers at 127.0.0.1, port 21 (the port of the settings: the address's own port " + port +
        " is not used)";
    EXPECT_NE(status().find(": " + cause + "."), std::string::npos) << status();
    EXPECT_NE(status().find("Could not send game"), std::string::npos) << status();
    const std::string log = LogOfThisTest();
    if (!log.empty()) {
        EXPECT_NE(log.find("upload to ftp://127.0.0.1:" + port + "/live/game.htm failed (" + cause + ")!"),
                  std::string::npos)
            << log;
    }
    ASSERT_TRUE(Run(CKorvexMainFrame::kIdWebCastStop));

    Settings([&](CPropertyFrame& frame) {
        QWidget* web = PageWith(frame, Web::IDC_DEFAULT_PORT);
        Tick(web, Web::IDC_DEFAULT_PORT, false);
        TypeInto(web, Web::IDC_PORT, QString::fromStdString(port));
    });
    ASSERT_TRUE(Run(CKorvexMainFrame::kIdWebCastStart));
    EXPECT_TRUE(WaitFor([&] { return fs::exists(served.Path() / "live" / "game.htm"); }, std::chrono::seconds(30)))
        << ReadFileText(host->LogPath());
    ASSERT_TRUE(Run(CKorvexMainFrame::kIdWebCastStop));
    EXPECT_TRUE(boxes.Take().isEmpty());
}

// The game feed sent over the network with Default unticked and the UDP
// port box left empty or 0: OK refuses it, saying what a port is, and keeps
// the dialog open, instead of sending the datagrams to port 0. The port
// typed, OK takes it and the page shows it when opened again.
TEST_F(WebCastFeed, AnEmptyOrZeroGameFeedPortIsRefusedAtOk) {
    struct SCase {
        const char* typed;
        const char* said;
    };
    const SCase cases[] = {
        {"", "The port box is empty: a port is a number from 1 to 65535."},
        {"0", "\"0\" is not a port: a port is a number from 1 to 65535."},
        {"00000", "\"00000\" is not a port: a port is a number from 1 to 65535."},
    };
    CMessageBoxReader boxes;
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string("typed \"") + c.typed + "\"");
        QStringList said;
        bool keptOpen = false;
        Settings([&](CPropertyFrame& frame) {
            QWidget* feed = PageWith(frame, Feed::IDC_ENABLE);
            Tick(feed, Feed::IDC_ENABLE, true);  // Enable Playwire
            Tick(feed, Feed::IDC_NETWORK, true);
            Tick(feed, Feed::IDC_DEFAULT, false);
            TypeInto(feed, Feed::IDC_UDP_PORT, c.typed);
            QTest::mouseClick(frame.OkButton(), Qt::LeftButton);
            keptOpen = WaitFor(
                           [&] {
                               said += boxes.Take();
                               return !said.isEmpty() || !frame.isVisible();
                           },
                           std::chrono::seconds(10)) &&
                       frame.isVisible();
            if (keptOpen) TypeInto(feed, Feed::IDC_UDP_PORT, "32234");
        });
        EXPECT_TRUE(keptOpen) << "the dialog took the port";
        ASSERT_EQ(said.size(), 1) << said.join("\n").toStdString();
        EXPECT_EQ(said.front().toStdString(), c.said);
        QString shown;
        bool defaultTicked = true;
        Settings([&](CPropertyFrame& frame) {
            QWidget* feed = PageWith(frame, Feed::IDC_ENABLE);
            shown = FindControl<QLineEdit>(feed, Feed::IDC_UDP_PORT)->text();
            defaultTicked = FindControl<QAbstractButton>(feed, Feed::IDC_DEFAULT)->isChecked();
        });
        EXPECT_EQ(shown, "32234");
        EXPECT_FALSE(defaultTicked);
        // The next case starts from the default port again.
        Settings([&](CPropertyFrame& frame) { Tick(PageWith(frame, Feed::IDC_DEFAULT), Feed::IDC_DEFAULT, true); });
    }
    EXPECT_TRUE(boxes.Take().isEmpty());
}

// An attribute of the first node of a game XML file an XPath finds; empty
// while the file cannot be read whole.
std::string GameXmlValue(const fs::path& file, const std::string& xpath) {
    CComPtr<IXMLDOMDocument2> doc;
    VARIANT_BOOL ok = VARIANT_FALSE;
    CComPtr<IXMLDOMNode> node;
    std::string text;
    if (SUCCEEDED(CreateXmlDocument(&doc)) && doc->loadXML(CodePageToUtf8(ReadFileText(file.string())), &ok) == S_OK &&
        ok && doc->selectSingleNode(xpath, &node) == S_OK)
        node->get_text(&text);
    return text;
}

// A hitting percentage whose value ends in a half of its last digit (2 / 32,
// typed into the box score of a match won 3-1) in the webcast's game XML
// file and on its game page, uploaded to a loopback FTP server: both round
// the half up, as the Box Score report prints it (.063, worked out here in
// whole numbers), not down to .062.
TEST_F(WebCastFeed, AHittingPercentageEndingInAHalfIsRoundedUpInTheGameXmlAndOnThePage) {
    constexpr long kK = 9, kE = 7, kOA = 16;
    const unsigned long match = AddMatch(1, 1);
    CKorvexStatement(*GKorvexSeasonDBClient::GetDatabase(),
                     "UPDATE COMPETITIONS SET NUMPERIODS = 5 WHERE COMPID = " + std::to_string(match))
        .Run();
    ASSERT_EQ(Frame().OpenCompetitionById(match), 1);
    auto* box = dynamic_cast<CPlixViewBox*>(Frame().GetView());
    ASSERT_NE(box, nullptr);
    box->TeamTabs().ShowAllLists();
    box->HomeTabs().ShowAllLists();
    CPlixViewBoxListCtrl& grid = box->HomeStats();
    const auto type = [&](const char* stat, long n) {
        figure_places::TypeAt(grid, 0, grid.GetColFromStat(stat), std::to_string(n));
    };
    type("PLAYED", 1);
    type("K", kK);
    type("E", kE);
    type("TotAttacks", kK + kE + kOA);
    CPlixGameScoreListCtrl& line = box->LineScore();
    const char* scores[4][2] = {{"25", "20"}, {"20", "25"}, {"25", "18"}, {"25", "22"}};
    for (int game = 1; game <= 4; ++game) {
        figure_places::TypeAt(line, CKorvexLineScoreListCtrl::kHomeRow, line.PeriodToColumn(game), scores[game - 1][0]);
        figure_places::TypeAt(line, CKorvexLineScoreListCtrl::kVisitorRow, line.PeriodToColumn(game),
                              scores[game - 1][1]);
    }
    Menu(ID_GAME_MATCH_FINISHED);
    const std::string pct = figure_places::Rounded(kK - kE, kK + kE + kOA, 3);
    ASSERT_EQ(pct, "0.063");

    TempFolder served;
    fs::create_directories(served.Path() / "live");
    CTestServer ftp;
    ASSERT_TRUE(CTestServer::StartFtp(ftp, served.Path().string(), "cast", "ftp secret")) << ftp.Error();
    const fs::path xml = served.Path() / "game.xml", page = served.Path() / "live" / "game.htm";
    Settings([&](CPropertyFrame& frame) {
        WebOutput(frame, "ftp://127.0.0.1/live/game.htm", ftp.Port());
        QWidget* feed = PageWith(frame, Feed::IDC_ENABLE);
        Tick(feed, Feed::IDC_ENABLE, true);
        Tick(feed, Feed::IDC_FILE, true);
        TypeInto(feed, Feed::IDC_GAME_FILE, QString::fromStdString(xml.string()));
    });
    ASSERT_TRUE(Run(CKorvexMainFrame::kIdWebCastStart));
    ASSERT_TRUE(Frame().GetWebCast().IsRunning()) << Messages();
    const std::string totals = "/vbgame/team[@vh='H']/totals/attack/@pct";
    EXPECT_TRUE(WaitFor([&] { return GameXmlValue(xml, totals) == pct; }, std::chrono::seconds(30)))
        << GameXmlValue(xml, totals) << "\n"
        << ReadFileText(xml.string());
    // The home team's column of the page's team statistics.
    const auto attackOnPage = [&] {
        for (const SHtmlTable& t : CHtmlPage::Load(page.string()).Tables())
            for (const std::vector<std::string>& r : t.rows)
                if (r.size() == 3 && r[1] == "Attack %") return r[2];
        return std::string("(none)");
    };
    EXPECT_TRUE(WaitFor([&] { return attackOnPage() == pct; }, std::chrono::seconds(30)))
        << attackOnPage() << "\n"
        << ReadFileText(page.string());
    ASSERT_TRUE(Run(CKorvexMainFrame::kIdWebCastStop));
    EXPECT_TRUE(ui.messages.empty()) << Messages();
}

}  // namespace webcast_feed
