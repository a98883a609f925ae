// Fixed-layout files through the sample layout definition
// (Volleyball/exchange/tests/data/sample.ffc), over a season of 1,000
// five-game matches, half game by game and half as match totals (twelve
// players and the team player a side), each beside a raw baseline measured in the same run:
//   - every match exported through the layout to memory, beside raw
//     prepared SELECTs of the rows the layout carries, their bytes appended
//     to a buffer of the same size as the files;
//   - those 1,000 data files read into import sections, beside a
//     hand-written reader of the same layout (fixed offsets);
//   - one data file imported into an empty season (teams, players, match,
//     games, attack totals and statistics, one transaction), beside raw
//     prepared inserts of the rows it adds and one commit;
//   - the 1,000 data files imported one after the other into an empty
//     season (a transaction each), beside each file read by hand and the
//     rows its import adds inserted raw, with a commit each.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/exchange/KorvexDlgResolveImport.h"
#include "Korvex/core/exchange/KorvexFF.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/Format.h"
#include "Platform/TempFolder.h"
#include "Platform/UIService.h"
#include "Platform/testkit/ScriptedUIService.h"
#include "Volleyball/exchange/PlixFF.h"
#include "bench/BenchFixture.h"
#include "bench/RawInserts.h"
#include "tools/SampleSeason.h"

namespace {

constexpr int kMatches = 1000;
constexpr int kGames = 5;

const std::string kDefinition =
    (std::filesystem::path(PLIX_SOURCE_ROOT) / "Volleyball/exchange/tests/data/sample.ffc").string();

// The tables an import adds rows to, in the order their keys need.
const char* const kImportTables[] = {"TEAMS", "ROSTERS", "COMPETITIONS", "PERIODS", "PERIODTOTALS", "SEASON"};

class CFixedBenchSeason : public CBenchImportSeason {
public:
    CFixedBenchSeason() {
        const SSampleSeason& ids = m_ids;
        CKorvexDatabase& db = *GKorvexSeasonDBClient::GetDatabase();
        // The sample's own match is scheduled, with no rows: 1,000 finished
        // matches are added beside it.
        {
            CKorvexTransaction tx(db);
            for (int m = 0; m < kMatches; ++m) {
                // Every other match kept game by game, the rest as match
                // totals with the teams' attack totals per game.
                const int gameByGame = m % 2 == 0;
                db.ExecuteRaw(
                    Format("INSERT INTO COMPETITIONS (V_TMID, H_TMID, DATE, STARTTIME, ENDTIME, ATTENDANCE, "
                           "STATUS, ENTRYMODE, COMPTYPEID, LOCATION, NIGHTGAME, NUMPERIODS, CITY, STATE, "
                           "ARENA) VALUES (%lu, %lu, '2026-10-%02d', '19:00:00', '21:00:00', %d, 0, %d, 3, "
                           "'H', %d, %d, 'Tarnwick', 'QZ', 'Marl Fieldhouse')",
                           ids.visitorTeam, ids.homeTeam, 1 + m % 28, 100 + m, gameByGame, int(m % 3 == 0), kGames));
                const int64_t comp = db.LastInsertRowId();
                m_matches.push_back(static_cast<unsigned long>(comp));
                for (int g = 1; g <= kGames; ++g) {
                    for (unsigned long team : {ids.homeTeam, ids.visitorTeam}) {
                        const int score = team == ids.homeTeam ? 25 : 15 + (m + g) % 9;
                        db.ExecuteRaw(
                            Format("INSERT INTO PERIODS (COMPID, TMID, PERIODNUM, SCORE) VALUES (%lld, %lu, "
                                   "%d, %d)",
                                   static_cast<long long>(comp), team, g, score));
                        if (!gameByGame)
                            db.ExecuteRaw(
                                Format("INSERT INTO PERIODTOTALS (COMPID, TMID, PERIODNUM, TEAM_KILLS, "
                                       "TEAM_ERRORS, TEAM_ATTEMPTS) VALUES (%lld, %lu, %d, %d, %d, %d)",
                                       static_cast<long long>(comp), team, g, 10 + g, 3 + m % 4, 30 + m % 11));
                    }
                    // Every player of both teams, the team player included,
                    // with a negative reception count now and then.
                    if (g > 1 && !gameByGame) continue;
                    db.ExecuteRaw(Format(
                        "INSERT INTO SEASON (COMPID, PERIODNUM, PLRID, PLAYED, STARTED, K, E, OA, ASSIST, SA, SE, "
                        "REC, RE, DIG, BS, BA, BE) SELECT %lld, %d, PLRID, 1, PLRID %% 2, (PLRID + %d) %% 9, PLRID "
                        "%% 4, (PLRID * 3 + %d) %% 25, PLRID %% 11, PLRID %% 3, PLRID %% 2, (PLRID %% 7) - 1, PLRID "
                        "%% 3, (PLRID + %d) %% 13, PLRID %% 2, PLRID %% 3, PLRID %% 2 FROM ROSTERS WHERE TMID IN "
                        "(%lu, %lu)",
                        static_cast<long long>(comp), g, m, g, m, ids.homeTeam, ids.visitorTeam));
                }
            }
            tx.Commit();
        }
        for (unsigned long comp : m_matches) {
            CPlixFF ff(kDefinition);
            m_files.push_back(ExportToMemory(ff, comp));
            if (m_files.back().empty()) std::abort();
            m_bytes += m_files.back().size();
        }
        m_importPath = (m_dir.Path() / "match.dat").string();
        std::ofstream(m_importPath, std::ios::binary) << m_files.front();
        std::filesystem::create_directory(m_dir.Path() / "data");
        for (size_t i = 0; i < m_files.size(); ++i) {
            m_paths.push_back((m_dir.Path() / "data" / Format("%zu.dat", i)).string());
            std::ofstream(m_paths.back(), std::ios::binary) << m_files[i];
        }
        // The rows one import adds, read back from a season it went into.
        CKorvexDatabase& empty = OpenEmptySeason();
        CPlixFF ff(kDefinition);
        if (!ff.ImportFromFile(m_importPath, "")) std::abort();
        for (const char* table : kImportTables) {
            SRows rows{table, {}, {}};
            CKorvexStatement st(empty, std::string("SELECT * FROM ") + table);
            for (int c = 0; c < st.ColumnCount(); ++c) rows.columns.push_back(st.ColumnName(c));
            while (st.Step()) {
                rows.rows.emplace_back();
                for (int c = 0; c < st.ColumnCount(); ++c) rows.rows.back().push_back(st.Column(c));
                ++m_importedRows;
            }
            m_importRows.push_back(std::move(rows));
        }
        // The rows each of the 1,000 imports adds, read back from a season
        // they all went into: the first file's teams and players, then
        // every file's match, games and statistics.
        OpenEmptySeason();
        for (const std::string& path : m_paths) {
            CPlixFF each(kDefinition);
            if (!each.ImportFromFile(path, "")) std::abort();
        }
        m_everyFileImportRows = RowsOfEachMatch(*GKorvexSeasonDBClient::GetDatabase(),
                                                {std::begin(kImportTables), std::end(kImportTables)}, &m_everyFileRows);
    }
    // The steps of an export, the file left in memory.
    static std::string ExportToMemory(CPlixFF& ff, unsigned long comp) {
        std::string bytes;
        if (ff.ReadDefinitionFile(comp, "")) {
            try {
                ff.SetRecordCounts("EXP");
                ff.BuildSectionQueries();
                bytes = ff.WriteDataFile();
            } catch (const CKorvexFFError&) {
                bytes.clear();
            }
        }
        ff.ClearItems();
        return bytes;
    }

    const std::vector<unsigned long>& Matches() const { return m_matches; }
    const std::vector<std::string>& Files() const { return m_files; }
    size_t Bytes() const { return m_bytes; }
    const std::string& ImportPath() const { return m_importPath; }
    const std::vector<SRows>& ImportRows() const { return m_importRows; }
    size_t ImportedRows() const { return m_importedRows; }
    const std::vector<std::string>& Paths() const { return m_paths; }
    const std::vector<std::vector<SRows>>& EveryFileImportRows() const { return m_everyFileImportRows; }
    size_t EveryFileRows() const { return m_everyFileRows; }

private:
    std::vector<unsigned long> m_matches;
    std::vector<std::string> m_files;
    size_t m_bytes = 0;
    std::string m_importPath;
    std::vector<SRows> m_importRows;
    size_t m_importedRows = 0;
    std::vector<std::string> m_paths;
    std::vector<std::vector<SRows>> m_everyFileImportRows;
    size_t m_everyFileRows = 0;
};

CFixedBenchSeason& Season() {
    static CFixedBenchSeason season;
    return season;
}

void BM_ExportEveryMatchToMemory(benchmark::State& state) {
    CFixedBenchSeason& s = Season();
    if (!s.OpenBench()) state.SkipWithError("the season did not open");
    size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (unsigned long comp : s.Matches()) {
            CPlixFF ff(kDefinition);
            const std::string file = CFixedBenchSeason::ExportToMemory(ff, comp);
            if (file.empty()) state.SkipWithError("export failed");
            bytes += file.size();
        }
    }
    state.counters["matches"] = static_cast<double>(s.Matches().size());
    state.counters["MiB"] = static_cast<double>(bytes) / (1024 * 1024);
}
BENCHMARK(BM_ExportEveryMatchToMemory)->Unit(benchmark::kMillisecond);

// The rows the layout carries, one prepared query each, and their bytes
// appended to a buffer, one buffer as large as each match's file.
void BM_ExportEveryMatchToMemory_RawSelect(benchmark::State& state) {
    CFixedBenchSeason& s = Season();
    if (!s.OpenBench()) state.SkipWithError("the season did not open");
    sqlite3* db = GKorvexSeasonDBClient::GetDatabase()->Handle();
    const char* const queries[] = {
        "SELECT DATE, STARTTIME, ATTENDANCE, CITY, STATE, ARENA, LOCATION, NIGHTGAME, COMPTYPEID FROM COMPETITIONS "
        "WHERE COMPID = ?1",
        "SELECT LOCATION, NICKNAME, ABBREV FROM TEAMS WHERE TMID IN (SELECT V_TMID FROM COMPETITIONS WHERE COMPID = "
        "?1 UNION SELECT H_TMID FROM COMPETITIONS WHERE COMPID = ?1)",
        "SELECT TMID, PERIODNUM, SCORE FROM PERIODS WHERE COMPID = ?1 ORDER BY TMID, PERIODNUM",
        "SELECT TMID, PERIODNUM, TEAM_KILLS, TEAM_ERRORS, TEAM_ATTEMPTS FROM PERIODTOTALS WHERE COMPID = ?1 ORDER BY "
        "TMID, PERIODNUM",
        "SELECT R.TMID, R.PLRID, NUMBER, FIRSTNAME, LASTNAME, PLRCODE, POSITION FROM ROSTERS R WHERE PLRID IN "
        "(SELECT PLRID FROM SEASON WHERE COMPID = ?1) ORDER BY R.TMID, R.PLRID",
        "SELECT PLRID, PERIODNUM, PLAYED, STARTED, K, E, OA, ASSIST, SA, SE, REC, RE, DIG, BS, BA, BE FROM SEASON "
        "WHERE COMPID = ?1 ORDER BY PLRID, PERIODNUM"};
    std::vector<sqlite3_stmt*> statements;
    for (const char* q : queries) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, q, -1, &st, nullptr) != SQLITE_OK) state.SkipWithError("not prepared");
        statements.push_back(st);
    }
    const size_t fileSize = s.Files().front().size();
    size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (unsigned long comp : s.Matches()) {
            std::string out;
            out.reserve(fileSize);
            for (sqlite3_stmt* st : statements) {
                sqlite3_reset(st);
                sqlite3_bind_int64(st, 1, static_cast<sqlite3_int64>(comp));
                while (sqlite3_step(st) == SQLITE_ROW)
                    for (int c = 0; c < sqlite3_column_count(st); ++c) {
                        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                        if (text) out.append(text, static_cast<size_t>(sqlite3_column_bytes(st, c)));
                    }
            }
            out.resize(fileSize, '\0');
            bytes += out.size();
            benchmark::DoNotOptimize(out.data());
        }
    }
    for (sqlite3_stmt* st : statements) sqlite3_finalize(st);
    state.counters["MiB"] = static_cast<double>(bytes) / (1024 * 1024);
}
BENCHMARK(BM_ExportEveryMatchToMemory_RawSelect)->Unit(benchmark::kMillisecond);

void BM_ReadEveryDataFileIntoSections(benchmark::State& state) {
    CFixedBenchSeason& s = Season();
    if (!s.OpenBench()) state.SkipWithError("the season did not open");
    for (auto _ : state)
        for (const std::string& data : s.Files()) {
            CPlixFF ff(kDefinition);
            if (!ff.ReadDefinitionFile(0, "")) state.SkipWithError("definition refused");
            try {
                ff.CreateImportSections();
                ff.SetRecordCounts("IMP");
                ff.SetRepeatCounts(data);
                ff.BuildSectionHeaders();
                ff.ReadDataFile(data);
            } catch (const CKorvexFFError&) {
                state.SkipWithError("a data file was refused");
            }
            ff.ClearItems();
        }
    state.counters["files"] = static_cast<double>(s.Files().size());
    state.counters["MiB"] = static_cast<double>(s.Bytes()) / (1024 * 1024);
}
BENCHMARK(BM_ReadEveryDataFileIntoSections)->Unit(benchmark::kMillisecond);

// The sample layout by hand: each record's header bytes (once, before its
// instances), its fields (width; number or text) and how many instances
// follow.
struct SRawRecord {
    size_t header;
    std::vector<std::pair<size_t, bool>> fields;
    size_t instances;
};

std::vector<std::pair<size_t, bool>> Numbers(size_t count, size_t width) {
    return std::vector<std::pair<size_t, bool>>(count, {width, true});
}

struct SRawLayout {
    size_t fileHeader = 6;
    SRawRecord match{0, {{10, false}, {8, false}, {4, true}, {60, false}, {1, true}, {3, false}}, 1};
    // A team section: two header bytes, the team, six games, six attack
    // totals, the games-won byte and one tail byte.
    size_t teamHeader = 2, teamTail = 1;
    SRawRecord team{0, {{30, false}, {30, false}, {10, false}}, 1};
    SRawRecord game{1, Numbers(1, 2), 6};
    SRawRecord attack{0, Numbers(3, 2), 6};
    SRawRecord won{0, Numbers(1, 1), 1};
    // A players section: a two-byte repeat count, then per player the
    // roster row, one totals row, five game rows, five played flags, and the
    // entry-mode byte with its text.
    SRawRecord roster{0, {{4, false}, {20, false}, {24, false}, {10, false}, {4, false}}, 1};
    SRawRecord totals{0, Numbers(14, 2), 1};
    SRawRecord games{0, Numbers(14, 2), 5};
    SRawRecord played{0, Numbers(5, 1), 1};
    SRawRecord mode{0, {{1, true}, {6, false}}, 1};
};

// Reads one record's instances into rows of text; false past the end.
bool RawRead(const std::string& data, size_t& pos, const SRawRecord& r, std::vector<std::vector<std::string>>& rows) {
    pos += r.header;
    for (size_t i = 0; i < r.instances; ++i) {
        std::vector<std::string> row;
        for (const auto& [width, number] : r.fields) {
            if (pos + width > data.size()) return false;
            if (number) {
                uint32_t v = 0;
                for (size_t b = 0; b < width; ++b) v |= uint32_t(uint8_t(data[pos + b])) << (8 * b);
                const int64_t value =
                    width < 4 && (v >> (8 * width - 1)) ? int64_t(v) - (int64_t(1) << (8 * width)) : int32_t(v);
                row.push_back(std::to_string(value));
            } else {
                size_t end = pos + width;
                while (end > pos && (data[end - 1] == ' ' || data[end - 1] == '\0')) --end;
                row.emplace_back(data, pos, end - pos);
            }
            pos += width;
        }
        rows.push_back(std::move(row));
    }
    return true;
}

// The whole file; false unless it ends exactly where the layout does.
bool RawReadFile(const SRawLayout& l, const std::string& data, std::vector<std::vector<std::string>>& rows) {
    size_t pos = l.fileHeader;
    if (!RawRead(data, pos, l.match, rows)) return false;
    for (int side = 0; side < 2; ++side) {
        pos += l.teamHeader;
        for (const SRawRecord* r : {&l.team, &l.game, &l.attack, &l.won})
            if (!RawRead(data, pos, *r, rows)) return false;
        pos += l.teamTail;
    }
    for (int side = 0; side < 2; ++side) {
        if (pos + 2 > data.size()) return false;
        const size_t players = uint8_t(data[pos]) | size_t(uint8_t(data[pos + 1])) << 8;
        pos += 2;
        for (size_t p = 0; p < players; ++p)
            for (const SRawRecord* r : {&l.roster, &l.totals, &l.games, &l.played, &l.mode})
                if (!RawRead(data, pos, *r, rows)) return false;
    }
    return pos == data.size();
}

void BM_ReadEveryDataFileIntoSections_HandWrittenReader(benchmark::State& state) {
    CFixedBenchSeason& s = Season();
    const SRawLayout layout;
    for (auto _ : state)
        for (const std::string& data : s.Files()) {
            std::vector<std::vector<std::string>> rows;
            if (!RawReadFile(layout, data, rows)) state.SkipWithError("the layout by hand does not fit the file");
            benchmark::DoNotOptimize(rows.data());
        }
}
BENCHMARK(BM_ReadEveryDataFileIntoSections_HandWrittenReader)->Unit(benchmark::kMillisecond);

void BM_ImportOneDataFile(benchmark::State& state) {
    CFixedBenchSeason& s = Season();
    for (auto _ : state) {
        state.PauseTiming();
        s.OpenEmptySeason();
        CPlixFF ff(kDefinition);
        state.ResumeTiming();
        if (!ff.ImportFromFile(s.ImportPath(), "")) state.SkipWithError("import failed");
    }
    state.counters["rows"] = static_cast<double>(s.ImportedRows());
}
BENCHMARK(BM_ImportOneDataFile)->Unit(benchmark::kMillisecond);

// The same rows with plain sqlite3 calls, prepared inserts in one
// transaction and its commit.
void BM_ImportOneDataFile_RawInsertsAndCommit(benchmark::State& state) {
    CFixedBenchSeason& s = Season();
    for (auto _ : state) {
        state.PauseTiming();
        sqlite3* db = s.OpenEmptySeason().Handle();
        state.ResumeTiming();
        if (!RawInsert(db, s.ImportRows())) state.SkipWithError("raw insert failed");
    }
}
BENCHMARK(BM_ImportOneDataFile_RawInsertsAndCommit)->Unit(benchmark::kMillisecond);

// The 1,000 data files imported one after the other into one empty season,
// as the user imports them: each read from its file, checked and written in
// a transaction of its own (the first adds both teams and their players,
// the others find them).
void BM_ImportEveryDataFile(benchmark::State& state) {
    CFixedBenchSeason& s = Season();
    for (auto _ : state) {
        state.PauseTiming();
        s.OpenEmptySeason();
        state.ResumeTiming();
        for (const std::string& path : s.Paths()) {
            CPlixFF ff(kDefinition);
            if (!ff.ImportFromFile(path, "")) {
                state.SkipWithError("an import failed");
                break;
            }
        }
    }
    state.counters["files"] = static_cast<double>(s.Paths().size());
    state.counters["rows"] = static_cast<double>(s.EveryFileRows());
}
BENCHMARK(BM_ImportEveryDataFile)->Unit(benchmark::kMillisecond);

// Each file read from disk and through the layout by hand, and the rows its
// import adds inserted raw in a transaction of its own with its commit.
void BM_ImportEveryDataFile_RawReadAndInserts(benchmark::State& state) {
    CFixedBenchSeason& s = Season();
    const SRawLayout layout;
    for (auto _ : state) {
        state.PauseTiming();
        sqlite3* db = s.OpenEmptySeason().Handle();
        state.ResumeTiming();
        for (size_t i = 0; i < s.Paths().size(); ++i) {
            std::ifstream in(s.Paths()[i], std::ios::binary);
            const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::vector<std::vector<std::string>> rows;
            if (!RawReadFile(layout, data, rows) || !RawInsert(db, s.EveryFileImportRows()[i])) {
                state.SkipWithError("raw import failed");
                break;
            }
        }
    }
}
BENCHMARK(BM_ImportEveryDataFile_RawReadAndInserts)->Unit(benchmark::kMillisecond);

}  // namespace
