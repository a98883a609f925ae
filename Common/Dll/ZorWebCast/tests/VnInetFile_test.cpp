/*
 * Tests CVnInetFile's uploads, downloads and form posts over FTP, HTTP and file URLs, and its URL
 * parsing, each against a local test server started in the fixture's SetUp. The FTP fixture serves
 * a temporary folder, so a test checks an upload by reading the file on disk. The HTTP fixture's
 * server writes one line per request it receives into a log, so a test counts and searches those
 * lines to see how many requests went out and what headers and bodies they carried. A stop flag,
 * timeouts, a port and credentials can be set on the object before a transfer.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "Common/Dll/ZorWebCast/VnInetFile.h"
#include "Common/Dll/ZorWebCast/testkit/TestServers.h"
#include "Platform/TempFolder.h"
#include "Platform/testkit/Slowness.h"

namespace fs = std::filesystem;

namespace {

// Binary mode, so bytes such as \x01 and \xff come back exactly as they were uploaded.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Hands the string's bytes and size to UploadBuffer and returns its result.
bool Upload(CVnInetFile& inet, const std::string& url, const std::string& data, uint32_t* written = nullptr) {
    uint32_t length = static_cast<uint32_t>(data.size());
    bool ok = inet.UploadBuffer(url, data.data(), length);
    if (written) *written = length;
    return ok;
}

class FtpTest : public ::testing::Test {
protected:
    // The live folder is made before the server starts, so uploads into /live have a folder to
    // land in, while /nowhere stays absent for the missing-folder test. A failed start stops the
    // test through ASSERT.
    void SetUp() override {
        fs::create_directories(root / "live");
        ASSERT_TRUE(CTestServer::StartFtp(server, root.string(), "scorer", "pw")) << server.Error();
    }
    // Credentials carry their own trailing "@", as in "scorer:pw@", and go between the scheme and
    // the host.
    std::string Url(const std::string& path, const std::string& credentials = "") {
        return "ftp://" + credentials + "127.0.0.1:" + std::to_string(server.Port()) + path;
    }
    TempFolder dir;
    // Members initialise in declaration order, so dir must stay declared above root, which uses
    // its path.
    fs::path root = dir.Path() / "ftp";
    CTestServer server;
};

TEST_F(FtpTest, UploadsWithTheObjectsOrTheUrlsCredentials) {
    CVnInetFile inet;
    inet.SetUserName("scorer");
    inet.SetPassword("pw");
    uint32_t written = 0;
    // The payload is 15 bytes: 6 for "<html>", 2 binary bytes and 7 for "</html>".
    ASSERT_TRUE(Upload(inet, Url("/live/game.htm"), "<html>\x01\xff</html>", &written));
    EXPECT_EQ(written, 15u);
    EXPECT_EQ(ReadFile((root / "live/game.htm").string()), "<html>\x01\xff</html>");  // binary
    ASSERT_TRUE(Upload(inet, Url("/live/empty.xml"), ""));
    EXPECT_TRUE(fs::exists(root / "live/empty.xml"));
    EXPECT_EQ(fs::file_size(root / "live/empty.xml"), 0u);

    CVnInetFile wrong;
    wrong.SetUserName("scorer");
    wrong.SetPassword("nope");
    // Same user with the wrong password on the object: the server refuses the upload.
    EXPECT_FALSE(Upload(wrong, Url("/live/a.htm"), "x"));
    // The URL's own credentials win over the object's.
    EXPECT_TRUE(Upload(wrong, Url("/live/a.htm", "scorer:pw@"), "x"));
}

TEST_F(FtpTest, AMissingFolderIsNotCreatedAndTheUploadFails) {
    CVnInetFile inet;
    inet.SetUserName("scorer");
    inet.SetPassword("pw");
    uint32_t written = 99;
    EXPECT_FALSE(Upload(inet, Url("/nowhere/deep/game.htm"), "data", &written));
    EXPECT_EQ(written, 0u);
    EXPECT_FALSE(fs::exists(root / "nowhere"));
}

TEST_F(FtpTest, TheObjectsPortWinsOverTheUrls) {
    CVnInetFile inet;
    inet.SetUserName("scorer");
    inet.SetPassword("pw");
    // The object's port replaces port 1 in the URL below, so the upload reaches the test server.
    inet.SetPort(static_cast<uint16_t>(server.Port()));
    // The URL names a port nothing listens on.
    EXPECT_TRUE(Upload(inet, "ftp://127.0.0.1:1/live/p.htm", "p"));
    CVnInetFile urlPort;
    urlPort.SetUserName("scorer");
    urlPort.SetPassword("pw");
    EXPECT_TRUE(Upload(urlPort, Url("/live/q.htm"), "q"));
    char buf[8] = {};
    uint32_t got = 0;
    // The download reads back the single byte just uploaded into the 8-byte buffer, with got set
    // to 1.
    ASSERT_TRUE(urlPort.DownloadBuffer(Url("/live/q.htm"), buf, sizeof(buf), got));
    EXPECT_EQ(std::string(buf, got), "q");
}

class HttpTest : public ::testing::Test {
protected:
    bool StartServer(const std::string& mode, const std::string& user = "-", const std::string& password = "-") {
        return CTestServer::StartHttp(server, log, mode, user, password);
    }
    std::string Url(const std::string& path) { return "http://127.0.0.1:" + std::to_string(server.Port()) + path; }
    // Each line of the request log written by the test server, one per request it received.
    std::vector<std::string> Requests() { return ReadLines(log); }

    TempFolder dir;
    std::string log = dir.File("requests.log");
    CTestServer server;
};

// Two accepted PUTs log 2 requests; a refused upload then adds 3 attempts, all answered 401, for 5
// in all.
TEST_F(HttpTest, PutsWithoutExpectAndRetriesA401ThreeTimes) {
    ASSERT_TRUE(StartServer("normal", "scorer", "pw")) << server.Error();
    CVnInetFile inet;
    inet.SetUserName("scorer");
    inet.SetPassword("pw");
    ASSERT_TRUE(Upload(inet, Url("/live/game.xml"), std::string(10000, 'g')));
    ASSERT_TRUE(Upload(inet, Url("/live/empty.xml"), ""));
    auto requests = Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_NE(requests[0].find("\"method\": \"PUT\""), std::string::npos);
    EXPECT_NE(requests[0].find("\"expect\": \"\""), std::string::npos);
    EXPECT_NE(requests[0].find("\"length\": 10000"), std::string::npos);
    EXPECT_NE(requests[1].find("\"length\": 0"), std::string::npos);

    CVnInetFile wrong;
    wrong.SetUserName("scorer");
    wrong.SetPassword("bad");
    EXPECT_FALSE(Upload(wrong, Url("/live/x.xml"), "x"));
    EXPECT_EQ(wrong.LastStatus(), 401);
    EXPECT_EQ(wrong.LastAttempts(), 3);
    EXPECT_EQ(Requests().size(), 5u);
}

// The server refuses everything: 3 requests for the upload, then 3 more for the download, 6 in
// all.
TEST_F(HttpTest, AServerThatAlwaysAnswers401FailsAfterThreeRequests) {
    ASSERT_TRUE(StartServer("401")) << server.Error();
    CVnInetFile inet;
    EXPECT_FALSE(Upload(inet, Url("/x"), "x"));
    EXPECT_EQ(Requests().size(), 3u);
    char buf[4];
    uint32_t got = 0;
    EXPECT_FALSE(inet.DownloadBuffer(Url("/x"), buf, sizeof(buf), got));
    EXPECT_EQ(Requests().size(), 6u);
}

TEST_F(HttpTest, DownloadsAreCappedAndPostsAreForms) {
    ASSERT_TRUE(StartServer("normal")) << server.Error();
    CVnInetFile inet;
    char buf[100];
    uint32_t got = 0;
    // The server sends 5000 bytes, but only as many as fit the 100-byte buffer are kept.
    ASSERT_TRUE(inet.DownloadBuffer(Url("/bytes/5000"), buf, sizeof(buf), got));
    EXPECT_EQ(got, 100u);
    EXPECT_FALSE(inet.DownloadBuffer(Url("/missing"), buf, sizeof(buf), got));
    // A buffer of size 0 makes the download fail.
    EXPECT_FALSE(inet.DownloadBuffer(Url("/bytes/1"), buf, 0, got));
    ASSERT_TRUE(inet.PostForm(Url("/sync?WebCast3"), "a=1&b=2"));
    auto requests = Requests();
    EXPECT_NE(requests.back().find("application/x-www-form-urlencoded"), std::string::npos);
    EXPECT_NE(requests.back().find("\"body\": \"a=1&b=2\""), std::string::npos);
}

TEST_F(HttpTest, TheStopFlagEndsAStalledTransfer) {
    ASSERT_TRUE(StartServer("stall")) << server.Error();
    std::atomic<bool> stop{false};
    CVnInetFile inet;
    inet.SetStopFlag(&stop);
    // Raises the flag 200 ms into the transfer, while the stalled server is still holding the
    // upload.
    std::thread raiser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        stop = true;
    });
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(Upload(inet, Url("/slow"), "data"));
    raiser.join();
    // A flag that is not looked at leaves the transfer to its own timeouts
    // (30 s without a byte).
    EXPECT_LT(std::chrono::steady_clock::now() - start, TestBound(std::chrono::seconds(10)));
}

// Stop pressed while a transfer waited its turn: nothing is sent, and the
// log says it was stopped, not that the URL was wrong.
TEST_F(HttpTest, AStopBeforeTheFirstAttemptSaysStopped) {
    ASSERT_TRUE(StartServer("normal")) << server.Error();
    // Counted first, so an unchanged count at the end shows that no request was sent.
    const size_t before = Requests().size();
    std::atomic<bool> stop{true};
    CVnInetFile inet;
    inet.SetStopFlag(&stop);
    EXPECT_FALSE(Upload(inet, Url("/live/game.htm"), "data"));
    EXPECT_EQ(inet.LastError(), "stopped");
    EXPECT_EQ(inet.LastAttempts(), 0);
    char buf[16];
    uint32_t got = 0;
    EXPECT_FALSE(inet.DownloadBuffer(Url("/bytes/5"), buf, sizeof(buf), got));
    EXPECT_EQ(inet.LastError(), "stopped");
    EXPECT_EQ(Requests().size(), before);
}

TEST_F(HttpTest, ALowSpeedTransferIsAbandoned) {
    ASSERT_TRUE(StartServer("trickle")) << server.Error();
    CVnInetFile inet;
    CVnInetFile::STimeouts t;
    // 50 bytes trickled out cannot reach 100 bytes a second, so the first second below that speed
    // ends the download.
    t.lowSpeedTimeS = 1;  // below 100 bytes a second for a second: abandoned
    t.lowSpeedLimit = 100;
    inet.SetTimeouts(t);
    char buf[64];
    uint32_t got = 0;
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(inet.DownloadBuffer(Url("/bytes/50"), buf, sizeof(buf), got));
    // Trickled to its end, the transfer would take 50 s.
    EXPECT_LT(std::chrono::steady_clock::now() - start, TestBound(std::chrono::seconds(25)));
}

// A file URL names an absolute path. The upload writes a new file and renames it over the target.
TEST(VnInetFileLocal, FileUrlsAreAbsolutePathsWrittenAtomically) {
    TempFolder dir;
    const std::string target = dir.File("game.xml");
    { std::ofstream(target) << "old content that is longer"; }
    struct stat before {};
    ::stat(target.c_str(), &before);
    CVnInetFile inet;
    ASSERT_TRUE(Upload(inet, "file://" + target, "new"));
    EXPECT_EQ(ReadFile(target), "new");
    struct stat after {};
    ::stat(target.c_str(), &after);
    EXPECT_NE(before.st_ino, after.st_ino);  // a new file renamed into place
    size_t entries = 0;
    for (const auto& e : fs::directory_iterator(dir.Path())) entries += e.is_regular_file();
    EXPECT_EQ(entries, 1u);  // no temporary left behind

    // A drive-letter form, a relative path, a missing folder and an unknown scheme each make the
    // upload fail.
    EXPECT_FALSE(Upload(inet, "file://c|/data/game.xml", "x"));
    EXPECT_FALSE(Upload(inet, "file:relative/game.xml", "x"));
    EXPECT_FALSE(Upload(inet, "file://" + dir.File("missing/dir/game.xml"), "x"));
    EXPECT_FALSE(Upload(inet, "gopher://127.0.0.1/x", "x"));
}

// The cases show the rules: a trailing slash gives an empty file name and leaves the URL as its
// folder; a last segment without a dot stays part of the folder; a query is dropped from both the
// file name and the folder.
TEST(VnUrlComponents, FileNameAndFolder) {
    struct SCase {
        const char* url;
        const char* file;
        const char* folder;
    };
    const SCase cases[] = {
        {"ftp://h/dir/game.htm", "game.htm", "ftp://h/dir"},
        {"ftp://h/dir/", "", "ftp://h/dir/"},
        {"http://h/live/a.b/page", "a.b/page", "http://h/live/a.b/page"},
        {"http://h:8080/x/feed.xml?q=1", "feed.xml", "http://h:8080/x"},
    };
    for (const auto& c : cases) {
        CVnInetFile::CVnUrlComponents url;
        ASSERT_TRUE(url.SetUrl(c.url)) << c.url;
        std::string file, folder;
        url.GetFileName(file);
        url.GetFolderUrl(folder);
        EXPECT_EQ(file, c.file) << c.url;
        EXPECT_EQ(folder, c.folder) << c.url;
    }
    CVnInetFile::CVnUrlComponents url;
    // User, password and port are split out of the authority part "u:p@h:2121".
    ASSERT_TRUE(url.SetUrl("ftp://u:p@h:2121/d/f.htm"));
    EXPECT_EQ(url.User(), "u");
    EXPECT_EQ(url.Password(), "p");
    EXPECT_EQ(url.Port(), 2121);
    EXPECT_EQ(url.Scheme(), CVnInetFile::CVnUrlComponents::kFtp);
    EXPECT_FALSE(url.SetUrl("not a url at all"));
}

}  // namespace
