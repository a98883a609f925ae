/*
 * Walks a match document's object tree in document order, each object before what it holds, with
 * one cursor, current_, that each successful step moves. NextObject and PrevObject are the basic
 * steps. The segment searches repeat them and put the cursor back when no segment turns up, while
 * GetFirstPeriod and GetLastEvent set the cursor directly. With no document the cursor is null and
 * every step returns null.
 */
#include "KorvexDocIterator.h"

#include "KorvexCompetition.h"
#include "KorvexEvent.h"
#include "KorvexPeriod.h"
#include "KorvexSegment.h"

UKorvexDocIterator::UKorvexDocIterator(const CKorvexPbpDoc* doc) : doc_(doc) { SetToStart(); }

bool UKorvexDocIterator::SetToStart() {
    current_ = doc_ ? doc_->GetCompetition() : nullptr;
    return current_ != nullptr;
}

IKorvexEditableObject* UKorvexDocIterator::NextObject() {
    if (!current_) return nullptr;
    IZorLibEditableObject* o = current_;
    // With no child, the step climbs to the nearest ancestor that has a next sibling. Past the
    // last object this yields null and the cursor stays where it was.
    if (o->GetFirstChild()) {
        o = o->GetFirstChild();
    } else {
        while (o && !o->GetNext()) o = o->GetParent();
        o = o ? o->GetNext() : nullptr;
    }
    if (!o) return nullptr;
    current_ = static_cast<IKorvexEditableObject*>(o);
    return current_;
}

IKorvexEditableObject* UKorvexDocIterator::PrevObject() {
    if (!current_) return nullptr;
    // This is the reverse of NextObject: the previous sibling's deepest last descendant, or the
    // parent when this object comes first among its siblings.
    IZorLibEditableObject* o = current_->GetPrev() ? current_->GetPrev()->GetLastChildLeaf() : current_->GetParent();
    if (!o) return nullptr;
    current_ = static_cast<IKorvexEditableObject*>(o);
    return current_;
}

CKorvexPeriod* UKorvexDocIterator::GetFirstPeriod() {
    CKorvexPeriod* first = doc_ ? doc_->GetCompetition()->GetHeadPeriod() : nullptr;
    if (first) current_ = first;
    return first;
}

CKorvexSegment* UKorvexDocIterator::GetPrevSegment() {
    IKorvexEditableObject* start = current_;
    for (IKorvexEditableObject* o = PrevObject(); o; o = PrevObject())
        if (o->IsKindOf(RUNTIME_CLASS(CKorvexSegment))) return static_cast<CKorvexSegment*>(o);
    // Passing over objects moved the cursor, so a failed search puts it back at its start.
    current_ = start;
    return nullptr;
}

CKorvexSegment* UKorvexDocIterator::GetNextSegment() {
    IKorvexEditableObject* start = current_;
    for (IKorvexEditableObject* o = NextObject(); o; o = NextObject())
        if (o->IsKindOf(RUNTIME_CLASS(CKorvexSegment))) return static_cast<CKorvexSegment*>(o);
    current_ = start;
    return nullptr;
}

CKorvexEvent* UKorvexDocIterator::GetLastEvent() {
    if (!doc_) return nullptr;
    for (CKorvexPeriod* p = doc_->GetCompetition()->GetTailPeriod(); p; p = p->GetPrevPeriod()) {
        if (CKorvexEvent* e = p->GetTailEvent()) {
            current_ = e;
            return e;
        }
    }
    return nullptr;
}
