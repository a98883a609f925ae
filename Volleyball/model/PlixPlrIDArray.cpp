/*
 * A lineup of one side's player ids, held in a vector, with a rotation index that marks which slot
 * counts as first. A default lineup has kCourtPlayers empty slots. Built from a TPlrIDArray, it
 * drops trailing empty ids but keeps at least kCourtPlayers slots. The rotation queries and moves
 * all read slots relative to that index, which is treated as 0 when out of range. Entering a
 * player refuses one already in the lineup, or a taken position, and tells the user in a message
 * box. The in-game mark is written for the players in rotation order.
 */
#include "Volleyball/model/PlixPlrIDArray.h"

#include <algorithm>

#include "Korvex/core/pbp/KorvexStatBatch.h"
#include "Korvex/core/records/KorvexActiveComp.h"
#include "Platform/UIService.h"
#include "Volleyball/model/PlixCreditTable.h"

const char* const CPlixPlrIDArray::kAlreadyInGame = " Is Already In The Game And Can Not Be Subbed In";
const char* const CPlixPlrIDArray::kPositionTaken = " Is Already In The Game in the Selected Rotation Position";

void ShowLineupMessage(TPlrID player, const char* text) {
    GetUIService().MessageBox(player.GetLastName() + text, "", MB_OK);
}

CPlixPlrIDArray::CPlixPlrIDArray() : m_ids(kCourtPlayers) {}

CPlixPlrIDArray::CPlixPlrIDArray(const TPlrIDArray& ids) { AssignIds(ids); }

void CPlixPlrIDArray::AssignIds(const CPlixPlrIDArray& other) { m_ids = other.m_ids; }

// used ends up one past the last valid id, so empty ids between players keep their slots while
// trailing ones are dropped. Ids valid at 0, 1 and 7 give eight slots, with 2 to 6 empty. All
// empty ids give kCourtPlayers empty slots.
void CPlixPlrIDArray::AssignIds(const TPlrIDArray& ids) {
    size_t used = 0;
    for (size_t i = 0; i < ids.GetSize(); ++i)
        if (ids[i].IsValid()) used = i + 1;
    m_ids.assign(std::max<size_t>(used, kCourtPlayers), TPlrID());
    for (size_t i = 0; i < used; ++i) m_ids[i] = ids[i];
}

TPlrIDArray CPlixPlrIDArray::ToPlrIDArray() const {
    TPlrIDArray out;
    // Copies only as many slots as a default-built TPlrIDArray reports; slots beyond that are left
    // out.
    for (size_t i = 0; i < m_ids.size() && i < out.GetSize(); ++i) out[i] = m_ids[i];
    return out;
}

// A slot out of range reads as the empty id rather than failing.
TPlrID CPlixPlrIDArray::GetAt(int slot) const {
    return slot >= 0 && slot < GetSize() ? m_ids[static_cast<size_t>(slot)] : TPlrID();
}

// A negative slot is ignored. A slot past the end grows the lineup, padding with empty ids.
void CPlixPlrIDArray::SetAt(int slot, TPlrID player) {
    if (slot < 0) return;
    if (slot >= GetSize()) SetSize(slot + 1);
    m_ids[static_cast<size_t>(slot)] = player;
}

int CPlixPlrIDArray::Add(TPlrID player) {
    m_ids.push_back(player);
    return GetSize() - 1;
}

void CPlixPlrIDArray::SetSize(int size) { m_ids.resize(static_cast<size_t>(std::max(size, 0))); }

void CPlixPlrIDArray::ZeroPlayers() { std::fill(m_ids.begin(), m_ids.end(), TPlrID()); }

int CPlixPlrIDArray::Find(TPlrID player) const {
    auto it = std::find(m_ids.begin(), m_ids.end(), player);
    return it == m_ids.end() ? -1 : static_cast<int>(it - m_ids.begin());
}

// Out of range, for example after SetSize shrank the lineup, the rotation is reset to slot 0.
int CPlixPlrIDArray::NormalizeRotation() {
    if (m_rotation < 0 || m_rotation >= GetSize()) m_rotation = 0;
    return m_rotation;
}

void CPlixPlrIDArray::GetRotationOrder(CPlixPlrIDArray& order) const {
    CPlixPlrIDArray self(*this);  // order may be this lineup
    // The rotation is normalized on the copy, so a const call treats a stale index as 0 without
    // changing this lineup.
    int start = self.NormalizeRotation();
    order.RemoveAll();
    for (int i = start; i < self.GetSize(); ++i) order.Add(self.GetAt(i));
    for (int i = 0; i < start; ++i) order.Add(self.GetAt(i));
}

// First lays the slots out in rotation order, then turns the named player to slot 0. With the
// empty id it turns by one, moving the first player to the end. With rotation 2 over A B C D E F,
// the order is C D E F A B, and naming E gives E F A B C D.
bool CPlixPlrIDArray::RotateToFront(TPlrID player) {
    CPlixPlrIDArray order;
    GetRotationOrder(order);
    m_ids = order.m_ids;
    if (player.IsValid()) {
        int slot = Find(player);
        if (slot < 0) return false;
        std::rotate(m_ids.begin(), m_ids.begin() + slot, m_ids.end());
    } else if (!m_ids.empty()) {
        std::rotate(m_ids.begin(), m_ids.begin() + 1, m_ids.end());
    }
    m_rotation = 0;
    return true;
}

TPlrID CPlixPlrIDArray::NextPlayer(TPlrID player) const {
    if (m_ids.empty()) return TPlrID();
    // Counts from the named player's slot, or from the rotation slot for the empty id. Past the
    // last slot, or for a player not in the lineup, the answer wraps to slot 0.
    int from = player.IsValid() ? Find(player) : m_rotation;
    if (from < 0 || from + 1 >= GetSize()) return m_ids.front();
    return m_ids[static_cast<size_t>(from + 1)];
}

bool CPlixPlrIDArray::SetRotationTo(TPlrID player) {
    int slot = Find(player);
    if (slot < 0) return false;
    m_rotation = slot;
    return true;
}

int CPlixPlrIDArray::GetRotationPosition(TPlrID player) const {
    int slot = Find(player);
    if (slot < 0) return -1;
    // Counted from the rotation slot, wrapping by kCourtPlayers. With rotation 4, a player in slot
    // 1 gives 1 - 4 = -3, then kCourtPlayers - 3.
    int position = slot - m_rotation;
    return position < 0 ? position + kCourtPlayers : position;
}

bool CPlixPlrIDArray::SubstitutePlayer(TPlrID in, TPlrID out) {
    int slot = Find(out);
    if (slot < 0) return false;
    // Replaced in place, so the incoming player takes the outgoing player's slot and rotation
    // position.
    m_ids[static_cast<size_t>(slot)] = in;
    return true;
}

bool CPlixPlrIDArray::IsComplete() const {
    return GetSize() == kCourtPlayers && std::all_of(m_ids.begin(), m_ids.end(), [](TPlrID p) { return p.IsValid(); });
}

// Returns 0 when every court slot holds a player.
int CPlixPlrIDArray::FirstEmptySlot() const {
    for (int i = 0; i < kCourtPlayers; ++i)
        if (!GetAt(i).IsValid()) return i;
    return 0;
}

// An empty id skips the duplicate check. At exactly kCourtPlayers slots, the player fills the
// first empty slot. A shorter lineup gets the player appended. A duplicate, a full lineup or a
// longer one gives -1.
int CPlixPlrIDArray::AddPlayer(TPlrID player) {
    if (player.IsValid() && Member(player)) {
        ShowLineupMessage(player, kAlreadyInGame);
        return -1;
    }
    if (GetSize() == kCourtPlayers) {
        for (int i = 0; i < kCourtPlayers; ++i) {
            if (!m_ids[static_cast<size_t>(i)].IsValid()) {
                m_ids[static_cast<size_t>(i)] = player;
                return i;
            }
        }
        return -1;
    }
    if (GetSize() < kCourtPlayers) return Add(player);
    return -1;
}

// position is a slot index, not counted from the rotation. The player is refused, with a message,
// when already in the lineup or when the slot holds someone.
bool CPlixPlrIDArray::SetAtPosition(int position, TPlrID player) {
    if (position < 0 || position >= kCourtPlayers) return false;
    if (Member(player)) {
        ShowLineupMessage(player, kAlreadyInGame);
        return false;
    }
    TPlrID holder = GetAt(position);
    if (holder.IsValid()) {
        ShowLineupMessage(holder, kPositionTaken);
        return false;
    }
    SetAt(position, player);
    return true;
}

// The team of the first valid id; the empty team id when the lineup holds no players.
TTmID CPlixPlrIDArray::GetLineupTeam() const {
    for (TPlrID p : m_ids)
        if (p.IsValid()) return p.GetTeam();
    return TTmID();
}

int CPlixPlrIDArray::MarkInGame(int game) const {
    const unsigned long match = GKorvexActiveCompClient::GetOpenCompIDValue();
    // A game of 0 or less means the game open now.
    if (game <= 0) game = GKorvexActiveCompClient::GetOpenPeriod();
    // In rotation order (as GetRotationOrder gives it), read in place, and
    // written together: a rebuild marks the lineup of every side out. The
    // first write that fails ends it (and has told the user): the action it
    // belongs to rolls back.
    const int size = GetSize();
    // Named once: a rebuild marks a lineup at every side out.
    static const CKorvexStatColumn& inGame = PlixInGameColumn();
    // A side out rotates the same six players: a rebuild that has marked
    // them in this game already, and nothing unmarked them since, has no
    // cell to write.
    if (CKorvexStatBatch* batch = CKorvexStatBatch::Active();
        batch && size <= kCourtPlayers &&
        batch->HoldsEach(match, game, m_ids.data(), static_cast<size_t>(size), inGame, 1))
        return 1;
    // Normalizes as NormalizeRotation does without changing this const lineup. With six slots and
    // rotation 2, the players go out in slots 2, 3, 4, 5, 0, 1. An empty lineup skips the loop, so
    // the modulo never divides by zero.
    const int start = m_rotation >= 0 && m_rotation < size ? m_rotation : 0;
    TPlrID order[kCourtPlayers];
    const int count = std::min(size, static_cast<int>(kCourtPlayers));
    for (int i = 0; i < count; ++i) order[i] = m_ids[static_cast<size_t>((start + i) % size)];
    return KorvexCreditSetEach(match, game, order, static_cast<size_t>(count), inGame, 1) ? 1 : 0;
}
