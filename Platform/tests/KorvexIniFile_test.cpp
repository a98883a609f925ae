#include "Platform/KorvexIniFile.h"

#include <gtest/gtest.h>

#include <linux/magic.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <thread>

#include <algorithm>
#include <chrono>
#include <climits>
#include <csignal>
#include <filesystem>

#include "Platform/TempFolder.h"
#include "Platform/testkit/ChildProcess.h"
#include "Platform/testkit/FileText.h"

namespace {

unsigned FileMode(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

const char kProfile[] =
    "; written by hand\r\n"
    "[Preferences]\r\n"
    "  Start With Attacker  =   1  \r\n"
    "Padded = \"  two blanks  \"\r\n"
    "Single='x'\r\n"
    "Empty=\r\n"
    "Text=abc\r\n"
    "Lead=12abc\r\n"
    "Neg=-7\r\n"
    "Dup=first\r\n"
    "Dup=second\r\n"
    "[Other]\r\n"
    "Text=other section\r\n";

struct ProfileCase {
    const char* section;
    const char* key;
    const char* text;  // GetString with default "dflt"
    int number;        // GetInt with default 99
};

}  // namespace

TEST(KorvexIniFile, ReadsWithProfileSemantics) {
    TempFolder dir;
    WriteFileText(dir.File("p.ini"), kProfile);
    CKorvexIniFile ini(dir.File("p.ini"));
    ASSERT_EQ(ini.Load(), 1);

    const ProfileCase cases[] = {
        {"preferences", "START WITH ATTACKER", "1", 1},  // names without case, value trimmed
        {"Preferences", "Padded", "  two blanks  ", 0},  // quotes keep the blanks
        {"Preferences", "Single", "x", 0},
        {"Preferences", "Empty", "", 99},  // an empty value is no number
        {"Preferences", "Text", "abc", 0},
        {"Preferences", "Lead", "12abc", 12},
        {"Preferences", "Neg", "-7", -7},
        {"Preferences", "Dup", "first", 0},
        {"Other", "text", "other section", 0},
        {"Preferences", "Missing", "dflt", 99},
        {"Missing", "Text", "dflt", 99},
    };
    for (const ProfileCase& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_EQ(ini.GetString(c.section, c.key, "dflt"), c.text);
        EXPECT_EQ(ini.GetInt(c.section, c.key, 99), c.number);
    }
    EXPECT_EQ(ini.GetKeyNames("PREFERENCES").size(), 8u);
    // The whole section at once gives what the single reads give.
    const auto values = ini.GetSectionValues("preferences");
    ASSERT_EQ(values.size(), 8u);
    for (const auto& [key, value] : values) EXPECT_EQ(ini.GetString("Preferences", key, "?"), value) << key;
    EXPECT_EQ(values.front(), (std::pair<std::string, std::string>{"Start With Attacker", "1"}));
    EXPECT_TRUE(ini.GetSectionValues("Missing").empty());
    EXPECT_EQ(ini.GetSectionNames(), (std::vector<std::string>{"Preferences", "Other"}));
}

TEST(KorvexIniFile, MissingFileReadsAsEmpty) {
    TempFolder dir;
    CKorvexIniFile ini(dir.File("none.ini"));
    EXPECT_EQ(ini.Load(), 1);
    EXPECT_FALSE(ini.GetStamp().exists);
    EXPECT_EQ(ini.GetString("A", "B", "dflt"), "dflt");
    EXPECT_EQ(CKorvexIniFile::ReadInt(dir.File("none/deeper.ini"), "A", "B", 5), 5);
}

TEST(KorvexIniFile, EveryValueSurvivesARoundTrip) {
    TempFolder dir;
    const std::vector<std::string> values = {
        "",         "plain",           "  leading and trailing  ", "\"quoted\"", "'single'",
        "a=b=c",    "; not a comment", "[not a section]",          "\"",         "Zürich – ü",
        "tab\there"};
    {
        CKorvexIniFile ini(dir.File("rt.ini"));
        for (size_t i = 0; i < values.size(); ++i) ASSERT_EQ(ini.SetString("S", "K" + std::to_string(i), values[i]), 1);
        ASSERT_EQ(ini.SetInt("Numbers", "Min", INT_MIN), 1);
        ASSERT_EQ(ini.SetInt("Numbers", "Max", INT_MAX), 1);
        ASSERT_EQ(ini.Save(), 1) << ini.GetLastError();
    }
    CKorvexIniFile back(dir.File("rt.ini"));
    ASSERT_EQ(back.Load(), 1);
    for (size_t i = 0; i < values.size(); ++i) EXPECT_EQ(back.GetString("s", "k" + std::to_string(i), "?"), values[i]);
    EXPECT_EQ(back.GetInt("Numbers", "Min", 0), INT_MIN);
    EXPECT_EQ(back.GetInt("Numbers", "Max", 0), INT_MAX);
}

TEST(KorvexIniFile, RefusesWhatWouldBreakTheFileApart) {
    CKorvexIniFile ini;
    EXPECT_EQ(ini.SetString("S", "K", "one\n[Injected]\nKey=1"), 0);
    EXPECT_EQ(ini.SetString("S", "K=1", "v"), 0);
    EXPECT_EQ(ini.SetString("S", "[K", "v"), 0);
    EXPECT_EQ(ini.SetString("S", ";K", "v"), 0);
    EXPECT_EQ(ini.SetString("S]x", "K", "v"), 0);
    EXPECT_EQ(ini.SetString("", "K", "v"), 0);
    EXPECT_EQ(ini.SetString("S", "", "v"), 0);
    EXPECT_TRUE(ini.GetSectionNames().empty());
    EXPECT_FALSE(ini.GetLastError().empty());
}

TEST(KorvexIniFile, RewriteKeepsOtherSectionsAndComments) {
    TempFolder dir;
    const std::string path = dir.File("keep.ini");
    WriteFileText(path,
                  "; top comment\n"
                  "[General]\n"
                  "Name=Old\n"
                  "Unknown Key = kept as written \n"
                  "\n"
                  "; about the next section\n"
                  "[Colors]\n"
                  "Home=255\n");
    CKorvexIniFile ini(path);
    ASSERT_EQ(ini.Load(), 1);
    ASSERT_EQ(ini.SetString("general", "NAME", "New"), 1);  // keeps the file's spelling
    ASSERT_EQ(ini.SetString("General", "Added", "1"), 1);
    ASSERT_EQ(ini.SetInt("Fresh", "Count", 3), 1);
    ASSERT_EQ(ini.Save(), 1) << ini.GetLastError();
    EXPECT_EQ(ReadFileText(path),
              "; top comment\n"
              "[General]\n"
              "Name=New\n"
              "Unknown Key = kept as written \n"
              "Added=1\n"
              "\n"
              "; about the next section\n"
              "[Colors]\n"
              "Home=255\n"
              "\n"
              "[Fresh]\n"
              "Count=3\n");

    ASSERT_EQ(ini.DeleteKey("GENERAL", "added"), 1);
    ASSERT_EQ(ini.DeleteSection("fresh"), 1);
    ASSERT_EQ(ini.Save(), 1);
    EXPECT_EQ(ReadFileText(path).find("Added"), std::string::npos);
    EXPECT_EQ(ReadFileText(path).find("[Fresh]"), std::string::npos);
    EXPECT_NE(ReadFileText(path).find("[Colors]"), std::string::npos);
}

// Sections are found through an index: every change that moves lines must
// leave each name pointing at its own header, the first of duplicates.
TEST(KorvexIniFile, LookupsFollowEveryChangeToTheLines) {
    TempFolder dir;
    const std::string path = dir.File("dup.ini");
    WriteFileText(path,
                  "[A]\nX=a1\n"
                  "[B]\nX=b\n"
                  "[a]\nX=a2\nY=only in the second\n"
                  "[C]\nX=c\n");
    CKorvexIniFile ini(path);
    ASSERT_EQ(ini.Load(), 1);
    auto expect = [&](const char* step, std::vector<std::pair<const char*, const char*>> want) {
        SCOPED_TRACE(step);
        for (const auto& [section, value] : want) EXPECT_EQ(ini.GetString(section, "X", "-"), value) << section;
    };
    expect("as read", {{"a", "a1"}, {"B", "b"}, {"c", "c"}});
    EXPECT_EQ(ini.GetString("A", "Y", "-"), "-");  // the first [A] only

    for (int i = 0; i < 3; ++i) ASSERT_EQ(ini.SetString("A", "K" + std::to_string(i), "v"), 1);
    expect("keys added to the first section", {{"A", "a1"}, {"b", "b"}, {"C", "c"}});
    ASSERT_EQ(ini.SetString("D", "X", "d"), 1);
    ASSERT_EQ(ini.SetString("d", "Z", "z"), 1);
    expect("a section appended", {{"A", "a1"}, {"B", "b"}, {"C", "c"}, {"D", "d"}});
    EXPECT_EQ(ini.GetString("D", "Z", "-"), "z");

    ASSERT_EQ(ini.DeleteKey("a", "K1"), 1);
    ASSERT_EQ(ini.DeleteKey("B", "X"), 1);
    expect("keys deleted", {{"A", "a1"}, {"B", "-"}, {"C", "c"}, {"D", "d"}});

    ASSERT_EQ(ini.DeleteSection("A"), 1);  // the second [a] now answers
    expect("first of the duplicates deleted", {{"A", "a2"}, {"B", "-"}, {"C", "c"}, {"D", "d"}});
    EXPECT_EQ(ini.GetString("A", "Y", "-"), "only in the second");
    ASSERT_EQ(ini.DeleteSection("A"), 1);
    expect("both deleted", {{"A", "-"}, {"C", "c"}, {"D", "d"}});
    EXPECT_EQ(ini.GetSectionNames(), (std::vector<std::string>{"B", "C", "D"}));

    ASSERT_EQ(ini.Save(), 1);
    CKorvexIniFile back(path);
    ASSERT_EQ(back.Load(), 1);
    EXPECT_EQ(back.GetString("c", "X", "-"), "c");
    EXPECT_EQ(back.GetString("D", "Z", "-"), "z");
}

TEST(KorvexIniFile, KeepsWindowsLineEndsAndByteOrderMark) {
    TempFolder dir;
    const std::string path = dir.File("win.ini");
    WriteFileText(path, "\xEF\xBB\xBF[A]\r\nX=1\r\n");
    ASSERT_EQ(CKorvexIniFile::WriteString(path, "A", "Y", "2"), 1);
    EXPECT_EQ(ReadFileText(path), "\xEF\xBB\xBF[A]\r\nX=1\r\nY=2\r\n");
}

TEST(KorvexIniFile, WritesOwnerOnlyFiles) {
    TempFolder dir;
    const std::string path = dir.File("sub/secret.ini");  // the folder is made
    ASSERT_EQ(CKorvexIniFile::WriteString(path, "FTP", "Password", "s3cret"), 1);
    EXPECT_EQ(FileMode(path), 0600u);

    const std::string shared = dir.File("shared.ini");
    WriteFileText(shared, "[A]\nX=1\n");
    ::chmod(shared.c_str(), 0644);
    ASSERT_EQ(CKorvexIniFile::WriteString(shared, "A", "X", "2"), 1);
    EXPECT_EQ(FileMode(shared), 0600u);
}

TEST(KorvexIniFile, WritesThroughALinkToItsFile) {
    TempFolder dir;
    WriteFileText(dir.File("real.ini"), "[A]\nX=1\n");
    std::filesystem::create_symlink(dir.File("real.ini"), dir.File("link.ini"));
    ASSERT_EQ(CKorvexIniFile::WriteString(dir.File("link.ini"), "A", "X", "2"), 1);
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("link.ini")));
    EXPECT_EQ(ReadFileText(dir.File("real.ini")), "[A]\nX=2\n");
}

// The write fails part way (the file size limit stands in for a full disk
// or a crash): the old file stays whole and no temporary file is left.
TEST(KorvexIniFile, FailedWriteLeavesTheOldFileIntact) {
    TempFolder dir;
    const std::string path = dir.File("s.ini");
    const std::string old = "[A]\nX=1\n";
    WriteFileText(path, old);

    struct rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);

    std::string error;
    int ok = CKorvexIniFile::Update(
        path, [](CKorvexIniFile& ini) { return ini.SetString("A", "Big", std::string(20000, 'x')) != 0; }, &error);

    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(ok, 0);
    EXPECT_NE(error.find("Cannot write"), std::string::npos) << error;
    EXPECT_EQ(ReadFileText(path), old);
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path())) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"s.ini"}));  // no temporary file, no lock file
}

TEST(KorvexIniFile, ReadOnlyFileIsNotReplaced) {
    TempFolder dir;
    const std::string path = dir.File("ro.ini");
    WriteFileText(path, "[A]\nX=1\n");
    ::chmod(path.c_str(), 0444);
    std::string error;
    EXPECT_EQ(CKorvexIniFile::Update(
                  path, [](CKorvexIniFile& ini) { return ini.SetInt("A", "X", 2) != 0; }, &error),
              0);
    EXPECT_NE(error.find("read-only"), std::string::npos) << error;
    EXPECT_EQ(ReadFileText(path), "[A]\nX=1\n");
}

TEST(KorvexIniFile, UnreadableFileIsNotRewritten) {
    TempFolder dir;
    std::filesystem::create_directory(dir.File("folder.ini"));
    CKorvexIniFile ini(dir.File("folder.ini"));
    EXPECT_EQ(ini.Load(), 0);
    EXPECT_EQ(CKorvexIniFile::WriteInt(dir.File("folder.ini"), "A", "X", 1), 0);
    EXPECT_EQ(CKorvexIniFile::LoadShared(dir.File("folder.ini")), nullptr);
}

TEST(KorvexIniFile, SharedReadsComeFromTheCacheUntilTheFileChanges) {
    TempFolder dir;
    const std::string path = dir.File("c.ini");
    ASSERT_EQ(CKorvexIniFile::WriteInt(path, "A", "X", 1), 1);
    // Written long enough ago that a later change would show a later time.
    ASSERT_TRUE(BackdateFile(path));
    auto first = CKorvexIniFile::LoadShared(path);
    ASSERT_TRUE(first);
    unsigned long reads = CKorvexIniFile::GetDiskReadCount();
    EXPECT_EQ(CKorvexIniFile::LoadShared(path), first);
    EXPECT_EQ(CKorvexIniFile::ReadInt(path, "A", "X", 0), 1);
    EXPECT_EQ(CKorvexIniFile::GetDiskReadCount(), reads);

    ASSERT_EQ(CKorvexIniFile::WriteInt(path, "A", "X", 2), 1);  // same size, new file
    EXPECT_EQ(CKorvexIniFile::ReadInt(path, "A", "X", 0), 2);

    // Rewritten in place, same size, right after it was read: its time
    // stamps may not have moved, yet the new contents are read.
    WriteFileText(path, "[A]\nX=3\n");
    auto fresh = CKorvexIniFile::LoadShared(path);
    ASSERT_TRUE(fresh);
    WriteFileText(path, "[A]\nX=4\n");
    EXPECT_EQ(CKorvexIniFile::ReadInt(path, "A", "X", 0), 4);
    // Read again with the same bytes, the same object comes back.
    EXPECT_EQ(CKorvexIniFile::LoadShared(path), CKorvexIniFile::LoadShared(path));
}

// A file is read again while a change could still keep its stamp. On a file
// system that stamps files to the nanosecond by the kernel's clock that is
// a moment after its last change, not seconds: a settings file stored just
// before a run of reports is not read again for each of them.
TEST(KorvexIniFile, AFinelyStampedFileIsTrustedByItsStampSoonAfterItsLastChange) {
    TempFolder dir;
    const std::string path = dir.File("fine.ini");
    ASSERT_EQ(CKorvexIniFile::WriteInt(path, "A", "X", 1), 1);
    struct statfs fs;
    ASSERT_EQ(::statfs(path.c_str(), &fs), 0);
    const auto type = static_cast<unsigned long>(fs.f_type);
    if (!(type == TMPFS_MAGIC || type == EXT4_SUPER_MAGIC || type == XFS_SUPER_MAGIC || type == BTRFS_SUPER_MAGIC) ||
        CKorvexIniFile::StampOf(path).mtimeNs % 1000000000 == 0)
        GTEST_SKIP() << "the temporary folder's file system keeps coarse times";
    EXPECT_EQ(CKorvexIniFile::ReadInt(path, "A", "X", 0), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(CKorvexIniFile::ReadInt(path, "A", "X", 0), 1);  // read last within the moment: read again
    const unsigned long reads = CKorvexIniFile::GetDiskReadCount();
    EXPECT_EQ(CKorvexIniFile::ReadInt(path, "A", "X", 0), 1);
    EXPECT_EQ(CKorvexIniFile::GetDiskReadCount(), reads);
}

// Within a read-once scope a file is what its first read gave, whatever
// another program does to it, until this process saves it; nested scopes
// keep that until the outermost ends; another thread is not held.
TEST(KorvexIniFile, AReadOnceScopeKeepsWhatItFirstReadUntilThisProcessWrites) {
    TempFolder dir;
    const std::string path = dir.File("options.ini");
    ASSERT_EQ(CKorvexIniFile::WriteInt(path, "A", "X", 1), 1);
    {
        CKorvexIniFile::CReadOnceScope outer;
        EXPECT_EQ(CKorvexIniFile::ReadInt(path, "A", "X", 0), 1);
        WriteFileText(path, "[A]\nX=2\n");  // by another program
        {
            CKorvexIniFile::CReadOnceScope inner;
            EXPECT_EQ(CKorvexIniFile::ReadInt(path, "A", "X", 0), 1);
        }
        EXPECT_EQ(CKorvexIniFile::ReadInt(path, "A", "X", 0), 1);
        int elsewhere = 0;
        std::thread([&] { elsewhere = CKorvexIniFile::ReadInt(path, "A", "X", 0); }).join();
        EXPECT_EQ(elsewhere, 2);
        ASSERT_EQ(CKorvexIniFile::WriteInt(path, "A", "Y", 5), 1);  // by this process
        EXPECT_EQ(CKorvexIniFile::ReadInt(path, "A", "X", 0), 2);
        EXPECT_EQ(CKorvexIniFile::ReadInt(path, "A", "Y", 0), 5);
        WriteFileText(path, "[A]\nX=3\n");
        EXPECT_EQ(CKorvexIniFile::ReadInt(path, "A", "X", 0), 2);
    }
    EXPECT_EQ(CKorvexIniFile::ReadInt(path, "A", "X", 0), 3);
}

TEST(KorvexIniFile, ParsesBooleansAndWholeNumbers) {
    struct {
        const char* text;
        bool ok;
        int value;
    } bools[] = {{"TRUE", true, 1}, {"true", true, 1}, {" False ", true, 0}, {"1", true, 1}, {"0", true, 0},
                 {"2", true, 1},    {"-1", true, 1},   {"yes", false, 0},    {"", false, 0}, {"1x", false, 0}};
    for (const auto& c : bools) {
        SCOPED_TRACE(c.text);
        int v = -5;
        EXPECT_EQ(CKorvexIniFile::ParseBool(c.text, v), c.ok);
        if (c.ok) {
            EXPECT_EQ(v, c.value);
        }
    }
    long long n = 0;
    EXPECT_TRUE(CKorvexIniFile::ParseWholeInt(" +42 ", n));
    EXPECT_EQ(n, 42);
    EXPECT_FALSE(CKorvexIniFile::ParseWholeInt("+-4", n));
    EXPECT_FALSE(CKorvexIniFile::ParseWholeInt("4.5", n));
    EXPECT_FALSE(CKorvexIniFile::ParseWholeInt("99999999999999999999", n));
}

// Two programs saving settings at the same time: each save reads the file,
// changes it and renames a new one into place, so without a lock across all
// three each overwrites the keys the other has just added.
// Each write takes the lock file and removes it again: the two still take
// turns (no key is lost) and no lock file is left.
TEST(KorvexIniFile, TwoProcessesWritingKeepEveryKeyAndLeaveNoLockFile) {
    TempFolder dir(TempFolder::MemoryBase());
    const std::string path = dir.File("Settings.ini");
    const int kKeys = 200;
    auto writer = [&](const char* prefix) {
        return [&path, prefix] {
            for (int i = 0; i < kKeys; ++i)
                if (!CKorvexIniFile::WriteInt(path, "Keys", prefix + std::to_string(i), i)) return 1;
            return 0;
        };
    };
    for (const SChildEnd& end : RunTogether({writer("A"), writer("B")}, 60000))
        ASSERT_TRUE(end.exited && end.code == 0);

    CKorvexIniFile ini(path);
    ASSERT_EQ(ini.Load(), 1);
    EXPECT_EQ(ini.GetKeyNames("Keys").size(), 2u * kKeys);
    for (int i = 0; i < kKeys; ++i) {
        EXPECT_EQ(ini.GetInt("Keys", "A" + std::to_string(i), -1), i);
        EXPECT_EQ(ini.GetInt("Keys", "B" + std::to_string(i), -1), i);
    }
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path())) names.push_back(e.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"Settings.ini"});
}

// A named pipe in the file's place: reading must not wait for a writer that
// never comes, and nothing replaces the pipe.
TEST(KorvexIniFile, APipeInPlaceOfTheFileIsRefusedAtOnce) {
    TempFolder dir;
    const std::string path = dir.File("Settings.ini");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    SChildEnd end = RunInChild(
        [&] {
            CKorvexIniFile ini(path);
            std::string error;
            bool refused = ini.Load() == 0 && !ini.GetLastError().empty() &&
                           CKorvexIniFile::LoadShared(path, &error) == nullptr && !error.empty() &&
                           CKorvexIniFile::ReadInt(path, "A", "X", 7) == 7 &&
                           CKorvexIniFile::WriteInt(path, "A", "X", 1) == 0;
            return refused ? 0 : 1;
        },
        5000);
    EXPECT_FALSE(end.timedOut) << "reading a pipe hangs";
    EXPECT_TRUE(end.exited && end.code == 0);
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}
