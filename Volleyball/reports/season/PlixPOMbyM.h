#pragma once
// The match-by-match pass ratings (405 per player, 408 for the team) and
// serving (406 per player, 407 for the team): a table per player of the
// report team (in jersey-number order) or one for the team, with a row per
// selected match the team played (oldest first), the totals and, for
// serving, the averages per set (or game). A team's sets in a match are
// its team player's. The player reports read all the players' rows and
// totals in one query each and draw every player's table from them.

#include <string>
#include <vector>

#include "Korvex/core/records/KorvexDBRecord.h"
#include "Korvex/core/report/KorvexPOColumnArray.h"
#include "Volleyball/reports/PlixPrintOut.h"

class CKorvexRecordSet;

class CPlixPOMbyMPassRating : public CPlixPrintOut {
public:
    explicit CPlixPOMbyMPassRating(int reportId);
    ~CPlixPOMbyMPassRating() override;
    int ExportFile(int mode, TTmID team) override;

protected:
    void PrintBody();
    // The query's columns and the drawn ones (with the opponent).
    void BuildColumns();
    void PrintPlayerBlock(const CKorvexDBPlayerRec& player);
    void PrintTeamBlock();
    // The player's table; a record with id 0 stands for the team.
    void PrintMatchTable(const CKorvexDBPlayerRec& player);
    // The rows (a row per match) and totals queries of one player (id above
    // 0), of the team (0), or, with allPlayers, of every player of the
    // player report (a row per player and match, and per player), by jersey
    // number. Opens both.
    void BuildQueries(CKorvexRecordSet& rows, CKorvexRecordSet& totals, unsigned long player, bool allPlayers);
    bool IsPlayerReport() const { return GetReportID() == 405; }

    CKorvexPOColumnArray QueryColumns;
    CKorvexPOColumnArray DisplayColumns;
    // The player report's queries over all its players while it writes.
    CKorvexRecordSet* m_playerRows = nullptr;
    CKorvexRecordSet* m_playerTotals = nullptr;
};

class CPlixPOMbyMServe : public CPlixPrintOut {
public:
    explicit CPlixPOMbyMServe(int reportId);
    ~CPlixPOMbyMServe() override;
    int ExportFile(int mode, TTmID team) override;

    // The row of averages under a totals row: the label over the columns
    // before the sets played (setsIndex among all columns), the named
    // columns' totals divided by the divisor ("%.2f"), a blank under the
    // others. No row when the divisor is 0 or the set has no row.
    void PrintAverageRow(const CKorvexPOColumnArray& columns, CKorvexRecordSet& totals, const std::string& label,
                         int setsIndex, const std::vector<std::string>& names, double divisor);

protected:
    void PrintBody();
    void PrintPlayerBlock(const CKorvexDBPlayerRec& player);
    void PrintTeamBlock();
    void PrintMatchTable(const CKorvexDBPlayerRec& player);
    // The two-level query: per match of the player (id above 0) or the team
    // (0), or, with totals 1, one row over all of them; with allPlayers, of
    // every player of the player report (per player and match, or per
    // player), by jersey number. Fills ReportColumns and opens the outer set.
    void BuildQuery(CKorvexRecordSet& outer, unsigned long player, int totals, bool allPlayers = false);
    bool IsPlayerReport() const { return GetReportID() == 406; }

    CKorvexPOColumnArray ReportColumns;
    // The player report's queries over all its players while it writes.
    CKorvexRecordSet* m_playerRows = nullptr;
    CKorvexRecordSet* m_playerTotals = nullptr;
};
