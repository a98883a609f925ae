#pragma once
// A period of the match (a game, in volleyball), holding its events. Its
// number is its place among the match's periods, never stored.

#include "Korvex/core/pbp/KorvexEditableObject.h"

class CKorvexEvent;

class CKorvexPeriod : public IKorvexEditableObject {
    DECLARE_RUNTIME_CLASS(CKorvexPeriod)
public:
    // The value is not kept: a period's number follows from its place.
    explicit CKorvexPeriod(int = 0) {}

    CKorvexEvent* GetHeadEvent() const;
    CKorvexEvent* GetTailEvent() const;
    int NumberOfEvents() const { return GetChildCount(); }
    CKorvexPeriod* GetPrevPeriod() const { return static_cast<CKorvexPeriod*>(GetPrev()); }
    CKorvexPeriod* GetNextPeriod() const { return static_cast<CKorvexPeriod*>(GetNext()); }

    // Places an event right after `after` (one of this period's events), or
    // last when after is null. 1 when placed (the period owns it), else 0.
    [[nodiscard]] virtual int AddEvent(CKorvexEvent* event, CKorvexEvent* after);

    // 1 for the first period of the match, one more for each next one.
    int GetPeriodNum() const override;
    std::string GetPlayText() const override;

    // Gives every event the running state in force when it begins, from the
    // start of the period: the first event gets a new record from its
    // CreateGIPRec, each next one the state after the event before it. The
    // sport's period may start differently. Nothing happens when the events
    // keep no running state.
    virtual void RecomputeGIP();
    // Recomputes all the events derive from their plays (the running state,
    // and what the sport's events keep besides), after the events changed
    // without the upkeep that follows an edit: when an action is undone.
    virtual void Recompute() { RecomputeGIP(); }

    void Serialize(CArchive& ar) override;

protected:
    const CRuntimeClass* GetChildClass() const override;
};
