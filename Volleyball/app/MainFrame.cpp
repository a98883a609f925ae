#include "Volleyball/app/MainFrame.h"

#include <QAction>
#include <QCoreApplication>
#include <QDockWidget>
#include <QMenu>
#include <QTimer>
#include <QToolBar>

#include "Korvex/core/db/KorvexSeasonBinding.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/pbp/KorvexPlaybyPlayMediator.h"
#include "Korvex/core/pbp/KorvexWebCastClient.h"
#include "Korvex/core/records/KorvexActiveComp.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Korvex/core/settings/KvRegistry.h"
#include "Korvex/core/webcast/clients/KorvexWebCastEngineClient.h"
#include "Korvex/gui/KorvexApp.h"
#include "Korvex/gui/KorvexDlgBarTwitter.h"
#include "Korvex/gui/KorvexIcons.h"
#include "Korvex/gui/KorvexStatusBar.h"
#include "Korvex/gui/KorvexView.h"
#include "Platform/Format.h"
#include "Volleyball/app/PlixAppLinks.h"
#include "Volleyball/app/PlixFrameView.h"
#include "Volleyball/app/PlixImportExport.h"
#include "Volleyball/app/PlixRemoteStatsData.h"
#include "Volleyball/app/PlixRemoteStatsPortEx.h"
#include "Volleyball/app/PlixResource.h"
#include "Volleyball/app/PlixViewFactory.h"
#include "Volleyball/stats/PlixCompRec.h"

namespace {

// What the webcast is told for the game status shown.
std::string WebCastGameStatus(const std::string& word) { return word == "In Progress" ? "x" : word; }

// Toolbar 128 in order (0: a separator) with each button's face.
const std::pair<int, const char*> kToolbar[] = {
    {ID_FILE_NEW_MATCH, "New"},
    {ID_FILE_OPEN_MATCH, "Open"},
    {ID_FILE_PRINT_IN_GAME, "Print"},
    {0, ""},
    {ID_VIEW_HOME_ONLY, "H"},
    {ID_VIEW_VISITOR_ONLY, "V"},
    {ID_VIEW_BOTH_TEAMS, "H+V"},
    {0, ""},
    {ID_GAME_SWAP_TEAMS, "Swap"},
    {0, ""},
    {ID_GAME_SUBSTITUTIONS, "Sub"},
    {ID_GAME_CARD, "Card"},
    {ID_GAME_BALANCE, "Bal"},
    {0, ""},
    {ID_GAME_TIME_OUT, "TO"},
    {ID_GAME_SIDE_OUT, "SO"},
    {ID_GAME_POINT, "Pt"},
    {ID_GAME_REPLAY, "Rep"},
    {0, ""},
    {ID_EDIT_REMOVE_LAST_PLAY, "Del"},
    {ID_EDIT_EDIT_LAST_PLAY, "Edit"},
    {0, ""},
    {ID_CONFIG_CONFIGURATIONS, "Cfg"},
};

// The face colour of a toolbar group.
QColor FaceOf(int id) {
    switch (id) {
        case ID_GAME_SIDE_OUT:
        case ID_GAME_POINT:
        case ID_GAME_REPLAY:
        case ID_GAME_TIME_OUT:
            return QColor(0xD6, 0xE8, 0xD0);
        case ID_VIEW_HOME_ONLY:
        case ID_VIEW_VISITOR_ONLY:
        case ID_VIEW_BOTH_TEAMS:
            return QColor(0xF2, 0xE6, 0xCC);
        default:
            return QColor(0xE4, 0xEA, 0xF2);
    }
}

}  // namespace

SPlixAppLinks& PlixAppLinks() {
    static SPlixAppLinks links;
    return links;
}

CMainFrame::CMainFrame()
    : m_remoteStatsMessage(CPlixRemoteStatsEvent::EventType()), m_viewFactory(std::make_unique<CPlixViewFactory>()) {
    SetViewFactory(m_viewFactory.get());
    SetRules(&m_rules);
    m_recordFactory.Install();
    GPlixTweetSink::Set(&m_twitter);
    // Configure > Output Season Xml: the season statistics follow each
    // finished match.
    GKorvexActiveCompClient::SetFinishedListener([](unsigned long compId) {
        PlixOutputSeasonXml(compId);
        GKorvexActiveCompClient::ResetChanges();
    });
    AddCommands();
    MapCommands();
}

CMainFrame::~CMainFrame() {
    GKorvexActiveCompClient::SetFinishedListener(nullptr);
    GPlixTweetSink::Set(nullptr);
    CKorvexDBRecordFactory::Uninstall();
    SetViewFactory(nullptr);
}

int CMainFrame::OnCreate() {
    if (CKorvexMainFrame::OnCreate() == -1) return -1;

    m_toolBar = new QToolBar(tr("Toolbar"), this);
    m_toolBar->setObjectName("toolBar128");
    m_toolBar->setIconSize(QSize(29, 18));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_toolBar->setMovable(true);
    for (const auto& [id, face] : kToolbar) {
        if (id == 0) {
            m_toolBar->addSeparator();
            continue;
        }
        QAction* a = GetCommandAction(id);
        if (!a) return -1;
        a->setIcon(KorvexTextIcon(face, FaceOf(id)));
        a->setIconVisibleInMenu(false);
        m_toolBar->addAction(a);
    }
    addToolBar(Qt::TopToolBarArea, m_toolBar);
    insertToolBar(GetQuickDisplayToolBar(), m_toolBar);

    m_statusBar = new CKorvexStatusBar(this);
    m_statusBar->setObjectName("statusBar59393");
    if (!m_statusBar->SetIndicators({ID_INDICATOR_LEFT, 0, ID_INDICATOR_RIGHT})) return -1;
    // Two text panes, a tenth and nine tenths of the width, kept on resize.
    m_statusBar->SetPaneInfo(0, ID_INDICATOR_LEFT, 0, 10);
    m_statusBar->SetPaneInfo(1, ID_INDICATOR_RIGHT, 0, 90);
    setStatusBar(m_statusBar);

    m_twitter.SetTwitterBar(GetTwitterBar());
    // Its disabled items say why they are.
    if (QMenu* tideLink = GetMenu(tr("&Tide-link"))) tideLink->setToolTipsVisible(true);
    UpdateAutoStartInterfaceCheck();
    UpdateCommandUI();
    return 0;
}

IPlixFrameView* CMainFrame::GetFrameView() const { return dynamic_cast<IPlixFrameView*>(GetView()); }

bool CMainFrame::event(QEvent* e) {
    if (e->type() == CPlixRemoteStatsEvent::EventType()) {
        RouteRemoteStats(static_cast<CPlixRemoteStatsEvent*>(e)->TakeData());
        return true;
    }
    return CKorvexMainFrame::event(e);
}

void CMainFrame::RouteRemoteStats(std::unique_ptr<CPlixRemoteStatsData> data) {
    if (data) m_remotePending.push_back(std::move(data));
    if (m_gatheringRemote) return;
    // Every line already posted to the window joins this one, in order.
    m_gatheringRemote = true;
    QCoreApplication::sendPostedEvents(this, CPlixRemoteStatsEvent::EventType());
    m_gatheringRemote = false;
    ApplyRemoteSlice();
}

void CMainFrame::ApplyRemoteSlice() {
    if (m_remotePending.empty()) return;
    IPlixFrameView* view = GetFrameView();
    if (!view || view->GetFrameViewKind() != IPlixFrameView::kBoxScoreView || !GKorvexActiveCompClient::IsCompOpen()) {
        CountRemoteDropped(static_cast<long long>(m_remotePending.size()));
        m_remotePending.clear();
        return;
    }
    // Lines another view's port received (that of a match closed since, in
    // this season or another) are not this match's: posted before the
    // switch, they may still arrive after it.
    const unsigned long long link = view->GetRemoteLinkId();
    const auto others = std::erase_if(m_remotePending, [link](const auto& line) { return line->Link != link; });
    CountRemoteDropped(static_cast<long long>(others));
    if (m_remotePending.empty()) return;
    // A question asked in the middle of another action (a save refused, a
    // failure shown) runs the event loop while that action is still open:
    // lines applied now would join it and be undone with it. So does a
    // report run over another season (File > Print Season... of last
    // season), whose progress turns the event loop while that season's
    // file stands in for the open one: lines applied then would be written
    // there, to its match of the same number. They wait until it is over.
    if (CKorvexDatabase* db = GKorvexSeasonDBClient::GetDatabase();
        CKorvexSeasonBinding::CurrentSeason() || (db && db->TransactionDepth() > 0)) {
        if (m_remoteRetryPosted) return;
        m_remoteRetryPosted = true;
        QTimer::singleShot(kRemoteRetry, this, [this] {
            m_remoteRetryPosted = false;
            RouteRemoteStats(nullptr);
        });
        return;
    }
    const IPlixFrameView::SRemoteBatch batch =
        view->ApplyRemoteStatsBatch(m_remotePending, std::chrono::steady_clock::now() + kRemoteSlice);
    m_remoteApplied += batch.applied;
    CountRemoteDropped(batch.dropped);
    if (m_remotePending.empty() || m_remoteTurnPosted) return;
    // The rest waits its turn behind whatever else the window has to do.
    m_remoteTurnPosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_remoteTurnPosted = false;
            RouteRemoteStats(nullptr);
        },
        Qt::QueuedConnection);
}

std::unique_ptr<CPlixRemoteStatsPortEx> IPlixFrameView::TakeRemoteStatsPort(long long& droppedCounted) {
    droppedCounted = 0;
    return nullptr;
}

std::unique_ptr<CPlixRemoteStatsPortEx> CMainFrame::TakeHandedRemoteStatsPort(long long& droppedCounted) {
    droppedCounted = m_handedRemoteCounted;
    return std::move(m_handedRemotePort);
}

void CMainFrame::SwitchInGameView(int mode) {
    IPlixFrameView* view = GetFrameView();
    if (view && view->GetFrameViewKind() == IPlixFrameView::kBoxScoreView && mode <= 1)
        m_handedRemotePort = view->TakeRemoteStatsPort(m_handedRemoteCounted);
    SwitchToView(mode);
    // A port no view took closes as the view it came from would have.
    if (m_handedRemotePort) {
        m_handedRemotePort->Close();
        m_handedRemotePort.reset();
    }
}

void CMainFrame::CountRemoteDropped(long long lines) {
    if (lines <= 0) return;
    m_remoteDropped += lines;
    const std::string text = Format("Remote stats: %lld lines dropped", m_remoteDropped);
    if (m_statusBar) m_statusBar->SetDroppedNotice(text);
    qWarning(
        "%s (%lld just now: over the waiting limit, failing a check, from a sender not allowed, or lost "
        "before they were read)",
        text.c_str(), lines);
}

void CMainFrame::OnUpdateFrameTitle() {
    std::string title = GKorvexNameGenerator::GetIsWhiteBranding() ? CKorvexApp::GetWhiteBrandingAppTitle()
                                                                   : std::string("Korvex Volleyball");
    if (!GetGameStatusText().empty()) title += " - " + GetGameStatusText();
    setWindowTitle(QString::fromStdString(title));
}

int CMainFrame::AddWebCastMenu() {
    if (!CKorvexMainFrame::AddWebCastMenu() || !GetWebCastMenu()) return 0;
    auto* status = new QMenu(tr("Game Status"), this);
    status->setObjectName("gameStatusMenu");
    for (int id :
         {ID_GAME_STATUS_IN_PROGRESS, ID_GAME_STATUS_PREGAME, ID_GAME_STATUS_INTERMISSION, ID_GAME_STATUS_DELAYED})
        status->addAction(GetCommandAction(id));
    connect(status, &QMenu::aboutToShow, this, [this] { UpdateCommandUI(); });
    GetWebCastMenu()->addSeparator();
    GetWebCastMenu()->addMenu(status);
    return 1;
}

void CMainFrame::OnGameStatus(int id) {
    std::string word;
    switch (id) {
        case ID_GAME_STATUS_IN_PROGRESS:
            word = "In Progress";
            break;
        case ID_GAME_STATUS_PREGAME:
            word = "Pregame";
            break;
        case ID_GAME_STATUS_INTERMISSION:
            word = "Intermission";
            break;
        case ID_GAME_STATUS_DELAYED:
            word = "Delayed";
            break;
        default:
            return;
    }
    SetGameStatusText(word);
    if (CKorvexWebCast* webcast = GKorvexWebCast::GetWebCast())
        webcast->SetOption("CurGameStatus", WebCastGameStatus(word));
    OnUpdateFrameTitle();
}

void CMainFrame::OnWebCastStarted() {
    // A status chosen while no webcast ran was told to none: the menu ticks
    // it, and the webcast would never say it.
    const std::string& word = GetGameStatusText();
    if (word.empty()) return;
    if (CKorvexWebCast* webcast = GKorvexWebCast::GetWebCast())
        webcast->SetOption("CurGameStatus", WebCastGameStatus(word));
}

void CMainFrame::UpdateTeamGamesPlayed() {
    const unsigned long open = GKorvexActiveCompClient::GetOpenCompIDValue();
    // A match held by another program is that program's to count.
    if (open == 0 || GKorvexActiveCompClient::IsCompReadOnly()) return;
    CPlixCompRec rec;
    rec.SetAutoNumber(open);
    // A failed count has been reported to the user; the match closes all the same.
    if (!rec.UpdateTeamGamesPlayed()) return;
}

void CMainFrame::OnFileCloseMatch() {
    // A figure still being typed is the match's: it is stored while the
    // match is open, and counts as a change of it.
    if (CKorvexView* view = GetView()) view->CommitTyping();
    // Lines of the match that closes are not applied to another.
    CountRemoteDropped(static_cast<long long>(m_remotePending.size()));
    m_remotePending.clear();
    const bool changed = GKorvexActiveCompClient::ChangedSinceOpen();
    UpdateTeamGamesPlayed();
    if (changed) PlixOutputSeasonXml(GKorvexActiveCompClient::GetOpenCompIDValue());
    ShowTwitterBar(0);
    GetTwitterBar()->SetTwitterText("");
    m_statusBar->SetPaneText(0, "", 1);
    m_statusBar->SetPaneText(1, "", 1);
    CKorvexMainFrame::CloseCompetition();
    OnUpdateFrameTitle();
}

void CMainFrame::OnClose() {
    if (CKorvexView* view = GetView()) view->CommitTyping();
    const bool changed = GKorvexActiveCompClient::ChangedSinceOpen();
    UpdateTeamGamesPlayed();
    if (changed) PlixOutputSeasonXml(GKorvexActiveCompClient::GetOpenCompIDValue());
    CKorvexMainFrame::OnClose();
}

void CMainFrame::UpdateAutoStartInterfaceCheck() {
    int on = 0;
    CKvRegistry().GetAutoStartInterface(&on);
    if (QAction* a = GetCommandAction(ID_CONFIG_AUTO_START_INTERFACE)) {
        a->setCheckable(true);
        a->setChecked(on != 0);
    }
}

int CMainFrame::ToggleSetting(int (CKvRegistry::*get)(int*) const, int (CKvRegistry::*set)(int) const, int id) {
    CKvRegistry settings;
    int on = 0;
    (settings.*get)(&on);
    (settings.*set)(!on);
    if (QAction* a = GetCommandAction(id)) {
        a->setCheckable(true);
        a->setChecked(!on);
    }
    return !on;
}

void CMainFrame::OnAutoStartInterface() {
    if (ToggleSetting(&CKvRegistry::GetAutoStartInterface, &CKvRegistry::SetAutoStartInterface,
                      ID_CONFIG_AUTO_START_INTERFACE))
        AutoStartInterface();
}

void CMainFrame::OnAllowRemoteStatsEntry() {
    const int on = ToggleSetting(&CKvRegistry::GetAllowRemoteStatsEntry, &CKvRegistry::SetAllowRemoteStatsEntry,
                                 ID_CONFIG_ALLOW_REMOTE_STATS);
    IPlixFrameView* view = GetFrameView();
    if (view && view->GetFrameViewKind() == IPlixFrameView::kBoxScoreView) view->EnableRemoteStats(on);
}

void CMainFrame::OnConfigurations() {
    const auto& dialog = PlixAppLinks().configurationsDialog;
    if (!dialog) return;
    if (dialog(nullptr) && GKorvexActiveCompClient::IsCompOpen())
        if (IPlixFrameView* view = GetFrameView()) view->OnConfigurationChanged();
}

void CMainFrame::OnTeamsOrRostersEdited() {
    if (!GKorvexActiveCompClient::IsCompOpen()) return;
    if (IPlixFrameView* view = GetFrameView()) view->OnRostersEdited();
    // The webcast's plays name teams and players as they were when typed.
    GetWebCast().PublishAgain();
    OnUpdateFrameTitle();
}

void CMainFrame::CheckPbpForErrors() {
    IPlixFrameView* view = GetFrameView();
    if (!view || view->GetFrameViewKind() != IPlixFrameView::kPlayByPlayView) return;
    if (CKorvexPlaybyPlayMediator* mediator = GKorvexPlaybyPlayMediatorClient::GetMediator())
        mediator->SetStatusBar(m_statusBar);
    view->CheckForErrors();
}

void CMainFrame::ShowTwitterBar(int show) {
    if (show) {
        // The frame's keys stay as they are: they belong to the window, not
        // to a table the bar could replace.
        int on = 1;
        if (!CKvRegistry().GetShowdlgbarTwitter(&on)) on = 1;
        if (on) ShowControlBar(GetTwitterDock(), true);
    } else if (IsTwitterBarVisible()) {
        ShowControlBar(GetTwitterDock(), false);
    }
}

void CMainFrame::RebuildCompetition() {
    CKorvexPlaybyPlayMediator* mediator = GKorvexPlaybyPlayMediatorClient::GetMediator();
    // A rebuild that fails has told the user and put everything back.
    if (!mediator || !mediator->RebuildComp(1)) return;
}

void CMainFrame::FinishMatch() {
    if (!GKorvexActiveCompClient::IsCompOpen() || GKorvexActiveCompClient::IsCompFinished()) return;
    IPlixFrameView* view = GetFrameView();
    if (view && view->GetFrameViewKind() != IPlixFrameView::kOtherView) view->OnMatchFinished();
}
