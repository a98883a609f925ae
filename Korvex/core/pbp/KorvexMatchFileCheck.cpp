/*
 * Reads a match's teams and roster players from the open season, and walks a match tree in
 * document order asking each object for its fault as read, stopping at the first.
 */
#include "Korvex/core/pbp/KorvexMatchFileCheck.h"

#include <exception>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/pbp/KorvexCompetition.h"
#include "Korvex/core/pbp/KorvexEvent.h"
#include "Korvex/core/pbp/KorvexPeriod.h"
#include "Korvex/core/pbp/KorvexSegment.h"
#include "Platform/Format.h"

SKorvexMatchSides KorvexReadMatchSides(TPbpCompID compId) {
    SKorvexMatchSides sides;
    CKorvexDatabase* db = GKorvexSeasonDBClient::GetDatabase();
    // Without a database or with id 0 the sides stay unknown, and no roster check is made.
    if (!db || compId == 0) return sides;
    try {
        CKorvexStatement match(*db, "SELECT H_TMID, V_TMID FROM COMPETITIONS WHERE COMPID = ?");
        match.Bind(1, static_cast<int64_t>(compId));
        if (!match.Step()) return sides;
        sides.home = static_cast<TPbpTeamID>(match.ColumnInt(0));
        sides.visitor = static_cast<TPbpTeamID>(match.ColumnInt(1));
        CKorvexStatement players(*db, "SELECT PLRID FROM ROSTERS WHERE TMID IN (?, ?)");
        // Both teams' rosters come in one query; a player listed twice is kept once by the set.
        players.Bind(1, static_cast<int64_t>(sides.home)).Bind(2, static_cast<int64_t>(sides.visitor));
        while (players.Step()) sides.players.insert(static_cast<TPbpPlayerID>(players.ColumnInt(0)));
        // Known only once both queries finished; a std::exception resets everything, so a
        // half-read roster is never used.
        sides.known = true;
    } catch (const std::exception&) {
        // Unread, the rosters check nothing: the rest of the file still is.
        sides = SKorvexMatchSides();
    }
    return sides;
}

std::string KorvexFindMatchFault(const CKorvexCompetition& match, const SKorvexMatchSides& sides) {
    // The match itself is asked first, so its own fault wins over any below it.
    if (std::string why = match.FaultAsRead(sides); !why.empty()) return why;
    int game = 0;
    for (const CKorvexPeriod* p = match.GetHeadPeriod(); p; p = p->GetNextPeriod()) {
        // Counters start at 1 and restart per parent: the third play of the 14th event of the
        // second period gives "game 2, event 14, play 3: ".
        ++game;
        if (std::string why = p->FaultAsRead(sides); !why.empty()) return Format("game %d: ", game) + why;
        int event = 0;
        for (const CKorvexEvent* e = p->GetHeadEvent(); e; e = e->GetNextEvent()) {
            ++event;
            if (std::string why = e->FaultAsRead(sides); !why.empty())
                return Format("game %d, event %d: ", game, event) + why;
            int play = 0;
            for (const CKorvexSegment* s = e->GetHeadSegment(); s; s = s->GetNextSegment()) {
                ++play;
                if (std::string why = s->FaultAsRead(sides); !why.empty())
                    return Format("game %d, event %d, play %d: ", game, event, play) + why;
            }
        }
    }
    return std::string();
}
