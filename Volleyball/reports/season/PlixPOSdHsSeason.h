#pragma once
// The state association's season statistics sheet (308) for the report
// team: a header with the school, the head coach (the team's stored one,
// else asked), the won-lost record over the selected matches, the assistant
// coaches and whether the team qualified for the state tournament the year
// before (both asked), then a line per player by last name and the team's
// totals (its team player's figures included). The typed answers are
// escaped like database text.

#include <string>

#include "Korvex/core/report/KorvexPOColumnArray.h"
#include "Volleyball/reports/PlixPrintOut.h"

class CPlixPOSdHsSeason : public CPlixPrintOut {
public:
    explicit CPlixPOSdHsSeason(int reportId);
    ~CPlixPOSdHsSeason() override;
    int ExportFile(int mode, TTmID team) override;

    // The text filled with "_" to width characters (a longer one stays whole).
    static std::string PadWithUnderscores(const std::string& text, size_t width);

protected:
    void PrintSheetHeader();
    void AddSheetColumns();
    void PrintSheetTable();
    // The team's wins and losses over the selected matches ("%d").
    void CountWonLost(std::string& won, std::string& lost);
    void LoadSelection();
    // Asks one question; the trimmed answer, empty when cancelled.
    static std::string Ask(const std::string& title, const std::string& prompt);

    TTmID Team;
    CKorvexPOColumnArray Columns;
};
