// The scorer's machine can die at any moment: a process entering plays is
// killed at random points. The season and the match file must then open,
// agree with each other (a rebuild changes nothing) and hold every play
// whose entry had returned, each whole, and at most the one play whose
// entry had begun.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "Korvex/core/pbp/KorvexCompetition.h"
#include "Korvex/core/pbp/KorvexPbpDoc.h"
#include "Korvex/core/pbp/KorvexPeriod.h"
#include "Korvex/core/records/KorvexMatchFiles.h"
#include "Korvex/core/testkit/SeasonFixture.h"
#include "Volleyball/model/PlixDocumentChecker.h"
#include "Volleyball/model/testkit/PlixMatchBuilder.h"
#include "Volleyball/model/testkit/RandomMatch.h"

namespace {

using Snapshot = std::map<std::string, std::string>;

// The games and plays of a match, event by event (credited flags aside: a
// rebuild sets them afresh). A game just started has no event yet but is
// the file's and the season's all the same (its score rows).
std::vector<std::string> MatchPlays(const CKorvexPbpDoc& doc) {
    std::vector<std::string> out;
    for (CKorvexPeriod* g = doc.GetCompetition()->GetHeadPeriod(); g; g = g->GetNextPeriod()) {
        out.push_back("game " + std::to_string(g->GetPeriodNum()));
        for (CKorvexEvent* e = g->GetHeadEvent(); e; e = e->GetNextEvent()) {
            out.push_back(std::to_string(g->GetPeriodNum()) + " " + e->GetPlayText());
            for (CKorvexSegment* p = e->GetHeadSegment(); p; p = p->GetNextSegment()) {
                std::string line = "  " + std::to_string(p->GetPlayType()) + "/" + std::to_string(p->GetSubPlayType());
                for (TPbpPlayerID id : p->GetPlridArray()) line += " " + std::to_string(id);
                out.push_back(line);
            }
        }
    }
    return out;
}

constexpr uint32_t kSeed = 20260905;
constexpr CRandomMatch::SShape kShape{2, 20};

// One scorer at the table: the sample season's match open and an empty
// play-by-play document in the mediator's hands.
struct SScorer {
    explicit SScorer(const SSampleSeason& ids) {
        GKorvexActiveCompClient::OpenComp(ids.compId);
        GPlixRulesClient::GetRules().LoadRules("Test");
        GPlixRulesClient::RebuildRallyModeCache();
        home = SampleRoster(ids.homeTeam);
        visitor = SampleRoster(ids.visitorTeam);
        doc.NewDocument(ids.compId);
        med.SetDocument(&doc);
        med.SetCheckerFactory(PlixDocumentCheckerFactory());
        match = std::make_unique<CRandomMatch>(med, TTmID(ids.homeTeam), TTmID(ids.visitorTeam), home, visitor, kSeed,
                                               kShape);
    }

    std::vector<TPlrID> home, visitor;
    CKorvexPbpDoc doc;
    CPlixPbpMediator med;
    std::unique_ptr<CRandomMatch> match;
};

// What the child tells before and after each step.
struct SReport {
    char what;  // 'B' before the step, 'E' once it has returned
    int32_t step;
};

class PbpCrash : public SeasonFixture {
protected:
    void SetUp() override {
        SeasonFixture::SetUp();
        CloseAll();
    }
    static void CloseAll() {
        GKorvexActiveCompClient::CloseComp();
        GKorvexSeasonDBClient::CloseSeason();
    }
    // A new data folder with the sample season; its ids.
    SSampleSeason FreshSeason(const std::string& name) {
        const std::filesystem::path root = dir.Path() / name;
        std::filesystem::create_directories(root);
        GKorvexNameGenerator::SetDataRoot(root.string());
        return CreateSampleSeason("Test");
    }
    static Snapshot Stats(unsigned long compId) {
        return SnapshotMatchStats(*GKorvexSeasonDBClient::GetDatabase(), compId);
    }
};

// The match opened again after the scorer's process died.
struct SReopened {
    explicit SReopened(const SSampleSeason& ids) {
        GKorvexActiveCompClient::OpenComp(ids.compId);
        med.SetDocument(&doc);
        med.SetCheckerFactory(PlixDocumentCheckerFactory());
        opened = med.OpenMatch(ids.compId);
    }
    CKorvexPbpDoc doc;
    CPlixPbpMediator med;
    int opened = 0;
};

// Runs in the forked child: enters the match step by step and reports each
// step before it starts and once it has returned. Never returns.
[[noreturn]] void EnterAndReport(int fd, const SSampleSeason& ids) {
    auto report = [fd](char what, int step) {
        SReport r{what, step};
        if (write(fd, &r, sizeof r) != static_cast<ssize_t>(sizeof r)) _exit(3);
    };
    if (!GKorvexSeasonDBClient::OpenSeason("Test")) _exit(2);
    SScorer scorer(ids);
    for (int step = 0;; ++step) {
        report('B', step);
        if (!scorer.match->Step()) break;
        report('E', step);
    }
    _exit(0);
}

TEST_F(PbpCrash, AKilledEntryLeavesTheReturnedPlaysWholeInFileAndSeason) {
    // What the season and the match hold after each step, from an
    // undisturbed run.
    std::vector<Snapshot> expected;
    std::vector<std::vector<std::string>> matches;
    {
        const SSampleSeason ids = FreshSeason("expected");
        SScorer scorer(ids);
        expected.push_back(Stats(ids.compId));
        matches.push_back(MatchPlays(scorer.doc));
        while (scorer.match->Step()) {
            expected.push_back(Stats(ids.compId));
            matches.push_back(MatchPlays(scorer.doc));
        }
        CloseAll();
    }
    const int steps = static_cast<int>(expected.size()) - 1;
    ASSERT_GT(steps, 100);
    // A killed step is told from the one before it by the file's listing: a
    // step the listing cannot see must leave the season as it was too.
    for (size_t i = 1; i < matches.size(); ++i) {
        if (matches[i] == matches[i - 1]) {
            EXPECT_EQ(DiffSnapshots(expected[i - 1], expected[i]), "") << "step " << i;
        }
    }

    std::mt19937 rng(kSeed);
    int killedMidStep = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(4);
    int round = 0;
    // At least ten rounds, however slow the build; more while time allows.
    for (; round < 40 && (round < 10 || std::chrono::steady_clock::now() < deadline); ++round) {
        const SSampleSeason ids = FreshSeason("round" + std::to_string(round));
        CloseAll();
        // Killed once the child has reported a random number of steps, after
        // a random pause that often falls inside the next one.
        const int killAfter = static_cast<int>(rng() % static_cast<uint32_t>(steps));
        const auto pause = std::chrono::microseconds(rng() % 1500);

        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            EnterAndReport(fds[1], ids);
        }
        close(fds[1]);
        std::vector<SReport> reports;
        SReport r{};
        while (read(fds[0], &r, sizeof r) == static_cast<ssize_t>(sizeof r)) {
            reports.push_back(r);
            if (r.what == 'E' && r.step >= killAfter) break;
        }
        std::this_thread::sleep_for(pause);
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // What the child said before it died.
        fcntl(fds[0], F_SETFL, O_NONBLOCK);
        while (read(fds[0], &r, sizeof r) == static_cast<ssize_t>(sizeof r)) reports.push_back(r);
        close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0))
            << "round " << round << " status " << status;

        int returned = 0;      // steps whose entry returned
        bool started = false;  // whether the step after them had begun
        for (const SReport& each : reports) {
            if (each.what == 'E') {
                returned = each.step + 1;
                started = false;
            } else {
                started = each.step == returned;
            }
        }

        ASSERT_EQ(GKorvexSeasonDBClient::OpenSeason("Test"), 1) << "round " << round;
        {
            CKorvexStatement check(*GKorvexSeasonDBClient::GetDatabase(), "PRAGMA integrity_check");
            ASSERT_TRUE(check.Step());
            EXPECT_EQ(check.ColumnText(0), "ok") << "round " << round;
        }
        SReopened reopened(ids);
        ASSERT_EQ(reopened.opened, 1) << "round " << round;
        // The match file holds the steps that returned, and perhaps the one
        // begun when the process died; the season holds what that match credits.
        const std::vector<std::string> body = MatchPlays(reopened.doc);
        size_t at = static_cast<size_t>(returned);
        if (body != matches[at] && started && at < matches.size() - 1 && body == matches[at + 1]) ++at;
        EXPECT_TRUE(body == matches[at]) << "round " << round << ": " << returned << " steps returned" << [&] {
            std::string found = " started " + std::to_string(started) + "; the file holds step";
            for (size_t i = 0; i < matches.size(); ++i)
                if (matches[i] == body) found += " " + std::to_string(i);
            return found;
        }();
        const Snapshot got = Stats(ids.compId);
        EXPECT_EQ(DiffSnapshots(expected[at], got), "") << "round " << round << ": " << returned << " steps returned";
        if (at > static_cast<size_t>(returned)) ++killedMidStep;
        // File and season agree: a rebuild changes nothing.
        EXPECT_EQ(GetMatchFileChange(ids.compId), static_cast<int64_t>(reopened.doc.GetChangeNumber()))
            << "round " << round;
        EXPECT_EQ(reopened.med.RebuildComp(0), 1) << "round " << round;
        EXPECT_EQ(DiffSnapshots(got, Stats(ids.compId)), "") << "round " << round << ", rebuilt";
        CloseAll();
    }
    RecordProperty("rounds", round);
    RecordProperty("killedWithTheStepSaved", killedMidStep);
}

}  // namespace
