// The Import and Export commands and the game XML export: what the user
// picks reaches the right format, and the files written read back.

#include <filesystem>
#include <fstream>

#include "Korvex/core/exchange/KorvexFF.h"
#include "Volleyball/app/PlixImportExport.h"
#include "Volleyball/app/PlixResource.h"
#include "Volleyball/app/tests/AppFixture.h"

class PlixImportExport : public AppFixture {
protected:
    // Pickers answering from lists; what was offered is kept.
    SPlixExchangePickers Pickers() {
        SPlixExchangePickers p;
        p.openFile = [this](const std::string&) { return openPath; };
        p.saveFile = [this](const std::string&, const std::string& extension) {
            extensions.push_back(extension);
            return savePath;
        };
        p.pick = [this](const std::string& title, const std::vector<std::string>& items) {
            offered[title] = items;
            if (picks[title] == "#first" && !items.empty()) return 0;
            for (size_t i = 0; i < items.size(); ++i)
                if (items[i] == picks[title]) return static_cast<int>(i);
            return -1;
        };
        return p;
    }
    int64_t Matches() { return Scalar("SELECT COUNT(*) FROM COMPETITIONS"); }

    std::string openPath, savePath;
    std::map<std::string, std::string> picks;
    std::map<std::string, std::vector<std::string>> offered;
    std::vector<std::string> extensions;
};

TEST_F(PlixImportExport, ExportedMatchesImportBackThroughTheirFormats) {
    Start();
    const std::filesystem::path formats = dir.Path() / "data" / "common" / "formats";
    std::filesystem::create_directories(formats);
    std::filesystem::copy_file(std::filesystem::path(PLIX_TEST_DATA).parent_path().parent_path().parent_path() /
                                   "exchange/tests/data/sample.ffc",
                               formats / "Sample Layout.ffc");
    CKorvexFFFactory* factory = app->GetFactoryPtr();
    ASSERT_NE(factory, nullptr);
    const unsigned long comp = AddMatch(0, 0);
    // A player of each side with statistics, so that the layout has players to carry.
    for (unsigned long team : {ids.homeTeam, ids.visitorTeam}) {
        CKorvexStatement st(*GKorvexSeasonDBClient::GetDatabase(),
                            "INSERT INTO SEASON (COMPID, PLRID, PERIODNUM, PLAYED, K) SELECT ?, MIN(PLRID), 1, 1, 4 "
                            "FROM ROSTERS WHERE TMID = ? AND NUMBER <> 'TM'");
        st.Bind(1, static_cast<int64_t>(comp)).Bind(2, static_cast<int64_t>(team)).Run();
    }
    const std::string line = "Sample Layout";
    struct {
        const char* format;
        const char* extension;
    } cases[] = {{"Korvex", "txt"}, {"KX XML", "xml"}, {"Sample Layout", "*"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        savePath = dir.File(std::string("out.") + c.extension);
        picks = {{"Match", ""}, {"File format", c.format}};
        // The match is picked by its line in the list.
        ASSERT_EQ(PlixFileExport(*factory, Pickers()), 0);  // no match picked: nothing
        picks["Match"] = offered["Match"].back();
        ASSERT_EQ(PlixFileExport(*factory, Pickers()), 1) << (ui.messages.empty() ? "" : ui.messages.back().text);
        EXPECT_EQ(extensions.back(), c.extension);
        EXPECT_TRUE(std::filesystem::exists(savePath));
        const std::vector<std::string> expected = {"Korvex", "KX XML", "MaxPreps", "Korvex Pbp", line};
        EXPECT_EQ(offered["File format"], expected);

        const int64_t before = Matches();
        openPath = savePath;
        ASSERT_EQ(PlixFileImport(*factory, Pickers()), 1) << (ui.messages.empty() ? "" : ui.messages.back().text);
        EXPECT_EQ(Matches(), before + 1);
    }
    // MaxPreps files are written for one team, and only written.
    picks["File format"] = "MaxPreps";
    picks["Team"] = "#first";
    savePath = dir.File("maxpreps.txt");
    ASSERT_EQ(PlixFileExport(*factory, Pickers()), 1) << (ui.messages.empty() ? "" : ui.messages.back().text);
    EXPECT_EQ(offered["Team"].size(), 2u);
    EXPECT_TRUE(std::filesystem::exists(savePath));
    EXPECT_EQ(PlixFileImport(*factory, Pickers()), 0);
    EXPECT_NE(ui.messages.back().text.find("can only be exported"), std::string::npos);
}

TEST_F(PlixImportExport, CommandsAreWiredAtStartUp) {
    CMainFrame& frame = Start();
    EXPECT_NE(app->GetFactoryPtr(), nullptr);
    frame.UpdateCommandUI();
    EXPECT_TRUE(frame.QueryCommand(ID_FILE_IMPORT).IsEnabled());
    EXPECT_TRUE(frame.QueryCommand(ID_FILE_EXPORT).IsEnabled());
    // Export as XML file needs an open match.
    EXPECT_FALSE(frame.QueryCommand(ID_GAME_EXPORT_XML).IsEnabled());
    savePath = dir.File("none.xml");
    EXPECT_EQ(PlixExportOpenMatchXml(Pickers()), 0);
    EXPECT_FALSE(std::filesystem::exists(savePath));
}
