/*
 * Gives a period its events as children, numbers it by its place, carries the running state
 * forward from event to event, and stores the base data, a version and then the events.
 */
#include "Korvex/core/pbp/KorvexPeriod.h"

#include <memory>

#include "Korvex/core/pbp/KorvexEvent.h"
#include "Korvex/core/pbp/KorvexGIPRec.h"
#include "Platform/Archive.h"
#include "Platform/Format.h"

IMPLEMENT_RUNTIME_CLASS(CKorvexPeriod, IKorvexEditableObject, 1, false)

namespace {
constexpr int32_t kPeriodVersion = 1;
}

CKorvexEvent* CKorvexPeriod::GetHeadEvent() const { return static_cast<CKorvexEvent*>(GetFirstChild()); }

CKorvexEvent* CKorvexPeriod::GetTailEvent() const { return static_cast<CKorvexEvent*>(GetLastChild()); }

const CRuntimeClass* CKorvexPeriod::GetChildClass() const { return RUNTIME_CLASS(CKorvexEvent); }

int CKorvexPeriod::AddEvent(CKorvexEvent* event, CKorvexEvent* after) {
    // With no `after` the tail event is passed, so the event goes last.
    return AddObject(event, after ? after : GetTailEvent());
}

// Index 0, the first period, gives 1.
int CKorvexPeriod::GetPeriodNum() const { return GetIndex() + 1; }

std::string CKorvexPeriod::GetPlayText() const { return Format("Period %d", GetPeriodNum()); }

void CKorvexPeriod::RecomputeGIP() {
    CKorvexEvent* event = GetHeadEvent();
    if (!event) return;
    std::unique_ptr<IKorvexGIPRec> state(event->CreateGIPRec());
    if (!state) return;
    std::unique_ptr<IKorvexGIPRec> after(event->CreateGIPRec());
    // Two records serve the whole walk: each event takes `state`, `after` gets the state after it,
    // and the swap makes that the next event's start.
    for (; event; event = event->GetNextEvent()) {
        event->PropagateGIP(*state);
        // The last event's after-state is never computed.
        if (!event->GetNextEvent()) break;
        after->CopyFrom(*state);
        event->ComputeGIPAfter(*state, *after);
        state.swap(after);
    }
}

void CKorvexPeriod::Serialize(CArchive& ar) {
    IKorvexEditableObject::Serialize(ar);
    // Loading checks the same version in the place it was written.
    if (ar.IsStoring())
        ar << kPeriodVersion;
    else
        CheckVersion(ar, "CKorvexPeriod", kPeriodVersion);
    SerializeChildren(ar);
}
