#pragma once
// The box score of one match: for each team (visitor first) a table of its
// players with their statistics, the team player's row and the team's
// totals, then its total blocks and its attack by set beside the score by
// set and the team records (visitor) or the match information (home); the
// match notes last. Four reports share it: 100 "Box Score" and 103 "Box
// Score Points" (CPlixPOBoxNorm), 101 "Box Score Detailed" and 104 "Box
// Score Detailed Points" (CPlixPOBoxDetail); the "Points" ones add each
// player's rally points, 104 also his share of the team's. Honours the game
// filter.

#include <string>
#include <vector>

#include "Korvex/core/db/KorvexRecordSet.h"
#include "Korvex/core/report/KorvexPOColumnArray.h"
#include "Volleyball/reports/PlixPOMatchReport.h"

class CPlixPOBox : public CPlixPOMatchReport {
public:
    // reserved: kept, of no use (the catalogue passes 0).
    CPlixPOBox(int reportId, int reserved);
    ~CPlixPOBox() override;

    int ExportFile(int mode, TTmID team) override;
    bool CanHandlePeriodSelectFilter() const override { return true; }

    // The formula with its first "?" (when not the first character) replaced
    // by the count ("%f").
    static std::string ReplaceRallyCount(const std::string& formula, double count);

protected:
    // The two heading rows of a team's table.
    virtual void PrintTeamTableHeadings(TTmID team) = 0;
    // One team's table: headings, players, the team player, totals.
    virtual void PrintTeamTable(TTmID team);
    // The record sets, the by-set columns and the column list.
    virtual void BuildQueries();

    // The queries every box score has (blocks, by set, players, totals) and
    // the first eight entries of the column list.
    void BuildCommonQueries();
    // A heading row of the player table: the cells with their spans.
    struct SHeading {
        const char* text;
        int span;
        const char* align;
    };
    void PrintHeadingRow(const std::vector<SHeading>& cells, const std::string& teamCell);
    // The heads of the columns, by position; "GP" reads sets when the season says so.
    void PrintColumnHeads(const char* const* heads, const char* setsHead);

    void PrintBody();
    void PrintPlayerRows(CKorvexRecordSet& set);
    std::vector<std::string> TeamPlayerLine(const CKorvexRecordSet& set) const;
    double RallyPointsShare(const CKorvexRecordSet& set) const;
    void PrintTotalsRow(CKorvexRecordSet& set);

    // The side tables.
    void PrintVisitorMiddle();
    void PrintHomeMiddle();
    void PrintMiddle(TTmID team);
    void PrintTeamBlocks(TTmID team);
    void PrintAttackBySet(TTmID team);
    void PrintScoreBySet();
    void PrintTeamRecords();
    void PrintMatchInfo();

    bool IsHome(TTmID team) const { return team == Home(); }
    int Columns() const { return static_cast<int>(m_columnList.size()); }

    CKorvexPOColumnArray m_bySetColumns;
    CKorvexRecordSet m_bySetHome, m_bySetVisitor;
    CKorvexRecordSet m_blocksHome, m_blocksVisitor;
    CKorvexRecordSet m_playersHome, m_playersVisitor;
    CKorvexRecordSet m_totalsHome, m_totalsVisitor;
    int m_totalsMode = 0;
    std::vector<std::string> m_columnList;
    double m_rallyPoints = 1.0;
    // m_rallyPoints as the share's divisor reads it (its "%f" text).
    double m_rallyCount = 1.0;
    int m_reserved;
    int m_rowCount = 0;
};

// Reports 100 and 103.
class CPlixPOBoxNorm : public CPlixPOBox {
public:
    CPlixPOBoxNorm(int reportId, int reserved);

protected:
    void PrintTeamTableHeadings(TTmID team) override;
    void BuildQueries() override;
};

// Reports 101 and 104.
class CPlixPOBoxDetail : public CPlixPOBox {
public:
    CPlixPOBoxDetail(int reportId, int reserved);

protected:
    void PrintTeamTableHeadings(TTmID team) override;
    void BuildQueries() override;
};
