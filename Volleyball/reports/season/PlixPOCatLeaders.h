#pragma once
// The category leaders (305): a team's players over the selected matches in
// seven categories (attack, kills, sets, serves, blocks, defense,
// receptions), each a section ranked by its rate, highest first. The
// sections stand two to a row in one table, each left one filled to 15
// cells so that the right one always starts in the same column; the
// seventh stands alone on the last row. The team player is never listed.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Korvex/core/db/KorvexRecordSet.h"
#include "Korvex/core/report/KorvexStringGeneratorHTML.h"
#include "Volleyball/reports/PlixPrintOut.h"

// One category: its columns, ranking and the cells of its heading and
// player rows. It writes no file of its own: the report reads every
// section's columns in one query and asks the section for its rows.
class CPlixPOCatLeadersSection : public CPlixPrintOut {
public:
    // A statistic of the section: a summed column, or a named formula
    // shown in a printf form; its heading, and the heading when the season
    // says "Game" (nullptr: the same).
    struct SColumn {
        const char* field;
        bool formula;
        const char* format;
        const char* heading;
        const char* gameHeading;
    };

    CPlixPOCatLeadersSection(const char* title, const char* rankingKey, std::vector<SColumn> columns);
    ~CPlixPOCatLeadersSection() override;

    // The season's "Set" or "Game" words (the "ShowSets" rule).
    void SetShowSets(int showSets) { m_showSets = showSets; }

    // Adds the section's columns (those not there yet) to the report's
    // query of the team's players, one row each.
    void AddFields(CKorvexRecordSet& query) const;
    // Takes the cells of the query's current row (a player) and its place
    // in the ranking; Rank orders the rows taken (by the rate, highest
    // first, players level on it by their ids) and starts the rows over.
    void TakeRow(const CKorvexRecordSet& query);
    void Rank();
    // Fills text with the cells of the heading row; the number of cells
    // (a cell of two columns counts two).
    virtual int PrintHeading(std::string& text);
    // Fills text with the next player's cells and moves on; 0 (text empty)
    // when no player is left.
    virtual int PrintPlayerRow(std::string& text);

    const char* GetTitle() const { return m_title; }

protected:
    std::string MakeCell(const std::string& html, const char* align, int span) const;

    // A player's row: its cells, the rate it is ranked by and the player.
    struct SRow {
        std::string cells;
        int count = 0;
        double rate = 0;
        int64_t player = 0;
    };

    const char* m_title;
    const char* m_rankingKey;
    std::vector<SColumn> m_columns;
    int m_showSets = 1;
    std::vector<SRow> m_rows;
    // The cell starts MakeCell made, by alignment and span: every player's
    // row has the same few.
    struct SCellStart {
        std::string align;
        int span;
        std::string start;
    };
    mutable std::vector<SCellStart> m_cellStarts;
    size_t m_next = 0;  // the row PrintPlayerRow gives next
    CKorvexStringGeneratorHTML m_generator;
};

class CPlixPOCatLeadersAttacks : public CPlixPOCatLeadersSection {
public:
    CPlixPOCatLeadersAttacks();
};
class CPlixPOCatLeadersKills : public CPlixPOCatLeadersSection {
public:
    CPlixPOCatLeadersKills();
};
class CPlixPOCatLeadersSets : public CPlixPOCatLeadersSection {
public:
    CPlixPOCatLeadersSets();
};
class CPlixPOCatLeadersServes : public CPlixPOCatLeadersSection {
public:
    CPlixPOCatLeadersServes();
};
class CPlixPOCatLeadersBlocks : public CPlixPOCatLeadersSection {
public:
    CPlixPOCatLeadersBlocks();
};
class CPlixPOCatLeadersDefense : public CPlixPOCatLeadersSection {
public:
    CPlixPOCatLeadersDefense();
};
class CPlixPOCatLeadersReceptions : public CPlixPOCatLeadersSection {
public:
    CPlixPOCatLeadersReceptions();
};

class CPlixPOCatLeaders : public CPlixPrintOut {
public:
    static constexpr int kSections = 7;
    static constexpr int kLeftCells = 15;
    static const char* const kSectionsFailed;  // "Error Creating Category Sections!"

    explicit CPlixPOCatLeaders(int reportId);
    ~CPlixPOCatLeaders() override;
    int ExportFile(int mode, TTmID team) override;

protected:
    // The section of a list index (0 attack ... 6 receptions); nullptr when
    // it cannot be made.
    virtual std::unique_ptr<CPlixPOCatLeadersSection> CreateSection(int index);
    void PrintSections();

private:
    // The team's players, one row each with every section's columns, each
    // section's rows taken from it and ranked.
    void ReadSections(TTmID team);
    // Writes a section's row text and gives its cell count.
    int WriteSectionRow(CPlixPOCatLeadersSection& section, bool heading);
    void AddEmptyCells(int count);

    std::vector<std::unique_ptr<CPlixPOCatLeadersSection>> m_sections;
};
