// The program started as Plix starts (a QApplication, which takes the
// user's locale into the C library) writes the files of one season the same,
// byte for byte, as it writes them in the C locale: the career XML, the
// season statistics XML, five reports and the webcast's game XML. Run under
// a German and under a Turkish locale (a decimal comma; an upper-case I that
// is not the capital of i), a number read or written in the user's locale
// anywhere on those paths shows as a difference.

#include <gtest/gtest.h>

#include <QApplication>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "Korvex/core/settings/KvRegistry.h"
#include "Korvex/core/testkit/WebCastServerHost.h"
#include "Korvex/core/webcast/clients/KorvexWebCastServerClient.h"
#include "Platform/testkit/Slowness.h"
#include "Volleyball/exchange/tests/ExchangeFixture.h"
#include "Volleyball/reports/PlixMatchReports.h"
#include "Volleyball/reports/PlixPOReportFactory.h"
#include "Volleyball/reports/PlixPrintOutsModel.h"
#include "Volleyball/reports/season/PlixSeasonReports.h"

namespace fs = std::filesystem;

namespace {

QApplication& App() {
    static int argc = 1;
    static char name[] = "Plix";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

class LocaleOutputs : public ExchangeFixture {
protected:
    void SetUp() override {
        App();  // the locale of the environment, as the program takes it
        user = std::setlocale(LC_ALL, nullptr);
        ExchangeFixture::SetUp();
        if (HasFatalFailure()) return;
        PlixRegisterMatchReports();
        PlixRegisterSeasonReports();
        host = std::make_unique<CWebCastServerHost>(EWebCastHostProgram::kPlix);
        std::string why;
        ASSERT_TRUE(host->Register(&why)) << why;
    }
    void TearDown() override {
        std::setlocale(LC_ALL, user.c_str());
        client.reset();
        host.reset();
        CPlixPOReportFactory::UnregisterAll();
        ExchangeFixture::TearDown();
    }

    // The webcast of the open match writing its game XML at path. The
    // engine writes the file again every second or so, the first time
    // perhaps before the whole match reached it: the file taken is one that
    // two writes in a row agree on.
    void CastGameFile(const std::string& path) {
        client = std::make_unique<CKorvexWebCastServerClient>();
        ASSERT_EQ(client->Open(), 1) << LastMessage();
        IKorvexWebCast* engine = client->Engine();
        CComBSTR file(path);
        ASSERT_EQ(engine->put_GameFile(file), S_OK);
        ASSERT_EQ(engine->put_NetworkEnabled(0), S_OK);
        ASSERT_EQ(engine->put_FileEnabled(1), S_OK);
        ASSERT_EQ(engine->put_WebCastEnabled(0), S_OK);
        ASSERT_EQ(engine->put_PlaywireEnabled(1), S_OK);
        ASSERT_EQ(client->Start(), 1) << LastMessage();
        std::string last;
        bool settled = false;
        for (int write = 0; write < 10 && !settled; ++write) {
            std::error_code ec;
            fs::remove(path, ec);
            const auto until = std::chrono::steady_clock::now() + TestBound(std::chrono::seconds(60));
            while (std::chrono::steady_clock::now() < until &&
                   ReadFileText(path).find("</vbgame>") == std::string::npos)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            const std::string now = ReadFileText(path);
            ASSERT_NE(now.find("</vbgame>"), std::string::npos) << host->LogText();
            settled = now == last;
            last = now;
        }
        client->Stop();
        client->Close();
        client.reset();
        ASSERT_TRUE(settled) << "the game file kept changing";
    }

    // Every file of the season written into folder: the career XML, the
    // season statistics XML, five reports of a box-score match and its team,
    // and the game XML of the match played through the mediator.
    void WriteAll(const fs::path& folder, unsigned long boxMatch) {
        fs::create_directories(folder);
        CPlixImportExportFile career;
        ASSERT_EQ(career.ExportKorvexTeamCareerFile("Test", home), 1) << LastMessage();
        fs::copy_file(fs::path(GKorvexNameGenerator::GetSeasonPath("Test")) / "VB_career.xml",
                      folder / "VB_career.xml");
        CPlixImportExportFile season;
        ASSERT_EQ(season.ExportTeamSeasonToDate((folder / "season.xml").string(), home, 1, 1), 1) << LastMessage();

        CKvRegistry options;
        options.PoSetSelSeason("Test");
        options.PoSetSelCompIdArray({boxMatch, ids.compId});
        options.PoSetSelTeamIdArray({home.GetValue(), visitor.GetValue()});
        options.PoSetSelComp(boxMatch);
        for (int id : {100, 101, 105, 300, 304}) {
            ASSERT_EQ(CPlixPrintOutsModel().ExportReport(id, home), 1) << id << " " << LastMessage();
            const bool ofMatch = id < 300;
            const std::string name = CPlixPOReportFactory().GetReportFileName(
                id, static_cast<int>(ofMatch ? boxMatch : home.GetValue()), -1, "");
            fs::copy_file(fs::path(GKorvexNameGenerator::GetReportPath("Test")) / name, folder / name);
        }
        CastGameFile((folder / "game.xml").string());
    }

    std::string user;
    std::unique_ptr<CWebCastServerHost> host;
    std::unique_ptr<CKorvexWebCastServerClient> client;
};

TEST_F(LocaleOutputs, TheUsersLocaleWritesWhatTheCLocaleWrites) {
    // The run means something only where the locale writes numbers its own
    // way: a decimal comma.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",")
        << "run under a locale with a decimal comma (LC_ALL=de_DE.UTF-8 or tr_TR.UTF-8); the locale is " << user;

    // Fractions everywhere: box-score matches (block assists count as
    // halves in the team's figures), and a match played play by play.
    const unsigned long boxMatch = AddBoxScoreMatch(1, 4, 71);
    AddBoxScoreMatch(0, 3, 72);
    PlayRandomMatch(73, 5);

    const fs::path inUsers = dir.Path() / "user", inC = dir.Path() / "c";
    WriteAll(inUsers, boxMatch);
    if (HasFatalFailure()) return;
    ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
    WriteAll(inC, boxMatch);
    std::setlocale(LC_ALL, user.c_str());
    if (HasFatalFailure()) return;

    size_t compared = 0;
    for (const auto& entry : fs::directory_iterator(inC)) {
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        const std::string c = ReadFileText(entry.path().string());
        ASSERT_TRUE(fs::exists(inUsers / name));
        EXPECT_FALSE(c.empty());
        EXPECT_EQ(ReadFileText((inUsers / name).string()), c);
        ++compared;
    }
    EXPECT_EQ(compared, 8u);  // career, season, five reports, game
}

}  // namespace
