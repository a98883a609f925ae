#pragma once
// The program's report catalogue: every report it writes, by report id, with
// its file stem, title, short name and group, and the one creator of report
// objects. Ids it does not know go to the core's catalogue.
//
// The report families (the match, season and conference reports) are
// libraries of their own. Each registers the creators of its reports here by
// one explicit call at start-up (and in tests); an id whose family is not
// built or not registered gives no report. A catalogue object holds no
// state: every report, dialog and report index may have its own.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Korvex/core/report/KorvexPOReportFactory.h"

// One report of the catalogue.
struct SPlixReportInfo {
    int id;
    const char* stem;       // file name stem ("box", "conf_team")
    const char* title;      // "Box Score"
    const char* shortName;  // "Box"
    int group;              // report group (filter), 0 for none
};

class CPlixPOReportFactory : public CKorvexPOReportFactory {
public:
    // Builds the report object of a catalogue id.
    using TCreator = std::function<std::unique_ptr<CKorvexPrint>(int id)>;

    CPlixPOReportFactory() = default;
    ~CPlixPOReportFactory() override = default;

    // Registers the creator of a catalogue id (replacing an earlier one).
    // False for an id the catalogue does not have.
    static bool RegisterReport(int id, TCreator creator);
    // Forgets every creator (tests).
    static void UnregisterAll();
    // Whether a report of the id can be made.
    static bool IsRegistered(int id);
    // The catalogue's entry of an id; nullptr for one it does not have.
    static const SPlixReportInfo* FindReport(int id);
    static const std::vector<SPlixReportInfo>& GetCatalogue();

    // The stem, then third when it is not -1, then "_" and second when it is
    // above 0, then ".html" ("sleaders_12.html", "pbp3_40.html").
    std::string GetReportFileName(int id, int second, int third, const std::string& unused) override;
    std::string GetReportTitleName(int id) override;
    std::string GetReportShortName(int id) override;
    std::unique_ptr<CKorvexPrint> CreateNewReport(int id) override;
    bool IsInGameReport(int id) override { return id >= 100 && id <= 105; }
    bool IsPlayByPlayReport(int id) override { return id >= 200 && id <= 201; }
    bool IsConferenceReport(int id) override { return id >= 1000 && id <= 1008; }
    int GetReportFilterMin(int group) override;
    int GetReportFilterMax(int group) override;
    std::string GetReportFilterName(int group) override;
    int GetDefaultReportId() override { return 100; }
    int GetNumReportFilters() override { return 6; }
    std::string GetIndexStatsHeader(const std::string& unused) override;
    std::string GetIndexBoxScoreLinks(const SKorvexIndexMatch& entry, int unused1, int unused2) override;

    // Report groups.
    enum { eGroupSeason = 2, eGroupMatchByMatch = 3, eGroupMatchHighs = 4, eGroupMatchResults = 5 };
};
