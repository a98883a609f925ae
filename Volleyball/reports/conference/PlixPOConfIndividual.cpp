/*
 * Builds report 1001's seven sub-reports on the shared conference stats base. The constructor
 * registers one sub-report per category key. PrintPreamble loads each team's sets played and
 * writes the eligibility note. BuildSubReportColumns lays out the columns of a statistic.
 * BuildSubReportQuery sums each player's matches from the rosters, orders them by the statistic's
 * sort column and then last name, and turns the sub-report's minimums into HAVING criteria. Each
 * switch maps a sub-report's description to its place in ConfIndividualCategoryTitles through
 * DescriptionIndex.
 */
#include "Volleyball/reports/conference/PlixPOConfIndividual.h"

#include "Korvex/core/db/KorvexRecordSet.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/Format.h"
#include "Volleyball/reports/PlixPrintOutsModel.h"
#include "Volleyball/stats/PlixConstants.h"
#include "Volleyball/stats/PlixStatFormulas.h"

namespace {

namespace K = PlixStatKey;

// The seven statistics by their place in the list.
enum EPlayerStat {
    // These values are compared with DescriptionIndex results over ConfIndividualCategoryTitles,
    // so their order has to follow that list's order or a sub-report gets another statistic's
    // columns and sort.
    ePlayerPoints,
    ePlayerHitting,
    ePlayerKills,
    ePlayerAssists,
    ePlayerAces,
    ePlayerBlocks,
    ePlayerDigs
};

// Points per set: the points formula over the sets played.
const char kAvgPoints[] = "avgTotRallyPoints";

// Yields 0 for a player with no sets instead of dividing by zero; otherwise the points formula
// over summed sets, e.g. 30 points over 12 sets gives 2.5.
std::string AveragePointsFormula() {
    return std::string("IIf((") + "SUM(" + "PLAYED" + ")" + ")=0,0,((" + GetStatFormula(K::TotRallyPoints) + ")/(" +
           "SUM(" + "PLAYED" + ")" + ")))";
}

}  // namespace

// The loop ends at the first key whose first character is zero; only the hitting place passes true
// as the second argument, the same place the percentage minimums below apply to.
CPlixPOConfIndividual::CPlixPOConfIndividual(int reportId) : CPlixPOConfStatsReport(reportId) {
    for (int i = 0; ConfIndividualCategoryKeys[i][0]; ++i)
        m_mainReport.AddSubReport(ConfIndividualCategoryKeys[i], i == ePlayerHitting, ConfIndividualCategoryTitles[i]);
}

void CPlixPOConfIndividual::PrintPreamble() {
    // A team's sets as Team Statistics and the conference team reports count
    // them, not as the core's GetTotalGamesRecordSet does: the team entry's
    // sets alone leave out a match in progress (0 until it is finished),
    // where every player's sets of it count.
    m_gamesPlayed.clear();
    // Without a season database the map stays empty, so every team's games are looked up in an
    // empty map.
    if (CKorvexDatabase* db = GKorvexSeasonDBClient::GetDatabase())
        for (const auto& [team, sets] : PlixSetsPlayedByTeam(*db, GetCompIDString()))
            m_gamesPlayed[static_cast<unsigned long>(team)] = static_cast<int>(sets);
    // The share is a fraction and 0 or less means no share was chosen, so no note is written.
    const double share = m_mainReport.GetMinPercentPlayed();
    if (share <= 0.0) return;
    // A share of 0.75 becomes 75.0 and prints as "75.0 %".
    const double percent = static_cast<double>(static_cast<float>(share) * 100.0f);
    Write(Html().BlockStart() +
          Format("(Players listed below meet or exceed the minimum and have played in at least %.1f %c of their "
                 "team's games.)",
                 percent, '%') +
          Html().BlockEnd());
}

// Wider tables for the statistics with more printed columns: points shows six numbers after the
// common ones, hitting and blocks four, the rest two.
std::string CPlixPOConfIndividual::GetSubReportWidth(int i) const {
    switch (DescriptionIndex(m_mainReport.GetSubReportDescription(i), ConfIndividualCategoryTitles)) {
        case ePlayerPoints:
            return "80%";
        case ePlayerHitting:
        case ePlayerBlocks:
            return "60%";
        default:
            return "50%";
    }
}

// Every sub-report starts with the same five columns: a hidden last name for the tie order, the
// player's name, a hidden team id, the team's abbreviation and the sets played.
void CPlixPOConfIndividual::BuildSubReportColumns(int i) {
    CKorvexPOColumnArray columns;
    auto add = [&](const std::string& field, const std::string& heading, int aggregate, const std::string& formula,
                   int justification, int decimals, int printable, int flag) {
        columns.AddColumn(field, heading, aggregate, formula, justification, decimals, printable, flag, -100, "");
    };
    // A plain column summed, or a formula key with its formula.
    auto number = [&](const std::string& key, const std::string& heading, int decimals) {
        // An empty formula means the key is a plain column, summed over the matches; a formula key
        // is computed by its formula with no aggregate of its own.
        const std::string& formula = GetStatFormula(key);
        add(key, heading, formula.empty() ? eSQLSum : eSQLNone, formula, ePOJustifyRight, decimals, 1, 0);
    };
    add("LASTNAME", "not shown", eSQLFirst, "", ePOJustifyRight, 0, 0, 0);
    add(K::NameLastFirst, "Player", eSQLNone, GetStatFormula(K::NameLastFirst), ePOJustifyLeft, 0, 1, 0);
    add("TEAMS.TMID", "not shown", eSQLFirst, "", ePOJustifyRight, 0, 0, 0);
    add("ABBREV", "Team", eSQLFirst, "", ePOJustifyLeft, 0, 1, 0);
    add("PLAYED", GamesHeading(), eSQLSum, "", ePOJustifyRight, 0, 1, 0);
    switch (DescriptionIndex(m_mainReport.GetSubReportDescription(i), ConfIndividualCategoryTitles)) {
        case ePlayerPoints:
            number("K", "K", 0);
            number("SA", "SA", 0);
            number("BS", "BS", 0);
            number("BA", "BA", 0);
            number(K::TotRallyPoints, "Pts", 1);
            // The points average has its own formula, so it is added directly rather than through
            // number.
            add(kAvgPoints, AverageHeading(), eSQLNone, AveragePointsFormula(), ePOJustifyRight, 2, 1, 0);
            break;
        case ePlayerHitting:
            number("K", "Kills", 0);
            number("E", "Errs", 0);
            number(K::TotAttacks, "Total", 0);
            add(K::AttacksPct, "Pct", eSQLNone, GetStatFormula(K::AttacksPct), ePOJustifyRight, 3, 1, 1);
            // Not printed, but it is the column the hitting sub-report's minimum average is
            // compared with.
            add(K::AttPerGame, "not shown", eSQLNone, GetStatFormula(K::AttPerGame), ePOJustifyRight, 0, 0, 0);
            break;
        case ePlayerKills:
            number("K", "No", 0);
            number(K::KillsPerGame, AverageHeading(), 2);
            break;
        case ePlayerAssists:
            number("ASSIST", "No", 0);
            number(K::AssPerGame, AverageHeading(), 2);
            break;
        case ePlayerAces:
            number("SA", "No", 0);
            number(K::AcesPerGame, AverageHeading(), 2);
            break;
        case ePlayerBlocks:
            number("BS", "Solo", 0);
            number("BA", "Asst", 0);
            number(K::TotBlocksInd, "Total", 0);
            number(K::BlockIndPerGame, AverageHeading(), 2);
            break;
        case ePlayerDigs:
            number("DIG", "No", 0);
            number(K::DigsPerGame, AverageHeading(), 2);
            break;
        default:
            // An unknown description still gets the five common columns below.
            GetUIService().MessageBox("PlixPOConfIndividual -- How did we get here???", "", MB_OK);
    }
    m_mainReport.SetPOColumnArray(i, columns);
}

// Points always sorts by points per set and hitting by its percentage; the other five use the
// total or the per-set rate as m_sortByTotals says.
std::string CPlixPOConfIndividual::PrimarySortField(int description) const {
    const bool totals = m_sortByTotals != 0;
    switch (description) {
        case ePlayerPoints:  // by points per set, whatever the sort option
            return kAvgPoints;
        case ePlayerHitting:
            return K::AttacksPct;
        case ePlayerKills:
            return totals ? "K" : K::KillsPerGame;
        case ePlayerAssists:
            return totals ? "ASSIST" : K::AssPerGame;
        case ePlayerAces:
            return totals ? "SA" : K::AcesPerGame;
        case ePlayerBlocks:
            return totals ? K::TotBlocksInd : K::BlockIndPerGame;
        case ePlayerDigs:
            return totals ? "DIG" : K::DigsPerGame;
        default:
            return std::string();
    }
}

void CPlixPOConfIndividual::BuildSubReportQuery(int i, CKorvexRecordSet& set) {
    FormatSQLBasic(i, set);
    const std::string db = GKorvexNameGenerator::GetSeasonDBPath(GetSelSeason());
    set.AddTable(db, "ROSTERS");
    // Each roster row is joined to its player's summed match figures by PLRID, then to its team by
    // TMID.
    set.AddTableMatchSums(db, "PLRID", "ROSTERS", "PLRID");
    set.AddTable(db, "TEAMS", "TMID", "ROSTERS", "TMID");
    // One row per player and season, so the sums and formulas cover all of the player's selected
    // matches.
    set.AddGroupByField("PLRID", "SEASON");
    if (!m_matchCriterion.empty()) set.AddWhereCriteria(m_matchCriterion, 1);
    if (!m_teamCriterion.empty()) set.AddWhereCriteria(m_teamCriterion, 1);
    // The team's own roster row carries team statistics, not a player's.
    set.AddWhereCriteria(std::string("NUMBER") + " <> '" + "TM" + "'", 1);
    const std::string primary =
        PrimarySortField(DescriptionIndex(m_mainReport.GetSubReportDescription(i), ConfIndividualCategoryTitles));
    // The statistic's column sorts first; LASTNAME below only orders players whose figures are
    // equal.
    if (!primary.empty()) set.AddOrderByField(primary, 0);
    // Minimums are applied only when positive, so 0 lists every player.
    if (m_mainReport.GetMinAvgValue(i) > 0.0) AddMinAverageCriterion(i, set);
    if (m_mainReport.GetMinPercent(i) > 0.0) AddMinPercentCriterion(i, set);
    set.AddOrderByField("LASTNAME", 1);
    set.OpenBuildString();
}

// The minimums are numbers the program writes into the query: the hitting
// percentage's average is on attempts per set, every other one on the
// column the sub-report is ordered by.
void CPlixPOConfIndividual::AddMinAverageCriterion(int i, CKorvexRecordSet& set) {
    std::string column;
    // For a percentage sub-report the average minimum applies to attempts per set, and only when i
    // is the hitting place; any other percentage sub-report gets no average criterion.
    if (m_mainReport.IsPercentField(i))
        column = i == ePlayerHitting ? K::AttPerGame : "";
    else
        column =
            PrimarySortField(DescriptionIndex(m_mainReport.GetSubReportDescription(i), ConfIndividualCategoryTitles));
    // IsLowerBetter returns 0 in this class, so the test is ">="; e.g. a minimum of 2.5 on kills
    // keeps players with at least 2.5 kills per set when sorting by rate.
    if (!column.empty())
        set.AddHavingCriteria(column, IsLowerBetter(i) ? " <= " : " >= ", m_mainReport.GetMinAvgValue(i));
}

void CPlixPOConfIndividual::AddMinPercentCriterion(int i, CKorvexRecordSet& set) {
    // Only percentage sub-reports take a percent minimum, compared with their primary column: a
    // .250 minimum keeps hitters at or above .250.
    if (!m_mainReport.IsPercentField(i)) return;
    const std::string primary =
        PrimarySortField(DescriptionIndex(m_mainReport.GetSubReportDescription(i), ConfIndividualCategoryTitles));
    if (!primary.empty())
        set.AddHavingCriteria(primary, IsLowerBetter(i) ? " <= " : " >= ", m_mainReport.GetMinPercent(i));
}
