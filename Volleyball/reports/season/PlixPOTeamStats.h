#pragma once
// The team statistics of one team (304): per skill the team's totals beside
// its opponents' in the selected matches the team played, with percentages
// and rates per set of the team's, the attendance of its matches, then the
// by-set tables (match wins by sets, sets won by set, points by set).

#include <cstdint>

#include "Volleyball/reports/PlixPrintOut.h"

class CPlixPOTeamStats : public CPlixPrintOut {
public:
    explicit CPlixPOTeamStats(int reportId);
    ~CPlixPOTeamStats() override;
    int ExportFile(int mode, TTmID team) override;

    // The totals of one side.
    enum ETotal {
        eKills,
        eAttackErrors,
        eTotalAttacks,
        eAssists,
        eSetAttempts,
        eAces,
        eServeErrors,
        eServeAttempts,
        eReceptionErrors,
        eReceptionAttempts,
        eDigs,
        eBlockSolos,
        eBlockAssists,
        eTotalBlocks,
        eBlockErrors,
        eBallHandlingErrors,
        eTotals
    };
    struct SSide {
        double totals[eTotals] = {};
        double setsPlayed = 0;  // the report team's, for both sides
    };

protected:
    void PrintTeamStatsBody(TTmID team);
    void PrintTeamStatsTitle(TTmID team);
    void PrintTeamStatsSections(TTmID team);
    // The totals of the team's own players (its team player among them) and
    // of the players of its opponents in its matches, and the team's sets.
    void LoadTeamStatSides(TTmID team);
    void PrintAttackSection();
    void PrintSetSection();
    void PrintServeSection();
    void PrintReceptionSection();
    void PrintDefenseSection();
    void PrintBlockingSection();
    void PrintBallHandlingSection();
    void PrintTeamAttendanceSection(TTmID team);

private:
    void PrintTitleRow(const char* title);
    void PrintStatRow(const std::string& caption, const std::string& own, const std::string& opp);
    // A row of a count, for both sides.
    void PrintCountRow(const char* caption, ETotal total);
    // The caption with the season's word for a set: "Kills/Set" or "Kills/Game".
    std::string SetCaption(const char* set, const char* game) const;
    std::string CountOf(const SSide& side, ETotal t) const;
    std::string PctOf(double n, double d) const;
    std::string RateOf(const SSide& side, double n) const;

    SSide m_own, m_opp;
    bool m_firstStatRow = true;
};
