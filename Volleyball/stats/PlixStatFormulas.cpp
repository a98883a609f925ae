#include "Volleyball/stats/PlixStatFormulas.h"

#include <initializer_list>

#include "Platform/Format.h"

namespace {

// "SUM(A) + SUM(B) + ..." in the order given.
std::string Sums(std::initializer_list<const char*> columns) {
    std::string text;
    for (const char* c : columns) text += (text.empty() ? "SUM(" : " + SUM(") + std::string(c) + ")";
    return text;
}

// The guarded ratio: 0 when the denominator is 0, else the quotient. The
// denominator appears twice, in the test and as the divisor.
std::string Ratio(const std::string& denominator, const std::string& numerator) {
    return "IIf((" + denominator + ")=0,0,((" + numerator + ")/(" + denominator + ")))";
}

struct SFormulaTables {
    std::vector<SPlixStatFormula> keyed;
    std::vector<SPlixStatFormula> outer;
};

// Built once, components first: each composite embeds the finished text of
// the formulas it is made of.
SFormulaTables BuildFormulas() {
    namespace K = PlixStatKey;
    namespace O = PlixOuterFormula;
    SFormulaTables t;
    auto add = [&t](const char* key, std::string expression) {
        t.keyed.push_back({key, expression});
        return expression;
    };
    auto outer = [&t](const char* name, std::string expression) { t.outer.push_back({name, std::move(expression)}); };

    const std::string played = "SUM(PLAYED)";

    // Attack
    const std::string totAttacks = add(K::TotAttacks, Sums({"OA", "K", "E"}));
    add(K::AttacksPct, Ratio(totAttacks, "SUM(K) - SUM(E)"));
    add(K::KillsPerGame, Ratio(played, "SUM(K)"));
    add(K::AttPerGame, Ratio(played, totAttacks));
    add(K::GoodAttacks, Sums({"K", "OA"}));
    // One game's team totals from its PERIODTOTALS row, through the FIRST
    // columns; the denominator lists the columns in another order.
    add(K::TotAtmptPeriod, "fstTEAM_KILLS + fstTEAM_ERRORS + fstTEAM_ATTEMPTS");
    add(K::AtckPctPeriod, Ratio("fstTEAM_ATTEMPTS + fstTEAM_KILLS + fstTEAM_ERRORS", "fstTEAM_KILLS - fstTEAM_ERRORS"));

    // Set (assists)
    const std::string totAssAtt = add(K::TotAssAtt, Sums({"OASSIST", "EASSIST", "ASSIST"}));
    add(K::AssPct, Ratio(totAssAtt, "SUM(ASSIST)"));
    add(K::AssPerGame, Ratio(played, "SUM(ASSIST)"));
    const std::string goodAssists = add(K::GoodAssists, Sums({"ASSIST", "OASSIST"}));
    add(K::GoodAssistPct, Ratio(totAssAtt, goodAssists) + " * 100 ");

    // Serve
    const std::string totServes = add(K::TotServes, Sums({"SO", "SE", "SA"}));
    add(K::TotServesPerGame, Ratio(played, totServes));
    add(K::AcesPerGame, Ratio(played, "SUM(SA)"));
    add(K::SerrPerGame, Ratio(played, "SUM(SE)"));
    add(K::AcesPerErr, Ratio("SUM(SE)", "SUM(SA)"));
    const std::string goodServesText = Sums({"SA", "SO"});
    add(K::ServePct, Ratio(totServes, goodServesText));
    const std::string goodServes = add(K::GoodServes, goodServesText);
    add(K::GoodServePct, Ratio(totServes, goodServes) + " * 100 ");

    // Serve, outer forms over the inner sums.
    const std::string outerServes = "sum(sumSA) + sum(sumSE) + sum(sumSO)";
    outer(O::ServePctOuter, Ratio(outerServes, "sum(sumSA) + sum(sumSO)"));
    outer(O::AcesPerErrOuter, Ratio("sum(sumSE)", "sum(sumSA)"));
    outer(O::AcesPerAttOuter, Ratio(outerServes, "sum(sumSA)"));
    outer(O::SerrPerAttOuter, Ratio(outerServes, "sum(sumSE)"));
    outer(O::TotServesPerGameOuterSum, Ratio("sum(sumPlayed)", outerServes));
    outer(O::TotServesPerGameOuterNo, Ratio("sum(noPlayed)", outerServes));
    outer(O::AcesPerGameOuterSum, Ratio("sum(sumPlayed)", "sum(sumSA)"));
    outer(O::AcesPerGameOuterNo, Ratio("sum(noPlayed)", "sum(sumSA)"));
    outer(O::SerrPerGameOuterSum, Ratio("sum(sumPlayed)", "sum(sumSE)"));
    outer(O::SerrPerGameOuterNo, Ratio("sum(noPlayed)", "sum(sumSE)"));

    // Reception and pass rating
    const std::string totReceptions = add(K::TotReceptions, Sums({"REC", "RE"}));
    add(K::RecPct, Ratio(totReceptions, "SUM(REC)"));
    add(K::RecPerGame, Ratio(played, "SUM(REC)"));
    add(K::RecErrPerGame, Ratio(played, "SUM(RE)"));
    // The rated receptions that were no error, game by game: a game whose
    // errors were counted but not rated adds none rather than a negative
    // count. The reception percentage beside it in the pass ratings is
    // RecPct, of the counted receptions, as the box score prints it: a match
    // whose receptions were counted but never rated still has one.
    add(K::TotReceptCalc, "SUM(IIf(PATT>RE,PATT-RE,0))");
    add(K::PassRateAvg, Ratio("SUM(PATT)", "SUM(PTOT)"));
    add(K::PefectPass, "100*" + Ratio("SUM(PATT)", "SUM(P3)"));

    // Defense and block: a team counts a block assist as one half.
    add(K::DigsPerGame, Ratio(played, "SUM(DIG)"));
    const std::string blocksInd = add(K::TotBlocksInd, Sums({"BS", "BA"}));
    add(K::BlockIndPerGame, Ratio(played, blocksInd));
    const std::string blocksTeam = add(K::TotBlocksTeam, "SUM(BS) + SUM(BA) / 2");
    add(K::BlocksTeamPerGame, Ratio(played, blocksTeam));

    // Points, starts and names
    const std::string rallyPoints = add(K::TotRallyPoints, Sums({"K", "SA", "BS"}) + " + SUM(BA) / 2");
    add(K::PctRallyPoints, "(((" + rallyPoints + ") / ?) * 100)");
    add(K::StartedGame, "SUM(IIf(STARTED>0 AND SEASON.PERIODNUM=1,1,0))");
    add(K::FullName, "fstLASTNAME & \", \" & fstFIRSTNAME");
    add(K::NameFirstLast, "FIRST(ROSTERS.FIRSTNAME) + \" \" + (FIRST(ROSTERS.LASTNAME))");
    add(K::NameLastFirst, "(FIRST(ROSTERS.LASTNAME) + \", \" + FIRST(ROSTERS.FIRSTNAME))");

    // Conference totals: one SUM_TEAM row per team, whose columns are sums
    // already; the opponents' figures are divided by the team's own games.
    const std::string confAttacks = add(K::ConfTotAttacks, "OA + K + E");
    add(K::ConfKillsPerGame, Ratio("PLAYED", "K"));
    add(K::ConfAttPerGame, Ratio("PLAYED", confAttacks));
    add(K::ConfAttacksPct, Ratio(confAttacks, "K - E"));
    add(K::ConfAssPerGame, Ratio("PLAYED", "ASSIST"));
    add(K::ConfAcesPerGame, Ratio("PLAYED", "SA"));
    add(K::ConfDigsPerGame, Ratio("PLAYED", "DIG"));
    const std::string confBlocks = add(K::ConfTotBlocksTeam, "BS + BA / 2");
    add(K::ConfBlocksTeamPerGame, Ratio("PLAYED", confBlocks));
    const std::string oppAttacks = add(K::ConfOppTotAttacks, "OPP_OA + OPP_K + OPP_E");
    add(K::ConfOppKillsPerGame, Ratio("PLAYED", "OPP_K"));
    add(K::ConfOppAttPerGame, Ratio("PLAYED", oppAttacks));
    add(K::ConfOppAttacksPct, Ratio(oppAttacks, "OPP_K - OPP_E"));
    add(K::ConfOppAssPerGame, Ratio("PLAYED", "OPP_ASSIST"));
    add(K::ConfOppAcesPerGame, Ratio("PLAYED", "OPP_SA"));
    add(K::ConfOppDigsPerGame, Ratio("PLAYED", "OPP_DIG"));
    const std::string oppBlocks = add(K::ConfOppTotBlocksTeam, "OPP_BS + OPP_BA / 2");
    add(K::ConfOppBlocksTeamPerGame, Ratio("PLAYED", oppBlocks));

    // Standings: match winning fractions; the denominators carry their own
    // parentheses, so the guarded ratio shows them doubled.
    add(K::ConfAvgMWins, Ratio("(CONFMWINS + CONFMLOSSES)", "CONFMWINS"));
    add(K::OverAvgMWins, Ratio("(OVERMWINS + OVERMLOSSES)", "OVERMWINS"));
    return t;
}

const SFormulaTables& Tables() {
    static const SFormulaTables tables = BuildFormulas();
    return tables;
}

const std::string& Find(const std::vector<SPlixStatFormula>& list, std::string_view name) {
    static const std::string none;
    for (const auto& f : list)
        if (f.key == name) return f.expression;
    return none;
}

}  // namespace

const std::vector<SPlixStatFormula>& GetStatFormulas() { return Tables().keyed; }

const std::vector<SPlixStatFormula>& GetOuterFormulas() { return Tables().outer; }

const std::string& GetStatFormula(std::string_view key) { return Find(Tables().keyed, key); }

const std::string& GetOuterFormula(std::string_view name) { return Find(Tables().outer, name); }

std::string ReplaceRallyCountInFormula(const std::string& formula, double count) {
    size_t at = formula.find('?');
    if (at == std::string::npos || at == 0) return formula;
    return formula.substr(0, at) + Format("%f", count) + formula.substr(at + 1);
}

std::string PctRallyPointsFormula(double teamRallyPoints) {
    return ReplaceRallyCountInFormula(GetStatFormula(PlixStatKey::PctRallyPoints),
                                      teamRallyPoints == 0 ? 1 : teamRallyPoints);
}
