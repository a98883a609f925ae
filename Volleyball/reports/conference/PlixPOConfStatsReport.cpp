/*
 * Drives the conference statistics reports. The export loads the settings and the conference, then
 * writes an outer table with a row for each included sub-report. The derived reports supply each
 * sub-report's columns, width and query; PrintSubReport calls them in that order on a record set
 * shared by the whole export and draws the result.
 */
#include "Volleyball/reports/conference/PlixPOConfStatsReport.h"

#include "Korvex/core/db/KorvexRecordSet.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Korvex/core/settings/KvRegistry.h"

CPlixPOConfStatsReport::CPlixPOConfStatsReport(int reportId)
    : CPlixPOConfPrintOut(reportId), CKorvexPOConfReport(reportId) {}

CPlixPOConfStatsReport::~CPlixPOConfStatsReport() = default;

int CPlixPOConfStatsReport::ExportFile(int mode, TTmID) {
    return RunConferenceExport(
        mode,
        [&](std::string& reason) {
            m_mainReport.LoadSettings("");
            if (!LoadConferenceInfo(GetSelSeason(), &reason)) return 0;
            // A value that is not a number reads 0: by the per-set rates.
            CKvRegistry().PoGetConfSortByTotal(&m_sortByTotals, "");
            return 1;
        },
        [&] {
            PrintPreamble();
            StartTable(GetTableWidth(), 0, 0, 10, 0);
            CKorvexRecordSet set(GetSelSeason(), GKorvexNameGenerator::GetCommonKorvexAppPath());
            // One record set serves every sub-report, each query rebuilding it, and the loop stops
            // at the first failure.
            for (int i = 0; i < m_mainReport.GetNumSubReports() && !HasFailed(); ++i) PrintSubReport(i, set);
            EndTable();
        });
}

void CPlixPOConfStatsReport::PrintSubReport(int i, CKorvexRecordSet& set) {
    if (!m_mainReport.GetIncludeInOverallReport(i)) return;
    BuildSubReportColumns(i);
    const CKorvexStringGeneratorHTML& html = Html();
    // m_layoutState is 1 when no row is open; a row still open is closed first, so each sub-report
    // starts its own row.
    if (m_layoutState != 1) {
        Write(html.RowEnd());
        m_layoutState = 1;
    }
    Write(html.RowStart("", "", 0));
    m_layoutState = 0;
    Write(html.CellStart("LEFT", "TOP", 1, 2, 2, 1, 0, "") + html.Text(m_mainReport.GetSubReportDescription(i), 0));
    std::string minimums;
    if (PrintSubReportMinimums(i, minimums, 1)) Write(minimums);
    const std::string width = GetSubReportWidth(i);
    BuildSubReportQuery(i, set);
    if (const CKorvexPOColumnArray* columns = m_mainReport.GetPOColumnArray(i))
        DrawTableConference(*columns, set, m_mainReport.GetNumRecordsToShow(i), 1, GetGamesPlayedField(), 0, width, 0,
                            0);
    Write(html.CellEnd() + html.RowEnd());
    m_layoutState = 1;
}

int CPlixPOConfStatsReport::DescriptionIndex(const std::string& description, const char* const* titles) {
    // The search stops at the first empty title; a description matching none gives -1, which the
    // team reports' switches send to their default.
    for (int i = 0; titles[i][0]; ++i)
        if (description == titles[i]) return i;
    return -1;
}
