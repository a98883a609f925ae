/*
 * Implements the event node of the play-by-play tree. An event is held by a period and holds
 * segments, and it adds a kind and a team that it stores, copies and compares on top of the base
 * object. TakeRunningState passes the GIP record from the preceding event through this one to the
 * next. That way an event placed mid-period starts from the state before it and hands on the state
 * after it.
 */
#include "KorvexEvent.h"

#include <memory>

#include "Archive.h"
#include "Format.h"
#include "KorvexGIPRec.h"
#include "KorvexPeriod.h"
#include "KorvexSegment.h"

IMPLEMENT_RUNTIME_CLASS(CKorvexEvent, IKorvexEditableObject, 1, false)

namespace {
// Written ahead of the kind and team and checked on loading, so this number goes with that stored
// layout.
constexpr int32_t kVersion = 1;
}

CKorvexSegment* CKorvexEvent::GetHeadSegment() const { return static_cast<CKorvexSegment*>(GetFirstChild()); }

CKorvexSegment* CKorvexEvent::GetTailSegment() const { return static_cast<CKorvexSegment*>(GetLastChild()); }

CKorvexPeriod* CKorvexEvent::GetPeriod() const {
    IZorLibEditableObject* p = GetParent();
    return p && p->IsKindOf(RUNTIME_CLASS(CKorvexPeriod)) ? static_cast<CKorvexPeriod*>(p) : nullptr;
}

const CRuntimeClass* CKorvexEvent::GetChildClass() const { return RUNTIME_CLASS(CKorvexSegment); }

// Without after, the segment is appended after the current tail segment.
int CKorvexEvent::AddSegment(CKorvexSegment* play, CKorvexSegment* after) {
    return AddObject(play, after ? after : GetTailSegment());
}

bool CKorvexEvent::CanAcceptSub() const {
    return kind_ == eEventSubs || kind_ == eEventHomeStarters || kind_ == eEventVisitorStarters;
}

bool CKorvexEvent::IsStartingLineup() const {
    return kind_ == eEventHomeStarters || kind_ == eEventVisitorStarters;
}

bool CKorvexEvent::IsRallyEvent() const { return kind_ == eEventDummy || kind_ == eEventRally; }

void CKorvexEvent::TakeRunningState() {
    std::unique_ptr<IKorvexGIPRec> state(CreateGIPRec());
    // With no record from CreateGIPRec, neither this event nor its neighbours are touched.
    if (!state) return;
    // With no earlier event, the record stays as CreateGIPRec made it.
    if (CKorvexEvent* prev = GetPrevEvent()) prev->ComputeGIP(*state);
    PropagateGIP(*state);
    if (CKorvexEvent* next = GetNextEvent()) {
        // This event's own result is computed only after it has taken the incoming state, so the
        // next event sees the state as it stands after this one.
        ComputeGIP(*state);
        next->PropagateGIP(*state);
    }
}

std::string CKorvexEvent::GetPlayText() const {
    int n = 1;
    // The position is counted from the front, starting at 1: an event with two earlier siblings
    // reads "Event 3".
    for (const IZorLibEditableObject* e = GetPrev(); e; e = e->GetPrev()) ++n;
    return Format("Event %d", n);
}

void CKorvexEvent::Serialize(CArchive& ar) {
    IKorvexEditableObject::Serialize(ar);
    if (ar.IsStoring()) {
        // The team is written as 64 bits, so the stored width does not depend on the size of
        // unsigned long. Loading reads the fields back in this same order.
        ar << kVersion << static_cast<int32_t>(kind_) << static_cast<uint64_t>(team_);
    } else {
        CheckVersion(ar, "CKorvexEvent", kVersion);
        int32_t kind;
        uint64_t team;
        ar >> kind >> team;
        kind_ = kind;
        team_ = static_cast<TPbpTeamID>(team);
    }
    SerializeChildren(ar);
}

void CKorvexEvent::Assign(const IZorLibEditableObject& other) {
    IKorvexEditableObject::Assign(other);
    // The base part is always copied; kind and team are copied only when other is an event.
    if (auto* o = dynamic_cast<const CKorvexEvent*>(&other)) {
        kind_ = o->kind_;
        team_ = o->team_;
    }
}

bool CKorvexEvent::IsEqual(const IZorLibEditableObject& other) const {
    if (!IKorvexEditableObject::IsEqual(other)) return false;
    const auto& o = static_cast<const CKorvexEvent&>(other);
    return kind_ == o.kind_ && team_ == o.team_;
}
