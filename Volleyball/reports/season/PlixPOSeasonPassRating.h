#pragma once
// The season pass ratings of one team (306): its players' serve receptions
// rated 0 to 3 over the selected matches, then the team's totals and its
// opponents' totals in the team's matches. The columns are the program's
// pass-rating column set.

#include <string>

#include "Korvex/core/report/KorvexPOColumnArray.h"
#include "Volleyball/reports/PlixPrintOut.h"

class CPlixPOSeasonPassRating : public CPlixPrintOut {
public:
    explicit CPlixPOSeasonPassRating(int reportId);
    ~CPlixPOSeasonPassRating() override;
    int ExportFile(int mode, TTmID team) override;

protected:
    void BuildColumns();
    void PrintTable();
    // Sets the team's sets played, from the team player's row of the
    // players' set (read under playerId) when none of the team's matches is
    // under way; leaves the set at its first row.
    void LoadTeamSets(CKorvexRecordSet& players, const std::string& playerId, bool underWay);

    CKorvexPOColumnArray m_columns;
};
