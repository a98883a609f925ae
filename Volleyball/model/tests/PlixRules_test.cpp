/*
 * Tests how CPlixRules reads and writes a season's rules file, and how the shared GPlixRulesClient
 * rules and rally-mode cache follow the open match and season. The fixture opens the sample match
 * before each test, so the shared rules start from season "Test". WriteRules puts raw key text
 * into the file, so the tests can check what loading does with it. Load returns a freshly read
 * copy.
 */
#include "Volleyball/model/PlixRules.h"

#include <filesystem>
#include <fstream>

#include "Korvex/core/records/KorvexDBCompRec.h"
#include "Korvex/core/testkit/RecordingWebCast.h"
#include "Korvex/core/testkit/SeasonFixture.h"
#include "tools/SampleSeason.h"

namespace fs = std::filesystem;

namespace {

class PlixRulesTest : public SeasonFixture {
protected:
    void SetUp() override {
        SeasonFixture::SetUp();
        // The base SetUp must run first, because it fills ids, which this open depends on.
        ASSERT_EQ(GKorvexActiveCompClient::OpenComp(ids.compId), 1);
    }
    static void WriteRules(const std::string& season, const std::string& text) {
        // The ofstream cannot create missing folders, so the season folder is made first. The
        // trunc mode replaces any earlier file completely.
        fs::create_directories(GKorvexNameGenerator::GetSeasonPath(season));
        std::ofstream(CKorvexRules::GetRulesFilePath(season), std::ios::trunc) << text;
    }
    static CPlixRules Load(const std::string& season) {
        CPlixRules rules;
        // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions that
        // return void.
        EXPECT_EQ(rules.LoadRules(season), 1);
        return rules;
    }
    // Adds a second match between the same two teams and returns its number, so a test can switch
    // matches within the season.
    unsigned long AddMatch() {
        CKorvexDBCompRec comp;
        comp.H_TMID = ids.homeTeam;
        comp.V_TMID = ids.visitorTeam;
        EXPECT_EQ(comp.AddRecord(), 1);
        return comp.GetAutoNumber();
    }
};

}  // namespace

TEST_F(PlixRulesTest, ASeasonWithoutARulesFileHasTheDefaults) {
    ASSERT_FALSE(fs::exists(CKorvexRules::GetRulesFilePath("Test")));
    CPlixRules rules = Load("Test");
    EXPECT_EQ(rules.GetNumberOfPeriodsRule(), 5);
    EXPECT_EQ(rules.GetPtsInDecidingGameRule(), 15);
    EXPECT_EQ(rules.GetPtsInNonDecidingGameRule(), 30);
    EXPECT_EQ(rules.GetShowSetsRule(), 1);
    for (int game = 1; game <= 5; ++game) EXPECT_EQ(rules.GetStartInRallyMode(game), 0) << game;
    // The shared rules and the cache follow the same defaults.
    EXPECT_EQ(GPlixRulesClient::GetRules().GetNumberOfPeriodsRule(), 5);
    // The cache is rebuilt before it is read. Its five entries match the default of five periods.
    GPlixRulesClient::RebuildRallyModeCache();
    EXPECT_EQ(GPlixRulesClient::GetRallyModeCache(), std::vector<int>(5, 0));
}

// Each key as the rules dialog writes it, read back by its own getter from a
// freshly loaded file.
TEST_F(PlixRulesTest, EachKeyIsWrittenAndReadUnderItsOwnName) {
    CPlixRules writer = Load("Test");
    ASSERT_EQ(writer.SetIntRule(CPlixRules::kNumberOfPeriods, 3), 1);
    ASSERT_EQ(writer.SetIntRule(CPlixRules::kPtsInDecidingGame, 17), 1);
    ASSERT_EQ(writer.SetIntRule(CPlixRules::kPtsInNonDecidingGame, 27), 1);
    ASSERT_EQ(writer.SetBoolRule(CPlixRules::kShowSets, 0), 1);
    const char* rally[] = {CPlixRules::kStartInRallyModeGame1, CPlixRules::kStartInRallyModeGame2,
                           CPlixRules::kStartInRallyModeGame3, CPlixRules::kStartInRallyModeGame4,
                           CPlixRules::kStartInRallyModeGame5};
    // game % 2 gives 1, 0, 1, 0, 1, so a key saved or read under another game's name would show up
    // as a mismatch.
    for (int game = 1; game <= 5; ++game) ASSERT_EQ(writer.SetBoolRule(rally[game - 1], game % 2), 1);

    std::ifstream in(CKorvexRules::GetRulesFilePath("Test"));
    std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Pins the exact key text in the file, "PtsInNonDecingGame", and checks that the other
    // spelling is absent.
    EXPECT_NE(file.find("PtsInNonDecingGame"), std::string::npos);
    EXPECT_EQ(file.find("PtsInNonDecidingGame"), std::string::npos);

    CPlixRules rules = Load("Test");
    EXPECT_EQ(rules.GetNumberOfPeriodsRule(), 3);
    EXPECT_EQ(rules.GetPtsInDecidingGameRule(), 17);
    EXPECT_EQ(rules.GetPtsInNonDecidingGameRule(), 27);
    EXPECT_EQ(rules.GetShowSetsRule(), 0);
    EXPECT_EQ(rules.GetStartInRallyModeGame1Rule(), 1);
    EXPECT_EQ(rules.GetStartInRallyModeGame2Rule(), 0);
    EXPECT_EQ(rules.GetStartInRallyModeGame3Rule(), 1);
    EXPECT_EQ(rules.GetStartInRallyModeGame4Rule(), 0);
    EXPECT_EQ(rules.GetStartInRallyModeGame5Rule(), 1);
    for (int game = 1; game <= 5; ++game) EXPECT_EQ(rules.GetStartInRallyMode(game), game % 2) << game;
}

TEST_F(PlixRulesTest, KeysAreRegisteredInTheirOrder) {
    // Pins both the order of the keys and their exact spelling.
    EXPECT_EQ(CPlixRules::GetRuleKeys(),
              (std::vector<std::string>{"NumberOfPeriods", "StartInRallyModeGame1", "StartInRallyModeGame2",
                                        "StartInRallyModeGame3", "StartInRallyModeGame4", "StartInRallyModeGame5",
                                        "PtsInDecidingGame", "PtsInNonDecingGame", "ShowSets"}));
}

TEST_F(PlixRulesTest, GamesOutsideOneToFiveAreNotReadFromTheFile) {
    // Only games 1 to 5 have keys. Lines for games 6, 0 and -1 are ignored, so those games read as
    // 0.
    WriteRules("Test",
               "[Rules]\nStartInRallyModeGame1=TRUE\nStartInRallyModeGame6=TRUE\nStartInRallyModeGame0=TRUE\n"
               "StartInRallyModeGame-1=TRUE\n");
    CPlixRules rules = Load("Test");
    EXPECT_EQ(rules.GetStartInRallyMode(1), 1);
    EXPECT_EQ(rules.GetStartInRallyMode(6), 0);
    EXPECT_EQ(rules.GetStartInRallyMode(0), 0);
    EXPECT_EQ(rules.GetStartInRallyMode(-1), 0);
}

TEST_F(PlixRulesTest, RallyModeFollowsTheGamesOfTheMatch) {
    WriteRules("Test",
               "[Rules]\nNumberOfPeriods=3\nStartInRallyModeGame1=TRUE\nStartInRallyModeGame3=TRUE\n"
               "StartInRallyModeGame4=TRUE\nStartInRallyModeGame5=TRUE\n");
    struct {
        int game, expected;
    } cases[] = {{1, 1}, {2, 0}, {3, 1}, {4, 0}, {5, 0}, {6, 0}, {0, 1}, {-7, 1}};
    for (const auto& c : cases) EXPECT_EQ(GPlixRulesClient::IsRallyModeGame(c.game), c.expected) << c.game;
    EXPECT_EQ(GPlixRulesClient::GetRallyModeCache(), (std::vector<int>{1, 0, 1}));
}

TEST_F(PlixRulesTest, TheCacheHoldsAtMostTheFiveGamesWithKeys) {
    // A huge period count still leaves the cache at five entries. Any game past 5 answers 0.
    WriteRules("Test", "[Rules]\nNumberOfPeriods=2000000000\nStartInRallyModeGame5=TRUE\n");
    EXPECT_EQ(GPlixRulesClient::IsRallyModeGame(5), 1);
    EXPECT_EQ(GPlixRulesClient::IsRallyModeGame(6), 0);
    EXPECT_EQ(GPlixRulesClient::IsRallyModeGame(2000000000), 0);
    EXPECT_EQ(GPlixRulesClient::GetRallyModeCache(), (std::vector<int>{0, 0, 0, 0, 1}));
}

TEST_F(PlixRulesTest, AnotherMatchRebuildsTheCacheAndAnotherSeasonReloadsTheRules) {
    unsigned long second = AddMatch();
    EXPECT_EQ(GPlixRulesClient::IsRallyModeGame(1), 0);

    // A change while the same match stays open is not noticed by the cache.
    ASSERT_EQ(GPlixRulesClient::GetRules().SetBoolRule(CPlixRules::kStartInRallyModeGame1, 1), 1);
    // The rules change is written, but the cache built for this match still answers 0. It is only
    // rebuilt when another match is opened.
    EXPECT_EQ(GPlixRulesClient::IsRallyModeGame(1), 0);
    ASSERT_EQ(GKorvexActiveCompClient::OpenComp(second), 1);
    EXPECT_EQ(GPlixRulesClient::IsRallyModeGame(1), 1);

    // Another season with its own file: the shared rules are reloaded too.
    WriteRules("Other", "[Rules]\nNumberOfPeriods=3\nPtsInDecidingGame=11\n");
    // The match is closed before a second season is made. Opening that season's match then reloads
    // the shared rules from its own file: deciding game to 11, a three-game cache, and no rally
    // mode in game 1.
    GKorvexActiveCompClient::CloseComp();
    SSampleSeason other = CreateSampleSeason("Other");
    ASSERT_EQ(GKorvexActiveCompClient::OpenComp(other.compId), 1);
    EXPECT_EQ(GPlixRulesClient::GetRules().GetPtsInDecidingGameRule(), 11);
    EXPECT_EQ(GPlixRulesClient::IsRallyModeGame(1), 0);
    EXPECT_EQ(GPlixRulesClient::GetRallyModeCache().size(), 3u);
}

TEST_F(PlixRulesTest, WithoutAnOpenMatchTheOpenSeasonsRulesAnswer) {
    WriteRules("Test", "[Rules]\nStartInRallyModeGame2=TRUE\n");
    // With no match open, the answer comes from the open season's rules, and the file written
    // after SetUp is what is read.
    GKorvexActiveCompClient::CloseComp();
    EXPECT_EQ(GPlixRulesClient::IsRallyModeGame(2), 1);
    EXPECT_EQ(GPlixRulesClient::IsRallyModeGame(1), 0);
}

TEST_F(PlixRulesTest, WebCastOptionsGoToTheClientWhenThereIsOne) {
    CPlixRules rules;
    CKorvexRules& base = rules;
    // Called through the CKorvexRules base reference. With no webcast client it returns 0.
    EXPECT_EQ(base.SetWebCastOptions(), 0);
    CRecordingWebCast webCast;
    {
        // Within the scope the recording client receives the options. They are still there to
        // check after the scope ends.
        CWebCastScope scope(webCast);
        EXPECT_EQ(base.SetWebCastOptions(), 1);
    }
    ASSERT_EQ(webCast.options.size(), 1u);
    EXPECT_EQ(webCast.options[0].first, "xmlversion");
    EXPECT_EQ(webCast.options[0].second, "1");
}

// The sample season is set up with the rules college matches are played
// under; a season that has its own rules file keeps it.
TEST_F(PlixRulesTest, TheSampleSeasonGetsCollegeRulesUnlessItHasItsOwn) {
    // With no file of its own, the season gets college rules: 5 games, 25 points in non-deciding
    // games, 15 in the deciding game, and rally mode in every game.
    ASSERT_EQ(SetCollegeRules("Test"), 1);
    CPlixRules college = Load("Test");
    EXPECT_EQ(college.GetNumberOfPeriodsRule(), 5);
    EXPECT_EQ(college.GetPtsInNonDecidingGameRule(), 25);
    EXPECT_EQ(college.GetPtsInDecidingGameRule(), 15);
    for (int game = 1; game <= 5; ++game) EXPECT_EQ(college.GetStartInRallyMode(game), 1) << game;

    WriteRules("Other", "[Rules]\nNumberOfPeriods=3\nPtsInDecidingGame=11\n");
    // The call still returns 1 when a file exists, but it leaves that file as it was: 3 games, 11
    // points in the deciding game, no rally mode.
    ASSERT_EQ(SetCollegeRules("Other"), 1);
    CPlixRules own = Load("Other");
    EXPECT_EQ(own.GetNumberOfPeriodsRule(), 3);
    EXPECT_EQ(own.GetPtsInDecidingGameRule(), 11);
    EXPECT_EQ(own.GetStartInRallyMode(1), 0);
}
