/*
 * Prints one team's season results as HTML. ExportFile clears the forfeit flag, then
 * PrintResultsTable writes the headings and one row per selected match of the team. While writing
 * those rows, PrintResultRows adds up attendance by site, then closes the table and prints the
 * team's record block beside the attendance summary. PrintLegend runs last and reads the forfeit
 * flag the rows set, so it must follow them. The detailed flag adds the time column and the arena
 * column with its spacers, and widens the rule under the headings from 15 to 20 columns.
 */
#include "Volleyball/reports/season/PlixPOSeasonResults.h"

#include <algorithm>
#include <cstdlib>

#include "Korvex/core/report/KorvexReportText.h"
#include "Platform/Format.h"
#include "Platform/HtmlEscape.h"

namespace {

// A non-breaking space entity, so spacer cells are never empty in the HTML.
const char kSpace[] = "&nbsp;";

// The headings: text, alignment, whether only the detailed list has it and
// whether it is a spacer (a plain cell) rather than a bold heading.
struct SHeading {
    const char* text;
    const char* align;
    bool detailedOnly;
    bool spacer;
};

}  // namespace

CPlixPOSeasonResults::CPlixPOSeasonResults(int detailed, int reportId)
    : CPlixPrintOut(reportId), m_detailed(detailed) {}

CPlixPOSeasonResults::~CPlixPOSeasonResults() = default;

int CPlixPOSeasonResults::ExportFile(int mode, TTmID team) {
    // Reset on every export, so a forfeit seen in an earlier run does not add the forfeit line to
    // this run's legend.
    m_forfeitSeen = 0;
    return RunExport(mode, team, static_cast<int>(team.GetValue()), -1, [&] {
        PrintResultsTable(team);
        PrintLegend();
    });
}

// Converts to a 12-hour clock: hour 0 gives "12:MM am", 1 to 11 gives "h:MM am", 12 gives "12:MM
// pm", and 13 to 23 subtract 12, e.g. hour "13" with minutes "07" gives "1:07 pm", and "09" gives
// 9 through ParseLeadingInt.
std::string CPlixPOSeasonResults::FormatStartTime(const std::string& stored) {
    const std::string hour = KorvexFormatDate(stored, "%H");
    const std::string minutes = KorvexFormatDate(stored, "%M");
    // If either part cannot be formatted, the cell stays empty instead of showing a half-built
    // time.
    if (hour.empty() || minutes.empty()) return std::string();
    const int h = ParseLeadingInt(hour);
    if (h == 0) return "12:" + minutes + " am";
    if (h < 12) return Format("%d:%s am", h, minutes.c_str());
    return (h == 12 ? std::string("12:") : Format("%d:", h - 12)) + minutes + " pm";
}

void CPlixPOSeasonResults::PrintResultsTable(TTmID team) {
    Write(Html().TableStart("95%"));
    PrintResultsHeadings();
    PrintResultRows(team);
}

void CPlixPOSeasonResults::PrintResultsHeadings() {
    // The order must match the cells PrintResultRows writes per row, and the detailedOnly entries
    // must match the cells it writes only when IsDetailed() holds.
    const SHeading headings[] = {
        {"Date", "LEFT", false, false},
        {"Time", "LEFT", true, false},
        {"", "LEFT", false, false},
        {"", "LEFT", false, false},
        {kSpace, "CENTER", false, true},
        {"Opponent", "LEFT", false, false},
        {"Score", "CENTER", false, false},
        {"", "CENTER", false, false},
        {"W", "LEFT", false, false},
        {"L", "LEFT", false, false},
        {GetShowSetsRule() ? "Score-by-Set" : "Score-by-Game", "CENTER", false, false},
        {"Record", "RIGHT", false, false},
        {kSpace, "CENTER", false, true},
        {kSpace, "CENTER", true, true},
        {"Site", "RIGHT", true, false},
        {kSpace, "CENTER", true, true},
        {"Attend", "RIGHT", false, false},
    };
    Write(Html().Break());
    Write(Html().RowStart("", "", 0));
    for (const SHeading& h : headings) {
        if (h.detailedOnly && !IsDetailed()) continue;
        // Spacer headings are written as plain cells holding the non-breaking space, while every
        // other heading is bold.
        if (h.spacer)
            AddCell(h.text, h.align, 1, 1, "TOP", 2, 1, "");
        else
            AddBoldCell(h.text, h.align, 1, 1, "TOP", "");
    }
    Write(Html().RowEnd());
    AddHorizontalRule(IsDetailed() ? 20 : 15, 1, 1, 0);
}

void CPlixPOSeasonResults::PrintResultRows(TTmID team) {
    // Attendance by site: home, away, neutral.
    uint64_t total[3] = {}, dates[3] = {};
    auto cell = [&](const std::string& html, const char* align) { AddCell(html, align, 1, 1, "TOP", 2, 1, ""); };
    for (const CPlixSelectedMatches::SMatch* m : SelectedMatches().TeamMatches(team)) {
        m_compRec = m->rec;
        const CPlixCompRec& rec = m->rec;
        const std::string site = rec.GetGameLocation(team);
        std::string score;
        // Only 'W' or 'L' fills the W or L column; any other result leaves both cells empty.
        const char result = m->GetScoreWinLoss(team, score);
        if (rec.FORFEIT != 0) m_forfeitSeen = 1;
        Write(Html().RowStart("", "", 0));
        cell(KorvexFormatDate(rec.DATE, "%m/%d/%Y"), "LEFT");
        if (IsDetailed()) cell(FormatStartTime(rec.STARTTIME), "LEFT");
        // A match with COMPTYPEID 3 gets the mark that the legend explains as a conference game.
        cell(rec.COMPTYPEID == 3 ? "* " : "", "LEFT");
        cell(HtmlEscape(site), "LEFT");
        cell(kSpace, "CENTER");
        cell(HtmlEscape(GetOpponentName(*m, team)), "LEFT");
        cell(HtmlEscape(score), "CENTER");
        cell("", "CENTER");
        // A forfeit turns the mark into "Wf" or "Lf", which is why the legend's "f" line depends
        // on m_forfeitSeen.
        cell(result == 'W' ? (rec.FORFEIT ? "Wf" : "W") : "", "LEFT");
        cell(result == 'L' ? (rec.FORFEIT ? "Lf" : "L") : "", "LEFT");
        AddSetScoresCell(team, *m);
        // The record shown is the stored one for whichever side, home or visitor, the team was on.
        cell(HtmlEscape(team.GetValue() == rec.H_TMID ? rec.HOMERECORD : rec.VISITORRECORD), "RIGHT");
        cell(kSpace, "CENTER");
        if (IsDetailed()) {
            cell(kSpace, "CENTER");
            cell(HtmlEscape(rec.ARENA), "RIGHT");
            cell(kSpace, "CENTER");
        }
        cell(Format("%lld", static_cast<long long>(rec.ATTENDANCE)), "RIGHT");
        Write(Html().RowEnd());
        // A match not played yet draws no crowd.
        if (rec.IsPlayed()) {
            // A site of 'h' counts as home, 'a' as away, and any other value as neutral.
            const int s = IsSingleCharacter(site, 'h') ? 0 : (IsSingleCharacter(site, 'a') ? 1 : 2);
            // Negative attendance is clamped to 0 so it cannot wrap the unsigned total.
            total[s] += static_cast<uint64_t>(std::max<int64_t>(0, rec.ATTENDANCE));
            dates[s] += 1;
        }
    }
    Write(Html().TableEnd());
    // An outer one-row table that places the record block and the attendance summary side by side
    // in two cells.
    StartTable("95%", 0, 0, 0, 0);
    StartCell();
    PrintTeamRecord(4, team);
    EndCell();
    StartCell();
    PrintAttendanceSummary(total[0], total[1], total[2], dates[0], dates[1], dates[2]);
    EndCell();
    Write(Html().RowEnd());
    Write(Html().TableEnd());
    Write(Html().Break());
}

std::string CPlixPOSeasonResults::GetOpponentName(const CPlixSelectedMatches::SMatch& match, TTmID team) const {
    return team.GetValue() == match.rec.H_TMID ? match.visitorShort : match.homeShort;
}

void CPlixPOSeasonResults::AddSetScoresCell(TTmID team, const CPlixSelectedMatches::SMatch& match) {
    AddCell(HtmlEscape(GetSetScoresString(team, match)), "CENTER", 1, 1, "TOP", 2, 1, "");
}

void CPlixPOSeasonResults::PrintAttendanceSummary(uint64_t homeTotal, uint64_t awayTotal, uint64_t neutralTotal,
                                                  uint64_t homeDates, uint64_t awayDates, uint64_t neutralDates) {
    auto cell = [&](const std::string& text) { AddCell(text, "RIGHT", 1, 1, "TOP", 2, 1, ""); };
    auto line = [&](const char* caption, uint64_t dates, uint64_t total) {
        Write(Html().RowStart("", "", 0));
        cell(caption);
        cell(Format("%llu", static_cast<unsigned long long>(dates)));
        cell(Format("%llu", static_cast<unsigned long long>(total)));
        // Integer division truncates, and a site with no dates averages 0 rather than dividing by
        // zero; e.g. a total of 1000 over 3 dates gives 333.
        cell(Format("%llu", static_cast<unsigned long long>(dates ? total / dates : 0)));
        Write(Html().RowEnd());
    };
    StartTable("95%", 0, 0, 0, 0);
    Write(Html().Break());
    Write(Html().RowStart("", "", 0));
    for (const char* heading : {"Attendance Summary:", "Dates", "Totals", "Average"})
        AddBoldCell(heading, "RIGHT", 1, 1, "TOP", "");
    Write(Html().RowEnd());
    line("Home", homeDates, homeTotal);
    line("Away", awayDates, awayTotal);
    line("Neutral", neutralDates, neutralTotal);
    // The Total line adds the three sites' dates and totals, so its average is over all played
    // matches.
    line("Total", homeDates + awayDates + neutralDates, homeTotal + awayTotal + neutralTotal);
    EndTable();
}

void CPlixPOSeasonResults::PrintLegend() {
    StartTable("90%", 0, 0, 0, 0);
    StartRow("LEFT", "", 0);
    AddCell("Note: ", "RIGHT", 1, 1, "TOP", 2, 1, "");
    AddCell("*", "CENTER", 1, 1, "TOP", 2, 1, "");
    AddCell(" denotes a conference game.", "LEFT", 1, 1, "TOP", 2, 1, "");
    EndRow();
    // The forfeit line appears only if some row of this run was a forfeit.
    if (m_forfeitSeen == 1) {
        StartRow("LEFT", "", 0);
        AddCell("", "RIGHT", 1, 1, "TOP", 2, 1, "");
        AddCell("f", "CENTER", 1, 1, "TOP", 2, 1, "");
        AddCell(" denotes a forfeited game.", "LEFT", 1, 1, "TOP", 2, 1, "");
        EndRow();
    }
    EndTable();
}
