// What the live webcast tells a feed reader, as the statistics crew runs it from
// the main window (offscreen): the game XML's status, read from the CSTV
// upload on a loopback FTP server and from the game file, against the
// line score the window shows at three moments of a match; and a port
// written in the URL while Default Port is ticked, named on the page and
// in the failure it leads to.

#include <net/if.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTableWidgetItem>
#include <cstdio>
#include <cstdlib>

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

// A value of a game XML text by its XPath; "" when there is none.
std::string ValueOf(const std::string& xml, const std::string& path) {
    CComPtr<IXMLDOMDocument2> doc;
    VARIANT_BOOL ok = VARIANT_FALSE;
    CComPtr<IXMLDOMNode> node;
    std::string text;
    if (SUCCEEDED(CreateXmlDocument(&doc)) && doc->loadXML(xml, &ok) == S_OK && ok &&
        doc->selectSingleNode(path, &node) == S_OK)
        node->get_text(&text);
    return text;
}

// The number of nodes of a game XML text an XPath selects.
long CountOf(const std::string& xml, const std::string& path) {
    CComPtr<IXMLDOMDocument2> doc;
    VARIANT_BOOL ok = VARIANT_FALSE;
    CComPtr<IXMLDOMNodeList> nodes;
    long count = 0;
    if (SUCCEEDED(CreateXmlDocument(&doc)) && doc->loadXML(xml, &ok) == S_OK && ok &&
        doc->selectNodes(path, &nodes) == S_OK)
        nodes->get_length(&count);
    return count;
}

// The "status" element of a game XML text; empty values when it cannot be
// read whole.
SStatus StatusOf(const std::string& xml) {
    const auto attribute = [&xml](const char* name) { return ValueOf(xml, std::string("/vbgame/status/@") + name); };
    return {attribute("complete"), attribute("game"),    attribute("vscore"),
            attribute("hscore"),   attribute("vpoints"), attribute("hpoints")};
}

// The same of a game XML file (the server may be writing it).
SStatus StatusIn(const fs::path& file) { return StatusOf(CodePageToUtf8(ReadFileText(file.string()))); }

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
            keptOpen = OkKeptOpen(frame, boxes, said);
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
}

// A UDP socket on every address of this machine, at a port of its own: the
// webcast's broadcasts to 255.255.255.255 come back to it. It puts each
// series of datagrams together as a press-row display would, checking the
// numbers, the count and the checksums.
class CBroadcastListener {
public:
    CBroadcastListener() : m_socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        socklen_t length = sizeof(address);
        if (m_socket >= 0 && ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
            ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            m_port = ntohs(address.sin_port);
    }
    ~CBroadcastListener() {
        if (m_socket >= 0) ::close(m_socket);
    }
    CBroadcastListener(const CBroadcastListener&) = delete;
    CBroadcastListener& operator=(const CBroadcastListener&) = delete;
    int Port() const { return m_port; }  // 0 when it could not bind

    // Whether a broadcast sent from here reaches the socket (a machine with
    // no route for it, or a firewall, keeps it).
    bool HearsBroadcasts() {
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<uint16_t>(m_port));
        to.sin_addr.s_addr = htonl(INADDR_BROADCAST);
        const char probe[] = "probe";
        const bool sent = fd >= 0 && ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) == 0 &&
                          ::sendto(fd, probe, 5, 0, reinterpret_cast<sockaddr*>(&to), sizeof to) == 5;
        if (fd >= 0) ::close(fd);
        char buffer[16];
        pollfd p{m_socket, POLLIN, 0};
        return sent && ::poll(&p, 1, 2000) == 1 && ::recv(m_socket, buffer, sizeof buffer, 0) == 5;
    }

    // The text of the last whole series received so far ("" when none), and
    // whether a datagram that came was not framed as the series says.
    std::string LastText() {
        char buffer[2048];
        for (ssize_t n; (n = ::recv(m_socket, buffer, sizeof buffer, MSG_DONTWAIT)) >= 0;) Take(std::string(buffer, n));
        return m_last;
    }
    const std::string& Fault() const { return m_fault; }

private:
    void Take(const std::string& d) {
        const auto digits = [&](size_t at) {
            int v = 0;
            for (size_t i = at; i < at + 3; ++i) v = v * 10 + (d[i] - '0');
            return v;
        };
        if (d.size() < 12 || d[0] != '\x01' || d[7] != '\x02' || d[d.size() - 4] != '\x03' || d.back() != '\x04') {
            m_fault = "a datagram is not framed: " + d.substr(0, 40);
            return;
        }
        const int number = digits(1), count = digits(4);
        const std::string chunk = d.substr(8, d.size() - 12);
        unsigned sum = 0;
        for (unsigned char c : chunk) sum += c;
        char check[3];
        std::snprintf(check, sizeof check, "%02X", sum % 256);
        if (d.substr(d.size() - 3, 2) != check) m_fault = "datagram " + std::to_string(number) + ": a wrong checksum";
        if (number == 1) m_chunks.clear();
        if (number != static_cast<int>(m_chunks.size()) + 1 || number > count) {
            m_fault = "datagram " + std::to_string(number) + " of " + std::to_string(count) + " out of order";
            m_chunks.clear();
            return;
        }
        m_chunks.push_back(chunk);
        if (number < count) return;
        m_last.clear();
        for (const std::string& c : m_chunks) m_last += c;
        m_chunks.clear();
    }

    int m_socket;
    int m_port = 0;
    std::vector<std::string> m_chunks;
    std::string m_last, m_fault;
};

// The game feed broadcast to the local network: the crew switches Network
// on in the game feed's page, types a port and scores. The text put
// together from the datagrams follows the line score, the serve mark and
// the aces on screen through the visitors' serve, a time-out, a game
// change, a rally taken back with Ctrl+X and Match Finished. (Points given
// with F8 and time-outs have no play node of their own.)
//
// A broadcast reaches every machine of the network: the test runs in a
// network namespace of its own, where only the loopback carries it. Outside
// one, it runs itself again in one (as the engine's own broadcast test runs
// its probe) and takes that run's result.
TEST_F(WebCastFeed, TheGameFeedBroadcastFollowsTheLineScoreTheServeAndTheAces) {
    if (!std::getenv("PLIX_BROADCAST_NAMESPACE")) {
        if (::access("/usr/bin/unshare", X_OK) != 0) GTEST_SKIP() << "unshare is not installed (util-linux)";
        const std::string self = fs::read_symlink("/proc/self/exe").string();
        const std::string command =
            std::string("env -u GTEST_TOTAL_SHARDS -u GTEST_SHARD_INDEX -u GTEST_OUTPUT PLIX_BROADCAST_NAMESPACE=1 ") +
            (::geteuid() == 0 ? "unshare -n " : "unshare -rn ") + "'" + self + "'" +
            " --gtest_filter=WebCastFeed.TheGameFeedBroadcastFollowsTheLineScoreTheServeAndTheAces 2>&1";
        FILE* pipe = ::popen(command.c_str(), "r");
        ASSERT_TRUE(pipe);
        std::string out;
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
        const int status = ::pclose(pipe);
        if (out.find("[==========]") == std::string::npos)
            GTEST_SKIP() << "network namespaces are not permitted here: " << out.substr(0, 2000);
        if (out.find("[  SKIPPED ] 1 test") != std::string::npos) GTEST_SKIP() << out.substr(out.size() - 2000);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
        EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
        return;
    }
    // Only in a namespace made for it: the loopback its only link.
    bool onlyLoopback = true;
    if (struct if_nameindex* links = ::if_nameindex()) {
        for (struct if_nameindex* l = links; l->if_index != 0; ++l)
            onlyLoopback = onlyLoopback && l->if_name == std::string("lo");
        ::if_freenameindex(links);
    }
    ASSERT_TRUE(onlyLoopback) << "PLIX_BROADCAST_NAMESPACE is set outside a network namespace of its own";
    const auto ip = [](const std::string& args) {
        const char* tool = ::access("/usr/sbin/ip", X_OK) == 0 ? "/usr/sbin/ip " : "/sbin/ip ";
        return std::system((tool + args + " > /dev/null 2>&1").c_str()) == 0;
    };
    if (!ip("link set lo up") || !ip("route add 255.255.255.255/32 dev lo"))
        GTEST_SKIP() << "cannot bring up the loopback or route the broadcast address";
    CBroadcastListener listener;
    ASSERT_NE(listener.Port(), 0);
    ASSERT_TRUE(listener.HearsBroadcasts()) << "the loopback does not carry the broadcast";
    Settings([&](CPropertyFrame& frame) {
        QWidget* feed = PageWith(frame, Feed::IDC_ENABLE);
        Tick(feed, Feed::IDC_ENABLE, true);
        Tick(feed, Feed::IDC_NETWORK, true);
        Tick(feed, Feed::IDC_DEFAULT, false);
        TypeInto(feed, Feed::IDC_UDP_PORT, QString::number(listener.Port()));
    });
    ASSERT_TRUE(Run(CKorvexMainFrame::kIdWebCastStart));
    ASSERT_TRUE(Frame().GetWebCast().IsRunning()) << Messages();

    // What the screen shows against the last series heard, until they
    // agree: the status, the serve, and the aces of the game on screen, the
    // last with the game's points.
    std::string heard;
    const auto expectHeard = [&](const char* moment, int aces) {
        const SStatus shown = WindowStatus();
        const TTmID mark = ServeMarkOf(*view);
        const std::string serving = !mark.IsValid() ? "" : mark == TTmID(ids.homeTeam) ? "H" : "V";
        const std::string scored = "/vbgame/plays/game[@number='" + shown.game + "']/play[@vscore]";
        const std::string last = scored + "[last()]";
        const bool same = WaitFor(
            [&] {
                heard = listener.LastText();
                return StatusOf(heard) == shown && ValueOf(heard, "/vbgame/status/@serving") == serving &&
                       CountOf(heard, scored) == aces && ValueOf(heard, last + "/@vscore") == shown.vpoints &&
                       ValueOf(heard, last + "/@hscore") == shown.hpoints;
            },
            std::chrono::seconds(45));
        EXPECT_TRUE(same) << moment << ": the window shows " << shown << " serving " << serving << ", " << aces
                          << " aces\nthe broadcast gives " << StatusOf(heard) << " serving "
                          << ValueOf(heard, "/vbgame/status/@serving") << "\n"
                          << heard.substr(std::min(heard.size(), heard.find("<plays")), 3000) << "\n"
                          << listener.Fault();
    };
    const auto visitorsAce = [&] {
        BackToTheWindow();
        view->GetTeamButton(false).click();
        QTest::mouseClick(&view->GetPanel().GetOffensiveField(), Qt::LeftButton);
        QTest::keyClick(Focus(), Qt::Key_A);
        QTest::keyClick(Focus(), Qt::Key_Tab);
        QTest::keyClicks(Focus(), QString::fromStdString(h[1].GetTrimmedJerseyNumber()));
        QTest::keyClick(Focus(), Qt::Key_Return);
    };

    EnterStarters();
    visitorsAce();
    ASSERT_EQ(LineScore(1), "1-0");
    ASSERT_EQ(ServeMarkOf(*view), TTmID(ids.visitorTeam));
    expectHeard("the visitors' ace", 1);

    ASSERT_TRUE(Run(ID_GAME_TIME_OUT));
    QTest::keyClick(&view->GetPanel(), Qt::Key_Return);
    visitorsAce();
    ASSERT_EQ(LineScore(1), "2-0");
    expectHeard("a time-out, then an ace", 2);

    for (int i = 0; i < 60 && GameScore(1, ids.homeTeam) < 25; ++i) Point(true);
    ASSERT_EQ(GameScore(1, ids.homeTeam), 25);
    Menu(ID_GAME_START_NEXT_GAME);
    Menu(ID_GAME_PREVIOUS_STARTERS);
    visitorsAce();
    visitorsAce();
    ASSERT_EQ(LineScore(2), "2-0");
    expectHeard("two aces of game 2", 2);

    BackToTheWindow();
    ui.answers.push_back(IDYES);
    ui.answers.push_back(IDOK);
    QTest::keyClick(Focus(), Qt::Key_X, Qt::ControlModifier);
    ui.answers.clear();
    ui.messages.clear();
    ASSERT_EQ(LineScore(2), "1-0");
    expectHeard("the last rally taken back", 1);

    Menu(ID_GAME_MATCH_FINISHED);
    ASSERT_EQ(WindowStatus().complete, "Y");
    expectHeard("after Match Finished", 1);
    EXPECT_EQ(listener.Fault(), "");
    EXPECT_TRUE(ui.messages.empty()) << Messages();
}

}  // namespace webcast_feed
