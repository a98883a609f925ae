// The cast loop running against real servers on 127.0.0.1: every output
// arrives, and one that failed while its server was refused, stalled or
// answering 401 arrives whole once the server is back.
#include <chrono>
#include <filesystem>
#include <thread>

#include "Common/Dll/ZorWebCast/testkit/TestServers.h"
#include "Common/Dll/ZorWebCast/tests/OutputFixture.h"
#include "Platform/testkit/Slowness.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

class LiveCastTest : public WebCastOutputTest {
protected:
    void SetUp() override {
        WebCastOutputTest::SetUp();
        LoadMatch(1);
    }
    template <class F>
    bool WaitFor(F condition, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
        const auto until = Clock::now() + TestBound(limit);
        while (Clock::now() < until) {
            if (condition()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return condition();
    }
    bool LogHas(const std::string& text) {
        for (const auto& line : Logs())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    // The requests of the HTTP log to a path.
    std::vector<std::string> RequestsTo(const std::string& path) {
        std::vector<std::string> found;
        for (const auto& line : ReadLines(dir.File("requests.log")))
            if (RequestField(line, "path") == path) found.push_back(line);
        return found;
    }
    void Put(HRESULT (CKorvexWebCast::*put)(BSTR), const std::string& value) {
        CComBSTR v(value);
        ASSERT_EQ((engine.Get()->*put)(v), S_OK);
    }
    long Running() {
        long r = -1;
        engine->get_Running(&r);
        return r;
    }
};

TEST_F(LiveCastTest, EveryOutputArrives) {
    fs::create_directories(dir.File("ftp/live"));
    fs::create_directories(dir.File("ftp/cstv"));
    CTestServer ftp, http;
    ASSERT_TRUE(CTestServer::StartFtp(ftp, dir.File("ftp"), "web", "secret")) << ftp.Error();
    ASSERT_TRUE(CTestServer::StartHttp(http, dir.File("requests.log"), "normal")) << http.Error();
    const std::string ftpRoot = "ftp://127.0.0.1:" + std::to_string(ftp.Port());
    const std::string httpHost = "127.0.0.1:" + std::to_string(http.Port());
    const std::string clientFile = "[KVWEBCAST http://" + httpHost + "/client/scores]";
    CVnInetFile put;
    uint32_t length = static_cast<uint32_t>(clientFile.size());
    ASSERT_TRUE(put.UploadBuffer("http://" + httpHost + "/config/clienturl.txt", clientFile.data(), length));
    SWebCastSettings settings;
    settings.configHost = settings.resultsHost = httpHost;
    engine->SetSettings(settings);

    Put(&CKorvexWebCast::put_UploadURL, ftpRoot + "/live/game.htm");
    Put(&CKorvexWebCast::put_UserName, "web");
    Put(&CKorvexWebCast::put_Password, "secret");
    Put(&CKorvexWebCast::put_IndexPage, "<html>index</html>");
    engine->put_UploadWebIndex(1);
    Put(&CKorvexWebCast::put_CstvUrl, ftpRoot + "/cstv/<CSTVGAME>.xml");
    Put(&CKorvexWebCast::put_CstvUsn, "web");
    Put(&CKorvexWebCast::put_CstvPsw, "secret");
    engine->put_CstvEnabled(1);
    Put(&CKorvexWebCast::put_GameFile, dir.File("game.xml"));
    engine->put_NetworkEnabled(0);
    engine->put_PlaywireEnabled(1);
    Put(&CKorvexWebCast::put_TidelinkURL, "http://" + httpHost + "/sync/post");
    engine->put_TidelinkEnabled(1);
    engine->put_LiveScore(1);

    ASSERT_EQ(engine->Start(), S_OK);
    // The first pass sends every output once.
    ASSERT_TRUE(WaitFor([&] {
        return !RequestsTo("/client/scores").empty() && fs::exists(dir.File("ftp/cstv/1234.zzz")) &&
               fs::exists(dir.File("game.xml")) && fs::exists(dir.File("ftp/live/game_pbp.htm"));
    })) << (Logs().empty() ? "" : Logs().back());
    ASSERT_EQ(engine->Stop(), S_OK);
    for (const char* file :
         {"live/game.htm", "live/game_pbp.htm", "live/weblogo.gif", "live/Riverton 2009.htm", "cstv/1234.xml"})
        EXPECT_GT(fs::file_size(dir.File(std::string("ftp/") + file)), 0u) << file;
    EXPECT_EQ(fs::file_size(dir.File("ftp/cstv/1234.zzz")), 0u);
    EXPECT_NE(ReadText(dir.File("ftp/live/game.htm")).find("Hillcrest A&amp;M vs. Riverton"), std::string::npos);
    EXPECT_EQ(ReadText(dir.File("ftp/cstv/1234.xml")).rfind("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n", 0),
              0u);
    EXPECT_EQ(ReadText(dir.File("game.xml")).rfind("<vbgame source=\"Korvex Volleyball\"", 0), 0u);
    const auto sync = RequestsTo("/sync/post");
    ASSERT_EQ(sync.size(), 1u);
    EXPECT_EQ(RequestField(sync[0], "form.TIME"), "12:34");
    EXPECT_TRUE(RequestsTo("/fenwire/fenwire.asmx/Update").empty());  // only at the final upload

    long ok = 0;
    ASSERT_EQ(engine->FinalUpload(&ok), S_OK);
    EXPECT_EQ(ok, 1) << (Logs().empty() ? "" : Logs().back());
    const auto results = RequestsTo("/fenwire/fenwire.asmx/Update");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(RequestField(results[0], "form.G_ID"), "4411");
    EXPECT_EQ(RequestField(results[0], "form.SP"), "VB");
    EXPECT_EQ(RequestField(RequestsTo("/sync/post").back(), "form.TIME"), "Final");
}

TEST_F(LiveCastTest, AnOutputThatFailedArrivesWholeOnceTheServerIsBack) {
    CTestServer http;
    ASSERT_TRUE(CTestServer::StartHttp(http, dir.File("requests.log"), "normal")) << http.Error();
    const int port = http.Port();
    const std::string root = "http://127.0.0.1:" + std::to_string(port);
    SWebCastSettings settings;
    settings.connectTimeoutS = settings.totalTimeoutS = settings.lowSpeedTimeS = 1;
    engine->SetSettings(settings);
    engine->put_WebCastEnabled(0);
    Put(&CKorvexWebCast::put_UploadURL, root + "/live/game.xml");
    Put(&CKorvexWebCast::put_CstvUrl, root + "/cstv/<CSTVGAME>.xml");
    engine->put_CstvEnabled(1);
    engine->put_CstvRefreshTime(5);    // a new play wakes the loop
    ASSERT_EQ(engine->Start(), S_OK);  // which empties the play-by-play
    AddPlay(0, "<plays ID=\"500\"/>");
    ASSERT_TRUE(WaitFor([&] { return !RequestsTo("/cstv/1234.xml").empty(); }));

    const auto play = [&](int id) {
        AddPlay(500, "<play ID=\"" + std::to_string(id) + "\" text=\"play " + std::to_string(id) + "\"/>");
    };
    const std::string failed = "CKorvexWebCsat(UploadCstv): upload to " + root + "/cstv/1234.xml failed (";
    http.Kill();
    play(501);
    // The log says why in plain words: where nothing answered, a refused
    // login, a server that did not answer in time.
    const std::string where = "127.0.0.1, port " + std::to_string(port);
    EXPECT_TRUE(WaitFor([&] { return LogHas(failed + "nothing answers at " + where + ")!"); }));
    ASSERT_TRUE(CTestServer::StartHttp(http, dir.File("requests.log"), "401", "-", "-", port)) << http.Error();
    play(502);
    EXPECT_TRUE(WaitFor([&] { return LogHas(failed + "the server refused the user name or password)!"); }));
    ASSERT_TRUE(CTestServer::StartHttp(http, dir.File("requests.log"), "stall", "-", "-", port)) << http.Error();
    play(503);
    EXPECT_TRUE(WaitFor([&] { return LogHas(failed + "no answer came in time from " + where + ")!"); }));
    EXPECT_EQ(Running(), 1);
    // The flag is set again once the failed output step has returned.
    EXPECT_TRUE(WaitFor([&] { return engine->CstvPending(); }));

    // Back: the next pass sends the match again, with every play since.
    ASSERT_TRUE(CTestServer::StartHttp(http, dir.File("requests.log"), "normal", "-", "-", port)) << http.Error();
    ASSERT_TRUE(WaitFor([&] {
        for (const auto& r : RequestsTo("/cstv/1234.xml"))
            if (RequestField(r, "body").find("play 503") != std::string::npos) return true;
        return false;
    }));
    const std::string body = RequestField(RequestsTo("/cstv/1234.xml").back(), "body");
    for (const char* text : {"play 501", "play 502", "play 503"}) EXPECT_NE(body.find(text), std::string::npos);
    EXPECT_TRUE(WaitFor([&] { return !engine->CstvPending(); }));
    const auto start = Clock::now();
    ASSERT_EQ(engine->Stop(), S_OK);
    EXPECT_LT(Clock::now() - start, TestBound(std::chrono::seconds(10)));
}

}  // namespace
