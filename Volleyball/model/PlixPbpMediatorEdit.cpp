// Editing the play-by-play: plays and serves added or inserted next to the
// selection, plays, events and games removed, the upkeep after every edit,
// the rebuild and the error check.

#include <optional>
#include <utility>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/pbp/KorvexCompetition.h"
#include "Korvex/core/pbp/KorvexDocIterator.h"
#include "Korvex/core/pbp/KorvexPbpEditor.h"
#include "Korvex/core/records/KorvexActiveComp.h"
#include "Korvex/core/records/KorvexDBCompRec.h"
#include "Platform/Format.h"
#include "Platform/UIService.h"
#include "Volleyball/model/PlixDocumentChecker.h"
#include "Volleyball/model/PlixEvent.h"
#include "Volleyball/model/PlixGame.h"
#include "Volleyball/model/PlixPbpMediator.h"
#include "Volleyball/model/PlixPlrIDArray.h"
#include "Volleyball/model/PlixSegment.h"

const char* const CPlixPbpMediator::kWholeEventQuestion =
    "WARNING!!\nDeleting this will require deleting the entire event!\nDo you wish to continue?";
const char* const CPlixPbpMediator::kRemoveLastPlayQuestion = "Are you sure you want to remove the last play?";
const char* const CPlixPbpMediator::kDeleteGameQuestion =
    "This action will permanently remove plays.\nDo you wish to continue?";

namespace {

constexpr int kSlotIn = 1;

CPlixSegment* AsPlay(IZorLibEditableObject* object) { return dynamic_cast<CPlixSegment*>(object); }

// A serve, ace or service error, or a point or side out that opens its event.
bool StartsRally(const CKorvexSegment* play) {
    switch (play->GetPlayType()) {
        case CPlixSegment::kServe:
        case CPlixSegment::kServiceAce:
        case CPlixSegment::kServiceError:
            return true;
        case CPlixSegment::kPoint:
        case CPlixSegment::kSideOut:
            return play->GetPrevSegment() == nullptr;
        default:
            return false;
    }
}

bool IsCard(int type) { return type == CPlixSegment::kYellowCard || type == CPlixSegment::kRedCard; }

int Ask(const char* text, unsigned type) { return GetUIService().MessageBox(text, "", type); }

// Runs one edit so that everything it writes lands whole or not at all. An
// edit returns 0 only when it changed nothing in the match, or after putting
// back what it changed.
template <class Edit>
int AsOneWrite(Edit&& edit) {
    try {
        std::optional<CKorvexTransaction> tx;
        if (CKorvexDatabase* db = GKorvexSeasonDBClient::GetDatabase()) tx.emplace(*db);
        const int done = edit();
        if (done && tx) tx->Commit();
        return done;
    } catch (const std::exception& e) {
        GKorvexSeasonDBClient::ReportError(e);
        return 0;
    }
}

}  // namespace

// ---------------------------------------------------------------- adding and inserting

namespace {

// The play next to which a filler play goes.
CKorvexSegment* Anchor(IKorvexEditableObject* object, IKorvexPlayEntryPanel* panel, bool after) {
    if (!object) return nullptr;
    if (CPlixSegment* play = AsPlay(object)) return play;
    if (panel)
        if (CKorvexSegment* shown = panel->GetDisplayedPlay()) return shown;
    return AsPlay(after ? object->GetLastChildLeaf() : object->GetFirstChildLeaf());
}

// The event next to which a serve goes: the play's event or the event itself.
CPlixEvent* ServeEvent(IKorvexEditableObject* object) {
    if (CPlixSegment* play = AsPlay(object)) return dynamic_cast<CPlixEvent*>(play->GetEvent());
    return dynamic_cast<CPlixEvent*>(object);
}

// Credits a play the editor has just placed, as entry credits every play: an
// edit keeps a play's credited state, so a play placed uncredited would
// never credit what the scorer later makes of it. A play that cannot be
// credited is taken out again.
bool CreditPlaced(IKorvexPbpEditor* editor, CKorvexSegment* play) {
    if (play->SetStats(1)) return true;
    editor->DeleteSegment(play, 0);
    return false;
}

}  // namespace

// A filler play of the team placed after (or before) a play, credited,
// selected and shown for the scorer to fill in.
int CPlixPbpMediator::PlaceFiller(CKorvexSegment* anchor, TTmID team, bool before) {
    auto* filler = new CPlixSegment(team, CPlixSegment::kDummyPlay, CPlixSegment::kSubNoDetail);
    const int placed = before ? CKorvexPlaybyPlayMediator::InsertSegment(filler, anchor)
                              : CKorvexPlaybyPlayMediator::AddSegment(filler, anchor);
    if (!placed) {
        delete filler;
        return 0;
    }
    if (!CreditPlaced(GetEditor(), filler)) return 0;
    GetEditor()->SelectObject(filler);
    ShowObject(filler);
    return 1;
}

int CPlixPbpMediator::AddPlay(IKorvexEditableObject* object) {
    CKorvexSegment* anchor = Anchor(object, GetDialog(), true);
    if (!anchor || !anchor->ContinuesRally()) return 0;
    return PlaceFiller(anchor, TTmID(anchor->GetNextActiveTeam()), false);
}

int CPlixPbpMediator::InsertPlay(IKorvexEditableObject* object) {
    CKorvexSegment* anchor = Anchor(object, GetDialog(), false);
    if (!anchor || StartsRally(anchor)) return 0;
    TTmID team(anchor->GetTMID());
    if (CKorvexSegment* prev = anchor->GetPrevSegment()) team = TTmID(prev->GetNextActiveTeam());
    return PlaceFiller(anchor, team, true);
}

TTmID CPlixPbpMediator::GetServeTeamAfter(CKorvexEvent* event) const {
    // The team the latest rally left the serve with, as the rotation at the
    // end of a rally has it: the other team after a side out, else the
    // rally's own team. Before any rally, the event's own team.
    for (auto* e = dynamic_cast<CPlixEvent*>(event); e; e = dynamic_cast<CPlixEvent*>(e->GetPrevEvent())) {
        if (e->GetEventType() != eEventRally || !e->HasChildren()) continue;
        const TTmID team(e->GetTeamid());
        return e->IsSideOut() ? GActiveTeam::GetCompetitor(team) : team;
    }
    return event ? TTmID(event->GetTeamid()) : TTmID();
}

namespace {

// Puts a new serve of the team into a new rally event already placed.
CPlixSegment* AddServeTo(IKorvexPbpEditor* editor, CPlixEvent* event, TTmID team) {
    auto* serve = new CPlixSegment(team, CPlixSegment::kServe, CPlixSegment::kSubServeReceived);
    if (!editor->AddPlayToEvent(serve, event, 0)) {
        delete serve;
        return nullptr;
    }
    if (!CreditPlaced(editor, serve)) return nullptr;
    editor->SelectObject(serve);
    return serve;
}

}  // namespace

// A new rally of the team, with the running state it starts from, placed
// after (or before) an event, and its serve. A rally whose serve cannot be
// placed is taken out again.
int CPlixPbpMediator::PlaceServeRally(CKorvexEvent* next, TTmID team, const GIPRec& state, bool before) {
    auto* rally = new CPlixEvent(eEventRally, team);
    rally->PropagateGIP(state);
    const int placed =
        before ? CKorvexPlaybyPlayMediator::InsertEvent(rally, next) : CKorvexPlaybyPlayMediator::AddEvent(rally, next);
    if (!placed) {
        delete rally;
        return 0;
    }
    CPlixSegment* serve = AddServeTo(GetEditor(), rally, team);
    if (!serve) {
        GetEditor()->DeleteEvent(rally, 0);
        return 0;
    }
    ShowObject(serve);
    return 1;
}

int CPlixPbpMediator::AddServe(IKorvexEditableObject* object) {
    CPlixEvent* event = ServeEvent(object);
    if (!event || !event->CanAddPlayAfter()) return 0;
    GIPRec state;
    event->ComputeGIP(state);
    return PlaceServeRally(event, GetServeTeamAfter(event), state, false);
}

int CPlixPbpMediator::InsertServe(IKorvexEditableObject* object) {
    CPlixEvent* event = ServeEvent(object);
    if (!event || !event->CanInsertBefore()) return 0;
    GIPRec state;
    TTmID team;
    if (CKorvexEvent* prev = event->GetPrevEvent()) {
        prev->ComputeGIP(state);
        team = GetServeTeamAfter(prev);
    } else if (CKorvexEvent* next = event->GetNextEvent()) {
        next->GetGIPRec(state);
        team = GetServeTeamAfter(next);
    }
    if (!team.IsValid()) team = GActiveTeam::GetHomeTMID();
    return PlaceServeRally(event, team, state, true);
}

// ---------------------------------------------------------------- removing

int CPlixPbpMediator::RequiresWholeEvent(CKorvexSegment* play) const {
    if (!play) return 0;
    switch (play->GetPlayType()) {
        case CPlixSegment::kHomeTimeOut:
        case CPlixSegment::kVisitorTimeOut:
        case CPlixSegment::kEndOfGame:
        case CPlixSegment::kEndOfMatch:
        case CPlixSegment::kRallyScoringSwitch:
            return 1;
        default:
            return StartsRally(play) ? 1 : 0;
    }
}

int CPlixPbpMediator::DeletePlay(IKorvexEditableObject* object) {
    if (!object) return 0;
    CKorvexSegment* play = AsPlay(object);
    if (!play) play = AsPlay(object->GetFirstChildLeaf());
    return play ? RemovePlay(play) : 0;
}

int CPlixPbpMediator::RemovePlay(CKorvexSegment* play) {
    if (!play || !play->GetEvent()) return 0;
    CKorvexEvent* event = play->GetEvent();
    if (RequiresWholeEvent(play)) {
        if (Ask(kWholeEventQuestion, MB_OKCANCEL) != IDOK) return 0;
        auto* plixEvent = dynamic_cast<CPlixEvent*>(event);
        const int removed = AsOneWrite([&] {
            if (plixEvent) plixEvent->VoidPlaysBeforeReplay();
            UpdateEventPlays(event);
            if (RemoveEvent(event)) return 1;
            // Nothing was removed: the voided plays count again.
            if (plixEvent) plixEvent->RecreditPlaysBeforeReplay();
            UpdateEventPlays(event);
            return 0;
        });
        if (!removed) return 0;
    } else {
        if (play->GetPlayType() == CPlixSegment::kSubOrStarter) {
            // The substitution that belongs to this one is marked for the
            // scorer to look at.
            if (std::unique_ptr<IPlixPbpChecker> checker = MakeChecker()) {
                CKorvexSegment* match = play->GetSubPlayType() == CPlixSegment::kSubStarter
                                            ? checker->FindMatchingSubOut(play)
                                            : checker->FindMatchingSubIn(play);
                if (match) GetEditor()->FlagObject(match, 1);
            }
        }
        const bool wasCurrent = play == GetCurrentSegment();
        const bool replay = play->GetPlayType() == CPlixSegment::kReplay;
        if (replay)
            if (auto* plixEvent = dynamic_cast<CPlixEvent*>(event)) plixEvent->RecreditPlaysBeforeReplay();
        CKorvexSegment* before = nullptr;
        if (wasCurrent) {
            UKorvexDocIterator it(GetDocument());
            it.StartAt(play);
            before = it.GetPrevSegment();
        }
        if (!GetEditor()->DeleteSegment(play, 1)) {
            // The statistics stayed: so do the voided plays' credits.
            if (replay)
                if (auto* plixEvent = dynamic_cast<CPlixEvent*>(event)) plixEvent->VoidPlaysBeforeReplay();
            return 0;
        }
        // The lists take back what the play credited: the editor keeps it as it was.
        if (const IZorLibUndoableObjectAction* action = PeekAction())
            if (auto* removed = dynamic_cast<const IKorvexEditableObject*>(action->GetData()))
                for (IKorvexStatisticsList* list : {m_pVisitorStats, m_pHomeStats})
                    if (list) list->UpdateStats(removed);
        if (wasCurrent) SetCurrentSegment(before);
        if (event->HasChildren())
            ObjectChanged(event);
        else
            RemoveEvent(event);
    }
    if (IKorvexPlayEntryPanel* panel = GetDialog()) panel->SetEditMode(0, 1);
    return 1;
}

void CPlixPbpMediator::WriteScoreOf(CKorvexPeriod* game) {
    if (!game) return;
    if (auto* last = dynamic_cast<CPlixEvent*>(game->GetTailEvent())) last->WriteGameScore();
}

int CPlixPbpMediator::RemoveEvent(CKorvexEvent* event) {
    if (!event) return 0;
    // The removal, the match reopened and the neighbours re-scored land together.
    return AsOneWrite([&] { return RemoveEventNow(event); });
}

int CPlixPbpMediator::RemoveEventNow(CKorvexEvent* event) {
    CKorvexEvent* prev = event->GetPrevEvent();
    CKorvexEvent* next = event->GetNextEvent();
    CKorvexPeriod* game = event->GetPeriod();
    const bool matchEnd = event->GetEventType() == eEventEndOfComp;
    if (!CKorvexPlaybyPlayMediator::DeleteObject(event)) return 0;
    if (matchEnd) {
        // The match is in progress again.
        std::unique_ptr<CKorvexDBCompRec> comp = GKorvexActiveCompClient::CreateCompRec();
        comp->SetAutoNumber(GKorvexActiveCompClient::GetOpenCompIDValue());
        if (comp->GetRecord()) {
            comp->STATUS = 1;
            comp->SetRecord();
        }
        if (CKorvexDBActiveComp* active = GKorvexActiveCompClient::GetActiveComp()) active->GetComp().STATUS = 1;
    }
    if (prev && prev->IsRallyEvent())
        ObjectChanged(prev);
    else if (next)
        ObjectChanged(next);
    // Whatever the neighbours are, the game's score row follows what is left.
    WriteScoreOf(game);
    return 1;
}

int CPlixPbpMediator::RemoveLastPlay(int) {
    IKorvexPlayEntryPanel* panel = GetDialog();
    if (panel && panel->GetEditMode()) return 0;
    if (Ask(kRemoveLastPlayQuestion, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) return 0;
    CKorvexSegment* play = GetCurrentPlay();
    if (!play) return 0;
    const int current = GetCurrentPeriod() ? GetCurrentPeriod()->GetPeriodNum() : 0;
    return play->GetPeriodNum() == current ? RemovePlay(play) : 0;
}

int CPlixPbpMediator::EditLastPlay() {
    CKorvexSegment* play = GetCurrentPlay();
    if (!play) return 0;
    CKorvexPlaybyPlayMediator* mediator = GKorvexPlaybyPlayMediatorClient::GetMediator();
    return (mediator ? mediator : this)->ShowObject(play);
}

// ---------------------------------------------------------------- games

int CPlixPbpMediator::RemoveGameAndRenumber(CKorvexPeriod* game) {
    CKorvexDatabase* db = GetStatsDatabase();
    if (!db) return GetEditor()->DeletePeriod(game, 1);
    const int number = game->GetPeriodNum();
    const unsigned long compId = GKorvexActiveCompClient::GetOpenCompIDValue();
    // Credited flags as they are, to be put back if the writes are undone.
    std::vector<std::pair<IKorvexEditableObject*, int>> flags;
    UKorvexDocIterator it(GetDocument());
    it.StartAt(game);
    for (IKorvexEditableObject* o = game; o && game->Contains(o); o = it.NextObject())
        flags.emplace_back(o, o->GetStatsSet());
    bool ok = false;
    try {
        CKorvexTransaction tx(*db);
        if (RemoveStats(game)) {
            // The game's rows go, and every later game's rows take the
            // number their game has once this one is gone. Numbers pass
            // through negatives so that no two rows share a key midway.
            for (const char* table : {"PERIODS", "PERIODTOTALS", "SEASON"}) {
                const std::string t = table;
                CKorvexStatement drop(*db, "DELETE FROM " + t + " WHERE COMPID = ? AND PERIODNUM = ?");
                drop.Bind(1, static_cast<int64_t>(compId)).Bind(2, number);
                drop.Run();
                CKorvexStatement down(
                    *db, "UPDATE " + t + " SET PERIODNUM = 1 - PERIODNUM WHERE COMPID = ? AND PERIODNUM > ?");
                down.Bind(1, static_cast<int64_t>(compId)).Bind(2, number);
                down.Run();
                CKorvexStatement back(*db,
                                      "UPDATE " + t + " SET PERIODNUM = -PERIODNUM WHERE COMPID = ? AND PERIODNUM < 0");
                back.Bind(1, static_cast<int64_t>(compId));
                back.Run();
            }
            tx.Commit();
            ok = true;
        }
    } catch (const std::exception& e) {
        GKorvexSeasonDBClient::ReportError(e);
    }
    if (!ok) {
        for (const auto& [o, flag] : flags) o->SetStatsFlag(flag);
        return 0;
    }
    // The statistics are gone already; only the game itself is left to take out.
    return GetEditor()->DeletePeriod(game, 0);
}

int CPlixPbpMediator::DeleteGame(CKorvexPeriod* game) {
    if (!game || !GetDocument() || !GetDocument()->GetCompetition()->Contains(game)) return 0;
    CKorvexPeriod* prev = game->GetPrevPeriod();
    CKorvexPeriod* next = game->GetNextPeriod();
    if (Ask(kDeleteGameQuestion, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) return 0;
    if (!RemoveGameAndRenumber(game)) return 0;
    if (prev) prev->RecomputeGIP();
    if (next) next->RecomputeGIP();
    // The game being scored may have moved down a number.
    if (CKorvexPeriod* current = GetCurrentPeriod()) SetOpenPeriod(current->GetPeriodNum());
    if (IKorvexPlayEntryPanel* panel = GetDialog()) panel->SetEditMode(0, 1);
    UpdateEditor();
    if (!next) RemoveLastPlay(0);
    return 1;
}

// ---------------------------------------------------------------- upkeep after an edit

void CPlixPbpMediator::ObjectChanged(IKorvexEditableObject* object) {
    if (auto* event = dynamic_cast<CPlixEvent*>(object)) {
        CKorvexEvent* next = event->GetNextEvent();
        if (event->IsRallyEvent() || event->GetEventType() == eEventRallyScoring) {
            if (next) {
                GIPRec state;
                event->ComputeGIP(state);
                next->PropagateGIP(state);
            }
            if (auto* last = dynamic_cast<CPlixEvent*>(event->GetTailofList())) last->WriteGameScore();
        }
        if (event->CanAcceptSub())
            if (auto* nextEvent = dynamic_cast<CPlixEvent*>(next)) nextEvent->ClearStartersCache(true);
    } else if (CPlixSegment* play = AsPlay(object)) {
        if (auto* event = dynamic_cast<CPlixEvent*>(play->GetEvent())) {
            const TTmID team(play->GetTMID());
            if (StartsRally(play) && play->GetTMID() != event->GetTeamid()) event->SetTeamid(play->GetTMID());
            if (IsCard(play->GetPlayType()) && !GActiveTeam::TeamIsActive(team)) {
                play->SetPlayer(kSlotIn, GActiveTeam::GetCompetitor(team).GetTeamPlayer().GetValue());
                GetEditor()->UpdateObject(play);
            }
            const IZorLibUndoableObjectAction* action = PeekAction();
            const auto* before = action ? dynamic_cast<const IKorvexEditableObject*>(action->GetData()) : nullptr;
            const auto* beforePlay = dynamic_cast<const CKorvexSegment*>(before);
            if (beforePlay && beforePlay->GetPlayType() == CPlixSegment::kReplay) UpdateEventPlays(event);
            if (event->GetEventType() != play->GetEventKind()) event->SetEventType(play->GetEventKind());
            ObjectChanged(event);
            for (IKorvexStatisticsList* list : {m_pVisitorStats, m_pHomeStats}) {
                if (!list) continue;
                list->UpdateStats(play);
                if (before) list->UpdateStats(before);
            }
        }
    }
    if (IKorvexLineScore* lineScore = GetGameScore()) lineScore->UpdateStatsList();
    GetEditor()->UpdateObject(object);
}

int CPlixPbpMediator::ShowObject(IKorvexEditableObject* object) {
    if (!CKorvexPlaybyPlayMediator::ShowObject(object)) return 0;
    IZorLibEditableObject* leaf = object->GetFirstChildLeaf();
    CPlixSegment* first = AsPlay(leaf);
    if (first && first->GetSubPlayType() == CPlixSegment::kSubStarter) return 1;
    if (first)
        ShowLineups(first->GetEvent());
    else if (auto* event = dynamic_cast<CKorvexEvent*>(leaf))
        ShowLineups(event);
    return 1;
}

void CPlixPbpMediator::ShowLineups(CKorvexEvent* event) {
    auto* plixEvent = dynamic_cast<CPlixEvent*>(event);
    if (!plixEvent) return;
    for (TTmID team : {GActiveTeam::GetHomeTMID(), GActiveTeam::GetVisitorTMID()}) {
        CPlixPlrIDArray lineup;
        plixEvent->GetLineupForNextRally(team, lineup);
        ShowLineup(team, lineup);
    }
}

void CPlixPbpMediator::RestoreState() {
    CKorvexPlaybyPlayMediator::RestoreState();
    IPlixPlayEntryPanel* panel = PlixPanel();
    CPlixEvent* event = CurrentPlixEvent();
    if (!GetCurrentSegment() || !event) {
        SetActiveTeam(event ? event->GetTeamid() : GActiveTeam::GetHomeTMID().GetValue());
        if (panel) panel->SwitchState(1);
    }
    if (event) {
        const bool sideOut = event->IsSideOut();
        m_server = sideOut || event->CanAcceptSub() ? event->GetNextServer() : event->GetRallyServer();
        if (!m_server.IsValid()) m_server = FallbackServer(event, sideOut);
        if (panel) panel->SetDefaultServer(m_server);
        event->ComputeGIP(m_gip);
        ShowLineups(event);
    }
    if (IKorvexLineScore* lineScore = GetGameScore()) lineScore->UpdateStatsList();
    if (event && event->GetEventType() == eEventEndOfPeriod) SetCurrentEvent(nullptr);
    if (m_pView) m_pView->UpdateQuickSubButtons();
}

// ---------------------------------------------------------------- rebuild and error check

int CPlixPbpMediator::RebuildComp(int unused) {
    int rebuilt = CKorvexPlaybyPlayMediator::RebuildComp(unused);
    for (IKorvexStatisticsList* list : {m_pHomeStats, m_pVisitorStats})
        if (list) list->UpdateStats();
    CheckForErrors();
    return rebuilt;
}

std::unique_ptr<IPlixPbpChecker> CPlixPbpMediator::MakeChecker() {
    if (!GetDocument()) return nullptr;
    // The volleyball checker unless another one was given.
    if (!m_checkerFactory) return std::make_unique<CPlixDocumentChecker>(*GetDocument());
    return m_checkerFactory(*GetDocument());
}

void CPlixPbpMediator::CheckForErrors() {
    std::unique_ptr<IPlixPbpChecker> checker = MakeChecker();
    IKorvexPbpEditor* editor = GetEditor();
    editor->ClearFlags();
    ClearStatusText();
    m_errors.clear();
    if (checker) checker->CheckDocument(m_errors);
    for (const SPlixPbpFinding& finding : m_errors) editor->FlagObject(finding.object, 1);
    ShowIssueCount();
}

void CPlixPbpMediator::ShowIssueCount() {
    IKorvexStatusBar* bar = GetStatusBar();
    if (!bar) return;
    const int n = static_cast<int>(m_errors.size());
    bar->SetPaneText(0, n == 0 ? std::string() : Format("%d %s", n, n > 1 ? "Issues" : "Issue"), 1);
}

void CPlixPbpMediator::ShowObjectIssue(IKorvexEditableObject* object) {
    IKorvexStatusBar* bar = GetStatusBar();
    if (!bar) return;
    if (IKorvexPlayEntryPanel* panel = GetDialog(); panel && panel->GetEditMode()) return;
    std::string text;
    if (object)
        for (const SPlixPbpFinding& finding : m_errors)
            if (finding.object == object) {
                text = finding.text;
                break;
            }
    bar->SetPaneText(1, text, 1);
}

void CPlixPbpMediator::ClearStatusText() {
    if (IKorvexStatusBar* bar = GetStatusBar()) bar->SetPaneText(1, std::string(), 1);
}
