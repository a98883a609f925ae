// The box score's side tables: a team's blocks under its player table, and
// beside its attack by set the score by set and the team records (visitor)
// or the match information (home).

#include <cstdlib>

#include "Platform/Format.h"
#include "Platform/HtmlEscape.h"
#include "Volleyball/reports/PlixPOBox.h"
#include "Volleyball/stats/PlixStatFormulas.h"

namespace {

// A row of one centred blank cell.
void SpacerRow(CKorvexPrint& report) {
    report.StartRow("LEFT", "", 0);
    report.AddCell("&nbsp;", "CENTER", 1, 1, "TOP", 2, 1, "");
    report.EndRow();
}

}  // namespace

void CPlixPOBox::PrintVisitorMiddle() { PrintMiddle(Visitor()); }

void CPlixPOBox::PrintHomeMiddle() { PrintMiddle(Home()); }

// Under a team's table: its blocks, then one row holding its attack by set
// beside the score by set and the records (visitor, at the top, with a
// spacer after) or the match information (home, at the bottom).
void CPlixPOBox::PrintMiddle(TTmID team) {
    const bool home = IsHome(team);
    const char* valign = home ? "BOTTOM" : "TOP";
    PrintTeamBlocks(team);
    StartRow("LEFT", "", 0);
    StartCell("", Columns(), valign, "");
    StartTable("95%", 0, 0, 0, 0);
    StartRow("", "", 0);
    StartCell("", 1, valign, "");
    PrintAttackBySet(team);
    EndCell();
    if (home) {
        StartCell("", 1, valign, "");
        PrintMatchInfo();
        EndCell();
    } else {
        StartCell("CENTER", 1, valign, "");
        PrintScoreBySet();
        EndCell();
        StartCell("RIGHT", 1, valign, "");
        PrintTeamRecords();
        EndCell();
    }
    EndRow();
    EndTable();
    EndCell();
    EndRow();
    if (!home) SpacerRow(*this);
}

void CPlixPOBox::PrintTeamBlocks(TTmID team) {
    CKorvexRecordSet& set = IsHome(team) ? m_blocksHome : m_blocksVisitor;
    set.OpenBuildString();
    if (!set.IsEOF()) {
        StartRow("LEFT", "", 0);
        AddCell(FormatLabel("Total Team Blocks: ") + set.Format(PlixStatKey::TotBlocksTeam, 0, ""), "RIGHT", 1,
                Columns(), "TOP", 2, 1, "");
        EndRow();
        SpacerRow(*this);
    }
    set.Close();
}

void CPlixPOBox::PrintAttackBySet(TTmID team) {
    CKorvexRecordSet& set = IsHome(team) ? m_bySetHome : m_bySetVisitor;
    set.OpenBuildString();
    if (!set.IsEOF()) {
        DrawTableStart(m_bySetColumns, 0, "100%", 0, 0);
        DrawTable(m_bySetColumns, set, 0, "", -1);
        EndTable();
    }
    set.Close();
}

void CPlixPOBox::PrintScoreBySet() {
    // The games of the set scores under their own numbers: a game left 0-0
    // shows in no set scores, and numbered by place the games after it took
    // its number, beside an attack table, a line score and a Team
    // Statistics that give them theirs.
    TTmID home = Home();
    TCompID match(Match().GetAutoNumber());
    CPlixSelectedMatches::SMatch alone;
    const CPlixSelectedMatches::SMatch* read = ReadMatch(match, alone);
    TPlixGameScores homeList, visitorList;
    if (read) read->GetResultLists(home, homeList, visitorList);
    std::vector<size_t> games;
    for (size_t g = 0; g < homeList.size() && g < visitorList.size(); ++g)
        if (homeList[g] != 0 || visitorList[g] != 0) games.push_back(g);
    StartTable("95%", 0, 0, 0, 0);
    StartRow("LEFT", "", 0);
    AddCell("TEAMS", "LEFT", 1, 1, "TOP", 2, 1, "");
    for (size_t g : games) AddCell(Format("%zu", g + 1), "CENTER", 1, 1, "TOP", 2, 1, "");
    EndRow();
    auto teamRow = [&](TTmID team, const TPlixGameScores& list, int forfeit) {
        StartRow("LEFT", "", 0);
        AddTextCell(team.GetShortName(), "LEFT");
        for (size_t g : games) AddCell(Format("%u", list[g]), "CENTER", 1, 1, "TOP", 2, 1, "");
        if (Match().FORFEIT == forfeit) AddCell("forfeit", "CENTER", 1, 1, "TOP", 2, 1, "");
        EndRow();
    };
    teamRow(Visitor(), visitorList, 2);
    teamRow(Home(), homeList, 1);
    EndTable();
}

void CPlixPOBox::PrintTeamRecords() {
    auto line = [&](const std::string& html) {
        StartRow("LEFT", "", 0);
        AddCell(html, "LEFT", 1, 1, "TOP", 2, 1, "");
        EndRow();
    };
    auto record = [](const std::string& text) {
        std::string t = text;
        while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\r' || t.back() == '\n'))
            t.pop_back();
        return t.empty() ? std::string("&nbsp;") : HtmlEscape(t);
    };
    StartTable("95%", 0, 0, 0, 0);
    line(FormatLabel("Team Records:"));
    line(record(Match().VISITORRECORD));
    line(record(Match().HOMERECORD));
    EndTable();
}

void CPlixPOBox::PrintMatchInfo() {
    const CPlixCompRec& m = Match();
    auto cell = [&](const std::string& html, int span) { AddCell(html, "", 1, span, "", 2, 1, ""); };
    StartTable("95%", 0, 0, 0, 0);
    StartRow("LEFT", "", 0);
    cell("Site:  " + PlixSiteHtml(m), 3);
    EndRow();
    StartRow("LEFT", "", 0);
    cell("Date:  " + ShortDate(m.DATE), 1);
    AddCell("&nbsp;", "CENTER", 1, 1, "TOP", 2, 1, "");
    cell(Format("Attendance:  %lld", static_cast<long long>(m.ATTENDANCE)), 1);
    cell("Length of Match:  " + MatchLength(m.STARTTIME, m.ENDTIME), 1);
    EndRow();
    StartRow("LEFT", "", 0);
    std::string referees = "Referees:  " + HtmlEscape(Trim(m.REFEREE1));
    if (!Trim(m.REFEREE2).empty()) referees += ", " + HtmlEscape(Trim(m.REFEREE2));
    cell(referees, 2);
    EndRow();
    EndTable();
}
