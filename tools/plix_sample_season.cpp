// Creates the sample season on first start and says where it is and which
// match it holds; scripts/run calls it before starting the program on that
// match.

#include <filesystem>
#include <iostream>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "tools/SampleSeason.h"
#include "tools/ToolOptions.h"

// Takes two flags and at most one season name, creates or finds the sample season, sets college
// rules, then prints according to the flags.
int main(int argc, char** argv) {
    CToolOptions options(argc, argv);
    if (options.Help()) {
        std::cout << "Usage: plix-sample-season [--match-file | --quiet] [NAME]\n"
                  << "Makes the sample season NAME (default \"Sample Season\"): two teams with rosters and one\n"
                  << "match, in the data folder ($PLIX_DATA_DIR, else $XDG_DATA_HOME/plix, else\n"
                  << "~/.local/share/plix), unless it is there already; says where it is and names\n"
                  << "its match by its teams.\n"
                  << "\n"
                  << "  --match-file   print only the path of the sample match's file, which Plix opens\n"
                  << "  --quiet        print nothing\n"
                  << "  -h, --help     print this help and exit\n";
        return 0;
    }
    // The flags are taken before Rest so they are not reported as unknown; when both are given,
    // --match-file wins because it is checked first.
    const bool matchFile = options.TakeFlag("--match-file");
    const bool quiet = options.TakeFlag("--quiet");
    const std::vector<std::string> rest = options.Rest();
    // One leftover word is the season name; two or more are refused.
    if (!options.Error().empty() || rest.size() > 1) {
        std::cerr << "plix-sample-season: "
                  << (options.Error().empty() ? "only one season name is taken" : options.Error())
                  << "\nTry plix-sample-season --help.\n";
        return 2;
    }
    std::string season = rest.empty() ? "Sample Season" : rest.front();
    SSampleSeason ids = CreateSampleSeason(season);
    // A zero home team means the season could not be opened or filled.
    if (ids.homeTeam == 0) {
        std::cerr << "Could not create the sample season \"" << season << "\".\n";
        return 1;
    }
    // A failure here is only a warning; the path or match is still printed.
    if (!SetCollegeRules(season)) std::cerr << "The sample season keeps the default rules.\n";
    if (matchFile) {
        // Prints only the play-by-play file path of the match found by CreateSampleSeason.
        std::cout << GKorvexNameGenerator::GetPbpFilePath(season, ids.compId) << "\n";
    } else if (!quiet) {
        // The match as the start screen lists it: its teams and date.
        CKorvexStatement st(*GKorvexSeasonDBClient::GetDatabase(),
                            "SELECT v.LOCATION || ' ' || v.NICKNAME, h.LOCATION || ' ' || h.NICKNAME, c.DATE "
                            "FROM COMPETITIONS c JOIN TEAMS v ON v.TMID = c.V_TMID JOIN TEAMS h ON h.TMID = c.H_TMID "
                            "WHERE c.COMPID = ?");
        st.Bind(1, static_cast<int64_t>(ids.compId));
        // made picks the wording, and the folder shown is the parent of the season's database
        // file.
        std::cout << (ids.made ? "Made the sample season \"" : "The sample season \"") << season << "\""
                  << (ids.made ? " in " : " is in ")
                  << std::filesystem::path(GKorvexNameGenerator::GetSeasonDBPath(season)).parent_path().string()
                  << "\n";
        // Printed only when the join finds the match with both of its teams; substr keeps the
        // first ten characters of DATE, its date part.
        if (st.Step())
            std::cout << "Its match: " << st.ColumnText(0) << " at " << st.ColumnText(1) << ", "
                      << st.ColumnText(2).substr(0, 10) << "\n";
    }
    // Closes the season that CreateSampleSeason opened, on every path that reaches this point.
    GKorvexSeasonDBClient::CloseSeason();
    return 0;
}
