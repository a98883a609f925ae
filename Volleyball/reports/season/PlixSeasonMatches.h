#pragma once
// The selected matches in a season report's query. When the selection is
// the whole season, the rows are those of the season's matches: the query
// joins each row's match (COMPETITIONS, by table's COMPID) instead of
// checking the row against the list. The export has found every selected
// match in its season, so a selection of as many distinct matches as the
// season holds is all of them. In a large season the list (thousands of
// ids) would otherwise be translated, parsed and prepared into every such
// statement, and looked up for every row.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "Korvex/core/db/KorvexRecordSet.h"
#include "Korvex/core/report/KorvexPrint.h"

inline bool PlixWholeSeasonSelected(CKorvexPrint& report) {
    std::vector<unsigned long> ids = report.GetCompIdArray();
    if (ids.empty()) return false;
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    const int64_t season = report.GetSeasonMatchCount();
    return season > 0 && static_cast<int64_t>(ids.size()) == season;
}

// Keeps the set's rows to the selected matches: the criterion on table's
// COMPID, or for the whole season the join of each row's match (nothing
// more when the set joins COMPETITIONS already).
inline void PlixKeepSelectedMatches(CKorvexPrint& report, CKorvexRecordSet& set, const std::string& table) {
    if (PlixWholeSeasonSelected(report))
        set.AddTableComp();
    else
        set.AddWhereCriteria(report.GetSelectedMatchesCriterion(table), 1);
}
