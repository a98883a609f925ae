#pragma once
// The work of the core's print-outs dialog, without a window: its five report
// lists, the selection (season, matches, teams, player, conference) kept in
// the report options, the conference reports' settings, the report index,
// and the run of the chosen reports (Run: a CKorvexPrintRun). A program
// derives from it to fill the lists, make its reports and answer the id
// tests; the dialog's view (Qt) only shows the lists and the selection and
// calls Run. User-interface thread.

#include <memory>
#include <string>
#include <vector>

#include "Korvex/core/records/KorvexIds.h"
#include "Korvex/core/report/KorvexPOConfMainReport.h"
#include "Korvex/core/report/KorvexPOReportIndex.h"
#include "Korvex/core/report/KorvexPrintJob.h"

// A list of reports on the dialog.
class IKorvexReportList {
public:
    virtual ~IKorvexReportList() = default;
    // Adds an entry; its index, or below 0 when the list refuses it.
    virtual int AddString(const std::string& title) = 0;
    // Stores an entry's report id; below 0 on failure.
    virtual int SetItemData(int index, int id) = 0;
    virtual int GetCount() const = 0;
    // An entry's report id; -1 for none.
    virtual int GetItemData(int index) const = 0;
    // Whether an entry is selected (a list of which several can be chosen);
    // a list without a selection has none.
    virtual bool GetSel(int index) const {
        (void)index;
        return false;
    }
    virtual void SetSel(int index, bool selected) {
        (void)index;
        (void)selected;
    }
};

// A list kept in memory (the dialog without a window, tests).
class CKorvexReportList : public IKorvexReportList {
public:
    int AddString(const std::string& title) override;
    int SetItemData(int index, int id) override;
    int GetCount() const override { return static_cast<int>(items.size()); }
    int GetItemData(int index) const override;
    bool GetSel(int index) const override;
    void SetSel(int index, bool selected) override;
    struct SItem {
        std::string title;
        int id = -1;
        bool selected = false;
    };
    std::vector<SItem> items;
};

class CKorvexPrintOutsModel {
public:
    // What a run tells the status bar: "Wrote 5 pages to FOLDER".
    static std::string WrotePages(size_t pages, const std::string& folder);

    enum EList { eInGame = 0, eCumulative, eCbyC, eSuperlative, eConference, eNumLists };

    struct SSelection {
        std::string season;
        std::vector<unsigned long> matches;
        std::vector<unsigned long> teams;
        unsigned long player = 0;
        unsigned long conference = 0;
    };

    using SRunResult = SKorvexRunResult;

    CKorvexPrintOutsModel();
    virtual ~CKorvexPrintOutsModel();

    // A view's own list in place of the one in memory (not owned).
    void SetList(EList which, IKorvexReportList* list);
    IKorvexReportList* GetList(EList which);
    IKorvexReportList* GetInGameListBoxPointer() { return GetList(eInGame); }
    IKorvexReportList* GetCumulativeListBoxPointer() { return GetList(eCumulative); }
    IKorvexReportList* GetCbyCListBoxPointer() { return GetList(eCbyC); }
    IKorvexReportList* GetSuperlativeListBoxPointer() { return GetList(eSuperlative); }
    IKorvexReportList* GetConferenceListBoxPointer() { return GetList(eConference); }
    CKorvexPOReportIndex& GetReportIndex() { return m_index; }
    std::vector<CKorvexPOConfMainReport>& GetConfMainReports() { return m_confReports; }

    // Empties the conference settings and fills every list.
    void FillInAllReports();

    // ----- the program's part
    virtual void FillInGameReports() {}
    virtual void FillCumulativeReports() {}
    virtual void FillCbyCReports() {}
    virtual void FillSuperlativeReports() {}
    virtual void FillConferenceReports() {}
    // Makes the report of an id; the core's through the index's catalogue.
    // nullptr for an id the catalogue does not know.
    virtual std::unique_ptr<CKorvexPrint> CreateReport(int id);
    // Writes one report of a run (CKorvexPrintRun): the job's report for its
    // team or of its match, its page staged in `pages` with its index row.
    // 1 when a page was written.
    virtual int ExportJob(const SKorvexPrintJob& job, CKorvexPageBatch& pages);
    // Writes one report alone for the team, its match the report options',
    // and indexes it at once. 1 when a file was written.
    int ExportReport(int id, TTmID team);
    virtual bool IsInGameReportId(int id);
    virtual bool IsPlayByPlayReportId(int id);
    virtual bool IsConfTeamStatsReportId(int) { return false; }
    virtual bool IsExtraReportId(int) { return false; }
    // Whether a report reads the team sums; the core: the conference team
    // statistics reports.
    virtual bool ReadsTeamSums(int id) { return IsConfTeamStatsReportId(id); }
    // Rebuilds the team sums of the selected matches; 1 on success.
    virtual int BuildSumTeamTable() { return 1; }

    // ----- the selection, kept in the report options
    int StoreSelection(const SSelection& selection);
    SSelection LoadSelection() const;

    // Runs the chosen reports for the stored selection (CKorvexPrintRun),
    // with the UI service's progress; Cancel stops it after the report being
    // written. The reports' failures are told once, at its end; a season
    // that cannot be bound is shown and nothing runs.
    SRunResult Run(const std::vector<int>& reportIds);
    // How many pages of a run go into place at once, with one sync.
    static constexpr size_t kPagesPerPlace = 256;

    // Which list holds a report id; eNumLists for none.
    EList ListOf(int id);

private:
    CKorvexReportList m_own[eNumLists];
    IKorvexReportList* m_lists[eNumLists];
    CKorvexPOReportIndex m_index;
    std::vector<CKorvexPOConfMainReport> m_confReports;
};
