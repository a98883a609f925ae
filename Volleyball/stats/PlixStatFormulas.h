#pragma once
// The named statistic formulas: Jet SQL expressions over the season
// database's columns, each read back under its stat key, which is also the
// result column's alias. Every screen, report and export takes its derived
// statistics from here, so the texts must stay exactly as they are: readers
// compare column names with the keys, and two-level report columns embed the
// texts in the SQL they generate.
//
// Ratios are guarded, IIf((D)=0,0,((N)/(D))), so no attempts, no games or no
// serves give 0 rather than a division error. Formulas that name fst...,
// sum(sum... or sum(no... columns are valid only in a query that has those
// aggregated columns (FIRST, SUM and plain columns of the query builder).

#include <string>
#include <string_view>
#include <vector>

// The stat keys (letters only, used as they stand as column aliases).
namespace PlixStatKey {
// Attack
inline constexpr char TotAttacks[] = "TotAttacks";
inline constexpr char AttacksPct[] = "AttacksPct";
inline constexpr char KillsPerGame[] = "KillsPerGame";
inline constexpr char AttPerGame[] = "AttPerGame";
inline constexpr char GoodAttacks[] = "GoodAttacks";
inline constexpr char TotAtmptPeriod[] = "TotAtmptPeriod";
inline constexpr char AtckPctPeriod[] = "AtckPctPeriod";
// Set (assists)
inline constexpr char TotAssAtt[] = "TotAssAtt";
inline constexpr char AssPct[] = "AssPct";
inline constexpr char AssPerGame[] = "AssPerGame";
inline constexpr char GoodAssists[] = "GoodAssists";
inline constexpr char GoodAssistPct[] = "GoodAssistPct";
// Serve
inline constexpr char TotServes[] = "TotServes";
inline constexpr char TotServesPerGame[] = "TotServesPerGame";
inline constexpr char AcesPerGame[] = "AcesPerGame";
inline constexpr char SerrPerGame[] = "SerrPerGame";
inline constexpr char AcesPerErr[] = "AcesPerErr";
inline constexpr char ServePct[] = "ServePct";
inline constexpr char GoodServes[] = "GoodServes";
inline constexpr char GoodServePct[] = "GoodServePct";
// Reception and pass rating
inline constexpr char TotReceptions[] = "TotReceptions";
inline constexpr char RecPct[] = "RecPct";
inline constexpr char RecPerGame[] = "RecPerGame";
inline constexpr char RecErrPerGame[] = "RecErrPerGame";
inline constexpr char TotReceptCalc[] = "TotReceptCalc";
inline constexpr char PassRateAvg[] = "PassRateAvg";
inline constexpr char PefectPass[] = "PefectPass";  // spelled so: readers match this very text
// Defense and block
inline constexpr char DigsPerGame[] = "DigsPerGame";
inline constexpr char TotBlocksInd[] = "TotBlocksInd";
inline constexpr char BlockIndPerGame[] = "BlockIndPerGame";
inline constexpr char TotBlocksTeam[] = "TotBlocksTeam";
inline constexpr char BlocksTeamPerGame[] = "BlocksTeamPerGame";
// Points, starts and names
inline constexpr char TotRallyPoints[] = "TotRallyPoints";
inline constexpr char PctRallyPoints[] = "PctRallyPoints";
inline constexpr char StartedGame[] = "StartedGame";
inline constexpr char FullName[] = "FullName";
inline constexpr char NameFirstLast[] = "NameFirstLast";
inline constexpr char NameLastFirst[] = "NameLastFirst";
// Conference team totals over the report's SUM_TEAM rows (already sums)
inline constexpr char ConfTotAttacks[] = "ConfTotAttacks";
inline constexpr char ConfKillsPerGame[] = "ConfKillsPerGame";
inline constexpr char ConfAttPerGame[] = "ConfAttPerGame";
inline constexpr char ConfAttacksPct[] = "ConfAttacksPct";
inline constexpr char ConfAssPerGame[] = "ConfAssPerGame";
inline constexpr char ConfAcesPerGame[] = "ConfAcesPerGame";
inline constexpr char ConfDigsPerGame[] = "ConfDigsPerGame";
inline constexpr char ConfTotBlocksTeam[] = "ConfTotBlocksTeam";
inline constexpr char ConfBlocksTeamPerGame[] = "ConfBlocksTeamPerGame";
inline constexpr char ConfOppTotAttacks[] = "ConfOppTotAttacks";
inline constexpr char ConfOppKillsPerGame[] = "ConfOppKillsPerGame";
inline constexpr char ConfOppAttPerGame[] = "ConfOppAttPerGame";
inline constexpr char ConfOppAttacksPct[] = "ConfOppAttacksPct";
inline constexpr char ConfOppAssPerGame[] = "ConfOppAssPerGame";
inline constexpr char ConfOppAcesPerGame[] = "ConfOppAcesPerGame";
inline constexpr char ConfOppDigsPerGame[] = "ConfOppDigsPerGame";
inline constexpr char ConfOppTotBlocksTeam[] = "ConfOppTotBlocksTeam";
inline constexpr char ConfOppBlocksTeamPerGame[] = "ConfOppBlocksTeamPerGame";
// Standings over CONFSTANDINGS
inline constexpr char ConfAvgMWins[] = "ConfAvgMWins";
inline constexpr char OverAvgMWins[] = "OverAvgMWins";
}  // namespace PlixStatKey

// The outer forms of two-level report columns. They have no key of their
// own: a reader aliases one with the key of its inner formula or a name of
// its own, and runs it over inner rows that carry sumSA, sumSE, sumSO,
// sumPlayed or noPlayed, so a figure over several matches is the ratio of the
// totals, never a mean of per-match ratios.
namespace PlixOuterFormula {
inline constexpr char ServePctOuter[] = "ServePctOuter";
inline constexpr char AcesPerErrOuter[] = "AcesPerErrOuter";
inline constexpr char AcesPerAttOuter[] = "AcesPerAttOuter";
inline constexpr char SerrPerAttOuter[] = "SerrPerAttOuter";
inline constexpr char TotServesPerGameOuterSum[] = "TotServesPerGameOuterSum";
inline constexpr char TotServesPerGameOuterNo[] = "TotServesPerGameOuterNo";
inline constexpr char AcesPerGameOuterSum[] = "AcesPerGameOuterSum";
inline constexpr char AcesPerGameOuterNo[] = "AcesPerGameOuterNo";
inline constexpr char SerrPerGameOuterSum[] = "SerrPerGameOuterSum";
inline constexpr char SerrPerGameOuterNo[] = "SerrPerGameOuterNo";
}  // namespace PlixOuterFormula

struct SPlixStatFormula {
    std::string key;  // stat key, or the name of an outer form
    std::string expression;
};

// Every keyed formula, components before the formulas built from them.
const std::vector<SPlixStatFormula>& GetStatFormulas();
// Every outer form.
const std::vector<SPlixStatFormula>& GetOuterFormulas();

// The expression of a stat key (the key exactly as written); "" for a name
// that is not a key.
const std::string& GetStatFormula(std::string_view key);
// The expression of an outer form by its name; "" for any other name.
const std::string& GetOuterFormula(std::string_view name);

// The formula text with its first "?" replaced by the count in the C locale
// ("%f", so 57.5 gives "57.500000"); unchanged when the text has no "?" after
// its first character.
std::string ReplaceRallyCountInFormula(const std::string& formula, double count);
// The players' share of the team's rally points, in percent: PctRallyPoints
// with the team's total in place of "?", or 1 when the team had no rally
// points, so the query never divides by zero.
std::string PctRallyPointsFormula(double teamRallyPoints);
