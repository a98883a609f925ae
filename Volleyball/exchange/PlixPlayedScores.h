#pragma once
// The score of each game of a match as its play-by-play gives it, beside
// the score its season holds. Which scoring (rally or side-out) a game
// starts under is the season's rules' unless a rally-scoring switch says
// otherwise, so a match played under other rules reads other scores from
// the same plays: an imported match gets the switches that keep the scores
// it was played to, and Rebuild Stats asks before it changes a score.
// User-interface thread.

#include <map>
#include <vector>

#include "Korvex/core/records/KorvexIds.h"

class CKorvexCompetition;

struct SPlixGameScore {
    int home = 0;
    int visitor = 0;
    bool operator==(const SPlixGameScore&) const = default;
};
// Game number -> its score.
using TPlixScoresByGame = std::map<int, SPlixGameScore>;

// The score each game of the match ends with as its events stand (their
// running states as last worked out), for the teams GActiveTeam holds.
TPlixScoresByGame PlixScoresOfPlays(const CKorvexCompetition& match);

// The games' scores in the open season's PERIODS rows of the match (a game
// with a row of neither team is not there). Database errors throw.
TPlixScoresByGame PlixStoredScores(unsigned long compId, TTmID home, TTmID visitor);

// For a match brought into the open season (not the open match): each game
// whose plays give another score than `stored` under the season's rules,
// but that score under the other scoring, gets a rally-scoring switch
// before its first rally (after its starting lineups), so that it reads
// the score it was played to wherever it is worked out again. The numbers
// of the games that neither scoring gives back are returned; they are left
// as they are. GActiveTeam holds the match's teams meanwhile and is put
// back.
std::vector<int> PlixKeepStoredScores(CKorvexCompetition& match, TTmID home, TTmID visitor,
                                      const TPlixScoresByGame& stored);

// Rebuild Stats of the open match: when its play-by-play gives a game
// another score than the season holds, the user is asked (naming the game
// and both scores, No by default). 1 to go on with the rebuild.
int PlixAskBeforeRescoring(const CKorvexCompetition& match);
