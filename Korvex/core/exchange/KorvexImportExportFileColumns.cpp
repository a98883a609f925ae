// What the two-level statistics queries of the reports and the season
// exports share: the outer columns derived from the inner ones.

#include "Korvex/core/exchange/KorvexImportExportFile.h"

#include "Korvex/core/db/KorvexRecordSet.h"
#include "Korvex/core/report/KorvexPOColumnArray.h"
#include "Platform/Format.h"

namespace {

// How the outer query totals an inner column that says nothing itself.
int TotallingAggregate(const SKorvexPOColumn& c) {
    switch (c.aggregate) {
        case eSQLSum:
            return eSQLSum;
        case eSQLMax:
            return eSQLMax;
        case eSQLNone:
            return c.formula.empty() ? eSQLFirst : eSQLSum;
        default:
            return eSQLFirst;
    }
}

}  // namespace

void CKorvexImportExportFile::AddPoColumnsToOuter(CKorvexPOColumnArray& outer, const CKorvexPOColumnArray& inner) {
    for (int i = 0; i < inner.GetSize(); ++i) {
        const SKorvexPOColumn& c = inner.GetAt(i);
        if (c.IsInnerOnly()) continue;
        const std::string name = CKorvexRecordSet::BuildAggrName(c.field, c.aggregate);
        outer.AddColumn(name, c.heading, c.hasOuter ? c.outerAggregate : TotallingAggregate(c),
                        c.hasOuter ? c.outerFormula : std::string(), c.justification, c.decimals, c.printable, c.flag,
                        c.width, c.style);
    }
}

bool CKorvexImportExportFile::ContainsValue(const std::vector<std::string>& names, const std::string& name) {
    for (const auto& n : names)
        if (EqualsNoCase(n, name)) return true;
    return false;
}
