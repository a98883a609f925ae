#include "Korvex/core/pbp/KorvexPbpEditor.h"

#include <iterator>

#include "Korvex/core/pbp/KorvexCompetition.h"
#include "Korvex/core/pbp/KorvexEvent.h"
#include "Korvex/core/pbp/KorvexPbpDoc.h"
#include "Korvex/core/pbp/KorvexPbpScreens.h"
#include "Korvex/core/pbp/KorvexPeriod.h"
#include "Korvex/core/pbp/KorvexPlaybyPlayMediator.h"
#include "Korvex/core/pbp/KorvexSegment.h"
#include "Korvex/core/pbp/ZorLibUndoableObjectAction.h"
#include "Korvex/core/webcast/KorvexWebCastClient.h"

namespace {

// While a match is webcast, each object placed or changed hands the webcast
// its play-by-play nodes again, and each object removed takes them back.
void PublishToWebCast(const IKorvexEditableObject* obj) {
    if (CKorvexWebCast* client = GKorvexWebCast::GetWebCast()) obj->GetWebCastStringXml(client);
}

void WithdrawFromWebCast(const IZorLibEditableObject* obj) {
    CKorvexWebCast* client = GKorvexWebCast::GetWebCast();
    if (!client) return;
    static_cast<const IKorvexEditableObject*>(obj)->DeleteWebCastCstvPbpNodes(client);
    for (const IZorLibEditableObject* child = obj->GetFirstChild(); child; child = child->GetNext())
        WithdrawFromWebCast(child);
}

}  // namespace

bool CKorvexPbpEditor::InMatch(const IKorvexEditableObject* obj) const {
    CKorvexPbpDoc* doc = m_mediator.GetDocument();
    return obj && doc && doc->GetCompetition()->Contains(obj);
}

void CKorvexPbpEditor::Placed(IKorvexEditableObject* obj) {
    m_mediator.PushAction(IZorLibUndoableObjectAction::eAdd, *obj);
    if (m_screen) m_screen->ObjectAdded(obj);
    PublishToWebCast(obj);
}

int CKorvexPbpEditor::AddSegment(CKorvexSegment* play, CKorvexSegment* after, CKorvexEvent* event) {
    if (!event) event = after ? after->GetEvent() : m_mediator.GetCurrentEvent();
    if (!play || !InMatch(event) || (after && after->GetParent() != event)) return 0;
    if (!event->AddSegment(play, after)) return 0;
    Placed(play);
    return 1;
}

int CKorvexPbpEditor::InsertSegment(CKorvexSegment* play, CKorvexSegment* before) {
    if (!play || !before || !InMatch(before)) return 0;
    CKorvexEvent* event = before->GetEvent();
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
    if (!period) period = after ? after->GetPeriod() : m_mediator.GetCurrentPeriod();
    if (!event || !InMatch(period) || (after && after->GetParent() != period)) return 0;
    if (!period->AddEvent(event, after)) return 0;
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
    CKorvexPbpDoc* doc = m_mediator.GetDocument();
    if (!period || !doc) return 0;
    CKorvexCompetition* comp = doc->GetCompetition();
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
    if (m_selected && obj->Contains(m_selected)) m_selected = nullptr;
    for (auto it = m_flagged.begin(); it != m_flagged.end();)
        it = obj->Contains(*it) ? m_flagged.erase(it) : std::next(it);
}

int CKorvexPbpEditor::DeleteObject(IKorvexEditableObject* obj, int removeStats) {
    // The match itself is never removed, only what it holds.
    if (!InMatch(obj) || !obj->GetParent()) return 0;
    if (removeStats && !m_mediator.RemoveStats(obj)) return 0;

    m_mediator.PushAction(IZorLibUndoableObjectAction::eDelete, *obj);
    ForgetSubtree(obj);
    bool pointersCleared = m_mediator.ForgetPointersInto(obj);
    if (m_screen) m_screen->ObjectRemoving(obj);
    WithdrawFromWebCast(obj);

    CKorvexEvent* nextEvent = nullptr;
    if (obj->IsKindOf(RUNTIME_CLASS(CKorvexEvent))) nextEvent = static_cast<CKorvexEvent*>(obj)->GetNextEvent();
    obj->GetParent()->DeleteObject(obj);
    // The event after a removed one now follows another.
    if (nextEvent) nextEvent->TakeRunningState();
    if (pointersCleared) m_mediator.ResetPointers();
    return 1;
}

int CKorvexPbpEditor::DeleteSegment(CKorvexSegment* play, int removeStats) { return DeleteObject(play, removeStats); }

int CKorvexPbpEditor::DeleteEvent(CKorvexEvent* event, int removeStats) { return DeleteObject(event, removeStats); }

int CKorvexPbpEditor::DeletePeriod(CKorvexPeriod* period, int removeStats) { return DeleteObject(period, removeStats); }

void CKorvexPbpEditor::SelectObject(IKorvexEditableObject* obj) {
    m_selected = InMatch(obj) ? obj : nullptr;
    if (m_screen) m_screen->SelectObject(m_selected);
}

void CKorvexPbpEditor::ClearFlags() {
    for (const IKorvexEditableObject* obj : m_flagged)
        if (m_screen) m_screen->SetFlag(const_cast<IKorvexEditableObject*>(obj), 0);
    m_flagged.clear();
}

void CKorvexPbpEditor::FlagObject(IKorvexEditableObject* obj, int flagged) {
    if (!InMatch(obj)) return;
    if (flagged)
        m_flagged.insert(obj);
    else
        m_flagged.erase(obj);
    if (m_screen) m_screen->SetFlag(obj, flagged);
}

void CKorvexPbpEditor::UpdateObject(IKorvexEditableObject* obj) {
    if (!InMatch(obj)) return;
    if (m_screen) m_screen->ObjectUpdated(obj);
    PublishToWebCast(obj);
}

void CKorvexPbpEditor::Refresh() {
    if (m_screen) m_screen->Reload();
}

void CKorvexPbpEditor::Forget() {
    m_selected = nullptr;
    m_flagged.clear();
    if (m_screen) m_screen->Reload();
}
