#pragma once
// The in-game screen of box-score entry (entry mode 0, match totals, and 1,
// game by game): the line score, the game selector (game by game only), the
// name of the selected player, "+" and "-", and four grids (statistics and
// pass ratings of each team) under team tabs. It owns the remote-stats port
// and applies the lines the main window hands it. User-interface thread.

#include <memory>
#include <set>

#include "Volleyball/app/PlixView.h"
#include "Volleyball/app/PlixViewBoxListCtrl.h"

class QComboBox;
class QLabel;
class QPushButton;
class CKorvexTabListGroup;
class CPlixGameScoreListCtrl;
class CPlixRemoteStatsPortEx;

class CPlixViewBox : public CPlixView {
    Q_OBJECT
public:
    explicit CPlixViewBox(QWidget* parent = nullptr);
    ~CPlixViewBox() override;

    EKind GetFrameViewKind() const override { return kBoxScoreView; }
    void OnInitialUpdate() override;
    void OnClose() override;
    void CommitTyping() override { GetLastEdit(); }
    long OnRecalc(long wParam, long lParam) override;

    void UpdateView();
    void UpdateViewTeamControls(TTmID team);
    void UpdateViewPlayerControls(TTmID team);
    // Commits a cell being edited in any of the lists.
    void GetLastEdit();

    void ApplyRemoteStats(CPlixRemoteStatsData& data) override;
    int ApplyRemoteStats(CPlixRemoteStatsData* data);
    SRemoteBatch ApplyRemoteStatsBatch(RemoteLines& lines, std::chrono::steady_clock::time_point until) override;
    // Refreshes the grids the remote lines applied since the last refresh
    // changed (posted by ApplyRemoteStatsBatch).
    void RefreshRemoteChanged();
    int SelectRemoteGame(const CPlixRemoteStatsData& data, int gameByGame, int notify);
    int EnableRemoteStats(int enable) override;
    unsigned long long GetRemoteLinkId() const override;
    std::unique_ptr<CPlixRemoteStatsPortEx> TakeRemoteStatsPort(long long& droppedCounted) override;
    // Shows the games the open match has now, on the game open until now
    // while the match still has it.
    void OnMatchEdited() override;
    void OnMatchFinished() override;
    // The grids take the rosters as they are now: a player added gets his
    // rows, one deleted loses his (what was being typed is stored first).
    void OnRostersEdited() override;
    void SyncSiblingCell(CPlixViewBoxListCtrl* grid, int row, const std::string& field, const std::string& text);

    void OnSelchangeGame();
    void OnPlus();
    void OnMinus();
    // Steps the line score's selected game score. 1 when changed.
    int StepLineScore(int amount);
    void OnViewBothTeams();
    void OnViewHomeTeamOnly();
    void OnViewVisitingTeamOnly();
    void OnBalanceBox();

    // The parts, for tests and the frame.
    CPlixViewBoxListCtrl& VisitorStats() { return *m_visitorStats; }
    CPlixViewBoxListCtrl& HomeStats() { return *m_homeStats; }
    CPlixViewBoxListCtrl& VisitorPass() { return *m_visitorPass; }
    CPlixViewBoxListCtrl& HomePass() { return *m_homePass; }
    CPlixGameScoreListCtrl& LineScore() { return *m_lineScore; }
    QComboBox& GameSelector() { return *m_gameSelector; }
    QLabel& PlayerDisplay() { return *m_playerDisplay; }
    QPushButton& PlusButton() { return *m_plus; }
    QPushButton& MinusButton() { return *m_minus; }
    CKorvexTabListGroup& TeamTabs() { return *m_teamTabs; }
    CKorvexTabListGroup& HomeTabs() { return *m_homeTabs; }
    CKorvexStatisticsList* CurrentGrid() const { return m_currentGrid; }
    CPlixRemoteStatsPortEx& RemoteStatsPort() { return *m_remoteStatsPort; }
    // How many times the button icons were made.
    int GetIconBuilds() const { return m_iconBuilds; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildColumns(CKorvexColumnArray& columns, bool passRatings) const;
    // The current grid hidden by a tab or a View command: the list shown in
    // its place becomes the current grid and takes the keyboard focus.
    void FollowShownList();
    // The grid "+" and "-" step from now on, its current player named.
    void SetCurrentGrid(CKorvexStatisticsList* list);
    void AddCommands();

    QLabel* m_gameLabel = nullptr;
    QLabel* m_playerDisplay = nullptr;
    QPushButton* m_plus = nullptr;
    QPushButton* m_minus = nullptr;
    QComboBox* m_gameSelector = nullptr;
    CPlixGameScoreListCtrl* m_lineScore = nullptr;
    CPlixViewBoxListCtrl* m_visitorStats = nullptr;
    CPlixViewBoxListCtrl* m_homeStats = nullptr;
    CPlixViewBoxListCtrl* m_visitorPass = nullptr;
    CPlixViewBoxListCtrl* m_homePass = nullptr;
    CKorvexTabListGroup* m_teamTabs = nullptr;
    CKorvexTabListGroup* m_visitorTabs = nullptr;
    CKorvexTabListGroup* m_homeTabs = nullptr;
    CKorvexStatisticsList* m_currentGrid = nullptr;
    std::unique_ptr<CPlixRemoteStatsPortEx> m_remoteStatsPort;
    // The port's dropped lines already reported by ApplyRemoteStatsBatch.
    long long m_portDroppedReported = 0;
    // Lines are being applied as a batch: the grids are refreshed once at its end.
    bool m_inRemoteBatch = false;
    // The home team's short name, read once for the running batch.
    std::string m_remoteHome;
    // The grids remote lines changed since the last refresh, and whether
    // that refresh is posted.
    std::set<CPlixViewBoxListCtrl*> m_remoteChanged;
    bool m_remoteRefreshPosted = false;
    // In a batch, a game switch (PERIOD, SUBIN, a line of another game)
    // sets the open game at once but shows it once: before the next line
    // that reads the grids, or at the batch's end; and the team controls a
    // PERIOD line asks for are shown once at its end.
    bool m_remoteGameSwitched = false;
    bool m_remoteTeamControls = false;
    void ShowRemoteGame();
    int m_iconBuilds = 0;
};
