#pragma once
// Completing the game scores of a forfeited or unfinished match so that they
// give the match to the side declared the winner, by the season's rules. One
// function serves the application's hooks and the reports' forfeit scores.

#include <cstdint>
#include <string>
#include <vector>

using TPlixGameScores = std::vector<uint32_t>;

// The season's numbers the completion works with.
struct SPlixForfeitRules {
    int numberOfPeriods = 5;  // games in a match; the last one is the deciding game
    int ptsNonDeciding = 30;  // points that win any other game
    int ptsDeciding = 15;     // points that win the deciding game
    int GamesNeeded() const { return numberOfPeriods == 3 ? 2 : 3; }
};

// The rules of a season's "Rules.ini" (defaults when it is missing).
SPlixForfeitRules PlixLoadForfeitRules(const std::string& season);

// winnerCode: 1 the second list's side wins, 2 the first list's side wins;
// any other code changes nothing and gives 0. resultKind is the match's
// STATUS: a match not played (CKorvexDBCompRec::IsPlayed) gets the default
// result: the winner takes the first games-needed games by the
// non-deciding points to 0, every further game 0-0. Otherwise, when the
// finished games (a two-point lead at the game's target) decide already,
// they stay if they agree with the winner, else the default result is
// written; when undecided, unfinished games are completed for the winner
// in game order until the winner has the games it needs, and later games
// stay as they are. Entry k is game k + 1; only games 1 to 5 are looked at;
// the shorter list is first lengthened with zeros.
// 1 when the scores were changed, else 0 (and both lists untouched).
int PlixCompleteMatchScore(int winnerCode, int resultKind, TPlixGameScores& first, TPlixGameScores& second,
                           const SPlixForfeitRules& rules);
int PlixCompleteMatchScore(int winnerCode, int resultKind, TPlixGameScores& first, TPlixGameScores& second,
                           const std::string& season);
