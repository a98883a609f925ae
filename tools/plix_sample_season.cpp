// Creates the sample season on first start and prints where it is; scripts/run
// calls it before starting the program on that season.

#include <iostream>

#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "tools/SampleSeason.h"
#include "tools/ToolOptions.h"

int main(int argc, char** argv) {
    CToolOptions options(argc, argv);
    if (options.Help()) {
        std::cout << "Usage: plix-sample-season [--match-file] [NAME]\n"
                  << "Makes the sample season NAME (default \"Sample Season\"): two teams with rosters and one\n"
                  << "match, in the data folder ($PLIX_DATA_DIR, else $XDG_DATA_HOME/plix, else\n"
                  << "~/.local/share/plix), unless it is there already; prints where it is.\n"
                  << "\n"
                  << "  --match-file   print only the path of the sample match's file, which Plix opens\n"
                  << "  -h, --help     print this help and exit\n";
        return 0;
    }
    const bool matchFile = options.TakeFlag("--match-file");
    const std::vector<std::string> rest = options.Rest();
    if (!options.Error().empty() || rest.size() > 1) {
        std::cerr << "plix-sample-season: "
                  << (options.Error().empty() ? "only one season name is taken" : options.Error())
                  << "\nTry plix-sample-season --help.\n";
        return 2;
    }
    std::string season = rest.empty() ? "Sample Season" : rest.front();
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
