#pragma once
// The core's import and export driver. Only what the reports share with it
// is here so far: deriving the outer columns of a two-level statistics
// query, and a test of a name list.

#include <string>
#include <vector>

class CKorvexPOColumnArray;

class CKorvexImportExportFile {
public:
    // Appends to outer one column for each inner column not headed
    // "INNER_ONLY": named by the inner result name ("sumSA" for SA summed,
    // "noTotServes" for a formula, "fstDATE" for a first value), with the
    // outer aggregate and expression the inner column carries
    // (AddColumnSubQry), else the aggregate that totals it: a sum or a
    // formula is summed, a first value stays first, a maximum stays the
    // maximum. Headings, justification, decimals and the rest are kept.
    static void AddPoColumnsToOuter(CKorvexPOColumnArray& outer, const CKorvexPOColumnArray& inner);
    // Whether the list holds the name (ASCII case folded).
    static bool ContainsValue(const std::vector<std::string>& names, const std::string& name);
};
