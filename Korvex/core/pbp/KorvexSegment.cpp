/*
 * Implements the play's slot storage, undoable slot edits, matching against a search probe, the
 * match and game its statistics go to, and reading, writing, copying and comparing its fields.
 * Every change to the slots is followed by KeepNear, so the near copy always mirrors the first
 * slots. Statistics calls find the match from the open competition and the game from the period
 * two levels up, then pass the cell to KorvexCreditAdd or KorvexCreditSet. Loading reads every
 * field into locals before assigning any, so a read that throws partway leaves the play's own
 * fields as they were.
 */
#include "Korvex/core/pbp/KorvexSegment.h"

#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/pbp/KorvexEvent.h"
#include "Korvex/core/pbp/KorvexPeriod.h"
#include "Korvex/core/pbp/KorvexStatBatch.h"
#include "Korvex/core/records/KorvexActiveComp.h"
#include "Platform/Archive.h"

IMPLEMENT_RUNTIME_CLASS(CKorvexSegment, IKorvexEditableObject, 1, false)

namespace {
constexpr int32_t kSegmentVersion = 1;
// More slots than any play has: a larger count means a damaged file.
constexpr uint32_t kMaxSlots = 64;
}  // namespace

CKorvexSegment::CKorvexSegment(const TPbpPlayerArray* players, int playType, int subPlayType)
    : m_playType(playType), m_subPlayType(subPlayType) {
    // Without players the play starts with no slots; KeepNear then zeroes the whole near copy.
    if (players) m_players = *players;
    KeepNear();
}

void CKorvexSegment::KeepNear() {
    // With 3 slots, m_near holds slots 0 to 2 and m_near[3] and m_near[4] are 0, so GetPlayer
    // reads 0 for them without touching m_players.
    for (int i = 0; i < kNearSlots; ++i) m_near[i] = i < GetSlotCount() ? m_players[static_cast<size_t>(i)] : 0;
}

void CKorvexSegment::FillPlayerArray() {
    // Every slot is reset to 0, and the count comes from GetPlayerSlotCount, which a sport's class
    // may override.
    m_players.assign(static_cast<size_t>(GetPlayerSlotCount()), 0);
    KeepNear();
    NoteDataChange();
}

int CKorvexSegment::SetPlayer(int slot, TPbpPlayerID player) {
    // A slot outside the array is refused with 0; no slot is ever added here.
    if (slot < 0 || slot >= GetSlotCount()) return 0;
    TPbpPlayerID& held = m_players[static_cast<size_t>(slot)];
    // Setting the id already held succeeds without recording an undo step.
    if (held == player) return 1;
    // The old id is captured before the overwrite; undoing puts it back and refreshes the near
    // copy, as a forward change does.
    RememberUndo([this, slot, was = held] {
        m_players[static_cast<size_t>(slot)] = was;
        KeepNear();
        NoteDataChange();
    });
    held = player;
    KeepNear();
    NoteDataChange();
    return 1;
}

int CKorvexSegment::GetPlridArray(TPbpPlayerArray& out) const {
    out = m_players;
    // out is overwritten even when the play has no slots, leaving it empty.
    return m_players.empty() ? 0 : 1;
}

CKorvexEvent* CKorvexSegment::GetEvent() const {
    IZorLibEditableObject* p = GetParent();
    // Null when the play has no parent or its parent is not an event.
    return p && p->IsKindOf(RUNTIME_CLASS(CKorvexEvent)) ? static_cast<CKorvexEvent*>(p) : nullptr;
}

bool CKorvexSegment::NeedsPlayer() const {
    // A slot counts as holding somebody only when IsValidPbpID accepts its value.
    for (TPbpPlayerID p : m_players)
        if (IsValidPbpID(p)) return false;
    return true;
}

TPbpTeamID CKorvexSegment::GetNextActiveTeam() const {
    return TogglesActiveTeam() ? GActiveTeam::GetCompetitor(TTmID(GetTMID())).GetValue() : GetTMID();
}

bool CKorvexSegment::IsSimilar(const CKorvexSegment& probe, int anySubType) const {
    if (m_playType != probe.m_playType) return false;
    if (!anySubType && m_subPlayType != probe.m_subPlayType) return false;
    for (int slot = 0; slot < probe.GetSlotCount(); ++slot) {
        TPbpPlayerID wanted = probe.GetPlayer(slot);
        // Probe slots whose value IsValidPbpID rejects are wildcards and match any id here.
        if (IsValidPbpID(wanted) && GetPlayer(slot) != wanted) return false;
    }
    return true;
}

// The cell of the open match (the document's own match when none is open)
// for the play's game (the open game for a play outside the tree).
unsigned long CKorvexSegment::GetStatMatch() const {
    unsigned long open = GKorvexActiveCompClient::GetOpenCompIDValue();
    // An open id of 0 means no match is open, so the play's own competition is used.
    return open ? open : GetCompID();
}

int CKorvexSegment::GetStatGame() const {
    // A play lies in an event of a game: the game two steps up is asked
    // straight away (every play credited asks), anything else goes up the
    // tree.
    const IZorLibEditableObject* event = GetParent();
    const IZorLibEditableObject* period = event ? event->GetParent() : nullptr;
    const auto number = [&] {
        // A parent period numbered 3 gives game 3; a number of 0 or less falls back to the play's
        // own period number, and if that is also not positive, to the open period.
        const int game = period && period->IsKindOf(RUNTIME_CLASS(CKorvexPeriod))
                             ? static_cast<const CKorvexPeriod*>(period)->GetPeriodNum()
                             : GetPeriodNum();
        return game > 0 ? game : GKorvexActiveCompClient::GetOpenPeriod();
    };
    // A rebuild asks once per game.
    return CKorvexStatBatch::GameOfActive(period, number);
}

int CKorvexSegment::AddToStat(TPbpPlayerID player, const std::string& column, int amount) {
    return KorvexCreditAdd(GetStatMatch(), GetStatGame(), TPlrID(player), column, amount);
}

int CKorvexSegment::SetStat(TPbpPlayerID player, const std::string& column, int value) {
    return KorvexCreditSet(GetStatMatch(), GetStatGame(), TPlrID(player), column, value);
}

void CKorvexSegment::Serialize(CArchive& ar) {
    IKorvexEditableObject::Serialize(ar);
    if (ar.IsStoring()) {
        // The order written here is the order loading reads: team and player ids widened to 64
        // bits, the other numbers to 32 bits, the commentary last.
        ar << kSegmentVersion << static_cast<uint64_t>(m_team) << static_cast<int32_t>(m_playType)
           << static_cast<int32_t>(m_subPlayType) << static_cast<uint32_t>(m_players.size());
        for (TPbpPlayerID p : m_players) ar << static_cast<uint64_t>(p);
        ar << static_cast<int32_t>(m_x) << static_cast<int32_t>(m_y) << static_cast<int32_t>(m_hours)
           << static_cast<int32_t>(m_minutes) << static_cast<int32_t>(m_seconds) << m_commentary;
        return;
    }
    CheckVersion(ar, "CKorvexSegment", kSegmentVersion);
    uint64_t team;
    int32_t type, subType, x, y, h, m, s;
    uint32_t slots;
    ar >> team >> type >> subType >> slots;
    // The count is bounded before the array is sized from it.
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
    // Fields are assigned only after every read succeeded.
    m_team = static_cast<TPbpTeamID>(team);
    m_playType = type;
    m_subPlayType = subType;
    m_players = std::move(players);
    KeepNear();
    m_x = x, m_y = y;
    m_hours = h, m_minutes = m, m_seconds = s;
    m_commentary = std::move(commentary);
}

void CKorvexSegment::Assign(const IZorLibEditableObject& other) {
    IKorvexEditableObject::Assign(other);
    // When other is not a play, only the base part is copied.
    if (auto* o = dynamic_cast<const CKorvexSegment*>(&other)) {
        m_team = o->m_team;
        m_playType = o->m_playType;
        m_subPlayType = o->m_subPlayType;
        m_players = o->m_players;
        KeepNear();
        m_x = o->m_x, m_y = o->m_y;
        m_hours = o->m_hours, m_minutes = o->m_minutes, m_seconds = o->m_seconds;
        m_commentary = o->m_commentary;
    }
}

bool CKorvexSegment::IsEqual(const IZorLibEditableObject& other) const {
    if (!IKorvexEditableObject::IsEqual(other)) return false;
    const auto& o = static_cast<const CKorvexSegment&>(other);
    // m_near is not compared because it is derived from m_players.
    return m_team == o.m_team && m_playType == o.m_playType && m_subPlayType == o.m_subPlayType &&
           m_players == o.m_players && m_x == o.m_x && m_y == o.m_y && m_hours == o.m_hours &&
           m_minutes == o.m_minutes && m_seconds == o.m_seconds && m_commentary == o.m_commentary;
}
