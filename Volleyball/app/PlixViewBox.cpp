#include "Volleyball/app/PlixViewBox.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QPushButton>

#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/pbp/KorvexWebCastClient.h"
#include "Korvex/core/records/KorvexActiveComp.h"
#include "Korvex/core/settings/KvRegistry.h"
#include "Korvex/gui/KorvexIcons.h"
#include "Korvex/gui/KorvexMainFrame.h"
#include "Korvex/gui/KorvexTabListGroup.h"
#include "Platform/Format.h"
#include "Volleyball/app/MainFrame.h"
#include "Volleyball/app/PlixDlgBalance.h"
#include "Volleyball/app/PlixGameScoreListCtrl.h"
#include "Volleyball/app/PlixRemoteStatsPortEx.h"
#include "Volleyball/app/PlixResource.h"
#include "Volleyball/stats/PlixColumnTable.h"
#include "Volleyball/stats/PlixCompRec.h"
#include "Volleyball/stats/PlixRemoteStatsData.h"

namespace {

// The statistics columns; " K " and " E " take other flags game by game.
const SPlixColumnDef kStatsColumns[] = {
    {" # ", "NUMBER", 0x0872, "Player's Jersey Number", 0, 0, false, 0},
    {"Player", "LASTNAME", 0x1074, "Player's Name", 0, 80, false, 0},
    {"GP ", "PLAYED", 0x2102, "Game Played", 1, 0, false, 0},
    {"GS ", "STARTED", 0x2102, "Game Started", 1, 0, false, 0},
    {" K ", "K", 0x2342, "Kills", 1, 0, false, 0},
    {" E ", "E", 0x2342, "Attack Errors", 1, 0, false, 0},
    {"TA ", "TotAttacks", 0x8342, "Total Attacks", 0, 0, true, 0},
    {" PCT ", "AttacksPct", 0x8072, "Attack% or Hitting%  --> (Kills-Errors)/Total Attacks", 0, 0, true, 3},
    {" A ", "ASSIST", 0x2142, "Assists", 1, 0, false, 0},
    {"AE ", "EASSIST", 0x2142, "Assist Errors", 1, 0, false, 0},
    {"TAA", "TotAssAtt", 0x8142, "Total Assist Attempts", 0, 0, true, 0},
    {"BHE", "BHE", 0x2142, "Ball Handling Errors", 1, 0, false, 0},
    {"SA ", "SA", 0x2142, "Service Aces", 1, 0, false, 0},
    {"SE ", "SE", 0x2142, "Service Errors", 1, 0, false, 0},
    {"TSA", "TotServes", 0x8142, "Total Serve Attempts", 0, 0, true, 0},
    {"REC", "REC", 0x2142, "Service Receptions", 1, 0, false, 0},
    {"RE ", "RE", 0x2142, "Service Reception Errors", 1, 0, false, 0},
    {"DIG", "DIG", 0x2142, "Defensive Digs", 1, 0, false, 0},
    {"BS ", "BS", 0x2142, "Block Solos", 1, 0, false, 0},
    {"BA ", "BA", 0x2142, "Block Assists", 1, 0, false, 0},
    {"BE ", "BE", 0x2142, "Block Errors", 1, 0, false, 0},
    {"ZBS", "OBLOCKS", 0x2142, "Zero Block Solos", 1, 0, false, 0},
    {"ZBA", "OBLOCKA", 0x2142, "Zero Block Assists", 1, 0, false, 0},
    {"UD1", "USERDEF1", 0x2142, "User Defined Stat #1", 1, 0, false, 0},
    {"UD2", "USERDEF2", 0x2142, "User Defined Stat #2", 1, 0, false, 0},
    {"UD3", "USERDEF3", 0x2142, "User Defined Stat #3", 1, 0, false, 0},
};

const SPlixColumnDef kPassColumns[] = {
    {" # ", "NUMBER", 0x0872, "Player's Jersey Number", 0, 0, false, 0},
    {"Player", "LASTNAME", 0x1074, "Player's Name", 0, 80, false, 0},
    {"PO ", "RE", 0x2142,
     "Worst rating. Same as Service Reception Error (RE). The other team must have had a Service Ace.", 1, 0, false, 0},
    {"P1 ", "P1", 0x2142, "Poor rating. Serve reception that leaves a setter only limited options.", 1, 0, false, 0},
    {"P2 ", "P2", 0x2142, "Good rating. Serve reception that does not allow a middle attack.", 1, 0, false, 0},
    {"P3 ", "P3", 0x2142, "Best rating. Perfect serve reception that goes directly to the target area.", 1, 0, false,
     0},
    {"TA ", "PATT", 0x2142,
     "Total Service Reception Attempts.  Should be equal to P0+P1+P2+P3...or same as Stats RE + REC.", 1, 0, false, 0},
    {"Pts ", "PTOT", 0x2142, "Total Points from service reception ratings.", 1, 0, false, 0},
    {"Avg", "PassRateAvg", 0x8052, "Serve Reception (Pass) Rating Average", 0, 0, true, 2},
};

}  // namespace

CPlixViewBox::CPlixViewBox(QWidget* parent) : CPlixView(IDD_FORM_BOX_SCORE, parent) {
    m_gameLabel = new QLabel("Select &Game:", this);
    m_gameLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_playerDisplay = new QLabel("## Player", this);
    m_playerDisplay->setAlignment(Qt::AlignCenter);
    m_plus = new QPushButton("+", this);
    m_minus = new QPushButton("-", this);
    m_gameSelector = new QComboBox(this);
    m_gameLabel->setBuddy(m_gameSelector);
    m_lineScore = new CPlixGameScoreListCtrl(this);
    m_visitorStats = new CPlixViewBoxListCtrl(this);
    m_homeStats = new CPlixViewBoxListCtrl(this);
    m_visitorPass = new CPlixViewBoxListCtrl(this);
    m_homePass = new CPlixViewBoxListCtrl(this);
    m_teamTabs = new CKorvexTabListGroup(this);
    m_visitorTabs = new CKorvexTabListGroup(this);
    m_homeTabs = new CKorvexTabListGroup(this);
    m_remoteStatsPort = std::make_unique<CPlixRemoteStatsPortEx>();
    m_currentGrid = m_homeStats;
    m_initialUpdatePending = 1;
    m_gameLabel->hide();
    m_gameSelector->hide();
    // The form's sizes; the layout moves them.
    m_gameLabel->setGeometry(0, 8, 80, 22);
    m_gameSelector->setGeometry(0, 8, 80, 22);
    m_playerDisplay->setGeometry(0, 34, 200, 18);
    m_plus->resize(80, 26);
    m_minus->resize(80, 26);

    for (CKorvexStatisticsList* list : std::initializer_list<CKorvexStatisticsList*>{
             m_homeStats, m_visitorStats, m_lineScore, m_homePass, m_visitorPass})
        list->installEventFilter(this);
    for (CPlixViewBoxListCtrl* grid : {m_visitorStats, m_homeStats, m_visitorPass, m_homePass})
        grid->SetSiblingSync([this](CPlixViewBoxListCtrl* g, int row, const std::string& field,
                                    const std::string& text) { SyncSiblingCell(g, row, field, text); });
    connect(m_plus, &QPushButton::clicked, this, [this] { OnPlus(); });
    connect(m_minus, &QPushButton::clicked, this, [this] { OnMinus(); });
    connect(m_gameSelector, &QComboBox::activated, this, [this] { OnSelchangeGame(); });
    // A chosen tab shows its list (or its team's lists).
    for (CKorvexTabListGroup* tabs : {m_teamTabs, m_homeTabs, m_visitorTabs})
        connect(tabs, &CKorvexTabListGroup::SelectionChanged, this, [this, tabs](int index) {
            tabs->ShowList(index);
            FollowShownList();
        });
    AddCommands();
}

CPlixViewBox::~CPlixViewBox() {
    if (m_remoteStatsPort->IsOpen()) m_remoteStatsPort->Close();
}

void CPlixViewBox::AddCommands() {
    m_commands.OnCommand(ID_VIEW_BOTH_TEAMS, [this] { OnViewBothTeams(); });
    m_commands.OnCommand(ID_VIEW_HOME_ONLY, [this] { OnViewHomeTeamOnly(); });
    m_commands.OnCommand(ID_VIEW_VISITOR_ONLY, [this] { OnViewVisitingTeamOnly(); });
    m_commands.OnCommand(ID_GAME_BALANCE, [this] { OnBalanceBox(); });
    m_commands.OnCommand(ID_GAME_MATCH_FINISHED, [this] { OnMatchFinished(); });
    m_commands.OnUpdate(ID_VIEW_BOTH_TEAMS, [this](CKorvexCmdUI& ui) {
        ui.Enable(true);
        ui.SetCheck(m_teamTabs->ShowsAllLists() ? 1 : 0);
    });
    m_commands.OnUpdate(ID_VIEW_HOME_ONLY, [this](CKorvexCmdUI& ui) {
        ui.Enable(true);
        ui.SetCheck(m_teamTabs->GetCurSel() == 0 && !m_teamTabs->ShowsAllLists() ? 1 : 0);
    });
    m_commands.OnUpdate(ID_VIEW_VISITOR_ONLY, [this](CKorvexCmdUI& ui) {
        ui.Enable(true);
        ui.SetCheck(m_teamTabs->GetCurSel() == 1 && !m_teamTabs->ShowsAllLists() ? 1 : 0);
    });
    m_commands.OnUpdate(ID_GAME_MATCH_FINISHED, [this](CKorvexCmdUI& ui) {
        ui.SetCheck(GKorvexActiveCompClient::IsCompFinished() ? 1 : 0);
        ui.Enable(GKorvexActiveCompClient::IsCompOpen() && GetViewMode() == GKorvexActiveCompClient::GetEntryMode());
    });
}

void CPlixViewBox::BuildColumns(CKorvexColumnArray& columns, bool passRatings) const {
    const bool gameByGame = GetViewMode() == 1;
    if (passRatings) {
        PlixAddColumns(columns, kPassColumns);
        return;
    }
    // Kills and errors are flagged otherwise game by game.
    for (const SPlixColumnDef& c : kStatsColumns) {
        const bool attack = std::string(c.field) == "K" || std::string(c.field) == "E";
        PlixAddColumn(columns, c, gameByGame && attack ? 0x2162u : c.flags);
    }
}

void CPlixViewBox::OnInitialUpdate() {
    int both = 0;
    CKvRegistry().GetShowBothTeams(&both);
    m_teamDisplayMode = both ? 2 : 1;
    if (m_initialUpdatePending) {
        // Our own icons: the first run only.
        m_plus->setIcon(KorvexTextIcon("+"));
        m_minus->setIcon(KorvexTextIcon("-"));
        ++m_iconBuilds;
    }
    CKorvexDBActiveComp* active = GKorvexActiveCompClient::GetActiveComp();
    if (!active) return;
    const CKorvexDBCompRec& comp = active->GetComp();
    const TTmID visitor(comp.V_TMID), home(comp.H_TMID);
    const int games = comp.NUMPERIODS;

    m_lineScore->SetViewMode(GetViewMode());
    m_lineScore->InitializeList(1, 0);
    if (GetViewMode() == 1) m_lineScore->SetHighlightCurrentPeriod(1);

    for (CPlixViewBoxListCtrl* grid : {m_visitorStats, m_homeStats, m_visitorPass, m_homePass})
        grid->SetViewMode(GetViewMode());
    CKorvexColumnArray columns;
    BuildColumns(columns, false);
    const int name = columns.GetColFromStat("LASTNAME");
    columns.SetColumnHeader(name, visitor.GetAbbr());
    m_visitorStats->InitializeList(visitor, games, columns, 1);
    columns.SetColumnHeader(name, home.GetAbbr());
    m_homeStats->InitializeList(home, games, columns, 1);
    columns.RemoveAll();
    BuildColumns(columns, true);
    columns.SetColumnHeader(name, visitor.GetAbbr());
    m_visitorPass->InitializeList(visitor, games, columns, 1);
    columns.SetColumnHeader(name, home.GetAbbr());
    m_homePass->InitializeList(home, games, columns, 1);

    // The tabs hold their lists once; a later initial update keeps them.
    if (m_teamTabs->GetListCount() == 0) {
        m_homeTabs->AddList(m_homeStats, "Stats");
        m_homeTabs->AddList(m_homePass, "Pass Rating");
        m_homeTabs->InitializeGroup();
        m_visitorTabs->AddList(m_visitorStats, "Stats");
        m_visitorTabs->AddList(m_visitorPass, "Pass Rating");
        m_visitorTabs->InitializeGroup();
        m_teamTabs->AddList(m_homeTabs, GActiveTeam::GetHomeTMID().GetAbbr());
        m_teamTabs->AddList(m_visitorTabs, GActiveTeam::GetVisitorTMID().GetAbbr());
        m_teamTabs->InitializeGroup();
    }
    m_teamTabs->ShowList(-1);

    m_gameSelector->clear();
    for (int g = 1; g <= games; ++g) m_gameSelector->addItem(QString::fromStdString(Format("%d", g)));
    const int mode = GKorvexActiveCompClient::GetEntryMode();
    if (mode == 1) {
        GKorvexActiveCompClient::SetOpenPeriod(1);
        m_gameSelector->setCurrentIndex(0);
    } else if (mode >= 2) {
        m_gameSelector->setCurrentIndex(GKorvexActiveCompClient::GetOpenPeriod() - 1);
    } else {
        m_gameSelector->setCurrentIndex(-1);
    }
    if (mode >= 1) {
        // The grids show the selected game.
        for (CPlixViewBoxListCtrl* grid : {m_homeStats, m_homePass, m_visitorStats, m_visitorPass})
            grid->ChangeStatsPeriod();
    }

    m_playerDisplay->setText("");
    m_visitorStats->SetPlayerStatic(m_playerDisplay);
    m_homeStats->SetPlayerStatic(m_playerDisplay);

    int allow = 0;
    CKvRegistry().GetAllowRemoteStatsEntry(&allow);
    // A match another program holds takes no remote lines here, and the port
    // is that program's to open.
    // The port of the box-score view this one replaces (the scorer switched
    // between the two box scores) is taken over open: the station's lines
    // keep arriving on it, and those it received before are this view's.
    // The lines it dropped before are counted once.
    long long droppedCounted = 0;
    if (auto* frame = dynamic_cast<CMainFrame*>(GetFrame()))
        if (std::unique_ptr<CPlixRemoteStatsPortEx> handed = frame->TakeHandedRemoteStatsPort(droppedCounted)) {
            m_remoteStatsPort = std::move(handed);
            m_portDroppedReported = droppedCounted;
        }
    if (allow && mode <= 1 && !GKorvexActiveCompClient::IsCompReadOnly() &&
        (m_remoteStatsPort->IsOpen() || m_remoteStatsPort->Open()))
        m_remoteStatsPort->SetTargetThread(GetFrame());
    else if (m_remoteStatsPort->IsOpen())
        m_remoteStatsPort->Close();
    m_initialUpdatePending = 0;
    UpdateView();
    OnRecalc(0, kRecalcLayout);
}

void CPlixViewBox::OnClose() {
    if (m_remoteStatsPort->IsOpen()) m_remoteStatsPort->Close();
}

long CPlixViewBox::OnRecalc(long wParam, long lParam) {
    (void)wParam;
    if (lParam != kRecalcLayout) return 0;
    const int w = width(), h = height();
    m_lineScore->hide();
    m_lineScore->setGeometry(5, 5, w / 3 + 1, m_lineScore->TwoRowHeight());
    const QRect l = m_lineScore->geometry();
    m_lineScore->show();
    m_gameLabel->move(l.right() + 5, m_gameLabel->y());
    m_gameSelector->setGeometry(l.right() + m_gameLabel->width() + 10, m_gameLabel->y(), m_gameLabel->width(),
                                m_gameLabel->height());
    m_playerDisplay->move(l.right() + 5, m_playerDisplay->y());
    const QSize button = m_plus->size();
    m_plus->move(w - 2 * button.width(), 4);
    m_minus->setGeometry(w - 2 * button.width(), button.height() + 4, button.width(), button.height());
    m_teamTabs->setGeometry(4, l.bottom() + 8, w - 8, h - l.bottom() - 8);
    if (m_teamDisplayMode == 2) {
        m_teamTabs->ShowAllLists();
    } else {
        m_teamTabs->ShowSingleList();
        m_teamTabs->ShowList(-1);
    }
    return 1;
}

void CPlixViewBox::UpdateView() {
    UpdateViewTeamControls(TTmID());
    UpdateViewPlayerControls(TTmID());
}

void CPlixViewBox::UpdateViewTeamControls(TTmID team) {
    (void)team;
    m_lineScore->UpdateStatsList();
    const bool byGame = GetViewMode() == 1;
    m_gameLabel->setVisible(byGame);
    m_gameSelector->setVisible(byGame);
}

void CPlixViewBox::UpdateViewPlayerControls(TTmID team) {
    if (!team.IsValid() || team == TTmID(m_visitorStats->GetTeam().GetValue())) {
        m_visitorStats->UpdateStatsList();
        m_visitorPass->UpdateStatsList();
    }
    if (!team.IsValid() || team == TTmID(m_homeStats->GetTeam().GetValue())) {
        m_homeStats->UpdateStatsList();
        m_homePass->UpdateStatsList();
    }
}

void CPlixViewBox::GetLastEdit() {
    m_lineScore->SetBufferToCell();
    for (CPlixViewBoxListCtrl* grid : {m_homeStats, m_homePass, m_visitorStats, m_visitorPass}) grid->SetBufferToCell();
}

void CPlixViewBox::SyncSiblingCell(CPlixViewBoxListCtrl* grid, int row, const std::string& field,
                                   const std::string& text) {
    CPlixViewBoxListCtrl* sibling = grid == m_homeStats      ? m_homePass
                                    : grid == m_homePass     ? m_homeStats
                                    : grid == m_visitorStats ? m_visitorPass
                                    : grid == m_visitorPass  ? m_visitorStats
                                                             : nullptr;
    if (sibling) sibling->UpdateFieldCell(row, field, text);
}

void CPlixViewBox::OnMatchEdited() {
    CKorvexDBActiveComp* active = GKorvexActiveCompClient::GetActiveComp();
    if (!active || active->GetComp().NUMPERIODS == m_gameSelector->count()) return;
    // Grids, game rows and the selector were built for the games the match
    // had: scorer's and station's figures would go to a game it no longer
    // has, or miss the games it gained.
    const int open = GKorvexActiveCompClient::GetOpenPeriod();
    OnInitialUpdate();
    if (GKorvexActiveCompClient::GetEntryMode() == 1 && open > 1 && open <= m_gameSelector->count()) {
        m_gameSelector->setCurrentIndex(open - 1);
        OnSelchangeGame();
    }
}

void CPlixViewBox::OnRostersEdited() {
    // The grids' rows are the rosters as they were read: what was being
    // typed is stored first, then the rows are read again.
    GetLastEdit();
    UpdateView();
}

void CPlixViewBox::OnSelchangeGame() {
    const int i = m_gameSelector->currentIndex();
    if (i >= 0) {
        GKorvexActiveCompClient::SetOpenPeriod(i + 1);
        for (CPlixViewBoxListCtrl* grid : {m_homeStats, m_homePass, m_visitorStats, m_visitorPass})
            grid->ChangeStatsPeriod();
        if (GKorvexActiveCompClient::GetEntryMode() == 1)
            if (CKorvexWebCast* cast = GKorvexWebCast::GetWebCast()) cast->SetOption("CurPeriod", Format("%d", i + 1));
    }
    m_lineScore->UpdateStatsList();
}

bool CPlixViewBox::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn)
        if (auto* list = qobject_cast<CKorvexStatisticsList*>(watched)) SetCurrentGrid(list);
    return CPlixView::eventFilter(watched, event);
}

void CPlixViewBox::OnPlus() {
    if (auto* grid = dynamic_cast<CPlixViewBoxListCtrl*>(m_currentGrid)) grid->IncrementStat(1);
    if (m_currentGrid == m_lineScore) StepLineScore(1);
    if (m_currentGrid) m_currentGrid->setFocus();
}

void CPlixViewBox::OnMinus() {
    if (auto* grid = dynamic_cast<CPlixViewBoxListCtrl*>(m_currentGrid)) grid->DecrementStat();
    if (m_currentGrid == m_lineScore) StepLineScore(-1);
    if (m_currentGrid) m_currentGrid->setFocus();
}

int CPlixViewBox::StepLineScore(int amount) {
    return amount < 0 ? m_lineScore->DecrementTeamScore() : m_lineScore->IncrementTeamScore(amount);
}

void CPlixViewBox::SetCurrentGrid(CKorvexStatisticsList* list) {
    m_currentGrid = list;
    // The label above the grids names the player "+" steps, not the last
    // one chosen in another grid (a tab or the focus moved on).
    if (auto* grid = dynamic_cast<CPlixViewBoxListCtrl*>(list)) grid->ShowCurrentPlayer(grid->GetSelectedRow());
}

void CPlixViewBox::FollowShownList() {
    if (!m_currentGrid || m_currentGrid->isVisibleTo(this)) return;
    // "+" and "-" step what the scorer sees: the list a tab hid hands over
    // to the list shown in its place (the hidden grid's cell was stepped,
    // another team's or another grid's, out of sight).
    // The hidden grid's team while its lists show (both teams shown), else
    // the team shown in its place.
    CKorvexTabListGroup* team = m_currentGrid->parentWidget() == m_visitorTabs ? m_visitorTabs : m_homeTabs;
    if (!team->isVisibleTo(this)) team = team == m_homeTabs ? m_visitorTabs : m_homeTabs;
    auto* shown = qobject_cast<CKorvexStatisticsList*>(team->GetList(team->GetCurSel()));
    if (!shown || !shown->isVisibleTo(this)) return;
    SetCurrentGrid(shown);
    shown->setFocus(Qt::TabFocusReason);
}

void CPlixViewBox::OnViewBothTeams() {
    if (!m_teamTabs->ShowsAllLists()) m_teamTabs->ShowAllLists();
    m_teamDisplayMode = 2;
}

void CPlixViewBox::OnViewHomeTeamOnly() {
    if (m_teamTabs->ShowsAllLists()) m_teamTabs->ShowSingleList();
    m_teamTabs->ShowList(0);
    m_teamDisplayMode = 1;
    FollowShownList();
}

void CPlixViewBox::OnViewVisitingTeamOnly() {
    if (m_teamTabs->ShowsAllLists()) m_teamTabs->ShowSingleList();
    m_teamTabs->ShowList(1);
    m_teamDisplayMode = 1;
    FollowShownList();
}

void CPlixViewBox::OnBalanceBox() {
    // The pages balance what the screen shows: by match, the whole match.
    PlixRunBalanceSheet(GKorvexActiveCompClient::GetEntryMode() == 0 ? 1 : 0, GetViewMode() == 0);
}

void CPlixViewBox::OnMatchFinished() {
    // The figure being typed belongs to the match still open for entry.
    GetLastEdit();
    if (GKorvexActiveCompClient::IsCompFinished()) {
        if (!GKorvexActiveCompClient::SetStatusAndSaveRecord(eCompInProgress)) return;  // shown
    } else {
        if (!GKorvexActiveCompClient::SetStatusAndSaveRecord(eCompFinished)) return;  // shown
        CPlixCompRec rec;
        rec.SetAutoNumber(GKorvexActiveCompClient::GetOpenCompIDValue());
        if (!rec.UpdateTeamGamesPlayed()) return;  // shown
        // The recount may have left the match fewer games (made for five,
        // won 3-0): the screen shows the games it has now, or a figure
        // typed once it is reopened went into a game it no longer has.
        if (CKorvexDBActiveComp* active = GKorvexActiveCompClient::GetActiveComp()) active->GetComp().GetRecord();
        OnMatchEdited();
        UpdateView();
    }
    if (GetFrame()) GetFrame()->UpdateCommandUI();
}

// ----- the remote-stats link

void CPlixViewBox::ApplyRemoteStats(CPlixRemoteStatsData& data) { ApplyRemoteStats(&data); }

int CPlixViewBox::ApplyRemoteStats(CPlixRemoteStatsData* data) {
    if (!data || GKorvexActiveCompClient::IsCompFinished() || GKorvexActiveCompClient::IsCompReadOnly()) return 0;
    const int gameByGame = GKorvexActiveCompClient::GetEntryMode() == 1 ? 1 : 0;
    SPlixRemoteCommand command;
    if (!(m_inRemoteBatch ? PlixReadRemoteCommand(*data, m_remoteHome, command)
                          : PlixReadRemoteCommand(*data, command)))
        return 0;
    // Figures of a game the match does not have yet (its games not raised in
    // the match dialog) would land in the game open now.
    if (gameByGame && (command.kind == SPlixRemoteCommand::kIncrement || command.kind == SPlixRemoteCommand::kSubIn) &&
        command.game >= 1 && command.game <= 5 && command.game > m_gameSelector->count())
        return 0;
    switch (command.kind) {
        case SPlixRemoteCommand::kIncrement: {
            SelectRemoteGame(*data, gameByGame, 0);
            ShowRemoteGame();  // the grids credit the game they show
            for (CPlixViewBoxListCtrl* grid : {m_visitorStats, m_homeStats})
                if (grid->ApplyRemoteStat(data)) {
                    if (m_inRemoteBatch) m_remoteChanged.insert(grid);
                    return 1;
                }
            return 0;
        }
        case SPlixRemoteCommand::kPeriod:
            SelectRemoteGame(*data, gameByGame, 1);
            return 1;
        case SPlixRemoteCommand::kSubOut:
            if (m_inRemoteBatch) m_remoteChanged.insert({m_homeStats, m_visitorStats});
            return PlixRemoteSubOut(command.player);
        case SPlixRemoteCommand::kSubIn: {
            SelectRemoteGame(*data, gameByGame, 0);
            const int done = PlixRemoteSubIn(command.player, command.game, gameByGame != 0);
            if (m_inRemoteBatch) {
                m_remoteChanged.insert({m_homeStats, m_visitorStats});
            } else {
                m_homeStats->UpdateStatsListWhenNotTyping();
                m_visitorStats->UpdateStatsListWhenNotTyping();
            }
            return done;
        }
        case SPlixRemoteCommand::kSet:
            break;
    }
    return 0;
}

IPlixFrameView::SRemoteBatch CPlixViewBox::ApplyRemoteStatsBatch(RemoteLines& lines,
                                                                 std::chrono::steady_clock::time_point until) {
    long long taken = 0, failed = 0;
    m_inRemoteBatch = true;
    // The batch's one refresh below shows the derived cells of every line.
    for (CPlixViewBoxListCtrl* grid : {m_homeStats, m_visitorStats}) grid->HoldDerivedCells(true);
    // One action: each line's own action joins it as a savepoint, or its
    // one write is made whole or not at all, so a line that fails leaves
    // the others standing.
    const int done = KorvexWrite([&] {
        // No line changes a team's name: it is read once for the batch.
        m_remoteHome = GKorvexActiveCompClient::IsCompOpen() ? GActiveTeam::GetHomeTMID().GetShortName() : "";
        do {
            const std::unique_ptr<CPlixRemoteStatsData> line = std::move(lines.front());
            lines.pop_front();
            ++taken;
            if (ApplyRemoteStats(line.get())) continue;
            // SET is a line to accept that changes nothing.
            SPlixRemoteCommand command;
            if (!PlixReadRemoteCommand(*line, m_remoteHome, command) || command.kind != SPlixRemoteCommand::kSet)
                ++failed;
        } while (!lines.empty() && std::chrono::steady_clock::now() < until);
        return 1;
    });
    m_inRemoteBatch = false;
    for (CPlixViewBoxListCtrl* grid : {m_homeStats, m_visitorStats}) grid->HoldDerivedCells(false);
    ShowRemoteGame();
    if (m_remoteTeamControls) {
        m_remoteTeamControls = false;
        UpdateViewTeamControls(TTmID());
    }
    // The refresh waits for the next turn of the event loop: what the window
    // has waiting meanwhile (input, painting) goes first, and batches that
    // follow before it share it.
    if (!m_remoteChanged.empty() && !m_remoteRefreshPosted) {
        m_remoteRefreshPosted = true;
        QMetaObject::invokeMethod(
            this, [this] { RefreshRemoteChanged(); }, Qt::QueuedConnection);
    }
    const long long atPort = m_remoteStatsPort->GetDroppedCount();
    SRemoteBatch batch;
    batch.applied = done ? taken - failed : 0;
    batch.dropped = (taken - batch.applied) + (atPort - m_portDroppedReported);
    m_portDroppedReported = atPort;
    return batch;
}

void CPlixViewBox::RefreshRemoteChanged() {
    m_remoteRefreshPosted = false;
    // Each grid a line changed, from the season as the batches left it.
    const std::set<CPlixViewBoxListCtrl*> changed = std::move(m_remoteChanged);
    m_remoteChanged.clear();
    if (!GKorvexActiveCompClient::IsCompOpen()) return;
    for (CPlixViewBoxListCtrl* grid : changed) grid->UpdateStatsListWhenNotTyping();
}

int CPlixViewBox::SelectRemoteGame(const CPlixRemoteStatsData& data, int gameByGame, int notify) {
    long long game = 0;
    if (!PlixReadRemoteNumber(data.Game, false, 5, game) || game < 1) return 0;
    int switched = 0;
    if (game != GKorvexActiveCompClient::GetOpenPeriod() && gameByGame && game <= m_gameSelector->count()) {
        // What the scorer is typing belongs to the game shown until now.
        GetLastEdit();
        m_gameSelector->setCurrentIndex(static_cast<int>(game) - 1);
        if (m_inRemoteBatch) {
            GKorvexActiveCompClient::SetOpenPeriod(static_cast<int>(game));
            m_remoteGameSwitched = true;
        } else {
            OnSelchangeGame();
        }
        switched = 1;
    }
    // The match's screens show every team again.
    if (notify && m_inRemoteBatch)
        m_remoteTeamControls = true;
    else if (notify)
        UpdateViewTeamControls(TTmID());
    return switched;
}

void CPlixViewBox::ShowRemoteGame() {
    if (!m_remoteGameSwitched) return;
    m_remoteGameSwitched = false;
    OnSelchangeGame();
}

unsigned long long CPlixViewBox::GetRemoteLinkId() const { return m_remoteStatsPort->GetLinkId(); }

std::unique_ptr<CPlixRemoteStatsPortEx> CPlixViewBox::TakeRemoteStatsPort(long long& droppedCounted) {
    if (!m_remoteStatsPort->IsOpen()) return nullptr;
    droppedCounted = std::exchange(m_portDroppedReported, 0);
    return std::exchange(m_remoteStatsPort, std::make_unique<CPlixRemoteStatsPortEx>());
}

int CPlixViewBox::EnableRemoteStats(int enable) {
    if (GKorvexActiveCompClient::GetEntryMode() > 1) return 0;
    // A match another program holds takes no remote lines here.
    if (enable && GKorvexActiveCompClient::IsCompReadOnly()) return 0;
    if (enable) {
        if (!m_remoteStatsPort->IsOpen() && !m_remoteStatsPort->Open()) return 0;  // shown
    } else if (m_remoteStatsPort->IsOpen()) {
        m_remoteStatsPort->Close();
    }
    return 1;
}
