#pragma once
// Statistic cells of the SEASON table as plays credit them: one row per
// match, period and player, made when first written. Column names are
// checked against the season schema before they reach SQL. Each operation
// reports a failure to the user and returns 0; 1 on success.

#include <string>
#include <vector>

#include "KorvexPbpIds.h"

class CKorvexDatabase;

class UKorvexSeasonStats {
public:
    // Adds amount to the player's cell of the column.
    static int AddToStat(CKorvexDatabase* db, TPbpCompID compId, int period, TPbpPlayerID player,
                         const std::string& column, int amount);
    // Sets the player's cell of the column to value.
    static int SetStat(CKorvexDatabase* db, TPbpCompID compId, int period, TPbpPlayerID player,
                       const std::string& column, int value);
    // Sets the given SEASON columns of every row of the match to 0, and the
    // SCORE of every PERIODS row of the match.
    static int ZeroMatch(CKorvexDatabase* db, TPbpCompID compId, const std::vector<std::string>& seasonColumns);

    // The SEASON columns that plays credit.
    static const std::vector<std::string>& PlayCreditedColumns();
};
