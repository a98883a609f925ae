// The client of the webcast server engine on the sample season: opening the
// engine through the class table, its settings kept between runs, and what
// the user is told when there is no engine to run.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "Korvex/core/testkit/SeasonFixture.h"
#include "Korvex/core/testkit/WebCastServerHost.h"
#include "Korvex/core/webcast/clients/KorvexWebCastServerClient.h"
#include "Platform/Com/ComClassTable.h"
#include "Platform/testkit/FileText.h"

namespace {

class ServerClient : public SeasonFixture {
protected:
    void SetUp() override {
        SeasonFixture::SetUp();
        // The match is opened before any client, so an engine opened in a test is given this
        // match; the second test reads its season path and competition id back from the engine.
        ASSERT_EQ(GKorvexActiveCompClient::OpenComp(ids.compId), 1);
        host = std::make_unique<CWebCastServerHost>();
    }
    void TearDown() override {
        // The client goes before the host whose engine it may still hold, and the settings editor
        // is cleared so that no later test meets an editor installed here.
        client.reset();
        host.reset();
        CKorvexWebCastServerClient::SetSettingsEditor(nullptr);
        SeasonFixture::TearDown();
    }
    void Register() {
        std::string why;
        ASSERT_TRUE(host->Register(&why)) << why;
    }
    // Calls one of the engine's string getters through a member pointer, expects S_OK and returns
    // the value as UTF-8; this needs an open engine, since Engine() is null otherwise.
    std::string Text(HRESULT (IKorvexWebCast::*get)(BSTR*)) {
        CComBSTR value;
        EXPECT_EQ((client->Engine()->*get)(&value), S_OK);
        return value.Utf8();
    }
    // The same for number getters; the -1 stays if the getter writes nothing.
    long Number(HRESULT (IKorvexWebCast::*get)(long*)) {
        long value = -1;
        EXPECT_EQ((client->Engine()->*get)(&value), S_OK);
        return value;
    }
    // Returns the option as the variant the engine keeps, so a test can check which type it was
    // stored with.
    CComVariant Option(const char* name) {
        CComBSTR n(name);
        CComVariant value;
        EXPECT_EQ(client->Engine()->GetOption(n, &value), S_OK);
        return value;
    }
    // Gives an empty string when nothing was said, so a failed find() check still prints readable
    // output instead of reading an empty vector.
    std::string LastMessage() const { return ui.messages.empty() ? std::string() : ui.messages.back().text; }

    std::unique_ptr<CWebCastServerHost> host;
    std::unique_ptr<CKorvexWebCastServerClient> client = std::make_unique<CKorvexWebCastServerClient>();
};

// Without an engine the user is told why and the program sends nothing.
TEST_F(ServerClient, NoEngineMeansAMessageAndNoClient) {
    // Each case has a label, the class table text to write (null writes none and leaves the table
    // as the fixture made it), and words that the one message must contain.
    struct SCase {
        const char* name;
        const char* table;  // null: no table
        const char* why;
    } cases[] = {
        {"no table", nullptr, "is not registered"},
        {"damaged table", "[Korvex.WebCast\\CLSID]\n@=unquoted\n", "line 2"},
        {"missing library",
         "[Korvex.WebCast\\CLSID]\n@=\"{96DD7DC0-645A-4568-846C-5F3F755E2FA4}\"\n"
         "[CLSID\\{96DD7DC0-645A-4568-846C-5F3F755E2FA4}\\InprocServer32]\n@=\"/nowhere/libZorWebCast.so\"\n",
         "cannot be loaded"},
    };
    for (const auto& c : cases) {
        // The table is written at its default path, which the client reads when it opens.
        if (c.table) WriteFileText(CComClassTable::DefaultPath(), c.table);
        // Cleared for each case so that the size check counts only this case's message.
        ui.messages.clear();
        EXPECT_EQ(client->Open(), 0) << c.name;
        EXPECT_EQ(GKorvexWebCast::GetWebCast(), nullptr) << c.name;
        EXPECT_EQ(client->Engine(), nullptr);
        ASSERT_EQ(ui.messages.size(), 1u) << c.name;
        EXPECT_NE(LastMessage().find("nothing will be sent"), std::string::npos) << LastMessage();
        EXPECT_NE(LastMessage().find(c.why), std::string::npos) << c.name << ": " << LastMessage();
        // Words the user can act on: no raw error code, no tool Plix does not install.
        EXPECT_EQ(LastMessage().find("0x"), std::string::npos) << c.name << ": " << LastMessage();
        EXPECT_EQ(LastMessage().find("plix_regsvr"), std::string::npos) << c.name << ": " << LastMessage();
        // After a failed Open, Start and SetOption both return 0: nothing reaches an engine.
        EXPECT_EQ(client->Start(), 0) << c.name;
        EXPECT_EQ(client->SetOption("CurPoss", "H"), 0);
    }
}

TEST_F(ServerClient, OpensTheEngineOnTheOpenMatchAndPassesOptionsByType) {
    Register();
    // Register must come first; without it this Open fails as in the cases above.
    ASSERT_EQ(client->Open(), 1) << LastMessage();
    EXPECT_EQ(GKorvexWebCast::GetWebCast(), client.get());
    EXPECT_EQ(Text(&IKorvexWebCast::get_SeasonDBPath), GKorvexNameGenerator::GetSeasonDBPath("Test"));
    EXPECT_EQ(Number(&IKorvexWebCast::get_CompID), static_cast<long>(ids.compId));
    // The text overload must reach the engine as VT_BSTR and the long overload as VT_I4, as the
    // Option reads below check.
    EXPECT_EQ(client->SetOption("CurPoss", "H"), 1);
    EXPECT_EQ(client->SetOption("xmlversion", 1L), 1);
    EXPECT_EQ(Option("CurPoss").vt, VT_BSTR);
    const CComVariant version = Option("xmlversion");
    EXPECT_EQ(version.vt, VT_I4);
    EXPECT_EQ(version.lVal, 1);
    // Close clears both the global webcast and the engine pointer, and it tells the user nothing.
    client->Close();
    EXPECT_EQ(GKorvexWebCast::GetWebCast(), nullptr);
    EXPECT_EQ(client->Engine(), nullptr);
    EXPECT_TRUE(ui.messages.empty()) << LastMessage();
}

TEST_F(ServerClient, SettingsSurviveCloseAndReopenForTheUserAlone) {
    Register();
    ASSERT_EQ(client->Open(), 1) << LastMessage();
    // These values differ from the defaults, so reading them back proves that the settings file
    // carried them.
    CComBSTR url("ftp://ftp.example.test/live/"), password("pa55 word");
    client->Engine()->put_UploadURL(url);
    client->Engine()->put_Password(password);
    client->Engine()->put_RefreshTime(4000);
    client->SetOption("CurPoss", "V");
    // Close saves the settings file that the second client reads.
    client->Close();

    const std::string path = CKorvexWebCastServerClient::SettingsPath();
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // 0600 means owner read and write only; the file holds the upload password.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The password is stored in the file but must not show up in the host's log.
    EXPECT_EQ(host->LogText().find("pa55 word"), std::string::npos);

    CKorvexWebCastServerClient again;
    // This Open loads the saved file; the first client is dropped only afterwards, so its teardown
    // cannot touch what was loaded.
    ASSERT_EQ(again.Open(), 1) << LastMessage();
    client.reset();
    CComBSTR value;
    again.Engine()->get_UploadURL(&value);
    EXPECT_EQ(value.Utf8(), "ftp://ftp.example.test/live/");
    again.Engine()->get_Password(&value);
    EXPECT_EQ(value.Utf8(), "pa55 word");
    long refresh = 0;
    again.Engine()->get_RefreshTime(&refresh);
    EXPECT_EQ(refresh, 4000);
    CComBSTR name("CurPoss");
    CComVariant option;
    again.Engine()->GetOption(name, &option);
    EXPECT_EQ(BstrToUtf8(option.bstrVal), "V");
    EXPECT_TRUE(ui.messages.empty()) << LastMessage();
}

TEST_F(ServerClient, ADamagedSettingsFileIsKeptAsideAndTheDefaultsUsed) {
    Register();
    const std::string path = CKorvexWebCastServerClient::SettingsPath();
    // Eight bytes that the engine cannot read as settings.
    WriteFileText(path, std::string("\x00\x0C\x00\x00\x08\x00\x05\x00", 8));
    // A damaged file does not stop the open: there is one message naming the ".damaged" copy, the
    // bytes are kept unchanged beside the settings, and the engine runs on its defaults.
    ASSERT_EQ(client->Open(), 1);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(LastMessage().find(".damaged"), std::string::npos) << LastMessage();
    EXPECT_EQ(ReadFileText(path + ".damaged"), std::string("\x00\x0C\x00\x00\x08\x00\x05\x00", 8));
    // 10000 is the refresh time the engine reports when no settings were loaded.
    EXPECT_EQ(Number(&IKorvexWebCast::get_RefreshTime), 10000);
    EXPECT_EQ(GKorvexWebCast::GetWebCast(), client.get());
}

TEST_F(ServerClient, SettingsAreEditedOnTheEnginesPagesAndSavedWhenConfirmed) {
    Register();
    ASSERT_EQ(client->Open(), 1);
    // With no editor installed, EditSettings returns 0 after a message.
    EXPECT_EQ(client->EditSettings(), 0);  // no pages in this program yet
    EXPECT_NE(LastMessage().find("settings pages are not installed"), std::string::npos) << LastMessage();

    std::vector<CLSID> shown;
    int answer = 0;
    // The editor records the pages it was given and changes a setting through the engine interface
    // it received; its return value decides whether the change is saved.
    CKorvexWebCastServerClient::SetSettingsEditor([&](IUnknown* engine, const std::vector<CLSID>& pages) {
        shown = pages;
        CComPtr<IKorvexWebCast> face;
        engine->QueryInterface(IID_IKorvexWebCast, reinterpret_cast<void**>(&face));
        face->put_UdpPort(41000);
        return answer;
    });
    // With an answer of 0 (cancelled), no settings file is written.
    EXPECT_EQ(client->EditSettings(), 0);  // cancelled: nothing saved
    EXPECT_FALSE(std::filesystem::exists(CKorvexWebCastServerClient::SettingsPath()));
    answer = 1;
    EXPECT_EQ(client->EditSettings(), 1);
    // All four pages, in this order, are passed to the editor.
    EXPECT_EQ(shown, (std::vector<CLSID>{CLSID_PPKorvexWebCast, CLSID_PPWebCastCSTV, CLSID_PPKorvexTidelink,
                                         CLSID_PPPlaywire}));
    EXPECT_TRUE(std::filesystem::exists(CKorvexWebCastServerClient::SettingsPath()));
}

// A client whose engine loads but will not start: the user is told, and no
// client stays installed.
class CStubbornClient final : public CKorvexWebCastEngineClient {
public:
    // Close on destruction, so a test that leaves this client open still releases its engine.
    ~CStubbornClient() override { Close(); }
    int EditSettings() override { return 0; }
    int released = 0;

protected:
    bool EngineLoad(std::string&) override { return true; }
    bool EngineRelease(std::string&) override {
        ++released;
        return true;
    }
    bool EngineSetMatch(const std::string&, unsigned long) override { return true; }
    // The reason carries a raw code; unlike the no-engine messages, this one passes it on to the
    // user.
    bool EngineStart(std::string& why) override {
        why = "The engine did not start (0x80004005).";
        return false;
    }
    bool EngineStop() override { return true; }
    bool EngineRunning() override { return false; }
    bool EngineFinalUpload() override { return false; }
    bool EngineSetOption(const std::string&, const std::string&) override { return true; }
    bool EngineSetOption(const std::string&, long) override { return true; }
    bool EngineAdd(long, long, long, long, const std::string&) override { return true; }
    bool EngineDelete(long) override { return true; }
    bool EnginePbpAddXml(const std::string&, long, long, const CKorvexXmlNode&) override { return true; }
    bool EngineDeleteCstvPbpNodes(long, const std::string&) override { return true; }
};

// Open succeeds and installs the client globally; a failed Start then undoes all of it: the global
// is cleared, the client is closed, and EngineRelease runs exactly once.
TEST_F(ServerClient, AnEngineThatCannotStartLeavesNoClient) {
    CStubbornClient stubborn;
    ASSERT_EQ(stubborn.Open(), 1);
    EXPECT_EQ(GKorvexWebCast::GetWebCast(), &stubborn);
    EXPECT_EQ(stubborn.Start(), 0);
    EXPECT_EQ(GKorvexWebCast::GetWebCast(), nullptr);
    EXPECT_FALSE(stubborn.IsOpen());
    EXPECT_EQ(stubborn.released, 1);
    EXPECT_NE(LastMessage().find("could not be started"), std::string::npos) << LastMessage();
    EXPECT_NE(LastMessage().find("0x80004005"), std::string::npos) << LastMessage();
}

}  // namespace
