#pragma once
// One match (COMPETITIONS) and the core's upkeep of its statistics. The
// volleyball program derives its match record from this class and extends
// the statistics operations (its per-game totals).

#include <cstdint>
#include <string>

#include "Korvex/core/records/KorvexDBRecord.h"

// A match's STATUS as stored. Any other value reads as not played, as the
// match list shows it.
enum EKorvexCompStatus : int {
    eCompFinished = 0,    // final
    eCompInProgress = 1,  // entered in part
    eCompNotPlayed = 2,   // a new match
};

class CKorvexDBCompRec : public IKorvexDBAutoNumberRecord {
public:
    CKorvexDBCompRec() = default;
    explicit CKorvexDBCompRec(unsigned long compId) { SetAutoNumber(compId); }
    ~CKorvexDBCompRec() override = default;

    // Columns, as stored. Dates and times are ISO text ("2026-12-12",
    // "19:30:00"); empty when not set.
    unsigned long V_TMID = 0, H_TMID = 0;
    std::string DATE, STARTTIME, ENDTIME;
    int64_t ATTENDANCE = 0;
    int STATUS = eCompNotPlayed;  // EKorvexCompStatus
    int ENTRYMODE = 2;            // 0 match totals, 1 game by game, 2 play by play
    int COMPTYPEID = 0;           // 3 conference match
    std::string LOCATION = "H";   // "H" home site, "N" neutral
    int NIGHTGAME = 0;
    int NUMPERIODS = 0;
    int FORFEIT = 0;  // 0 none, 1 home forfeited, 2 visitor forfeited
    std::string HOMERECORD, VISITORRECORD, CITY, STATE, NOTES;

    // What the match's status says, asked one way everywhere:
    // - finished: final;
    // - in progress: being played, entered in part and not forfeited (a
    //   forfeit decides a match whatever its status);
    // - played: finished or begun, forfeited or not.
    // The values alone are for readers that hold a match's columns, not its
    // record; the SQL texts are the same conditions on COMPETITIONS' columns,
    // for queries.
    bool IsFinished() const { return IsFinished(STATUS); }
    bool IsInProgress() const { return IsInProgress(STATUS, FORFEIT); }
    bool IsPlayed() const { return IsPlayed(STATUS); }
    static bool IsFinished(int status) { return status == eCompFinished; }
    static bool IsInProgress(int status, int forfeit) { return status == eCompInProgress && forfeit == 0; }
    static bool IsPlayed(int status) { return status == eCompFinished || status == eCompInProgress; }
    static constexpr const char* kFinishedSql = "STATUS = 0";
    static constexpr const char* kPlayedSql = "STATUS IN (0, 1)";

    std::string GetAutoNumberField() const override { return "COMPID"; }
    std::string GetTableName() const override { return "COMPETITIONS"; }
    unsigned GetChangeMessage() const override { return 0x100; }
    bool HasRequiredData() const override { return V_TMID != 0 && H_TMID != 0; }
    void Reset() override;
    int GetFields(const CKorvexDBRow& rs) override;
    int SetFields(CKorvexDBRow& rs) const override;

    // Result for a team: 'W' won, 'L' lost, 'T' level, ' ' no result; the
    // score text is the games won by the team, "-", the games won by the
    // other side ("3-1"). A forfeit decides the result by itself.
    virtual char GetScoreWinLoss(unsigned long team, int* own, int* other);
    virtual char GetScoreWinLoss(unsigned long team, std::string& score);
    // The same result from the games each side won, already counted
    // (anyGame: some game of the match has a score row); for readers that
    // hold the match's scores already.
    char ScoreWinLossFromGames(unsigned long team, int homeGames, int visitorGames, bool anyGame, int* own,
                               int* other) const;
    // "h" for the home team at a home site, "a" for the visitor there, "n" at
    // a neutral site, "" for a team not in the match.
    std::string GetGameLocation(TTmID team) const;
    // The match notes as HTML text (escaped). 1 on success.
    int GetGameNotesHTML(std::string& notes) const;

    // Statistics upkeep; each is one action on the write path (joining the
    // running action when there is one).
    [[nodiscard]] virtual int AddPeriodRecs();  // PERIODS rows 1..NUMPERIODS for both teams
    [[nodiscard]] virtual int AddPeriodTotalRecs() { return 1; }
    [[nodiscard]] virtual int DeletePeriodTotalRecs() { return 1; }
    // Removes all of the match's SEASON and PERIODS rows.
    [[nodiscard]] virtual int DeleteStats();
    // Removes the match's rows of the games after the given one.
    [[nodiscard]] virtual int DeleteStatsBeyond(int game);
    // 1 when a game after the given one holds a figure or a score.
    virtual int CheckCompHasStatsBeyond(int game);
    virtual int GetNumStatRecords();
    // Removes one team's rows (its players' SEASON rows, its PERIODS rows).
    [[nodiscard]] virtual int OneTeamsStatsDelete(unsigned long team);
    // Moves the statistics of team a to team b: PERIODS rows, and each SEASON
    // row of a player of a to the player of b with the same jersey number.
    [[nodiscard]] virtual int OneTeamsStatsMove(unsigned long a, unsigned long b);
    [[nodiscard]] virtual int UpdatePlayedStat() { return UpdatePlayedStat2("SEASON", "PLAYED"); }
    // Recounts the games each team played, where the program keeps them; 1
    // on success (and when there is nothing to recount).
    [[nodiscard]] virtual int UpdateTeamGamesPlayed() { return 1; }
    // Folds every game's SEASON rows into game 1 (per player, each column
    // through GetAggregateForField) and drops the other games' rows.
    [[nodiscard]] virtual int MoveStatsToFirstPeriod();

protected:
    // Sets the played column to 1 on every row of the match that holds any
    // statistic.
    [[nodiscard]] int UpdatePlayedStat2(const std::string& table, const std::string& column);
    // The aggregate that carries a SEASON column into game 1.
    virtual std::string GetAggregateForField(const std::string& field) const;
};
