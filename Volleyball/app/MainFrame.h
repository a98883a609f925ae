#pragma once
// The program's main window on the core's: the volleyball objects the core
// needs (record factory, file manager, rules, tweet templates, view
// factory), the status bar, the toolbar, the routing of remote-stats lines
// to the box-score view, the webcast "Game Status" menu, the window title,
// and the command table with its update rules. It reaches the in-game views
// only through IPlixFrameView. User-interface thread.

#include <QEvent>
#include <memory>
#include <string>

#include "Korvex/core/settings/KvRegistry.h"
#include "Korvex/gui/KorvexMainFrame.h"
#include "Volleyball/app/PlixFileManager.h"
#include "Volleyball/app/PlixFrameView.h"
#include "Volleyball/app/PlixRecordFactory.h"
#include "Volleyball/app/PlixTwitter.h"
#include "Volleyball/model/PlixRules.h"

class CPlixRemoteStatsPortEx;
class CPlixViewFactory;

class CMainFrame : public CKorvexMainFrame {
    Q_OBJECT
public:
    CMainFrame();
    ~CMainFrame() override;

    int OnCreate() override;

    // The slot table.
    CKorvexTwitter* GetTwitter() override { return &m_twitter; }
    CPlixTwitter& GetPlixTwitter() { return m_twitter; }
    void UpdateAutoStartInterfaceCheck() override;
    void CheckPbpForErrors() override;
    void ShowTwitterBar(int show) override;
    void RebuildCompetition() override;
    void FinishMatch() override;
    void OnUpdateFrameTitle() override;
    void OnTeamsOrRostersEdited() override;
    void OnWebCastStarted() override;
    int AddWebCastMenu() override;
    bool IsEntryCommand(int id) const override;

    // The remote-stats port the box-score view just replaced left open for
    // its successor (see SwitchInGameView), with how many of the lines it
    // dropped were counted; null when there is none.
    std::unique_ptr<CPlixRemoteStatsPortEx> TakeHandedRemoteStatsPort(long long& droppedCounted);

    // Hands a received remote-stats line to the box-score view when that is
    // the active view; the data is freed in every case. The lines already
    // waiting for the window join it, and the box-score view applies them
    // together, in the order they came (ApplyRemoteStatsBatch), in slices
    // short enough to keep the window answering; what a slice leaves waits
    // for the next turn of the event loop. Lines that come while another
    // action asks the user something in its middle wait until that action
    // is over. Dropped lines are counted in the status bar and the log.
    void RouteRemoteStats(std::unique_ptr<CPlixRemoteStatsData> data);
    // Remote-stats lines dropped since the window opened (by the port, the
    // checks, or for want of a box-score view).
    long long GetRemoteDropped() const { return m_remoteDropped; }
    // Remote-stats lines applied since the window opened.
    long long GetRemoteApplied() const { return m_remoteApplied; }
    // How long one slice of remote lines may run.
    static constexpr std::chrono::milliseconds kRemoteSlice{5};
    // How often lines held back while another action asks are tried again.
    static constexpr std::chrono::milliseconds kRemoteRetry{50};
    // The registered id of remote-stats events.
    int GetRemoteStatsMessage() const { return m_remoteStatsMessage; }

    // The commands with behaviour of their own.
    void OnGameStatus(int id);
    void OnFileCloseMatch();
    void OnAutoStartInterface();
    void OnAllowRemoteStatsEntry();
    void OnConfigurations();

    // The active view's interface, or nullptr.
    IPlixFrameView* GetFrameView() const;
    const CPlixRules& GetRules() const { return m_rules; }

    // Why the Tide-link menu's items stay disabled (their tool tip).
    static const char* const kTideLinkUnavailable;

protected:
    bool event(QEvent* e) override;
    void CloseOpenMatch() override { OnFileCloseMatch(); }
    void OnClose() override;

private:
    void AddCommands();
    void MapCommands();
    // Step 1 of closing a match: the games played of its two team players.
    void UpdateTeamGamesPlayed();
    // Applies a slice of the waiting remote lines (see RouteRemoteStats).
    void ApplyRemoteSlice();
    void CountRemoteDropped(long long lines);
    // View > Play by Play, Box Score by Game, Box Score by Match: between the
    // two box scores the match stays open, and so does its remote-stats
    // port, which the new view takes over: a line the station sends while
    // the screens change is still the match's.
    void SwitchInGameView(int mode);
    // Reads a switch of the settings, writes its negation and sets the
    // command's check mark to it; the new value.
    int ToggleSetting(int (CKvRegistry::*get)(int*) const, int (CKvRegistry::*set)(int) const, int id);

    CPlixRecordFactory m_recordFactory;
    CPlixFileManager m_fileManager;
    CPlixRules m_rules;
    CPlixTwitter m_twitter;
    int m_remoteStatsMessage;
    IPlixFrameView::RemoteLines m_remotePending;
    std::unique_ptr<CPlixRemoteStatsPortEx> m_handedRemotePort;
    long long m_handedRemoteCounted = 0;
    bool m_gatheringRemote = false;
    bool m_remoteTurnPosted = false;
    bool m_remoteRetryPosted = false;
    long long m_remoteDropped = 0;
    long long m_remoteApplied = 0;
    std::unique_ptr<CPlixViewFactory> m_viewFactory;
};
