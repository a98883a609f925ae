#pragma once
// The team match-by-match comparison (404): for every selected match the
// report team played, the team's and its opponents' statistics side by
// side in each cell ("TEAM/OPPONENT"), the sets won and lost, and the
// totals. The two sides are paired by match: a match with statistics on
// one side only shows zeros for the other.

#include <map>
#include <vector>

#include "Volleyball/reports/season/PlixPOMatchByMatch.h"

class CPlixPOMbmTeamComp : public CPlixPOMatchByMatch {
public:
    explicit CPlixPOMbmTeamComp(int reportId) : CPlixPOMatchByMatch(reportId) {}
    ~CPlixPOMbmTeamComp() override;
    int ExportFile(int mode, TTmID team) override;

protected:
    void PrintTable(TTmID team);
    void BuildQueries(CKorvexRecordSet& own, CKorvexRecordSet& opponents, TTmID team);
    void PrintBody(CKorvexRecordSet& own, CKorvexRecordSet& opponents, TTmID team);
};
