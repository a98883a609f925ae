#pragma once
// Teams, players and matches as the play-by-play tree holds them: the record
// number of the row (TMID, PLRID, COMPID), 0 for none. Kept as plain values
// here so the tree does not depend on the record classes; the typed ids
// take their place where they are wired in.

#include <vector>

using TPbpTeamID = unsigned long;
using TPbpPlayerID = unsigned long;
using TPbpCompID = unsigned long;
// A play's player slots (usually five); a slot may hold 0, nobody.
using TPbpPlayerArray = std::vector<TPbpPlayerID>;

inline bool IsValidPbpID(unsigned long id) { return id != 0; }
