#pragma once
// Reports 1003 "Standings" and 1004 "Standings One Line": the chosen
// conference's teams ranked by their won-lost records in matches and in
// games (sets), in conference play and over all selected matches; then the
// schedule of the selected matches that are forfeited, final or in progress
// (1003: a block of rows per match with every game's score; 1004: one line
// per match, by month); then a note on the conference mark.
//
// Before the table is printed the records are counted afresh into the
// season's scratch table CONFSTANDINGS, emptied and refilled in one
// transaction: a failure leaves the table as it was and the report fails
// with no file. The count, by match:
// - a match counts for each of its teams that is in the conference; it is a
//   conference match only when its COMPTYPEID is 3 and both teams are in;
//   conference matches count in the conference and the overall columns,
//   the others in the overall columns only;
// - each game goes to the side with the higher score (a tied game to
//   neither), the match to the side with more games (a tie to neither); a
//   match in progress counts with its scores so far;
// - a match not played counts only when forfeited; a forfeit's scores are
//   first completed for its winner (AdjustForfeitScores).

#include <map>
#include <string>
#include <vector>

#include "Korvex/core/report/KorvexConference.h"
#include "Volleyball/reports/conference/PlixPOConfPrintOut.h"

class CKorvexDatabase;
class CKorvexRecordSet;

// One selected match of the schedule and the count: its codes and its game
// scores (entry k holds game k + 1; five entries).
struct SPlixConfMatch {
    unsigned long compId = 0;
    std::string date, startTime;  // as stored
    int compType = 0, forfeit = 0;
    // Still being played: on the schedule with its scores so far, won by
    // nobody and in no standing until it is finished.
    bool inProgress = false;
    unsigned long home = 0, visitor = 0;
    // A match has games 1 to 5: a score for each.
    static constexpr int kGames = 5;
    TPlixGameScores homeScores = TPlixGameScores(kGames, 0), visitorScores = TPlixGameScores(kGames, 0);
    // Games won by each side (a higher score).
    int HomeGames() const;
    int VisitorGames() const;
};

class CPlixPOConfStandings : public CPlixPOConfPrintOut {
public:
    explicit CPlixPOConfStandings(int reportId);
    ~CPlixPOConfStandings() override;

    int ExportFile(int mode, TTmID team) override;

    // The chosen conference of the selected season, its teams and the
    // selected matches. 1; 0 with the reason when there is none.
    int LoadConference(std::string& reason);
    // A row of the game-score query.
    struct SGameRow {
        unsigned long team;
        long long game;
        long long score;
    };
    // The game-score query read once: its matches in the order read (codes
    // and dates from each match's first row) and each match's rows.
    struct SGameScores {
        std::vector<SPlixConfMatch> order;
        std::map<unsigned long, std::vector<SGameRow>> rows;
    };
    // One row per team and game of every selected match that is forfeited,
    // final or in progress, unsorted. Read forward only: its rows are read
    // once, into their short form.
    void BuildGameScoreQuery(CKorvexRecordSet& set);
    // One row per selected match: COMPID, H_TMID, V_TMID, FORFEIT, STATUS, COMPTYPEID.
    void BuildMatchQuery(CKorvexRecordSet& set);
    // The count into the standings table of db (CONFSTANDINGS, emptied): a
    // row per conference team, with every match of the match query counted.
    void TallyStandings(CKorvexDatabase& db, CKorvexRecordSet& matches, const SGameScores& scores);
    // A team's counts: games won and lost, matches won and lost, overall
    // then in the conference (the columns of its CONFSTANDINGS row).
    struct STeamCounts {
        int64_t counts[8] = {};
    };
    // Adds one match to one team's counts (none when the team has none).
    static void AddMatchResult(STeamCounts* team, const TPlixGameScores& own, const TPlixGameScores& opponent,
                               int conference);
    // Empties CONFSTANDINGS and counts the selected matches into it, in one
    // transaction on the selected season. 1 on success; 0 with nothing
    // changed (the failure was reported).
    int RebuildStandings(const SGameScores& scores, CKorvexRecordSet& matches);

private:
    // A row of the match query.
    struct SMatchRow {
        unsigned long compId, home, visitor;
        int forfeit, status, compType;
    };

    void PrintBody();
    void BuildStandingsQuery(CKorvexRecordSet& set);
    void PrintStandingsTable();
    void PrintSeasonSchedule(const std::vector<SPlixConfMatch>& schedule);
    void PrintOneLineSchedule(const std::vector<SPlixConfMatch>& schedule);
    // The matches of the game-score query and the forfeited matches it has
    // no game of, latest date first, then by start time and match; their
    // scores read and forfeits completed.
    std::vector<SPlixConfMatch> ReadSchedule(SGameScores scores, CKorvexRecordSet& matches);
    static SGameScores ReadGameScores(CKorvexRecordSet& games);
    static std::vector<SMatchRow> ReadMatches(CKorvexRecordSet& matches);
    // A match's rows into its two five-entry lists (games 1 to 5 only), then
    // a forfeit completed for its winner.
    static void FillScores(const std::vector<SGameRow>* rows, SPlixConfMatch& match);
    // "&nbsp;*" for a conference match, else "".
    static std::string ConferenceMark(int compType);

    CKorvexConference m_conference;
    std::string m_matchIdList;
    std::vector<unsigned long> m_teamIds;
    std::string m_teamIdList;
    // The teams' short names as the schedules show them, for the export.
    std::map<unsigned long, std::string> m_shortNames;
    const std::string& ShortName(unsigned long team);
};
