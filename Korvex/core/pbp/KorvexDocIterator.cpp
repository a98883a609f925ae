/*
 * Walks a play-by-play document in pre-order: the match, then each period, event and segment in
 * turn. NextObject goes to the first child, or else to the next sibling of the nearest ancestor
 * that has one; PrevObject walks the same order backward. The segment searches move m_current and
 * restore it when nothing is found, while the period and event getters jump straight to a place.
 */
#include "Korvex/core/pbp/KorvexDocIterator.h"

#include "Korvex/core/pbp/KorvexCompetition.h"
#include "Korvex/core/pbp/KorvexEvent.h"
#include "Korvex/core/pbp/KorvexPeriod.h"
#include "Korvex/core/pbp/KorvexSegment.h"

UKorvexDocIterator::UKorvexDocIterator(const CKorvexPbpDoc* doc) : m_doc(doc) { SetToStart(); }

// Returns false when there is no document or no match.
bool UKorvexDocIterator::SetToStart() {
    m_current = m_doc ? m_doc->GetCompetition() : nullptr;
    return m_current != nullptr;
}

IKorvexEditableObject* UKorvexDocIterator::NextObject() {
    if (!m_current) return nullptr;
    IZorLibEditableObject* o = m_current;
    if (o->GetFirstChild()) {
        o = o->GetFirstChild();
    } else {
        while (o && !o->GetNext()) o = o->GetParent();
        o = o ? o->GetNext() : nullptr;
    }
    if (!o) return nullptr;
    m_current = static_cast<IKorvexEditableObject*>(o);
    return m_current;
}

IKorvexEditableObject* UKorvexDocIterator::PrevObject() {
    if (!m_current) return nullptr;
    // Goes to the previous sibling's deepest last descendant, or else to the parent, which is the
    // exact reverse of NextObject. At the match there is neither, so the walk ends with null.
    IZorLibEditableObject* o = m_current->GetPrev() ? m_current->GetPrev()->GetLastChildLeaf() : m_current->GetParent();
    if (!o) return nullptr;
    m_current = static_cast<IKorvexEditableObject*>(o);
    return m_current;
}

CKorvexPeriod* UKorvexDocIterator::GetFirstPeriod() {
    CKorvexPeriod* first = m_doc ? m_doc->GetCompetition()->GetHeadPeriod() : nullptr;
    if (first) m_current = first;
    return first;
}

CKorvexSegment* UKorvexDocIterator::GetPrevSegment() {
    IKorvexEditableObject* start = m_current;
    for (IKorvexEditableObject* o = PrevObject(); o; o = PrevObject())
        if (o->IsKindOf(RUNTIME_CLASS(CKorvexSegment))) return static_cast<CKorvexSegment*>(o);
    // Restoring the start means a failed search leaves the position where it was.
    m_current = start;
    return nullptr;
}

CKorvexSegment* UKorvexDocIterator::GetNextSegment() {
    IKorvexEditableObject* start = m_current;
    for (IKorvexEditableObject* o = NextObject(); o; o = NextObject())
        if (o->IsKindOf(RUNTIME_CLASS(CKorvexSegment))) return static_cast<CKorvexSegment*>(o);
    m_current = start;
    return nullptr;
}

CKorvexEvent* UKorvexDocIterator::GetLastEvent() {
    if (!m_doc) return nullptr;
    // Periods are scanned from the tail, so the last event is found even when the final periods
    // have none.
    for (CKorvexPeriod* p = m_doc->GetCompetition()->GetTailPeriod(); p; p = p->GetPrevPeriod()) {
        if (CKorvexEvent* e = p->GetTailEvent()) {
            m_current = e;
            return e;
        }
    }
    return nullptr;
}
