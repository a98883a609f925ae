// The live webcast after the crew corrects the match at the main window,
// offscreen: plays typed at the panel, then an earlier rally or a whole game
// deleted from the play-by-play list. The game XML written to the game file
// and the play-by-play page on a loopback FTP server are read from disk and
// held against the line score and the rules.

#include <QDialogButtonBox>
#include <QTableWidget>
#include <QTest>

#include "Common/Dll/ZorWebCast/testkit/HtmlPages.h"
#include "Common/Lib/XmlDom.h"
#include "Korvex/core/pbp/KorvexCompetition.h"
#include "Korvex/core/pbp/KorvexEvent.h"
#include "Korvex/core/pbp/KorvexPeriod.h"
#include "Korvex/core/pbp/KorvexSegment.h"
#include "Korvex/gui/KorvexDlgTables.h"
#include "Korvex/gui/KorvexPbpTreeCtrl.h"
#include "Platform/testkit/FileText.h"
#include "Volleyball/app/tests/PbpViewSteps.h"
#include "Volleyball/app/tests/WebCastWindowFixture.h"

namespace fs = std::filesystem;

namespace webcast_after_edits {

// One "play" node of the game XML: its game's number, the running score
// after it ("visitors-home", empty for a node without a score), its text and
// the side that won its point.
struct SNode {
    std::string game, score, text, point;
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
    // The points of a game in the line score, as "visitors-home".
    std::string LineScore(int game) {
        using L = CKorvexLineScoreListCtrl;
        CKorvexLineScoreListCtrl& line = view->GetLineScore();
        const auto cell = [&](int row) {
            const std::string text = line.GetItemText(row, game);
            return text.empty() ? std::string("0") : text;
        };
        return cell(L::kVisitorRow) + "-" + cell(L::kHomeRow);
    }

    static std::vector<std::string> Scores(const std::vector<SNode>& nodes) {
        std::vector<std::string> out;
        for (const SNode& n : nodes)
            if (!n.score.empty()) out.push_back(n.score);
        return out;
    }
    static std::string Shown(const std::vector<SNode>& nodes) {
        std::string out;
        for (const SNode& n : nodes) out += "game " + n.game + " [" + n.score + "] " + n.text + "\n";
        return out;
    }
    // Waits until the game file holds what `expected` accepts.
    void ExpectGameFile(const std::function<bool(const std::vector<SNode>&)>& expected, const std::string& what) {
        EXPECT_TRUE(WaitFor([&] { return expected(NodesIn(gameFile)); }, std::chrono::seconds(30)))
            << what << "; the game file holds\n"
            << Shown(NodesIn(gameFile)) << ReadFileText(host->LogPath());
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

}  // namespace webcast_after_edits
