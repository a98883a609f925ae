// The library engine's rebuild from real season files, and its worker's and
// timer's lives.
#include <atomic>
#include <filesystem>
#include <thread>

#include "Common/Dll/KorvexWebCast/tests/EngineFixture.h"
#include "Common/Dll/KorvexWebCast/tests/WaitFor.h"
#include "Platform/testkit/FileText.h"
#include "Platform/testkit/Slowness.h"

namespace {

using namespace std::chrono_literals;

// The Database tree expected for match 10 of MakeSeason. Tables come in byte order of their names,
// so the upper-case ones come before "odd 'name". COMPETITIONS and PERIODS keep only COMPID 10
// rows. TEAMS is read whole. "odd 'name" keeps its compid 11 row because only the upper-case
// COMPID column filters. NULLs become empty attributes, "&" and "<" are escaped, and the "bad col"
// column, "~TMP", sqlite_sequence and view V are left out.
const char kDatabase10[] =
    "<Database Name=\"Korvex\" Type=\"SingleGame\" Provider=\"ADO\" CompID=\"10\"><Tables>"
    "<Table Name=\"COMPETITIONS\"><Data><row COMPID=\"10\" H_TMID=\"1\" V_TMID=\"2\" DATE=\"2009-07-03\"/></Data>"
    "</Table>"
    "<Table Name=\"PERIODS\"><Data><row COMPID=\"10\" PERIODNUM=\"1\" SCORE=\"25\"/>"
    "<row COMPID=\"10\" PERIODNUM=\"2\" SCORE=\"\"/></Data></Table>"
    "<Table Name=\"TEAMS\"><Data><row TMID=\"1\" NAME=\"Hawks &amp; &lt;Co&gt;\" RATE=\"0.1\"/>"
    "<row TMID=\"2\" NAME=\"\" RATE=\"2.5\"/></Data></Table>"
    "<Table Name=\"odd 'name\"><Data><row compid=\"11\" OK=\"kept\"/></Data></Table>"
    "</Tables></Database>";

TEST_F(EngineTest, AFreshEngineHoldsAnEmptyPlayByPlayOnly) {
    std::string xml;
    engine->CopyDocument()->get_xml(&xml);
    // The serializer ends each line with CRLF. Before any rebuild the document holds PlayByPlay
    // and nothing else.
    EXPECT_EQ(xml, "<?xml version=\"1.0\"?>\r\n<Webcast><PlayByPlay/></Webcast>\r\n");
    BOOL running = TRUE;
    EXPECT_EQ(engine->get_Running(&running), S_OK);
    EXPECT_FALSE(running);
}

TEST_F(EngineTest, ARebuildReadsEveryTableInNameOrderWithOnlyTheMatchFilter) {
    MakeSeason();
    engine->SetOption("CurPoss", "H");
    // An integer option is stored as its decimal text and comes out as "2" in Options.
    engine->SetOption("CurPeriod", 2);
    // A name that is not a valid element name is dropped from Options.
    engine->SetOption("not a name", "skipped");
    std::string never;
    engine->GetOption("Unset", never);
    ASSERT_EQ(engine->RebuildNow(), 1);

    EXPECT_EQ(Xml("/Webcast/Database"), kDatabase10);
    // Options are written in name order: "CurPeriod" sorts before "CurPoss" because 'e' comes
    // before 'o'.
    EXPECT_EQ(Xml("/Webcast/Options"), "<Options><CurPeriod>2</CurPeriod><CurPoss>H</CurPoss><Unset/></Options>");
    CComPtr<IXMLDOMNodeList> parts;
    ASSERT_EQ(engine->CopyDocument()->selectNodes("/Webcast/*", &parts), S_OK);
    std::string order;
    for (long i = 0, n = (parts->get_length(&n), n); i < n; ++i) {
        CComPtr<IXMLDOMNode> part;
        std::string name;
        parts->get_item(i, &part);
        part->get_nodeName(&name);
        order += name + " ";
    }
    EXPECT_EQ(order, "PlayByPlay Options Database ");
    EXPECT_TRUE(Reports().empty());
    // The rebuild held the document lock for a measurable time and recorded it.
    EXPECT_GT(engine->LastLockHoldNanoseconds(), 0);
}

TEST_F(EngineTest, LaterRebuildsEqualAFreshReadAfterEveryKindOfChange) {
    const std::string path = MakeSeason();
    ASSERT_EQ(engine->RebuildNow(), 1);
    const std::vector<std::pair<const char*, std::string>> changes = {
        {"nothing", ""},
        {"a value", "UPDATE PERIODS SET SCORE = 26 WHERE COMPID = 10 AND PERIODNUM = 1"},
        {"a null", "UPDATE TEAMS SET RATE = NULL WHERE TMID = 1"},
        {"a row of the match", "INSERT INTO PERIODS VALUES (10, 3, 15)"},
        {"a row of another match", "INSERT INTO PERIODS VALUES (11, 2, 15)"},
        {"a row read whole", "DELETE FROM TEAMS WHERE TMID = 2"},
        {"most rows", "UPDATE PERIODS SET SCORE = SCORE + 1"},
        {"a new table", "CREATE TABLE ASTATS (COMPID INTEGER, K INTEGER); INSERT INTO ASTATS VALUES (10, 4), (11, 5)"},
        {"a new column", "ALTER TABLE TEAMS ADD COLUMN CITY TEXT DEFAULT 'Here'"},
        {"the match", ""},
    };
    for (const auto& [what, sql] : changes) {
        if (!sql.empty()) Exec(writer, sql);
        // The last case changes no rows and switches the match to 11, so the filtered tables must
        // switch to match 11's rows.
        if (std::string(what) == "the match") engine->SetCompId(11);
        ASSERT_EQ(engine->RebuildNow(), 1) << what;
        // A new engine reading the same file for the same match is the reference that each
        // incremental rebuild must equal.
        CKorvexWebCast fresh;
        fresh.SetCurrentDB(path);
        long compId = 0;
        engine->get_CompID(&compId);
        fresh.SetCompId(static_cast<int>(compId));
        ASSERT_EQ(fresh.RebuildNow(), 1);
        EXPECT_EQ(Xml("/Webcast/Database"), Xml("/Webcast/Database", &fresh)) << what;
    }
    EXPECT_NE(Xml("//Table[@Name='ASTATS']/Data/row[@COMPID='11']"), "");  // the new match's rows
    EXPECT_EQ(Xml("//Table[@Name='ASTATS']/Data/row[@COMPID='10']"), "");

    // With nothing committed, "Database" still goes behind the trees the
    // editor made since.
    int ok = 0;
    CComPtr<IXMLDOMDocument2> scratch;
    CComPtr<IXMLDOMNode> play;
    CreateXmlDocument(&scratch);
    scratch->createElement("plays", &play);
    // Adding play-by-play XML makes a PlayByPlayCstv part and marks the document Dirty. The next
    // rebuild must still place Database after that part, even though the season file has not
    // changed.
    ASSERT_EQ(engine->PlayByPlay().PbpAddXml(L"plays", 0, 0, play, &ok), S_OK);
    ASSERT_EQ(engine->RebuildNow(), 1);
    EXPECT_NE(Xml("/Webcast/PlayByPlayCstv/following-sibling::Database"), "");
    EXPECT_EQ(Xml("/Webcast/Options/Dirty"), "<Dirty>TRUE</Dirty>");
}

TEST_F(EngineTest, AFileThatCannotBeReadKeepsTheLastRowsAndEachErrorIsReportedOnce) {
    const std::string path = MakeSeason();
    // DELETE journaling is needed so that the holder below keeps its exclusive lock after writing,
    // and this engine's reads then fail with "database is locked".
    Exec(writer, "PRAGMA journal_mode=DELETE");
    sqlite3_close(writer);
    writer = nullptr;
    ASSERT_EQ(engine->RebuildNow(), 1);
    // Another program holds the file for itself.
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &holder), SQLITE_OK);
    Exec(holder, "PRAGMA locking_mode=EXCLUSIVE; UPDATE PERIODS SET SCORE = 99 WHERE PERIODNUM = 1;");
    EXPECT_EQ(engine->RebuildNow(), 1);  // the worker goes on
    // The same failure a second time adds no report; only a new error is reported.
    EXPECT_EQ(engine->RebuildNow(), 1);
    // While the file is locked, the previously read rows stay in the document unchanged.
    EXPECT_EQ(Xml("/Webcast/Database"), kDatabase10);
    ASSERT_EQ(Reports().size(), 1u) << Reports()[0] << " / " << Reports()[1];
    EXPECT_EQ(Reports()[0].rfind("CDBException: ", 0), 0u) << Reports()[0];
    EXPECT_NE(Reports()[0].find("locked"), std::string::npos) << Reports()[0];

    sqlite3_close(holder);
    // Once the holder closes, the committed score of 99 is read.
    ASSERT_EQ(engine->RebuildNow(), 1);
    EXPECT_NE(Xml("//Table[@Name='PERIODS']/Data/row[@SCORE='99']"), "");

    // Not a database: a new error, reported; the rows stay.
    const std::string before = Xml("/Webcast/Database");
    // 4096 bytes of text: the file exists but is not a database, which counts as a second,
    // different error.
    WriteFileText(path, std::string(4096, 'x'));
    EXPECT_EQ(engine->RebuildNow(), 1);
    EXPECT_EQ(Xml("/Webcast/Database"), before);
    EXPECT_EQ(Reports().size(), 2u);

    // No file: the worker would end, and no file is made.
    std::filesystem::remove(path);
    // A missing file ends the worker (return 0), and reading it must not create an empty database.
    EXPECT_EQ(engine->RebuildNow(), 0);
    EXPECT_FALSE(std::filesystem::exists(path));
    engine->SetCurrentDB("");
    EXPECT_EQ(engine->RebuildNow(), 0);
}

TEST_F(EngineTest, TheWorkerRebuildsEachIntervalAndEndsWithoutASeasonFile) {
    // Start returns false without settings, yet the worker is started and get_Running reports
    // true.
    EXPECT_FALSE(engine->Start());  // no settings: the worker runs all the same
    BOOL running = FALSE;
    engine->get_Running(&running);
    EXPECT_TRUE(running);
    EXPECT_EQ(engine->GetWaitTimeout(), 1000u);  // one second until configured
    // The first tick, sooner: it finds no file and the worker ends.
    engine->SetWaitTimeout(5);
    // WM_NULL carries no work. Posting it wakes the worker so that the 5 ms wait just set applies
    // to the next tick.
    engine->PostThreadMessageA(WM_NULL, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return !engine->IsThreadRunning(); }));
    engine->get_Running(&running);
    EXPECT_FALSE(running);
    // The output timer stops together with the worker.
    EXPECT_FALSE(engine->OutputTimer().IsRunning());

    MakeSeason();
    engine->Start();
    engine->SetWaitTimeout(5);
    engine->PostThreadMessageA(WM_NULL, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return Xml("/Webcast/Database") == kDatabase10; }));
    engine->SetOption("CurPoss", "V");
    // An option change reaches the document on a later tick without any explicit RebuildNow.
    ASSERT_TRUE(WaitFor([&] { return Xml("/Webcast/Options/CurPoss") == "<CurPoss>V</CurPoss>"; }));
    EXPECT_TRUE(engine->IsThreadRunning());
}

TEST_F(EngineTest, AnIdleWorkerStopsAtOnce) {
    // Stop with no worker running still reports success.
    EXPECT_TRUE(engine->Stop());  // nothing to stop
    MakeSeason();
    engine->Start();
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_TRUE(engine->Stop());
    // Woken at once (on a quiet machine); the bound only catches a hang.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, TestBound(10s));
    EXPECT_FALSE(engine->IsThreadRunning());
}

TEST_F(EngineTest, StopEndsALongRebuildAtOnceAndPutsNothingHalfRead) {
    MakeSeason();
    // 30000 rows make the first rebuild last longer than the 5 ms sleep, so Stop arrives while it
    // is reading.
    Exec(writer,
         "CREATE TABLE BIG (A INTEGER, B TEXT);"
         "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c LIMIT 30000) "
         "INSERT INTO BIG SELECT x, 'row ' || x FROM c;");
    engine->Start();
    engine->SetWaitTimeout(1);
    engine->PostThreadMessageA(WM_NULL, 0, 0);
    std::this_thread::sleep_for(5ms);  // the rebuild is under way
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_TRUE(engine->Stop());
    EXPECT_LT(std::chrono::steady_clock::now() - begin, TestBound(10s));
    // No Database part means the interrupted read was dropped whole rather than published half
    // done.
    EXPECT_TRUE(Xml("/Webcast/Database").empty()) << "the rebuild was not stopped";
    EXPECT_TRUE(Reports().empty());      // a stop is no error
    ASSERT_EQ(engine->RebuildNow(), 1);  // and the next rebuild reads it whole
    CComPtr<IXMLDOMNodeList> rows;
    long n = 0;
    engine->CopyDocument()->selectNodes("//Table[@Name='BIG']/Data/row", &rows);
    rows->get_length(&n);
    EXPECT_EQ(n, 30000);
}

TEST_F(EngineTest, StartsAndStopsAThousandTimesWhileTheClientEdits) {
    MakeSeason();
    std::atomic<bool> done{false};
    // The client thread edits options and play-by-play and runs its own rebuilds while the main
    // thread starts and stops the worker, so all three paths race on the document.
    std::thread client([&] {
        int ok = 0;
        for (long i = 0; !done; ++i) {
            engine->SetOption("CurPeriod", static_cast<int>(i % 5));
            engine->PlayByPlay().Add(ZORCAST_ID_ROOT, ZORCAST_ID_LAST, i % 50, 0, L"Match", L"", &ok);
            // Every seventh pass (i = 0, 7, 14, …) rebuilds on the client thread, concurrently
            // with the worker's own rebuilds.
            if (i % 7 == 0) engine->RebuildNow();
            std::this_thread::sleep_for(10us);  // a busy client, not a spinning one
        }
    });
    for (int i = 0; i < 1000; ++i) {
        engine->Start();
        // Each Stop must succeed even while the client holds or waits for the document.
        ASSERT_TRUE(engine->Stop()) << i;
    }
    done = true;
    client.join();
    EXPECT_FALSE(engine->IsThreadRunning());
    std::string period;
    engine->GetOption("CurPeriod", period);
    EXPECT_FALSE(period.empty());
}

TEST_F(EngineTest, EnginesWhoseTimerTicksEveryMillisecondGoWithoutALateTick) {
    MakeSeason();
    for (int i = 0; i < 50; ++i) {
        auto e = std::make_unique<CKorvexWebCast>();
        e->SetCurrentDB(dir.File("season.sqlite"));
        e->Start();
        // A 1 ms period makes a tick likely to be in flight at destruction.
        e->OutputTimer().StartPeriodic(1);
        // Odd passes wait 1 ms so that ticks have begun. Even passes destroy at once, which covers
        // both timings of teardown.
        if (i % 2) std::this_thread::sleep_for(1ms);
        e.reset();  // a tick after this would use a freed engine
    }
}

}  // namespace
