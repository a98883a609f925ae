#pragma once
// The season box of one team (report 300): its players' totals over the
// selected matches, a row for what the team was credited with as a whole,
// the totals row and the team's won-lost record. With the detailed option
// (report 301, CPlixPODetailSeasonBox) the table adds per-set rates,
// attempts and percentages.

#include "Korvex/core/records/KorvexDBRecord.h"
#include "Volleyball/reports/PlixPrintOut.h"

class CKorvexRecordSet;

class CPlixPOSeasonBox : public CPlixPrintOut {
public:
    explicit CPlixPOSeasonBox(int reportId);
    ~CPlixPOSeasonBox() override;
    int ExportFile(int mode, TTmID team) override;

protected:
    // The whole statistics table (headings, players, team row, totals).
    void PrintSeasonTable();
    void PrintHeadings();
    // The players of the report team over the selected matches, the team
    // player ("TM") among them.
    void BuildQuery(CKorvexRecordSet& set);
    void PrintRows(CKorvexRecordSet& set);

    int m_bDetailed = 0;
    CKorvexDBTeamRec m_teamRec;
};

// Report 301: the season box with its detailed columns, inside an outer table.
class CPlixPODetailSeasonBox : public CPlixPOSeasonBox {
public:
    explicit CPlixPODetailSeasonBox(int reportId);
    ~CPlixPODetailSeasonBox() override;
    int ExportFile(int mode, TTmID team) override;
};
