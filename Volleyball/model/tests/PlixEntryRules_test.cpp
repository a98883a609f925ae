#include "Volleyball/model/PlixEntryRules.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "Korvex/core/pbp/KorvexEvent.h"
#include "Volleyball/model/PlixPlayFacts.h"

namespace {

using namespace PlixPlay;
using P = EPlixPlacement;

// The events a play may meet.
const SPlixCurrentEvent kNone{};
const SPlixCurrentEvent kOpenRally{true, eEventRally, true, true};
const SPlixCurrentEvent kClosedRally{true, eEventRally, true, false};
const SPlixCurrentEvent kCard{true, eEventCard, false, true};
const SPlixCurrentEvent kTimeOut{true, eEventTimeOut, false, true};
const SPlixCurrentEvent kSubs{true, eEventSubs, false, true};

struct PlacementCase {
    int type;
    // Where the play goes after nothing, an open rally, a rally that is
    // over, a card, a time-out and a substitution event.
    P none, openRally, closedRally, card, timeOut, subs;
};

const PlacementCase kPlacements[] = {
    // A serve, ace or service error always opens its rally; a time-out or
    // switch its event.
    {kServe, P::kNewEvent, P::kNewEvent, P::kNewEvent, P::kNewEvent, P::kNewEvent, P::kNewEvent},
    {kServiceAce, P::kNewEvent, P::kNewEvent, P::kNewEvent, P::kNewEvent, P::kNewEvent, P::kNewEvent},
    {kServiceError, P::kNewEvent, P::kNewEvent, P::kNewEvent, P::kNewEvent, P::kNewEvent, P::kNewEvent},
    {kHomeTimeOut, P::kNewEvent, P::kNewEvent, P::kNewEvent, P::kNewEvent, P::kNewEvent, P::kNewEvent},
    {kVisitorTimeOut, P::kNewEvent, P::kNewEvent, P::kNewEvent, P::kNewEvent, P::kNewEvent, P::kNewEvent},
    {kRallyScoringSwitch, P::kNewEvent, P::kNewEvent, P::kNewEvent, P::kNewEvent, P::kNewEvent, P::kNewEvent},
    // Rally plays join any rally (the checker flags one after the end of a
    // point) and open one where there is none.
    {kAttack, P::kNewEvent, P::kCurrentEvent, P::kCurrentEvent, P::kNewEvent, P::kNewEvent, P::kNewEvent},
    {kKill, P::kNewEvent, P::kCurrentEvent, P::kCurrentEvent, P::kNewEvent, P::kNewEvent, P::kNewEvent},
    {kAttackError, P::kNewEvent, P::kCurrentEvent, P::kCurrentEvent, P::kNewEvent, P::kNewEvent, P::kNewEvent},
    {kBallHandlingError, P::kNewEvent, P::kCurrentEvent, P::kCurrentEvent, P::kNewEvent, P::kNewEvent, P::kNewEvent},
    {kSetError, P::kNewEvent, P::kCurrentEvent, P::kCurrentEvent, P::kNewEvent, P::kNewEvent, P::kNewEvent},
    {kFreeBall, P::kNewEvent, P::kCurrentEvent, P::kCurrentEvent, P::kNewEvent, P::kNewEvent, P::kNewEvent},
    {kReplay, P::kNewEvent, P::kCurrentEvent, P::kCurrentEvent, P::kNewEvent, P::kNewEvent, P::kNewEvent},
    {kDummyPlay, P::kNewEvent, P::kCurrentEvent, P::kCurrentEvent, P::kNewEvent, P::kNewEvent, P::kNewEvent},
    // A point or side out scores only in a rally still open for plays.
    {kPoint, P::kNewEvent, P::kCurrentEvent, P::kNewEvent, P::kNewEvent, P::kNewEvent, P::kNewEvent},
    {kSideOut, P::kNewEvent, P::kCurrentEvent, P::kNewEvent, P::kNewEvent, P::kNewEvent, P::kNewEvent},
    // Cards join a card event.
    {kYellowCard, P::kNewEvent, P::kNewEvent, P::kNewEvent, P::kCurrentEvent, P::kNewEvent, P::kNewEvent},
    {kRedCard, P::kNewEvent, P::kNewEvent, P::kNewEvent, P::kCurrentEvent, P::kNewEvent, P::kNewEvent},
    // Lineups and substitutions have their own events; the ends of a game
    // and match the event made for them.
    {kSubOrStarter, P::kSubOrStarterEvent, P::kSubOrStarterEvent, P::kSubOrStarterEvent, P::kSubOrStarterEvent,
     P::kSubOrStarterEvent, P::kSubOrStarterEvent},
    {kEndOfGame, P::kCurrentEvent, P::kCurrentEvent, P::kCurrentEvent, P::kCurrentEvent, P::kCurrentEvent,
     P::kCurrentEvent},
    {kEndOfMatch, P::kCurrentEvent, P::kCurrentEvent, P::kCurrentEvent, P::kCurrentEvent, P::kCurrentEvent,
     P::kCurrentEvent},
};

TEST(EntryRules, WhereAnEnteredPlayGoes) {
    for (const PlacementCase& c : kPlacements) {
        const char* name = PlixPlayFactsOf(c.type).name;
        EXPECT_EQ(PlixPlacementOf(c.type, kNone, false), c.none) << name;
        EXPECT_EQ(PlixPlacementOf(c.type, kOpenRally, false), c.openRally) << name;
        EXPECT_EQ(PlixPlacementOf(c.type, kClosedRally, false), c.closedRally) << name;
        EXPECT_EQ(PlixPlacementOf(c.type, kCard, false), c.card) << name;
        EXPECT_EQ(PlixPlacementOf(c.type, kTimeOut, false), c.timeOut) << name;
        EXPECT_EQ(PlixPlacementOf(c.type, kSubs, false), c.subs) << name;
    }
    // In edit mode a point or side out goes after the selected play,
    // whatever the current event; other plays are placed as ever.
    for (const SPlixCurrentEvent& e : {kNone, kOpenRally, kClosedRally, kCard}) {
        EXPECT_EQ(PlixPlacementOf(kPoint, e, true), P::kAfterSelectedPlay);
        EXPECT_EQ(PlixPlacementOf(kSideOut, e, true), P::kAfterSelectedPlay);
        EXPECT_EQ(PlixPlacementOf(kKill, e, true), PlixPlacementOf(kKill, e, false));
    }
}

TEST(EntryRules, EveryPlayTypeHasACase) {
    std::map<int, int> cases;
    for (const PlacementCase& c : kPlacements) ++cases[c.type];
    for (int type = kServe; type <= kLastPlayType; ++type) EXPECT_EQ(cases[type], 1) << PlixPlayFactsOf(type).name;
}

// Quick substitutions: each case is the buttons before (player: offered),
// who came on for whom, and the buttons after.
struct QuickSubCase {
    const char* what;
    std::map<unsigned long, unsigned long> before;
    unsigned long in, out;
    std::map<unsigned long, unsigned long> after;
};

const QuickSubCase kQuickSubs[] = {
    {"first substitution: both buttons offer the other", {}, 7, 1, {{1, 7}, {7, 1}}},
    {"back again", {{1, 7}, {7, 1}}, 1, 7, {{1, 7}, {7, 1}}},
    {"another in for the one who came on: the first stays offered for him",
     {{1, 7}, {7, 1}},
     8,
     7,
     {{1, 7}, {7, 8}, {8, 7}}},
    {"in already offered somewhere else: his button is replaced", {{2, 9}, {9, 3}}, 9, 4, {{2, 9}, {4, 9}, {9, 4}}},
    {"in offered only by his own button: kept", {{9, 3}}, 9, 4, {{4, 9}, {9, 3}}},
};

TEST(EntryRules, QuickSubstitutionsAfterASubstitution) {
    for (const QuickSubCase& c : kQuickSubs) {
        std::unordered_map<unsigned long, unsigned long> buttons(c.before.begin(), c.before.end());
        PlixNoteSubstitution(buttons, TPlrID(c.in), TPlrID(c.out));
        const std::map<unsigned long, unsigned long> after(buttons.begin(), buttons.end());
        EXPECT_EQ(after, c.after) << c.what;
    }
}

TEST(EntryRules, EmptyGamesAndTheMatchWinner) {
    using E = EPlixEmptyGame;
    // (game, game has events, a game before it)
    EXPECT_EQ(PlixEmptyGameStep(false, false, false), E::kStop);
    EXPECT_EQ(PlixEmptyGameStep(true, true, false), E::kGoOn);
    EXPECT_EQ(PlixEmptyGameStep(true, true, true), E::kGoOn);
    EXPECT_EQ(PlixEmptyGameStep(true, false, false), E::kStop);  // the first game is never removed
    EXPECT_EQ(PlixEmptyGameStep(true, false, true), E::kAsk);

    const TTmID home(1), visitor(2);
    EXPECT_EQ(PlixMatchWinner(3, 1, home, visitor), home);
    EXPECT_EQ(PlixMatchWinner(2, 3, home, visitor), visitor);
    EXPECT_FALSE(PlixMatchWinner(2, 2, home, visitor).IsValid());
    EXPECT_FALSE(PlixMatchWinner(0, 0, home, visitor).IsValid());
}

struct FollowUpCase {
    const char* what;
    int type;
    bool first;
    TTmID playTeam, eventTeam;
    bool active;
    bool teamFollows, cardMoves;
};

const TTmID H(1), V(2);

const FollowUpCase kFollowUps[] = {
    {"a serve of the other team names the rally's team", kServe, true, V, H, true, true, false},
    {"a serve of the rally's team", kServe, true, H, H, true, false, false},
    {"a point that opens its rally", kPoint, true, V, H, true, true, false},
    {"a point later in the rally leaves it", kPoint, false, V, H, true, false, false},
    {"a kill never names the rally's team", kKill, false, V, H, true, false, false},
    {"a card for the team not entering", kYellowCard, true, V, V, false, false, true},
    {"a card for the team entering", kRedCard, true, V, V, true, false, false},
    {"a time-out of the team not entering stays", kHomeTimeOut, true, V, V, false, false, false},
};

TEST(EntryRules, WhatAnEditedPlayChanges) {
    for (const FollowUpCase& c : kFollowUps) {
        const SPlixEditFollowUp f = PlixEditFollowUp(c.type, c.first, c.playTeam, c.eventTeam, c.active);
        EXPECT_EQ(f.eventTeamFollowsPlay, c.teamFollows) << c.what;
        EXPECT_EQ(f.cardOnOtherTeam, c.cardMoves) << c.what;
    }
}

}  // namespace
