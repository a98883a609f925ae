#pragma once
// The base of the two in-game screens (box score and play by play): Print
// In Game (Ctrl+I), the Balance sheet, the team display mode, and the view
// operations the screens override. The program's roster controller, which
// marks the quick players in the play-by-play statistics lists, is here too.
// User-interface thread.

#include "Korvex/core/records/KorvexIds.h"
#include "Korvex/gui/KorvexStatisticsList.h"
#include "Korvex/gui/KorvexView.h"
#include "Volleyball/app/PlixFrameView.h"

class CPlixView : public CKorvexView, public IPlixFrameView {
    Q_OBJECT
public:
    explicit CPlixView(int formId = 0, QWidget* parent = nullptr);
    ~CPlixView() override;

    // 1: one team's lists at a time; 2: both teams' lists.
    int GetTeamDisplayMode() const { return m_teamDisplayMode; }
    void SetTeamDisplayMode(int mode) { m_teamDisplayMode = mode; }
    int GetInitialUpdatePending() const { return m_initialUpdatePending; }
    void SetInitialUpdatePending(int pending) { m_initialUpdatePending = pending; }

    // The team that enters now is shown (the screens override it).
    virtual void SetActiveTeam(TTmID team) { (void)team; }
    // Ties the screen's lists to the play mediator.
    virtual void BindMediator() {}
    void OnConfigurationChanged() override {}
    virtual void ReservedOperation3() {}
    virtual void ReservedOperation4() {}

    // File > Print In Game: the report selection dialog, modal.
    void OnPrintInGame();
    // Game Control > Balance: the sheet of the open match's two teams, home
    // first, both pages with the flag 0.
    void OnBalance();

protected:
    int m_teamDisplayMode = 1;
    int m_initialUpdatePending = 0;
};

class CPlixRosterController : public CKorvexRosterController {
public:
    ~CPlixRosterController() override = default;
    // Each row's image: the quick-player place (1 setter, 2 opposite,
    // 3 libero) its player holds in the panel for the list's team, else 0.
    void ShowQuickPlayerImages();
};
