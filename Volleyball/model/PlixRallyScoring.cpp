#include "PlixRallyScoring.h"

namespace {

// Play types that decide a rally.
constexpr int kServe = 1;
constexpr int kAttack = 2;
constexpr int kServiceAce = 3;
constexpr int kServiceError = 4;
constexpr int kKill = 5;
constexpr int kAttackError = 6;
constexpr int kBallHandlingError = 7;
constexpr int kPoint = 8;
constexpr int kSideOut = 9;
constexpr int kReplay = 10;
constexpr int kSetError = 20;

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
    if (r.lastType == kReplay) return TTmID();
    switch (r.firstType) {
    case kServiceAce:
    case kPoint:
        return r.server;
    case kServiceError:
    case kSideOut:
        return rallyScoring ? r.receiver : TTmID();
    case kServe:
        break;
    default:
        return TTmID();
    }
    // A served ball: the last play decides.
    switch (r.lastType) {
    case kKill:
        if (rallyScoring) return SideOf(r, r.lastTeam);
        return r.lastTeam.IsValid() && r.lastTeam == r.server ? r.server : TTmID();
    case kAttackError:
    case kBallHandlingError:
    case kSetError:
        if (rallyScoring) return OtherSide(r, r.lastTeam);
        return r.lastTeam.IsValid() && r.lastTeam == r.receiver ? r.server : TTmID();
    case kPoint:
        return r.server;
    case kSideOut:
        return rallyScoring ? r.receiver : TTmID();
    case kAttack:
    default:
        return TTmID();
    }
}

bool RallyPassesServe(TTmID winner, TTmID eventTeam, int lastType, bool rallyScoring) {
    if (lastType == kReplay) return false;
    if (rallyScoring) return !winner.IsValid() || winner != eventTeam;
    return !winner.IsValid();
}
