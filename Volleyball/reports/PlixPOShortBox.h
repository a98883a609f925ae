#pragma once
// Report 102 "Box Score Short": one match in a few lines for a newspaper:
// the pairing, the result with its set scores, a line per team (visitor
// first) of every player who played with kills, aces and blocks and the
// team's totals, then the match information and notes. All games, whatever
// the game filter says.

#include "Volleyball/reports/PlixPOMatchReport.h"

class CPlixPOShortBox : public CPlixPOMatchReport {
public:
    // The first argument is of no use (the catalogue passes 0).
    CPlixPOShortBox(int /*reserved*/, int reportId) : CPlixPOMatchReport(reportId) {}
    ~CPlixPOShortBox() override = default;

    int ExportFile(int mode, TTmID team) override;

private:
    void PrintResult();
    void PrintTeamLines();
    void PrintTeamLine(bool home);
    void BuildPlayerQuery(CKorvexRecordSet& set, bool home);
    void PrintMatchInfo();
};
