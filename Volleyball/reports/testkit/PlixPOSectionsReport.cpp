/*
 * Implements the test-only sections report. ExportFile sets the error prefix and hands PrintBody
 * to RunExport, which writes the page for one team. The body prints the team's heading, a table of
 * its matches with the opponent and set scores, the player table, and then the team record in
 * layouts 1, 2 and 4. The player table nests an inner per-player-per-match query inside an outer
 * query that aggregates it. It is built twice from the same columns: once grouped and ordered per
 * player, and once without grouping for the totals row.
 */
#include "Volleyball/reports/testkit/PlixPOSectionsReport.h"

#include <memory>

#include "Korvex/core/db/KorvexRecordSet.h"
#include "Korvex/core/exchange/KorvexImportExportFile.h"
#include "Korvex/core/report/KorvexPOColumnArray.h"
#include "Korvex/core/report/KorvexReportText.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/Format.h"
#include "Platform/HtmlEscape.h"
#include "Volleyball/stats/PlixStatFormulas.h"

bool CPlixPOSectionsReport::s_breakQuery = false;

int CPlixPOSectionsReport::ExportFile(int mode, TTmID team) {
    SetErrorPrefix("Unable To Create Sections Report:");
    // The lambda captures team by reference, so RunExport runs the body while ExportFile's frame
    // is still live.
    return RunExport(mode, team, static_cast<int>(team.GetValue()), -1, [&] { PrintBody(team); });
}

void CPlixPOSectionsReport::PrintBody(TTmID team) {
    Write("<h2>" + HtmlEscape(team.GetName()) + "</h2>\n");
    // The team's matches with their set scores.
    StartTable("60%", 0, 0, 0, 0);
    std::vector<unsigned long> matches;
    LoadDWordIdArrayFromString(GetTeamCompIDString(team), matches);
    for (unsigned long id : matches) {
        TCompID match(id);
        // The competition record is reloaded for each match by setting its key and reading it
        // again.
        m_compRec.SetAutoNumber(id);
        m_compRec.GetRecord();
        // The opponent is whichever side is not the team; for H_TMID 4 and V_TMID 9 printed for
        // team 9, the opponent is 4.
        const TTmID other(m_compRec.H_TMID == team.GetValue() ? m_compRec.V_TMID : m_compRec.H_TMID);
        StartRow();
        AddTextCell(Format("%lu", id));
        AddTextCell(other.GetName());
        AddTextCell(GetSetScoresString(team, match), "CENTER");
        EndRow();
    }
    EndTable();
    PrintPlayerTable(team);
    PrintTeamRecord(1, team);
    PrintTeamRecord(2, team);
    PrintTeamRecord(4, team);
}

// The team's players, an inner row per player and match, totalled per player.
void CPlixPOSectionsReport::PrintPlayerTable(TTmID team) {
    const std::string common = GKorvexNameGenerator::GetCommonKorvexAppPath();
    const std::string db = GKorvexNameGenerator::GetSeasonDBPath(GetSelSeason());
    CKorvexPOColumnArray inner;
    // COMPID is inner-only: it keeps the inner rows apart per match but never reaches the printed
    // table.
    inner.AddColumn("SEASON.COMPID", kKorvexInnerOnly, eSQLNone, "", 0, 0, 1, 0, -100, "");
    inner.AddColumnSubQry(eSQLFirst, "", "NUMBER", "#", eSQLFirst, "", ePOJustifyLeft, 0, 1, 0, -100, "");
    inner.AddColumnSubQry(eSQLFirst, "", "LASTNAME", "Name", eSQLFirst, "", ePOJustifyLeft, 0, 1, 0, -100, "");
    // The heading follows the season's ShowSets rule: SP when it is on, GP when it is off.
    inner.AddColumnSubQry(eSQLSum, "", "PLAYED", GetShowSetsRule() ? "SP" : "GP", eSQLSum, "", ePOJustifyRight, 0, 1, 0,
                          -100, "");
    inner.AddColumnSubQry(eSQLSum, "", "K", "K", eSQLSum, "", ePOJustifyRight, 0, 1, 0, -100, "");
    inner.AddColumnSubQry(eSQLSum, "", PlixStatKey::TotAttacks, "TA", eSQLNone, GetStatFormula(PlixStatKey::TotAttacks),
                          ePOJustifyRight, 0, 1, 0, -100, "");
    // PCT is kills minus errors over total attacks, with three decimals, and 0 when there are no
    // attacks; for example, 10 kills, 4 errors and 40 attacks give 0.150.
    inner.AddColumnSubQry(eSQLNone, "IIf((sum(noTotAttacks))=0,0,((sum(sumK) - sum(sumE))/(sum(noTotAttacks))))", "Pct",
                          "PCT", eSQLNone, "1", ePOJustifyRight, 3, 1, 1, -100, "");
    inner.AddColumn("E", kKorvexInnerOnly, eSQLSum, "", 0, 0, 1, 0, -100, "");
    inner.AddColumn("ROSTERS.PLRID", "", eSQLFirst, "", 0, 0, 0, 0, -100, "");
    CKorvexPOColumnArray outer;
    // The outer columns are derived from the inner ones, so the outer query aggregates the inner
    // query's aggregates.
    CKorvexImportExportFile::AddPoColumnsToOuter(outer, inner);
    // sum(sumE) is read from the inner query; the outer needs the inner column.
    auto build = [&](CKorvexRecordSet& out, bool perPlayer) {
        CKorvexRecordSet in(GetSelSeason(), common);
        inner.FormatSQLBasic(in, 1);
        in.AddField("E", eSQLSum);
        in.AddTable(db, "ROSTERS");
        in.AddTable(db, "SEASON", "PLRID", "ROSTERS", "PLRID");
        // Inner rows are limited to the team's roster without its 'TM' entry and to the selected
        // matches. Grouping by player and competition then gives one row per player per match.
        in.AddWhereCriteria("ROSTERS.TMID", "=", team.GetValue(), 1, 0);
        in.AddWhereCriteria("ROSTERS.NUMBER <> 'TM'", 1);
        in.AddWhereCriteria(GetSelectedMatchesCriterion("SEASON"), 1);
        in.AddGroupByField("PLRID", "ROSTERS");
        in.AddGroupByField("COMPID", "SEASON");
        outer.FormatSQLBasic(out, 1);
        out.AddTableSubQuery(in.DebugSQLString(0));
        // Only the rows query is grouped per player and ordered by number; the totals query has no
        // grouping, so it collapses to a single row.
        if (perPlayer) {
            out.AddGroupByField(CKorvexRecordSet::BuildAggrName("ROSTERS.PLRID", inner.GetSQLType("ROSTERS.PLRID")));
            out.AddOrderByField(CKorvexRecordSet::BuildAggrName("NUMBER", inner.GetSQLType("NUMBER")), 1);
        }
    };
    CKorvexRecordSet rows(GetSelSeason(), common), totals(GetSelSeason(), common);
    build(rows, true);
    build(totals, false);
    // The broken criterion is added after both builds, so only the rows query fails when opened
    // and the totals query is unchanged.
    if (s_breakQuery) rows.AddWhereCriteria("NO_SUCH_COLUMN > 0", 1);
    rows.OpenBuildString();
    totals.OpenBuildString();
    LoadTeamSetsPlayed();
    DrawTableStart(outer, 0, "95%", 0, 0);
    DrawTable(outer, rows, 0, "", -1);
    AddHorizontalRule(outer.GetPrintableColumns(), 1, 1, 0);
    // The totals come after a rule spanning the printable columns, drawn with the index of the
    // sumPLAYED column.
    DrawTable(outer, totals, 1, "<b>Totals:</b>", outer.GetColumnIndexFromString("sumPLAYED", 0));
    EndTable();
}

void PlixRegisterSectionsReport(int id) {
    // The factory keeps this creator under the id, and each creation makes a new report carrying
    // that id.
    CPlixPOReportFactory::RegisterReport(
        id, [](int reportId) { return std::make_unique<CPlixPOSectionsReport>(reportId); });
}
