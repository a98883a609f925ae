// Start-up in its order, the settings it moves and defaults, and the hooks
// the core calls: default columns, score completion, report titles,
// positions, help.

#include <QComboBox>
#include <QListWidget>
#include <fstream>

#include "Korvex/core/settings/KorvexRules.h"
#include "Korvex/core/settings/KvRegistry.h"
#include "Korvex/core/shell/KorvexColumnArray.h"
#include "Volleyball/app/PlixRegistry.h"
#include "Volleyball/app/tests/AppFixture.h"
#include "Volleyball/reports/testkit/PlixReportIds.h"
#include "Volleyball/stats/PlixStatFormulas.h"

namespace {

// The application with its start-up steps logged.
class CLoggingApp : public CPlixApp {
public:
    std::vector<std::string> steps;
    int SetupIniWrite() override {
        steps.push_back("SetupIniWrite");
        return CPlixApp::SetupIniWrite();
    }
    void LoadStdProfileSettings(int recent) override {
        steps.push_back("LoadStdProfileSettings " + std::to_string(recent));
        CPlixApp::LoadStdProfileSettings(recent);
    }
    int MoveFiles() override {
        // The names are given to the core before the settings move.
        steps.push_back("MoveFiles " + GKorvexNameGenerator::GetSportCode() + " " +
                        GKorvexNameGenerator::GetAbbreviation() + " " + GKorvexNameGenerator::GetInterfaceProgram() +
                        " " + std::to_string(GKorvexNameGenerator::GetRuleStrings().size()));
        // The base result is kept so the test can check it; the test expects 1 on the first start
        // and 0 on the second, when there is nothing left to move.
        movedFirst = CPlixApp::MoveFiles();
        return movedFirst;
    }
    void LoadWhiteBrandingIni() override {
        // The registry flag is logged as it stands when the branding is loaded, so the test can
        // show it is already 0 at this point.
        steps.push_back("LoadWhiteBrandingIni registry " + std::to_string(CKvRegistry::m_bGetFromRegistry));
        CPlixApp::LoadWhiteBrandingIni();
    }
    int ProcessShellCommand(const CKorvexCommandLineInfo& info) override {
        // Only the first four characters of the template description are logged; the test expects
        // them to be "Plix".
        steps.push_back("ProcessShellCommand " + info.m_strSeason + " " + GetDocTemplate().description.substr(0, 4));
        return CPlixApp::ProcessShellCommand(info);
    }
    // Stays -1 unless MoveFiles ran, so a missing hook call shows up as -1 rather than as 0.
    int movedFirst = -1;
};

using PlixAppTest = AppFixture;

TEST_F(PlixAppTest, StartsUpInItsOrderAndMovesOldSettingsOnlyOnTheFirstStart) {
    // Both runs share one fixture: the first run moves the old settings, and the second finds them
    // already moved.
    for (int run = 0; run < 2; ++run) {
        CLoggingApp logged;
        logged.SetCommandLine({"--season", kSeason});
        ASSERT_EQ(logged.InitInstance(), 1);
        // The trailing 9 in the MoveFiles step is the size of the rule-string list, whose first
        // and last entries are checked below. The 8 is the count handed to LoadStdProfileSettings.
        EXPECT_EQ(logged.steps,
                  (std::vector<std::string>{"SetupIniWrite", "LoadStdProfileSettings 8", "MoveFiles VB Plix Muro.exe 9",
                                            "LoadWhiteBrandingIni registry 0", "ProcessShellCommand Sample Plix"}));
        EXPECT_EQ(logged.movedFirst, run == 0 ? 1 : 0);
        EXPECT_EQ(CKvRegistry::m_bGetFromRegistry, 0);
        EXPECT_EQ(logged.GetDocTemplate().description, CPlixApp::kDocTemplate);
        EXPECT_EQ(logged.GetDocTemplate().resource, 128);
        EXPECT_EQ(GKorvexNameGenerator::GetRuleStrings().front(), "NumberOfPeriods");
        EXPECT_EQ(GKorvexNameGenerator::GetRuleStrings().back(), "ShowSets");
        ASSERT_NE(logged.GetMainFrame(), nullptr);
        EXPECT_TRUE(logged.GetMainFrame()->isVisible());
        EXPECT_EQ(GKorvexSeasonDBClient::GetOpenSeasonName(), kSeason);
        // Each run's application is exited before the loop builds the next one.
        logged.ExitInstance();
    }
}

TEST_F(PlixAppTest, PreferencesReadTheirDefaultsAndMovingSettingsWritesNothingItDidNotFind) {
    CPlixRegistry settings;
    int value = -1;
    // With nothing stored, each getter returns 0 and writes its default through the pointer: 1 for
    // Start With Attacker, 0 for Include Subs.
    EXPECT_EQ(settings.GetStartWithAttacker(&value), 0);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(settings.GetIncludeSubsInCheckForErrors(&value), 0);
    EXPECT_EQ(value, 0);

    // Migration reports 1 but creates no preference it did not find, so the getter below still
    // returns 0.
    EXPECT_EQ(settings.MigrateSettings(), 1);
    EXPECT_EQ(CKvRegistry::m_bGetFromRegistry, 0);
    EXPECT_EQ(settings.GetStartWithAttacker(&value), 0);  // the registry held none
    EXPECT_TRUE(settings.GetPoCollectionsReportTypes().empty());
    // A static list of three report ids, each paired with its stat names; the first id has seven
    // names.
    auto collections = CPlixRegistry::GetPoCollections();
    ASSERT_EQ(collections.size(), 3u);
    EXPECT_EQ(collections[0].first, kReportConfIndividualStats);
    EXPECT_EQ(collections[0].second.front(), "Ind Points");
    EXPECT_EQ(collections[0].second.size(), 7u);
    EXPECT_EQ(collections[1].first, kReportConfTeamStats);
    EXPECT_EQ(collections[1].second.front(), "Tm Hitting Percentage");
    EXPECT_EQ(collections[2].first, kReportConfTeamStatsVsOpponents);
    EXPECT_EQ(collections[2].second.back(), "Opp Digs");

    // Once the setters have run, each getter returns 1 and gives back the stored value instead of
    // the default.
    ASSERT_EQ(settings.SetStartWithAttacker(0), 1);
    ASSERT_EQ(settings.SetIncludeSubsInCheckForErrors(1), 1);
    EXPECT_EQ(settings.GetStartWithAttacker(&value), 1);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(settings.GetIncludeSubsInCheckForErrors(&value), 1);
    EXPECT_EQ(value, 1);
    // The preference is stored as the text "1" under the "Preferences" section.
    EXPECT_EQ(CKvRegistry().GetString("Preferences", "Include Subs in Check for Errors", ""), "1");

    // A malformed value reads as the default.
    CKvRegistry().SetIniString("Preferences", "Start With Attacker", "often");
    // A value that does not parse, such as "often", is treated like a missing one: the getter
    // returns 0 and writes the default 1.
    EXPECT_EQ(settings.GetStartWithAttacker(&value), 0);
    EXPECT_EQ(value, 1);
}

TEST_F(PlixAppTest, DefaultStatisticsColumnsAreExact) {
    struct SColumn {
        const char* header;
        const char* field;
        unsigned flags;
        const char* description;
        int aggregate, width, decimals;
    };
    // The rows are in the same order GetDefaultStatColumns adds them. Counted columns have
    // aggregate 1, while TA, TAA, TSA, PCT, # and Player Name have 0. Only PCT has 3 decimals, and
    // only Player Name has a width (80).
    const SColumn expected[] = {
        {" # ", "NUMBER", 0x872, "Player's Jersey Number", 0, 0, 0},
        {"Player Name", "LASTNAME", 0x1074, "Player's Name", 0, 80, 0},
        {"MP ", "COMPPLAYED", 0x2102, "Matches Played", 1, 0, 0},
        {"MS ", "COMPSTARTED", 0x2102, "Matches Started", 1, 0, 0},
        {"GP ", "PLAYED", 0x2102, "Games Played", 1, 0, 0},
        {"GS ", "STARTED", 0x2102, "Games Started", 1, 0, 0},
        {" K ", "K", 0x2142, "Kills", 1, 0, 0},
        {" E ", "E", 0x2142, "Attack Errors", 1, 0, 0},
        {"TA ", "TotAttacks", 0x8342, "Total Attacks", 0, 0, 0},
        {" PCT ", "AttacksPct", 0x8072, "Attack% or Hitting%  --> (Kills-Errors)/Total Attacks", 0, 0, 3},
        {" A ", "ASSIST", 0x2142, "Assists", 1, 0, 0},
        {"AE ", "EASSIST", 0x2142, "Assist Errors", 1, 0, 0},
        {"TAA", "TotAssAtt", 0x8142, "Total Assist Attempts", 0, 0, 0},
        {"BHE", "BHE", 0x2142, "Ball Handling Errors", 1, 0, 0},
        {"SA ", "SA", 0x2142, "Service Aces", 1, 0, 0},
        {"SE ", "SE", 0x2142, "Service Errors", 1, 0, 0},
        {"TSA", "TotServes", 0x8142, "Total Serve Attempts", 0, 0, 0},
        {"REC", "REC", 0x2142, "Service Receptions", 1, 0, 0},
        {"RE ", "RE", 0x2142, "Service Reception Errors", 1, 0, 0},
        {"DIG", "DIG", 0x2142, "Defensive Digs", 1, 0, 0},
        {"BS ", "BS", 0x2142, "Block Solos", 1, 0, 0},
        {"BA ", "BA", 0x2142, "Block Assists", 1, 0, 0},
        {"BE ", "BE", 0x2142, "Block Errors", 1, 0, 0},
    };
    CPlixApp plix;
    CKorvexColumnArray columns;
    // A stale column is added first; the size of 23 afterwards shows the call replaces the array's
    // contents rather than appending to them.
    columns.AddColumn("old", "OLD", 0, "", 0, 0, "", 0, 0);
    plix.GetDefaultStatColumns(columns);
    ASSERT_EQ(columns.GetSize(), 23);
    for (int i = 0; i < 23; ++i) {
        const SColumn& e = expected[i];
        const SKorvexColumn& c = columns.GetAt(i);
        EXPECT_EQ(c.header, e.header) << i;
        EXPECT_EQ(c.field, e.field) << i;
        EXPECT_EQ(c.flags, e.flags) << i;
        EXPECT_EQ(c.description, e.description) << i;
        EXPECT_EQ(c.aggregate, e.aggregate) << i;
        EXPECT_EQ(c.width, e.width) << i;
        EXPECT_EQ(c.decimals, e.decimals) << i;
        // A formula column carries its key's expression; the others none.
        EXPECT_EQ(c.formula, GetStatFormula(e.field)) << i;
        // No default column sets noWindow.
        EXPECT_EQ(c.noWindow, 0);
    }
    // Column 9 (" PCT ") must really have a formula, so the formula comparison above cannot pass
    // merely because every formula is empty.
    EXPECT_FALSE(columns.GetAt(9).formula.empty());
    EXPECT_EQ(columns.GetColFromHeader(" PCT "), 9);
}

TEST_F(PlixAppTest, CompleteMatchScoreReadsTheSeasonsRules) {
    CPlixApp plix;
    using L = std::vector<uint32_t>;
    // winner and kind are passed straight through; first and second are the scores going in,
    // firstAfter and secondAfter are what they must become, and result is the expected return
    // value.
    struct SCase {
        int winner, kind;
        L first, second, firstAfter, secondAfter;
        int result;
    } fiveGames[] = {
        {0, 1, {30, 20}, {20, 30}, {30, 20}, {20, 30}, 0},
        {2, 1, {30, 30, 30}, {20, 25, 28}, {30, 30, 30}, {20, 25, 28}, 0},
        {1, 1, {30, 30, 30}, {20, 25, 28}, {0, 0, 0}, {30, 30, 30}, 1},
        {2, 1, {30, 12}, {20, 10}, {30, 30}, {20, 10}, 1},
        {1, 1, {30, 20, 30, 20, 14}, {20, 30, 20, 30, 12}, {30, 20, 30, 20, 14}, {20, 30, 20, 30, 16}, 1},
        // Mended: a forfeit at one game each ends 3-1; a short second list is lengthened.
        {2, 1, {30, 20, 0, 0, 0}, {20, 30}, {30, 20, 30, 30, 0}, {20, 30, 0, 0, 0}, 1},
        {3, 1, {30}, {20}, {30}, {20}, 0},
    };
    // The cases are taken by reference because the call edits the score lists in place. With
    // winner 1, the second list gets the winning scores: in case three, 20/25/28 become 30/30/30
    // and the first list becomes zeros. In the fifth case, game five goes from 14-12 to 14-16.
    // Winner 0 and winner 3 leave the lists as they are and return 0.
    for (SCase& c : fiveGames) {
        EXPECT_EQ(plix.CompleteMatchScore(c.winner, c.kind, c.first, c.second, kSeason), c.result);
        EXPECT_EQ(c.first, c.firstAfter);
        EXPECT_EQ(c.second, c.secondAfter);
    }
    // The season's own rules: best of three to 25.
    CKorvexRules rules;
    // The rules are loaded and then overridden for kSeason, which CompleteMatchScore reads by
    // name. As a result, two empty lists with winner 1 become {0,0} and {25,25}: two games to 25
    // in a best of three.
    ASSERT_EQ(rules.LoadRules(kSeason), 1);
    ASSERT_EQ(rules.SetRules({{"NumberOfPeriods", "3"}, {"PtsInNonDecingGame", "25"}}), 1);
    L first, second;
    EXPECT_EQ(plix.CompleteMatchScore(1, 2, first, second, kSeason), 1);
    EXPECT_EQ(first, (L{0, 0}));
    EXPECT_EQ(second, (L{25, 25}));
}

TEST_F(PlixAppTest, ReportTitlesPositionsAndHelp) {
    CPlixApp plix;
    QListWidget list;
    // The stale row is cleared, so a count of 3 means exactly the three report titles.
    list.addItem("stale");
    EXPECT_EQ(plix.FillInGameReportListBox(list), 1);
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.item(2)->text(), "Play-by-play: Simple mode");
    QComboBox combo;
    EXPECT_EQ(plix.FillInGameReportComboBox(combo), 1);
    ASSERT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.itemText(1), "Box score: Game by Game");
    // Each combo entry carries its index as item data; here, entry 1 holds 1.
    EXPECT_EQ(combo.itemData(1).toInt(), 1);
    // The stale entry is replaced, not kept ahead of the ten positions.
    std::vector<std::string> positions{"stale"};
    EXPECT_EQ(plix.GetPlayerPositions(positions), 1);
    EXPECT_EQ(positions, (std::vector<std::string>{"Setter", "OH", "MH", "Opposite", "Passer", "Libero", "DS", "LSH",
                                                   "RSH", "MB"}));

    // A manual that cannot be found produces exactly one message and opens nothing.
    plix.ViewHelpPdf("no-such-manual.html");
    ASSERT_EQ(ui.messages.size(), 1u);
    // rfind with position 0 checks whether the text starts with the given prefix.
    EXPECT_EQ(ui.messages[0].text.rfind("The manual \"no-such-manual.html\" is missing. It is looked for in \"", 0),
              0u);
    EXPECT_TRUE(ui.opened.empty());
    // The About box adds the second message, with its own caption.
    plix.DoAbout();
    EXPECT_EQ(ui.messages[1].caption, "About Korvex Volleyball");
    EXPECT_EQ(ui.messages[1].text.rfind("Korvex Volleyball\nVersion ", 0), 0u);
}

}  // namespace
