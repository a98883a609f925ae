#pragma once
// One page of the "Balance" sheet: eight pairs of a team's totals in the
// open match that must agree once the entry is complete, each with a pass
// or fail mark. Reads the season, writes nothing. With the use-game-totals
// flag the last four pairs compare the players' attack sums with the
// match's PERIODTOTALS rows; without it they compare the sums with
// themselves. In game-by-game and play-by-play entry only the open game
// counts, unless the whole match is asked for.
// User-interface thread.

#include <QWidget>
#include <array>
#include <memory>
#include <string>

#include "Korvex/core/records/KorvexIds.h"

class QDialog;
class QLabel;

class CPlixDlgBalance : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRows = 8;
    // The numbers of a page by control id (1042 ... 1134) and the tests.
    struct SResult {
        std::array<int, 16> ids{};
        std::array<std::string, 16> texts{};
        std::array<bool, kRows> pass{};
        std::string Text(int id) const;
    };

    CPlixDlgBalance(TTmID team, int useGameTotals, bool wholeMatch = false, QWidget* parent = nullptr);
    ~CPlixDlgBalance() override;

    // The page's tab title: the team's abbreviation.
    const std::string& GetTitle() const { return m_title; }
    TTmID GetTeam() const { return m_team; }
    // Computes and shows the numbers.
    void OnInitDialog();
    const SResult& GetResult() const { return m_result; }
    QLabel* GetIcon(int row) const { return m_icons[static_cast<size_t>(row)]; }

    static SResult Compute(TTmID team, int useGameTotals, bool wholeMatch = false);

private:
    TTmID m_team;
    int m_useGameTotals = 0;
    bool m_wholeMatch = false;
    std::string m_title;
    SResult m_result;
    std::array<QLabel*, 16> m_numbers{};
    std::array<QLabel*, kRows> m_icons{};
};

// The "Balance" sheet of the open match: the home team's page first, then
// the visitors', OK and Cancel only; not shown. With `wholeMatch` a match
// entered game by game counts whole (the box score by match).
std::unique_ptr<QDialog> PlixMakeBalanceSheet(int useGameTotals, bool wholeMatch = false);
// Runs it modally.
void PlixRunBalanceSheet(int useGameTotals, bool wholeMatch = false);
