#pragma once
// One game (set) of the match: the node between the match and its events.
// Its number is its place among the match's games, never stored. Crediting a
// game keeps its PERIODS rows and the match's count of games played.
// User-interface thread.

#include <string>

#include "Korvex/core/pbp/KorvexPeriod.h"
#include "Korvex/core/records/KorvexIds.h"

class CKorvexEvent;

// Where a game's scoring is settled before its first rally: the first
// rally, the last starting lineup before it (a switch goes after the
// lineups, where they are looked for), and whether a switch of scoring
// before it says the scoring already.
struct SPlixGameStart {
    CKorvexEvent* firstRally = nullptr;
    CKorvexEvent* lastLineup = nullptr;
    bool switched = false;
};
SPlixGameStart PlixGameStartOf(const CKorvexPeriod& game);

class CPlixGame : public CKorvexPeriod {
    DECLARE_RUNTIME_CLASS(CPlixGame)
public:
    // The number is not kept: a game's number follows from its place.
    explicit CPlixGame(int = 0) : CKorvexPeriod(0) {}

    void Serialize(CArchive& ar) override;

    // 1 for the first game of the match, one more for each next one.
    int GetPeriodNum() const override;
    // "Game 3": the game's caption in the play-by-play list.
    std::string GetPlayText() const override;

    // Crediting (n > 0) makes the game's PERIODS rows when missing and raises
    // NUMPERIODS to this game; removing the credit (n < 0) deletes the rows
    // and counts one game less. One action on the open season; 0 when a
    // write failed, and then nothing was written and the credited flag is
    // as it was.
    [[nodiscard]] int SetStats(int n) override;

    // Gives every event the running state in force when it begins, from 0-0
    // at the start of the game.
    void RecomputeGIP() override;
    // The running state again, and the starting lineups read afresh.
    void Recompute() override;

    // Adds the starters of the team in this game to the array (not emptied
    // first); empties it when the game opens with no starting lineup of the
    // team.
    void FindStartersEvent(TPlrIDArray& starters, TTmID team) const;
};
