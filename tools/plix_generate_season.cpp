// Generates a season for trying the reports by hand, or for measuring them
// on a large one (see the usage below). The season goes under the data
// folder ($PLIX_DATA_DIR).

#include <cstdlib>
#include <iostream>

#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "tools/GenerateSeason.h"
#include "tools/ToolOptions.h"

namespace {

// The upper bound for --matches; the other bounds come from the generator's header.
constexpr long long kMostMatches = 100000;

// Prints the bounds that the options below actually enforce, so the help text and the checks stay
// in step.
void PrintUsage() {
    std::cout << "Usage: plix_generate_season [--season NAME] [--matches N] [--teams M] [--seed S]\n"
              << "Makes a season of generated teams, rosters and played matches with their statistics,\n"
              << "in the data folder ($PLIX_DATA_DIR, else $XDG_DATA_HOME/plix, else ~/.local/share/plix).\n"
              << "\n"
              << "  --season NAME  the season's name (default \"Generated Season\"); it must not exist yet\n"
              << "  --matches N    how many matches, " << kFewestGeneratedMatches << " to " << kMostMatches
              << " (default 40)\n"
              << "  --teams M      how many teams, " << kFewestGeneratedTeams << " to " << kMostGeneratedTeams
              << ", half in each of two conferences (default " << kMostGeneratedTeams << ")\n"
              << "  --seed S       the random seed; the same seed makes the same season (default 1)\n"
              << "  -h, --help     print this help and exit\n";
}

}  // namespace

int main(int argc, char** argv) {
    CToolOptions options(argc, argv);
    if (options.Help()) {
        PrintUsage();
        return 0;
    }
    std::string season = "Generated Season";
    // Without --teams the season gets the most teams allowed.
    long long matches = 40, teams = kMostGeneratedTeams, seed = 1;
    options.TakeText("--season", season);
    options.TakeNumber("--matches", kFewestGeneratedMatches, kMostMatches, matches);
    options.TakeNumber("--teams", kFewestGeneratedTeams, kMostGeneratedTeams, teams);
    // The range 0 to UINT32_MAX lets the later cast to uint32_t keep every accepted seed
    // unchanged.
    options.TakeNumber("--seed", 0, UINT32_MAX, seed);
    // Rest records any leftover dash option as an error; any plain word left over is refused too,
    // since this tool takes no name outside --season.
    const std::vector<std::string> rest = options.Rest();
    // The first option error is shown first; only when there is none is the first stray word
    // named.
    if (!options.Error().empty() || !rest.empty()) {
        std::cerr << "plix_generate_season: "
                  << (options.Error().empty() ? "unexpected \"" + rest.front() + "\"" : options.Error())
                  << "\nTry plix_generate_season --help.\n";
        // Exit code 2 means bad usage, while 1 below means the generation itself failed.
        return 2;
    }
    SGeneratedSeason ids;
    std::string error;
    if (!GenerateSeason(season, static_cast<uint32_t>(seed), &ids, &error, static_cast<int>(matches),
                        static_cast<int>(teams))) {
        std::cerr << "Could not generate the season \"" << season << "\": " << error << "\n";
        return 1;
    }
    std::cout << "Season \"" << season << "\" generated (seed " << seed
              << "): " << GKorvexNameGenerator::GetSeasonDBPath(season) << "\n"
              << ids.teams.size() << " teams, " << ids.matches.size() << " matches.\n";
    // The generator leaves the season open, so it is closed here only after its path has been
    // printed.
    GKorvexSeasonDBClient::CloseSeason();
    return 0;
}
