/*
 * Sets up the volleyball program on top of the core application. The constructor binds the about,
 * help, new, open and print set-up commands. InitInstance fills the PlixAppLinks entries,
 * registers the report families and gives the core the sport's names before handing over to the
 * core's own start-up. The other overrides are sport hooks the core calls: they fill report and
 * position lists from constant tables, open the match dialog in new or edit mode, build the
 * default stat columns, and run the import and export drivers, each hook building its own driver.
 * The format factory made at start-up is shared by the import and export entries and unregistered
 * in the destructor.
 */
#include "Volleyball/app/PlixApp.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>

#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/pbp/KorvexPbpDoc.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Korvex/core/settings/KvRegistry.h"
#include "Korvex/core/shell/KorvexColumnArray.h"
#include "Korvex/core/shell/KorvexSeasonCatalog.h"
#include "Korvex/gui/KorvexDlgConferences.h"
#include "Korvex/gui/KorvexMainFrame.h"
#include "Korvex/gui/KorvexViewWelcome.h"
#include "Platform/UIService.h"
#include "Volleyball/app/MainFrame.h"
#include "Volleyball/app/PlixAppLinks.h"
#include "Volleyball/app/PlixDlgConfigurations.h"
#include "Volleyball/app/PlixDlgMatchFull.h"
#include "Volleyball/app/PlixDlgPrintOuts.h"
#include "Volleyball/app/PlixDlgSeasonExport.h"
#include "Volleyball/app/PlixImportExport.h"
#include "Volleyball/app/PlixRegistry.h"
#include "Volleyball/app/PlixResource.h"
#include "Volleyball/exchange/PlixFF.h"
#include "Volleyball/exchange/PlixImportExportFile.h"
#include "Volleyball/model/PlixCompleteMatchScore.h"
#include "Volleyball/reports/PlixMatchReports.h"
#include "Volleyball/reports/conference/PlixConferenceReports.h"
#include "Volleyball/reports/season/PlixSeasonReports.h"
#include "Volleyball/stats/PlixColumnTable.h"
#include "Volleyball/stats/PlixConstants.h"
#include "Volleyball/stats/PlixStatFormulas.h"

CPlixApp::CPlixApp() {
    m_commands.OnCommand(ID_APP_ABOUT, [this] { DoAbout(); });
    // The users' manual command and F1 make the same call, so both open the same guide.
    m_commands.OnCommand(ID_HELP_USERS_MANUAL, [this] { ViewHelpPdf(""); });
    // F1, Help: the user's guide, as the Help menu's first item.
    m_commands.OnCommand(ID_HELP, [this] { ViewHelpPdf(""); });
    m_commands.OnCommand(ID_HELP_QUICK_START, [this] { ViewHelpPdf(kQuickReference); });
    // The class library's own new, open and print set-up.
    m_commands.OnCommand(ID_FILE_NEW, [this] { DoNewMatchDialog(""); });
    // Open does nothing while no main frame exists yet.
    m_commands.OnCommand(ID_FILE_OPEN, [this] {
        if (GetMainFrame()) GetMainFrame()->OpenCompetition(1);
    });
    // Print set-up only shows the core's not-available notice.
    m_commands.OnCommand(ID_FILE_PRINT_SETUP, [] { CKorvexMainFrame::ShowNotAvailable(); });
}

// The destructor body runs before the members are destroyed, so the registered pointer is cleared
// while m_factory still holds the factory.
CPlixApp::~CPlixApp() { SetFactoryPtr(nullptr); }

// Returns 1 once the main frame is shown. It returns 0 when the shell command or the core's
// start-up fails, and then the frame is neither configured nor shown.
int CPlixApp::InitInstance() {
    // The file formats of Import and Export, before anything else.
    m_factory = std::make_unique<CPlixFFFactory>();
    // Only a raw pointer is registered; m_factory keeps ownership until the destructor clears the
    // registration.
    SetFactoryPtr(m_factory.get());
    // The refresh runs only when the import reports success and a main frame exists.
    PlixAppLinks().fileImport = [this] {
        // The start screen lists what came in, in the season it shows. An
        // import may add players to the open match's teams or update a team
        // from the file: its screens read them again, as after the Rosters
        // dialog.
        if (PlixFileImport(*m_factory, PlixQtPickers(QApplication::activeWindow())) && GetMainFrame()) {
            // The dynamic_cast skips the refresh when the frame currently shows some view other
            // than the welcome view.
            if (auto* welcome = dynamic_cast<CKorvexViewWelcome*>(GetMainFrame()->GetView())) welcome->Refresh();
            GetMainFrame()->OnTeamsOrRostersEdited();
        }
    };
    // Export uses the same factory, with pickers parented to the active window, and refreshes
    // nothing afterwards.
    PlixAppLinks().fileExport = [this] { PlixFileExport(*m_factory, PlixQtPickers(QApplication::activeWindow())); };
    // The parts built apart from the main window, and the report families
    // the print-outs dialog offers.
    PlixRegisterMatchReports();
    PlixRegisterSeasonReports();
    PlixRegisterConferenceReports();
    // This dialog gets no parent window, unlike the conferences and season-export dialogs, which
    // use the active window.
    PlixAppLinks().printOutsDialog = [] {
        CPlixDlgPrintOuts dlg(nullptr);
        dlg.exec();
    };
    PlixAppLinks().configurationsDialog = [](QWidget* parent) {
        CPlixDlgConfigurations dlg(parent);
        // Returns 1 only on Accept, so cancelling reports that nothing changed.
        return dlg.exec() == QDialog::Accepted ? 1 : 0;
    };
    PlixAppLinks().conferencesDialog = [] {
        // As Teams and Rosters: the command is always offered and says when
        // there is no season to configure.
        if (!GKorvexSeasonDBClient::IsSeasonOpen()) {
            GKorvexSeasonDBClient::ReportNoSeason();
            return;
        }
        CKorvexDlgConferences dlg(QApplication::activeWindow());
        dlg.exec();
    };
    // Shared guard for both season exports: with no season open it only reports that. The kind
    // chooses between season-to-date and career.
    auto seasonExport = [](CPlixDlgSeasonExport::EKind kind) {
        if (!GKorvexSeasonDBClient::IsSeasonOpen()) {
            GKorvexSeasonDBClient::ReportNoSeason();
            return;
        }
        CPlixDlgSeasonExport dlg(kind, QApplication::activeWindow());
        dlg.exec();
    };
    // Each entry holds its own copy of the guard lambda, which captures nothing, so the copies
    // stay valid after InitInstance returns.
    PlixAppLinks().fileExportSeasonToDate = [seasonExport] { seasonExport(CPlixDlgSeasonExport::eSeasonToDate); };
    PlixAppLinks().careerReports = [seasonExport] { seasonExport(CPlixDlgSeasonExport::eCareer); };
    // The first SetupIniWrite result is kept. When it is nonzero, the registry key is set and
    // SetupIniWrite runs again, after any settings move.
    const int iniWrite = SetupIniWrite();
    LoadStdProfileSettings(8);
    // Each factory builds a fresh object: the play-by-play document and the volleyball main frame.
    AddDocTemplate({IDR_MAINFRAME, kDocTemplate, [] { return std::make_unique<CKorvexPbpDoc>(); },
                    [] { return std::make_unique<CMainFrame>(); }});
    CKorvexCommandLineInfo cmdInfo;
    ParseCommandLine(cmdInfo);

    // Set ahead of the settings move, the shell command and the core's start-up below.
    GKorvexNameGenerator::SetSportCode("VB");
    GKorvexNameGenerator::SetAbbreviation("Plix");
    GKorvexNameGenerator::SetInterfaceProgram("Muro.exe");
    GKorvexNameGenerator::SetRuleStrings(ConstantTableEntries(RuleKeys));

    // Old settings are migrated only when MoveFiles returns nonzero.
    if (MoveFiles()) {
        CPlixRegistry settings;
        settings.MigrateSettings();
    }
    if (iniWrite) {
        SetRegistryKey(CKvRegistry::GetRegistryCompany());
        SetupIniWrite();
    }
    LoadWhiteBrandingIni();
    // The command parsed above runs before the core's InitInstance, and a failure of either ends
    // start-up.
    if (!ProcessShellCommand(cmdInfo)) return 0;
    if (!CKorvexApp::InitInstance()) return 0;
    // Reached only after both steps succeeded; game XML export is enabled and the frame is shown
    // at 1100 by 720.
    GetMainFrame()->SetAllowGameXmlExport(true);
    GetMainFrame()->ShowPlaced(QSize(1100, 720));
    return 1;
}

// Both fillers clear first, so calling them again does not duplicate titles.
int CPlixApp::FillInGameReportListBox(QListWidget& list) {
    list.clear();
    for (const std::string& t : ConstantTableEntries(InGameReportTitles)) list.addItem(QString::fromStdString(t));
    return 1;
}

int CPlixApp::FillInGameReportComboBox(QComboBox& combo) {
    combo.clear();
    int index = 0;
    // Each combo item carries its zero-based position as data; for example, the third title
    // carries 2.
    for (const std::string& t : ConstantTableEntries(InGameReportTitles))
        combo.addItem(QString::fromStdString(t), index++);
    return 1;
}

int CPlixApp::GetInGameReportTitles(std::vector<std::string>& titles) {
    // The caller's vector is replaced rather than appended to.
    titles = ConstantTableEntries(InGameReportTitles);
    return 1;
}

int CPlixApp::GetPlayerPositions(std::vector<std::string>& positions) {
    positions = ConstantTableEntries(PlayerPositions);
    return 1;
}

// The mode goes straight to CPlixDlgMatchFull. Edit passes 1 with the given competition, new
// passes 0 with competition 0; both have no parent window.
int CPlixApp::DoMatchDialog(int mode, const std::string& season, unsigned long compId, QWidget* parent) {
    CPlixDlgMatchFull dlg(mode, season, compId, parent);
    return dlg.DoModal();
}

void CPlixApp::DoEditMatchDialog(const std::string& season, unsigned long compId) {
    DoMatchDialog(1, season, compId, nullptr);
}

void CPlixApp::DoNewMatchDialog(const std::string& season) { DoMatchDialog(0, season, 0, nullptr); }

void CPlixApp::DoPrintOutsDialog() {
    // Does nothing while the print-outs entry is unset.
    if (PlixAppLinks().printOutsDialog) PlixAppLinks().printOutsDialog();
}

int CPlixApp::CompleteMatchScore(int winnerCode, int resultKind, std::vector<uint32_t>& first,
                                 std::vector<uint32_t>& second, const std::string& season) {
    return PlixCompleteMatchScore(winnerCode, resultKind, first, second, season);
}

void CPlixApp::GetDefaultStatColumns(CKorvexColumnArray& columns) {
    // The definitions are built once as a static table, and the array is emptied before they are
    // added.
    static const SPlixColumnDef kColumns[] = {
        {" # ", "NUMBER", 0x872, "Player's Jersey Number", 0, 0, false, 0},
        {"Player Name", "LASTNAME", 0x1074, "Player's Name", 0, 80, false, 0},
        {"MP ", "COMPPLAYED", 0x2102, "Matches Played", 1, 0, false, 0},
        {"MS ", "COMPSTARTED", 0x2102, "Matches Started", 1, 0, false, 0},
        {"GP ", "PLAYED", 0x2102, "Games Played", 1, 0, false, 0},
        {"GS ", "STARTED", 0x2102, "Games Started", 1, 0, false, 0},
        {" K ", "K", 0x2142, "Kills", 1, 0, false, 0},
        {" E ", "E", 0x2142, "Attack Errors", 1, 0, false, 0},
        {"TA ", PlixStatKey::TotAttacks, 0x8342, "Total Attacks", 0, 0, true, 0},
        {" PCT ", PlixStatKey::AttacksPct, 0x8072, "Attack% or Hitting%  --> (Kills-Errors)/Total Attacks", 0, 0, true,
         3},
        {" A ", "ASSIST", 0x2142, "Assists", 1, 0, false, 0},
        {"AE ", "EASSIST", 0x2142, "Assist Errors", 1, 0, false, 0},
        {"TAA", PlixStatKey::TotAssAtt, 0x8142, "Total Assist Attempts", 0, 0, true, 0},
        {"BHE", "BHE", 0x2142, "Ball Handling Errors", 1, 0, false, 0},
        {"SA ", "SA", 0x2142, "Service Aces", 1, 0, false, 0},
        {"SE ", "SE", 0x2142, "Service Errors", 1, 0, false, 0},
        {"TSA", PlixStatKey::TotServes, 0x8142, "Total Serve Attempts", 0, 0, true, 0},
        {"REC", "REC", 0x2142, "Service Receptions", 1, 0, false, 0},
        {"RE ", "RE", 0x2142, "Service Reception Errors", 1, 0, false, 0},
        {"DIG", "DIG", 0x2142, "Defensive Digs", 1, 0, false, 0},
        {"BS ", "BS", 0x2142, "Block Solos", 1, 0, false, 0},
        {"BA ", "BA", 0x2142, "Block Assists", 1, 0, false, 0},
        {"BE ", "BE", 0x2142, "Block Errors", 1, 0, false, 0},
    };
    columns.RemoveAll();
    PlixAddColumns(columns, kColumns);
}

int CPlixApp::ExportKorvexCompetitionFile(const std::string& path, TCompID match) {
    CPlixImportExportFile driver;
    // Both Korvex-format exports pass the same trailing 1 to the driver; the MaxPreps export
    // passes the team in that place.
    return driver.ExportKorvexCompetitionFile(path, match, 1);
}

int CPlixApp::ExportKorvexPackedCompetitionFile(const std::string& path, TCompID match) {
    CPlixImportExportFile driver;
    return driver.ExportKorvexPackedCompetitionFile(path, match, 1);
}

int CPlixApp::ExportMaxPrepsCompetitionFile(const std::string& path, TCompID match, TTmID team) {
    CPlixImportExportFile driver;
    return driver.ExportMaxPrepsCompetitionFile(path, match, team);
}

int CPlixApp::ImportCompetitionFile(const std::string& path) {
    CPlixImportExportFile driver;
    if (!driver.ImportCompetitionFile(path)) return 0;
    // A status line names the match only when the import brought in exactly one competition; with
    // several, success is silent.
    if (driver.m_CompIdArray.size() == 1)
        GetUIService().ShowStatus("Imported " + CKorvexSeasonCatalog::NameMatch(driver.m_CompIdArray.front()));
    return 1;
}

int CPlixApp::ImportVbgameFile(const std::string& path, int value) {
    CPlixImportExportFile driver;
    // The value is passed to the driver unchanged.
    return driver.ImportVbgameFileAtPath(path, value);
}
