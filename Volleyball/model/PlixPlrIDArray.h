#pragma once
// One team's on-court lineup: six player slots in the order the players were
// placed, and the rotation index, the slot of the current server. Rotation
// order is the slot order read from the rotation index, wrapping to slot 0.
// A lineup is a value recomputed from the play-by-play whenever it is wanted;
// it is never stored. User-interface thread.

#include <string>

#include "Korvex/core/records/KorvexIds.h"
#include "Platform/SmallArray.h"

class CPlixPlrIDArray {
public:
    static constexpr int kCourtPlayers = 6;

    // Six empty slots, rotation index 0.
    CPlixPlrIDArray();
    // The ids of a plain player array (its slots up to its last valid id, at
    // least six), rotation index 0.
    explicit CPlixPlrIDArray(const TPlrIDArray& ids);
    CPlixPlrIDArray(const CPlixPlrIDArray&) = default;
    CPlixPlrIDArray& operator=(const CPlixPlrIDArray&) = default;

    // Takes another lineup's ids and keeps this lineup's rotation index.
    void AssignIds(const CPlixPlrIDArray& other);
    // Takes a plain array's ids (as the constructor does) and keeps this
    // lineup's rotation index.
    void AssignIds(const TPlrIDArray& ids);
    // The ids as a plain player array.
    TPlrIDArray ToPlrIDArray() const;

    // Lineups compare by their ids; the rotation index takes no part.
    bool operator==(const CPlixPlrIDArray& other) const { return m_ids == other.m_ids; }
    bool operator!=(const CPlixPlrIDArray& other) const { return !(*this == other); }

    // The slots as a growable array.
    int GetSize() const { return static_cast<int>(m_ids.size()); }
    // The id in a slot; the empty id for a slot the lineup does not have.
    TPlrID GetAt(int slot) const;
    void SetAt(int slot, TPlrID player);
    // Appends a slot.
    int Add(TPlrID player);
    void RemoveAll() { m_ids.clear(); }
    // Grows with empty slots or drops slots from the end.
    void SetSize(int size);
    // Empties every slot, keeping their number.
    void ZeroPlayers();
    // The slot of a player (the empty id finds an empty slot), or -1.
    int Find(TPlrID player) const;
    bool Member(TPlrID player) const { return Find(player) >= 0; }

    int GetRotationIndex() const { return m_rotation; }
    void SetRotationIndex(int index) { m_rotation = index; }
    // Brings a rotation index outside the slots back to 0; returns it.
    int NormalizeRotation();

    // Fills `order` with the players in rotation order (ids only; its own
    // rotation index is left alone).
    void GetRotationOrder(CPlixPlrIDArray& order) const;
    // Puts the lineup into rotation order, then turns it until the player is
    // in slot 0 (the empty id: one place). False, leaving the lineup in
    // rotation order, when the player is not on court. Rotation index 0
    // after success.
    bool RotateToFront(TPlrID player);
    // The player after the given one in slot order (slot 0 after the last
    // slot or for a player not on court); with the empty id, the player after
    // the server.
    TPlrID NextPlayer(TPlrID player) const;
    // Points the rotation index at the player's slot; false when not on court.
    bool SetRotationTo(TPlrID player);
    // 0 for the server, 1 for the next in rotation ..., -1 when not on court.
    int GetRotationPosition(TPlrID player) const;
    // Puts the incoming player into the outgoing player's slot; false when
    // the outgoing player is not on court.
    bool SubstitutePlayer(TPlrID in, TPlrID out);
    // Exactly six slots, each with a valid player.
    bool IsComplete() const;
    // The first of the six slots without a valid player; 0 when all are full.
    int FirstEmptySlot() const;

    // Places a starter in the first free slot: the slot, or -1 (with a
    // message when the player is already on court).
    int AddPlayer(TPlrID player);
    // Places a starter at rotation position 0-5. Refused with a message when
    // the player is already on court or the position is taken; without one
    // for a position outside 0-5.
    bool SetAtPosition(int position, TPlrID player);

    // The team of the first valid player; the null team when none is valid.
    TTmID GetLineupTeam() const;
    // Writes 1 into INGAME of a game of the open match (the open game when
    // game is 0) for every valid player; 1 when every write succeeded, 0
    // at the first that failed.
    [[nodiscard]] int MarkInGame(int game = 0) const;

    static const char* const kAlreadyInGame;  // " Is Already In The Game And Can Not Be Subbed In"
    static const char* const kPositionTaken;  // " Is Already In The Game in the Selected Rotation Position"

private:
    // Six slots in the lineup itself: a long match's events keep two
    // lineups each, read one after another by a rebuild.
    CSmallArray<TPlrID, kCourtPlayers> m_ids;
    int m_rotation = 0;
};

// Shows a lineup refusal: the player's last name followed by the fixed text,
// in a message box with an OK button.
void ShowLineupMessage(TPlrID player, const char* text);
