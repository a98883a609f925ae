/*
 * Implements the core play: its player slots, matching against a search probe, crediting
 * statistics and persistence. Slot access is bounded by the slots the play actually holds;
 * GetPlayerSlotCount is used only by FillPlayerArray to size them. AddToStat and SetStat choose
 * the match and game with GetStatMatch and GetStatGame and pass the cell on to KorvexAddToStat or
 * KorvexSetStat. Serialize, Assign and IsEqual cover the same set of fields.
 */
#include "KorvexSegment.h"

#include "Archive.h"
#include "KorvexEvent.h"
#include "KorvexSeasonDB.h"
#include "KorvexActiveComp.h"
#include "KorvexStatCells.h"

IMPLEMENT_RUNTIME_CLASS(CKorvexSegment, IKorvexEditableObject, 1, false)

namespace {
constexpr int32_t kVersion = 1;
// More slots than any play has: a larger count means a damaged file.
constexpr uint32_t kMaxSlots = 64;
}  // namespace

CKorvexSegment::CKorvexSegment(const TPbpPlayerArray* players, int playType, int subPlayType)
    : playType_(playType), subPlayType_(subPlayType) {
    // A null array leaves the play with no slots.
    if (players) players_ = *players;
}

// A sport class that overrides GetPlayerSlotCount gets that many slots, each set to 0; any earlier
// ids are dropped.
void CKorvexSegment::FillPlayerArray() { players_.assign(static_cast<size_t>(GetPlayerSlotCount()), 0); }

TPbpPlayerID CKorvexSegment::GetPlayer(int slot) const {
    // Example: a play with 3 slots returns 0 for slot 3 or -1 rather than reading past the array.
    return slot >= 0 && slot < GetSlotCount() ? players_[static_cast<size_t>(slot)] : 0;
}

int CKorvexSegment::SetPlayer(int slot, TPbpPlayerID player) {
    if (slot < 0 || slot >= GetSlotCount()) return 0;
    players_[static_cast<size_t>(slot)] = player;
    return 1;
}

int CKorvexSegment::GetPlridArray(TPbpPlayerArray& out) const {
    out = players_;
    // out is overwritten even when the play has no slots and 0 is returned.
    return players_.empty() ? 0 : 1;
}

CKorvexEvent* CKorvexSegment::GetEvent() const {
    IZorLibEditableObject* p = GetParent();
    return p && p->IsKindOf(RUNTIME_CLASS(CKorvexEvent)) ? static_cast<CKorvexEvent*>(p) : nullptr;
}

bool CKorvexSegment::NeedsPlayer() const {
    // A play with no slots also counts as needing a player.
    for (TPbpPlayerID p : players_)
        if (IsValidPbpID(p)) return false;
    return true;
}

TPbpTeamID CKorvexSegment::GetNextActiveTeam() const {
    return TogglesActiveTeam() ? GActiveTeam::GetCompetitor(TTmID(GetTMID())).GetValue() : GetTMID();
}

bool CKorvexSegment::IsSimilar(const CKorvexSegment& probe, int anySubType) const {
    if (playType_ != probe.playType_) return false;
    if (!anySubType && subPlayType_ != probe.subPlayType_) return false;
    // Only slots where the probe holds a valid id are compared: a probe with 0 in slot 0 and 17 in
    // slot 1 matches any play of the type whose slot 1 holds 17. A probe slot past this play's
    // slots compares against 0 and fails.
    for (int slot = 0; slot < probe.GetSlotCount(); ++slot) {
        TPbpPlayerID wanted = probe.GetPlayer(slot);
        if (IsValidPbpID(wanted) && GetPlayer(slot) != wanted) return false;
    }
    return true;
}

// The cell of the open match (the document's own match when none is open)
// for the play's game (the open game for a play outside the tree).
unsigned long CKorvexSegment::GetStatMatch() const {
    unsigned long open = GKorvexActiveCompClient::GetOpenCompIDValue();
    return open ? open : GetCompID();
}

int CKorvexSegment::GetStatGame() const {
    int game = GetPeriodNum();
    // Example: a play with period 0, entered while game 3 is open, credits game 3.
    return game > 0 ? game : GKorvexActiveCompClient::GetOpenPeriod();
}

int CKorvexSegment::AddToStat(TPbpPlayerID player, const std::string& column, int amount) {
    return KorvexAddToStat(GetStatMatch(), GetStatGame(), TPlrID(player), column, amount);
}

int CKorvexSegment::SetStat(TPbpPlayerID player, const std::string& column, int value) {
    return KorvexSetStat(GetStatMatch(), GetStatGame(), TPlrID(player), column, value);
}

void CKorvexSegment::Serialize(CArchive& ar) {
    IKorvexEditableObject::Serialize(ar);
    if (ar.IsStoring()) {
        // Layout: version, team, type, sub-type, slot count, each slot as 64 bits, coordinates,
        // clock and commentary; the loading branch reads in exactly this order.
        ar << kVersion << static_cast<uint64_t>(team_) << static_cast<int32_t>(playType_)
           << static_cast<int32_t>(subPlayType_) << static_cast<uint32_t>(players_.size());
        for (TPbpPlayerID p : players_) ar << static_cast<uint64_t>(p);
        ar << static_cast<int32_t>(x_) << static_cast<int32_t>(y_) << static_cast<int32_t>(hours_)
           << static_cast<int32_t>(minutes_) << static_cast<int32_t>(seconds_) << commentary_;
        return;
    }
    CheckVersion(ar, "CKorvexSegment", kVersion);
    uint64_t team;
    int32_t type, subType, x, y, h, m, s;
    uint32_t slots;
    ar >> team >> type >> subType >> slots;
    // Checked before any slot is read, so a damaged count cannot size the array beyond 64 slots.
    if (slots > kMaxSlots) CArchive::ThrowFormat("a play with too many player slots");
    ar.CheckCount(slots, sizeof(uint64_t));
    TPbpPlayerArray players(slots);
    for (auto& p : players) {
        uint64_t v;
        ar >> v;
        p = static_cast<TPbpPlayerID>(v);
    }
    ar >> x >> y >> h >> m >> s;
    std::string commentary = ar.ReadString();
    // Fields are assigned only after every read has succeeded, so a read that throws leaves this
    // class's fields as they were.
    team_ = static_cast<TPbpTeamID>(team);
    playType_ = type;
    subPlayType_ = subType;
    players_ = std::move(players);
    x_ = x, y_ = y;
    hours_ = h, minutes_ = m, seconds_ = s;
    commentary_ = std::move(commentary);
}

void CKorvexSegment::Assign(const IZorLibEditableObject& other) {
    IKorvexEditableObject::Assign(other);
    // An object of another kind updates only the base part.
    if (auto* o = dynamic_cast<const CKorvexSegment*>(&other)) {
        team_ = o->team_;
        playType_ = o->playType_;
        subPlayType_ = o->subPlayType_;
        players_ = o->players_;
        x_ = o->x_, y_ = o->y_;
        hours_ = o->hours_, minutes_ = o->minutes_, seconds_ = o->seconds_;
        commentary_ = o->commentary_;
    }
}

bool CKorvexSegment::IsEqual(const IZorLibEditableObject& other) const {
    if (!IKorvexEditableObject::IsEqual(other)) return false;
    const auto& o = static_cast<const CKorvexSegment&>(other);
    // Compares the same fields that Serialize writes and Assign copies.
    return team_ == o.team_ && playType_ == o.playType_ && subPlayType_ == o.subPlayType_ && players_ == o.players_ &&
           x_ == o.x_ && y_ == o.y_ && hours_ == o.hours_ && minutes_ == o.minutes_ && seconds_ == o.seconds_ &&
           commentary_ == o.commentary_;
}
