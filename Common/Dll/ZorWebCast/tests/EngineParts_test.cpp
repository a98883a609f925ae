#include <gtest/gtest.h>

#include <map>

#include <filesystem>
#include <fstream>
#include <regex>

#include "Common/Dll/ZorWebCast/CastSchedule.h"
#include "Common/Dll/ZorWebCast/EngineFormat.h"
#include "Common/Dll/ZorWebCast/VnLogFile.h"
#include "Common/Dll/ZorWebCast/WebCastSettings.h"
#include "Platform/TempFolder.h"

namespace {

void WriteFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << text;
}

TEST(EngineFormat, PeriodNamesDirectoriesAndCstvPeriods) {
    const std::pair<int, const char*> plain[] = {{1, "1st"},   {2, "2nd"},     {3, "3rd"},   {4, "4th"},
                                                 {11, "11th"}, {12, "12th"},   {13, "13th"}, {21, "21st"},
                                                 {22, "22nd"}, {111, "111st"}, {0, " "},     {5, "5th"}};
    for (const auto& [period, name] : plain) EXPECT_EQ(FormatPeriodName(period, false), name) << period;
    EXPECT_EQ(FormatPeriodName(4, true), "4th");
    EXPECT_EQ(FormatPeriodName(5, true), "OT1");
    EXPECT_EQ(FormatPeriodName(6, true), "OT2");

    EXPECT_EQ(GetDirectoryPart("C:\\web\\live\\game.htm"), "C:/web/live/");
    EXPECT_EQ(GetDirectoryPart("/games/"), "/games/");
    EXPECT_EQ(GetDirectoryPart("game.htm"), "");

    const std::pair<long, long> periods[] = {{0, 30000}, {1, 60000}, {2, 10000}, {3, 20000},
                                             {4, 30000}, {5, 60000}, {9, 60000}, {-1, 60000}};
    for (const auto& [choice, ms] : periods) EXPECT_EQ(GetCstvRefreshInterval(choice), ms) << choice;
}

TEST(EngineFormat, MacAddressOfTheFirstRealInterfaceByName) {
    TempFolder dir;
    const std::string net = dir.File("net");
    WriteFile(net + "/lo/address", "00:00:00:00:00:00\n");
    WriteFile(net + "/dummy0/address", "00:00:00:00:00:00\n");
    WriteFile(net + "/wlan0/address", "aa:bb:cc:dd:ee:ff\n");
    WriteFile(net + "/eth0/address", "00:1a:2b:3c:4d:5e\n");
    EXPECT_EQ(GetMacAddressText(net), "001A2B3C4D5E");
    std::filesystem::remove_all(net + "/eth0");
    EXPECT_EQ(GetMacAddressText(net), "AABBCCDDEEFF");
    std::filesystem::remove_all(net + "/wlan0");
    EXPECT_EQ(GetMacAddressText(net), "000000000000");
    EXPECT_EQ(GetMacAddressText(dir.File("none")), "000000000000");
}

// The passes (numbered from 0, one per second) on which an output goes.
std::vector<int> Passes(int count, unsigned long outType, long refreshTime, long cstvPeriod,
                        bool CCastSchedule::SPass::*which, const std::vector<int>& refreshAt = {}) {
    CCastSchedule schedule;
    std::vector<int> out;
    for (int pass = 0; pass < count; ++pass) {
        // Pass 0 is the one Start wakes; the others follow a one-second wait.
        const bool byRefresh = pass == 0 || std::find(refreshAt.begin(), refreshAt.end(), pass) != refreshAt.end();
        if ((schedule.Next(!byRefresh, byRefresh, outType, refreshTime, cstvPeriod, false).*which)) out.push_back(pass);
    }
    return out;
}

TEST(CastSchedule, PagesSyncAndCstvTickByTick) {
    using P = CCastSchedule::SPass;
    // RefreshTime 10000: pages every 10 passes, the sync post every 20, and
    // the pattern starts again after pass 60.
    EXPECT_EQ(Passes(130, kOutHtml | kOutSync, 10000, 60000, &P::html),
              (std::vector<int>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120}));
    EXPECT_EQ(Passes(130, kOutHtml | kOutSync, 10000, 60000, &P::sync),
              (std::vector<int>{0, 20, 40, 60, 80, 100, 120}));
    // 45000 does not divide 60000: 0, 45, then 60 passes apart.
    EXPECT_EQ(Passes(170, kOutXml, 45000, 60000, &P::xml), (std::vector<int>{0, 45, 105, 165}));
    // The game feed goes on every pass.
    EXPECT_EQ(Passes(4, kOutGameFeed, 10000, 60000, &P::feed), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(Passes(30, kOutGameFeed, 10000, 60000, &P::html).empty());
    // CSTV "Network 10": every 10 passes; a refresh event at pass 7 sends
    // at once and the period starts again from there.
    EXPECT_EQ(Passes(30, kOutCstv, 10000, 10000, &P::cstv, {7}), (std::vector<int>{0, 7, 17, 27}));
}

TEST(CastSchedule, ARefreshEventAddsNoTimeAndAPendingPlaySendsCstv) {
    CCastSchedule schedule;
    schedule.Next(false, true, kOutCstv | kOutHtml, 10000, 60000, false);
    for (int i = 0; i < 7; ++i) schedule.Next(true, false, kOutCstv | kOutHtml, 10000, 60000, false);
    EXPECT_EQ(schedule.CstvCounter(), 7000);
    EXPECT_EQ(schedule.PageCounter(), 7000);
    auto woken = schedule.Next(false, true, kOutCstv | kOutHtml, 10000, 60000, false);
    EXPECT_TRUE(woken.cstv);
    EXPECT_FALSE(woken.html);
    EXPECT_EQ(schedule.PageCounter(), 7000);  // no time passed
    EXPECT_EQ(schedule.CstvCounter(), 0);
    // "Dial-up 60" with a play waiting: the next pass sends it.
    auto next = schedule.Next(true, false, kOutCstv, 10000, 60000, true);
    EXPECT_TRUE(next.cstv);
    // A refresh time that was never accepted cannot divide by zero.
    EXPECT_NO_THROW(schedule.Next(true, false, kOutHtml, 0, 0, false));
}

class LogFileTest : public ::testing::Test {
protected:
    TempFolder dir;
    std::string path = dir.File("WebCast.log");
    CVnLogFile log;
};

TEST_F(LogFileTest, LinesCarryTheirPrefixesAndAreCut) {
    ASSERT_EQ(log.Open(path, 0x21, 0xFF, 1, 0, 1000000), CVnLogFile::kOpened);
    EXPECT_EQ(log.Open(dir.File("other.log"), 0x01, 0, 5, 0, 1), CVnLogFile::kAlreadyOpen);
    EXPECT_EQ(log.Path(), path);
    ASSERT_EQ(log.WriteLine("CKorvexWebCsat(Start): InitThread failed!", 1), 0);
    ASSERT_EQ(log.WriteLine(std::string(2000, 'x'), 1), 0);
    ASSERT_EQ(log.WriteLine("too detailed", 2), 0);  // above the level
    std::ifstream in(path);
    std::string first, second, third;
    std::getline(in, first);
    std::getline(in, second);
    EXPECT_FALSE(std::getline(in, third));
    const std::regex format(
        R"(^   1 - [A-Z][a-z]{2} [ 0-9]\d \d{2}:\d{2}:\d{2}\.\d{3} - \(\d{7}\.\d{3}\) - <1> - ~  CKorvexWebCsat\(Start\): InitThread failed!$)");
    EXPECT_TRUE(std::regex_match(first, format)) << first;
    EXPECT_EQ(second.size(), CVnLogFile::kMaxLine);
    EXPECT_EQ(second.rfind("   2 - ", 0), 0u);
    EXPECT_EQ(log.LineCount(), 2);
}

TEST_F(LogFileTest, NoPasswordOrCredentialsReachTheFile) {
    ASSERT_EQ(log.Open(path, 0x21, 0, 1, 0, 1000000), CVnLogFile::kOpened);
    log.AddSecret("s3cret!");
    log.WriteLine("upload to ftp://scorer:s3cret!@host/live/game.htm failed", 1);
    log.WriteLine("password is s3cret! here; http://u:p@x.org/a and file:///tmp/x stay", 1);
    std::ifstream in(path);
    std::string a, b;
    std::getline(in, a);
    std::getline(in, b);
    EXPECT_EQ(a, "upload to ftp://host/live/game.htm failed");
    EXPECT_EQ(b, "password is *** here; http://x.org/a and file:///tmp/x stay");
}

TEST_F(LogFileTest, ADeletedFileLosesEveryLaterLine) {
    ASSERT_EQ(log.Open(path, 0x21, 0xFF, 1, 0, 1000000), CVnLogFile::kOpened);
    std::filesystem::remove(path);
    testing::internal::CaptureStderr();
    EXPECT_EQ(log.WriteLine("lost", 1), 6);
    EXPECT_EQ(log.WriteLine("lost too", 1), 6);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("Problem getting file status"), 0u);
    EXPECT_NE(err.find("Problem getting file status", 10), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(path));

    CVnLogFile closed;
    EXPECT_EQ(closed.Open(dir.File("no/such/folder/WebCast.log"), 0x21, 0xFF, 1, 0, 1), CVnLogFile::kCannotOpen);
    EXPECT_EQ(closed.Path(), "");
}

TEST(WebCastSettings, DefaultsHostsAndBadFiles) {
    TempFolder dir;
    std::vector<std::string> problems;
    SWebCastSettings missing = LoadWebCastSettings(problems, dir.File("WebCast.ini"));
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(missing.connectTimeoutS, 10);
    EXPECT_EQ(missing.totalTimeoutS, 60);
    EXPECT_EQ(missing.lowSpeedTimeS, 30);
    EXPECT_EQ(missing.DefaultCstvUrl(), "");
    EXPECT_EQ(missing.DefaultSyncUrl(), "");
    EXPECT_EQ(missing.defaultSyncUser, "vantorix");  // the sync page's account
    EXPECT_EQ(missing.defaultSyncPassword, "mup407");

    WriteFile(dir.File("WebCast.ini"),
              "[WebCast]\nCstvHost=cstv.example.test\nSyncHost=sync.example.test\nTotalTimeout=-5\n"
              "ConnectTimeout=abc\nResultsHost=http://bad/host\nDefaultSyncUser=coach\n");
    SWebCastSettings s = LoadWebCastSettings(problems, dir.File("WebCast.ini"));
    EXPECT_EQ(s.DefaultCstvUrl(), "ftp://cstv.example.test/<CSTVSG>/<CSTVTM>/<CSTVGAME>.xml");
    EXPECT_EQ(s.DefaultSyncUrl(), "http://sync.example.test/KorvexSync/KorvexSync.dll?WebCast3");
    EXPECT_EQ(s.totalTimeoutS, 60);
    EXPECT_EQ(s.connectTimeoutS, 10);
    EXPECT_EQ(s.resultsHost, "");
    EXPECT_EQ(s.defaultSyncUser, "coach");
    EXPECT_EQ(s.defaultSyncPassword, "mup407");
    EXPECT_EQ(problems.size(), 3u);

    problems.clear();
    std::filesystem::create_directories(dir.File("folder.ini"));
    SWebCastSettings unreadable = LoadWebCastSettings(problems, dir.File("folder.ini"));
    EXPECT_EQ(unreadable.totalTimeoutS, 60);
    ASSERT_EQ(problems.size(), 1u);

    SWebCastSettings chosen;
    chosen.logFolder = dir.File("logs");
    EXPECT_EQ(ChooseLogFolder(chosen), dir.File("logs"));
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("logs")));
    // Without the setting, the user's data folder, as the program finds it.
    std::map<std::string, std::string> saved;
    for (const char* name : {"PLIX_DATA_DIR", "XDG_DATA_HOME"})
        if (const char* value = std::getenv(name)) saved[name] = value;
    setenv("PLIX_DATA_DIR", dir.File("data").c_str(), 1);
    EXPECT_EQ(ChooseLogFolder(SWebCastSettings()), dir.File("data"));
    unsetenv("PLIX_DATA_DIR");
    setenv("XDG_DATA_HOME", dir.File("xdg").c_str(), 1);
    EXPECT_EQ(ChooseLogFolder(SWebCastSettings()), dir.File("xdg") + "/plix");
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("xdg") + "/plix"));
    unsetenv("XDG_DATA_HOME");
    for (const auto& [name, value] : saved) setenv(name.c_str(), value.c_str(), 1);
}

}  // namespace
