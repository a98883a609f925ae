#pragma once
// A play: the leaf of the play-by-play tree. The core keeps its team, play
// type, sub-play type, player slots, court coordinates, the clock time it
// was entered at and a commentary; the sport's class says what the play
// means (whether the rally goes on, what it credits).

#include <string>

#include "KorvexEditableObject.h"

class CKorvexEvent;

class CKorvexSegment : public IKorvexEditableObject {
    DECLARE_RUNTIME_CLASS(CKorvexSegment)
public:
    // No player slots: FillPlayerArray or SetPlridArray gives them.
    CKorvexSegment() = default;
    CKorvexSegment(TPbpTeamID team, int playType, int subPlayType)
        : team_(team), playType_(playType), subPlayType_(subPlayType) {}
    // Slots copied from players when given.
    CKorvexSegment(const TPbpPlayerArray* players, int playType, int subPlayType);

    virtual TPbpTeamID GetTMID() const { return team_; }
    void SetTMID(TPbpTeamID team) { team_ = team; }
    int GetPlayType() const { return playType_; }
    void SetPlayType(int type) { playType_ = type; }
    int GetSubPlayType() const { return subPlayType_; }
    void SetSubPlayType(int type) { subPlayType_ = type; }

    // Player slots; a slot may hold 0 (nobody), and for some plays a number
    // that is not a player id (a rotation position, say), kept as it is.
    virtual int GetPlayerSlotCount() const { return 5; }
    // Gives the play GetPlayerSlotCount empty slots.
    void FillPlayerArray();
    int GetSlotCount() const { return static_cast<int>(players_.size()); }
    // The id in a slot; 0 for a slot the play does not have.
    TPbpPlayerID GetPlayer(int slot) const;
    // 1 when the slot exists and was set.
    int SetPlayer(int slot, TPbpPlayerID player);
    const TPbpPlayerArray& GetPlridArray() const { return players_; }
    // Copies the slots into out; 1 when the play has any.
    int GetPlridArray(TPbpPlayerArray& out) const;
    void SetPlridArray(const TPbpPlayerArray& players) { players_ = players; }

    void GetCoordinates(int& x, int& y) const { x = x_, y = y_; }
    void SetCoordinates(int x, int y) { x_ = x, y_ = y; }
    int GetPlayHours() const { return hours_; }
    int GetPlayMinutes() const { return minutes_; }
    int GetPlaySeconds() const { return seconds_; }
    void SetPlayHours(int h) { hours_ = h; }
    void SetPlayMinutes(int m) { minutes_ = m; }
    void SetPlaySeconds(int s) { seconds_ = s; }
    const std::string& GetCommentary() const { return commentary_; }
    void SetCommentary(const std::string& text) { commentary_ = text; }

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
    virtual int AddToStat(TPbpPlayerID player, const std::string& column, int amount);
    // The match and game a credited statistic of this play goes to.
    unsigned long GetStatMatch() const;
    int GetStatGame() const;
    virtual int SetStat(TPbpPlayerID player, const std::string& column, int value);

    void Serialize(CArchive& ar) override;
    void Assign(const IZorLibEditableObject& other) override;
    bool IsEqual(const IZorLibEditableObject& other) const override;

private:
    TPbpTeamID team_ = 0;
    int playType_ = 0;
    int subPlayType_ = 0;
    TPbpPlayerArray players_;
    int x_ = 0;
    int y_ = 0;
    int hours_ = 0;
    int minutes_ = 0;
    int seconds_ = 0;
    std::string commentary_;
};
