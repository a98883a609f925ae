#pragma once
// The statistics groups that the season statistics XML and the career XML
// share (attack, set, serve, defense, block, misc), as inner columns of a
// two-level query totalled by SUM in the outer one.

#include <string>

class CKorvexPOColumnArray;

// A counter summed per inner row; a statistic formula by key.
void PlixAddSumColumn(CKorvexPOColumnArray& list, const char* field, const std::string& heading, int decimals = 0);
void PlixAddFormulaColumn(CKorvexPOColumnArray& list, const char* key, const std::string& heading, int decimals = 0);
// The attack percentage over the inner rows' sums of K, E and OA.
std::string PlixAttackPctOuterFormula();
// Fills the six groups in order. The career's headings carry their group
// prefix ("atk.k") and its defense the pass-rating sums; the season XML
// has them in misc. Blocks count an assist as one for a player and as a
// half for a team.
void PlixAddStatGroups(CKorvexPOColumnArray* const groups[6], bool career, bool isPlayer);
