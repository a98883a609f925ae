#include "Volleyball/model/PlixRallyScoring.h"

#include <gtest/gtest.h>

namespace {

const TTmID S(1);  // serving side
const TTmID R(2);  // receiving side
const TTmID N;     // nobody

struct WinnerCase {
    const char* what;
    int first;
    int last;
    TTmID lastTeam;
    TTmID rally;    // winner under rally scoring
    TTmID sideOut;  // winner under side-out scoring
};

const WinnerCase kWinnerCases[] = {
    {"ace", 3, 3, S, S, S},
    {"point first", 8, 8, S, S, S},
    {"point first, later plays", 8, 6, R, S, S},
    {"service error", 4, 4, S, R, N},
    {"side out first", 9, 9, S, R, N},
    {"serve, attack: still in play", 1, 2, R, N, N},
    {"serve, kill by server", 1, 5, S, S, S},
    {"serve, kill by receiver", 1, 5, R, R, N},
    {"serve, attack error by server", 1, 6, S, R, N},
    {"serve, attack error by receiver", 1, 6, R, S, S},
    {"serve, handling error by receiver", 1, 7, R, S, S},
    {"serve, handling error by server", 1, 7, S, R, N},
    {"serve, set error by receiver", 1, 20, R, S, S},
    {"serve, set error by server", 1, 20, S, R, N},
    {"serve, point", 1, 8, R, S, S},
    {"serve, side out", 1, 9, S, R, N},
    {"serve, replay", 1, 10, S, N, N},
    {"serve, yellow card", 1, 11, R, N, N},
    {"serve, free ball", 1, 21, R, N, N},
    {"serve alone", 1, 1, S, N, N},
    {"attack first", 2, 5, S, N, N},
    {"kill first", 5, 5, S, N, N},
    {"dummy first", 19, 8, S, N, N},
    {"replay alone", 10, 10, S, N, N},
    // A replayed rally is played again: even an ace before it does not count.
    {"ace, then replay", 3, 10, S, N, N},
    {"point, then replay", 8, 10, S, N, N},
    {"service error, then replay", 4, 10, S, N, N},
    // A last play by a team outside the match decides nothing.
    {"serve, kill by a stranger", 1, 5, TTmID(9), N, N},
    {"serve, attack error by a stranger", 1, 6, TTmID(9), N, N},
};

class RallyWinnerTable : public ::testing::TestWithParam<WinnerCase> {};

TEST_P(RallyWinnerTable, BothModes) {
    const WinnerCase& c = GetParam();
    SRallyPlays r{c.first, S, R, c.last, c.lastTeam};
    EXPECT_EQ(RallyWinner(r, true).GetValue(), c.rally.GetValue()) << c.what << " (rally scoring)";
    EXPECT_EQ(RallyWinner(r, false).GetValue(), c.sideOut.GetValue()) << c.what << " (side-out scoring)";
}

INSTANTIATE_TEST_SUITE_P(Rallies, RallyWinnerTable, ::testing::ValuesIn(kWinnerCases));

struct SideOutCase {
    const char* what;
    TTmID winner;
    int last;
    bool rally;
    bool sideOut;  // for a rally filed under the serving side S
};

const SideOutCase kSideOutCases[] = {
    {"rally scoring: server wins", S, 5, true, false},
    {"rally scoring: receiver wins", R, 5, true, true},
    {"rally scoring: nobody", N, 2, true, true},
    {"side-out scoring: server scores", S, 5, false, false},
    {"side-out scoring: nobody scores", N, 5, false, true},
    {"rally scoring: replay", N, 10, true, false},
    {"side-out scoring: replay", N, 10, false, false},
};

class SideOutTable : public ::testing::TestWithParam<SideOutCase> {};

TEST_P(SideOutTable, PassesServe) {
    const SideOutCase& c = GetParam();
    EXPECT_EQ(RallyPassesServe(c.winner, S, c.last, c.rally), c.sideOut) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Rallies, SideOutTable, ::testing::ValuesIn(kSideOutCases));

}  // namespace
