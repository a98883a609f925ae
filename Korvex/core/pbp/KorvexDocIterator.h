#pragma once
// Walks a play-by-play document in document order: the match, then each
// period followed by its events, each event followed by its plays.

#include "Korvex/core/pbp/KorvexPbpDoc.h"

class CKorvexEvent;
class CKorvexPeriod;
class CKorvexSegment;
class IKorvexEditableObject;

class UKorvexDocIterator {
public:
    // Starts at the match of the document.
    explicit UKorvexDocIterator(const CKorvexPbpDoc* doc);

    // Back to the match; false when there is no document.
    bool SetToStart();
    // Starts at an object of the document.
    void StartAt(IKorvexEditableObject* obj) { m_current = obj; }
    IKorvexEditableObject* GetCurrentObject() const { return m_current; }

    // Moves to the next (previous) object in document order and returns it;
    // nullptr past the end (before the match), where the walk stays.
    IKorvexEditableObject* NextObject();
    IKorvexEditableObject* PrevObject();
    IKorvexEditableObject* GetNext() { return NextObject(); }

    // The first period; becomes the current object.
    CKorvexPeriod* GetFirstPeriod();
    // The play before (after) the current object in the whole document,
    // across events and periods; becomes the current object.
    CKorvexSegment* GetPrevSegment();
    CKorvexSegment* GetNextSegment();
    // The last event of the document (of the last period that has one);
    // becomes the current object.
    CKorvexEvent* GetLastEvent();

private:
    const CKorvexPbpDoc* m_doc;
    IKorvexEditableObject* m_current = nullptr;
};
