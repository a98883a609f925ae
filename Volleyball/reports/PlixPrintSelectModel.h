#pragma once
// The work of the in-game report selection ("Select Report(s)"), without a
// window: the match reports of the open match to choose from (the
// play-by-play pages too when it is entered play by play), the games to
// include, the report name, one combined file or separate files with the
// index pages. "View" writes the chosen reports over the chosen games and
// indexes them; the game choice lives in the report options only while
// they are written, and is reset to all games on every way out.
//
// The view (Qt) shows the list and the controls; it copies the controls'
// states into the public members before a handler and back after it, and
// closes itself as the handler's result says. User-interface thread.

#include <array>
#include <string>
#include <vector>

#include "Korvex/core/report/KorvexPOReportIndex.h"
#include "Korvex/core/report/KorvexPrintOutsModel.h"
#include "Volleyball/model/PlixRules.h"

class CKorvexPbpDoc;

class CPlixPrintSelectModel {
public:
    static const char* const kNoGame;    // "You must select at least one game to be included in the report(s)."
    static const char* const kNoReport;  // "At Least One Report Must Be Checked To Print!"
    static const char* const kAddFailed;
    static const char* const kDataFailed;
    static constexpr int kGames = 5;

    // What the view does after a handler.
    enum EResult { eStayOpen = 0, eCloseOk, eCloseCancel };

    CPlixPrintSelectModel();

    // The match's play-by-play as the window holds it, which the play-by-play
    // pages print (not owned); without one they look for the play-by-play
    // screen's.
    void SetMatchDocument(const CKorvexPbpDoc* document) { m_document = document; }

    // The view's list in place of the one in memory (not owned).
    void SetList(IKorvexReportList* list) { m_list = list ? list : &m_own; }
    IKorvexReportList& GetList() { return *m_list; }

    // The controls' first states: the set or game words of the open
    // season's rules, every game checked (and fixed when the match is kept
    // as match totals), the saved options and the report list.
    int OnInitDialog();
    // The match reports' titles with their ids, then the saved selection.
    void FillReportList();
    // Selects the entries whose ids the saved selection names.
    void RestoreSelections();
    // Saves the selected entries' ids (nothing when none is selected).
    void SaveSelections();
    void SaveCombinedOptions();
    // Page breaks can be chosen exactly while the combined file is.
    void OnCombinedFile();
    EResult OnCancelButton();
    // The dialog's own cancel (Escape): the options kept, the game choice reset.
    EResult OnCancel();
    // Writes the selected reports over the checked games (see above).
    EResult OnView();

    // The controls.
    std::string gamesLabel = "Include Games:";
    std::array<std::string, kGames> gameTexts = {"Game 1", "Game 2", "Game 3", "Game 4", "Game 5"};
    std::array<bool, kGames> games = {};
    bool gamesEnabled = true;
    bool showReportName = false;
    bool combined = false;
    bool pageBreaks = false;
    bool pageBreaksEnabled = false;

    // After a view: the files written, as indexed, and the page to show
    // (the combined page, or the first report written; empty for none).
    const std::vector<REPORTINDEX>& GetWritten() const { return m_written; }
    const std::string& GetPageToShow() const { return m_show; }

private:
    // The report options' game filter: " " for all games.
    static void ResetPeriodFilter();

    CKorvexReportList m_own;
    IKorvexReportList* m_list = &m_own;
    CPlixRules m_rules;
    const CKorvexPbpDoc* m_document = nullptr;
    std::vector<REPORTINDEX> m_written;
    std::string m_show;
};
