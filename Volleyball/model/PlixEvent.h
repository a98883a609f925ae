#pragma once
// One event of a game: a rally, a time-out, a card, a switch of the scoring
// mode, the end of a game or of the match, a group of substitutions or a
// team's starting lineup. It holds the running state in force when it
// begins, and answers for the volleyball rules around it: who won the rally,
// who serves next, who is on court. Scores, lineups and servers follow from
// the game's events before it. The scoring mode and the lineups of each
// event are kept once worked out, beside the event's stamp
// (IZorLibEditableObject::GetStampAt), so that asking them of every event
// of a game walks it once; a change at an event or before it in its game,
// or to the rules' games in rally scoring, has them worked out afresh, and
// a change after it leaves them standing. User-interface thread.

#include <memory>
#include <string>
#include <vector>

#include "Korvex/core/pbp/KorvexEvent.h"
#include "Korvex/core/records/KorvexIds.h"
#include "Volleyball/model/GIPRec.h"
#include "Volleyball/model/PlixEventText.h"
#include "Volleyball/model/PlixPbpCell.h"
#include "Volleyball/model/PlixPlrIDArray.h"
#include "Volleyball/model/PlixRules.h"

class CKorvexSegment;

class CPlixEvent : public CKorvexEvent {
    DECLARE_RUNTIME_CLASS(CPlixEvent)
public:
    // Kind 0 and the null team: what loading starts from.
    CPlixEvent();
    CPlixEvent(int kind, TTmID team);
    ~CPlixEvent() override;

    void Serialize(CArchive& ar) override;
    // An event read from a match file: a kind of event, and (sides known)
    // no team but one of the match's.
    std::string FaultAsRead(const SKorvexMatchSides& sides) const override;

    // Puts a play into the event after the checks of starting lineups (six
    // players, one team, free slot or position) and substitutions (in from
    // the bench, out from the court). 0 when refused: the play is not added.
    [[nodiscard]] int AddObject(IZorLibEditableObject* obj, IZorLibEditableObject* after) override;

    // Kinds 0 and 1 (and any kind the program does not make).
    bool IsRallyEvent() const override;
    // Whether a point or side out joins this event: it needs plays, is not
    // a rally, or its last play keeps the rally going.
    bool IsOpenForPlays() const override;
    // Whether a play may be added after this event.
    bool CanAddPlayAfter() const;
    // Whether something may be inserted before this event.
    bool CanInsertBefore() const;
    // 1 for the first event of its game.
    int GetEventNumber() const;

    std::string GetPlayText() const override;

    // Crediting (n > 0) marks the players on court in game after
    // substitutions or a side out and writes the game's score row; removing
    // the credit only rewrites the score row. One action on the open
    // season; 1 when every write succeeded.
    [[nodiscard]] int SetStats(int n) override;
    [[nodiscard]] int DeleteStats() override;

    // Running state.
    IKorvexGIPRec* CreateGIPRec() const override;
    // The state after this event.
    void ComputeGIP(IKorvexGIPRec& out) const override;
    // The state when this event begins (0-0 for a game's first event that
    // has been given none).
    void GetGIPRec(IKorvexGIPRec& out) const override;
    // Stores the state before this event and carries a change on through
    // the later events, stopping at the first one that already holds it.
    void PropagateGIP(const IKorvexGIPRec& before) override;
    const GIPRec& GetStoredGIPRec() const { return m_gip; }

    // Scoring.
    // The team that wins the point of this rally; the null team for nobody.
    TTmID GetRallyWinner() const;
    // The scoring mode in force at this event.
    bool IsRallyScoring() const;
    // Whether this rally passes the serve to the other team.
    bool IsSideOut() const;
    // Writes the game's score into its PERIODS rows; called on the game's
    // last event. The result of the write.
    [[nodiscard]] int WriteGameScore() const;
    // WriteGameScore of the game's last event; 0 without one.
    [[nodiscard]] int WriteScoreOfGame() const;
    TPlrID GetRallyServer() const;
    // The team that served this rally: the team of the serve, ace or service
    // error that opens it. A rally opened by a point or a side out (F8, F7)
    // names no server: it was served by the team the rallies before it left
    // with the serve, whichever team it was entered for (before the game's
    // first rally, by its own team). The null team for any other event.
    TTmID GetServingTeam() const;
    // The team that serves the rally after this rally: its own team, or the
    // other team when it passed the serve (IsSideOut). The null team for any
    // other event.
    TTmID GetServeTeamAfter() const;
    // Who serves the rally after this event; the empty id when the rallies
    // do not tell (the rotation does then).
    TPlrID GetNextServer() const;
    TPlrID FindNextServerOfTeam(TTmID team, TPlrID hint) const;
    TPlrID GetServerAfter(TPlrID server) const;

    // Lineups. Each fills the lineup given whole: what it held before is not
    // looked at.
    // The team's lineup at this event, the rotation index on its server when
    // this is a rally of the team; false when no lineup is known.
    bool GetLineup(TTmID team, CPlixPlrIDArray& lineup) const;
    // The team's lineup from its latest starting lineup at or before here.
    bool GetStartingLineup(TTmID team, CPlixPlrIDArray& lineup) const;
    // The team's lineup after this substitution event: the lineup before it
    // (six empty slots for a game's first event) with its substitutions.
    bool ApplySubstitutions(TTmID team, CPlixPlrIDArray& lineup) const;
    // The team's lineup for the next rally: turned one place when the team
    // gains the serve here.
    void GetLineupForNextRally(TTmID team, CPlixPlrIDArray& lineup) const;
    // Forgets the cached starting lineup here (and in every later event).
    void ClearStartersCache(bool later);
    // Whether the substitution `sub` of this event changes the lineup: the
    // player going out is on court before it and the player coming in is
    // not (true when no whole lineup is known). One that does not (an
    // earlier substitution it follows deleted since) is passed over.
    bool SubstitutionTakesPlace(const CKorvexSegment& sub) const;
    // Whether `sub` may stand in this substitution event in place of its
    // play `at`, on the lineup the event's substitutions before `at` leave:
    // the player coming in is not on court and the player going out is.
    // Says why not, as a substitution entered is told.
    bool AcceptsSubstitutionAt(const CKorvexSegment& sub, const CKorvexSegment* at) const;
    // The same for a starter in this starting lineup, on the lineup its
    // other starters make: the player is not in it yet and his rotation
    // position is free.
    bool AcceptsStarterAt(const CKorvexSegment& starter, const CKorvexSegment* at) const;
    // The state after this event given the state it begins with (the state
    // after the event before it): what a pass through the game hands on
    // from one event to the next, without walking back.
    void ComputeGIPAfter(const IKorvexGIPRec& before, IKorvexGIPRec& out) const override;

    // A replay voids the plays of its rally before it; removing the replay
    // credits them again. 1 when every play's statistics were written.
    [[nodiscard]] int VoidPlaysBeforeReplay();
    [[nodiscard]] int RecreditPlaysBeforeReplay();
    // The rally's plays credited as Rebuild Stats leaves them, once an edit
    // has moved or taken away one of its replays: the plays before its first
    // replay count for nobody, every other play counts. 1 when every play's
    // statistics were written.
    [[nodiscard]] int CreditPlaysAsRebuilt();

    // Play-by-play report cells.
    void AddPbpGameHeadingCells(TPlixPbpCellRow& cells) const;
    void AddPbpRowCells(TPlixPbpCellRow& cells, bool fullMode) const;
    void AddPbpPlayCells(TPlixPbpCellRow& cells) const;
    void AddPbpScoreCells(TPlixPbpCellRow& cells) const;

    // The open season's rules ("Rules.ini" in its folder), read when asked.
    CPlixRules GetRules() const;

    // The running state follows the copy; rules and lineup cache do not.
    void Assign(const IZorLibEditableObject& other) override;
    bool IsEqual(const IZorLibEditableObject& other) const override;

    static const char* const kNotInGame;  // " Is Not In The Game And Can Not Be Subbed Out"

private:
    CPlixEvent* PrevEvent() const;
    CPlixEvent* NextPlixEvent() const;
    CPlixEvent* LastEventOfGame() const;
    TTmID Team() const { return TTmID(GetTeamid()); }
    // The rally's winner under the given scoring mode.
    TTmID RallyWinnerUnder(bool rallyScoring) const;
    // The state after this event from the state r it starts from, when it
    // decides the state itself (it does not hand on the state before it).
    void AddOutcome(GIPRec& r) const;
    // Whether the event hands on the state after the event before it.
    bool HandsOnStateBefore() const;
    int AddStarterPlay(CKorvexSegment* play, IZorLibEditableObject* after);
    int AddSubstitutionPlay(CKorvexSegment* play, IZorLibEditableObject* after);
    // A starter put into the lineup at his typed rotation place (from 0),
    // or the first free one when none was typed: the place, or -1 (told)
    // when the player is in it already or the place is taken.
    static int PlaceStarter(const CKorvexSegment& starter, CPlixPlrIDArray& lineup);
    // A substitution's players against the lineup it is made on.
    static bool SubstitutionFits(const CKorvexSegment& sub, const CPlixPlrIDArray& lineup);

    // A team's lineup at the event, as worked out from the event before it.
    struct SLineupAt {
        uint64_t stamp = 0;  // the event's stamp it holds for; 0 none
        TPbpTeamID team = 0;
        bool known = false;
        CPlixPlrIDArray lineup;
        // Six players on court: a rebuild asks it of every side out.
        bool complete = false;
        // The team's latest starting lineup at or before the event.
        const CPlixEvent* starters = nullptr;
        // Beside the match's objects, in the order they are worked out
        // (ZorLibObjectPool.h).
        static void* operator new[](std::size_t size) { return ZorLibAllocateObject(size); }
        static void operator delete[](void* p, std::size_t size) noexcept { ZorLibFreeObject(p, size); }
    };
    // SetStats' marks: the players on court in game after substitutions or
    // a side out (n > 0). 1 when there was nothing to mark or every mark was
    // written.
    [[nodiscard]] int MarkLineupInGame(int n) const;
    // SetStats outside a batch: its marks and the game's score row, one
    // action on the season. Out of line: a rebuild credits every event in a
    // batch.
    [[gnu::noinline]] int SetStatsInOwnAction(int n);
    // IsSideOut of a rally at the event's stamp, given: the kept answer when
    // it holds for the stamp and the scoring mode kept with it, else worked
    // out (and kept) by PassesServeAt. Inline for a rebuild, which asks it of
    // every rally.
    bool IsSideOutAt(uint64_t stamp) const {
        if (m_passesStamp == stamp && m_modeStamp == stamp && m_passesMode == m_rallyScoring) return m_passesServe;
        return PassesServeAt(stamp);
    }
    bool PassesServeAt(uint64_t stamp) const;
    // The team's lineup here, worked out (with every event before it whose
    // lineup is not known) when the event's stamp has moved.
    const SLineupAt& LineupAt(TTmID team) const;
    // The team's lineup in this event just before its play `at` (after all
    // its plays when `at` is null): the event before's, with this event's
    // substitutions before `at` made on it.
    CPlixPlrIDArray LineupBefore(TTmID team, const CKorvexSegment* at) const;
    // The kept lineup of the team when it holds for the stamp, else null.
    const SLineupAt* KeptLineup(TTmID team, uint64_t stamp) const;
    // Works out this event's lineup of the team from the one before it
    // (null for a game's first event).
    void WorkOutLineup(TTmID team, const SLineupAt* before, SLineupAt& out) const;
    // The lineup of the starting-lineup event `starters`, for the team.
    static void StartersOf(const CPlixEvent* starters, TTmID team, CPlixPlrIDArray& lineup);
    // The latest rally event at or before this one, or null.
    const CPlixEvent* LatestRally() const;

    mutable std::unique_ptr<CPlixPlrIDArray> m_pStartersCache;
    GIPRec m_gip;
    // The scoring mode at the event, and the stamp it holds for.
    mutable uint64_t m_modeStamp = 0;
    mutable bool m_rallyScoring = false;
    // Whether the rally passes the serve, the scoring mode it was worked out
    // under, and the stamp it holds for.
    mutable uint64_t m_passesStamp = 0;
    mutable bool m_passesMode = false;
    mutable bool m_passesServe = false;
    // The lineups of the two teams asked for last; made when first asked.
    mutable std::unique_ptr<SLineupAt[]> m_lineups;
};
