// The two schedules of the standings reports: 1003's block of rows per
// match and 1004's line per match grouped by month.

#include "Korvex/core/report/KorvexReportText.h"
#include "Platform/Format.h"
#include "Platform/HtmlEscape.h"
#include "Volleyball/reports/conference/PlixPOConfStandings.h"

namespace {

// The colour StartShadedRow gets for the odd-numbered lines of the one-line schedule.
constexpr unsigned long kShade = 0xD5D5D5;

}  // namespace

// try_emplace adds an empty entry on a team's first lookup, which is filled once with the escaped
// short name; later calls return the cached string, and the reference stays valid as the map
// grows.
const std::string& CPlixPOConfStandings::ShortName(unsigned long team) {
    auto [it, added] = m_shortNames.try_emplace(team);
    if (added) it->second = HtmlEscape(TTmID(team).GetShortName());
    return it->second;
}

// Each match prints as a block: a date row, a row numbering the sets, the visitor's row, the home
// row and a blank spacer row.
void CPlixPOConfStandings::PrintSeasonSchedule(const std::vector<SPlixConfMatch>& schedule) {
    auto cell = [&](const std::string& html, const char* align) { AddCell(html, align, 1, 1, "TOP", 2, 1, ""); };
    StartTable("50%", 0, 0, 0, 0);
    StartRow();
    AddBoldCell("Season Schedule", "LEFT", 1, 1, "TOP", "");
    EndRow();
    std::string lastDate;
    for (const SPlixConfMatch& m : schedule) {
        const std::string date = KorvexFormatDate(m.date, "%m/%d/%Y");
        StartRow();
        // Consecutive matches on the same date show the date only on the first one's block.
        if (date == lastDate)
            cell(" ", "LEFT");
        else
            AddBoldCell(date, "LEFT", 1, 1, "TOP", "");
        lastDate = date;
        EndRow();

        const int homeGames = m.HomeGames(), visitorGames = m.VisitorGames();
        // Only the sets actually decided are numbered and scored, capped at kGames; a 3-1 match
        // numbers sets 1 to 4 and leaves the rest blank.
        const int n = std::min(homeGames + visitorGames, SPlixConfMatch::kGames);
        StartRow();
        cell("", "LEFT");
        cell("", "LEFT");
        for (int g = 1; g <= SPlixConfMatch::kGames; ++g) cell(g <= n ? Format("%d", g) : " ", "RIGHT");
        // The sets-won heading follows the season's rule, "SW" or "GW".
        cell(GetShowSetsRule() ? "SW" : "GW", "RIGHT");
        EndRow();
        const struct {
            unsigned long team;
            const TPlixGameScores& scores;
            int games;
            bool home;
        } sides[] = {{m.visitor, m.visitorScores, visitorGames, false}, {m.home, m.homeScores, homeGames, true}};
        for (const auto& side : sides) {
            StartRow();
            cell("", "LEFT");
            cell(ShortName(side.team), "LEFT");
            for (int g = 0; g < SPlixConfMatch::kGames; ++g)
                cell(g < n ? Format("%u", side.scores[static_cast<size_t>(g)]) : " ", "RIGHT");
            // A match still being played has won no sets yet: it says so.
            cell(m.inProgress ? std::string(" ") : Format("%d", side.games), "RIGHT");
            if (side.home) cell("&nbsp;" + ConferenceMark(m.compType), "RIGHT");
            if (side.home && m.inProgress) cell("in progress", "LEFT");
            EndRow();
        }
        StartRow();
        cell("&nbsp;", "LEFT");
        EndRow();
    }
    EndTable();
}

void CPlixPOConfStandings::PrintOneLineSchedule(const std::vector<SPlixConfMatch>& schedule) {
    Write(std::string("<B>") + "Season Schedule" + "</B>" + "<BR>");
    StartTable("60%", 0, 0, 2, 0);
    int rows = 0;
    // Every second line on a light grey.
    auto startRow = [&] {
        // The counter starts at 0, so the heading line is shaded; month lines count too, so
        // shading alternates across every line written.
        if (++rows % 2 == 1)
            StartShadedRow(kShade, "LEFT");
        else
            StartRow("LEFT", "", 0);
    };
    startRow();
    AddTableHeading("Date", "LEFT", 1, 2);
    AddTableHeading("Visitor", "LEFT", 1, 2);
    AddTableHeading(" ", "LEFT", 1, 2);
    AddTableHeading("Home", "LEFT", 1, 2);
    AddTableHeading("Wins", "CENTER", 1, 2);
    AddTableHeading("Scores", "CENTER", 1, 2);
    AddTableHeading("Conf", "CENTER", 1, 2);
    EndRow();
    // Month and day come from the stored date itself, whatever the user's
    // locale; the month's name is English.
    std::string month, day;
    for (const SPlixConfMatch& m : schedule) {
        startRow();
        const std::string thisMonth = KorvexFormatDate(m.date, "%Y-%m");
        // A new month gets a bold line spanning all seven columns, then a fresh row; clearing day
        // makes the month's first match show its day.
        if (thisMonth != month) {
            month = thisMonth;
            AddBoldCell(KorvexFormatDate(m.date, "%B"), "left", 1, 7, "TOP", "");
            EndRow();
            startRow();
            day.clear();
        }
        const std::string thisDay = KorvexFormatDate(m.date, "%Y-%m-%d");
        // A match on the same day as the one above leaves the day cell blank.
        if (!day.empty() && thisDay == day) {
            AddCell("&nbsp;", "left", 1, 1, "TOP", 2, 1, "");
        } else {
            day = thisDay;
            AddBoldCell(KorvexFormatDate(m.date, "%d"), "left", 1, 1, "TOP", "");
        }
        const int homeGames = m.HomeGames(), visitorGames = m.VisitorGames();
        std::string scores;
        // Sets where both scores are 0 are treated as not played and skipped, e.g. "25-20, 22-25,
        // 25-18".
        for (int g = 0; g < SPlixConfMatch::kGames; ++g) {
            const uint32_t v = m.visitorScores[static_cast<size_t>(g)], h = m.homeScores[static_cast<size_t>(g)];
            if (v == 0 && h == 0) continue;
            scores += (scores.empty() ? "" : ", ") + Format("%u-%u", v, h);
        }
        auto name = [&](unsigned long team, bool winner) {
            if (winner)
                AddBoldCell(ShortName(team), "LEFT", 1, 1, "TOP", "");
            else
                AddCell(ShortName(team), "LEFT", 1, 1, "TOP", 2, 1, "");
        };
        // Nobody has won a match still being played.
        name(m.visitor, !m.inProgress && visitorGames > homeGames);
        AddCell("&nbsp;&nbsp;", "CENTER", 1, 1, "TOP", 2, 1, "");
        name(m.home, !m.inProgress && homeGames > visitorGames);
        // Sets won read visitor first, matching the column order, e.g. "1-3".
        AddCell(m.inProgress ? std::string("in progress") : Format("%d-%d", visitorGames, homeGames), "CENTER", 1, 1,
                "TOP", 2, 1, "");
        AddCell(scores, "CENTER", 1, 1, "TOP", 2, 1, "");
        AddCell(ConferenceMark(m.compType), "LEFT", 1, 1, "TOP", 2, 1, "");
        EndRow();
    }
    EndTable();
}
