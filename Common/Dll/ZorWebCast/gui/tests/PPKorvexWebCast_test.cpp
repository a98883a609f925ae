/*
 * Drives the first settings page on real engines. Each test sets values through the engine's put_
 * methods, opens the page through the fixture, works its controls, and checks what they show, what
 * Apply writes back and which statuses the site records. Open closes any previous page first, so a
 * test can change the engine and reopen. Message boxes go to the scripted UI service, where they
 * can be counted and read. The global environment registered both libraries before any test runs,
 * which is what lets NewEngine create engines.
 */
#include "Common/Dll/ZorWebCast/gui/PPKorvexWebCast.h"

#include <QCheckBox>
#include <QLabel>

#include "Common/Dll/ZorWebCast/gui/tests/PagesFixture.h"

namespace {

::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new CPagesEnvironment);

using P = CPPKorvexWebCast;

class WebPageTest : public PageTest {
protected:
    // Permission 3 lets the page's boxes be used; tests that need less set their own value.
    void SetUp() override {
        engine = NewEngine();
        ASSERT_TRUE(engine);
        engine->put_Enable(3);
    }
    CComPtr<IKorvexWebCast> engine;
};

TEST_F(WebPageTest, ShowsTheEnginesSettingsAndStartsClean) {
    PutText(engine, &IKorvexWebCast::put_UploadURL, "ftp://ftp.example.org/live/");
    PutText(engine, &IKorvexWebCast::put_MAC, "00AABBCCDDEE");
    PutText(engine, &IKorvexWebCast::put_UserName, "coach");
    PutText(engine, &IKorvexWebCast::put_Password, "s3cret");
    engine->put_Port(2121);
    engine->put_DefaultPort(0);
    engine->put_OutputXML(1);
    engine->put_LiveScore(1);
    // Opening reads every engine value set above into the page's controls.
    P* p = Open<P>({engine});

    EXPECT_EQ(p->Get<QLabel>(P::IDC_MAC)->text(), "MAC Address: 00AABBCCDDEE");
    EXPECT_EQ(p->Get<QLabel>(P::IDC_VERSION)->text(), "Version: 2.2.17.0");
    EXPECT_EQ(p->Get<QLineEdit>(P::IDC_URL)->text(), "ftp://ftp.example.org/live/");
    EXPECT_EQ(p->Get<QLineEdit>(P::IDC_PORT)->text(), "2121");
    EXPECT_TRUE(p->Get<QLineEdit>(P::IDC_PORT)->isEnabled());
    EXPECT_EQ(p->Get<QLineEdit>(P::IDC_USERNAME)->text(), "coach");
    EXPECT_EQ(p->Get<QLineEdit>(P::IDC_PASSWORD)->text(), "s3cret");
    EXPECT_EQ(p->Get<QLineEdit>(P::IDC_PASSWORD)->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(p->Get<QCheckBox>(P::IDC_ANONYMOUS)->isChecked());
    EXPECT_TRUE(p->Get<QCheckBox>(P::IDC_ENABLE)->isChecked());
    EXPECT_TRUE(p->Get<QCheckBox>(P::IDC_OUTPUT_XML)->isChecked());
    EXPECT_TRUE(p->Get<QCheckBox>(P::IDC_LIVE_SCORE)->isChecked());
    // While automatic file names are off, the index-upload box is disabled and the file-name label
    // is empty.
    EXPECT_FALSE(p->Get<QCheckBox>(P::IDC_UPLOAD_WEB_INDEX)->isEnabled());  // no automatic file names
    EXPECT_EQ(p->Get<QLabel>(P::IDC_FILE_NAME)->text(), "");
    EXPECT_FALSE(Dirty());
    // The last status the page sent to the site after opening must be clean.
    ASSERT_FALSE(site->statuses.empty());
    EXPECT_EQ(site->statuses.back(), DWORD(PROPPAGESTATUS_CLEAN));
    // No status may be reported twice in a row.
    ExpectOnlyChangesReported();

    // An empty user name means anonymous access.
    Close();
    PutText(engine, &IKorvexWebCast::put_UserName, "");
    p = Open<P>({engine});
    EXPECT_TRUE(p->Get<QCheckBox>(P::IDC_ANONYMOUS)->isChecked());
    EXPECT_EQ(p->Get<QLineEdit>(P::IDC_PASSWORD)->text(), "");
    EXPECT_FALSE(p->Get<QLineEdit>(P::IDC_USERNAME)->isEnabled());
}

TEST_F(WebPageTest, WithoutPermissionTheOutputsAreSwitchedOffAtOnce) {
    // With permission 0, opening the page alone writes the web and XML flags off in the engine;
    // the checks below run without any Apply.
    engine->put_Enable(0);
    engine->put_WebCastEnabled(1);
    engine->put_OutputXML(1);
    P* p = Open<P>({engine});
    EXPECT_FALSE(p->Get<QCheckBox>(P::IDC_ENABLE)->isEnabled());
    EXPECT_FALSE(p->Get<QCheckBox>(P::IDC_OUTPUT_XML)->isEnabled());
    for (int id : {P::IDC_URL, P::IDC_PORT, P::IDC_USERNAME, P::IDC_PASSWORD})
        EXPECT_FALSE(p->Control(id)->isEnabled()) << id;
    // Without Apply.
    EXPECT_EQ(LongOf(engine, &IKorvexWebCast::get_WebCastEnabled), 0);
    EXPECT_EQ(LongOf(engine, &IKorvexWebCast::get_OutputXML), 0);

    // 0x01 alone: the web output may be on, not its XML form.
    engine->put_Enable(1);
    engine->put_WebCastEnabled(1);
    p = Open<P>({engine});
    EXPECT_TRUE(p->Get<QCheckBox>(P::IDC_ENABLE)->isEnabled());
    EXPECT_FALSE(p->Get<QCheckBox>(P::IDC_OUTPUT_XML)->isEnabled());
    EXPECT_TRUE(p->Get<QLineEdit>(P::IDC_URL)->isEnabled());
    // Switched off by hand: the boxes follow.
    p->Get<QCheckBox>(P::IDC_ENABLE)->click();
    EXPECT_FALSE(p->Get<QLineEdit>(P::IDC_URL)->isEnabled());
    EXPECT_TRUE(Dirty());
}

// The port is derived from the URL's scheme: http gives 80, ftp gives 21 and https gives 443. The
// udp scheme and text with no scheme both give 32233.
TEST_F(WebPageTest, TheDefaultPortFollowsTheUrlsScheme) {
    engine->put_DefaultPort(0);
    P* p = Open<P>({engine});
    auto* url = p->Get<QLineEdit>(P::IDC_URL);
    auto* port = p->Get<QLineEdit>(P::IDC_PORT);
    auto* box = p->Get<QCheckBox>(P::IDC_DEFAULT_PORT);
    const struct {
        const char* url;
        const char* port;
    } cases[] = {
        {"http://www.example.org/live/", "80"}, {"ftp://ftp.example.org/live/", "21"}, {"udp://10.0.0.1/", "32233"},
        {"https://www.example.org/", "443"},    {"no scheme at all", "32233"},
    };
    for (const auto& c : cases) {
        url->setText(c.url);
        // The box is clicked only while it is off, since a click would otherwise turn it off. It
        // is clicked in the first case only; after that, editing the URL alone recomputes the
        // port.
        if (!box->isChecked()) box->click();
        EXPECT_EQ(port->text(), c.port) << c.url;
        EXPECT_FALSE(port->isEnabled());
    }
    // With the box off the port box is editable, and a URL edit no longer changes it. It keeps
    // 32233 from the last case.
    box->click();
    EXPECT_TRUE(port->isEnabled());
    url->setText("ftp://other.example.org/");
    EXPECT_EQ(port->text(), "32233");  // off: the box keeps what it shows
    EXPECT_TRUE(Dirty());
}

TEST_F(WebPageTest, AnAutomaticFileNameRefusesAUrlThatNamesAFile) {
    // With automatic names on and a URL ending in a slash, the label shows a default name and the
    // index box is enabled.
    engine->put_AutoGenFileName(1);
    PutText(engine, &IKorvexWebCast::put_UploadURL, "ftp://h/dir/");
    P* p = Open<P>({engine});
    EXPECT_TRUE(p->Get<QCheckBox>(P::IDC_AUTO_FILE_NAME)->isChecked());
    EXPECT_EQ(p->Get<QLabel>(P::IDC_FILE_NAME)->text(), "webcast.html");
    EXPECT_TRUE(p->Get<QCheckBox>(P::IDC_UPLOAD_WEB_INDEX)->isEnabled());
    EXPECT_TRUE(ui.messages.empty());

    auto* url = p->Get<QLineEdit>(P::IDC_URL);
    // A URL that ends in a file name brings up one MB_OK error. The page then cuts the last
    // segment and its slash from the URL, leaving the directory, and puts the cursor at the end.
    url->setText("ftp://h/dir/page.html");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "When Using The Auto File Name, A URL Can Not Have A File Name!");
    EXPECT_EQ(ui.messages[0].caption, "Auto File Name Error");
    EXPECT_EQ(ui.messages[0].type, unsigned(MB_OK));
    EXPECT_EQ(url->text(), "ftp://h/dir");
    EXPECT_EQ(url->cursorPosition(), static_cast<int>(url->text().size()));

    // Unchecked: no name, and no index page whatever its box shows.
    p->Get<QCheckBox>(P::IDC_AUTO_FILE_NAME)->click();
    EXPECT_EQ(p->Get<QLabel>(P::IDC_FILE_NAME)->text(), "");
    EXPECT_FALSE(p->Get<QCheckBox>(P::IDC_UPLOAD_WEB_INDEX)->isEnabled());
    p->Get<QCheckBox>(P::IDC_UPLOAD_WEB_INDEX)->setChecked(true);
    engine->put_UploadWebIndex(1);
    EXPECT_EQ(page->Apply(), S_OK);
    EXPECT_EQ(LongOf(engine, &IKorvexWebCast::get_UploadWebIndex), 0);
    EXPECT_EQ(LongOf(engine, &IKorvexWebCast::get_AutoGenFileName), 0);
}

TEST_F(WebPageTest, TheXmlSwitchTurnsTheAutomaticNameIntoXmlAndBack) {
    // Each click on the XML box rewrites the extension of the AutoGenFileName option, from .html
    // to .xml and back. When the option is empty, the label falls back to the default name with
    // the extension that matches the box.
    engine->put_AutoGenFileName(1);
    PutText(engine, &IKorvexWebCast::put_UploadURL, "ftp://h/dir/");
    PutOption(engine, "AutoGenFileName", "game.html");
    P* p = Open<P>({engine});
    auto* xml = p->Get<QCheckBox>(P::IDC_OUTPUT_XML);
    xml->click();
    EXPECT_EQ(OptionOf(engine, "AutoGenFileName"), "game.xml");
    EXPECT_EQ(p->Get<QLabel>(P::IDC_FILE_NAME)->text(), "game.xml");
    xml->click();
    EXPECT_EQ(OptionOf(engine, "AutoGenFileName"), "game.html");

    // Without the option the name follows the box.
    PutOption(engine, "AutoGenFileName", "");
    xml->click();
    EXPECT_EQ(p->Get<QLabel>(P::IDC_FILE_NAME)->text(), "webcast.xml");
}

TEST_F(WebPageTest, AWhiteBrandedHostStartsAnEmptyUploadFromItsLocalUrl) {
    // Under a brand with an empty upload URL, opening writes AutoGenFileName 1 at once. It also
    // fills the URL from the brand's local URL with the file name cut off, and shows no message.
    engine->put_IsWhiteBrand(1);
    PutText(engine, &IKorvexWebCast::put_WhiteBrandLocalUrl, "ftp://brand.example.org/live/index.html");
    P* p = Open<P>({engine});
    EXPECT_EQ(LongOf(engine, &IKorvexWebCast::get_AutoGenFileName), 1);  // at once
    EXPECT_EQ(p->Get<QLineEdit>(P::IDC_URL)->text(), "ftp://brand.example.org/live");
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(WebPageTest, ApplyWritesEveryEngineAndReportsThePageClean) {
    CComPtr<IKorvexWebCast> second = NewEngine();
    second->put_Enable(3);
    engine->put_WebCastEnabled(1);
    // Two engines are given to the page, and Apply must write the same values into each of them.
    P* p = Open<P>({engine, second});
    p->Get<QLineEdit>(P::IDC_URL)->setText("http://www.example.org/live/");
    // setChecked does not emit clicked, so the page's handler runs only on the two clicks. The
    // first click sets 80 from the http scheme, the second keeps it, and then 8080 is typed over
    // it; DefaultPort is written as 0.
    p->Get<QCheckBox>(P::IDC_DEFAULT_PORT)->setChecked(false);
    p->Get<QCheckBox>(P::IDC_DEFAULT_PORT)->click();  // on: 80
    p->Get<QCheckBox>(P::IDC_DEFAULT_PORT)->click();  // off again, the box keeps 80
    Type(p, P::IDC_PORT, "8080");
    // The box is forced on and then clicked off, so the click handler runs and enables the account
    // boxes for typing.
    p->Get<QCheckBox>(P::IDC_ANONYMOUS)->setChecked(true);
    p->Get<QCheckBox>(P::IDC_ANONYMOUS)->click();  // off: the account can be typed
    Type(p, P::IDC_USERNAME, "coach");
    Type(p, P::IDC_PASSWORD, "pw");
    p->Get<QCheckBox>(P::IDC_LIVE_SCORE)->click();
    ASSERT_TRUE(Dirty());
    EXPECT_EQ(site->statuses.back(), DWORD(PROPPAGESTATUS_DIRTY));

    // After Apply the page is clean and tells the site so.
    EXPECT_EQ(page->Apply(), S_OK);
    for (IKorvexWebCast* e : {engine.Get(), second.Get()}) {
        EXPECT_EQ(TextOf(e, &IKorvexWebCast::get_UploadURL), "http://www.example.org/live/");
        EXPECT_EQ(LongOf(e, &IKorvexWebCast::get_Port), 8080);
        EXPECT_EQ(LongOf(e, &IKorvexWebCast::get_DefaultPort), 0);
        EXPECT_EQ(TextOf(e, &IKorvexWebCast::get_UserName), "coach");
        EXPECT_EQ(TextOf(e, &IKorvexWebCast::get_Password), "pw");
        EXPECT_EQ(LongOf(e, &IKorvexWebCast::get_LiveScore), 1);
        EXPECT_EQ(LongOf(e, &IKorvexWebCast::get_WebCastEnabled), 1);
    }
    EXPECT_FALSE(Dirty());
    EXPECT_EQ(site->statuses.back(), DWORD(PROPPAGESTATUS_CLEAN));
    ExpectOnlyChangesReported();

    // Live Score is written off while the web output is off.
    p->Get<QCheckBox>(P::IDC_ENABLE)->click();
    EXPECT_TRUE(p->Get<QCheckBox>(P::IDC_LIVE_SCORE)->isChecked());
    EXPECT_EQ(page->Apply(), S_OK);
    EXPECT_EQ(LongOf(second, &IKorvexWebCast::get_LiveScore), 0);
    EXPECT_EQ(LongOf(second, &IKorvexWebCast::get_WebCastEnabled), 0);
}

// A box whose click changes no text is still a change the frame applies.
TEST_F(WebPageTest, AClickOnABoxAloneIsAChangeToApply) {
    engine->put_WebCastEnabled(1);
    engine->put_AutoGenFileName(1);
    PutText(engine, &IKorvexWebCast::put_UploadURL, "ftp://h/dir/");
    const struct {
        int box;
        HRESULT (IKorvexWebCast::*get)(long*);
    } cases[] = {
        {P::IDC_LIVE_SCORE, &IKorvexWebCast::get_LiveScore},
        {P::IDC_UPLOAD_WEB_INDEX, &IKorvexWebCast::get_UploadWebIndex},
        {P::IDC_OUTPUT_XML, &IKorvexWebCast::get_OutputXML},
        {P::IDC_ENABLE, &IKorvexWebCast::get_WebCastEnabled},
    };
    // Each case opens a fresh page and clicks one box. The expected value is the flip of the one
    // read before opening, and the cases touch different fields, so earlier applies do not change
    // a later case's start.
    for (const auto& c : cases) {
        const long before = LongOf(engine, c.get);
        P* p = Open<P>({engine});
        ASSERT_FALSE(Dirty()) << c.box;
        p->Get<QCheckBox>(c.box)->click();
        EXPECT_TRUE(Dirty()) << c.box;
        EXPECT_EQ(site->statuses.back(), DWORD(PROPPAGESTATUS_DIRTY)) << c.box;
        EXPECT_EQ(page->Apply(), S_OK);
        EXPECT_EQ(LongOf(engine, c.get), before ? 0 : 1) << c.box;
    }
}

TEST_F(WebPageTest, WithoutAnEngineThePageShowsItsTemplate) {
    // With no objects the page keeps its template texts, stays clean, and Apply still succeeds.
    P* p = Open<P>({});
    EXPECT_EQ(p->Get<QLabel>(P::IDC_MAC)->text(), "Static");
    EXPECT_EQ(p->Get<QLabel>(P::IDC_VERSION)->text(), "Version: 0.0.0.0");
    EXPECT_FALSE(p->Get<QLabel>(P::IDC_FILE_NAME)->isEnabled());
    EXPECT_FALSE(Dirty());
    EXPECT_EQ(page->Apply(), S_OK);
}

}  // namespace
