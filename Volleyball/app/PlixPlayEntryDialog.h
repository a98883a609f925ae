#pragma once
// The volleyball play-entry panel: the bar of the play-by-play view on which
// the scorer enters each play of a match with buttons, hot keys and jersey
// numbers. It builds the volleyball controls and their registrations on the
// panel base, chooses what each entry state starts with and which state
// follows a play, completes a finished entry before it goes to the play
// mediator, lays out its rows, and handles the volleyball keys (Enter, T, U,
// X and the quick-player keys). It stands alone: it reaches the mediator
// through the core's mediator client. User-interface thread only.
//
// Its building, layout and the play it completes are in
// PlixPlayEntryDialog.cpp, its states in PlixPlayEntryDialogStates.cpp and
// its keys in PlixPlayEntryDialogKeys.cpp.

#include <QLabel>
#include <QString>
#include <vector>

#include "Korvex/gui/KorvexPlayEntryDialog.h"
#include "Volleyball/app/PlixPlayEntryPlayerAndPosition.h"
#include "Volleyball/model/PlixPbpScreens.h"

class CPlixPbpMediator;

// Entry states of the panel; any other value closes entry.
enum EPlixEntryState : int {
    ePlixEntryClosed = 0,
    ePlixEntryServe = 1,
    ePlixEntryRally = 2,
    ePlixEntrySubs = 3,
    ePlixEntryCard = 4,
    ePlixEntryTimeOut = 5,
    ePlixEntryRallyScore = 6,
};

class CPlixPlayEntryDialog : public CKorvexPlayEntryDialog, public IPlixPlayEntryPanel {
public:
    // Control ids.
    enum : int {
        kIdDig = 1095,
        kIdZeroAttack = 1091,
        kIdZeroServe = 1090,
        kIdReception = 1085,
        kIdHandlingError = 1094,  // the attacking side's ball-handling error
        kIdAttackError = 1093,
        kIdKill = 1092,
        kIdDefenceHandlingError = 1098,
        kIdBlock = 1096,
        kIdBlockError = 1097,
        kIdAttack = 1087,
        kIdInReceptionError = 1088,
        kIdTeamReceptionError = 1089,
        kIdAce = 1103,
        kIdError = 1102,
        kIdZeroBlock = 1099,
        kIdHome = 1014,
        kIdVisitor = 1015,
        kIdYellow = 1138,
        kIdRed = 1139,
        kIdPlayer = 1008,
        kIdCoach = 1135,
        kIdBench = 1136,
        kIdCrowd = 1137,
        kIdReplay = 1106,
        kIdOn = 1107,
        kIdOff = 1108,
        kIdServe = 1100,
        kIdSubs = 1101,
        kIdTimeout = 1104,
        kIdCard = 1105,
        kIdRally = 1086,
        kIdSetError = 1114,
        kIdOver = 1117,
        kIdNoSetError = 1115,
        kIdWithSetError = 1116,
        kIdThirdBlocker = 1113,
        kIdSecondBlocker = 1112,
        kIdOffensive = 1110,
        kIdDefensive = 1111,
        kIdAssist = 1109,
        kIdAssistName = 1029,
        kIdDefensiveName = 1031,
        kIdOffensiveName = 1030,
        kIdDefensiveTitle = 1027,
        kIdOffensiveTitle = 1026,
        kIdAssistTitle = 1023,
        kIdTimeOutBy = 1140,
        kIdToggleRallyScore = 1028,
        kIdRallyMode = 1164,
    };
    // The rows of buttons.
    enum ERow : int {
        eRowServeType,
        eRowReception,
        eRowRallyPlay,
        eRowDefence,
        eRowTimeOut,
        eRowCardType,
        eRowCardRecipient,
        eRowEvent,
        eRowSetError,
        eRowCount,
    };

    explicit CPlixPlayEntryDialog(QWidget* parent = nullptr);
    ~CPlixPlayEntryDialog() override;

    // ---- The panel base.
    void DoDataExchange() override;
    bool PreTranslateKey(QKeyEvent* event) override;
    void CalculateLayout() override;
    // Builds every control's registrations, captions, keys and rows, lays
    // the panel out and puts the focus on the offensive field. Once, after
    // the panel is made.
    void InitializeEntryItems() override;
    int ShowSegment(CKorvexSegment* play) override;
    void SwitchStateAfterPlay(CKorvexSegment* play) override;
    void SwitchStateForPlay(CKorvexSegment* play) override;
    int SwitchState(int type, int sub) override;
    int SwitchState(int state) override;
    // In the substitution state Tab enters the play once it is complete.
    void TabNextWindow() override;
    void SetButtonColors() override;
    // Names the team players a play needs and stamps the clock time.
    int GetData(CKorvexSegment** play) override;
    CKorvexSegment* CreateSegment() override;
    void OnCancel() override;

    // ---- The screen interface of the mediator.
    int GetEditMode() const override { return CKorvexPlayEntryDialog::GetEditMode(); }
    void SetEditMode(int mode, int redraw) override { CKorvexPlayEntryDialog::SetEditMode(mode, redraw); }
    CKorvexSegment* GetDisplayedPlay() const override { return CKorvexPlayEntryDialog::GetDisplayedPlay(); }
    int ShowObject(IKorvexEditableObject* obj) override { return CKorvexPlayEntryDialog::ShowObject(obj); }
    void EnablePlayEntry(int enable) override { CKorvexPlayEntryDialog::EnablePlayEntry(enable); }
    void RefreshPlayers() override { CKorvexPlayEntryDialog::RefreshPlayers(); }
    void SetDefaultServer(const TPlrID& server) override;
    void ShowPlayer(const TPlrID& player) override;
    TPlrID GetHomeQuickPlayer1() const override { return m_homeQuick[0]; }
    TPlrID GetHomeQuickPlayer2() const override { return m_homeQuick[1]; }
    TPlrID GetHomeQuickPlayer3() const override { return m_homeQuick[2]; }
    TPlrID GetVisitorQuickPlayer1() const override { return m_visitorQuick[0]; }
    TPlrID GetVisitorQuickPlayer2() const override { return m_visitorQuick[1]; }
    TPlrID GetVisitorQuickPlayer3() const override { return m_visitorQuick[2]; }
    void SetHomeQuickPlayer1(TPlrID player) override { m_homeQuick[0] = player; }
    void SetHomeQuickPlayer2(TPlrID player) override { m_homeQuick[1] = player; }
    void SetHomeQuickPlayer3(TPlrID player) override { m_homeQuick[2] = player; }
    void SetVisitorQuickPlayer1(TPlrID player) override { m_visitorQuick[0] = player; }
    void SetVisitorQuickPlayer2(TPlrID player) override { m_visitorQuick[1] = player; }
    void SetVisitorQuickPlayer3(TPlrID player) override { m_visitorQuick[2] = player; }
    void SetStartWithAttacker(int attacker) override { m_startWithAttacker = attacker ? 1 : 0; }
    int GetStartWithAttacker() const { return m_startWithAttacker; }

    // ---- Panel operations.
    // The time-out buttons' captions and the base's team names.
    void SetTimeOutTeamNames(QString home, QString visitor);
    void StartFindPlay(int flag);
    void StartFindServe(int flag);
    // T in the rally state: the set player (or the quick setter) becomes the
    // attacker and the previous play's passer takes the assist field.
    void MoveSetterToAttack();
    // T during a time-out: the other team's time-out.
    void ToggleTimeOutTeam();
    // U in the rally state.
    void ClearAssistField();
    // Puts a player into a field, focused, its number selected; a player no
    // longer on the field's team leaves the field as it was.
    void ShowQuickPlayer(TPlrID player, QWidget* field);
    int IsSubsState() const { return GetEntryState() == ePlixEntrySubs ? 1 : 0; }
    int IsTimeOutState() const { return GetEntryState() == ePlixEntryTimeOut ? 1 : 0; }
    int IsCardState() const { return GetEntryState() == ePlixEntryCard ? 1 : 0; }
    int IsRallyScoreState() const { return GetEntryState() == ePlixEntryRallyScore ? 1 : 0; }

    // ---- The controls, for the view and the tests.
    CKorvexPlayEntryPlayer& GetAssistField() { return m_assist; }
    CKorvexPlayEntryPlayer& GetOffensiveField() { return m_offensive; }
    CPlixPlayEntryPlayerAndPosition& GetDefensiveField() { return m_defensive; }
    CKorvexPlayEntryPlayer& GetSecondBlockerField() { return m_secondBlocker; }
    CKorvexPlayEntryPlayer& GetThirdBlockerField() { return m_thirdBlocker; }
    const CKorvexPlayEntryButtonSet& GetRow(ERow row) const { return m_rows[row]; }
    QLabel& GetRallyModeStatic() { return m_rallyMode; }
    QLabel& GetTimeOutByStatic() { return m_timeOutBy; }
    QLabel& GetToggleRallyScoreStatic() { return m_toggleRallyScore; }

    // The other side was made active: the fields take its players, and at
    // the serve its server is offered.
    void FollowActiveTeam();
    // Something typed or chosen in the panel that Esc would drop.
    bool HoldsTypedEntry();
    // The rosters were saved: a player a field names is shown by the number
    // he wears now; one who left his team's roster is no longer named.
    void FollowRosters();

private:
    static CPlixPbpMediator* PlixMediator();
    // Every play button, in the order of the members.
    std::vector<CKorvexPlayEntryButton*> PlayButtons();
    void SetUpFields();
    void SetUpEventButtons();
    void SetUpPlayButtons();
    void FillRows();
    // A quick-player key in the focused field.
    void EnterQuickPlayer(int number, QWidget* focus);
    // The player who serves next in the serve field, ready to be typed over.
    void OfferServer();
    // The quick player of a team's number (0-2).
    TPlrID QuickPlayerOf(TTmID team, int number) const;
    // The states a scorer steps into for one entry and back out of: Subs,
    // Timeout and Card.
    static bool IsSideState(int state);
    // A player's number as the fields show it.
    static QString Jersey(TPlrID player);
    // Whether the player is still on the team's roster under his number.
    static bool OnRoster(TPlrID player, TTmID team);

    // Play buttons, in the order they are bound.
    CKorvexPlayEntryButton m_dig, m_zeroAttack, m_zeroServe, m_reception, m_handlingError, m_attackError, m_kill,
        m_defenceHandlingError, m_block, m_blockError, m_attack, m_inReceptionError, m_teamReceptionError, m_ace,
        m_error, m_zeroBlock, m_home, m_visitor, m_yellow, m_red, m_player, m_coach, m_bench, m_crowd, m_replay, m_on,
        m_off, m_serve, m_subs, m_timeout, m_card, m_rally;
    // Player fields.
    CKorvexPlayEntryPlayer m_thirdBlocker, m_secondBlocker, m_offensive;
    CPlixPlayEntryPlayerAndPosition m_defensive;
    CKorvexPlayEntryPlayer m_assist;
    CKorvexPlayEntryButtonSet m_rows[eRowCount];
    CKorvexPlayEntryStatic m_assistName, m_defensiveName, m_offensiveName, m_defensiveTitle, m_offensiveTitle,
        m_assistTitle;
    QLabel m_timeOutBy, m_toggleRallyScore, m_rallyMode;
    TPlrID m_homeQuick[3];
    TPlrID m_visitorQuick[3];
    int m_startWithAttacker = 0;
    // Where Esc takes the panel back to from Subs, Timeout or Card: the state
    // it was in before it went there.
    int m_returnState = ePlixEntryServe;
    // The state entry was last in outside an edit: a play shown for
    // changing (from the list, or with Ctrl+L) is not where entry was.
    int m_entryState = 0;
    CKorvexPlayEntryButton m_setError, m_over, m_noSetError, m_withSetError;
};
