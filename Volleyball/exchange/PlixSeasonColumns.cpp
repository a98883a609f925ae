/*
 * Fills the column arrays of the two-level statistics query. PlixAddSumColumn sums a field per
 * match in the inner query and again in the outer one. PlixAddFormulaColumn works a statistic
 * formula out per match, and the outer query sums those results. PlixAddStatGroups lays out the
 * six groups in one fixed column order, used for both the season XML and the career XML.
 */
#include "Volleyball/exchange/PlixSeasonColumns.h"

#include "Korvex/core/db/KorvexRecordSet.h"
#include "Korvex/core/report/KorvexPOColumnArray.h"
#include "Volleyball/stats/PlixStatFormulas.h"

namespace K = PlixStatKey;

void PlixAddSumColumn(CKorvexPOColumnArray& list, const char* field, const std::string& heading, int decimals) {
    list.AddColumnSubQry(eSQLSum, "", field, heading, eSQLSum, "", ePOJustifyRight, decimals, 1, 0, -100, "");
}

void PlixAddFormulaColumn(CKorvexPOColumnArray& list, const char* key, const std::string& heading, int decimals) {
    list.AddColumnSubQry(eSQLSum, "", key, heading, eSQLNone, GetStatFormula(key), ePOJustifyRight, decimals, 1, 0,
                         -100, "");
}

std::string PlixAttackPctOuterFormula() {
    // Uses the outer names of the inner sums, so the percentage is taken over the season totals
    // instead of summing per-match percentages. For example, K 10, E 2 and OA 8 give (10 - 2) / 20
    // = 0.4; no attempts at all give 0.
    const std::string k = CKorvexRecordSet::BuildAggrName("K", eSQLSum);
    const std::string e = CKorvexRecordSet::BuildAggrName("E", eSQLSum);
    const std::string oa = CKorvexRecordSet::BuildAggrName("OA", eSQLSum);
    const std::string attempts = "sum(" + k + ") + sum(" + e + ") + sum(" + oa + ")";
    return "IIf((" + attempts + ")=0,0,((sum(" + k + ") - sum(" + e + "))/(" + attempts + ")))";
}

void PlixAddStatGroups(CKorvexPOColumnArray* const groups[6], bool career, bool isPlayer) {
    auto h = [career](const char* prefix, const char* name) { return std::string(career ? prefix : "") + name; };
    CKorvexPOColumnArray &attack = *groups[0], &set = *groups[1], &serve = *groups[2], &defense = *groups[3],
                         &block = *groups[4], &misc = *groups[5];
    PlixAddSumColumn(attack, "K", h("atk.", "k"));
    PlixAddSumColumn(attack, "E", h("atk.", "e"));
    // OA is carried in the inner query only, with no heading, so that the outer attack-percentage
    // formula can sum it.
    attack.AddColumn("OA", kKorvexInnerOnly, eSQLSum, "", ePOJustifyRight, 0, 1, 0, -100, "");
    PlixAddFormulaColumn(attack, K::TotAttacks, h("atk.", "ta"));
    PlixAddSumColumn(set, "ASSIST", h("set.", "a"));
    PlixAddSumColumn(set, "EASSIST", h("set.", "e"));
    PlixAddFormulaColumn(set, K::TotAssAtt, h("set.", "ta"));
    PlixAddSumColumn(serve, "SA", h("srv.", "sa"));
    PlixAddSumColumn(serve, "SE", h("srv.", "se"));
    PlixAddFormulaColumn(serve, K::TotServes, h("srv.", "ta"));
    PlixAddSumColumn(defense, "DIG", h("def.", "dig"));
    PlixAddFormulaColumn(defense, K::TotReceptions, h("def.", "ta"));
    PlixAddSumColumn(defense, "RE", h("def.", "re"));
    // An alias chosen once. For the career, the pass-rating sums land in defense right after RE.
    // Otherwise they land in misc after BHE and pts, because the two blocks below run at different
    // points in the column order.
    CKorvexPOColumnArray& passes = career ? defense : misc;
    PlixAddSumColumn(block, "BS", h("blk.", "bs"));
    PlixAddSumColumn(block, "BA", h("blk.", "ba"));
    PlixAddSumColumn(block, "BE", h("blk.", "be"));
    if (isPlayer)
        PlixAddFormulaColumn(block, K::TotBlocksInd, h("blk.", "tb"));
    else
        PlixAddFormulaColumn(block, K::TotBlocksTeam, h("blk.", "tb"), 1);
    if (career) {
        PlixAddSumColumn(passes, "PTOT", "def.ptot");
        PlixAddSumColumn(passes, "PATT", "def.patt");
    }
    PlixAddSumColumn(misc, "BHE", "bhe");
    PlixAddFormulaColumn(misc, K::TotRallyPoints, "pts", 1);
    if (!career) {
        PlixAddSumColumn(passes, "PTOT", "ptot");
        PlixAddSumColumn(passes, "PATT", "patt");
    }
}
