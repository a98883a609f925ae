// The main window's season, match and view: which season is in use, opening
// and closing matches, and the view shown for the open match.

#include <QCloseEvent>
#include <QMenu>
#include <QTimer>
#include <algorithm>
#include <filesystem>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/db/KorvexSeasonSwitch.h"
#include "Korvex/core/pbp/KorvexCompetition.h"
#include "Korvex/core/pbp/KorvexPbpDoc.h"
#include "Korvex/core/records/KorvexActiveComp.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Korvex/core/settings/KvRegistry.h"
#include "Korvex/core/shell/KorvexSeasonCatalog.h"
#include "Korvex/core/shell/KorvexTwitter.h"
#include "Korvex/core/webcast/clients/KorvexWebCastServerClient.h"
#include "Korvex/gui/KorvexApp.h"
#include "Korvex/gui/KorvexDlgOpenMatch.h"
#include "Korvex/gui/KorvexMainFrame.h"
#include "Korvex/gui/KorvexProgramSettings.h"
#include "Korvex/gui/KorvexViewFactory.h"
#include "Korvex/gui/KorvexViewWelcome.h"
#include "Platform/Format.h"
#include "Platform/KorvexIniFile.h"
#include "Platform/UIService.h"

namespace fs = std::filesystem;

namespace {

const char kRecentSection[] = "Recent File List";

}  // namespace

int CKorvexMainFrame::OpenSeason(const std::string& season) { return OpenSeason(season, true); }

int CKorvexMainFrame::OpenSeason(const std::string& season, bool showStart) {
    bool exists = false;
    for (const std::string& s : GKorvexNameGenerator::GetSeasonNames()) exists = exists || s == season;
    // A season whose file went while its folder stays (a name just picked
    // from a list) is told by the opening below: by its file, as missing.
    std::error_code ec;
    const std::string folder = GKorvexNameGenerator::GetSeasonPath(season);
    if (!exists && (folder.empty() || !fs::is_directory(folder, ec) || fs::is_empty(folder, ec))) {
        ShowError("The season \"" + season + "\" does not exist.");
        return 0;
    }
    // The season open now, with its match, stays as it is until the other
    // one has opened: a season that cannot be opened (damaged, missing,
    // unreadable, held by another program) takes nothing away from the user.
    if (!KorvexSwitchSeason(season, [this] {
            if (GKorvexActiveCompClient::IsCompOpen()) CloseOpenMatch();
        })) {
        if (!GKorvexActiveCompClient::IsCompOpen()) ShowStartScreen();
        return 0;
    }
    OnSeasonOpened(showStart);
    return 1;
}

int CKorvexMainFrame::CreateNewSeason() {
    std::string name;
    if (!GetUIService().PromptString("New Season", "Name of the new season:", name,
                                     CKorvexSeasonCatalog::kMaxSeasonName))
        return 0;
    std::string why = CKorvexSeasonCatalog::CheckNewSeasonName(name);
    if (!why.empty()) {
        ShowError(why);
        return 0;
    }
    // The season open now, with its match, stays as it is until the new one
    // is made and open: a season that cannot be made takes nothing away.
    if (!CKorvexSeasonCatalog::CreateSeason(name, [this] {
            if (GKorvexActiveCompClient::IsCompOpen()) CloseOpenMatch();
        })) {
        if (!GKorvexActiveCompClient::IsCompOpen()) ShowStartScreen();
        return 0;
    }
    // A new season starts with the default tweet templates in its file.
    if (CKorvexTwitter* twitter = GetTwitter()) {
        twitter->LoadTemplates(name);
        twitter->WriteDefaultTemplates(name);
    }
    OnSeasonOpened();
    return 1;
}

void CKorvexMainFrame::OnSeasonOpened(bool showStart) {
    const std::string& season = GKorvexSeasonDBClient::GetOpenSeasonName();
    RememberSeason(season);
    if (CKorvexTwitter* twitter = GetTwitter()) twitter->LoadTemplates(season);
    if (showStart) ShowStartScreen();
}

void CKorvexMainFrame::RememberSeason(const std::string& season) {
    CKvRegistry().SetIniString(kProgramSection, kLastSeasonKey, season);
}

int CKorvexMainFrame::OpenCompetition(int prompt) {
    if (prompt != 1) return 0;
    // No season open is a state to explain, not an error. The start screen
    // it points to lists the seasons there are now, one copied in since the
    // program started among them.
    if (!GKorvexSeasonDBClient::IsSeasonOpen()) {
        if (auto* welcome = dynamic_cast<CKorvexViewWelcome*>(m_view)) welcome->RefreshSeasons();
        GetUIService().MessageBox(GKorvexNameGenerator::GetSeasonNames().empty()
                                      ? CKorvexViewWelcome::NoSeasonGuidance()
                                      : "No season is open. Choose one on the start screen, then open its match.",
                                  "Open Match", MB_OK | MB_ICONINFORMATION);
        return 0;
    }
    CKorvexDlgOpenMatch dlg(this);
    if (dlg.exec() != QDialog::Accepted) return 0;
    if (!dlg.GetMatchFile().empty()) return OpenCompetitionFile(dlg.GetMatchFile());
    return dlg.GetMatch() ? OpenCompetitionById(dlg.GetMatch()) : 0;
}

int CKorvexMainFrame::OpenCompetitionById(unsigned long compId) { return OpenCompetitionRead(compId, nullptr); }

int CKorvexMainFrame::OpenCompetitionRead(unsigned long compId, CKorvexPbpDoc* read) {
    const std::string season = GKorvexSeasonDBClient::GetOpenSeasonName();
    if (season.empty()) {
        GKorvexSeasonDBClient::ReportNoSeason();
        return 0;
    }
    // Open read-only, the match is opened again: the program that held it
    // may have closed it (or died), and its file is read anew.
    if (GKorvexActiveCompClient::IsCompOpen() && GKorvexActiveCompClient::GetOpenCompIDValue() == compId &&
        !GKorvexActiveCompClient::IsCompReadOnly())
        return 1;
    auto record = GKorvexActiveCompClient::CreateCompRec();
    record->SetAutoNumber(compId);
    if (compId == 0 || !record->GetRecord()) {
        ShowError("The match could not be found in the season \"" + season + "\".");
        return 0;
    }
    // The match file is read before anything closes: one that cannot be
    // read leaves the open match as it is.
    const std::string path = GKorvexNameGenerator::GetPbpFilePath(season, compId);
    std::error_code ec;
    const bool hasFile = fs::exists(path, ec);
    CKorvexPbpDoc probe;
    if (hasFile) {
        if (!read || read->GetPathName() != path) {
            read = &probe;
            if (!probe.OpenDocument(path)) return 0;
        }
        const auto fileMatch = read->GetCompetition()->GetCOMPID();
        if (fileMatch != compId) {
            ShowError("The match file \"" + path + "\" cannot be opened: it holds match " + std::to_string(fileMatch) +
                      ", not match " + std::to_string(compId) + ".");
            return 0;
        }
    }
    if (GKorvexActiveCompClient::IsCompOpen()) CloseOpenMatch();
    if (!GKorvexActiveCompClient::OpenComp(compId)) {
        ShowStartScreen();
        return 0;
    }
    // The match read above becomes the open one while its file is still
    // those bytes (now that the match is held here, no other copy of the
    // program writes it); a file changed meanwhile is read again.
    bool same = false;
    std::string why;
    if (!hasFile) {
        m_document->NewDocument(compId);
    } else if (!(m_document->TakeOpened(*read) && m_document->ReadChangeNumber(path, &why, &same) >= 0 && same) &&
               !m_document->OpenDocument(path)) {
        // Changed since it was read above, and not a match file now: nothing
        // opens.
        GKorvexActiveCompClient::CloseComp();
        ShowStartScreen();
        return 0;
    }
    const int mode = GKorvexActiveCompClient::GetEntryMode();
    SetView(m_viewFactory ? m_viewFactory->CreateView(mode) : CKorvexViewFactory().CreateView(mode), mode);
    AddRecentFile(path);
    ShowTwitterBar(1);
    if (CKorvexTwitter* twitter = GetTwitter()) twitter->UpdateTweetText(nullptr, 1);
    int autoStart = 0;
    if (CKvRegistry().GetAutoStartInterface(&autoStart) && autoStart) AutoStartInterface();
    OnUpdateFrameTitle();
    UpdateCommandUI();
    FocusOpenMatch();
    return 1;
}

void CKorvexMainFrame::FocusOpenMatch() {
    // The scorer types at once, however the match was opened: the window
    // comes forward and the view takes the keys. Once more when control is
    // back in the event loop, after the dialog, menu or list that opened the
    // match has let go of the focus.
    const auto focus = [this] {
        if (!m_view) return;
        if (isVisible()) {
            if (isMinimized()) showNormal();
            raise();
            activateWindow();
        }
        // A field of the view the scorer has moved to keeps the focus.
        QWidget* current = focusWidget();
        if (!current || !current->isVisible() || !m_view->isAncestorOf(current)) m_view->setFocus(Qt::OtherFocusReason);
    };
    focus();
    QTimer::singleShot(0, this, focus);
}

namespace {

// The season whose folder is the parent of `folder`, a "pbp" folder: the
// season named by the path first (two names may lead to one folder), then
// any other; "" when none.
std::string SeasonHoldingMatchFolder(const fs::path& folder) {
    if (folder.filename() != "pbp") return std::string();
    const fs::path seasonFolder = folder.parent_path();
    std::vector<std::string> names = GKorvexNameGenerator::GetSeasonNames();
    std::stable_partition(names.begin(), names.end(),
                          [&](const std::string& name) { return name == seasonFolder.filename().string(); });
    for (const std::string& name : names) {
        std::error_code ec;
        if (fs::equivalent(GKorvexNameGenerator::GetSeasonPath(name), seasonFolder, ec)) return name;
    }
    return std::string();
}

// Whether the season's file may hold the match: false only when it is read
// and has no such match (a file that cannot be read is told by opening the
// season).
bool SeasonMayHoldMatch(const std::string& season, unsigned long compId) {
    try {
        CKorvexDatabase db;
        db.Open(GKorvexNameGenerator::GetSeasonDBPath(season), false, true);
        CKorvexStatement st(db, "SELECT 1 FROM COMPETITIONS WHERE COMPID = ?");
        st.Bind(1, static_cast<int64_t>(compId));
        return st.Step();
    } catch (const std::exception&) {
        return true;
    }
}

}  // namespace

int CKorvexMainFrame::OpenCompetitionFile(const std::string& path) {
    // A match file lives in its season's folder: <data>/seasons/<season>/pbp/<id>.plx.
    std::error_code ec;
    const std::string what = "The match file \"" + path + "\" cannot be opened: ";
    // A link is refused as what it is, wherever it points (the folders on
    // the way to it may be links).
    if (fs::is_symlink(fs::symlink_status(path, ec))) {
        ShowError(what + "it is a symbolic link (to \"" + fs::read_symlink(path, ec).string() +
                  "\"), and Plix opens only a season's own match files. Open the file it names instead.");
        return 0;
    }
    // The season is the one whose folder holds the file's "pbp" folder, told
    // by what the folder is rather than by its path: a season's folder may
    // be a link (to a folder a second station shares), and the path it is
    // reached by (the recent matches, a file manager) then leads elsewhere
    // once resolved.
    fs::path file = fs::absolute(path, ec).lexically_normal();
    std::string season = SeasonHoldingMatchFolder(file.parent_path());
    if (season.empty()) {
        file = fs::weakly_canonical(fs::absolute(path, ec), ec);
        fs::path seasons = fs::weakly_canonical(fs::path(GKorvexNameGenerator::GetDataRoot()) / "seasons", ec);
        fs::path folder = file.parent_path();
        if (folder.filename() != "pbp" || folder.parent_path().parent_path() != seasons) {
            ShowError(what + "it is not in a season's folder (" + (seasons / "<season>" / "pbp").string() + ").");
            return 0;
        }
        season = folder.parent_path().filename().string();
    }
    // A match file's name says which match it is.
    unsigned long named = 0;
    const std::string stem = file.stem().string();
    if (file.extension() == ".plx" && !stem.empty() && stem.size() < 10 &&
        stem.find_first_not_of("0123456789") == std::string::npos)
        named = static_cast<unsigned long>(ParseLeadingInteger(stem));
    unsigned long compId = 0;
    CKorvexPbpDoc probe;
    const bool exists = fs::exists(file, ec);
    if (exists) {
        if (!probe.OpenDocument(file.string())) return 0;
        compId = probe.GetCompetition()->GetCOMPID();
        if (named != 0 && compId != named) {
            ShowError(what + "it holds match " + std::to_string(compId) + ", not match " + std::to_string(named) + ".");
            return 0;
        }
    } else {
        // A match not entered yet has no file; its name still says which it is.
        compId = named;
        if (compId == 0) {
            ShowError(what + "there is no such file.");
            return 0;
        }
    }
    // The season opened for the match goes straight to the match: its start
    // screen (its statistics read), which the match's view would replace at
    // once, is shown only when the match does not open.
    const bool seasonOpened = season != GKorvexSeasonDBClient::GetOpenSeasonName();
    // A match that season does not hold leaves the season open now, and its
    // match, as they are.
    if (seasonOpened && GKorvexSeasonDBClient::IsSeasonOpen() && !SeasonMayHoldMatch(season, compId)) {
        ShowError("The match could not be found in the season \"" + season + "\".");
        return 0;
    }
    if (seasonOpened && !OpenSeason(season, false)) return 0;
    if (OpenCompetitionRead(compId, exists ? &probe : nullptr)) return 1;
    if (seasonOpened && !GKorvexActiveCompClient::IsCompOpen()) ShowStartScreen();
    return 0;
}

void CKorvexMainFrame::CloseCompetition() {
    // The webcast ends with its match (its settings are saved).
    m_webCast->Close();
    // The plays held here are not lost with the match: its file must still
    // hold them (a match held by another program is that program's).
    if (!GKorvexActiveCompClient::IsCompReadOnly()) m_document->KeepAtClose();
    GKorvexActiveCompClient::CloseComp();
    m_document->NewDocument(0);
    // The window that closes shows nothing more: the match's view just goes.
    if (m_windowClosing)
        SetView(nullptr, -1);
    else
        ShowStartScreen();
    OnUpdateFrameTitle();
    UpdateCommandUI();
}

int CKorvexMainFrame::GetViewMode() const { return m_view ? m_viewMode : -1; }

int CKorvexMainFrame::SwitchToView(int mode) {
    if (!GKorvexActiveCompClient::IsCompOpen() || mode < 0) return 0;
    if (mode == GetViewMode()) return 1;
    SetView(m_viewFactory ? m_viewFactory->CreateView(mode) : CKorvexViewFactory().CreateView(mode), mode);
    UpdateCommandUI();
    return 1;
}

void CKorvexMainFrame::RefreshStartScreen() {
    if (auto* welcome = dynamic_cast<CKorvexViewWelcome*>(m_view)) welcome->Refresh();
}

void CKorvexMainFrame::ShowStartScreen() {
    auto welcome = std::make_unique<CKorvexViewWelcome>();
    SetView(std::move(welcome), -1);
}

void CKorvexMainFrame::SetView(std::unique_ptr<CKorvexView> view, int mode) {
    if (m_view) {
        m_view->OnClose();
        // The old view may be running the command that replaces it: it goes
        // once control is back in the event loop.
        QWidget* old = takeCentralWidget();
        old->hide();
        old->deleteLater();
        m_view = nullptr;
    }
    if (!view) return;
    m_view = view.release();
    m_viewMode = mode;
    m_view->Attach(this, m_document.get(), mode);
    setCentralWidget(m_view);
    m_view->OnInitialUpdate();
    m_view->setFocus();
}

void CKorvexMainFrame::AddRecentFile(const std::string& path) {
    const int count = CKorvexApp::GetApp() ? CKorvexApp::GetApp()->GetRecentFileCount() : 4;
    std::erase(m_recent, path);
    m_recent.insert(m_recent.begin(), path);
    if (static_cast<int>(m_recent.size()) > count) m_recent.resize(static_cast<size_t>(count));
    // A list the settings cannot keep is said: it would be gone at the next
    // start.
    std::vector<std::pair<std::string, std::string>> files;
    for (size_t i = 0; i < m_recent.size(); ++i) files.emplace_back("File" + std::to_string(i + 1), m_recent[i]);
    CKvRegistry().SetIniSection(kRecentSection, files);
    FillRecentMenu();
}

void CKorvexMainFrame::FillRecentMenu() {
    if (m_recent.empty()) {
        const int count = CKorvexApp::GetApp() ? CKorvexApp::GetApp()->GetRecentFileCount() : 4;
        CKvRegistry settings;
        for (int i = 1; i <= count; ++i) {
            std::string file = settings.GetString(kRecentSection, "File" + std::to_string(i), "");
            if (!file.empty()) m_recent.push_back(file);
        }
    }
    if (!m_recentMenu) return;
    m_recentMenu->clear();
    for (size_t i = 0; i < m_recent.size(); ++i) {
        std::string file = m_recent[i];
        fs::path p(file);
        QString text = QString("&%1 %2 / %3")
                           .arg(i + 1)
                           .arg(QString::fromStdString(p.parent_path().parent_path().filename().string()),
                                QString::fromStdString(p.filename().string()));
        m_recentMenu->addAction(text, this, [this, file] {
            OpenCompetitionFile(file);
            UpdateCommandUI();
        });
    }
    m_recentMenu->setEnabled(!m_recent.empty());
}

void CKorvexMainFrame::closeEvent(QCloseEvent* event) {
    SaveWindowPlacement();
    m_windowClosing = true;
    OnClose();
    event->accept();
}

void CKorvexMainFrame::OnClose() {
    if (GKorvexActiveCompClient::IsCompOpen()) CloseCompetition();
}
