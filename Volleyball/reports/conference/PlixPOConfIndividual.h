#pragma once
// Report 1001 "Individual Stats": the chosen conference's players ranked in
// seven statistics over the selected matches, each with the player's totals
// and rate per set. Only players who meet the sub-report's minimums and
// played at least the chosen share of their team's games (sets) are listed;
// a note above the tables says so when a share is chosen. Team players
// (the rows that carry team statistics) are never listed; equal figures
// follow the last names.

#include "Volleyball/reports/conference/PlixPOConfStatsReport.h"

class CPlixPOConfIndividual : public CPlixPOConfStatsReport {
public:
    explicit CPlixPOConfIndividual(int reportId);

    // The team's games, as loaded for the report.
    int ConfRepGetGamesPlayed(unsigned long teamId) override { return GetGamesPlayed(teamId); }
    double ConfRepGetMinPercentPlayed() override { return m_mainReport.GetMinPercentPlayed(); }
    int IsLowerBetter(int) override { return 0; }

protected:
    std::string GetTableWidth() const override { return "97%"; }
    // The teams' games, then the eligibility note.
    void PrintPreamble() override;
    std::string GetSubReportWidth(int i) const override;
    std::string GetGamesPlayedField() const override { return "PLAYED"; }
    void BuildSubReportColumns(int i) override;
    void BuildSubReportQuery(int i, CKorvexRecordSet& set) override;

private:
    std::string PrimarySortField(int description) const;
    void AddMinAverageCriterion(int i, CKorvexRecordSet& set);
    void AddMinPercentCriterion(int i, CKorvexRecordSet& set);
};
