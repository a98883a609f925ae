#pragma once
// How a team report asks for its own players' rows of the team's matches.

#include <string>

#include "Korvex/core/report/KorvexPrint.h"

// "SEASON.COMPID in (ids)" for the rows of a team's own players, ids being
// the team's selected matches of the report's selection. A team's player has rows in its team's matches only, so when
// the selection holds most of the season the column is written "+SEASON.COMPID" and SQLite reads each player's rows,
// side by side in the kept sums, and checks them against the list; a read match by match would take each match's rows
// of both teams.
inline std::string PlixOwnMatchesCriterion(CKorvexPrint& report, const std::string& ids) {
    return CKorvexPrint::SelectedMatchesCriterion("SEASON", ids, report.GetCompIdArray().size(),
                                                  report.GetSeasonMatchCount());
}
