#pragma once
// The season results of one team (302), and with start times and arenas
// (303): a row per selected match the team played, in date order (date,
// conference mark, site, opponent, score, win or loss with a forfeit mark,
// set scores, the team's record as stored with the match, attendance); then
// the team's record block beside an attendance summary, and a legend.

#include <cstdint>

#include "Volleyball/reports/PlixPrintOut.h"

class CPlixPOSeasonResults : public CPlixPrintOut {
public:
    // detailed: 0 for 302, 1 for 303.
    CPlixPOSeasonResults(int detailed, int reportId);
    ~CPlixPOSeasonResults() override;
    int ExportFile(int mode, TTmID team) override;

    // A start time as the detailed list shows it ("9:05 am", "12:30 am",
    // "1:07 pm"); empty for a time that cannot be read.
    static std::string FormatStartTime(const std::string& stored);

protected:
    void PrintResultsTable(TTmID team);
    void PrintResultsHeadings();
    void PrintResultRows(TTmID team);
    std::string GetOpponentName(const CPlixSelectedMatches::SMatch& match, TTmID team) const;
    void AddSetScoresCell(TTmID team, const CPlixSelectedMatches::SMatch& match);
    void PrintAttendanceSummary(uint64_t homeTotal, uint64_t awayTotal, uint64_t neutralTotal, uint64_t homeDates,
                                uint64_t awayDates, uint64_t neutralDates);
    void PrintLegend();

private:
    bool IsDetailed() const { return m_detailed != 0; }

    int m_detailed;
    int m_forfeitSeen = 0;
};
