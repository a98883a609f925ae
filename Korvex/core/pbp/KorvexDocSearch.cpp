/*
 * Searches forward from the current object for a play similar to a probe, skipping the probe
 * itself.
 */
#include "Korvex/core/pbp/KorvexDocSearch.h"

#include "Korvex/core/pbp/KorvexSegment.h"

CKorvexSegment* UKorvexDocSearch::Find(const CKorvexSegment& probe, int anySubType) {
    IKorvexEditableObject* start = GetCurrentObject();
    for (IKorvexEditableObject* o = start; o; o = NextObject()) {
        if (o->IsKindOf(RUNTIME_CLASS(CKorvexSegment))) {
            auto* play = static_cast<CKorvexSegment*>(o);
            if (play != &probe && play->IsSimilar(probe, anySubType)) return play;
        }
    }
    // Nothing matched, so the walk goes back to where the search began.
    StartAt(start);
    return nullptr;
}
