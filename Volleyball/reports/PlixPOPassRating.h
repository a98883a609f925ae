#pragma once
// Report 105 "Pass Ratings": the serve-reception ratings of one match, a
// table per team (visitor first) of its players with the pass-rating
// columns and a row of team totals whose sets column shows the sets the
// team played in the games shown. Honours the game filter.

#include "Korvex/core/report/KorvexPOColumnArray.h"
#include "Volleyball/reports/PlixPOMatchReport.h"

class CPlixPOPassRating : public CPlixPOMatchReport {
public:
    explicit CPlixPOPassRating(int reportId) : CPlixPOMatchReport(reportId) {}
    ~CPlixPOPassRating() override = default;

    int ExportFile(int mode, TTmID team) override;
    bool CanHandlePeriodSelectFilter() const override { return true; }

private:
    void PrintHeading();
    void PrintBody();
    void PrintTeamTable(TTmID team);

    CKorvexPOColumnArray m_columns;
};
