/*
 * Implements an event's undoable setters, its links to plays and period, the core's kind tests,
 * archiving, and the hand-on of running state from event to event through the sport's virtual
 * running-state methods, which the core leaves empty.
 */
#include "Korvex/core/pbp/KorvexEvent.h"

#include <memory>

#include "Korvex/core/pbp/KorvexGIPRec.h"
#include "Korvex/core/pbp/KorvexPeriod.h"
#include "Korvex/core/pbp/KorvexSegment.h"
#include "Platform/Archive.h"
#include "Platform/Format.h"

IMPLEMENT_RUNTIME_CLASS(CKorvexEvent, IKorvexEditableObject, 1, false)

namespace {
constexpr int32_t kEventVersion = 1;
}

void CKorvexEvent::SetEventType(int kind) {
    if (kind == m_kind) return;
    RememberUndo([this, was = m_kind] {
        m_kind = was;
        NoteDataChange();
    });
    m_kind = kind;
    NoteDataChange();
}

void CKorvexEvent::SetTeamid(TPbpTeamID team) {
    if (team == m_team) return;
    RememberUndo([this, was = m_team] {
        m_team = was;
        NoteDataChange();
    });
    m_team = team;
    NoteDataChange();
}

// The cast takes every child to be a play, the class GetChildClass names.
CKorvexSegment* CKorvexEvent::GetHeadSegment() const { return static_cast<CKorvexSegment*>(GetFirstChild()); }

CKorvexSegment* CKorvexEvent::GetTailSegment() const { return static_cast<CKorvexSegment*>(GetLastChild()); }

CKorvexPeriod* CKorvexEvent::GetPeriod() const {
    IZorLibEditableObject* p = GetParent();
    return p && p->IsKindOf(RUNTIME_CLASS(CKorvexPeriod)) ? static_cast<CKorvexPeriod*>(p) : nullptr;
}

const CRuntimeClass* CKorvexEvent::GetChildClass() const { return RUNTIME_CLASS(CKorvexSegment); }

int CKorvexEvent::AddSegment(CKorvexSegment* play, CKorvexSegment* after) {
    return AddObject(play, after ? after : GetTailSegment());
}

bool CKorvexEvent::CanAcceptSub() const {
    return m_kind == eEventSubs || m_kind == eEventHomeStarters || m_kind == eEventVisitorStarters;
}

bool CKorvexEvent::IsStartingLineup() const { return m_kind == eEventHomeStarters || m_kind == eEventVisitorStarters; }

bool CKorvexEvent::IsRallyEvent() const { return m_kind == eEventDummy || m_kind == eEventRally; }

void CKorvexEvent::TakeRunningState() {
    std::unique_ptr<IKorvexGIPRec> state(CreateGIPRec());
    // The core's CreateGIPRec gives nullptr, so without a sport's event class nothing is handed
    // on.
    if (!state) return;
    // With no event before, the record stays new: the state a period's first event starts from.
    if (CKorvexEvent* prev = GetPrevEvent()) prev->ComputeGIP(*state);
    PropagateGIP(*state);
    if (CKorvexEvent* next = GetNextEvent()) {
        std::unique_ptr<IKorvexGIPRec> after(CreateGIPRec());
        // after starts as a copy of the state this event begins with, then ComputeGIPAfter gives
        // the state the next event begins with.
        after->CopyFrom(*state);
        ComputeGIPAfter(*state, *after);
        next->PropagateGIP(*after);
    }
}

// Index counts from 0 and the text from 1, so the event at index 0 reads "Event 1".
std::string CKorvexEvent::GetPlayText() const { return Format("Event %d", GetIndex() + 1); }

void CKorvexEvent::Serialize(CArchive& ar) {
    IKorvexEditableObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar << kEventVersion << static_cast<int32_t>(m_kind) << static_cast<uint64_t>(m_team);
    } else {
        // Read in the stored order; the base's load already noted the data change, so fields are
        // set directly.
        CheckVersion(ar, "CKorvexEvent", kEventVersion);
        int32_t kind;
        uint64_t team;
        ar >> kind >> team;
        m_kind = kind;
        m_team = static_cast<TPbpTeamID>(team);
    }
    SerializeChildren(ar);
}

void CKorvexEvent::Assign(const IZorLibEditableObject& other) {
    IKorvexEditableObject::Assign(other);
    // From an object that is not an event, only the base fields are copied.
    if (auto* o = dynamic_cast<const CKorvexEvent*>(&other)) {
        m_kind = o->m_kind;
        m_team = o->m_team;
    }
}

bool CKorvexEvent::IsEqual(const IZorLibEditableObject& other) const {
    if (!IKorvexEditableObject::IsEqual(other)) return false;
    const auto& o = static_cast<const CKorvexEvent&>(other);
    return m_kind == o.m_kind && m_team == o.m_team;
}
