#pragma once
// The selected matches of one report export, each read once: its record
// (its COMPETITIONS row, with the short names of both teams) and its game
// scores (its PERIODS rows). The sections that go through the matches one by
// one (the team record block, set scores, the results list, attendance, the
// by-set tables) read them here rather than querying each match again and
// again, so an export reads its matches once however many sections use
// them.
//
// Matches are read when first asked for: the matches of a team in one query
// (a team's report reads only its own), all the selected ones in one query
// when a section asks for all of them, and a match asked for by its id
// alone when it was not read yet (a report of one match reads only that
// one). A match read stays at its address until the selection changes.
//
// The report base (CPlixPrintOut) keeps one: SelectedMatches() gives it for
// the export's season and selection, and the base export step empties it,
// so every export sees the season as it is. A report of another family uses
// it the same way:
//   for (const CPlixSelectedMatches::SMatch* m : SelectedMatches().TeamMatches(team)) ...
// Reads go to the season database in use (the one bound for the export);
// a failed read is reported (a report run fails) and gives no match.
// User-interface thread.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "Korvex/core/records/KorvexIds.h"
#include "Volleyball/model/PlixCompleteMatchScore.h"
#include "Volleyball/stats/PlixCompRec.h"

class CPlixSelectedMatches {
public:
    // One team's score in one game.
    struct SGameScore {
        unsigned long team = 0;
        int game = 0;
        int64_t score = 0;
    };

    struct SMatch {
        CPlixCompRec rec;
        std::string homeShort, visitorShort;  // TEAMSHORT of H_TMID and V_TMID
        std::vector<SGameScore> scores;       // by game, then team
        SPlixForfeitRules rules;              // the season's: when a game is over

        unsigned long Id() const { return rec.GetAutoNumber(); }
        bool Involves(TTmID team) const;
        // Being played: entered in part, neither finished nor forfeited. Such
        // a match counts every game begun, the one under way included, in
        // its sets played, and every play entered; its games are won only
        // once finished (a two-point lead at the game's target), and it is
        // in no won-lost record, standing or result until it ends.
        bool InProgress() const { return rec.IsInProgress(); }
        // Whether a game is decided so far: every game of a match that is
        // not in progress, the finished ones of one that is.
        bool Counts(int game, int64_t home, int64_t visitor) const;
        // The games of the match begun so far: those both sides have a
        // score row for, finished or not.
        int GamesPlayed() const;
        // The team's result ('W', 'L', 'T', ' ') and score text ("3-1"), as
        // the match record gives them (CKorvexDBCompRec::GetScoreWinLoss);
        // a match in progress has no result (' ') and the score of its
        // finished games; a forfeited match is won by the forfeit's winner
        // and counts the games of its result lists (GetResultLists); a game
        // left 0-0 is not counted, so a match not played has no result.
        char GetScoreWinLoss(TTmID team, std::string& score) const;
        // The team's and the other side's score lists, entry k for game
        // k + 1 (games 1 to 5; a game one side has no row for reads 0).
        void GetScoreLists(TTmID team, TPlixGameScores& own, TPlixGameScores& other) const;
        // The same lists as the match's result stands: those of a forfeited
        // match hold all five games, completed for the forfeit's winner by
        // the season's rules (PlixCompleteMatchScore), as the conference
        // standings and schedules count them; every report that shows a
        // forfeited match's games or its count of games takes them from here.
        void GetResultLists(TTmID team, TPlixGameScores& own, TPlixGameScores& other) const;
        // The team's and the other team's score of a game; false unless
        // both have a row for it (and the team is one of the match's) and
        // the game counts (Counts).
        bool GetGame(TTmID team, int game, int64_t& own, int64_t& other) const;
    };

    // The selection the matches are read from; what was read for another
    // selection is dropped.
    void Select(const std::string& season, const std::vector<unsigned long>& ids);
    bool IsSelected(const std::string& season, const std::vector<unsigned long>& ids) const;
    void Clear();

    // Every selected match, in date order (matches of one date by id).
    std::vector<const SMatch*> Matches();
    // The selected matches the team played, in date order.
    std::vector<const SMatch*> TeamMatches(TTmID team);
    // A selected match; nullptr for a match that is not selected or not there.
    const SMatch* Find(unsigned long compId);

    // One match read alone, for a section asked about a match outside the
    // selection; 0 when it cannot be read.
    static int ReadMatch(unsigned long compId, SMatch& match);

private:
    // Reads the selected matches not read yet, all of them or the team's.
    void Read(TTmID team);
    std::vector<const SMatch*> InDateOrder(TTmID team) const;

    bool m_selected = false;
    std::string m_season;
    std::vector<unsigned long> m_ids;
    std::vector<unsigned long> m_idSet;      // the ids, in order
    std::map<unsigned long, SMatch> m_read;  // node-based: addresses stay
    std::set<unsigned long> m_teamsRead;
    std::unordered_map<unsigned long, std::string> m_shortNames;  // TEAMSHORT by team, looked up once
    bool m_allRead = false;
};
