/*
 * Tests the engine's cast loop with its output steps replaced by CRecorder, which logs each output
 * asked for and the options its snapshot held. The tests cover the order of the first pass, a play
 * waking the loop, a Start while running, a loop that ends on an exception, and a final upload.
 * They also check that Stop ends transfers stalled on the "stall" HTTP server, through the
 * engine's stop flag, and run many starts and stops while other threads edit. WaitFor polls every
 * 5 ms up to a TestBound-scaled limit, so the bounds catch hangs rather than time fast machines.
 */
#include <atomic>
#include <chrono>
#include <thread>

#include "Common/Dll/ZorWebCast/VnInetFile.h"
#include "Common/Dll/ZorWebCast/testkit/TestServers.h"
#include "Common/Dll/ZorWebCast/tests/WebCastFixture.h"
#include "Platform/testkit/Slowness.h"

using ZorWebCast::CKorvexWebCast;

namespace {

using Clock = std::chrono::steady_clock;

// Records each output the loop asks for, with the options the snapshot
// carried; can be told to stall in a transfer or to throw.
class CRecorder : public IWebCastOutputStep {
public:
    struct SCall {
        EWebCastOutput what;
        bool final;
        std::string process, dirty;
        IXMLDOMDocument2* snapshot;  // which copy of the document it read
    };
    // Records the call under the lock before throwing or stalling, so a call that throws or hangs
    // is still counted. It reads the snapshot the loop passed, not the engine's live document.
    bool Produce(CKorvexWebCast& engine, EWebCastOutput what, IXMLDOMDocument2* snapshot, bool final) override {
        const auto text = [&](const char* xpath) {
            CComPtr<IXMLDOMNode> n;
            std::string t;
            if (snapshot->selectSingleNode(xpath, &n) == S_OK) n->get_text(&t);
            return t;
        };
        {
            std::lock_guard<std::mutex> lock(mutex);
            calls.push_back({what, final, text("//Options/Process"), text("//Options/Dirty"), snapshot});
        }
        // The exception leaves the loop's thread; the loop-end test expects it in the log.
        if (throwIt) throw std::runtime_error("broken output");
        if (!stallUrl.empty()) {
            CVnInetFile inet;
            // Tying the transfer to the engine's stop flag is what lets Stop end a transfer the
            // silent server holds.
            inet.SetStopFlag(&engine.StopFlag());
            uint32_t length = 4;
            // Sends the 4 bytes of "data". Its result is ignored, and Produce returns true either
            // way.
            inet.UploadBuffer(stallUrl, "data", length);
        }
        return true;
    }
    // Returns a copy, so callers can go through it while the loop goes on appending.
    std::vector<SCall> Calls() {
        std::lock_guard<std::mutex> lock(mutex);
        return calls;
    }
    int Count(EWebCastOutput what) {
        int n = 0;
        for (const auto& c : Calls()) n += c.what == what;
        return n;
    }

    std::mutex mutex;
    std::vector<SCall> calls;
    std::atomic<bool> throwIt{false};
    // Set before the loop or the upload thread starts and only read by them.
    std::string stallUrl;
};

class CastLoopTest : public WebCastTest {
protected:
    void SetUp() override {
        WebCastTest::SetUp();
        // From here on, every output the loop asks for goes to the recorder instead of a real
        // transfer.
        engine->SetOutputStep(recorder);
    }
    // Waits until the condition holds (for long enough to tell a hang from
    // a slow machine).
    template <class F>
    bool WaitFor(F condition) {
        const auto until = Clock::now() + TestBound(std::chrono::seconds(30));
        while (Clock::now() < until) {
            if (condition()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // One last check after the deadline, so a condition that came true at the very end still
        // passes.
        return condition();
    }
    long Running() {
        // -1 tells a failed get_Running apart from 0 and 1.
        long r = -1;
        engine->get_Running(&r);
        return r;
    }
    std::shared_ptr<CRecorder> recorder = std::make_shared<CRecorder>();
};

TEST_F(CastLoopTest, TheFirstPassSendsEveryEnabledOutputAtOnce) {
    engine->put_CstvEnabled(1);
    engine->put_TidelinkEnabled(1);
    engine->put_PlaywireEnabled(1);
    ASSERT_EQ(engine->Start(), S_OK);
    EXPECT_EQ(Running(), 1);
    // Sync comes last in the pass, so one Sync means the first pass is over.
    ASSERT_TRUE(WaitFor([&] { return recorder->Count(EWebCastOutput::Sync) == 1; }));
    const auto calls = recorder->Calls();
    std::vector<EWebCastOutput> order;
    for (const auto& c : calls) order.push_back(c.what);
    EXPECT_EQ(order, (std::vector<EWebCastOutput>{EWebCastOutput::StartUploads, EWebCastOutput::GameFeed,
                                                  EWebCastOutput::Cstv, EWebCastOutput::Html, EWebCastOutput::Sync}));
    for (const auto& c : calls) {
        EXPECT_EQ(c.process, "TRUE");  // set just before each output
        EXPECT_FALSE(c.final);
        EXPECT_EQ(c.snapshot, calls[0].snapshot);  // one copy of the document for the pass
    }
    // calls[2] is the Cstv output; the document it read was already marked not dirty.
    EXPECT_EQ(calls[2].dirty, "FALSE");
    ASSERT_EQ(engine->Stop(), S_OK);
    EXPECT_EQ(Running(), 0);
    // Stop puts the Process option back to FALSE.
    EXPECT_EQ(Option("Process"), "FALSE");
}

TEST_F(CastLoopTest, APlayArrivingOnChangeWakesTheLoop) {
    // With the webcast off and a refresh time set, a second Cstv output should come from the play
    // rather than from waiting.
    engine->put_WebCastEnabled(0);
    engine->put_CstvEnabled(1);
    engine->put_CstvRefreshTime(5);
    ASSERT_EQ(engine->Start(), S_OK);
    ASSERT_TRUE(WaitFor([&] { return recorder->Count(EWebCastOutput::Cstv) == 1; }));
    CComPtr<IXMLDOMDocument2> client;
    CreateXmlDocument(&client);
    VARIANT_BOOL ok;
    client->loadXML("<plays ID=\"1\"/>", &ok);
    CComPtr<IXMLDOMNode> node;
    client->get_documentElement(&node);
    CComBSTR root("plays");
    long done = 0;
    const auto sent = Clock::now();
    // Adding a play is what should wake the loop.
    ASSERT_EQ(engine->PbpAddXml(root, 0, 0, node, &done), S_OK);
    // Sent by the pass the play woke (at once on a quiet machine); the bound
    // only catches a loop that never sends it.
    ASSERT_TRUE(WaitFor([&] { return recorder->Count(EWebCastOutput::Cstv) == 2; }));
    EXPECT_LT(Clock::now() - sent, TestBound(std::chrono::seconds(10)));
    EXPECT_EQ(recorder->Calls().back().dirty, "FALSE");
    // The pending Cstv flag is cleared by the send.
    EXPECT_FALSE(engine->CstvPending());
}

TEST_F(CastLoopTest, StartWhileRunningChangesNothing) {
    ASSERT_EQ(engine->Start(), S_OK);
    CComBSTR text("Match"), shot;
    long ok = 0;
    ASSERT_EQ(engine->Add(ZORCAST_ID_ROOT, ZORCAST_ID_LAST, 1, 0, text, shot, &ok), S_OK);
    ASSERT_EQ(engine->Start(), S_OK);
    // The play added while running is still there after the second Start.
    EXPECT_NE(DocXml("//PlayByPlay"), "<PlayByPlay/>");
    ASSERT_EQ(engine->Restart(), S_OK);  // a real start empties both trees
    EXPECT_EQ(DocXml("//PlayByPlay"), "<PlayByPlay/>");
}

TEST_F(CastLoopTest, ALoopThatEndsLeavesTheEngineStoppedAndStartable) {
    recorder->throwIt = true;
    ASSERT_EQ(engine->Start(), S_OK);
    // The thrown output ends the loop on its own, with no Stop.
    ASSERT_TRUE(WaitFor([&] { return Running() == 0; }));
    EXPECT_EQ(Logs().back(), "CKorvexWebCsat(ThreadUpdate): Exception! Desc: broken output.");
    recorder->throwIt = false;
    // An engine whose loop ended can be started again and runs a new pass.
    ASSERT_EQ(engine->Start(), S_OK);
    EXPECT_EQ(Running(), 1);
    ASSERT_TRUE(WaitFor([&] { return recorder->Count(EWebCastOutput::Html) == 1; }));
}

TEST_F(CastLoopTest, FinalUploadSendsEachOutputButTheFeed) {
    engine->put_WebCastEnabled(0);
    engine->put_PlaywireEnabled(1);
    long ok = 0;
    // With only Playwire enabled, nothing is sent, yet the upload reports success.
    ASSERT_EQ(engine->FinalUpload(&ok), S_OK);
    EXPECT_EQ(ok, 1);
    EXPECT_TRUE(recorder->Calls().empty());
    engine->put_WebCastEnabled(1);
    engine->put_OutputXML(1);
    engine->put_CstvEnabled(1);
    engine->put_TidelinkEnabled(1);
    engine->put_LiveScore(1);
    const long long copies = engine->DocumentCopies();
    ASSERT_EQ(engine->FinalUpload(&ok), S_OK);
    // Each final upload takes one copy of the document for all its outputs.
    EXPECT_EQ(engine->DocumentCopies(), copies + 1);
    std::vector<EWebCastOutput> order;
    for (const auto& c : recorder->Calls()) {
        order.push_back(c.what);
        EXPECT_TRUE(c.final);
    }
    EXPECT_EQ(order, (std::vector<EWebCastOutput>{EWebCastOutput::Cstv, EWebCastOutput::Xml, EWebCastOutput::Sync,
                                                  EWebCastOutput::LiveScore}));
    // A null result pointer is refused with E_POINTER.
    EXPECT_EQ(engine->FinalUpload(nullptr), E_POINTER);
}

// The program's Cancel of a final upload: a Stop from another thread ends
// the stalled transfer, sends nothing after it, and returns once the upload
// has let go.
TEST_F(CastLoopTest, AStopEndsAFinalUploadStalledInItsTransfer) {
    CTestServer server;
    ASSERT_TRUE(CTestServer::StartHttp(server, dir.File("requests.log"), "stall")) << server.Error();
    recorder->stallUrl = "http://127.0.0.1:" + std::to_string(server.Port()) + "/stall.htm";
    engine->put_CstvEnabled(1);
    engine->put_TidelinkEnabled(1);
    long ok = -1;
    std::atomic<bool> done{false};
    // FinalUpload runs on its own thread, so that Stop can come from the test's thread while it
    // stalls.
    std::thread upload([&] {
        engine->FinalUpload(&ok);
        done = true;
    });
    // The Cstv call is what stalls; once it is recorded, the transfer to the silent server is
    // under way.
    ASSERT_TRUE(WaitFor([&] { return recorder->Count(EWebCastOutput::Cstv) == 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(done);  // held by the silent server
    const auto start = Clock::now();
    ASSERT_EQ(engine->Stop(), S_OK);
    upload.join();
    // Ended by the stop, not by the transfer's own timeouts (30 s and more).
    EXPECT_LT(Clock::now() - start, TestBound(std::chrono::seconds(10)));
    EXPECT_EQ(ok, 0);
    // Nothing after the stalled output is sent once Stop ends the upload.
    EXPECT_EQ(recorder->Count(EWebCastOutput::Html), 0);
    EXPECT_EQ(recorder->Count(EWebCastOutput::Sync), 0);
    // The flag is down again: the next upload sends.
    recorder->stallUrl.clear();
    // A stop during an upload does not leave the engine unable to send the next one.
    ASSERT_EQ(engine->FinalUpload(&ok), S_OK);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(recorder->Count(EWebCastOutput::Sync), 1);
}

TEST_F(CastLoopTest, StopEndsAStalledTransfer) {
    CTestServer server;
    ASSERT_TRUE(CTestServer::StartHttp(server, dir.File("requests.log"), "stall")) << server.Error();
    recorder->stallUrl = "http://127.0.0.1:" + std::to_string(server.Port()) + "/stall.htm";
    ASSERT_EQ(engine->Start(), S_OK);
    // A line in the log shows the server has the request, so the transfer is stalled when Stop
    // comes.
    ASSERT_TRUE(WaitFor([&] { return !ReadLines(dir.File("requests.log")).empty(); }));
    const auto start = Clock::now();
    ASSERT_EQ(engine->Stop(), S_OK);
    // Not held until the transfer's own timeouts (30 s and more) end it.
    EXPECT_LT(Clock::now() - start, TestBound(std::chrono::seconds(10)));
    EXPECT_EQ(Running(), 0);
}

TEST_F(CastLoopTest, StopReturnsIdleOrReading) {
    engine->put_WebCastEnabled(0);  // idle: nothing to send
    ASSERT_EQ(engine->Start(), S_OK);
    // Woken at once (on a quiet machine); the bound only catches a hang.
    auto start = Clock::now();
    ASSERT_EQ(engine->Stop(), S_OK);
    EXPECT_LT(Clock::now() - start, TestBound(std::chrono::seconds(10)));

    // A season big enough that a refresh is still reading when Stop comes.
    const std::string path = MakeSeason();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // The recursive query makes 300000 rows for competition 10, so reading the season takes long
    // enough for Stop to come during it.
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE BIG (COMPID INTEGER, TEXT TEXT);"
                           "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c LIMIT 300000) "
                           "INSERT INTO BIG SELECT 10, 'row ' || x FROM c;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    CComBSTR p(path);
    engine->put_SeasonDBPath(p);
    engine->put_CompID(10);
    engine->put_WebCastEnabled(1);
    ASSERT_EQ(engine->Start(), S_OK);
    // Gives the loop time to begin its first refresh before Stop.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));  // the first refresh is under way
    start = Clock::now();
    ASSERT_EQ(engine->Stop(), S_OK);
    EXPECT_LT(Clock::now() - start, TestBound(std::chrono::seconds(10)));
}

TEST_F(CastLoopTest, AThousandStartsAndStopsWhileClientsEditAndSetOptions) {
    std::atomic<bool> done{false};
    std::atomic<int> edits{0};
    // Each editor adds plays and flips the CurPoss option as fast as it can until done, racing the
    // engine's starts and stops.
    const auto editor = [&](int base) {
        CComPtr<IXMLDOMDocument2> client;
        CreateXmlDocument(&client);
        CComBSTR root("plays"), name("CurPoss");
        for (int i = 0; !done; ++i) {
            CComPtr<IXMLDOMNode> node;
            client->createElement("play", &node);
            node->setAttribute("ID", std::to_string(base + i));
            long ok = 0;
            engine->PbpAddXml(root, 0, 0, node, &ok);
            engine->SetOption(name, CComVariant(i % 2 ? "H" : "V"));
            ++edits;
            std::this_thread::yield();
        }
    };
    // The two bases keep the play IDs of the two threads apart.
    std::thread a(editor, 1000000), b(editor, 2000000);
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(engine->Start(), S_OK);
        ASSERT_EQ(engine->Stop(), S_OK);
    }
    done = true;
    a.join();
    b.join();
    // Proves that the editors did run alongside the starts and stops.
    EXPECT_GT(edits.load(), 0);
    EXPECT_EQ(Running(), 0);
}

}  // namespace
