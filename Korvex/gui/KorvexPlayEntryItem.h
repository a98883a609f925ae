#pragma once
// What every control of the play-entry panel shares: the entry states and
// the plays it is offered for, and the team whose players it takes.
// User-interface thread only.
//
// A play is a play type and a sub-play type. In a registration, (type, 0)
// stands for that type with any sub-play type and (0, sub) for any type with
// that sub-play type.

#include <utility>
#include <vector>

#include "Korvex/core/records/KorvexIds.h"

class CKorvexPlayEntryDialog;

// A set of plays with the wildcards above.
class CKorvexPlaySet {
public:
    void Add(int type, int sub) { m_plays.emplace_back(type, sub); }
    bool Contains(int type, int sub) const;
    bool IsEmpty() const { return m_plays.empty(); }
    // In the order added.
    const std::vector<std::pair<int, int>>& GetPlays() const { return m_plays; }

private:
    std::vector<std::pair<int, int>> m_plays;
};

class IKorvexPlayEntryItem {
public:
    virtual ~IKorvexPlayEntryItem() = default;

    // The plays the item is offered for, and those it never is (these win).
    void AddPlay(int type, int sub) { m_plays.Add(type, sub); }
    void AddDisablePlays(int type, int sub) { m_disabledPlays.Add(type, sub); }
    // An entry state the item is offered in.
    void AddEvent(int state) { m_events.push_back(state); }
    const CKorvexPlaySet& GetPlays() const { return m_plays; }
    const CKorvexPlaySet& GetDisabledPlays() const { return m_disabledPlays; }
    const std::vector<int>& GetEvents() const { return m_events; }

    // 1 when the play is one the item is never offered for.
    int IsDisabledPlay(int type, int sub) const { return m_disabledPlays.Contains(type, sub) ? 1 : 0; }
    // 1 when the item is not offered in the entry state. An item registered
    // for no state is offered in every state.
    virtual int IsDisabledEvent(int state) const;
    // Whether the item belongs on the panel in this state and play.
    virtual bool IsOffered(int state, int type, int sub) const;

    // Empties what the item holds (a field's text).
    virtual void EmptyItem() {}
    virtual void EnableItem(int enable) = 0;
    virtual int IsItemEnabled() const = 0;
    virtual void ShowItem(int show) = 0;
    virtual void SetEditMode(int mode) { m_editMode = mode; }
    virtual void SetFindMode(int mode) { m_findMode = mode; }

    // 1: the item takes players of the side whose play is entered (the
    // offense); 0: of the other side.
    virtual void SetOffense(int offense) { m_offense = offense ? 1 : 0; }
    int GetOffense() const { return m_offense; }
    // The side whose play is entered while a play is shown for editing;
    // the invalid team: the active team.
    void SetTeam(TTmID team) { m_team = team; }
    // The team whose players the item takes now.
    TTmID GetTeamID() const;

    // The play being entered has changed.
    virtual void SwitchState(int type, int sub) {
        m_type = type;
        m_sub = sub;
    }
    int GetPlayType() const { return m_type; }
    int GetSubPlayType() const { return m_sub; }

    // The panel the item belongs to (set when the panel takes the item).
    void SetDialog(CKorvexPlayEntryDialog* dialog) { m_dialog = dialog; }
    CKorvexPlayEntryDialog* GetDialog() const { return m_dialog; }

protected:
    int m_editMode = 0;
    int m_findMode = 0;

private:
    CKorvexPlaySet m_plays;
    CKorvexPlaySet m_disabledPlays;
    std::vector<int> m_events;
    int m_offense = 1;
    TTmID m_team;
    int m_type = 0;
    int m_sub = 0;
    CKorvexPlayEntryDialog* m_dialog = nullptr;
};
