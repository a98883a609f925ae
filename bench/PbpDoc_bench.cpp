// Loading and saving the play-by-play file of a realistic match at 14, 100,
// 1,000 and 10,000 plays, with the volleyball classes (loading gives every
// event its running score again), beside the raw baselines measured in the
// same run: the same bytes read back, and written to a temporary file,
// synced and renamed (the folder synced too), with plain POSIX calls. Then a
// file of one game of 64,000 rallies, near the largest a match file may be.
// Freeing the match loaded is left out of the timing.
//
// Each load counts its minor page faults (getrusage), and prints what the
// read buffer's pages would cost beside the load's CPU: a fresh buffer of
// the file's size mapped with its pages present and freed
// (`fresh_share`, its CPU over the load's), and the same with its pages
// touched one by one, a fault each (`touched_share`). The program keeps
// its buffer from one match read to the next, so a load of a match no
// longer than the last pays neither. The end of the run prints each
// load's and save's ratio to raw and its growth with the match's length.
//
// Those loads are warm: the process has loaded the file before. The first
// load in a fresh process is timed too (`LoadMatchFresh/N`): this program
// started again as a child on the bench's season, which opens the season,
// its match and rules as the program does before it reads a match file, and
// times its one load of the file (CPU, wall, minor faults), beside a child
// that only reads the same file's bytes once (`_Raw`, the floor: a fresh
// process's first read of a file in the page cache, into one buffer of its
// size). Each figure is the median of the children; the end of the run
// prints them with their ratios.

#include <benchmark/benchmark.h>

#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/records/KorvexActiveComp.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Volleyball/model/PlixEvent.h"
#include "Volleyball/model/PlixGame.h"
#include "Volleyball/model/PlixRules.h"
#include "Volleyball/model/PlixSegment.h"
#include "bench/BenchMatch.h"
#include "bench/RatioReporter.h"
#include "bench/RawFileSave.h"

namespace {

constexpr int kLongGameRallies = 64000;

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

double ProcessCpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

long MinorFaults() {
    rusage use{};
    ::getrusage(RUSAGE_SELF, &use);
    return use.ru_minflt;
}

// The CPU of a fresh anonymous buffer of `size` bytes, mapped, its pages
// made present (in the mapping call, or touched one by one), and freed:
// the median of some rounds.
double BufferPagesCpu(size_t size, bool populate) {
    std::vector<double> rounds;
    const long page = ::sysconf(_SC_PAGESIZE);
    for (int i = 0; i < 31; ++i) {
        const double start = ProcessCpuSeconds();
        void* at = ::mmap(nullptr, size, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS | (populate ? MAP_POPULATE : 0), -1, 0);
        if (at == MAP_FAILED) return 0;
        if (!populate)
            for (size_t off = 0; off < size; off += static_cast<size_t>(page)) static_cast<volatile char*>(at)[off] = 1;
        ::munmap(at, size);
        rounds.push_back(ProcessCpuSeconds() - start);
    }
    std::sort(rounds.begin(), rounds.end());
    return rounds[rounds.size() / 2];
}

// The bench match's file, saved beside it under a name of its own, once.
std::string SavedMatch(CBenchMatch& m) {
    const std::string path = m.Folder() + "/load.plx";
    if (m.Doc().GetCompetition()->HasChildren() && !m.Doc().SaveDocumentAs(path)) return std::string();
    return path;
}

// The match's file saved, and the match in memory let go of: loading meets
// the heap as a program opening a match would, not beside a second copy.
void Load(benchmark::State& state, int plays) {
    CBenchMatch& m = CBenchMatch::Get(plays);
    const std::string path = SavedMatch(m);
    m.Doc().NewDocument(m.CompId());
    const size_t size = RawLoad(path).size();
    long faults = 0;
    double cpu = 0;
    for (auto _ : state) {
        const long faultsBefore = MinorFaults();
        const double cpuBefore = ProcessCpuSeconds();
        auto doc = std::make_unique<CKorvexPbpDoc>();
        if (!doc->OpenDocument(path)) state.SkipWithError("open failed");
        benchmark::DoNotOptimize(doc->GetCompetition());
        cpu += ProcessCpuSeconds() - cpuBefore;
        faults += MinorFaults() - faultsBefore;
        state.PauseTiming();  // freeing the match is not loading it
        doc.reset();
        state.ResumeTiming();
    }
    const double loads = static_cast<double>(state.iterations());
    state.counters["plays"] = m.Plays();
    state.counters["bytes"] = static_cast<double>(size);
    state.counters["minflt"] = static_cast<double>(faults) / loads;
    state.counters["fresh_share"] = BufferPagesCpu(size, true) / (cpu / loads);
    state.counters["touched_share"] = BufferPagesCpu(size, false) / (cpu / loads);
}

void LoadRaw(benchmark::State& state, int plays) {
    CBenchMatch& m = CBenchMatch::Get(plays);
    const std::string path = SavedMatch(m);
    const size_t size = RawLoad(path).size();
    for (auto _ : state) {
        std::vector<uint8_t> bytes = RawLoad(path);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["plays"] = m.Plays();
    state.counters["bytes"] = static_cast<double>(size);
}

void Save(benchmark::State& state, int plays) {
    CBenchMatch& m = CBenchMatch::Get(plays);
    const std::string path = m.Folder() + "/save.plx";
    for (auto _ : state)
        if (!m.Doc().SaveDocumentAs(path)) state.SkipWithError("save failed");
    state.counters["plays"] = m.Plays();
    state.counters["bytes"] = static_cast<double>(m.FileBytes().size());
}

void SaveRaw(benchmark::State& state, int plays) {
    CBenchMatch& m = CBenchMatch::Get(plays);
    const std::vector<uint8_t> bytes = m.FileBytes();
    const std::string path = m.Folder() + "/save.raw";
    for (auto _ : state)
        if (!RawSaveFile(path, bytes)) state.SkipWithError("write failed");
    state.counters["plays"] = m.Plays();
    state.counters["bytes"] = static_cast<double>(bytes.size());
}

// One game: both starting lineups, then rallies of an ace, or a serve and
// a kill by either side, the serve following the rally's winner.
std::string SaveLongGame(CBenchMatch& m, int& plays, size_t& size) {
    const TTmID home = GActiveTeam::GetHomeTMID(), visitor = GActiveTeam::GetVisitorTMID();
    const std::vector<TPlrID> homePlayers = SampleRoster(home.GetValue());
    const std::vector<TPlrID> visitorPlayers = SampleRoster(visitor.GetValue());
    CKorvexPbpDoc doc;
    doc.NewDocument(m.CompId());
    auto* game = new CPlixGame(1);
    if (!doc.GetCompetition()->AddObject(game, nullptr)) return std::string();
    plays = 0;
    auto add = [&](CKorvexEvent* event, std::initializer_list<CPlixSegment*> list) {
        if (!game->AddEvent(event, game->GetTailEvent())) return false;
        for (CPlixSegment* p : list)
            if (!event->AddSegment(p, nullptr)) return false;
        plays += static_cast<int>(list.size());
        return true;
    };
    for (TTmID team : {home, visitor}) {
        const std::vector<TPlrID>& roster = team == home ? homePlayers : visitorPlayers;
        auto* lineup = new CPlixEvent(team == home ? eEventHomeStarters : eEventVisitorStarters, team);
        if (!game->AddEvent(lineup, game->GetTailEvent())) return std::string();
        for (int i = 0; i < 6; ++i)
            if (!lineup->AddSegment(
                    MakePlixPlay(team, CPlixSegment::kSubOrStarter, CPlixSegment::kSubStarter,
                                 {TPlrID(), roster[static_cast<size_t>(i)], TPlrID(static_cast<unsigned long>(i))}),
                    nullptr))
                return std::string();
        plays += 6;
    }
    TTmID serving = home;
    for (int r = 0; r < kLongGameRallies; ++r) {
        const TTmID other = serving == home ? visitor : home;
        const std::vector<TPlrID>& ours = serving == home ? homePlayers : visitorPlayers;
        const std::vector<TPlrID>& theirs = serving == home ? visitorPlayers : homePlayers;
        const TPlrID server = ours[static_cast<size_t>(r % 6)];
        bool ok;
        if (r % 5 == 0) {
            ok = add(new CPlixEvent(eEventRally, serving),
                     {MakePlixPlay(serving, CPlixSegment::kServiceAce, CPlixSegment::kSubAceReceptionError,
                                   {TPlrID(), server, theirs[1]})});
        } else {
            const bool theyWin = r % 3 == 0;
            const TTmID killer = theyWin ? other : serving;
            const std::vector<TPlrID>& side = theyWin ? theirs : ours;
            ok = add(new CPlixEvent(eEventRally, serving),
                     {MakePlixPlay(serving, CPlixSegment::kServe, CPlixSegment::kSubServeReceived,
                                   {TPlrID(), server, theirs[2]}),
                      MakePlixPlay(killer, CPlixSegment::kKill, CPlixSegment::kSubKillAssisted, {side[3], side[4]})});
            if (theyWin) serving = other;
        }
        if (!ok) return std::string();
    }
    const std::string path = m.Folder() + "/long.plx";
    if (!doc.SaveDocumentAs(path)) return std::string();
    size = doc.SaveToBytes().size();
    return path;
}

void LoadLongGame(benchmark::State& state, bool raw) {
    CBenchMatch& m = CBenchMatch::Get(BenchMatchSizes().front());
    int plays = 0;
    size_t size = 0;
    const std::string path = SaveLongGame(m, plays, size);
    if (path.empty()) state.SkipWithError("the long game could not be made");
    for (auto _ : state) {
        if (raw) {
            std::vector<uint8_t> bytes = RawLoad(path);
            benchmark::DoNotOptimize(bytes.data());
            continue;
        }
        auto doc = std::make_unique<CKorvexPbpDoc>();
        if (!doc->OpenDocument(path)) state.SkipWithError("open failed");
        benchmark::DoNotOptimize(doc->GetCompetition());
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    state.counters["rallies"] = kLongGameRallies;
    state.counters["plays"] = plays;
    state.counters["bytes"] = static_cast<double>(size);
}

// ---------------------------------------------------------------- first load in a fresh process

// What a child measured of its one load.
struct SFreshLoad {
    double cpuMs = 0, wallMs = 0, minflt = 0;
};

double WallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The child: the season and match open as the program has them before it
// reads a match file, then the one load timed (or, raw, the file's bytes
// read once into a buffer of its size), printed on stdout.
int FreshLoadChild(bool raw, const std::string& path, const std::string& folder, unsigned long compId) {
    std::unique_ptr<CKorvexPbpDoc> doc;
    if (!raw) {
        GKorvexNameGenerator::SetDataRoot(folder);
        GKorvexNameGenerator::SetConfigRoot(folder + "/config");
        if (!GKorvexSeasonDBClient::OpenSeason("Bench") || !GKorvexActiveCompClient::OpenComp(compId)) return 3;
        GPlixRulesClient::GetRules().LoadRules("Bench");
        GPlixRulesClient::RebuildRallyModeCache();
        doc = std::make_unique<CKorvexPbpDoc>();
    }
    const long faultsBefore = MinorFaults();
    const double cpuBefore = ProcessCpuSeconds(), wallBefore = WallSeconds();
    size_t size = 0;
    if (raw) {
        FILE* f = std::fopen(path.c_str(), "rb");
        if (!f) return 4;
        std::fseek(f, 0, SEEK_END);
        std::vector<uint8_t> bytes(static_cast<size_t>(std::ftell(f)));
        std::fseek(f, 0, SEEK_SET);
        size = std::fread(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        benchmark::DoNotOptimize(bytes.data());
        if (size != bytes.size()) return 4;
    } else if (!doc->OpenDocument(path)) {
        return 5;
    }
    const double cpu = ProcessCpuSeconds() - cpuBefore, wall = WallSeconds() - wallBefore;
    const long faults = MinorFaults() - faultsBefore;
    std::printf("%.6f %.6f %ld\n", cpu * 1e3, wall * 1e3, faults);
    std::fflush(stdout);
    // What the process leaves behind is not the load's: it ends here.
    std::_Exit(0);
}

std::map<std::string, std::vector<SFreshLoad>>& FreshLoads() {
    static std::map<std::string, std::vector<SFreshLoad>> loads;
    return loads;
}

void LoadFresh(benchmark::State& state, int plays, bool raw) {
    CBenchMatch& m = CBenchMatch::Get(plays);
    const std::string path = SavedMatch(m);
    const std::string compId = std::to_string(m.CompId());
    std::vector<SFreshLoad>& runs =
        FreshLoads()[(raw ? "LoadMatchFresh_Raw/" : "LoadMatchFresh/") + std::to_string(plays)];
    // The match let go of while the children open it, as no other program
    // holds it when the user opens it.
    GKorvexActiveCompClient::CloseComp();
    for (auto _ : state) {
        int out[2];
        if (::pipe(out) != 0) state.SkipWithError("no pipe");
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(out[1], 1);
            ::close(out[0]);
            ::execl("/proc/self/exe", "bench_pbpdoc", "--child", raw ? "raw" : "load", path.c_str(), m.Folder().c_str(),
                    compId.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        char line[256] = {};
        size_t got = 0;
        ssize_t n;
        while (got + 1 < sizeof line && (n = ::read(out[0], line + got, sizeof line - 1 - got)) > 0)
            got += static_cast<size_t>(n);
        ::close(out[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        SFreshLoad load;
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
            std::sscanf(line, "%lf %lf %lf", &load.cpuMs, &load.wallMs, &load.minflt) != 3) {
            state.SkipWithError("the child did not load the match");
            break;
        }
        runs.push_back(load);
    }
    if (!GKorvexActiveCompClient::OpenComp(m.CompId())) state.SkipWithError("the match could not be opened again");
    state.counters["plays"] = m.Plays();
}

double MedianOf(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void PrintFreshLoads() {
    auto median = [](const std::vector<SFreshLoad>& runs, double SFreshLoad::*field) {
        std::vector<double> v;
        for (const SFreshLoad& r : runs) v.push_back(r.*field);
        return MedianOf(v);
    };
    for (const auto& [name, runs] : FreshLoads()) {
        if (name.find("_Raw") != std::string::npos || runs.empty()) continue;
        const std::string n = name.substr(name.find('/'));
        const auto raw = FreshLoads().find("LoadMatchFresh_Raw" + n);
        std::printf(
            "\nLoadMatchFresh%s, the first load in a fresh process (median of %zu): CPU %.3f ms, wall %.3f "
            "ms, %.0f minor faults",
            n.c_str(), runs.size(), median(runs, &SFreshLoad::cpuMs), median(runs, &SFreshLoad::wallMs),
            median(runs, &SFreshLoad::minflt));
        if (raw != FreshLoads().end() && !raw->second.empty()) {
            const double cpu = median(raw->second, &SFreshLoad::cpuMs), wall = median(raw->second, &SFreshLoad::wallMs);
            std::printf(
                "\n  raw first read (median of %zu): CPU %.3f ms, wall %.3f ms, %.0f minor faults: %.2fx / %.2fx",
                raw->second.size(), cpu, wall, median(raw->second, &SFreshLoad::minflt),
                median(runs, &SFreshLoad::cpuMs) / cpu, median(runs, &SFreshLoad::wallMs) / wall);
        }
        std::printf("\n");
    }
}

const int kRegistered = [] {
    for (int plays : BenchMatchSizes()) {
        const std::string n = "/" + std::to_string(plays);
        benchmark::RegisterBenchmark(("SaveMatch" + n).c_str(), Save, plays)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("SaveMatch_Raw" + n).c_str(), SaveRaw, plays)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("LoadMatch" + n).c_str(), Load, plays)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("LoadMatch_Raw" + n).c_str(), LoadRaw, plays)->Unit(benchmark::kMillisecond);
    }
    for (int plays : {1000, 10000}) {
        // Named without "/N": the ratio printer's figures are this process's
        // own times, and these are the children's (PrintFreshLoads).
        const std::string n = "(" + std::to_string(plays) + ")";
        benchmark::RegisterBenchmark(("LoadMatchFresh" + n).c_str(), LoadFresh, plays, false)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(9);
        benchmark::RegisterBenchmark(("LoadMatchFresh_Raw" + n).c_str(), LoadFresh, plays, true)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(9);
    }
    benchmark::RegisterBenchmark("LoadOneGameOf64000Rallies", LoadLongGame, false)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("LoadOneGameOf64000Rallies_Raw", LoadLongGame, true)->Unit(benchmark::kMillisecond);
    return 0;
}();

}  // namespace

int main(int argc, char** argv) {
    if (argc == 6 && std::strcmp(argv[1], "--child") == 0)
        return FreshLoadChild(std::strcmp(argv[2], "raw") == 0, argv[3], argv[4], std::strtoul(argv[5], nullptr, 10));
    const int result = RunWithRatios(argc, argv);
    PrintFreshLoads();
    return result;
}
