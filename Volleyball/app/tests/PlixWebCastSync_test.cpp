// The synchronisation post of the live webcast, as the crew runs it from the
// main window (offscreen): the sync page typed into, a loopback HTTP server
// as the sync service, the match given the league id a league's season file
// carries (the sample season's matches have none, and a match without one
// is never posted). What each post carries is held against the line score
// the window shows.

#include <QTest>

#include "Common/Lib/XmlDom.h"
#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/pbp/KorvexPeriod.h"
#include "Platform/testkit/FileText.h"
#include "Volleyball/app/tests/PbpViewSteps.h"
#include "Volleyball/app/tests/WebCastWindowFixture.h"

namespace webcast_sync {

// One form post the sync service took.
struct SPost {
    std::string per, comp, time, hsc, vsc, msgxml;
};

class WebCastSync : public WebCastWindow {
protected:
    void SetUp() override {
        WebCastWindow::SetUp();
        if (HasFatalFailure()) return;
        CKorvexStatement st(*GKorvexSeasonDBClient::GetDatabase(),
                            "UPDATE COMPETITIONS SET LEAGUEID = 4711 WHERE COMPID = ?");
        st.Bind(1, static_cast<int64_t>(ids.compId)).Run();
    }

    // The sync service on a port of its own, "normal" or "500".
    void StartService(const std::string& mode, int port = 0) {
        ASSERT_TRUE(CTestServer::StartHttp(sync, requests, mode, "-", "-", port)) << sync.Error();
    }
    // The sync page: on, its URL and port typed.
    void TypeSyncSettings(int port) {
        Settings([&](CPropertyFrame& frame) {
            Tick(PageWith(frame, Web::IDC_ENABLE), Web::IDC_ENABLE, false);  // no web pages
            QWidget* page = PageWith(frame, Sync::IDC_ENABLE);
            Tick(page, Sync::IDC_ENABLE, true);
            Tick(page, Sync::IDC_DEFAULT_PORT, false);
            TypeInto(page, Sync::IDC_PORT, QString::number(port));
            TypeInto(page, Sync::IDC_URL, QString("http://127.0.0.1:%1/KorvexSync/KorvexSync.dll?WebCast3").arg(port));
        });
    }

    std::vector<SPost> Posts() {
        std::vector<SPost> posts;
        for (const std::string& line : ReadLines(requests)) {
            if (RequestField(line, "method") != "POST") continue;
            posts.push_back({RequestField(line, "form.PER"), RequestField(line, "form.COMP"),
                             RequestField(line, "form.TIME"), RequestField(line, "form.HSC"),
                             RequestField(line, "form.VSC"), RequestField(line, "form.MSGXML")});
        }
        return posts;
    }
    static std::string Shown(const std::vector<SPost>& posts) {
        std::string out;
        for (const SPost& p : posts)
            out += "PER=" + p.per + " COMP=" + p.comp + " TIME=" + p.time + " HSC=" + p.hsc + " VSC=" + p.vsc + "\n";
        return out;
    }
    // Waits for a post after the first `seen` that `want` accepts.
    bool WaitForPost(size_t seen, const std::function<bool(const SPost&)>& want, std::chrono::milliseconds limit) {
        return WaitFor(
            [&] {
                const std::vector<SPost> posts = Posts();
                for (size_t i = seen; i < posts.size(); ++i)
                    if (want(posts[i])) return true;
                return false;
            },
            limit);
    }

    // The serving side of each rally of the posted play-by-play, in order:
    // "H" or "V" as its caption names the home or the visiting team.
    std::string Servers(const std::string& msgxml) {
        const std::string home = TTmID(ids.homeTeam).GetAbbr() + " serving";
        const std::string visitors = TTmID(ids.visitorTeam).GetAbbr() + " serving";
        std::string out;
        CComPtr<IXMLDOMDocument2> doc;
        VARIANT_BOOL ok = VARIANT_FALSE;
        CComPtr<IXMLDOMNodeList> captions;
        if (FAILED(CreateXmlDocument(&doc)) || doc->loadXML(CodePageToUtf8(msgxml), &ok) != S_OK || !ok ||
            doc->selectNodes("/Webcast/PlayByPlay//Event/DisplayString", &captions) != S_OK)
            return "(not XML)";
        long count = 0;
        captions->get_length(&count);
        for (long i = 0; i < count; ++i) {
            CComPtr<IXMLDOMNode> caption;
            captions->get_item(i, &caption);
            std::string text;
            caption->get_text(&text);
            if (text.find(home) != std::string::npos) out += "H";
            if (text.find(visitors) != std::string::npos) out += "V";
        }
        return out;
    }

    TempFolder folder;
    const std::string requests = folder.File("requests.log");
    CTestServer sync;
};

// Stopped mid-game, two rallies scored while stopped, started again: the
// post sent at once carries the score the line score shows, and its
// play-by-play holds every rally of the match once, in the order played.
TEST_F(WebCastSync, StoppedAndStartedAgainThePostCarriesTheWholeMatchOnce) {
    StartService("normal");
    TypeSyncSettings(sync.Port());
    ASSERT_TRUE(Run(CKorvexMainFrame::kIdWebCastStart));
    ASSERT_TRUE(Frame().GetWebCast().IsRunning()) << Messages();
    EnterStarters();
    for (int i = 0; i < 3; ++i) Point(true);
    Point(false);
    ASSERT_EQ(LineScore(1), "1-3");
    EXPECT_TRUE(WaitForPost(
        0, [](const SPost&) { return true; }, std::chrono::seconds(20)));
    ASSERT_TRUE(Run(CKorvexMainFrame::kIdWebCastStop));
    Point(false);
    Point(true);
    ASSERT_EQ(LineScore(1), "2-4");
    const size_t seen = Posts().size();
    ASSERT_TRUE(Run(CKorvexMainFrame::kIdWebCastStart));
    ASSERT_TRUE(WaitForPost(
        seen, [](const SPost&) { return true; }, std::chrono::seconds(20)))
        << Shown(Posts()) << LogOfThisTest();
    const SPost post = Posts()[seen];
    EXPECT_EQ(post.comp, "4711");
    EXPECT_EQ(post.per, "1st");
    EXPECT_EQ(post.vsc + "-" + post.hsc, "2-4");
    // The rallies' captions name the server: home, home, home, visitors,
    // then the two scored while stopped.
    EXPECT_EQ(Servers(post.msgxml), "HHHVVH") << post.msgxml;
    EXPECT_TRUE(ui.messages.empty()) << Messages();
}

// A long match typed before the webcast is started (five games, the first
// four to deuce, 30-28): the first post after Start carries every rally
// typed. The program hands the engine the match after the engine has
// started, and a long match takes longer to hand over than the engine
// waits before its first pass.
TEST_F(WebCastSync, StartedOnALongMatchTheFirstPostCarriesEveryRallyTyped) {
    StartService("normal");
    TypeSyncSettings(sync.Port());
    EnterStarters();
    size_t typed = 0;
    for (int game = 1; game <= 5; ++game) {
        if (game > 1) {
            Menu(ID_GAME_START_NEXT_GAME);
            Menu(ID_GAME_PREVIOUS_STARTERS);
        }
        // Home takes the odd games, the visitors the even ones.
        const bool home = game % 2 == 1;
        const int even = game < 5 ? 28 : 13;
        for (int i = 0; i < even; ++i) {
            Point(true);
            Point(false);
        }
        Point(home);
        Point(home);
        typed += 2 * even + 2;
        const std::string won = std::to_string(even + 2), lost = std::to_string(even);
        ASSERT_EQ(LineScore(game), home ? lost + "-" + won : won + "-" + lost);
    }
    ASSERT_TRUE(Posts().empty());
    ASSERT_TRUE(Run(CKorvexMainFrame::kIdWebCastStart));
    ASSERT_TRUE(Frame().GetWebCast().IsRunning()) << Messages();
    ASSERT_TRUE(WaitForPost(
        0, [](const SPost&) { return true; }, std::chrono::seconds(30)))
        << LogOfThisTest();
    const SPost first = Posts().front();
    const std::string servers = Servers(first.msgxml);
    EXPECT_EQ(servers.size(), typed) << servers;
    ASSERT_GE(servers.size(), 3u);
    // A rally's caption names the side serving next, the side that won it:
    // the last three visitors (13-13), home (14-13), home (15-13).
    EXPECT_EQ(servers.substr(servers.size() - 3), "VHH") << servers;
    EXPECT_TRUE(ui.messages.empty()) << Messages();
}

// The sync service refusing every post (HTTP 500) while the crew scores:
// each refusal is in the log, the match goes on, and once the service takes
// posts again the next one carries the score the line score shows.
TEST_F(WebCastSync, PostsRefusedByTheServiceLoseNothingTheNextOneCarriesTheScore) {
    StartService("500");
    const int port = sync.Port();
    TypeSyncSettings(port);
    ASSERT_TRUE(Run(CKorvexMainFrame::kIdWebCastStart));
    ASSERT_TRUE(Frame().GetWebCast().IsRunning()) << Messages();
    EnterStarters();
    Point(true);
    Point(true);
    Point(false);
    ASSERT_TRUE(WaitForPost(
        0, [](const SPost&) { return true; }, std::chrono::seconds(30)))
        << "no post reached the service";
    // The log is opened once a process: a test run after another webcast
    // test in the same process finds its lines in that test's folder.
    if (std::filesystem::exists(host->LogPath())) {
        EXPECT_TRUE(WaitFor(
            [&] { return LogOfThisTest().find("failed (the server answered with error 500)!") != std::string::npos; },
            std::chrono::seconds(30)))
            << LogOfThisTest();
    }
    sync.Kill();
    StartService("normal", port);
    const size_t seen = Posts().size();
    Point(true);
    ASSERT_EQ(LineScore(1), "1-3");
    EXPECT_TRUE(WaitForPost(
        seen, [](const SPost& p) { return p.comp == "4711" && p.per == "1st" && p.hsc == "3" && p.vsc == "1"; },
        std::chrono::seconds(45)))
        << Shown(Posts()) << LogOfThisTest();
    EXPECT_TRUE(Frame().GetWebCast().IsRunning());
    EXPECT_TRUE(ui.messages.empty()) << Messages();
}

// Game 1 deleted from the list while game 2 is under way, then Rebuild
// Stats: the final post names game 1 and carries its score as the line
// score shows it (what was game 2), "Final" as its time.
TEST_F(WebCastSync, TheFinalPostAfterDeleteGameCarriesTheGameLeft) {
    StartService("normal");
    TypeSyncSettings(sync.Port());
    EnterStarters();
    for (int i = 0; i < 25; ++i) Point(true);
    Menu(ID_GAME_START_NEXT_GAME);
    Menu(ID_GAME_PREVIOUS_STARTERS);
    Point(false);
    Point(false);
    Point(true);
    ASSERT_EQ(LineScore(2), "2-1");
    ClickListRow(*view, NthGame(*view, 1));
    ui.answers.push_back(IDYES);
    Menu(ID_EDIT_DELETE_GAME);
    EXPECT_TRUE(ui.answers.empty()) << "the deletion was not asked";
    ui.answers.clear();
    ASSERT_EQ(LineScore(1), "2-1");
    ui.answers.push_back(IDYES);
    Menu(ID_EDIT_REBUILD_STATS);
    ui.answers.clear();
    ui.messages.clear();
    ASSERT_EQ(LineScore(1), "2-1");
    ASSERT_TRUE(Run(CKorvexMainFrame::kIdWebCastFinalUpload));
    EXPECT_TRUE(WaitFor([&] { return !Frame().GetWebCast().FinalUploadBusy(); }, std::chrono::seconds(60)));
    const std::vector<SPost> posts = Posts();
    ASSERT_EQ(posts.size(), 1u) << Shown(posts) << LogOfThisTest();
    EXPECT_EQ(posts[0].per, "1st");
    EXPECT_EQ(posts[0].time, "Final");
    EXPECT_EQ(posts[0].vsc + "-" + posts[0].hsc, "2-1");
    EXPECT_TRUE(ui.messages.empty()) << Messages();
}

// The sync port typed with a digit too many (the service's port plus
// 65536): OK refuses it, saying what a port is, and keeps the dialog open
// with the page as typed, instead of posting to the port its low 16 bits
// name. The port typed again, the post goes there.
TEST_F(WebCastSync, APortAbove65535IsRefusedAtOkAndNotCutToAnother) {
    StartService("normal");
    const int port = sync.Port();
    CMessageBoxReader boxes;
    QStringList said;
    bool keptOpen = false;
    Settings([&](CPropertyFrame& frame) {
        QWidget* page = PageWith(frame, Sync::IDC_ENABLE);
        Tick(page, Sync::IDC_ENABLE, true);
        TypeInto(page, Sync::IDC_URL, "http://127.0.0.1/KorvexSync/KorvexSync.dll?WebCast3");
        Tick(page, Sync::IDC_DEFAULT_PORT, false);
        TypeInto(page, Sync::IDC_PORT, QString::number(port + 65536));
        keptOpen = OkKeptOpen(frame, boxes, said);
        if (keptOpen) TypeInto(page, Sync::IDC_PORT, QString::number(port));
    });
    EXPECT_TRUE(keptOpen) << "the dialog took the port " << port + 65536;
    ASSERT_EQ(said.size(), 1);
    EXPECT_EQ(said.front().toStdString(),
              "\"" + std::to_string(port + 65536) + "\" is not a port: a port is a number from 1 to 65535.");
    ASSERT_TRUE(Run(CKorvexMainFrame::kIdWebCastStart));
    EXPECT_TRUE(WaitForPost(
        0, [](const SPost& p) { return p.comp == "4711"; }, std::chrono::seconds(20)))
        << ReadFileText(host->LogPath());
}

// Only the sync post set up, the web page left as it came (Local Webcast
// ticked, no URL): the pages have nowhere to go and are not tried, so the
// log does not fill with their failure at every pass, and the final upload,
// whose post arrives, is not told as failed.
TEST_F(WebCastSync, OnlyTheSyncPostSetUpTheFinalUploadIsNotFailedForPagesWithNoUrl) {
    StartService("normal");
    Settings([&](CPropertyFrame& frame) {
        QWidget* web = PageWith(frame, Web::IDC_ENABLE);
        ASSERT_TRUE(FindControl<QAbstractButton>(web, Web::IDC_ENABLE)->isChecked());
        ASSERT_TRUE(FindControl<QLineEdit>(web, Web::IDC_URL)->text().isEmpty());
        QWidget* page = PageWith(frame, Sync::IDC_ENABLE);
        Tick(page, Sync::IDC_ENABLE, true);
        Tick(page, Sync::IDC_DEFAULT_PORT, false);
        TypeInto(page, Sync::IDC_PORT, QString::number(sync.Port()));
        TypeInto(page, Sync::IDC_URL,
                 QString("http://127.0.0.1:%1/KorvexSync/KorvexSync.dll?WebCast3").arg(sync.Port()));
    });
    ASSERT_TRUE(Run(CKorvexMainFrame::kIdWebCastStart));
    ASSERT_TRUE(Frame().GetWebCast().IsRunning()) << Messages();
    EnterStarters();
    Point(true);
    Point(false);
    ASSERT_EQ(LineScore(1), "1-1");
    ASSERT_TRUE(WaitForPost(
        0, [](const SPost& p) { return p.hsc == "1" && p.vsc == "1"; }, std::chrono::seconds(30)))
        << Shown(Posts()) << LogOfThisTest();
    ASSERT_TRUE(Run(CKorvexMainFrame::kIdWebCastStop));
    const size_t seen = Posts().size();
    ASSERT_TRUE(Run(CKorvexMainFrame::kIdWebCastFinalUpload));
    EXPECT_TRUE(WaitFor([&] { return !Frame().GetWebCast().FinalUploadBusy(); }, std::chrono::seconds(60)));
    const std::vector<SPost> posts = Posts();
    ASSERT_EQ(posts.size(), seen + 1) << Shown(posts);
    EXPECT_EQ(posts.back().time, "Final");
    EXPECT_TRUE(ui.messages.empty()) << Messages();
    QLabel* status = Frame().GetWebCastStatusLabel();
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->text().toStdString(), "Webcast: final upload delivered");
    EXPECT_EQ(LogOfThisTest().find("uploadurl failed"), std::string::npos) << LogOfThisTest();
}

}  // namespace webcast_sync
