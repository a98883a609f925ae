#pragma once
// The play-by-play screen (entry modes 2 and 3): the visitors' on-court list
// and quick-substitution buttons on the left, the home side's on the right,
// the play-entry panel between them, the play-by-play list below, the line
// score and the two statistics lists (under tabs) on the right. It holds the
// play mediator that every play goes through, and owns the Game Control,
// Edit and team-view commands. User-interface thread.

#include <QFrame>
#include <QRect>
#include <array>
#include <memory>

#include "Korvex/gui/KorvexButtonST.h"
#include "Korvex/gui/KorvexPbpTreeCtrl.h"
#include "Korvex/gui/KorvexTabListGroup.h"
#include "Volleyball/app/PlixGameScoreListCtrl.h"
#include "Volleyball/app/PlixInGameLists.h"
#include "Volleyball/app/PlixView.h"
#include "Volleyball/model/PlixPbpMediator.h"
#include "Volleyball/model/PlixRules.h"

class CKorvexDlgBarTwitter;
class CPlixPlayEntryDialog;

// The hidden frame where a court might be: draws nothing.
class CPlixStaticCourt : public QFrame {
    Q_OBJECT
public:
    explicit CPlixStaticCourt(QWidget* parent = nullptr) : QFrame(parent) { hide(); }

protected:
    void paintEvent(QPaintEvent*) override {}
};

class CPlixViewPbp : public CPlixView, public IPlixPbpView {
    Q_OBJECT
public:
    CPlixViewPbp();
    ~CPlixViewPbp() override;

    // The view factory's registration ("CPlixViewPbp", modes 2 and 3).
    static void Register();

    EKind GetFrameViewKind() const override { return kPlayByPlayView; }
    void OnInitialUpdate() override;
    void OnClose() override;
    long OnRecalc(long wParam, long lParam) override;
    void BindMediator() override;
    void SetActiveTeam(TTmID team) override;
    void UpdateView();
    void UpdateViewTeamControls(unsigned long team);
    void UpdateViewPlayerControls(unsigned long team);
    void RefreshStatLists(unsigned long team);
    void LayOutControls();

    // Quick substitutions: buttons H1-H6 (index 0-5) and V1-V6 (6-11).
    void UpdateQuickSubButtons() override;
    void EnableQuickSubButtons(int enable);
    // The button's action; ctrl: the Ctrl key is down.
    void OnQuickSubButton(int index, bool ctrl);
    void OnQuickSub(TPlrID player, const QPoint& point);
    void ClearQuickSub(TPlrID player);
    // The substitute of the player's quick-sub button; a substitute no
    // longer on the roster is dropped and none is given.
    TPlrID QuickSubStillOnRoster(TPlrID player);

    // The main window's operations on this view.
    void OnMatchFinished() override;
    void CheckForErrors() override;
    void OnRostersEdited() override;

    // The team whose play is entered next (the Home and Visitor buttons).
    void ChooseTeam(TTmID team);
    // The team buttons and the commands after the panel entered something.
    void FollowEntry();
    // Swap Teams: the two sides' on-court lists and buttons trade places.
    void OnSwapTeams();

    CPlixPbpMediator& GetMediator() { return m_mediator; }
    CPlixPlayEntryDialog& GetPanel() { return *m_panel; }
    CKorvexPbpTreeCtrl& GetTree() { return m_tree; }
    CPlixInGameListCtrl& GetCourtList(bool home) { return home ? m_homeCourt : m_visitorCourt; }
    CPlixPbpStatListCtrl& GetStatList(bool home) { return home ? m_homeStats : m_visitorStats; }
    CPlixPbpLineScoreListCtrl& GetLineScore() { return m_lineScore; }
    CKorvexTabListGroup& GetTabs() { return m_tabs; }
    CKorvexButtonST& GetTeamButton(bool home) { return home ? m_homeButton : m_visitorButton; }
    CKorvexButtonST& GetQuickSubButton(int index) { return *m_quickSub[static_cast<size_t>(index)]; }
    const QRect& GetPanelRect() const { return m_panelRect; }

    static const char* const kStartersFirstMessage;
    static const char* const kAlreadyInGameMessage;
    static const char* const kSwapFailedMessage;

private:
    void AddCommands();
    // New play of the active team to the mediator.
    void EnterNewPlay(int type, int sub);
    // The play shown in the panel, when the shown object is one.
    CKorvexSegment* ShownPlay() const;
    // The same; without one the command is disabled.
    CKorvexSegment* ShownPlayOrDisable(CKorvexCmdUI& ui) const;
    IKorvexEditableObject* SelectedObject() const;
    int EntryState() const;
    bool EditFlag() const { return m_mediator.GetEditFlag() != 0; }
    void ToggleState(int state);
    void ShowTeams(int mode, int list);
    void OnCommentary();
    void OnTwitter();
    void AfterChange();

    CKorvexTabListGroup m_tabs;
    CPlixPbpMediator m_mediator;
    CKorvexPbpTreeCtrl m_tree;
    CPlixInGameListCtrl m_visitorCourt;
    CPlixInGameListCtrl m_homeCourt;
    CKorvexButtonST m_visitorButton;
    CKorvexButtonST m_homeButton;
    std::array<CKorvexButtonST*, 12> m_quickSub{};
    CPlixPbpStatListCtrl m_visitorStats;
    CPlixPbpStatListCtrl m_homeStats;
    CPlixPbpLineScoreListCtrl m_lineScore;
    CPlixStaticCourt m_court;
    QRect m_panelRect;
    std::unique_ptr<CPlixPlayEntryDialog> m_panel;
    CPlixRules m_rules;
    CKorvexDlgBarTwitter* m_tweetBar = nullptr;
    bool m_laidOut = false;
};
