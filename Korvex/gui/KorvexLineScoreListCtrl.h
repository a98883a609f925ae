#pragma once
// The line score of the in-game screens: row 0 the visitors, row 1 the home
// team; column 0 the team's abbreviation, then one column per game with the
// team's score in it (PERIODS), then one extra column the program names
// (the games each team has won). Optionally each row shows an image (the
// program's serve mark) and the open game's column is highlighted.
// User-interface thread.

#include <string>

#include "Korvex/core/pbp/KorvexPbpScreens.h"
#include "Korvex/gui/KorvexStatisticsList.h"

class CKorvexLineScoreListCtrl : public CKorvexStatisticsList, public IKorvexLineScore {
    Q_OBJECT
public:
    static constexpr int kVisitorRow = 0;
    static constexpr int kHomeRow = 1;

    explicit CKorvexLineScoreListCtrl(QWidget* parent = nullptr);
    ~CKorvexLineScoreListCtrl() override;

    // The two rows and the columns (the two arguments are the program's).
    virtual void InitializeList(int option1, int option2);
    // Keeps the team having the serve (redraws nothing).
    void SetActiveTeam(TPbpTeamID team) override;
    TPbpTeamID GetActiveTeam() const { return m_activeTeam; }
    // The columns and every score again.
    void UpdateStatsList() override;
    // The statistics interface refills the scores as well.
    void UpdateStats() override { UpdateStatsList(); }
    void UpdateStats(const IKorvexEditableObject*) override { UpdateStatsList(); }

    void SetUseImageList(int use);
    void SetHighlightCurrentPeriod(int highlight) { m_highlight = highlight != 0; }
    // The highlighted game column, -1 for none.
    int GetHighlightedColumn() const { return m_highlightedColumn; }

    // The column of a game.
    virtual int PeriodToColumn(int game) const { return game; }
    // The games the match holds (NUMPERIODS, or the last game with a score).
    virtual int GetPeriodCount() const;
    virtual std::string GetPeriodString(int game) const;
    // The header of the extra column.
    virtual std::string GetExtraColumnHeader() const = 0;
    // How many game columns are shown.
    virtual int GetDisplayedPeriodCount() const = 0;
    // The content of the extra column for a team.
    virtual std::string GetExtraColumnText(TTmID team) const;
    // The row of a team, -1 for a team not in the match.
    int TeamRow(TTmID team) const;

private:
    void BuildColumns(int games);
    TPbpTeamID m_activeTeam = 0;
    bool m_highlight = false;
    int m_highlightedColumn = -1;
    int m_games = -1;
};
