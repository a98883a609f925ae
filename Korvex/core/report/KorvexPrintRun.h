#pragma once
// One print run of the print-outs dialog (File > Print Season..., Print):
// the chosen reports over the selection stored in the report options. The
// run, step by step (Run):
//   Begin          the selection as it stands (the run's snapshot), its
//                  season bound and a small page cache for the run's reads
//   MakeJobs       each match report once per selected match, each team
//                  report once per chosen team, every other report once
//                  (the play-by-play pages too: they are the open match's)
//   AddUpTeamSums  the team sums rebuilt once, before the first report that
//                  reads them (a failed rebuild skips those reports)
//   WriteReports   each job: its report made by the program's catalogue
//                  and handed its team or match and the run's page batch
//                  (CKorvexPrintOutsModel::ExportJob); every 256 pages the
//                  batch goes into place with its index rows (PlacePages);
//                  a failure that will fail every later report (a full
//                  disk) ends the run there
//   WriteIndex     the index pages, or the combined page
//   TellFailures   how many reports failed, and the first reason, once
// with progress and a way to stop between reports.
//
// What lives for the run is a member here: the selection, the season's
// binding and page cache, the jobs, the progress, the failure tally (the UI
// service while the run writes: each report's failure is counted, not
// shown) and the page batch. A report gets its match and the batch as
// arguments (CKorvexPrint::ExportInRun); the options file is not touched.
// Built on the stack for one run; user-interface thread.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/KorvexSeasonBinding.h"
#include "Korvex/core/report/KorvexPrintJob.h"
#include "Korvex/core/report/KorvexPrintOutsModel.h"
#include "Platform/FailureTally.h"
#include "Platform/Progress.h"

class CKorvexPrintRun {
public:
    CKorvexPrintRun(CKorvexPrintOutsModel& model, const std::vector<int>& reportIds);
    ~CKorvexPrintRun();
    CKorvexPrintRun(const CKorvexPrintRun&) = delete;
    CKorvexPrintRun& operator=(const CKorvexPrintRun&) = delete;

    // Runs it (see above). A season that cannot be bound is shown and
    // nothing runs.
    SKorvexRunResult Run();

private:
    bool Begin();
    void MakeJobs();
    // The next step starts with its text; false once the user asked to stop.
    bool Next(const std::string& text);
    void AddUpTeamSums();
    void WriteReports();
    // One job's report; whether it was written.
    bool WriteReport(const SKorvexPrintJob& job);
    void PlacePages();
    void WriteIndex();
    void TellFailures();

    CKorvexPrintOutsModel& m_model;
    const std::vector<int> m_reportIds;
    CKorvexPrintOutsModel::SSelection m_selection;
    std::optional<CKorvexSeasonBinding> m_season;
    std::optional<CKorvexPageCacheScope> m_pageCache;
    std::vector<SKorvexPrintJob> m_jobs;
    bool m_readsSums = false;
    std::unique_ptr<IProgress> m_progress;
    std::optional<CFailureTally> m_tally;
    bool m_hopeless = false;  // stopped at a failure that fails every later report
    CKorvexPageBatch m_pages;
    bool m_placeFailed = false;
    size_t m_indexedBefore = 0;  // the index's reports before the run's
    SKorvexRunResult m_result;
};
