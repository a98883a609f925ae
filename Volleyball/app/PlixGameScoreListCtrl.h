#pragma once
// The volleyball line scores. CPlixGameScoreListCtrl (box-score view): the
// extra column "GW" holds the games each team has won; in play-by-play entry
// the games the rules allow have their columns before they are played.
// In the box-score view the scorer types or steps a team's score of a game
// in its cell (digits only, never below 0).
// CPlixPbpLineScoreListCtrl (play-by-play view): also marks the team with
// the serve (row image 0; the other row 1), publishes it to the webcast as
// "CurPoss" ("H" or "V"), keeps the team column as wide as the wider
// abbreviation plus 30 pixels, and hands the keyboard focus on to the
// play-entry panel. User-interface thread.

#include "Korvex/gui/KorvexLineScoreListCtrl.h"

// The games of the open match a team has won, of its first `games`; while
// the match is scored play by play only the games whose end was entered.
int PlixGamesWon(TTmID team, int games);

class CPlixGameScoreListCtrl : public CKorvexLineScoreListCtrl {
    Q_OBJECT
public:
    explicit CPlixGameScoreListCtrl(QWidget* parent = nullptr);
    ~CPlixGameScoreListCtrl() override;

    std::string GetExtraColumnHeader() const override { return "GW"; }
    // The height that shows the header and both teams' rows, whatever the
    // font (and never less than 50).
    int TwoRowHeight() const;
    // Box-score entry: the games the match holds; play by play: at least
    // the rules' "NumberOfPeriods" (5 when missing).
    int GetDisplayedPeriodCount() const override;
    // The games the team has won.
    std::string GetExtraColumnText(TTmID team) const override;

    // The view mode of the box-score screen (0 by match, 1 by game). The
    // default -1 (the play-by-play line score) takes no scores.
    void SetViewMode(int mode) { m_viewMode = mode; }
    // Scores may change: an open match, not finished, seen in the view mode
    // of its own entry mode.
    int CheckEntryMode() const;
    // Steps the selected team's score of the selected game. 1 when stored.
    int IncrementTeamScore(int amount = 1);
    int DecrementTeamScore();
    // Stores a typed score in the selected game cell; anything refused
    // shows the stored score again. 1 when stored.
    int SetEditCell(const std::string& text);
    // Commits the text of an editor still open.
    void SetBufferToCell();

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

private:
    // The team and the game of the selected cell; false for any other cell.
    bool SelectedGameCell(TTmID& team, int& game) const;
    // Redraws the scores and the games won, keeping the selected cell.
    void Refresh();
    int m_viewMode = -1;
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
