#pragma once
// The volleyball play mediator: every play of the match being scored enters
// the play-by-play document here. It picks or opens the event a play belongs
// in (opening game 1 for the first event), appends and credits the play,
// hands the entry side over, and when the rally is over credits the event,
// marks the serving team and rotates the team that wins the serve. It also
// carries the edits of the play-by-play (each re-scores the rest of its
// game), the rebuild and error check, and the control of games and the
// match. User-interface thread only.

#include <string>
#include <unordered_map>
#include <vector>

#include "Korvex/core/pbp/KorvexPlaybyPlayMediator.h"
#include "Korvex/core/records/KorvexIds.h"
#include "Volleyball/model/GIPRec.h"
#include "Volleyball/model/PlixCreditTable.h"
#include "Volleyball/model/PlixPbpScreens.h"

class CPlixEvent;
class CPlixPlrIDArray;
class CPlixSegment;
class IKorvexStatisticsList;

class CPlixPbpMediator : public CKorvexPlaybyPlayMediator {
public:
    CPlixPbpMediator();
    ~CPlixPbpMediator() override;

    // The screens beyond the core's (not owned; any may be null).
    void SetStatLists(IKorvexStatisticsList* home, IKorvexStatisticsList* visitor);
    void SetView(IPlixPbpView* view) { m_pView = view; }
    // How the play-by-play checker is made for a check or a search.
    void SetCheckerFactory(PlixPbpCheckerFactory factory) { m_checkerFactory = std::move(factory); }

    // ---- Entering plays.
    // Enters a new play built on the heap; the mediator owns it from here.
    // 1 when the play was placed and credited. 0 when it was refused or
    // could not be credited: it is then freed, nothing of it is credited and
    // the state is restored.
    int EnterPlay(CKorvexSegment* play) override;
    // A new event last in the current game, opening game 1 first when the
    // match has none; a match end goes to AddMatchEndEvent. 0 leaves the
    // event with the caller.
    int AddEvent(CKorvexEvent* event) override;
    using CKorvexPlaybyPlayMediator::AddEvent;
    // A new game, credited (its PERIODS rows, NUMPERIODS).
    int AddPeriod(CKorvexPeriod* game) override;
    using CKorvexPlaybyPlayMediator::AddPeriod;
    CKorvexEvent* CreateEvent(int kind, TPbpTeamID team) override;
    // A starter (slot 2 its rotation position, the open one when empty) or a
    // substitution, placed through the core and credited; the team's
    // on-court list shows the lineup. 0 when refused, the play left with
    // the caller.
    int AddStarter(CKorvexSegment* play) override;
    int AddSub(CKorvexSegment* play) override;

    int AddPointOrSideOut(CKorvexSegment* play);
    int AddSubOrStarter(CKorvexSegment* play);
    // The rotation after a rally: the next server, and the team that gains
    // the serve turns one place.
    void EndRally(CKorvexEvent* event);
    int RefreshReplayEvent(CKorvexSegment* play);
    TPlrID GetServer() const { return m_server; }
    // The running state after the current event, as of the last restore.
    const GIPRec& GetRunningState() const { return m_gip; }
    CKorvexSegment* GetCurrentPlay() const { return GetCurrentSegment(); }

    // The game statistics are written to: the core's open game, kept here
    // and in the open match.
    void SetOpenPeriod(int game);

    // ---- Editing the play-by-play (the object is usually the one selected
    // in the play-by-play list).
    int AddPlay(IKorvexEditableObject* object);
    int InsertPlay(IKorvexEditableObject* object);
    int AddServe(IKorvexEditableObject* object);
    int InsertServe(IKorvexEditableObject* object);
    int DeletePlay(IKorvexEditableObject* object);
    int RemovePlay(CKorvexSegment* play);
    int RemoveEvent(CKorvexEvent* event);
    int RemoveLastPlay(int unused) override;
    int EditLastPlay() override;
    // Removes a game after a question; the later games' rows move down.
    int DeleteGame(CKorvexPeriod* game);
    void ObjectChanged(IKorvexEditableObject* object) override;
    int ShowObject(IKorvexEditableObject* object) override;
    void ShowLineups(CKorvexEvent* event);
    // Rebuilds the match's statistics, then checks for errors.
    int RebuildComp(int unused) override;
    // What the credit table, events and games write.
    std::vector<std::string> GetCreditedColumns() const override { return GetPlixCreditedColumns(); }
    void RestoreState() override;
    void CheckForErrors();
    void ShowIssueCount();
    void ShowObjectIssue(IKorvexEditableObject* object) override;
    void ClearStatusText();
    TTmID GetServeTeamAfter(CKorvexEvent* event) const;
    int RequiresWholeEvent(CKorvexSegment* play) const;
    const std::vector<SPlixPbpFinding>& GetErrors() const { return m_errors; }

    // ---- Games and the match.
    int CheckEmptyGame();
    int EndGame();
    void StartNextGame();
    int AddMatchEndEvent(CKorvexEvent* event);
    void UsePreviousStarters();
    void CopyStarters(CKorvexEvent* event);
    int LineupsEmpty() const;
    int LineupsComplete() const;
    int GetOpenRotationPosition(TTmID team) const;
    int CurrentGameHasPlays() const;
    int CanFinishMatch() const;
    TPlrID GetQuickSub(TPlrID player) const;
    void SetQuickSub(TPlrID substitute, TPlrID player);
    void RemoveQuickSub(TPlrID player);
    void SetShowCompTotals(int matchTotals);

    // ---- What the play-entry panel asks and keeps (PlixPbpMediatorPanel.cpp).
    // 1 when rally scoring is in force at the last event of the current game.
    int IsRallyScoring() const;
    // 1 when the current event holds substitutions.
    int CurrentEventHasSubs() const;
    // Shows a player in the panel's field being entered.
    void ShowPlayer(TPlrID player);
    // The panel's quick players and start-with-attacker flag, passed
    // through unchanged; the empty id without a panel.
    TPlrID GetHomeQuickPlayer1() const;
    TPlrID GetHomeQuickPlayer2() const;
    TPlrID GetHomeQuickPlayer3() const;
    TPlrID GetVisitorQuickPlayer1() const;
    TPlrID GetVisitorQuickPlayer2() const;
    TPlrID GetVisitorQuickPlayer3() const;
    void SetHomeQuickPlayer1(TPlrID player);
    void SetHomeQuickPlayer2(TPlrID player);
    void SetHomeQuickPlayer3(TPlrID player);
    void SetVisitorQuickPlayer1(TPlrID player);
    void SetVisitorQuickPlayer2(TPlrID player);
    void SetVisitorQuickPlayer3(TPlrID player);
    void SetStartWithAttacker(int attacker);

    static const char* const kWholeEventQuestion;
    static const char* const kRemoveLastPlayQuestion;
    static const char* const kDeleteGameQuestion;
    static const char* const kEmptyGameQuestion;

private:
    int PlaceFiller(CKorvexSegment* anchor, TTmID team, bool before);
    int PlaceServeRally(CKorvexEvent* next, TTmID team, const GIPRec& state, bool before);
    // RemoveEvent inside its transaction.
    int RemoveEventNow(CKorvexEvent* event);
    IPlixPlayEntryPanel* PlixPanel() const;
    CPlixEvent* CurrentPlixEvent() const;
    // Opens game 1 when the match has no current game; 0 when it cannot.
    int EnsureGame();
    // Opens a new event of the kind for the team at the end of the current
    // game, made current; nullptr when it could not be placed (freed).
    CKorvexEvent* OpenEvent(int kind, TTmID team);
    // Takes a placed object out of the match again without freeing it.
    void Unplace(IKorvexEditableObject* object);
    // Takes back what an entry placed after it failed: the play (when
    // placed), the event opened for it and game 1 when the entry opened it.
    void UndoEntry(CKorvexSegment* play, CKorvexEvent* openedEvent, bool openedGame);
    int EnterPlayInTransaction(CKorvexSegment* play);
    // Unplaces a starter or substitution whose crediting failed; the event
    // made for it goes too.
    void TakeBackSubOrStarter(CKorvexSegment* play);
    // The server of the team that gains the serve when the events do not
    // tell: the player in the serving position of its lineup.
    static TPlrID ServerOfLineup(const CPlixPlrIDArray& lineup);
    // The same for the rally after a rally event: the serving position of
    // the team that serves it. Empty for any other event.
    static TPlrID FallbackServer(const CPlixEvent* event, bool sideOut);
    void ShowLineup(TTmID team, const CPlixPlrIDArray& lineup);
    void UpdateStatLists(const IKorvexEditableObject* object);
    void UpdateEventPlays(CKorvexEvent* event);
    std::unique_ptr<IPlixPbpChecker> MakeChecker();
    // Removes a game's statistics and rows and moves the later games' rows
    // down, in one transaction; then takes the game out. 1 on success.
    int RemoveGameAndRenumber(CKorvexPeriod* game);
    // Rewrites the game's score row from its last event.
    static void WriteScoreOf(CKorvexPeriod* game);

    std::vector<SPlixPbpFinding> m_errors;
    TPlrID m_server;
    GIPRec m_gip;
    IKorvexStatisticsList* m_pVisitorStats = nullptr;
    IKorvexStatisticsList* m_pHomeStats = nullptr;
    std::unordered_map<unsigned long, unsigned long> m_quickSubs;
    IPlixPbpView* m_pView = nullptr;
    PlixPbpCheckerFactory m_checkerFactory;
    // Set while EnterPlay runs: the event opened for the play.
    CKorvexEvent* m_pOpenedForEntry = nullptr;
};
