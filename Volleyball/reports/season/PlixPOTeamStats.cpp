#include "Volleyball/reports/season/PlixPOTeamStats.h"

#include <algorithm>

#include "Korvex/core/db/KorvexRecordSet.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/Format.h"
#include "Platform/HtmlEscape.h"
#include "Volleyball/reports/season/PlixSeasonText.h"
#include "Volleyball/stats/PlixStatFormulas.h"

namespace {

// What each total sums: a SEASON column, or a named formula.
struct SSource {
    const char* name;
    bool formula;
};
const SSource kSources[CPlixPOTeamStats::eTotals] = {
    {"K", false},
    {"E", false},
    {PlixStatKey::TotAttacks, true},
    {"ASSIST", false},
    {PlixStatKey::TotAssAtt, true},
    {"SA", false},
    {"SE", false},
    {PlixStatKey::TotServes, true},
    {"RE", false},
    {PlixStatKey::TotReceptions, true},
    {"DIG", false},
    {"BS", false},
    {"BA", false},
    {PlixStatKey::TotBlocksTeam, true},
    {"BE", false},
    {"BHE", false},
};

}  // namespace

CPlixPOTeamStats::CPlixPOTeamStats(int reportId) : CPlixPrintOut(reportId) {}

CPlixPOTeamStats::~CPlixPOTeamStats() = default;

int CPlixPOTeamStats::ExportFile(int mode, TTmID team) {
    m_own = SSide();
    m_opp = SSide();
    m_firstStatRow = true;
    return RunExport(mode, team, static_cast<int>(team.GetValue()), -1, [&] { PrintTeamStatsBody(team); });
}

void CPlixPOTeamStats::PrintTeamStatsBody(TTmID team) {
    Write(Html().BlockStart());
    Write(Html().TableStart("60%"));
    PrintTeamStatsTitle(team);
    PrintTeamStatsSections(team);
    Write(Html().TableEnd());
    Write(Html().BlockEnd());
    Write(Html().BlockStart());
    Write(Html().TableStart("60%"));
    PrintMatchWinsBySets(team);
    PrintSetsWonBySet(team);
    PrintPointsBySetHeading();
    PrintPointsBySet(team, 0);
    Write(Html().TableEnd());
    Write(Html().BlockEnd());
}

void CPlixPOTeamStats::PrintTeamStatsTitle(TTmID team) {
    Write(Html().Break());
    Write(Html().RowStart("", "", 0));
    Write(Html().CellStart("LEFT", "", 1, 2, 2, 1, 0, "") + Html().Text("TEAM STATISTICS", 0) + Html().CellEnd());
    AddBoldCell(HtmlEscape(team.GetAbbr()), "RIGHT", 1, 1, "TOP", "");
    AddBoldCell("OPP", "RIGHT", 1, 1, "TOP", "");
    Write(Html().RowEnd());
    AddHorizontalRule(7, 1, 1, 0);
}

void CPlixPOTeamStats::PrintTeamStatsSections(TTmID team) {
    LoadTeamStatTotals(1, team);
    LoadTeamStatTotals(0, team);
    PrintAttackSection();
    PrintSetSection();
    PrintServeSection();
    PrintReceptionSection();
    PrintDefenseSection();
    PrintBlockingSection();
    PrintBallHandlingSection();
    PrintTeamAttendanceSection(team);
}

void CPlixPOTeamStats::LoadTeamStatTotals(int side, TTmID team) {
    SSide& totals = side ? m_own : m_opp;
    CKorvexRecordSet set(GetSelSeason(), GKorvexNameGenerator::GetCommonKorvexAppPath());
    for (const SSource& s : kSources)
        if (s.formula)
            set.AddField(s.name, eSQLNone, GetStatFormula(s.name));
        else
            set.AddField(s.name, eSQLSum);
    const std::string db = GKorvexNameGenerator::GetSeasonDBPath(GetSelSeason());
    set.AddTable(db, "ROSTERS");
    set.AddTableMatchSums(db, "PLRID", "ROSTERS", "PLRID");
    set.AddWhereCriteria("TMID", side ? "=" : "<>", static_cast<double>(team.GetValue()), 1, 0);
    // The opponents are the other players of the team's own matches, read
    // match by match; the team's players each by the player when most of the
    // season is selected.
    set.AddWhereCriteria(side ? GetSelectedMatchesCriterion("SEASON")
                              : Format("%s.%s in (%s)", "SEASON", "COMPID", GetTeamCompIDString(team).c_str()),
                         1);
    // Every total is a sum of the rows' columns (the formulas add sums), so
    // all the matches are summed in one row, with no grouping by match.
    if (set.OpenBuildString(4, 256) && !set.IsEOF())
        for (int t = 0; t < eTotals; ++t) totals.totals[t] += set.GetFieldValueAsDouble(kSources[t].name);
    if (side) m_own.setsPlayed = m_opp.setsPlayed = GetSetsPlayed(team);
}

// ---------------------------------------------------------------- rows

void CPlixPOTeamStats::PrintTitleRow(const char* title) {
    Write(Html().RowStart("", "", 0));
    AddCell(title, "LEFT", 1, 2, "TOP", 2, 1, "");
    Write(Html().RowEnd());
}

void CPlixPOTeamStats::PrintStatRow(const std::string& caption, const std::string& own, const std::string& opp) {
    Write(Html().RowStart("", "", 0));
    AddCell(m_firstStatRow ? "&nbsp;&nbsp;" : " ", "LEFT", 1, 1, "TOP", 2, 1, "");
    m_firstStatRow = false;
    AddCell(caption, "LEFT", 1, 1, "TOP", 2, 1, "");
    AddCell(own, "RIGHT", 1, 1, "TOP", 2, 1, "");
    AddCell(opp, "RIGHT", 1, 1, "TOP", 2, 1, "");
    Write(Html().RowEnd());
}

std::string CPlixPOTeamStats::SetCaption(const char* set, const char* game) const {
    return GetShowSetsRule() == 1 ? set : game;
}

std::string CPlixPOTeamStats::CountOf(const SSide& side, ETotal t) const { return PlixSeasonCount(side.totals[t]); }

std::string CPlixPOTeamStats::PctOf(double n, double d) const {
    return d == 0 ? std::string("0.0") : PlixSeasonCut("%.3f", n / d);
}

std::string CPlixPOTeamStats::RateOf(const SSide& side, double n) const {
    return side.setsPlayed == 0 ? std::string("0.0") : KorvexFormatValue("%.1f", n / side.setsPlayed);
}

void CPlixPOTeamStats::PrintCountRow(const char* caption, ETotal total) {
    PrintStatRow(caption, CountOf(m_own, total), CountOf(m_opp, total));
}

void CPlixPOTeamStats::PrintAttackSection() {
    PrintTitleRow("ATTACK");
    PrintCountRow("Kills", eKills);
    PrintCountRow("Errors", eAttackErrors);
    PrintCountRow("Total Attacks", eTotalAttacks);
    auto pct = [&](const SSide& s) {
        return PctOf(s.totals[eKills] - s.totals[eAttackErrors], s.totals[eTotalAttacks]);
    };
    PrintStatRow("Attack Pct", pct(m_own), pct(m_opp));
    PrintStatRow(SetCaption("Kills/Set", "Kills/Game"), RateOf(m_own, m_own.totals[eKills]),
                 RateOf(m_opp, m_opp.totals[eKills]));
}

void CPlixPOTeamStats::PrintSetSection() {
    PrintTitleRow("SET");
    PrintCountRow("Assists", eAssists);
    PrintCountRow("Attempts", eSetAttempts);
    auto pct = [&](const SSide& s) { return PctOf(s.totals[eAssists], s.totals[eSetAttempts]); };
    PrintStatRow("Assist Pct", pct(m_own), pct(m_opp));
    PrintStatRow(SetCaption("Assists/Set", "Assists/Game"), RateOf(m_own, m_own.totals[eAssists]),
                 RateOf(m_opp, m_opp.totals[eAssists]));
}

void CPlixPOTeamStats::PrintServeSection() {
    PrintTitleRow("SERVE");
    PrintCountRow("Aces", eAces);
    PrintCountRow("Errors", eServeErrors);
    PrintCountRow("Attempts", eServeAttempts);
    auto pct = [&](const SSide& s) {
        return PctOf(s.totals[eServeAttempts] - s.totals[eServeErrors], s.totals[eServeAttempts]);
    };
    PrintStatRow("Serve Pct", pct(m_own), pct(m_opp));
    PrintStatRow(SetCaption("Aces/Set", "Aces/Game"), RateOf(m_own, m_own.totals[eAces]),
                 RateOf(m_opp, m_opp.totals[eAces]));
}

void CPlixPOTeamStats::PrintReceptionSection() {
    PrintTitleRow("SERVE RECEPTION");
    PrintCountRow("Errors", eReceptionErrors);
    PrintStatRow(SetCaption("Errors/Set", "Errors/Game"), RateOf(m_own, m_own.totals[eReceptionErrors]),
                 RateOf(m_opp, m_opp.totals[eReceptionErrors]));
    PrintCountRow("Attempts", eReceptionAttempts);
    auto pct = [&](const SSide& s) {
        return PctOf(s.totals[eReceptionAttempts] - s.totals[eReceptionErrors], s.totals[eReceptionAttempts]);
    };
    PrintStatRow("Reception Pct", pct(m_own), pct(m_opp));
}

void CPlixPOTeamStats::PrintDefenseSection() {
    PrintTitleRow("DEFENSE");
    PrintCountRow("Digs", eDigs);
    PrintStatRow(SetCaption("Digs/Set", "Digs/Game"), RateOf(m_own, m_own.totals[eDigs]),
                 RateOf(m_opp, m_opp.totals[eDigs]));
}

void CPlixPOTeamStats::PrintBlockingSection() {
    PrintTitleRow("BLOCKING");
    PrintCountRow("Block Solo", eBlockSolos);
    PrintCountRow("Block Assist", eBlockAssists);
    PrintStatRow("Total Blocks", KorvexFormatValue("%.1f", m_own.totals[eTotalBlocks]),
                 KorvexFormatValue("%.1f", m_opp.totals[eTotalBlocks]));
    // A block assist counts as half a block.
    auto blocks = [](const SSide& s) { return s.totals[eBlockSolos] + s.totals[eBlockAssists] / 2; };
    PrintStatRow(SetCaption("Blocks Per Set", "Blocks Per Game"), RateOf(m_own, blocks(m_own)),
                 RateOf(m_opp, blocks(m_opp)));
    PrintCountRow("Block Errors", eBlockErrors);
}

void CPlixPOTeamStats::PrintBallHandlingSection() {
    Write(Html().RowStart("", "", 0));
    AddCell("BALL HANDLING ERRORS", "LEFT", 1, 2, "TOP", 2, 1, "");
    AddCell(CountOf(m_own, eBallHandlingErrors), "RIGHT", 1, 1, "TOP", 2, 1, "");
    AddCell(CountOf(m_opp, eBallHandlingErrors), "RIGHT", 1, 1, "TOP", 2, 1, "");
    Write(Html().RowEnd());
}

void CPlixPOTeamStats::PrintTeamAttendanceSection(TTmID team) {
    // Attendance by site: home, away, neutral; matches not played yet none.
    uint64_t total[3] = {}, dates[3] = {};
    for (const CPlixSelectedMatches::SMatch* m : SelectedMatches().TeamMatches(team)) {
        if (m->rec.STATUS >= 2) continue;
        m_compRec = m->rec;
        const std::string site = m_compRec.GetGameLocation(team);
        const int s = IsSingleCharacter(site, 'h') ? 0 : (IsSingleCharacter(site, 'a') ? 1 : 2);
        total[s] += static_cast<uint64_t>(std::max<int64_t>(0, m_compRec.ATTENDANCE));
        dates[s] += 1;
    }
    auto u = [](uint64_t v) { return Format("%llu", static_cast<unsigned long long>(v)); };
    auto average = [&](int s, const char* joint) {
        return dates[s] ? u(dates[s]) + joint + u(total[s] / dates[s]) : std::string("0-0");
    };
    PrintTitleRow("ATTENDANCE");
    auto row = [&](const char* indent, const char* caption, const std::string& own, const std::string& opp) {
        Write(Html().RowStart("", "", 0));
        for (const std::string& text : {std::string(indent), std::string(caption)})
            AddCell(text, "LEFT", 1, 1, "TOP", 2, 1, "");
        AddCell(own, "RIGHT", 1, 1, "TOP", 2, 1, "");
        AddCell(opp, "RIGHT", 1, 1, "TOP", 2, 1, "");
        Write(Html().RowEnd());
    };
    row(" ", "Total", u(total[0]), u(total[1] + total[2]));
    row("", "Dates/Avg Per Date", average(0, "-"), average(1, "/"));
    row("", "Neutral site # /Avg", "&nbsp;", average(2, "/"));
    StartRow("LEFT", "", 0);
    AddCell("&nbsp;", "CENTER", 1, 1, "TOP", 2, 1, "");
    EndRow();
}
