#include "Korvex/core/report/KorvexPrintRun.h"

#include <malloc.h>

#include <set>
#include <utility>

#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/settings/KvRegistry.h"
#include "Platform/Format.h"
#include "Platform/UIService.h"

namespace {

// The run reads the season's pages again and again but needs few at a
// time: a quarter of the connection's usual page cache peaks lower and
// takes no longer (half of that again took longer; see bench/README.md).
constexpr int kRunPageCacheKb = 512;

}  // namespace

int CKorvexPageBatch::Place(SFailure& failure, std::vector<REPORTINDEX>& placed) {
    std::vector<std::string> notPlaced;
    const int ok = m_files.Place(failure, &notPlaced);
    const std::set<std::string> missing(notPlaced.begin(), notPlaced.end());
    for (REPORTINDEX& row : m_rows)
        if (missing.count(row.FILEPATH) == 0) placed.push_back(std::move(row));
    m_rows.clear();
    return ok;
}

CKorvexPrintRun::CKorvexPrintRun(CKorvexPrintOutsModel& model, const std::vector<int>& reportIds)
    : m_model(model), m_reportIds(reportIds) {}

CKorvexPrintRun::~CKorvexPrintRun() = default;

SKorvexRunResult CKorvexPrintRun::Run() {
    if (!Begin()) return m_result;
    MakeJobs();
    GetUIService().SetWaitCursor(true);
    m_progress = GetUIService().BeginProgress("Writing reports",
                                              static_cast<long long>(m_jobs.size()) + (m_readsSums ? 1 : 0) + 1);
    // Each report that fails is counted, not shown: the run says once, at
    // its end, how many failed and why.
    m_tally.emplace();
    AddUpTeamSums();
    WriteReports();
    WriteIndex();
    TellFailures();
    GetUIService().SetWaitCursor(false);
    return std::move(m_result);
}

bool CKorvexPrintRun::Begin() {
    m_selection = m_model.LoadSelection();
    m_season.emplace(m_selection.season);
    if (!m_season->IsValid()) {
        GetUIService().MessageBox("The reports cannot be written.\n" + m_season->GetError(), "", MB_OK | MB_ICONERROR);
        return false;
    }
    m_model.GetReportIndex().SetSeason(m_selection.season);
    if (CKorvexDatabase* db = GKorvexSeasonDBClient::GetDatabase()) m_pageCache.emplace(*db, kRunPageCacheKb);
    return true;
}

void CKorvexPrintRun::MakeJobs() {
    using EList = CKorvexPrintOutsModel::EList;
    for (int id : m_reportIds) {
        const EList list = m_model.ListOf(id);
        m_readsSums = m_readsSums || m_model.ReadsTeamSums(id);
        if (m_model.IsPlayByPlayReportId(id)) {
            // Its pages are the open match's whichever matches are selected:
            // once per selected match would write the same files again.
            m_jobs.push_back({id, 0, 0});
        } else if (list == EList::eInGame || m_model.IsInGameReportId(id)) {
            for (unsigned long m : m_selection.matches) m_jobs.push_back({id, 0, m});
        } else if (list == EList::eCumulative || list == EList::eCbyC || list == EList::eSuperlative) {
            for (unsigned long t : m_selection.teams) m_jobs.push_back({id, t, 0});
        } else {
            m_jobs.push_back({id, 0, 0});
        }
    }
}

bool CKorvexPrintRun::Next(const std::string& text) {
    if (m_progress->IsCancelled()) return false;
    m_progress->SetText(text);
    return true;
}

void CKorvexPrintRun::AddUpTeamSums() {
    if (!m_readsSums) return;
    if (!Next("Adding up the team statistics"))
        m_result.cancelled = true;
    else
        m_result.sumsFailed = !m_model.BuildSumTeamTable();
    m_progress->Step();
}

void CKorvexPrintRun::WriteReports() {
    CKorvexPOReportIndex& index = m_model.GetReportIndex();
    m_indexedBefore = index.GetReports().size();
    index.Reserve(m_jobs.size());
    // The pages go into place a few hundred at a time, with one sync of the
    // disk and one write of their index rows for each batch: one of each per
    // page made a long season's run wait seconds on the disk.
    int lastReport = 0;
    for (size_t j = 0; j < m_jobs.size() && !m_result.cancelled; ++j) {
        const SKorvexPrintJob& job = m_jobs[j];
        // A full disk or a folder that refuses to be written fails every
        // report after the first: the run stops there.
        if (m_tally->Hopeless()) {
            m_hopeless = true;
            m_result.failed += static_cast<int>(m_jobs.size() - j);
            break;
        }
        // What a report held (its rows, its page, its statements) is free
        // once it is written, but the allocator keeps the pages: they are
        // given back before the next report. Once per report, not per team
        // or match: a trim walks the whole heap.
        if (job.id != lastReport && lastReport != 0) malloc_trim(0);
        lastReport = job.id;
        if (m_result.sumsFailed && m_model.ReadsTeamSums(job.id)) continue;
        if (!WriteReport(job)) continue;
        if (m_pages.GetCount() >= CKorvexPrintOutsModel::kPagesPerPlace) PlacePages();
        m_progress->Step();
    }
    PlacePages();
    if (lastReport != 0) malloc_trim(0);  // what the last report held, before the index is written
}

bool CKorvexPrintRun::WriteReport(const SKorvexPrintJob& job) {
    std::string text = "Writing " + m_model.GetReportIndex().GetPOFactory().GetReportTitleName(job.id);
    if (job.team) text += ": " + TTmID(job.team).GetName();
    if (job.match) text += Format(": match %lu", job.match);
    if (!Next(text)) {
        m_result.cancelled = true;
        return false;
    }
    if (m_model.ExportJob(job, m_pages))
        ++m_result.written;
    else
        ++m_result.failed;
    return true;
}

void CKorvexPrintRun::PlacePages() {
    SFailure failure;
    std::vector<REPORTINDEX> placed;
    const size_t waiting = m_pages.GetWaiting();
    if (!m_pages.Place(failure, placed) && !m_placeFailed) {
        m_placeFailed = true;  // one message for the run: the next batch meets the same disk
        m_tally->ShowFailure("Unable To Create Reports:\nError Creating Output File\n" + failure.text, failure.kind);
    }
    int notWritten = static_cast<int>(waiting - placed.size());
    // An index that cannot be written has said why; its reports count as
    // failed, as one at a time.
    if (!m_model.GetReportIndex().AddReports(placed)) notWritten += static_cast<int>(placed.size());
    m_result.written -= notWritten;
    m_result.failed += notWritten;
}

void CKorvexPrintRun::WriteIndex() {
    // The pages that lead to the reports. They read the index back from its
    // file: the run's list of what it wrote is copied for its result only
    // once they are written, so that the two are not held beside the index
    // page.
    CKorvexPOReportIndex& index = m_model.GetReportIndex();
    const bool wroteAny = index.GetReports().size() > m_indexedBefore;
    if (wroteAny && !m_result.cancelled && Next("Writing the report index")) {
        CKvRegistry options;
        int combined = 0, breaks = 0;
        options.PoGetCombinedFileOption(&combined);
        options.PoGetCombinedPageBreakOption(&breaks);
        if (combined)
            index.CreateCombinedReport(1, breaks, std::string());
        else if (index.ExportStylesheet())
            index.ExportOtherIndex();
    }
    m_progress.reset();
    m_result.reports.assign(index.GetReports().begin() + static_cast<long>(m_indexedBefore), index.GetReports().end());
}

void CKorvexPrintRun::TellFailures() {
    const int reports = static_cast<int>(m_jobs.size());
    m_tally->Report(
        (m_result.failed > 0 ? Format("%d of the %d reports were not written.", m_result.failed, reports)
                             : std::string("The reports were written, but not all that goes with them.")) +
        (m_hopeless ? " The run stopped at the first failure, which would have failed every report after it." : ""));
}
