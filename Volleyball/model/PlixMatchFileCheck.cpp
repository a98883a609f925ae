// What a play and an event read from a match file may hold: anything else
// is a damaged file (KorvexMatchFileCheck.h).

#include "Korvex/core/pbp/KorvexMatchFileCheck.h"
#include "Platform/Format.h"
#include "Volleyball/model/PlixEvent.h"
#include "Volleyball/model/PlixSegment.h"

namespace {

// Whether the play type is entered with the sub-play type; "no detail" (0)
// goes with any play.
bool GoTogether(int playType, int subPlayType) {
    if (subPlayType == PlixPlay::kSubNone) return true;
    for (int type : PlixSubPlayUseOf(subPlayType).playTypes) {
        // The list of play types ends at its first 0; entries after it are never compared.
        if (type == 0) break;
        if (type == playType) return true;
    }
    return false;
}

constexpr int kLineupPositions = 6;

}  // namespace

// Returns an empty string when the play holds nothing wrong, else the text of the first fault met;
// the type, slot, time and position checks come before any check of names against the match's
// sides.
std::string CPlixSegment::FaultAsRead(const SKorvexMatchSides& sides) const {
    const int type = GetPlayType(), sub = GetSubPlayType();
    // Checked before the facts are looked up, so every later message names a play type within
    // range.
    if (type < kServe || type > kLastPlayType) return Format("the play type is %d, which no play has", type);
    const char* name = GetFacts().name;
    if (!GoTogether(type, sub)) return Format("a %s carries the sub-play type %d, which no %s has", name, sub, name);
    if (GetSlotCount() > kSlotCount)
        return Format("a %s has %d player slots, where a play has %d", name, GetSlotCount(), int{kSlotCount});
    const int h = GetPlayHours(), m = GetPlayMinutes(), s = GetPlaySeconds();
    // Seconds may be 60, as in a leap second; 61 or more is a fault.
    if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 60)
        return Format("a %s was entered at %d:%d:%d, which is no time of day", name, h, m, s);
    // Only a substitution-or-starter play whose sub-play type marks a starter holds a rotation
    // position.
    const bool starter = type == kSubOrStarter && sub == kSubStarter;
    // A starter's position slot holds the rotation position minus one.
    if (starter && GetPlayer(kSlotPosition) >= static_cast<TPbpPlayerID>(kLineupPositions))
        return Format("a starter has the rotation position %lu, where a lineup has %d", GetPlayer(kSlotPosition) + 1,
                      kLineupPositions);
    // Without the match's sides, team and player ids cannot be checked, so the play passes as
    // read.
    if (!sides.known) return std::string();
    if (IsValidPbpID(GetTMID()) && !sides.IsTeam(GetTMID()))
        return Format("a %s names the team %lu, which does not play in the match", name, GetTMID());
    for (int slot = 0; slot < GetSlotCount(); ++slot) {
        const TPbpPlayerID player = GetPlayer(slot);
        // Empty ids are skipped, as is a starter's position slot, since it holds a number rather
        // than a player.
        if (!IsValidPbpID(player) || (starter && slot == kSlotPosition)) continue;
        if (!sides.IsPlayer(player))
            return Format("a %s names the player %lu, who is on neither team's roster", name, player);
    }
    return std::string();
}

std::string CPlixEvent::FaultAsRead(const SKorvexMatchSides& sides) const {
    const int kind = GetEventType();
    if (kind < eEventDummy || kind > eEventVisitorStarters)
        return Format("the event kind is %d, which no event has", kind);
    // As with plays, the team is checked only when the sides are known and the event names a valid
    // id.
    if (sides.known && IsValidPbpID(GetTeamid()) && !sides.IsTeam(GetTeamid()))
        return Format("the event names the team %lu, which does not play in the match", GetTeamid());
    return std::string();
}
