#pragma once
// Reports 1005 "Team High", 1006 "Team Low", 1007 "Individual High" and
// 1008 "Individual Low": for eight statistics, the best (high) or worst
// (low) single-match figures among the selected matches of the chosen
// conference's teams, per team and match or per player and match. Each
// statistic is a sub-report of the conference report settings: the user
// decides which print, how many rows each shows (rows tied with the last
// one shown are shown too) and the minimums a match must reach (at least,
// in the low reports too). A sub-report left out, or without a qualifying
// match, leaves no trace.

#include <string>
#include <vector>

#include "Korvex/core/report/KorvexConference.h"
#include "Korvex/core/report/KorvexPOConfMainReport.h"
#include "Volleyball/reports/conference/PlixPOConfPrintOut.h"

class CKorvexRecordSet;

class CPlixPOConfHighLow : public CPlixPOConfPrintOut {
public:
    explicit CPlixPOConfHighLow(int reportId);
    ~CPlixPOConfHighLow() override;

    int ExportFile(int mode, TTmID team) override;

    bool IsTeamReport() const { return GetReportID() == 1005 || GetReportID() == 1006; }
    bool IsIndividualReport() const { return GetReportID() == 1007 || GetReportID() == 1008; }
    bool IsHighReport() const { return GetReportID() == 1005 || GetReportID() == 1007; }
    bool IsLowReport() const { return GetReportID() == 1006 || GetReportID() == 1008; }

    const CKorvexPOConfMainReport& GetMainReport() const { return m_mainReport; }
    // The minimums of sub-report i after its description:
    // "&nbsp;(Min .250 and 10)", the percentage first; "" for none.
    std::string GetMinimumsCaption(int i) const;

private:
    int LoadConference(std::string& reason);
    void PrintHeadings();
    void PrintSubReports();
    void PrintSubReport(int i, CKorvexRecordSet& set);
    void BuildQuery(int i, CKorvexRecordSet& set);
    void PrintRows(int i, CKorvexRecordSet& set);
    void AddMinAverageCriterion(int i, CKorvexRecordSet& set);
    void AddMinPercentCriterion(int i, CKorvexRecordSet& set);
    // Adds a field and names it in m_fieldNames.
    void AddValueField(CKorvexRecordSet& set, const std::string& key, int aggregate);

    CKorvexConference m_conference;
    std::string m_teamIdList;
    CKorvexPOConfMainReport m_mainReport;
    std::string m_matchCriterion;
    std::string m_teamCriterion;
    // The sub-report's description, then the names of the columns it reads.
    std::vector<std::string> m_fieldNames;
    int m_valueColumn = -1;
};
