#include "Volleyball/model/PlixRules.h"

#include <algorithm>

#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/pbp/KorvexWebCastClient.h"
#include "Korvex/core/pbp/ZorLibEditableObject.h"
#include "Korvex/core/records/KorvexActiveComp.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/UIService.h"

const std::vector<std::string>& CPlixRules::GetRuleKeys() {
    static const std::vector<std::string> keys = {
        kNumberOfPeriods,       kStartInRallyModeGame1, kStartInRallyModeGame2,
        kStartInRallyModeGame3, kStartInRallyModeGame4, kStartInRallyModeGame5,
        kPtsInDecidingGame,     kPtsInNonDecidingGame,  kShowSets};
    return keys;
}

int CPlixRules::SetWebCastOptions() {
    CKorvexWebCast* webCast = GKorvexWebCast::GetWebCast();
    if (!webCast) return 0;
    webCast->SetOption("xmlversion", 1);
    return 1;
}

int CPlixRules::GetNumberOfPeriodsRule() const { return GetIntRule(kNumberOfPeriods, 5); }
int CPlixRules::GetStartInRallyModeGame1Rule() const { return GetBoolRule(kStartInRallyModeGame1, 0); }
int CPlixRules::GetStartInRallyModeGame2Rule() const { return GetBoolRule(kStartInRallyModeGame2, 0); }
int CPlixRules::GetStartInRallyModeGame3Rule() const { return GetBoolRule(kStartInRallyModeGame3, 0); }
int CPlixRules::GetStartInRallyModeGame4Rule() const { return GetBoolRule(kStartInRallyModeGame4, 0); }
int CPlixRules::GetStartInRallyModeGame5Rule() const { return GetBoolRule(kStartInRallyModeGame5, 0); }
int CPlixRules::GetPtsInDecidingGameRule() const { return GetIntRule(kPtsInDecidingGame, 15); }
int CPlixRules::GetPtsInNonDecidingGameRule() const { return GetIntRule(kPtsInNonDecidingGame, 30); }
int CPlixRules::GetShowSetsRule() const { return GetBoolRule(kShowSets, 1); }

int CPlixRules::GetStartInRallyMode(int game) const {
    switch (game) {
        case 1:
            return GetStartInRallyModeGame1Rule();
        case 2:
            return GetStartInRallyModeGame2Rule();
        case 3:
            return GetStartInRallyModeGame3Rule();
        case 4:
            return GetStartInRallyModeGame4Rule();
        case 5:
            return GetStartInRallyModeGame5Rule();
        default:
            return 0;
    }
}

namespace {

struct SRulesClientState {
    CPlixRules rules;
    std::string rulesSeason;
    std::string toldUnreadable;  // the failure to read the rules last told, until they read again
    TCompID cacheMatch;
    bool cacheBuilt = false;  // also with no match open (a match file read on its own)
    std::string cacheSeason;
    std::vector<int> rallyModeCache;
};

SRulesClientState& State() {
    static SRulesClientState state;
    return state;
}

// The season of the open match; with no match open, the open season.
const std::string& OpenSeason() {
    return GKorvexActiveCompClient::IsCompOpen() ? GKorvexActiveCompClient::GetOpenSeason()
                                                 : GKorvexSeasonDBClient::GetOpenSeasonName();
}

// A season is known by its folder: the same name under another data folder
// is another season with its own rules. The folder is worked out again only
// when the name or the data folder changes: the cache is asked its question
// at every game's first event.
const std::string& OpenSeasonKey() {
    static std::string name, root, key;
    const std::string& season = OpenSeason();
    std::string dataRoot = GKorvexNameGenerator::GetDataRoot();
    if (season != name || dataRoot != root || key.empty()) {
        name = season;
        root = std::move(dataRoot);
        key = GKorvexNameGenerator::GetSeasonPath(season);
    }
    return key;
}

// Loads the open season's rules. A rules file that is there but cannot be
// read leaves the defaults in force, and with them another scoring than the
// season's: the scorer is told, once for as long as the same failure lasts.
void LoadOpenSeasonRules(SRulesClientState& s) {
    s.rulesSeason = OpenSeasonKey();
    if (s.rules.LoadRules(OpenSeason())) {
        s.toldUnreadable.clear();
        return;
    }
    // No season, or no file named: nothing the user could mend.
    const std::string& why = s.rules.GetLastError();
    if (s.rules.GetPath().empty() || why.empty() || why == s.toldUnreadable) return;
    s.toldUnreadable = why;
    const bool stop = why.back() == '.';
    ShowError("The season's rules cannot be read. " + why + (stop ? "" : ".") +
              "\nUntil they can, its matches are scored under the default rules (5 games of 30 points, 15 in "
              "the deciding game, none in rally scoring): mend the file and start the program again before "
              "entering plays.");
}

}  // namespace

CPlixRules& GPlixRulesClient::GetRules() {
    SRulesClientState& s = State();
    if (!s.rules.IsInitialized() || OpenSeasonKey() != s.rulesSeason) LoadOpenSeasonRules(s);
    return s.rules;
}

int GPlixRulesClient::IsRallyModeGame(int game) {
    SRulesClientState& s = State();
    if (!s.cacheBuilt || s.cacheMatch != GKorvexActiveCompClient::GetOpenCompID() || OpenSeasonKey() != s.cacheSeason)
        RebuildRallyModeCache();
    if (s.rallyModeCache.empty() || game > static_cast<int>(s.rallyModeCache.size())) return 0;
    return s.rallyModeCache[game < 1 ? 0 : game - 1];
}

bool GPlixRulesClient::StartsInRallyOnceOpened(int game) {
    const CPlixRules& rules = GetRules();
    const int keyed = std::min(rules.GetNumberOfPeriodsRule(), CPlixRules::kRallyModeGames);
    return game >= 1 && game <= keyed && rules.GetStartInRallyMode(game) != 0;
}

void GPlixRulesClient::RebuildRallyModeCache() {
    SRulesClientState& s = State();
    const std::vector<int> before = s.rallyModeCache;
    s.cacheMatch = TCompID(GKorvexActiveCompClient::GetOpenCompIDValue());
    s.cacheBuilt = true;
    s.rallyModeCache.clear();
    s.cacheSeason = OpenSeasonKey();
    // Only the first five games have a key; later games read 0 without being
    // cached, so a huge game count in the file cannot grow the cache.
    for (int n = 1; n <= std::min(GetRules().GetNumberOfPeriodsRule(), CPlixRules::kRallyModeGames); ++n)
        s.rallyModeCache.push_back(GetRules().GetStartInRallyMode(n));
    // The events keep the scoring mode they worked out from the cache.
    if (s.rallyModeCache != before) IZorLibEditableObject::NoteChange();
}

void GPlixRulesClient::ReloadRules(int begunGames) {
    SRulesClientState& s = State();
    const bool sameMatch =
        s.cacheBuilt && s.cacheMatch == GKorvexActiveCompClient::GetOpenCompID() && OpenSeasonKey() == s.cacheSeason;
    const std::vector<int> before = s.rallyModeCache;
    LoadOpenSeasonRules(s);
    RebuildRallyModeCache();
    if (!sameMatch) return;
    // A begun game keeps its scoring also when the new rules have fewer
    // games (five games to three while game 4 is played): its rallies so
    // far were scored under it.
    const size_t kept = std::min(static_cast<size_t>(std::max(begunGames, 0)), before.size());
    if (s.rallyModeCache.size() < kept) s.rallyModeCache.resize(kept, 0);
    for (size_t g = 0; g < kept; ++g) s.rallyModeCache[g] = before[g];
    IZorLibEditableObject::NoteChange();
}

const std::vector<int>& GPlixRulesClient::GetRallyModeCache() { return State().rallyModeCache; }
