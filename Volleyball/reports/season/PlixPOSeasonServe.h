#pragma once
// The season serving of one team (307): its players' aces, service errors,
// other serves, total, serve percentage, rates per set and ratios over the
// selected matches, then the team's totals and its opponents' totals in the
// team's matches. Each row adds up per-match sums (an inner query per player
// or side and match) and computes its rates again from them.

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
    // Builds the inner query and m_columns and opens the outer query: per
    // player (ownTeam 1, perPlayer 1), the team's totals (1, 0) or its
    // opponents' (0, 0).
    void BuildQuery(CKorvexRecordSet& outer, int ownTeam, int perPlayer);

    CKorvexPOColumnArray m_columns;
};
