// What the volleyball program's stylesheets make of a match in progress and
// of a finished one, compared whole with the files in tests/data/golden
// (PLIX_UPDATE_GOLDEN=1 writes them anew), and the figures that follow
// from the season's rows.
#include <gtest/gtest.h>

#include "Common/Dll/ZorWebCast/tests/OutputFixture.h"

namespace {

struct SGolden {
    long match;
    int kind;
    const char* file;
};

class GoldenTest : public WebCastOutputTest, public ::testing::WithParamInterface<SGolden> {};

TEST_P(GoldenTest, OutputEqualsItsGoldenFile) {
    const SGolden& g = GetParam();
    LoadMatch(g.match);
    AddPlayByPlay();
    const std::string text = Transform(g.kind);
    const std::string path = std::string(PLIX_TEST_DATA) + "/golden/" + g.file;
    if (const char* update = getenv("PLIX_UPDATE_GOLDEN"); update && std::string(update) == "1") {
        std::ofstream(path, std::ios::binary) << text;
        return;
    }
    EXPECT_EQ(text, ReadText(path)) << path;
}

INSTANTIATE_TEST_SUITE_P(Matches, GoldenTest,
                         ::testing::Values(SGolden{1, 0, "live_game.htm"}, SGolden{1, 1, "live_game_pbp.htm"},
                                           SGolden{1, 3, "live_game.xml"}, SGolden{1, 4, "live_summary.xml"},
                                           SGolden{1, 6, "live_score.txt"}, SGolden{2, 0, "final_game.htm"},
                                           SGolden{2, 1, "final_game_pbp.htm"}, SGolden{2, 3, "final_game.xml"},
                                           SGolden{2, 4, "final_summary.xml"}, SGolden{2, 6, "final_score.txt"}),
                         [](const auto& info) {
                             std::string name = info.param.file;
                             for (char& c : name)
                                 if (c == '.') c = '_';
                             return name;
                         });

}  // namespace
