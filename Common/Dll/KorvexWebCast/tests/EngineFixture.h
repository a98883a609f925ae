#pragma once
// An engine for the tests, its reports captured, a settings folder of its
// own, and a small season file.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Common/Dll/KorvexWebCast/KorvexWebCast.h"
#include "Common/Dll/KorvexWebCast/PbpWebCastXml.h"
#include "Platform/ConfigFolder.h"
#include "Platform/TempFolder.h"

using KorvexWebCast2::CKorvexWebCast;

inline void Exec(sqlite3* db, const std::string& sql) {
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << sql << ": " << (error ? error : "");
    sqlite3_free(error);
}

// The XML of what the XPath selects in the document (empty: nothing).
inline std::string SelectedXml(IXMLDOMNode* doc, const std::string& xpath) {
    CComPtr<IXMLDOMNode> node;
    std::string xml;
    if (doc && doc->selectSingleNode(xpath, &node) == S_OK) node->get_xml(&xml);
    return xml;
}

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetPlixConfigFolder(dir.File("config"));
        engine = std::make_unique<CKorvexWebCast>();
        engine->SetErrorReporter([this](const std::string& text) {
            std::lock_guard<std::mutex> lock(reportMutex);
            reports.push_back(text);
        });
        engine->SetProgramFolder(dir.File("program"));
    }
    void TearDown() override {
        engine.reset();
        if (writer) sqlite3_close(writer);
        SetPlixConfigFolder("");
    }

    std::vector<std::string> Reports() {
        std::lock_guard<std::mutex> lock(reportMutex);
        return reports;
    }
    std::string Xml(const std::string& xpath, CKorvexWebCast* e = nullptr) {
        return SelectedXml((e ? e : engine.get())->CopyDocument(), xpath);
    }

    // A season: a match table and a team table, a table read whole, a
    // table with a lower-case compid, the database engine's own tables
    // ("~TMP", "sqlite_sequence") and a view (none of them read), a column
    // that cannot be an attribute name.
    std::string MakeSeason() {
        const std::string path = dir.File("season.sqlite");
        EXPECT_EQ(sqlite3_open(path.c_str(), &writer), SQLITE_OK);
        Exec(writer,
             "PRAGMA journal_mode=WAL;"
             "CREATE TABLE TEAMS (TMID INTEGER PRIMARY KEY AUTOINCREMENT, NAME TEXT, RATE REAL);"
             "CREATE TABLE COMPETITIONS (COMPID INTEGER PRIMARY KEY, H_TMID INTEGER, V_TMID INTEGER, DATE DATETIME);"
             "CREATE TABLE PERIODS (COMPID INTEGER, PERIODNUM INTEGER, SCORE INTEGER);"
             "CREATE TABLE \"~TMP\" (A INTEGER);"
             "CREATE TABLE \"odd 'name\" (\"bad col\" TEXT, compid INTEGER, OK TEXT);"
             "CREATE VIEW V AS SELECT * FROM TEAMS;"
             "INSERT INTO TEAMS VALUES (1, 'Hawks & <Co>', 0.1), (2, NULL, 2.5);"
             "INSERT INTO COMPETITIONS VALUES (10, 1, 2, '2009-07-03'), (11, 2, 1, NULL);"
             "INSERT INTO PERIODS VALUES (10, 1, 25), (11, 1, 20), (10, 2, NULL);"
             "INSERT INTO \"~TMP\" VALUES (1);"
             "INSERT INTO \"odd 'name\" VALUES ('x', 11, 'kept');");
        engine->SetCurrentDB(path);
        engine->SetCompId(10);
        return path;
    }

    TempFolder dir;
    std::unique_ptr<CKorvexWebCast> engine;
    sqlite3* writer = nullptr;
    std::mutex reportMutex;
    std::vector<std::string> reports;
};
