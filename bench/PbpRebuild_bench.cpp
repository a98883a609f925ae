// Rebuild Stats of a five-game match at 1,000, 3,000 and 10,000 plays
// (the volleyball mediator's command: every statistic of the match zeroed
// and credited again from the play-by-play, the match file saved, the
// play-by-play checked), beside a raw baseline measured in the same run
// that stores the same rows as a careful hand-written program would: in one
// transaction the match's SEASON rows deleted and each game-and-player row
// inserted once with all its cells (one statement prepared once), each
// game's score row set, the match file's change number set, the commit;
// then the match file's bytes written, synced and renamed as every action
// saves it (_Raw, the goal's baseline; _RawRowsOnly without the file). The
// end of the run prints the ratio to _Raw and the growth with the match's
// length, and the bench fails when a rebuild left any stored cell other
// than the entry gave it, or a match file other than the match written
// afresh. RebuildStats rebuilds the match as it was entered;
// RebuildStatsOpened the same match opened from its file first (both find
// the rows right, as a rebuild of a match whose figures were right does,
// and write none of them); RebuildStatsRowsWrong finds two cells of each of the
// match's rows moved (outside the timing) and writes every row.

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/BenchMatch.h"
#include "bench/RatioReporter.h"
#include "bench/RawFileSave.h"

namespace {

// The match's SEASON rows whole (every column, in the table's order) and
// its score rows, as the season holds them.
struct SMatchRows {
    std::vector<std::string> columns;
    std::vector<std::vector<sqlite3_int64>> season;  // a null cell reads 0 and is flagged below
    std::vector<std::vector<bool>> nulls;
    std::vector<std::array<sqlite3_int64, 3>> scores;  // game, team, score
    bool operator==(const SMatchRows& o) const {
        return columns == o.columns && season == o.season && nulls == o.nulls && scores == o.scores;
    }
};

SMatchRows ReadMatchRows(sqlite3* db, unsigned long compId) {
    SMatchRows rows;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM SEASON WHERE COMPID = ? ORDER BY PERIODNUM, PLRID", -1, &st, nullptr);
    sqlite3_bind_int64(st, 1, static_cast<sqlite3_int64>(compId));
    for (int c = 0; c < sqlite3_column_count(st); ++c) rows.columns.push_back(sqlite3_column_name(st, c));
    while (sqlite3_step(st) == SQLITE_ROW) {
        rows.season.emplace_back();
        rows.nulls.emplace_back();
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            rows.season.back().push_back(sqlite3_column_int64(st, c));
            rows.nulls.back().push_back(sqlite3_column_type(st, c) == SQLITE_NULL);
        }
    }
    sqlite3_finalize(st);
    sqlite3_prepare_v2(db, "SELECT PERIODNUM, TMID, SCORE FROM PERIODS WHERE COMPID = ? ORDER BY 1, 2", -1, &st,
                       nullptr);
    sqlite3_bind_int64(st, 1, static_cast<sqlite3_int64>(compId));
    while (sqlite3_step(st) == SQLITE_ROW)
        rows.scores.push_back({sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1), sqlite3_column_int64(st, 2)});
    sqlite3_finalize(st);
    return rows;
}

// The rows stored again, each statement prepared once.
class CRawRowWriter {
public:
    CRawRowWriter(sqlite3* db, unsigned long compId, SMatchRows rows) : m_db(db), m_compId(compId), m_rows(rows) {
        std::string names, marks;
        for (size_t c = 0; c < m_rows.columns.size(); ++c) {
            names += (c ? ", \"" : "\"") + m_rows.columns[c] + "\"";
            marks += c ? ", ?" : "?";
        }
        sqlite3_prepare_v2(db, "DELETE FROM SEASON WHERE COMPID = ?", -1, &m_delete, nullptr);
        sqlite3_prepare_v2(db, ("INSERT INTO SEASON (" + names + ") VALUES (" + marks + ")").c_str(), -1, &m_insert,
                           nullptr);
        sqlite3_prepare_v2(db, "UPDATE PERIODS SET SCORE = ? WHERE COMPID = ? AND PERIODNUM = ? AND TMID = ?", -1,
                           &m_score, nullptr);
        sqlite3_prepare_v2(db,
                           "INSERT INTO MATCHFILES (COMPID, CHANGENO) VALUES (?, ?) ON CONFLICT (COMPID) DO UPDATE "
                           "SET CHANGENO = excluded.CHANGENO",
                           -1, &m_change, nullptr);
        sqlite3_stmt* read = nullptr;
        sqlite3_prepare_v2(db, "SELECT CHANGENO FROM MATCHFILES WHERE COMPID = ?", -1, &read, nullptr);
        sqlite3_bind_int64(read, 1, static_cast<sqlite3_int64>(compId));
        if (sqlite3_step(read) == SQLITE_ROW) m_changeNo = sqlite3_column_int64(read, 0);
        sqlite3_finalize(read);
    }
    ~CRawRowWriter() {
        for (sqlite3_stmt* st : {m_delete, m_insert, m_score, m_change}) sqlite3_finalize(st);
    }
    CRawRowWriter(const CRawRowWriter&) = delete;
    CRawRowWriter& operator=(const CRawRowWriter&) = delete;

    bool Write() {
        bool ok = m_delete && m_insert && m_score && m_change &&
                  sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_bind_int64(m_delete, 1, static_cast<sqlite3_int64>(m_compId));
        ok = sqlite3_step(m_delete) == SQLITE_DONE && ok;
        sqlite3_reset(m_delete);
        for (size_t r = 0; r < m_rows.season.size(); ++r) {
            for (size_t c = 0; c < m_rows.columns.size(); ++c) {
                const int i = static_cast<int>(c + 1);
                if (m_rows.nulls[r][c])
                    sqlite3_bind_null(m_insert, i);
                else
                    sqlite3_bind_int64(m_insert, i, m_rows.season[r][c]);
            }
            ok = sqlite3_step(m_insert) == SQLITE_DONE && ok;
            sqlite3_reset(m_insert);
        }
        for (const auto& [game, team, score] : m_rows.scores) {
            sqlite3_bind_int64(m_score, 1, score);
            sqlite3_bind_int64(m_score, 2, static_cast<sqlite3_int64>(m_compId));
            sqlite3_bind_int64(m_score, 3, game);
            sqlite3_bind_int64(m_score, 4, team);
            ok = sqlite3_step(m_score) == SQLITE_DONE && ok;
            sqlite3_reset(m_score);
        }
        sqlite3_bind_int64(m_change, 1, static_cast<sqlite3_int64>(m_compId));
        sqlite3_bind_int64(m_change, 2, m_changeNo);
        ok = sqlite3_step(m_change) == SQLITE_DONE && ok;
        sqlite3_reset(m_change);
        return sqlite3_exec(m_db, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
    }

private:
    sqlite3* m_db;
    unsigned long m_compId;
    SMatchRows m_rows;
    sqlite3_stmt *m_delete = nullptr, *m_insert = nullptr, *m_score = nullptr, *m_change = nullptr;
    sqlite3_int64 m_changeNo = 0;
};

void SetCounters(benchmark::State& state, CBenchMatch& m, const SMatchRows& rows) {
    state.counters["plays"] = m.Plays();
    state.counters["rows"] = static_cast<double>(rows.season.size());
    state.counters["cells"] = static_cast<double>(NonZeroBenchCells(m.Read()).size());
}

// opened: the match read again from its file first, as a scorer meets it
// after opening the match (its objects laid out as a reading lays them,
// not as the plays were entered among everything else the entry made).
// The match file's bytes as they lie on disk.
std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Two credited counts of every row of the match moved by one, outside the
// timing: a rebuild then finds every row wrong and writes each of them.
void MoveEveryRow(sqlite3* db, unsigned long compId) {
    const std::string sql = "UPDATE SEASON SET K = K + 1, DIG = DIG + 1 WHERE COMPID = " + std::to_string(compId);
    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
}

void Rebuild(benchmark::State& state, int plays, bool opened, bool rowsWrong) {
    CBenchMatch& m = CBenchMatch::Get(plays);
    if (opened && !m.Doc().OpenDocument(m.FilePath())) state.SkipWithError("the match file could not be opened");
    const SMatchRows entered = ReadMatchRows(m.Handle(), m.CompId());
    SetCounters(state, m, entered);
    for (auto _ : state) {
        if (rowsWrong) {
            state.PauseTiming();
            MoveEveryRow(m.Handle(), m.CompId());
            state.ResumeTiming();
        }
        if (!m.Mediator().RebuildComp(0)) state.SkipWithError("the rebuild failed");
    }
    // What the rebuild stored is what entering the plays stored, and the
    // match file it saved is the match written afresh, every object whole.
    if (!(ReadMatchRows(m.Handle(), m.CompId()) == entered))
        state.SkipWithError("the rebuild changed the match's rows");
    if (ReadFileBytes(m.FilePath()) != m.FreshFileBytes()) state.SkipWithError("the match file is not the match");
}

void RebuildRaw(benchmark::State& state, int plays, bool withFile) {
    CBenchMatch& m = CBenchMatch::Get(plays);
    const SMatchRows rows = ReadMatchRows(m.Handle(), m.CompId());
    const std::vector<uint8_t> bytes = m.FileBytes();
    SetCounters(state, m, rows);
    CRawRowWriter raw(m.Handle(), m.CompId(), rows);
    const std::string path = m.RawFilePath();
    for (auto _ : state)
        if (!raw.Write() || (withFile && !RawSaveFile(path, bytes))) state.SkipWithError("the raw writes failed");
    if (!(ReadMatchRows(m.Handle(), m.CompId()) == rows)) state.SkipWithError("the raw writes changed the rows");
}

const int kRegistered = [] {
    for (int plays : {1000, 3000, 10000}) {
        const std::string n = "/" + std::to_string(plays);
        benchmark::RegisterBenchmark(("RebuildStats" + n).c_str(), Rebuild, plays, false, false)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("RebuildStatsOpened" + n).c_str(), Rebuild, plays, true, false)
            ->Unit(benchmark::kMillisecond);
        // Against the same raw (which writes every row either way).
        benchmark::RegisterBenchmark(("RebuildStatsRowsWrong" + n).c_str(), Rebuild, plays, false, true)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("RebuildStatsRowsWrong_Raw" + n).c_str(), RebuildRaw, plays, true)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("RebuildStatsOpened_Raw" + n).c_str(), RebuildRaw, plays, true)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("RebuildStats_RawRowsOnly" + n).c_str(), RebuildRaw, plays, false)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("RebuildStats_Raw" + n).c_str(), RebuildRaw, plays, true)
            ->Unit(benchmark::kMillisecond);
    }
    return 0;
}();

}  // namespace

int main(int argc, char** argv) { return RunWithRatios(argc, argv); }
