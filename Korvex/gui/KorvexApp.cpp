#include "Korvex/gui/KorvexApp.h"

#include <QApplication>
#include <QDesktopServices>
#include <QUrl>
#include <filesystem>
#include <iostream>
#include <set>
#include <utility>

#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/pbp/KorvexPbpDoc.h"
#include "Korvex/core/records/KorvexActiveComp.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Korvex/core/settings/KvRegistry.h"
#include "Korvex/core/webcast/clients/KorvexWebCastServerClient.h"
#include "Korvex/gui/KorvexMainFrame.h"
#include "Korvex/gui/KorvexProgramSettings.h"
#include "Korvex/gui/KorvexQtStart.h"
#include "Korvex/gui/KorvexViewWelcome.h"
#include "Platform/KorvexIniFile.h"
#include "Platform/ProgramFolder.h"
#include "Platform/UIService.h"

namespace fs = std::filesystem;

namespace {

CKorvexApp* g_app = nullptr;
std::string g_brandingTitle;

const char kStartedKey[] = "Settings Moved";
const char kVersion[] = PLIX_VERSION;

}  // namespace

CKorvexApp::CKorvexApp() { g_app = this; }

CKorvexApp::~CKorvexApp() {
    m_mainFrame.reset();
    if (g_app == this) g_app = nullptr;
}

CKorvexApp* CKorvexApp::GetApp() { return g_app; }

namespace {

// The arguments less Qt's own options (-platform NAME, -style NAME, ...,
// with one dash or two), which QApplication takes out itself.
std::vector<std::string> WithoutQtOptions(const std::vector<std::string>& args) {
    static const std::set<std::string> kWithValue = {"platform",
                                                     "platformpluginpath",
                                                     "platformtheme",
                                                     "plugin",
                                                     "qwindowgeometry",
                                                     "geometry",
                                                     "qwindowtitle",
                                                     "title",
                                                     "qwindowicon",
                                                     "icon",
                                                     "display",
                                                     "name",
                                                     "style",
                                                     "stylesheet",
                                                     "session",
                                                     "fn",
                                                     "font",
                                                     "bg",
                                                     "background",
                                                     "fg",
                                                     "foreground",
                                                     "btn",
                                                     "button",
                                                     "im",
                                                     "ncols",
                                                     "visual",
                                                     "inputstyle"};
    static const std::set<std::string> kFlags = {"reverse", "widgetcount", "nograb",     "dograb",
                                                 "sync",    "cmap",        "testability"};
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        if (name.rfind("--", 0) == 0) name.erase(0, 1);
        if (name.size() > 1 && name[0] == '-') {
            name.erase(0, 1);
            if (kWithValue.count(name) && i + 1 < args.size()) {
                ++i;
                continue;
            }
            if (kFlags.count(name) || name.rfind("qmljsdebugger=", 0) == 0) continue;
        }
        rest.push_back(args[i]);
    }
    return rest;
}

}  // namespace

int CKorvexApp::Run(int argc, char** argv) {
    const std::vector<std::string> given(argv + (argc > 0 ? 1 : 0), argv + argc);
    // Asked for help or the version, the program answers and opens nothing:
    // no display is needed for it.
    switch (CKorvexCommandLineInfo::FindQuery(given)) {
        case CKorvexCommandLineInfo::Help:
            std::cout << CKorvexCommandLineInfo::Usage("Plix");
            return 0;
        case CKorvexCommandLineInfo::Version:
            std::cout << "Plix " << kVersion << "\n";
            return 0;
        case CKorvexCommandLineInfo::NoQuery:
            break;
    }
    // The command as it was typed ("plix" or "Plix"), in what it says.
    const std::string program = argc > 0 ? fs::path(argv[0]).filename().string() : "Plix";
    // A command line that is not understood is said on the terminal with the
    // usage, whether or not a window can say it too (status 2); without a
    // display the program says so and ends (status 1), before Qt would.
    CKorvexCommandLineInfo check;
    const bool understood = check.ParseCommandLine(WithoutQtOptions(given)) != 0;
    if (!understood)
        std::cerr << program << ": " << check.m_strError << "\n\n" << CKorvexCommandLineInfo::Usage(program);
    if (!HasDisplay(given)) {
        if (understood)
            std::cerr << NoDisplayMessage(program, "there is no display (neither DISPLAY nor WAYLAND_DISPLAY is set)");
        return understood ? 1 : 2;
    }
    PrepareQtStart();
    QApplication qt(argc, argv);
    QApplication::setApplicationName("Plix");
    // Qt has taken its own options out of argv by now.
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    SetCommandLine(std::move(args));
    CUIServiceScope ui(m_ui);
    if (!InitInstance()) {
        ExitInstance();
        return understood ? 1 : 2;
    }
    int result = QApplication::exec();
    ExitInstance();
    return result;
}

int CKorvexApp::InitInstance() {
    if (!m_mainFrame) return 0;
    // The webcast engines installed beside the program (or built in its
    // build tree) are found without a separate registration step. What is
    // wrong is said here once; a webcast that cannot open repeats it.
    const std::string engines = CKorvexWebCastServerClient::RegisterInstalledEngine();
    if (!engines.empty()) std::cerr << "Plix: the webcast server engine is not available.\n" << engines << "\n";
    // Without a season on the command line, the season last worked in.
    if (!GKorvexSeasonDBClient::IsSeasonOpen() && !m_seasonAsked) {
        std::string last = CKvRegistry().GetString(kProgramSection, kLastSeasonKey, "");
        const auto seasons = GKorvexNameGenerator::GetSeasonNames();
        if (!last.empty() && std::find(seasons.begin(), seasons.end(), last) != seasons.end())
            m_mainFrame->OpenSeason(last);
    }
    if (!m_packedFile.empty()) ImportPackedFile();
    m_mainFrame->UpdateCommandUI();
    return 1;
}

void CKorvexApp::ImportPackedFile() {
    const std::string path = std::exchange(m_packedFile, std::string());
    if (!GKorvexSeasonDBClient::IsSeasonOpen()) {
        GetUIService().MessageBox("The packed match file \"" + path +
                                      "\" is imported into a season, and no season is open. Open or make a season, "
                                      "then import it with File > Import Match.",
                                  "", MB_OK | MB_ICONINFORMATION);
        return;
    }
    // The import names what went wrong itself; the match list shows the
    // imported match.
    if (ImportCompetitionFile(path))
        if (auto* welcome = dynamic_cast<CKorvexViewWelcome*>(m_mainFrame->GetView())) welcome->Refresh();
}

int CKorvexApp::ExitInstance() {
    if (m_mainFrame) {
        if (GKorvexActiveCompClient::IsCompOpen()) m_mainFrame->close();
        m_mainFrame.reset();
    }
    m_ui.SetParent(nullptr);
    GKorvexActiveCompClient::CloseComp();
    GKorvexActiveCompClient::ForgetLockWarnings();
    GKorvexSeasonDBClient::CloseSeason();
    return 0;
}

int CKorvexApp::MoveFiles() {
    CKvRegistry settings;
    int started = 0;
    if (settings.GetIniInt(kProgramSection, kStartedKey, &started) && started) return 0;
    // The mark is the program's own, not a setting the user chose: on a
    // settings file made read-only by hand it cannot be kept, and the move
    // (which finds nothing left to move) runs again at the next start
    // without a word. What the user's settings cannot keep is still said.
    CKorvexIniFile::Update(CKvRegistry::GetSettingsFilePath(),
                           [](CKorvexIniFile& file) { return file.SetInt(kProgramSection, kStartedKey, 1) != 0; });
    return 1;
}

void CKorvexApp::LoadWhiteBrandingIni() {
    auto ini = CKorvexIniFile::LoadShared(CKvRegistry::GetSettingsFilePath("Branding.ini"));
    int white = 0;
    std::string title;
    if (ini) {
        std::string text;
        if (!ini->GetValue("Branding", "WhiteBranding", text) || !CKorvexIniFile::ParseBool(text, white)) white = 0;
        title = ini->GetString("Branding", "AppTitle", "");
    }
    GKorvexNameGenerator::SetIsWhiteBranding(white != 0);
    g_brandingTitle = white ? title : std::string();
}

const std::string& CKorvexApp::GetWhiteBrandingAppTitle() { return g_brandingTitle; }

void CKorvexApp::ParseCommandLine(CKorvexCommandLineInfo& info) const { info.ParseCommandLine(m_args); }

int CKorvexApp::ProcessShellCommand(const CKorvexCommandLineInfo& info) {
    if (!info.m_strError.empty()) {
        GetUIService().MessageBox(info.m_strError, "", MB_OK | MB_ICONERROR);
        return 0;
    }
    if (!m_template.newFrame) return 0;
    std::unique_ptr<CKorvexMainFrame> frame = m_template.newFrame();
    if (!frame) return 0;
    if (m_template.newDocument) frame->SetDocument(m_template.newDocument());
    m_ui.SetParent(frame.get());
    if (frame->OnCreate() == -1) {
        m_ui.SetParent(nullptr);
        return 0;
    }
    m_mainFrame = std::move(frame);
    // What cannot be opened is named with the reason; the program starts
    // all the same, without it.
    m_seasonAsked = !info.m_strSeason.empty() || info.m_nShellCommand == CKorvexCommandLineInfo::FileOpen;
    if (!info.m_strSeason.empty()) m_mainFrame->OpenSeason(info.m_strSeason);
    if (info.m_nShellCommand == CKorvexCommandLineInfo::FileOpen) m_mainFrame->OpenCompetitionFile(info.m_strFileName);
    // A packed match file (opened from a file manager) goes into the season
    // the program opens: the one named, else the one last worked in.
    if (info.m_nShellCommand == CKorvexCommandLineInfo::FileImport) m_packedFile = info.m_strFileName;
    return 1;
}

std::string CKorvexApp::GetExePath() {
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath().toStdString();
    std::error_code ec;
    return fs::read_symlink("/proc/self/exe", ec).parent_path().string();
}

void CKorvexApp::DoAbout() {
    GetUIService().MessageBox(GetAppTitle() + "\nVersion " + kVersion +
                                  "\n\nVolleyball statistics: play-by-play and box-score entry, season "
                                  "statistics and reports.",
                              "About " + GetAppTitle(), MB_OK | MB_ICONINFORMATION);
}

std::vector<std::string> CKorvexApp::GetManualFolders() {
    // share/plix/doc beside the program's folder, installed or in the build
    // tree; then the program's own folder.
    return {(fs::path(GetProgramDataFolder()) / "doc").string(), GetProgramFolder()};
}

void CKorvexApp::ViewHelpPdf(const std::string& file) {
    const std::string name = file.empty() ? kUsersManual : file;
    std::error_code ec;
    std::string folders;
    for (const std::string& folder : GetManualFolders()) {
        const fs::path p = fs::path(folder) / name;
        if (fs::is_regular_file(p, ec)) {
            if (!GetUIService().OpenWithDesktop(p.string()))
                GetUIService().MessageBox(
                    "The manual \"" + p.string() + "\" could not be shown: no web browser could be started for it.", "",
                    MB_OK | MB_ICONERROR);
            return;
        }
        folders += (folders.empty() ? "\"" : ", \"") + folder + "\"";
    }
    GetUIService().MessageBox("The manual \"" + name + "\" is missing. It is looked for in " + folders + ".", "",
                              MB_OK | MB_ICONERROR);
}
