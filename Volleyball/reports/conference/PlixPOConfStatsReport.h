#pragma once
// What the conference statistics reports (1000 team, 1001 individual, 1002
// team against opponents) share: the export, and the outer table whose rows
// each hold one sub-report (one statistic): its title, its minimums and its
// table of at most the rows the user asked for. A sub-report left out of the
// report leaves no row. The user's minimums and the sort option are numbers
// read from the settings; only those numbers reach the queries.

#include <string>

#include "Korvex/core/report/KorvexPOConfReport.h"
#include "Volleyball/reports/conference/PlixPOConfPrintOut.h"

class CKorvexRecordSet;

class CPlixPOConfStatsReport : public CPlixPOConfPrintOut, public CKorvexPOConfReport {
public:
    explicit CPlixPOConfStatsReport(int reportId);
    ~CPlixPOConfStatsReport() override;

    int ExportFile(int mode, TTmID team) override;
    std::string GetCompIDString() const override { return CKorvexPrint::GetCompIDString(); }
    std::string GetSelectedMatchesCriterion(const std::string& table) override {
        return CKorvexPrint::GetSelectedMatchesCriterion(table);
    }

    // Nonzero: the sub-reports are ordered by their totals, else by their
    // per-set rates (the report option "Sort By Totals").
    unsigned long GetSortByTotals() const { return m_sortByTotals; }

protected:
    // The outer table's width.
    virtual std::string GetTableWidth() const = 0;
    // What the page shows before the outer table (after the head).
    virtual void PrintPreamble() {}
    // The width of sub-report i's table.
    virtual std::string GetSubReportWidth(int i) const = 0;
    // The column whose games a row's player must have played (the share of
    // his team's), or "".
    virtual std::string GetGamesPlayedField() const { return std::string(); }
    // The column list of sub-report i (SetPOColumnArray).
    virtual void BuildSubReportColumns(int i) = 0;
    // Sub-report i's query, built on the shared record set and opened.
    virtual void BuildSubReportQuery(int i, CKorvexRecordSet& set) = 0;

    void PrintSubReport(int i, CKorvexRecordSet& set);
    // "Set" or "G", "Avg/S" or "Avg/G", by the season's rule.
    std::string GamesHeading() const { return GetShowSetsRule() ? "Set" : "G"; }
    std::string AverageHeading() const { return GetShowSetsRule() ? "Avg/S" : "Avg/G"; }
    // The index of a sub-report's description in a list closed by "", or -1.
    static int DescriptionIndex(const std::string& description, const char* const* titles);

    unsigned long m_sortByTotals = 0;
};
