// Recomputing the running score of a game of 250 rallies (with starting
// lineups, time-outs, substitutions and a switch to rally scoring) through
// CPlixGame::RecomputeGIP, every event's state stale, beside the same
// rallies scored by a plain loop over an array with the same winner rule,
// measured in the same run.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/pbp/KorvexCompetition.h"
#include "Korvex/core/records/KorvexActiveComp.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/TempFolder.h"
#include "Volleyball/model/PlixEvent.h"
#include "Volleyball/model/PlixGame.h"
#include "Volleyball/model/PlixRallyScoring.h"
#include "Volleyball/model/PlixSegment.h"
#include "tools/SampleSeason.h"

namespace {

constexpr int kRallies = 250;

// One rally as the setup turns it into segments: a first segment by the server of type firstType,
// and a second by lastTeam of type lastType only when lastType differs from firstType.
struct SRally {
    TTmID server, lastTeam;
    int firstType, lastType;
};

// The same mix of rallies for both: aces, kills and errors by either side,
// a few replays.
std::vector<SRally> MakeRallies(TTmID home, TTmID visitor) {
    std::vector<SRally> out;
    for (int i = 0; i < kRallies; ++i) {
        // The visitor serves every third rally (i = 0, 3, 6, ...) and home the rest; with the
        // seven cases below, the whole pattern repeats every 21 rallies.
        TTmID server = i % 3 ? home : visitor;
        TTmID other = server == home ? visitor : home;
        switch (i % 7) {
            case 0:
                // Only this case and the service error have equal first and last types, so these
                // rallies get a single segment.
                out.push_back({server, server, CPlixSegment::kServiceAce, CPlixSegment::kServiceAce});
                break;
            case 1:
                out.push_back({server, other, CPlixSegment::kServe, CPlixSegment::kKill});
                break;
            case 2:
                out.push_back({server, server, CPlixSegment::kServe, CPlixSegment::kKill});
                break;
            case 3:
                out.push_back({server, other, CPlixSegment::kServe, CPlixSegment::kAttackError});
                break;
            case 4:
                out.push_back({server, server, CPlixSegment::kServiceError, CPlixSegment::kServiceError});
                break;
            case 5:
                // The raw loop does not count replays in its rally count.
                out.push_back({server, server, CPlixSegment::kServe, CPlixSegment::kReplay});
                break;
            default:
                out.push_back({server, server, CPlixSegment::kServe, CPlixSegment::kAttackError});
                break;
        }
    }
    return out;
}

struct SBenchGame {
    // The data root is set before the sample season is created and the competition opened, and the
    // game is added to the competition before any event goes in.
    SBenchGame() {
        GKorvexNameGenerator::SetDataRoot(dir.Path().string());
        SSampleSeason ids = CreateSampleSeason("Bench");
        GKorvexActiveCompClient::OpenComp(ids.compId);
        home = TTmID(ids.homeTeam);
        visitor = TTmID(ids.visitorTeam);
        rallies = MakeRallies(home, visitor);
        match = std::make_unique<CKorvexCompetition>(ids.compId);
        game = new CPlixGame(1);
        match->AddObject(game, nullptr);
        AddStarters(home, eEventHomeStarters);
        AddStarters(visitor, eEventVisitorStarters);
        for (int i = 0; i < kRallies; ++i) {
            // At i = 125 the switch to rally scoring goes in before that rally; the raw loop
            // switches at the same index (size / 2).
            if (i == kRallies / 2)
                AddSingle(eEventRallyScoring, CPlixSegment::kRallyScoringSwitch, CPlixSegment::kSubRallyScoringOn);
            // Time-outs go in before rallies 39, 79, 119, 159, 199 and 239, six in all, always in
            // home's name.
            if (i % 40 == 39) AddSingle(eEventTimeOut, CPlixSegment::kHomeTimeOut, CPlixSegment::kSubNoDetail);
            const SRally& r = rallies[static_cast<size_t>(i)];
            auto* e = new CPlixEvent(eEventRally, r.server);
            game->AddEvent(e, nullptr);
            auto* first = new CPlixSegment(r.server, r.firstType, 0);
            e->AddSegment(first, nullptr);
            if (r.lastType != r.firstType) e->AddSegment(new CPlixSegment(r.lastTeam, r.lastType, 0), nullptr);
        }
        // The end-of-period event is the tail, so the last rally is the event just before it.
        game->AddEvent(new CPlixEvent(eEventEndOfPeriod, TTmID()), nullptr);
    }
    // Teardown runs in reverse of the setup: the competition is released before the comp and
    // season are closed, and the data root is cleared last.
    ~SBenchGame() {
        match.reset();
        GKorvexActiveCompClient::CloseComp();
        GKorvexSeasonDBClient::CloseSeason();
        GKorvexNameGenerator::SetDataRoot("");
    }
    void AddStarters(TTmID team, int kind) {
        auto* e = new CPlixEvent(kind, TTmID());
        game->AddEvent(e, nullptr);
        const std::vector<unsigned long> roster = SampleSeasonRoster(team.GetValue());
        // At most six starters; a shorter roster gives fewer. Player 1 is the roster id and player
        // 2 the slot, 0 to 5.
        for (unsigned long slot = 0; slot < 6 && slot < roster.size(); ++slot) {
            auto* p = new CPlixSegment(team, CPlixSegment::kSubOrStarter, CPlixSegment::kSubStarter);
            p->SetPlayer(1, roster[slot]);
            p->SetPlayer(2, slot);
            e->AddSegment(p, nullptr);
        }
    }
    // Each single event is in home's name with one segment of the given type and sub-type.
    void AddSingle(int kind, int type, int sub) {
        auto* e = new CPlixEvent(kind, home);
        game->AddEvent(e, nullptr);
        e->AddSegment(new CPlixSegment(home, type, sub), nullptr);
    }

    TempFolder dir;
    TTmID home, visitor;
    std::vector<SRally> rallies;
    std::unique_ptr<CKorvexCompetition> match;
    CPlixGame* game = nullptr;
};

void BM_RecomputeGame_Plix(benchmark::State& state) {
    SBenchGame b;
    // Uses the same argument order as the raw loop's states: scoring flag, home points, visitor
    // points, rally count. With 99 points on each side, no event's state is right before the
    // recompute.
    const GIPRec stale(0, 99, 99, 99);
    int home = 0;
    for (auto _ : state) {
        // Staling every event is kept out of the timed part, so only RecomputeGIP and the final
        // read are measured.
        state.PauseTiming();
        for (CKorvexEvent* e = b.game->GetHeadEvent(); e; e = e->GetNextEvent())
            static_cast<CPlixEvent*>(e)->PropagateGIP(stale);  // every state wrong
        state.ResumeTiming();
        b.game->RecomputeGIP();
        GIPRec last;
        // Reads the state of the last rally, the event before the end of period.
        b.game->GetTailEvent()->GetPrevEvent()->ComputeGIP(last);
        home = last.m_nHomePoints;
        benchmark::DoNotOptimize(home);
    }
    // The home score here should match the raw loop's home counter, since both use the same winner
    // rule.
    state.counters["home"] = home;
    // 260 events: two starter events, 250 rallies, the rally-scoring switch, six time-outs and the
    // end of period.
    state.counters["events"] = b.game->NumberOfEvents();
}
BENCHMARK(BM_RecomputeGame_Plix)->Unit(benchmark::kMicrosecond);

// The same rallies scored by a loop over a plain array: the floor for the
// work itself, without the document tree and the walks back through it.
void BM_RecomputeGame_RawLoop(benchmark::State& state) {
    SBenchGame b;
    int home = 0;
    for (auto _ : state) {
        // Counts start from zero each iteration, so every pass scores all 250 rallies again.
        int h = 0, v = 0, count = 0;
        bool rallyScoring = false;
        std::vector<GIPRec> states;
        states.reserve(b.rallies.size());
        for (size_t i = 0; i < b.rallies.size(); ++i) {
            if (i == b.rallies.size() / 2) rallyScoring = true;
            const SRally& r = b.rallies[i];
            TTmID other = r.server == b.home ? b.visitor : b.home;
            // The opponent is derived from the server, as in MakeRallies, and passed with the
            // rally's types to the same winner rule.
            TTmID w = RallyWinner({r.firstType, r.server, other, r.lastType, r.lastTeam}, rallyScoring);
            if (w == b.home) ++h;
            if (w == b.visitor) ++v;
            if (r.lastType != CPlixSegment::kReplay) ++count;
            states.emplace_back(rallyScoring ? 1 : 0, h, v, count);
        }
        home = h;
        // Keeps the vector of states, so the per-rally records are still built.
        benchmark::DoNotOptimize(states.data());
    }
    state.counters["home"] = home;
}
BENCHMARK(BM_RecomputeGame_RawLoop)->Unit(benchmark::kMicrosecond);

}  // namespace
