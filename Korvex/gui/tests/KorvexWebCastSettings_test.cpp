// The webcast settings the user asks for: the server engine's pages, from
// the pages' library, in the frame; the library engine's own dialog.
#include "Korvex/gui/KorvexWebCastSettings.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <filesystem>

#include "Common/Dll/ZorWebCast/gui/PPKorvexWebCast.h"
#include "Common/Lib/gui/PropertyFrame.h"
#include "Common/Lib/gui/testkit/TemplateControl.h"
#include "Korvex/core/testkit/SeasonFixture.h"
#include "Korvex/core/testkit/WebCastServerHost.h"
#include "Korvex/core/webcast/clients/KorvexWebCastLibraryClient.h"
#include "Korvex/core/webcast/clients/KorvexWebCastServerClient.h"
#include "Korvex/gui/testkit/QtTestApp.h"
#include "Platform/Com/ComRuntime.h"

namespace {

class WebCastSettingsTest : public SeasonFixture {
protected:
    // Each test opens the fixture's competition, then registers the webcast server host and the
    // pages library before the screens are installed.
    void SetUp() override {
        QtTestApp();
        SeasonFixture::SetUp();
        ASSERT_EQ(GKorvexActiveCompClient::OpenComp(ids.compId), 1);
        host = std::make_unique<CWebCastServerHost>();
        std::string why;
        ASSERT_TRUE(host->Register(&why)) << why;
        ASSERT_EQ(ComRegisterServer(PLIX_ZORWEBCASTPAGES_LIBRARY, false, &why), S_OK) << why;
        InstallWebCastScreens(nullptr);
    }
    void TearDown() override {
        // The client is released first, and then the settings editor is cleared and the host is
        // destroyed.
        client.reset();
        CKorvexWebCastServerClient::SetSettingsEditor(nullptr);
        host.reset();
        SeasonFixture::TearDown();
    }
    std::unique_ptr<CWebCastServerHost> host;
    // Created with the fixture, before SetUp runs.
    std::unique_ptr<CKorvexWebCastServerClient> client = std::make_unique<CKorvexWebCastServerClient>();
};

TEST_F(WebCastSettingsTest, TheSettingsOperationShowsTheEnginesPagesAndKeepsWhatIsConfirmed) {
    ASSERT_EQ(client->Open(), 1);
    // The handler must be in place before EditSettings, which shows the frame that the handler
    // then answers.
    WhenShown<CPropertyFrame>([](CPropertyFrame* frame) {
        // The frame has four pages, and the URL field is on the first tab.
        ASSERT_EQ(frame->PageCount(), 4);
        FindControl<QLineEdit>(frame->Tabs()->widget(0), CPPKorvexWebCast::IDC_URL)
            ->setText("ftp://ftp.example.org/live/");
        frame->OkButton()->click();
    });
    // Confirming returns 1: the URL reaches the engine, and the settings file is written at
    // SettingsPath.
    EXPECT_EQ(client->EditSettings(), 1);
    CComBSTR url;
    ASSERT_EQ(client->Engine()->get_UploadURL(&url), S_OK);
    EXPECT_EQ(url.Utf8(), "ftp://ftp.example.org/live/");
    EXPECT_TRUE(std::filesystem::exists(CKorvexWebCastServerClient::SettingsPath()));

    WhenShown<CPropertyFrame>([](CPropertyFrame* frame) { frame->CancelButton()->click(); });
    // Cancelling returns 0.
    EXPECT_EQ(client->EditSettings(), 0);
}

TEST_F(WebCastSettingsTest, TheLibraryEnginesSettingsAreItsConfigureDialog) {
    CKorvexWebCastLibraryClient library;
    ASSERT_EQ(library.Open(), 1);
    QString title;
    // The library engine shows its own dialog titled "Configure", and rejecting that dialog
    // returns 0.
    WhenShown<QDialog>([&title](QDialog* dialog) {
        title = dialog->windowTitle();
        dialog->reject();
    });
    EXPECT_EQ(library.EditSettings(), 0);
    EXPECT_EQ(title, "Configure");
}

}  // namespace
