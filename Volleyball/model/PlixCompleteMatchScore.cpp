#include "Volleyball/model/PlixCompleteMatchScore.h"

#include <algorithm>

#include "Korvex/core/records/KorvexDBCompRec.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Volleyball/model/PlixRules.h"

namespace {

constexpr size_t kMaxGames = 5;

// The winner's and the loser's lists, whichever side the code names.
struct SSides {
    TPlixGameScores& winner;
    TPlixGameScores& loser;
};

void WriteDefaultResult(SSides sides, const SPlixForfeitRules& rules) {
    const size_t needed = static_cast<size_t>(rules.GamesNeeded());
    for (TPlixGameScores* list : {&sides.winner, &sides.loser})
        if (list->size() < needed) list->resize(needed, 0);
    const size_t games = std::min(sides.winner.size(), kMaxGames);
    for (size_t i = 0; i < games; ++i) {
        sides.winner[i] = i < needed ? static_cast<uint32_t>(rules.ptsNonDeciding) : 0;
        sides.loser[i] = 0;
    }
}

bool IsFinished(uint32_t a, uint32_t b, uint32_t target) {
    const uint32_t high = std::max(a, b), low = std::min(a, b);
    return high - low >= 2 && high >= target;
}

}  // namespace

SPlixForfeitRules PlixLoadForfeitRules(const std::string& season) {
    CPlixRules rules;
    rules.LoadRulesCollection(GKorvexNameGenerator::GetSeasonPath(season) + "/" + CPlixRules::kFileName, 0);
    SPlixForfeitRules out;
    out.numberOfPeriods = rules.GetNumberOfPeriodsRule();
    out.ptsNonDeciding = rules.GetPtsInNonDecidingGameRule();
    out.ptsDeciding = rules.GetPtsInDecidingGameRule();
    // Points below 1 typed into the file by hand (the Rules dialog takes 1
    // to 255) would complete a game at 0 points, or, negative, at four
    // thousand million: they count as the key left out.
    const SPlixForfeitRules defaults;
    if (out.ptsNonDeciding < 1) out.ptsNonDeciding = defaults.ptsNonDeciding;
    if (out.ptsDeciding < 1) out.ptsDeciding = defaults.ptsDeciding;
    return out;
}

int PlixCompleteMatchScore(int winnerCode, int resultKind, TPlixGameScores& first, TPlixGameScores& second,
                           const SPlixForfeitRules& rules) {
    if (winnerCode != 1 && winnerCode != 2) return 0;
    // Work on copies so that a result of 0 leaves both lists untouched.
    TPlixGameScores a = first, b = second;
    const size_t length = std::max(a.size(), b.size());
    a.resize(length, 0);
    b.resize(length, 0);
    SSides sides = winnerCode == 2 ? SSides{a, b} : SSides{b, a};
    const int needed = rules.GamesNeeded();
    auto commit = [&] {
        first = std::move(a);
        second = std::move(b);
        return 1;
    };

    if (!CKorvexDBCompRec::IsPlayed(resultKind)) {
        WriteDefaultResult(sides, rules);
        return commit();
    }

    // A game counts for a side once it is finished: a game under way (14-12
    // in a deciding game to 15) has been won by nobody yet.
    const size_t games = std::min(length, kMaxGames);
    const size_t deciding = static_cast<size_t>(rules.numberOfPeriods) - 1;
    auto target = [&](size_t i) {
        return static_cast<uint32_t>(i == deciding ? rules.ptsDeciding : rules.ptsNonDeciding);
    };
    int winnerGames = 0, loserGames = 0;
    for (size_t i = 0; i < games; ++i) {
        if (!IsFinished(sides.winner[i], sides.loser[i], target(i))) continue;
        if (sides.winner[i] > sides.loser[i]) ++winnerGames;
        if (sides.loser[i] > sides.winner[i]) ++loserGames;
    }
    if (winnerGames >= needed || loserGames >= needed) {
        if (winnerGames > loserGames) return 0;
        WriteDefaultResult(sides, rules);
        return commit();
    }

    // Undecided: finish the games still open, in order, until the winner has
    // the games it needs; the games after that are left as they are.
    bool changed = false;
    for (size_t i = 0; i < games && winnerGames < needed; ++i) {
        if (IsFinished(sides.winner[i], sides.loser[i], target(i))) continue;
        sides.winner[i] = std::max(target(i), sides.loser[i] + 2);
        changed = true;
        ++winnerGames;
    }
    return changed ? commit() : 0;
}

int PlixCompleteMatchScore(int winnerCode, int resultKind, TPlixGameScores& first, TPlixGameScores& second,
                           const std::string& season) {
    if (winnerCode != 1 && winnerCode != 2) return 0;
    return PlixCompleteMatchScore(winnerCode, resultKind, first, second, PlixLoadForfeitRules(season));
}
