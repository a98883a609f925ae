/*
 * Google Test cases for CKorvexRules and GKorvexRulesClient, which read and write a season's
 * "Rules.ini" under a temporary data root set by the fixture. They cover defaults when the file is
 * missing and how values are parsed. They also cover setters that keep the file's other content,
 * all-or-nothing multi-rule writes, and failures that change neither the file nor memory. A named
 * pipe in place of the file is run in a child process so a blocking read cannot stall the suite.
 * The shared file cache is checked by counting disk reads across several rules objects and edits.
 */
#include "Korvex/core/settings/KorvexRules.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/KorvexIniFile.h"
#include "Platform/TempFolder.h"
#include "Platform/testkit/ChildProcess.h"
#include "Platform/testkit/FileText.h"

namespace fs = std::filesystem;

namespace {

// Each test gets a fresh temporary folder as the data root, so season paths and rules files never
// touch real data.
class KorvexRulesTest : public ::testing::Test {
protected:
    void SetUp() override { GKorvexNameGenerator::SetDataRoot(dir.Path().string()); }
    void TearDown() override {
        // Resets the static data root and open season so one test's state cannot leak into the
        // next.
        GKorvexNameGenerator::SetDataRoot("");
        GKorvexRulesClient::SetOpenSeason("");
    }
    // Writes a season's "Rules.ini" by hand and gives its path.
    std::string WriteRules(const std::string& season, const std::string& text) {
        // The season folder must exist first because the ofstream below does not create folders.
        fs::create_directories(GKorvexNameGenerator::GetSeasonPath(season));
        std::string path = CKorvexRules::GetRulesFilePath(season);
        std::ofstream(path, std::ios::trunc) << text;
        return path;
    }
    // Returns the file's exact bytes, so the tests can check layout, comments and order, not just
    // values.
    static std::string ReadAll(const std::string& path) {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    TempFolder dir;
};

}  // namespace

TEST_F(KorvexRulesTest, DefaultsWithoutAFile) {
    fs::create_directories(GKorvexNameGenerator::GetSeasonPath("2024"));
    CKorvexRules rules;
    EXPECT_EQ(rules.IsInitialized(), 0);
    // Getters give the caller's default even before any load.
    EXPECT_EQ(rules.GetIntRule("NumberOfPeriods", 5), 5);  // before any load too

    // A season folder without a rules file still loads successfully, with every rule at its
    // default.
    EXPECT_EQ(rules.LoadRules("2024"), 1);
    EXPECT_EQ(rules.IsInitialized(), 1);
    EXPECT_EQ(rules.GetIntRule("NumberOfPeriods", 5), 5);
    EXPECT_EQ(rules.GetIntRule("PtsInDecidingGame", 15), 15);
    EXPECT_EQ(rules.GetBoolRule("ShowSets", 1), 1);
    EXPECT_EQ(rules.GetBoolRule("StartInRallyModeGame1", 0), 0);
    EXPECT_FALSE(fs::exists(CKorvexRules::GetRulesFilePath("2024")));  // reading made no file
}

TEST_F(KorvexRulesTest, ReadsBooleansAndNumbersWithDefaultsForTheRest) {
    WriteRules("S",
               "[Rules]\n"
               "B1=TRUE\nB2=false\nB3=1\nB4=0\nB5= True \nB6=2\nB7=maybe\nB8=\n"
               "N1=3\nN2= 21 \nN3=abc\nN4=12abc\n"
               "[Other]\nN5=9\n");
    CKorvexRules rules;
    ASSERT_EQ(rules.LoadRules("S"), 1);
    struct {
        const char* key;
        int expected;  // with default 7
    } bools[] = {{"B1", 1}, {"b2", 0}, {"B3", 1}, {"B4", 0}, {"B5", 1}, {"B6", 1}, {"B7", 7}, {"B8", 7}, {"Bx", 7}};
    for (const auto& b : bools) EXPECT_EQ(rules.GetBoolRule(b.key, 7), b.expected) << b.key;
    struct {
        const char* key;
        int expected;  // with default 5
    } ints[] = {{"N1", 3}, {"n2", 21}, {"N3", 5}, {"N4", 5}, {"N5", 5}, {"B1", 5}};
    for (const auto& n : ints) EXPECT_EQ(rules.GetIntRule(n.key, 5), n.expected) << n.key;
}

TEST_F(KorvexRulesTest, SettersWriteTheFileAndKeepTheRest) {
    std::string path = WriteRules("S", "; season rules\n[Rules]\nPtsInNonDecingGame=25\n[Notes]\nText=keep me\n");
    CKorvexRules rules;
    ASSERT_EQ(rules.LoadRulesCollection(path, 0), 1);
    ASSERT_EQ(rules.SetIntRule("NumberOfPeriods", 3), 1) << rules.GetLastError();
    ASSERT_EQ(rules.SetBoolRule("ShowSets", 0), 1);
    ASSERT_EQ(rules.SetBoolRule("StartInRallyModeGame3", 1), 1);
    EXPECT_EQ(rules.GetIntRule("NumberOfPeriods", 5), 3);  // the object sees its own writes

    CKorvexRules back;
    ASSERT_EQ(back.LoadRules("S"), 1);
    EXPECT_EQ(back.GetIntRule("NumberOfPeriods", 5), 3);
    EXPECT_EQ(back.GetBoolRule("ShowSets", 1), 0);
    EXPECT_EQ(back.GetBoolRule("StartInRallyModeGame3", 0), 1);
    EXPECT_EQ(back.GetIntRule("PtsInNonDecingGame", 30), 25);
    // New keys are added at the end of [Rules] before [Notes], the leading comment and other
    // sections stay, and booleans are written as TRUE/FALSE.
    EXPECT_EQ(ReadAll(path),
              "; season rules\n[Rules]\nPtsInNonDecingGame=25\nNumberOfPeriods=3\nShowSets=FALSE\n"
              "StartInRallyModeGame3=TRUE\n[Notes]\nText=keep me\n");
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // After a write the rules file is readable and writable by its owner only.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(KorvexRulesTest, SetterWritesANewFileForASeasonWithout) {
    fs::create_directories(GKorvexNameGenerator::GetSeasonPath("New"));
    CKorvexRules rules;
    ASSERT_EQ(rules.LoadRules("New"), 1);
    ASSERT_EQ(rules.SetIntRule("PtsInDecidingGame", 21), 1);
    // A season without a file gets a new one holding just the [Rules] section and the set key.
    EXPECT_EQ(ReadAll(CKorvexRules::GetRulesFilePath("New")), "[Rules]\nPtsInDecidingGame=21\n");
}

TEST_F(KorvexRulesTest, FailuresLeaveFileAndMemoryAsTheyWere) {
    CKorvexRules none;
    // A season name containing a slash is refused, and the object then keeps defaults and refuses
    // setters.
    EXPECT_EQ(none.LoadRules("bad/name"), 0);
    EXPECT_EQ(none.IsInitialized(), 0);
    EXPECT_EQ(none.GetBoolRule("ShowSets", 1), 1);
    EXPECT_EQ(none.SetIntRule("NumberOfPeriods", 3), 0);

    std::string path = WriteRules("S", "[Rules]\nNumberOfPeriods=5\n");
    CKorvexRules rules;
    ASSERT_EQ(rules.LoadRules("S"), 1);
    ::chmod(path.c_str(), 0444);
    EXPECT_EQ(rules.SetIntRule("NumberOfPeriods", 3), 0);
    // With the file made read-only, the error text says so, and both the in-memory value and the
    // file keep 5.
    EXPECT_NE(rules.GetLastError().find("read-only"), std::string::npos) << rules.GetLastError();
    EXPECT_EQ(rules.GetIntRule("NumberOfPeriods", 0), 5);
    EXPECT_EQ(ReadAll(path), "[Rules]\nNumberOfPeriods=5\n");
}

TEST_F(KorvexRulesTest, SeveralRulesLandInOneWriteOrNotAtAll) {
    std::string path = WriteRules("S", "; kept\n[Rules]\nNumberOfPeriods=5\nShowSets=TRUE\n");
    CKorvexRules rules;
    ASSERT_EQ(rules.LoadRules("S"), 1);
    // IntRuleText and BoolRuleText give the stored text a setter would write, so several rules can
    // go in one SetRules call.
    ASSERT_EQ(rules.SetRules({{"NumberOfPeriods", CKorvexRules::IntRuleText(3)},
                              {"ShowSets", CKorvexRules::BoolRuleText(0)},
                              {"PtsInDecidingGame", CKorvexRules::IntRuleText(21)}}),
              1);
    // Existing keys are replaced where they stand and new ones are added after them.
    EXPECT_EQ(ReadAll(path), "; kept\n[Rules]\nNumberOfPeriods=3\nShowSets=FALSE\nPtsInDecidingGame=21\n");
    EXPECT_EQ(rules.GetBoolRule("ShowSets", 1), 0);

    // A rule the file cannot hold stops the whole write, the others with it.
    EXPECT_EQ(rules.SetRules({{"NumberOfPeriods", "5"}, {"Bad=Key", "1"}}), 0);
    EXPECT_NE(rules.GetLastError().find("Bad=Key"), std::string::npos) << rules.GetLastError();
    // The failed batch also leaves memory unchanged, not just the file.
    EXPECT_EQ(rules.GetIntRule("NumberOfPeriods", 0), 3);
    EXPECT_EQ(ReadAll(path), "; kept\n[Rules]\nNumberOfPeriods=3\nShowSets=FALSE\nPtsInDecidingGame=21\n");
}

// A named pipe where "Rules.ini" should be: loading refuses it at once (the
// rules read as their defaults), a setter does not replace it.
TEST_F(KorvexRulesTest, APipeInPlaceOfTheRulesFileIsRefusedAtOnce) {
    fs::create_directories(GKorvexNameGenerator::GetSeasonPath("S"));
    const std::string path = CKorvexRules::GetRulesFilePath("S");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    // Runs in a child process with a time limit, so an open that blocks on the pipe ends as a
    // timeout instead of hanging the test run.
    SChildEnd end = RunInChild(
        [] {
            CKorvexRules rules;
            GKorvexRulesClient::SetOpenSeason("S");
            bool ok = rules.LoadRules("S") == 0 && !rules.GetLastError().empty() &&
                      rules.GetIntRule("NumberOfPeriods", 5) == 5 && rules.SetIntRule("NumberOfPeriods", 3) == 0 &&
                      GKorvexRulesClient::GetRules().GetBoolRule("ShowSets", 1) == 1;
            return ok ? 0 : 1;
        },
        5000);
    EXPECT_FALSE(end.timedOut) << "loading the rules hangs on a pipe";
    EXPECT_TRUE(end.exited && end.code == 0);
    // The failed setter left the pipe in place instead of replacing it with a file.
    EXPECT_TRUE(fs::is_fifo(path));
}

TEST_F(KorvexRulesTest, TakesTheWindowsFormOfThePath) {
    WriteRules("S", "[Rules]\nNumberOfPeriods=3\n");
    CKorvexRules rules;
    // A backslash before the file name is accepted as a path separator.
    ASSERT_EQ(rules.LoadRulesCollection(GKorvexNameGenerator::GetSeasonPath("S") + "\\Rules.ini", 0), 1);
    EXPECT_EQ(rules.GetIntRule("NumberOfPeriods", 5), 3);
    // An empty season folder in front of it is no file at all.
    EXPECT_EQ(rules.LoadRulesCollection(GKorvexNameGenerator::GetSeasonPath("") + "\\Rules.ini", 0), 0);
    // After the failed load the rules show defaults, not the 3 loaded just before.
    EXPECT_EQ(rules.GetIntRule("NumberOfPeriods", 5), 5);
}

TEST_F(KorvexRulesTest, CacheSkipsUnchangedFilesAndSeesChangedOnes) {
    std::string path = WriteRules("S", "[Rules]\nNumberOfPeriods=3\n");
    ASSERT_TRUE(BackdateFile(path));
    CKorvexRules a, b;
    ASSERT_EQ(a.LoadRules("S"), 1);
    // Snapshot of the disk-read counter: loading the same unchanged file again, even from another
    // object, must not raise it.
    unsigned long reads = CKorvexIniFile::GetDiskReadCount();
    for (int i = 0; i < 5; ++i) ASSERT_EQ(b.LoadRules("S"), 1);
    EXPECT_EQ(CKorvexIniFile::GetDiskReadCount(), reads);
    EXPECT_EQ(b.GetIntRule("NumberOfPeriods", 5), 3);

    // Edited in place by something else.
    std::ofstream(path, std::ios::trunc) << "[Rules]\nNumberOfPeriods=5\nShowSets=FALSE\n";
    // Reloading notices the file was rewritten and picks up both values.
    ASSERT_EQ(b.LoadRules("S"), 1);
    EXPECT_EQ(b.GetIntRule("NumberOfPeriods", 0), 5);
    EXPECT_EQ(b.GetBoolRule("ShowSets", 1), 0);

    // Written by another rules object: a holder that loaded the file keeps
    // the rules it read (shared with every holder of that file) until it
    // loads them again.
    CKorvexRules c;
    ASSERT_EQ(c.LoadRules("S"), 1);
    ASSERT_EQ(a.SetIntRule("NumberOfPeriods", 3), 1);
    EXPECT_EQ(c.GetIntRule("NumberOfPeriods", 0), 5);
    EXPECT_EQ(b.GetIntRule("NumberOfPeriods", 0), 5);
    ASSERT_EQ(b.LoadRules("S"), 1);
    // After reloading, b sees a's write, and ShowSets stays FALSE because the setter kept the rest
    // of the file.
    EXPECT_EQ(b.GetIntRule("NumberOfPeriods", 0), 3);
    EXPECT_EQ(b.GetBoolRule("ShowSets", 1), 0);

    // Another season's rules in between, and the unchanged file again.
    ASSERT_TRUE(BackdateFile(WriteRules("T", "[Rules]\nNumberOfPeriods=1\n")));
    ASSERT_EQ(b.LoadRules("T"), 1);
    EXPECT_EQ(b.GetIntRule("NumberOfPeriods", 0), 1);
    // T has no ShowSets, so the default 1 shows: nothing is carried over from S.
    EXPECT_EQ(b.GetBoolRule("ShowSets", 1), 1);
    ASSERT_EQ(b.LoadRules("S"), 1);
    EXPECT_EQ(b.GetIntRule("NumberOfPeriods", 0), 3);
    EXPECT_EQ(b.GetBoolRule("ShowSets", 1), 0);
    // No season name, then the same file: nothing of the failed load stays.
    EXPECT_EQ(b.LoadRules(""), 0);
    // After the failed load the caller's default 0 comes back.
    EXPECT_EQ(b.GetIntRule("NumberOfPeriods", 0), 0);
    ASSERT_EQ(b.LoadRules("S"), 1);
    EXPECT_EQ(b.GetIntRule("NumberOfPeriods", 0), 3);
}

TEST_F(KorvexRulesTest, ClientFollowsTheOpenSeason) {
    WriteRules("A", "[Rules]\nNumberOfPeriods=3\n");
    WriteRules("B", "[Rules]\nNumberOfPeriods=5\n");
    EXPECT_EQ(GKorvexRulesClient::GetRules().IsInitialized(), 0);  // no season open
    EXPECT_EQ(GKorvexRulesClient::GetRules().GetIntRule("NumberOfPeriods", 5), 5);

    GKorvexRulesClient::SetOpenSeason("A");
    EXPECT_EQ(GKorvexRulesClient::GetRules().GetIntRule("NumberOfPeriods", 0), 3);
    GKorvexRulesClient::SetOpenSeason("B");
    EXPECT_EQ(GKorvexRulesClient::GetRules().GetIntRule("NumberOfPeriods", 0), 5);
    // The client's rules point at the rules file of the season opened last.
    EXPECT_EQ(GKorvexRulesClient::GetRules().GetPath(), CKorvexRules::GetRulesFilePath("B"));
}
