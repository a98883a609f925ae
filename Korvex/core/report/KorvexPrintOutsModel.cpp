#include "Korvex/core/report/KorvexPrintOutsModel.h"

#include <malloc.h>

#include <algorithm>
#include <optional>
#include <set>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/KorvexSeasonBinding.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/report/KorvexPrint.h"
#include "Korvex/core/report/KorvexReportFile.h"
#include "Korvex/core/settings/KvRegistry.h"
#include "Platform/FailureTally.h"
#include "Platform/Format.h"
#include "Platform/UIService.h"

std::string CKorvexPrintOutsModel::WrotePages(size_t pages, const std::string& folder) {
    return Format("Wrote %zu %s to %s", pages, pages == 1 ? "page" : "pages", folder.c_str());
}

int CKorvexReportList::AddString(const std::string& title) {
    items.push_back({title, -1, false});
    return static_cast<int>(items.size()) - 1;
}

int CKorvexReportList::SetItemData(int index, int id) {
    if (index < 0 || index >= GetCount()) return -1;
    items[static_cast<size_t>(index)].id = id;
    return 0;
}

int CKorvexReportList::GetItemData(int index) const {
    return index < 0 || index >= GetCount() ? -1 : items[static_cast<size_t>(index)].id;
}

bool CKorvexReportList::GetSel(int index) const {
    return index >= 0 && index < GetCount() && items[static_cast<size_t>(index)].selected;
}

void CKorvexReportList::SetSel(int index, bool selected) {
    if (index >= 0 && index < GetCount()) items[static_cast<size_t>(index)].selected = selected;
}

CKorvexPrintOutsModel::CKorvexPrintOutsModel() {
    for (int i = 0; i < eNumLists; ++i) m_lists[i] = &m_own[i];
}

CKorvexPrintOutsModel::~CKorvexPrintOutsModel() = default;

void CKorvexPrintOutsModel::SetList(EList which, IKorvexReportList* list) {
    if (which >= 0 && which < eNumLists) m_lists[which] = list;
}

IKorvexReportList* CKorvexPrintOutsModel::GetList(EList which) {
    return which >= 0 && which < eNumLists ? m_lists[which] : nullptr;
}

void CKorvexPrintOutsModel::FillInAllReports() {
    m_confReports.clear();
    FillInGameReports();
    FillCumulativeReports();
    FillCbyCReports();
    FillSuperlativeReports();
    FillConferenceReports();
}

int CKorvexPrintOutsModel::ExportReport(int id, TTmID team) { return ExportAndIndex(m_index.GetPOFactory(), id, team); }

int CKorvexPrintOutsModel::ExportAndIndex(CKorvexPOReportFactory& catalogue, int id, TTmID team) {
    std::unique_ptr<CKorvexPrint> report = catalogue.CreateNewReport(id);
    if (!report || !report->ExportFile(0, team)) return 0;
    REPORTINDEX entry;
    entry.FILEPATH = report->GetFilePath();
    entry.REPORTID = id;
    entry.COMPID = report->GetCompID().GetValue();
    entry.TMID = team.GetValue();
    entry.TITLE = report->GetReportTitle();
    if (m_unplaced) {
        m_unplaced->push_back(std::move(entry));
        return 1;
    }
    return m_index.AddReport(entry);
}

bool CKorvexPrintOutsModel::IsInGameReportId(int id) { return m_index.GetPOFactory().IsInGameReport(id); }
bool CKorvexPrintOutsModel::IsPlayByPlayReportId(int id) { return m_index.GetPOFactory().IsPlayByPlayReport(id); }

int CKorvexPrintOutsModel::StoreSelection(const SSelection& s) {
    CKvRegistry options;
    return options.PoSetSelSeason(s.season) && options.PoSetSelCompIdArray(s.matches) &&
           options.PoSetSelTeamIdArray(s.teams) && options.PoSetSelPlayer(s.player) &&
           options.PoSetSelConf(s.conference);
}

CKorvexPrintOutsModel::SSelection CKorvexPrintOutsModel::LoadSelection() const {
    CKvRegistry options;
    SSelection s;
    options.PoGetSelSeason(s.season);
    options.PoGetSelCompIdArray(s.matches);
    options.PoGetSelTeamIdArray(s.teams);
    options.PoGetSelPlayer(&s.player);
    options.PoGetSelConf(&s.conference);
    return s;
}

CKorvexPrintOutsModel::EList CKorvexPrintOutsModel::ListOf(int id) {
    for (int l = 0; l < eNumLists; ++l) {
        IKorvexReportList* list = m_lists[l];
        for (int i = 0; list && i < list->GetCount(); ++i)
            if (list->GetItemData(i) == id) return static_cast<EList>(l);
    }
    return eNumLists;
}

CKorvexPrintOutsModel::SRunResult CKorvexPrintOutsModel::Run(const std::vector<int>& reportIds) {
    SRunResult result;
    const SSelection selection = LoadSelection();
    CKorvexSeasonBinding binding(selection.season);
    if (!binding.IsValid()) {
        GetUIService().MessageBox("The reports cannot be written.\n" + binding.GetError(), "", MB_OK | MB_ICONERROR);
        return result;
    }
    m_index.SetSeason(selection.season);
    // The run reads the season's pages again and again but needs few at a
    // time: with a quarter of the connection's usual page cache, a print run
    // of a 400-match season peaks 1.5 MB lower and takes no longer (7.5-7.8 s
    // of CPU, 6.6-8.0 s with 1 MB; with 256 kB it took up to 40% more).
    constexpr int kRunPageCacheKb = 512;
    std::optional<CKorvexPageCacheScope> pages;
    if (CKorvexDatabase* db = GKorvexSeasonDBClient::GetDatabase()) pages.emplace(*db, kRunPageCacheKb);

    // The exports: match reports per match, team reports per team, the rest once.
    struct SJob {
        int id;
        unsigned long team;
        unsigned long match;
    };
    std::vector<SJob> jobs;
    bool sums = false;
    for (int id : reportIds) {
        const EList list = ListOf(id);
        sums = sums || ReadsTeamSums(id);
        if (IsPlayByPlayReportId(id)) {
            // Its pages are the open match's whichever matches are selected:
            // once per selected match would write the same files again.
            jobs.push_back({id, 0, 0});
        } else if (list == eInGame || IsInGameReportId(id)) {
            for (unsigned long m : selection.matches) jobs.push_back({id, 0, m});
        } else if (list == eCumulative || list == eCbyC || list == eSuperlative) {
            for (unsigned long t : selection.teams) jobs.push_back({id, t, 0});
        } else {
            jobs.push_back({id, 0, 0});
        }
    }

    GetUIService().SetWaitCursor(true);
    std::unique_ptr<IProgress> progress =
        GetUIService().BeginProgress("Writing reports", static_cast<long long>(jobs.size()) + (sums ? 1 : 0) + 1);
    // Each report that fails is counted, not shown: the run says once, at
    // its end, how many failed and why.
    CFailureTally tally;
    bool hopeless = false;
    // The next step starts with its text; false once the user asked to stop.
    auto next = [&](const std::string& text) {
        if (progress->IsCancelled()) return false;
        progress->SetText(text);
        return true;
    };
    if (sums) {
        if (!next("Adding up the team statistics"))
            result.cancelled = true;
        else
            result.sumsFailed = !BuildSumTeamTable();
        progress->Step();
    }
    CKvRegistry options;
    unsigned long savedMatch = 0;
    options.PoGetSelComp(&savedMatch);
    CKorvexPOReportFactory& names = m_index.GetPOFactory();
    const size_t indexed = m_index.GetReports().size();
    m_index.Reserve(jobs.size());
    int lastReport = 0;
    // Each match report reads its match as the selected one; the options
    // file is set back to the user's selection once the run is over.
    std::optional<CKvRegistry::CHeldSelComp> heldMatch(std::in_place);
    // The pages go into place a few hundred at a time, with one sync of the
    // disk and one write of their index rows for each batch: one of each per
    // page made a 400-match season's run (2,800 pages) wait seconds on the
    // disk. A report counts as written once its page is in place.
    std::optional<CKorvexReportFile::CBatch> batch(std::in_place);
    std::vector<REPORTINDEX> unplaced;
    m_unplaced = &unplaced;
    struct SIndexNow {
        std::vector<REPORTINDEX>*& unplaced;
        ~SIndexNow() { unplaced = nullptr; }
    } indexNow{m_unplaced};
    bool placeFailed = false;
    auto place = [&] {
        std::string error;
        std::vector<std::string> notPlaced;
        if (!batch->Place(&error, &notPlaced) && !placeFailed) {
            placeFailed = true;  // one message for the run: the next batch meets the same disk
            GetUIService().MessageBox("Unable To Create Reports:\nError Creating Output File\n" + error, "",
                                      MB_OK | MB_ICONERROR);
        }
        const std::set<std::string> missing(notPlaced.begin(), notPlaced.end());
        const auto lost = std::remove_if(unplaced.begin(), unplaced.end(),
                                         [&](const REPORTINDEX& r) { return missing.count(r.FILEPATH) > 0; });
        int notWritten = static_cast<int>(unplaced.end() - lost);
        unplaced.erase(lost, unplaced.end());
        // An index that cannot be written has said why; its reports count as failed, as one at a time.
        if (!m_index.AddReports(unplaced)) notWritten += static_cast<int>(unplaced.size());
        unplaced.clear();
        result.written -= notWritten;
        result.failed += notWritten;
    };
    for (size_t j = 0; j < jobs.size(); ++j) {
        const SJob& job = jobs[j];
        if (result.cancelled) break;
        // A full disk or a folder that refuses to be written fails every
        // report after the first: the run stops there.
        if (tally.Hopeless()) {
            hopeless = true;
            result.failed += static_cast<int>(jobs.size() - j);
            break;
        }
        // What a report held (its rows, its page, its statements) is free
        // once it is written, but the allocator keeps the pages: given back
        // before the next report, a print run of a 400-match season peaks
        // 0.6 MB lower. Once per report, not per team or match: a trim walks
        // the whole heap (some 1.5 ms; 4 s over the 2,800 exports of that run).
        if (job.id != lastReport && lastReport != 0) malloc_trim(0);
        lastReport = job.id;
        if (result.sumsFailed && ReadsTeamSums(job.id)) continue;
        std::string text = "Writing " + names.GetReportTitleName(job.id);
        if (job.team) text += ": " + TTmID(job.team).GetName();
        if (job.match) text += Format(": match %lu", job.match);
        if (!next(text)) {
            result.cancelled = true;
            break;
        }
        if (job.match && !options.PoSetSelComp(job.match))
            ++result.failed;
        else if (ExportReport(job.id, TTmID(job.team)))
            ++result.written;
        else
            ++result.failed;
        if (batch->GetCount() >= kPagesPerPlace) place();
        progress->Step();
    }
    place();
    // The pages after the run's (the index) go into place one by one.
    batch.reset();
    if (lastReport != 0) malloc_trim(0);  // what the last report held, before the index is written
    heldMatch.reset();
    if (savedMatch != 0 || !jobs.empty()) options.PoSetSelComp(savedMatch);
    // The pages that lead to the reports. They read the index back from its
    // file: the run's list of what it wrote is copied for its result only
    // once they are written, so that the two are not held beside the index
    // page (some 0.4 MB for a 400-match season's 2,800 pages).
    const bool wroteAny = m_index.GetReports().size() > indexed;
    if (wroteAny && !result.cancelled && next("Writing the report index")) {
        int combined = 0, breaks = 0;
        options.PoGetCombinedFileOption(&combined);
        options.PoGetCombinedPageBreakOption(&breaks);
        if (combined)
            m_index.CreateCombinedReport(1, breaks, std::string());
        else if (m_index.ExportStylesheet())
            m_index.ExportOtherIndex();
    }
    progress.reset();
    result.reports.assign(m_index.GetReports().begin() + static_cast<long>(indexed), m_index.GetReports().end());
    const int reports = static_cast<int>(jobs.size());
    tally.Report(
        (result.failed > 0 ? Format("%d of the %d reports were not written.", result.failed, reports)
                           : std::string("The reports were written, but not all that goes with them.")) +
        (hopeless ? " The run stopped at the first failure, which would have failed every report after it." : ""));
    GetUIService().SetWaitCursor(false);
    return result;
}
