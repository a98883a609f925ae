#include "Volleyball/reports/season/PlixPOMbyM.h"

#include <algorithm>
#include <utility>
#include <variant>

#include "Korvex/core/db/KorvexRecordSet.h"
#include "Korvex/core/exchange/KorvexImportExportFile.h"
#include "Korvex/core/report/KorvexReportText.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/Format.h"
#include "Platform/HtmlEscape.h"
#include "Volleyball/reports/PlixPassRatingColumns.h"
#include "Volleyball/reports/season/PlixOwnMatches.h"
#include "Volleyball/reports/season/PlixSeasonBlocks.h"
#include "Volleyball/stats/PlixStatFormulas.h"

namespace {

// The player of a row of the player reports' team-wide queries.
const char kPlayerField[] = "ROSTERS.PLRID";

// The team-wide query of a player report: the players it lists (active, not
// the team player), ordered by jersey number and player. The player's
// columns are the same in every row of a group (grouped by the player): read
// as they stand.
void AddPlayerReportParts(CKorvexRecordSet& set) {
    set.AddField(kPlayerField, eSQLNone);
    set.AddField("NUMBER", eSQLNone);
    set.AddWhereCriteria(Format("%s.%s <> 0", "ROSTERS", "PLRACTIVE"), 1);
    set.AddWhereCriteria(Format("Trim(%s.%s) <> 'TM'", "ROSTERS", "NUMBER"), 1);
    set.AddGroupByField("PLRID", "ROSTERS");
}

// The order SQLite sorts a column's values in (binary collation): NULL
// first, then numbers by value, then texts byte by byte, a shorter text
// before the longer one it begins.
int SqlOrder(const CKorvexVariant& a, const CKorvexVariant& b) {
    const auto rank = [](const CKorvexVariant& v) { return v.IsNull() ? 0 : (v.IsString() ? 2 : 1); };
    const int ra = rank(a), rb = rank(b);
    if (ra != rb) return ra < rb ? -1 : 1;
    if (ra == 0) return 0;
    if (ra == 2) return std::get<std::string>(a.Raw()).compare(std::get<std::string>(b.Raw()));
    if (a.IsInt() && b.IsInt()) return a.AsInt64() < b.AsInt64() ? -1 : (a.AsInt64() > b.AsInt64() ? 1 : 0);
    const double x = a.AsDouble(), y = b.AsDouble();
    return x < y ? -1 : (x > y ? 1 : 0);
}

}  // namespace

// ---------------------------------------------------------------- both

CPlixPOMbyMTables::CPlixPOMbyMTables(int reportId) : CPlixPrintOut(reportId) {}

CPlixPOMbyMTables::~CPlixPOMbyMTables() = default;

int CPlixPOMbyMTables::ExportFile(int mode, TTmID team) {
    return RunExport(mode, team, static_cast<int>(team.GetValue()), -1, [&] { PrintBody(); });
}

void CPlixPOMbyMTables::PrintBody() {
    PrepareBody();
    StartTable("100%", 0, 0, 0, 0);
    if (IsPlayerReport()) {
        CKorvexRecordSet rows(GetSelSeason(), GKorvexNameGenerator::GetCommonKorvexAppPath()),
            totals(GetSelSeason(), GKorvexNameGenerator::GetCommonKorvexAppPath());
        BuildPlayerQueries(rows, totals);
        m_playerRows = &rows;
        m_playerTotals = &totals;
        for (const CKorvexDBPlayerRec& player : CKorvexDBPlayerRec::GetArray(GetTeam(), 1, {"NUMBER"}, 1))
            PrintPlayerBlock(player);
        m_playerRows = m_playerTotals = nullptr;
    } else {
        PrintTeamBlock();
    }
    EndTable();
}

void CPlixPOMbyMTables::PrintPlayerBlock(const CKorvexDBPlayerRec& player) {
    StartRow("LEFT", "", 0);
    AddCell("&nbsp;", "LEFT", 1, 1, "TOP", 2, 1, "");
    EndRow();
    if (player.LASTNAME == "TEAM") return;
    StartRow();
    AddBoldCell(HtmlEscape(player.NUMBER + " " + player.FIRSTNAME + " " + player.LASTNAME), "LEFT", 1, 1, "TOP", "");
    EndRow();
    StartRow();
    StartCell();
    PrintMatchTable(player);
    EndCell();
    EndRow();
}

void CPlixPOMbyMTables::PrintTeamBlock() {
    StartRow("LEFT", "", 0);
    AddCell("&nbsp;", "LEFT", 1, 1, "TOP", 2, 1, "");
    EndRow();
    StartRow();
    PrintMatchTable(CKorvexDBPlayerRec());
    EndRow();
}

CPlixPOMbyMTables::SSources CPlixPOMbyMTables::FindSources(int64_t player, const std::string& field,
                                                           CKorvexRecordSet& ownRows, CKorvexRecordSet& ownTotals,
                                                           bool seekRows) {
    SSources s;
    const bool block = m_playerRows && player > 0;
    if (block) {
        if (seekRows) PlixSeekBlock(*m_playerRows, field, player);
        PlixSeekBlock(*m_playerTotals, field, player);
    }
    s.ownRows = !block;
    s.ownTotals = !block || m_playerTotals->IsEOF();
    s.rows = s.ownRows ? &ownRows : m_playerRows;
    s.totals = s.ownTotals ? &ownTotals : m_playerTotals;
    s.take = [block, field, player](const CKorvexRecordSet& set) {
        return !block || set.GetFieldValueAsInt(field) == player;
    };
    s.takeTotals = [take = s.take, own = s.ownTotals](const CKorvexRecordSet& set) { return own || take(set); };
    return s;
}

template <typename Rows, typename Value>
int CPlixPOMbyMTables::WriteRows(const CKorvexPOColumnArray& columns, const CKorvexRecordSet& set, Rows&& rows,
                                 Value&& value) {
    // The markup of DrawTable's rows without a label: each printable
    // column's cell start made once, each row written whole.
    const CKorvexStringGeneratorHTML& html = Html();
    struct SCell {
        int column;  // among the columns
        int value;   // the set's result column
        std::string start;
    };
    std::vector<SCell> cells;
    for (int i = 0; i < columns.GetSize(); ++i) {
        if (!columns.GetAt(i).printable) continue;
        SCell cell{i, set.FindColumn(columns.GetAt(i).field), std::string()};
        html.AppendCellStart(cell.start, columns.GetJustificationAsString(i), "TOP", 1, 1, 0, "");
        cells.push_back(std::move(cell));
    }
    const std::string rowStart = html.RowStart(), rowEnd = html.RowEnd(), cellEnd = html.CellEnd();
    return rows([&](long row) {
        m_row.assign(rowStart);
        bool plain = true;
        for (const SCell& cell : cells) {
            const std::string text = FormatColumnValue(columns, cell.column, value(row, cell.value));
            plain = plain && text.find('<') == std::string::npos;
            m_row.append(cell.start).append(text).append(cellEnd);
        }
        m_row.append(rowEnd);
        WriteRow(m_row, plain);
    });
}

int CPlixPOMbyMTables::DrawRows(const CKorvexPOColumnArray& columns, CKorvexRecordSet& set,
                                const std::function<bool(const CKorvexRecordSet&)>& take) {
    if (!set.IsOpen()) return DrawTable(columns, set, 0, "", -1, take);  // fails the report
    return WriteRows(
        columns, set,
        [&](const auto& write) {
            int rows = 0;
            for (; !set.IsEOF() && take(set); set.MoveNext(), ++rows) write(set.GetPosition());
            return rows;
        },
        [&](long, int column) -> const CKorvexVariant& { return set.GetColumnValue(column); });
}

int CPlixPOMbyMTables::DrawRows(const CKorvexPOColumnArray& columns, CKorvexRecordSet& set,
                                const std::vector<long>& rows) {
    if (!set.IsOpen()) return DrawTable(columns, set, 0, "", -1);  // fails the report
    return WriteRows(
        columns, set,
        [&](const auto& write) {
            for (long row : rows) write(row);
            return static_cast<int>(rows.size());
        },
        [&](long row, int column) -> const CKorvexVariant& { return set.GetColumnValueAt(row, column); });
}

// ---------------------------------------------------------------- pass ratings

CPlixPOMbyMPassRating::CPlixPOMbyMPassRating(int reportId) : CPlixPOMbyMTables(reportId) {}

CPlixPOMbyMPassRating::~CPlixPOMbyMPassRating() = default;

void CPlixPOMbyMPassRating::BuildColumns() {
    QueryColumns.RemoveAll();
    DisplayColumns.RemoveAll();
    const int showSets = GetShowSetsRule();
    for (CKorvexPOColumnArray* columns : {&QueryColumns, &DisplayColumns}) {
        // The query's date is the same in every row of a match's group; the
        // totals' lies under their label.
        columns->AddColumn("DATE", "Date", columns == &QueryColumns ? eSQLNone : eSQLFirst, "", ePOJustifyLeft, 0, 1, 0,
                           -100, "");
        if (columns == &DisplayColumns)
            columns->AddColumn("OPPTEAMSHORT", "Opponent", eSQLFirst, "", ePOJustifyLeft, 0, 1, 0, -100, "");
        // The team's sets are its team player's.
        const bool teamSets = columns == &QueryColumns && !IsPlayerReport();
        PlixAddPassRatingPlayedColumn(*columns, showSets, teamSets ? TeamSetsFormulaByStatus(GetTeam()) : "");
        PlixAddPassRatingStatColumns(*columns, EPlixPassRows::MatchSums);
    }
}

void CPlixPOMbyMPassRating::BuildQueries(CKorvexRecordSet& rows, CKorvexRecordSet& totals, unsigned long player,
                                         bool allPlayers) {
    const std::string db = GKorvexNameGenerator::GetSeasonDBPath(GetSelSeason());
    const unsigned long team = GetTeam().GetValue();
    QueryColumns.FormatSQLBasic(rows, 1);
    rows.AddField(Format("%s.%s", "SEASON", "COMPID"), eSQLNone);
    // One row a player's match: its receptions counted game by game are kept.
    rows.AddTableMatchSums(db);
    rows.AddTable(db, "ROSTERS", "PLRID", "SEASON", "PLRID");
    rows.AddTableOpponents(team);
    // The team's own selected matches: a player moved from another team
    // brings none of that team's matches (nor their opponents) to its page.
    rows.AddWhereCriteria(PlixOwnMatchesCriterion(*this, GetTeamCompIDString(GetTeam())), 1);
    if (player > 0) rows.AddWhereCriteria(Format("%s.%s = %lu", "ROSTERS", "PLRID", player), 1);
    rows.AddWhereCriteria(Format("%s.%s = %lu", "ROSTERS", "TMID", team), 1);
    if (allPlayers) AddPlayerReportParts(rows);
    totals = rows;
    if (allPlayers) {
        totals.AddOrderByField("NUMBER", 1);
        totals.AddOrderByField(kPlayerField, 1);
        // Each player's rows, by match as the sums' key gives them: the
        // page's order is made per player (BuildPlayerQueries).
        rows.AddGroupByField("COMPID", "SEASON");
        rows.AddOrderByField(kPlayerField, 1);
        rows.AddOrderByField(Format("%s.%s", "SEASON", "COMPID"), 1);
    } else if (player > 0) {
        // A player's rows come by match from the sums' key.
        rows.AddGroupByField("COMPID", "SEASON");
        rows.AddOrderByField("DATE", 1);
    } else {
        // The team's rows are grouped by match in the order the page shows
        // them (by date, a day's matches in the order of their ids, as the
        // sort of the rows grouped by match alone gave them): one sort.
        rows.AddGroupByField("DATE", "COMPETITIONS");
        rows.AddGroupByField("COMPID", "SEASON");
        rows.AddOrderByField("DATE", 1);
        rows.AddOrderByField(Format("%s.%s", "SEASON", "COMPID"), 1);
    }
    rows.OpenBuildString();
    totals.OpenBuildString();
}

void CPlixPOMbyMPassRating::BuildPlayerQueries(CKorvexRecordSet& rows, CKorvexRecordSet& totals) {
    BuildQueries(rows, totals, 0, true);
    m_blocks.clear();
    if (!rows.IsOpen()) return;
    const int playerColumn = rows.FindColumn(kPlayerField);
    const int date = rows.FindColumn(CKorvexRecordSet::BuildAggrName("DATE", eSQLNone));
    const int match = rows.FindColumn(CKorvexRecordSet::BuildAggrName("SEASON.COMPID", eSQLNone));
    for (rows.MoveFirst(); !rows.IsEOF(); rows.MoveNext())
        m_blocks[rows.GetColumnValue(playerColumn).AsInt64()].push_back(rows.GetPosition());
    // By date, a day's matches by id, as the page's query sorted them.
    for (auto& [player, at] : m_blocks)
        std::stable_sort(at.begin(), at.end(), [&](long a, long b) {
            const int byDate = SqlOrder(rows.GetColumnValueAt(a, date), rows.GetColumnValueAt(b, date));
            if (byDate != 0) return byDate < 0;
            return SqlOrder(rows.GetColumnValueAt(a, match), rows.GetColumnValueAt(b, match)) < 0;
        });
    rows.MoveFirst();
}

void CPlixPOMbyMPassRating::PrintMatchTable(const CKorvexDBPlayerRec& player) {
    CKorvexRecordSet rows(GetSelSeason(), GKorvexNameGenerator::GetCommonKorvexAppPath()),
        totals(GetSelSeason(), GKorvexNameGenerator::GetCommonKorvexAppPath());
    const int64_t id = static_cast<int64_t>(player.GetAutoNumber());
    const SSources from = FindSources(id, kPlayerField, rows, totals, false);
    if (from.ownRows || from.ownTotals) BuildQueries(rows, totals, player.GetAutoNumber(), false);
    CKorvexRecordSet& r = *from.rows;
    CKorvexRecordSet& t = *from.totals;

    const int sets = DisplayColumns.GetColumnIndexFromString("PLAYED", 0);
    DrawTableStart(DisplayColumns, 0, "95%", 0, 0);
    if (from.ownRows) {
        DrawRows(DisplayColumns, r, from.take);
    } else {
        // The player's block of the team-wide rows (none without a match).
        const auto block = m_blocks.find(id);
        DrawRows(DisplayColumns, r, block == m_blocks.end() ? std::vector<long>() : block->second);
    }
    AddHorizontalRule(DisplayColumns.GetPrintableColumns(), 1, 1, 0);
    DrawTable(DisplayColumns, t, 0, "<b>Totals:</b>", sets, from.takeTotals);
    EndTable();
    Write(Html().Break());
}

// ---------------------------------------------------------------- serving

CPlixPOMbyMServe::CPlixPOMbyMServe(int reportId) : CPlixPOMbyMTables(reportId) {}

CPlixPOMbyMServe::~CPlixPOMbyMServe() = default;

void CPlixPOMbyMServe::BuildQuery(CKorvexRecordSet& outer, unsigned long player, int totals, bool allPlayers) {
    const bool setWord = GetShowSetsRule() == 1;
    CKorvexPOColumnArray inner;
    auto both = [&](int outerAggregate, const std::string& outerFormula, const std::string& field,
                    const std::string& heading, int innerAggregate, const std::string& innerFormula, int justification,
                    int decimals, int flag) {
        inner.AddColumnSubQry(outerAggregate, outerFormula, field, heading, innerAggregate, innerFormula, justification,
                              decimals, 1, flag, -100, "");
    };
    if (!totals)
        inner.AddColumn(Format("%s.%s", "SEASON", "COMPID"), kKorvexInnerOnly, eSQLNone, "", ePOJustifyRight, 0, 1, 0,
                        -100, "");
    // The match's date and the row's player are the same in every row of
    // the groups they are shown for (a player's match, a match, a player):
    // read as they stand, with no aggregate to carry them. The totals' date
    // lies under their label.
    both(eSQLNone, "", "DATE", "Date", eSQLNone, "", ePOJustifyLeft, 0, 0);
    // A player's own sets; the team's are its team player's.
    const bool players = player > 0 || allPlayers;
    both(eSQLSum, "", "PLAYED", setWord ? "SP" : "GP", players ? eSQLSum : eSQLNone,
         players ? "" : TeamSetsFormulaByStatus(GetTeam()), ePOJustifyRight, 0, 0);
    inner.AddColumn("SO", kKorvexInnerOnly, eSQLSum, "", ePOJustifyRight, 0, 1, 0, -100, "");
    both(eSQLSum, "", "SA", "SA", eSQLSum, "", ePOJustifyRight, 0, 0);
    both(eSQLSum, "", "SE", "SE", eSQLSum, "", ePOJustifyRight, 0, 0);
    both(eSQLSum, "", PlixStatKey::TotServes, "TA", eSQLNone, GetStatFormula(PlixStatKey::TotServes), ePOJustifyRight,
         0, 0);
    both(eSQLNone, GetOuterFormula(PlixOuterFormula::ServePctOuter), PlixStatKey::ServePct, "Pct", eSQLNone,
         GetStatFormula(PlixStatKey::ServePct), ePOJustifyRight, 3, 1);
    both(eSQLNone, GetOuterFormula(PlixOuterFormula::AcesPerErrOuter), PlixStatKey::AcesPerErr, "SA/SE", eSQLNone,
         GetStatFormula(PlixStatKey::AcesPerErr), ePOJustifyRight, 2, 0);
    both(eSQLNone, GetOuterFormula(PlixOuterFormula::AcesPerAttOuter), "AcePerAtt", "SA/TA", eSQLNone, "1",
         ePOJustifyRight, 2, 0);
    both(eSQLNone, GetOuterFormula(PlixOuterFormula::SerrPerAttOuter), "SErPerAtt", "SE/TA", eSQLNone, "1",
         ePOJustifyRight, 2, 0);
    if (allPlayers)  // the player of each row and its number, not drawn
        for (const char* field : {kPlayerField, "NUMBER"})
            inner.AddColumnSubQry(eSQLNone, "", field, field, eSQLNone, "", ePOJustifyLeft, 0, 0, 0, -100, "");

    const std::string db = GKorvexNameGenerator::GetSeasonDBPath(GetSelSeason());
    CKorvexRecordSet in(GetSelSeason(), GKorvexNameGenerator::GetCommonKorvexAppPath());
    inner.FormatSQLBasic(in, 1);
    in.AddTable(db, "ROSTERS");
    // Every column is a sum over whole matches: one row a player and match.
    in.AddTableMatchSums(db, "PLRID", "ROSTERS", "PLRID");
    in.AddTableOpponents(GetTeam().GetValue());
    if (player > 0)
        in.AddWhereCriteria(Format("%s.%s = %lu", "ROSTERS", "PLRID", player), 1);
    else
        in.AddWhereCriteria(Format("%s.%s", "ROSTERS", "TMID"), "=", static_cast<double>(GetTeam().GetValue()), 1, 0);
    if (allPlayers) {
        in.AddWhereCriteria(Format("%s.%s <> 0", "ROSTERS", "PLRACTIVE"), 1);
        in.AddWhereCriteria(Format("Trim(%s.%s) <> 'TM'", "ROSTERS", "NUMBER"), 1);
        in.AddGroupByField(kPlayerField);
    }
    if (!totals) in.AddGroupByField(Format("%s.%s", "SEASON", "COMPID"));
    // The team's own selected matches, as the pass ratings read them.
    in.AddWhereCriteria(PlixOwnMatchesCriterion(*this, GetTeamCompIDString(GetTeam())), 1);

    ReportColumns.RemoveAll();
    ReportColumns.AddColumn("noOPPTEAMSHORT", "Opponent", eSQLNone, "", ePOJustifyLeft, 0, 1, 0, -100, "");
    CKorvexImportExportFile::AddPoColumnsToOuter(ReportColumns, inner);
    ReportColumns.FormatSQLBasic(outer, 1);
    outer.AddTableSubQuery(in);
    const std::string playerColumn = CKorvexRecordSet::BuildAggrName(kPlayerField, eSQLNone);
    const std::string numberColumn = CKorvexRecordSet::BuildAggrName("NUMBER", eSQLNone);
    const std::string dateColumn = CKorvexRecordSet::BuildAggrName("DATE", inner.GetSQLType("DATE"));
    const std::string matchColumn = CKorvexRecordSet::BuildAggrName("COMPID", inner.GetSQLType("COMPID"));
    if (totals) {
        if (allPlayers) {
            outer.AddOrderByField(numberColumn, 1);
            outer.AddOrderByField(playerColumn, 1);
            outer.AddGroupByField(playerColumn);
        }
        outer.AddOrderByField(dateColumn, 1);
    } else {
        // Each inner row (a match, or a player's match) is a group of its
        // own. Grouped in the order the page shows them (by number, player,
        // date, a day's matches in the order of their ids, as the sort of
        // the groups by player and match gave them) they are sorted once.
        std::vector<std::string> order;
        if (allPlayers) order = {numberColumn, playerColumn};
        order.push_back(dateColumn);
        order.push_back(matchColumn);
        for (const std::string& column : order) {
            outer.AddGroupByField(column);
            outer.AddOrderByField(column, 1);
        }
    }
    outer.OpenBuildString();
}

void CPlixPOMbyMServe::PrintMatchTable(const CKorvexDBPlayerRec& player) {
    CKorvexRecordSet rows(GetSelSeason(), GKorvexNameGenerator::GetCommonKorvexAppPath()),
        totals(GetSelSeason(), GKorvexNameGenerator::GetCommonKorvexAppPath());
    const std::string playerColumn = CKorvexRecordSet::BuildAggrName(kPlayerField, eSQLNone);
    const int64_t id = static_cast<int64_t>(player.GetAutoNumber());
    const SSources from = FindSources(id, playerColumn, rows, totals);
    if (from.ownRows) BuildQuery(rows, player.GetAutoNumber(), 0);
    if (from.ownTotals) BuildQuery(totals, player.GetAutoNumber(), 1);
    CKorvexRecordSet& r = *from.rows;
    CKorvexRecordSet& t = *from.totals;

    const std::string sets = std::string(IsPlayerReport() ? "sum" : "no") + "PLAYED";
    const int setsIndex = ReportColumns.GetColumnIndexFromString(sets, 0);
    DrawTableStart(ReportColumns, 0, "100%", 0, 0);
    DrawRows(ReportColumns, r, from.take);
    AddHorizontalRule(ReportColumns.GetPrintableColumns(), 1, 1, 0);
    DrawTable(ReportColumns, t, 0, "<b>Totals:</b>", setsIndex, from.takeTotals);
    const std::vector<std::string> names = {"sumSA", "sumSE", std::string("no") + PlixStatKey::TotServes};
    if (from.ownTotals)
        t.MoveFirst();
    else
        PlixSeekBlock(t, playerColumn, id);
    PrintAverageRow(ReportColumns, t, GetShowSetsRule() == 1 ? "<b>Avg/Set</b>" : "<b>Avg/Gm</b>", setsIndex, names,
                    static_cast<double>(t.GetFieldValueAsInt(sets)));
    AddHorizontalRule(ReportColumns.GetPrintableColumns(), 1, 1, 0);
    EndTable();
    Write(Html().Break());
}

void CPlixPOMbyMServe::PrintAverageRow(const CKorvexPOColumnArray& columns, CKorvexRecordSet& totals,
                                       const std::string& label, int setsIndex, const std::vector<std::string>& names,
                                       double divisor) {
    if (divisor == 0 || totals.IsEOF()) return;
    int span = 1;
    if (setsIndex > 0 && setsIndex < columns.GetSize()) {
        span = columns.GetColumnIndexFromString(columns.GetAt(setsIndex).field, 1);
        if (span < 1) span = 1;
    }
    StartRow();
    bool first = true;
    for (int i = 0; i < columns.GetSize(); ++i) {
        const SKorvexPOColumn& c = columns.GetAt(i);
        if (!c.printable) continue;
        if (first) {
            AddCell(label, "LEFT", 1, span, "TOP", 2, 1, "");
            first = false;
            continue;
        }
        if (i < setsIndex) continue;
        const std::string text =
            CKorvexImportExportFile::ContainsValue(names, c.field)
                ? KorvexFormatValue("%.2f", static_cast<double>(totals.GetFieldValueAsInt(c.field)) / divisor)
                : std::string(" ");
        AddCell(text, columns.GetJustificationAsString(i), 1, 1, "TOP", 2, 1, "");
    }
    EndRow();
}
