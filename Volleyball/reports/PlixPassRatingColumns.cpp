/*
 * Builds the pass-rating columns on a column array in a fixed order, so the printed order is the
 * order of the calls below. Add passes every column the same trailing arguments of AddColumn, and
 * AddFormula selects a named statistic's formula under its own key. PlixBuildPassRatingColumns
 * lays out the identity columns, then the played column through PlixAddPassRatingPlayedColumn,
 * then the statistics through PlixAddPassRatingStatColumns.
 */
#include "Volleyball/reports/PlixPassRatingColumns.h"

#include "Korvex/core/db/KorvexRecordSet.h"
#include "Korvex/core/report/KorvexPOColumnArray.h"
#include "Volleyball/stats/PlixStatFormulas.h"

namespace {

void Add(CKorvexPOColumnArray& columns, const std::string& field, const char* heading, int aggregate,
         const std::string& formula, int justification, int decimals, int printable = 1) {
    columns.AddColumn(field, heading, aggregate, formula, justification, decimals, printable, 0, -100, std::string());
}

// A column of a named statistic: selected under its key.
void AddFormula(CKorvexPOColumnArray& columns, const char* key, const char* heading, int decimals) {
    Add(columns, key, heading, eSQLNone, GetStatFormula(key), ePOJustifyRight, decimals);
}

}  // namespace

void PlixAddPassRatingStatColumns(CKorvexPOColumnArray& columns, EPlixPassRows rows) {
    // Kept match sums already hold REC counted game by game in RECCOUNTED, so it is summed; over
    // game rows the named formula computes REC instead.
    if (rows == EPlixPassRows::MatchSums)
        Add(columns, PlixStatKey::TotReceptCalc, "REC", eSQLNone, "SUM(RECCOUNTED)", ePOJustifyRight, 0);
    else
        AddFormula(columns, PlixStatKey::TotReceptCalc, "REC", 0);
    Add(columns, "RE", "RE", eSQLSum, "", ePOJustifyRight, 0);
    AddFormula(columns, PlixStatKey::RecPct, "%", 3);
    Add(columns, "RE", "P0", eSQLSum, "", ePOJustifyRight, 0);
    Add(columns, "P1", "P1", eSQLSum, "", ePOJustifyRight, 0);
    Add(columns, "P2", "P2", eSQLSum, "", ePOJustifyRight, 0);
    Add(columns, "P3", "P3", eSQLSum, "", ePOJustifyRight, 0);
    Add(columns, "PATT", "TOT", eSQLSum, "", ePOJustifyRight, 0);
    Add(columns, "PTOT", "PTS", eSQLSum, "", ePOJustifyRight, 0);
    AddFormula(columns, PlixStatKey::PassRateAvg, "AVG", 2);
    AddFormula(columns, PlixStatKey::PefectPass, "P3%", 1);
}

void PlixAddPassRatingPlayedColumn(CKorvexPOColumnArray& columns, int showSets, const std::string& expression) {
    // With no expression the column sums PLAYED itself; a given expression is selected as it
    // stands, with no aggregate of its own, so it must carry its own sum.
    Add(columns, "PLAYED", showSets == 1 ? "SP" : "GP", expression.empty() ? eSQLSum : eSQLNone, expression,
        ePOJustifyRight, 0);
}

void PlixBuildPassRatingColumns(CKorvexPOColumnArray& columns, int showSets, EPlixPassRows rows) {
    Add(columns, "NUMBER", "NO", eSQLFirst, "", ePOJustifyCenter, 0);
    // Printable is 0: the last name is taken as the first of each group for the query but prints
    // no column.
    Add(columns, "LASTNAME", "not shown", eSQLFirst, "", ePOJustifyLeft, 0, 0);
    Add(columns, PlixStatKey::NameLastFirst, "Player", eSQLNone, GetStatFormula(PlixStatKey::NameLastFirst),
        ePOJustifyLeft, 0);
    PlixAddPassRatingPlayedColumn(columns, showSets);
    PlixAddPassRatingStatColumns(columns, rows);
}
