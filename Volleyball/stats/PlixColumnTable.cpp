/*
 * Turns each row of a column table into one CKorvexColumnArray column, in table order.
 */
#include "Volleyball/stats/PlixColumnTable.h"

#include <string>

#include "Volleyball/stats/PlixStatFormulas.h"

void PlixAddColumn(CKorvexColumnArray& columns, const SPlixColumnDef& c, unsigned flags) {
    // Only a row marked formula gets its field's stat formula; others get an empty string.
    columns.AddColumn(c.header, c.field, flags, c.description, c.aggregate, c.width,
                      c.formula ? GetStatFormula(c.field) : std::string(), c.decimals, 0);
}

void PlixAddColumns(CKorvexColumnArray& columns, std::span<const SPlixColumnDef> table) {
    for (const SPlixColumnDef& c : table) PlixAddColumn(columns, c, c.flags);
}
