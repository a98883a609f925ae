// One full cycle of the webcast's outputs for a finished 5-game match with
// about 450 play nodes: the refresh after a play, the copy of the document,
// each of the five stylesheets applied once and the datagrams of the game
// XML built (their 80 ms pacing left out). Printed beside a raw libxslt
// transform of the same document with the same stylesheets and a raw
// sqlite3 read of the same rows, and with the longest time the cycle held
// the engine lock.

#include <benchmark/benchmark.h>
#include <libxslt/transform.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "Common/Dll/KorvexWebCast/KorvexWebCast.h"
#include "Common/Dll/KorvexWebCast/PbpWebCastXml.h"
#include "Common/Dll/ZorWebCast/KorvexWebCast.h"
#include "Common/Dll/ZorWebCast/WebCastDatagram.h"
#include "Common/Dll/ZorWebCast/WebCastResources.h"
#include "Common/Dll/ZorWebCast/WebCastText.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/ConfigFolder.h"
#include "Platform/Format.h"
#include "Platform/TempFolder.h"
#include "bench/RawFileSave.h"
#include "bench/RawSeasonRead.h"
#include "bench/SecondWriter.h"
#include "tools/SampleSeason.h"

using ZorWebCast::CKorvexWebCast;

namespace {

// The sample season's match, finished in five games, every player with a
// SEASON row per game; the engine hosted by the program, with the match's
// play-by-play (5 games of 45 rallies of 2 plays) and 450 "play" nodes.
class COutputSeason {
public:
    COutputSeason() {
        GKorvexNameGenerator::SetDataRoot(m_dir.Path().string());
        SetPlixConfigFolder(m_dir.File("config"));
        m_ids = CreateSampleSeason("Outputs");
        GKorvexSeasonDBClient::CloseSeason();
        m_path = GKorvexNameGenerator::GetSeasonDBPath("Outputs");
        sqlite3* db = nullptr;
        sqlite3_open(m_path.c_str(), &db);
        std::string sql = Format(
            "BEGIN; UPDATE COMPETITIONS SET DATE = '2026-09-05', STARTTIME = '19:00:00', ENDTIME = '21:10:00', "
            "STATUS = 0, NUMPERIODS = 5, LEAGUEID = 4411, CSTV_COMPID = 99 WHERE COMPID = %lu;",
            m_ids.compId);
        const int home[] = {25, 22, 25, 23, 15}, visitor[] = {20, 25, 19, 25, 12};
        for (int g = 1; g <= 5; ++g)
            sql += Format(
                "INSERT INTO PERIODS (COMPID, TMID, PERIODNUM, SCORE) VALUES (%lu, %lu, %d, %d), (%lu, %lu, %d, %d);"
                "INSERT INTO SEASON (COMPID, PERIODNUM, PLRID, PLAYED, STARTED, INGAME, K, E, OA, ASSIST, EASSIST, "
                "OASSIST, SA, SE, SO, DIG, RE, REC, BS, BA, BE, BHE) "
                "SELECT %lu, %d, PLRID, 1, %d, PLRID %% 2, PLRID %% 5, PLRID %% 3, PLRID %% 7, PLRID %% 4, "
                "PLRID %% 2, PLRID %% 6, PLRID %% 2, PLRID %% 3, PLRID %% 5, PLRID %% 4, PLRID %% 2, PLRID %% 3, "
                "PLRID %% 2, PLRID %% 3, PLRID %% 2, PLRID %% 2 FROM ROSTERS;",
                m_ids.compId, m_ids.homeTeam, g, home[g - 1], m_ids.compId, m_ids.visitorTeam, g, visitor[g - 1],
                m_ids.compId, g, g == 1 ? 1 : 0);
        sql += "COMMIT;";
        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
        sqlite3_close(db);

        CKorvexWebCast* raw = nullptr;
        CKorvexWebCast::CreateInstance(&raw);
        m_engine.Attach(raw);
        m_engine->put_Log(0);
        m_engine->SetHostPath("/usr/bin/Plix");
        CComBSTR p(m_path), url("ftp://127.0.0.1/live/game.htm");
        m_engine->put_SeasonDBPath(p);
        m_engine->put_UploadURL(url);
        m_engine->put_CompID(static_cast<long>(m_ids.compId));
        m_engine->RefreshDatabase();
        for (const auto& [name, value] : {std::pair<const char*, const char*>{"CurPeriod", "5"},
                                          {"CurPoss", "H"},
                                          {"xmlversion", "1"},
                                          {"PlayClock", "00:00"}})
            m_engine->SetOptionText(name, value);
        AddPlays();
    }
    ~COutputSeason() {
        m_engine.Release();
        SetPlixConfigFolder("");
        GKorvexNameGenerator::SetDataRoot("");
    }
    CKorvexWebCast& Engine() { return *m_engine; }
    const std::string& Path() const { return m_path; }
    const SSampleSeason& Ids() const { return m_ids; }

private:
    void AddPlays() {
        long ok = 0, id = 1;
        CComBSTR none;
        const auto add = [&](long parent, const std::string& text) {
            CComBSTR line(text);
            m_engine->Add(parent, ZORCAST_ID_LAST, ++id, 0, line, none, &ok);
            return id;
        };
        CComBSTR match("Visitors at Home");
        m_engine->Add(ZORCAST_ID_ROOT, ZORCAST_ID_LAST, 1, 0, match, none, &ok);
        CComPtr<IXMLDOMDocument2> client;
        CreateXmlDocument(&client);
        CComBSTR plays("plays");
        CComPtr<IXMLDOMNode> root;
        client->createElement("plays", &root);
        root->setAttribute("ID", "100000");
        m_engine->PbpAddXml(plays, 0, 0, root, &ok);
        for (int g = 1; g <= 5; ++g) {
            const long game = add(1, Format("Game %d", g));
            for (int r = 1; r <= 45; ++r) {
                const long rally = add(game, Format("VIS %d - HOM %d", r / 2, (r + 1) / 2));
                add(rally, Format("Serve by #%d", r % 12 + 1));
                add(rally, Format("Kill by #%d Player Name", r % 12 + 1));
                CComPtr<IXMLDOMNode> play;
                client->createElement("play", &play);
                play->setAttribute("ID", std::to_string(100000 + g * 100 + r));
                play->setAttribute("number", std::to_string(r));
                play->setAttribute("serveteam", "HOM");
                play->setAttribute("point", "HOM");
                play->setAttribute("vscore", std::to_string(r / 2));
                play->setAttribute("hscore", std::to_string((r + 1) / 2));
                play->setAttribute("text", Format("Kill by #%d Player Name", r % 12 + 1));
                m_engine->PbpAddXml(plays, 100000, 0, play, &ok);
                play.Release();
                client->createElement("play", &play);
                play->setAttribute("ID", std::to_string(200000 + g * 100 + r));
                play->setAttribute("text", "Substitution");
                m_engine->PbpAddXml(plays, 100000, 0, play, &ok);
            }
        }
    }

    TempFolder m_dir;
    std::string m_path;
    SSampleSeason m_ids;
    CComPtr<CKorvexWebCast> m_engine;
};

COutputSeason& Season() {
    static COutputSeason season;
    return season;
}

// The scorer's next play, written by another connection outside the timing.
void ScorePlay(CBenchSecondWriter& writer, int kills) {
    writer.Write(Format("UPDATE SEASON SET K = %d WHERE COMPID = %lu AND PERIODNUM = 5 AND PLRID = %d", kills,
                        Season().Ids().compId, 2));
}

void BM_WebCastOutputCycle(benchmark::State& state) {
    COutputSeason& season = Season();
    CKorvexWebCast& engine = season.Engine();
    CBenchSecondWriter writer(season.Path());
    long long lockNs = 0;
    int kills = 0;
    size_t datagramCount = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ScorePlay(writer, ++kills);
        state.ResumeTiming();
        if (!engine.RefreshDatabase()) state.SkipWithError("refresh failed");
        lockNs = std::max(lockNs, engine.LastSwapNanoseconds());
        // The copy is taken under the engine lock, whole.
        const auto copyStart = std::chrono::steady_clock::now();
        CComPtr<IXMLDOMDocument2> copy = engine.CopyWebCastDocument();
        lockNs = std::max<long long>(
            lockNs,
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - copyStart).count());
        std::string page, pbp, xml, score;
        CComPtr<IXMLDOMNode> summary;
        if (!engine.TransformToText(0, copy, &page) || !engine.TransformToText(1, copy, &pbp) ||
            !engine.TransformToText(3, copy, &xml) || !engine.TransformToNode(4, copy, &summary) ||
            !engine.TransformToText(6, copy, &score))
            state.SkipWithError("a transform failed");
        std::vector<std::string> datagrams;
        BuildWebCastDatagrams("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n" + MarkupToLatin1(xml), datagrams);
        datagramCount = datagrams.size();
        benchmark::DoNotOptimize(page.size() + pbp.size() + score.size());
    }
    state.counters["lock_ms_max"] = static_cast<double>(lockNs) / 1e6;
    state.counters["datagrams"] = static_cast<double>(datagramCount);
    CComPtr<IXMLDOMNodeList> plays;
    long n = 0;
    if (SUCCEEDED(engine.CopyWebCastDocument()->selectNodes("//PlayByPlayCstv//play", &plays))) plays->get_length(&n);
    state.counters["play_nodes"] = static_cast<double>(n);
}
BENCHMARK(BM_WebCastOutputCycle)->Unit(benchmark::kMillisecond);

// One pass as the final upload runs it, writes included: the refresh after
// a play, one copy of the document, and every output the pass makes built
// and written (the two pages and the game XML for CSTV, written as files,
// with the empty file that follows the game XML). Reports the CPU time of
// the pass, the copies it took and the longest hold of the engine lock
// (what a scorer's call into the engine may wait for), beside
// BM_RawPassWithWrites. With the argument 1 the web output sends the game
// XML instead of the pages: two outputs of the pass send the same game XML.
void BM_WebCastPassWithWrites(benchmark::State& state) {
    COutputSeason& season = Season();
    CKorvexWebCast& engine = season.Engine();
    TempFolder out;
    std::filesystem::create_directories(out.Path() / "live");
    CComBSTR page(("file://" + (out.Path() / "live" / "game.htm").string()).c_str());
    CComBSTR cstv(("file://" + (out.Path() / "cstv.xml").string()).c_str());
    engine.put_UploadURL(page);
    engine.put_CstvUrl(cstv);
    engine.put_CstvEnabled(1);
    engine.put_OutputXML(state.range(0));
    CBenchSecondWriter writer(season.Path());
    int kills = 100;
    long long lockNs = 0, copies = 0, gameXmls = 0;
    long delivered = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ScorePlay(writer, ++kills);
        const long long before = engine.DocumentCopies(), xmlsBefore = engine.GameXmlTransforms();
        state.ResumeTiming();
        engine.FinalUpload(&delivered);
        state.PauseTiming();
        copies = std::max(copies, engine.DocumentCopies() - before);
        gameXmls = std::max(gameXmls, engine.GameXmlTransforms() - xmlsBefore);
        lockNs = std::max(lockNs, engine.LastSwapNanoseconds());
        if (!delivered) state.SkipWithError("an output was not delivered");
        state.ResumeTiming();
    }
    engine.put_CstvEnabled(0);
    engine.put_OutputXML(0);
    CComBSTR ftp("ftp://127.0.0.1/live/game.htm");
    engine.put_UploadURL(ftp);
    state.counters["copies_per_pass"] = static_cast<double>(copies);
    state.counters["game_xmls_per_pass"] = static_cast<double>(gameXmls);
    state.counters["lock_ms_max"] = static_cast<double>(lockNs) / 1e6;
    state.counters["page_bytes"] = static_cast<double>(std::filesystem::file_size(out.Path() / "live" / "game.htm"));
}
BENCHMARK(BM_WebCastPassWithWrites)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The library engine's pass on the same match, beside the server engine's:
// its rebuild after the scorer's next play (the match's rows read, the
// changed ones put in place) and its output timer's tick, with the same
// play-by-play. Reports the longest and the mean hold of its engine lock
// in a pass, what a scorer's call into it may wait for.
void BM_LibraryEnginePass(benchmark::State& state) {
    COutputSeason& season = Season();
    KorvexWebCast2::CKorvexWebCast engine;
    engine.SetCurrentDB(season.Path());
    engine.SetCompId(static_cast<int>(season.Ids().compId));
    for (const char* name : {"CurPoss", "CurPeriod", "CurGameStatus", "xmlversion", "PlayClock"})
        engine.SetOption(name, "1");
    int ok = 0;
    long id = 1;
    engine.PlayByPlay().Add(ZORCAST_ID_ROOT, ZORCAST_ID_LAST, 1, 0, L"Visitors at Home", L"", &ok);
    for (int g = 1; g <= 5; ++g) {
        const long game = ++id;
        engine.PlayByPlay().Add(1, ZORCAST_ID_LAST, game, 0, Utf8ToWide(Format("Game %d", g)).c_str(), L"", &ok);
        for (int r = 1; r <= 45; ++r) {
            const long rally = ++id;
            engine.PlayByPlay().Add(game, ZORCAST_ID_LAST, rally, 0,
                                    Utf8ToWide(Format("VIS %d - HOM %d", r / 2, (r + 1) / 2)).c_str(), L"", &ok);
            for (const char* play : {"Serve by #%d", "Kill by #%d Player Name"})
                engine.PlayByPlay().Add(rally, ZORCAST_ID_LAST, ++id, 0, Utf8ToWide(Format(play, r % 12 + 1)).c_str(),
                                        L"", &ok);
        }
    }
    if (engine.RebuildNow() != 1) state.SkipWithError("rebuild failed");
    CBenchSecondWriter writer(season.Path());
    long long worst = 0, all = 0;
    int kills = 1000;
    for (auto _ : state) {
        state.PauseTiming();
        ScorePlay(writer, ++kills);
        state.ResumeTiming();
        if (engine.RebuildNow() != 1) state.SkipWithError("rebuild failed");
        long long held = engine.LastLockHoldNanoseconds();
        const auto tick = std::chrono::steady_clock::now();
        KorvexWebCast2::CKorvexWebCast::HtmlThread(0, reinterpret_cast<intptr_t>(&engine));
        held += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - tick).count();
        worst = std::max(worst, held);
        all += held;
    }
    state.counters["lock_ms_max"] = static_cast<double>(worst) / 1e6;
    state.counters["lock_ms_mean"] = static_cast<double>(all) / 1e6 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LibraryEnginePass)->Unit(benchmark::kMillisecond);

// The stylesheets as the engine loads them (the game XML's with its
// statistics groups filled in), compiled by libxslt.
std::vector<xsltStylesheetPtr> EngineStylesheets(std::initializer_list<int> ids) {
    std::vector<xsltStylesheetPtr> sheets;
    for (int id : ids) {
        const SWebCastResource* r = FindWebCastResource("XSLT", id);
        const std::string text =
            WithGameXmlGroups(CodePageToUtf8(std::string(reinterpret_cast<const char*>(r->data), r->size)));
        xmlDocPtr sheet = xmlReadMemory(text.data(), static_cast<int>(text.size()), "s.xsl", nullptr, XML_PARSE_NONET);
        sheets.push_back(xsltParseStylesheetDoc(sheet));
    }
    return sheets;
}

// Every table the snapshot reads, filtered as it filters them.
std::vector<std::string> SnapshotQueries(sqlite3* db) {
    std::vector<std::string> queries;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite_%'", -1, &st,
                       nullptr);
    const SSampleSeason& ids = Season().Ids();
    while (sqlite3_step(st) == SQLITE_ROW) {
        const std::string table = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_stmt* cols = nullptr;
        bool comp = false, team = false;
        if (sqlite3_prepare_v2(db, ("SELECT * FROM \"" + table + "\" LIMIT 0").c_str(), -1, &cols, nullptr) ==
            SQLITE_OK)
            for (int c = 0; c < sqlite3_column_count(cols); ++c) {
                comp = comp || std::string(sqlite3_column_name(cols, c)) == "COMPID";
                team = team || std::string(sqlite3_column_name(cols, c)) == "TMID";
            }
        sqlite3_finalize(cols);
        if (comp)
            queries.push_back(Format("SELECT * FROM \"%s\" WHERE COMPID = %lu", table.c_str(), ids.compId));
        else if (team)
            queries.push_back(
                Format("SELECT * FROM \"%s\" WHERE TMID IN (%lu, %lu)", table.c_str(), ids.homeTeam, ids.visitorTeam));
    }
    sqlite3_finalize(st);
    return queries;
}

// libxslt's transform of a document with a stylesheet, as text.
std::string RawTransform(xsltStylesheetPtr sheet, xmlDocPtr doc) {
    xmlDocPtr result = xsltApplyStylesheet(sheet, doc, nullptr);
    xmlChar* out = nullptr;
    int length = 0;
    xsltSaveResultToString(&out, &length, result, sheet);
    std::string text(out ? reinterpret_cast<const char*>(out) : "", static_cast<size_t>(length));
    xmlFree(out);
    xmlFreeDoc(result);
    return text;
}

// The raw baseline of the output cycle: libxslt's own transform of the
// same document (parsed once) with the same five stylesheets as the engine
// loads them, and the same rows read with sqlite3.
void BM_RawXsltAndSqlite(benchmark::State& state) {
    COutputSeason& season = Season();
    std::string text;
    season.Engine().CopyWebCastDocument()->get_xml(&text);
    xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), "webcast.xml", nullptr, XML_PARSE_NONET);
    std::vector<xsltStylesheetPtr> sheets = EngineStylesheets({261, 218, 279, 276, 277});
    sqlite3* db = nullptr;
    sqlite3_open_v2(season.Path().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    const std::vector<std::string> queries = SnapshotQueries(db);
    size_t bytes = 0;
    for (auto _ : state) {
        bytes += ReadEveryRow(db, queries);
        for (xsltStylesheetPtr sheet : sheets) bytes += RawTransform(sheet, doc).size();
    }
    benchmark::DoNotOptimize(bytes);
    sqlite3_close(db);
    for (xsltStylesheetPtr sheet : sheets) xsltFreeStylesheet(sheet);
    xmlFreeDoc(doc);
}
BENCHMARK(BM_RawXsltAndSqlite)->Unit(benchmark::kMillisecond);

// The raw baseline of BM_WebCastPassWithWrites, the same work with plain
// calls: the match's rows read with sqlite3, one copy of the document, the
// two pages and the game XML transformed by libxslt with the engine's
// stylesheets, and the four files the pass writes (the pages, the game XML
// and the empty file that follows it) saved whole with POSIX calls.
void BM_RawPassWithWrites(benchmark::State& state) {
    COutputSeason& season = Season();
    std::string text;
    season.Engine().CopyWebCastDocument()->get_xml(&text);
    xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), "webcast.xml", nullptr, XML_PARSE_NONET);
    std::vector<xsltStylesheetPtr> sheets = EngineStylesheets({261, 218, 279});
    sqlite3* db = nullptr;
    sqlite3_open_v2(season.Path().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    const std::vector<std::string> queries = SnapshotQueries(db);
    TempFolder out;
    const std::string files[] = {out.File("game.htm"), out.File("game_pbp.htm"), out.File("cstv.xml")};
    size_t bytes = 0;
    for (auto _ : state) {
        bytes += ReadEveryRow(db, queries);
        xmlDocPtr copy = xmlCopyDoc(doc, 1);
        for (size_t i = 0; i < sheets.size(); ++i) {
            std::string result = RawTransform(sheets[i], copy);
            if (i == 2) result = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n" + MarkupToLatin1(result);
            bytes += result.size();
            if (!RawSaveFile(files[i], std::vector<uint8_t>(result.begin(), result.end())))
                state.SkipWithError("a write failed");
        }
        if (!RawSaveFile(out.File("cstv.zzz"), {})) state.SkipWithError("a write failed");
        xmlFreeDoc(copy);
    }
    benchmark::DoNotOptimize(bytes);
    sqlite3_close(db);
    for (xsltStylesheetPtr sheet : sheets) xsltFreeStylesheet(sheet);
    xmlFreeDoc(doc);
}
BENCHMARK(BM_RawPassWithWrites)->Unit(benchmark::kMillisecond);

}  // namespace
