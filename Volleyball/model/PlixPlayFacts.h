#pragma once
// The volleyball facts of a play, in one place: the play types, the sub-play
// types and the player slots by name, and one row of facts per play type
// that the play, its event, the checker and the mediator read instead of
// deciding each on its own. Adding a play type is one row here plus its
// texts. The numbers of types and sub-play types are stored in match files
// and never change.

namespace PlixPlay {

// Play types.
enum EType : int {
    kUnset = 0,  // a play being loaded, before its fields are read
    kServe = 1,
    kAttack = 2,  // the ball stays in play
    kServiceAce = 3,
    kServiceError = 4,
    kKill = 5,
    kAttackError = 6,
    kBallHandlingError = 7,
    kPoint = 8,
    kSideOut = 9,
    kReplay = 10,
    kYellowCard = 11,
    kSubOrStarter = 12,
    kRedCard = 13,
    kHomeTimeOut = 14,
    kVisitorTimeOut = 15,
    kEndOfGame = 16,
    kEndOfMatch = 17,
    kRallyScoringSwitch = 18,
    kDummyPlay = 19,  // a placeholder added by Edit > Add Play
    kSetError = 20,
    kFreeBall = 21,  // the side keeps the ball in play and sends it over
    kLastPlayType = kFreeBall,
};

// Sub-play types: the detail that selects the statistics a play credits.
// 10, 11, 12 and 14 are not used.
enum ESubType : int {
    kSubNone = 0,
    kSubServeReceived = 1,          // serve: reception by the defender
    kSubServeNoReception = 2,       // serve in play, no reception credited
    kSubAceReceptionError = 3,      // ace: reception error by the defender
    kSubAceTeamReceptionError = 4,  // ace: reception error by the side (its team player)
    kSubKillAssisted = 5,
    kSubKillOffBlockError = 6,
    kSubKillOffBallHandling = 7,
    kSubAttackError = 8,
    kSubAttackBlocked = 9,  // blocked for a point, by the three blocker slots
    kSubBallHandling = 13,
    kSubAttackDug = 15,
    kSubAttackBlockedBack = 16,  // blocked back into play, by the three blocker slots
    kSubStarter = 17,
    kSubSubstitution = 18,
    kSubCardPlayer = 19,
    kSubCardCoach = 20,
    kSubCardBench = 21,
    kSubCardCrowd = 22,
    kSubRallyScoringOn = 23,
    kSubRallyScoringOff = 24,
    kSubNoDetail = 25,
    kSubSetError = 26,
    kSubSetErrorBallHandling = 27,
    kLastSubPlayType = kSubSetErrorBallHandling,
};

// Player slots; an empty slot holds 0. Where a play names a side rather than
// a player, the slot holds that side's team player.
enum ESlot : int {
    // The setter (assist or assist attempt); the player who erred on a
    // ball-handling or set error; the carded side on a card to the coach,
    // bench or crowd.
    kSlotSetter = 0,
    // The server, the attacker, the player coming in or starting, the
    // carded player; the team calling a time-out.
    kSlotLead = 1,
    // The receiver, the digger, the first (or only) blocker, the defender
    // who erred on a kill, the player going out; for a starter the rotation
    // position minus one, not a player.
    kSlotDefender = 2,
    kSlotSecondBlocker = 3,
    kSlotThirdBlocker = 4,
    kSlotCount = 5,
    // The same slots by what they hold on a substitution or starter.
    kSlotIn = kSlotLead,
    kSlotOut = kSlotDefender,
    kSlotPosition = kSlotDefender,
    kSlotFirstBlocker = kSlotDefender,
};

}  // namespace PlixPlay

// Whether entering the play hands the entry side to the other team.
enum class EPlixSideChange : unsigned char {
    Always,
    Never,
    UnlessBlockedBack,  // an attack blocked back into play keeps the side
    // Hands over when the play before it in the rally left the entry side
    // with the other team than the rally's; with no play before, keeps it.
    WhenPreviousLeftOtherSide,
    // The reverse: keeps the side when the play before left it with the
    // other team; with no play before, hands over.
    UnlessPreviousLeftOtherSide,
    // As the last play of the event before the play's event; no change when
    // there is none.
    AsPreviousEvent,
};

// Whether the play opens a rally.
enum class EPlixRallyStart : unsigned char {
    Never,
    Always,
    WhenFirst,  // only as the first play of its event (the hot-key point and side out)
};

// Who wins the point when the play decides its rally.
enum class EPlixPointTo : unsigned char {
    Nobody,
    PlayingSide,  // the play's own team (ace, kill)
    OtherSide,    // the team facing the play's team (errors)
    Server,       // the serving side, whoever entered it (point)
    Receiver,     // the receiving side (side out)
};

// What crediting the play does.
enum class EPlixPlayCredit : unsigned char {
    BySubPlayType,  // the SEASON cells its sub-play type selects
    VoidsRally,     // the plays of its rally before it are voided
    EndsGame,       // the end-of-game tweet text
    EndsMatch,      // the match is finished
};

// How entering the play places it.
enum class EPlixEntry : unsigned char {
    OpensEvent,          // a new event of its kind
    JoinsOrOpensEvent,   // the current event when of its kind, else a new one
    JoinsOpenRally,      // the current rally while it is open for plays, else a rally of its own
    JoinsPreparedEvent,  // the event made for it (the ends of a game and match)
    SubOrStarter,        // a substitution or lineup event
};

struct SPlixPlayFacts {
    int type;
    const char* name;
    int eventKind;  // the event class the play belongs in (a starter: its side's lineup)
    bool continuesRally;
    EPlixRallyStart startsRally;
    bool attackType;  // carries a setter and an attacker
    EPlixSideChange sideChange;
    EPlixPointTo pointTo;
    bool keepsState;        // a rally ending in it leaves the running state as the event before left it
    bool sharesEvent;       // several stand in one event, and they may follow the end of a rally
    bool namesEntryPlayer;  // with nobody named, the entry code names the active team
    EPlixPlayCredit credit;
    bool removedWithEvent;  // removing it removes its event
    EPlixEntry entry;
};

// The rows of the play types, in play type order, and the row of an
// unknown play (PlixPlayFactsOf).
extern const SPlixPlayFacts* const kPlixPlayFactsRows;
extern const SPlixPlayFacts& kPlixUnknownPlayFacts;

// The facts of a play type; a value outside the table gets those of an
// unknown play: a rally play that ends the rally and hands over the side.
// Asked several times for every play a rebuild credits and checks.
inline const SPlixPlayFacts& PlixPlayFactsOf(int playType) {
    if (playType < 0 || playType > PlixPlay::kLastPlayType) return kPlixUnknownPlayFacts;
    return kPlixPlayFactsRows[playType];
}

// Whether a play of this type opens a rally, placed first in its event or not.
bool PlixStartsRally(int playType, bool firstInEvent);
// Whether removing the play removes its whole event: a play that is its
// event, or the play that opened a rally.
bool PlixRemovalTakesEvent(int playType, bool firstInEvent);

// The play types a sub-play type is entered with (0 ends the list); an
// empty list for a value that is not used.
struct SPlixSubPlayUse {
    int subPlayType;
    int playTypes[6];
};
const SPlixSubPlayUse& PlixSubPlayUseOf(int subPlayType);
