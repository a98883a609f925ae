#pragma once
// The report index of a season: one REPORTINDEX row per written report file
// (replaced when the file is written again), the index pages that link every
// indexed report, the stylesheet they use, and the combined page of one
// run's reports. Pages link by relative names inside the season's report
// folder and load nothing from outside it. Built on the stack for one run
// of a report dialog, on the user-interface thread.

#include <memory>
#include <string>
#include <vector>

#include "Korvex/core/report/KorvexPOReportFactory.h"

// One written report as the index keeps it.
struct REPORTINDEX {
    std::string FILEPATH;
    int REPORTID = 0;
    unsigned long COMPID = 0;
    unsigned long TMID = 0;
    std::string TITLE;
    int reserved = 0;
};

class CKorvexPOReportIndex {
public:
    // File names in the report folder.
    static const char* const kIndexFile;     // "index.html"
    static const char* const kMatchFile;     // "index_matches.html"
    static const char* const kStylesheet;    // "korvex_reports.css"
    static const char* const kCombinedFile;  // "combined_reports.html"

    explicit CKorvexPOReportIndex(int reserved = -1);
    ~CKorvexPOReportIndex();

    // The catalogue the index asks for names and cells (owned); the core's
    // own until one is given.
    void SetPOFactory(std::unique_ptr<CKorvexPOReportFactory> factory);
    CKorvexPOReportFactory& GetPOFactory();
    // The season of the index; the season selected for reports when none is set.
    void SetSeason(const std::string& season) { m_season = season; }
    std::string GetSeason() const;

    // Indexes a written report: its row replaces any row of the same file
    // path. 1 on success (a failure is shown).
    int AddReport(const REPORTINDEX& entry);
    // The same for several, in one write of the season. 1 on success (a
    // failure is shown, and none is indexed).
    int AddReports(const std::vector<REPORTINDEX>& entries);
    // The reports indexed by this object, in order.
    const std::vector<REPORTINDEX>& GetReports() const { return m_reports; }
    // Room for `more` entries to come (a run that knows its exports), so that
    // the list is not copied as it doubles.
    void Reserve(size_t more) { m_reports.reserve(m_reports.size() + more); }

    // Writes the stylesheet into the report folder. 1 on success.
    int ExportStylesheet();
    // Writes the index pages: the season's reports by group and team, and
    // the matches with their reports. 1 on success.
    int ExportOtherIndex();
    // One page of this object's reports in order, each starting a new printed
    // page when pageBreaks is set. Its path; empty on failure (shown).
    std::string CreateCombinedReport(int reserved, int pageBreaks, const std::string& unused);

private:
    std::string m_season;
    std::unique_ptr<CKorvexPOReportFactory> m_factory;
    std::vector<REPORTINDEX> m_reports;
};
