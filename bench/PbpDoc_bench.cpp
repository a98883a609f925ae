// Loading and saving the play-by-play file of a full match (5 games, 1,000
// plays), beside the raw baseline: the same number of bytes written to a
// temporary file, flushed and renamed (the folder flushed too), and read
// back, with plain POSIX calls.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Korvex/core/pbp/KorvexCompetition.h"
#include "Korvex/core/pbp/KorvexEvent.h"
#include "Korvex/core/pbp/KorvexPbpDoc.h"
#include "Korvex/core/pbp/KorvexPeriod.h"
#include "Korvex/core/pbp/KorvexSegment.h"
#include "Platform/TempFolder.h"
#include "bench/RawFileSave.h"

namespace {

constexpr int kGames = 5;
constexpr int kPlays = 1000;

// Rallies of one to four plays, a time-out now and then, commentary on
// some plays, everything credited.
void BuildMatch(CKorvexPbpDoc& doc) {
    doc.NewDocument(77);
    CKorvexCompetition* comp = doc.GetCompetition();
    int plays = 0;
    for (int g = 0; g < kGames; ++g) {
        auto* game = new CKorvexPeriod;
        game->SetStatsFlag(1);
        comp->AddObject(game, comp->GetTailPeriod());
        for (int e = 0; plays < kPlays * (g + 1) / kGames; ++e) {
            auto* event = new CKorvexEvent(e % 17 == 16 ? eEventTimeOut : eEventRally, 1 + e % 2);
            game->AddEvent(event, nullptr);
            for (int p = 0; p < 1 + e % 4 && plays < kPlays * (g + 1) / kGames; ++p, ++plays) {
                auto* play = new CKorvexSegment(1 + (e + p) % 2, 1 + p, p * 5);
                play->FillPlayerArray();
                for (int s = 0; s < 5; ++s) play->SetPlayer(s, 100 + static_cast<unsigned long>((plays + s) % 24));
                play->SetPlayHours(19), play->SetPlayMinutes(plays % 60), play->SetPlaySeconds(plays % 59);
                if (plays % 10 == 0) play->SetCommentary("great dig by the libero, ball kept alive");
                play->SetStatsFlag(1);
                event->AddSegment(play, nullptr);
            }
        }
    }
}

std::vector<uint8_t> RawLoad(const std::string& path) {
    std::vector<uint8_t> bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return bytes;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(f);
    return bytes;
}

void SetCounters(benchmark::State& state, size_t bytes) {
    state.counters["plays"] = kPlays;
    state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_PbpDocSave(benchmark::State& state) {
    TempFolder dir;
    CKorvexPbpDoc doc;
    BuildMatch(doc);
    std::string path = dir.File("77.plx");
    for (auto _ : state)
        if (!doc.SaveDocumentAs(path)) state.SkipWithError("save failed");
    SetCounters(state, doc.SaveToBytes().size());
}

void BM_RawSave(benchmark::State& state) {
    TempFolder dir;
    CKorvexPbpDoc doc;
    BuildMatch(doc);
    auto bytes = doc.SaveToBytes();
    std::string path = dir.File("77.raw");
    for (auto _ : state)
        if (!RawSaveFile(path, bytes)) state.SkipWithError("write failed");
    SetCounters(state, bytes.size());
}

void BM_PbpDocLoad(benchmark::State& state) {
    TempFolder dir;
    std::string path = dir.File("77.plx");
    size_t size;
    {
        CKorvexPbpDoc doc;
        BuildMatch(doc);
        doc.SaveDocumentAs(path);
        size = doc.SaveToBytes().size();
    }
    for (auto _ : state) {
        CKorvexPbpDoc doc;
        if (!doc.OpenDocument(path)) state.SkipWithError("open failed");
        benchmark::DoNotOptimize(doc.GetCompetition());
    }
    SetCounters(state, size);
}

void BM_RawLoad(benchmark::State& state) {
    TempFolder dir;
    std::string path = dir.File("77.plx");
    {
        CKorvexPbpDoc doc;
        BuildMatch(doc);
        doc.SaveDocumentAs(path);
    }
    size_t size = 0;
    for (auto _ : state) {
        auto bytes = RawLoad(path);
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.data());
    }
    SetCounters(state, size);
}

}  // namespace

BENCHMARK(BM_PbpDocSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PbpDocLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawLoad)->Unit(benchmark::kMillisecond);
