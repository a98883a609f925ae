#pragma once
// The selected matches of one report export, read once: each match's record
// (its COMPETITIONS row, with the short names of both teams) and its game
// scores (its PERIODS rows). The sections that go through the matches one by
// one (the team record block, set scores, the results list, attendance, the
// by-set tables) read them here rather than querying each match again and
// again, so an export reads its matches once however many sections use
// them.
//
// The report base (CPlixPrintOut) keeps one: SelectedMatches() loads it on
// first use during an export, from the season bound for the run and the
// export's selection, and the base export step drops it, so every export
// sees the season as it is. A report of another family uses it the same way:
//   for (const CPlixSelectedMatches::SMatch* m : SelectedMatches().TeamMatches(team)) ...
// User-interface thread.

#include <cstdint>
#include <map>
#include <string>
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

        unsigned long Id() const { return rec.GetAutoNumber(); }
        bool Involves(TTmID team) const;
        // The team's result ('W', 'L', 'T', ' ') and score text ("3-1"), as
        // the match record gives them (CKorvexDBCompRec::GetScoreWinLoss).
        char GetScoreWinLoss(TTmID team, std::string& score) const;
        // The team's and the other side's score lists, entry k for game
        // k + 1 (games 1 to 5; a game one side has no row for reads 0).
        void GetScoreLists(TTmID team, TPlixGameScores& own, TPlixGameScores& other) const;
        // The team's and the other team's score of a game; false unless
        // both have a row for it (and the team is one of the match's).
        bool GetGame(TTmID team, int game, int64_t& own, int64_t& other) const;
    };

    // Reads the matches of the ids from the season database in use (the
    // bound one during an export). 1 on success; 0 after the failure was
    // reported (the list is then empty).
    int Load(const std::string& season, const std::vector<unsigned long>& ids);
    bool IsLoadedFor(const std::string& season, const std::vector<unsigned long>& ids) const;
    void Clear();

    // In date order; matches of one date by id.
    const std::vector<SMatch>& Matches() const { return m_matches; }
    // nullptr for a match that is not among them.
    const SMatch* Find(unsigned long compId) const;
    // The matches the team played, in date order.
    std::vector<const SMatch*> TeamMatches(TTmID team) const;

    // One match read alone, for a section asked about a match outside the
    // selection; 0 when it cannot be read.
    static int ReadMatch(unsigned long compId, SMatch& match);

private:
    bool m_loaded = false;
    std::string m_season;
    std::vector<unsigned long> m_ids;
    std::vector<SMatch> m_matches;
    std::map<unsigned long, size_t> m_index;
};
