/*
 * Builds the category leaders report for one team. ExportFile makes the seven sections through
 * CreateSection and gives each the season's set or game rule. ReadSections then runs a single
 * query over the team's own selected matches, with one row per player: each section first adds its
 * columns to it, then takes a row from every record, then ranks its rows. PrintSections pairs the
 * sections side by side in one table and pads each left section to kLeftCells cells, and the last
 * section stands alone. The calls must come in that order: AddFields before the query opens,
 * TakeRow for each record, and Rank before PrintPlayerRow.
 */
#include "Volleyball/reports/season/PlixPOCatLeaders.h"

#include <algorithm>
#include <climits>
#include <string_view>

#include "Korvex/core/db/KorvexRecordSet.h"
#include "Korvex/core/report/HTMLCell.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/Format.h"
#include "Platform/HtmlEscape.h"
#include "Volleyball/reports/season/PlixOwnMatches.h"
#include "Volleyball/stats/PlixStatFormulas.h"

namespace K = PlixStatKey;

// ---------------------------------------------------------------- a section

CPlixPOCatLeadersSection::CPlixPOCatLeadersSection(const char* title, const char* rankingKey,
                                                   std::vector<SColumn> columns)
    : CPlixPrintOut(0), m_title(title), m_rankingKey(rankingKey), m_columns(std::move(columns)) {}

CPlixPOCatLeadersSection::~CPlixPOCatLeadersSection() = default;

// A column already in the query by name is not added again, so columns the sections share, such as
// "K" and KillsPerGame in both Attack and Kills, are read once. Formula columns are added unsummed
// with their named stat formula, and plain ones are summed over the player's matches.
void CPlixPOCatLeadersSection::AddFields(CKorvexRecordSet& query) const {
    for (const SColumn& c : m_columns) {
        bool there = false;
        for (int i = 0; i < query.GetFieldCount() && !there; ++i) there = query.GetFieldName(i) == c.field;
        if (!there)
            query.AddField(c.field, c.formula ? eSQLNone : eSQLSum, c.formula ? GetStatFormula(c.field) : "",
                           c.format ? c.format : "");
    }
}

// Each section takes every record, so all sections hold the same players in their own order. The
// three fixed cells (number, name, played) plus one per column give the count that PrintSections
// pads from.
void CPlixPOCatLeadersSection::TakeRow(const CKorvexRecordSet& query) {
    SRow row;
    const std::string first = query.GetFieldValueAsString("FIRSTNAME");
    const std::string last = query.GetFieldValueAsString("LASTNAME");
    // The name is joined only when both parts are present: an empty first name with a last name of
    // "Lee" gives "Lee", not " Lee".
    const std::string name = first.empty() ? last : (last.empty() ? first : first + " " + last);
    row.cells = MakeCell(HtmlEscape(query.GetFieldValueAsString("NUMBER")) + "&nbsp;&nbsp;&nbsp;", "RIGHT", 1);
    row.cells += MakeCell(HtmlEscape(name), "LEFT", 1);
    row.cells += MakeCell(HtmlEscape(query.GetFieldValueAsString("PLAYED", 0, INT_MIN)), "RIGHT", 1);
    row.count = 3;
    for (const SColumn& c : m_columns) {
        // Columns with a printf format go through the query's formatting, and the others are read
        // as plain text.
        std::string value = c.format ? query.Format(c.field, 0) : query.GetFieldValueAsString(c.field, 0, INT_MIN);
        // A fraction ("%.3f", the hitting percentage) prints as the other
        // reports print it: .533, without the leading 0 (a negative one
        // keeps its 0, as in the season reports: -0.100).
        if (c.format && std::string_view(c.format) == "%.3f" && value.starts_with("0.")) value.erase(0, 1);
        row.cells += MakeCell(HtmlEscape(value), "RIGHT", 1);
        ++row.count;
    }
    // The ranking key is one of the section's own columns, so AddFields has already placed it in
    // the query.
    row.rate = query.GetFieldValueAsDouble(m_rankingKey);
    row.player = query.GetFieldValueAsInt(Format("%s.%s", "SEASON", "PLRID"));
    m_rows.push_back(std::move(row));
}

// With equal rates, say 2.50 for players 9 and 4, player 4 comes first.
void CPlixPOCatLeadersSection::Rank() {
    // Players level on the rate by their ids, so the list reads the same each time.
    std::sort(m_rows.begin(), m_rows.end(),
              [](const SRow& a, const SRow& b) { return a.rate != b.rate ? a.rate > b.rate : a.player < b.player; });
    // Resetting the cursor makes PrintPlayerRow start again from the best player.
    m_next = 0;
}

// Cell starts are cached by alignment and span, and the first use of a pair builds its markup. A
// section needs only a few pairs (left or right, span 1 or 2), so the linear search stays short.
std::string CPlixPOCatLeadersSection::MakeCell(const std::string& html, const char* align, int span) const {
    const SCellStart* start = nullptr;
    for (const SCellStart& s : m_cellStarts)
        if (s.span == span && s.align == align) start = &s;
    if (!start) start = &m_cellStarts.emplace_back(SCellStart{align, span, m_generator.CellStart(align, "", 1, span)});
    return start->start + html + m_generator.CellEnd();
}

int CPlixPOCatLeadersSection::PrintHeading(std::string& text) {
    // The title spans two columns, over the number and the name, so the heading counts three cells
    // before the statistics.
    text = MakeCell(m_generator.Label(m_title, 0), "LEFT", 2);
    text += MakeCell(m_generator.Label(m_showSets == 1 ? "SP" : "GP", 0), "RIGHT", 1);
    int cells = 3;
    for (const SColumn& c : m_columns) {
        text +=
            MakeCell(m_generator.Label(m_showSets == 1 || !c.gameHeading ? c.heading : c.gameHeading, 0), "RIGHT", 1);
        ++cells;
    }
    return cells;
}

int CPlixPOCatLeadersSection::PrintPlayerRow(std::string& text) {
    text.clear();
    // The 0 returned here is what ends the row loops in PrintSections.
    if (m_next >= m_rows.size()) return 0;
    const SRow& row = m_rows[m_next++];
    text = row.cells;
    return row.count;
}

// Each column gives its field, whether it is a named formula, its printf format, its heading, and
// its game heading.
CPlixPOCatLeadersAttacks::CPlixPOCatLeadersAttacks()
    : CPlixPOCatLeadersSection("Attack", K::AttacksPct,
                               {{"K", false, nullptr, "K", nullptr},
                                {K::KillsPerGame, true, "%.2f", "K/SET", "K/G"},
                                {"E", false, nullptr, "E", nullptr},
                                {K::TotAttacks, true, nullptr, "Att", nullptr},
                                {K::AttacksPct, true, "%.3f", "%", nullptr}}) {}

CPlixPOCatLeadersKills::CPlixPOCatLeadersKills()
    : CPlixPOCatLeadersSection("Kill", K::KillsPerGame,
                               {{"K", false, nullptr, "K", nullptr}, {K::KillsPerGame, true, "%.2f", "K/SET", "K/G"}}) {
}

CPlixPOCatLeadersSets::CPlixPOCatLeadersSets()
    : CPlixPOCatLeadersSection(
          "Sets", K::AssPerGame,
          {{"ASSIST", false, nullptr, "A", nullptr}, {K::AssPerGame, true, "%.2f", "A/SET", "A/G"}}) {}

CPlixPOCatLeadersServes::CPlixPOCatLeadersServes()
    : CPlixPOCatLeadersSection("Serves", K::AcesPerGame,
                               {{"SA", false, nullptr, "SA", nullptr},
                                {"SE", false, nullptr, "SE", nullptr},
                                {K::AcesPerGame, true, "%.2f", "SA/SET", "SA/G"}}) {}

CPlixPOCatLeadersBlocks::CPlixPOCatLeadersBlocks()
    : CPlixPOCatLeadersSection("Blocks", K::BlockIndPerGame,
                               {{"BS", false, nullptr, "BS", nullptr},
                                {"BA", false, nullptr, "BA", nullptr},
                                {K::TotBlocksInd, true, "%.1f", "Tot", nullptr},
                                {K::BlockIndPerGame, true, "%.2f", "Tot/SET", "Tot/G"},
                                {"BE", false, nullptr, "BE", nullptr}}) {}

CPlixPOCatLeadersDefense::CPlixPOCatLeadersDefense()
    : CPlixPOCatLeadersSection("Defense", K::DigsPerGame,
                               {{"DIG", false, nullptr, "Dig", nullptr},
                                {K::DigsPerGame, true, "%.2f", "Dig/SET", "Dig/G"},
                                {"BHE", false, nullptr, "BHE", nullptr}}) {}

CPlixPOCatLeadersReceptions::CPlixPOCatLeadersReceptions()
    : CPlixPOCatLeadersSection(
          "Receptions", K::RecErrPerGame,
          {{"RE", false, nullptr, "RE", nullptr}, {K::RecErrPerGame, true, "%.2f", "RE/SET", "RE/G"}}) {}

// ---------------------------------------------------------------- the report

const char* const CPlixPOCatLeaders::kSectionsFailed = "Error Creating Category Sections!";

CPlixPOCatLeaders::CPlixPOCatLeaders(int reportId) : CPlixPrintOut(reportId) {}

CPlixPOCatLeaders::~CPlixPOCatLeaders() = default;

// The index sets the layout: sections 0 and 1, 2 and 3, and 4 and 5 share rows, and 6 stands
// alone.
std::unique_ptr<CPlixPOCatLeadersSection> CPlixPOCatLeaders::CreateSection(int index) {
    switch (index) {
        case 0:
            return std::make_unique<CPlixPOCatLeadersAttacks>();
        case 1:
            return std::make_unique<CPlixPOCatLeadersKills>();
        case 2:
            return std::make_unique<CPlixPOCatLeadersSets>();
        case 3:
            return std::make_unique<CPlixPOCatLeadersServes>();
        case 4:
            return std::make_unique<CPlixPOCatLeadersBlocks>();
        case 5:
            return std::make_unique<CPlixPOCatLeadersDefense>();
        case 6:
            return std::make_unique<CPlixPOCatLeadersReceptions>();
        default:
            return nullptr;
    }
}

int CPlixPOCatLeaders::ExportFile(int mode, TTmID team) {
    // The sections are remade on each export, so nothing from an earlier team remains.
    return RunExport(mode, team, static_cast<int>(team.GetValue()), -1, [&] {
        m_sections.clear();
        std::string reason;
        try {
            for (int i = 0; i < kSections; ++i) {
                std::unique_ptr<CPlixPOCatLeadersSection> section = CreateSection(i);
                // A null section is turned into an exception so it takes the same failure path as
                // a throwing constructor.
                if (!section) throw std::runtime_error(Format("The category section %d could not be made.", i));
                section->SetShowSets(GetShowSetsRule());
                m_sections.push_back(std::move(section));
            }
        } catch (const std::exception& e) {
            reason = e.what();
        }
        // Either failure clears every section made so far, shows the message and fails the report,
        // so PrintSections never meets a missing section.
        if (!reason.empty()) {
            // The layout needs every section: the report stops with no file.
            m_sections.clear();
            GetUIService().MessageBox(kSectionsFailed, "", MB_OK);
            FailReport(reason);
            return;
        }
        ReadSections(team);
        PrintSections();
    });
}

void CPlixPOCatLeaders::ReadSections(TTmID team) {
    CKorvexRecordSet query(GetSelSeason(), GKorvexNameGenerator::GetCommonKorvexAppPath());
    // The player's id is read from the match rows and used by TakeRow as the tie-break in Rank.
    query.AddField(Format("%s.%s", "SEASON", "PLRID"), eSQLFirst);
    query.AddField("PLAYED", eSQLSum);
    // The name and number of each row's player.
    for (const char* field : {"NUMBER", "FIRSTNAME", "LASTNAME"}) query.AddField(field, eSQLFirst);
    for (const auto& section : m_sections) section->AddFields(query);
    const std::string db = GKorvexNameGenerator::GetSeasonDBPath(GetSelSeason());
    query.AddTableMatchSums(db);
    query.AddTable(db, "ROSTERS", "PLRID", "SEASON", "PLRID");
    // The team's own selected matches: a player moved from another team
    // brings none of that team's matches, as on the Season Box.
    query.AddWhereCriteria(PlixOwnMatchesCriterion(*this, GetTeamCompIDString(team)), 1);
    // Rows with the number "TM" are left out, so the team player is never listed.
    query.AddWhereCriteria(std::string("NUMBER") + " <> '" + "TM" + "'", 1);
    // Only players on this team's roster are read.
    query.AddWhereCriteria(Format("%s.%s", "ROSTERS", "TMID"), "=", static_cast<double>(team.GetValue()), 1, 0);
    // By the roster's column (the same by the join): the rows come grouped
    // in the order of the team's index, with no sort.
    query.AddGroupByField("PLRID", "ROSTERS");
    // If the query does not open, no rows are taken, but Rank still runs and each section prints
    // its heading alone.
    if (query.OpenBuildString())
        for (; !query.IsEOF(); query.MoveNext())
            for (auto& section : m_sections) section->TakeRow(query);
    for (auto& section : m_sections) section->Rank();
}

int CPlixPOCatLeaders::WriteSectionRow(CPlixPOCatLeadersSection& section, bool heading) {
    std::string text;
    // A heading holds label markup and is written as it stands, while player rows go through
    // WritePlainCells.
    const int cells = heading ? section.PrintHeading(text) : section.PrintPlayerRow(text);
    // A player's cells hold escaped text and entities, no tag.
    if (heading)
        Write(text);
    else
        WritePlainCells(text);
    return cells;
}

void CPlixPOCatLeaders::AddEmptyCells(int count) {
    for (int i = 0; i < count; ++i) AddCell(CHTMLCell("&nbsp;"));
}

// For seven sections, left takes 0, 2 and 4 and stops at 6, since 7 < 7 fails, and section 6 is
// written alone below.
void CPlixPOCatLeaders::PrintSections() {
    StartTable("95%", 0, 0, 0, 0);
    for (int left = 0; left + 1 < kSections; left += 2) {
        CPlixPOCatLeadersSection& a = *m_sections[static_cast<size_t>(left)];
        CPlixPOCatLeadersSection& b = *m_sections[static_cast<size_t>(left + 1)];
        StartRow("LEFT", "", 0);
        // The left heading is padded to 15 cells. The Attack section has 3 + 5 = 8 cells, so it
        // gets 7 empty ones, and the right section starts in the same column each time.
        AddEmptyCells(kLeftCells - WriteSectionRow(a, true));
        WriteSectionRow(b, true);
        EndRow();
        int leftCells = 1, rightCells = 1;
        // Both sections hold the same players, so they run out on the same pass. That last pass
        // writes a row with no section cells and 15 empty ones, which parts one pair from the
        // next.
        while (leftCells > 0 && rightCells > 0) {
            StartRow("LEFT", "", 0);
            leftCells = WriteSectionRow(a, false);
            AddEmptyCells(kLeftCells - leftCells);
            rightCells = WriteSectionRow(b, false);
            EndRow();
        }
    }
    CPlixPOCatLeadersSection& last = *m_sections[kSections - 1];
    StartRow("LEFT", "", 0);
    WriteSectionRow(last, true);
    EndRow();
    // The last section's rows are written until PrintPlayerRow gives 0.
    for (int cells = 1; cells > 0;) {
        StartRow("LEFT", "", 0);
        cells = WriteSectionRow(last, false);
    }
    EndTable();
}
