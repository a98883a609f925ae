/*
 * Gives the core's default answers for the report catalogue: names built from the report number
 * alone, no genres, no report objects, one group spanning every id, and empty index cells. A
 * program's catalogue overrides these for the ids it knows.
 */
#include "Korvex/core/report/KorvexPOReportFactory.h"

#include <climits>

#include "Korvex/core/report/KorvexPrint.h"
#include "Platform/Format.h"

// For example, id 7, second 2 and third 3 give "report73_2.html", while id 7, second 0 and third
// -1 give "report7.html". The last argument is not read.
std::string CKorvexPOReportFactory::GetReportFileName(int id, int second, int third, const std::string&) {
    std::string name = Format("report%d", id);
    if (third != -1) name += Format("%d", third);
    if (second > 0) name += Format("_%d", second);
    return name + ".html";
}

std::string CKorvexPOReportFactory::GetReportTitleName(int id) { return Format("Report %d", id); }
std::string CKorvexPOReportFactory::GetReportShortName(int id) { return Format("Report %d", id); }
int CKorvexPOReportFactory::GetReportGenre(int) { return 0; }
std::string CKorvexPOReportFactory::GetGenreName(int) { return std::string(); }
std::unique_ptr<CKorvexPrint> CKorvexPOReportFactory::CreateNewReport(int) { return nullptr; }
bool CKorvexPOReportFactory::IsInGameReport(int) { return false; }
bool CKorvexPOReportFactory::IsPlayByPlayReport(int) { return false; }
bool CKorvexPOReportFactory::IsConferenceReport(int) { return false; }

// Group 0 spans ids 0 up to INT_MAX. Every other group, including group 1 counted by
// GetNumReportFilters, answers -1, and the index page skips a group with such a range.
int CKorvexPOReportFactory::GetReportFilterMin(int group) { return group == 0 ? 0 : -1; }
int CKorvexPOReportFactory::GetReportFilterMax(int group) { return group == 0 ? INT_MAX : -1; }

std::string CKorvexPOReportFactory::GetReportFilterName(int group) {
    return group == 0 ? "All Reports" : std::string();
}

int CKorvexPOReportFactory::GetDefaultReportId() { return 0; }
int CKorvexPOReportFactory::GetNumReportFilters() { return 2; }

std::string CKorvexPOReportFactory::GetIndexStatsHeader(const std::string&) {
    return "<th rowspan=\"2\">Reports</th></tr>\n<tr><th colspan=\"9\"></th></tr>\n";
}

std::string CKorvexPOReportFactory::GetIndexBoxScoreLinks(const SKorvexIndexMatch&, int, int) { return "<td></td>"; }
