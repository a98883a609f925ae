#include "Korvex/core/pbp/KorvexPbpEditor.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <unordered_set>

#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/pbp/KorvexCompetition.h"
#include "Korvex/core/pbp/KorvexEvent.h"
#include "Korvex/core/pbp/KorvexPbpDoc.h"
#include "Korvex/core/pbp/KorvexPbpScreens.h"
#include "Korvex/core/pbp/KorvexPeriod.h"
#include "Korvex/core/pbp/KorvexPlaybyPlayMediator.h"
#include "Korvex/core/pbp/KorvexSegment.h"
#include "Korvex/core/pbp/KorvexWebCastClient.h"
#include "Korvex/core/pbp/ZorLibUndoableObjectAction.h"

namespace {

// Set while an action is being undone: what the undo recomputes is not news
// to the list or the webcast, which never heard of the action.
int g_undoing = 0;

struct SUndoing {
    SUndoing() { ++g_undoing; }
    ~SUndoing() { --g_undoing; }
    SUndoing(const SUndoing&) = delete;
    SUndoing& operator=(const SUndoing&) = delete;
};

void Notify(std::function<void()> notice) {
    if (!g_undoing) KorvexAfterCommit(std::move(notice));
}

void OnRollback(std::function<void()> undo) {
    if (CKorvexDatabase* db = GKorvexSeasonDBClient::GetDatabase()) db->OnRollback(std::move(undo));
}

// While a match is webcast, each object placed or changed hands the webcast
// its play-by-play nodes again, and each object removed takes them back.
// An event's plays go again with it: their nodes carry the score after the
// event, which an edit before it (a rally deleted, a winner changed) moves
// without touching the plays themselves. (A play's nodes go again in both
// trees: the engine takes an id out of both.)
void PublishToWebCast(const IKorvexEditableObject* obj) {
    CKorvexWebCast* client = GKorvexWebCast::GetWebCast();
    if (!client) return;
    // A play's nodes go out and in again: no output sends the match between.
    CKorvexWebCastHandOver handOver(*client);
    obj->GetWebCastStringXml(client);
    client->ObjectPublished(*obj);
    if (obj->IsKindOf(RUNTIME_CLASS(CKorvexEvent)))
        for (const CKorvexSegment* play = static_cast<const CKorvexEvent*>(obj)->GetHeadSegment(); play;
             play = play->GetNextSegment()) {
            play->GetWebCastStringXml(client);
            client->ObjectPublished(*play);
        }
}

void WithdrawNodes(CKorvexWebCast* client, const IZorLibEditableObject* obj) {
    static_cast<const IKorvexEditableObject*>(obj)->DeleteWebCastCstvPbpNodes(client);
    for (const IZorLibEditableObject* child = obj->GetFirstChild(); child; child = child->GetNext())
        WithdrawNodes(client, child);
}

void WithdrawFromWebCast(const IKorvexEditableObject* obj) {
    CKorvexWebCast* client = GKorvexWebCast::GetWebCast();
    if (!client) return;
    // The plays after a removed rally hand their nodes again with the
    // score they now carry: no output sends the match between.
    CKorvexWebCastHandOver handOver(*client);
    WithdrawNodes(client, obj);
    client->ObjectWithdrawn(*obj);
}

// Recomputes what the events derive from their plays in a period, and with
// andLater in every later one too (their numbers, and so their rules,
// follow from their place).
void Recompute(CKorvexPeriod* period, bool andLater) {
    for (; period; period = andLater ? period->GetNextPeriod() : nullptr) period->Recompute();
}

CKorvexPeriod* PeriodOf(const IZorLibEditableObject* obj) {
    return obj ? static_cast<const IKorvexEditableObject*>(obj)->GetOwnerPeriod() : nullptr;
}

bool IsPeriod(const IZorLibEditableObject* obj) { return obj->IsKindOf(RUNTIME_CLASS(CKorvexPeriod)); }

}  // namespace

bool CKorvexPbpEditor::InMatch(const IKorvexEditableObject* obj) const {
    CKorvexPbpDoc* doc = m_mediator.GetDocument();
    return obj && doc && doc->GetCompetition()->Contains(obj);
}

void CKorvexPbpEditor::NotifyAdded(IKorvexEditableObject* obj) {
    Notify([this, obj] {
        if (!InMatch(obj)) return;
        if (m_screen) m_screen->ObjectAdded(obj);
        PublishToWebCast(obj);
    });
}

void CKorvexPbpEditor::NotifyUpdated(IKorvexEditableObject* obj) {
    Notify([this, obj] {
        if (!InMatch(obj)) return;
        if (m_screen) m_screen->ObjectUpdated(obj);
        PublishToWebCast(obj);
    });
}

void CKorvexPbpEditor::Unplace(IKorvexEditableObject* obj) {
    SUndoing undoing;
    IZorLibEditableObject* parent = obj->GetParent();
    if (!parent) return;
    if (IsPeriod(obj)) {
        // The periods after it move up a number.
        auto* next = static_cast<CKorvexPeriod*>(obj->GetNext());
        delete parent->RemoveObject(obj);
        Recompute(next, true);
        return;
    }
    delete parent->RemoveObject(obj);
    Recompute(PeriodOf(parent), false);
}

void CKorvexPbpEditor::Placed(IKorvexEditableObject* obj, bool startsRunningState) {
    OnRollback([this, obj] { Unplace(obj); });
    if (startsRunningState) static_cast<CKorvexEvent*>(obj)->TakeRunningState();
    m_mediator.PushAction(IZorLibUndoableObjectAction::eAdd, *obj);
    NotifyAdded(obj);
}

int CKorvexPbpEditor::AddSegment(CKorvexSegment* play, CKorvexSegment* after, CKorvexEvent* event) {
    if (!event) event = after ? after->GetEvent() : m_mediator.GetCurrentEvent();
    if (!play || !InMatch(event) || (after && after->GetParent() != event)) return 0;
    if (!event->AddSegment(play, after)) return 0;
    Placed(play, false);
    return 1;
}

int CKorvexPbpEditor::InsertSegment(CKorvexSegment* play, CKorvexSegment* before) {
    if (!play || !before || !InMatch(before)) return 0;
    CKorvexEvent* event = before->GetEvent();
    if (!event || !event->AddObject(play, before->GetPrev())) return 0;
    Placed(play, false);
    return 1;
}

int CKorvexPbpEditor::AddPlayToEvent(CKorvexSegment* play, CKorvexEvent* event, int credit) {
    std::unique_ptr<CKorvexSegment> owned(play);
    if (!event || !AddSegment(play, nullptr, event)) return 0;
    owned.release();
    return !credit || play->SetStats(1) ? 1 : 0;
}

int CKorvexPbpEditor::AddEvent(CKorvexEvent* event, CKorvexEvent* after, CKorvexPeriod* period) {
    if (!period) period = after ? after->GetPeriod() : m_mediator.GetCurrentPeriod();
    if (!event || !InMatch(period) || (after && after->GetParent() != period)) return 0;
    if (!period->AddEvent(event, after)) return 0;
    Placed(event, true);
    return 1;
}

int CKorvexPbpEditor::InsertEvent(CKorvexEvent* event, CKorvexEvent* before) {
    if (!event || !before || !InMatch(before)) return 0;
    CKorvexPeriod* period = before->GetPeriod();
    if (!period || !period->AddObject(event, before->GetPrev())) return 0;
    Placed(event, true);
    return 1;
}

int CKorvexPbpEditor::AddPeriod(CKorvexPeriod* period, CKorvexPeriod* after) {
    CKorvexPbpDoc* doc = m_mediator.GetDocument();
    if (!period || !doc) return 0;
    CKorvexCompetition* comp = doc->GetCompetition();
    if (!comp->AddObject(period, after ? after : comp->GetTailPeriod())) return 0;
    Placed(period, false);
    return 1;
}

int CKorvexPbpEditor::InsertPeriod(CKorvexPeriod* period, CKorvexPeriod* before) {
    if (!period || !before || !InMatch(before)) return 0;
    if (!before->GetParent()->AddObject(period, before->GetPrev())) return 0;
    Placed(period, false);
    return 1;
}

void CKorvexPbpEditor::ForgetSubtree(const IKorvexEditableObject* obj) {
    if (m_selected && obj->Contains(m_selected)) m_selected = nullptr;
    if (m_flagged->empty()) return;
    std::erase_if(Flagged(), [obj](const IKorvexEditableObject* flagged) { return obj->Contains(flagged); });
}

int CKorvexPbpEditor::DeleteObject(IKorvexEditableObject* obj, int removeStats) {
    // The match itself is never removed, only what it holds.
    if (!InMatch(obj) || !obj->GetParent()) return 0;
    if (removeStats && !m_mediator.RemoveStats(obj)) return 0;

    m_mediator.PushAction(IZorLibUndoableObjectAction::eDelete, *obj);
    ForgetSubtree(obj);
    m_mediator.ForgetFindingsIn(*obj);
    const bool pointersCleared = m_mediator.ForgetPointersInto(obj);

    CKorvexEvent* nextEvent = nullptr;
    if (obj->IsKindOf(RUNTIME_CLASS(CKorvexEvent))) nextEvent = static_cast<CKorvexEvent*>(obj)->GetNextEvent();
    IZorLibEditableObject* parent = obj->GetParent();
    IZorLibEditableObject* prev = obj->GetPrev();
    IZorLibEditableObject* removed = parent->RemoveObject(obj);
    // Undone, it goes back where it was; landed, the list and the webcast
    // let go of it and it is freed.
    OnRollback([obj, parent, prev] {
        SUndoing undoing;
        parent->PutBack(obj, prev);
        Recompute(PeriodOf(obj), IsPeriod(obj));
    });
    KorvexAfterCommit([this, removed, parent] {
        auto* gone = static_cast<IKorvexEditableObject*>(removed);
        if (m_screen) m_screen->ObjectRemoved(gone, static_cast<IKorvexEditableObject*>(parent));
        WithdrawFromWebCast(gone);
        delete gone;
    });
    // The event after a removed one now follows another.
    if (nextEvent) nextEvent->TakeRunningState();
    if (pointersCleared) m_mediator.ResetPointers();
    return 1;
}

int CKorvexPbpEditor::DeleteSegment(CKorvexSegment* play, int removeStats) { return DeleteObject(play, removeStats); }

int CKorvexPbpEditor::DeleteEvent(CKorvexEvent* event, int removeStats) { return DeleteObject(event, removeStats); }

int CKorvexPbpEditor::DeletePeriod(CKorvexPeriod* period, int removeStats) { return DeleteObject(period, removeStats); }

void CKorvexPbpEditor::AssignObject(IKorvexEditableObject* obj, const IKorvexEditableObject& data) {
    std::shared_ptr<IZorLibEditableObject> before(obj->Clone());
    if (before)
        OnRollback([obj, before] {
            SUndoing undoing;
            obj->Assign(*before);
            if (!IsPeriod(obj)) Recompute(PeriodOf(obj), false);
        });
    obj->Assign(data);
}

void CKorvexPbpEditor::SelectObject(IKorvexEditableObject* obj) {
    m_selected = InMatch(obj) ? obj : nullptr;
    Notify([this, obj = m_selected] {
        if (m_screen) m_screen->SelectObject(InMatch(obj) ? obj : nullptr);
    });
}

CKorvexPbpEditor::FlagSet& CKorvexPbpEditor::Flagged() {
    if (m_flagged.use_count() > 1) m_flagged = std::make_shared<FlagSet>(*m_flagged);
    return const_cast<FlagSet&>(*m_flagged);
}

void CKorvexPbpEditor::ClearFlags() {
    for (const IKorvexEditableObject* obj : *m_flagged)
        Notify([this, obj = const_cast<IKorvexEditableObject*>(obj)] {
            if (m_screen && InMatch(obj)) m_screen->SetFlag(obj, 0);
        });
    m_flagged = std::make_shared<FlagSet>();
}

bool CKorvexPbpEditor::IsFlagged(const IKorvexEditableObject* obj) const {
    return std::binary_search(m_flagged->begin(), m_flagged->end(), obj, std::less<>());
}

void CKorvexPbpEditor::SetFlags(const std::vector<IKorvexEditableObject*>& objects) {
    std::vector<const IKorvexEditableObject*> cleared = *m_flagged;
    auto marks = std::make_shared<FlagSet>();
    marks->reserve(objects.size());
    std::vector<IKorvexEditableObject*> flagged;
    flagged.reserve(objects.size());
    // The marks of a check come in the match's order, the plays of an event
    // one after another: an object whose holder was just found in the
    // match is in it too, without going up to the match again.
    const IZorLibEditableObject* holderIn = nullptr;
    for (IKorvexEditableObject* obj : objects) {
        if (!obj) continue;
        const IZorLibEditableObject* holder = obj->GetParent();
        if (!(holder && holder == holderIn)) {
            if (!InMatch(obj)) continue;
            holderIn = holder;
        }
        marks->push_back(obj);
        flagged.push_back(obj);
    }
    std::sort(marks->begin(), marks->end(), std::less<>());
    const auto repeated = std::unique(marks->begin(), marks->end());
    if (repeated != marks->end()) {
        // An object found twice (a play with two faults) is told of once,
        // where it was found first.
        marks->erase(repeated, marks->end());
        std::unordered_set<const IKorvexEditableObject*> told;
        std::erase_if(flagged, [&told](const IKorvexEditableObject* obj) { return !told.insert(obj).second; });
    }
    m_flagged = std::move(marks);
    // As ClearFlags and FlagObject would tell it: every mark taken off, then
    // the new ones put on (a mark that stays is put on again).
    Notify([this, cleared = std::move(cleared), flagged = std::move(flagged)] {
        if (!m_screen) return;
        for (const IKorvexEditableObject* obj : cleared)
            if (InMatch(obj)) m_screen->SetFlag(const_cast<IKorvexEditableObject*>(obj), 0);
        for (IKorvexEditableObject* obj : flagged)
            if (InMatch(obj)) m_screen->SetFlag(obj, 1);
    });
}

void CKorvexPbpEditor::FlagObject(IKorvexEditableObject* obj, int flagged) {
    if (!InMatch(obj)) return;
    const auto at = std::lower_bound(m_flagged->begin(), m_flagged->end(), obj, std::less<>());
    const bool marked = at != m_flagged->end() && *at == obj;
    if (marked != (flagged != 0)) {
        const auto offset = at - m_flagged->begin();
        FlagSet& marks = Flagged();
        if (flagged)
            marks.insert(marks.begin() + offset, obj);
        else
            marks.erase(marks.begin() + offset);
    }
    Notify([this, obj, flagged] {
        if (m_screen && InMatch(obj)) m_screen->SetFlag(obj, flagged);
    });
}

void CKorvexPbpEditor::UpdateObject(IKorvexEditableObject* obj) {
    if (InMatch(obj)) NotifyUpdated(obj);
}

void CKorvexPbpEditor::Refresh() {
    Notify([this] {
        if (!m_screen) return;
        m_screen->Reload();
        // The list laid out afresh comes without marks: the objects that
        // keep theirs take them again.
        for (const IKorvexEditableObject* obj : *m_flagged)
            if (InMatch(obj)) m_screen->SetFlag(const_cast<IKorvexEditableObject*>(obj), 1);
    });
}

void CKorvexPbpEditor::Forget() {
    // The list lets go of a match replaced or gone by itself (it follows
    // the document); whoever shows the next one has it reload: a long
    // match's list was filled here, emptied by the list, and filled again.
    m_selected = nullptr;
    m_flagged = std::make_shared<FlagSet>();
}

void CKorvexPbpEditor::SetState(const SState& state) {
    m_selected = state.selected;
    m_flagged = state.flagged;
}
