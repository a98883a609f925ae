#include "Volleyball/model/PlixPlayFacts.h"

#include <gtest/gtest.h>

#include "Korvex/core/pbp/KorvexEvent.h"
#include "Korvex/core/records/KorvexActiveComp.h"
#include "Volleyball/model/PlixCreditTable.h"
#include "Volleyball/model/PlixSegment.h"

namespace {

using namespace PlixPlay;
using Side = EPlixSideChange;
using Start = EPlixRallyStart;
using To = EPlixPointTo;
using Credit = EPlixPlayCredit;
using Entry = EPlixEntry;

const TTmID kHome(1), kVisitor(2);

// What each play type stands for, as the rules of the game put it; the
// values a lone play of the type answers (no play before it in its event,
// no event before that).
struct FactsCase {
    int type, sub;
    int kind;       // the event it belongs in
    bool goesOn;    // the rally goes on after it
    bool toggles;   // entering it alone hands the side over
    Start start;    // opens a rally
    bool attack;    // carries a setter and an attacker
    Side side;      // how it changes the entry side
    To to;          // who wins a rally it decides
    bool keeps;     // a rally ending in it changes no running state
    bool shares;    // several in one event, after the end of a rally
    bool names;     // the entry code names the active team when nobody is named
    Credit credit;  // what crediting it does
    bool removes;   // removing it removes its event
    Entry entry;    // how entering places it
};

// clang-format off
const FactsCase kCases[] = {
    // type                sub                         kind                goes on toggles start           attack side                               to               keeps shares names credit                 removes entry
    {kUnset,               kSubNone,                   eEventRally,        false, false, Start::Never,     false, Side::AsPreviousEvent,             To::Nobody,      false, false, true,  Credit::BySubPlayType, false, Entry::JoinsOrOpensEvent},
    {kServe,               kSubServeReceived,          eEventRally,        true,  true,  Start::Always,    false, Side::Always,                      To::Nobody,      false, false, true,  Credit::BySubPlayType, false, Entry::OpensEvent},
    {kAttack,              kSubAttackDug,              eEventRally,        true,  true,  Start::Never,     true,  Side::UnlessBlockedBack,           To::Nobody,      false, false, true,  Credit::BySubPlayType, false, Entry::JoinsOrOpensEvent},
    {kAttack,              kSubAttackBlockedBack,      eEventRally,        true,  false, Start::Never,     true,  Side::UnlessBlockedBack,           To::Nobody,      false, false, true,  Credit::BySubPlayType, false, Entry::JoinsOrOpensEvent},
    {kServiceAce,          kSubAceReceptionError,      eEventRally,        false, false, Start::Always,    false, Side::Never,                       To::PlayingSide, false, false, true,  Credit::BySubPlayType, false, Entry::OpensEvent},
    {kServiceError,        kSubNoDetail,               eEventRally,        false, true,  Start::Always,    false, Side::Always,                      To::OtherSide,   false, false, true,  Credit::BySubPlayType, false, Entry::OpensEvent},
    {kKill,                kSubKillAssisted,           eEventRally,        false, false, Start::Never,     true,  Side::Never,                       To::PlayingSide, false, false, true,  Credit::BySubPlayType, false, Entry::JoinsOrOpensEvent},
    {kAttackError,         kSubAttackError,            eEventRally,        false, true,  Start::Never,     true,  Side::Always,                      To::OtherSide,   false, false, true,  Credit::BySubPlayType, false, Entry::JoinsOrOpensEvent},
    {kBallHandlingError,   kSubBallHandling,           eEventRally,        false, true,  Start::Never,     true,  Side::Always,                      To::OtherSide,   false, false, true,  Credit::BySubPlayType, false, Entry::JoinsOrOpensEvent},
    {kPoint,               kSubNone,                   eEventRally,        false, false, Start::WhenFirst, false, Side::WhenPreviousLeftOtherSide,   To::Server,      false, false, true,  Credit::BySubPlayType, false, Entry::JoinsOpenRally},
    {kSideOut,             kSubNone,                   eEventRally,        false, true,  Start::WhenFirst, false, Side::UnlessPreviousLeftOtherSide, To::Receiver,    false, false, true,  Credit::BySubPlayType, false, Entry::JoinsOpenRally},
    {kReplay,              kSubNoDetail,               eEventRally,        false, false, Start::Never,     true,  Side::WhenPreviousLeftOtherSide,   To::Nobody,      true,  false, true,  Credit::VoidsRally,    false, Entry::JoinsOrOpensEvent},
    {kYellowCard,          kSubCardPlayer,             eEventCard,         false, false, Start::Never,     false, Side::AsPreviousEvent,             To::Nobody,      true,  true,  true,  Credit::BySubPlayType, false, Entry::JoinsOrOpensEvent},
    {kSubOrStarter,        kSubSubstitution,           eEventSubs,         false, false, Start::Never,     false, Side::AsPreviousEvent,             To::Nobody,      false, true,  true,  Credit::BySubPlayType, false, Entry::SubOrStarter},
    {kRedCard,             kSubCardCoach,              eEventCard,         false, false, Start::Never,     false, Side::AsPreviousEvent,             To::Nobody,      true,  true,  true,  Credit::BySubPlayType, false, Entry::JoinsOrOpensEvent},
    {kHomeTimeOut,         kSubNoDetail,               eEventTimeOut,      false, false, Start::Never,     false, Side::Never,                       To::Nobody,      true,  false, true,  Credit::BySubPlayType, true,  Entry::OpensEvent},
    {kVisitorTimeOut,      kSubNoDetail,               eEventTimeOut,      false, false, Start::Never,     false, Side::Never,                       To::Nobody,      true,  false, true,  Credit::BySubPlayType, true,  Entry::OpensEvent},
    {kEndOfGame,           kSubNone,                   eEventEndOfPeriod,  false, true,  Start::Never,     false, Side::Always,                      To::Nobody,      false, false, false, Credit::EndsGame,      true,  Entry::JoinsPreparedEvent},
    {kEndOfMatch,          kSubNone,                   eEventEndOfComp,    false, true,  Start::Never,     false, Side::Always,                      To::Nobody,      false, false, false, Credit::EndsMatch,     true,  Entry::JoinsPreparedEvent},
    {kRallyScoringSwitch,  kSubRallyScoringOn,         eEventRallyScoring, false, false, Start::Never,     false, Side::AsPreviousEvent,             To::Nobody,      false, false, true,  Credit::BySubPlayType, true,  Entry::OpensEvent},
    {kDummyPlay,           kSubNoDetail,               eEventRally,        true,  false, Start::Never,     false, Side::AsPreviousEvent,             To::Nobody,      false, false, true,  Credit::BySubPlayType, false, Entry::JoinsOrOpensEvent},
    {kSetError,            kSubSetError,               eEventRally,        false, true,  Start::Never,     true,  Side::Always,                      To::OtherSide,   false, false, true,  Credit::BySubPlayType, false, Entry::JoinsOrOpensEvent},
    {kFreeBall,            kSubNoDetail,               eEventRally,        true,  true,  Start::Never,     false, Side::Always,                      To::Nobody,      false, false, true,  Credit::BySubPlayType, false, Entry::JoinsOrOpensEvent},
    // A value the program does not make: a rally play that ends the rally and hands the side over.
    {kLastPlayType + 1,    kSubNone,                   eEventRally,        false, true,  Start::Never,     false, Side::Always,                      To::Nobody,      false, false, true,  Credit::BySubPlayType, false, Entry::JoinsOrOpensEvent},
    {-3,                   kSubNone,                   eEventRally,        false, true,  Start::Never,     false, Side::Always,                      To::Nobody,      false, false, true,  Credit::BySubPlayType, false, Entry::JoinsOrOpensEvent},
};
// clang-format on

class PlayFacts : public ::testing::Test {
protected:
    void SetUp() override { GActiveTeam::SetTeams(kHome, kVisitor); }
    void TearDown() override { GActiveTeam::SetTeams(TTmID(), TTmID()); }
};

}  // namespace

// Every play type answers each fact from its row, and the play's own
// predicates give the same answers.
TEST_F(PlayFacts, EveryPlayTypeAnswersItsFacts) {
    for (const FactsCase& c : kCases) {
        SCOPED_TRACE(::testing::Message() << "play type " << c.type << ", sub-play type " << c.sub);
        const SPlixPlayFacts& f = PlixPlayFactsOf(c.type);
        EXPECT_EQ(f.eventKind, c.kind);
        EXPECT_EQ(f.continuesRally, c.goesOn);
        EXPECT_EQ(f.startsRally, c.start);
        EXPECT_EQ(f.attackType, c.attack);
        EXPECT_EQ(f.sideChange, c.side);
        EXPECT_EQ(f.pointTo, c.to);
        EXPECT_EQ(f.keepsState, c.keeps);
        EXPECT_EQ(f.sharesEvent, c.shares);
        EXPECT_EQ(f.namesEntryPlayer, c.names);
        EXPECT_EQ(f.credit, c.credit);
        EXPECT_EQ(f.removedWithEvent, c.removes);
        EXPECT_EQ(f.entry, c.entry);
        if (c.type >= 0 && c.type <= kLastPlayType) {
            EXPECT_EQ(f.type, c.type);
            EXPECT_NE(std::string(f.name), "");
        }

        CPlixSegment play(kHome, c.type, c.sub);
        EXPECT_EQ(play.ContinuesRally(), c.goesOn ? 1 : 0);
        EXPECT_EQ(play.TogglesActiveTeam(), c.toggles ? 1 : 0);
        EXPECT_EQ(play.GetEventKind(), c.kind);
        EXPECT_EQ(play.StartsRally(), c.start != Start::Never ? 1 : 0);
        EXPECT_EQ(play.IsReplayOrEnd(), c.credit != Credit::BySubPlayType ? 1 : 0);
        EXPECT_EQ(play.IsSubOrStarter(), c.type == kSubOrStarter ? 1 : 0);
        EXPECT_EQ(play.IsEndOfGame(), c.type == kEndOfGame ? 1 : 0);
        EXPECT_EQ(play.IsEndOfMatch(), c.type == kEndOfMatch ? 1 : 0);
        EXPECT_EQ(play.NeedsEntryPlayer(), c.names ? 1 : 0);
        play.SetPlayer(kSlotLead, 501);
        EXPECT_EQ(play.NeedsEntryPlayer(), 0);  // somebody is named
    }
    // Starters go to their side's lineup event.
    EXPECT_EQ(CPlixSegment(kHome, kSubOrStarter, kSubStarter).GetEventKind(), eEventHomeStarters);
    EXPECT_EQ(CPlixSegment(kVisitor, kSubOrStarter, kSubStarter).GetEventKind(), eEventVisitorStarters);
}

TEST_F(PlayFacts, TheTableHasOneRowPerPlayTypeAndEveryTypeHasACase) {
    for (int type = 0; type <= kLastPlayType; ++type) {
        EXPECT_EQ(PlixPlayFactsOf(type).type, type);
        bool covered = false;
        for (const FactsCase& c : kCases) covered = covered || c.type == type;
        EXPECT_TRUE(covered) << type;
    }
}

// Whether a play opens a rally, and so whether removing it removes its
// rally, depends for the hot-key point and side out on their place.
TEST_F(PlayFacts, RallyStartsAndWholeEventRemovals) {
    struct Case {
        int type;
        bool startsFirst, startsLater, removesFirst, removesLater;
    };
    const Case cases[] = {
        {kServe, true, true, true, true},
        {kServiceAce, true, true, true, true},
        {kServiceError, true, true, true, true},
        {kPoint, true, false, true, false},
        {kSideOut, true, false, true, false},
        {kAttack, false, false, false, false},
        {kKill, false, false, false, false},
        {kReplay, false, false, false, false},
        {kYellowCard, false, false, false, false},
        {kSubOrStarter, false, false, false, false},
        {kHomeTimeOut, false, false, true, true},
        {kVisitorTimeOut, false, false, true, true},
        {kEndOfGame, false, false, true, true},
        {kEndOfMatch, false, false, true, true},
        {kRallyScoringSwitch, false, false, true, true},
        {kDummyPlay, false, false, false, false},
        {kFreeBall, false, false, false, false},
        {kLastPlayType + 1, false, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlixStartsRally(c.type, true), c.startsFirst) << c.type;
        EXPECT_EQ(PlixStartsRally(c.type, false), c.startsLater) << c.type;
        EXPECT_EQ(PlixRemovalTakesEvent(c.type, true), c.removesFirst) << c.type;
        EXPECT_EQ(PlixRemovalTakesEvent(c.type, false), c.removesLater) << c.type;
    }
}

// Every sub-play type in use has the play types it is entered with, and a
// credit row; the unused values have neither.
TEST_F(PlayFacts, SubPlayTypesInUseAndThePlayTypesTheyAreEnteredWith) {
    for (int sub = -1; sub <= kLastSubPlayType + 1; ++sub) {
        const SPlixSubPlayUse& use = PlixSubPlayUseOf(sub);
        const bool unused = sub < 0 || sub > kLastSubPlayType || sub == 10 || sub == 11 || sub == 12 || sub == 14;
        EXPECT_EQ(use.playTypes[0] == 0, unused) << sub;
        EXPECT_EQ(FindPlixCreditRow(sub) == nullptr, unused) << sub;
        for (int type : use.playTypes)
            if (type != 0) {
                EXPECT_LE(type, kLastPlayType) << sub;
            }
    }
}
