#include "Korvex/core/pbp/KorvexPlaybyPlayMediator.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <utility>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/pbp/KorvexCompetition.h"
#include "Korvex/core/pbp/KorvexEvent.h"
#include "Korvex/core/pbp/KorvexPbpEditor.h"
#include "Korvex/core/pbp/KorvexPbpScreens.h"
#include "Korvex/core/pbp/KorvexPeriod.h"
#include "Korvex/core/pbp/KorvexSegment.h"
#include "Korvex/core/pbp/KorvexStatBatch.h"
#include "Korvex/core/records/KorvexActiveComp.h"
#include "Korvex/core/records/KorvexMatchFiles.h"
#include "Korvex/core/records/KorvexStatCells.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/FailureTally.h"
#include "Platform/UIService.h"

namespace {

constexpr size_t kMaxActions = 100;

// The objects of a subtree in document order (each before what it holds).
std::vector<IKorvexEditableObject*> Subtree(IKorvexEditableObject* root) {
    std::vector<IKorvexEditableObject*> out;
    out.reserve(1024);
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

// What a refused save adds when the file that was there was set aside.
std::string KeptAside(const std::string& aside) {
    return aside.empty() ? std::string()
                         : " The file that was there, which is not a match file, was kept as \"" + aside + "\".";
}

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

// ---- actions ----

int CKorvexPlaybyPlayMediator::Write(const std::function<int()>& work) {
    // Another program holds the match: nothing of it is written here.
    if (m_actionDepth == 0 && GKorvexActiveCompClient::IsCompReadOnly()) {
        ShowError(GKorvexActiveCompClient::GetReadOnlyReason());
        return 0;
    }
    return KorvexWrite([&] {
        CKorvexDatabase& db = *GKorvexSeasonDBClient::GetDatabase();
        if (m_actionDepth == 0 && m_doc) {
            // Registered first, so that it runs last when the action is
            // undone: once the match is back as it was.
            db.OnRollback([this] { RestoreMatchFile(); });
            db.BeforeCommit([this] { SaveMatchFile(); });
        }
        RememberState(db);
        struct SDepth {
            int& depth;
            explicit SDepth(int& d) : depth(d) { ++depth; }
            ~SDepth() { --depth; }
        } depth(m_actionDepth);
        if (!work()) return 0;
        // A player whose every figure in the match the action took back
        // leaves it: the box score, the reports and the exports list whoever
        // has a row, and Active keeps a player on the match's screens by it.
        if (m_actionDepth == 1 && m_doc) KorvexDropEmptyStatRows(db, m_doc->GetCompetition()->GetCOMPID());
        return 1;
    });
}

void CKorvexPlaybyPlayMediator::RememberState(CKorvexDatabase& db) {
    db.OnRollback([this, period = m_period, event = m_event, segment = m_segment, open = m_openPeriod,
                   flag = m_editFlag, active = GetActiveTeam(), editor = m_editor->GetState()] {
        m_period = period;
        m_event = event;
        m_segment = segment;
        m_openPeriod = open;
        m_editFlag = flag;
        GActiveTeam::SetActiveTeam(TTmID(active));
        m_editor->SetState(editor);
    });
}

// ---- the match file ----

std::string CKorvexPlaybyPlayMediator::MatchFilePath() const {
    const std::string& season = GKorvexSeasonDBClient::GetOpenSeasonName();
    const TPbpCompID compId = m_doc ? m_doc->GetCompetition()->GetCOMPID() : 0;
    if (season.empty() || !IsValidPbpID(compId)) return std::string();
    return GKorvexNameGenerator::GetPbpFilePath(season, compId);
}

void CKorvexPlaybyPlayMediator::SaveMatchFile() {
    if (!m_doc) return;
    const std::string path = MatchFilePath();
    const TPbpCompID compId = m_doc->GetCompetition()->GetCOMPID();
    if (path.empty()) throw std::runtime_error("The match cannot be saved: it has no id. The change was not made.");
    const int64_t saved = GetMatchFileChange(compId);
    if (saved < 0)
        throw std::runtime_error("The match could not be saved to \"" + path +
                                 "\": the season's record of its saves cannot be read. The change was not made.");
    const uint64_t before = m_doc->GetChangeNumber();
    // The file must still be the one this program wrote last: one written
    // by anything else since is never overwritten.
    std::string why;
    bool same = true;
    int64_t onDisk = m_doc->ReadChangeNumber(path, &why, &same);
    const int64_t expected = static_cast<int64_t>(before);
    // A file there that cannot be read as a match file at all (damaged,
    // cut short, another program's) holds nothing of this match nor of
    // anyone's: it is kept aside under a new name, and the match is written
    // whole again as for a file gone. A match file of another writer, and
    // one that cannot be read, stay as they are.
    std::string aside;
    if (onDisk != CKorvexPbpDoc::kNoFile && (onDisk != expected || !same)) {
        std::string moveWhy;
        aside = CKorvexPbpDoc::SetAsideIfNotAMatch(path, &moveWhy);
        if (!aside.empty())
            onDisk = CKorvexPbpDoc::kNoFile;
        else if (!moveWhy.empty())
            throw std::runtime_error("The match could not be saved to \"" + path +
                                     "\": the file there is not a match file, and it could not be kept aside (" +
                                     moveWhy + "). The change was not made.");
    }
    if (onDisk == CKorvexPbpDoc::kUnreadable)
        throw std::runtime_error("The match could not be saved to \"" + path + "\": " + why +
                                 ". The change was not made.");
    // No file is what a match never saved (change 0) has. One saved before
    // whose file is gone (deleted or moved away while the match was open)
    // leaves nothing there to keep: the match is written whole again from
    // the one held here, so that neither this play nor those before it are
    // lost. A file with the expected number must also be, byte for byte,
    // the one last read or written here: another writer may have kept the
    // number.
    const bool gone = onDisk == CKorvexPbpDoc::kNoFile && (before != 0 || !aside.empty());
    if (onDisk != CKorvexPbpDoc::kNoFile && (onDisk != expected || !same))
        throw std::runtime_error("The match file \"" + path +
                                 "\" was changed by another program since this one saved it. The change was not "
                                 "made and the file was left as it is. Close the match and open it again to see it "
                                 "as it is now.");
    const uint64_t change = std::max(before, static_cast<uint64_t>(saved)) + 1;
    if (!SetMatchFileChange(compId, static_cast<int64_t>(change)))
        throw std::runtime_error("The match could not be saved to \"" + path +
                                 "\": the season's record of its saves cannot be written. The change was not made." +
                                 KeptAside(aside));
    try {
        m_doc->SaveChange(path, change);
    } catch (const std::exception& e) {
        throw std::runtime_error(e.what() + KeptAside(aside));
    }
    m_fileSaved = true;
    m_fileBefore = before;
    KorvexAfterCommit([this] { m_fileSaved = false; });
    if (gone)
        KorvexAfterCommit([path, aside] {
            GetUIService().MessageBox(CKorvexPbpDoc::WrittenAgainNotice(path, aside), "", MB_OK | MB_ICONWARNING);
        });
}

void CKorvexPlaybyPlayMediator::RestoreMatchFile() {
    if (!m_fileSaved) return;
    m_fileSaved = false;
    const std::string path = MatchFilePath();
    if (!m_doc || path.empty()) return;
    try {
        m_doc->SaveChange(path, m_fileBefore);
    } catch (const std::exception& e) {
        GKorvexSeasonDBClient::ReportError(e);
    }
}

int CKorvexPlaybyPlayMediator::OpenMatch(TPbpCompID compId) {
    if (!m_doc) return 0;
    const std::string& season = GKorvexSeasonDBClient::GetOpenSeasonName();
    if (season.empty()) {
        GKorvexSeasonDBClient::ReportNoSeason();
        return 0;
    }
    const std::string path = GKorvexNameGenerator::GetPbpFilePath(season, compId);
    std::error_code ec;
    const bool exists = !path.empty() && std::filesystem::exists(path, ec);
    if (exists) {
        if (!m_doc->OpenDocument(path)) return 0;
        if (m_doc->GetCompetition()->GetCOMPID() != compId) {
            ShowError("The match file \"" + path + "\" holds another match. It was not opened.");
            m_doc->NewDocument(compId);
            return 0;
        }
    } else {
        m_doc->NewDocument(compId);
    }
    // Read-only, the match is the holder's: what it has half saved is its
    // own to finish, and nothing is rebuilt here.
    if (GKorvexActiveCompClient::IsCompReadOnly()) {
        Initialize();
        return 1;
    }
    const int64_t saved = GetMatchFileChange(compId);
    if (saved < 0) return 0;
    if (static_cast<uint64_t>(saved) != m_doc->GetChangeNumber()) {
        if (!exists) {
            // Nothing to rebuild from: the statistics stay as they are.
            GetUIService().MessageBox("The play-by-play file of this match, \"" + path +
                                          "\", is missing. The match's statistics are kept as they are.",
                                      "", MB_OK | MB_ICONWARNING);
        } else {
            GetUIService().MessageBox(
                "The statistics of this match were not saved together with its play-by-play "
                "file \"" +
                    path + "\" (the program stopped in between). They are rebuilt from the file.",
                "", MB_OK | MB_ICONINFORMATION);
            if (!RebuildOnOpen()) return 0;
        }
    }
    Initialize();
    return 1;
}

// ---- entering ----

int CKorvexPlaybyPlayMediator::EnterPlay(CKorvexSegment* play) {
    std::unique_ptr<CKorvexSegment> owned(play);
    return Write([&] {
        if (!play || !m_editor->AddSegment(play, nullptr, nullptr)) return 0;
        owned.release();
        m_segment = play;
        return play->SetStats(1);
    });
}

int CKorvexPlaybyPlayMediator::AddPeriod(CKorvexPeriod* period) { return AddPeriod(period, nullptr); }

int CKorvexPlaybyPlayMediator::AddPeriod(CKorvexPeriod* period, CKorvexPeriod* after) {
    std::unique_ptr<CKorvexPeriod> owned(period);
    return Write([&] {
        if (!m_editor->AddPeriod(period, after)) return 0;
        owned.release();
        if (!period->GetNextPeriod()) {
            m_period = period;
            m_event = nullptr;
            m_segment = nullptr;
        }
        return 1;
    });
}

int CKorvexPlaybyPlayMediator::InsertPeriod(CKorvexPeriod* period, CKorvexPeriod* before) {
    std::unique_ptr<CKorvexPeriod> owned(period);
    return Write([&] { return m_editor->InsertPeriod(period, before) ? (owned.release(), 1) : 0; });
}

int CKorvexPlaybyPlayMediator::AddEvent(CKorvexEvent* event) { return AddEvent(event, nullptr); }

int CKorvexPlaybyPlayMediator::AddEvent(CKorvexEvent* event, CKorvexEvent* after) {
    std::unique_ptr<CKorvexEvent> owned(event);
    return Write([&] {
        CKorvexPeriod* period = after ? after->GetPeriod() : m_period;
        if (!m_editor->AddEvent(event, after, period)) return 0;
        owned.release();
        if (period == m_period && !event->GetNextEvent()) {
            m_event = event;
            m_segment = nullptr;
        }
        return 1;
    });
}

int CKorvexPlaybyPlayMediator::InsertEvent(CKorvexEvent* event, CKorvexEvent* before) {
    std::unique_ptr<CKorvexEvent> owned(event);
    return Write([&] { return m_editor->InsertEvent(event, before) ? (owned.release(), 1) : 0; });
}

int CKorvexPlaybyPlayMediator::AddSegment(CKorvexSegment* play, CKorvexSegment* after) {
    std::unique_ptr<CKorvexSegment> owned(play);
    return Write([&] { return m_editor->AddSegment(play, after, nullptr) ? (owned.release(), 1) : 0; });
}

int CKorvexPlaybyPlayMediator::InsertSegment(CKorvexSegment* play, CKorvexSegment* before) {
    std::unique_ptr<CKorvexSegment> owned(play);
    return Write([&] { return m_editor->InsertSegment(play, before) ? (owned.release(), 1) : 0; });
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

int CKorvexPlaybyPlayMediator::PlaceInEvent(std::unique_ptr<CKorvexSegment>& play, CKorvexEvent* event) {
    if (!m_editor->AddSegment(play.get(), nullptr, event)) return 0;
    CKorvexSegment* placed = play.release();
    if (event == m_event) m_segment = placed;
    return 1;
}

int CKorvexPlaybyPlayMediator::AddStarter(CKorvexSegment* play) {
    std::unique_ptr<CKorvexSegment> owned(play);
    return Write([&] {
        if (!play || !m_period) return 0;
        const TPbpTeamID team = play->GetTMID();
        CKorvexEvent* lineup = FindLineupEvent(team);
        if (!lineup) {
            int kind = team == GActiveTeam::GetHomeTMID().GetValue() ? eEventHomeStarters : eEventVisitorStarters;
            lineup = CreateEvent(kind, team);
            if (!lineup || !AddEvent(lineup)) return 0;
        }
        return PlaceInEvent(owned, lineup);
    });
}

int CKorvexPlaybyPlayMediator::AddSub(CKorvexSegment* play) {
    std::unique_ptr<CKorvexSegment> owned(play);
    return Write([&] {
        if (!play || !m_period) return 0;
        const TPbpTeamID team = play->GetTMID();
        CKorvexEvent* subs = m_event;
        if (!subs || subs->GetEventType() != eEventSubs ||
            (IsValidPbpID(subs->GetTeamid()) && subs->GetTeamid() != team)) {
            subs = CreateEvent(eEventSubs, team);
            if (!subs || !AddEvent(subs)) return 0;
        }
        return PlaceInEvent(owned, subs);
    });
}

// ---- editing ----

int CKorvexPlaybyPlayMediator::ChangeObject(IKorvexEditableObject* obj, const IKorvexEditableObject& edited) {
    if (!obj || !m_doc || !m_doc->GetCompetition()->Contains(obj) || edited.GetRuntimeClass() != obj->GetRuntimeClass())
        return 0;
    std::unique_ptr<IZorLibEditableObject> before(obj->Clone());
    if (!before) return 0;
    const int credited = obj->GetStatsSet();
    const int changed = Write([&] {
        if (credited && !obj->SetStats(-1)) return 0;
        m_editor->AssignObject(obj, edited);
        obj->SetStatsFlag(0);
        if (credited && !obj->SetStats(1)) return 0;
        PushAction(IZorLibUndoableObjectAction::eEdit, *before);
        return ObjectChanged(obj);
    });
    if (!changed) ShowError("The change could not be written to the season's statistics, so it was not made.");
    return changed;
}

int CKorvexPlaybyPlayMediator::DeleteObject(IKorvexEditableObject* obj) {
    return Write([&] { return m_editor->DeleteObject(obj, 1); });
}

int CKorvexPlaybyPlayMediator::ObjectChanged(IKorvexEditableObject* obj) {
    m_editor->UpdateObject(obj);
    if (m_lineScore) KorvexAfterCommit([lineScore = m_lineScore] { lineScore->UpdateStatsList(); });
    return 1;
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
    // Within a rebuild's batch, the SEASON columns are zeroed as the batch
    // writes each row once (a row written twice, zeroed and then credited,
    // cost a rebuild half its writes); the scores here.
    if (CKorvexStatBatch* batch = CKorvexStatBatch::Active(); batch && GetStatsDatabase()) {
        if (!batch->FromZero(compId, GetCreditedColumns())) return 0;
        return KorvexZeroMatchStats(GetStatsDatabase(), compId, {});
    }
    return KorvexZeroMatchStats(GetStatsDatabase(), compId, GetCreditedColumns());
}

int CKorvexPlaybyPlayMediator::RebuildComp(int) {
    if (!m_doc) return 0;
    CKorvexCompetition* comp = m_doc->GetCompetition();
    // What fails on the way (the season or the match file that cannot be
    // written) is said once, as the reason of the rebuild's one message.
    CFailureTally tally;
    m_rebuildDeclined = false;
    const int rebuilt = Write([&] {
        // Every row written once, at the end; every flag put back by one undo.
        CKorvexStatBatch batch;
        IKorvexEditableObject::CFlagsKept flags(*comp);
        if (!ClearCompTables(comp->GetCOMPID())) return 0;
        // Crediting looks only at objects before it (a replay at the plays
        // of its rally before it), so each flag is cleared as its object
        // comes, in one walk of the match in document order (each object
        // before what it holds): a long match's objects are met once. The
        // match holds games, a game events (depth 2) and an event plays.
        IZorLibEditableObject* at = comp;
        int depth = 0;
        // The events of a match are mostly of one class: known to be an
        // event's, it is not looked up the class tree again.
        const CRuntimeClass* eventClass = nullptr;
        while (at) {
            auto* o = static_cast<IKorvexEditableObject*>(at);
            if (depth == 2) {
                const CRuntimeClass* cls = o->GetRuntimeClass();
                if (cls != eventClass && o->IsKindOf(RUNTIME_CLASS(CKorvexEvent))) eventClass = cls;
                if (cls == eventClass) OnRebuildEvent(*static_cast<CKorvexEvent*>(o));
            }
            flags.KeepCleared(*o);
            if (!o->SetStats(1)) return 0;
            if (at->GetFirstChild()) {
                at = at->GetFirstChild();
                ++depth;
                continue;
            }
            while (at != comp && !at->GetNext()) {
                at = at->GetParent();
                --depth;
            }
            at = at == comp ? nullptr : at->GetNext();
        }
        OnRebuildWalked();
        if (!batch.Write()) return 0;
        return OnRebuildWritten();
    });
    if (rebuilt) return rebuilt;
    if (m_rebuildDeclined) {
        tally.Report("");
        return 0;
    }
    const std::string failed = "The statistics of this match could not be rebuilt. Nothing was changed.";
    if (tally.Count() > 0) {
        tally.Report(failed);
    } else {
        tally.Report("");
        ShowError(failed);
    }
    return 0;
}

int CKorvexPlaybyPlayMediator::RemoveStats(IKorvexEditableObject* obj) {
    if (!obj) return 0;
    const int removed = Write([&] {
        const std::vector<IKorvexEditableObject*> all = Subtree(obj);
        for (auto it = all.rbegin(); it != all.rend(); ++it)
            if ((*it)->GetStatsSet() && !(*it)->DeleteStats()) return 0;
        return 1;
    });
    if (!removed) ShowError("The statistics could not be taken back, so nothing was deleted.");
    return removed;
}

// ---- edits done ----

const IZorLibUndoableObjectAction* CKorvexPlaybyPlayMediator::PeekAction() const {
    return m_actions.empty() ? nullptr : m_actions.back().get();
}

void CKorvexPlaybyPlayMediator::PushAction(IZorLibUndoableObjectAction::EType type,
                                           const IZorLibEditableObject& before) {
    std::unique_ptr<IZorLibEditableObject> copy(before.Clone());
    std::shared_ptr<IZorLibUndoableObjectAction> dropped;
    if (m_actions.size() >= kMaxActions) {
        dropped = std::move(m_actions.front());
        m_actions.erase(m_actions.begin());
    }
    m_actions.push_back(std::make_unique<IZorLibUndoableObjectAction>(type, std::move(copy)));
    if (CKorvexDatabase* db = GKorvexSeasonDBClient::GetDatabase(); db && db->TransactionDepth() > 0)
        db->OnRollback([this, dropped] {
            m_actions.pop_back();
            if (dropped)
                m_actions.insert(
                    m_actions.begin(),
                    std::make_unique<IZorLibUndoableObjectAction>(
                        dropped->GetType(), std::unique_ptr<IZorLibEditableObject>(dropped->GetData()->Clone())));
        });
}

void CKorvexPlaybyPlayMediator::UpdateEditor() { m_editor->Refresh(); }
