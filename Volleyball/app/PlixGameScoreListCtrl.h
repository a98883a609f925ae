#pragma once
// The volleyball line scores. CPlixGameScoreListCtrl (box-score view): the
// extra column "GW" holds the games each team has won; in play-by-play entry
// the games the rules allow have their columns before they are played.
// CPlixPbpLineScoreListCtrl (play-by-play view): also marks the team with
// the serve (row image 0; the other row 1), publishes it to the webcast as
// "CurPoss" ("H" or "V"), keeps the team column as wide as the wider
// abbreviation plus 30 pixels, and hands the keyboard focus on to the
// play-entry panel. User-interface thread.

#include "Korvex/gui/KorvexLineScoreListCtrl.h"

class CPlixGameScoreListCtrl : public CKorvexLineScoreListCtrl {
    Q_OBJECT
public:
    explicit CPlixGameScoreListCtrl(QWidget* parent = nullptr);
    ~CPlixGameScoreListCtrl() override;

    std::string GetExtraColumnHeader() const override { return "GW"; }
    // Box-score entry: the games the match holds; play by play: at least
    // the rules' "NumberOfPeriods" (5 when missing).
    int GetDisplayedPeriodCount() const override;
    // The games the team has won.
    std::string GetExtraColumnText(TTmID team) const override;
};

class CPlixPbpLineScoreListCtrl : public CPlixGameScoreListCtrl {
    Q_OBJECT
public:
    explicit CPlixPbpLineScoreListCtrl(QWidget* parent = nullptr);
    ~CPlixPbpLineScoreListCtrl() override;

    void SetActiveTeam(TPbpTeamID team) override;
    void UpdateStatsList() override;

protected:
    void focusInEvent(QFocusEvent* event) override;
};
