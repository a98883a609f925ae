#include "Volleyball/reports/PlixPOPassRating.h"

#include "Korvex/core/db/KorvexRecordSet.h"
#include "Korvex/core/report/KorvexReportText.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/HtmlEscape.h"
#include "Volleyball/reports/PlixPassRatingColumns.h"

namespace {

const char kSpace4[] = "&nbsp;&nbsp;&nbsp;&nbsp;";

}  // namespace

int CPlixPOPassRating::ExportFile(int mode, TTmID team) {
    SetErrorPrefix("Unable To Create Pass Rating Report:");
    return RunMatchExport(mode, team, [&] {
        PrintHeading();
        PrintBody();
    });
}

void CPlixPOPassRating::PrintHeading() {
    const CPlixCompRec& m = Match();
    auto line = [&](const std::string& html) {
        StartRow("LEFT", "", 0);
        AddBoldCell(html, "CENTER", 1, 1, "TOP", "");
        EndRow();
    };
    StartTable("95%", 0, 0, 0, 0);
    line("Serve Reception (Pass) Ratings");
    line(HtmlEscape(Visitor().GetShortName()) + " at " + HtmlEscape(Home().GetShortName()));
    line(" Date: " + KorvexFormatDate(m.DATE, "%m/%d/%Y") + kSpace4 +
         " Time: " + KorvexFormatDate(m.STARTTIME, "%I:%M %p") + kSpace4 + " Site: " + PlixSiteHtml(m, "&nbsp;&nbsp;"));
    EndTable();
    Write(Html().Break());
}

void CPlixPOPassRating::PrintBody() {
    m_columns.RemoveAll();
    PlixBuildPassRatingColumns(m_columns, GetShowSetsRule());
    PrintTeamTable(Visitor());
    Write(Html().Break());
    Write(Html().Break());
    PrintTeamTable(Home());
}

void CPlixPOPassRating::PrintTeamTable(TTmID team) {
    const std::string common = GKorvexNameGenerator::GetCommonKorvexAppPath();
    const std::string db = GKorvexNameGenerator::GetSeasonDBPath(GetSelSeason());
    CKorvexRecordSet players(GetSelSeason(), common), totals(GetSelSeason(), common);
    m_columns.FormatSQLBasic(players, 1);
    players.AddTable(db, "SEASON");
    players.AddTable(db, "ROSTERS", "PLRID", "SEASON", "PLRID");
    players.AddWhereCriteria("COMPID", "=", static_cast<double>(Match().GetAutoNumber()), 1, 0);
    players.AddWhereCriteria("TMID", "=", static_cast<double>(team.GetValue()), 1, 0);
    if (!GetPeriodFilter().empty()) players.AddWhereCriteria(GetPeriodFilter(), 1);
    totals = players;
    // A group is one player's rows: the roster's columns are read as they
    // stand (FIRST would copy them row by row). The totals' label covers the
    // number and the name: the totals do not read them.
    for (CKorvexRecordSet* set : {&players, &totals})
        for (const char* f : {"NUMBER", "LASTNAME", PlixStatKey::NameLastFirst}) set->RemoveField(f);
    players.AddField("NUMBER", eSQLNone, "ROSTERS.NUMBER");
    players.AddField("LASTNAME", eSQLNone, "ROSTERS.LASTNAME");
    players.AddField(PlixStatKey::NameLastFirst, eSQLNone, "(ROSTERS.LASTNAME + \", \" + ROSTERS.FIRSTNAME)");
    // Numbers that differ in case alone in their letters' codes' order, as
    // they have always come: the column compares without case.
    players.AddField("NumberText", eSQLNone, "ROSTERS.NUMBER COLLATE BINARY");
    players.AddGroupByField("PLRID", "ROSTERS");
    players.AddOrderByField("NumberText", 1);
    // Players of one number: the one added to the roster last first, as the
    // grouped rows have always come.
    players.AddOrderByField("ROSTERS.PLRID", 0);
    players.OpenBuildString();
    totals.OpenBuildString();
    // The totals row shows the sets of this table's team (the in-game print
    // has no report team of its own); a match in progress with no game
    // finished has played no set, whatever its players' rows say.
    bool inProgress = false;
    const int sets = GetMatchSetsPlayed(team, &inProgress);
    SetSetsPlayed(sets, inProgress);
    const int played = m_columns.GetColumnIndexFromString("PLAYED", 0);

    Write("<b>Team: " + HtmlEscape(team.GetShortName()) + "</b>");
    Write(Html().Break());
    DrawTableStart(m_columns, 0, "95%", 0, 0);
    DrawTable(m_columns, players, 0, "", -1);
    AddHorizontalRule(m_columns.GetPrintableColumns(), 1, 1, 0);
    DrawTable(m_columns, totals, 1, "<b>Team Totals:</b>", played);
    EndTable();
}
