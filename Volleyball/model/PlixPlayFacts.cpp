/*
 * Holds one table of facts per play type and one table of the play types each sub-play type is
 * entered with, and answers the questions built on them. kFacts is indexed by play type number.
 * Compile-time checks make sure it has a row for every type up to kLastPlayType and that each row
 * sits at its own number, so the inline PlixPlayFactsOf in the header can index it directly. The
 * rally-start and removal questions read two columns of a type's row. The sub-play lookup searches
 * its list row by row and falls back to an empty row.
 */
#include "Volleyball/model/PlixPlayFacts.h"

#include <iterator>

#include "Korvex/core/pbp/KorvexEvent.h"

namespace {

using namespace PlixPlay;
using Side = EPlixSideChange;
using Start = EPlixRallyStart;
using To = EPlixPointTo;
using Credit = EPlixPlayCredit;
using Entry = EPlixEntry;

// Single-letter names keep each row of the table on one line, with its columns under their
// headings.
constexpr bool Y = true, N = false;

// clang-format off
// One row per play type, in play type order.
//  type                 name                    event kind           goes on  starts rally     attack  side change                          point to          keeps  shares  names  credit                 removed with  entry
//                                                                                                                                                                  state  event   entry                           event
constexpr SPlixPlayFacts kFacts[] = {
    {kUnset,              "unset play",           eEventRally,         N, Start::Never,     N, Side::AsPreviousEvent,              To::Nobody,      N, N, Y, Credit::BySubPlayType, N, Entry::JoinsOrOpensEvent},
    {kServe,              "serve",                eEventRally,         Y, Start::Always,    N, Side::Always,                       To::Nobody,      N, N, Y, Credit::BySubPlayType, N, Entry::OpensEvent},
    {kAttack,             "attack",               eEventRally,         Y, Start::Never,     Y, Side::UnlessBlockedBack,            To::Nobody,      N, N, Y, Credit::BySubPlayType, N, Entry::JoinsOrOpensEvent},
    {kServiceAce,         "service ace",          eEventRally,         N, Start::Always,    N, Side::Never,                        To::PlayingSide, N, N, Y, Credit::BySubPlayType, N, Entry::OpensEvent},
    {kServiceError,       "service error",        eEventRally,         N, Start::Always,    N, Side::Always,                       To::OtherSide,   N, N, Y, Credit::BySubPlayType, N, Entry::OpensEvent},
    {kKill,               "kill",                 eEventRally,         N, Start::Never,     Y, Side::Never,                        To::PlayingSide, N, N, Y, Credit::BySubPlayType, N, Entry::JoinsOrOpensEvent},
    {kAttackError,        "attack error",         eEventRally,         N, Start::Never,     Y, Side::Always,                       To::OtherSide,   N, N, Y, Credit::BySubPlayType, N, Entry::JoinsOrOpensEvent},
    {kBallHandlingError,  "ball-handling error",  eEventRally,         N, Start::Never,     Y, Side::Always,                       To::OtherSide,   N, N, Y, Credit::BySubPlayType, N, Entry::JoinsOrOpensEvent},
    {kPoint,              "point",                eEventRally,         N, Start::WhenFirst, N, Side::WhenPreviousLeftOtherSide,    To::Server,      N, N, Y, Credit::BySubPlayType, N, Entry::JoinsOpenRally},
    {kSideOut,            "side out",             eEventRally,         N, Start::WhenFirst, N, Side::UnlessPreviousLeftOtherSide,  To::Receiver,    N, N, Y, Credit::BySubPlayType, N, Entry::JoinsOpenRally},
    {kReplay,             "replay",               eEventRally,         N, Start::Never,     Y, Side::WhenPreviousLeftOtherSide,    To::Nobody,      Y, N, Y, Credit::VoidsRally,    N, Entry::JoinsOrOpensEvent},
    {kYellowCard,         "yellow card",          eEventCard,          N, Start::Never,     N, Side::AsPreviousEvent,              To::Nobody,      Y, Y, Y, Credit::BySubPlayType, N, Entry::JoinsOrOpensEvent},
    {kSubOrStarter,       "substitution",         eEventSubs,          N, Start::Never,     N, Side::AsPreviousEvent,              To::Nobody,      N, Y, Y, Credit::BySubPlayType, N, Entry::SubOrStarter},
    {kRedCard,            "red card",             eEventCard,          N, Start::Never,     N, Side::AsPreviousEvent,              To::Nobody,      Y, Y, Y, Credit::BySubPlayType, N, Entry::JoinsOrOpensEvent},
    {kHomeTimeOut,        "home time-out",        eEventTimeOut,       N, Start::Never,     N, Side::Never,                        To::Nobody,      Y, N, Y, Credit::BySubPlayType, Y, Entry::OpensEvent},
    {kVisitorTimeOut,     "visitor time-out",     eEventTimeOut,       N, Start::Never,     N, Side::Never,                        To::Nobody,      Y, N, Y, Credit::BySubPlayType, Y, Entry::OpensEvent},
    {kEndOfGame,          "end of game",          eEventEndOfPeriod,   N, Start::Never,     N, Side::Always,                       To::Nobody,      N, N, N, Credit::EndsGame,      Y, Entry::JoinsPreparedEvent},
    {kEndOfMatch,         "end of match",         eEventEndOfComp,     N, Start::Never,     N, Side::Always,                       To::Nobody,      N, N, N, Credit::EndsMatch,     Y, Entry::JoinsPreparedEvent},
    {kRallyScoringSwitch, "rally-scoring switch", eEventRallyScoring,  N, Start::Never,     N, Side::AsPreviousEvent,              To::Nobody,      N, N, Y, Credit::BySubPlayType, Y, Entry::OpensEvent},
    {kDummyPlay,          "dummy play",           eEventRally,         Y, Start::Never,     N, Side::AsPreviousEvent,              To::Nobody,      N, N, Y, Credit::BySubPlayType, N, Entry::JoinsOrOpensEvent},
    {kSetError,           "set error",            eEventRally,         N, Start::Never,     Y, Side::Always,                       To::OtherSide,   N, N, Y, Credit::BySubPlayType, N, Entry::JoinsOrOpensEvent},
    {kFreeBall,           "free ball",            eEventRally,         Y, Start::Never,     N, Side::Always,                       To::Nobody,      N, N, Y, Credit::BySubPlayType, N, Entry::JoinsOrOpensEvent},
};

// What PlixPlayFactsOf gives for a type below 0 or above kLastPlayType: a rally play that neither
// continues the rally nor starts one, hands the side over, gives no point and credits by sub-play
// type. Its type of -1 matches no row index.
constexpr SPlixPlayFacts kUnknown =
    {-1,                  "unknown play",         eEventRally,         N, Start::Never,     N, Side::Always,                       To::Nobody,      N, N, Y, Credit::BySubPlayType, N, Entry::JoinsOrOpensEvent};
// clang-format on

constexpr bool RowsFollowTheirTypes() {
    // Runs at compile time. A row dropped or inserted mid-table shifts every later row and fails
    // here: without the kReplay row, kYellowCard (11) would sit at index 10.
    for (int i = 0; i < static_cast<int>(std::size(kFacts)); ++i)
        if (kFacts[i].type != i) return false;
    return true;
}
// With the check below, a new play type needs kLastPlayType moved and its row appended at its own
// number, or the build stops.
static_assert(std::size(kFacts) == kLastPlayType + 1, "one row per play type");
static_assert(RowsFollowTheirTypes(), "the row of a play type sits at its number");

// Searched in order by PlixSubPlayUseOf. Each playTypes array is zero-filled after the types
// listed, and that 0 ends the list, so kUnset can never be listed. A play type may appear under
// several sub-play types: kServiceError is entered with kSubNone or kSubNoDetail, and
// kBallHandlingError with kSubBallHandling or kSubSetErrorBallHandling. Sub-play types 10, 11, 12
// and 14 have no row.
const SPlixSubPlayUse kSubPlayUses[] = {
    {kSubNone, {kPoint, kSideOut, kServiceError}},
    {kSubServeReceived, {kServe}},
    {kSubServeNoReception, {kServe}},
    {kSubAceReceptionError, {kServiceAce}},
    {kSubAceTeamReceptionError, {kServiceAce}},
    {kSubKillAssisted, {kKill}},
    {kSubKillOffBlockError, {kKill}},
    {kSubKillOffBallHandling, {kKill}},
    {kSubAttackError, {kAttackError}},
    {kSubAttackBlocked, {kAttackError}},
    {kSubBallHandling, {kBallHandlingError}},
    {kSubAttackDug, {kAttack}},
    {kSubAttackBlockedBack, {kAttack}},
    {kSubStarter, {kSubOrStarter}},
    {kSubSubstitution, {kSubOrStarter}},
    {kSubCardPlayer, {kYellowCard, kRedCard}},
    {kSubCardCoach, {kYellowCard, kRedCard}},
    {kSubCardBench, {kYellowCard, kRedCard}},
    {kSubCardCrowd, {kYellowCard, kRedCard}},
    {kSubRallyScoringOn, {kRallyScoringSwitch}},
    {kSubRallyScoringOff, {kRallyScoringSwitch}},
    {kSubNoDetail, {kServiceError, kReplay, kHomeTimeOut, kVisitorTimeOut, kDummyPlay, kFreeBall}},
    {kSubSetError, {kSetError}},
    {kSubSetErrorBallHandling, {kBallHandlingError}},
};

// Returned for a sub-play type with no row. All its play types are 0, so its list ends at the
// first entry.
const SPlixSubPlayUse kUnused = {-1, {}};

}  // namespace

// Exported as a pointer and a reference so the header's inline lookup can reach rows that stay in
// this file's unnamed namespace.
const SPlixPlayFacts* const kPlixPlayFactsRows = kFacts;
const SPlixPlayFacts& kPlixUnknownPlayFacts = kUnknown;

// kServe, kServiceAce and kServiceError open a rally wherever they stand. kPoint and kSideOut
// (WhenFirst) open one only as the first play of their event. Every other type, an unknown one
// included, never does.
bool PlixStartsRally(int playType, bool firstInEvent) {
    switch (PlixPlayFactsOf(playType).startsRally) {
        case Start::Always:
            return true;
        case Start::WhenFirst:
            return firstInEvent;
        case Start::Never:
            break;
    }
    return false;
}

// True when the type's row says removedWithEvent (the time-outs, the ends of a game and of the
// match, the rally-scoring switch) or when the play opened its rally. A kPoint first in its event
// takes its event with it; a kPoint later in the event does not.
bool PlixRemovalTakesEvent(int playType, bool firstInEvent) {
    return PlixPlayFactsOf(playType).removedWithEvent || PlixStartsRally(playType, firstInEvent);
}

// A linear search over the list. Any value with no row, unused numbers and out-of-range ones
// alike, gets kUnused.
const SPlixSubPlayUse& PlixSubPlayUseOf(int subPlayType) {
    for (const SPlixSubPlayUse& use : kSubPlayUses)
        if (use.subPlayType == subPlayType) return use;
    return kUnused;
}
