/*
 * Checks that ReplaceStatFieldInFormula turns each SUM(field) in a formula into an aggregate over
 * the inner column's alias, whose prefix and function follow the column's statistic.
 */
#include <gtest/gtest.h>

#include "Korvex/core/db/KorvexRecordSet.h"
#include "Korvex/core/report/KorvexPOColumnArray.h"

namespace {

TEST(KorvexPOColumnArray, ReplaceStatFieldInFormulaNamesTheOuterTotalOfTheInnerColumn) {
    CKorvexPOColumnArray list;
    list.AddColumnSubQry(eSQLSum, "", "K", "k", eSQLSum, "", 2, 0, 1, 0, -100, "");
    // Inner statistic eSQLNone, so the expected alias is noPLAYED.
    list.AddColumnSubQry(eSQLSum, "", "PLAYED", "gp", eSQLNone, "sum(IIF(played > 0, played, 0))", 2, 0, 1, 0, -100,
                         "");
    // With eSQLFirst, SUM(NUMBER) is expected to become FIRST(fstNUMBER): the function changes
    // too.
    list.AddColumn("NUMBER", "uni", eSQLFirst, "", 0, 0, 1, 0, -100, "");
    list.AddColumn("SEASON.DIG", "dig", eSQLSum, "", 2, 0, 1, 0, -100, "");
    const struct {
        const char* formula;
        const char* field;
        const char* result;
    } cases[] = {
        {"IIf((SUM(PLAYED))=0,0,((SUM(K))/(SUM(PLAYED))))", "K", "IIf((SUM(PLAYED))=0,0,((SUM(sumK))/(SUM(PLAYED))))"},
        {"IIf((SUM(PLAYED))=0,0,((SUM(K))/(SUM(PLAYED))))", "PLAYED",
         "IIf((SUM(noPLAYED))=0,0,((SUM(K))/(SUM(noPLAYED))))"},
        {"sum( k ) + SUMK + XSUM(K) + SUM(KK)", "K", "SUM(sumK) + SUMK + XSUM(K) + SUM(KK)"},
        {"SUM(NUMBER)", "NUMBER", "FIRST(fstNUMBER)"},
        {"SUM(DIG)", "DIG", "SUM(sumDIG)"},
        {"SUM(E)", "E", "SUM(E)"},  // not a column of the list
    };
    // Matching ignores case and spaces but needs the whole SUM(name): SUMK, XSUM(K) and SUM(KK)
    // stay, DIG matches SEASON.DIG, and E, no column's name, is unchanged.
    for (const auto& c : cases) EXPECT_EQ(list.ReplaceStatFieldInFormula(c.formula, c.field, 0), c.result) << c.formula;
}

}  // namespace
