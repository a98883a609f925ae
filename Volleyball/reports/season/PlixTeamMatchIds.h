#pragma once
// The ids of a team's selected matches, read from the matches' own rows
// alone: for a report that needs no more of the team's matches than which
// they are (its opponents' rows), unless one is being played (whose games
// begun count then, read with the matches' scores).

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

#include "Korvex/core/db/KorvexRecordSet.h"
#include "Korvex/core/records/KorvexIds.h"
#include "Korvex/core/report/KorvexPrint.h"
#include "Korvex/core/report/KorvexReportText.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"

struct SPlixTeamMatchIds {
    std::string list = "0";  // "id,id,..." in id order; "0" for none
    bool underWay = false;   // one of them is being played
    bool read = false;       // false when the matches could not be read
};

inline SPlixTeamMatchIds PlixReadTeamMatchIds(const CKorvexPrint& report, const std::string& season, TTmID team) {
    SPlixTeamMatchIds out;
    const std::vector<unsigned long>& selected = report.GetCompIdArray();
    const std::unordered_set<unsigned long> chosen(selected.begin(), selected.end());
    CKorvexRecordSet rows(season, GKorvexNameGenerator::GetCommonKorvexAppPath());
    for (const char* field : {"COMPID", "STATUS", "FORFEIT"}) rows.AddField(field, eSQLNone);
    rows.AddTable(GKorvexNameGenerator::GetSeasonDBPath(season), "COMPETITIONS");
    rows.AddWhereCriteria("H_TMID", "=", static_cast<double>(team.GetValue()), 1, 0);
    rows.AddWhereCriteria("V_TMID", "=", static_cast<double>(team.GetValue()), 0, 0);
    if (!rows.OpenBuildString(EKorvexRead::ForwardOnly)) return out;
    std::vector<unsigned long> ids;
    for (; !rows.IsEOF(); rows.MoveNext()) {
        const unsigned long id = static_cast<unsigned long>(rows.GetColumnValue(0).AsInt64());
        if (!chosen.count(id)) continue;
        ids.push_back(id);
        // As a match's state is read with its scores: entered in part, not forfeited.
        if (rows.GetColumnValue(1).AsInt64() == 1 && rows.GetColumnValue(2).AsInt64() == 0) out.underWay = true;
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    if (!ids.empty()) out.list = BuildCompIdArrayString(ids);
    out.read = true;
    return out;
}
