#pragma once
// The volleyball rules of a season ("Rules.ini" in the season's folder): how
// many games a match has, the points that win a game, which games start in
// rally scoring and whether reports speak of sets.

#include <string>
#include <vector>

#include "Korvex/core/settings/KorvexRules.h"

class CPlixRules : public CKorvexRules {
public:
    // Keys as the rules file spells them ("PtsInNonDecingGame" included).
    static constexpr const char* kNumberOfPeriods = "NumberOfPeriods";
    static constexpr const char* kStartInRallyModeGame1 = "StartInRallyModeGame1";
    static constexpr const char* kStartInRallyModeGame2 = "StartInRallyModeGame2";
    static constexpr const char* kStartInRallyModeGame3 = "StartInRallyModeGame3";
    static constexpr const char* kStartInRallyModeGame4 = "StartInRallyModeGame4";
    static constexpr const char* kStartInRallyModeGame5 = "StartInRallyModeGame5";
    static constexpr const char* kPtsInDecidingGame = "PtsInDecidingGame";
    static constexpr const char* kPtsInNonDecidingGame = "PtsInNonDecingGame";
    static constexpr const char* kShowSets = "ShowSets";
    // Games with their own start-in-rally-scoring key.
    static constexpr int kRallyModeGames = 5;

    // The keys in the order they are registered with the core at start-up.
    static const std::vector<std::string>& GetRuleKeys();

    CPlixRules() = default;
    ~CPlixRules() override = default;

    // Tells the webcast the document version it is fed; 0 without a webcast.
    int SetWebCastOptions() override;

    int GetNumberOfPeriodsRule() const;
    int GetStartInRallyModeGame1Rule() const;
    int GetStartInRallyModeGame2Rule() const;
    int GetStartInRallyModeGame3Rule() const;
    int GetStartInRallyModeGame4Rule() const;
    int GetStartInRallyModeGame5Rule() const;
    int GetPtsInDecidingGameRule() const;
    int GetPtsInNonDecidingGameRule() const;
    // 1 when reports call a game a set.
    int GetShowSetsRule() const;
    // The start-in-rally-scoring flag of games 1 to 5; 0 for any other game.
    int GetStartInRallyMode(int game) const;
};

// The rules of the open season, shared, and the start-in-rally-scoring flag
// of each game of the open match, cached. User-interface thread; the static
// data are not guarded.
class GPlixRulesClient {
public:
    // The shared rules, reloaded when another season has been opened.
    static CPlixRules& GetRules();
    // Whether game `game` of the open match starts in rally scoring. A game
    // below 1 answers for game 1; a game beyond the cached ones gives 0.
    static int IsRallyModeGame(int game);
    // Whether game `game` starts in rally scoring as a match opened afresh
    // reads the rules, whatever the open match cached: games past the
    // rules' keyed ones do not.
    static bool StartsInRallyOnceOpened(int game);
    // Rebuilds the cache for the open match and season.
    static void RebuildRallyModeCache();
    // Reads the open season's rules file again after it was saved. The
    // first `begunGames` games of the open match keep the scoring they
    // started under; later games start under the new rules.
    static void ReloadRules(int begunGames);
    // The cache as it stands (element n-1 is game n).
    static const std::vector<int>& GetRallyModeCache();
};
