/*
 * Writes the short box score of one match: a result line, one line per team listing each player's
 * kills, aces and blocks with team totals, and a table of match facts. ExportFile hands the three
 * printers to RunMatchExport in that order. The player lines come from a grouped query over the
 * season database's roster and season tables, restricted to this match and one team.
 */
#include "Volleyball/reports/PlixPOShortBox.h"

#include "Korvex/core/db/KorvexRecordSet.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/Format.h"
#include "Platform/HtmlEscape.h"
#include "Volleyball/stats/PlixStatFormulas.h"

int CPlixPOShortBox::ExportFile(int mode, TTmID team) {
    SetErrorPrefix("Unable To Create Short Box Score Report:");
    return RunMatchExport(mode, team, [&] {
        PrintResult();
        PrintTeamLines();
        PrintMatchInfo();
    });
}

void CPlixPOShortBox::PrintResult() {
    const CKorvexStringGeneratorHTML& html = Html();
    const std::string home = Home().GetName(), visitor = Visitor().GetName();
    Write(html.TableStart("95%"));
    Write(html.RowStart(""));
    AddBoldCell(HtmlEscape(visitor) + " vs. " + HtmlEscape(home), "LEFT", 1, 1, "TOP", "");
    Write(html.RowEnd());
    Write(html.TableEnd());
    Write(html.Break());

    std::string score;
    CPlixCompRec rec = Match();
    TCompID match(Match().GetAutoNumber());
    std::string line;
    // A match in progress lists the home side first with its set scores; a finished one leads with
    // the winner.
    if (rec.IsInProgress()) {
        // Nobody has won a match still being played: its scores so far.
        TTmID side = Home();
        line = HtmlEscape(home) + " vs. " + HtmlEscape(visitor) + " in progress " + GetSetScoresString(side, match);
    } else {
        // The result from the match's game scores as the report read them
        // (the set scores below are the same read's).
        CPlixSelectedMatches::SMatch alone;
        // When ReadMatch gives nullptr, the result comes from the match record instead.
        const CPlixSelectedMatches::SMatch* read = ReadMatch(match, alone);
        const char result = read ? read->GetScoreWinLoss(Home(), score) : rec.GetScoreWinLoss(Home().GetValue(), score);
        // Any result other than W or L from the home side's view prints only the title, with no
        // result line.
        if (result != 'W' && result != 'L') return;
        TTmID winner = result == 'W' ? Home() : Visitor();
        line = HtmlEscape(result == 'W' ? home : visitor) + " def. " + HtmlEscape(result == 'W' ? visitor : home) +
               " " + GetSetScoresString(winner, match);
        // The forfeit suffix applies only to a finished result.
        if (Match().FORFEIT != 0) line += " forfeit";
    }
    StartTable("95%", 0, 0, 0, 0);
    StartRow("LEFT", "", 0);
    AddCell(line, "LEFT", 1, 1, "TOP", 2, 1, "");
    EndRow();
    EndTable();
    Write(html.Break());
}

void CPlixPOShortBox::PrintTeamLines() {
    // Visitor line first, then home.
    PrintTeamLine(false);
    PrintTeamLine(true);
}

void CPlixPOShortBox::BuildPlayerQuery(CKorvexRecordSet& set, bool home) {
    const std::string db = GKorvexNameGenerator::GetSeasonDBPath(GetSelSeason());
    // A group is one player's rows: the roster's names read as they stand
    // (FIRST would copy them row by row).
    set.AddField("LASTNAME", eSQLNone, "ROSTERS.LASTNAME");
    set.AddField("FIRSTNAME", eSQLNone, "ROSTERS.FIRSTNAME");
    // K and SA are summed over the player's rows; the two block figures come from stat formulas.
    set.AddField("K", eSQLSum);
    set.AddField("SA", eSQLSum);
    set.AddField(PlixStatKey::TotBlocksInd, eSQLNone, GetStatFormula(PlixStatKey::TotBlocksInd));
    set.AddField(PlixStatKey::TotBlocksTeam, eSQLNone, GetStatFormula(PlixStatKey::TotBlocksTeam));
    set.AddTable(db, "ROSTERS");
    set.AddTable(db, "SEASON", "PLRID", "ROSTERS", "PLRID");
    set.AddWhereCriteria("COMPID", "=", static_cast<double>(Match().GetAutoNumber()), 1, 0);
    set.AddWhereCriteria("TMID", "=", static_cast<double>((home ? Home() : Visitor()).GetValue()), 1, 0);
    // Every player who played, and one with a figure of the line typed in a
    // box score without his games played: his kills are the team's too.
    set.AddHavingCriteria("PLAYED", "<>", 0, 1);
    for (const char* credited : {"K", "SA", "BS", "BA"}) set.AddHavingCriteria(credited, "<>", 0, 0);
    // The roster row numbered TM is left out of the player lines.
    set.AddWhereCriteria(Format("%s.%s <> 'TM'", "ROSTERS", "NUMBER"), 1);
    set.AddGroupByField("PLRID", "SEASON");
    // In roster order, the same on every print.
    set.AddOrderByField("SEASON.PLRID", 1);
    set.OpenBuildString();
}

void CPlixPOShortBox::PrintTeamLine(bool home) {
    CKorvexRecordSet set(GetSelSeason(), GKorvexNameGenerator::GetCommonKorvexAppPath());
    BuildPlayerQuery(set, home);
    std::string line = "(kills-aces-blocks) ";
    double kills = 0, aces = 0, blocks = 0;
    // A separator is added only when MoveNext reports another row, so the list has none after its
    // last player. With no rows the line is the caption followed by ". Totals 0-0-0.0".
    while (!set.IsEOF()) {
        const double k = set.GetFieldValueAsDouble("K"), sa = set.GetFieldValueAsDouble("SA");
        line += HtmlEscape(set.GetFieldValueAsString("FIRSTNAME", 0, kKorvexNoDateFormat)) + " " +
                HtmlEscape(set.GetFieldValueAsString("LASTNAME", 0, kKorvexNoDateFormat)) + " " + Format("%.0f-", k) +
                Format("%.0f-", sa) + Format("%.0f", set.GetFieldValueAsDouble(PlixStatKey::TotBlocksInd));
        kills += k;
        aces += sa;
        // The team block total sums the team-block formula, not the individual figure printed per
        // player, and prints with one decimal.
        blocks += set.GetFieldValueAsDouble(PlixStatKey::TotBlocksTeam);
        if (set.MoveNext()) line += "; ";
    }
    line += Format(". Totals %.0f-%.0f-%.1f", kills, aces, blocks);
    const TTmID team = home ? Home() : Visitor();
    const std::string record = home ? Match().HOMERECORD : Match().VISITORRECORD;
    // A record the match does not carry is left out, not shown as "()".
    const std::string name =
        Trim(record).empty() ? team.GetName() : Format("%s (%s)", team.GetName().c_str(), record.c_str());
    Write(Html().Label(name, 0));
    Write(Html().Break());
    Write(line);
    Write(Html().Break());
    Write(Html().Break());
}

void CPlixPOShortBox::PrintMatchInfo() {
    const CKorvexStringGeneratorHTML& html = Html();
    const CPlixCompRec& m = Match();
    // One cell is reused with only its text changed, so every cell keeps the other defaults of
    // CHTMLCell.
    CHTMLCell cell;
    auto add = [&](const std::string& text) {
        cell.text = text;
        AddCell(cell);
    };
    Write(html.TableStart("60%"));
    Write(html.RowStart(""));
    add("Site:  " + PlixSiteHtml(m));
    Write(html.RowEnd());
    Write(html.RowStart(""));
    add("Date:  " + ShortDate(m.DATE));
    // Cast to long long to match %lld whatever the field's own type.
    add(Format("Attendance:  %lld", static_cast<long long>(m.ATTENDANCE)));
    add("Length of Match:  " + MatchLength(m.STARTTIME, m.ENDTIME));
    Write(html.RowEnd());
    Write(html.RowStart(""));
    std::string referees = "Referees:  " + HtmlEscape(Trim(m.REFEREE1));
    // The second referee is appended only when not blank.
    if (!Trim(m.REFEREE2).empty()) referees += ", " + HtmlEscape(Trim(m.REFEREE2));
    add(referees);
    Write(html.RowEnd());
    Write(html.TableEnd());
    std::string notes;
    // The notes get their own table only when they are present and not blank, and they are added
    // as HTML without escaping.
    if (m.GetGameNotesHTML(notes) && !Trim(notes).empty()) {
        Write(html.Break());
        StartTable("95%", 0, 0, 0, 0);
        StartRow("LEFT", "", 0);
        AddCell(notes, "LEFT", 0, 1, "TOP", 2, 0, "");
        EndRow();
        EndTable();
    }
}
