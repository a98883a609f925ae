#pragma once
// An engine hosted by the volleyball program with the season of
// tests/data/webcast_matches.sql loaded: match 1 in its third game or the
// finished match 2, the program's options, a play-by-play tree and its
// "plays" nodes. The clock is fixed (2009-07-10 21:05 UTC), as are the
// time zone and the AM/PM words, so every output is the same on each run.

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#include "Common/Dll/ZorWebCast/tests/WebCastFixture.h"

class WebCastOutputTest : public WebCastTest {
protected:
    void SetUp() override {
        SaveEnv("TZ", "UTC");
        SaveEnv("LC_ALL", "C");
        WebCastTest::SetUp();
        engine->SetHostPath("/usr/bin/Plix");
        engine->SetClock([] { return time_t(1247259900); });  // 2009-07-10 21:05:00 UTC
        seasonPath = dir.File("Riverton 2009.sqlite");
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(seasonPath.c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        // One transaction, not synced: a test's own file.
        const std::string sql = "PRAGMA synchronous = OFF; BEGIN;" +
                                ReadText(std::string(PLIX_TEST_DATA) + "/webcast_matches.sql") + "COMMIT;";
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        sqlite3_close(db);
        CComBSTR path(seasonPath);
        engine->put_SeasonDBPath(path);
        CComBSTR url("ftp://127.0.0.1/live/game.htm");
        engine->put_UploadURL(url);
    }
    void TearDown() override {
        WebCastTest::TearDown();
        for (auto& [name, value] : savedEnv) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        tzset();
    }

    // Loads a match (1 or 2) with the options the program sets for it.
    void LoadMatch(long compId) {
        ASSERT_EQ(engine->put_CompID(compId), S_OK);
        ASSERT_TRUE(engine->RefreshDatabase()) << (Logs().empty() ? "" : Logs().back());
        const bool live = compId == 1;
        engine->SetOptionText("version", "Plix 1.0");
        engine->SetOptionText("xmlversion", "1");
        engine->SetOptionText("prds", "5");
        engine->SetOptionText("CurPeriod", live ? "3" : "5");
        engine->SetOptionText("CurPoss", live ? "H" : "V");
        engine->SetOptionText("CurGameStatus", live ? "In Progress" : "Intermission");
        engine->SetOptionText("PlayClock", live ? "12:34" : "00:00");
    }

    // The match, a game, a rally and two plays; the "plays" root and two
    // play nodes below it.
    void AddPlayByPlay() {
        const auto add = [&](long parent, long id, long team, const char* text) {
            CComBSTR line(text), shot;
            long ok = 0;
            ASSERT_EQ(engine->Add(parent, ZORCAST_ID_LAST, id, team, line, shot, &ok), S_OK) << text;
        };
        add(ZORCAST_ID_ROOT, 1, 0, "Hillcrest A&M at Riverton");
        add(1, 2, 0, "Game 1");
        add(2, 3, 2, "HCH 1 - RVR 0");
        add(3, 4, 2, "Kill by #3 <script>alert(1)</script> Quinn");
        add(3, 5, 2, "Service ace by #5 Ida \"Izzy\" Moss & co");
        add(1, 6, 0, "Game 2");
        AddPlay(0, "<plays ID=\"500\" game=\"1\"/>");
        AddPlay(500,
                "<play ID=\"501\" number=\"1\" serveteam=\"HCH\" point=\"HCH\" vscore=\"1\" hscore=\"0\" "
                "text=\"Kill by #3 Quinn\"/>");
        AddPlay(500,
                "<play ID=\"502\" number=\"2\" serveteam=\"HCH\" point=\"HCH\" vscore=\"2\" hscore=\"0\" "
                "text=\"Ace by #5 Moss &amp; co\"/>");
    }
    void AddPlay(long parent, const std::string& xml) {
        CComPtr<IXMLDOMDocument2> client;
        CreateXmlDocument(&client);
        VARIANT_BOOL parsed = VARIANT_FALSE;
        ASSERT_EQ(client->loadXML(xml, &parsed), S_OK) << xml;
        CComPtr<IXMLDOMNode> node;
        client->get_documentElement(&node);
        CComBSTR root("plays");
        long ok = 0;
        ASSERT_EQ(engine->PbpAddXml(root, parent, 0, node, &ok), S_OK) << xml;
    }

    // One stylesheet applied to the document as it stands.
    std::string Transform(int kind) {
        CComPtr<IXMLDOMDocument2> copy = engine->CopyWebCastDocument();
        std::string text;
        EXPECT_EQ(engine->TransformToText(kind, copy, &text), 1) << "kind " << kind;
        return text;
    }
    // The game XML as a document of its own.
    CComPtr<IXMLDOMDocument2> GameXml() {
        CComPtr<IXMLDOMDocument2> doc;
        CreateXmlDocument(&doc);
        VARIANT_BOOL ok = VARIANT_FALSE;
        EXPECT_EQ(doc->loadXML(Transform(3), &ok), S_OK);
        return doc;
    }

    // One value from the season file; "?" when the query gives none.
    std::string Sql(const std::string& query) {
        sqlite3* db = nullptr;
        sqlite3_open(seasonPath.c_str(), &db);
        sqlite3_stmt* st = nullptr;
        std::string value = "?";
        if (sqlite3_prepare_v2(db, query.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(st, 0);
            value = text ? reinterpret_cast<const char*>(text) : "";
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
        return value;
    }
    // Changes the season file, as the scorer's program would, and reads it again.
    void Exec(const std::string& sql) {
        sqlite3* db = nullptr;
        sqlite3_open(seasonPath.c_str(), &db);
        ASSERT_EQ(sqlite3_exec(db, ("PRAGMA synchronous = OFF;" + sql).c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
            << sql;
        sqlite3_close(db);
    }
    void Refresh() { ASSERT_TRUE(engine->RefreshDatabase()); }

    static std::string ReadText(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::string seasonPath;

private:
    void SaveEnv(const std::string& name, const char* value) {
        const char* old = getenv(name.c_str());
        savedEnv.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        setenv(name.c_str(), value, 1);
        tzset();
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> savedEnv;
};
