#pragma once
// A match file is outside input: once its tree is read, every object is
// asked whether what it holds can be right (a play type, a team, a player
// of the match's rosters), so that a file damaged on disk is refused rather
// than opened with other plays than were entered, whose statistics a
// rebuild would then write into the season. What the file says of itself
// is always checked; the match's teams and rosters only where the file is
// the open season's own file of that match (a file of another season, or
// a packed match whose ids are still those of the season it came from, is
// checked for the rest).

#include <string>
#include <unordered_set>

#include "Korvex/core/pbp/KorvexPbpIds.h"

class CKorvexCompetition;

// The teams of a match and the players on their rosters (team players
// included), as the season holds them.
struct SKorvexMatchSides {
    bool known = false;  // false: nothing of the season is checked
    TPbpTeamID home = 0, visitor = 0;
    std::unordered_set<TPbpPlayerID> players;

    bool IsTeam(TPbpTeamID team) const { return team == home || team == visitor; }
    bool IsPlayer(TPbpPlayerID player) const { return players.count(player) != 0; }
};

// The sides of a match of the open season; not known when the season has
// no such match or cannot be read.
SKorvexMatchSides KorvexReadMatchSides(TPbpCompID compId);

// The first thing wrong in a match as read, with where it is ("game 2,
// event 14, play 3: ..."); "" when nothing is.
std::string KorvexFindMatchFault(const CKorvexCompetition& match, const SKorvexMatchSides& sides);
