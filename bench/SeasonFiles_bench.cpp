// Season files over a season of 1,000 final matches (five games, twelve
// players and the team player a side, a row for each in every game), each
// beside a raw baseline measured in the same run:
//   - the conference season-to-date export (the home team's conference),
//     beside raw SQL of the same sections and sums;
//   - its import into an empty season in one transaction, beside raw
//     prepared inserts of the same rows;
//   - the home team's season statistics XML, beside the raw two-level
//     queries and a raw libxml2 build and save of the same elements.

#include <benchmark/benchmark.h>
#include <libxml/tree.h>
#include <sqlite3.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/exchange/KorvexCompetitionText.h"
#include "Korvex/core/exchange/KorvexDlgResolveImport.h"
#include "Korvex/core/exchange/KorvexImportExportFileSections.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/Format.h"
#include "Platform/TempFolder.h"
#include "Platform/UIService.h"
#include "Platform/testkit/ScriptedUIService.h"
#include "Volleyball/exchange/PlixImportExportFile.h"
#include "bench/BenchFixture.h"
#include "tools/SampleSeason.h"

namespace {

constexpr int kMatches = 1000;
constexpr int kGames = 5;
const char* const kCounters[] = {"PLAYED", "STARTED", "INGAME",  "K",       "E",   "OA",       "OASSIST",  "EASSIST",
                                 "ASSIST", "SA",      "SE",      "SO",      "REC", "RE",       "DIG",      "BS",
                                 "BA",     "BE",      "OBLOCKS", "OBLOCKA", "BHE", "USERDEF1", "USERDEF2", "USERDEF3"};

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class CSeasonBench : public CBenchImportSeason {
public:
    CSeasonBench() {
        CKorvexDatabase& db = *GKorvexSeasonDBClient::GetDatabase();
        std::vector<int64_t> players;
        CKorvexStatement list(db, "SELECT PLRID FROM ROSTERS ORDER BY PLRID");
        while (list.Step()) players.push_back(list.ColumnInt(0));
        // A fixed seed makes every run build the same scores and counters, so the exported text
        // and its size stay the same from one run to the next.
        std::mt19937 rng(2000);
        // All fixture rows go in under one transaction, committed before the export below reads
        // them back.
        CKorvexTransaction tx(db);
        // Conference 1 holds only the home team, and the export below is asked for conference 1.
        db.ExecuteRaw(
            Format("INSERT INTO CONFERENCES (CONFID, NAME) VALUES (1, 'Bench'); INSERT INTO CONFTEAMS "
                   "(CONFID, TMID) VALUES (1, %lu)",
                   m_ids.homeTeam));
        // NUMPERIODS is 5 to match kGames, so each competition gets five period rows per team and
        // five SEASON rows per player.
        CKorvexStatement comp(db,
                              "INSERT INTO COMPETITIONS (V_TMID, H_TMID, DATE, STATUS, ENTRYMODE, NUMPERIODS) "
                              "VALUES (?, ?, '2026-10-03', 0, 1, 5)");
        CKorvexStatement period(db, "INSERT INTO PERIODS (COMPID, TMID, PERIODNUM, SCORE) VALUES (?, ?, ?, ?)");
        // The statement gets three key columns plus one column per counter, 27 placeholders in all
        // for the 24 counters.
        std::string columns = "COMPID, PERIODNUM, PLRID", marks = "?, ?, ?";
        for (const char* c : kCounters) {
            columns += std::string(", ") + c;
            marks += ", ?";
        }
        CKorvexStatement season(db, "INSERT INTO SEASON (" + columns + ") VALUES (" + marks + ")");
        for (int m = 0; m < kMatches; ++m) {
            comp.Reset();
            comp.Bind(1, static_cast<int64_t>(m_ids.visitorTeam)).Bind(2, static_cast<int64_t>(m_ids.homeTeam));
            comp.Run();
            // The new row id is the COMPID that this match's period and SEASON rows point to.
            const int64_t id = db.LastInsertRowId();
            for (int g = 1; g <= kGames; ++g) {
                for (unsigned long team : {m_ids.homeTeam, m_ids.visitorTeam}) {
                    period.Reset();
                    // rng() % 11 gives 0 to 10, so each game score falls between 15 and 25.
                    period.Bind(1, id).Bind(2, static_cast<int64_t>(team)).Bind(3, g).Bind(4, 15 + int(rng() % 11));
                    period.Run();
                }
                // Every PLRID read from ROSTERS gets a row in each game, whichever team it belongs
                // to.
                for (int64_t player : players) {
                    season.Reset();
                    // Binding 4 is the first counter, PLAYED, fixed at 1; the loop below fills the
                    // remaining counters.
                    season.Bind(1, id).Bind(2, g).Bind(3, player).Bind(4, 1);
                    // With 24 counters the bounds run from 5 to 27, one random value from 0 to 4
                    // for each counter after PLAYED.
                    for (int c = 5; c <= 3 + static_cast<int>(std::size(kCounters)); ++c)
                        season.Bind(c, static_cast<int>(rng() % 5));
                    season.Run();
                }
            }
        }
        tx.Commit();
        CPlixImportExportFile file;
        // The fixture aborts rather than time anything if its own export fails; the export's
        // m_CompIdArray then supplies the match list used by the raw queries.
        if (!file.ExportConfSeasonToDate(File("conf.txt"), 1, 0)) std::abort();
        m_confText = ReadAll(File("conf.txt"));
        m_matchList = BuildList(file.m_CompIdArray);
    }
    // Joins ids with commas for an SQL IN list, for example {3, 7, 9} becomes "3,7,9"; an empty
    // vector gives an empty string.
    static std::string BuildList(const std::vector<unsigned long>& ids) {
        std::string list;
        for (unsigned long id : ids) list += (list.empty() ? "" : ",") + std::to_string(id);
        return list;
    }
    std::string File(const std::string& name) const { return (m_dir.Path() / name).string(); }
    const std::string& ConfText() const { return m_confText; }
    const std::string& MatchList() const { return m_matchList; }
    unsigned long Home() const { return m_ids.homeTeam; }
    CScriptedUIService& Ui() { return m_ui; }

private:
    std::string m_confText, m_matchList;
};

// The fixture is built once, on the first call, and OpenBench runs again on every call.
CSeasonBench& Bench() {
    static CSeasonBench bench;
    bench.OpenBench();
    return bench;
}

// Steps a raw statement to its end, reading every column.
void Drain(sqlite3* db, const std::string& sql, benchmark::State& state) {
    // When prepare fails, the error skips the benchmark and no statement is left to finalize.
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
        state.SkipWithError(sqlite3_errmsg(db));
        return;
    }
    // The column count is re-read for each column, and DoNotOptimize keeps every text conversion
    // from being dropped.
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int c = 0; c < sqlite3_column_count(st); ++c) benchmark::DoNotOptimize(sqlite3_column_text(st, c));
    sqlite3_finalize(st);
}

// Each sum carries a leading comma so the result can be appended straight after earlier select
// columns, for example ", SUM(PLAYED), SUM(STARTED), …".
std::string Sums() {
    std::string s;
    for (const char* c : kCounters) s += std::string(", SUM(") + c + ")";
    return s;
}

// Every iteration rewrites the same file from a fresh exporter.
void BM_ConfSeasonToDateExport(benchmark::State& state) {
    CSeasonBench& b = Bench();
    for (auto _ : state) {
        CPlixImportExportFile file;
        if (!file.ExportConfSeasonToDate(b.File("conf-bench.txt"), 1, 0)) state.SkipWithError("export failed");
        // The scripted UI's messages are cleared so they don't pile up across iterations.
        b.Ui().messages.clear();
    }
}
BENCHMARK(BM_ConfSeasonToDateExport)->Unit(benchmark::kMillisecond);

void BM_ConfSeasonToDateExport_RawSql(benchmark::State& state) {
    CSeasonBench& b = Bench();
    sqlite3* db = GKorvexSeasonDBClient::GetDatabase()->Handle();
    // The IN list is copied once, outside the timed loop.
    const std::string list = b.MatchList();
    for (auto _ : state) {
        for (const char* table : {"COMPETITIONS", "PERIODS", "PERIODTOTALS"})
            Drain(db, std::string("SELECT * FROM ") + table + " WHERE COMPID IN (" + list + ")", state);
        // Sums per player and per match for roster rows whose TMID is 1.
        Drain(db,
              "SELECT s.COMPID, 1, s.PLRID" + Sums() +
                  " FROM ROSTERS r JOIN SEASON s ON s.PLRID = r.PLRID WHERE r.TMID IN (1) AND s.COMPID IN (" + list +
                  ") GROUP BY s.PLRID, s.COMPID",
              state);
        // For the other roster rows, the sums are grouped per match only, with MIN(PLRID) as the
        // row's player.
        Drain(db,
              "SELECT s.COMPID, 1, MIN(s.PLRID)" + Sums() +
                  " FROM ROSTERS r JOIN SEASON s ON s.PLRID = r.PLRID WHERE r.TMID NOT IN (1) AND s.COMPID IN (" +
                  list + ") GROUP BY s.COMPID",
              state);
    }
}
BENCHMARK(BM_ConfSeasonToDateExport_RawSql)->Unit(benchmark::kMillisecond);

void BM_ConfSeasonToDateImport(benchmark::State& state) {
    CSeasonBench& b = Bench();
    for (auto _ : state) {
        // Opening the empty season and constructing the importer are left out of the timing, so
        // only parsing and inserting are measured.
        state.PauseTiming();
        b.OpenEmptySeason();
        CPlixImportExportFile file;
        state.ResumeTiming();
        // An import that reports a count other than kMatches is treated as a failure.
        if (!file.ImportKorvexCompetitionFile(1, b.ConfText()) || file.m_CompIdArray.size() != kMatches)
            state.SkipWithError("import failed");
    }
    // The counter reports the imported text's size, for example 2,097,152 bytes reads as 2.0.
    state.counters["MiB"] = static_cast<double>(b.ConfText().size()) / (1024 * 1024);
}
BENCHMARK(BM_ConfSeasonToDateImport)->Unit(benchmark::kMillisecond);

void BM_ConfSeasonToDateImport_RawInserts(benchmark::State& state) {
    CSeasonBench& b = Bench();
    // The text is parsed once, before the loop, so the timed part holds only the inserts.
    CKorvexImportExportFileSections sections;
    size_t body = 0;
    // KorvexReadSignature sets body to the offset where section text begins, and parsing starts
    // there.
    KorvexReadSignature(b.ConfText(), &body);
    KorvexParseText(b.ConfText(), body, sections);
    for (auto _ : state) {
        state.PauseTiming();
        sqlite3* db = b.OpenEmptySeason().Handle();
        state.ResumeTiming();
        // One immediate transaction per iteration wraps every section's inserts, as the import
        // does in one transaction.
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (int sec = 0; sec < sections.GetNumSections(); ++sec) {
            const auto& section = sections.GetSection(sec);
            // Rows from the Opponents.SEASON section go into the same SEASON table.
            const std::string table = section.table == "Opponents.SEASON" ? "SEASON" : section.table;
            // The column list comes from the section's field names, for example fields COMPID and
            // PERIODNUM give "INSERT OR REPLACE INTO T (COMPID, PERIODNUM) VALUES (?, ?)".
            std::string sql = "INSERT OR REPLACE INTO " + table + " (", marks;
            for (size_t f = 0; f < section.fields.size(); ++f) {
                sql += (f ? ", " : "") + section.fields[f];
                marks += f ? ", ?" : "?";
            }
            sql += ") VALUES (" + marks + ")";
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
            for (const auto& rec : section.records) {
                sqlite3_reset(st);
                for (size_t f = 0; f < rec.values.size(); ++f) {
                    // A value with no view binds NULL; SQLITE_STATIC binds without copying, which
                    // relies on sections outliving every step, and it lives for the whole
                    // function.
                    if (const auto v = rec.values.view(f))
                        sqlite3_bind_text(st, static_cast<int>(f + 1), v->data(), static_cast<int>(v->size()),
                                          SQLITE_STATIC);
                    else
                        sqlite3_bind_null(st, static_cast<int>(f + 1));
                }
                sqlite3_step(st);
            }
            sqlite3_finalize(st);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
}
BENCHMARK(BM_ConfSeasonToDateImport_RawInserts)->Unit(benchmark::kMillisecond);

void BM_TeamSeasonXml(benchmark::State& state) {
    CSeasonBench& b = Bench();
    for (auto _ : state) {
        CPlixImportExportFile file;
        // The export also counts as failed if it lists a number of matches other than kMatches.
        if (!file.ExportTeamSeasonToDate(b.File("season.xml"), TTmID(b.Home()), 1, 1) ||
            file.m_CompIdArray.size() != kMatches)
            state.SkipWithError("export failed");
    }
}
BENCHMARK(BM_TeamSeasonXml)->Unit(benchmark::kMillisecond);

void BM_TeamSeasonXml_RawQueriesAndLibxml2(benchmark::State& state) {
    CSeasonBench& b = Bench();
    sqlite3* db = GKorvexSeasonDBClient::GetDatabase()->Handle();
    const std::string list = b.MatchList();
    // Each record element gets these six group children, in this order.
    const char* groups[] = {"attack", "set", "serve", "defense", "block", "misc"};
    for (auto _ : state) {
        xmlDocPtr doc = xmlNewDoc(BAD_CAST "1.0");
        xmlNodePtr root = xmlNewDocNode(doc, nullptr, BAD_CAST "vbseason", nullptr);
        xmlDocSetRootElement(doc, root);
        xmlNodePtr team = xmlNewChild(root, nullptr, BAD_CAST "team", nullptr);
        // Totals and opponent each produce one record element, while player produces one per
        // player.
        for (const char* kind : {"totals", "opponent", "player"}) {
            const bool players = std::string(kind) == "player";
            // The inner query sums per match, and also per player when players is true, over the
            // home team's roster rows, or over everyone else's for opponent.
            const std::string inner = std::string("SELECT r.PLRID AS P, s.COMPID") + Sums() +
                                      " FROM ROSTERS r JOIN SEASON s ON s.PLRID = r.PLRID WHERE r.TMID " +
                                      (std::string(kind) == "opponent" ? "<>" : "=") + " " + std::to_string(b.Home()) +
                                      " AND s.COMPID IN (" + list + ") GROUP BY " + (players ? "r.PLRID, " : "") +
                                      "s.COMPID";
            // The outer query sums the inner sums again, naming each inner column by its
            // expression text in double quotes.
            std::string outer = "SELECT MIN(P)";
            // From 3 to 26 covers all 24 counters, which lands them at result columns 1 to 24,
            // after MIN(P) at column 0.
            for (int c = 3; c <= 2 + static_cast<int>(std::size(kCounters)); ++c)
                outer += ", SUM(\"SUM(" + std::string(kCounters[c - 3]) + ")\")";
            outer += " FROM (" + inner + ")" + (players ? " GROUP BY P" : "");
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, outer.c_str(), -1, &st, nullptr) != SQLITE_OK) {
                state.SkipWithError(sqlite3_errmsg(db));
                // A failed prepare leaves the loop over kinds, but the document is still saved and
                // freed below.
                break;
            }
            while (sqlite3_step(st) == SQLITE_ROW) {
                xmlNodePtr record = xmlNewChild(team, nullptr, BAD_CAST kind, nullptr);
                // The gp attribute takes result column 1, the summed PLAYED.
                xmlNewProp(record, BAD_CAST "gp", sqlite3_column_text(st, 1));
                for (const char* g : groups) {
                    xmlNodePtr group = xmlNewChild(record, nullptr, BAD_CAST g, nullptr);
                    // Every group element gets the same four attributes, read from result columns
                    // 2 to 5.
                    for (int c = 2; c < 6; ++c) xmlNewProp(group, BAD_CAST kCounters[c], sqlite3_column_text(st, c));
                }
            }
            sqlite3_finalize(st);
        }
        // The indent flag 1 writes the tree formatted, and the document is freed each iteration so
        // nothing carries over.
        xmlSaveFormatFileEnc(b.File("raw.xml").c_str(), doc, "UTF-8", 1);
        xmlFreeDoc(doc);
    }
}
BENCHMARK(BM_TeamSeasonXml_RawQueriesAndLibxml2)->Unit(benchmark::kMillisecond);

}  // namespace
