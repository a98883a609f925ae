#include "Korvex/core/pbp/KorvexPlaybyPlayMediator.h"

#include <optional>
#include <utility>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/pbp/KorvexCompetition.h"
#include "Korvex/core/pbp/KorvexEvent.h"
#include "Korvex/core/pbp/KorvexPbpEditor.h"
#include "Korvex/core/pbp/KorvexPbpScreens.h"
#include "Korvex/core/pbp/KorvexPeriod.h"
#include "Korvex/core/pbp/KorvexSegment.h"
#include "Korvex/core/records/KorvexActiveComp.h"
#include "Korvex/core/records/KorvexStatCells.h"
#include "Platform/UIService.h"

namespace {

constexpr size_t kMaxActions = 100;

// The objects of a subtree in document order (each before what it holds).
std::vector<IKorvexEditableObject*> Subtree(IKorvexEditableObject* root) {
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
    explicit CFlagSnapshot(const std::vector<IKorvexEditableObject*>& objects) {
        for (IKorvexEditableObject* o : objects) m_saved.emplace_back(o, o->GetStatsSet());
    }
    void Restore() const {
        for (const auto& [o, flag] : m_saved) o->SetStatsFlag(flag);
    }

private:
    std::vector<std::pair<IKorvexEditableObject*, int>> m_saved;
};

// Runs work inside one transaction on db (when there is one): committed
// when work returns true, rolled back otherwise. A database error is shown.
template <typename Work>
bool InTransaction(CKorvexDatabase* db, Work work) {
    try {
        std::optional<CKorvexTransaction> tx;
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

struct SPointers {
    CKorvexPeriod* period;
    CKorvexEvent* event;
    CKorvexSegment* segment;
};

}  // namespace

CKorvexPlaybyPlayMediator::CKorvexPlaybyPlayMediator() : m_editor(std::make_unique<CKorvexPbpEditor>(*this)) {}

CKorvexPlaybyPlayMediator::~CKorvexPlaybyPlayMediator() {
    if (m_doc) m_doc->RemoveObserver(this);
    if (GKorvexPlaybyPlayMediatorClient::GetMediator() == this) GKorvexPlaybyPlayMediatorClient::SetMediator(nullptr);
    if (GKorvexEditorClient::GetEditor() == m_editor.get()) GKorvexEditorClient::SetEditor(nullptr);
}

IKorvexPbpEditor* CKorvexPlaybyPlayMediator::GetEditor() { return m_editor.get(); }

void CKorvexPlaybyPlayMediator::SetTreeScreen(IKorvexPbpTreeScreen* screen) { m_editor->SetScreen(screen); }

void CKorvexPlaybyPlayMediator::SetDocument(CKorvexPbpDoc* doc) {
    if (m_doc) m_doc->RemoveObserver(this);
    m_doc = doc;
    if (m_doc) m_doc->AddObserver(this);
    ForgetMatch();
}

void CKorvexPlaybyPlayMediator::ForgetMatch() {
    m_period = nullptr;
    m_event = nullptr;
    m_segment = nullptr;
    m_editor->Forget();
    m_actions.clear();
    ResetPointers();
}

void CKorvexPlaybyPlayMediator::OnDocumentReplaced(CKorvexPbpDoc&) { ForgetMatch(); }

void CKorvexPlaybyPlayMediator::OnDocumentDestroyed(CKorvexPbpDoc&) {
    m_doc = nullptr;
    ForgetMatch();
}

void CKorvexPlaybyPlayMediator::SetInGameLists(IKorvexInGameList* home, IKorvexInGameList* visitor) {
    m_homeList = home;
    m_visitorList = visitor;
}

IKorvexInGameList* CKorvexPlaybyPlayMediator::GetInGameList(TPbpTeamID team) const {
    if (!IsValidPbpID(team)) return nullptr;
    if (team == GActiveTeam::GetHomeTMID().GetValue()) return m_homeList;
    if (team == GActiveTeam::GetVisitorTMID().GetValue()) return m_visitorList;
    return nullptr;
}

void CKorvexPlaybyPlayMediator::ResetPointers() {
    if (!m_doc) {
        m_period = nullptr;
        m_event = nullptr;
        m_segment = nullptr;
        return;
    }
    CKorvexCompetition* comp = m_doc->GetCompetition();
    if (!m_period || !comp->Contains(m_period)) m_period = comp->GetTailPeriod();
    m_event = m_period ? m_period->GetTailEvent() : nullptr;
    m_segment = m_event ? m_event->GetTailSegment() : nullptr;
}

bool CKorvexPlaybyPlayMediator::ForgetPointersInto(const IZorLibEditableObject* obj) {
    bool cleared = false;
    if (m_period && obj->Contains(m_period)) m_period = nullptr, cleared = true;
    if (m_event && obj->Contains(m_event)) m_event = nullptr, cleared = true;
    if (m_segment && obj->Contains(m_segment)) m_segment = nullptr, cleared = true;
    return cleared;
}

// ---- entering ----

int CKorvexPlaybyPlayMediator::EnterPlay(CKorvexSegment* play) {
    if (!play || !m_editor->AddSegment(play, nullptr, nullptr)) return 0;
    m_segment = play;
    play->SetStats(1);
    return 1;
}

int CKorvexPlaybyPlayMediator::AddPeriod(CKorvexPeriod* period) { return AddPeriod(period, nullptr); }

int CKorvexPlaybyPlayMediator::AddPeriod(CKorvexPeriod* period, CKorvexPeriod* after) {
    if (!m_editor->AddPeriod(period, after)) return 0;
    if (!period->GetNextPeriod()) {
        m_period = period;
        m_event = nullptr;
        m_segment = nullptr;
    }
    return 1;
}

int CKorvexPlaybyPlayMediator::InsertPeriod(CKorvexPeriod* period, CKorvexPeriod* before) {
    return m_editor->InsertPeriod(period, before);
}

int CKorvexPlaybyPlayMediator::AddEvent(CKorvexEvent* event) { return AddEvent(event, nullptr); }

int CKorvexPlaybyPlayMediator::AddEvent(CKorvexEvent* event, CKorvexEvent* after) {
    CKorvexPeriod* period = after ? after->GetPeriod() : m_period;
    if (!m_editor->AddEvent(event, after, period)) return 0;
    if (period == m_period && !event->GetNextEvent()) {
        m_event = event;
        m_segment = nullptr;
    }
    return 1;
}

int CKorvexPlaybyPlayMediator::InsertEvent(CKorvexEvent* event, CKorvexEvent* before) {
    return m_editor->InsertEvent(event, before);
}

int CKorvexPlaybyPlayMediator::AddSegment(CKorvexSegment* play, CKorvexSegment* after) {
    return m_editor->AddSegment(play, after, nullptr);
}

int CKorvexPlaybyPlayMediator::InsertSegment(CKorvexSegment* play, CKorvexSegment* before) {
    return m_editor->InsertSegment(play, before);
}

CKorvexEvent* CKorvexPlaybyPlayMediator::CreateEvent(int kind, TPbpTeamID team) { return new CKorvexEvent(kind, team); }

CKorvexEvent* CKorvexPlaybyPlayMediator::FindLineupEvent(TPbpTeamID team) const {
    int kind = team == GActiveTeam::GetHomeTMID().GetValue() ? eEventHomeStarters : eEventVisitorStarters;
    for (CKorvexEvent* e = m_period->GetHeadEvent(); e; e = e->GetNextEvent()) {
        if (!e->IsStartingLineup()) continue;
        if (e->GetTeamid() == team || (!IsValidPbpID(e->GetTeamid()) && e->GetEventType() == kind)) return e;
    }
    return nullptr;
}

// Places a starter or substitution in its event; when refused, an event
// opened for it is taken out again (the caller puts its pointers back).
int CKorvexPlaybyPlayMediator::PlaceInEvent(CKorvexSegment* play, CKorvexEvent* event, bool opened) {
    if (m_editor->AddSegment(play, nullptr, event)) {
        if (event == m_event) m_segment = play;
        return 1;
    }
    if (opened) m_editor->DeleteObject(event, 0);
    return 0;
}

int CKorvexPlaybyPlayMediator::AddStarter(CKorvexSegment* play) {
    if (!play || !m_period) return 0;
    TPbpTeamID team = play->GetTMID();
    CKorvexEvent* lineup = FindLineupEvent(team);
    SPointers was{m_period, m_event, m_segment};
    bool opened = false;
    if (!lineup) {
        int kind = team == GActiveTeam::GetHomeTMID().GetValue() ? eEventHomeStarters : eEventVisitorStarters;
        std::unique_ptr<CKorvexEvent> made(CreateEvent(kind, team));
        if (!made || !AddEvent(made.get())) return 0;
        lineup = made.release();
        opened = true;
    }
    if (PlaceInEvent(play, lineup, opened)) return 1;
    if (opened) m_period = was.period, m_event = was.event, m_segment = was.segment;
    return 0;
}

int CKorvexPlaybyPlayMediator::AddSub(CKorvexSegment* play) {
    if (!play || !m_period) return 0;
    TPbpTeamID team = play->GetTMID();
    CKorvexEvent* subs = m_event;
    SPointers was{m_period, m_event, m_segment};
    bool opened = false;
    if (!subs || subs->GetEventType() != eEventSubs || (IsValidPbpID(subs->GetTeamid()) && subs->GetTeamid() != team)) {
        std::unique_ptr<CKorvexEvent> made(CreateEvent(eEventSubs, team));
        if (!made || !AddEvent(made.get())) return 0;
        subs = made.release();
        opened = true;
    }
    if (PlaceInEvent(play, subs, opened)) return 1;
    if (opened) m_period = was.period, m_event = was.event, m_segment = was.segment;
    return 0;
}

// ---- editing ----

int CKorvexPlaybyPlayMediator::ChangeObject(IKorvexEditableObject* obj, const IKorvexEditableObject& edited) {
    if (!obj || !m_doc || !m_doc->GetCompetition()->Contains(obj) || edited.GetRuntimeClass() != obj->GetRuntimeClass())
        return 0;
    std::unique_ptr<IZorLibEditableObject> before(obj->Clone());
    if (!before) return 0;
    int credited = obj->GetStatsSet();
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
    PushAction(IZorLibUndoableObjectAction::eEdit, *before);
    ObjectChanged(obj);
    return 1;
}

int CKorvexPlaybyPlayMediator::DeleteObject(IKorvexEditableObject* obj) { return m_editor->DeleteObject(obj, 1); }

void CKorvexPlaybyPlayMediator::ObjectChanged(IKorvexEditableObject* obj) {
    m_editor->UpdateObject(obj);
    if (m_lineScore) m_lineScore->UpdateStatsList();
}

int CKorvexPlaybyPlayMediator::ShowObject(IKorvexEditableObject* obj) {
    return m_panel && obj ? m_panel->ShowObject(obj) : 0;
}

int CKorvexPlaybyPlayMediator::RemoveLastPlay(int) { return m_segment ? DeleteObject(m_segment) : 0; }

int CKorvexPlaybyPlayMediator::EditLastPlay() { return m_segment ? ShowObject(m_segment) : 0; }

void CKorvexPlaybyPlayMediator::SelectLastPlay() {
    if (m_segment) m_editor->SelectObject(m_segment);
}

void CKorvexPlaybyPlayMediator::RestoreState() {
    ResetPointers();
    if (m_segment) SetActiveTeam(m_segment->GetNextActiveTeam());
    UpdateEditor();
}

void CKorvexPlaybyPlayMediator::Initialize() { RestoreState(); }

void CKorvexPlaybyPlayMediator::EnablePlayEntry(int enable) {
    if (m_panel) m_panel->EnablePlayEntry(enable);
}

// ---- active team ----

TPbpTeamID CKorvexPlaybyPlayMediator::GetActiveTeam() const { return GActiveTeam::GetActiveTMID().GetValue(); }

void CKorvexPlaybyPlayMediator::SetActiveTeam(TPbpTeamID team) { GActiveTeam::SetActiveTeam(TTmID(team)); }

void CKorvexPlaybyPlayMediator::ToggleActiveTeam() {
    TPbpTeamID other = GActiveTeam::GetCompetitor(TTmID(GetActiveTeam())).GetValue();
    if (IsValidPbpID(other)) SetActiveTeam(other);
}

// ---- statistics ----

CKorvexDatabase* CKorvexPlaybyPlayMediator::GetStatsDatabase() { return GKorvexSeasonDBClient::GetDatabase(); }

int CKorvexPlaybyPlayMediator::ClearCompTables(TPbpCompID compId) {
    return KorvexZeroMatchStats(GetStatsDatabase(), compId, GetCreditedColumns());
}

int CKorvexPlaybyPlayMediator::RebuildComp(int) {
    if (!m_doc) return 0;
    CKorvexCompetition* comp = m_doc->GetCompetition();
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
    return m_actions.empty() ? nullptr : m_actions.back().get();
}

void CKorvexPlaybyPlayMediator::PushAction(IZorLibUndoableObjectAction::EType type,
                                           const IZorLibEditableObject& before) {
    std::unique_ptr<IZorLibEditableObject> copy(before.Clone());
    if (m_actions.size() >= kMaxActions) m_actions.erase(m_actions.begin());
    m_actions.push_back(std::make_unique<IZorLibUndoableObjectAction>(type, std::move(copy)));
}

void CKorvexPlaybyPlayMediator::UpdateEditor() { m_editor->Refresh(); }
