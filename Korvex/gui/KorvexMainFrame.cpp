#include "Korvex/gui/KorvexMainFrame.h"

#include <QAction>
#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QToolBar>

#include "Korvex/core/pbp/KorvexPbpDoc.h"
#include "Korvex/core/records/KorvexActiveComp.h"
#include "Korvex/core/shell/KorvexSeasonCatalog.h"
#include "Korvex/core/webcast/clients/KorvexWebCastServerClient.h"
#include "Korvex/gui/KorvexApp.h"
#include "Korvex/gui/KorvexDlgBarTwitter.h"
#include "Korvex/gui/KorvexStatusBar.h"
#include "Korvex/gui/KorvexView.h"
#include "Korvex/gui/KorvexWebCastSettings.h"

namespace {

// A menu text without its mnemonic and key part: the tool tip.
QString PlainText(const QString& text) {
    QString plain = text.section('\t', 0, 0);
    plain.remove(QRegularExpression("&(?!&)"));
    return plain;
}

}  // namespace

CKorvexMainFrame::CKorvexMainFrame(QWidget* parent)
    : QMainWindow(parent),
      m_document(std::make_unique<CKorvexPbpDoc>()),
      m_webCast(std::make_unique<CKorvexWebCastServerClient>()) {
    setObjectName("mainFrame");
    // The window's own commands.
    AddCommand(kIdAppExit, tr("E&xit"), {}, tr("Quit the program"));
    m_commands.OnCommand(kIdAppExit, [this] { close(); });

    // The webcast of the open match.
    AddCommand(kIdWebCastStart, tr("&Start Webcast"), {}, tr("Start the live webcast of the open match"));
    AddCommand(kIdWebCastStop, tr("S&top Webcast"), {}, tr("Stop the live webcast"));
    AddCommand(kIdWebCastFinalUpload, tr("&Final Upload"), {}, tr("Send the webcast's outputs one last time"));
    AddCommand(kIdWebCastSettings, tr("Webcast Se&ttings..."), {}, tr("Change where the webcast goes"));
    m_commands.OnCommand(kIdWebCastStart, [this] {
        m_webCast->SetRules(m_rules);
        m_webCast->Start();
        UpdateCommandUI();
    });
    m_commands.OnUpdate(kIdWebCastStart, [this](CKorvexCmdUI& ui) {
        ui.Enable(GKorvexActiveCompClient::IsCompOpen() && !m_webCast->IsRunning());
    });
    m_commands.OnCommand(kIdWebCastStop, [this] {
        m_webCast->Stop();
        UpdateCommandUI();
    });
    m_commands.OnUpdate(kIdWebCastStop, [this](CKorvexCmdUI& ui) { ui.Enable(m_webCast->IsRunning()); });
    m_commands.OnCommand(kIdWebCastFinalUpload, [this] { m_webCast->FinalUpload(); });
    m_commands.OnUpdate(kIdWebCastFinalUpload, [this](CKorvexCmdUI& ui) {
        ui.Enable(m_webCast->IsOpen() && GKorvexActiveCompClient::IsCompOpen());
    });
    m_commands.OnCommand(kIdWebCastSettings, [this] { m_webCast->EditSettings(); });
    InstallWebCastScreens(this);
}

CKorvexMainFrame::~CKorvexMainFrame() {
    m_webCast->Close();
    if (m_view) m_view->OnClose();
}

void CKorvexMainFrame::SetDocument(std::unique_ptr<CKorvexPbpDoc> document) {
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
    m_quickBar->hide();

    m_twitterBar = new CKorvexDlgBarTwitter;
    m_twitterDock = new QDockWidget(tr("Tweet"), this);
    m_twitterDock->setObjectName("twitterDock");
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
    if (QAction* existing = GetCommandAction(id)) return existing;
    auto* action = new QAction(text, this);
    action->setObjectName(QString("command%1").arg(id));
    action->setData(id);
    action->setToolTip(PlainText(text));
    if (!key.isEmpty()) action->setShortcut(key);
    if (!prompt.isEmpty()) action->setStatusTip(prompt);
    // Keys work wherever the focus is in the window, menus shown or not.
    action->setShortcutContext(Qt::WindowShortcut);
    addAction(action);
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
        m_menus.push_back(menu);
    }
    FillRecentMenu();
}

CKorvexCommandRouter::Targets CKorvexMainFrame::GetCommandTargets() const {
    return {m_view, this, CKorvexApp::GetApp()};
}

CKorvexCmdUI CKorvexMainFrame::QueryCommand(int id) const {
    CKorvexCmdUI ui = CKorvexCommandRouter::Update(GetCommandTargets(), id);
    if (GKorvexActiveCompClient::IsCompReadOnly() && IsEntryCommand(id)) ui.Enable(false);
    return ui;
}

bool CKorvexMainFrame::RunCommand(int id) {
    bool ran = false;
    if (QueryCommand(id).IsEnabled()) ran = CKorvexCommandRouter::Execute(GetCommandTargets(), id);
    UpdateCommandUI();
    return ran;
}

namespace {

// A command's own tip, or the reason it is disabled while there is one.
void ShowReason(QAction* action, const QString& reason) {
    const char* kOwnTip = "ownToolTip";
    const char* kOwnStatus = "ownStatusTip";
    if (!action->property(kOwnTip).isValid()) {
        if (reason.isEmpty()) return;
        action->setProperty(kOwnTip, action->toolTip());
        action->setProperty(kOwnStatus, action->statusTip());
    }
    action->setToolTip(reason.isEmpty() ? action->property(kOwnTip).toString() : reason);
    action->setStatusTip(reason.isEmpty() ? action->property(kOwnStatus).toString() : reason);
}

}  // namespace

void CKorvexMainFrame::UpdateCommandUI() {
    const QString reason = QString::fromStdString(GKorvexActiveCompClient::GetReadOnlyReason());
    for (const auto& [id, action] : m_actions) {
        CKorvexCmdUI ui = QueryCommand(id);
        action->setEnabled(ui.IsEnabled());
        if (ui.IsCheckSet()) {
            action->setCheckable(true);
            action->setChecked(ui.IsChecked());
        }
        if (IsEntryCommand(id)) ShowReason(action, reason);
    }
    if (m_statusBar) m_statusBar->SetReadOnlyNotice(GKorvexActiveCompClient::GetReadOnlyReason());
    if (m_quickText) {
        std::string match = CKorvexSeasonCatalog::DescribeOpenMatch();
        m_quickText->setText(match.empty() ? tr("No match is open") : QString::fromStdString(match));
    }
}

// --- Bars and menus.

bool CKorvexMainFrame::IsTwitterBarVisible() const { return m_twitterDock && !m_twitterDock->isHidden(); }

void CKorvexMainFrame::ShowControlBar(QWidget* bar, bool show) {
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
        for (int id : {kIdWebCastStart, kIdWebCastStop, kIdWebCastFinalUpload, kIdWebCastSettings})
            m_webCastMenu->addAction(GetCommandAction(id));
    }
    return 1;
}

void CKorvexMainFrame::OnUpdateFrameTitle() {
    CKorvexApp* app = CKorvexApp::GetApp();
    setWindowTitle(QString::fromStdString(app ? app->GetAppTitle() : std::string("Korvex Volleyball")));
}
