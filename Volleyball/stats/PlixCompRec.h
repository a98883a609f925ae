#pragma once
// The volleyball program's record of one match (COMPETITIONS). Adds the
// volleyball columns to the core's match record and keeps each team's per-game
// attack totals (PERIODTOTALS) in step whenever the core deletes, moves or
// folds the match's statistics. Built on the stack for one use: set the key,
// GetRecord, read or change fields, SetRecord. User-interface thread only.

#include <string>

#include "Korvex/core/records/KorvexDBCompRec.h"
#include "Korvex/core/records/KorvexIds.h"

class CPlixCompRec : public CKorvexDBCompRec {
public:
    CPlixCompRec() = default;
    ~CPlixCompRec() override = default;

    int TOURNID = 0;
    std::string REFEREE1;
    std::string REFEREE2;
    std::string ARENA;

    int GetFields(const CKorvexDBRow& rs) override;
    // Writes the volleyball columns after the core's; an empty referee or
    // arena is stored as one blank.
    int SetFields(CKorvexDBRow& rs) const override;

    int GetTournamentID() const { return TOURNID; }
    // Sets the tournament and saves the record; the result of SetRecord.
    [[nodiscard]] int SetTournamentID(int id);

    // Each statistics operation below first runs the core's operation and
    // then does the same for PERIODTOTALS, all in one action of the write
    // path: it lands whole or not at all, and reports 1 only when every step
    // succeeded.

    // Adds the missing PERIODTOTALS rows of games 1..NUMPERIODS, home team
    // first, with zero totals; existing rows are left as they are.
    [[nodiscard]] int AddPeriodTotalRecs() override;
    // Deletes the PERIODTOTALS rows of games 1..NUMPERIODS of both teams.
    [[nodiscard]] int DeletePeriodTotalRecs() override;
    // Deletes all the match's statistics and its PERIODTOTALS rows and sets
    // its number of games to 0.
    [[nodiscard]] int DeleteStats() override;
    [[nodiscard]] int DeleteStatsBeyond(int game) override;
    int CheckCompHasStatsBeyond(int game) override;
    [[nodiscard]] int OneTeamsStatsDelete(unsigned long team) override;
    // Moves team a's statistics to team b: the core's SEASON and PERIODS
    // rows, and team a's PERIODTOTALS rows, which become team b's.
    [[nodiscard]] int OneTeamsStatsMove(unsigned long a, unsigned long b) override;
    [[nodiscard]] int UpdatePlayedStat() override;
    // For the open match once it is finished (IsFinished): sets each team
    // player's PLAYED in game 1 to the number of games that have a score and,
    // in match-totals entry (ENTRYMODE 0), saves that number as NUMPERIODS.
    // 1 on success, also when there is nothing to recount (another match, a
    // match not final); 0 when a step failed (nothing changed).
    [[nodiscard]] int UpdateTeamGamesPlayed() override;
    // Recomputes each game's PERIODTOTALS rows from the players' SEASON rows
    // (adding the rows that are missing), then lets the core fold the
    // statistics into game 1. 0 when the teams have no statistics in the
    // match (nothing is moved).
    [[nodiscard]] int MoveStatsToFirstPeriod() override;

    // The games of the match won by the team; 0 for an invalid team or a
    // match that cannot be read. A record without a key takes the open match.
    int GetGamesWon(TTmID team);

protected:
    // Starts count once per match (a start in game 1) under the alias of
    // matches started; the in-game flag is not carried into game 1; every
    // other column, the pass ratings included, is summed.
    std::string GetAggregateForField(const std::string& field) const override;

private:
    int RecomputePeriodTotals();
};
