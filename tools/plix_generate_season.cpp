// Generates a season of 40 matches for trying the reports by hand:
//   plix_generate_season [season name] [seed]
// The season goes under the data folder ($PLIX_DATA_DIR).

#include <cstdlib>
#include <iostream>

#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/Format.h"
#include "tools/GenerateSeason.h"

int main(int argc, char** argv) {
    const std::string season = argc > 1 ? argv[1] : "Generated Season";
    const uint32_t seed = argc > 2 ? static_cast<uint32_t>(ParseLeadingInteger(argv[2], 0, UINT32_MAX)) : 1;
    SGeneratedSeason ids;
    std::string error;
    if (!GenerateSeason(season, seed, &ids, &error)) {
        std::cerr << "Could not generate the season \"" << season << "\": " << error << "\n";
        return 1;
    }
    std::cout << "Season \"" << season << "\" generated (seed " << seed
              << "): " << GKorvexNameGenerator::GetSeasonDBPath(season) << "\n"
              << ids.teams.size() << " teams, " << ids.matches.size() << " matches.\n";
    GKorvexSeasonDBClient::CloseSeason();
    return 0;
}
