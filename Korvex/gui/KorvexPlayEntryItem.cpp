/*
 * Decides whether a control matches a play and an entry state, and which team its players come
 * from.
 */
#include "Korvex/gui/KorvexPlayEntryItem.h"

#include <algorithm>

#include "Korvex/core/records/KorvexActiveComp.h"

bool CKorvexPlaySet::Contains(int type, int sub) const {
    return std::any_of(m_plays.begin(), m_plays.end(), [&](const std::pair<int, int>& p) {
        // (0, 0) matches nothing. (3, 0) matches (3, 7) and (3, 0).
        return (p.first == 0 || p.first == type) && (p.second == 0 || p.second == sub) && (p.first || p.second);
    });
}

int IKorvexPlayEntryItem::IsDisabledEvent(int state) const {
    if (m_events.empty()) return 0;
    // Once any state is listed, every state not in the list is disabled.
    return std::find(m_events.begin(), m_events.end(), state) == m_events.end() ? 1 : 0;
}

bool IKorvexPlayEntryItem::IsOffered(int state, int type, int sub) const {
    return !IsDisabledEvent(state) && m_plays.Contains(type, sub) && !IsDisabledPlay(type, sub);
}

TTmID IKorvexPlayEntryItem::GetTeamID() const {
    const TTmID entering = m_team.IsValid() ? m_team : GActiveTeam::GetActiveTMID();
    // With no team set, the active team is used; an item set for the other side takes that team's
    // competitor.
    return m_offense ? entering : GActiveTeam::GetCompetitor(entering);
}
