// Rebuild Stats of a five-game match at 1,000, 3,000 and 10,000 plays
// (the volleyball mediator's command: every statistic of the match zeroed
// and credited again from the play-by-play, the match file saved, the
// play-by-play checked), beside raw baselines measured in the same run: the
// match's final cells (every SEASON cell not 0 and every score row) written
// with plain SQLite calls in one transaction, alone (_RawCellsOnly) and
// followed by the match file's bytes written, synced and renamed as every
// action saves it (_Raw, the goal's baseline). The end of the run prints the
// ratio to _Raw and the growth with the match's length.

#include <benchmark/benchmark.h>

#include <string>

#include "bench/BenchMatch.h"
#include "bench/RatioReporter.h"
#include "bench/RawFileSave.h"

namespace {

void Rebuild(benchmark::State& state, int plays) {
    CBenchMatch& m = CBenchMatch::Get(plays);
    state.counters["plays"] = m.Plays();
    state.counters["cells"] = static_cast<double>(NonZeroBenchCells(m.Read()).size());
    for (auto _ : state)
        if (!m.Mediator().RebuildComp(0)) state.SkipWithError("the rebuild failed");
}

void RebuildRaw(benchmark::State& state, int plays, bool withFile) {
    CBenchMatch& m = CBenchMatch::Get(plays);
    const BenchCells cells = NonZeroBenchCells(m.Read());
    const std::vector<uint8_t> bytes = m.FileBytes();
    state.counters["plays"] = m.Plays();
    state.counters["cells"] = static_cast<double>(cells.size());
    CRawCellWriter raw(m.Handle(), m.CompId(), cells);
    const std::string path = m.RawFilePath();
    for (auto _ : state)
        if (!raw.Set() || (withFile && !RawSaveFile(path, bytes))) state.SkipWithError("the raw writes failed");
    // The match's own values back, for the next benchmark.
    if (!m.Mediator().RebuildComp(0)) state.SkipWithError("the rebuild failed");
}

const int kRegistered = [] {
    for (int plays : {1000, 3000, 10000}) {
        const std::string n = "/" + std::to_string(plays);
        benchmark::RegisterBenchmark(("RebuildStats" + n).c_str(), Rebuild, plays)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("RebuildStats_RawCellsOnly" + n).c_str(), RebuildRaw, plays, false)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("RebuildStats_Raw" + n).c_str(), RebuildRaw, plays, true)
            ->Unit(benchmark::kMillisecond);
    }
    return 0;
}();

}  // namespace

int main(int argc, char** argv) { return RunWithRatios(argc, argv); }
