#pragma once
// An event of a period: a rally, a time-out, a card, a change of scoring,
// the end of the period or match, a group of substitutions or a starting
// lineup. It holds its plays, its kind and the team it belongs to.

#include <string>

#include "Korvex/core/pbp/KorvexEditableObject.h"

class CKorvexPeriod;
class CKorvexSegment;
class IKorvexGIPRec;

enum eEventClass {
    eEventDummy = 0,
    eEventRally = 1,
    eEventTimeOut = 2,
    eEventCard = 3,
    eEventRallyScoring = 4,
    eEventEndOfPeriod = 5,
    eEventEndOfComp = 6,
    eEventSubs = 7,
    eEventHomeStarters = 8,
    eEventVisitorStarters = 9,
};

class CKorvexEvent : public IKorvexEditableObject {
    DECLARE_RUNTIME_CLASS(CKorvexEvent)
public:
    CKorvexEvent() = default;
    CKorvexEvent(int kind, TPbpTeamID team) : m_kind(kind), m_team(team) {}

    int GetEventType() const { return m_kind; }
    void SetEventType(int kind);
    TPbpTeamID GetTeamid() const { return m_team; }
    virtual void SetTeamid(TPbpTeamID team);

    CKorvexSegment* GetHeadSegment() const;
    CKorvexSegment* GetTailSegment() const;
    int NumberOfSegments() const { return GetChildCount(); }
    CKorvexEvent* GetPrevEvent() const { return static_cast<CKorvexEvent*>(GetPrev()); }
    CKorvexEvent* GetNextEvent() const { return static_cast<CKorvexEvent*>(GetNext()); }
    CKorvexPeriod* GetPeriod() const;

    // Places a play right after `after` (one of this event's plays), or last
    // when after is null, through AddObject so the sport's checks apply.
    // 1 when placed (the event owns it), else 0 and the caller keeps it.
    [[nodiscard]] virtual int AddSegment(CKorvexSegment* play, CKorvexSegment* after);

    // Kinds as the core sees them; the sport may answer otherwise.
    virtual bool NeedsSegments() const { return !HasChildren(); }
    virtual bool CanAcceptSub() const;
    virtual bool IsStartingLineup() const;
    virtual bool HasSubs() const { return CanAcceptSub() && HasChildren(); }
    virtual bool IsRallyEvent() const;
    virtual bool IsOpenForPlays() const { return NeedsSegments(); }
    bool IsEndOfPeriod() const { return m_kind == eEventEndOfPeriod; }

    // The running state, kept by the sport's event class. The core keeps
    // none: CreateGIPRec gives nullptr and the other three do nothing.
    // A new record, the one a period's first event starts from; caller owns.
    virtual IKorvexGIPRec* CreateGIPRec() const { return nullptr; }
    // The state after this event, into out.
    virtual void ComputeGIP(IKorvexGIPRec& out) const { (void)out; }
    // The same, given the state this event begins with (the state after the
    // event before it): what a pass through the events of a period hands on
    // from one to the next. The sport may answer without walking back.
    virtual void ComputeGIPAfter(const IKorvexGIPRec& before, IKorvexGIPRec& out) const {
        (void)before;
        ComputeGIP(out);
    }
    // The state stored in this event (in force when it begins), into out.
    virtual void GetGIPRec(IKorvexGIPRec& out) const { (void)out; }
    // Stores the state in force when this event begins and carries a change
    // on to the later events of the period.
    virtual void PropagateGIP(const IKorvexGIPRec& before) { (void)before; }
    // Takes the state in force when this event begins from the event before
    // it (a new record, 0-0, when it is the period's first) and carries it
    // on through the later events; for an event just placed or the event
    // after one just removed.
    void TakeRunningState();

    std::string GetPlayText() const override;
    void Serialize(CArchive& ar) override;
    void Assign(const IZorLibEditableObject& other) override;
    bool IsEqual(const IZorLibEditableObject& other) const override;

protected:
    const CRuntimeClass* GetChildClass() const override;
    // What a game's events work out (running lineups, scoring mode, their
    // numbers) runs on from one event to the next.
    bool IsRunningStep() const override { return true; }

private:
    int m_kind = eEventDummy;
    TPbpTeamID m_team = 0;
};
