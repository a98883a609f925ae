#pragma once
// A play: the leaf of the play-by-play tree. The core keeps its team, play
// type, sub-play type, player slots, court coordinates, the clock time it
// was entered at and a commentary; the sport's class says what the play
// means (whether the rally goes on, what it credits).

#include <string>

#include "Korvex/core/pbp/KorvexEditableObject.h"

class CKorvexEvent;

class CKorvexSegment : public IKorvexEditableObject {
    DECLARE_RUNTIME_CLASS(CKorvexSegment)
public:
    // No player slots: FillPlayerArray or SetPlridArray gives them.
    CKorvexSegment() = default;
    CKorvexSegment(TPbpTeamID team, int playType, int subPlayType)
        : m_team(team), m_playType(playType), m_subPlayType(subPlayType) {}
    // Slots copied from players when given.
    CKorvexSegment(const TPbpPlayerArray* players, int playType, int subPlayType);

    virtual TPbpTeamID GetTMID() const { return m_team; }
    void SetTMID(TPbpTeamID team) { m_team = team, NoteDataChange(); }
    int GetPlayType() const { return m_playType; }
    void SetPlayType(int type) { m_playType = type, NoteDataChange(); }
    int GetSubPlayType() const { return m_subPlayType; }
    void SetSubPlayType(int type) { m_subPlayType = type, NoteDataChange(); }

    // Player slots; a slot may hold 0 (nobody), and for some plays a number
    // that is not a player id (a rotation position, say), kept as it is.
    virtual int GetPlayerSlotCount() const { return 5; }
    // Gives the play GetPlayerSlotCount empty slots.
    void FillPlayerArray();
    int GetSlotCount() const { return static_cast<int>(m_players.size()); }
    // The id in a slot; 0 for a slot the play does not have.
    TPbpPlayerID GetPlayer(int slot) const {
        // The near slots the play does not have read as 0 (KeepNear).
        if (static_cast<unsigned>(slot) < static_cast<unsigned>(kNearSlots)) return m_near[slot];
        if (slot < 0 || slot >= GetSlotCount()) return 0;
        return m_players[static_cast<size_t>(slot)];
    }
    // 1 when the slot exists and was set.
    int SetPlayer(int slot, TPbpPlayerID player);
    const TPbpPlayerArray& GetPlridArray() const { return m_players; }
    // Copies the slots into out; 1 when the play has any.
    int GetPlridArray(TPbpPlayerArray& out) const;
    void SetPlridArray(const TPbpPlayerArray& players) { m_players = players, KeepNear(), NoteDataChange(); }

    void GetCoordinates(int& x, int& y) const { x = m_x, y = m_y; }
    void SetCoordinates(int x, int y) { m_x = x, m_y = y, NoteDataChange(); }
    int GetPlayHours() const { return m_hours; }
    int GetPlayMinutes() const { return m_minutes; }
    int GetPlaySeconds() const { return m_seconds; }
    void SetPlayHours(int h) { m_hours = h, NoteDataChange(); }
    void SetPlayMinutes(int m) { m_minutes = m, NoteDataChange(); }
    void SetPlaySeconds(int s) { m_seconds = s, NoteDataChange(); }
    const std::string& GetCommentary() const { return m_commentary; }
    void SetCommentary(const std::string& text) { m_commentary = text, NoteDataChange(); }

    CKorvexEvent* GetEvent() const;
    // The plays before and after this one in its event.
    CKorvexSegment* GetPrevSegment() const { return static_cast<CKorvexSegment*>(GetPrev()); }
    CKorvexSegment* GetNextSegment() const { return static_cast<CKorvexSegment*>(GetNext()); }

    // What the play means, answered by the sport's class.
    virtual int ContinuesRally() const { return 0; }
    virtual int TogglesActiveTeam() const { return 0; }
    virtual int IsSubOrStarter() const { return 0; }
    // True when no slot holds anybody yet.
    virtual bool NeedsPlayer() const;
    // The team that enters the play after this one: the other team of the
    // match when this play hands the entry side over, else this play's team.
    TPbpTeamID GetNextActiveTeam() const;

    // True when this play matches a search probe: the same play type, the
    // same sub-play type unless anySubType, and in every slot where the probe
    // holds somebody, the same id.
    virtual bool IsSimilar(const CKorvexSegment& probe, int anySubType) const;

    // One statistic cell of a player in this play's period of the match
    // (SEASON): adds the amount, or sets the value. Nonzero on success; a
    // failure has been shown to the user.
    [[nodiscard]] virtual int AddToStat(TPbpPlayerID player, const std::string& column, int amount);
    // The match and game a credited statistic of this play goes to.
    unsigned long GetStatMatch() const;
    int GetStatGame() const;
    [[nodiscard]] virtual int SetStat(TPbpPlayerID player, const std::string& column, int value);

    void Serialize(CArchive& ar) override;
    void Assign(const IZorLibEditableObject& other) override;
    bool IsEqual(const IZorLibEditableObject& other) const override;

private:
    // The first slots are also kept in the object itself (the rest read as
    // 0), where a walk of a long match reads them with the play: the slots'
    // own block lies elsewhere in memory. KeepNear copies them after every
    // change of the slots.
    static constexpr int kNearSlots = 5;
    void KeepNear();

    TPbpTeamID m_team = 0;
    int m_playType = 0;
    int m_subPlayType = 0;
    TPbpPlayerID m_near[kNearSlots] = {};
    TPbpPlayerArray m_players;
    int m_x = 0;
    int m_y = 0;
    int m_hours = 0;
    int m_minutes = 0;
    int m_seconds = 0;
    std::string m_commentary;
};
