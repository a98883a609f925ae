#include "PlixPlrIDArray.h"

#include <algorithm>

#include "KorvexActiveComp.h"
#include "KorvexStatCells.h"
#include "UIService.h"

const char* const CPlixPlrIDArray::kAlreadyInGame = " Is Already In The Game And Can Not Be Subbed In";
const char* const CPlixPlrIDArray::kPositionTaken = " Is Already In The Game in the Selected Rotation Position";

void ShowLineupMessage(TPlrID player, const char* text) {
    GetUIService().MessageBox(player.GetLastName() + text, "", MB_OK);
}

CPlixPlrIDArray::CPlixPlrIDArray() : ids_(kCourtPlayers) {}

CPlixPlrIDArray::CPlixPlrIDArray(const TPlrIDArray& ids) { AssignIds(ids); }

void CPlixPlrIDArray::AssignIds(const CPlixPlrIDArray& other) { ids_ = other.ids_; }

void CPlixPlrIDArray::AssignIds(const TPlrIDArray& ids) {
    size_t used = 0;
    for (size_t i = 0; i < ids.GetSize(); ++i)
        if (ids[i].IsValid()) used = i + 1;
    ids_.assign(std::max<size_t>(used, kCourtPlayers), TPlrID());
    for (size_t i = 0; i < used; ++i) ids_[i] = ids[i];
}

TPlrIDArray CPlixPlrIDArray::ToPlrIDArray() const {
    TPlrIDArray out;
    for (size_t i = 0; i < ids_.size() && i < out.GetSize(); ++i) out[i] = ids_[i];
    return out;
}

TPlrID CPlixPlrIDArray::GetAt(int slot) const {
    return slot >= 0 && slot < GetSize() ? ids_[static_cast<size_t>(slot)] : TPlrID();
}

void CPlixPlrIDArray::SetAt(int slot, TPlrID player) {
    if (slot < 0) return;
    if (slot >= GetSize()) SetSize(slot + 1);
    ids_[static_cast<size_t>(slot)] = player;
}

int CPlixPlrIDArray::Add(TPlrID player) {
    ids_.push_back(player);
    return GetSize() - 1;
}

void CPlixPlrIDArray::SetSize(int size) { ids_.resize(static_cast<size_t>(std::max(size, 0))); }

void CPlixPlrIDArray::ZeroPlayers() { std::fill(ids_.begin(), ids_.end(), TPlrID()); }

int CPlixPlrIDArray::Find(TPlrID player) const {
    auto it = std::find(ids_.begin(), ids_.end(), player);
    return it == ids_.end() ? -1 : static_cast<int>(it - ids_.begin());
}

int CPlixPlrIDArray::NormalizeRotation() {
    if (rotation_ < 0 || rotation_ >= GetSize()) rotation_ = 0;
    return rotation_;
}

void CPlixPlrIDArray::GetRotationOrder(CPlixPlrIDArray& order) const {
    CPlixPlrIDArray self(*this);  // order may be this lineup
    int start = self.NormalizeRotation();
    order.RemoveAll();
    for (int i = start; i < self.GetSize(); ++i) order.Add(self.GetAt(i));
    for (int i = 0; i < start; ++i) order.Add(self.GetAt(i));
}

bool CPlixPlrIDArray::RotateToFront(TPlrID player) {
    CPlixPlrIDArray order;
    GetRotationOrder(order);
    ids_ = order.ids_;
    if (player.IsValid()) {
        int slot = Find(player);
        if (slot < 0) return false;
        std::rotate(ids_.begin(), ids_.begin() + slot, ids_.end());
    } else if (!ids_.empty()) {
        std::rotate(ids_.begin(), ids_.begin() + 1, ids_.end());
    }
    rotation_ = 0;
    return true;
}

TPlrID CPlixPlrIDArray::NextPlayer(TPlrID player) const {
    if (ids_.empty()) return TPlrID();
    int from = player.IsValid() ? Find(player) : rotation_;
    if (from < 0 || from + 1 >= GetSize()) return ids_.front();
    return ids_[static_cast<size_t>(from + 1)];
}

bool CPlixPlrIDArray::SetRotationTo(TPlrID player) {
    int slot = Find(player);
    if (slot < 0) return false;
    rotation_ = slot;
    return true;
}

int CPlixPlrIDArray::GetRotationPosition(TPlrID player) const {
    int slot = Find(player);
    if (slot < 0) return -1;
    int position = slot - rotation_;
    return position < 0 ? position + kCourtPlayers : position;
}

bool CPlixPlrIDArray::SubstitutePlayer(TPlrID in, TPlrID out) {
    int slot = Find(out);
    if (slot < 0) return false;
    ids_[static_cast<size_t>(slot)] = in;
    return true;
}

bool CPlixPlrIDArray::IsComplete() const {
    return GetSize() == kCourtPlayers && std::all_of(ids_.begin(), ids_.end(), [](TPlrID p) { return p.IsValid(); });
}

int CPlixPlrIDArray::FirstEmptySlot() const {
    for (int i = 0; i < kCourtPlayers; ++i)
        if (!GetAt(i).IsValid()) return i;
    return 0;
}

int CPlixPlrIDArray::AddPlayer(TPlrID player) {
    if (player.IsValid() && Member(player)) {
        ShowLineupMessage(player, kAlreadyInGame);
        return -1;
    }
    if (GetSize() == kCourtPlayers) {
        for (int i = 0; i < kCourtPlayers; ++i) {
            if (!ids_[static_cast<size_t>(i)].IsValid()) {
                ids_[static_cast<size_t>(i)] = player;
                return i;
            }
        }
        return -1;
    }
    if (GetSize() < kCourtPlayers) return Add(player);
    return -1;
}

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

TTmID CPlixPlrIDArray::GetLineupTeam() const {
    for (TPlrID p : ids_)
        if (p.IsValid()) return p.GetTeam();
    return TTmID();
}

int CPlixPlrIDArray::MarkInGame(int game) const {
    CPlixPlrIDArray order;
    GetRotationOrder(order);
    const unsigned long match = GKorvexActiveCompClient::GetOpenCompIDValue();
    if (game <= 0) game = GKorvexActiveCompClient::GetOpenPeriod();
    int ok = 1;
    for (int i = 0; i < order.GetSize() && i < kCourtPlayers; ++i)
        if (order.GetAt(i).IsValid() && !KorvexSetStat(match, game, order.GetAt(i), "INGAME", 1)) ok = 0;
    return ok;
}
