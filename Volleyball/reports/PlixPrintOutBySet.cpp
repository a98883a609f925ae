// The by-set tables of the report base: match wins by the number of sets,
// sets won by set number and points by set number, each for a team and its
// opponents. Only the selected matches the team played count, and a game is
// the pair of the team's row and its opponent's row of one match and game
// number: another pair's games and points are nobody's opponents'.

#include "Platform/Format.h"
#include "Platform/HtmlEscape.h"
#include "Volleyball/reports/PlixPrintOut.h"

namespace {

constexpr int kGames = 5;  // sets 1 to 5 have columns

// The five empty rows above each table.
void PrintSpacerRows(CPlixPrintOut& report) {
    for (int i = 0; i < 5; ++i) {
        report.StartRow();
        report.AddCell("", "CENTER");
        report.EndRow();
    }
}

// The label, "1" to "5" and "Total", then the rule under them.
void PrintHeadingRow(CPlixPrintOut& report, const std::string& label) {
    report.StartRow();
    report.AddCell(label, "LEFT");
    for (int g = 1; g <= kGames; ++g) report.AddCell(Format("%d", g), "CENTER");
    report.AddCell("Total", "CENTER");
    report.EndRow();
    report.AddHorizontalRule(7, 1, 1, 0);
}

// A row of counts for sets 1 to 5 (index 1 to 5 of counts) and their sum.
int PrintCountRow(CPlixPrintOut& report, const std::string& labelHtml, const std::string& align, const int counts[6]) {
    report.StartRow(align);
    report.AddCell(labelHtml, "LEFT");
    int total = 0;
    for (int g = 1; g <= kGames; ++g) {
        report.AddCell(Format("%d", counts[g]), "CENTER");
        total += counts[g];
    }
    report.AddCell(Format("%d", total), "CENTER");
    report.EndRow();
    return total;
}

void PrintClosingRow(CPlixPrintOut& report) {
    report.StartRow("LEFT", "", 0);
    report.AddCell("&nbsp;", "CENTER");
    report.EndRow();
}

// The team's and its opponent's score of a game of the match, false when
// the game does not count. A forfeited match's games are those of its
// result, completed for the forfeit's winner, as Season Results and the
// standings count them: by the games played alone a forfeit not played
// was nobody's win.
bool ResultGame(const CPlixSelectedMatches::SMatch& m, TTmID team, int game, int64_t& own, int64_t& other) {
    if (m.rec.FORFEIT == 0) return m.GetGame(team, game, own, other);
    if (!m.Involves(team) || game < 1) return false;
    TPlixGameScores ownList, otherList;
    m.GetResultLists(team, ownList, otherList);
    const size_t at = static_cast<size_t>(game) - 1;
    if (at >= ownList.size() || at >= otherList.size()) return false;
    own = ownList[at];
    other = otherList[at];
    return true;
}

}  // namespace

void CPlixPrintOut::PrintMatchWinsBySets(TTmID team) {
    int teamWins[6] = {}, oppWins[6] = {};
    for (const CPlixSelectedMatches::SMatch* m : SelectedMatches().TeamMatches(team)) {
        m_compRec = m->rec;
        CountMatchWinsBySets(team, teamWins, oppWins);
    }
    PrintSpacerRows(*this);
    PrintHeadingRow(*this, GetShowSetsRule() ? "MATCH WINS BY #SETS" : "MATCH WINS BY #GAMES");
    m_teamMatchWins += PrintCountRow(*this, HtmlEscape(team.GetAbbr()), "LEFT", teamWins);
    m_oppMatchWins += PrintCountRow(*this, "Opponents", "", oppWins);
    PrintClosingRow(*this);
}

void CPlixPrintOut::CountMatchWinsBySets(TTmID team, int teamWins[6], int oppWins[6]) {
    const CPlixSelectedMatches::SMatch* m = SelectedMatches().Find(m_compRec.GetAutoNumber());
    CPlixSelectedMatches::SMatch alone;
    if (!m && CPlixSelectedMatches::ReadMatch(m_compRec.GetAutoNumber(), alone)) m = &alone;
    // A match still being played is nobody's win yet.
    if (!m || m->InProgress()) return;
    int own = 0, other = 0;
    for (int g = 1; g <= kGames; ++g) {
        int64_t a = 0, b = 0;
        if (!ResultGame(*m, team, g, a, b)) continue;
        if (a > b) ++own;
        if (b > a) ++other;
    }
    const int decided = own + other;
    if (own > other) ++teamWins[decided];
    if (other > own) ++oppWins[decided];
}

void CPlixPrintOut::PrintSetsWonBySet(TTmID team) {
    int teamSets[6] = {}, oppSets[6] = {};
    for (const CPlixSelectedMatches::SMatch* m : SelectedMatches().TeamMatches(team)) {
        for (int g = 1; g <= kGames; ++g) {
            int64_t a = 0, b = 0;
            if (!ResultGame(*m, team, g, a, b)) continue;
            if (a > b) ++teamSets[g];
            if (b > a) ++oppSets[g];
        }
    }
    PrintSpacerRows(*this);
    PrintHeadingRow(*this, GetShowSetsRule() ? "SETS WON BY SET  " : "GAMES WON BY GAME  ");
    PrintCountRow(*this, HtmlEscape(team.GetAbbr()), "LEFT", teamSets);
    PrintCountRow(*this, "Opponents", "LEFT", oppSets);
    PrintClosingRow(*this);
}

void CPlixPrintOut::PrintPointsBySetHeading() {
    PrintHeadingRow(*this, GetShowSetsRule() ? "POINTS BY SET" : "POINTS BY GAME");
}

void CPlixPrintOut::PrintPointsBySet(TTmID team, int withHeading) {
    std::vector<int64_t> own(kGames, 0), others(kGames, 0);
    const std::vector<const CPlixSelectedMatches::SMatch*> matches = SelectedMatches().TeamMatches(team);
    for (const CPlixSelectedMatches::SMatch* m : matches)
        for (const CPlixSelectedMatches::SGameScore& s : m->scores)
            if (s.game >= 1 && s.game <= kGames)
                (s.team == team.GetValue() ? own : others)[static_cast<size_t>(s.game) - 1] += s.score;
    if (withHeading) PrintPointsBySetHeading();
    PrintPointsBySetRow(own, team);
    TTmID other;
    if (m_factory.IsInGameReport(GetReportID())) {
        // A report of one match names the match's other team.
        const CPlixSelectedMatches::SMatch* m = SelectedMatches().Find(GetCompID().GetValue());
        CPlixSelectedMatches::SMatch alone;
        if (!m && CPlixSelectedMatches::ReadMatch(GetCompID().GetValue(), alone)) m = &alone;
        if (m) other = TTmID(m->rec.H_TMID == team.GetValue() ? m->rec.V_TMID : m->rec.H_TMID);
    }
    PrintPointsBySetRow(others, other);
}

void CPlixPrintOut::PrintPointsBySetRow(const std::vector<int64_t>& points, TTmID team) {
    StartRow();
    AddCell(team.IsValid() ? HtmlEscape(team.GetAbbr()) : std::string("Opponents"), "LEFT");
    int64_t total = 0;
    for (size_t g = 0; g < static_cast<size_t>(kGames); ++g) {
        const int64_t value = g < points.size() ? points[g] : 0;
        AddCell(Format("%lld", static_cast<long long>(value)), "CENTER");
        total += value;
    }
    AddCell(Format("%lld", static_cast<long long>(total)), "CENTER");
    EndRow();
}
