// A fixed-format file's match that the season seems to hold already is
// asked about before any of the file's teams or players is settled.

#include <algorithm>

#include "Korvex/core/exchange/KorvexImportCheck.h"
#include "Korvex/core/exchange/KorvexImportResolve.h"
#include "Platform/Format.h"
#include "Volleyball/exchange/PlixFF.h"

int CPlixFF::AskWhenMatchAlreadyThere() {
    SKorvexFileMatch match;
    for (auto* r : m_recordItems) {
        CKorvexImportExportFileSections* s = SectionsOf(*r);
        if (!s) continue;
        const eTableType type = r->GetTableType();
        if (type == eTableCompetitions) {
            const int sec = s->GetSectionNumFromString("COMPETITIONS");
            if (sec >= 0 && s->GetNumDataRecords(sec) > 0) match.date = s->GetSectionData(sec, "DATE", 0);
        } else if (type == eTableVisitorTeams || type == eTableHomeTeams) {
            const int sec = s->GetSectionNumFromString("TEAMS");
            if (sec < 0 || s->GetNumDataRecords(sec) < 1) continue;
            SKorvexFileMatch::STeam& side = type == eTableHomeTeams ? match.home : match.visitor;
            side.location = s->GetSectionData(sec, "LOCATION", 0);
            side.nickname = s->GetSectionData(sec, "NICKNAME", 0);
            side.abbrev = s->GetSectionData(sec, "ABBREV", 0);
        } else if (type == eTablePeriods) {
            // The side of a team's games is the one its SETTMID names; the
            // games are its rows in order, as they are numbered when written.
            const int sec = s->GetSectionNumFromString("PERIODS");
            const auto& words = r->GetFunctionWords(true).words;
            for (size_t n = 0; sec >= 0 && n < words.size(); ++n) {
                std::string which;
                if (words[n] != "SETTMID" || !r->GetKey(Format("TABLE%zu", n + 1), which)) continue;
                if (which != "VISITOR_TEAMS" && which != "HOME_TEAMS") continue;
                SKorvexFileMatch::STeam& side = which == "HOME_TEAMS" ? match.home : match.visitor;
                for (int k = 0; k < s->GetNumDataRecords(sec); ++k) {
                    int64_t score = 0;
                    if (KorvexParseWhole(s->GetSectionData(sec, "SCORE", k), score)) side.scores[k + 1] = score;
                }
            }
        }
    }
    // The games the import keeps: the first five up to the last one either
    // side scored in (game 1 at least), as the rows are written.
    int lastPlayed = 1;
    for (const auto* side : {&match.home, &match.visitor})
        for (const auto& [game, score] : side->scores)
            if (game <= 5 && score > 0) lastPlayed = std::max(lastPlayed, static_cast<int>(game));
    for (auto* side : {&match.home, &match.visitor})
        std::erase_if(side->scores, [lastPlayed](const auto& g) { return g.first > lastPlayed; });
    return m_pMatcher->AskWhenAlreadyThere(match) ? 1 : 0;
}
