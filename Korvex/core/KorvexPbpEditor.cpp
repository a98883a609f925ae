/*
 * Carries out placements and removals in the play-by-play tree for the mediator, and keeps the
 * undo list, the tree screen and the webcast in step with each change. A placement checks its
 * target, lets the parent add the object, then goes through Placed to record an add action and
 * tell the screen and webcast. A removal optionally takes the statistics back, records a delete
 * action, and clears the selection, flags and mediator pointers that lie inside the subtree. It
 * then tells the screen and webcast, deletes the object and re-derives the pointers. The editor
 * also holds the selected object and the set of flagged objects.
 */
#include "KorvexPbpEditor.h"

#include <iterator>

#include "KorvexCompetition.h"
#include "KorvexEvent.h"
#include "KorvexPbpDoc.h"
#include "KorvexPbpScreens.h"
#include "KorvexPeriod.h"
#include "KorvexPlaybyPlayMediator.h"
#include "KorvexSegment.h"
#include "KorvexWebCastClient.h"
#include "ZorLibUndoableObjectAction.h"

namespace {

// While a match is webcast, each object placed or changed hands the webcast
// its play-by-play nodes again, and each object removed takes them back.
void PublishToWebCast(const IKorvexEditableObject* obj) {
    if (CKorvexWebCast* client = GKorvexWebCast::GetWebCast()) obj->GetWebCastStringXml(client);
}

// The recursion reaches every held object, so the whole subtree's nodes are withdrawn.
// DeleteObject calls this before the object is deleted.
void WithdrawFromWebCast(const IZorLibEditableObject* obj) {
    CKorvexWebCast* client = GKorvexWebCast::GetWebCast();
    if (!client) return;
    static_cast<const IKorvexEditableObject*>(obj)->DeleteWebCastCstvPbpNodes(client);
    for (const IZorLibEditableObject* child = obj->GetFirstChild(); child; child = child->GetNext())
        WithdrawFromWebCast(child);
}

}  // namespace

// False for a null object, when no document is open, and for an object outside the document's
// match.
bool CKorvexPbpEditor::InMatch(const IKorvexEditableObject* obj) const {
    CKorvexPbpDoc* doc = mediator_.GetDocument();
    return obj && doc && doc->GetCompetition()->Contains(obj);
}

void CKorvexPbpEditor::Placed(IKorvexEditableObject* obj) {
    // The add action is pushed with a copy of the object as placed, before the screen and webcast
    // are told.
    mediator_.PushAction(IZorLibUndoableObjectAction::eAdd, *obj);
    if (screen_) screen_->ObjectAdded(obj);
    PublishToWebCast(obj);
}

int CKorvexPbpEditor::AddSegment(CKorvexSegment* play, CKorvexSegment* after, CKorvexEvent* event) {
    // Without an event, the segment goes into after's event, else into the mediator's current
    // event. An after that sits in another event is refused, and nothing is placed.
    if (!event) event = after ? after->GetEvent() : mediator_.GetCurrentEvent();
    if (!play || !InMatch(event) || (after && after->GetParent() != event)) return 0;
    if (!event->AddSegment(play, after)) return 0;
    Placed(play);
    return 1;
}

int CKorvexPbpEditor::InsertSegment(CKorvexSegment* play, CKorvexSegment* before) {
    if (!play || !before || !InMatch(before)) return 0;
    CKorvexEvent* event = before->GetEvent();
    // Inserting before a segment means adding it after that segment's predecessor, within the same
    // event.
    if (!event || !event->AddObject(play, before->GetPrev())) return 0;
    Placed(play);
    return 1;
}

int CKorvexPbpEditor::AddPlayToEvent(CKorvexSegment* play, CKorvexEvent* event, int credit) {
    if (!event || !AddSegment(play, nullptr, event)) return 0;
    if (credit) play->SetStats(1);  // a failed write has been shown; the play stays placed
    return 1;
}

int CKorvexPbpEditor::AddEvent(CKorvexEvent* event, CKorvexEvent* after, CKorvexPeriod* period) {
    if (!period) period = after ? after->GetPeriod() : mediator_.GetCurrentPeriod();
    if (!event || !InMatch(period) || (after && after->GetParent() != period)) return 0;
    if (!period->AddEvent(event, after)) return 0;
    // This runs once the event is linked in, so the event takes its state from the event now
    // before it and hands it to the one after.
    event->TakeRunningState();
    Placed(event);
    return 1;
}

int CKorvexPbpEditor::InsertEvent(CKorvexEvent* event, CKorvexEvent* before) {
    if (!event || !before || !InMatch(before)) return 0;
    CKorvexPeriod* period = before->GetPeriod();
    if (!period || !period->AddObject(event, before->GetPrev())) return 0;
    event->TakeRunningState();
    Placed(event);
    return 1;
}

int CKorvexPbpEditor::AddPeriod(CKorvexPeriod* period, CKorvexPeriod* after) {
    CKorvexPbpDoc* doc = mediator_.GetDocument();
    if (!period || !doc) return 0;
    CKorvexCompetition* comp = doc->GetCompetition();
    // Without after, the period is appended at the competition's tail.
    if (!comp->AddObject(period, after ? after : comp->GetTailPeriod())) return 0;
    Placed(period);
    return 1;
}

int CKorvexPbpEditor::InsertPeriod(CKorvexPeriod* period, CKorvexPeriod* before) {
    if (!period || !before || !InMatch(before)) return 0;
    if (!before->GetParent()->AddObject(period, before->GetPrev())) return 0;
    Placed(period);
    return 1;
}

void CKorvexPbpEditor::ForgetSubtree(const IKorvexEditableObject* obj) {
    // The selection and the flags that lie inside the removed subtree are dropped, so neither goes
    // on referring to the deleted object.
    if (selected_ && obj->Contains(selected_)) selected_ = nullptr;
    for (auto it = flagged_.begin(); it != flagged_.end();)
        it = obj->Contains(*it) ? flagged_.erase(it) : std::next(it);
}

// Returns 0 when obj is outside the match or is the match itself, or when its statistics could not
// be taken back; the tree is then left as it was.
int CKorvexPbpEditor::DeleteObject(IKorvexEditableObject* obj, int removeStats) {
    // The match itself is never removed, only what it holds.
    if (!InMatch(obj) || !obj->GetParent()) return 0;
    if (removeStats && !mediator_.RemoveStats(obj)) return 0;

    // The order matters. The delete action clones the object while it is still whole, and the
    // selection, flags, mediator pointers, screen and webcast let go of the subtree before it is
    // deleted.
    mediator_.PushAction(IZorLibUndoableObjectAction::eDelete, *obj);
    ForgetSubtree(obj);
    bool pointersCleared = mediator_.ForgetPointersInto(obj);
    if (screen_) screen_->ObjectRemoving(obj);
    WithdrawFromWebCast(obj);

    CKorvexEvent* nextEvent = nullptr;
    // The following event is read before the deletion, while the removed event still has its place
    // in the period.
    if (obj->IsKindOf(RUNTIME_CLASS(CKorvexEvent))) nextEvent = static_cast<CKorvexEvent*>(obj)->GetNextEvent();
    obj->GetParent()->DeleteObject(obj);
    // The event after a removed one now follows another.
    if (nextEvent) nextEvent->TakeRunningState();
    // Cleared mediator pointers are re-derived from the match's tail only after the removal, so
    // they cannot land on the removed object.
    if (pointersCleared) mediator_.ResetPointers();
    return 1;
}

int CKorvexPbpEditor::DeleteSegment(CKorvexSegment* play, int removeStats) { return DeleteObject(play, removeStats); }

int CKorvexPbpEditor::DeleteEvent(CKorvexEvent* event, int removeStats) { return DeleteObject(event, removeStats); }

int CKorvexPbpEditor::DeletePeriod(CKorvexPeriod* period, int removeStats) {
    return DeleteObject(period, removeStats);
}

void CKorvexPbpEditor::SelectObject(IKorvexEditableObject* obj) {
    // An object outside the match clears the selection; the screen is told either way.
    selected_ = InMatch(obj) ? obj : nullptr;
    if (screen_) screen_->SelectObject(selected_);
}

void CKorvexPbpEditor::ClearFlags() {
    for (const IKorvexEditableObject* obj : flagged_)
        if (screen_) screen_->SetFlag(const_cast<IKorvexEditableObject*>(obj), 0);
    flagged_.clear();
}

void CKorvexPbpEditor::FlagObject(IKorvexEditableObject* obj, int flagged) {
    if (!InMatch(obj)) return;
    if (flagged)
        flagged_.insert(obj);
    else
        flagged_.erase(obj);
    if (screen_) screen_->SetFlag(obj, flagged);
}

void CKorvexPbpEditor::UpdateObject(IKorvexEditableObject* obj) {
    if (!InMatch(obj)) return;
    if (screen_) screen_->ObjectUpdated(obj);
    PublishToWebCast(obj);
}

void CKorvexPbpEditor::Refresh() {
    if (screen_) screen_->Reload();
}

// Drops the selection and flags without per-object screen calls; the reload redraws the whole
// tree.
void CKorvexPbpEditor::Forget() {
    selected_ = nullptr;
    flagged_.clear();
    if (screen_) screen_->Reload();
}
