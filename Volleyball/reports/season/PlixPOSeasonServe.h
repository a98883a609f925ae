#pragma once
// The season serving of one team (307): its players' aces, service errors,
// other serves, total, serve percentage, rates per set and ratios over the
// selected matches, then the team's totals and its opponents' totals in the
// team's matches. Each row's figures are the sums of the per-match rows of a
// player or side, with its rates computed from those sums.

#include <string>

#include "Korvex/core/report/KorvexPOColumnArray.h"
#include "Volleyball/reports/PlixPrintOut.h"

class CKorvexRecordSet;

class CPlixPOSeasonServe : public CPlixPrintOut {
public:
    explicit CPlixPOSeasonServe(int reportId);
    ~CPlixPOSeasonServe() override;
    int ExportFile(int mode, TTmID team) override;

protected:
    void PrintTable();
    // Builds m_columns and opens the query of a table: per player (ownTeam
    // 1, perPlayer 1), the team's totals (1, 0) or its opponents' (0, 0).
    void BuildQuery(CKorvexRecordSet& outer, int ownTeam, int perPlayer);

    CKorvexPOColumnArray m_columns;
    std::string m_teamMatches;           // the team's selected matches, "id,id,..."
    bool m_withMatchesUnderWay = false;  // one of them may be being played
};
