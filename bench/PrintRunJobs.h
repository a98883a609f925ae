#pragma once
// The print run the reports bench times and the memory bench measures, so
// that both figures are of the same work: the print-outs dialog's own run
// (CPlixPrintOutsModel::Run) of every report its lists offer, on a generated
// season, after the user selected every match and every team, the first
// conference, the first player the dialog offers then (its player box lists
// the players of the team listed first), and the sixth match (one of 5 sets)
// as the match of the match reports. The play-by-play pages are
// those of the open match: the last match the season entered play by play.

#include <sqlite3.h>

#include <string>
#include <vector>

#include "Korvex/core/settings/KvRegistry.h"
#include "Volleyball/reports/PlixPrintOutsModel.h"
#include "tools/GenerateSeason.h"

// The selection, as the dialog stores it in the report options before its
// run; `db` is the season's connection (for the player). False when the
// options could not be written.
inline bool StorePrintRunSelection(sqlite3* db, const std::string& season, const SGeneratedSeason& ids) {
    CKorvexPrintOutsModel::SSelection selection;
    selection.season = season;
    selection.matches = ids.matches;
    selection.teams = ids.teams;
    selection.conference = ids.conferences[0];
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(
        db,
        "SELECT PLRID FROM ROSTERS WHERE TMID = (SELECT TMID FROM TEAMS ORDER BY LOCATION, TMID LIMIT 1) "
        "AND NUMBER <> 'TM' ORDER BY LASTNAME, FIRSTNAME, PLRID LIMIT 1",
        -1, &st, nullptr);
    if (sqlite3_step(st) == SQLITE_ROW) selection.player = static_cast<unsigned long>(sqlite3_column_int64(st, 0));
    sqlite3_finalize(st);
    return CPlixPrintOutsModel().StoreSelection(selection) && CKvRegistry().PoSetSelComp(ids.matches[5]);
}

// The match whose play-by-play pages the run writes: the one open.
inline unsigned long PrintRunOpenMatch(const SGeneratedSeason& ids) {
    return ids.playByPlay.empty() ? 0 : ids.playByPlay.back();
}

// Every report of every list of the dialog, as Print runs them after the
// user chose them all (the report families must be registered).
inline std::vector<int> PrintRunReportIds() {
    CPlixPrintOutsModel model;
    model.FillInAllReports();
    std::vector<int> ids;
    for (int l = 0; l < CKorvexPrintOutsModel::eNumLists; ++l)
        if (IKorvexReportList* list = model.GetList(static_cast<CKorvexPrintOutsModel::EList>(l)))
            for (int i = 0; i < list->GetCount(); ++i)
                if (list->GetItemData(i) >= 0) ids.push_back(list->GetItemData(i));
    return ids;
}
