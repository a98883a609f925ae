#pragma once
// The core's report catalogue: names, groups and index cells of reports, and
// the one creator of report objects. A program derives its catalogue from
// it and answers for its own report ids; ids it does not know come here.
// The core itself has no reports: its answers name an unknown report by its
// number and create nothing.

#include <memory>
#include <string>

class CKorvexPrint;

// One match of the report index: its id and which of the six match reports
// (100 + k for bit k) were written for it.
struct SKorvexIndexMatch {
    unsigned long compId = 0;
    unsigned flags = 0;
};

class CKorvexPOReportFactory {
public:
    CKorvexPOReportFactory() = default;
    virtual ~CKorvexPOReportFactory() = default;

    // "report<id>", then third when it is not -1, "_" and second when it is
    // above 0, ".html".
    virtual std::string GetReportFileName(int id, int second, int third, const std::string& unused);
    virtual std::string GetReportTitleName(int id);
    virtual std::string GetReportShortName(int id);
    virtual int GetReportGenre(int id);
    virtual std::string GetGenreName(int genre);
    // A new report object for one export, owned by the caller; none for an
    // id the catalogue cannot make.
    virtual std::unique_ptr<CKorvexPrint> CreateNewReport(int id);
    virtual bool IsInGameReport(int id);
    virtual bool IsPlayByPlayReport(int id);
    virtual bool IsConferenceReport(int id);
    // Report groups ("filters"): ids from the minimum up to (not including)
    // the maximum. The core's groups: 0 all reports, 1 none yet.
    virtual int GetReportFilterMin(int group);
    virtual int GetReportFilterMax(int group);
    virtual std::string GetReportFilterName(int group);
    virtual int GetDefaultReportId();
    virtual int GetNumReportFilters();
    // The report index's match table: the heading cells after the core's own
    // nine (they end the heading row), and the cell of links of one match.
    virtual std::string GetIndexStatsHeader(const std::string& unused);
    virtual std::string GetIndexBoxScoreLinks(const SKorvexIndexMatch& entry, int unused1, int unused2);
};
