/*
 * Sets up a webcast engine for each test and a shared environment for the whole test program. The
 * environment sets a temporary settings folder once and writes WebCast.ini there, with the log
 * folder and a CSTV host, before the first engine opens the process-wide log. Each test creates
 * its own engine, points its host path away from the volleyball program and collects its log lines
 * under a mutex. TearDown stops the engine before releasing it, because the log callback refers to
 * the fixture. MakeSeason builds a small SQLite season file whose rows cover the edge cases the
 * tests read.
 */
#pragma once
// An engine for the tests, with its log lines captured, a settings folder
// of its own for the whole test program, and a small season file.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <mutex>
#include <string>
#include <vector>

#include "Common/Dll/ZorWebCast/KorvexWebCast.h"
#include "Common/Dll/ZorWebCast/testkit/WebCastDocument.h"
#include "Platform/ConfigFolder.h"
#include "Platform/TempFolder.h"

using ZorWebCast::CKorvexWebCast;

// One settings and log folder for the whole program: the log of the
// webcast server is process-wide and opens with the first engine.
class CWebCastEnvironment : public ::testing::Environment {
public:
    // Runs once before any test. The folder must be set and the ini written before the first
    // engine is created, since that engine opens the log with these settings.
    void SetUp() override {
        m_dir = std::make_unique<TempFolder>();
        SetPlixConfigFolder(m_dir->Path().string());
        FILE* f = fopen(m_dir->File("WebCast.ini").c_str(), "w");
        // LogFolder points the server's log into the same temporary folder, and CstvHost gives a
        // host name under the example.test domain.
        fprintf(f, "[WebCast]\nLogFolder=%s\nCstvHost=cstv.example.test\n", m_dir->Path().c_str());
        fclose(f);
    }
    void TearDown() override {
        // The global setting is cleared before the folder it names is deleted.
        SetPlixConfigFolder("");
        m_dir.reset();
    }

private:
    std::unique_ptr<TempFolder> m_dir;
};

class WebCastTest : public ::testing::Test {
protected:
    void SetUp() override {
        CKorvexWebCast* raw = nullptr;
        // CreateInstance hands over a raw pointer; Attach takes that reference without adding
        // another.
        ASSERT_EQ(CKorvexWebCast::CreateInstance(&raw), S_OK);
        engine.Attach(raw);
        // Not the volleyball program, whatever folder the tests run in.
        engine->SetHostPath("/opt/host/other");
        // The engine may call the sink from its own threads, so every push happens under the
        // mutex.
        engine->SetLogSink([this](const std::string& line) {
            std::lock_guard<std::mutex> lock(logMutex);
            logs.push_back(line);
        });
    }
    void TearDown() override {
        // Stopping first keeps the engine from calling the log callback into a fixture that is
        // being torn down.
        if (engine) engine->Stop();
        engine.Release();
    }

    // Returns a copy taken under the lock, so a test can read it while the engine keeps logging.
    std::vector<std::string> Logs() {
        std::lock_guard<std::mutex> lock(logMutex);
        return logs;
    }
    std::string DocXml(const std::string& xpath) { return SelectedXml(engine->GetWebCastDocument(), xpath); }
    std::string Option(const std::string& name) { return engine->GetOptionText(name); }

    // A season file: two teams of a match, a third team, two matches.
    std::string MakeSeason(const std::string& name = "season.sqlite") {
        const std::string path = dir.File(name);
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        // The rows cover edge cases: WAL journaling, a table name with a space and a quote, a
        // view, an extra NOTES table, NULL dates and ids, names padded with spaces or made only of
        // spaces, and accented text.
        const char* sql =
            "PRAGMA journal_mode=WAL;"
            "CREATE TABLE TEAMS (TMID INTEGER PRIMARY KEY, ABBREV TEXT, GENDER BOOLEAN, CSTV_TMID INTEGER);"
            "CREATE TABLE COMPETITIONS (COMPID INTEGER PRIMARY KEY, V_TMID INTEGER, H_TMID INTEGER, DATE DATETIME,"
            " STARTTIME DATETIME, ENDTIME DATETIME, CSTV_COMPID INTEGER);"
            "CREATE TABLE ROSTERS (PLRID INTEGER PRIMARY KEY, TMID INTEGER, NUMBER TEXT, FIRSTNAME TEXT,"
            " LASTNAME TEXT);"
            "CREATE TABLE PERIODS (COMPID INTEGER, TMID INTEGER, PERIODNUM INTEGER, SCORE INTEGER);"
            "CREATE TABLE NOTES (ID INTEGER, TEXT TEXT);"
            "CREATE TABLE \"ODD 'NAME\" (TMID INTEGER, COMPID INTEGER, RATE REAL);"
            "CREATE VIEW PERIODVIEW AS SELECT * FROM PERIODS;"
            "INSERT INTO TEAMS VALUES (1, 'HCH', 0, 77), (2, 'RVR', 1, NULL), (3, 'OTH', 1, 5);"
            "INSERT INTO COMPETITIONS VALUES (10, 2, 1, '2009-07-03', '19:00:00', '2009-07-03 21:15:30', 1234),"
            " (11, 3, 1, NULL, NULL, NULL, NULL);"
            "INSERT INTO ROSTERS VALUES (100, 1, '7', '  Kim ', ' Lee  '), (101, 1, '8', '   ', 'Lee'),"
            " (102, 2, '9', 'Zoë', 'Çelik'), (103, 2, '10', 'A', NULL), (104, 3, '1', 'Not', 'Here');"
            "INSERT INTO PERIODS VALUES (10, 1, 1, 25), (10, 2, 1, 20), (11, 1, 1, 15);"
            "INSERT INTO NOTES VALUES (1, 'not copied');"
            "INSERT INTO \"ODD 'NAME\" VALUES (1, 10, 0.5), (2, 11, 1.25);";
        char* error = nullptr;
        // sqlite3_exec runs every statement in the string and fills error on failure; that message
        // is printed with the failed expectation.
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
        return path;
    }

    TempFolder dir;
    CComPtr<CKorvexWebCast> engine;
    std::mutex logMutex;
    std::vector<std::string> logs;
};
