#pragma once
// The pass-rating columns every serve-reception table of the program shows,
// built in one place so that the match, season and match-by-match pass
// ratings read alike: "REC" (pass attempts less reception errors), "RE",
// "%" (reception percentage), "P0" (the reception errors again: a pass
// rated 0), "P1", "P2", "P3", "TOT" (pass attempts), "PTS" (rating points),
// "AVG" (points per attempt, two decimals) and "P3%" (perfect passes per
// hundred attempts, one decimal). A ratio over no attempts reads 0.

#include <string>

class CKorvexPOColumnArray;

// How a pass-rating query reads the statistics: the players' rows of each
// game (SEASON), or their kept sums of each match (AddTableMatchSums), whose
// RECCOUNTED holds "REC" counted game by game.
enum class EPlixPassRows { Games, MatchSums };

// Appends the statistics, "REC" to "P3%", in that order.
void PlixAddPassRatingStatColumns(CKorvexPOColumnArray& columns, EPlixPassRows rows = EPlixPassRows::Games);

// Appends the sets-played column on PLAYED: headed "SP" when showSets is 1,
// else "GP"; summed, or the given expression instead when one is given (a
// team's sets read from its team player's rows).
void PlixAddPassRatingPlayedColumn(CKorvexPOColumnArray& columns, int showSets,
                                   const std::string& expression = std::string());

// The player table's set: "NO", the last name (selected, not printed),
// "Player" (last name, first name), the sets played, then the statistics.
void PlixBuildPassRatingColumns(CKorvexPOColumnArray& columns, int showSets, EPlixPassRows rows = EPlixPassRows::Games);
