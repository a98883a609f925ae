/*
 * Builds the team statistics page. LoadTeamStatSides reads the per-match rows of the team's
 * selected matches in one query, sums them into the team's side and its opponents' side, and
 * counts the team's sets. The section printers then write each side's totals as counts,
 * percentages and per-set rates in adjacent columns of one table. Attendance is read from the
 * selected matches themselves, and the by-set tables follow in a second table. ExportFile resets
 * the shared sides and the first-row flag before each export, and every section but attendance
 * must run after the load, since each reads m_own and m_opp.
 */
#include "Volleyball/reports/season/PlixPOTeamStats.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <unordered_set>

#include "Korvex/core/db/KorvexRecordSet.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/Format.h"
#include "Platform/HtmlEscape.h"
#include "Volleyball/reports/season/PlixSeasonText.h"
#include "Volleyball/stats/PlixStatFormulas.h"

namespace {

// The columns read of each row of a player's match, and each total from
// their sums, as the statistics formulas make them: attempts K + E + OA,
// set attempts ASSIST + OASSIST + EASSIST, serves SA + SE + SO, receptions
// REC + RE, blocks BS + BA / 2.
const char* const kRowColumns[] = {"K",  "E",  "OA",  "ASSIST", "OASSIST", "EASSIST", "SA", "SE",
                                   "SO", "RE", "REC", "DIG",    "BS",      "BA",      "BE", "BHE"};
// The count of summed columns. TRowSums and the summing loop in LoadTeamStatSides take their size
// from it, so a name added to kRowColumns widens both.
constexpr size_t kRowColumnCount = std::size(kRowColumns);
// Positions in kRowColumns, in the same order. A sum is found by its position, so reordering one
// list without the other would put, say, the errors' sum under kills.
enum : size_t { eK, eE, eOA, eAssist, eOAssist, eEAssist, eSA, eSE, eSO, eRE, eREC, eDig, eBS, eBA, eBE, eBHE };
using TRowSums = std::array<int64_t, kRowColumnCount>;

// Turns the summed columns of one side into its totals. Every total but blocks is a plain sum or a
// sum of sums. Total blocks keep half a block per assist, so 3 solos and 5 assists give 5.5.
void SetTotals(const TRowSums& s, double (&totals)[CPlixPOTeamStats::eTotals]) {
    using T = CPlixPOTeamStats;
    auto d = [](int64_t v) { return static_cast<double>(v); };
    totals[T::eKills] = d(s[eK]);
    totals[T::eAttackErrors] = d(s[eE]);
    totals[T::eTotalAttacks] = d(s[eOA] + s[eK] + s[eE]);
    totals[T::eAssists] = d(s[eAssist]);
    totals[T::eSetAttempts] = d(s[eOAssist] + s[eEAssist] + s[eAssist]);
    totals[T::eAces] = d(s[eSA]);
    totals[T::eServeErrors] = d(s[eSE]);
    totals[T::eServeAttempts] = d(s[eSO] + s[eSE] + s[eSA]);
    totals[T::eReceptionErrors] = d(s[eRE]);
    totals[T::eReceptionAttempts] = d(s[eREC] + s[eRE]);
    totals[T::eDigs] = d(s[eDig]);
    totals[T::eBlockSolos] = d(s[eBS]);
    totals[T::eBlockAssists] = d(s[eBA]);
    totals[T::eTotalBlocks] = d(s[eBS]) + d(s[eBA]) / 2;
    totals[T::eBlockErrors] = d(s[eBE]);
    totals[T::eBallHandlingErrors] = d(s[eBHE]);
}

}  // namespace

CPlixPOTeamStats::CPlixPOTeamStats(int reportId) : CPlixPrintOut(reportId) {}

CPlixPOTeamStats::~CPlixPOTeamStats() = default;

// Clears both sides and the first-row flag, so each export, one per chosen team, starts from zero
// rather than from the last team's figures. The page is written by PrintTeamStatsBody through
// RunExport, keyed by the team's id.
int CPlixPOTeamStats::ExportFile(int mode, TTmID team) {
    m_own = SSide();
    m_opp = SSide();
    m_firstStatRow = true;
    return RunExport(mode, team, static_cast<int>(team.GetValue()), -1, [&] { PrintTeamStatsBody(team); });
}

// Two tables, each in its own block: the skill and attendance figures first, then the by-set
// tables.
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

// LoadTeamStatSides must come first, because every section after it except attendance prints from
// m_own and m_opp.
void CPlixPOTeamStats::PrintTeamStatsSections(TTmID team) {
    LoadTeamStatSides(team);
    PrintAttackSection();
    PrintSetSection();
    PrintServeSection();
    PrintReceptionSection();
    PrintDefenseSection();
    PrintBlockingSection();
    PrintBallHandlingSection();
    PrintTeamAttendanceSection(team);
}

void CPlixPOTeamStats::LoadTeamStatSides(TTmID team) {
    // The rows of both sides of the team's selected matches (its own players
    // have rows in its matches only), read once in match order and summed
    // here: the team's players, and the other players of its matches. The
    // team player's games of the finished matches are its sets played.
    CKorvexRecordSet rows(GetSelSeason(), GKorvexNameGenerator::GetCommonKorvexAppPath());
    // Columns 0 to 3 are the match, the player's roster team, the player and its games played. The
    // summed columns follow from index 4 in kRowColumns order, which the summing loop below relies
    // on.
    rows.AddField(Format("%s.%s", "SEASON", "COMPID"), eSQLNone);
    rows.AddField(Format("%s.%s", "ROSTERS", "TMID"), eSQLNone);
    rows.AddField(Format("%s.%s", "SEASON", "PLRID"), eSQLNone);
    rows.AddField(Format("%s.%s", "SEASON", "PLAYED"), eSQLNone);
    for (const char* column : kRowColumns) rows.AddField(Format("%s.%s", "SEASON", column), eSQLNone);
    const std::string db = GKorvexNameGenerator::GetSeasonDBPath(GetSelSeason());
    rows.AddTable(db, "ROSTERS");
    rows.AddTableMatchSums(db, "PLRID", "ROSTERS", "PLRID");
    rows.AddWhereCriteria(Format("%s.%s in (%s)", "SEASON", "COMPID", GetTeamCompIDString(team).c_str()), 1);
    // A match in progress gives its sets from the match itself (GamesPlayed). Its team player's
    // rows are then skipped below, so those sets are not counted twice.
    std::unordered_set<unsigned long> inProgress;
    int setsPlayed = 0;
    for (const CPlixSelectedMatches::SMatch* m : SelectedMatches().TeamMatches(team))
        if (m->InProgress()) {
            inProgress.insert(m->Id());
            setsPlayed += m->GamesPlayed();
        }
    const int64_t teamPlayer = static_cast<int64_t>(team.GetTeamPlayer().GetValue());
    TRowSums own{}, opp{};
    if (rows.OpenBuildString(EKorvexRead::ForwardOnly))
        for (; !rows.IsEOF(); rows.MoveNext()) {
            // Sets come from the team player's PLAYED in matches not in progress. For example, a
            // finished match whose team player has PLAYED 4, plus a match in progress with 1 game
            // played, gives 5 sets. This check runs before the null-team test.
            if (rows.GetColumnValue(2).AsInt64() == teamPlayer &&
                !inProgress.count(static_cast<unsigned long>(rows.GetColumnValue(0).AsInt64())))
                setsPlayed += static_cast<int>(rows.GetColumnValue(3).AsInt64());
            // A player of no team is on neither side.
            if (rows.GetColumnValue(1).IsNull()) continue;
            // Any team other than the report team counts as an opponent, so the opponents' side
            // sums every other player of the team's matches.
            const bool ownSide = static_cast<unsigned long>(rows.GetColumnValue(1).AsInt64()) == team.GetValue();
            TRowSums& sums = ownSide ? own : opp;
            for (size_t i = 0; i < kRowColumnCount; ++i)
                sums[i] += rows.GetColumnValue(static_cast<int>(i + 4)).AsInt64();
        }
    SetTotals(own, m_own.totals);
    SetTotals(opp, m_opp.totals);
    // Both sides divide by the team's sets, so the opponents' rates are per set of the team's
    // matches even when the opponents have no rows. If the query fails to open, the sums stay
    // zero, but the sets of matches in progress still count.
    m_own.setsPlayed = m_opp.setsPlayed = setsPlayed;
}

// ---------------------------------------------------------------- rows

void CPlixPOTeamStats::PrintTitleRow(const char* title) {
    Write(Html().RowStart("", "", 0));
    AddCell(title, "LEFT", 1, 2, "TOP", 2, 1, "");
    Write(Html().RowEnd());
}

void CPlixPOTeamStats::PrintStatRow(const std::string& caption, const std::string& own, const std::string& opp) {
    Write(Html().RowStart("", "", 0));
    // Only the page's first stat row gets two non-breaking spaces in its leading cell. The flag is
    // reset per export.
    AddCell(m_firstStatRow ? "&nbsp;&nbsp;" : " ", "LEFT", 1, 1, "TOP", 2, 1, "");
    m_firstStatRow = false;
    AddCell(caption, "LEFT", 1, 1, "TOP", 2, 1, "");
    AddCell(own, "RIGHT", 1, 1, "TOP", 2, 1, "");
    AddCell(opp, "RIGHT", 1, 1, "TOP", 2, 1, "");
    Write(Html().RowEnd());
}

std::string CPlixPOTeamStats::SetCaption(const char* set, const char* game) const {
    // A ShowSets rule of 1 picks the set caption; any other value picks the game caption.
    return GetShowSetsRule() == 1 ? set : game;
}

std::string CPlixPOTeamStats::CountOf(const SSide& side, ETotal t) const { return PlixSeasonCount(side.totals[t]); }

// Fractions to three places, less their leading 0: 14 of 40 gives .350. With a zero denominator
// the text is "0.0", not ".000".
std::string CPlixPOTeamStats::PctOf(double n, double d) const {
    return d == 0 ? std::string("0.0") : PlixSeasonCut("%.3f", n / d);
}

// The team's sets divide both sides: 10 kills over 4 sets give 2.5. With no set played, the rate
// reads 0.0.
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
    // Attack percentage is kills less errors, over total attacks: 10 kills, 3 errors and 20
    // attacks give .350.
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
    // Serve percentage is the share of serves without an error: 12 attempts with 4 errors give
    // .667.
    auto pct = [&](const SSide& s) {
        return PctOf(s.totals[eServeAttempts] - s.totals[eServeErrors], s.totals[eServeAttempts]);
    };
    PrintStatRow("Serve Pct", pct(m_own), pct(m_opp));
    PrintStatRow(SetCaption("Aces/Set", "Aces/Game"), RateOf(m_own, m_own.totals[eAces]),
                 RateOf(m_opp, m_opp.totals[eAces]));
}

void CPlixPOTeamStats::PrintReceptionSection() {
    PrintTitleRow("SERVE RECEPTION");
    // Unlike the other sections, the errors and their rate come before the attempts here.
    PrintCountRow("Errors", eReceptionErrors);
    PrintStatRow(SetCaption("Errors/Set", "Errors/Game"), RateOf(m_own, m_own.totals[eReceptionErrors]),
                 RateOf(m_opp, m_opp.totals[eReceptionErrors]));
    PrintCountRow("Attempts", eReceptionAttempts);
    // Attempts already include the errors: REC 8 and RE 2 give 10 attempts, and (10 - 2) / 10
    // gives .800.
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
    // Total blocks can hold a half, so they print with one decimal rather than as a count.
    PrintStatRow("Total Blocks", KorvexFormatValue("%.1f", m_own.totals[eTotalBlocks]),
                 KorvexFormatValue("%.1f", m_opp.totals[eTotalBlocks]));
    // A block assist counts as half a block.
    auto blocks = [](const SSide& s) { return s.totals[eBlockSolos] + s.totals[eBlockAssists] / 2; };
    // Recomputed from solos and assists, equal to eTotalBlocks: 5.5 blocks over 4 sets give 1.4.
    PrintStatRow(SetCaption("Blocks Per Set", "Blocks Per Game"), RateOf(m_own, blocks(m_own)),
                 RateOf(m_opp, blocks(m_opp)));
    PrintCountRow("Block Errors", eBlockErrors);
}

// A single row with no title row: its caption cell stands where other sections put the indent and
// the caption.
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
        // Only played matches count. Each one's record is copied into m_compRec to read the team's
        // site.
        if (!m->rec.IsPlayed()) continue;
        m_compRec = m->rec;
        const std::string site = m_compRec.GetGameLocation(team);
        // Site index 0 is home for "h", 1 is away for "a", and 2 is neutral for anything else.
        const int s = IsSingleCharacter(site, 'h') ? 0 : (IsSingleCharacter(site, 'a') ? 1 : 2);
        // A negative attendance adds nothing rather than lowering the total.
        total[s] += static_cast<uint64_t>(std::max<int64_t>(0, m_compRec.ATTENDANCE));
        dates[s] += 1;
    }
    auto u = [](uint64_t v) { return Format("%llu", static_cast<unsigned long long>(v)); };
    // Writes the dates, the joint, then the whole-number average per date: 3 home dates totalling
    // 1000 give "3-333". No dates give "0-0".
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
    // The team column holds home attendance; the opponents' column holds away and neutral
    // together.
    row(" ", "Total", u(total[0]), u(total[1] + total[2]));
    // Home figures joined by "-" go under the team; away figures joined by "/" go under the
    // opponents.
    row("", "Dates/Avg Per Date", average(0, "-"), average(1, "/"));
    row("", "Neutral site # /Avg", "&nbsp;", average(2, "/"));
    // An empty spacer row closes the attendance section.
    StartRow("LEFT", "", 0);
    AddCell("&nbsp;", "CENTER", 1, 1, "TOP", 2, 1, "");
    EndRow();
}
