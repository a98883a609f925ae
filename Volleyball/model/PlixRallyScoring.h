#pragma once
// The volleyball scoring rules as plain functions over play types and teams,
// so that the rules can be checked apart from the play-by-play tree. The
// event asks them with the plays of its rally (CPlixEvent::GetRallyWinner,
// IsSideOut).

#include "Korvex/core/records/KorvexIds.h"

// The plays of one rally that decide who wins it.
struct SRallyPlays {
    int firstType = 0;  // play type of the rally's first play
    TTmID server;       // team of the first play: the serving side
    TTmID receiver;     // the other team of the match
    int lastType = 0;   // play type of the rally's last play (the first when alone)
    TTmID lastTeam;     // team of the last play
};

// The team that wins the point of the rally, or the null team when nobody
// scores. Under side-out scoring only the serving side can score; a side out
// there only passes the serve. A rally that ends in a replay is played again:
// nobody wins it, whatever came before.
TTmID RallyWinner(const SRallyPlays& rally, bool rallyScoring);

// Whether the rally passes the serve to the other side. eventTeam is the team
// the rally is filed under (its serving side). A replayed rally keeps the
// serve where it was.
bool RallyPassesServe(TTmID winner, TTmID eventTeam, int lastType, bool rallyScoring);
