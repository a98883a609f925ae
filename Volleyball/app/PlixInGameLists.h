#pragma once
// The play-by-play screen's lists of one team.
// CPlixInGameListCtrl / CPlixInGameController: the six players on court in
// rotation order, each row's image its rotation position; a left click on a
// row of the entering team gives that position to the panel's position
// field; a right click offers the bench ("Incoming Sub:") and enters the
// chosen substitution.
// CPlixPbpStatListCtrl / CPlixStatsController: every player with K, B, SA,
// TSA and DIG and a team row whose B counts a block assist as a half; a
// right click sets or removes the player as one of the team's three quick
// players, marked by the row's image. User-interface thread.

#include <array>

#include "Korvex/gui/KorvexStatisticsList.h"
#include "Volleyball/app/PlixView.h"
#include "Volleyball/model/PlixPlrIDArray.h"

class CKorvexEvent;
class CPlixPlayEntryDialog;
class CPlixPbpMediator;

class CPlixInGameController : public CKorvexInGameController {
public:
    CPlixInGameController();
    ~CPlixInGameController() override = default;

    void ShowPlayers(const TPbpPlayerArray& players) override;
    int ClaimPlayerPosition(const TPlrID& player) override;
    int ClaimFreePosition(int position) override;
    void LeftButtonUp() override;
    // A single player's refresh never rebuilds the on-court rows.
    void UpdatePlayer(const TPlrID& player) override { (void)player; }
    const CPlixPlrIDArray& GetLineup() const { return m_lineup; }
    bool IsPositionClaimed(int position) const { return m_claimed[static_cast<size_t>(position)]; }

private:
    CPlixPlrIDArray m_lineup;
    std::array<bool, 6> m_claimed{};
};

class CPlixInGameListCtrl : public CKorvexInGameList {
    Q_OBJECT
public:
    explicit CPlixInGameListCtrl(QWidget* parent = nullptr);
    ~CPlixInGameListCtrl() override;
    void InitializeList(TTmID team) override;
    using CKorvexInGameList::InitializeList;
    void ClearPlayers() override;
    CPlixInGameController& GetController() { return m_controller; }
    // The bench menu for the row under a point; what it entered (1) or not.
    int ShowIncomingSubMenu(const QPoint& point);

    // The six position images: a square with the digit on green (1), red
    // (2-4) or blue (5, 6).
    static std::vector<QIcon> PositionImages();

protected:
    void OnLButtonUp(const QPoint& point) override;
    void OnRButtonUp(const QPoint& point) override { ShowIncomingSubMenu(point); }

private:
    CPlixInGameController m_controller;
};

class CPlixStatsController : public CKorvexStatsController {
public:
    CPlixStatsController();
    ~CPlixStatsController() override = default;
    // The team row's B is blocks solo plus half the block assists.
    void UpdateTeamTotals(int option) override;
    // Rereads every play of an event.
    void UpdateEventPlays(CKorvexEvent* event);
    // The list column of B.
    static constexpr int kBlockColumn = 3;
};

class CPlixPbpStatListCtrl : public CKorvexPlayerList {
    Q_OBJECT
public:
    explicit CPlixPbpStatListCtrl(QWidget* parent = nullptr);
    ~CPlixPbpStatListCtrl() override;
    void InitializeList(TTmID team, CKorvexColumnArray* columns);
    using CKorvexPlayerList::InitializeList;
    void UpdateRoster() override;
    CPlixRosterController& GetRoster() { return m_roster; }
    CPlixStatsController& GetStats() { return m_stats; }
    // The quick-player menu for the row under a point.
    void ShowQuickPlayerMenu(const QPoint& point);

    // Blank, then the ',' '.' ';' marks.
    static std::vector<QIcon> QuickPlayerImages();
    // The columns as wide as their headings and texts.
    void FitColumns();

protected:
    void OnRButtonUp(const QPoint& point) override { ShowQuickPlayerMenu(point); }

private:
    CPlixRosterController m_roster;
    CPlixStatsController m_stats;
};

// The play-by-play screen's panel and mediator, as the lists reach them.
CPlixPbpMediator* PlixMediator();
CPlixPlayEntryDialog* PlixPanel();
