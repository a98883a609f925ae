#include "Volleyball/app/PlixViewPbp.h"

#include <QApplication>
#include <QDockWidget>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTabBar>

#include "Korvex/core/pbp/KorvexPbpDoc.h"
#include "Korvex/core/pbp/KorvexPbpEditor.h"
#include "Korvex/core/records/KorvexActiveComp.h"
#include "Korvex/core/records/KorvexDBRecord.h"
#include "Korvex/core/settings/KvRegistry.h"
#include "Korvex/core/shell/KorvexTwitter.h"
#include "Korvex/gui/KorvexDlgBarTwitter.h"
#include "Korvex/gui/KorvexMainFrame.h"
#include "Korvex/gui/KorvexQtText.h"
#include "Korvex/gui/KorvexStatusBar.h"
#include "Platform/Format.h"
#include "Platform/UIService.h"
#include "Volleyball/app/PlixPlayEntryDialog.h"
#include "Volleyball/app/PlixRegistry.h"
#include "Volleyball/app/PlixResource.h"
#include "Volleyball/app/PlixViewFactory.h"
#include "Volleyball/exchange/PlixPlayedScores.h"
#include "Volleyball/model/PlixDocumentChecker.h"
#include "Volleyball/model/PlixEvent.h"
#include "Volleyball/model/PlixGame.h"
#include "Volleyball/model/PlixSegment.h"

const char* const CPlixViewPbp::kStartersFirstMessage =
    "Please enter starters for both teams before using the Quick Sub Buttons.";
const char* const CPlixViewPbp::kAlreadyInGameMessage = " is already in the game.";
const char* const CPlixViewPbp::kSwapFailedMessage = "Unable to Swap teams";

namespace {

// Form 101 in dialog units, shown at this many pixels per unit.
constexpr double kUnitX = 1.75, kUnitY = 1.9;
QRect Form(int x, int y, int w, int h) {
    return QRect(static_cast<int>(x * kUnitX), static_cast<int>(y * kUnitY), static_cast<int>(w * kUnitX),
                 static_cast<int>(h * kUnitY));
}
constexpr int kQuickSubTop[6] = {21, 37, 52, 68, 84, 100};
constexpr int kFirstQuickSubId = 1182;  // H1; V1 is 1188
constexpr int kIdHomeButton = 1005, kIdVisitorButton = 1024;

// Whether a substitute chosen for a quick-sub button is still on the team's
// roster as the substitution menu offers it: active, under a number, not
// the team player. One made inactive is still found by his number where he
// has played in the open match, but the menu no longer offers him.
bool QuickSubOnRoster(TPlrID substitute, TTmID team) {
    CKorvexDBPlayerRec record(substitute);
    if (!record.GetRecord() || !record.PLRACTIVE || record.TMID != team.GetValue()) return false;
    const std::string number = Trim(record.NUMBER);
    return !number.empty() && number != "TM";
}

// Ctrl+X and Ctrl+L belong to the view's commands even while a field of the
// panel (which would take them as cut or select) has the focus.
// Also: after each key or click in the view, the team buttons and the
// commands follow what the entry changed.
class CLastPlayKeys : public QObject {
public:
    explicit CLastPlayKeys(CPlixViewPbp* view) : QObject(view), m_view(view) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyRelease || event->type() == QEvent::MouseButtonRelease) {
            auto* w = qobject_cast<QWidget*>(watched);
            // One follow-up for a burst of keys.
            if (w && m_view->isAncestorOf(w) && !m_pending) {
                m_pending = true;
                QMetaObject::invokeMethod(
                    m_view,
                    [this] {
                        m_pending = false;
                        m_view->FollowEntry();
                    },
                    Qt::QueuedConnection);
            }
            return false;
        }
        if (event->type() != QEvent::ShortcutOverride) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        auto* w = qobject_cast<QWidget*>(watched);
        if (key->modifiers() == Qt::ControlModifier && (key->key() == Qt::Key_X || key->key() == Qt::Key_L) && w &&
            m_view->isAncestorOf(w))
            return true;  // not taken by the field: the window's shortcut runs
        return false;
    }

private:
    CPlixViewPbp* m_view;
    bool m_pending = false;
};

}  // namespace

CPlixViewPbp::CPlixViewPbp() : CPlixView(IDD_FORM_PLAY_BY_PLAY) {
    for (QWidget* w : std::initializer_list<QWidget*>{&m_tabs, &m_tree, &m_visitorCourt, &m_homeCourt, &m_visitorButton,
                                                      &m_homeButton, &m_lineScore, &m_court})
        w->setParent(this);
    m_visitorButton.setText("&Visitor");
    m_homeButton.setText("&Home");
    for (CKorvexButtonST* b : {&m_visitorButton, &m_homeButton}) b->setCheckable(true);
    for (int i = 0; i < 12; ++i) {
        auto* button = new CKorvexButtonST(QString("%1%2").arg(i < 6 ? "H" : "V").arg(i % 6 + 1), this);
        m_quickSub[static_cast<size_t>(i)] = button;
        connect(button, &QPushButton::clicked, this, [this, i] {
            const bool ctrl = QApplication::keyboardModifiers().testFlag(Qt::ControlModifier);
            OnQuickSubButton(i, ctrl);
        });
    }
    connect(&m_homeButton, &QPushButton::clicked, this, [this] { ChooseTeam(GActiveTeam::GetHomeTMID()); });
    connect(&m_visitorButton, &QPushButton::clicked, this, [this] { ChooseTeam(GActiveTeam::GetVisitorTMID()); });
    connect(&m_tabs, &CKorvexTabListGroup::SelectionChanged, this, [this](int index) {
        m_tabs.SetCurSel(index);
        m_tabs.ShowSingleList();
        m_tabs.ShowList(-1);
        m_teamDisplayMode = 1;
        if (GetFrame()) GetFrame()->UpdateCommandUI();
    });
    qApp->installEventFilter(new CLastPlayKeys(this));
    AddCommands();
}

CPlixViewPbp::~CPlixViewPbp() { OnClose(); }

void CPlixViewPbp::Register() {
    CPlixViewFactory::RegisterViewClass("CPlixViewPbp", [] { return std::make_unique<CPlixViewPbp>(); });
}

// ----- start

void CPlixViewPbp::OnInitialUpdate() {
    const TTmID visitor = GActiveTeam::GetVisitorTMID(), home = GActiveTeam::GetHomeTMID();
    BindMediator();
    m_rules.LoadRules(GKorvexActiveCompClient::GetOpenSeason());
    // The season's rules read before the match is: a rules file that cannot
    // be read is told now, not after a rally was scored under the defaults.
    GPlixRulesClient::GetRules();
    LayOutControls();
    m_panel->EnablePlayEntry(1);
    m_visitorCourt.InitializeList(visitor);
    m_homeCourt.InitializeList(home);
    m_lineScore.InitializeList(0, 0);
    // Where rally entry starts is known before the match puts the panel in
    // its state.
    int attacker = 1;
    if (!CPlixRegistry().GetStartWithAttacker(&attacker)) attacker = 1;
    m_panel->SetStartWithAttacker(attacker);
    // The match file, reconciled with the season's statistics. An opened
    // match is put in its state, its list filled with it (the editor's
    // refresh).
    if (!m_mediator.OpenMatch(GKorvexActiveCompClient::GetOpenCompIDValue())) {
        m_panel->EnablePlayEntry(0);
        m_mediator.Initialize();
    }
    m_tabs.AddList(&m_homeStats, home.GetAbbr());
    m_tabs.AddList(&m_visitorStats, visitor.GetAbbr());
    m_teamDisplayMode = m_tabs.InitializeGroup();
    m_visitorStats.InitializeList(visitor, nullptr);
    m_homeStats.InitializeList(home, nullptr);

    CPlixRegistry settings;
    int both = 0, totals = 0;
    if (settings.GetShowBothTeams(&both) && both)
        ShowTeams(2, 0);
    else
        ShowTeams(1, 0);
    if (!settings.GetShowCompTotals(&totals)) totals = 0;
    m_mediator.SetShowCompTotals(totals);

    if (CKorvexMainFrame* frame = GetFrame()) {
        if (CKorvexTwitter* twitter = frame->GetTwitter()) {
            twitter->LoadTemplates(GKorvexActiveCompClient::GetOpenSeason());
            m_mediator.SetTweetBar(twitter->GetTwitterBar());
        }
    }
    // The view as UpdateView leaves it, but for the play-by-play list, which
    // the opening of the match has just filled: a long match's list is
    // built once.
    UpdateViewTeamControls(0);
    RefreshStatLists(0);
    UpdateQuickSubButtons();
    for (CKorvexButtonST* b : m_quickSub) b->SetFlat(0);
    m_mediator.SetActiveTeam(m_mediator.GetActiveTeam());
    SetActiveTeam(TTmID(m_mediator.GetActiveTeam()));
    // The team with the serve is marked from the start: the open rally's
    // when the match was left in one.
    m_lineScore.SetActiveTeam(m_mediator.GetServingTeam().GetValue());
    OnRecalc(0, kRecalcLayout);
    m_panel->setFocus();
}

void CPlixViewPbp::BindMediator() {
    GKorvexPlaybyPlayMediatorClient::SetMediator(&m_mediator);
    m_mediator.SetDocument(GetDocument());
    GKorvexEditorClient::SetEditor(m_mediator.GetEditor());
    m_mediator.SetInGameLists(&m_homeCourt, &m_visitorCourt);
    m_mediator.SetStatLists(&m_homeStats, &m_visitorStats);
    m_mediator.SetGameScore(&m_lineScore);
    m_mediator.SetView(this);
    m_mediator.SetTreeScreen(&m_tree);
    m_mediator.SetCheckerFactory(PlixDocumentCheckerFactory());
    if (CKorvexMainFrame* frame = GetFrame()) m_mediator.SetStatusBar(frame->GetKorvexStatusBar());
    m_tree.SetDocument(GetDocument());
    m_tree.SetMediator(&m_mediator);
}

void CPlixViewPbp::OnClose() {
    if (GKorvexPlaybyPlayMediatorClient::GetMediator() == &m_mediator)
        GKorvexPlaybyPlayMediatorClient::SetMediator(nullptr);
    if (GKorvexEditorClient::GetEditor() == m_mediator.GetEditor()) GKorvexEditorClient::SetEditor(nullptr);
    m_mediator.SetDialog(nullptr);
    m_mediator.SetInGameLists(nullptr, nullptr);
    m_mediator.SetStatLists(nullptr, nullptr);
    m_mediator.SetGameScore(nullptr);
    m_mediator.SetView(nullptr);
    m_mediator.SetTreeScreen(nullptr);
    m_mediator.SetStatusBar(nullptr);
    m_mediator.SetTweetBar(nullptr);
    m_mediator.SetDocument(nullptr);
    m_tree.SetMediator(nullptr);
    m_tree.SetDocument(nullptr);
}

void CPlixViewPbp::LayOutControls() {
    // The form's places, with the on-court lists wide enough for a number
    // and a name and the panel between the two sides as wide as it needs.
    const QRect button = Form(22, 3, 35, 14), list = Form(22, 20, 35, 94), quick = Form(1, 21, 19, 14);
    const int listWidth = std::max(list.width(), 136), gap = 4;
    m_panel = std::make_unique<CPlixPlayEntryDialog>(this);
    m_panel->setObjectName("59442");
    // The view given the focus (a match opened, a dialog closed) hands it to
    // the panel, which puts it in the field to type next.
    setFocusProxy(m_panel.get());
    // The scorer types into the panel, never into a list: a list clicked
    // (to choose an open rotation place, to look at a player's figures)
    // leaves the keyboard where it was, so the next rally's keys are
    // entered rather than lost in the list.
    for (QWidget* list : std::initializer_list<QWidget*>{&m_homeCourt, &m_visitorCourt, &m_homeStats, &m_visitorStats})
        list->setFocusPolicy(Qt::NoFocus);
    m_mediator.SetDialog(static_cast<IPlixPlayEntryPanel*>(m_panel.get()));
    const QSize panelSize = m_panel->sizeHint();
    const int listBottom = std::max(list.bottom(), button.top() + panelSize.height() - 1);
    int x = 2;
    for (int i = 0; i < 6; ++i)
        m_quickSub[static_cast<size_t>(6 + i)]->setGeometry(
            QRect(x, Form(1, kQuickSubTop[i], 19, 14).top(), quick.width(), quick.height()));
    x += quick.width() + gap;
    m_visitorButton.setGeometry(QRect(x, button.top(), listWidth, button.height()));
    m_visitorCourt.setGeometry(QRect(QPoint(x, list.top()), QPoint(x + listWidth - 1, listBottom)));
    x += listWidth + gap;
    m_panelRect = QRect(QPoint(x, button.top()),
                        QPoint(x + std::max(panelSize.width(), Form(0, 0, 199, 0).width()) - 1, listBottom));
    x = m_panelRect.right() + 1 + gap;
    m_homeButton.setGeometry(QRect(x, button.top(), listWidth, button.height()));
    m_homeCourt.setGeometry(QRect(QPoint(x, list.top()), QPoint(x + listWidth - 1, listBottom)));
    x += listWidth + gap;
    for (int i = 0; i < 6; ++i)
        m_quickSub[static_cast<size_t>(i)]->setGeometry(
            QRect(x, Form(1, kQuickSubTop[i], 19, 14).top(), quick.width(), quick.height()));
    const int bottom = listBottom;
    m_panel->setGeometry(m_panelRect);
    m_panel->InitializeEntryItems();
    m_panel->show();
    if (CKorvexMainFrame* frame = GetFrame()) {
        m_tweetBar = frame->GetTwitterBar();
        frame->ShowTwitterBar(1);
    }
    m_court.setGeometry(Form(83, 116, 207, 96).translated(0, bottom - Form(0, 0, 0, 114).height()));
    m_tree.setGeometry(QRect(QPoint(2, m_court.geometry().top()), QPoint(m_court.geometry().right(), 436)));
    m_tree.show();
    m_laidOut = true;
}

long CPlixViewPbp::OnRecalc(long wParam, long lParam) {
    if (lParam != kRecalcLayout || !m_laidOut) return 0;
    const QRect client = rect();
    QRect u = m_visitorCourt.geometry().united(m_homeCourt.geometry());
    u = u.united(m_quickSub[6]->geometry()).united(m_quickSub[0]->geometry());
    const int right = u.right() + 1, bottom = u.bottom() + 1;
    const int lineHeight = m_lineScore.TwoRowHeight();
    m_lineScore.setGeometry(right + 5, 5, std::max(40, client.width() - right - 10), lineHeight);
    m_lineScore.show();
    m_tree.setGeometry(4, bottom + 4, right - 4, std::max(20, client.height() - bottom - 8));
    const int top = m_lineScore.height() + 10;
    m_tabs.setGeometry(right + 4, top, std::max(40, client.width() - right - 8),
                       std::max(40, client.height() - (m_lineScore.geometry().bottom() + 1) - 10));
    if (m_teamDisplayMode == 2) {
        m_tabs.ShowAllLists();
    } else {
        m_tabs.ShowSingleList();
        m_tabs.ShowList(-1);
    }
    return CPlixView::OnRecalc(wParam, lParam);
}

// ----- shown state

void CPlixViewPbp::SetActiveTeam(TTmID team) {
    const bool home = team == GActiveTeam::GetHomeTMID();
    m_homeButton.SetCheck(home ? 1 : 0, 1);
    m_visitorButton.SetCheck(home ? 0 : 1, 1);
}

void CPlixViewPbp::UpdateView() {
    UpdateViewTeamControls(0);
    UpdateViewPlayerControls(0);
}

void CPlixViewPbp::UpdateViewTeamControls(unsigned long team) {
    (void)team;
    m_homeButton.setText(PlainCaption(GActiveTeam::GetHomeTMID().GetAbbr()));
    m_visitorButton.setText(PlainCaption(GActiveTeam::GetVisitorTMID().GetAbbr()));
    m_lineScore.UpdateStatsList();
}

void CPlixViewPbp::UpdateViewPlayerControls(unsigned long team) {
    RefreshStatLists(team);
    m_mediator.UpdateEditor();
}

void CPlixViewPbp::RefreshStatLists(unsigned long team) {
    if (team == 0 || team == GActiveTeam::GetHomeTMID().GetValue()) {
        m_homeStats.UpdateRoster();
        m_homeStats.UpdateStats();
    }
    if (team == 0 || team == GActiveTeam::GetVisitorTMID().GetValue()) {
        m_visitorStats.UpdateRoster();
        m_visitorStats.UpdateStats();
    }
}

// ----- quick substitutions

void CPlixViewPbp::UpdateQuickSubButtons() {
    for (int i = 0; i < 12; ++i) {
        CPlixInGameListCtrl& list = i < 6 ? m_homeCourt : m_visitorCourt;
        const TPlrID sub = m_mediator.GetQuickSub(TPlrID(list.GetPlayer(i % 6)));
        m_quickSub[static_cast<size_t>(i)]->setText(QString::fromStdString(sub.GetJerseyNumber()));
    }
}

void CPlixViewPbp::EnableQuickSubButtons(int enable) {
    for (CKorvexButtonST* b : m_quickSub) b->setEnabled(enable != 0);
}

void CPlixViewPbp::OnQuickSubButton(int index, bool ctrl) {
    CPlixInGameListCtrl& list = index < 6 ? m_homeCourt : m_visitorCourt;
    const TPlrID player(list.GetPlayer(index % 6));
    if (ctrl) {
        ClearQuickSub(player);
        return;
    }
    OnQuickSub(player, m_quickSub[static_cast<size_t>(index)]->geometry().center());
}

TPlrID CPlixViewPbp::QuickSubStillOnRoster(TPlrID player) {
    const TPlrID sub = m_mediator.GetQuickSub(player);
    if (!sub.IsValid() || QuickSubOnRoster(sub, player.GetTeam())) return sub;
    // Deleted or made inactive since he was chosen: a substitution naming
    // him would name a player the match file cannot find again.
    m_mediator.RemoveQuickSub(player);
    return TPlrID();
}

void CPlixViewPbp::ClearQuickSub(TPlrID player) {
    m_mediator.RemoveQuickSub(player);
    UpdateQuickSubButtons();
}

void CPlixViewPbp::OnQuickSub(TPlrID player, const QPoint& point) {
    (void)point;
    if (!player.IsValid()) {
        GetUIService().MessageBox(kStartersFirstMessage, "", MB_OK);
        return;
    }
    const TPlrID sub = QuickSubStillOnRoster(player);
    if (sub.IsValid() && (m_homeCourt.FindPlayer(sub) >= 0 || m_visitorCourt.FindPlayer(sub) >= 0)) {
        GetUIService().MessageBox(sub.GetLastName() + kAlreadyInGameMessage, "", MB_OK);
        return;
    }
    if (sub.IsValid()) {
        auto* play = new CPlixSegment(player.GetTeam(), CPlixSegment::kSubOrStarter, CPlixSegment::kSubSubstitution);
        play->SetPlayer(CPlixSegment::kSlotIn, sub.GetValue());
        play->SetPlayer(CPlixSegment::kSlotOut, player.GetValue());
        if (CKorvexPlaybyPlayMediator* med = GKorvexPlaybyPlayMediatorClient::GetMediator())
            (void)med->EnterPlay(play);  // a refusal has told the scorer why
        else
            delete play;
        AfterChange();
        return;
    }
    std::vector<SUIMenuItem> items{SUIMenuItem(-2, "Set Incoming Sub:"), SUIMenuItem::Separator()};
    for (const CKorvexDBPlayerRec& p : CKorvexDBPlayerRec::GetArray(player.GetTeam(), 1, {"NUMBER"}, 0)) {
        if (p.GetPLRID().IsTeamPlayer() || p.GetPLRID() == player) continue;
        items.emplace_back(static_cast<int>(p.GetAutoNumber()), p.NUMBER + " " + p.FIRSTNAME + " " + p.LASTNAME);
    }
    const int choice = GetUIService().TrackPopupMenu(items);
    // A player who left the team while the menu was open is not assigned.
    if (choice > 0 && TPlrID(static_cast<unsigned long>(choice)).GetTeam() == player.GetTeam())
        m_mediator.SetQuickSub(TPlrID(static_cast<unsigned long>(choice)), player);
    UpdateQuickSubButtons();
}

// ----- commands

CKorvexSegment* CPlixViewPbp::ShownPlay() const { return m_panel ? m_panel->GetDisplayedPlay() : nullptr; }

CKorvexSegment* CPlixViewPbp::ShownPlayOrDisable(CKorvexCmdUI& ui) const {
    CKorvexSegment* shown = ShownPlay();
    if (!shown) ui.Enable(false);
    return shown;
}

IKorvexEditableObject* CPlixViewPbp::SelectedObject() const {
    IKorvexPbpEditor* editor = const_cast<CPlixPbpMediator&>(m_mediator).GetEditor();
    return editor ? editor->GetSelectedObject() : nullptr;
}

int CPlixViewPbp::EntryState() const { return m_panel ? m_panel->GetEntryState() : 0; }

void CPlixViewPbp::AfterChange() {
    SetActiveTeam(GActiveTeam::GetActiveTMID());
    // A substitute made inactive whose substitution was taken back has no
    // figure left in the match, and so no row in its lists.
    for (CPlixPbpStatListCtrl* list : {&m_homeStats, &m_visitorStats})
        if (!list->GetRoster().ListsTheRoster()) RefreshStatLists(list->GetTeam().GetValue());
    if (GetFrame()) GetFrame()->UpdateCommandUI();
}

void CPlixViewPbp::FollowEntry() { AfterChange(); }

void CPlixViewPbp::ChooseTeam(TTmID team) {
    m_mediator.SetActiveTeam(team.GetValue());
    // The panel's fields now resolve numbers for that team.
    if (m_panel) m_panel->FollowActiveTeam();
    // Between rallies the team chosen is the team that serves.
    m_lineScore.SetActiveTeam(m_mediator.GetServingTeam().GetValue());
    AfterChange();
}

void CPlixViewPbp::EnterNewPlay(int type, int sub) {
    const bool editing = m_panel && m_panel->GetEditMode();
    auto* play = new CPlixSegment(GActiveTeam::GetActiveTMID(), type, sub);
    // A refusal has told the scorer why.
    const int entered = m_mediator.EnterPlay(play);
    // Placed after the play shown for editing, it ends the edit as Enter
    // after a change does, and entry goes on where the plays lead: the
    // panel stayed editing, every field empty, until Esc.
    if (entered && editing && m_panel->GetEditMode()) m_panel->OnCancel();
    AfterChange();
}

void CPlixViewPbp::ToggleState(int state) {
    if (!m_panel) return;
    m_panel->SwitchState(EntryState() == state ? static_cast<int>(ePlixEntryServe) : state);
    AfterChange();
}

void CPlixViewPbp::ShowTeams(int mode, int list) {
    m_teamDisplayMode = mode;
    if (mode == 2) {
        m_tabs.ShowAllLists();
    } else {
        m_tabs.ShowSingleList();
        m_tabs.ShowList(list);
    }
}

void CPlixViewPbp::OnMatchFinished() {
    CKorvexEvent* end = m_mediator.CreateEvent(eEventEndOfComp, 0);
    (void)m_mediator.AddEvent(end);  // a refusal has told the scorer why
    AfterChange();
}

void CPlixViewPbp::CheckForErrors() { m_mediator.CheckForErrors(); }

void CPlixViewPbp::OnRostersEdited() {
    // The lists were filled from the rosters when the match opened: a player
    // added since had no row for his figures, a new number was not shown.
    UpdateViewTeamControls(0);
    RefreshStatLists(0);
    // Each player on court shown as the roster has him now; a quick
    // substitute chosen for him and since taken off the roster, forgotten.
    for (CPlixInGameListCtrl* court : {&m_homeCourt, &m_visitorCourt})
        for (int row = 0; row < CKorvexInGameList::kRows; ++row) {
            const TPlrID player(court->GetPlayer(row));
            court->SetRowPlayer(row, player);
            if (player.IsValid()) (void)QuickSubStillOnRoster(player);
        }
    UpdateQuickSubButtons();
    // A play being typed names the players as the rosters are now.
    if (m_panel) m_panel->FollowRosters();
    // The tabs of the statistics lists, in the order they were added.
    m_tabs.GetTabBar()->setTabText(0, PlainCaption(GActiveTeam::GetHomeTMID().GetAbbr()));
    m_tabs.GetTabBar()->setTabText(1, PlainCaption(GActiveTeam::GetVisitorTMID().GetAbbr()));
}

void CPlixViewPbp::OnSwapTeams() {
    std::vector<std::pair<QWidget*, QWidget*>> pairs{{&m_homeCourt, &m_visitorCourt},
                                                     {&m_homeButton, &m_visitorButton}};
    for (size_t n = 0; n < 6; ++n) pairs.emplace_back(m_quickSub[n], m_quickSub[n + 6]);
    for (auto& [a, b] : pairs)
        if (!a || !b) {
            GetUIService().MessageBox(kSwapFailedMessage, "", MB_OK);
            return;
        }
    for (auto& [a, b] : pairs) {
        const QRect ga = a->geometry(), gb = b->geometry();
        const bool va = a->isVisibleTo(this), vb = b->isVisibleTo(this);
        a->setGeometry(gb), b->setGeometry(ga);
        a->setVisible(vb), b->setVisible(va);
    }
    UpdateQuickSubButtons();
}

void CPlixViewPbp::OnTwitter() {
    CKorvexMainFrame* frame = GetFrame();
    if (!frame || !frame->GetTwitterDock()) return;
    const bool visible = frame->IsTwitterBarVisible();
    frame->ShowControlBar(frame->GetTwitterDock(), !visible);
    (void)CKvRegistry().SetShowdlgbarTwitter(visible ? 0 : 1);
}

void CPlixViewPbp::OnCommentary() {
    auto* play = dynamic_cast<CKorvexSegment*>(SelectedObject());
    if (!play) return;
    std::string text = play->GetCommentary();
    if (!GetUIService().PromptString("Add Commentary to Play",
                                     "Assign text to the play that will be used in play-by-play report", text))
        return;
    auto edited = std::unique_ptr<CKorvexSegment>(static_cast<CKorvexSegment*>(play->Clone()));
    edited->SetCommentary(text);
    // Saved with the match file as one action; a failure was shown.
    (void)m_mediator.ChangeObject(play, *edited);
}

void CPlixViewPbp::AddCommands() {
    auto& c = m_commands;
    auto plays = [this](int id, auto run) {
        m_commands.OnCommand(id, [this, run] {
            if (!(m_mediator.*run)(SelectedObject())) return;
            AfterChange();
        });
    };
    c.OnCommand(ID_GAME_START_NEXT_GAME, [this] {
        if (m_mediator.EndGame() == 1) (void)m_mediator.StartNextGame();
        UpdateQuickSubButtons();
        AfterChange();
    });
    // Not while a play is shown for editing: the game or match would end on
    // the score before the change, and the panel go on editing a play of it.
    c.OnUpdate(ID_GAME_START_NEXT_GAME, [this](CKorvexCmdUI& ui) {
        ui.Enable(EntryState() == ePlixEntryServe && !EditFlag() && m_mediator.CurrentGameHasPlays());
    });
    c.OnCommand(ID_GAME_MATCH_FINISHED, [this] { OnMatchFinished(); });
    c.OnUpdate(ID_GAME_MATCH_FINISHED, [this](CKorvexCmdUI& ui) {
        ui.SetCheck(GKorvexActiveCompClient::IsCompFinished() ? 1 : 0);
        ui.Enable(EntryState() == ePlixEntryServe && !EditFlag() && m_mediator.CanFinishMatch());
    });
    c.OnCommand(ID_FILE_OPEN_MATCH, [this] {
        if (GetFrame()) GetFrame()->OpenCompetition(1);
    });
    c.OnCommand(ID_GAME_RALLY_SCORE, [this] {
        EnterNewPlay(CPlixSegment::kRallyScoringSwitch, m_mediator.IsRallyScoring() ? CPlixSegment::kSubRallyScoringOff
                                                                                    : CPlixSegment::kSubRallyScoringOn);
    });
    c.OnUpdate(ID_GAME_RALLY_SCORE, [this](CKorvexCmdUI& ui) {
        // Ticked while the match is scored rally by rally.
        ui.SetCheck(m_mediator.IsRallyScoring() ? 1 : 0);
        ui.Enable(EntryState() == ePlixEntryServe);
    });
    c.OnCommand(ID_EDIT_DELETE_GAME, [this] {
        if (auto* game = dynamic_cast<CPlixGame*>(SelectedObject())) {
            (void)m_mediator.DeleteGame(game);
            AfterChange();
        }
    });
    c.OnUpdate(ID_EDIT_DELETE_GAME,
               [this](CKorvexCmdUI& ui) { ui.Enable(dynamic_cast<CPlixGame*>(SelectedObject())); });
    plays(ID_EDIT_DELETE_PLAY, &CPlixPbpMediator::DeletePlay);
    c.OnUpdate(ID_EDIT_DELETE_PLAY, [this](CKorvexCmdUI& ui) {
        CKorvexSegment* shown = ShownPlay();
        if (!shown || !EditFlag()) {
            ui.Enable(false);
            return;
        }
        ui.Enable(!(shown->GetPlayType() == CPlixSegment::kSubOrStarter &&
                    shown->GetSubPlayType() == CPlixSegment::kSubStarter));
    });
    c.OnCommand(ID_EDIT_REMOVE_LAST_PLAY, [this] {
        (void)m_mediator.RemoveLastPlay(0);
        AfterChange();
    });
    c.OnCommand(ID_EDIT_EDIT_LAST_PLAY, [this] {
        m_mediator.EditLastPlay();
        AfterChange();
    });
    plays(ID_EDIT_INSERT_PLAY, &CPlixPbpMediator::InsertPlay);
    plays(ID_EDIT_ADD_PLAY, &CPlixPbpMediator::AddPlay);
    for (int id : {ID_EDIT_INSERT_PLAY, ID_EDIT_ADD_PLAY})
        c.OnUpdate(id, [this, id](CKorvexCmdUI& ui) {
            CKorvexSegment* shown = ShownPlayOrDisable(ui);
            if (!shown) return;
            auto* event = dynamic_cast<CPlixEvent*>(shown->GetEvent());
            const int kind = event ? event->GetEventType() : 0;
            if (kind == eEventHomeStarters || kind == eEventVisitorStarters || kind == eEventEndOfPeriod ||
                kind == eEventEndOfComp || kind == eEventRallyScoring || kind == eEventTimeOut) {
                ui.Enable(!EditFlag());
                return;
            }
            if (id == ID_EDIT_INSERT_PLAY) {
                // A filler goes inside a rally, never before a card or a
                // substitution, whose event it would make a rally.
                if (!event || !event->IsRallyEvent()) {
                    ui.Enable(false);
                    return;
                }
                const int type = shown->GetPlayType();
                const bool serve = type == CPlixSegment::kServe || type == CPlixSegment::kServiceAce ||
                                   type == CPlixSegment::kServiceError;
                const bool first = (type == CPlixSegment::kPoint || type == CPlixSegment::kSideOut) &&
                                   shown->GetPrevSegment() == nullptr;
                if (serve || first) {
                    ui.Enable(!EditFlag());
                    return;
                }
            }
            ui.Enable(EditFlag());
        });
    c.OnCommand(ID_GAME_POINT, [this] { EnterNewPlay(CPlixSegment::kPoint, 0); });
    c.OnCommand(ID_GAME_SIDE_OUT, [this] { EnterNewPlay(CPlixSegment::kSideOut, 0); });
    c.OnCommand(ID_GAME_REPLAY, [this] {
        if (EntryState() == ePlixEntryRally) m_panel->SwitchState(CPlixSegment::kReplay, CPlixSegment::kSubNoDetail);
    });
    for (int id : {ID_GAME_POINT, ID_GAME_SIDE_OUT, ID_GAME_REPLAY})
        c.OnUpdate(
            id, [this](CKorvexCmdUI& ui) { ui.Enable(!(GKorvexActiveCompClient::IsCompFinished() && !EditFlag())); });
    c.OnCommand(ID_GAME_CARD, [this] { ToggleState(ePlixEntryCard); });
    c.OnUpdate(ID_GAME_CARD, [this](CKorvexCmdUI& ui) {
        const int s = EntryState();
        ui.SetCheck(s == ePlixEntryCard ? 1 : 0);
        ui.Enable(!(GKorvexActiveCompClient::IsCompFinished() || s == ePlixEntryRally || s == ePlixEntrySubs ||
                    s == ePlixEntryTimeOut || EditFlag()));
    });
    c.OnCommand(ID_GAME_SUBSTITUTIONS, [this] { ToggleState(ePlixEntrySubs); });
    c.OnUpdate(ID_GAME_SUBSTITUTIONS, [this](CKorvexCmdUI& ui) {
        const int s = EntryState();
        ui.SetCheck(s == ePlixEntrySubs ? 1 : 0);
        const bool on = (s == ePlixEntryServe || s == ePlixEntrySubs) && !EditFlag();
        ui.Enable(on);
        EnableQuickSubButtons(on);
    });
    c.OnCommand(ID_GAME_SWAP_TEAMS, [this] { OnSwapTeams(); });
    c.OnCommand(kIdHomeButton, [this] { ChooseTeam(GActiveTeam::GetHomeTMID()); });
    c.OnCommand(kIdVisitorButton, [this] { ChooseTeam(GActiveTeam::GetVisitorTMID()); });
    c.OnCommand(ID_GAME_TIME_OUT, [this] { ToggleState(ePlixEntryTimeOut); });
    c.OnUpdate(ID_GAME_TIME_OUT, [this](CKorvexCmdUI& ui) {
        const int s = EntryState();
        ui.SetCheck(s == ePlixEntryTimeOut ? 1 : 0);
        ui.Enable(!(GKorvexActiveCompClient::IsCompFinished() || s == ePlixEntryRally || s == ePlixEntrySubs ||
                    s == ePlixEntryCard || EditFlag()));
    });
    c.OnCommand(ID_VIEW_HOME_ONLY, [this] { ShowTeams(1, 0); });
    c.OnUpdate(ID_VIEW_HOME_ONLY,
               [this](CKorvexCmdUI& ui) { ui.SetCheck(m_teamDisplayMode == 1 && m_tabs.GetCurSel() == 0 ? 1 : 0); });
    c.OnCommand(ID_VIEW_VISITOR_ONLY, [this] { ShowTeams(1, 1); });
    c.OnUpdate(ID_VIEW_VISITOR_ONLY,
               [this](CKorvexCmdUI& ui) { ui.SetCheck(m_teamDisplayMode == 1 && m_tabs.GetCurSel() == 1 ? 1 : 0); });
    c.OnCommand(ID_VIEW_BOTH_TEAMS, [this] { ShowTeams(2, 0); });
    c.OnUpdate(ID_VIEW_BOTH_TEAMS, [this](CKorvexCmdUI& ui) { ui.SetCheck(m_teamDisplayMode == 2 ? 1 : 0); });
    c.OnUpdate(ID_VIEW_PLAY_BY_PLAY, [this](CKorvexCmdUI& ui) {
        ui.Enable(GKorvexActiveCompClient::GetEntryMode() >= 2);
        ui.SetCheck(GetViewMode() == 2 ? 1 : 0);
    });
    c.OnUpdate(ID_VIEW_BOX_BY_GAME, [this](CKorvexCmdUI& ui) {
        ui.Enable(GKorvexActiveCompClient::GetEntryMode() >= 1);
        ui.SetCheck(GetViewMode() == 1 ? 1 : 0);
    });
    c.OnUpdate(ID_VIEW_BOX_BY_MATCH, [this](CKorvexCmdUI& ui) { ui.SetCheck(GetViewMode() == 0 ? 1 : 0); });
    c.OnCommand(ID_EDIT_FIND_PLAY, [this] { m_panel->StartFindPlay(1); });
    c.OnUpdate(ID_EDIT_FIND_PLAY, [](CKorvexCmdUI& ui) { ui.Enable(false); });
    c.OnCommand(ID_EDIT_FIND_SERVE, [this] { m_panel->StartFindServe(1); });
    c.OnUpdate(ID_EDIT_FIND_SERVE, [](CKorvexCmdUI& ui) { ui.Enable(false); });
    plays(ID_EDIT_ADD_SERVE, &CPlixPbpMediator::AddServe);
    plays(ID_EDIT_INSERT_SERVE, &CPlixPbpMediator::InsertServe);
    for (int id : {ID_EDIT_ADD_SERVE, ID_EDIT_INSERT_SERVE})
        c.OnUpdate(id, [this, id](CKorvexCmdUI& ui) {
            CKorvexSegment* shown = ShownPlayOrDisable(ui);
            if (!shown) return;
            auto* event = dynamic_cast<CPlixEvent*>(shown->GetEvent());
            const bool allowed =
                event && (id == ID_EDIT_ADD_SERVE ? event->CanAddPlayAfter() : event->CanInsertBefore());
            ui.Enable(allowed ? EditFlag() : !EditFlag());
        });
    c.OnCommand(ID_EDIT_REBUILD_STATS, [this] {
        // A game's score is not changed behind the scorer's back (a match
        // whose plays read otherwise under this season's rules).
        if (!GetDocument() || !PlixAskBeforeRescoring(*GetDocument()->GetCompetition())) return;
        // A failure has told the scorer; a figure no play gives goes only
        // when the scorer says so.
        (void)m_mediator.RebuildCompAsking();
        RefreshStatLists(0);
        m_lineScore.UpdateStatsList();
    });
    c.OnUpdate(ID_EDIT_REBUILD_STATS, [this](CKorvexCmdUI& ui) { ui.Enable(!EditFlag()); });
    c.OnCommand(ID_EDIT_CHECK_ERRORS, [this] { CheckForErrors(); });
    c.OnUpdate(ID_EDIT_CHECK_ERRORS, [](CKorvexCmdUI& ui) { ui.Enable(true); });
    c.OnCommand(ID_EDIT_INCLUDE_SUBS, [this] {
        CPlixRegistry settings;
        int on = 0;
        if (!settings.GetIncludeSubsInCheckForErrors(&on)) on = 0;
        (void)settings.SetIncludeSubsInCheckForErrors(on ? 0 : 1);
        CheckForErrors();
    });
    c.OnUpdate(ID_EDIT_INCLUDE_SUBS, [](CKorvexCmdUI& ui) {
        int on = 0;
        ui.SetCheck(CPlixRegistry().GetIncludeSubsInCheckForErrors(&on) && on ? 1 : 0);
    });
    c.OnCommand(ID_GAME_BALANCE, [this] { OnBalance(); });
    c.OnCommand(ID_VIEW_TWITTER, [this] { OnTwitter(); });
    c.OnUpdate(ID_VIEW_TWITTER,
               [this](CKorvexCmdUI& ui) { ui.SetCheck(GetFrame() && GetFrame()->IsTwitterBarVisible() ? 1 : 0); });
    c.OnCommand(ID_EDIT_COMMENTARY, [this] { OnCommentary(); });
    c.OnUpdate(ID_EDIT_COMMENTARY, [this](CKorvexCmdUI& ui) {
        auto* play = dynamic_cast<CKorvexSegment*>(SelectedObject());
        ui.Enable(EditFlag() && play && play->GetPlayType() != CPlixSegment::kEndOfGame &&
                  play->GetPlayType() != CPlixSegment::kEndOfMatch);
    });
    c.OnCommand(ID_GAME_PREVIOUS_STARTERS, [this] {
        (void)m_mediator.UsePreviousStarters();
        // Both lineups in: the panel offers the first serve, the rotation's
        // server in the serve field, the serve mark by that team.
        if (m_mediator.LineupsComplete()) m_panel->SwitchState(ePlixEntryServe);
        m_lineScore.SetActiveTeam(m_mediator.GetServingTeam().GetValue());
        UpdateQuickSubButtons();
        AfterChange();
    });
    c.OnUpdate(ID_GAME_PREVIOUS_STARTERS, [this](CKorvexCmdUI& ui) {
        ui.Enable(!(EditFlag() || m_mediator.LineupsComplete() || GKorvexActiveCompClient::GetOpenPeriod() <= 1));
    });
    for (int i = 0; i < 12; ++i) c.OnCommand(kFirstQuickSubId + i, [this, i] { OnQuickSubButton(i, false); });
}
