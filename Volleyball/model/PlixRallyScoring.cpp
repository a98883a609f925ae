#include "Volleyball/model/PlixRallyScoring.h"

#include "Volleyball/model/PlixSegment.h"

namespace {

// The other side of the rally; the null team for a team that is neither.
TTmID OtherSide(const SRallyPlays& r, TTmID team) {
    if (team.IsValid() && team == r.server) return r.receiver;
    if (team.IsValid() && team == r.receiver) return r.server;
    return TTmID();
}

// The team when it plays in the rally; otherwise the null team.
TTmID SideOf(const SRallyPlays& r, TTmID team) {
    return team.IsValid() && (team == r.server || team == r.receiver) ? team : TTmID();
}

// Who wins the point of a play of the given type and team that decides
// the rally.
TTmID PointTo(const SRallyPlays& r, int type, TTmID team) {
    switch (PlixPlayFactsOf(type).pointTo) {
        case EPlixPointTo::PlayingSide:
            return SideOf(r, team);
        case EPlixPointTo::OtherSide:
            return OtherSide(r, team);
        case EPlixPointTo::Server:
            return r.server;
        case EPlixPointTo::Receiver:
            return r.receiver;
        case EPlixPointTo::Nobody:
            break;
    }
    return TTmID();
}

}  // namespace

TTmID RallyWinner(const SRallyPlays& r, bool rallyScoring) {
    if (r.lastType == CPlixSegment::kReplay) return TTmID();
    // A rally counts from a play that opens it. A served ball is decided by
    // the rally's last play, unless that is another serve: a serve's outcome
    // counts only where it opens the rally.
    if (!PlixStartsRally(r.firstType, true)) return TTmID();
    const bool served = PlixPlayFactsOf(r.firstType).continuesRally;
    if (served && PlixStartsRally(r.lastType, false)) return TTmID();
    const TTmID winner = served ? PointTo(r, r.lastType, r.lastTeam) : PointTo(r, r.firstType, r.server);
    // Under side-out scoring only the serving side scores.
    if (!rallyScoring && !(winner.IsValid() && winner == r.server)) return TTmID();
    return winner;
}

bool RallyPassesServe(TTmID winner, TTmID eventTeam, int lastType, bool rallyScoring) {
    if (lastType == CPlixSegment::kReplay) return false;
    if (rallyScoring) return !winner.IsValid() || winner != eventTeam;
    return !winner.IsValid();
}
