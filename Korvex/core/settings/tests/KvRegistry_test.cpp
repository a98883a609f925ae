#include "Korvex/core/settings/KvRegistry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/KorvexIniFile.h"
#include "Platform/TempFolder.h"
#include "Platform/UIService.h"
#include "Platform/testkit/ScriptedUIService.h"

namespace {

class KvRegistryTest : public ::testing::Test {
protected:
    void SetUp() override { GKorvexNameGenerator::SetConfigRoot(dir.Path().string()); }
    void TearDown() override {
        GKorvexNameGenerator::SetConfigRoot("");
        CKvRegistry::m_bGetFromRegistry = 0;
    }
    void WriteSettings(const std::string& text) { std::ofstream(CKvRegistry::GetSettingsFilePath()) << text; }

    TempFolder dir;
    CScriptedUIService ui;
    CUIServiceScope scope{ui};
    CKvRegistry reg;
};

using Getter = int (CKvRegistry::*)(int*) const;
using Setter = int (CKvRegistry::*)(int) const;
struct Option {
    const char* name;
    Getter get;
    Setter set;
};
const Option kOptions[] = {
    {"AutoStartInterface", &CKvRegistry::GetAutoStartInterface, &CKvRegistry::SetAutoStartInterface},
    {"ShowdlgbarTwitter", &CKvRegistry::GetShowdlgbarTwitter, &CKvRegistry::SetShowdlgbarTwitter},
    {"OutputSeasonXml", &CKvRegistry::GetOutputSeasonXml, &CKvRegistry::SetOutputSeasonXml},
    {"AllowRemoteStatsEntry", &CKvRegistry::GetAllowRemoteStatsEntry, &CKvRegistry::SetAllowRemoteStatsEntry},
    {"ShowBothTeams", &CKvRegistry::GetShowBothTeams, &CKvRegistry::SetShowBothTeams},
    {"ShowCompTotals", &CKvRegistry::GetShowCompTotals, &CKvRegistry::SetShowCompTotals},
};

}  // namespace

TEST_F(KvRegistryTest, MissingFileGivesNothingAndKeepsPresets) {
    int v = 7;
    for (const Option& o : kOptions) EXPECT_EQ((reg.*o.get)(&v), 0) << o.name;
    EXPECT_EQ(v, 7);
    int attacker = 1;
    EXPECT_EQ(reg.GetIniBool("Preferences", "Start With Attacker", &attacker, ""), 0);
    EXPECT_EQ(attacker, 1);
    EXPECT_EQ(reg.GetString("Preferences", "Name", "dflt"), "dflt");
    EXPECT_EQ(reg.GetInt("Preferences", "Count", 12), 12);

    // Report options have defined values even when the caller preset none.
    std::string season = "junk";
    unsigned long conf = 99;
    std::vector<unsigned long> ids{1};
    EXPECT_EQ(reg.PoGetSelSeason(season, ""), 0);
    EXPECT_EQ(reg.PoGetSelConf(&conf, ""), 0);
    EXPECT_EQ(reg.PoGetSelCompIdArray(ids, ""), 0);
    EXPECT_EQ(season, "");
    EXPECT_EQ(conf, 0u);
    EXPECT_TRUE(ids.empty());
    EXPECT_TRUE(ui.exceptions.empty());
}

// Each option has its own key: setting one leaves the others alone.
TEST_F(KvRegistryTest, ApplicationOptionsRoundTripEachUnderItsOwnKey) {
    for (const Option& o : kOptions) ASSERT_EQ((reg.*o.set)(0), 1) << o.name;
    for (const Option& on : kOptions) {
        SCOPED_TRACE(on.name);
        ASSERT_EQ((reg.*on.set)(1), 1);
        for (const Option& o : kOptions) {
            int v = -1;
            EXPECT_EQ((reg.*o.get)(&v), 1) << o.name;
            EXPECT_EQ(v, &o == &on ? 1 : 0) << o.name;
        }
        ASSERT_EQ((reg.*on.set)(0), 1);
    }
    struct stat st;
    ASSERT_EQ(::stat(CKvRegistry::GetSettingsFilePath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(KvRegistryTest, ReportOptionsRoundTrip) {
    ASSERT_EQ(reg.PoSetSelSeason("2024 Fall", ""), 1);
    ASSERT_EQ(reg.PoSetSelComp(42, ""), 1);
    ASSERT_EQ(reg.PoSetSelCompIdArray({3, 17, 4000000000UL}, ""), 1);
    ASSERT_EQ(reg.PoSetPeriodSelect("PERIODNUM in (1,3)", ""), 1);
    ASSERT_EQ(reg.PoSetShowReportName(1, ""), 1);
    ASSERT_EQ(reg.PoSetCombinedFileOption(1, ""), 1);
    ASSERT_EQ(reg.PoSetCombinedPageBreakOption(0, ""), 1);
    ASSERT_EQ(reg.SetInGamePrintOutsSelections("100,103", ""), 1);
    ASSERT_EQ(reg.PoSetSelConf(7, ""), 1);
    ASSERT_EQ(reg.PoSetConfSortByTotal(1, ""), 1);
    ASSERT_EQ(reg.PoSetSelComp(5, "Box"), 1);  // another report's own options

    CKvRegistry other;  // a fresh object on the stack, as callers do
    std::string text;
    unsigned long n = 0;
    int flag = -1;
    std::vector<unsigned long> ids;
    EXPECT_EQ(other.PoGetSelSeason(text, ""), 1);
    EXPECT_EQ(text, "2024 Fall");
    EXPECT_EQ(other.PoGetSelComp(&n, ""), 1);
    EXPECT_EQ(n, 42u);
    EXPECT_EQ(other.PoGetSelComp(&n, "Box"), 1);
    EXPECT_EQ(n, 5u);
    EXPECT_EQ(other.PoGetSelCompIdArray(ids, ""), 1);
    EXPECT_EQ(ids, (std::vector<unsigned long>{3, 17, 4000000000UL}));
    EXPECT_EQ(other.PoGetPeriodSelect(text, ""), 1);
    EXPECT_EQ(text, "PERIODNUM in (1,3)");
    EXPECT_EQ(other.PoGetShowReportName(&flag, ""), 1);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(other.PoGetCombinedFileOption(&flag, ""), 1);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(other.PoGetCombinedPageBreakOption(&flag, ""), 1);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(other.GetInGamePrintOutsSelections(text, ""), 1);
    EXPECT_EQ(text, "100,103");
    EXPECT_EQ(other.PoGetSelConf(&n, ""), 1);
    EXPECT_EQ(n, 7u);
    EXPECT_EQ(other.PoGetConfSortByTotal(&n, ""), 1);
    EXPECT_EQ(n, 1u);

    // "All games" is one blank, and stays one.
    ASSERT_EQ(reg.PoSetPeriodSelect(" ", ""), 1);
    EXPECT_EQ(other.PoGetPeriodSelect(text, ""), 1);
    EXPECT_EQ(text, " ");
}

TEST_F(KvRegistryTest, GenericFormsRoundTripAndReadTheFileAsWritten) {
    ASSERT_EQ(reg.SetIniString("Colors", "Home Name", "  Tigers  "), 1);
    ASSERT_EQ(reg.SetIniInt("Colors", "Home", -16777216), 1);
    ASSERT_EQ(reg.SetIniBool("Colors", "Bold", 5), 1);
    ASSERT_EQ(reg.SetIniInt("Elsewhere", "N", 3, "Other.ini"), 1);

    std::string s;
    int n = 0;
    EXPECT_EQ(reg.GetIniString("COLORS", "home name", s), 1);
    EXPECT_EQ(s, "  Tigers  ");
    EXPECT_EQ(reg.GetIniInt("colors", "HOME", &n), 1);
    EXPECT_EQ(n, -16777216);
    EXPECT_EQ(reg.GetIniBool("Colors", "Bold", &n), 1);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(reg.GetInt("Elsewhere", "N", 0, "Other.ini"), 3);
    EXPECT_EQ(reg.GetInt("Elsewhere", "N", 0), 0);  // not in the default file
    EXPECT_EQ(reg.GetInt("Elsewhere", "N", 0, (dir.Path() / "Other.ini").string()), 3);

    WriteSettings("[Preferences]\nStart With Attacker = TRUE \nInclude Subs in Check for Errors=junk\n");
    int attacker = 0, subs = 1;
    EXPECT_EQ(reg.GetIniBool("preferences", "start with attacker", &attacker, ""), 1);
    EXPECT_EQ(attacker, 1);
    EXPECT_EQ(reg.GetIniBool("Preferences", "Include Subs in Check for Errors", &subs, ""), 0);
    EXPECT_EQ(subs, 1);
}

// Outside the settings file nothing stands behind the registry: reads while
// moving old settings find nothing, writes land in the file.
TEST_F(KvRegistryTest, RegistryFormsAreHarmless) {
    CKvRegistry::m_bGetFromRegistry = 1;
    CKvRegistry::CRegKey key(CKvRegistry::HKEY_LOCAL_MACHINE, "Preferences");
    EXPECT_EQ(key.IsOpen(), 0);
    int v = 1;
    EXPECT_EQ(reg.GetRegistryBool(key, "Start With Attacker", &v), 0);
    EXPECT_EQ(v, 1);

    reg.SetPoCollectionsReportTypes({"Ind Points", "Ind Kills"}, 1001);
    reg.SetPoCollectionsReportTypes({"Tm Kills"}, 1000);
    EXPECT_EQ(reg.GetPoCollectionsReportTypes().size(), 2u);
    EXPECT_EQ(reg.MovetoIniPoCollectionsReportTypes(), 1);
    EXPECT_TRUE(reg.GetPoCollectionsReportTypes().empty());
    EXPECT_EQ(reg.MigrateSettings(), 1);
    CKvRegistry::m_bGetFromRegistry = 0;

    int zero = 0;
    ASSERT_EQ(reg.SetRegistryBool("Preferences", "Include Subs in Check for Errors", &zero), 1);
    v = 1;
    EXPECT_EQ(reg.GetIniBool("Preferences", "Include Subs in Check for Errors", &v, ""), 1);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(reg.SetRegistryBool("Preferences", "X", nullptr), 0);
    EXPECT_FALSE(CKvRegistry::GetRegistryCompany().empty());
}

// Reports put the game filter and the match ids into their SQL.
TEST_F(KvRegistryTest, FilterAndIdsFromTheFileCannotCarrySql) {
    WriteSettings(
        "[Report Options]\n"
        "Period Filter=PERIODNUM in (1) OR 1=1 --\n"
        "Selected Matches=4, 9 ,1) OR (1=1,x,12\n");
    std::string filter = "stale";
    EXPECT_EQ(reg.PoGetPeriodSelect(filter, ""), 0);
    EXPECT_EQ(filter, "");
    std::vector<unsigned long> ids;
    EXPECT_EQ(reg.PoGetSelCompIdArray(ids, ""), 1);
    EXPECT_EQ(ids, (std::vector<unsigned long>{4, 9, 12}));

    struct {
        const char* text;
        bool valid;
    } filters[] = {{"", true},
                   {" ", true},
                   {"PERIODNUM in (1)", true},
                   {"PERIODNUM in (1,2,5)", true},
                   {" PERIODNUM in (2,3) ", true},
                   {"PERIODNUM in ()", false},
                   {"PERIODNUM in (1,)", false},
                   {"PERIODNUM in (1;2)", false},
                   {"PERIODNUM in (1)) OR (1=1", false},
                   {"PERIODNUM > 0", false}};
    for (const auto& f : filters) EXPECT_EQ(CKvRegistry::IsValidPeriodFilter(f.text), f.valid) << f.text;
}

TEST_F(KvRegistryTest, FailedWriteIsReportedToTheUser) {
    std::ofstream(dir.File("blocker")) << "a file where the settings folder should be";
    GKorvexNameGenerator::SetConfigRoot(dir.File("blocker"));
    EXPECT_EQ(reg.SetAutoStartInterface(1), 0);
    ASSERT_EQ(ui.exceptions.size(), 1u);
    EXPECT_NE(ui.exceptions[0].find("Auto Start Interface"), std::string::npos) << ui.exceptions[0];

    GKorvexNameGenerator::SetConfigRoot(dir.Path().string());
    EXPECT_EQ(reg.SetIniString("Preferences", "Bad", "line\nbreak"), 0);
    EXPECT_EQ(ui.exceptions.size(), 2u);
}
