// Match files over a season of 1,000 matches (five games, twelve players a
// side, every player's row in every game), each beside a raw baseline
// measured in the same run:
//   - every match's competition text to memory, beside raw SELECTs of the
//     same rows;
//   - one text of all 1,000 matches imported in one transaction into an
//     empty season, beside raw prepared inserts of the same rows;
//   - 1,000 game files to competition text, beside a raw libxml2 parse of
//     them;
//   - the game XML files of all 1,000 matches exported in one go (written,
//     the file system synced once, renamed, the folder synced), beside raw
//     reads of the rows every file carries built into XML documents with
//     libxml2 and written with the same one sync, renames and folder sync;
//   - one packed import of a five-game match scored play by play, beside
//     raw inserts of its rows, one commit and one synced file (its bytes
//     and its folder entry, as every file of the program is written);
//   - the 1,000 game files, and the 1,000 matches' competition texts, each
//     imported from disk by an import command of its own into one empty
//     season, beside each file read and parsed raw and the rows its import
//     adds inserted raw, a transaction and its commit each;
//   - a team's career over the season (File > Print Career Reports: the
//     career file and its report pages), beside raw sums of the same rows
//     and the same files written whole one by one.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/exchange/KorvexCompetitionText.h"
#include "Korvex/core/exchange/KorvexDBImportExportRecordset.h"
#include "Korvex/core/exchange/KorvexDlgResolveImport.h"
#include "Korvex/core/pbp/KorvexPbpDoc.h"
#include "Korvex/core/pbp/KorvexPbpEditor.h"
#include "Korvex/core/records/KorvexActiveComp.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/Format.h"
#include "Platform/TempFolder.h"
#include "Platform/UIService.h"
#include "Platform/testkit/ScriptedUIService.h"
#include "Volleyball/exchange/PlixImportExportFile.h"
#include "Volleyball/model/PlixDocumentChecker.h"
#include "Volleyball/model/testkit/RandomMatch.h"
#include "bench/BenchFixture.h"
#include "bench/RawFileSave.h"
#include "bench/RawInserts.h"
#include "tools/SampleSeason.h"

namespace {

// Every season built here holds kMatches matches: the sample match plus kMatches - 1 inserted by
// the constructor's loop.
constexpr int kMatches = 1000;
// Games per match; PERIODS and SEASON rows are written for games 1 to kGames.
constexpr int kGames = 5;
// The tables a match's rows live in, in the order ReadRows reads them, BuildFiles writes the
// season text and RowsOfEachImport collects each import's rows.
const char* const kTables[] = {"TEAMS", "ROSTERS", "COMPETITIONS", "PERIODS", "PERIODTOTALS", "SEASON"};

// The one season every benchmark here reads: the sample match played out and saved, 999 more
// matches inserted with seeded random counters, then every file the benchmarks import built from
// it and kept with the rows the raw baselines insert.
class CBenchSeason : public CBenchImportSeason {
public:
    CBenchSeason() {
        CKorvexDatabase& db = *GKorvexSeasonDBClient::GetDatabase();
        // The packed match is played first, so its competition m_ids.compId heads m_compIds before
        // any inserted match.
        PlayPackedMatch();
        std::vector<int64_t> home, visitor;
        // Each roster row goes to home when its TMID is the home team's and to visitor otherwise;
        // unlike PlayPackedMatch, this query also keeps rows numbered 'TM'.
        CKorvexStatement players(db, "SELECT PLRID, TMID FROM ROSTERS ORDER BY PLRID");
        while (players.Step())
            (static_cast<unsigned long>(players.ColumnInt(1)) == m_ids.homeTeam ? home : visitor)
                .push_back(players.ColumnInt(0));
        m_compIds.push_back(m_ids.compId);
        // A fixed seed makes every run insert the same scores and counters.
        std::mt19937 rng(1000);
        // All inserted matches go in one transaction, committed once after the loop.
        CKorvexTransaction tx(db);
        CKorvexStatement comp(db,
                              "INSERT INTO COMPETITIONS (V_TMID, H_TMID, DATE, STARTTIME, ENDTIME, STATUS, ENTRYMODE, "
                              "NUMPERIODS, CITY, STATE, ARENA) VALUES (?, ?, '2026-10-03', '19:00:00', '21:00:00', 0, "
                              "1, 5, 'Tarnwick', 'QZ', 'Gym')");
        CKorvexStatement period(db, "INSERT INTO PERIODS (COMPID, TMID, PERIODNUM, SCORE) VALUES (?, ?, ?, ?)");
        // columns and marks grow together: three key columns plus 18 counters give 21 columns and
        // 21 placeholders, matching the binds 1 to 21 below.
        std::string columns = "COMPID, PERIODNUM, PLRID", marks = "?, ?, ?";
        for (const char* c : {"PLAYED", "STARTED", "K", "E", "OA", "ASSIST", "EASSIST", "OASSIST", "SA", "SE", "SO",
                              "DIG", "RE", "REC", "BS", "BA", "BE", "BHE"}) {
            columns += std::string(", ") + c;
            marks += ", ?";
        }
        CKorvexStatement season(db, "INSERT INTO SEASON (" + columns + ") VALUES (" + marks + ")");
        // m starts at 1 because the packed match is already one of the kMatches, so 999 are added.
        for (int m = 1; m < kMatches; ++m) {
            // The statement is reused for every match, so it is reset before being bound again.
            comp.Reset();
            comp.Bind(1, static_cast<int64_t>(m_ids.visitorTeam)).Bind(2, static_cast<int64_t>(m_ids.homeTeam));
            comp.Run();
            const int64_t id = db.LastInsertRowId();
            m_compIds.push_back(static_cast<unsigned long>(id));
            for (int g = 1; g <= kGames; ++g) {
                for (unsigned long team : {m_ids.homeTeam, m_ids.visitorTeam}) {
                    period.Reset();
                    // Each team's game score is 15 plus rng() % 11, so from 15 to 25.
                    period.Bind(1, id).Bind(2, static_cast<int64_t>(team)).Bind(3, g).Bind(4, 15 + int(rng() % 11));
                    period.Run();
                }
                // Every player of both sides gets a row in every game: PLAYED is 1 and the 17
                // counters from STARTED to BHE each take a value from 0 to 4.
                for (const auto* side : {&home, &visitor})
                    for (int64_t player : *side) {
                        season.Reset();
                        season.Bind(1, id).Bind(2, g).Bind(3, player).Bind(4, 1);
                        for (int c = 5; c <= 21; ++c) season.Bind(c, static_cast<int>(rng() % 5));
                        season.Run();
                    }
            }
        }
        tx.Commit();
        // Files are built after the commit, so every export sees all the matches.
        BuildFiles();
    }
    const std::vector<unsigned long>& Matches() const { return m_compIds; }
    const std::string& SeasonText() const { return m_seasonText; }
    const std::vector<SRows>& SeasonRows() const { return m_seasonRows; }
    const std::vector<std::string>& GameFiles() const { return m_gameFiles; }
    const std::vector<std::string>& TextFiles() const { return m_textFiles; }
    unsigned long HomeTeam() const { return m_ids.homeTeam; }
    // The rows each file's import adds, read back once from a season they
    // were all imported into (the first file's teams and players, then each
    // file's match).
    const std::vector<std::vector<SRows>>& RowsOfEachImport(bool gameFiles) {
        // Each kind of file has its own cache; an empty vector means it has not been read yet, and
        // later calls return it without importing again.
        auto& rows = gameFiles ? m_gameFileRows : m_textFileRows;
        if (rows.empty()) {
            // Every file of the kind goes into one fresh empty season in m_compIds order, so the
            // first import adds the teams and players and the rest find them.
            OpenEmptySeason();
            for (const std::string& path : gameFiles ? m_gameFiles : m_textFiles) {
                CPlixImportExportFile file;
                // A failed import aborts the bench, since the rows read back would then not belong
                // to their files.
                if (!(gameFiles ? file.ImportVbgameFileAtPath(path, 0) : file.ImportCompetitionFile(path)))
                    std::abort();
            }
            size_t total = 0;
            // The rows are grouped per match over every table in kTables; unless there is one
            // group per match, the bench aborts.
            rows = RowsOfEachMatch(*GKorvexSeasonDBClient::GetDatabase(), {std::begin(kTables), std::end(kTables)},
                                   &total);
            if (rows.size() != m_compIds.size()) std::abort();
        }
        return rows;
    }
    // The seasons imports were made in are removed, so that a career finds
    // the season's own team alone.
    void RemoveEmptySeasons() {
        // The bench season is reopened before the empty seasons' folders are deleted.
        if (!OpenBench()) std::abort();
        // Empty seasons are named Empty1 up to Empty followed by m_empties; the error_code
        // overload keeps a folder that is already gone from throwing.
        for (int n = 1; n <= m_empties; ++n) {
            std::error_code ec;
            std::filesystem::remove_all(GKorvexNameGenerator::GetSeasonPath(Format("Empty%d", n)), ec);
        }
    }
    const std::string& PackedPath() const { return m_packedPath; }
    const std::vector<SRows>& PackedRows() const { return m_packedRows; }
    size_t PackedPlayByPlaySize() const { return m_pbpSize; }

private:
    // The sample match, five games scored play by play, with its file.
    void PlayPackedMatch() {
        // The sample competition is opened and the "Bench" rules loaded, with the rally-mode cache
        // rebuilt, before any play is entered.
        GKorvexActiveCompClient::OpenComp(m_ids.compId);
        GPlixRulesClient::GetRules().LoadRules("Bench");
        GPlixRulesClient::RebuildRallyModeCache();
        std::vector<TPlrID> home, visitor;
        // Rows numbered 'TM' are left out, so only players reach the random match.
        CKorvexStatement st(*GKorvexSeasonDBClient::GetDatabase(),
                            "SELECT PLRID, TMID FROM ROSTERS WHERE NUMBER <> 'TM' ORDER BY PLRID");
        while (st.Step())
            (static_cast<unsigned long>(st.ColumnInt(1)) == m_ids.homeTeam ? home : visitor)
                .push_back(TPlrID(static_cast<unsigned long>(st.ColumnInt(0))));
        // A new play-by-play document for the competition, edited through the mediator, which
        // checks it with the program's checker factory and is the global editor while the match is
        // played.
        CKorvexPbpDoc doc;
        doc.NewDocument(m_ids.compId);
        CPlixPbpMediator med;
        med.SetDocument(&doc);
        med.SetCheckerFactory(PlixDocumentCheckerFactory());
        GKorvexEditorClient::SetEditor(med.GetEditor());
        // CRandomMatch drives the mediator for kGames games; Step is called until it returns
        // false.
        CRandomMatch match(med, TTmID(m_ids.homeTeam), TTmID(m_ids.visitorTeam), home, visitor, 5, {kGames, 40, true});
        while (match.Step()) {
        }
        doc.SaveDocument();
        // The global editor is cleared while med still exists, before med and doc go out of scope
        // at the end of the function; then the document is detached and the competition closed.
        GKorvexEditorClient::SetEditor(nullptr);
        med.SetDocument(nullptr);
        GKorvexActiveCompClient::CloseComp();
    }

    // Reads each table of kTables into an SRows with its column names and every row's values;
    // where is applied to all but TEAMS and ROSTERS, which are always read whole, so "WHERE COMPID
    // = 5" gives every team and roster row but only competition 5's rows of the other four tables.
    static std::vector<SRows> ReadRows(const std::string& where) {
        std::vector<SRows> out;
        for (const char* table : kTables) {
            SRows rows{table, {}, {}};
            CKorvexStatement st(*GKorvexSeasonDBClient::GetDatabase(),
                                std::string("SELECT * FROM ") + table + " " +
                                    (std::string(table) == "TEAMS" || std::string(table) == "ROSTERS" ? "" : where));
            for (int c = 0; c < st.ColumnCount(); ++c) rows.columns.push_back(st.ColumnName(c));
            while (st.Step()) {
                rows.rows.emplace_back();
                for (int c = 0; c < st.ColumnCount(); ++c) rows.rows.back().push_back(st.Column(c));
            }
            out.push_back(std::move(rows));
        }
        return out;
    }

    void BuildFiles() {
        CPlixImportExportFile file;
        // The season text opens with the competition text signature, then each table's header and
        // all its rows in kTables order, so one text carries every match.
        m_seasonText = KorvexTextSignature(kKorvexKindCompetition);
        for (const char* table : kTables) {
            CKorvexDBGenericRecordset rs;
            rs.Open(std::string("SELECT * FROM ") + table);
            m_seasonText += file.BuildExportTableHeader(rs, table) + file.BuildExportRecordsetData(rs);
        }
        // Every row of the season, for the raw inserts beside the one-text import.
        m_seasonRows = ReadRows("");
        // The sample match's rows plus every team and roster row, inserted raw beside the packed
        // import.
        m_packedRows = ReadRows(Format("WHERE COMPID = %lu", m_ids.compId));
        m_packedPath = (m_dir.Path() / "match.pbx").string();
        file.ExportKorvexPackedCompetitionFile(m_packedPath, TCompID(m_ids.compId), 1);
        // The size of the sample match's play-by-play file, kept as a counter and as the size of
        // the file the raw baseline writes.
        m_pbpSize = std::filesystem::file_size(GKorvexNameGenerator::GetPbpFilePath("Bench", m_ids.compId));
        std::filesystem::create_directory(m_dir.Path() / "games");
        // One game XML file per match, named by its competition id, in the games folder, in
        // m_compIds order.
        for (unsigned long comp : m_compIds) {
            std::string path = (m_dir.Path() / "games" / Format("%lu.xml", comp)).string();
            file.ExportKorvexCompetitionFileXML(path, "Bench", comp);
            m_gameFiles.push_back(path);
        }
        // Each match's competition text, as File > Export writes it.
        std::filesystem::create_directory(m_dir.Path() / "texts");
        // One competition text file per match in the texts folder, in m_compIds order; a failed
        // export aborts the bench.
        for (unsigned long comp : m_compIds) {
            CPlixImportExportFile text;
            m_textFiles.push_back((m_dir.Path() / "texts" / Format("%lu.txt", comp)).string());
            if (!text.ExportKorvexCompetitionFile(m_textFiles.back(), TCompID(comp), 1)) std::abort();
        }
    }

    // The sample match first, then the inserted matches in insertion order; m_gameFiles and
    // m_textFiles follow the same order.
    std::vector<unsigned long> m_compIds;
    std::string m_seasonText;
    std::vector<SRows> m_seasonRows, m_packedRows;
    std::vector<std::string> m_gameFiles, m_textFiles;
    // Filled by RowsOfEachImport: per file, the rows its import added.
    std::vector<std::vector<SRows>> m_gameFileRows, m_textFileRows;
    std::string m_packedPath;
    size_t m_pbpSize = 0;
};

// A function-local static: the season is built on the first call, by whichever benchmark runs
// first, and shared by all the others.
CBenchSeason& Season() {
    static CBenchSeason season;
    return season;
}

// Every match's text is exported into one file object's memory (an empty path); MiB is the size of
// that memory text after the last export of the final iteration.
void BM_CompetitionTextOfEveryMatch(benchmark::State& state) {
    CBenchSeason& s = Season();
    if (!s.OpenBench()) state.SkipWithError("the season did not open");
    size_t bytes = 0;
    for (auto _ : state) {
        CPlixImportExportFile file;
        // A new file object per iteration, so each iteration starts from an empty memory text.
        for (unsigned long comp : s.Matches())
            if (!file.ExportKorvexCompetitionFile("", TCompID(comp), 0)) state.SkipWithError("export failed");
        bytes = file.m_strMemoryText.size();
    }
    state.counters["matches"] = static_cast<double>(s.Matches().size());
    state.counters["MiB"] = static_cast<double>(bytes) / (1024 * 1024);
}
BENCHMARK(BM_CompetitionTextOfEveryMatch)->Unit(benchmark::kMillisecond);

// Reads the rows a match's text carries: its two teams, the players with a SEASON row in it, and
// its competition, games, game totals and SEASON rows.
void BM_CompetitionTextOfEveryMatch_RawSelect(benchmark::State& state) {
    CBenchSeason& s = Season();
    if (!s.OpenBench()) state.SkipWithError("the season did not open");
    sqlite3* db = GKorvexSeasonDBClient::GetDatabase()->Handle();
    const char* const queries[] = {
        "SELECT * FROM TEAMS WHERE TMID IN (SELECT V_TMID FROM COMPETITIONS WHERE COMPID = ?1) OR TMID IN "
        "(SELECT H_TMID FROM COMPETITIONS WHERE COMPID = ?1)",
        "SELECT * FROM ROSTERS WHERE PLRID IN (SELECT PLRID FROM SEASON WHERE COMPID = ?1)",
        "SELECT * FROM COMPETITIONS WHERE COMPID = ?1",
        "SELECT * FROM PERIODS WHERE COMPID = ?1",
        "SELECT * FROM PERIODTOTALS WHERE COMPID = ?1",
        "SELECT * FROM SEASON WHERE COMPID = ?1"};
    size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (unsigned long comp : s.Matches())
            for (const char* q : queries) {
                sqlite3_stmt* st = nullptr;
                // Each query is prepared and finalized for every match, 6,000 times an iteration;
                // the column bytes are summed so the reads are not optimized away.
                sqlite3_prepare_v2(db, q, -1, &st, nullptr);
                sqlite3_bind_int64(st, 1, static_cast<sqlite3_int64>(comp));
                while (sqlite3_step(st) == SQLITE_ROW)
                    for (int c = 0; c < sqlite3_column_count(st); ++c) bytes += sqlite3_column_bytes(st, c);
                sqlite3_finalize(st);
            }
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_CompetitionTextOfEveryMatch_RawSelect)->Unit(benchmark::kMillisecond);

// Times one import per iteration, each into a new empty season.
template <class Import>
void ImportIntoEmptySeasons(benchmark::State& state, CBenchSeason& s, Import import) {
    // Opening the empty season and making the file object are paused, so only the import is timed.
    for (auto _ : state) {
        state.PauseTiming();
        s.OpenEmptySeason();
        CPlixImportExportFile file;
        state.ResumeTiming();
        if (!import(file)) state.SkipWithError("import failed");
    }
}

// The one text of all matches imported into a new empty season each iteration.
void BM_ImportOneTextOfEveryMatch(benchmark::State& state) {
    CBenchSeason& s = Season();
    ImportIntoEmptySeasons(state, s, [&](CPlixImportExportFile& file) {
        // The import counts only if it records one competition id for each of the season's
        // matches.
        return file.ImportKorvexCompetitionFile(1, s.SeasonText()) && file.m_CompIdArray.size() == s.Matches().size();
    });
    state.counters["MiB"] = static_cast<double>(s.SeasonText().size()) / (1024 * 1024);
}
BENCHMARK(BM_ImportOneTextOfEveryMatch)->Unit(benchmark::kMillisecond);

void BM_ImportOneTextOfEveryMatch_RawInserts(benchmark::State& state) {
    CBenchSeason& s = Season();
    for (auto _ : state) {
        state.PauseTiming();
        // Each iteration inserts every row of the season raw into a fresh empty season; only the
        // inserts are timed.
        CKorvexDatabase& db = s.OpenEmptySeason();
        state.ResumeTiming();
        RawInsert(db.Handle(), s.SeasonRows());
    }
}
BENCHMARK(BM_ImportOneTextOfEveryMatch_RawInserts)->Unit(benchmark::kMillisecond);

// Every game file is turned into competition text each iteration; MiB sums the text of the final
// iteration.
void BM_GameFilesToCompetitionText(benchmark::State& state) {
    CBenchSeason& s = Season();
    size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (const std::string& path : s.GameFiles()) {
            CPlixImportExportFile file;
            // The path is set on the object before BuildVbgameText, which reads that file; an
            // empty text counts as a refusal.
            file.m_strFilePath = path;
            const std::string text = file.BuildVbgameText();
            if (text.empty()) state.SkipWithError("a game file was refused");
            bytes += text.size();
        }
    }
    state.counters["files"] = static_cast<double>(s.GameFiles().size());
    state.counters["MiB"] = static_cast<double>(bytes) / (1024 * 1024);
}
BENCHMARK(BM_GameFilesToCompetitionText)->Unit(benchmark::kMillisecond);

void BM_GameFilesToCompetitionText_RawParse(benchmark::State& state) {
    CBenchSeason& s = Season();
    for (auto _ : state)
        for (const std::string& path : s.GameFiles()) {
            // XML_PARSE_NONET keeps libxml2 from fetching anything over the network; each document
            // is freed right after its parse.
            xmlDocPtr doc = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET);
            if (!doc) state.SkipWithError("not parsed");
            xmlFreeDoc(doc);
        }
}
BENCHMARK(BM_GameFilesToCompetitionText_RawParse)->Unit(benchmark::kMillisecond);

void BM_GameXmlExportOfEveryMatch(benchmark::State& state) {
    CBenchSeason& s = Season();
    if (!s.OpenBench()) state.SkipWithError("the season did not open");
    // The export goes to an export folder beside the game files, one file per match named by its
    // competition id, all in one call per iteration.
    const std::filesystem::path folder = std::filesystem::path(s.GameFiles().front()).parent_path() / "export";
    std::filesystem::create_directories(folder);
    std::vector<std::pair<std::string, unsigned long>> files;
    for (unsigned long comp : s.Matches()) files.emplace_back((folder / Format("%lu.xml", comp)).string(), comp);
    for (auto _ : state) {
        CPlixImportExportFile file;
        if (!file.ExportKorvexCompetitionFilesXML(files, "Bench")) state.SkipWithError("the export failed");
    }
    state.counters["files"] = static_cast<double>(files.size());
}
BENCHMARK(BM_GameXmlExportOfEveryMatch)->Unit(benchmark::kMillisecond);

// The rows a game file is made of, read raw for every match and built into
// an XML document with libxml2 (an element per row, an attribute per
// column), each written to memory; then those bytes written into a staging
// folder, the file system synced once, each renamed into place and the
// folder synced.
void BM_GameXmlExportOfEveryMatch_RawReadsAndWrites(benchmark::State& state) {
    CBenchSeason& s = Season();
    if (!s.OpenBench()) state.SkipWithError("the season did not open");
    const std::filesystem::path folder = std::filesystem::path(s.GameFiles().front()).parent_path() / "raw";
    std::filesystem::create_directories(folder);
    // The element of each statement's rows.
    const char* const elements[] = {"venue", "player", "team", "score", "attack", "roster"};
    sqlite3* db = GKorvexSeasonDBClient::GetDatabase()->Handle();
    const char* const queries[] = {
        "SELECT * FROM COMPETITIONS WHERE COMPID = ?1",
        "SELECT PLRID, SUM(PLAYED), SUM(STARTED), SUM(K), SUM(E), SUM(OA), SUM(ASSIST), SUM(SA), SUM(SE), "
        "SUM(RE), SUM(DIG), SUM(BS), SUM(BA), SUM(BE), SUM(BHE) FROM SEASON WHERE COMPID = ?1 GROUP BY PLRID",
        "SELECT * FROM TEAMS WHERE TMID IN (SELECT V_TMID FROM COMPETITIONS WHERE COMPID = ?1 UNION SELECT H_TMID "
        "FROM COMPETITIONS WHERE COMPID = ?1)",
        "SELECT TMID, PERIODNUM, SCORE FROM PERIODS WHERE COMPID = ?1 ORDER BY TMID, PERIODNUM",
        "SELECT r.TMID, s.PERIODNUM, SUM(s.K), SUM(s.E), SUM(s.OA) FROM SEASON s JOIN ROSTERS r ON r.PLRID = "
        "s.PLRID WHERE s.COMPID = ?1 GROUP BY r.TMID, s.PERIODNUM",
        "SELECT * FROM ROSTERS WHERE TMID IN (SELECT V_TMID FROM COMPETITIONS WHERE COMPID = ?1 UNION SELECT H_TMID "
        "FROM COMPETITIONS WHERE COMPID = ?1) ORDER BY TMID, PLRID"};
    // The statements are prepared once, outside the timing loop, and reset after each match so the
    // next bind starts a fresh run.
    std::vector<sqlite3_stmt*> statements;
    for (const char* q : queries) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, q, -1, &st, nullptr) != SQLITE_OK) state.SkipWithError("a query failed");
        statements.push_back(st);
    }
    std::vector<std::string> bytes;
    for (auto _ : state) {
        bytes.clear();
        for (unsigned long comp : s.Matches()) {
            xmlDocPtr doc = xmlNewDoc(BAD_CAST "1.0");
            xmlNodePtr root = xmlNewNode(nullptr, BAD_CAST "bsgame");
            xmlDocSetRootElement(doc, root);
            for (size_t q = 0; q < statements.size(); ++q) {
                sqlite3_stmt* st = statements[q];
                sqlite3_bind_int64(st, 1, static_cast<sqlite3_int64>(comp));
                while (sqlite3_step(st) == SQLITE_ROW) {
                    xmlNodePtr row = xmlNewChild(root, nullptr, BAD_CAST elements[q], nullptr);
                    for (int c = 0; c < sqlite3_column_count(st); ++c) {
                        const unsigned char* text = sqlite3_column_text(st, c);
                        // Each column becomes an attribute named after it; a NULL value is written
                        // as an empty string.
                        xmlNewProp(row, BAD_CAST sqlite3_column_name(st, c), text ? text : BAD_CAST "");
                    }
                }
                sqlite3_reset(st);
            }
            xmlChar* out = nullptr;
            int size = 0;
            // Each document is serialized indented, in UTF-8, into memory and copied into bytes
            // before libxml2's buffer and the document are freed.
            xmlDocDumpFormatMemoryEnc(doc, &out, &size, "UTF-8", 1);
            bytes.emplace_back(reinterpret_cast<const char*>(out), static_cast<size_t>(size));
            xmlFree(out);
            xmlFreeDoc(doc);
        }
        const std::filesystem::path staging = folder / ".staging";
        std::filesystem::create_directory(staging);
        // Files are written into staging named by their position, since no competition id is
        // carried past the serialization.
        for (size_t i = 0; i < bytes.size(); ++i) {
            const std::string path = (staging / std::to_string(i)).string();
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0 || ::write(fd, bytes[i].data(), bytes[i].size()) != static_cast<ssize_t>(bytes[i].size()))
                state.SkipWithError("file not written");
            ::close(fd);
        }
        // One syncfs on the staging folder syncs the file system holding every file just written,
        // standing in for a sync per file.
        const int sync = ::open(staging.c_str(), O_RDONLY | O_DIRECTORY);
        if (sync < 0 || ::syncfs(sync) != 0) state.SkipWithError("not synced");
        ::close(sync);
        // Each file is renamed into the raw folder as its position plus .xml; the folder is then
        // fsynced so the renames last, and the now empty staging folder removed.
        for (size_t i = 0; i < bytes.size(); ++i)
            ::rename((staging / std::to_string(i)).c_str(), (folder / Format("%zu.xml", i)).c_str());
        const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
        ::fsync(dir);
        ::close(dir);
        ::rmdir(staging.c_str());
    }
    for (sqlite3_stmt* st : statements) sqlite3_finalize(st);
    state.counters["files"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_GameXmlExportOfEveryMatch_RawReadsAndWrites)->Unit(benchmark::kMillisecond);

// The sample match's packed file is imported into a new empty season each iteration.
void BM_PackedImportOfAPlayByPlayMatch(benchmark::State& state) {
    CBenchSeason& s = Season();
    ImportIntoEmptySeasons(state, s,
                           [&](CPlixImportExportFile& file) { return file.ImportCompetitionFile(s.PackedPath()); });
    state.counters["pbp KiB"] = static_cast<double>(s.PackedPlayByPlaySize()) / 1024;
}
BENCHMARK(BM_PackedImportOfAPlayByPlayMatch)->Unit(benchmark::kMillisecond);

void BM_PackedImportOfAPlayByPlayMatch_RawInsertsCommitAndFile(benchmark::State& state) {
    CBenchSeason& s = Season();
    // A buffer of 'x' as long as the sample's play-by-play file, so the raw file written matches
    // it in size.
    const std::string bytes(s.PackedPlayByPlaySize(), 'x');
    for (auto _ : state) {
        state.PauseTiming();
        CKorvexDatabase& db = s.OpenEmptySeason();
        // The file goes into the open empty season's folder as raw.plx; finding the path is left
        // untimed.
        const std::string path =
            GKorvexNameGenerator::GetSeasonPath(GKorvexSeasonDBClient::GetOpenSeasonName()) + "/raw.plx";
        state.ResumeTiming();
        RawInsert(db.Handle(), s.PackedRows());
        // A new file is durable once its bytes and its folder entry are
        // synced: written beside its name, synced, renamed, folder synced.
        const std::string temp = path + ".tmp";
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) || ::fsync(fd) != 0)
            state.SkipWithError("file not written");
        ::close(fd);
        ::rename(temp.c_str(), path.c_str());
        int folder = ::open(std::filesystem::path(path).parent_path().c_str(), O_RDONLY | O_DIRECTORY);
        ::fsync(folder);
        ::close(folder);
    }
}
BENCHMARK(BM_PackedImportOfAPlayByPlayMatch_RawInsertsCommitAndFile)->Unit(benchmark::kMillisecond);

// The files imported one import command each, as File > Import runs them,
// into one empty season: the first adds both teams, the others find them.
template <class Import>
void ImportEachFile(benchmark::State& state, CBenchSeason& s, const std::vector<std::string>& paths, Import import) {
    // One fresh empty season per iteration holds all the imports; the first failed import ends
    // that iteration's imports.
    for (auto _ : state) {
        state.PauseTiming();
        s.OpenEmptySeason();
        state.ResumeTiming();
        for (const std::string& path : paths) {
            CPlixImportExportFile file;
            if (!import(file, path)) {
                state.SkipWithError("an import failed");
                break;
            }
        }
    }
    state.counters["files"] = static_cast<double>(paths.size());
}

// Reads a whole file as bytes; a path that cannot be opened gives an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Each file read from disk and parsed raw, and the rows its import adds
// inserted raw, a transaction and its commit each, into one empty season.
template <class Parse>
void RawImportEachFile(benchmark::State& state, CBenchSeason& s, bool gameFiles, Parse parse) {
    // paths[i] and rows[i] belong to the same match, both in m_compIds order.
    const std::vector<std::string>& paths = gameFiles ? s.GameFiles() : s.TextFiles();
    // Any real imports RowsOfEachImport runs happen here, before the timing loop, so they are
    // never timed.
    const std::vector<std::vector<SRows>>& rows = s.RowsOfEachImport(gameFiles);
    for (auto _ : state) {
        state.PauseTiming();
        sqlite3* db = s.OpenEmptySeason().Handle();
        state.ResumeTiming();
        for (size_t i = 0; i < paths.size(); ++i)
            if (!parse(ReadFile(paths[i])) || !RawInsert(db, rows[i])) {
                state.SkipWithError("raw import failed");
                break;
            }
    }
}

// Every game file imported by an import command of its own into one empty season per iteration.
void BM_ImportEveryGameFile(benchmark::State& state) {
    CBenchSeason& s = Season();
    ImportEachFile(state, s, s.GameFiles(), [](CPlixImportExportFile& file, const std::string& path) {
        return file.ImportVbgameFileAtPath(path, 0);
    });
}
BENCHMARK(BM_ImportEveryGameFile)->Unit(benchmark::kMillisecond);

void BM_ImportEveryGameFile_RawParseAndInserts(benchmark::State& state) {
    RawImportEachFile(state, Season(), true, [](const std::string& bytes) {
        // The bytes are parsed from memory, already read by the caller; success means a document
        // was produced.
        xmlDocPtr doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr, XML_PARSE_NONET);
        xmlFreeDoc(doc);
        return doc != nullptr;
    });
}
BENCHMARK(BM_ImportEveryGameFile_RawParseAndInserts)->Unit(benchmark::kMillisecond);

// Every competition text file imported by an import command of its own into one empty season per
// iteration.
void BM_ImportEveryCompetitionTextFile(benchmark::State& state) {
    CBenchSeason& s = Season();
    ImportEachFile(state, s, s.TextFiles(), [](CPlixImportExportFile& file, const std::string& path) {
        return file.ImportCompetitionFile(path);
    });
}
BENCHMARK(BM_ImportEveryCompetitionTextFile)->Unit(benchmark::kMillisecond);

// The text split raw into its lines and their tab-separated values.
void BM_ImportEveryCompetitionTextFile_RawSplitAndInserts(benchmark::State& state) {
    RawImportEachFile(state, Season(), false, [](const std::string& text) {
        std::vector<std::string_view> values;
        size_t start = 0;
        // i runs up to text.size() itself so the last value is kept: "a\tb\n" gives "a", "b" and
        // "", three values.
        for (size_t i = 0; i <= text.size(); ++i)
            if (i == text.size() || text[i] == '\t' || text[i] == '\n') {
                values.emplace_back(text.data() + start, i - start);
                start = i + 1;
            }
        benchmark::DoNotOptimize(values.data());
        // A text passes when it holds at least one tab or newline.
        return values.size() > 1;
    });
}
BENCHMARK(BM_ImportEveryCompetitionTextFile_RawSplitAndInserts)->Unit(benchmark::kMillisecond);

// File > Print Career Reports for the home team: its career over every
// season that knows it (here the season alone), the career file and its
// report pages, each written whole.
void BM_CareerOfATeam(benchmark::State& state) {
    CBenchSeason& s = Season();
    // The empty seasons are removed first, so the career finds the home team in the Bench season
    // alone.
    s.RemoveEmptySeasons();
    for (auto _ : state) {
        CPlixImportExportFile file;
        if (!file.ExportKorvexTeamCareerFile("Bench", TTmID(s.HomeTeam()))) state.SkipWithError("the career failed");
    }
    state.counters["matches"] = static_cast<double>(s.Matches().size());
}
BENCHMARK(BM_CareerOfATeam)->Unit(benchmark::kMillisecond);

// Every counter of the team's players summed per player and per team over
// the season's matches, and the files a career writes (their bytes as it
// wrote them), each written whole on its own.
void BM_CareerOfATeam_RawSumsAndFiles(benchmark::State& state) {
    CBenchSeason& s = Season();
    s.RemoveEmptySeasons();
    // Files with a write time from one second before this point on are taken to be the ones the
    // career run below writes.
    const auto start = std::filesystem::file_time_type::clock::now() - std::chrono::seconds(1);
    {
        CPlixImportExportFile file;
        if (!file.ExportKorvexTeamCareerFile("Bench", TTmID(s.HomeTeam()))) state.SkipWithError("the career failed");
    }
    const std::string folder = GKorvexNameGenerator::GetSeasonPath("Bench");
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    // The season's database files are skipped: any .sqlite file and any name containing
    // season.sqlite; each kept file's bytes are saved again under a raw_ name in the same folder.
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.is_regular_file() && e.last_write_time() >= start && e.path().extension() != ".sqlite" &&
            e.path().filename().string().find("season.sqlite") == std::string::npos) {
            const std::string bytes = ReadFile(e.path().string());
            files.emplace_back(folder + "/raw_" + e.path().filename().string(),
                               std::vector<uint8_t>(bytes.begin(), bytes.end()));
        }
    sqlite3* db = GKorvexSeasonDBClient::GetDatabase()->Handle();
    std::string sums;
    {
        // LIMIT 0 returns no rows, so only SEASON_TOTALS's column names are read; each one but
        // COMPID and PLRID becomes a SUM term.
        CKorvexStatement columns(*GKorvexSeasonDBClient::GetDatabase(), "SELECT * FROM SEASON_TOTALS LIMIT 0");
        for (int c = 0; c < columns.ColumnCount(); ++c)
            if (columns.ColumnName(c) != "COMPID" && columns.ColumnName(c) != "PLRID")
                sums += ", SUM(T." + columns.ColumnName(c) + ")";
    }
    // One row per home-team player with the player's summed counters; team gives the same sums as
    // one row for the whole team.
    const std::string players = "SELECT R.PLRID, R.NUMBER, R.LASTNAME, R.FIRSTNAME" + sums +
                                " FROM ROSTERS R JOIN SEASON_TOTALS T ON T.PLRID = R.PLRID WHERE R.TMID = ?1 GROUP BY "
                                "R.PLRID";
    const std::string team =
        "SELECT R.TMID" + sums + " FROM ROSTERS R JOIN SEASON_TOTALS T ON T.PLRID = R.PLRID WHERE R.TMID = ?1";
    for (auto _ : state) {
        size_t cells = 0;
        // Both queries are prepared, run and finalized each iteration; counting cells keeps the
        // reads from being optimized away.
        for (const std::string& sql : {players, team}) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
                state.SkipWithError("a query failed");
            sqlite3_bind_int64(st, 1, static_cast<sqlite3_int64>(s.HomeTeam()));
            while (sqlite3_step(st) == SQLITE_ROW) cells += static_cast<size_t>(sqlite3_column_count(st));
            sqlite3_finalize(st);
        }
        benchmark::DoNotOptimize(cells);
        // Each career file is written again whole, on its own, with the bytes the career gave it.
        for (const auto& [path, bytes] : files)
            if (!RawSaveFile(path, bytes)) state.SkipWithError("a file was not written");
    }
    state.counters["files"] = static_cast<double>(files.size());
}
BENCHMARK(BM_CareerOfATeam_RawSumsAndFiles)->Unit(benchmark::kMillisecond);

}  // namespace
