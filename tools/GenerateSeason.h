#pragma once
// A generated season rich enough to check the reports' numbers: 20 teams in
// two conferences of 10, each with 12 to 15 players and its team player; 40
// matches (conference and not; home and neutral sites; 3, 4 and 5 sets under
// rules of 25 and 15 points in rally scoring; one unplayed, one in progress,
// two forfeits, one unplayed and one in progress), every match column
// filled; names with "&", apostrophes, UTF-8 and markup. Statistics are
// entered per player and set, except in the matches kept as match totals
// (game 1 holds them, PERIODTOTALS the games' attack totals), and two
// matches are entered play by play through the play mediator with their
// documents saved.
//
// What every entered set keeps (the reports' tests rely on it):
// - a player's PLAYED is 0 or 1 per set (the sum of his sets in a totals
//   match); the team player's PLAYED in game 1 is the sets its team played;
// - PATT = RE + P1 + P2 + P3 and PTOT = P1 + 2*P2 + 3*P3 on every row;
// - a block is solo (BS 1) or shared by two players (BA 1 each);
// - a side's score in a set is K + SA of the side plus E + SE + BHE of the
//   other side in that set.
// The same seed gives the same season.

#include <cstdint>
#include <string>
#include <vector>

struct SGeneratedSeason {
    std::vector<unsigned long> teams;    // 20: the first conference's ten first
    std::vector<unsigned long> matches;  // 40, in date order
    unsigned long conferences[2] = {0, 0};
    unsigned long unplayed = 0, inProgress = 0;
    unsigned long forfeitUnplayed = 0, forfeitInProgress = 0;
    std::vector<unsigned long> playByPlay;   // entered through the mediator
    std::vector<unsigned long> matchTotals;  // kept as match totals
    unsigned long markupTeam = 0;            // named <script>alert(1)</script> & "Co"
};

// Creates the season (its folder must not hold a database yet), fills it,
// and leaves it open. 1 on success; 0 with the reason.
int GenerateSeason(const std::string& season, uint32_t seed, SGeneratedSeason* out, std::string* error);
