#pragma once
// Report 1000 "Team Stats" and report 1002 "Team Stats Vs Opponents": the
// chosen conference's teams ranked in six statistics from the team sums
// (SUM_TEAM, rebuilt by the print-outs dialog before the reports run), each
// with its totals and its rate per set. 1000 ranks what each team did,
// highest first; 1002 what its opponents did against it, lowest first (ties
// by short name), its minimums being maximums. The twins differ only in
// the columns they read (SPlixConfTeamFields).

#include "Volleyball/reports/conference/PlixPOConfStatsReport.h"

// What one of the twins reads: its sub-reports and the columns and formula
// keys of each statistic, in the order of the six statistics.
struct SPlixConfTeamFields {
    const char* const* keys;    // settings keys of the sub-reports
    const char* const* titles;  // their descriptions
    const char *kills, *errors, *attempts, *assists, *aces, *soloBlocks, *blockAssists, *digs;
    const char *totAttacks, *attacksPct, *attPerGame, *killsPerGame, *assPerGame, *acesPerGame, *totBlocks,
        *blocksPerGame, *digsPerGame;
    int lowerIsBetter;
    const char* unknownMessage;  // a description outside the six
};

class CPlixPOConfTeamStats : public CPlixPOConfStatsReport {
public:
    CPlixPOConfTeamStats(int reportId, const SPlixConfTeamFields& fields);
    int IsLowerBetter(int i) override;

protected:
    std::string GetTableWidth() const override { return "99%"; }
    std::string GetSubReportWidth(int i) const override;
    void BuildSubReportColumns(int i) override;
    void BuildSubReportQuery(int i, CKorvexRecordSet& set) override;

private:
    // The column the sub-report of that description is ordered by: its
    // total or its rate per set; "" for an unknown description.
    std::string PrimarySortField(int description) const;
    // The Jet expression of a column: its formula, or the column itself.
    static std::string Expression(const std::string& field);
    void AddMinAverageCriterion(int i, CKorvexRecordSet& set);
    void AddMinPercentCriterion(int i, CKorvexRecordSet& set);

    const SPlixConfTeamFields& m_fields;
};

class CPlixPOConfTeam : public CPlixPOConfTeamStats {
public:
    explicit CPlixPOConfTeam(int reportId);
};

class CPlixPOConfTeamVsOpp : public CPlixPOConfTeamStats {
public:
    explicit CPlixPOConfTeamVsOpp(int reportId);
};
