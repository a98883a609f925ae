/*
 * Carries out the print-outs dialog's work without a window. It keeps five report lists, each
 * either the model's own list in memory or a view's list set in its place, along with the report
 * index and its factory, and the selection kept in the report options. Reports come from
 * CreateReport, which asks the index's factory. ExportJob writes one report into a run's page
 * batch and queues its index row there, while ExportReport writes one report alone and adds its
 * row to the index at once. Run builds a CKorvexPrintRun for the call, and that run calls back
 * into ListOf, the id tests, LoadSelection and ExportJob.
 */
#include "Korvex/core/report/KorvexPrintOutsModel.h"

#include "Korvex/core/report/KorvexPrint.h"
#include "Korvex/core/report/KorvexPrintRun.h"
#include "Korvex/core/settings/KvRegistry.h"
#include "Platform/Format.h"

std::string CKorvexPrintOutsModel::WrotePages(size_t pages, const std::string& folder) {
    // A count of 1 gives "page" and any other count, 0 included, gives "pages": 5 and "/out" make
    // "Wrote 5 pages to /out".
    return Format("Wrote %zu %s to %s", pages, pages == 1 ? "page" : "pages", folder.c_str());
}

int CKorvexReportList::AddString(const std::string& title) {
    // A new entry has no report id (-1) and is not selected; its index is the last position, so
    // the first entry gets 0.
    items.push_back({title, -1, false});
    return static_cast<int>(items.size()) - 1;
}

int CKorvexReportList::SetItemData(int index, int id) {
    // An index outside 0 to count-1 changes nothing and gives -1.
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
    // Every list starts as the model's own list in memory, so filling and running work even when
    // no view ever calls SetList.
    for (int i = 0; i < eNumLists; ++i) m_lists[i] = &m_own[i];
}

CKorvexPrintOutsModel::~CKorvexPrintOutsModel() = default;

void CKorvexPrintOutsModel::SetList(EList which, IKorvexReportList* list) {
    // An out-of-range `which` is ignored; a null list is stored as given, and ListOf then passes
    // over it.
    if (which >= 0 && which < eNumLists) m_lists[which] = list;
}

IKorvexReportList* CKorvexPrintOutsModel::GetList(EList which) {
    return which >= 0 && which < eNumLists ? m_lists[which] : nullptr;
}

void CKorvexPrintOutsModel::FillInAllReports() {
    // The conference settings are emptied before the fills run, so a second fill does not add to
    // what the first left.
    m_confReports.clear();
    FillInGameReports();
    FillCumulativeReports();
    FillCbyCReports();
    FillSuperlativeReports();
    FillConferenceReports();
}

std::unique_ptr<CKorvexPrint> CKorvexPrintOutsModel::CreateReport(int id) {
    return m_index.GetPOFactory().CreateNewReport(id);
}

namespace {

// The index row of a report that wrote its page.
REPORTINDEX IndexRow(CKorvexPrint& report, int id, TTmID team) {
    REPORTINDEX entry;
    entry.FILEPATH = report.GetFilePath();
    entry.REPORTID = id;
    entry.COMPID = report.GetCompID().GetValue();
    entry.TMID = team.GetValue();
    entry.TITLE = report.GetReportTitle();
    return entry;
}

}  // namespace

int CKorvexPrintOutsModel::ExportJob(const SKorvexPrintJob& job, CKorvexPageBatch& pages) {
    std::unique_ptr<CKorvexPrint> report = CreateReport(job.id);
    // No report for the id, or a failed export, gives 0 and queues no row; a row queued here
    // reaches the index only when the run places the batch's pages.
    if (!report || !report->ExportInRun(TTmID(job.team), TCompID(job.match), pages.Files())) return 0;
    pages.Add(IndexRow(*report, job.id, TTmID(job.team)));
    return 1;
}

int CKorvexPrintOutsModel::ExportReport(int id, TTmID team) {
    std::unique_ptr<CKorvexPrint> report = CreateReport(id);
    if (!report || !report->ExportFile(0, team)) return 0;
    // The result is the index's AddReport result once the file was written, not the export's own.
    return m_index.AddReport(IndexRow(*report, id, team));
}

bool CKorvexPrintOutsModel::IsInGameReportId(int id) { return m_index.GetPOFactory().IsInGameReport(id); }
bool CKorvexPrintOutsModel::IsPlayByPlayReportId(int id) { return m_index.GetPOFactory().IsPlayByPlayReport(id); }

int CKorvexPrintOutsModel::StoreSelection(const SSelection& s) {
    // One durable rewrite of the options file, not one per value.
    return CKvRegistry().PoSetSelection(s.season, s.matches, s.teams, s.player, s.conference);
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
    // Lists are searched in EList order and the first entry with the id decides, so an id on two
    // lists belongs to the earlier one; a null list is skipped.
    for (int l = 0; l < eNumLists; ++l) {
        IKorvexReportList* list = m_lists[l];
        for (int i = 0; list && i < list->GetCount(); ++i)
            if (list->GetItemData(i) == id) return static_cast<EList>(l);
    }
    return eNumLists;
}

CKorvexPrintOutsModel::SRunResult CKorvexPrintOutsModel::Run(const std::vector<int>& reportIds) {
    // The run object exists only for this call, so nothing of one run carries into the next.
    return CKorvexPrintRun(*this, reportIds).Run();
}
