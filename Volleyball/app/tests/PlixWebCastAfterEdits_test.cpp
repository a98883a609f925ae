// The live webcast after the crew corrects the match at the main window,
// offscreen: plays typed at the panel, then an earlier rally or a whole game
// deleted from the play-by-play list. The game XML written to the game file
// and the play-by-play page on a loopback FTP server are read from disk and
// held against the line score and the rules.

#include <dlfcn.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QTableWidget>
#include <QTest>
#include <atomic>

#include "Common/Dll/ZorWebCast/testkit/HtmlPages.h"
#include "Common/Lib/XmlDom.h"
#include "Korvex/core/pbp/KorvexCompetition.h"
#include "Korvex/core/pbp/KorvexEvent.h"
#include "Korvex/core/pbp/KorvexPeriod.h"
#include "Korvex/core/pbp/KorvexSegment.h"
#include "Korvex/core/webcast/clients/KorvexWebCastServerClient.h"
#include "Korvex/gui/KorvexDlgTables.h"
#include "Korvex/gui/KorvexPbpTreeCtrl.h"
#include "Platform/testkit/FileText.h"
#include "Volleyball/app/tests/PbpViewSteps.h"
#include "Volleyball/app/tests/WebCastWindowFixture.h"
#include "Volleyball/model/PlixSegment.h"

namespace fs = std::filesystem;

namespace webcast_after_edits {

// One "play" node of the game XML: its game's number, the running score
// after it ("visitors-home", empty for a node without a score), its text and
// the side that won its point.
struct SNode {
    std::string game, score, text, point, number;
};

// The play nodes of a game XML file, in order; empty while the file cannot
// be read whole (it may be being written).
std::vector<SNode> NodesIn(const fs::path& file) {
    std::vector<SNode> nodes;
    CComPtr<IXMLDOMDocument2> doc;
    VARIANT_BOOL ok = VARIANT_FALSE;
    CComPtr<IXMLDOMNodeList> plays;
    if (FAILED(CreateXmlDocument(&doc)) || doc->loadXML(CodePageToUtf8(ReadFileText(file.string())), &ok) != S_OK ||
        !ok || doc->selectNodes("/vbgame/plays/game/play", &plays) != S_OK)
        return nodes;
    long count = 0;
    plays->get_length(&count);
    for (long i = 0; i < count; ++i) {
        CComPtr<IXMLDOMNode> play, game;
        plays->get_item(i, &play);
        play->get_parentNode(&game);
        SNode node;
        std::string v, h;
        game->getAttribute("number", &node.game);
        play->getAttribute("text", &node.text);
        play->getAttribute("point", &node.point);
        play->getAttribute("number", &node.number);
        if (play->getAttribute("vscore", &v) == S_OK && play->getAttribute("hscore", &h) == S_OK && !v.empty())
            node.score = v + "-" + h;
        nodes.push_back(node);
    }
    return nodes;
}

// A value of the game XML by its XPath, "" while the file cannot be read.
std::string ValueIn(const fs::path& file, const std::string& path) {
    CComPtr<IXMLDOMDocument2> doc;
    VARIANT_BOOL ok = VARIANT_FALSE;
    CComPtr<IXMLDOMNode> node;
    std::string value;
    if (SUCCEEDED(CreateXmlDocument(&doc)) && doc->loadXML(CodePageToUtf8(ReadFileText(file.string())), &ok) == S_OK &&
        ok && doc->selectSingleNode(path, &node) == S_OK)
        node->get_text(&value);
    return value;
}
std::string ServingIn(const fs::path& file) { return ValueIn(file, "/vbgame/status/@serving"); }

// Outputs of the engine that waited for a hand-over, counted by its hook.
std::atomic<int> g_outputsWaited{0};
void CountOutputWaited() { ++g_outputsWaited; }

// The engine's hook for an output that waits for a hand-over, set for as
// long as this lives (the engine library loaded by the webcast).
class CHandOverWaitHook {
public:
    CHandOverWaitHook() {
        m_library = dlopen(CKorvexWebCastServerClient::kEngineLibrary, RTLD_NOW | RTLD_NOLOAD);
        if (m_library) m_set = reinterpret_cast<Set>(dlsym(m_library, "ZorWebCastSetHandOverWaitHook"));
        g_outputsWaited = 0;
        if (m_set) m_set(&CountOutputWaited);
    }
    ~CHandOverWaitHook() {
        if (m_set) m_set(nullptr);
        if (m_library) dlclose(m_library);
    }
    CHandOverWaitHook(const CHandOverWaitHook&) = delete;
    CHandOverWaitHook& operator=(const CHandOverWaitHook&) = delete;
    bool IsSet() const { return m_set != nullptr; }

private:
    using Set = void (*)(void (*)());
    void* m_library = nullptr;
    Set m_set = nullptr;
};

class WebCastAfterEdits : public WebCastWindow {
protected:
    // The web pages to the FTP server and the game XML to a game file,
    // then Start.
    void StartCast() {
        for (const char* folder : {"live", "feed"}) fs::create_directories(served.Path() / folder);
        ASSERT_TRUE(CTestServer::StartFtp(ftp, served.Path().string(), "cast", "ftp secret")) << ftp.Error();
        Settings([&](CPropertyFrame& frame) {
            WebOutput(frame, "ftp://127.0.0.1/live/game.htm", ftp.Port());
            QWidget* feed = PageWith(frame, Feed::IDC_ENABLE);
            Tick(feed, Feed::IDC_ENABLE, true);
            Tick(feed, Feed::IDC_FILE, true);
            TypeInto(feed, Feed::IDC_GAME_FILE, QString::fromStdString(gameFile.string()));
        });
        ASSERT_TRUE(Run(CKorvexMainFrame::kIdWebCastStart));
        ASSERT_TRUE(Frame().GetWebCast().IsRunning()) << Messages();
    }

    // The scorer clicks the team that serves, then the serve field: the
    // server is in it.
    void ChooseServingTeam(bool homeTeam) {
        BackToTheWindow();
        view->GetTeamButton(homeTeam).click();
        QTest::mouseClick(&view->GetPanel().GetOffensiveField(), Qt::LeftButton);
    }
    // Keys as the scorer types them, each taken in before the next.
    void Key(Qt::Key key) {
        QTest::keyClick(Focus(), key);
        QCoreApplication::processEvents();
    }
    void Ace(TPlrID receiver) {
        Key(Qt::Key_A);
        Key(Qt::Key_Tab);
        QTest::keyClicks(Focus(), QString::fromStdString(receiver.GetTrimmedJerseyNumber()));
        Key(Qt::Key_Return);
    }
    void ServiceError() {
        Key(Qt::Key_E);
        Key(Qt::Key_Return);
    }
    // A row of the play-by-play list clicked.
    void ClickInList(const IZorLibEditableObject* obj) { ClickListRow(*view, obj); }
    CKorvexPeriod* Game(int n) { return NthGame(*view, n); }
    CKorvexEvent* Rally(int game, int n) { return NthRally(*view, game, n); }

    static std::vector<std::string> Scores(const std::vector<SNode>& nodes) {
        std::vector<std::string> out;
        for (const SNode& n : nodes)
            if (!n.score.empty()) out.push_back(n.score);
        return out;
    }
    static std::string Shown(const std::vector<SNode>& nodes) {
        std::string out;
        for (const SNode& n : nodes) out += "game " + n.game + " #" + n.number + " [" + n.score + "] " + n.text + "\n";
        return out;
    }
    // Waits until the game file holds what `expected` accepts.
    void ExpectGameFile(const std::function<bool(const std::vector<SNode>&)>& expected, const std::string& what) {
        EXPECT_TRUE(WaitFor([&] { return expected(NodesIn(gameFile)); }, std::chrono::seconds(30)))
            << what << "; the game file holds\n"
            << Shown(NodesIn(gameFile)) << ReadFileText(host->LogPath());
    }
    // What the game file held when the engine's next pass came in the
    // middle of an edit: the first node handed again during `edit` holds
    // the edit until that pass has either written the file (its nodes) or
    // waited for the edit to end ("waited").
    std::string WrittenMeanwhile(const std::function<void()>& edit) {
        CHandOverWaitHook waited;
        if (!waited.IsSet()) return "(the engine has no hook)";
        const std::string before = Shown(NodesIn(gameFile));
        std::string meanwhile = "(no node was handed again)";
        bool armed = true;
        CKorvexWebCastEngineClient::SetNodeHandedHook([&] {
            if (!armed) return;
            armed = false;
            // Not the window's loop: the edit is under way on its thread.
            QElapsedTimer clock;
            clock.start();
            std::string now = before;
            while (g_outputsWaited == 0 && clock.elapsed() < TestBoundMs(30000)) {
                const std::vector<SNode> nodes = NodesIn(gameFile);
                if (!nodes.empty() && (now = Shown(nodes)) != before) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            meanwhile = g_outputsWaited > 0 ? "waited" : now;
        });
        struct SUnhook {
            ~SUnhook() { CKorvexWebCastEngineClient::SetNodeHandedHook({}); }
        } unhook;
        edit();
        return meanwhile;
    }
    // The lines of the play-by-play page that start with `start`, in order.
    std::vector<std::string> PageLines(const std::string& start) {
        std::vector<std::string> lines;
        for (std::string line : CHtmlDom(ReadFileText(pbpPage.string()), "ISO-8859-1").Texts("//li/text()")) {
            line.erase(0, line.find_first_not_of(" \t\r\n"));
            line.erase(line.find_last_not_of(" \t\r\n") + 1);
            if (line.rfind(start, 0) == 0) lines.push_back(line);
        }
        return lines;
    }
    std::vector<std::string> PageGames() { return PageLines("Game "); }
    // Stop, then the final upload: the page as it leaves it, once nothing
    // else writes it.
    void StopAndUploadOnceMore() {
        ASSERT_TRUE(Run(CKorvexMainFrame::kIdWebCastStop));
        fs::remove(pbpPage);
        ASSERT_TRUE(Run(CKorvexMainFrame::kIdWebCastFinalUpload));
        EXPECT_TRUE(WaitFor([&] { return !Frame().GetWebCast().FinalUploadBusy(); }, std::chrono::seconds(60)));
    }

    // The number the list gives an event: the events of the games before
    // it (each game's first shares its number with the last of the game
    // before), then its own row.
    std::string PlaceInList(const CKorvexEvent* event) {
        CKorvexPbpTreeCtrl& tree = view->GetTree();
        int number = tree.FindItem(event).row() + 1;
        for (int g = 1; Game(g) != event->GetPeriod(); ++g)
            number += tree.model()->rowCount(tree.FindItem(Game(g))) - 1;
        return std::to_string(number);
    }
    // The places in the list of the rallies that end in an ace, in order.
    std::vector<std::string> AcesInList() {
        std::vector<std::string> numbers;
        for (int g = 1; Game(g); ++g)
            for (int n = 1; CKorvexEvent* e = Rally(g, n); ++n)
                if (e->GetTailSegment()->GetPlayType() == CPlixSegment::kServiceAce) numbers.push_back(PlaceInList(e));
        return numbers;
    }
    // The numbers of the aces' nodes, in order.
    static std::vector<std::string> Numbers(const std::vector<SNode>& nodes) {
        std::vector<std::string> out;
        for (const SNode& n : nodes)
            if (n.text.find("] Service ace (") != std::string::npos) out.push_back(n.number);
        return out;
    }
    // Game 1 won 25-0 by the home team, two aces first, with `afterTwoAces`
    // typed after them and an ace after that; then game 2 begun, its
    // lineups as game 1's, with the visitors' ace.
    void TwoGamesWith(const std::function<void()>& afterTwoAces) {
        StartCast();
        EnterStarters();
        ChooseServingTeam(true);
        Ace(v[2]);
        Ace(v[2]);
        afterTwoAces();
        ChooseServingTeam(true);
        Ace(v[2]);
        for (int i = 0; i < 22; ++i) Point(true);
        ASSERT_EQ(LineScore(1), "0-25");
        Menu(ID_GAME_START_NEXT_GAME);
        Menu(ID_GAME_PREVIOUS_STARTERS);
        ChooseServingTeam(false);
        Ace(h[1]);
        ASSERT_EQ(LineScore(2), "1-0");
    }

    TempFolder served;
    CTestServer ftp;
    const fs::path gameFile = served.Path() / "feed" / "game.xml";
    const fs::path pbpPage = served.Path() / "live" / "game_pbp.htm";
};

// An ace of the home side's first rally deleted from the list: the plays
// after it carry the running score the rules now give (the last the line
// score's), and the lineup still opens the game.
TEST_F(WebCastAfterEdits, ARallyDeletedFromTheListRescoresThePlaysAfterIt) {
    StartCast();
    EnterStarters();
    ChooseServingTeam(true);
    Ace(v[2]);
    Ace(v[2]);
    ServiceError();  // the visitors serve
    Ace(h[1]);
    // Side-out scoring: the service error gives the visitors the serve alone.
    ASSERT_EQ(LineScore(1), "1-2");
    const auto starters = [](const std::vector<SNode>& nodes) {
        return !nodes.empty() && nodes.front().text.find(" starters: ") != std::string::npos;
    };
    ExpectGameFile(
        [&](const std::vector<SNode>& nodes) {
            return starters(nodes) && Scores(nodes) == std::vector<std::string>{"0-1", "0-2", "0-2", "1-2"};
        },
        "four rallies");

    ClickInList(Rally(1, 1)->GetHeadSegment());
    ASSERT_TRUE(view->GetPanel().GetEditMode());
    ui.answers.push_back(IDOK);  // its whole rally goes with the ace
    Menu(ID_EDIT_DELETE_PLAY);
    EXPECT_TRUE(ui.answers.empty()) << "the rally's removal was not asked";
    ui.answers.clear();
    ui.messages.clear();
    // The home ace, the home service error, the visitors' ace.
    ASSERT_EQ(LineScore(1), "1-1");
    ExpectGameFile(
        [&](const std::vector<SNode>& nodes) {
            return starters(nodes) && Scores(nodes) == std::vector<std::string>{"0-1", "0-1", "1-1"};
        },
        "the first rally deleted");
    // The page lists the three rallies left, each with its play.
    StopAndUploadOnceMore();
    EXPECT_EQ(PageLines("Service ").size(), 3u) << ReadFileText(pbpPage.string());
    EXPECT_TRUE(ui.messages.empty()) << Messages();
}

// A rally deleted from the list while the game file is due: the plays
// after it hand their nodes again with the score they now carry, and an
// output that comes meanwhile writes the match as it was or as it is, never
// half rescored.
TEST_F(WebCastAfterEdits, AGameFileDueWhileARallyIsDeletedIsNeverHalfRescored) {
    StartCast();
    EnterStarters();
    ChooseServingTeam(true);
    Ace(v[2]);
    Ace(v[2]);
    ServiceError();
    Ace(h[1]);
    ASSERT_EQ(LineScore(1), "1-2");
    const std::vector<std::string> before{"0-1", "0-2", "0-2", "1-2"}, after{"0-1", "0-1", "1-1"};
    ExpectGameFile([&](const std::vector<SNode>& nodes) { return Scores(nodes) == before; }, "four rallies");

    ClickInList(Rally(1, 1)->GetHeadSegment());
    ui.answers.push_back(IDOK);  // its whole rally goes with the ace
    EXPECT_EQ(WrittenMeanwhile([&] { Menu(ID_EDIT_DELETE_PLAY); }), "waited");
    EXPECT_TRUE(ui.answers.empty()) << "the rally's removal was not asked";
    ui.answers.clear();
    ui.messages.clear();
    ASSERT_EQ(LineScore(1), "1-1");
    ExpectGameFile([&](const std::vector<SNode>& nodes) { return Scores(nodes) == after; }, "the first rally deleted");
    EXPECT_TRUE(ui.messages.empty()) << Messages();
}

// Game 1 deleted from the list while game 2 is scored: what was game 2 is
// game 1 in the game XML and on the play-by-play page, as in the line
// score.
TEST_F(WebCastAfterEdits, AfterDeleteGameTheGameLeftIsGameOneInTheGameXmlAndOnThePage) {
    StartCast();
    EnterStarters();
    for (int i = 0; i < 25; ++i) Point(true);
    ASSERT_EQ(LineScore(1), "0-25");
    Menu(ID_GAME_START_NEXT_GAME);
    Menu(ID_GAME_PREVIOUS_STARTERS);
    ChooseServingTeam(false);
    Ace(h[1]);
    Ace(h[1]);
    ASSERT_EQ(LineScore(2), "2-0");
    ExpectGameFile(
        [&](const std::vector<SNode>& nodes) {
            return Scores(nodes) == std::vector<std::string>{"1-0", "2-0"} && nodes.back().game == "2";
        },
        "game 2 under way");

    ClickInList(Game(1));
    ui.answers.push_back(IDYES);
    Menu(ID_EDIT_DELETE_GAME);
    EXPECT_TRUE(ui.answers.empty()) << "the deletion was not asked";
    ui.answers.clear();
    ui.messages.clear();
    ASSERT_EQ(LineScore(1), "2-0");
    ASSERT_EQ(Game(2), nullptr);
    ExpectGameFile(
        [&](const std::vector<SNode>& nodes) {
            if (Scores(nodes) != std::vector<std::string>{"1-0", "2-0"}) return false;
            for (const SNode& n : nodes)
                if (n.game != "1") return false;
            return true;
        },
        "game 1 deleted");
    StopAndUploadOnceMore();
    EXPECT_EQ(PageGames(), std::vector<std::string>{"Game 1"}) << ReadFileText(pbpPage.string());
    EXPECT_TRUE(ui.messages.empty()) << Messages();
}

// The crew starts the webcast once the match is under way, the visitors
// serving: the game XML says who serves as the line score marks it, from
// the first output on.
TEST_F(WebCastAfterEdits, AWebcastStartedWhileTheVisitorsServeSaysTheyServe) {
    EnterStarters();
    ChooseServingTeam(false);
    Ace(h[1]);
    ASSERT_EQ(LineScore(1), "1-0");
    ASSERT_EQ(ServeMarkOf(*view), TTmID(ids.visitorTeam));
    StartCast();
    EXPECT_TRUE(WaitFor([&] { return ServingIn(gameFile) == "V"; }, std::chrono::seconds(30)))
        << "serving: \"" << ServingIn(gameFile) << "\"\n"
        << ReadFileText(gameFile.string());
    EXPECT_TRUE(ui.messages.empty()) << Messages();
}

// The home team's abbreviation changed in Teams... between two aces: every
// play's point (and any lineup or substitution line) names the home team as
// the game XML's own team element does.
TEST_F(WebCastAfterEdits, AnAbbreviationChangedMidMatchIsTheOneEveryPlayNames) {
    StartCast();
    EnterStarters();
    ChooseServingTeam(true);
    Ace(v[2]);
    Ace(v[2]);
    const std::string was = TTmID(ids.homeTeam).GetAbbr();
    ExpectGameFile(
        [&](const std::vector<SNode>& nodes) { return Scores(nodes).size() == 2 && nodes.back().point == was; },
        "two aces");

    RenameAbbreviation(ids.homeTeam, "QRV");
    ChooseServingTeam(true);
    Ace(v[2]);
    ASSERT_EQ(LineScore(1), "0-3");
    ExpectGameFile(
        [&](const std::vector<SNode>& nodes) {
            if (ValueIn(gameFile, "/vbgame/team[@vh='H']/@id") != "QRV" || Scores(nodes).size() != 3) return false;
            for (const SNode& n : nodes)
                if ((!n.score.empty() && n.point != "QRV") || n.text.rfind(was + " ", 0) == 0) return false;
            return true;
        },
        "the abbreviation changed");
    // Sending the plays again went through without a failure in the log.
    EXPECT_EQ(LogOfThisTest(), "");
    EXPECT_TRUE(ui.messages.empty()) << Messages();
}

// The home team's abbreviation changed in Teams... while the game file is
// due: the plays are sent again, all of them, before a pass writes it.
TEST_F(WebCastAfterEdits, AGameFileDueWhileAnAbbreviationIsChangedHoldsEveryPlay) {
    StartCast();
    EnterStarters();
    ChooseServingTeam(true);
    Ace(v[2]);
    Ace(v[2]);
    ExpectGameFile([&](const std::vector<SNode>& nodes) { return Scores(nodes).size() == 2; }, "two aces");

    EXPECT_EQ(WrittenMeanwhile([&] { RenameAbbreviation(ids.homeTeam, "QRV"); }), "waited");
    ExpectGameFile(
        [&](const std::vector<SNode>& nodes) {
            return Scores(nodes) == std::vector<std::string>{"0-1", "0-2"} && nodes.back().point == "QRV";
        },
        "the abbreviation changed");
    EXPECT_TRUE(ui.messages.empty()) << Messages();
}

// A time-out of game 1 deleted from the list while game 2 is under way
// changes no score, but every event after it moves up a place. A reader of
// the game XML groups a rally's plays by their "number" (the event's place
// in the match): each play keeps the number of its event as the list now
// places it, and the ace typed after the deletion shares no number with
// the rally before it.
TEST_F(WebCastAfterEdits, ATimeOutDeletedMovesTheNumbersOfThePlaysAfterIt) {
    TwoGamesWith([&] {
        ASSERT_TRUE(Run(ID_GAME_TIME_OUT));
        QTest::keyClick(&view->GetPanel(), Qt::Key_Return);
    });
    CKorvexEvent* timeOut = Rally(1, 2)->GetNextEvent();
    ASSERT_NE(timeOut, nullptr);
    ASSERT_EQ(timeOut->GetEventType(), eEventTimeOut);
    const std::vector<std::string> before = AcesInList();
    ASSERT_EQ(before.size(), 4u);
    ExpectGameFile([&](const std::vector<SNode>& nodes) { return Numbers(nodes) == before; }, "four aces");

    ClickInList(timeOut->GetHeadSegment());
    ASSERT_TRUE(view->GetPanel().GetEditMode());
    ui.answers.push_back(IDOK);
    Menu(ID_EDIT_DELETE_PLAY);
    ui.answers.clear();
    ui.messages.clear();
    ASSERT_EQ(LineScore(1), "0-25");
    ASSERT_EQ(Rally(1, 2)->GetNextEvent(), Rally(1, 3));
    BackToTheWindow();
    ChooseServingTeam(false);
    Ace(h[1]);
    ASSERT_EQ(LineScore(2), "2-0");

    const std::vector<std::string> after = AcesInList();
    ASSERT_EQ(after.size(), 5u);
    ASSERT_NE(after[3], after[4]);
    ExpectGameFile([&](const std::vector<SNode>& nodes) { return Numbers(nodes) == after; },
                   "the time-out deleted, then an ace");
    EXPECT_TRUE(ui.messages.empty()) << Messages();
}

// The crew finds a rally missing before game 1's first serve while game 2
// is under way, inserts a serve there and makes it the server's service
// error (a side out, no point): the score stands, but every event after
// it, game 2's too, moves down a place, and the visitors' lineup now comes
// before the inserted rally, which opens the game in the game XML.
TEST_F(WebCastAfterEdits, AServeInsertedBeforeTheFirstServeMovesTheNumbersAndTakesTheLineup) {
    TwoGamesWith([] {});
    const std::vector<std::string> before = AcesInList();
    ASSERT_EQ(before.size(), 4u);
    ExpectGameFile([&](const std::vector<SNode>& nodes) { return Numbers(nodes) == before; }, "four aces");

    ClickInList(Rally(1, 1)->GetHeadSegment());
    ASSERT_TRUE(view->GetPanel().GetEditMode());
    Menu(ID_EDIT_INSERT_SERVE);
    ASSERT_TRUE(view->GetPanel().GetEditMode());
    BackToTheWindow();
    QTest::mouseClick(&view->GetPanel().GetOffensiveField(), Qt::LeftButton);
    QTest::keyClicks(Focus(), QString::fromStdString(v[0].GetTrimmedJerseyNumber()));
    ServiceError();
    ASSERT_EQ(Rally(1, 1)->GetTailSegment()->GetPlayType(), CPlixSegment::kServiceError);
    ASSERT_EQ(LineScore(1), "0-25");
    ASSERT_EQ(LineScore(2), "1-0");

    const std::vector<std::string> after = AcesInList();
    ASSERT_EQ(after.size(), 4u);
    ASSERT_NE(after, before);
    // Game 1's nodes: the two lineups, the service error, then its aces.
    const std::string lineup = TTmID(ids.visitorTeam).GetAbbr() + " starters: ";
    ExpectGameFile(
        [&](const std::vector<SNode>& nodes) {
            if (Numbers(nodes) != after || nodes.size() < 4) return false;
            int lineups = 0;
            for (const SNode& n : nodes) lineups += n.game == "1" && n.text.rfind(lineup, 0) == 0;
            return lineups == 1 && nodes[1].text.rfind(lineup, 0) == 0 &&
                   nodes[2].text.find("Service error") != std::string::npos;
        },
        "a service error inserted before the first serve");
    EXPECT_TRUE(ui.messages.empty()) << Messages();
}

// A player given another number and another name in Configure > Rosters...
// mid-match: the game XML's player element, read from the season's rows,
// and every play that names him, sent again, say what the roster says now.
TEST_F(WebCastAfterEdits, APlayerRenumberedAndRenamedMidMatchIsSoInHisElementAndEveryPlay) {
    StartCast();
    EnterStarters();
    ChooseServingTeam(true);
    Ace(v[2]);
    Ace(v[2]);
    const TPlrID server = h[0];
    const auto rosterText = [&](const char* column) {
        CKorvexStatement st(
            *GKorvexSeasonDBClient::GetDatabase(),
            std::string("SELECT ") + column + " FROM ROSTERS WHERE PLRID = " + std::to_string(server.GetValue()));
        return st.Step() ? st.ColumnText(0) : std::string();
    };
    const std::string was =
        "#" + server.GetTrimmedJerseyNumber() + " " + rosterText("FIRSTNAME") + " " + rosterText("LASTNAME");
    const auto naming = [](const std::vector<SNode>& nodes, const std::string& who) {
        int n = 0;
        for (const SNode& node : nodes) n += node.text.find(who) != std::string::npos;
        return n;
    };
    ExpectGameFile(
        [&](const std::vector<SNode>& nodes) { return Scores(nodes).size() == 2 && naming(nodes, was) >= 2; },
        "two aces of " + was);

    bool shown = false;
    WhenShown<CKorvexDlgRosters>([&](CKorvexDlgRosters* dlg) {
        shown = true;
        QComboBox* chooser = dlg->GetTeamChooser();
        chooser->setCurrentIndex(chooser->findData(static_cast<qulonglong>(ids.homeTeam)));
        QTableWidget* t = dlg->GetTable();
        for (int r = 0; r < t->rowCount(); ++r)
            if (t->item(r, 0)->data(Qt::UserRole).toULongLong() == server.GetValue()) {
                t->item(r, 0)->setText("88");
                t->item(r, 1)->setText("Rowan");
                t->item(r, 2)->setText("Quill");
            }
        dlg->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    Menu(ID_CONFIG_ROSTERS);
    ASSERT_TRUE(shown);
    ASSERT_TRUE(ui.messages.empty()) << Messages();
    ASSERT_EQ(rosterText("TRIM(NUMBER) || ' ' || LASTNAME"), "88 Quill");
    ChooseServingTeam(true);
    Ace(v[2]);
    ASSERT_EQ(LineScore(1), "0-3");

    const std::string player = "/vbgame/team[@vh='H']/player[@plrid='" + std::to_string(server.GetValue()) + "']";
    ExpectGameFile(
        [&](const std::vector<SNode>& nodes) {
            return Scores(nodes).size() == 3 && naming(nodes, was) == 0 && naming(nodes, "#88 Rowan Quill") >= 3 &&
                   ValueIn(gameFile, player + "/@uni") == "88" &&
                   ValueIn(gameFile, player + "/@name") == "Rowan Quill" &&
                   ValueIn(gameFile, player + "/@checkname") == "QUILL,ROWAN";
        },
        "the server renumbered and renamed; his element reads uni=" + ValueIn(gameFile, player + "/@uni") + " name=" +
            ValueIn(gameFile, player + "/@name") + " checkname=" + ValueIn(gameFile, player + "/@checkname"));
    EXPECT_EQ(LogOfThisTest(), "");
    EXPECT_TRUE(ui.messages.empty()) << Messages();
}

// A substitution between two aces, then taken back with Ctrl+X: the game
// XML names it among the plays and marks the substitute on court, as the
// court list does; once taken back, its node goes and the player replaced
// is the one on court again.
TEST_F(WebCastAfterEdits, ASubstitutionTakenBackLeavesNeitherItsNodeNorTheSubstituteOnCourt) {
    StartCast();
    EnterStarters();
    ChooseServingTeam(true);
    Ace(v[2]);
    const TPlrID in = h[6], out = h[3];
    QTest::keyClick(&Frame(), Qt::Key_F2);
    QCoreApplication::processEvents();
    QTest::keyClicks(Focus(), QString::fromStdString(in.GetTrimmedJerseyNumber()));
    Key(Qt::Key_Tab);
    QTest::keyClicks(Focus(), QString::fromStdString(out.GetTrimmedJerseyNumber()));
    Key(Qt::Key_Return);
    Key(Qt::Key_Escape);
    const std::string sub = TTmID(ids.homeTeam).GetAbbr() + " sub: #" + in.GetTrimmedJerseyNumber() + " ";
    const auto oncourt = [&](TPlrID p) {
        return ValueIn(gameFile,
                       "/vbgame/team[@vh='H']/player[@plrid='" + std::to_string(p.GetValue()) + "']/@oncourt");
    };
    const auto subs = [&](const std::vector<SNode>& nodes) {
        int n = 0;
        for (const SNode& node : nodes) n += node.text.rfind(sub, 0) == 0;
        return n;
    };
    ExpectGameFile(
        [&](const std::vector<SNode>& nodes) {
            return subs(nodes) == 1 && Scores(nodes).size() == 1 && oncourt(in) == "Y" && oncourt(out) == "";
        },
        "the substitution of #" + in.GetTrimmedJerseyNumber() + " for #" + out.GetTrimmedJerseyNumber());

    ui.answers.push_back(IDYES);
    ui.answers.push_back(IDOK);
    QTest::keyClick(Focus(), Qt::Key_X, Qt::ControlModifier);
    QCoreApplication::processEvents();
    ui.answers.clear();
    ui.messages.clear();
    ChooseServingTeam(true);
    Ace(v[2]);
    ASSERT_EQ(LineScore(1), "0-2");
    ExpectGameFile(
        [&](const std::vector<SNode>& nodes) {
            return subs(nodes) == 0 && Scores(nodes).size() == 2 && oncourt(in) == "" && oncourt(out) == "Y";
        },
        "the substitution taken back: #" + in.GetTrimmedJerseyNumber() + " oncourt=\"" + oncourt(in) + "\", #" +
            out.GetTrimmedJerseyNumber() + " oncourt=\"" + oncourt(out) + "\"");
    EXPECT_TRUE(ui.messages.empty()) << Messages();
}

}  // namespace webcast_after_edits
