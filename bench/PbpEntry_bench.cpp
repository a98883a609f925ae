// Entering one play at the end of a match of 100, 1,000, 10,000 and 50,000
// plays, inserting one at the start of game 1 (which re-scores the rest of
// the game) at 14 to 10,000 plays, and entering a whole match of 10,000 and
// of 50,000 plays as one action, each beside a raw baseline measured in the
// same run. For a play: the SQLite
// writes of the same cells in one transaction on the same connection (WAL,
// its commit synced as the program's are), then the match file's bytes
// written to a temporary file, synced, renamed over the file and the folder
// synced, as every action saves the match file. The goal: the play costs at
// most twice its baseline, in CPU time as well as in wall time. The play is
// taken out again between iterations, outside the timing, so every iteration
// meets the same match.
//
// Inserting is the scorer's two steps (Insert Serve, then the serve made an
// ace), two actions: its baseline writes the cells of both and the file
// twice.
//
// A whole match entered as one action (the match's season made outside the
// timing) is set beside the raw writes of its final cells in one
// transaction and its file saved once. A play at the end should cost the
// same whatever the match's length, and the whole match grow as its plays:
// the end of the run prints each figure's ratio to raw and its growth.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <string>

#include "bench/BenchMatch.h"
#include "bench/RatioReporter.h"
#include "bench/RawFileSave.h"

namespace {

// The cells one operation writes and the file it leaves, found by doing it
// once and taking it out.
template <typename Op>
BenchCells CellsWrittenBy(CBenchMatch& m, Op op, std::vector<uint8_t>* bytes = nullptr) {
    const BenchCells before = m.Read();
    op();
    const BenchCells after = m.Read();
    if (bytes) *bytes = m.FileBytes();
    (void)m.RemoveLast();
    return ChangedBenchCells(before, after);
}

void SetCounters(benchmark::State& state, CBenchMatch& m, size_t cells) {
    state.counters["plays"] = m.Plays();
    state.counters["cells"] = static_cast<double>(cells);
}

void EnterPlay(benchmark::State& state, int plays) {
    CBenchMatch& m = CBenchMatch::Get(plays);
    SetCounters(state, m, CellsWrittenBy(m, [&] { (void)m.EnterAce(); }).size());
    for (auto _ : state) {
        if (!m.EnterAce()) state.SkipWithError("the play was not entered");
        state.PauseTiming();
        (void)m.RemoveLast();
        state.ResumeTiming();
    }
}

void EnterPlayRaw(benchmark::State& state, int plays) {
    CBenchMatch& m = CBenchMatch::Get(plays);
    std::vector<uint8_t> bytes;
    const BenchCells cells = CellsWrittenBy(
        m, [&] { (void)m.EnterAce(); }, &bytes);
    SetCounters(state, m, cells.size());
    state.counters["bytes"] = static_cast<double>(bytes.size());
    const BenchCells was = m.Read();
    CRawCellWriter raw(m.Handle(), m.CompId(), cells);
    const std::string path = m.RawFilePath();
    for (auto _ : state)
        if (!raw.Add() || !RawSaveFile(path, bytes)) state.SkipWithError("the raw writes failed");
    if (!raw.Restore(was)) state.SkipWithError("the match's cells could not be put back");
}

void InsertAtStart(benchmark::State& state, int plays) {
    CBenchMatch& m = CBenchMatch::Get(plays);
    SetCounters(state, m, CellsWrittenBy(m, [&] { (void)m.InsertAceAtStart(); }).size());
    for (auto _ : state) {
        if (!m.InsertAceAtStart()) state.SkipWithError("the play was not inserted");
        state.PauseTiming();
        (void)m.RemoveLast();
        state.ResumeTiming();
    }
}

void InsertAtStartRaw(benchmark::State& state, int plays) {
    CBenchMatch& m = CBenchMatch::Get(plays);
    std::vector<uint8_t> bytes;
    const BenchCells cells = CellsWrittenBy(
        m, [&] { (void)m.InsertAceAtStart(); }, &bytes);
    SetCounters(state, m, cells.size());
    state.counters["bytes"] = static_cast<double>(bytes.size());
    const BenchCells was = m.Read();
    CRawCellWriter raw(m.Handle(), m.CompId(), cells);
    const std::string path = m.RawFilePath();
    for (auto _ : state)
        if (!raw.Add() || !RawSaveFile(path, bytes) || !raw.Add() || !RawSaveFile(path, bytes))
            state.SkipWithError("the raw writes failed");
    if (!raw.Restore(was)) state.SkipWithError("the match's cells could not be put back");
}

long MinorFaults() {
    rusage use{};
    ::getrusage(RUSAGE_SELF, &use);
    return use.ru_minflt;
}

// With the fresh pages the action met (minor faults: memory the process
// had not touched before, which the kernel hands over page by page).
void EnterWholeMatch(benchmark::State& state, int plays) {
    long faults = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CBenchMatch& m = CBenchMatch::Empty(plays);
        const long before = MinorFaults();
        state.ResumeTiming();
        if (!m.EnterMatch()) state.SkipWithError("the match was not entered");
        faults += MinorFaults() - before;
        state.counters["plays"] = m.Plays();
    }
    state.counters["minflt"] = static_cast<double>(faults) / static_cast<double>(state.iterations());
}

void EnterWholeMatchRaw(benchmark::State& state, int plays) {
    CBenchMatch& m = CBenchMatch::Get(plays);
    const BenchCells was = m.Read();
    const std::vector<uint8_t> bytes = m.FileBytes();
    CRawCellWriter raw(m.Handle(), m.CompId(), NonZeroBenchCells(was));
    const std::string path = m.RawFilePath();
    for (auto _ : state)
        if (!raw.Set() || !RawSaveFile(path, bytes)) state.SkipWithError("the raw writes failed");
    if (!raw.Restore(was)) state.SkipWithError("the match's cells could not be put back");
    state.counters["plays"] = m.Plays();
    state.counters["cells"] = static_cast<double>(raw.Count());
}

// Each size's work and its baseline run one after the other, on one match.
const int kRegistered = [] {
    for (int plays : {100, 1000, 10000, 50000}) {
        const std::string n = "/" + std::to_string(plays);
        if (plays >= 10000) {
            benchmark::RegisterBenchmark(("EnterWholeMatch" + n).c_str(), EnterWholeMatch, plays)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1);
            benchmark::RegisterBenchmark(("EnterWholeMatch_Raw" + n).c_str(), EnterWholeMatchRaw, plays)
                ->Unit(benchmark::kMillisecond);
        }
        benchmark::RegisterBenchmark(("EnterPlayAtEnd" + n).c_str(), EnterPlay, plays)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("EnterPlayAtEnd_Raw" + n).c_str(), EnterPlayRaw, plays)
            ->Unit(benchmark::kMillisecond);
    }
    for (int plays : BenchMatchSizes()) {
        const std::string n = "/" + std::to_string(plays);
        benchmark::RegisterBenchmark(("InsertAtStartOfGame1" + n).c_str(), InsertAtStart, plays)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("InsertAtStartOfGame1_Raw" + n).c_str(), InsertAtStartRaw, plays)
            ->Unit(benchmark::kMillisecond);
    }
    return 0;
}();

}  // namespace

int main(int argc, char** argv) { return RunWithRatios(argc, argv); }
