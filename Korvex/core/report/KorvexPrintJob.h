#pragma once
// What a print run (CKorvexPrintRun) hands the reports it writes, and what
// it tells its caller at its end: one job of the run, the batch its pages
// wait in until they are put in place, and the run's result.
// User-interface thread.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "Korvex/core/report/KorvexPOReportIndex.h"
#include "Korvex/core/report/KorvexReportFile.h"
#include "Platform/Failure.h"

// One report of a run: its id, the team of a team report, the match of a
// match report (0 for none).
struct SKorvexPrintJob {
    int id = 0;
    unsigned long team = 0;
    unsigned long match = 0;
};

// The pages of a run waiting to go into place, each with the index row of
// its report: a report counts as written once its page is in place.
class CKorvexPageBatch {
public:
    // Where a report of the run stages its page (CKorvexPrint::ExportInRun).
    CKorvexReportFile::CBatch& Files() { return m_files; }
    // The index row of a report whose page was just written.
    void Add(REPORTINDEX row) { m_rows.push_back(std::move(row)); }
    // The pages staged and not yet in place.
    size_t GetCount() const { return m_files.GetCount(); }
    // The reports whose rows wait for their pages.
    size_t GetWaiting() const { return m_rows.size(); }
    // Puts every staged page in place with one sync of the disk and hands
    // over, in `placed`, the rows of the reports whose pages are there (a
    // page that went into place by itself is there already). 1 when every
    // page went into place; else 0 with the reason in `failure`. The batch
    // is empty after it.
    int Place(SFailure& failure, std::vector<REPORTINDEX>& placed);

private:
    CKorvexReportFile::CBatch m_files;
    std::vector<REPORTINDEX> m_rows;
};

// What a run did.
struct SKorvexRunResult {
    int written = 0;  // report files written
    int failed = 0;   // reports that failed (told once, at the run's end)
    bool cancelled = false;
    bool sumsFailed = false;           // the team sums could not be rebuilt
    std::vector<REPORTINDEX> reports;  // what was indexed, in order
};
