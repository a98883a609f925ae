// The CSTV, sync and game-feed pages.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "Common/Dll/ZorWebCast/VnInetFile.h"
#include "Common/Dll/ZorWebCast/gui/PPKorvexTidelink.h"
#include "Common/Dll/ZorWebCast/gui/PPPlaywire.h"
#include "Common/Dll/ZorWebCast/gui/PPWebCastCSTV.h"
#include "Common/Dll/ZorWebCast/gui/tests/PagesFixture.h"
#include "Common/Dll/ZorWebCast/testkit/TestServers.h"

namespace {

class PagesTest : public PageTest {
protected:
    // Permission 3 lets each page's boxes be used; individual tests lower it where needed.
    void SetUp() override {
        engine = NewEngine();
        ASSERT_TRUE(engine);
        engine->put_Enable(3);
    }
    // The page is closed first, and then the ini is rewritten without extra lines. This keeps
    // lines that a test adds, such as DefaultSyncUser or ConfigHost, from reaching later tests.
    void TearDown() override {
        PageTest::TearDown();
        CPagesEnvironment::WriteIni("");
    }
    CComPtr<IKorvexWebCast> engine;
};

using Cstv = CPPWebCastCSTV;
using Sync = CPPKorvexTidelink;
using Feed = CPPPlaywire;

TEST_F(PagesTest, CstvRefreshChoiceOutOfRangeShowsTheFirstAndApplyWritesTheIndex) {
    // Both stored values fall outside the list's six entries, so the list shows its first entry.
    // The engine stores the chosen index, so choosing entry 5 writes 5.
    for (long stored : {7L, -1L}) {
        engine->put_CstvRefreshTime(stored);
        Cstv* p = Open<Cstv>({engine});
        auto* list = p->Get<QComboBox>(Cstv::IDC_REFRESH);
        ASSERT_EQ(list->count(), 6);
        EXPECT_EQ(list->currentText(), "Dial-up 30") << stored;
        EXPECT_EQ(list->itemText(5), "On Change");
    }
    Cstv* p = Open<Cstv>({engine});
    p->Get<QComboBox>(Cstv::IDC_REFRESH)->setCurrentIndex(5);
    EXPECT_EQ(page->Apply(), S_OK);
    EXPECT_EQ(LongOf(engine, &IKorvexWebCast::get_CstvRefreshTime), 5);
}

TEST_F(PagesTest, WithTheWebPermissionOnlyCstvIsOffAndTheSyncPostStaysUsable) {
    // Permission 1 disables the Cstv page and writes CstvEnabled 0 as soon as it opens. The Sync
    // page stays usable and keeps TidelinkEnabled at 1.
    engine->put_Enable(1);
    engine->put_CstvEnabled(1);
    engine->put_TidelinkEnabled(1);
    Cstv* cstv = Open<Cstv>({engine});
    EXPECT_FALSE(cstv->Get<QCheckBox>(Cstv::IDC_ENABLE)->isEnabled());
    EXPECT_FALSE(cstv->Get<QLineEdit>(Cstv::IDC_URL)->isEnabled());
    EXPECT_EQ(LongOf(engine, &IKorvexWebCast::get_CstvEnabled), 0);
    Sync* sync = Open<Sync>({engine});
    EXPECT_TRUE(sync->Get<QCheckBox>(Sync::IDC_ENABLE)->isEnabled());
    EXPECT_TRUE(sync->Get<QCheckBox>(Sync::IDC_ENABLE)->isChecked());
    EXPECT_EQ(LongOf(engine, &IKorvexWebCast::get_TidelinkEnabled), 1);
}

TEST_F(PagesTest, CstvApplyShowsTheEnginesExpansionOfTheNewUrlAndReportsClean) {
    engine->put_CstvEnabled(1);
    engine->put_CstvDefaultPort(1);
    PutText(engine, &IKorvexWebCast::put_CstvUrl, "ftp://cstv.example.org/feed.xml");
    Cstv* p = Open<Cstv>({engine});
    auto* expanded = p->Get<QLabel>(Cstv::IDC_EXPANDED_URL);
    EXPECT_EQ(expanded->text(), "ftp://cstv.example.org/feed.xml");
    EXPECT_EQ(p->Get<QLineEdit>(Cstv::IDC_PORT)->text(), "21");
    EXPECT_TRUE(p->Get<QCheckBox>(Cstv::IDC_ANONYMOUS)->isChecked());

    // With the default port on, the new scheme sets the port to 80 at once. The expanded label
    // changes only after Apply, when it shows the engine's expansion of the new URL.
    p->Get<QLineEdit>(Cstv::IDC_URL)->setText("http://cstv.example.org/other.xml");
    EXPECT_EQ(p->Get<QLineEdit>(Cstv::IDC_PORT)->text(), "80");
    EXPECT_EQ(expanded->text(), "ftp://cstv.example.org/feed.xml");  // until applied
    ASSERT_TRUE(Dirty());
    EXPECT_EQ(page->Apply(), S_OK);
    EXPECT_EQ(TextOf(engine, &IKorvexWebCast::get_CstvUrl), "http://cstv.example.org/other.xml");
    EXPECT_EQ(expanded->text(), "http://cstv.example.org/other.xml");
    EXPECT_EQ(LongOf(engine, &IKorvexWebCast::get_CstvPort), 80);
    EXPECT_EQ(LongOf(engine, &IKorvexWebCast::get_CstvEnabled), 1);
    // The site hears that the page is clean again.
    EXPECT_FALSE(Dirty());
    EXPECT_EQ(site->statuses.back(), DWORD(PROPPAGESTATUS_CLEAN));
    ExpectOnlyChangesReported();

    // A template the engine cannot expand (no match open) leaves the label.
    p->Get<QLineEdit>(Cstv::IDC_URL)->setText("ftp://cstv.example.org/<CSTVGAME>.xml");
    EXPECT_EQ(page->Apply(), S_OK);
    EXPECT_EQ(expanded->text(), "http://cstv.example.org/other.xml");

    // Another interval chosen is a change to apply.
    p->Get<QComboBox>(Cstv::IDC_REFRESH)->activated(2);
    EXPECT_TRUE(Dirty());
}

TEST_F(PagesTest, SyncUnderABrandWritesTheBrandsUrlAndPortOnly) {
    // Under a brand the page shows and writes the brand's URL and port only. The sync URL captured
    // here and the sync port of 7 must come through unchanged.
    engine->put_IsWhiteBrand(1);
    engine->put_SyncDefaultPort(0);
    PutText(engine, &IKorvexWebCast::put_WhiteBrandUrl, "http://brand.example.org/sync");
    engine->put_WhiteBrandPort(8081);
    const std::string tidelink = TextOf(engine, &IKorvexWebCast::get_TidelinkURL);
    engine->put_SyncPort(7);
    Sync* p = Open<Sync>({engine});
    EXPECT_EQ(p->Get<QLineEdit>(Sync::IDC_URL)->text(), "http://brand.example.org/sync");
    EXPECT_EQ(p->Get<QLineEdit>(Sync::IDC_PORT)->text(), "8081");
    p->Get<QLineEdit>(Sync::IDC_URL)->setText("http://brand.example.org/new");
    Type(p, Sync::IDC_PORT, "9090");
    EXPECT_EQ(page->Apply(), S_OK);
    EXPECT_EQ(TextOf(engine, &IKorvexWebCast::get_WhiteBrandUrl), "http://brand.example.org/new");
    EXPECT_EQ(LongOf(engine, &IKorvexWebCast::get_WhiteBrandPort), 9090);
    EXPECT_EQ(TextOf(engine, &IKorvexWebCast::get_TidelinkURL), tidelink);
    EXPECT_EQ(LongOf(engine, &IKorvexWebCast::get_SyncPort), 7);
    EXPECT_EQ(site->statuses.back(), DWORD(PROPPAGESTATUS_CLEAN));
}

TEST_F(PagesTest, SyncSetDefaultFillsTheServiceAddressAndTheSettingsAccount) {
    // A DefaultSyncUser line in the ini makes the page show that account with a fixed password,
    // masked. The anonymous, user and password boxes are disabled.
    CPagesEnvironment::WriteIni("DefaultSyncUser=coach\n");
    engine->put_SyncDefaultPort(0);
    PutText(engine, &IKorvexWebCast::put_TidelinkURL, "http://old.example.org/");
    Sync* p = Open<Sync>({engine});
    auto* user = p->Get<QLineEdit>(Sync::IDC_USERNAME);
    auto* password = p->Get<QLineEdit>(Sync::IDC_PASSWORD);
    EXPECT_EQ(user->text(), "coach");
    EXPECT_EQ(password->text(), "mup407");
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    for (int id : {Sync::IDC_ANONYMOUS, Sync::IDC_USERNAME, Sync::IDC_PASSWORD})
        EXPECT_FALSE(p->Control(id)->isEnabled()) << id;

    user->setText("");
    // Set Default builds the URL from the SyncHost in the ini, sets port 80 and checks the
    // default-port box. It also restores the account from the ini, even though the user box was
    // cleared.
    p->Get<QPushButton>(Sync::IDC_SET_DEFAULT)->click();
    EXPECT_EQ(p->Get<QLineEdit>(Sync::IDC_URL)->text(), "http://sync.example.test/KorvexSync/KorvexSync.dll?WebCast3");
    EXPECT_EQ(p->Get<QLineEdit>(Sync::IDC_PORT)->text(), "80");
    EXPECT_FALSE(p->Get<QLineEdit>(Sync::IDC_PORT)->isEnabled());
    EXPECT_TRUE(p->Get<QCheckBox>(Sync::IDC_DEFAULT_PORT)->isChecked());
    EXPECT_EQ(user->text(), "coach");
    EXPECT_TRUE(Dirty());  // through the boxes it changed
    EXPECT_EQ(page->Apply(), S_OK);
    EXPECT_EQ(TextOf(engine, &IKorvexWebCast::get_TidelinkURL),
              "http://sync.example.test/KorvexSync/KorvexSync.dll?WebCast3");
    EXPECT_EQ(LongOf(engine, &IKorvexWebCast::get_SyncPort), 80);
    EXPECT_EQ(LongOf(engine, &IKorvexWebCast::get_SyncDefaultPort), 1);
}

TEST_F(PagesTest, SyncSetDefaultTakesTheServicesAnswerForThisProgram) {
    TempFolder dir;
    CTestServer http;
    // A local HTTP server holds the list of entries, each in brackets as a name and a URL.
    // ConfigHost points the page at that server, and Set Default must take the URL of the
    // KVWEBCAST entry, not the other one.
    ASSERT_TRUE(CTestServer::StartHttp(http, dir.File("requests.log"), "normal")) << http.Error();
    const std::string host = "127.0.0.1:" + std::to_string(http.Port());
    const std::string list = "[OTHER|http://a.example/][KVWEBCAST|http://client.example.org/post]";
    CVnInetFile put;
    uint32_t length = static_cast<uint32_t>(list.size());
    ASSERT_TRUE(put.UploadBuffer("http://" + host + "/config/clienturl.txt", list.data(), length));
    CPagesEnvironment::WriteIni("ConfigHost=" + host + "\n");
    Sync* p = Open<Sync>({engine});
    p->Get<QPushButton>(Sync::IDC_SET_DEFAULT)->click();
    EXPECT_EQ(p->Get<QLineEdit>(Sync::IDC_URL)->text(), "http://client.example.org/post");

    // Under a brand, the brand's default.
    engine->put_IsWhiteBrand(1);
    PutText(engine, &IKorvexWebCast::put_WhiteBrandDefaultUrl, "http://brand.example.org/default");
    p->Get<QPushButton>(Sync::IDC_SET_DEFAULT)->click();
    EXPECT_EQ(p->Get<QLineEdit>(Sync::IDC_URL)->text(), "http://brand.example.org/default");
}

// The configuration host box as a volunteer fills it: it says what it
// takes; a host (with a port) is kept as typed; a pasted web address keeps
// its host part only when the user agrees; what a host cannot be is refused
// with a message, and the box gets back what it held.
TEST_F(PagesTest, TheHostBoxTakesAHostAndAsksBeforeCuttingAWebAddress) {
    const struct {
        const char* typed;
        int answer;          // to the question, 0 when none is asked
        bool refused;        // an error message
        const char* stored;  // what the engine gets
    } cases[] = {
        {"config.example.org:8080", 0, false, "config.example.org:8080"},
        {"[::1]:8081", 0, false, "[::1]:8081"},
        {"results.example.org/path", IDYES, false, "results.example.org"},
        {"https://user:pw@config.example.org:8443/x/y", IDYES, false, "config.example.org:8443"},
        {"https://user:pw@config.example.org/x", IDNO, false, "kept.example.org"},
        {"config example.org", 0, true, "kept.example.org"},
        {"config_host.org", 0, true, "kept.example.org"},
        {"config.example.org:99999", 0, true, "kept.example.org"},
    };
    // Each case reopens on an engine holding the kept host. The scripted answer is queued before
    // typing, and Return commits the box.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        PutText(engine, &IKorvexWebCast::put_ConfigHost, "kept.example.org");
        Sync* p = Open<Sync>({engine});
        auto* box = p->Get<QLineEdit>(Sync::IDC_CONFIG_HOST);
        EXPECT_TRUE(box->toolTip().contains("A host name, with an optional port")) << box->toolTip().toStdString();
        ui.messages.clear();
        if (c.answer) ui.answers.push_back(c.answer);
        box->setFocus();
        Type(p, Sync::IDC_CONFIG_HOST, c.typed);
        QTest::keyClick(box, Qt::Key_Return);
        // A question or an error each give one message. The message quotes what was typed, and the
        // low four bits of its type tell MB_YESNO from MB_OK.
        ASSERT_EQ(ui.messages.size(), c.answer || c.refused ? 1u : 0u);
        if (!ui.messages.empty()) {
            EXPECT_NE(ui.messages[0].text.find(std::string("\"") + c.typed + "\""), std::string::npos)
                << ui.messages[0].text;
            EXPECT_EQ(ui.messages[0].type & 0xF, c.answer ? unsigned(MB_YESNO) : unsigned(MB_OK));
        }
        EXPECT_EQ(page->Apply(), S_OK);
        EXPECT_EQ(TextOf(engine, &IKorvexWebCast::get_ConfigHost), c.stored);
        // An empty answer queue shows that the question used up its queued answer.
        EXPECT_EQ(ui.answers.size(), 0u);
    }
}

TEST_F(PagesTest, FeedShowsTheGroupOfItsChoiceAndApplyWritesIt) {
    // With both source flags on, both groups are visible and both radio buttons show checked.
    engine->put_PlaywireEnabled(1);
    engine->put_NetworkEnabled(1);
    engine->put_FileEnabled(1);  // both on: both groups show
    Feed* p = Open<Feed>({engine});
    // Visibility is taken relative to the page's dialog, so it reflects only what the page hides
    // and shows.
    auto visible = [&](int id) { return p->Control(id)->isVisibleTo(p->Dialog()); };
    EXPECT_TRUE(visible(Feed::IDC_GAME_FILE));
    EXPECT_TRUE(visible(Feed::IDC_UDP_PORT));
    EXPECT_TRUE(p->Get<QRadioButton>(Feed::IDC_FILE)->isChecked());
    EXPECT_TRUE(p->Get<QRadioButton>(Feed::IDC_NETWORK)->isChecked());

    // Choosing the network source hides the file group and unchecks the file button. Apply then
    // writes NetworkEnabled 1 and FileEnabled 0.
    p->Get<QRadioButton>(Feed::IDC_NETWORK)->click();
    for (int id : {Feed::IDC_GAME_FILE, Feed::IDC_PICK_GAME_FILE, Feed::IDC_GAME_FILE_LABEL})
        EXPECT_FALSE(visible(id)) << id;
    for (int id : {Feed::IDC_UDP_PORT, Feed::IDC_DEFAULT, Feed::IDC_UDP_LABEL}) EXPECT_TRUE(visible(id)) << id;
    EXPECT_FALSE(p->Get<QRadioButton>(Feed::IDC_FILE)->isChecked());
    EXPECT_EQ(page->Apply(), S_OK);
    EXPECT_EQ(LongOf(engine, &IKorvexWebCast::get_NetworkEnabled), 1);
    EXPECT_EQ(LongOf(engine, &IKorvexWebCast::get_FileEnabled), 0);

    p->Get<QRadioButton>(Feed::IDC_FILE)->click();
    EXPECT_TRUE(visible(Feed::IDC_GAME_FILE));
    EXPECT_FALSE(visible(Feed::IDC_UDP_PORT));
    EXPECT_EQ(page->Apply(), S_OK);
    EXPECT_EQ(LongOf(engine, &IKorvexWebCast::get_NetworkEnabled), 0);
    EXPECT_EQ(LongOf(engine, &IKorvexWebCast::get_FileEnabled), 1);
    // The season files are shown only.
    for (int id : {Feed::IDC_HOME_FILE, Feed::IDC_VISITOR_FILE, Feed::IDC_PICK_HOME_FILE, Feed::IDC_PICK_VISITOR_FILE})
        EXPECT_FALSE(p->Control(id)->isEnabled()) << id;
}

TEST_F(PagesTest, FeedDefaultPortAndTheGameFilePicker) {
    engine->put_PlaywireEnabled(1);
    engine->put_DefaultUdp(0);
    engine->put_UdpPort(40000);
    engine->put_FileEnabled(1);
    Feed* p = Open<Feed>({engine});
    auto* port = p->Get<QLineEdit>(Feed::IDC_UDP_PORT);
    EXPECT_EQ(port->text(), "40000");
    EXPECT_TRUE(port->isEnabled());
    // Checking Default sets the port to 32233 and disables the port box; Apply later writes that
    // port with DefaultUdp 1.
    p->Get<QCheckBox>(Feed::IDC_DEFAULT)->click();
    EXPECT_EQ(port->text(), "32233");
    EXPECT_FALSE(port->isEnabled());

    // The picker takes scripted answers in order, and the empty second answer acts as a cancel
    // that leaves the path unchanged. Each call records its filter.
    ui.fileAnswers = {"/data/games/final.xml", ""};
    p->Get<QPushButton>(Feed::IDC_PICK_GAME_FILE)->click();
    EXPECT_EQ(p->Get<QLineEdit>(Feed::IDC_GAME_FILE)->text(), "/data/games/final.xml");
    p->Get<QPushButton>(Feed::IDC_PICK_GAME_FILE)->click();  // cancelled: unchanged
    EXPECT_EQ(p->Get<QLineEdit>(Feed::IDC_GAME_FILE)->text(), "/data/games/final.xml");
    EXPECT_EQ(ui.fileFilters, (std::vector<std::string>{"XML (*.xml)", "XML (*.xml)"}));

    EXPECT_EQ(page->Apply(), S_OK);
    EXPECT_EQ(LongOf(engine, &IKorvexWebCast::get_UdpPort), 32233);
    EXPECT_EQ(LongOf(engine, &IKorvexWebCast::get_DefaultUdp), 1);
    EXPECT_EQ(TextOf(engine, &IKorvexWebCast::get_GameFile), "/data/games/final.xml");

    // Switched off, the choices cannot be changed; the port box keeps its
    // state while "Default" is checked.
    p->Get<QCheckBox>(Feed::IDC_ENABLE)->click();
    for (int id : {Feed::IDC_FILE, Feed::IDC_NETWORK, Feed::IDC_DEFAULT, Feed::IDC_GAME_FILE})
        EXPECT_FALSE(p->Control(id)->isEnabled()) << id;
    EXPECT_EQ(page->Apply(), S_OK);
    EXPECT_EQ(LongOf(engine, &IKorvexWebCast::get_PlaywireEnabled), 0);
}

TEST_F(PagesTest, FeedWithoutAnEngineShowsTheNetworkDefaults) {
    // With no engine the page shows the network source with the default port, and the feed
    // switched off.
    Feed* p = Open<Feed>({});
    EXPECT_EQ(p->Get<QLineEdit>(Feed::IDC_UDP_PORT)->text(), "32233");
    EXPECT_FALSE(p->Get<QLineEdit>(Feed::IDC_UDP_PORT)->isEnabled());
    EXPECT_TRUE(p->Get<QRadioButton>(Feed::IDC_NETWORK)->isChecked());
    EXPECT_TRUE(p->Get<QCheckBox>(Feed::IDC_DEFAULT)->isChecked());
    EXPECT_FALSE(p->Get<QCheckBox>(Feed::IDC_ENABLE)->isChecked());
    EXPECT_EQ(p->Get<QLineEdit>(Feed::IDC_HOME_FILE)->text(), "home.xml");
    EXPECT_EQ(p->Get<QLineEdit>(Feed::IDC_VISITOR_FILE)->text(), "visitor.xml");
    EXPECT_FALSE(p->Control(Feed::IDC_GAME_FILE)->isVisibleTo(p->Dialog()));
    EXPECT_FALSE(Dirty());
}

}  // namespace
