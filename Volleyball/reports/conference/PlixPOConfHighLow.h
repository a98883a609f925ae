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

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Korvex/core/report/KorvexConference.h"
#include "Korvex/core/report/KorvexPOConfMainReport.h"
#include "Volleyball/reports/conference/PlixHighLowLists.h"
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
    // A row of a list as the page shows it (the player's name as HTML).
    struct SShownRow {
        double value = 0, kills = 0, errors = 0, attempts = 0;
        int64_t match = 0, home = 0, visitor = 0, team = 0;
        std::string_view player, date;
    };
    // The ranked lists' rows and their shares of a pass (PlixHighLowLists.h).
    using SKeptRow = CPlixHighLowLists::SKeptRow;
    using SHitting = CPlixHighLowLists::SHitting;
    using SList = CPlixHighLowLists::SList;
    struct SMatchInfo {
        std::string date;
        int64_t home = 0, visitor = 0;
    };
    int LoadConference(std::string& reason);
    void PrintHeadings();
    void PrintSubReports();
    // A list sorted by SQLite, by its own query; `counted`, when its values
    // were counted, narrows the query to the rows that may show.
    void PrintSubReport(int i, CKorvexRecordSet& set, const SList* counted = nullptr);
    void BuildQuery(int i, CKorvexRecordSet& set);
    void PrintRows(int i, CKorvexRecordSet& set);
    void AddMinAverageCriterion(int i, CKorvexRecordSet& set);
    void AddMinPercentCriterion(int i, CKorvexRecordSet& set);
    // Adds a field and names it in m_fieldNames.
    void AddValueField(CKorvexRecordSet& set, const std::string& key, int aggregate);

    // The columns sub-report i reads: its value first (the hitting
    // percentage's kills, errors and attempts after it); none past the last.
    std::vector<std::string> ValueKeys(int i) const;
    // The tables, criteria and grouping every list shares; with `shown`
    // the columns its rows show (match date and sides, name).
    void AddCommonParts(CKorvexRecordSet& set, bool shown);
    // One pass over the season. The first counts every active list's
    // values and keeps, while they stay few, the rows each may show; a later
    // one keeps every row that shows of the lists marked to collect.
    bool ReadPass(CKorvexRecordSet& set, std::vector<SList>& lists, bool first);
    bool LoadNames(CKorvexRecordSet& set);
    bool LoadMatches(CKorvexRecordSet& set, const std::vector<SKeptRow>& rows);
    // Prints a list from its rows kept; false, having printed nothing, when
    // a row's name or match cannot be looked up.
    bool PrintKeptRows(int i, SList& list, CKorvexRecordSet& set);
    void PrintRow(int i, int counter, const std::string& value, const SShownRow& row);
    int Periods(int64_t match);
    const std::string& ShortName(int64_t team);

    CKorvexConference m_conference;
    std::string m_teamIdList;
    CKorvexPOConfMainReport m_mainReport;
    CPlixHighLowLists m_lists{m_mainReport, IsLowReport()};
    std::string m_matchCriterion;
    std::string m_teamCriterion;
    // The sub-report's description, then the names of the columns it reads.
    std::vector<std::string> m_fieldNames;
    int m_valueColumn = -1;
    // What the rows kept point to, and what the rows shown look up, for the
    // export's length.
    std::unordered_map<int64_t, uint32_t> m_matchIndex, m_nameIndex;
    std::vector<SMatchInfo> m_matches;
    std::vector<std::string> m_names, m_nameHtml;
    std::vector<bool> m_nameNull;
    // By the place in the names: the player's (or team's) id, and the team.
    std::vector<int64_t> m_ids, m_teams;
    bool m_namesLoaded = false;
    std::unordered_map<int64_t, int> m_periods;
    std::unordered_map<int64_t, std::string> m_shortNames;
    // The markup of a list's row and of its cells (by alignment), and the
    // row being written.
    struct SRowMarkup {
        std::string rowStart, rowEnd, left, right, center, cellEnd, row;
    } m_markup;
};
