// The main window's configuration commands: teams, rosters, button colours,
// the season, the interface program, and the features this version lacks.

#include <QCoreApplication>
#include <QProcess>
#include <filesystem>

#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Korvex/gui/KorvexApp.h"
#include "Korvex/gui/KorvexDlgSettings.h"
#include "Korvex/gui/KorvexDlgTables.h"
#include "Korvex/gui/KorvexMainFrame.h"
#include "Korvex/gui/KorvexViewWelcome.h"
#include "Platform/UIService.h"

namespace fs = std::filesystem;

namespace {

// The table editors need a season to edit.
bool SeasonOpen() {
    // Without an open season the user is told so by the season client, and the caller stops before
    // any dialog opens.
    if (GKorvexSeasonDBClient::IsSeasonOpen()) return true;
    GKorvexSeasonDBClient::ReportNoSeason();
    return false;
}

}  // namespace

void CKorvexMainFrame::ShowNotAvailable() {
    GetUIService().MessageBox("This feature is not available in this version.", "", MB_OK | MB_ICONINFORMATION);
}

// The start screen, when it is the view shown, is refreshed only after the dialog is accepted; a
// cancelled dialog changes nothing here.
void CKorvexMainFrame::ConfigureTeams() {
    if (!SeasonOpen()) return;
    CKorvexDlgTeams dlg(this);
    if (dlg.exec() == QDialog::Accepted) {
        if (auto* welcome = dynamic_cast<CKorvexViewWelcome*>(GetView())) welcome->Refresh();
        OnTeamsOrRostersEdited();
    }
}

// Unlike the Teams dialog, the sport is told of the edit whatever the dialog returns.
void CKorvexMainFrame::ConfigureRosters(const std::vector<std::string>& positions) {
    if (!SeasonOpen()) return;
    CKorvexDlgRosters dlg(positions, this);
    // Apply may have saved a roster even when the dialog is cancelled.
    dlg.exec();
    OnTeamsOrRostersEdited();
}

// Needs no open season; the home and visitor colour sets are edited in one dialog.
void CKorvexMainFrame::ConfigBtnColorsTeam() {
    CKorvexDlgBtnColors dlg({CKorvexButtonColors::HomeTeam, CKorvexButtonColors::VisitorTeam}, tr("Team Button Colors"),
                            this);
    dlg.exec();
}

void CKorvexMainFrame::ConfigBtnColors() {
    CKorvexDlgBtnColors dlg({CKorvexButtonColors::PlayEntry}, tr("Play Entry Button Colors"), this);
    dlg.exec();
}

// Choosing the season already open does nothing; another season goes through OpenSeason, which
// closes the open match only once the new season has opened and reports its own failures.
void CKorvexMainFrame::ConfigureSystemPreferences() {
    CKorvexDlgSeason dlg(this);
    if (dlg.exec() != QDialog::Accepted) return;
    std::string season = dlg.GetSeason();
    if (!season.empty() && season != GKorvexSeasonDBClient::GetOpenSeasonName()) OpenSeason(season);
}

void CKorvexMainFrame::AutoStartInterface() {
    const std::string program = GKorvexNameGenerator::GetInterfaceProgram();
    const fs::path path = fs::path(CKorvexApp::GetExePath()) / program;
    // The error_code overload keeps filesystem failures from throwing: an unreadable path counts
    // as missing.
    std::error_code ec;
    // An empty program name is refused before the path is checked, since the joined path would
    // then be the program's own folder.
    if (program.empty() || !fs::is_regular_file(path, ec)) {
        GetUIService().MessageBox("The interface program \"" + path.string() + "\" is missing.", "",
                                  MB_OK | MB_ICONERROR);
        return;
    }
    // Started directly, without a shell, with no arguments.
    if (!QProcess::startDetached(QString::fromStdString(path.string()), {}))
        GetUIService().MessageBox("The interface program \"" + path.string() + "\" could not be started.", "",
                                  MB_OK | MB_ICONERROR);
}
