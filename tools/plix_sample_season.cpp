// Creates the sample season on first start and prints where it is; scripts/run
// calls it before starting the program on that season.

#include <iostream>

#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "tools/SampleSeason.h"

// With --match-file first, prints only the path of the sample match's
// play-by-play file (which Plix opens with the match).
int main(int argc, char** argv) {
    const bool matchFile = argc > 1 && std::string(argv[1]) == "--match-file";
    if (matchFile) --argc, ++argv;
    std::string season = argc > 1 ? argv[1] : "Sample Season";
    SSampleSeason ids = CreateSampleSeason(season);
    if (ids.homeTeam == 0) {
        std::cerr << "Could not create the sample season \"" << season << "\".\n";
        return 1;
    }
    if (!SetCollegeRules(season)) std::cerr << "The sample season keeps the default rules.\n";
    if (matchFile) {
        std::cout << GKorvexNameGenerator::GetPbpFilePath(season, ids.compId) << "\n";
        GKorvexSeasonDBClient::CloseSeason();
        return 0;
    }
    std::cout << "Season \"" << season << "\" is ready: " << GKorvexNameGenerator::GetSeasonDBPath(season) << "\n"
              << "Teams " << ids.homeTeam << " and " << ids.visitorTeam << ", match " << ids.compId << ".\n";
    GKorvexSeasonDBClient::CloseSeason();
    return 0;
}
