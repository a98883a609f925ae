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

}  // namespace

TTmID RallyWinner(const SRallyPlays& r, bool rallyScoring) {
    if (r.lastType == CPlixSegment::kReplay) return TTmID();
    switch (r.firstType) {
        case CPlixSegment::kServiceAce:
        case CPlixSegment::kPoint:
            return r.server;
        case CPlixSegment::kServiceError:
        case CPlixSegment::kSideOut:
            return rallyScoring ? r.receiver : TTmID();
        case CPlixSegment::kServe:
            break;
        default:
            return TTmID();
    }
    // A served ball: the last play decides.
    switch (r.lastType) {
        case CPlixSegment::kKill:
            if (rallyScoring) return SideOf(r, r.lastTeam);
            return r.lastTeam.IsValid() && r.lastTeam == r.server ? r.server : TTmID();
        case CPlixSegment::kAttackError:
        case CPlixSegment::kBallHandlingError:
        case CPlixSegment::kSetError:
            if (rallyScoring) return OtherSide(r, r.lastTeam);
            return r.lastTeam.IsValid() && r.lastTeam == r.receiver ? r.server : TTmID();
        case CPlixSegment::kPoint:
            return r.server;
        case CPlixSegment::kSideOut:
            return rallyScoring ? r.receiver : TTmID();
        case CPlixSegment::kAttack:
        default:
            return TTmID();
    }
}

bool RallyPassesServe(TTmID winner, TTmID eventTeam, int lastType, bool rallyScoring) {
    if (lastType == CPlixSegment::kReplay) return false;
    if (rallyScoring) return !winner.IsValid() || winner != eventTeam;
    return !winner.IsValid();
}
