#pragma once
// The volleyball play mediator: every play of the match being scored enters
// the play-by-play document here. It picks or opens the event a play belongs
// in (opening game 1 for the first event), appends and credits the play,
// hands the entry side over, and when the rally is over credits the event,
// marks the serving team and rotates the team that wins the serve. It also
// carries the edits of the play-by-play (each re-scores the rest of its
// game), the rebuild and error check, and the control of games and the
// match. User-interface thread only.

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Korvex/core/pbp/KorvexPlaybyPlayMediator.h"
#include "Korvex/core/records/KorvexIds.h"
#include "Volleyball/model/GIPRec.h"
#include "Volleyball/model/PlixCreditTable.h"
#include "Volleyball/model/PlixEntryRules.h"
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

    // ---- Entering plays. Every operation that changes the match is one
    // action (see the core's mediator): it lands whole or not at all, and
    // the screens hear of it once it has landed. The objects given are the
    // mediator's from the call: placed, they belong to the document;
    // refused, they are freed.
    // Enters a new play built on the heap. 1 when the play was placed and
    // credited with everything that follows from it (the rally's end, the
    // rotation); 0 when refused or when a write failed: then nothing of it
    // is left.
    [[nodiscard]] int EnterPlay(CKorvexSegment* play) override;
    // A new event last in the current game, opening game 1 first when the
    // match has none; a match end goes to AddMatchEndEvent.
    [[nodiscard]] int AddEvent(CKorvexEvent* event) override;
    using CKorvexPlaybyPlayMediator::AddEvent;
    // A new game, credited (its PERIODS rows, NUMPERIODS).
    [[nodiscard]] int AddPeriod(CKorvexPeriod* game) override;
    using CKorvexPlaybyPlayMediator::AddPeriod;
    CKorvexEvent* CreateEvent(int kind, TPbpTeamID team) override;
    // A starter (slot 2 its rotation position, the open one when empty) or a
    // substitution, placed through the core and credited; the team's
    // on-court list shows the lineup. 0 when refused.
    [[nodiscard]] int AddStarter(CKorvexSegment* play) override;
    [[nodiscard]] int AddSub(CKorvexSegment* play) override;

    // The event choice for a point or side out, a step of EnterPlay: 1 when
    // it has placed the play (after the selected play, in edit mode), 0 when
    // the play goes to the current event, -1 when an event opened for it
    // could not be placed.
    [[nodiscard]] int AddPointOrSideOut(CKorvexSegment* play);
    [[nodiscard]] int AddSubOrStarter(CKorvexSegment* play);
    // The rotation after a rally: the next server, and the team that gains
    // the serve turns one place and is marked on court. A step of an
    // action; 1 when its writes succeeded.
    [[nodiscard]] int EndRally(CKorvexEvent* event);
    int RefreshReplayEvent(CKorvexSegment* play);
    // The player who serves next: the one the rallies name, else the one
    // the serving team's rotation puts at the service line (the first
    // serve of a game, after a time-out or the rally-scoring switch).
    TPlrID GetServer() const;
    // The team with the serve: the open rally's, else the team entering
    // next. The line score marks it.
    TTmID GetServingTeam() const;
    // The running state after the current event, as of the last restore.
    const GIPRec& GetRunningState() const { return m_gip; }
    CKorvexSegment* GetCurrentPlay() const { return GetCurrentSegment(); }

    // The game statistics are written to: the core's open game, kept here
    // and in the open match.
    void SetOpenPeriod(int game);
    // The season's rules were saved. Games not yet begun start under them;
    // the game being played follows them from its next rally, which opens
    // with the switch of scoring the new rules call for (when they change
    // how that game starts). Returns the game being played, 0 when none has
    // begun. startKept is false when the match could not be marked with the
    // scoring that game began under (it is read-only, or the write failed):
    // opened again, its rallies so far are read under the new rules.
    int FollowSavedRules(bool& startKept);

    // ---- Editing the play-by-play (the object is usually the one selected
    // in the play-by-play list). Each is one action.
    [[nodiscard]] int AddPlay(IKorvexEditableObject* object);
    [[nodiscard]] int InsertPlay(IKorvexEditableObject* object);
    [[nodiscard]] int AddServe(IKorvexEditableObject* object);
    [[nodiscard]] int InsertServe(IKorvexEditableObject* object);
    [[nodiscard]] int DeletePlay(IKorvexEditableObject* object);
    // Removes a play (or its whole event, after a question); the next entry
    // then starts where the plays left lead (RestoreState).
    [[nodiscard]] int RemovePlay(CKorvexSegment* play);
    [[nodiscard]] int RemoveEvent(CKorvexEvent* event);
    [[nodiscard]] int RemoveLastPlay(int unused) override;
    int EditLastPlay() override;
    // Removes a game after a question; the later games' rows move down.
    [[nodiscard]] int DeleteGame(CKorvexPeriod* game);
    [[nodiscard]] int ObjectChanged(IKorvexEditableObject* object) override;
    // A play changed in the panel; a substitution changed is held to the
    // checks of one entered, and a refused one changes nothing.
    [[nodiscard]] int ChangeObject(IKorvexEditableObject* object, const IKorvexEditableObject& edited) override;
    int ShowObject(IKorvexEditableObject* object) override;
    void ShowLineups(CKorvexEvent* event);
    // Rebuilds the match's statistics, then checks for errors.
    [[nodiscard]] int RebuildComp(int unused) override;
    // Rebuild Stats as the scorer gives it: figures of the match that its
    // plays do not give (typed into a box score or sent by a remote station,
    // before the match was entered play by play or since) are replaced only
    // after the scorer has said so. 1 rebuilt; 0 not (a failure was told, or
    // the scorer kept the match as it was).
    [[nodiscard]] int RebuildCompAsking();
    // The rebuild on opening a match whose last save did not finish asks
    // as Rebuild Stats does: No keeps the statistics as they are, and the
    // match opens for entry.
    [[nodiscard]] int RebuildOnOpen() override;
    // What the credit table, events and games write.
    std::vector<std::string> GetCreditedColumns() const override { return GetPlixCreditedColumns(); }
    void RestoreState() override;
    void CheckForErrors();
    void ShowIssueCount();
    void ShowObjectIssue(IKorvexEditableObject* object) override;
    void ForgetFindingsIn(const IKorvexEditableObject& object) override;
    void ClearStatusText();
    TTmID GetServeTeamAfter(CKorvexEvent* event) const;
    int RequiresWholeEvent(CKorvexSegment* play) const;
    const std::vector<SPlixPbpFinding>& GetErrors() const { return m_errors; }

    // ---- Games and the match. Each is one action; a question comes
    // before it.
    [[nodiscard]] int CheckEmptyGame();
    [[nodiscard]] int EndGame();
    // Opens the next game; 1 when it was placed.
    [[nodiscard]] int StartNextGame();
    [[nodiscard]] int AddMatchEndEvent(CKorvexEvent* event);
    // Copies the previous game's starting lineups; 1 when the action landed
    // (a starter refused by the lineup checks ends the copy, keeping the
    // ones before it).
    [[nodiscard]] int UsePreviousStarters();
    [[nodiscard]] int CopyStarters(CKorvexEvent* event);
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

    // What removing a play that takes its whole event with it asks: the
    // plays of the event, each as the play-by-play shows it.
    static std::string WholeEventQuestion(const CKorvexEvent& event);
    static const char* const kRemoveLastPlayQuestion;
    static const char* const kDeleteGameQuestion;
    static const char* const kEmptyGameQuestion;

protected:
    void RememberState(CKorvexDatabase& db) override;
    // The check that follows a rebuild is made as the rebuild walks the
    // match (see RebuildComp).
    void OnRebuildEvent(CKorvexEvent& event) override;
    void OnRebuildWalked() override;
    // The games scored again name their winners again, and the rated pass
    // attempts follow the reception errors credited again.
    [[nodiscard]] int ClearCompTables(TPbpCompID compId) override;
    [[nodiscard]] int OnRebuildWritten() override;

private:
    // What to do about an empty current game before ending it.
    enum class EEmptyGame { kStop, kGoOn, kRemove };
    EEmptyGame DecideOnEmptyGame();
    // Steps of the actions.
    int EnterNow(std::unique_ptr<CKorvexSegment>& play);
    int RemoveEmptyGame();
    int EndGameNow();
    int CopyStartersNow(CKorvexEvent* event);
    // Whether no starter of the team stands in rotation place 1 yet.
    bool FirstPlaceOpen(TTmID team) const;
    int PlaceFiller(CKorvexSegment* anchor, TTmID team, bool before, CKorvexSegment*& placed);
    int PlaceServeRally(CKorvexEvent* next, TTmID team, const GIPRec& state, bool before, CKorvexSegment*& serve);
    // What placing a play needs to know of the current event, and whether
    // the panel is editing.
    SPlixCurrentEvent CurrentEventFacts() const;
    bool InEditMode() const;
    int RemoveEventNow(CKorvexEvent* event);
    IPlixPlayEntryPanel* PlixPanel() const;
    CPlixEvent* CurrentPlixEvent() const;
    // Opens game 1 when the match has no current game; 0 when it cannot.
    int EnsureGame();
    // Opens a new event of the kind for the team at the end of the current
    // game, made current; nullptr when it could not be placed.
    CKorvexEvent* OpenEvent(int kind, TTmID team);
    // Before the next rally after the rules were saved: the switch of
    // scoring that makes the game follow them. 1 when done or not needed.
    int SwitchToSavedRules(TTmID team);
    // A switch to the scoring given placed before the game's first rally,
    // unless one is there already or no rally has been played. 1 when done
    // or not needed.
    [[nodiscard]] int KeepGameStart(CKorvexPeriod& game, bool rally);
    // The server of the team that gains the serve when the events do not
    // tell: the player in the serving position of its lineup.
    static TPlrID ServerOfLineup(const CPlixPlrIDArray& lineup);
    // The same for the rally after a rally event: the serving position of
    // the team that serves it. Empty for any other event.
    static TPlrID FallbackServer(const CPlixEvent* event);
    // Whether a rally with plays stands in the event's game, up to the event.
    static bool GameHasRallyUpTo(const CKorvexEvent* event);
    // The serving position of the team's lineup for the rally after the
    // current event; empty while the lineup is not complete.
    TPlrID RotationServer(TTmID team) const;
    // The game being scored is the game statistics are shown and written
    // for; the lists follow when it changes.
    void FollowCurrentGame();
    // Notices to the screens, sent once the action lands.
    void ShowLineup(TTmID team, const CPlixPlrIDArray& lineup);
    void UpdateStatLists(const IKorvexEditableObject* object);
    void UpdateEventPlays(CKorvexEvent* event);
    std::unique_ptr<IPlixPbpChecker> MakeChecker();
    // Shows the findings of a check: those given, or the checker's of the
    // whole document when none are given.
    void ShowFindings(std::vector<SPlixPbpFinding>* found);
    // Pane 1 := the text of the object's first finding, or empty.
    void ShowIssueOf(const IKorvexEditableObject* object);
    // Removes a game's statistics and rows and moves the later games' rows
    // down; then takes the game out. A step of DeleteGame.
    int RemoveGameAndRenumber(CKorvexPeriod* game);
    // Rewrites the game's score row from its last event.
    [[nodiscard]] static int WriteScoreOf(CKorvexPeriod* game);
    // After a game's score was written again: the end of the game (if
    // given) and the end of the match name the teams the scores now give
    // them to. A step of the action. NameGameWinner names the game's alone.
    void NameGameWinner(CKorvexPeriod* game);
    void NameWinners(CKorvexPeriod* game);
    // A finished open match's team entries carry the sets it had, which no
    // play gives them (CPlixCompRec::UpdateTeamGamesPlayed): counted again
    // after a step that cleared or changed them. 1 also when there is
    // nothing to count; 0 when the count failed (it has been shown).
    [[nodiscard]] static int CountTeamSets();
    // The open match in progress again (its end taken back, or deleted with
    // its game): the sets counted into its team entries when it was
    // finished are taken back, game 1's marks worked out again from its
    // plays. A step of the action; 1 also when the match is still finished.
    [[nodiscard]] int UncountTeamSets();
    // After plays of a game are taken away: the game's PLAYED and INGAME
    // marks worked out again from its plays left, as Rebuild Stats works
    // them out (PlixPbpMediatorMarks.cpp). A step of the action; 1 when its
    // writes succeeded.
    [[nodiscard]] int WorkOutMarks(CKorvexPeriod* game);

    std::vector<SPlixPbpFinding> m_errors;
    TPlrID m_server;
    // While a play is taken back: the team that served its rally (or, for
    // any other play, the team serving), which keeps the serve when no
    // rally of the game is left to say who serves.
    TTmID m_undoneServe;
    GIPRec m_gip;
    IKorvexStatisticsList* m_pVisitorStats = nullptr;
    IKorvexStatisticsList* m_pHomeStats = nullptr;
    std::unordered_map<unsigned long, unsigned long> m_quickSubs;
    IPlixPbpView* m_pView = nullptr;
    PlixPbpCheckerFactory m_checkerFactory;
    // While a rebuild walks the match: its checker (null when it checks
    // only whole documents) and the findings of the events met so far;
    // whether the walk met every event.
    std::unique_ptr<IPlixPbpChecker> m_rebuildChecker;
    std::vector<SPlixPbpFinding> m_rebuildFindings;
    bool m_rebuildWalked = false;
    // The reception errors of each player's rated game (his passes rated in
    // the box score) before the rebuild: match, game, player, errors.
    struct SRatedErrors {
        unsigned long match;
        int game;
        unsigned long player;
        int64_t errors;
    };
    std::vector<SRatedErrors> m_ratedErrors;
    // While the scorer's rebuild runs: the figures of the match before it,
    // by game and player (the credited columns of SEASON, in their order),
    // and the game scores by game and team.
    bool m_askBeforeDropping = false;
    std::map<std::pair<int, unsigned long>, std::vector<int64_t>> m_figuresBefore;
    std::map<std::pair<int, unsigned long>, int64_t> m_scoresBefore;
    // 1 when nothing the plays do not give would go, or the scorer said it
    // may; else 0, the rebuild declined.
    int AskBeforeDroppingFigures();
    bool m_followRules = false;
};
