#pragma once
// The work of the core's print-outs dialog, without a window: its five report
// lists, the selection (season, matches, teams, player, conference) kept in
// the report options, the conference reports' settings, the report index,
// and the run of the chosen reports. A program derives from it to fill the
// lists, produce one report and answer the id tests; the dialog's view
// (Qt) only shows the lists and the selection and calls Run.
//
// A run binds the selected season for its whole length, rebuilds the team
// sums once before the first report that reads them (a failed rebuild skips
// those reports), exports each match report once per selected match, each
// team report once per chosen team and every other report once (the
// play-by-play pages too: they are the open match's), with
// progress and a way to stop, and then writes the index pages or the
// combined page. User-interface thread.

#include <memory>
#include <string>
#include <vector>

#include "Korvex/core/records/KorvexIds.h"
#include "Korvex/core/report/KorvexPOConfMainReport.h"
#include "Korvex/core/report/KorvexPOReportIndex.h"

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

    struct SRunResult {
        int written = 0;  // report files written
        int failed = 0;   // reports that failed (told once, at the run's end)
        bool cancelled = false;
        bool sumsFailed = false;           // the team sums could not be rebuilt
        std::vector<REPORTINDEX> reports;  // what was indexed, in order
    };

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
    // Produces one report and indexes it; the core's through the index's
    // catalogue. 1 when a file was written.
    virtual int ExportReport(int id, TTmID team);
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

    // Runs the chosen reports for the stored selection (see above), with the
    // UI service's progress; Cancel stops it after the report being written.
    // Each report shows its own failures; a season that cannot be bound is
    // shown and nothing runs.
    SRunResult Run(const std::vector<int>& reportIds);
    // How many pages of a run go into place at once, with one sync.
    static constexpr size_t kPagesPerPlace = 256;

protected:
    // Which list holds a report id; eNumLists for none.
    EList ListOf(int id);
    // Creates the report through the catalogue, exports it for the team and
    // indexes the file it wrote. 1 when a file was written.
    int ExportAndIndex(CKorvexPOReportFactory& catalogue, int id, TTmID team);

private:
    CKorvexReportList m_own[eNumLists];
    IKorvexReportList* m_lists[eNumLists];
    CKorvexPOReportIndex m_index;
    std::vector<CKorvexPOConfMainReport> m_confReports;
    // While a run's pages wait to be put in place: the index rows of the
    // reports written, added once their pages are there.
    std::vector<REPORTINDEX>* m_unplaced = nullptr;
};
