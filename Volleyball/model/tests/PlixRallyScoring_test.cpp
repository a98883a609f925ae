/*
 * Checks, table by table, who wins a rally and whether the serve passes, under both rally scoring
 * and side-out scoring. Each WinnerCase row becomes an SRallyPlays, with S always serving and R
 * always receiving, and is checked against RallyWinner in both modes. Each SideOutCase row is
 * checked against RallyPassesServe for a rally filed under S. The PrintTo overloads let gtest name
 * each parameterized case by its description.
 */
#include "Volleyball/model/PlixRallyScoring.h"

#include <gtest/gtest.h>

#include "Volleyball/model/PlixPlayFacts.h"

namespace {

using namespace PlixPlay;

const TTmID S(1);  // serving side
const TTmID R(2);  // receiving side
// N is the default-constructed id, the value RallyWinner is expected to return when nobody wins.
// Every comparison goes through GetValue.
const TTmID N;     // nobody

// A row with the same first and last play stands for a one-play rally. For example, "service
// error" expects R under rally scoring but N under side-out scoring, because a receiver winning
// the rally scores nothing there.
struct WinnerCase {
    const char* what;
    int first;
    int last;
    TTmID lastTeam;
    TTmID rally;    // winner under rally scoring
    TTmID sideOut;  // winner under side-out scoring
};
// A case is named by what it shows, not by its bytes.
void PrintTo(const WinnerCase& c, std::ostream* os) { *os << c.what; }

const WinnerCase kWinnerCases[] = {
    {"ace", kServiceAce, kServiceAce, S, S, S},
    {"point first", kPoint, kPoint, S, S, S},
    {"point first, later plays", kPoint, kAttackError, R, S, S},
    {"service error", kServiceError, kServiceError, S, R, N},
    {"side out first", kSideOut, kSideOut, S, R, N},
    {"serve, attack: still in play", kServe, kAttack, R, N, N},
    {"serve, kill by server", kServe, kKill, S, S, S},
    {"serve, kill by receiver", kServe, kKill, R, R, N},
    {"serve, attack error by server", kServe, kAttackError, S, R, N},
    {"serve, attack error by receiver", kServe, kAttackError, R, S, S},
    {"serve, handling error by receiver", kServe, kBallHandlingError, R, S, S},
    {"serve, handling error by server", kServe, kBallHandlingError, S, R, N},
    {"serve, set error by receiver", kServe, kSetError, R, S, S},
    {"serve, set error by server", kServe, kSetError, S, R, N},
    {"serve, point", kServe, kPoint, R, S, S},
    {"serve, side out", kServe, kSideOut, S, R, N},
    {"serve, replay", kServe, kReplay, S, N, N},
    {"serve, yellow card", kServe, kYellowCard, R, N, N},
    {"serve, free ball", kServe, kFreeBall, R, N, N},
    {"serve alone", kServe, kServe, S, N, N},
    // A serve's outcome counts only where it opens the rally.
    {"serve, then an ace", kServe, kServiceAce, S, N, N},
    {"serve, then a service error", kServe, kServiceError, S, N, N},
    {"attack first", kAttack, kKill, S, N, N},
    {"kill first", kKill, kKill, S, N, N},
    {"dummy first", kDummyPlay, kPoint, S, N, N},
    {"replay alone", kReplay, kReplay, S, N, N},
    // A replayed rally is played again: even an ace before it does not count.
    {"ace, then replay", kServiceAce, kReplay, S, N, N},
    {"point, then replay", kPoint, kReplay, S, N, N},
    {"service error, then replay", kServiceError, kReplay, S, N, N},
    // A last play by a team outside the match decides nothing.
    {"serve, kill by a stranger", kServe, kKill, TTmID(9), N, N},
    {"serve, attack error by a stranger", kServe, kAttackError, TTmID(9), N, N},
};

class RallyWinnerTable : public ::testing::TestWithParam<WinnerCase> {};

TEST_P(RallyWinnerTable, BothModes) {
    const WinnerCase& c = GetParam();
    // The braces fill SRallyPlays in member order: first play, serving side, receiving side, last
    // play, last play's team. Reordering the struct's members would quietly change every case.
    SRallyPlays r{c.first, S, R, c.last, c.lastTeam};
    EXPECT_EQ(RallyWinner(r, true).GetValue(), c.rally.GetValue()) << c.what << " (rally scoring)";
    EXPECT_EQ(RallyWinner(r, false).GetValue(), c.sideOut.GetValue()) << c.what << " (side-out scoring)";
}

INSTANTIATE_TEST_SUITE_P(Rallies, RallyWinnerTable, ::testing::ValuesIn(kWinnerCases));

// For example, "rally scoring: receiver wins" passes the serve to R. A replay never passes it, in
// either mode.
struct SideOutCase {
    const char* what;
    TTmID winner;
    int last;
    bool rally;
    bool sideOut;  // for a rally filed under the serving side S
};
void PrintTo(const SideOutCase& c, std::ostream* os) { *os << c.what; }

const SideOutCase kSideOutCases[] = {
    {"rally scoring: server wins", S, kKill, true, false},
    {"rally scoring: receiver wins", R, kKill, true, true},
    {"rally scoring: nobody", N, kAttack, true, true},
    {"side-out scoring: server scores", S, kKill, false, false},
    {"side-out scoring: nobody scores", N, kKill, false, true},
    {"rally scoring: replay", N, kReplay, true, false},
    {"side-out scoring: replay", N, kReplay, false, false},
};

class SideOutTable : public ::testing::TestWithParam<SideOutCase> {};

TEST_P(SideOutTable, PassesServe) {
    const SideOutCase& c = GetParam();
    EXPECT_EQ(RallyPassesServe(c.winner, S, c.last, c.rally), c.sideOut) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Rallies, SideOutTable, ::testing::ValuesIn(kSideOutCases));

}  // namespace
