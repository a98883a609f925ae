/*
 * Exercises CKvRegistry against a temporary config root that each test's fixture sets up and
 * clears, with a scripted UI service collecting the error messages the registry shows. The tests
 * cover several cases. Reads of absent or malformed values keep the caller's presets, or set
 * defined empty values for report options. Writes come back through a fresh object and create the
 * file with mode 0600. Section and key lookups ignore case, and filter and id texts read from the
 * file are checked. Failed writes reach the user, and a pipe at the settings path neither blocks
 * nor is replaced. A save killed midway leaves a whole file.
 */
#include "Korvex/core/settings/KvRegistry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/KorvexIniFile.h"
#include "Platform/TempFolder.h"
#include "Platform/UIService.h"
#include "Platform/testkit/ChildProcess.h"
#include "Platform/testkit/ScriptedUIService.h"

namespace {

// Members are built in declaration order, so the scope is built from ui after ui exists, and reg
// is built last; SetUp then points the config root at dir.
class KvRegistryTest : public ::testing::Test {
protected:
    // SetUp runs after the members are constructed, so the TempFolder already exists when it
    // becomes the root GetSettingsFilePath resolves into.
    void SetUp() override { GKorvexNameGenerator::SetConfigRoot(dir.Path().string()); }
    // Both pieces of state are static, so they are reset here rather than at the end of each test;
    // an assertion that aborts a test midway would otherwise leak them into the next test.
    void TearDown() override {
        GKorvexNameGenerator::SetConfigRoot("");
        CKvRegistry::m_bGetFromRegistry = 0;
    }
    // Writes the file directly, bypassing CKvRegistry, to stand for a hand edit or another
    // program; the temporary stream closes and flushes at the end of the statement.
    void WriteSettings(const std::string& text) { std::ofstream(CKvRegistry::GetSettingsFilePath()) << text; }

    TempFolder dir;
    CScriptedUIService ui;
    CUIServiceScope scope{ui};
    CKvRegistry reg;
};

using Getter = int (CKvRegistry::*)(int*) const;
using Setter = int (CKvRegistry::*)(int) const;
// Member-function pointers let one loop drive every getter/setter pair, with name used as the
// failure message.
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
    // With no settings file every getter reports 0 and must not touch v.
    for (const Option& o : kOptions) EXPECT_EQ((reg.*o.get)(&v), 0) << o.name;
    EXPECT_EQ(v, 7);
    int attacker = 1;
    EXPECT_EQ(reg.GetIniBool("Preferences", "Start With Attacker", &attacker, ""), 0);
    EXPECT_EQ(attacker, 1);
    // GetString and GetInt return the value itself, so a miss yields the default argument instead
    // of a status.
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
    // A missing file is normal, so nothing is reported to the user.
    EXPECT_TRUE(ui.exceptions.empty());
}

// Each option has its own key: setting one leaves the others alone.
TEST_F(KvRegistryTest, ApplicationOptionsRoundTripEachUnderItsOwnKey) {
    // All options start at 0 so the sweep below begins from a known state.
    for (const Option& o : kOptions) ASSERT_EQ((reg.*o.set)(0), 1) << o.name;
    for (const Option& on : kOptions) {
        SCOPED_TRACE(on.name);
        ASSERT_EQ((reg.*on.set)(1), 1);
        for (const Option& o : kOptions) {
            int v = -1;
            EXPECT_EQ((reg.*o.get)(&v), 1) << o.name;
            // Comparing addresses picks out the option just set; only that one reads 1, so no two
            // options share a key.
            EXPECT_EQ(v, &o == &on ? 1 : 0) << o.name;
        }
        // Restored to 0 so the next option's check sees only its own change.
        ASSERT_EQ((reg.*on.set)(0), 1);
    }
    struct stat st;
    ASSERT_EQ(::stat(CKvRegistry::GetSettingsFilePath().c_str(), &st), 0);
    // Only the permission bits are compared: the file must be readable and writable by its owner
    // alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Values written through reg are read through a second object, so they must come from the file and
// not from object state.
TEST_F(KvRegistryTest, ReportOptionsRoundTrip) {
    ASSERT_EQ(reg.PoSetSelSeason("2024 Fall", ""), 1);
    ASSERT_EQ(reg.PoSetSelComp(42, ""), 1);
    // The last id is above the range of a 32-bit signed int, so it would be damaged by any pass
    // through int.
    ASSERT_EQ(reg.PoSetSelCompIdArray({3, 17, 4000000000UL}, ""), 1);
    ASSERT_EQ(reg.PoSetPeriodSelect("PERIODNUM in (1,3)", ""), 1);
    ASSERT_EQ(reg.PoSetShowReportName(1, ""), 1);
    ASSERT_EQ(reg.PoSetCombinedFileOption(1, ""), 1);
    ASSERT_EQ(reg.PoSetCombinedPageBreakOption(0, ""), 1);
    ASSERT_EQ(reg.SetInGamePrintOutsSelections("100,103", ""), 1);
    ASSERT_EQ(reg.PoSetSelConf(7, ""), 1);
    ASSERT_EQ(reg.PoSetConfSortByTotal(1, ""), 1);
    // The second argument selects a report's own keys: "Box" stores 5 while "" keeps 42.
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
    // Leading and trailing blanks must survive the round trip.
    ASSERT_EQ(reg.SetIniString("Colors", "Home Name", "  Tigers  "), 1);
    ASSERT_EQ(reg.SetIniInt("Colors", "Home", -16777216), 1);
    // Any nonzero value is stored as true and reads back as 1.
    ASSERT_EQ(reg.SetIniBool("Colors", "Bold", 5), 1);
    ASSERT_EQ(reg.SetIniInt("Elsewhere", "N", 3, "Other.ini"), 1);

    std::string s;
    int n = 0;
    // Section and key names match in any case.
    EXPECT_EQ(reg.GetIniString("COLORS", "home name", s), 1);
    EXPECT_EQ(s, "  Tigers  ");
    EXPECT_EQ(reg.GetIniInt("colors", "HOME", &n), 1);
    EXPECT_EQ(n, -16777216);
    EXPECT_EQ(reg.GetIniBool("Colors", "Bold", &n), 1);
    EXPECT_EQ(n, 1);
    // A bare file name resolves inside the config folder, the same file as the full path, and is
    // separate from the default settings file.
    EXPECT_EQ(reg.GetInt("Elsewhere", "N", 0, "Other.ini"), 3);
    EXPECT_EQ(reg.GetInt("Elsewhere", "N", 0), 0);  // not in the default file
    EXPECT_EQ(reg.GetInt("Elsewhere", "N", 0, (dir.Path() / "Other.ini").string()), 3);

    // Blanks around "=" and after the value are allowed: "TRUE " reads as 1, while "junk" fails
    // and leaves the preset subs at 1.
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
    // Turns on reading from the registry; the key below is expected never to open.
    CKvRegistry::m_bGetFromRegistry = 1;
    CKvRegistry::CRegKey key(CKvRegistry::HKEY_LOCAL_MACHINE, "Preferences");
    EXPECT_EQ(key.IsOpen(), 0);
    int v = 1;
    EXPECT_EQ(reg.GetRegistryBool(key, "Start With Attacker", &v), 0);
    EXPECT_EQ(v, 1);

    // Report types are kept per id in memory; moving them to the file empties the list and reports
    // 1.
    reg.SetPoCollectionsReportTypes({"Ind Points", "Ind Kills"}, 1001);
    reg.SetPoCollectionsReportTypes({"Tm Kills"}, 1000);
    EXPECT_EQ(reg.GetPoCollectionsReportTypes().size(), 2u);
    EXPECT_EQ(reg.MovetoIniPoCollectionsReportTypes(), 1);
    EXPECT_TRUE(reg.GetPoCollectionsReportTypes().empty());
    EXPECT_EQ(reg.MigrateSettings(), 1);
    // Switched off before the writes so they go through the normal file path.
    CKvRegistry::m_bGetFromRegistry = 0;

    int zero = 0;
    ASSERT_EQ(reg.SetRegistryBool("Preferences", "Include Subs in Check for Errors", &zero), 1);
    v = 1;
    EXPECT_EQ(reg.GetIniBool("Preferences", "Include Subs in Check for Errors", &v, ""), 1);
    EXPECT_EQ(v, 0);
    // A null value pointer is refused with 0.
    EXPECT_EQ(reg.SetRegistryBool("Preferences", "X", nullptr), 0);
    EXPECT_FALSE(CKvRegistry::GetRegistryCompany().empty());
}

// Reports put the game filter and the match ids into their SQL.
TEST_F(KvRegistryTest, FilterAndIdsFromTheFileCannotCarrySql) {
    // Each value starts in an accepted form and then carries extra text.
    WriteSettings(
        "[Report Options]\n"
        "Period Filter=PERIODNUM in (1) OR 1=1 --\n"
        "Selected Matches=4, 9 ,1) OR (1=1,x,12\n");
    std::string filter = "stale";
    // A filter not wholly in the accepted form reads as failure and clears the output, so "stale"
    // must not survive.
    EXPECT_EQ(reg.PoGetPeriodSelect(filter, ""), 0);
    EXPECT_EQ(filter, "");
    std::vector<unsigned long> ids;
    // Ids are split at commas and only tokens that are plain numbers (blanks allowed) are kept:
    // "4", " 9 " and "12" pass, "1) OR (1=1" and "x" are dropped, and 1 is returned because some
    // survived.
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
    // Accepted: empty, one blank, or PERIODNUM in (numbers joined by commas), with blanks around
    // it; an empty list, a trailing comma, a semicolon, an extra parenthesis or another operator
    // is refused.
    for (const auto& f : filters) EXPECT_EQ(CKvRegistry::IsValidPeriodFilter(f.text), f.valid) << f.text;
}

// A list read again gives what the file holds now: after this program
// stores another, after another program rewrites the file (in the same tick
// of the clock, at the same size), and after the key goes.
TEST_F(KvRegistryTest, AListReadAgainFollowsTheFile) {
    std::vector<unsigned long> ids;
    ASSERT_EQ(reg.PoSetSelCompIdArray({1, 2, 3}), 1);
    EXPECT_EQ(reg.PoGetSelCompIdArray(ids), 1);
    EXPECT_EQ(ids, (std::vector<unsigned long>{1, 2, 3}));
    // A different key in the same file is empty: 0 is returned and ids is cleared.
    EXPECT_EQ(reg.PoGetSelTeamIdArray(ids), 0);  // another key of the same file
    EXPECT_TRUE(ids.empty());
    ASSERT_EQ(reg.PoSetSelCompIdArray({7, 8, 9}), 1);
    EXPECT_EQ(reg.PoGetSelCompIdArray(ids), 1);
    EXPECT_EQ(ids, (std::vector<unsigned long>{7, 8, 9}));
    // "4,5,6" has the same length as "7,8,9", so a cache keyed on file size and timestamp could
    // miss this rewrite.
    WriteSettings("[Report Options]\nSelected Matches=4,5,6\n");
    EXPECT_EQ(reg.PoGetSelCompIdArray(ids), 1);
    EXPECT_EQ(ids, (std::vector<unsigned long>{4, 5, 6}));
    EXPECT_EQ(reg.PoGetSelCompIdArray(ids), 1);
    EXPECT_EQ(ids, (std::vector<unsigned long>{4, 5, 6}));
    WriteSettings("[Report Options]\n");
    // With the key gone the read returns 0 and empties ids.
    EXPECT_EQ(reg.PoGetSelCompIdArray(ids), 0);
    EXPECT_TRUE(ids.empty());
}

TEST_F(KvRegistryTest, FailedWriteIsReportedToTheUser) {
    // A plain file where the settings folder should be makes every save fail.
    std::ofstream(dir.File("blocker")) << "a file where the settings folder should be";
    GKorvexNameGenerator::SetConfigRoot(dir.File("blocker"));
    EXPECT_EQ(reg.SetAutoStartInterface(1), 0);
    ASSERT_EQ(ui.exceptions.size(), 1u);
    // The message must name the setting in words, "Auto Start Interface".
    EXPECT_NE(ui.exceptions[0].find("Auto Start Interface"), std::string::npos) << ui.exceptions[0];

    GKorvexNameGenerator::SetConfigRoot(dir.Path().string());
    // A value containing a line break is refused and reported as well, making two messages in all.
    EXPECT_EQ(reg.SetIniString("Preferences", "Bad", "line\nbreak"), 0);
    EXPECT_EQ(ui.exceptions.size(), 2u);
}

// What a hand-edited or damaged file holds reads as the documented default
// (or, for report options, the defined empty value), never as a number made
// up from text.
TEST_F(KvRegistryTest, MalformedValuesReadAsDefaults) {
    WriteSettings(
        "[Options]\nAuto Start Interface=maybe\nShow Both Teams=\n"
        "[Preferences]\nStart With Attacker=yes\nInclude Subs in Check for Errors=2x\n"
        "[Numbers]\nText=abc\nLead=12abc\nHuge=99999999999\nBlank=  \nFine= -4 \n"
        "[Report Options]\nSelected Match=-3\nSelected Conference=7x\nSort By Totals=18446744073709551616\n");
    int v = 5;
    // "maybe" and an empty value are both malformed, so both reads fail and v stays 5.
    EXPECT_EQ(reg.GetAutoStartInterface(&v), 0);
    EXPECT_EQ(reg.GetShowBothTeams(&v), 0);
    EXPECT_EQ(v, 5);
    int attacker = 1, subs = 0;
    EXPECT_EQ(reg.GetIniBool("Preferences", "Start With Attacker", &attacker, ""), 0);
    EXPECT_EQ(reg.GetIniBool("Preferences", "Include Subs in Check for Errors", &subs, ""), 0);
    EXPECT_EQ(attacker, 1);
    EXPECT_EQ(subs, 0);

    const struct {
        const char* key;
        int expected;  // with default 33
    } numbers[] = {{"Text", 33}, {"Lead", 33}, {"Huge", 33}, {"Blank", 33}, {"Fine", -4}};
    for (const auto& n : numbers) {
        EXPECT_EQ(reg.GetInt("Numbers", n.key, 33), n.expected) << n.key;
        int out = 33;
        // GetIniInt returns 1 only when the text parsed, and otherwise leaves out at its preset
        // 33.
        EXPECT_EQ(reg.GetIniInt("Numbers", n.key, &out), n.expected == 33 ? 0 : 1) << n.key;
        EXPECT_EQ(out, n.expected) << n.key;
    }

    unsigned long id = 99;
    // "-3" is negative for an unsigned id, "7x" has trailing text, and the sort value is one past
    // the largest 64-bit unsigned; each returns 0 and sets 0.
    EXPECT_EQ(reg.PoGetSelComp(&id, ""), 0);
    EXPECT_EQ(id, 0u);
    id = 99;
    EXPECT_EQ(reg.PoGetSelConf(&id, ""), 0);
    EXPECT_EQ(id, 0u);
    id = 99;
    EXPECT_EQ(reg.PoGetConfSortByTotal(&id, ""), 0);
    EXPECT_EQ(id, 0u);
}

// A named pipe where "Settings.ini" should be: reading gives the defaults at
// once, a write is refused and said so, and the pipe stays.
TEST_F(KvRegistryTest, APipeInPlaceOfTheSettingsFileIsNeitherReadNorReplaced) {
    const std::string path = CKvRegistry::GetSettingsFilePath();
    // Opening a pipe for reading waits for a writer, so a reader that opens it blindly would hang.
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    // The checks run in a child with a 5000 ms limit, so a hang shows as timedOut instead of
    // stalling the test run; the child exits 0 only if every check holds.
    SChildEnd end = RunInChild(
        [&] {
            int attacker = 1;
            bool ok = reg.GetIniBool("Preferences", "Start With Attacker", &attacker, "") == 0 && attacker == 1 &&
                      reg.GetInt("Options", "Anything", 4) == 4 && reg.SetAutoStartInterface(1) == 0 &&
                      ui.exceptions.size() == 1;
            return ok ? 0 : 1;
        },
        5000);
    EXPECT_FALSE(end.timedOut) << "reading the settings hangs on a pipe";
    EXPECT_TRUE(end.exited && end.code == 0);
    // The refused write must not have replaced the pipe with a regular file.
    EXPECT_TRUE(std::filesystem::is_fifo(path));
}

// A program killed while it saves its settings, at any moment: the file is
// then the one before that save or the one after it, whole, and no other
// setting is lost. Saves run in memory so that a kill lands inside a save
// often; the page cache is what a killed process leaves either way.
TEST_F(KvRegistryTest, ASaveKilledAtAnyMomentLeavesAWholeFile) {
    TempFolder memory(TempFolder::MemoryBase());
    GKorvexNameGenerator::SetConfigRoot(memory.Path().string());
    const std::string path = CKvRegistry::GetSettingsFilePath();
    // Forty other keys, each of which must survive every kill unchanged.
    const int kKept = 40;
    for (int k = 0; k < kKept; ++k) ASSERT_EQ(reg.SetIniInt("Kept", "Key " + std::to_string(k), k), 1);

    // Version n of a large value that shows whether it is whole.
    auto payload = [](long n) {
        std::string s = "v" + std::to_string(n) + ":";
        // 256 KiB of one letter chosen by n, framed by the version at both ends; n = 1 gives
        // "v1:", 262144 'b's and ":end1", so a torn write cannot match.
        s.append(256 * 1024, static_cast<char>('a' + n % 26));
        return s + ":end" + std::to_string(n);
    };
    // The version the file holds; 0 before the first, -1 when it is not whole.
    auto versionOnDisk = [&]() -> long {
        CKorvexIniFile ini(path);
        if (!ini.Load()) return -1;
        for (int k = 0; k < kKept; ++k)
            if (ini.GetInt("Kept", "Key " + std::to_string(k), -1) != k) return -1;
        std::string v = ini.GetString("Kill", "Payload", "");
        if (v.empty()) return 0;
        // atol starts after the 'v' and stops at the ':' following the number.
        long n = std::atol(v.c_str() + 1);
        // The version counts only if the whole value equals payload(n); a partial or mixed value
        // gives -1.
        return n > 0 && v == payload(n) ? n : -1;
    };

    // A fresh seed each run varies the kill timing, and the trace puts it in any failure message.
    const unsigned seed = std::random_device()();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delayUs(500, 6000);
    long last = 0;
    for (int round = 0; round < 60; ++round) {
        // Round r starts at r * 1000000 + 1, so every version a later round writes is larger than
        // any earlier one, which is what ASSERT_GE below relies on.
        const long first = 1 + round * 1000000L;
        pid_t child = StartChild([&] {
            // The loop never ends on its own; only the kill stops it.
            for (long n = first;; ++n) reg.SetIniString("Kill", "Payload", payload(n));
            return 0;
        });
        // A random delay of 500 to 6000 microseconds moves where in a save the kill lands.
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        ::kill(child, SIGKILL);
        SChildEnd end = WaitForChild(child, 5000);
        // The child must have died from the signal, not exited or failed in some other way.
        ASSERT_EQ(end.signal, SIGKILL);
        long now = versionOnDisk();
        ASSERT_GE(now, last) << "round " << round << ": the file is not whole after the kill";
        last = now;
    }
    // The next save clears away what the killed saves left behind.
    ASSERT_EQ(reg.SetIniInt("Kept", "After", 1), 1);
    for (const auto& e : std::filesystem::directory_iterator(memory.Path())) {
        std::string name = e.path().filename();
        // Only the settings file and its lock file may remain.
        EXPECT_TRUE(name == "Settings.ini" || name == ".Settings.ini.lock") << name;
    }
    EXPECT_TRUE(ui.exceptions.empty());
}
