// The library engine's settings: the file it loads, the dialog Configure
// runs, the options and the values the client keeps in it.
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <thread>

#include "Common/Dll/KorvexWebCast/tests/EngineFixture.h"
#include "Platform/testkit/FileText.h"

namespace {

using namespace KorvexWebCast2;

// What a scripted dialog saw and did.
struct SDialogScript {
    bool ok = true;
    int html = 10, xml = 30, tidelink = 5;
    WebCastOutputList outputs;
    int runs = 0;
    std::shared_ptr<CWebCastConfig> given;
    std::vector<std::string> errors;
};

class CScriptedDialog : public IWebCastConfigDialog {
public:
    CScriptedDialog(SDialogScript& script, std::shared_ptr<CWebCastConfig> config) : m_script(script) {
        m_script.given = std::move(config);
    }
    bool DoModal() override {
        ++m_script.runs;
        return m_script.ok;
    }
    int GetHtmlTimeout() const override { return m_script.html; }
    int GetXmlTimeout() const override { return m_script.xml; }
    int GetTidelinkTimeout() const override { return m_script.tidelink; }
    WebCastOutputList GetWebcastConfigs() const override { return m_script.outputs; }
    void ShowSaveError(const std::string& text) override { m_script.errors.push_back(text); }

private:
    SDialogScript& m_script;
};

std::shared_ptr<CZorWebCastBase> Output(WebcastType type) {
    auto o = std::make_shared<CZorWebCastBase>(type);
    o->SetUrl("ftp://example.test/live/");
    o->SetPassword("secret");
    return o;
}

// Runs `work` on a thread of its own without the capabilities that let
// root read any file, so that a file's permissions hold as they do for a
// user; false when they could not be dropped.
bool AsPlainUser(const std::function<void()>& work) {
    bool dropped = false;
    std::thread thread([&] {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
        if (syscall(SYS_capget, &header, data) != 0) return;
        const uint32_t dac = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
        data[0].effective &= ~dac;
        data[0].permitted &= ~dac;
        if (syscall(SYS_capset, &header, data) != 0) return;
        dropped = true;
        work();
    });
    thread.join();
    return dropped;
}

class SettingsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine->SetConfigDialogFactory([this](std::shared_ptr<CWebCastConfig> config) {
            return std::make_unique<CScriptedDialog>(script, std::move(config));
        });
    }
    DWORD OutType() {
        DWORD kinds = 0xFFFF;
        EXPECT_EQ(engine->get_OutType(&kinds), S_OK);
        return kinds;
    }
    void WriteConfig(const std::string& folder, const std::string& url) {
        auto config = std::make_shared<CWebCastConfig>();
        config->SetHtmlTimeout(7);
        config->Outputs().push_back(Output(WEBCAST_HTML));
        config->Outputs().back()->SetUrl(url);
        ASSERT_TRUE(SaveWebcastConfig(folder + "/WebcastConfig.xml", config));
    }

    SDialogScript script;
};

TEST_F(SettingsTest, LoadPrefersTheUsersFileThenTheProgramsAndElseKeepsWhatItHas) {
    EXPECT_TRUE(engine->Load());
    EXPECT_EQ(engine->GetConfig(), nullptr);
    EXPECT_EQ(OutType(), 0u);  // no settings: no outputs

    WriteConfig(dir.File("program"), "ftp://program.test/");
    EXPECT_TRUE(engine->Load());
    ASSERT_NE(engine->GetConfig(), nullptr);
    EXPECT_EQ(engine->GetConfig()->Outputs().front()->GetUrl(), "ftp://program.test/");

    WriteConfig(dir.File("config"), "ftp://user.test/");
    EXPECT_TRUE(engine->Load());
    EXPECT_EQ(engine->GetConfig()->Outputs().front()->GetUrl(), "ftp://user.test/");
    EXPECT_EQ(OutType(), kOutHtml);

    std::filesystem::remove_all(dir.File("config"));
    std::filesystem::remove_all(dir.File("program"));
    const auto kept = engine->GetConfig();
    EXPECT_TRUE(engine->Load());
    EXPECT_EQ(engine->GetConfig(), kept);
}

TEST_F(SettingsTest, OutTypeHasABitForEachKindOfOutputButTheGameFeed) {
    script.outputs = {Output(WEBCAST_HTML), Output(WEBCAST_PLAYWIRE)};
    ASSERT_TRUE(engine->Configure());
    EXPECT_EQ(OutType(), kOutHtml);
    script.outputs = {Output(WEBCAST_XML), Output(WEBCAST_TIDELINK), Output(WEBCAST_NONE), Output(WEBCAST_HTML)};
    script.outputs.back()->SetEnabled(0);  // enabled or not
    ASSERT_TRUE(engine->Configure());
    EXPECT_EQ(OutType(), kOutHtml | kOutXml | kOutTidelink);
    EXPECT_EQ(engine->get_OutType(nullptr), E_POINTER);
}

TEST_F(SettingsTest, ConfigureTakesTheDialogsSettingsSavesThemAndRestartsTheWorker) {
    // Without settings the dialog starts empty; OK makes them.
    script.outputs = {Output(WEBCAST_HTML)};
    MakeSeason();
    EXPECT_FALSE(engine->Start());
    const long timerPeriodBefore = engine->OutputTimer().GetDelay();
    ASSERT_TRUE(engine->Configure());
    EXPECT_EQ(script.given, nullptr);
    auto config = engine->GetConfig();
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->GetHtmlTimeout(), 10);
    EXPECT_EQ(config->GetXmlTimeout(), 30);
    EXPECT_EQ(config->GetWebcastTimeout(), 5);
    EXPECT_TRUE(engine->IsThreadRunning());
    EXPECT_EQ(engine->GetWaitTimeout(), 5000u);  // the smallest interval
    EXPECT_EQ(engine->OutputTimer().GetDelay(), timerPeriodBefore);

    // Saved for the user alone; read back by the next engine.
    const std::string saved = dir.File("config/WebcastConfig.xml");
    struct stat st {};
    ASSERT_EQ(stat(saved.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    CKorvexWebCast next;
    next.Load();
    ASSERT_NE(next.GetConfig(), nullptr);
    EXPECT_EQ(next.GetConfig()->Outputs().front()->GetPassword(), "secret");

    // Cancel changes nothing; the dialog is given the settings in force.
    script.ok = false;
    script.html = 99;
    EXPECT_FALSE(engine->Configure());
    EXPECT_EQ(script.given, config);
    EXPECT_EQ(engine->GetConfig()->GetHtmlTimeout(), 10);

    // Intervals too large for their milliseconds are cut to a day.
    script.ok = true;
    script.html = 2000000000;
    script.xml = -4;
    ASSERT_TRUE(engine->Configure());
    EXPECT_EQ(engine->GetConfig()->GetHtmlTimeout(), CWebCastConfig::kMaxInterval);
    EXPECT_EQ(engine->GetWaitTimeout(), 1000u);  // 0 s: one second
    EXPECT_TRUE(script.errors.empty());
}

TEST_F(SettingsTest, AFailedSaveIsShownAndTheSettingsStillApply) {
    std::filesystem::create_directories(dir.Path());
    WriteFileText(dir.File("config"), "a file where the folder should be");
    EXPECT_FALSE(engine->Configure());
    ASSERT_EQ(script.errors.size(), 1u);
    EXPECT_EQ(script.errors[0].rfind("The webcast settings could not be saved:", 0), 0u);
    ASSERT_NE(engine->GetConfig(), nullptr);
    EXPECT_EQ(engine->GetConfig()->GetXmlTimeout(), 30);

    CKorvexWebCast noDialog;
    EXPECT_FALSE(noDialog.Configure());
}

// Settings the user may not read are no missing file: the engine says so,
// naming the file, and puts them aside, so the next Configure cannot save
// over the user's outputs and accounts. A file beside the program that
// cannot be read is said too and left as it is (it is not the user's).
TEST_F(SettingsTest, SettingsThatCannotBeReadAreToldAndNeverSavedOver) {
    for (const char* folder : {"config", "program"}) {
        SCOPED_TRACE(folder);
        std::filesystem::remove_all(dir.File("config"));
        WriteConfig(dir.File(folder), "ftp://kept.test/");
        const std::string file = dir.File(folder) + "/WebcastConfig.xml";
        const std::string before = ReadFileText(file);
        ASSERT_EQ(chmod(file.c_str(), 0), 0);
        std::string told;
        ASSERT_TRUE(AsPlainUser([&] {
            engine->Load();
            told = engine->TakeLoadProblem();
        }));
        const bool users = std::string(folder) == "config";
        const std::string aside = users ? file + ".damaged" : file;
        EXPECT_NE(told.find("\"" + file +
                            "\" could not be read: " + std::make_error_code(std::errc::permission_denied).message()),
                  std::string::npos)
            << told;
        EXPECT_NE(told.find(users ? "kept in \"" + aside + "\"" : "left as it is"), std::string::npos) << told;
        EXPECT_EQ(ReadFileText(aside), before);

        ASSERT_TRUE(engine->Configure());
        EXPECT_EQ(LoadWebcastConfig(dir.File("config/WebcastConfig.xml"))->GetXmlTimeout(), 30);
        EXPECT_EQ(ReadFileText(aside), before);
        std::filesystem::remove_all(dir.File(folder));
    }
}

TEST_F(SettingsTest, OptionsAndKeptValues) {
    EXPECT_TRUE(engine->SetOption("CurPoss", "H"));
    EXPECT_TRUE(engine->SetOption("CurPeriod", 3L));
    std::string text;
    engine->GetOption("CurPoss", text);
    EXPECT_EQ(text, "H");
    engine->GetOption("curposs", text);  // names are exact
    EXPECT_EQ(text, "");
    const std::pair<const char*, long> numbers[] = {
        {"  -12abc", -12}, {"+7", 7}, {"x1", 0}, {"", 0}, {"99999999999999999999", LONG_MAX}};
    for (const auto& [value, expected] : numbers) {
        engine->SetOption("N", value);
        long n = 1;
        engine->GetOption("N", n);
        EXPECT_EQ(n, expected) << value;
    }

    long id = 0;
    EXPECT_EQ(engine->put_CompID(42), S_OK);
    EXPECT_EQ(engine->get_CompID(&id), S_OK);
    EXPECT_EQ(id, 42);
    BOOL on = FALSE;
    engine->put_TidelinkEnabled(TRUE);
    EXPECT_EQ(engine->get_TidelinkEnabled(&on), S_OK);
    EXPECT_TRUE(on);
    long enable = 0;
    engine->put_Enable(3);
    EXPECT_EQ(engine->get_Enable(&enable), S_OK);
    EXPECT_EQ(enable, 3);
    EXPECT_EQ(engine->put_WhiteBrandUrl(L"http://ü.example/"), S_OK);
    EXPECT_EQ(engine->put_WhiteBrandLocalUrl(nullptr), S_OK);
    for (HRESULT hr : {engine->get_Enable(nullptr), engine->get_CompID(nullptr), engine->get_TidelinkEnabled(nullptr),
                       engine->get_Running(nullptr)})
        EXPECT_EQ(hr, E_POINTER);
}

}  // namespace
