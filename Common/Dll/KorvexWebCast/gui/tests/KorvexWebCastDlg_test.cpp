/*
 * Tests the webcast configuration dialog and its HTML output dialog by driving them through
 * control ids. A scripted UI service records message boxes instead of showing them. Later tests
 * install the real dialog factory, so the engine's Configure goes through the dialog and writes
 * the user's file in a temporary settings folder, or leaves it as it was. A last test checks that
 * a problem reported from a worker thread is shown on the user-interface thread.
 */
#include "Common/Dll/KorvexWebCast/gui/KorvexWebCastDlg.h"

#include <sys/stat.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <thread>

#include "Common/Dll/KorvexWebCast/KorvexWebCast.h"
#include "Common/Dll/KorvexWebCast/VnThread.h"
#include "Common/Dll/KorvexWebCast/gui/KorvexHTMLWebCast.h"
#include "Common/Dll/KorvexWebCast/gui/WebCastDialogs.h"
#include "Common/Dll/KorvexWebCast/gui/tests/GridFixture.h"
#include "Platform/ConfigFolder.h"
#include "Platform/TempFolder.h"
#include "Platform/testkit/ScriptedUIService.h"

using namespace KorvexWebCast2;

namespace {

// Builds one output of the given type; enabled is 1 or 0 in these tests.
std::shared_ptr<CZorWebCastBase> Output(WebcastType type, int enabled, const std::string& url) {
    auto output = std::make_shared<CZorWebCastBase>(type);
    output->SetEnabled(enabled);
    output->SetUrl(url);
    return output;
}

class ConfigDialogTest : public ::testing::Test {
protected:
    void SetUp() override { UseFusion(); }

    // Opens dialog 1001 from "HTML" of `dlg` and lets `fill` answer it.
    static void AddHtml(CKorvexWebCastDlg& dlg, std::function<void(CKorvexHTMLWebCast*)> fill) {
        // Registered before the click, so the handler is waiting when the dialog appears.
        WhenShown<CKorvexHTMLWebCast>(std::move(fill));
        dlg.Get<QPushButton>(1019)->click();
    }
    // Ticks box 1000 and types the URL into 1003, the user name into 1014 and the password into
    // 1015. It then presses 1 to accept or 2 to cancel.
    static std::function<void(CKorvexHTMLWebCast*)> Typed(const QString& url, bool ok = true) {
        return [url, ok](CKorvexHTMLWebCast* html) {
            html->Get<QCheckBox>(1000)->setChecked(true);
            html->Get<QLineEdit>(1003)->setText(url);
            html->Get<QLineEdit>(1014)->setText("coach");
            html->Get<QLineEdit>(1015)->setText("s3cret");
            html->Get<QPushButton>(ok ? 1 : 2)->click();
        };
    }

    // ui is declared before scope, so the scope is destroyed first, while the service it refers to
    // still exists.
    CScriptedUIService ui;
    CUIServiceScope scope{ui};
};

TEST_F(ConfigDialogTest, ShowsTheConfiguredOutputsNewestOnTop) {
    auto config = std::make_shared<CWebCastConfig>();
    config->SetHtmlTimeout(15);
    config->SetXmlTimeout(30);
    config->SetWebcastTimeout(45);
    config->Outputs() = {Output(WEBCAST_HTML, 1, "ftp://first.example.org/live/"),
                         Output(WEBCAST_XML, 0, "http://second.example.org/feed/")};
    CKorvexWebCastDlg dlg(config);
    CVnGridListCtrl* list = dlg.GetListCtrl();

    EXPECT_EQ(list->m_flags, 0x235u);
    EXPECT_TRUE(list->IsGroupViewEnabled());
    ASSERT_EQ(list->GetColumnCount(), 4);
    const char* headings[] = {"Remove", "Enabled", "Type", "Upload Dest"};
    const int widths[] = {75, 75, 75, 300};
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(list->model()->headerData(c, Qt::Horizontal).toString(), headings[c]);
        EXPECT_EQ(list->columnWidth(c), widths[c]);
    }
    ASSERT_EQ(list->GetItemCount(), 2);
    // Newest first: the second output, XML and disabled, is on top. The Remove cell is empty and
    // the enabled flag shows as FALSE or TRUE.
    const QStringList top = {"", "FALSE", "XML", "http://second.example.org/feed/"};
    const QStringList below = {"", "TRUE", "HTML", "ftp://first.example.org/live/"};
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(list->GetItemText(0, c), top[c]);
        EXPECT_EQ(list->GetItemText(1, c), below[c]);
        // Only row 0's cells carry the (0, 191, 255) background in this check.
        EXPECT_EQ(list->GetCellBkColor(0, c), QColor(0, 191, 255));
    }
    // The item data is the output's index in the configuration, so the top row holds 1.
    EXPECT_EQ(list->GetItemData(0), 1);  // its place in the dialog's list
    EXPECT_EQ(list->GetItemData(1), 0);
    // Boxes 1018, 1022 and 1023 show the HTML, XML and webcast timeouts as text.
    EXPECT_EQ(dlg.Get<QLineEdit>(1018)->text(), "15");
    EXPECT_EQ(dlg.Get<QLineEdit>(1022)->text(), "30");
    EXPECT_EQ(dlg.Get<QLineEdit>(1023)->text(), "45");
    // shared_ptr equality compares pointers, so the dialog holds the very same output objects.
    EXPECT_EQ(dlg.GetWebcastConfigs(), config->Outputs());
    EXPECT_EQ(dlg.windowTitle(), "Configure");
}

TEST_F(ConfigDialogTest, AClickInTheListSelectsTheRowAndScrollsTheCellInWithoutAnEditor) {
    auto config = std::make_shared<CWebCastConfig>();
    config->Outputs() = {Output(WEBCAST_HTML, 1, "ftp://a.example.org/")};
    CKorvexWebCastDlg dlg(config);
    dlg.show();
    CVnGridListCtrl* list = dlg.GetListCtrl();
    list->resize(250, list->height());  // the last column reaches past the view
    QApplication::processEvents();
    const QRect cell = list->GetCellRect(0, 3);
    // 5 pixels into a cell that lies partly past the view. The row is selected and the view
    // scrolls, but no editor widget opens and the value stays TRUE.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(cell.x() + 5, cell.center().y()));
    EXPECT_TRUE(list->selectionModel()->isRowSelected(0, QModelIndex()));
    EXPECT_GT(list->horizontalScrollBar()->value(), 0);
    EXPECT_TRUE(list->viewport()->findChildren<QWidget*>().isEmpty());
    EXPECT_EQ(list->GetItemText(0, 1), "TRUE");
}

TEST_F(ConfigDialogTest, HtmlAddsAnOutputOnTopWithItsSchemesPortAndCancelAddsNothing) {
    auto config = std::make_shared<CWebCastConfig>();
    config->Outputs() = {Output(WEBCAST_XML, 1, "http://old.example.org/")};
    CKorvexWebCastDlg dlg(config);

    // Each accepted add goes to the top of the list and to the end of the dialog's outputs; the
    // cancelled fourth adds nothing.
    AddHtml(dlg, Typed("http://www.example.org/live"));
    AddHtml(dlg, Typed("ftp://ftp.example.org/pages/"));
    AddHtml(dlg, Typed("https://secure.example.org:8443/x"));
    AddHtml(dlg, Typed("http://never.example.org/", false));

    const WebCastOutputList outputs = dlg.GetWebcastConfigs();
    ASSERT_EQ(outputs.size(), 4u);
    std::vector<std::shared_ptr<CZorWebCastBase>> added(std::next(outputs.begin()), outputs.end());
    // The port comes from the URL when it names one, else from the scheme: http 80, ftp 21,
    // explicit 8443.
    EXPECT_EQ(added[0]->GetPort(), 80);
    EXPECT_EQ(added[1]->GetPort(), 21);
    EXPECT_EQ(added[2]->GetPort(), 8443);
    for (const auto& output : added) {
        EXPECT_EQ(output->GetType(), WEBCAST_HTML);
        EXPECT_EQ(output->GetEnabled(), 1);
        EXPECT_EQ(output->GetUserName(), "coach");
        EXPECT_EQ(output->GetPassword(), "s3cret");
        EXPECT_EQ(output->GetAnonymous(), 0);
    }
    CVnGridListCtrl* list = dlg.GetListCtrl();
    ASSERT_EQ(list->GetItemCount(), 4);
    EXPECT_EQ(list->GetItemText(0, 3), "https://secure.example.org:8443/x");
    EXPECT_EQ(list->GetItemText(0, 2), "HTML");
    EXPECT_EQ(list->GetItemData(0), 3);
    EXPECT_EQ(list->GetItemText(3, 3), "http://old.example.org/");
    EXPECT_EQ(config->Outputs().size(), 1u);  // the configuration itself is untouched
}

TEST_F(ConfigDialogTest, XmlAndTidelinkDoNothing) {
    // A null configuration is accepted, and the dialog starts with an empty list.
    CKorvexWebCastDlg dlg(nullptr);
    dlg.Get<QPushButton>(1020)->click();
    dlg.Get<QPushButton>(1021)->click();
    QApplication::processEvents();
    EXPECT_EQ(dlg.GetListCtrl()->GetItemCount(), 0);
    EXPECT_TRUE(dlg.GetWebcastConfigs().empty());
    // No other top-level window became visible, so neither button opened a dialog.
    for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_FALSE(w->isVisible() && w != &dlg);
    // Without a configuration the dialog starts from its own intervals.
    EXPECT_EQ(dlg.Get<QLineEdit>(1018)->text(), "10");
    EXPECT_EQ(dlg.Get<QLineEdit>(1023)->text(), "20");
}

TEST_F(ConfigDialogTest, IntervalsMustBeIntegersBeforeOkIsTaken) {
    CKorvexWebCastDlg dlg(nullptr);
    dlg.show();
    QLineEdit* xml = dlg.Get<QLineEdit>(1022);
    xml->setText("");
    // With the XML box empty, OK keeps the dialog open, shows one message and puts the focus in
    // that box.
    dlg.Get<QPushButton>(1)->click();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Please enter an integer.");
    EXPECT_EQ(dlg.focusWidget(), xml);
    // The boxes take digits only.
    QTest::keyClicks(xml, "4a5");
    EXPECT_EQ(xml->text(), "45");
    dlg.Get<QLineEdit>(1018)->setText("0");  // accepted: the engine takes it as one second
    dlg.Get<QPushButton>(1)->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.GetHtmlTimeout(), 0);
    EXPECT_EQ(dlg.GetXmlTimeout(), 45);
    // The untouched box 1023 keeps its 20, read back through GetTidelinkTimeout.
    EXPECT_EQ(dlg.GetTidelinkTimeout(), 20);
}

TEST_F(ConfigDialogTest, TheHtmlDialogKeepsItsUrlUntilItParsesAndHidesThePassword) {
    CZorWebCastBase output(WEBCAST_HTML);
    CKorvexHTMLWebCast html(&output);
    html.show();
    EXPECT_EQ(html.windowTitle(), "HTML Webcast");
    QLineEdit* url = html.Get<QLineEdit>(1003);
    EXPECT_EQ(html.Get<QLineEdit>(1015)->echoMode(), QLineEdit::Password);
    // In turn: no URL, no scheme, an empty host twice, port 0, port above 65535 and a space in the
    // host. Each keeps the dialog open with the focus in the URL box and shows no message.
    for (const char* bad : {"", "www.example.org/live", "http://", "ftp://:21/x", "http://host:0/",
                            "http://host:70000/", "http://ho st/"}) {
        url->setText(bad);
        html.Get<QPushButton>(1)->click();
        EXPECT_TRUE(html.isVisible()) << bad;
        EXPECT_EQ(html.focusWidget(), url) << bad;
    }
    EXPECT_TRUE(ui.messages.empty());
    // An uppercase scheme with user info is accepted. The port comes from FTP, 21, and the URL is
    // stored as typed.
    url->setText("FTP://user:pw@ftp.example.org/dir/");
    html.Get<QPushButton>(1)->click();
    EXPECT_EQ(html.result(), QDialog::Accepted);
    EXPECT_EQ(output.GetPort(), 21);
    EXPECT_EQ(output.GetUrl(), "FTP://user:pw@ftp.example.org/dir/");
}

// ParseInternetUrl takes an explicit port, else the scheme's: http 80, https 443, ftp 21, and udp
// 0. Bracketed IPv6 hosts, user info and a query are accepted. A missing "://", a scheme starting
// with a digit, a non-numeric port or an unclosed bracket fail with port 0.
TEST(InternetUrl, PortIsTheUrlsElseTheSchemes) {
    const struct {
        const char* url;
        bool ok;
        int port;
    } cases[] = {
        {"http://h/x", true, 80},        {"https://h", true, 443},  {"ftp://h/dir/", true, 21},
        {"http://h:8080/x", true, 8080}, {"udp://h", true, 0},      {"http://[::1]:99/", true, 99},
        {"http://u@h?q", true, 80},      {"h/x", false, 0},         {"http//h", false, 0},
        {"1http://h", false, 0},         {"http://h:x/", false, 0}, {"http://[::1/", false, 0},
    };
    for (const auto& c : cases) {
        SInternetUrl parts;
        EXPECT_EQ(ParseInternetUrl(c.url, parts), c.ok) << c.url;
        EXPECT_EQ(parts.port, c.port) << c.url;
    }
}

// The engine's Configure through the real dialog, on the user's settings folder.
class ConfigureTest : public ConfigDialogTest {
protected:
    void SetUp() override {
        ConfigDialogTest::SetUp();
        // Settings go to a fresh temporary folder; TearDown undoes these steps in reverse order.
        SetPlixConfigFolder(dir.File("config"));
        InstallKorvexWebCastDialogs();
    }
    void TearDown() override {
        RemoveKorvexWebCastDialogs();
        SetPlixConfigFolder("");
    }
    TempFolder dir;
};

TEST_F(ConfigureTest, OkWritesTheUsersFileReadableByTheUserAlone) {
    CKorvexWebCast engine;
    // Configure opens the dialog through the installed factory. The handler adds one HTML output,
    // sets the HTML interval to 25 and presses OK.
    WhenShown<CKorvexWebCastDlg>([](CKorvexWebCastDlg* dlg) {
        AddHtml(*dlg, Typed("http://www.example.org/live"));
        dlg->Get<QLineEdit>(1018)->setText("25");
        dlg->Get<QPushButton>(1)->click();
    });
    EXPECT_EQ(engine.Configure(), TRUE);

    const std::string path = UserWebcastConfigPath();
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The permission bits are exactly 0600: read and write for the owner only.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const auto saved = LoadWebcastConfig(path);
    EXPECT_EQ(saved->GetHtmlTimeout(), 25);
    ASSERT_EQ(saved->Outputs().size(), 1u);
    const auto& output = saved->Outputs().front();
    EXPECT_EQ(output->GetUrl(), "http://www.example.org/live");
    EXPECT_EQ(output->GetPort(), 80);
    EXPECT_EQ(output->GetPassword(), "s3cret");
    DWORD kinds = 0;
    // With one HTML output, get_OutType reports only kOutHtml.
    EXPECT_EQ(engine.get_OutType(&kinds), S_OK);
    EXPECT_EQ(kinds, kOutHtml);
}

TEST_F(ConfigureTest, CancelLeavesTheConfigurationAsItWasEvenWithOutputsAdded) {
    auto config = std::make_shared<CWebCastConfig>();
    config->Outputs() = {Output(WEBCAST_XML, 1, "http://old.example.org/")};
    ASSERT_TRUE(SaveWebcastConfig(UserWebcastConfigPath(), config));
    CKorvexWebCast engine;
    engine.Load();
    // Cancel must leave this same configuration object in place with its one output, and the file
    // must still hold one output.
    const auto before = engine.GetConfig();
    WhenShown<CKorvexWebCastDlg>([](CKorvexWebCastDlg* dlg) {
        AddHtml(*dlg, Typed("http://www.example.org/live"));
        dlg->Get<QPushButton>(2)->click();
    });
    EXPECT_EQ(engine.Configure(), FALSE);
    EXPECT_EQ(engine.GetConfig(), before);
    ASSERT_EQ(before->Outputs().size(), 1u);
    EXPECT_EQ(LoadWebcastConfig(UserWebcastConfigPath())->Outputs().size(), 1u);
}

// Records on which thread a box was shown.
class CThreadRecordingUI : public CScriptedUIService {
public:
    // Records the calling thread, then answers as the scripted service does.
    int MessageBox(const std::string& text, const std::string& caption, unsigned type) override {
        threads.push_back(std::this_thread::get_id());
        return CScriptedUIService::MessageBox(text, caption, type);
    }
    std::vector<std::thread::id> threads;
};

TEST_F(ConfigureTest, AWorkersTroubleIsShownOnTheUserInterfaceThread) {
    CThreadRecordingUI recording;
    // The recording service takes over from the fixture's for this test.
    CUIServiceScope use(recording);
    // The worker reports and is joined before any event runs, so the box can only have been
    // queued.
    std::thread worker([] { ReportVnProblem("CVnThread Exception", "CVnThread : Exception occured"); });
    worker.join();
    EXPECT_TRUE(recording.messages.empty());  // queued for the user-interface thread
    // Running events on this thread shows the queued box.
    QApplication::processEvents();
    ASSERT_EQ(recording.messages.size(), 1u);
    EXPECT_EQ(recording.messages[0].caption, "CVnThread Exception");
    EXPECT_EQ(recording.messages[0].text, "CVnThread : Exception occured");
    EXPECT_EQ(recording.messages[0].type, unsigned(MB_OK | MB_ICONERROR));
    // The box was shown on the test's own thread, the one that owns the application object.
    EXPECT_EQ(recording.threads[0], std::this_thread::get_id());
}

}  // namespace
