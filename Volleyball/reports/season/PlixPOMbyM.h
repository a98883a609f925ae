#pragma once
// The match-by-match pass ratings (405 per player, 408 for the team) and
// serving (406 per player, 407 for the team): a table per player of the
// report team (in jersey-number order) or one for the team, with a row per
// selected match the team played (oldest first), the totals and, for
// serving, the averages per set (or game). A team's sets in a match are
// its team player's. The player reports read all the players' rows and
// totals in one query each and draw every player's table from them.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Korvex/core/db/KorvexRecordSet.h"
#include "Korvex/core/records/KorvexDBRecord.h"
#include "Korvex/core/report/KorvexPOColumnArray.h"
#include "Volleyball/reports/PlixPrintOut.h"

// What the twins share: the export, the body (a block per player, or one
// for the team, in one table) and where a table's rows and totals come from.
class CPlixPOMbyMTables : public CPlixPrintOut {
public:
    explicit CPlixPOMbyMTables(int reportId);
    ~CPlixPOMbyMTables() override;
    int ExportFile(int mode, TTmID team) override;

protected:
    // Where a table reads its rows and totals: for a player of the player
    // report its block of the team-wide queries (and its own totals, of
    // nothing, when it has no row there), else the table's own queries.
    struct SSources {
        CKorvexRecordSet* rows = nullptr;
        CKorvexRecordSet* totals = nullptr;
        bool ownRows = true, ownTotals = true;
        std::function<bool(const CKorvexRecordSet&)> take, takeTotals;
    };

    void PrintBody();
    void PrintPlayerBlock(const CKorvexDBPlayerRec& player);
    void PrintTeamBlock();
    // The table of a player; a record with id 0 stands for the team.
    virtual void PrintMatchTable(const CKorvexDBPlayerRec& player) = 0;
    // The player report's queries of all its players (active, not the team
    // player): a row per player and match, and per player, by jersey number.
    virtual void BuildPlayerQueries(CKorvexRecordSet& rows, CKorvexRecordSet& totals) = 0;
    virtual void PrepareBody() {}
    // The player's (id above 0) or the team's sources; field names the
    // player of a row of the team-wide queries.
    SSources FindSources(int64_t player, const std::string& field, CKorvexRecordSet& ownRows,
                         CKorvexRecordSet& ownTotals, bool seekRows = true);
    bool IsPlayerReport() const { return GetReportID() == 405 || GetReportID() == 406; }
    // A table's match rows: DrawTable's rows without a label (from the
    // current row while take holds), each row's markup made whole. The
    // number of rows written.
    int DrawRows(const CKorvexPOColumnArray& columns, CKorvexRecordSet& set,
                 const std::function<bool(const CKorvexRecordSet&)>& take);
    // The same for the set's rows at the places given, in that order.
    int DrawRows(const CKorvexPOColumnArray& columns, CKorvexRecordSet& set, const std::vector<long>& rows);

private:
    // Writes each row whole, the cells read by value(row, column).
    template <typename Rows, typename Value>
    int WriteRows(const CKorvexPOColumnArray& columns, const CKorvexRecordSet& set, Rows&& rows, Value&& value);

    std::string m_row;  // the row being written
    CKorvexRecordSet* m_playerRows = nullptr;
    CKorvexRecordSet* m_playerTotals = nullptr;
};

class CPlixPOMbyMPassRating : public CPlixPOMbyMTables {
public:
    explicit CPlixPOMbyMPassRating(int reportId);
    ~CPlixPOMbyMPassRating() override;

protected:
    void PrepareBody() override { BuildColumns(); }
    // The query's columns and the drawn ones (with the opponent).
    void BuildColumns();
    void PrintMatchTable(const CKorvexDBPlayerRec& player) override;
    // The rows come by player and match; each player's are put in the
    // order of the page (by date, a day's matches by id) here.
    void BuildPlayerQueries(CKorvexRecordSet& rows, CKorvexRecordSet& totals) override;
    // The rows (a row per match) and totals queries of one player (id above
    // 0), of the team (0), or, with allPlayers, of every player of the
    // player report. Opens both.
    void BuildQueries(CKorvexRecordSet& rows, CKorvexRecordSet& totals, unsigned long player, bool allPlayers);

    CKorvexPOColumnArray QueryColumns;
    CKorvexPOColumnArray DisplayColumns;

private:
    // The player report's rows of each player (by id), in the page's order.
    std::map<int64_t, std::vector<long>> m_blocks;
};

class CPlixPOMbyMServe : public CPlixPOMbyMTables {
public:
    explicit CPlixPOMbyMServe(int reportId);
    ~CPlixPOMbyMServe() override;

    // The row of averages under a totals row: the label over the columns
    // before the sets played (setsIndex among all columns), the named
    // columns' totals divided by the divisor ("%.2f"), a blank under the
    // others. No row when the divisor is 0 or the set has no row.
    void PrintAverageRow(const CKorvexPOColumnArray& columns, CKorvexRecordSet& totals, const std::string& label,
                         int setsIndex, const std::vector<std::string>& names, double divisor);

protected:
    void PrintMatchTable(const CKorvexDBPlayerRec& player) override;
    void BuildPlayerQueries(CKorvexRecordSet& rows, CKorvexRecordSet& totals) override {
        BuildQuery(rows, 0, 0, true);
        BuildQuery(totals, 0, 1, true);
    }
    // The two-level query: per match of the player (id above 0) or the team
    // (0), or, with totals 1, one row over all of them; with allPlayers, of
    // every player of the player report (per player and match, or per
    // player). Fills ReportColumns and opens the outer set.
    void BuildQuery(CKorvexRecordSet& outer, unsigned long player, int totals, bool allPlayers = false);

    CKorvexPOColumnArray ReportColumns;
};
