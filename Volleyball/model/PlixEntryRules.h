#pragma once
// What the volleyball mediator decides while the scorer enters and edits
// plays, as plain functions over plain values, so that each rule can be
// checked apart from the play-by-play tree and the season: where an entered
// play goes, what a substitution leaves on the quick-substitution buttons,
// whether an empty game is asked about, who wins a match, and what an
// edited play changes in its event. The mediator gathers the values, asks
// and carries out the answer (as PlixRallyScoring does for the score).

#include <unordered_map>

#include "Korvex/core/records/KorvexIds.h"

// The event the next play would join, as far as placing decides.
struct SPlixCurrentEvent {
    bool exists = false;
    int kind = 0;               // eEventClass
    bool isRally = false;       // a rally event (kinds 0 and 1, and kinds the program does not make)
    bool openForPlays = false;  // it still takes plays (CKorvexEvent::IsOpenForPlays)
};

enum class EPlixPlacement {
    kCurrentEvent,       // appended to the current event
    kNewEvent,           // a new event of the play's kind, appended to it
    kAfterSelectedPlay,  // placed right after the play selected in the play-by-play (edit mode)
    kSubOrStarterEvent,  // a starting lineup or a substitution event of its team
};

// Where an entered play of the type goes: a point or side out joins the
// rally still open for plays (after the selected play in edit mode), else
// opens a rally of its own; a rally play joins the current rally, a card the
// current card event, else they open one; a serve, time-out or switch opens
// its event; the ends of a game and match join the event made for them.
EPlixPlacement PlixPlacementOf(int playType, const SPlixCurrentEvent& current, bool editMode);

// The quick substitutions (a player's button offers the player it names)
// after `in` came on for `out`: out's button offers in; in's button offers
// out, unless in's button offered somebody and no other button offers in.
void PlixNoteSubstitution(std::unordered_map<unsigned long, unsigned long>& quickSubs, TPlrID in, TPlrID out);

// Whether an empty current game stops the end of the game (or match), goes
// on, or needs the scorer's answer (a game after the first may be removed).
enum class EPlixEmptyGame { kStop, kGoOn, kAsk };
EPlixEmptyGame PlixEmptyGameStep(bool hasGame, bool gameHasEvents, bool gameBefore);

// The team that won more games; the null team on a tie.
TTmID PlixMatchWinner(int homeGames, int visitorGames, TTmID home, TTmID visitor);

// What an edited play changes in its event and in itself (its event also
// takes the kind the play belongs in).
struct SPlixEditFollowUp {
    bool eventTeamFollowsPlay = false;  // a play that opens its rally names the rally's team
    bool cardOnOtherTeam = false;       // a card for the team not entering goes to the other team's player
};
SPlixEditFollowUp PlixEditFollowUp(int playType, bool firstInEvent, TTmID playTeam, TTmID eventTeam,
                                   bool playTeamActive);
