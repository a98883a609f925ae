// Game and match control: ending a game, starting the next, finishing the
// match, copying the previous game's starters, the lineup queries and the
// quick substitutions.

#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/pbp/KorvexCompetition.h"
#include "Korvex/core/pbp/KorvexDocIterator.h"
#include "Korvex/core/pbp/KorvexPbpEditor.h"
#include "Korvex/core/records/KorvexActiveComp.h"
#include "Korvex/core/records/KorvexDBRecord.h"
#include "Platform/UIService.h"
#include "Volleyball/model/PlixEvent.h"
#include "Volleyball/model/PlixGame.h"
#include "Volleyball/model/PlixPbpMediator.h"
#include "Volleyball/model/PlixPlrIDArray.h"
#include "Volleyball/model/PlixSegment.h"
#include "Volleyball/stats/PlixCompRec.h"

// Closes and opens volleyball games in the play-by-play document, finishes the match, copies
// starters from the previous game, answers lineup questions from the current event and keeps a map
// of quick substitutes. Each change to the document runs inside Write. The empty-game decision,
// which may ask the user, is made before Write is entered. EndGame and AddMatchEndEvent can first
// remove an empty current game, then close the game with an end-of-period event followed by an
// end-of-game play. StartNextGame appends the next numbered game and refreshes the statistics,
// entry panel and lists only after commit.
const char* const CPlixPbpMediator::kEmptyGameQuestion = "There Is An Empty Game!  Should This Game Be Removed?";

namespace {

// When the event is not a CPlixEvent, GetLineup is never called and the array is left as the
// caller built it. Callers ignore the result and read that array anyway.
bool LineupAt(const CKorvexEvent* event, TTmID team, CPlixPlrIDArray& lineup) {
    auto* plixEvent = dynamic_cast<const CPlixEvent*>(event);
    return plixEvent && plixEvent->GetLineup(team, lineup);
}

// Emptiness is judged by the lineup's team alone: without a valid team the array counts as empty,
// whatever its slots hold.
bool IsEmptyLineup(const CPlixPlrIDArray& lineup) { return !lineup.GetLineupTeam().IsValid(); }

}  // namespace

CPlixPbpMediator::EEmptyGame CPlixPbpMediator::DecideOnEmptyGame() {
    CKorvexPeriod* game = GetCurrentPeriod();
    // PlixEmptyGameStep gets three facts: whether there is a game, whether it has plays, and
    // whether a game comes before it. Only kAsk falls through to the question.
    switch (PlixEmptyGameStep(game != nullptr, game && game->HasChildren(), game && game->GetPrevPeriod())) {
        case EPlixEmptyGame::kStop:
            return EEmptyGame::kStop;
        case EPlixEmptyGame::kGoOn:
            return EEmptyGame::kGoOn;
        case EPlixEmptyGame::kAsk:
            break;
    }
    // Any answer but OK, closing the box included, stops the caller. OK means remove.
    if (GetUIService().MessageBox(kEmptyGameQuestion, "", MB_OKCANCEL) != IDOK) return EEmptyGame::kStop;
    return EEmptyGame::kRemove;
}

int CPlixPbpMediator::RemoveEmptyGame() {
    CKorvexPeriod* game = GetCurrentPeriod();
    // The current pointer moves to the previous game before the delete, so it never points at the
    // deleted period.
    SetCurrentPeriod(game->GetPrevPeriod());
    if (!GetEditor()->DeletePeriod(game, 1)) return 0;
    // Cached pointers are reset before the open period is taken from the game that is now current.
    ResetPointers();
    if (CKorvexPeriod* current = GetCurrentPeriod()) SetOpenPeriod(current->GetPeriodNum());
    return 1;
}

int CPlixPbpMediator::CheckEmptyGame() {
    switch (DecideOnEmptyGame()) {
        case EEmptyGame::kStop:
            return 0;
        case EEmptyGame::kRemove:
            // Only removal writes to the document. kGoOn returns 1 with nothing changed.
            return Write([&] { return RemoveEmptyGame(); });
        default:
            return 1;
    }
}

int CPlixPbpMediator::EndGame() {
    const EEmptyGame empty = DecideOnEmptyGame();
    if (empty == EEmptyGame::kStop) return 0;
    // With kRemove, EndGameNow then runs on the previous game, which may already hold its end. The
    // branch at the current event's end handles that case.
    return Write([&] { return (empty != EEmptyGame::kRemove || RemoveEmptyGame()) && EndGameNow(); });
}

int CPlixPbpMediator::EndGameNow() {
    CKorvexEvent* current = GetCurrentEvent();
    if (!current) {
        // A game whose end is its last event has no current event (the next
        // play would open a new one): the end of the match or the next game
        // taken back leaves it so. It is ended already; the next game may
        // start.
        const CKorvexPeriod* game = GetCurrentPeriod();
        const CKorvexEvent* last = game ? game->GetTailEvent() : nullptr;
        return last && last->IsEndOfPeriod() ? 1 : 0;
    }
    // Back in a game that has its end already (its empty successor was
    // just removed): it is not ended twice.
    if (current->IsEndOfPeriod()) {
        SetCurrentEvent(nullptr);
        return 1;
    }
    // The game state at the current event is carried onto the end event.
    GIPRec state;
    current->ComputeGIP(state);
    auto* end = new CPlixEvent(eEventEndOfPeriod, TTmID());
    end->PropagateGIP(state);

    CKorvexDBPeriodScoreRec score(GKorvexActiveCompClient::GetOpenCompIDValue(),
                                  GKorvexActiveCompClient::GetOpenPeriod());
    (void)score.GetRecord();  // no row: no winner, as the record says
    // The winner comes from the period score row of the open competition and open period.
    const TTmID winner = score.GetWinTeam();

    // An end without its play would close nothing: both or neither.
    if (!AddEvent(end) || !EnterPlay(new CPlixSegment(winner, CPlixSegment::kEndOfGame, CPlixSegment::kSubNone)))
        return 0;
    // A cleared current event is what the branch above reads as a game already ended.
    SetCurrentEvent(nullptr);
    return 1;
}

int CPlixPbpMediator::StartNextGame() {
    return Write([&] {
        // Current game 3 gives 4. With no current game the next is 1.
        const int next = (GetCurrentPeriod() ? GetCurrentPeriod()->GetPeriodNum() : 0) + 1;
        SetOpenPeriod(next);
        if (!AddPeriod(new CPlixGame(next))) return 0;
        // The server is cleared for the new game.
        m_server = TPlrID();
        // The refresh waits for the commit, so panels and lists read the written game.
        KorvexAfterCommit([this] {
            for (IKorvexStatisticsList* list : {m_pHomeStats, m_pVisitorStats})
                if (list) list->UpdateStats();
            if (IKorvexPlayEntryPanel* panel = GetDialog()) panel->RefreshPlayers();
            if (IKorvexLineScore* lineScore = GetGameScore()) lineScore->UpdateStatsList();
            for (TTmID team : {GActiveTeam::GetHomeTMID(), GActiveTeam::GetVisitorTMID()})
                if (IKorvexInGameList* list = GetInGameList(team.GetValue())) list->ClearPlayers();
        });
        return 1;
    });
}

int CPlixPbpMediator::AddMatchEndEvent(CKorvexEvent* event) {
    // Ownership is taken at once, so each early return frees the event. It is released only after
    // the editor accepts it.
    std::unique_ptr<CKorvexEvent> owned(event);
    if (!event) return 0;
    // The question about an empty game comes before the action.
    const EEmptyGame empty = GetCurrentPeriod() ? DecideOnEmptyGame() : EEmptyGame::kStop;
    return Write([&] {
        if (!EnsureGame()) return 0;
        if (empty == EEmptyGame::kRemove && !RemoveEmptyGame()) return 0;
        // The game is closed unless the answer was kStop, and only when the current event exists
        // and is not already an end. No current event means it is ended.
        if (empty != EEmptyGame::kStop && GetCurrentEvent() && !GetCurrentEvent()->IsEndOfPeriod() && !EndGameNow())
            return 0;
        CPlixCompRec comp;
        const TTmID home = GActiveTeam::GetHomeTMID(), visitor = GActiveTeam::GetVisitorTMID();
        // The winner comes from the games each team has won.
        const TTmID winner = PlixMatchWinner(comp.GetGamesWon(home), comp.GetGamesWon(visitor), home, visitor);
        event->SetTeamid(winner.GetValue());

        UKorvexDocIterator it(GetDocument());
        // The match end takes its state from the document's last event, not from the current
        // event.
        if (CKorvexEvent* last = it.GetLastEvent()) {
            GIPRec state;
            last->ComputeGIP(state);
            event->PropagateGIP(state);
        }
        if (!GetEditor()->AddEvent(event, nullptr, nullptr)) return 0;
        owned.release();
        SetCurrentEvent(event);
        SetCurrentSegment(nullptr);
        if (!EnterPlay(new CPlixSegment(winner, CPlixSegment::kEndOfMatch, CPlixSegment::kSubNone))) return 0;
        // The match is over: its team entries carry the sets it had, which
        // every report of a finished match reads.
        return CountTeamSets();
    });
}

// ---------------------------------------------------------------- starters

int CPlixPbpMediator::UsePreviousStarters() {
    CKorvexPeriod* game = GetCurrentPeriod();
    CKorvexPeriod* prev = game ? game->GetPrevPeriod() : nullptr;
    CKorvexEvent* first = prev ? prev->GetHeadEvent() : nullptr;
    if (!first) return 0;
    CKorvexEvent* second = first->GetNextEvent();
    // Only the first two events of the previous game are copied. A non-lineup event among them
    // counts as success. The result is 0 only when there is no previous game or it has no events.
    return Write([&] { return CopyStartersNow(first) && (!second || CopyStartersNow(second)); });
}

int CPlixPbpMediator::CopyStarters(CKorvexEvent* event) {
    return Write([&] { return CopyStartersNow(event); });
}

int CPlixPbpMediator::CopyStartersNow(CKorvexEvent* event) {
    // A null or non-lineup event is a success with nothing copied.
    if (!event || !event->IsStartingLineup()) return 1;
    for (CKorvexSegment* p = event->GetHeadSegment(); p; p = p->GetNextSegment()) {
        // One starter is made per segment, for that segment's team.
        const TTmID team(p->GetTMID());
        auto* starter = new CPlixSegment(team, CPlixSegment::kSubOrStarter, CPlixSegment::kSubStarter);
        starter->SetPlayer(CPlixSegment::kSlotIn, p->GetPlayer(CPlixSegment::kSlotIn));
        // The place he had, the first one too: AddStarter keeps it.
        starter->SetPlayer(CPlixSegment::kSlotPosition, p->GetPlayer(CPlixSegment::kSlotPosition));
        // The first starter refused ends the copy; the ones before it stay.
        if (!AddStarter(starter)) break;
    }
    // The result is 1 even when a refused starter broke the loop.
    return 1;
}

// ---------------------------------------------------------------- lineup queries

int CPlixPbpMediator::LineupsEmpty() const {
    CKorvexEvent* event = GetCurrentEvent();
    // No current event counts as empty lineups.
    if (!event) return 1;
    CPlixPlrIDArray home, visitor;
    LineupAt(event, GActiveTeam::GetHomeTMID(), home);
    LineupAt(event, GActiveTeam::GetVisitorTMID(), visitor);
    return IsEmptyLineup(home) && IsEmptyLineup(visitor) ? 1 : 0;
}

int CPlixPbpMediator::LineupsComplete() const {
    CKorvexEvent* event = GetCurrentEvent();
    // No current event counts as incomplete.
    if (!event) return 0;
    CPlixPlrIDArray home, visitor;
    LineupAt(event, GActiveTeam::GetHomeTMID(), home);
    LineupAt(event, GActiveTeam::GetVisitorTMID(), visitor);
    return home.IsComplete() && visitor.IsComplete() ? 1 : 0;
}

int CPlixPbpMediator::GetOpenRotationPosition(TTmID team) const {
    if (IKorvexInGameList* list = GetInGameList(team.GetValue())) {
        const int row = list->GetSelectedRow();
        // A selected row that holds no valid player wins. Row 2 selected and empty gives 2.
        // Otherwise the first empty slot of the current lineup is used.
        if (row >= 0 && !IsValidPbpID(list->GetPlayer(row))) return row;
    }
    CPlixPlrIDArray lineup;
    if (CKorvexEvent* event = GetCurrentEvent()) LineupAt(event, team, lineup);
    return lineup.FirstEmptySlot();
}

bool CPlixPbpMediator::FirstPlaceOpen(TTmID team) const {
    CPlixPlrIDArray lineup;
    if (CKorvexEvent* event = GetCurrentEvent()) LineupAt(event, team, lineup);
    // The first place is slot 0 of the current event's lineup.
    return !lineup.GetAt(0).IsValid();
}

int CPlixPbpMediator::CurrentGameHasPlays() const {
    return GetCurrentPeriod() && GetCurrentPeriod()->HasChildren() ? 1 : 0;
}

int CPlixPbpMediator::CanFinishMatch() const {
    CKorvexPeriod* game = GetCurrentPeriod();
    // An empty game 2 can finish the match. An empty game 1 cannot.
    return game && (game->HasChildren() || game->GetPeriodNum() > 1) ? 1 : 0;
}

// ---------------------------------------------------------------- quick substitutions

TPlrID CPlixPbpMediator::GetQuickSub(TPlrID player) const {
    // Keyed by the replaced player, the value is his substitute. A missing entry gives TPlrID(0).
    auto it = m_quickSubs.find(player.GetValue());
    return it == m_quickSubs.end() ? TPlrID(0) : TPlrID(it->second);
}

void CPlixPbpMediator::SetQuickSub(TPlrID substitute, TPlrID player) {
    // Each player has one substitute, and setting another overwrites it.
    m_quickSubs[player.GetValue()] = substitute.GetValue();
}

void CPlixPbpMediator::RemoveQuickSub(TPlrID player) { m_quickSubs.erase(player.GetValue()); }

void CPlixPbpMediator::SetShowCompTotals(int matchTotals) {
    // Both lists get the flag before either refreshes.
    for (IKorvexStatisticsList* list : {m_pHomeStats, m_pVisitorStats})
        if (list) list->SetShowCompTotals(matchTotals);
    for (IKorvexStatisticsList* list : {m_pHomeStats, m_pVisitorStats})
        if (list) list->UpdateStats();
}
