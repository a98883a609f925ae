/*
 * Runs the in-game print dialog without a window. OnInitDialog loads the season rules and saved
 * options and fills the list with the registered report ids, then restores the saved choice.
 * OnView turns the checked games into a PERIODNUM filter stored in the registry and exports each
 * selected report into a report index. It then either builds one combined file or points at the
 * first written file. The filter is shared registry state, so every exit taken after OnView sets
 * it resets it to " ", the value meaning no game restriction.
 */
#include "Volleyball/reports/PlixPrintSelectModel.h"

#include <memory>

#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/records/KorvexActiveComp.h"
#include "Korvex/core/report/KorvexPrint.h"
#include "Korvex/core/report/KorvexReportText.h"
#include "Korvex/core/settings/KvRegistry.h"
#include "Platform/Format.h"
#include "Platform/UIService.h"
#include "Volleyball/reports/PlixPOPbp.h"
#include "Volleyball/reports/PlixPOReportFactory.h"

const char* const CPlixPrintSelectModel::kNoGame = "You must select at least one game to be included in the report(s).";
const char* const CPlixPrintSelectModel::kNoReport = "At Least One Report Must Be Checked To Print!";
const char* const CPlixPrintSelectModel::kAddFailed = "Problem ADDING string";
const char* const CPlixPrintSelectModel::kDataFailed = "Problem setting DATA";

CPlixPrintSelectModel::CPlixPrintSelectModel() = default;

void CPlixPrintSelectModel::ResetPeriodFilter() { CKvRegistry().PoSetPeriodSelect(" "); }

int CPlixPrintSelectModel::OnInitDialog() {
    m_rules.LoadRules(GKorvexSeasonDBClient::GetOpenSeasonName());
    // Only a rule value of 1 relabels the games as sets; any other value keeps the default labels.
    if (m_rules.GetShowSetsRule() == 1) {
        gamesLabel = "Include Sets:";
        for (int g = 0; g < kGames; ++g) gameTexts[static_cast<size_t>(g)] = Format("Set %d", g + 1);
    }
    // Every game starts checked, so viewing straight away stores " " and restricts no period.
    games.fill(true);
    // A match kept as match totals has no games to choose.
    gamesEnabled = GKorvexActiveCompClient::GetEntryMode() >= 1;
    CKvRegistry options;
    int value = 0;
    options.PoGetShowReportName(&value);
    showReportName = value != 0;
    FillReportList();
    options.PoGetCombinedFileOption(&value);
    combined = value != 0;
    options.PoGetCombinedPageBreakOption(&value);
    pageBreaks = value != 0;
    // This must come after combined is read, because it enables the page-break choice only when a
    // combined file is on.
    OnCombinedFile();
    return 1;
}

void CPlixPrintSelectModel::FillReportList() {
    std::vector<int> ids = {100, 101, 102, 103, 104, 105};
    // An entry mode of 2 or more adds ids 200 and 201 to the six in-game reports.
    if (GKorvexActiveCompClient::GetEntryMode() >= 2) ids.insert(ids.end(), {200, 201});
    CPlixPOReportFactory catalogue;
    for (int id : ids) {
        // A report whose family is not built is not offered.
        if (!CPlixPOReportFactory::IsRegistered(id)) continue;
        const int index = m_list->AddString(catalogue.GetReportTitleName(id));
        if (index < 0) GetUIService().MessageBox(kAddFailed, "", MB_OK);
        if (m_list->SetItemData(index, id) < 0) GetUIService().MessageBox(kDataFailed, "", MB_OK);
    }
    // Selections are restored only after the items exist, since they are matched by item data.
    RestoreSelections();
}

void CPlixPrintSelectModel::RestoreSelections() {
    std::string saved;
    CKvRegistry().GetInGamePrintOutsSelections(saved);
    saved = Trim(saved);
    if (saved.empty()) return;
    std::vector<unsigned long> ids;
    LoadDWordIdArrayFromString(saved, ids);
    // Matching by item data rather than position means a saved id whose report is no longer listed
    // is simply ignored.
    for (int i = 0; i < m_list->GetCount(); ++i)
        for (unsigned long id : ids)
            if (static_cast<unsigned long>(m_list->GetItemData(i)) == id) m_list->SetSel(i, true);
}

void CPlixPrintSelectModel::SaveSelections() {
    std::vector<unsigned long> ids;
    for (int i = 0; i < m_list->GetCount(); ++i)
        if (m_list->GetSel(i)) ids.push_back(static_cast<unsigned long>(m_list->GetItemData(i)));
    // An empty selection leaves the earlier saved choice in place instead of clearing it.
    if (!ids.empty()) CKvRegistry().SetInGamePrintOutsSelections(BuildCompIdArrayString(ids));
}

void CPlixPrintSelectModel::SaveCombinedOptions() {
    CKvRegistry options;
    options.PoSetCombinedFileOption(combined ? 1 : 0);
    options.PoSetCombinedPageBreakOption(pageBreaks ? 1 : 0);
}

void CPlixPrintSelectModel::OnCombinedFile() { pageBreaksEnabled = combined; }

// Unlike OnCancel, this path does not save the combined-file options.
CPlixPrintSelectModel::EResult CPlixPrintSelectModel::OnCancelButton() {
    ResetPeriodFilter();
    return eCloseCancel;
}

CPlixPrintSelectModel::EResult CPlixPrintSelectModel::OnCancel() {
    SaveCombinedOptions();
    ResetPeriodFilter();
    return eCloseCancel;
}

CPlixPrintSelectModel::EResult CPlixPrintSelectModel::OnView() {
    m_written.clear();
    m_show.clear();
    CKvRegistry options;
    options.PoSetShowReportName(showReportName ? 1 : 0);
    std::string filter;
    int checked = 0;
    // For example, with games 1 and 3 checked the filter becomes "1,3," and checked is 2.
    for (int g = 0; g < kGames; ++g)
        if (games[static_cast<size_t>(g)]) {
            filter += Format("%d,", g + 1);
            ++checked;
        }
    if (checked == 0) {
        GetUIService().MessageBox(kNoGame, "", MB_OK);
        return eStayOpen;
    }
    filter.pop_back();
    // The trailing comma is dropped first, so that example stores "PERIODNUM in (1,3)". With every
    // game checked, " " is stored instead.
    options.PoSetPeriodSelect(checked == kGames ? std::string(" ") : "PERIODNUM in (" + filter + ")");

    CKorvexPOReportIndex index(-1);
    index.SetPOFactory(std::make_unique<CPlixPOReportFactory>());
    index.SetSeason(GKorvexSeasonDBClient::GetOpenSeasonName());
    bool chosen = false;
    for (int i = 0; i < m_list->GetCount(); ++i) {
        if (!m_list->GetSel(i)) continue;
        // A report counts as chosen even when it later fails to be made or exported, so the
        // warning below appears only when nothing is selected.
        chosen = true;
        const int id = m_list->GetItemData(i);
        CPlixPOReportFactory catalogue;
        std::unique_ptr<CKorvexPrint> report = catalogue.CreateNewReport(id);
        if (!report) continue;
        // The box-score screen of a match scored play by play has no play
        // mediator: its pages read the match the window holds.
        if (auto* pbp = dynamic_cast<CPlixPOPbp*>(report.get()); pbp && m_document) pbp->SetDocument(m_document);
        report->InitializeFromInGame(1);
        // A report whose export fails is left out of the index and of m_written.
        if (!report->ExportFile(0, TTmID(0))) continue;
        REPORTINDEX entry;
        entry.FILEPATH = report->GetFilePath();
        entry.REPORTID = id;
        entry.COMPID = report->GetCompID().GetValue();
        entry.TMID = 0;
        entry.TITLE = report->GetReportTitle();
        if (index.AddReport(entry)) m_written.push_back(entry);
    }
    if (!chosen) {
        GetUIService().MessageBox(kNoReport, "", MB_OK);
        // No later report may inherit this game choice.
        ResetPeriodFilter();
        return eStayOpen;
    }
    // Reports that failed have said so; with none written there is nothing to lead to.
    if (!m_written.empty() && combined) {
        m_show = index.CreateCombinedReport(1, pageBreaks ? 1 : 0, std::string());
    } else if (!m_written.empty()) {
        // The stylesheet is written before the other index, and the other index is written only if
        // the stylesheet succeeds.
        if (index.ExportStylesheet()) index.ExportOtherIndex();
        m_show = m_written.front().FILEPATH;
    }
    // The options and selections are saved only on this successful close.
    SaveCombinedOptions();
    ResetPeriodFilter();
    SaveSelections();
    return eCloseOk;
}
