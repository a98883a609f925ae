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

// The two teams of the open match and the team whose play is entered next.
// Process-wide, user-interface thread only.
class GKorvexMatchTeams {
public:
    static void SetTeams(TPbpTeamID home, TPbpTeamID visitor) {
        State().home = home;
        State().visitor = visitor;
        State().active = home;
    }
    static TPbpTeamID GetHomeTMID() { return State().home; }
    static TPbpTeamID GetVisitorTMID() { return State().visitor; }
    // The other team of the match; 0 for a team that is not in it.
    static TPbpTeamID GetCompetitor(TPbpTeamID team) {
        if (!IsValidPbpID(team)) return 0;
        if (team == State().home) return State().visitor;
        if (team == State().visitor) return State().home;
        return 0;
    }
    static TPbpTeamID GetActiveTMID() { return State().active; }
    static void SetActiveTMID(TPbpTeamID team) { State().active = team; }

private:
    struct SState {
        TPbpTeamID home = 0;
        TPbpTeamID visitor = 0;
        TPbpTeamID active = 0;
    };
    static SState& State() {
        static SState state;
        return state;
    }
};
