#include "Volleyball/reports/PlixPOBox.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "Korvex/core/report/KorvexReportText.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/Ascii.h"
#include "Platform/Format.h"
#include "Platform/HtmlEscape.h"
#include "Volleyball/stats/PlixConstants.h"
#include "Volleyball/stats/PlixStatFormulas.h"

namespace {

namespace K = PlixStatKey;

// A field summed, shown as a whole number.
void AddSum(CKorvexRecordSet& set, const char* field) { set.AddField(field, eSQLSum, "", "%.0f"); }

// A named statistic under its key.
void AddStat(CKorvexRecordSet& set, const char* key, const char* format) {
    set.AddField(key, eSQLNone, GetStatFormula(key), format);
}

// The attempts a percentage of the team player's row is shown for.
const char* AttemptsOf(const std::string& field) {
    if (field == K::AttacksPct) return K::TotAttacks;
    if (field == K::AssPct) return K::TotAssAtt;
    if (field == K::ServePct) return K::TotServes;
    if (field == K::RecPct) return K::TotReceptions;
    return nullptr;
}

// A player's game counts in the box score when he played it or it holds a
// figure of his: a box score typed without his games played still credited
// the team with his kills. Rows with neither add nothing to any sum.
std::string PlayedOrCredited() {
    std::string text = "SEASON.PLAYED > 0";
    for (const char* f : {"K", "E", "OA", "ASSIST", "EASSIST", "OASSIST", "SA", "SE", "SO", "REC", "RE", "DIG", "BS",
                          "BA", "BE", "BHE"})
        text += Format(" OR SEASON.%s <> 0", f);
    return text;
}

}  // namespace

CPlixPOBox::CPlixPOBox(int reportId, int reserved) : CPlixPOMatchReport(reportId), m_reserved(reserved) {}

CPlixPOBox::~CPlixPOBox() = default;

CPlixPOBoxNorm::CPlixPOBoxNorm(int reportId, int reserved) : CPlixPOBox(reportId, reserved) {
    SetErrorPrefix(reportId == 100 ? "Error Creating Box Normal Report!"
                                   : "Error Creating Box with Rally Points Report!");
}

CPlixPOBoxDetail::CPlixPOBoxDetail(int reportId, int reserved) : CPlixPOBox(reportId, reserved) {
    SetErrorPrefix(reportId == 101 ? "Error Creating Box Detail Report!" : "Error Creating Box Detailed Rally Report!");
}

int CPlixPOBox::ExportFile(int mode, TTmID team) {
    SetErrorPrefix("Unable To Create Box Score Report:");
    return RunMatchExport(mode, team, [&] { PrintBody(); });
}

std::string CPlixPOBox::ReplaceRallyCount(const std::string& formula, double count) {
    const size_t at = formula.find('?');
    if (at == std::string::npos || at == 0) return formula;
    return formula.substr(0, at) + Format("%f", count) + formula.substr(at + 1);
}

// ---------------------------------------------------------------- queries

void CPlixPOBox::BuildQueries() { BuildCommonQueries(); }

void CPlixPOBox::BuildCommonQueries() {
    const std::string season = GetSelSeason();
    const std::string common = GKorvexNameGenerator::GetCommonKorvexAppPath();
    const std::string db = GKorvexNameGenerator::GetSeasonDBPath(season);
    const double match = static_cast<double>(Match().GetAutoNumber());
    auto games = [&](CKorvexRecordSet& set) {
        if (!m_periodFilter.empty()) set.AddWhereCriteria(m_periodFilter, 1);
    };
    // The home set is built whole, copied for the visitor, and each takes its team.
    auto split = [&](CKorvexRecordSet& home, CKorvexRecordSet& visitor) {
        visitor = home;
        home.AddWhereCriteria("TMID", "=", static_cast<double>(Home().GetValue()), 1, 0);
        visitor.AddWhereCriteria("TMID", "=", static_cast<double>(Visitor().GetValue()), 1, 0);
    };
    auto seasonAndRosters = [&](CKorvexRecordSet& set) {
        set.AddTable(db, "SEASON");
        set.AddTable(db, "ROSTERS", "PLRID", "SEASON", "PLRID");
    };

    // 1. The team's blocks.
    m_blocksHome = CKorvexRecordSet(season, common);
    m_blocksHome.AddField("BS", eSQLSum);
    m_blocksHome.AddField("BA", eSQLSum);
    AddStat(m_blocksHome, K::TotBlocksTeam, "%.1f");
    seasonAndRosters(m_blocksHome);
    m_blocksHome.AddWhereCriteria("COMPID", "=", match, 1, 0);
    // One match's rows come in the order of its key: grouped by the match,
    // they need no sort (grouped by the team, whose rows they all are, they
    // did), and a team without rows still has no line.
    m_blocksHome.AddGroupByField("COMPID", "SEASON");
    games(m_blocksHome);
    split(m_blocksHome, m_blocksVisitor);

    // 2. The attack by set: from the players' game rows, or from the games'
    // team totals of a match kept as match totals.
    m_bySetColumns.RemoveAll();
    m_bySetColumns.AddColumn("PERIODNUM", GetShowSetsRule() == 1 ? "Set" : "Game", eSQLFirst, "", ePOJustifyCenter, 0,
                             1, 0, -100, "");
    m_bySetHome = CKorvexRecordSet(season, common);
    // One game's rows of one team: the game and the team are the group's own
    // columns, read as they stand (FIRST would copy them row by row).
    const bool fromPlayers = Match().ENTRYMODE != 0;
    m_bySetHome.AddField("PERIODNUM", eSQLNone, fromPlayers ? "SEASON.PERIODNUM" : "PERIODTOTALS.PERIODNUM");
    m_bySetHome.AddField("TMID", eSQLNone, fromPlayers ? "ROSTERS.TMID" : "PERIODTOTALS.TMID");
    auto column = [&](const char* heading, const char* field, int aggregate, int decimals) {
        m_bySetColumns.AddColumn(field, heading, aggregate, "", ePOJustifyRight, decimals, 1, 0, -100, "");
    };
    if (fromPlayers) {
        for (const char* f : {"K", "E", "OA"}) m_bySetHome.AddField(f, eSQLSum);
        m_bySetHome.AddField("TotalAttacks", eSQLNone, "SUM(OA) + SUM(K) + SUM(E)");
        // Three decimals of a real (a whole-number form would misread it).
        m_bySetHome.AddField("AttackPercentage", eSQLNone, GetStatFormula(K::AttacksPct), "%.3f");
        seasonAndRosters(m_bySetHome);
        m_bySetHome.AddGroupByField("COMPID", "SEASON");
        m_bySetHome.AddGroupByField("PERIODNUM", "SEASON");
        m_bySetHome.AddHavingCriteria("PLAYED", ">", "0", 1);
        column("K", "K", eSQLSum, 0);
        column("E", "E", eSQLSum, 0);
        column("TA", "TotalAttacks", eSQLNone, 0);
        column("PCT", "AttackPercentage", eSQLNone, 3);
    } else {
        for (const char* f : {"TEAM_KILLS", "TEAM_ERRORS", "TEAM_ATTEMPTS"}) m_bySetHome.AddField(f, eSQLFirst);
        AddStat(m_bySetHome, K::TotAtmptPeriod, "");
        AddStat(m_bySetHome, K::AtckPctPeriod, "");
        m_bySetHome.AddTable(db, "PERIODTOTALS");
        m_bySetHome.AddGroupByField("COMPID", "PERIODTOTALS");
        m_bySetHome.AddGroupByField("PERIODNUM", "PERIODTOTALS");
        column("K", "TEAM_KILLS", eSQLFirst, 0);
        column("E", "TEAM_ERRORS", eSQLFirst, 0);
        column("TA", K::TotAtmptPeriod, eSQLNone, 0);
        column("PCT", K::AtckPctPeriod, eSQLNone, 3);
    }
    m_bySetHome.AddWhereCriteria("COMPID", "=", match, 1, 0);
    // In the order the groups come in (the match's one key, then the game):
    // no sort of its own.
    m_bySetHome.AddOrderByField(fromPlayers ? "SEASON.COMPID" : "PERIODTOTALS.COMPID", 1);
    m_bySetHome.AddOrderByField("PERIODNUM", 1);
    games(m_bySetHome);
    split(m_bySetHome, m_bySetVisitor);

    // 3. and 4. The sums of a team's rows, which both the players' lines
    // and the team's totals (every row of the team, the team player's too)
    // show.
    for (const char* f : {"K", "E", "OA"}) AddSum(m_playersHome, f);
    AddStat(m_playersHome, K::TotAttacks, "%.0f");
    AddStat(m_playersHome, K::AttacksPct, "%.3f");
    for (const char* f : {"ASSIST", "SA", "SE"}) AddSum(m_playersHome, f);
    for (const char* f : {"RE", "DIG", "BS", "BA", "BE", "BHE"}) AddSum(m_playersHome, f);
    AddStat(m_playersHome, K::TotRallyPoints, "%.1f");
    seasonAndRosters(m_playersHome);
    m_playersHome.AddWhereCriteria("COMPID", "=", match, 1, 0);
    games(m_playersHome);
    m_playersHome.AddWhereCriteria(PlayedOrCredited(), 1);

    // 4. The team's totals line shows no number, name or games: those are
    // not read. The match's rows come in the order of its key: grouped by
    // the match, they need no sort.
    m_totalsHome = m_playersHome;
    m_totalsHome.AddGroupByField("COMPID", "SEASON");
    split(m_totalsHome, m_totalsVisitor);

    // 3. The players: one row each, those who started game 1 first. The
    // rows of a group are one player's, so the roster's columns are read as
    // they stand (FIRST would copy them row by row).
    m_playersHome.AddField("NUMBER", eSQLNone, "ROSTERS.NUMBER", "%s");
    // Jersey numbers are text: the order is theirs as numbers (2 before 10).
    m_playersHome.AddField("NumberOrder", eSQLNone, "Val(ROSTERS.NUMBER)");
    // Numbers of one value in the order of their letters' codes ("12B"
    // before "12a"), as they have always come: the column compares without
    // case.
    m_playersHome.AddField("NumberText", eSQLNone, "ROSTERS.NUMBER COLLATE BINARY");
    m_playersHome.AddField(K::FullName, eSQLNone, "ROSTERS.LASTNAME & \", \" & ROSTERS.FIRSTNAME", "%s");
    AddSum(m_playersHome, "PLAYED");
    AddStat(m_playersHome, K::StartedGame, "");
    m_playersHome.AddGroupByField("PLRID", "ROSTERS");
    m_playersHome.AddOrderByField(K::StartedGame, 0);
    m_playersHome.AddOrderByField("NumberOrder", 1);
    m_playersHome.AddOrderByField("NumberText", 1);
    // Players of one number and start: the one added to the roster last
    // first, as the grouped rows have always come.
    m_playersHome.AddOrderByField("ROSTERS.PLRID", 0);
    split(m_playersHome, m_playersVisitor);

    // 5. The first columns.
    m_columnList = {"NUMBER", K::FullName, "PLAYED", "K", "E", K::TotAttacks, K::AttacksPct, "ASSIST"};
}

void CPlixPOBoxNorm::BuildQueries() {
    m_playersHome = CKorvexRecordSet(GetSelSeason(), GKorvexNameGenerator::GetCommonKorvexAppPath());
    BuildCommonQueries();
    for (const char* f : {"SA", "SE", "RE", "DIG", "BS", "BA", "BE", "BHE"}) m_columnList.push_back(f);
    if (GetReportID() == 103) m_columnList.push_back(K::TotRallyPoints);
}

void CPlixPOBoxDetail::BuildQueries() {
    // Added first, so the visitor's set and both totals sets have them too.
    m_playersHome = CKorvexRecordSet(GetSelSeason(), GKorvexNameGenerator::GetCommonKorvexAppPath());
    AddStat(m_playersHome, K::TotAssAtt, "%.0f");
    AddStat(m_playersHome, K::AssPct, "%4.3f");
    AddStat(m_playersHome, K::TotServes, "%.0f");
    AddStat(m_playersHome, K::ServePct, "%4.3f");
    AddSum(m_playersHome, "REC");
    AddStat(m_playersHome, K::RecPct, "%4.3f");
    // The receptions the team player's percentage is shown for: the other
    // reports show no reception percentage.
    AddStat(m_playersHome, K::TotReceptions, "%.0f");
    BuildCommonQueries();
    for (const char* f : {K::TotAssAtt, K::AssPct, "SA", "SE", K::TotServes, K::ServePct, "DIG", "BHE", "BS", "BA",
                          "BE", "REC", "RE", K::RecPct})
        m_columnList.push_back(f);
    if (GetReportID() == 104) {
        m_columnList.push_back(K::TotRallyPoints);
        m_columnList.push_back(K::PctRallyPoints);
    }
}

// ---------------------------------------------------------------- the body

void CPlixPOBox::PrintBody() {
    BuildQueries();
    StartTable("100%", 0, 0, 0, 0);
    PrintTeamTable(Visitor());
    PrintVisitorMiddle();
    PrintTeamTable(Home());
    PrintHomeMiddle();
    EndTable();
    std::string notes;
    if (Match().GetGameNotesHTML(notes) && !Trim(notes).empty()) {
        StartTable("95%", 0, 0, 0, 0);
        StartRow("LEFT", "", 0);
        AddCell(notes, "LEFT", 0, 1, "TOP", 2, 0, "");
        EndRow();
        EndTable();
    }
}

void CPlixPOBox::PrintTeamTable(TTmID team) {
    CKorvexRecordSet& players = IsHome(team) ? m_playersHome : m_playersVisitor;
    CKorvexRecordSet& totals = IsHome(team) ? m_totalsHome : m_totalsVisitor;
    // Both read once, forward only.
    totals.OpenBuildString(EKorvexRead::ForwardOnly);
    if (GetReportID() == 104) {
        if (!totals.IsEOF()) {
            m_rallyPoints = totals.GetFieldValueAsDouble(K::TotRallyPoints);
            if (m_rallyPoints == 0) m_rallyPoints = 1;
        }
        // The share of the team's rally points is worked out as each row is
        // written, with the count as the query would read it written in: put
        // into the query's text, it made a new statement for every match.
        const std::string count = Format("%f", m_rallyPoints);
        m_rallyCount = m_rallyPoints;
        std::from_chars(count.data(), count.data() + count.size(), m_rallyCount);
    }
    players.OpenBuildString(EKorvexRead::ForwardOnly);
    if (players.IsEOF()) {
        players.Close();
        totals.Close();
        return;
    }
    m_rowCount = 0;
    PrintTeamTableHeadings(team);
    PrintPlayerRows(players);
    AddHorizontalRule(Columns(), 1, 1, 0);
    PrintTotalsRow(totals);
    players.Close();
}

void CPlixPOBox::PrintHeadingRow(const std::vector<SHeading>& cells, const std::string& teamCell) {
    StartRow("LEFT", "", 0);
    CHTMLCell cell(teamCell);
    cell.heading = true;
    cell.span = 3;
    cell.hAlign = "LEFT";
    AddCell(cell);
    for (const SHeading& h : cells) {
        cell.text = h.text;
        cell.span = h.span;
        cell.hAlign = h.align;
        AddCell(cell);
    }
    EndRow();
}

void CPlixPOBox::PrintColumnHeads(const char* const* heads, const char* setsHead) {
    StartRow("LEFT", "", 0);
    CHTMLCell cell;
    cell.heading = true;
    for (int i = 0; i < Columns(); ++i) {
        cell.text = heads[i];
        if (cell.text == "GP" && GetShowSetsRule() == 1) cell.text = setsHead;
        cell.hAlign = i < 2 ? "LEFT" : "RIGHT";
        AddCell(cell);
    }
    EndRow();
}

void CPlixPOBoxNorm::PrintTeamTableHeadings(TTmID team) {
    std::vector<SHeading> cells = {{"Attack", 4, "CENTER"}, {"", 1, "RIGHT"},    {"Serve", 2, "RIGHT"},
                                   {"", 1, "RIGHT"},        {"Def", 1, "RIGHT"}, {"Block", 3, "CENTER"},
                                   {"Gen", 1, "RIGHT"}};
    if (GetReportID() == 103) cells.push_back({" ", 1, "RIGHT"});
    PrintHeadingRow(cells, "Team: " + HtmlEscape(team.GetShortName()));
    PrintColumnHeads(BoxScoreColumnHeadsPadded, "&nbsp;SP");
}

void CPlixPOBoxDetail::PrintTeamTableHeadings(TTmID team) {
    std::vector<SHeading> cells = {{"ATTACK", 4, "CENTER"}, {"SET", 3, "CENTER"},      {"SERVE", 4, "CENTER"},
                                   {" ", 2, "CENTER"},      {"BLOCKING", 3, "CENTER"}, {"RECEPT", 3, "CENTER"}};
    if (GetReportID() == 104) cells.push_back({"SCORING", 2, "CENTER"});
    PrintHeadingRow(cells, "Team: " + HtmlEscape(team.GetShortName()));
    PrintColumnHeads(BoxScoreColumnHeads, "SP");
}

void CPlixPOBox::PrintPlayerRows(CKorvexRecordSet& set) {
    auto startRow = [&] {
        StartRow("LEFT", m_rowCount % 2 ? "shade" : "", 0);
        ++m_rowCount;
    };
    // The rows are read once, forward: the team player's line, which comes
    // last, is made when its row goes by (the first whose number is "TM",
    // in any case) and written after the players.
    // What each column's cell is, told once for the table, not per cell.
    enum class ECell { Blank, TotalsLabel, WholeShare, RallyShare, AttackPercentage, Value };
    std::vector<ECell> kinds;
    kinds.reserve(m_columnList.size());
    for (int i = 0; i < Columns(); ++i) {
        const std::string& field = m_columnList[static_cast<size_t>(i)];
        if (m_totalsMode && (field == "NUMBER" || field == "PLAYED"))
            kinds.push_back(ECell::Blank);
        else if (m_totalsMode && field == K::FullName)
            kinds.push_back(ECell::TotalsLabel);
        else if (m_totalsMode && GetReportID() == 104 && i == Columns() - 1)
            kinds.push_back(ECell::WholeShare);
        else if (field == K::PctRallyPoints)
            kinds.push_back(ECell::RallyShare);
        else if (field == K::AttacksPct)  // ".333" and "-.125"; the other percentages keep their 0
            kinds.push_back(ECell::AttackPercentage);
        else
            kinds.push_back(ECell::Value);
    }
    static const std::string left = "LEFT", right = "RIGHT", top = "TOP", none;
    std::vector<std::string> teamLine;
    for (; !set.IsEOF(); set.MoveNext()) {
        if (!m_totalsMode) {
            const std::string number = set.GetFieldValueAsString("NUMBER");
            if (teamLine.empty() && EqualsNoCase(number, "TM")) teamLine = TeamPlayerLine(set);
            if (number == "TM") continue;
        }
        startRow();
        for (int i = 0; i < Columns(); ++i) {
            const std::string& field = m_columnList[static_cast<size_t>(i)];
            std::string text;
            switch (kinds[static_cast<size_t>(i)]) {
                case ECell::Blank:
                    text = " ";
                    break;
                case ECell::TotalsLabel:
                    text = "Team Totals:";
                    break;
                case ECell::WholeShare:
                    text = "100.0";
                    break;
                case ECell::RallyShare:
                    text = KorvexFormatValue("%.1f", RallyPointsShare(set));
                    break;
                case ECell::AttackPercentage:
                    text = ExtractLeadingZero(set.Format(field, 0, ""));
                    break;
                case ECell::Value:
                    text = HtmlEscape(set.Format(field, 0, ""));
                    break;
            }
            AddCell(text, i < 2 ? left : right, 1, 1, top, 2, 1, none);
        }
        EndRow();
    }
    if (teamLine.empty()) return;
    startRow();
    for (int i = 0; i < Columns(); ++i)
        AddCell(teamLine[static_cast<size_t>(i)], i < 2 ? left : right, 1, 1, top, 2, 1, none);
    EndRow();
}

// The team player's cells: blank where it has nothing; its percentages as
// their form gives them ("0.250"), beside the players' ".250".
std::vector<std::string> CPlixPOBox::TeamPlayerLine(const CKorvexRecordSet& set) const {
    std::vector<std::string> cells;
    for (int i = 0; i < Columns(); ++i) {
        const std::string& field = m_columnList[static_cast<size_t>(i)];
        std::string text = " ";
        if (const char* attempts = AttemptsOf(field)) {
            if (set.GetFieldValueAsDouble(attempts) != 0) text = set.Format(field, 0, "");
        } else if (field == K::PctRallyPoints) {
            const double share = RallyPointsShare(set);
            if (std::llround(share) != 0) text = KorvexFormatValue("%.1f", share);
        } else if (field == "RE" || field == "NUMBER" || field == K::FullName || set.GetFieldValueAsInt(field) != 0) {
            text = HtmlEscape(set.Format(field, 0, ""));
        }
        cells.push_back(std::move(text));
    }
    return cells;
}

// The row's rally points as a percentage of its team's, as
// "(((points) / count) * 100)" gives it.
double CPlixPOBox::RallyPointsShare(const CKorvexRecordSet& set) const {
    return (set.GetFieldValueAsDouble(K::TotRallyPoints) / m_rallyCount) * 100;
}

void CPlixPOBox::PrintTotalsRow(CKorvexRecordSet& set) {
    if (!set.IsEOF()) {
        m_totalsMode = 1;
        PrintPlayerRows(set);
        m_totalsMode = 0;
    }
    set.Close();
}
