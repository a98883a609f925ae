/*
 * Builds the team and team-against-opponents conference statistics reports from one class,
 * CPlixPOConfTeamStats. It takes its keys, titles, column names and stat keys from a field table
 * given at construction. kTeamFields names the team's own columns, kOpponentFields the OPP_
 * columns, and lowerIsBetter makes the opponents report rank lower figures first. For each
 * sub-report, the description maps to an ETeamStat index, which picks the columns, table width,
 * sort field and minimum criteria.
 */
#include "Volleyball/reports/conference/PlixPOConfTeam.h"

#include "Korvex/core/db/KorvexRecordSet.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/Format.h"
#include "Volleyball/stats/PlixConstants.h"
#include "Volleyball/stats/PlixStatFormulas.h"

namespace {

namespace K = PlixStatKey;

// The six statistics by their place in the lists.
enum ETeamStat { eTeamHitting, eTeamKills, eTeamAssists, eTeamAces, eTeamBlocks, eTeamDigs };

// The field order follows SPlixConfTeamFields; the 0 is lowerIsBetter, and the last string is the
// message BuildSubReportColumns shows for an unknown description.
const SPlixConfTeamFields kTeamFields = {ConfTeamCategoryKeys,
                                         ConfTeamCategoryTitles,
                                         "K",
                                         "E",
                                         "OA",
                                         "ASSIST",
                                         "SA",
                                         "BS",
                                         "BA",
                                         "DIG",
                                         K::ConfTotAttacks,
                                         K::ConfAttacksPct,
                                         K::ConfAttPerGame,
                                         K::ConfKillsPerGame,
                                         K::ConfAssPerGame,
                                         K::ConfAcesPerGame,
                                         K::ConfTotBlocksTeam,
                                         K::ConfBlocksTeamPerGame,
                                         K::ConfDigsPerGame,
                                         0,
                                         "PlixPOConfTeam -- How did we get here???"};

// The same layout on the OPP_ columns and opponent stat keys, with lowerIsBetter 1 so that fewer
// figures against rank first.
const SPlixConfTeamFields kOpponentFields = {ConfOpponentCategoryKeys,
                                             ConfOpponentCategoryTitles,
                                             "OPP_K",
                                             "OPP_E",
                                             "OPP_OA",
                                             "OPP_ASSIST",
                                             "OPP_SA",
                                             "OPP_BS",
                                             "OPP_BA",
                                             "OPP_DIG",
                                             K::ConfOppTotAttacks,
                                             K::ConfOppAttacksPct,
                                             K::ConfOppAttPerGame,
                                             K::ConfOppKillsPerGame,
                                             K::ConfOppAssPerGame,
                                             K::ConfOppAcesPerGame,
                                             K::ConfOppTotBlocksTeam,
                                             K::ConfOppBlocksTeamPerGame,
                                             K::ConfOppDigsPerGame,
                                             1,
                                             "PlixPOConfTeamVsOpp -- How did we get here???"};

}  // namespace

CPlixPOConfTeamStats::CPlixPOConfTeamStats(int reportId, const SPlixConfTeamFields& fields)
    : CPlixPOConfStatsReport(reportId), m_fields(fields) {
    // Keys are read up to the first empty one; the second argument is true only for the first key,
    // the hitting sub-report.
    for (int i = 0; fields.keys[i][0]; ++i)
        m_mainReport.AddSubReport(fields.keys[i], i == eTeamHitting, fields.titles[i]);
}

CPlixPOConfTeam::CPlixPOConfTeam(int reportId) : CPlixPOConfTeamStats(reportId, kTeamFields) {}

CPlixPOConfTeamVsOpp::CPlixPOConfTeamVsOpp(int reportId) : CPlixPOConfTeamStats(reportId, kOpponentFields) {}

// Every sub-report gets the same answer, taken only from the field table.
int CPlixPOConfTeamStats::IsLowerBetter(int) { return m_fields.lowerIsBetter; }

std::string CPlixPOConfTeamStats::GetSubReportWidth(int i) const {
    const int d = DescriptionIndex(m_mainReport.GetSubReportDescription(i), m_fields.titles);
    // Hitting and blocks get 60% because their tables have four stat columns instead of two.
    return d == eTeamHitting || d == eTeamBlocks ? "60%" : "50%";
}

std::string CPlixPOConfTeamStats::Expression(const std::string& field) {
    const std::string& formula = GetStatFormula(field);
    // A key with no formula falls back to its own name, so plain columns such as K can be used in
    // criteria as they are.
    return formula.empty() ? field : formula;
}

void CPlixPOConfTeamStats::BuildSubReportColumns(int i) {
    const SPlixConfTeamFields& f = m_fields;
    CKorvexPOColumnArray columns;
    auto add = [&](const std::string& field, const std::string& heading, int justification, int decimals, int printable,
                   int flag) {
        // Each field's formula is looked up here, so computed keys become expressions while plain
        // columns pass an empty formula.
        const std::string& formula = GetStatFormula(field);
        columns.AddColumn(field, heading, eSQLNone, formula, justification, decimals, printable, flag, -100, "");
    };
    auto number = [&](const std::string& field, const std::string& heading, int decimals) {
        add(field, heading, ePOJustifyRight, decimals, 1, 0);
    };
    add("TEAMSHORT", "Team", ePOJustifyLeft, 0, 1, 0);
    // The team id is fetched but not printed (printable 0).
    add("TEAMS.TMID", "not shown", ePOJustifyRight, 0, 0, 0);
    number("PLAYED", GamesHeading(), 0);
    switch (DescriptionIndex(m_mainReport.GetSubReportDescription(i), f.titles)) {
        case eTeamHitting:
            number(f.kills, "Kills", 0);
            number(f.errors, "Errs", 0);
            number(f.totAttacks, "Total", 0);
            // The hitting percentage is the only column with three decimals and the flag set to 1.
            add(f.attacksPct, "Pct", ePOJustifyRight, 3, 1, 1);
            break;
        case eTeamKills:
            number(f.kills, "No", 0);
            number(f.killsPerGame, AverageHeading(), 2);
            break;
        case eTeamAssists:
            number(f.assists, "No", 0);
            number(f.assPerGame, AverageHeading(), 2);
            break;
        case eTeamAces:
            number(f.aces, "No", 0);
            number(f.acesPerGame, AverageHeading(), 2);
            break;
        case eTeamBlocks:
            number(f.soloBlocks, "Solo", 0);
            number(f.blockAssists, "Asst", 0);
            // A block assist counts half: a team's total has its tenths,
            // as Team Statistics and the match-by-match pages print it.
            number(f.totBlocks, "Total", 1);
            number(f.blocksPerGame, AverageHeading(), 2);
            break;
        case eTeamDigs:
            number(f.digs, "No", 0);
            number(f.digsPerGame, AverageHeading(), 2);
            break;
        default:
            // An unknown description shows the table's message and still stores the team, id and
            // played columns.
            GetUIService().MessageBox(f.unknownMessage, "", MB_OK);
    }
    m_mainReport.SetPOColumnArray(i, columns);
}

std::string CPlixPOConfTeamStats::PrimarySortField(int description) const {
    const SPlixConfTeamFields& f = m_fields;
    // Sort by totals switches every statistic except hitting from its per-set figure to its total.
    const bool totals = m_sortByTotals != 0;
    switch (description) {
        case eTeamHitting:
            // Hitting always ranks by percentage, whatever the sort option.
            return f.attacksPct;
        case eTeamKills:
            return totals ? f.kills : f.killsPerGame;
        case eTeamAssists:
            return totals ? f.assists : f.assPerGame;
        case eTeamAces:
            return totals ? f.aces : f.acesPerGame;
        case eTeamBlocks:
            return totals ? f.totBlocks : f.blocksPerGame;
        case eTeamDigs:
            return totals ? f.digs : f.digsPerGame;
        default:
            // -1 or any other unknown index gives no field, so no ORDER BY and no minimum is added
            // for it.
            return std::string();
    }
}

void CPlixPOConfTeamStats::BuildSubReportQuery(int i, CKorvexRecordSet& set) {
    FormatSQLBasic(i, set);
    const std::string db = GKorvexNameGenerator::GetSeasonDBPath(GetSelSeason());
    set.AddTable(db, "TEAMS");
    set.AddTable(db, "SUM_TEAM", "TMID", "TEAMS", "TMID");
    // An empty m_teamCriterion adds no team filter.
    if (!m_teamCriterion.empty()) set.AddWhereCriteria(m_teamCriterion, 1);
    const std::string primary =
        PrimarySortField(DescriptionIndex(m_mainReport.GetSubReportDescription(i), m_fields.titles));
    // The primary order is added first so it outranks the name tie-break below; 1 orders the
    // opponents report lowest first.
    if (!primary.empty()) set.AddOrderByField(primary, IsLowerBetter(i) ? 1 : 0);
    // A minimum of 0 or less adds no criterion.
    if (m_mainReport.GetMinAvgValue(i) > 0.0) AddMinAverageCriterion(i, set);
    if (m_mainReport.GetMinPercent(i) > 0.0) AddMinPercentCriterion(i, set);
    // Equal figures against: by short name.
    if (m_fields.lowerIsBetter) set.AddOrderByField("TEAMSHORT", 1);
    set.OpenBuildString();
}

// The minimums are numbers, written by the program in the C locale: the
// hitting percentage's average is on attempts per set, every other one on
// the column the sub-report is ordered by (its total with sort by totals).
void CPlixPOConfTeamStats::AddMinAverageCriterion(int i, CKorvexRecordSet& set) {
    const int d = DescriptionIndex(m_mainReport.GetSubReportDescription(i), m_fields.titles);
    std::string expression;
    // A percent field gets the attempts-per-set expression only at position 0, where the
    // constructor puts hitting; any other percent field adds nothing here.
    if (m_mainReport.IsPercentField(i))
        expression = i == 0 ? Expression(m_fields.attPerGame) : std::string();
    else if (!PrimarySortField(d).empty())
        expression = Expression(PrimarySortField(d));
    if (expression.empty()) return;
    const char* op = IsLowerBetter(i) ? " <= " : " >= ";
    // E.g. a kills minimum of 2.5 with per-set sorting adds the formula for K::ConfKillsPerGame
    // with >= 2.5 for teams, and with <= for opponents.
    set.AddWhereCriteria("(" + expression + op + FormatNumber(m_mainReport.GetMinAvgValue(i)) + ")", 1);
}

void CPlixPOConfTeamStats::AddMinPercentCriterion(int i, CKorvexRecordSet& set) {
    // Only percent sub-reports take a percent minimum, compared with the primary sort field, which
    // for hitting is the attack percentage.
    if (!m_mainReport.IsPercentField(i)) return;
    const std::string primary =
        PrimarySortField(DescriptionIndex(m_mainReport.GetSubReportDescription(i), m_fields.titles));
    if (primary.empty()) return;
    const char* op = IsLowerBetter(i) ? " <= " : " >= ";
    set.AddWhereCriteria("(" + Expression(primary) + op + FormatNumber(m_mainReport.GetMinPercent(i)) + ")", 1);
}
