// The scorer's machine can die at any moment: a process entering plays is
// killed at random points, and the season file must then open and hold the
// statistics of exactly the plays whose entry had returned, each whole.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "Korvex/core/pbp/KorvexPbpDoc.h"
#include "Korvex/core/testkit/SeasonFixture.h"
#include "Volleyball/model/PlixDocumentChecker.h"
#include "Volleyball/model/testkit/RandomMatch.h"

namespace {

using Snapshot = std::map<std::string, std::string>;

constexpr uint32_t kSeed = 20260905;
constexpr CRandomMatch::SShape kShape{2, 20};

// One scorer at the table: the sample season's match open and an empty
// play-by-play document in the mediator's hands.
struct SScorer {
    explicit SScorer(const SSampleSeason& ids) {
        GKorvexActiveCompClient::OpenComp(ids.compId);
        GPlixRulesClient::GetRules().LoadRules("Test");
        GPlixRulesClient::RebuildRallyModeCache();
        for (int i = 0; i < 12; ++i) {
            home.push_back(Player(ids.homeTeam, i));
            visitor.push_back(Player(ids.visitorTeam, i));
        }
        doc.NewDocument(ids.compId);
        med.SetDocument(&doc);
        med.SetCheckerFactory(PlixDocumentCheckerFactory());
        match = std::make_unique<CRandomMatch>(med, TTmID(ids.homeTeam), TTmID(ids.visitorTeam), home, visitor, kSeed,
                                               kShape);
    }
    static TPlrID Player(unsigned long team, int index) {
        CKorvexStatement st(
            *GKorvexSeasonDBClient::GetDatabase(),
            "SELECT PLRID FROM ROSTERS WHERE TMID = ? AND NUMBER <> 'TM' ORDER BY PLRID LIMIT 1 OFFSET ?");
        st.Bind(1, static_cast<int64_t>(team)).Bind(2, index);
        return st.Step() ? TPlrID(static_cast<unsigned long>(st.ColumnInt(0))) : TPlrID();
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

TEST_F(PbpCrash, AKilledEntryLeavesTheReturnedPlaysWhole) {
    // What the season holds after each step, from an undisturbed run.
    std::vector<Snapshot> expected;
    {
        const SSampleSeason ids = FreshSeason("expected");
        SScorer scorer(ids);
        expected.push_back(Stats(ids.compId));
        while (scorer.match->Step()) expected.push_back(Stats(ids.compId));
        CloseAll();
    }
    const int steps = static_cast<int>(expected.size()) - 1;
    ASSERT_GT(steps, 100);

    std::mt19937 rng(kSeed);
    int killedMidStep = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(4);
    int round = 0;
    for (; round < 40 && std::chrono::steady_clock::now() < deadline; ++round) {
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
        const Snapshot got = Stats(ids.compId);
        CloseAll();
        const std::string atReturned = DiffSnapshots(expected[static_cast<size_t>(returned)], got);
        if (atReturned.empty()) continue;
        // Killed inside a step after its work was committed but before it
        // could say so: then the whole of that step is there.
        if (started && returned < steps) {
            EXPECT_EQ(DiffSnapshots(expected[static_cast<size_t>(returned) + 1], got), "")
                << "round " << round << ": " << returned << " steps returned, the next one begun";
            ++killedMidStep;
        } else {
            ADD_FAILURE() << "round " << round << ": " << returned << " steps returned\n" << atReturned;
        }
    }
    EXPECT_GE(round, 10);
    RecordProperty("rounds", round);
    RecordProperty("killedAfterCommit", killedMidStep);
}

}  // namespace
