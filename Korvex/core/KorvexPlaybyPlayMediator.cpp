/*
 * Coordinates play-by-play entry for one open match. It tracks the current period, event and
 * segment where new entries go, hands tree changes to its editor, and keeps the season's
 * statistics in the database in line with each object's credited flag. Statistics writes run
 * inside one database transaction. When a write fails, the flags are put back from a snapshot and
 * the scorer sees an error. Each push adds an undo action holding a copy of the object it is
 * given, up to 100 actions. Document changes clear the three pointers, and ResetPointers
 * re-derives them from the match's tail.
 */
#include "KorvexPlaybyPlayMediator.h"

#include <optional>
#include <utility>

#include "KorvexCompetition.h"
#include "KorvexDatabase.h"
#include "KorvexEvent.h"
#include "KorvexPbpEditor.h"
#include "KorvexPbpScreens.h"
#include "KorvexPeriod.h"
#include "KorvexSeasonDB.h"
#include "KorvexActiveComp.h"
#include "KorvexStatCells.h"
#include "KorvexSegment.h"
#include "UIService.h"

namespace {

// When the list is full, the oldest action is dropped: the 101st push erases the first.
constexpr size_t kMaxActions = 100;

// The objects of a subtree in document order (each before what it holds).
std::vector<IKorvexEditableObject*> Subtree(IKorvexEditableObject* root) {
    // For a root holding A, which holds B, followed by C, the result is root, A, B, C.
    std::vector<IKorvexEditableObject*> out;
    IZorLibEditableObject* o = root;
    while (o) {
        out.push_back(static_cast<IKorvexEditableObject*>(o));
        if (o->GetFirstChild()) {
            o = o->GetFirstChild();
            continue;
        }
        while (o != root && !o->GetNext()) o = o->GetParent();
        o = o == root ? nullptr : o->GetNext();
    }
    return out;
}

// The credited flags of some objects, to be put back when their database
// writes were rolled back.
class CFlagSnapshot {
public:
    // Taken before the transaction starts, so the flags can be put back when it rolls back.
    explicit CFlagSnapshot(const std::vector<IKorvexEditableObject*>& objects) {
        for (IKorvexEditableObject* o : objects) saved_.emplace_back(o, o->GetStatsSet());
    }
    void Restore() const {
        for (const auto& [o, flag] : saved_) o->SetStatsFlag(flag);
    }

private:
    std::vector<std::pair<IKorvexEditableObject*, int>> saved_;
};

// Runs work inside one transaction on db (when there is one): committed
// when work returns true, rolled back otherwise. A database error is shown.
template <typename Work>
bool InTransaction(CKorvexDatabase* db, Work work) {
    // With no database, work runs without a transaction and its result passes straight through.
    // Only std::exception is caught; it is reported through the season database client and counts
    // as a failure.
    try {
        std::optional<CKorvexTransaction> tx;
        // Opened only when there is a database. Leaving the scope without Commit, on a false
        // result or an exception, ends the transaction uncommitted.
        if (db) tx.emplace(*db);
        if (!work()) return false;
        if (tx) tx->Commit();
        return true;
    } catch (const std::exception& e) {
        GKorvexSeasonDBClient::ReportError(e);
        return false;
    }
}

void ShowError(const std::string& text) { GetUIService().MessageBox(text, "", MB_OK | MB_ICONERROR); }

// The cursor as it stood before an entry, to be put back when that entry is refused.
struct SPointers {
    CKorvexPeriod* period;
    CKorvexEvent* event;
    CKorvexSegment* segment;
};

}  // namespace

// The editor keeps a reference to this mediator and calls back into it for the document, the
// current period and event, undo actions and statistics.
CKorvexPlaybyPlayMediator::CKorvexPlaybyPlayMediator() : editor_(std::make_unique<CKorvexPbpEditor>(*this)) {}

// The process-wide registrations are cleared only while they still point here, so one made by
// another mediator is kept.
CKorvexPlaybyPlayMediator::~CKorvexPlaybyPlayMediator() {
    if (doc_) doc_->RemoveObserver(this);
    if (GKorvexPlaybyPlayMediatorClient::GetMediator() == this) GKorvexPlaybyPlayMediatorClient::SetMediator(nullptr);
    if (GKorvexEditorClient::GetEditor() == editor_.get()) GKorvexEditorClient::SetEditor(nullptr);
}

IKorvexPbpEditor* CKorvexPlaybyPlayMediator::GetEditor() { return editor_.get(); }

void CKorvexPlaybyPlayMediator::SetTreeScreen(IKorvexPbpTreeScreen* screen) { editor_->SetScreen(screen); }

// The cursor and undo list refer to the previous document, so they are dropped once the observer
// has moved.
void CKorvexPlaybyPlayMediator::SetDocument(CKorvexPbpDoc* doc) {
    if (doc_) doc_->RemoveObserver(this);
    doc_ = doc;
    if (doc_) doc_->AddObserver(this);
    ForgetMatch();
}

// After everything is cleared, ResetPointers sets the cursor to the tail of the new document, or
// leaves it null when there is none.
void CKorvexPlaybyPlayMediator::ForgetMatch() {
    period_ = nullptr;
    event_ = nullptr;
    segment_ = nullptr;
    editor_->Forget();
    actions_.clear();
    ResetPointers();
}

void CKorvexPlaybyPlayMediator::OnDocumentReplaced(CKorvexPbpDoc&) { ForgetMatch(); }

// doc_ is nulled first, so neither ResetPointers nor the destructor touches the destroyed
// document.
void CKorvexPlaybyPlayMediator::OnDocumentDestroyed(CKorvexPbpDoc&) {
    doc_ = nullptr;
    ForgetMatch();
}

void CKorvexPlaybyPlayMediator::SetInGameLists(IKorvexInGameList* home, IKorvexInGameList* visitor) {
    homeList_ = home;
    visitorList_ = visitor;
}

// Null for team 0 and for a team that is neither of the active match's teams.
IKorvexInGameList* CKorvexPlaybyPlayMediator::GetInGameList(TPbpTeamID team) const {
    if (!IsValidPbpID(team)) return nullptr;
    if (team == GActiveTeam::GetHomeTMID().GetValue()) return homeList_;
    if (team == GActiveTeam::GetVisitorTMID().GetValue()) return visitorList_;
    return nullptr;
}

// period_ is kept while it is still in the match, otherwise it becomes the tail period. The event
// and segment always become the tails of that period. An empty period therefore leaves event_ and
// segment_ null.
void CKorvexPlaybyPlayMediator::ResetPointers() {
    if (!doc_) {
        period_ = nullptr;
        event_ = nullptr;
        segment_ = nullptr;
        return;
    }
    CKorvexCompetition* comp = doc_->GetCompetition();
    if (!period_ || !comp->Contains(period_)) period_ = comp->GetTailPeriod();
    event_ = period_ ? period_->GetTailEvent() : nullptr;
    segment_ = event_ ? event_->GetTailSegment() : nullptr;
}

// True when any pointer was cleared, telling the caller to call ResetPointers once the removal is
// done.
bool CKorvexPlaybyPlayMediator::ForgetPointersInto(const IZorLibEditableObject* obj) {
    bool cleared = false;
    if (period_ && obj->Contains(period_)) period_ = nullptr, cleared = true;
    if (event_ && obj->Contains(event_)) event_ = nullptr, cleared = true;
    if (segment_ && obj->Contains(segment_)) segment_ = nullptr, cleared = true;
    return cleared;
}

// ---- entering ----

int CKorvexPlaybyPlayMediator::EnterPlay(CKorvexSegment* play) {
    // With neither after nor event, the editor places the play at the tail of the mediator's
    // current event. The play then becomes the current segment and is credited.
    if (!play || !editor_->AddSegment(play, nullptr, nullptr)) return 0;
    segment_ = play;
    play->SetStats(1);
    return 1;
}

int CKorvexPlaybyPlayMediator::AddPeriod(CKorvexPeriod* period) { return AddPeriod(period, nullptr); }

int CKorvexPlaybyPlayMediator::AddPeriod(CKorvexPeriod* period, CKorvexPeriod* after) {
    if (!editor_->AddPeriod(period, after)) return 0;
    // The cursor moves only to a period placed last; one placed earlier leaves it where it was.
    if (!period->GetNextPeriod()) {
        period_ = period;
        event_ = nullptr;
        segment_ = nullptr;
    }
    return 1;
}

int CKorvexPlaybyPlayMediator::InsertPeriod(CKorvexPeriod* period, CKorvexPeriod* before) {
    return editor_->InsertPeriod(period, before);
}

int CKorvexPlaybyPlayMediator::AddEvent(CKorvexEvent* event) { return AddEvent(event, nullptr); }

int CKorvexPlaybyPlayMediator::AddEvent(CKorvexEvent* event, CKorvexEvent* after) {
    // Without after, the event goes into the current period. When that is null as well, the editor
    // falls back to the mediator's current period.
    CKorvexPeriod* period = after ? after->GetPeriod() : period_;
    if (!editor_->AddEvent(event, after, period)) return 0;
    // The cursor moves only to an event placed last in the current period.
    if (period == period_ && !event->GetNextEvent()) {
        event_ = event;
        segment_ = nullptr;
    }
    return 1;
}

int CKorvexPlaybyPlayMediator::InsertEvent(CKorvexEvent* event, CKorvexEvent* before) {
    return editor_->InsertEvent(event, before);
}

int CKorvexPlaybyPlayMediator::AddSegment(CKorvexSegment* play, CKorvexSegment* after) {
    return editor_->AddSegment(play, after, nullptr);
}

int CKorvexPlaybyPlayMediator::InsertSegment(CKorvexSegment* play, CKorvexSegment* before) {
    return editor_->InsertSegment(play, before);
}

CKorvexEvent* CKorvexPlaybyPlayMediator::CreateEvent(int kind, TPbpTeamID team) { return new CKorvexEvent(kind, team); }

// The search covers only the current period, so callers check period_ first. An event with no team
// counts for the team whose starter kind it has; any team that is not the home team gets the
// visitor kind.
CKorvexEvent* CKorvexPlaybyPlayMediator::FindLineupEvent(TPbpTeamID team) const {
    int kind = team == GActiveTeam::GetHomeTMID().GetValue() ? eEventHomeStarters : eEventVisitorStarters;
    for (CKorvexEvent* e = period_->GetHeadEvent(); e; e = e->GetNextEvent()) {
        if (!e->IsStartingLineup()) continue;
        if (e->GetTeamid() == team || (!IsValidPbpID(e->GetTeamid()) && e->GetEventType() == kind)) return e;
    }
    return nullptr;
}

// Places a starter or substitution in its event; when refused, an event
// opened for it is taken out again (the caller puts its pointers back).
int CKorvexPlaybyPlayMediator::PlaceInEvent(CKorvexSegment* play, CKorvexEvent* event, bool opened) {
    if (editor_->AddSegment(play, nullptr, event)) {
        // The current segment moves only when the play went into the current event.
        if (event == event_) segment_ = play;
        return 1;
    }
    // An event opened for this play is removed without taking statistics back; the removal still
    // records a delete action.
    if (opened) editor_->DeleteObject(event, 0);
    return 0;
}

int CKorvexPlaybyPlayMediator::AddStarter(CKorvexSegment* play) {
    if (!play || !period_) return 0;
    TPbpTeamID team = play->GetTMID();
    CKorvexEvent* lineup = FindLineupEvent(team);
    SPointers was{period_, event_, segment_};
    bool opened = false;
    if (!lineup) {
        int kind = team == GActiveTeam::GetHomeTMID().GetValue() ? eEventHomeStarters : eEventVisitorStarters;
        // The new event stays owned here until it has been placed, so a refused event is freed.
        std::unique_ptr<CKorvexEvent> made(CreateEvent(kind, team));
        // AddEvent appends it to the current period and makes it the current event.
        if (!made || !AddEvent(made.get())) return 0;
        lineup = made.release();
        opened = true;
    }
    if (PlaceInEvent(play, lineup, opened)) return 1;
    // The cursor is put back because AddEvent moved it to the opened event, and the removal of
    // that event may have reset it.
    if (opened) period_ = was.period, event_ = was.event, segment_ = was.segment;
    return 0;
}

int CKorvexPlaybyPlayMediator::AddSub(CKorvexSegment* play) {
    if (!play || !period_) return 0;
    TPbpTeamID team = play->GetTMID();
    // The current event is reused when it is a substitution event with no team or with the play's
    // team; otherwise a new one is opened.
    CKorvexEvent* subs = event_;
    SPointers was{period_, event_, segment_};
    bool opened = false;
    if (!subs || subs->GetEventType() != eEventSubs ||
        (IsValidPbpID(subs->GetTeamid()) && subs->GetTeamid() != team)) {
        std::unique_ptr<CKorvexEvent> made(CreateEvent(eEventSubs, team));
        if (!made || !AddEvent(made.get())) return 0;
        subs = made.release();
        opened = true;
    }
    if (PlaceInEvent(play, subs, opened)) return 1;
    if (opened) period_ = was.period, event_ = was.event, segment_ = was.segment;
    return 0;
}

// ---- editing ----

int CKorvexPlaybyPlayMediator::ChangeObject(IKorvexEditableObject* obj, const IKorvexEditableObject& edited) {
    // Refused unless obj is in the match and the edited copy has exactly the same runtime class.
    if (!obj || !doc_ || !doc_->GetCompetition()->Contains(obj) ||
        edited.GetRuntimeClass() != obj->GetRuntimeClass())
        return 0;
    // The clone serves both to put the object back on failure and as the state the undo action
    // keeps.
    std::unique_ptr<IZorLibEditableObject> before(obj->Clone());
    if (!before) return 0;
    int credited = obj->GetStatsSet();
    // A credited object has its old statistics taken back, takes the edited content, and is
    // credited again with it, all in one transaction. An uncredited object only takes the content.
    bool ok = InTransaction(GetStatsDatabase(), [&] {
        if (credited && !obj->SetStats(-1)) return false;
        obj->Assign(edited);
        obj->SetStatsFlag(0);
        return !credited || obj->SetStats(1) != 0;
    });
    if (!ok) {
        obj->Assign(*before);
        ShowError("The change could not be written to the season's statistics, so it was not made.");
        return 0;
    }
    // The undo action holds the state from before the edit.
    PushAction(IZorLibUndoableObjectAction::eEdit, *before);
    ObjectChanged(obj);
    return 1;
}

int CKorvexPlaybyPlayMediator::DeleteObject(IKorvexEditableObject* obj) { return editor_->DeleteObject(obj, 1); }

void CKorvexPlaybyPlayMediator::ObjectChanged(IKorvexEditableObject* obj) {
    editor_->UpdateObject(obj);
    if (lineScore_) lineScore_->UpdateStatsList();
}

int CKorvexPlaybyPlayMediator::ShowObject(IKorvexEditableObject* obj) {
    return panel_ && obj ? panel_->ShowObject(obj) : 0;
}

// The argument is ignored. The last play is deleted with its statistics, and the editor then
// re-derives the cursor.
int CKorvexPlaybyPlayMediator::RemoveLastPlay(int) { return segment_ ? DeleteObject(segment_) : 0; }

int CKorvexPlaybyPlayMediator::EditLastPlay() { return segment_ ? ShowObject(segment_) : 0; }

void CKorvexPlaybyPlayMediator::SelectLastPlay() {
    if (segment_) editor_->SelectObject(segment_);
}

void CKorvexPlaybyPlayMediator::RestoreState() {
    ResetPointers();
    // The active team becomes the one the last segment says plays next.
    if (segment_) SetActiveTeam(segment_->GetNextActiveTeam());
    UpdateEditor();
}

void CKorvexPlaybyPlayMediator::Initialize() { RestoreState(); }

void CKorvexPlaybyPlayMediator::EnablePlayEntry(int enable) {
    if (panel_) panel_->EnablePlayEntry(enable);
}

// ---- active team ----

TPbpTeamID CKorvexPlaybyPlayMediator::GetActiveTeam() const { return GActiveTeam::GetActiveTMID().GetValue(); }

void CKorvexPlaybyPlayMediator::SetActiveTeam(TPbpTeamID team) { GActiveTeam::SetActiveTeam(TTmID(team)); }

void CKorvexPlaybyPlayMediator::ToggleActiveTeam() {
    // Nothing changes when the active team is not one of the match's two teams.
    TPbpTeamID other = GActiveTeam::GetCompetitor(TTmID(GetActiveTeam())).GetValue();
    if (IsValidPbpID(other)) SetActiveTeam(other);
}

// ---- statistics ----

CKorvexDatabase* CKorvexPlaybyPlayMediator::GetStatsDatabase() { return GKorvexSeasonDBClient::GetDatabase(); }

int CKorvexPlaybyPlayMediator::ClearCompTables(TPbpCompID compId) {
    return KorvexZeroMatchStats(GetStatsDatabase(), compId, KorvexPlayCreditedColumns());
}

// The match's statistics are zeroed, every flag is cleared, and every object is credited again in
// document order, all in one transaction. Any failure rolls the whole rebuild back and restores
// the flags. The argument is ignored.
int CKorvexPlaybyPlayMediator::RebuildComp(int) {
    if (!doc_) return 0;
    CKorvexCompetition* comp = doc_->GetCompetition();
    std::vector<IKorvexEditableObject*> all = Subtree(comp);
    CFlagSnapshot flags(all);
    bool ok = InTransaction(GetStatsDatabase(), [&] {
        if (!ClearCompTables(comp->GetCOMPID())) return false;
        for (IKorvexEditableObject* o : all) o->SetStatsFlag(0);
        for (IKorvexEditableObject* o : all)
            if (!o->SetStats(1)) return false;
        return true;
    });
    if (!ok) {
        flags.Restore();
        ShowError("The statistics of this match could not be rebuilt. Nothing was changed.");
        return 0;
    }
    return 1;
}

int CKorvexPlaybyPlayMediator::RemoveStats(IKorvexEditableObject* obj) {
    if (!obj) return 0;
    std::vector<IKorvexEditableObject*> all = Subtree(obj);
    CFlagSnapshot flags(all);
    bool ok = InTransaction(GetStatsDatabase(), [&] {
        // Walked in reverse document order, so held objects give back their statistics before the
        // objects holding them. Only credited objects are touched.
        for (auto it = all.rbegin(); it != all.rend(); ++it)
            if ((*it)->GetStatsSet() && !(*it)->DeleteStats()) return false;
        return true;
    });
    if (!ok) {
        flags.Restore();
        ShowError("The statistics could not be taken back, so nothing was deleted.");
        return 0;
    }
    return 1;
}

// ---- edits done ----

const IZorLibUndoableObjectAction* CKorvexPlaybyPlayMediator::PeekAction() const {
    return actions_.empty() ? nullptr : actions_.back().get();
}

void CKorvexPlaybyPlayMediator::PushAction(IZorLibUndoableObjectAction::EType type,
                                           const IZorLibEditableObject& before) {
    // The copy is taken before the cap is applied; the action owns it.
    std::unique_ptr<IZorLibEditableObject> copy(before.Clone());
    if (actions_.size() >= kMaxActions) actions_.erase(actions_.begin());
    actions_.push_back(std::make_unique<IZorLibUndoableObjectAction>(type, std::move(copy)));
}

void CKorvexPlaybyPlayMediator::UpdateEditor() { editor_->Refresh(); }
