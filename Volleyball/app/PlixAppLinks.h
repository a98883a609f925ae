#pragma once
// The entry points of the program's parts that are built apart from the main
// window: the configurations dialog, the print-outs dialog, the conferences
// dialog and the import and export commands. Each part sets its entry at
// start-up (CPlixApp::InitInstance); while one is unset, the commands that
// need it are disabled. Tests set fakes. User-interface thread.

#include <functional>

class QWidget;

struct SPlixAppLinks {
    // The in-game Configurations dialog; nonzero when something changed.
    std::function<int(QWidget* parent)> configurationsDialog;
    // The season print-outs dialog.
    std::function<void()> printOutsDialog;
    // The conferences dialog.
    std::function<void()> conferencesDialog;
    // File import, match export, season-to-date export, career reports.
    std::function<void()> fileImport;
    std::function<void()> fileExport;
    std::function<void()> fileExportSeasonToDate;
    std::function<void()> careerReports;
};

SPlixAppLinks& PlixAppLinks();
