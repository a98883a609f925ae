/*
 * Builds the state season statistics sheet for one team. ExportFile runs, inside the export, the
 * selection load, the header and then the statistics table, with Team set before the header
 * because both the header and the table read it. The header mixes the team's stored record with
 * dialog answers, padding each with underscores so a short or missing answer still prints as a
 * fill-in line. AddSheetColumns fills Columns, which PrintSheetTable then uses both to build the
 * queries and to draw the player rows and the totals row.
 */
#include "Volleyball/reports/season/PlixPOSdHsSeason.h"

#include "Korvex/core/db/KorvexRecordSet.h"
#include "Korvex/core/records/KorvexDBRecord.h"
#include "Korvex/core/report/XZorDlgGetString.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/Format.h"
#include "Platform/HtmlEscape.h"
#include "Platform/Utf8.h"
#include "Volleyball/reports/season/PlixOwnMatches.h"
#include "Volleyball/stats/PlixStatFormulas.h"

CPlixPOSdHsSeason::CPlixPOSdHsSeason(int reportId) : CPlixPrintOut(reportId) {}

CPlixPOSdHsSeason::~CPlixPOSdHsSeason() = default;

int CPlixPOSdHsSeason::ExportFile(int mode, TTmID team) {
    return RunExport(mode, team, static_cast<int>(team.GetValue()), -1, [&] {
        LoadSelection();
        Team = team;
        PrintSheetHeader();
        StartTable("100%", 1, 0, 0, 0);
        AddSheetColumns();
        PrintSheetTable();
        EndTable();
    });
}

void CPlixPOSdHsSeason::LoadSelection() { m_selSeason = GetSelectedSeason(); }

std::string CPlixPOSdHsSeason::PadWithUnderscores(const std::string& text, size_t width) {
    const size_t length = Utf8Length(text);  // characters, not bytes
    // Width counts UTF-8 characters, so "José" with width 6 gets two underscores, not one; "Ann"
    // with width 5 becomes "Ann__".
    return length >= width ? text : text + std::string(width - length, '_');
}

std::string CPlixPOSdHsSeason::Ask(const std::string& title, const std::string& prompt) {
    std::string answer;
    // A cancelled dialog returns empty, which the callers then pad into a line of underscores
    // only.
    if (!CXZorDlgGetString::DoGetString2(title, prompt, answer, 1)) return std::string();
    return Trim(answer);
}

void CPlixPOSdHsSeason::PrintSheetHeader() {
    CKorvexDBTeamRec record(Team);
    record.GetRecord();
    std::string coach = Trim(record.HEADCOACH);
    // The dialog appears only when the stored coach is blank after trimming.
    if (coach.empty()) coach = Ask("Head Coach Name", "Please enter the Head Coach's name for the report:");
    coach = PadWithUnderscores(coach, 50);
    std::string won, lost;
    CountWonLost(won, lost);

    auto value = [&](const std::string& html) { AddCell(html, "LEFT", 1, 1, "TOP", 2, 1, ""); };
    StartTable("90%", 0, 0, 5, 0);
    AddTableHeading("SEASON INDIVIDUAL STATISTICS SHEET", "CENTER", 2, 2);
    StartRow("LEFT", "", 0);
    // The school name is escaped but not padded; the trailing underscores lengthen its line
    // outside the underline.
    value("School&nbsp;&nbsp;<u>" + HtmlEscape(Team.GetName()) + "</u>" + "__________" + "__________");
    value("Coach Name&nbsp;&nbsp;<u>" + HtmlEscape(coach) + "</u>");
    EndRow();
    StartRow("LEFT", "", 0);
    value(std::string("Match Won-Lost Record: ") + " Won&nbsp;" + "<u>&nbsp;" + won + "&nbsp;</u> " + "Lost&nbsp;" +
          "<u>&nbsp;" + lost + "&nbsp;</u> ");
    // The assistants and the qualification question are asked on every export, since neither is
    // stored here.
    const std::string assistants =
        PadWithUnderscores(Ask("Assistant Coach Name(s)", "Please enter the name(s) for the assistant coach(es):"), 42);
    value("Assistant Coach Name&nbsp;&nbsp;<u>" + HtmlEscape(assistants) + "</u>");
    EndRow();
    const std::string qualified =
        PadWithUnderscores(Ask("Qualified for State", "Qualified last year for the state tournament:"), 10);
    StartRow("LEFT", "", 0);
    value("Qualified last year for the state tournament&nbsp;&nbsp;<u>" + HtmlEscape(qualified) + "</u>");
    EndRow();
    EndTable();
}

void CPlixPOSdHsSeason::CountWonLost(std::string& won, std::string& lost) {
    int wins = 0, losses = 0;
    for (const CPlixSelectedMatches::SMatch* m : SelectedMatches().TeamMatches(Team)) {
        std::string score;
        // Any result other than 'W' or 'L' counts toward neither total.
        const char result = m->GetScoreWinLoss(Team, score);
        if (result == 'W') ++wins;
        if (result == 'L') ++losses;
    }
    won = Format("%d", wins);
    lost = Format("%d", losses);
}

void CPlixPOSdHsSeason::AddSheetColumns() {
    namespace K = PlixStatKey;
    // Cleared first so a second export of the same object does not append the columns again.
    Columns.RemoveAll();
    auto add = [&](const std::string& field, const std::string& heading, int aggregate, const std::string& formula,
                   int justification, int decimals, int printable) {
        Columns.AddColumn(field, heading, aggregate, formula, justification, decimals, printable, 0, -100, "");
    };
    auto formula = [&](const char* key, const std::string& heading, int decimals = 0) {
        add(key, heading, eSQLNone, GetStatFormula(key), ePOJustifyRight, decimals, 1);
    };
    auto sum = [&](const char* field, const std::string& heading) {
        add(field, heading, eSQLSum, "", ePOJustifyRight, 0, 1);
    };
    // The name formula takes each name's first value itself.
    add(K::NameFirstLast, "Athlete's Name", eSQLNone, GetStatFormula(K::NameFirstLast), ePOJustifyLeft, 0, 1);
    formula(K::GoodServes, std::string("&nbsp;") + "SERVES");
    formula(K::TotServes, std::string("&nbsp;") + "ATTEMPTS");
    formula(K::GoodServePct, "&nbsp;&nbsp;%");
    sum("SA", std::string("&nbsp;") + "ACES");
    formula(K::GoodAttacks, std::string("&nbsp;") + "ATTACKS");
    formula(K::TotAttacks, std::string("&nbsp;") + "ATTEMPTS");
    formula(K::AttacksPct, "&nbsp;&nbsp;%", 3);
    sum("K", std::string("&nbsp;") + "KILLS");
    formula(K::GoodAssists, std::string("&nbsp;") + "SETS");
    formula(K::TotAssAtt, std::string("&nbsp;") + "ATTEMPTS");
    formula(K::GoodAssistPct, "&nbsp;&nbsp;%");
    sum("ASSIST", std::string("&nbsp;") + "ASSISTS");
    sum("BS", std::string("&nbsp;") + "BLK SOLO");
    sum("BA", std::string("&nbsp;") + "BLK ASST");
    sum("DIG", std::string("&nbsp;") + "DIGS");
    // Printable 0: the last name rides along in the query but is never drawn.
    add("LASTNAME", "not shown", eSQLFirst, "", ePOJustifyLeft, 0, 0);
}

void CPlixPOSdHsSeason::PrintSheetTable() {
    const std::string common = GKorvexNameGenerator::GetCommonKorvexAppPath();
    const std::string db = GKorvexNameGenerator::GetSeasonDBPath(GetSelSeason());
    CKorvexRecordSet players(GetSelSeason(), common), totals(GetSelSeason(), common);
    Columns.FormatSQLBasic(players, 1);
    players.AddTableMatchSums(db);
    players.AddTable(db, "ROSTERS", "PLRID", "SEASON", "PLRID");
    // The team's own selected matches: a player moved from another team
    // brings none of that team's matches to his line or the team's totals.
    players.AddWhereCriteria(PlixOwnMatchesCriterion(*this, GetTeamCompIDString(Team)), 1);
    // The copy is taken after the shared joins and own-match criterion but before the team filter;
    // only players later gets the 'TM' exclusion and the grouping, so totals is one ungrouped row
    // that still includes the team player's figures.
    totals = players;
    const std::string team = Format("%s.%s = %lu", "ROSTERS", "TMID", Team.GetValue());
    players.AddWhereCriteria(team, 1);
    totals.AddWhereCriteria(team, 1);
    // NUMBER 'TM' marks the team player, kept out of the player lines but not out of the totals.
    players.AddWhereCriteria(Format("%s.%s <> 'TM'", "ROSTERS", "NUMBER"), 1);
    // By the roster's column (the same by the join): the rows come grouped.
    players.AddGroupByField("PLRID", "ROSTERS");
    players.AddOrderByField("LASTNAME", 1);
    // Players of one last name stay in one order.
    players.AddOrderByField(Format("%s.%s", "SEASON", "PLRID"), 1);
    players.OpenBuildString();
    totals.OpenBuildString();

    DrawTableStart(Columns, 1, "100%", 0, 0);
    DrawTable(Columns, players, 0, "", -1);
    // The totals label is drawn in the name column, found by its statistic key.
    DrawTable(Columns, totals, 1, "<b>Team Totals:</b>",
              Columns.GetColumnIndexFromString(PlixStatKey::NameFirstLast, 1));
    EndTable();
}
