#pragma once
// The program's part of the print-outs dialog, without a window: the report
// lists filled from the catalogue, the reports made by it, the
// report-id tests, the team sums (SUM_TEAM) that the conference team reports
// read, and the conference reports' sub-report settings.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "Korvex/core/report/KorvexPrint.h"
#include "Korvex/core/report/KorvexPrintOutsModel.h"

class CPlixPrintOutsModel : public CKorvexPrintOutsModel {
public:
    static const char* const kAddFailed;   // "Problem ADDING string"
    static const char* const kDataFailed;  // "Problem setting DATA"

    CPlixPrintOutsModel();

    void FillInGameReports() override;
    void FillCumulativeReports() override;
    void FillCbyCReports() override;
    void FillSuperlativeReports() override;
    // The titles of the conference reports, then their sub-report settings
    // (1000, 1001, 1002, 1005, 1006, 1007, 1008), loaded from the settings.
    void FillConferenceReports() override;
    // The report of an id, from the program's catalogue.
    std::unique_ptr<CKorvexPrint> CreateReport(int id) override;
    bool IsInGameReportId(int id) override;
    bool IsPlayByPlayReportId(int id) override;
    bool IsConfTeamStatsReportId(int id) override { return id == 1000; }
    bool IsExtraReportId(int) override { return false; }
    // The conference team statistics and the team statistics against
    // opponents both read the team sums.
    bool ReadsTeamSums(int id) override { return id == 1000 || id == 1002; }
    // Empties SUM_TEAM and fills it for the selected matches, in one
    // transaction on the season of the run: a row per team with its sums,
    // its opponents' sums and its sets played. 1 on success; on failure
    // nothing changed (the failure was shown).
    int BuildSumTeamTable() override;

private:
    // Adds the titles of the registered reports of ids first to last.
    void FillList(IKorvexReportList* list, int first, int last);
};

// Each team's sets played in the selected matches (ids: their COMPIDs,
// comma-separated), as Team Statistics counts them: every game begun of a
// match being played (both sides have its score row), else the sets its
// team entry played; a side without a team entry's row in a match takes the
// sets the other side's entry played there (its figures were entered for
// the other side alone). The conference reports count a team's sets so.
std::map<int64_t, int64_t> PlixSetsPlayedByTeam(CKorvexDatabase& db, const std::string& ids);
