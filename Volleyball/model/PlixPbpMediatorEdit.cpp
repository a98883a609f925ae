// Editing the play-by-play: plays and serves added or inserted next to the
// selection, plays, events and games removed, the upkeep after every edit,
// the rebuild and the error check.

#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/pbp/KorvexCompetition.h"
#include "Korvex/core/pbp/KorvexDocIterator.h"
#include "Korvex/core/pbp/KorvexPbpEditor.h"
#include "Korvex/core/pbp/KorvexStatBatch.h"
#include "Korvex/core/records/KorvexActiveComp.h"
#include "Korvex/core/records/KorvexDBCompRec.h"
#include "Korvex/core/records/KorvexStatCells.h"
#include "Platform/Format.h"
#include "Platform/UIService.h"
#include "Volleyball/model/PlixDocumentChecker.h"
#include "Volleyball/model/PlixDocumentParser.h"
#include "Volleyball/model/PlixEntryRules.h"
#include "Volleyball/model/PlixEvent.h"
#include "Volleyball/model/PlixGame.h"
#include "Volleyball/model/PlixPbpMediator.h"
#include "Volleyball/model/PlixPlrIDArray.h"
#include "Volleyball/model/PlixSegment.h"
#include "Volleyball/stats/PlixCompRec.h"

const char* const CPlixPbpMediator::kRemoveLastPlayQuestion = "Are you sure you want to remove the last play?";
const char* const CPlixPbpMediator::kDeleteGameQuestion =
    "This action will permanently remove plays.\nDo you wish to continue?";

namespace {

// The panel's entry states a restore leads to.
constexpr int kServeState = 1, kRallyState = 2, kStartersState = 3;

CPlixSegment* AsPlay(IZorLibEditableObject* object) { return dynamic_cast<CPlixSegment*>(object); }

int Ask(const std::string& text, unsigned type) { return GetUIService().MessageBox(text, "", type); }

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

// A play of a rally that a replay after it voided: the rally's first replay
// comes after it.
bool VoidedByReplay(const CKorvexSegment* play) {
    const CKorvexEvent* event = play->GetEvent();
    if (!event) return false;
    bool before = true;
    for (const CKorvexSegment* p = event->GetHeadSegment(); p; p = p->GetNextSegment()) {
        if (p == play)
            before = false;
        else if (p->GetPlayType() == CPlixSegment::kReplay)
            return !before;
    }
    return false;
}

// The event next to which a serve goes: the play's event or the event itself.
CPlixEvent* ServeEvent(IKorvexEditableObject* object) {
    if (CPlixSegment* play = AsPlay(object)) return dynamic_cast<CPlixEvent*>(play->GetEvent());
    return dynamic_cast<CPlixEvent*>(object);
}

}  // namespace

// A filler play of the team placed after (or before) a play and credited, as
// entry credits every play: an edit keeps a play's credited state, so a play
// placed uncredited would never credit what the scorer later makes of it.
// Placed before the replay of a replayed rally it counts for nobody, as the
// plays typed there do, until the replay goes and they all count again.
// It is selected, and shown for the scorer to fill in once placed.
int CPlixPbpMediator::PlaceFiller(CKorvexSegment* anchor, TTmID team, bool before, CKorvexSegment*& placed) {
    auto* filler = new CPlixSegment(team, CPlixSegment::kDummyPlay, CPlixSegment::kSubNoDetail);
    if (!(before ? CKorvexPlaybyPlayMediator::InsertSegment(filler, anchor)
                 : CKorvexPlaybyPlayMediator::AddSegment(filler, anchor)))
        return 0;
    if (!VoidedByReplay(filler) && !filler->SetStats(1)) return 0;
    GetEditor()->SelectObject(filler);
    placed = filler;
    return 1;
}

int CPlixPbpMediator::AddPlay(IKorvexEditableObject* object) {
    CKorvexSegment* anchor = Anchor(object, GetDialog(), true);
    if (!anchor || !anchor->ContinuesRally()) return 0;
    CKorvexSegment* filler = nullptr;
    if (!Write([&] { return PlaceFiller(anchor, TTmID(anchor->GetNextActiveTeam()), false, filler); })) return 0;
    ShowObject(filler);
    return 1;
}

int CPlixPbpMediator::InsertPlay(IKorvexEditableObject* object) {
    CKorvexSegment* anchor = Anchor(object, GetDialog(), false);
    if (!anchor || IsRallyStartPlay(anchor)) return 0;
    // A filler is a play of a rally: put before a card or a substitution it
    // turned their event into a rally that never ended.
    auto* event = dynamic_cast<CPlixEvent*>(anchor->GetEvent());
    if (!event || !event->IsRallyEvent()) return 0;
    TTmID team(anchor->GetTMID());
    if (CKorvexSegment* prev = anchor->GetPrevSegment()) team = TTmID(prev->GetNextActiveTeam());
    CKorvexSegment* filler = nullptr;
    if (!Write([&] { return PlaceFiller(anchor, team, true, filler); })) return 0;
    ShowObject(filler);
    return 1;
}

TTmID CPlixPbpMediator::GetServeTeamAfter(CKorvexEvent* event) const {
    // The team the latest rally left the serve with, as the rotation at the
    // end of a rally has it: the other team after a side out, else the
    // rally's own team.
    for (auto* e = dynamic_cast<CPlixEvent*>(event); e; e = dynamic_cast<CPlixEvent*>(e->GetPrevEvent())) {
        if (e->GetEventType() != eEventRally || !e->HasChildren()) continue;
        const TTmID team(e->GetTeamid());
        return e->IsSideOut() ? GActiveTeam::GetCompetitor(team) : team;
    }
    // Before the game's first rally, the team that serves the game first:
    // the team of its first rally. The serve's team cannot be changed in
    // the panel, and the lineup event's team (the visitors' after both
    // lineups) left the home side no way to enter its first serve.
    for (CKorvexEvent* e = event ? event->GetNextEvent() : nullptr; e; e = e->GetNextEvent())
        if (e->GetEventType() == eEventRally && e->HasChildren()) return TTmID(e->GetTeamid());
    return event ? TTmID(event->GetTeamid()) : TTmID();
}

// A new rally of the team, with the running state it starts from, placed
// after (or before) an event, and its serve, credited and selected.
int CPlixPbpMediator::PlaceServeRally(CKorvexEvent* next, TTmID team, const GIPRec& state, bool before,
                                      CKorvexSegment*& serve) {
    auto* rally = new CPlixEvent(eEventRally, team);
    rally->PropagateGIP(state);
    if (!(before ? CKorvexPlaybyPlayMediator::InsertEvent(rally, next)
                 : CKorvexPlaybyPlayMediator::AddEvent(rally, next)))
        return 0;
    auto* play = new CPlixSegment(team, CPlixSegment::kServe, CPlixSegment::kSubServeReceived);
    if (!GetEditor()->AddPlayToEvent(play, rally, 1)) return 0;
    GetEditor()->SelectObject(play);
    serve = play;
    return 1;
}

int CPlixPbpMediator::AddServe(IKorvexEditableObject* object) {
    CPlixEvent* event = ServeEvent(object);
    if (!event || !event->CanAddPlayAfter()) return 0;
    GIPRec state;
    event->ComputeGIP(state);
    CKorvexSegment* serve = nullptr;
    if (!Write([&] { return PlaceServeRally(event, GetServeTeamAfter(event), state, false, serve); })) return 0;
    ShowObject(serve);
    return 1;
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
    CKorvexSegment* serve = nullptr;
    if (!Write([&] { return PlaceServeRally(event, team, state, true, serve); })) return 0;
    ShowObject(serve);
    return 1;
}

// ---------------------------------------------------------------- removing

std::string CPlixPbpMediator::WholeEventQuestion(const CKorvexEvent& event) {
    // The scorer sees what goes before saying yes: every play of the event,
    // as the play-by-play lists it.
    std::string text = "This play cannot be removed alone: its whole event goes with it, with ";
    int plays = 0;
    for (CKorvexSegment* p = event.GetHeadSegment(); p; p = p->GetNextSegment()) ++plays;
    text += plays == 1 ? "this play:\n" : Format("these %d plays:\n", plays);
    for (CKorvexSegment* p = event.GetHeadSegment(); p; p = p->GetNextSegment())
        text += "  " + Trim(p->GetPlayText()) + "\n";
    return text + "Do you wish to continue?";
}

int CPlixPbpMediator::RequiresWholeEvent(CKorvexSegment* play) const {
    return play && PlixRemovalTakesEvent(play->GetPlayType(), play->GetPrevSegment() == nullptr) ? 1 : 0;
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
    CKorvexPeriod* game = event->GetPeriod();
    auto* plixEvent = dynamic_cast<CPlixEvent*>(event);
    struct SUndoneServe {
        TTmID& kept;
        ~SUndoneServe() { kept = TTmID(); }
    } undone{m_undoneServe};
    m_undoneServe = plixEvent && plixEvent->IsRallyEvent() ? TTmID(plixEvent->GetTeamid()) : GetServingTeam();
    int removed;
    if (RequiresWholeEvent(play)) {
        if (Ask(WholeEventQuestion(*event), MB_OKCANCEL) != IDOK) return 0;
        removed = Write([&] {
            if (plixEvent && !plixEvent->VoidPlaysBeforeReplay()) return 0;
            UpdateEventPlays(event);
            if (!RemoveEventNow(event) || !WorkOutMarks(game)) return 0;
            RestoreState();
            return 1;
        });
    } else {
        removed = Write([&] {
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
            // The plays a replay voided count again.
            const bool replay = PlixPlayFactsOf(play->GetPlayType()).credit == EPlixPlayCredit::VoidsRally;
            if (replay && plixEvent && !plixEvent->RecreditPlaysBeforeReplay()) return 0;
            if (!GetEditor()->DeleteSegment(play, 1)) return 0;
            // The lists take back what the play credited: the editor keeps it as it was.
            if (const IZorLibUndoableObjectAction* action = PeekAction())
                if (auto* was = dynamic_cast<const IKorvexEditableObject*>(action->GetData())) {
                    std::shared_ptr<const IZorLibEditableObject> copy(was->Clone());
                    KorvexAfterCommit([visitor = m_pVisitorStats, home = m_pHomeStats, copy] {
                        for (IKorvexStatisticsList* list : {visitor, home})
                            if (list) list->UpdateStats(static_cast<const IKorvexEditableObject*>(copy.get()));
                    });
                }
            const bool kept = event->HasChildren();
            // Another replay left in the rally voids the plays before it, and
            // those after it count, whichever of the two went.
            if (replay && kept && plixEvent && !plixEvent->CreditPlaysAsRebuilt()) return 0;
            if (kept ? !ObjectChanged(event) : !RemoveEventNow(event)) return 0;
            // The lists show the figures of the plays the replay gave back,
            // as they show those a replay takes away.
            if (replay && kept) UpdateEventPlays(event);
            if (!WorkOutMarks(game)) return 0;
            // The next entry starts where the plays left lead.
            RestoreState();
            return 1;
        });
    }
    if (!removed) return 0;
    if (IKorvexPlayEntryPanel* panel = GetDialog()) panel->SetEditMode(0, 1);
    return 1;
}

int CPlixPbpMediator::WriteScoreOf(CKorvexPeriod* game) {
    auto* last = game ? dynamic_cast<CPlixEvent*>(game->GetTailEvent()) : nullptr;
    return last ? last->WriteGameScore() : 1;
}

namespace {

// The end of a game or of the match given to a team: its play names the
// team, and the match's end event too.
void GiveEndTo(CKorvexEvent& end, TTmID winner, IKorvexPbpEditor& editor) {
    CKorvexSegment* play = end.GetHeadSegment();
    if (end.GetEventType() == eEventEndOfComp && TTmID(end.GetTeamid()) != winner) {
        end.SetTeamid(winner.GetValue());
        editor.UpdateObject(&end);
    }
    if (play && TTmID(play->GetTMID()) != winner) {
        play->SetTMID(winner.GetValue());
        editor.UpdateObject(play);
    }
}

}  // namespace

void CPlixPbpMediator::NameGameWinner(CKorvexPeriod* game) {
    // A game's end is its last event, or the one before the match's end.
    // Named when the game ended, it names the team its score gives the game
    // to now: an edit may have turned the game round ("HOM wins 25 - 23"
    // over a game the visitors won).
    CKorvexEvent* end = game ? game->GetTailEvent() : nullptr;
    if (end && end->GetEventType() == eEventEndOfComp) end = end->GetPrevEvent();
    if (end && end->GetEventType() == eEventEndOfPeriod) {
        CKorvexDBPeriodScoreRec score(GKorvexActiveCompClient::GetOpenCompIDValue(), game->GetPeriodNum());
        (void)score.GetRecord();  // no row: no winner
        GiveEndTo(*end, score.GetWinTeam(), *GetEditor());
    }
}

void CPlixPbpMediator::NameWinners(CKorvexPeriod* game) {
    NameGameWinner(game);
    // The match's end, likewise, names the team with more games won now.
    UKorvexDocIterator it(GetDocument());
    CKorvexEvent* matchEnd = it.GetLastEvent();
    if (!matchEnd || matchEnd->GetEventType() != eEventEndOfComp) return;
    CPlixCompRec comp;
    const TTmID home = GActiveTeam::GetHomeTMID(), visitor = GActiveTeam::GetVisitorTMID();
    GiveEndTo(*matchEnd, PlixMatchWinner(comp.GetGamesWon(home), comp.GetGamesWon(visitor), home, visitor),
              *GetEditor());
}

int CPlixPbpMediator::RemoveEvent(CKorvexEvent* event) {
    if (!event) return 0;
    // The removal, the match reopened and the neighbours re-scored land together.
    CKorvexPeriod* game = event->GetPeriod();
    return Write([&] { return RemoveEventNow(event) && WorkOutMarks(game) ? 1 : 0; });
}

int CPlixPbpMediator::RemoveEventNow(CKorvexEvent* event) {
    CKorvexEvent* prev = event->GetPrevEvent();
    CKorvexEvent* next = event->GetNextEvent();
    CKorvexPeriod* game = event->GetPeriod();
    const bool matchEnd = event->GetEventType() == eEventEndOfComp;
    if (!GetEditor()->DeleteEvent(event, 1)) return 0;
    if (matchEnd) {
        // The match is in progress again.
        std::unique_ptr<CKorvexDBCompRec> comp = GKorvexActiveCompClient::CreateCompRec();
        comp->SetAutoNumber(GKorvexActiveCompClient::GetOpenCompIDValue());
        if (!comp->GetRecord()) return 0;
        comp->STATUS = eCompInProgress;
        if (!comp->SetRecord()) return 0;
        if (CKorvexDBActiveComp* active = GKorvexActiveCompClient::GetActiveComp()) {
            GKorvexSeasonDBClient::GetDatabase()->OnRollback([was = active->GetComp().STATUS] {
                if (CKorvexDBActiveComp* open = GKorvexActiveCompClient::GetActiveComp()) open->GetComp().STATUS = was;
            });
            active->GetComp().STATUS = eCompInProgress;
        }
        if (!UncountTeamSets()) return 0;
    }
    if (prev && prev->IsRallyEvent()) {
        if (!ObjectChanged(prev)) return 0;
    } else if (next && !ObjectChanged(next)) {
        return 0;
    }
    // Whatever the neighbours are, the game's score row follows what is
    // left, and so do the teams its end and the match's end name.
    if (!WriteScoreOf(game)) return 0;
    NameWinners(game);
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
    // A point or side out given on its own (F8, F7) names no player: the
    // panel would show an empty serve. It stays ready for the next serve,
    // and the scorer is told what there is to do.
    const int type = play->GetPlayType();
    if ((type == CPlixSegment::kPoint || type == CPlixSegment::kSideOut) && !play->GetPrevSegment()) {
        GetUIService().ShowStatus("The last play, \"" + Trim(play->GetPlayText()) + "\" for " +
                                  TTmID(play->GetTMID()).GetName() + ", has no player to change; Ctrl+X removes it.");
        return 0;
    }
    CKorvexPlaybyPlayMediator* mediator = GKorvexPlaybyPlayMediatorClient::GetMediator();
    return (mediator ? mediator : this)->ShowObject(play);
}

// ---------------------------------------------------------------- games

int CPlixPbpMediator::RemoveGameAndRenumber(CKorvexPeriod* game) {
    CKorvexDatabase& db = *GKorvexSeasonDBClient::GetDatabase();
    const int number = game->GetPeriodNum();
    const unsigned long compId = GKorvexActiveCompClient::GetOpenCompIDValue();
    if (!RemoveStats(game)) return 0;
    // The game's rows go, and every later game's rows take the number their
    // game has once this one is gone. Numbers pass through negatives so that
    // no two rows share a key midway.
    for (const char* table : {"PERIODS", "PERIODTOTALS", "SEASON"}) {
        const std::string t = table;
        CKorvexStatement drop(db, "DELETE FROM " + t + " WHERE COMPID = ? AND PERIODNUM = ?");
        drop.Bind(1, static_cast<int64_t>(compId)).Bind(2, number);
        drop.Run();
        CKorvexStatement down(db, "UPDATE " + t + " SET PERIODNUM = 1 - PERIODNUM WHERE COMPID = ? AND PERIODNUM > ?");
        down.Bind(1, static_cast<int64_t>(compId)).Bind(2, number);
        down.Run();
        CKorvexStatement back(db, "UPDATE " + t + " SET PERIODNUM = -PERIODNUM WHERE COMPID = ? AND PERIODNUM < 0");
        back.Bind(1, static_cast<int64_t>(compId));
        back.Run();
    }
    // The statistics are gone already; only the game itself is left to take out.
    return GetEditor()->DeletePeriod(game, 0);
}

int CPlixPbpMediator::DeleteGame(CKorvexPeriod* game) {
    if (!game || !GetDocument() || !GetDocument()->GetCompetition()->Contains(game)) return 0;
    CKorvexPeriod* prev = game->GetPrevPeriod();
    CKorvexPeriod* next = game->GetNextPeriod();
    if (Ask(kDeleteGameQuestion, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) return 0;
    const int deleted = Write([&] {
        // The end of a finished match may go with the game.
        const bool wasFinished = GKorvexActiveCompClient::IsCompFinished();
        if (!RemoveGameAndRenumber(game)) return 0;
        if (wasFinished && !UncountTeamSets()) return 0;
        if (prev) prev->RecomputeGIP();
        if (next) next->RecomputeGIP();
        // The games won are those of the games left, and a finished
        // match's team entries carry the sets left (the removed game's rows
        // took the count with them).
        NameWinners(nullptr);
        if (!CountTeamSets()) return 0;
        // The game being scored may have moved down a number, or be gone: the
        // statistics lists, the line score and the panel follow the game the
        // plays left lead to, as after any other removal (left as they were,
        // they showed the removed game, and the panel waited for starters
        // that were already in, dropping the next play typed).
        RestoreState();
        return 1;
    });
    if (!deleted) return 0;
    if (IKorvexPlayEntryPanel* panel = GetDialog()) panel->SetEditMode(0, 1);
    // With the last game gone, the scorer may take back the play that ended
    // the one before: a question and an action of its own.
    if (!next) (void)RemoveLastPlay(0);
    return 1;
}

// ---------------------------------------------------------------- upkeep after an edit

int CPlixPbpMediator::ChangeObject(IKorvexEditableObject* object, const IKorvexEditableObject& edited) {
    // A substitution entered is refused when its player coming in is on
    // court or its player going out is not; changed, it is held to the same
    // (one player was left on court twice, and the one he replaced in no
    // slot at all).
    const auto* play = dynamic_cast<const CKorvexSegment*>(object);
    const auto* changed = dynamic_cast<const CKorvexSegment*>(&edited);
    const auto* event = play ? dynamic_cast<const CPlixEvent*>(play->GetEvent()) : nullptr;
    if (event && changed && event->GetEventType() == eEventSubs &&
        changed->GetPlayType() == CPlixSegment::kSubOrStarter &&
        changed->GetSubPlayType() == CPlixSegment::kSubSubstitution && !event->AcceptsSubstitutionAt(*changed, play))
        return 0;
    // So is a starter: a player twice in the lineup, or two in one place.
    if (event && changed && event->IsStartingLineup() && changed->GetPlayType() == CPlixSegment::kSubOrStarter &&
        changed->GetSubPlayType() == CPlixSegment::kSubStarter && !event->AcceptsStarterAt(*changed, play))
        return 0;
    return CKorvexPlaybyPlayMediator::ChangeObject(object, edited);
}

int CPlixPbpMediator::ObjectChanged(IKorvexEditableObject* object) {
    int written = 1;
    if (auto* event = dynamic_cast<CPlixEvent*>(object)) {
        CKorvexEvent* next = event->GetNextEvent();
        // A full lineup is kept as read: a starter taken back or changed
        // must not leave the player on court.
        if (event->IsStartingLineup()) event->ClearStartersCache(false);
        if (event->IsRallyEvent() || event->GetEventType() == eEventRallyScoring) {
            if (next) {
                GIPRec state;
                event->ComputeGIP(state);
                next->PropagateGIP(state);
            }
            if (auto* last = dynamic_cast<CPlixEvent*>(event->GetTailofList())) written = last->WriteGameScore();
            if (written) NameWinners(event->GetPeriod());
        }
        if (event->CanAcceptSub())
            if (auto* nextEvent = dynamic_cast<CPlixEvent*>(next)) nextEvent->ClearStartersCache(true);
    } else if (CPlixSegment* play = AsPlay(object)) {
        if (auto* event = dynamic_cast<CPlixEvent*>(play->GetEvent())) {
            const TTmID team(play->GetTMID());
            const SPlixEditFollowUp follow =
                PlixEditFollowUp(play->GetPlayType(), play->GetPrevSegment() == nullptr, team,
                                 TTmID(event->GetTeamid()), GActiveTeam::TeamIsActive(team));
            if (follow.eventTeamFollowsPlay) event->SetTeamid(play->GetTMID());
            // A card keeps the player it was given to, whichever side enters
            // now: the panel names him on the card's own side, which after a
            // card to the side receiving is not the side the panel serves for
            // (changed to red, the card went to the other side's team entry),
            // and a commentary added once the serve had moved gave it to the
            // other side's team.
            const TPlrID carded(play->GetPlayer(CPlixSegment::kSlotIn));
            const bool namesPlayer = play->GetSubPlayType() == CPlixSegment::kSubCardPlayer && carded.IsValid();
            if (follow.cardOnOtherTeam && !namesPlayer && carded.GetTeam() != team) {
                play->SetPlayer(CPlixSegment::kSlotIn, GActiveTeam::GetCompetitor(team).GetTeamPlayer().GetValue());
                GetEditor()->UpdateObject(play);
            }
            const IZorLibUndoableObjectAction* action = PeekAction();
            const auto* before = action ? dynamic_cast<const IKorvexEditableObject*>(action->GetData()) : nullptr;
            const auto* beforePlay = dynamic_cast<const CKorvexSegment*>(before);
            // A play changed into or out of a replay moves the rally's first
            // replay: the plays before it count for nobody and those after it
            // count, the changed play with them, as Rebuild Stats leaves them
            // (a voided play turned into a replay kept the voided plays after
            // it out of the season).
            const auto voids = [](const CKorvexSegment* p) {
                return p && PlixPlayFactsOf(p->GetPlayType()).credit == EPlixPlayCredit::VoidsRally;
            };
            if (voids(beforePlay) || voids(play)) {
                if (!event->CreditPlaysAsRebuilt()) return 0;
                UpdateEventPlays(event);
            }
            if (event->GetEventType() != play->GetEventKind()) event->SetEventType(play->GetEventKind());
            written = ObjectChanged(event);
            // The play changed may have marked other players than it now
            // does (a substitution of another player, a play of the team
            // entry given to a player): the game's marks follow the plays.
            if (written) written = WorkOutMarks(event->GetPeriod());
            std::shared_ptr<const IZorLibEditableObject> was(before ? before->Clone() : nullptr);
            KorvexAfterCommit([visitor = m_pVisitorStats, home = m_pHomeStats, play, was] {
                for (IKorvexStatisticsList* list : {visitor, home}) {
                    if (!list) continue;
                    list->UpdateStats(play);
                    if (was) list->UpdateStats(static_cast<const IKorvexEditableObject*>(was.get()));
                }
            });
        }
    }
    if (IKorvexLineScore* lineScore = GetGameScore()) KorvexAfterCommit([lineScore] { lineScore->UpdateStatsList(); });
    GetEditor()->UpdateObject(object);
    return written;
}

int CPlixPbpMediator::ShowObject(IKorvexEditableObject* object) {
    if (!CKorvexPlaybyPlayMediator::ShowObject(object)) return 0;
    // The panel now shows this object, in place of any it showed before:
    // the status bar tells what the last check found in it.
    ShowIssueOf(object);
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

void CPlixPbpMediator::FollowCurrentGame() {
    CKorvexPeriod* game = GetCurrentPeriod();
    if (!game || game->GetPeriodNum() == GKorvexActiveCompClient::GetOpenPeriod()) return;
    SetOpenPeriod(game->GetPeriodNum());
    KorvexAfterCommit([home = m_pHomeStats, visitor = m_pVisitorStats] {
        for (IKorvexStatisticsList* list : {home, visitor})
            if (list) list->UpdateStats();
    });
}

bool CPlixPbpMediator::GameHasRallyUpTo(const CKorvexEvent* event) {
    for (const CKorvexEvent* e = event; e && e->GetPeriod() == event->GetPeriod(); e = e->GetPrevEvent())
        if (e->IsRallyEvent() && e->GetHeadSegment()) return true;
    return false;
}

void CPlixPbpMediator::RestoreState() {
    CKorvexPlaybyPlayMediator::RestoreState();
    IPlixPlayEntryPanel* panel = PlixPanel();
    // Back at entry (an edit entered or cancelled): no object is shown, so
    // no finding is told.
    if (!panel || !panel->GetEditMode()) ClearStatusText();
    CPlixEvent* event = CurrentPlixEvent();
    CKorvexSegment* play = GetCurrentSegment();
    FollowCurrentGame();
    if (!play || !event) SetActiveTeam(event ? event->GetTeamid() : GActiveTeam::GetHomeTMID().GetValue());
    // No rally of the game left (its only rally, or a substitution before
    // the first, taken back): the team that was to serve still serves, not
    // the team of the last starter or substitution.
    if (m_undoneServe.IsValid() && !GameHasRallyUpTo(event)) SetActiveTeam(m_undoneServe.GetValue());
    // The rally in play, if any: its serving team keeps the serve.
    const bool rallyOpen = event && event->GetEventType() == eEventRally && play && play->ContinuesRally();
    // Between rallies the panel enters for the team with the serve, also
    // when the plays left end in a substitution (a rally after it taken
    // back, the match opened again).
    if (!rallyOpen && event && GameHasRallyUpTo(event)) SetActiveTeam(GetServingTeam().GetValue());
    if (event) {
        m_server = rallyOpen ? event->GetRallyServer() : event->GetNextServer();
        if (!m_server.IsValid()) m_server = FallbackServer(event);
        event->ComputeGIP(m_gip);
        ShowLineups(event);
    } else {
        m_server = TPlrID();
    }
    // The panel is where the plays left it: in the rally, at the next serve,
    // or at the starters of a game that has no event yet.
    int state = kServeState;
    if (!event && GetCurrentPeriod()) state = kStartersState;
    if (rallyOpen) state = kRallyState;
    // After a substitution entered the panel waits in Subs for the next one;
    // restored there, with both lineups in, it is at the serve.
    const bool atServe = play && play->GetPlayType() == CPlixSegment::kSubOrStarter && LineupsComplete();
    if (panel)
        KorvexAfterCommit([this, panel, play, state, afterPlay = event && play && !rallyOpen && !atServe] {
            if (afterPlay)
                panel->SwitchStateAfterPlay(play);
            else
                panel->SwitchState(state);
            panel->SetDefaultServer(GetServer());
        });
    if (IKorvexLineScore* lineScore = GetGameScore())
        KorvexAfterCommit([lineScore, team = GetServingTeam().GetValue()] {
            lineScore->SetActiveTeam(team);
            lineScore->UpdateStatsList();
        });
    if (event && event->GetEventType() == eEventEndOfPeriod) SetCurrentEvent(nullptr);
    if (IPlixPbpView* view = m_pView) KorvexAfterCommit([view] { view->UpdateQuickSubButtons(); });
}

// ---------------------------------------------------------------- rebuild and error check

namespace {

using TMatchFigures = std::map<std::pair<int, unsigned long>, std::vector<int64_t>>;
using TMatchScores = std::map<std::pair<int, unsigned long>, int64_t>;

// The figures a rebuild works out again that a scorer reads as figures:
// whether a player is on court now is not one.
std::vector<std::string> FiguresRebuilt(const std::vector<std::string>& credited) {
    std::vector<std::string> columns;
    for (const std::string& c : credited)
        if (c != kPlixInGameColumn) columns.push_back(c);
    return columns;
}

// Every SEASON row of the match: its columns, by game and player.
TMatchFigures ReadMatchFigures(CKorvexDatabase& db, unsigned long match, const std::vector<std::string>& columns) {
    std::string sql = "SELECT PERIODNUM, PLRID";
    for (const std::string& c : columns) sql += ", \"" + c + "\"";
    CKorvexStatement& st = db.Cached(sql + " FROM SEASON WHERE COMPID = ?");
    st.Bind(1, static_cast<int64_t>(match));
    TMatchFigures figures;
    while (st.Step()) {
        std::vector<int64_t>& row =
            figures[{static_cast<int>(st.ColumnInt(0)), static_cast<unsigned long>(st.ColumnInt(1))}];
        for (size_t i = 0; i < columns.size(); ++i) row.push_back(st.ColumnInt(static_cast<int>(i) + 2));
    }
    st.Reset();
    return figures;
}

// The match's game scores, by game and team.
TMatchScores ReadMatchScores(CKorvexDatabase& db, unsigned long match) {
    CKorvexStatement& st = db.Cached("SELECT PERIODNUM, TMID, SCORE FROM PERIODS WHERE COMPID = ?");
    st.Bind(1, static_cast<int64_t>(match));
    TMatchScores scores;
    while (st.Step())
        scores[{static_cast<int>(st.ColumnInt(0)), static_cast<unsigned long>(st.ColumnInt(1))}] = st.ColumnInt(2);
    st.Reset();
    return scores;
}

}  // namespace

int CPlixPbpMediator::RebuildCompAsking() {
    m_askBeforeDropping = true;
    const int rebuilt = RebuildComp(0);
    m_askBeforeDropping = false;
    m_figuresBefore.clear();
    m_scoresBefore.clear();
    return rebuilt;
}

int CPlixPbpMediator::RebuildOnOpen() { return RebuildCompAsking() || RebuildDeclined() ? 1 : 0; }

int CPlixPbpMediator::AskBeforeDroppingFigures() {
    CKorvexDatabase* db = GetStatsDatabase();
    if (!m_askBeforeDropping || !db || !GetDocument()) return 1;
    const unsigned long match = static_cast<unsigned long>(GetDocument()->GetCompetition()->GetCOMPID());
    const std::vector<std::string> columns = FiguresRebuilt(GetCreditedColumns());
    const TMatchFigures after = ReadMatchFigures(*db, match, columns);
    std::vector<std::string> lost;
    for (const auto& [key, before] : m_figuresBefore) {
        const auto now = after.find(key);
        std::string cells;
        for (size_t i = 0; i < columns.size(); ++i) {
            const int64_t kept = now == after.end() ? 0 : now->second[i];
            // A team's sets played are counted again once the rebuild is
            // over (a finished match's, in its team rows).
            if (before[i] > kept && columns[i] == kPlixPlayedColumn && TPlrID(key.second).IsTeamPlayer()) continue;
            if (before[i] > kept)
                cells += Format("%s%s %lld (the plays give %lld)", cells.empty() ? "" : ", ", columns[i].c_str(),
                                static_cast<long long>(before[i]), static_cast<long long>(kept));
        }
        if (cells.empty()) continue;
        const TPlrID player(key.second);
        lost.push_back(Format("game %d, %s #%s %s: ", key.first, player.GetTeamAbbrev().c_str(),
                              player.GetTrimmedJerseyNumber().c_str(), player.GetLastName().c_str()) +
                       cells);
    }
    // The score of a game the play-by-play holds was asked about before the
    // rebuild; that of a game it does not hold goes with the figures.
    std::set<int> played;
    for (CKorvexPeriod* game = GetDocument()->GetCompetition()->GetHeadPeriod(); game; game = game->GetNextPeriod())
        played.insert(game->GetPeriodNum());
    const TMatchScores scores = ReadMatchScores(*db, match);
    for (const auto& [key, before] : m_scoresBefore) {
        const auto now = scores.find(key);
        if (!played.count(key.first) && before > (now == scores.end() ? 0 : now->second))
            lost.push_back(Format("game %d, score of %s: %lld (the plays give none)", key.first,
                                  TTmID(key.second).GetName().c_str(), static_cast<long long>(before)));
    }
    if (lost.empty()) return 1;
    constexpr size_t kShown = 12;
    std::string list;
    for (size_t i = 0; i < lost.size() && i < kShown; ++i) list += "\n- " + lost[i];
    if (lost.size() > kShown) list += Format("\n- and %d more", static_cast<int>(lost.size() - kShown));
    const std::string text =
        "This match holds figures that its plays do not give (typed into the box score or sent by a remote "
        "station). Rebuild Stats replaces the match's statistics with those of its plays, and these figures "
        "would be lost:" +
        list + "\n\nRebuild the statistics anyway?";
    if (GetUIService().MessageBox(text, "Rebuild Stats", MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION) == IDYES) return 1;
    DeclineRebuild();
    return 0;
}

int CPlixPbpMediator::RebuildComp(int unused) {
    // The check for errors that follows is made event by event as the
    // rebuild walks the match, while each event and its plays are at hand:
    // read again after the statistics and the file were written, a long
    // match came back from memory a second time. A walk that stopped, or a
    // checker that checks only whole documents, leaves the check to be made
    // on the whole match afterwards.
    m_rebuildChecker = MakeChecker();
    m_rebuildFindings.clear();
    // A match rebuilt again mostly finds what it found before.
    m_rebuildFindings.reserve(m_errors.size());
    m_rebuildWalked = false;
    int rebuilt = CKorvexPlaybyPlayMediator::RebuildComp(unused);
    const bool checked = m_rebuildChecker && m_rebuildWalked;
    m_rebuildChecker.reset();
    if (rebuilt) {
        // The rebuild clears every set played; a finished match's team
        // entries carry its sets again (a failure has been shown).
        (void)CountTeamSets();
    }
    for (IKorvexStatisticsList* list : {m_pHomeStats, m_pVisitorStats})
        if (list) list->UpdateStats();
    std::vector<SPlixPbpFinding> found = std::move(m_rebuildFindings);
    m_rebuildFindings.clear();
    ShowFindings(checked ? &found : nullptr);
    return rebuilt;
}

void CPlixPbpMediator::OnRebuildEvent(CKorvexEvent& event) {
    if (m_rebuildChecker && !m_rebuildChecker->CheckEvent(event, m_rebuildFindings)) m_rebuildChecker.reset();
}

void CPlixPbpMediator::OnRebuildWalked() { m_rebuildWalked = true; }

int CPlixPbpMediator::ClearCompTables(TPbpCompID compId) {
    // A reception error is a pass rated 0 among a rated game's attempts:
    // the errors the rebuild takes away (one typed into the grid, which no
    // play gives) or adds leave or join those attempts, as a play's error
    // does; the errors the plays gave already are in them.
    m_ratedErrors.clear();
    CKorvexDatabase* db = GetStatsDatabase();
    const unsigned long match = static_cast<unsigned long>(compId);
    if (db && m_askBeforeDropping) {
        m_figuresBefore = ReadMatchFigures(*db, match, FiguresRebuilt(GetCreditedColumns()));
        m_scoresBefore = ReadMatchScores(*db, match);
    }
    const auto rated = [this, match](int game, unsigned long player, int64_t errors) {
        m_ratedErrors.push_back({match, game, player, errors});
    };
    const auto readRated = [&] {
        // Within the rebuild's transaction: a failure ends it.
        CKorvexStatement& st =
            db->Cached("SELECT PERIODNUM, PLRID, RE FROM SEASON WHERE COMPID = ? AND (PATT > 0 OR P1 + P2 + P3 > 0)");
        st.Bind(1, static_cast<int64_t>(match));
        while (st.Step())
            rated(static_cast<int>(st.ColumnInt(0)), static_cast<unsigned long>(st.ColumnInt(1)), st.ColumnInt(2));
        st.Reset();
    };
    // Without a batch the rows are zeroed here: their errors are read first.
    CKorvexStatBatch* batch = CKorvexStatBatch::Active();
    if (db && !batch) readRated();
    if (!CKorvexPlaybyPlayMediator::ClearCompTables(compId)) return 0;
    // A batch reads the match's rows once as it writes them, before any of
    // them changes: the errors are read along.
    if (db && batch &&
        !batch->ReadAlong({"RE", "PATT > 0 OR P1 + P2 + P3 > 0"},
                          [rated](int game, unsigned long player, const int64_t* values) {
                              if (values[1]) rated(game, player, values[0]);
                          }))
        readRated();
    return 1;
}

int CPlixPbpMediator::OnRebuildWritten() {
    const std::vector<SRatedErrors> rated = std::move(m_ratedErrors);
    m_ratedErrors.clear();
    for (const SRatedErrors& r : rated) {
        int64_t errors = 0, attempts = 0;
        (void)KorvexGetStat(r.match, r.game, TPlrID(r.player), "RE", errors);
        (void)KorvexGetStat(r.match, r.game, TPlrID(r.player), "PATT", attempts);
        const int64_t kept = std::max<int64_t>(attempts + errors - r.errors, 0);
        if (kept != attempts && !KorvexSetStat(r.match, r.game, TPlrID(r.player), "PATT",
                                               static_cast<int>(std::min<int64_t>(kept, INT_MAX))))
            return 0;
    }
    // The plays are read under the season's rules as they are now, which
    // may score a game otherwise than it was entered (a tie where one side
    // led): each game's end, and the match's, name the team its scores
    // give it, as after an edit.
    if (CKorvexPbpDoc* doc = GetDocument()) {
        for (CKorvexPeriod* game = doc->GetCompetition()->GetHeadPeriod(); game; game = game->GetNextPeriod())
            NameGameWinner(game);
        NameWinners(nullptr);  // the match's end, once
    }
    return AskBeforeDroppingFigures();
}

std::unique_ptr<IPlixPbpChecker> CPlixPbpMediator::MakeChecker() {
    if (!GetDocument()) return nullptr;
    // The volleyball checker unless another one was given.
    if (!m_checkerFactory) return std::make_unique<CPlixDocumentChecker>(*GetDocument());
    return m_checkerFactory(*GetDocument());
}

void CPlixPbpMediator::CheckForErrors() { ShowFindings(nullptr); }

void CPlixPbpMediator::ShowFindings(std::vector<SPlixPbpFinding>* found) {
    std::unique_ptr<IPlixPbpChecker> checker = found ? nullptr : MakeChecker();
    ClearStatusText();
    m_errors.clear();
    if (found)
        m_errors = std::move(*found);
    else if (checker)
        checker->CheckDocument(m_errors);
    std::vector<IKorvexEditableObject*> flagged;
    flagged.reserve(m_errors.size());
    for (const SPlixPbpFinding& finding : m_errors) flagged.push_back(finding.object);
    GetEditor()->SetFlags(flagged);
    ShowIssueCount();
}

void CPlixPbpMediator::ShowIssueCount() {
    IKorvexStatusBar* bar = GetStatusBar();
    if (!bar) return;
    const int n = static_cast<int>(m_errors.size());
    KorvexAfterCommit([bar, text = n == 0 ? std::string() : Format("%d %s", n, n > 1 ? "Issues" : "Issue")] {
        bar->SetPaneText(0, text, 1);
    });
}

void CPlixPbpMediator::ShowObjectIssue(IKorvexEditableObject* object) {
    IKorvexStatusBar* bar = GetStatusBar();
    if (!bar) return;
    if (IKorvexPlayEntryPanel* panel = GetDialog(); panel && panel->GetEditMode()) return;
    ShowIssueOf(object);
}

void CPlixPbpMediator::ShowIssueOf(const IKorvexEditableObject* object) {
    IKorvexStatusBar* bar = GetStatusBar();
    if (!bar) return;
    std::string text;
    if (object)
        for (const SPlixPbpFinding& finding : m_errors)
            if (finding.object == object) {
                text = finding.text;
                break;
            }
    bar->SetPaneText(1, text, 1);
}

void CPlixPbpMediator::ForgetFindingsIn(const IKorvexEditableObject& object) {
    // A finding outlives its object only as a dangling pointer: the count
    // would go on telling of a play the list no longer holds (and marks no
    // more), and a play later put where it was freed would take its text.
    std::vector<SPlixPbpFinding> kept;
    kept.reserve(m_errors.size());
    for (const SPlixPbpFinding& finding : m_errors)
        if (!object.Contains(finding.object)) kept.push_back(finding);
    if (kept.size() == m_errors.size()) return;
    // Taken back with the action, the object is in the match again with
    // its mark: so is its finding.
    if (CKorvexDatabase* db = GKorvexSeasonDBClient::GetDatabase())
        db->OnRollback([this, all = m_errors] {
            m_errors = all;
            ShowIssueCount();
        });
    m_errors = std::move(kept);
    ShowIssueCount();
    if (IKorvexStatusBar* bar = GetStatusBar()) KorvexAfterCommit([bar] { bar->SetPaneText(1, std::string(), 1); });
}

void CPlixPbpMediator::ClearStatusText() {
    if (IKorvexStatusBar* bar = GetStatusBar()) bar->SetPaneText(1, std::string(), 1);
}
