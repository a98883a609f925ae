/*
 * Builds the main window around a command table. Every command is a QAction keyed by id and run
 * through RunCommand, which asks the router's targets (view, frame, application) whether the
 * command is enabled before executing it. Every command run and every menu opening refreshes all
 * actions' enabled and checked states. The webcast is one of two interchangeable clients chosen
 * from a saved setting; the frame registers its commands, swaps the client on request, and keeps a
 * status-bar label updated by a one-second timer while a cast runs. OnCreate follows construction:
 * the menus built from the menu resource pick up only commands already added.
 */
#include "Korvex/gui/KorvexMainFrame.h"

#include <QAction>
#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QTimer>
#include <QToolBar>

#include "Korvex/core/pbp/KorvexPbpDoc.h"
#include "Korvex/core/records/KorvexActiveComp.h"
#include "Korvex/core/settings/KvRegistry.h"
#include "Korvex/core/shell/KorvexSeasonCatalog.h"
#include "Korvex/core/webcast/clients/KorvexWebCastLibraryClient.h"
#include "Korvex/core/webcast/clients/KorvexWebCastServerClient.h"
#include "Korvex/gui/KorvexApp.h"
#include "Korvex/gui/KorvexDlgBarTwitter.h"
#include "Korvex/gui/KorvexMenuBarKeys.h"
#include "Korvex/gui/KorvexQtText.h"
#include "Korvex/gui/KorvexStatusBar.h"
#include "Korvex/gui/KorvexView.h"
#include "Korvex/gui/KorvexWebCastSettings.h"

namespace {

// Settings section and key holding the chosen engine, read at construction and written on each
// change.
const char kWebCastSection[] = "Webcast";
const char kWebCastEngineKey[] = "Engine";

// A menu text without its mnemonic and key part: the tool tip.
QString PlainText(const QString& text) {
    // "E&xit\tAlt+F4" becomes "Exit"; a doubled "&&" loses its second "&" and keeps one.
    QString plain = text.section('\t', 0, 0);
    plain.remove(QRegularExpression("&(?!&)"));
    return plain;
}

}  // namespace

CKorvexMainFrame::CKorvexMainFrame(QWidget* parent)
    : QMainWindow(parent),
      m_document(std::make_unique<CKorvexPbpDoc>()),
      m_webCast(std::make_unique<CKorvexWebCastServerClient>()) {
    // The server client is made first; a saved library choice replaces it, and any other saved
    // value keeps the server client.
    if (CKvRegistry().GetInt(kWebCastSection, kWebCastEngineKey, kServerEngine) == kLibraryEngine) {
        m_webCast = std::make_unique<CKorvexWebCastLibraryClient>();
        m_webCastEngine = kLibraryEngine;
    }
    setObjectName("mainFrame");
    // The window's own commands.
    AddCommand(kIdAppExit, tr("E&xit"), {}, tr("Quit the program"));
    m_commands.OnCommand(kIdAppExit, [this] { close(); });

    // The webcast of the open match.
    AddCommand(kIdWebCastStart, tr("&Start Webcast"), {}, tr("Start the live webcast of the open match"));
    AddCommand(kIdWebCastStop, tr("S&top Webcast"), {}, tr("Stop the live webcast"));
    AddCommand(kIdWebCastFinalUpload, tr("&Final Upload"), {}, tr("Send the webcast's outputs one last time"));
    AddCommand(kIdWebCastSettings, tr("Webcast Se&ttings..."), {}, tr("Change where the webcast goes"));
    // While a cancelled final upload winds down (a second at most) the
    // engine is left to it.
    m_commands.OnCommand(kIdWebCastStart, [this] {
        // The rules are handed over on every start, so a change to m_rules takes effect at the
        // next start.
        m_webCast->SetRules(m_rules);
        // OnWebCastStarted is passed as a callback, and the status and enabled states are also
        // refreshed at once.
        m_webCast->Start([this] { OnWebCastStarted(); });
        UpdateWebCastStatus();
        UpdateCommandUI();
    });
    m_commands.OnUpdate(kIdWebCastStart, [this](CKorvexCmdUI& ui) {
        // Start needs an open match, no final upload in progress and no cast running.
        ui.Enable(GKorvexActiveCompClient::IsCompOpen() && !m_webCast->FinalUploadBusy() && !m_webCast->IsRunning());
    });
    m_commands.OnCommand(kIdWebCastStop, [this] {
        m_webCast->Stop();
        UpdateWebCastStatus();
        UpdateCommandUI();
    });
    m_commands.OnUpdate(kIdWebCastStop, [this](CKorvexCmdUI& ui) {
        ui.Enable(!m_webCast->FinalUploadBusy() && m_webCast->IsRunning());
    });
    m_commands.OnCommand(kIdWebCastFinalUpload, [this] { RunFinalUpload(); });
    m_commands.OnUpdate(kIdWebCastFinalUpload, [this](CKorvexCmdUI& ui) {
        // A final upload needs an open client, an open match and no other upload in progress.
        ui.Enable(m_webCast->IsOpen() && !m_webCast->FinalUploadBusy() && GKorvexActiveCompClient::IsCompOpen());
    });
    AddCommand(kIdWebCastEngineServer, tr("&Server Engine"), {},
               tr("The webcast sends its pages, XML and feeds to the servers set in its settings"));
    AddCommand(kIdWebCastEngineLibrary, tr("&Library Engine"), {},
               tr("The webcast keeps its document of the match, configured in its own dialog, and sends nothing"));
    // One command pair per engine, each lambda holding its own engine value.
    for (const auto& choice : {std::pair{int(kIdWebCastEngineServer), kServerEngine},
                               std::pair{int(kIdWebCastEngineLibrary), kLibraryEngine}}) {
        // Copied out of the pair: a lambda cannot capture a structured binding in every compiler we build with.
        const int id = choice.first;
        const auto engine = choice.second;
        m_commands.OnCommand(id, [this, engine] { SetWebCastEngine(engine); });
        m_commands.OnUpdate(id, [this, engine](CKorvexCmdUI& ui) {
            // Not while a cast runs or an upload is on its way.
            ui.Enable(!m_webCast->FinalUploadBusy() && !m_webCast->IsRunning());
            // The engine in use shows checked, so the two items act as a choice.
            ui.SetCheck(m_webCastEngine == engine);
        });
    }
    m_commands.OnCommand(kIdWebCastSettings, [this] { m_webCast->EditSettings(); });
    m_commands.OnUpdate(kIdWebCastSettings, [this](CKorvexCmdUI& ui) { ui.Enable(!m_webCast->FinalUploadBusy()); });
    InstallWebCastScreens(this);
    m_webCastTimer = new QTimer(this);
    // UpdateWebCastStatus starts this one-second tick while a cast runs and stops it otherwise.
    m_webCastTimer->setInterval(1000);
    connect(m_webCastTimer, &QTimer::timeout, this, [this] { UpdateWebCastStatus(); });
}

void CKorvexMainFrame::SetWebCastEngine(EWebCastEngine engine) {
    // Choosing the current engine does nothing, so the running client is not closed.
    if (engine == m_webCastEngine) return;
    // The old client is closed before the replacement destroys it.
    m_webCast->Close();
    if (engine == kLibraryEngine)
        m_webCast = std::make_unique<CKorvexWebCastLibraryClient>();
    else
        m_webCast = std::make_unique<CKorvexWebCastServerClient>();
    m_webCastEngine = engine;
    // Saved at once, so the next run starts with this engine.
    CKvRegistry().SetIniInt(kWebCastSection, kWebCastEngineKey, engine);
    UpdateWebCastStatus();
    UpdateCommandUI();
}

void CKorvexMainFrame::RunFinalUpload() {
    // Nothing happens if the client does not begin the upload.
    if (!m_webCast->BeginFinalUpload()) return;
    UpdateCommandUI();
    // A 0..0 range shows a busy indicator instead of a percentage.
    QProgressDialog progress(tr("Sending the webcast's outputs one last time..."), tr("Cancel"), 0, 0, this);
    progress.setObjectName("finalUploadProgress");
    progress.setWindowTitle(tr("Final Upload"));
    // With auto-close and auto-reset off, only the poll's accept or the user ends exec.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setMinimumDuration(0);
    // Polls every 20 ms and accepts the dialog once the client is idle; exec blocks here while
    // events keep flowing.
    QTimer poll;
    poll.setInterval(20);
    connect(&poll, &QTimer::timeout, &progress, [this, &progress] {
        if (!m_webCast->FinalUploadBusy()) progress.accept();
    });
    poll.start();
    progress.exec();
    poll.stop();
    // Still busy after exec means the dialog was cancelled or closed before the upload finished.
    if (m_webCast->FinalUploadBusy()) {
        // Cancelled: the engine ends its transfers; the window goes on.
        m_webCast->CancelFinalUpload();
        SetWebCastStatusText(tr("Webcast: final upload cancelled"));
        // A heap timer outlives this function: it waits for the client to go idle, then ends the
        // upload, refreshes and deletes itself.
        auto* wait = new QTimer(this);
        wait->setInterval(20);
        connect(wait, &QTimer::timeout, this, [this, wait] {
            if (m_webCast->FinalUploadBusy()) return;
            wait->deleteLater();
            m_webCast->EndFinalUpload();
            UpdateWebCastStatus();
            UpdateCommandUI();
        });
        wait->start();
        return;
    }
    // The delivered message shows only when EndFinalUpload reports success.
    if (m_webCast->EndFinalUpload()) SetWebCastStatusText(tr("Webcast: final upload delivered"));
    UpdateCommandUI();
}

void CKorvexMainFrame::SetWebCastStatusText(const QString& text) {
    // Without a status bar, the text is dropped.
    if (!m_statusBar) return;
    // The label is made on first use and stays as a permanent status-bar widget.
    if (!m_webCastStatus) {
        m_webCastStatus = new QLabel(m_statusBar);
        m_webCastStatus->setObjectName("webcastStatus");
        m_statusBar->addPermanentWidget(m_webCastStatus);
    }
    m_webCastStatus->setText(text);
    m_webCastStatus->setToolTip(text);
}

void CKorvexMainFrame::UpdateWebCastStatus() {
    // When not open or not running, the timer stops and the label is cleared, unless a final
    // upload is still in progress.
    if (!m_webCast->IsOpen() || !m_webCast->IsRunning()) {
        m_webCastTimer->stop();
        if (m_webCastStatus && !m_webCast->FinalUploadBusy()) SetWebCastStatusText(QString());
        return;
    }
    // The tick starts on the first update while running.
    if (!m_webCastTimer->isActive()) m_webCastTimer->start();
    std::string upload, errorTime, error;
    m_webCast->GetUploadStatus(upload, errorTime, error);
    // With both an upload and an error this reads "Webcast: last upload <time>; last error <time>:
    // <message>".
    QString text = upload.empty() ? tr("Webcast: running, nothing uploaded yet")
                                  : tr("Webcast: last upload %1").arg(QString::fromStdString(upload));
    if (!error.empty())
        text += tr("; last error %1: %2").arg(QString::fromStdString(errorTime), QString::fromStdString(error));
    SetWebCastStatusText(text);
}

CKorvexMainFrame::~CKorvexMainFrame() {
    // The client is closed and the view told to close before the members are destroyed.
    m_webCast->Close();
    if (m_view) m_view->OnClose();
}

void CKorvexMainFrame::SetDocument(std::unique_ptr<CKorvexPbpDoc> document) {
    // A null document keeps the current one.
    if (document) m_document = std::move(document);
}

int CKorvexMainFrame::OnCreate() {
    BuildMenus();

    m_quickBar = new QToolBar(tr("Quick Display"), this);
    m_quickBar->setObjectName("quickDisplayToolBar");
    m_quickText = new QLabel(m_quickBar);
    m_quickText->setObjectName("quickDisplayText");
    m_quickText->setContentsMargins(6, 0, 6, 0);
    m_quickBar->addWidget(m_quickText);
    addToolBar(Qt::TopToolBarArea, m_quickBar);
    // The quick-display bar starts hidden.
    m_quickBar->hide();

    m_twitterBar = new CKorvexDlgBarTwitter;
    m_twitterDock = new QDockWidget(tr("Tweet"), this);
    m_twitterDock->setObjectName("twitterDock");
    // Without dock features the user cannot close, move or float the tweet dock; ShowTwitterBar
    // shows and hides it.
    m_twitterDock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    m_twitterDock->setWidget(m_twitterBar);
    addDockWidget(Qt::BottomDockWidgetArea, m_twitterDock);
    m_twitterDock->hide();

    AddWebCastMenu();
    ShowStartScreen();
    OnUpdateFrameTitle();
    return 0;
}

// --- Commands.

QAction* CKorvexMainFrame::AddCommand(int id, const QString& text, const QKeySequence& key, const QString& prompt) {
    // Adding an id twice returns the first action, ignoring the new text, key and prompt.
    if (QAction* existing = GetCommandAction(id)) return existing;
    auto* action = new QAction(text, this);
    action->setObjectName(QString("command%1").arg(id));
    // The id travels in the action's data.
    action->setData(id);
    action->setToolTip(PlainText(text));
    if (!key.isEmpty()) action->setShortcut(key);
    if (!prompt.isEmpty()) action->setStatusTip(prompt);
    // Keys work wherever the focus is in the window, menus shown or not.
    action->setShortcutContext(Qt::WindowShortcut);
    // Added to the window itself, so the shortcut works even for a command placed in no menu.
    addAction(action);
    // Triggering goes through RunCommand, so the enabled check applies to keys too.
    connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
    m_actions[id] = action;
    return action;
}

QAction* CKorvexMainFrame::GetCommandAction(int id) const {
    auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

std::vector<int> CKorvexMainFrame::GetCommandIds() const {
    std::vector<int> ids;
    for (const auto& [id, action] : m_actions) ids.push_back(id);
    return ids;
}

QMenu* CKorvexMainFrame::GetMenu(const QString& title) const {
    for (QMenu* m : m_menus)
        if (m->title() == title) return m;
    return nullptr;
}

void CKorvexMainFrame::BuildMenus() {
    // During a match the keys are the plays': a menu looked into and closed
    // leaves them to the view (the field the scorer was typing in).
    m_menuKeys = new CKorvexMenuBarKeys(this, [this]() -> QWidget* { return m_view; });
    // Menus follow the resource in order: 0 adds a separator, kIdRecentFirst the recent-matches
    // submenu, other ids their action; ids never passed to AddCommand are skipped.
    for (const SKorvexMenu& m : m_menuResource) {
        QMenu* menu = menuBar()->addMenu(m.title);
        menu->setSeparatorsCollapsible(true);
        for (int id : m.items) {
            if (id == 0) {
                menu->addSeparator();
            } else if (id == kIdRecentFirst) {
                m_recentMenu = menu->addMenu(tr("Recent &Matches"));
                m_recentMenu->setObjectName("recentMenu");
            } else if (QAction* a = GetCommandAction(id)) {
                menu->addAction(a);
            }
        }
        // A menu's items are brought up to date as it opens.
        connect(menu, &QMenu::aboutToShow, this, [this] { UpdateCommandUI(); });
        m_menuKeys->Watch(menu);
        m_menus.push_back(menu);
    }
    // Filled once the submenu exists.
    FillRecentMenu();
}

CKorvexCommandRouter::Targets CKorvexMainFrame::GetCommandTargets() const {
    return {m_view, this, CKorvexApp::GetApp()};
}

CKorvexCmdUI CKorvexMainFrame::QueryCommand(int id) const {
    CKorvexCmdUI ui = CKorvexCommandRouter::Update(GetCommandTargets(), id);
    // In a read-only match, entry commands are disabled whatever the router reports.
    if (GKorvexActiveCompClient::IsCompReadOnly() && IsEntryCommand(id)) ui.Enable(false);
    return ui;
}

bool CKorvexMainFrame::RunCommand(int id) {
    bool ran = false;
    if (QueryCommand(id).IsEnabled()) {
        // Typing still in the view is committed first, so the command sees it.
        if (m_view) m_view->CommitTyping();
        ran = CKorvexCommandRouter::Execute(GetCommandTargets(), id);
    }
    // The refresh runs whether or not the command ran.
    UpdateCommandUI();
    return ran;
}

namespace {

// A command's own tip, or the reason it is disabled while there is one.
void ShowReason(QAction* action, const QString& reason) {
    // The command's own tips are saved the first time a reason arrives, so they can be restored
    // when the reason clears.
    const char* kOwnTip = "ownToolTip";
    const char* kOwnStatus = "ownStatusTip";
    if (!action->property(kOwnTip).isValid()) {
        // With no reason and nothing saved, the tips stay as they are.
        if (reason.isEmpty()) return;
        action->setProperty(kOwnTip, action->toolTip());
        action->setProperty(kOwnStatus, action->statusTip());
    }
    action->setToolTip(reason.isEmpty() ? action->property(kOwnTip).toString() : PlainToolTip(reason.toStdString()));
    action->setStatusTip(reason.isEmpty() ? action->property(kOwnStatus).toString() : reason);
}

}  // namespace

void CKorvexMainFrame::UpdateCommandUI() {
    const QString reason = QString::fromStdString(GKorvexActiveCompClient::GetReadOnlyReason());
    for (const auto& [id, action] : m_actions) {
        CKorvexCmdUI ui = QueryCommand(id);
        action->setEnabled(ui.IsEnabled());
        // An action becomes checkable only once a handler sets a check, and stays checkable
        // afterwards.
        if (ui.IsCheckSet()) {
            action->setCheckable(true);
            action->setChecked(ui.IsChecked());
        }
        if (IsEntryCommand(id)) ShowReason(action, reason);
    }
    if (m_statusBar) {
        m_statusBar->SetReadOnlyNotice(GKorvexActiveCompClient::GetReadOnlyReason());
        m_statusBar->SetLockWarning(GKorvexActiveCompClient::GetLockWarning());
    }
    if (m_quickText) {
        std::string match = CKorvexSeasonCatalog::DescribeOpenMatch();
        m_quickText->setText(match.empty() ? tr("No match is open") : QString::fromStdString(match));
    }
}

// --- Bars and menus.

bool CKorvexMainFrame::IsTwitterBarVisible() const { return m_twitterDock && !m_twitterDock->isHidden(); }

void CKorvexMainFrame::ShowControlBar(QWidget* bar, bool show) {
    // A null bar is ignored, but the states are still refreshed.
    if (bar) bar->setVisible(show);
    UpdateCommandUI();
}

void CKorvexMainFrame::ShowTwitterBar(int show) { ShowControlBar(m_twitterDock, show != 0); }

int CKorvexMainFrame::AddWebCastMenu() {
    if (!m_webCastMenu) {
        // Before the Help menu, when there is one.
        QMenu* help = m_menus.empty() ? nullptr : m_menus.back();
        m_webCastMenu = new QMenu(tr("&Webcast"), this);
        m_webCastMenu->setObjectName("webcastMenu");
        m_webCastMenu->setSeparatorsCollapsible(true);
        if (help && PlainText(help->title()) == "Help")
            menuBar()->insertMenu(help->menuAction(), m_webCastMenu);
        else
            menuBar()->addMenu(m_webCastMenu);
        connect(m_webCastMenu, &QMenu::aboutToShow, this, [this] { UpdateCommandUI(); });
        if (m_menuKeys) m_menuKeys->Watch(m_webCastMenu);
        for (int id : {kIdWebCastStart, kIdWebCastStop, kIdWebCastFinalUpload, kIdWebCastSettings})
            m_webCastMenu->addAction(GetCommandAction(id));
        QMenu* engine = m_webCastMenu->addMenu(tr("Webcast &Engine"));
        engine->setObjectName("webcastEngineMenu");
        for (int id : {kIdWebCastEngineServer, kIdWebCastEngineLibrary}) engine->addAction(GetCommandAction(id));
        connect(engine, &QMenu::aboutToShow, this, [this] { UpdateCommandUI(); });
    }
    // Returns 1 also when the menu already exists.
    return 1;
}

void CKorvexMainFrame::OnUpdateFrameTitle() {
    CKorvexApp* app = CKorvexApp::GetApp();
    // Without an application object, the fixed title is used.
    setWindowTitle(QString::fromStdString(app ? app->GetAppTitle() : std::string("Korvex Volleyball")));
}
