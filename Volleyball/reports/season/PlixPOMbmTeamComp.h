#pragma once
// The team match-by-match comparison (404): for every selected match the
// report team played, the team's and its opponents' statistics side by
// side in each cell ("TEAM/OPPONENT"), the sets won and lost, and the
// totals. The two sides are paired by match: a match with statistics on
// one side only shows zeros for the other.

#include <array>
#include <map>
#include <vector>

#include "Volleyball/reports/season/PlixPOMatchByMatch.h"

class CPlixPOMbmTeamComp : public CPlixPOMatchByMatch {
public:
    explicit CPlixPOMbmTeamComp(int reportId) : CPlixPOMatchByMatch(reportId) {}
    ~CPlixPOMbmTeamComp() override;
    int ExportFile(int mode, TTmID team) override;
    // The values of one side in one match, in the order of the cells: K, E,
    // attempts, percentage, assists, SA, SE, RE, digs, BS, BA, BE, blocks, BHE.
    using TSide = std::array<double, 14>;

protected:
    void PrintTable(TTmID team);
    // Each match's values of the team's own players and of its opponents.
    void ReadSides(TTmID team, std::map<unsigned long, TSide>& own, std::map<unsigned long, TSide>& opponents);
    void PrintBody(const std::map<unsigned long, TSide>& ownRows, const std::map<unsigned long, TSide>& oppRows,
                   TTmID team);
};
