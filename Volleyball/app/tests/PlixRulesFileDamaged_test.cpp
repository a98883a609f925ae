// A season's "Rules.ini" as the scorer may meet it: edited by hand with a
// game count no match has, or there but not readable. The match still opens
// at once, with five game columns at most, and a rules file that cannot be
// read is told by name before a play is scored under other rules than the
// season's.

#include <QTableWidget>
#include <filesystem>
#include <fstream>
#include <string>

#include "Volleyball/app/PlixResource.h"
#include "Volleyball/app/PlixViewPbp.h"
#include "Volleyball/app/tests/AppFixture.h"

namespace rules_file_damaged_test {

namespace fs = std::filesystem;

class RulesFileDamaged : public AppFixture {
protected:
    std::string RulesFile() const { return GKorvexNameGenerator::GetSeasonPath(kSeason) + "/Rules.ini"; }
    void WriteRules(const std::string& lines) {
        fs::remove_all(RulesFile());
        std::ofstream(RulesFile()) << "[Rules]\n" << lines;
    }
    int64_t Points() {
        return Scalar("SELECT COALESCE(SUM(SCORE), 0) FROM PERIODS WHERE COMPID = " + std::to_string(ids.compId));
    }
    // How many messages so far say the text.
    int ToldOf(const std::string& what) const {
        int told = 0;
        for (const auto& m : ui.messages) told += m.text.find(what) != std::string::npos;
        return told;
    }
};

// The line score shows a column for each game the rules give a match, and
// for each game played: a count typed by hand past five gives five, so that
// the match opens as any other does.
TEST_F(RulesFileDamaged, AGameCountPastFiveShowsFiveGameColumns) {
    const struct {
        const char* count;
        int games;
    } cases[] = {{"3", 3}, {"7", 5}, {"1000", 5}, {"2147483647", 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        Stop();
        WriteRules(std::string("NumberOfPeriods=") + c.count + "\n");
        Start();
        ASSERT_TRUE(OpenMatchFromStartScreen(ids.compId));
        auto* view = dynamic_cast<CPlixViewPbp*>(Frame().GetView());
        ASSERT_NE(view, nullptr);
        CKorvexLineScoreListCtrl& line = view->GetLineScore();
        // The team, a column per game, and the games won.
        ASSERT_EQ(line.GetColumnCount(), c.games + 2);
    }
}

// A season played in rally scoring whose rules file cannot be read (here a
// folder has taken its name, as a file of another user's would refuse
// itself): opening the match says so, naming the file and the rules used
// meanwhile, once however many plays follow.
TEST_F(RulesFileDamaged, ARulesFileThatCannotBeReadIsToldOnceByNameWhenTheMatchOpens) {
    Stop();
    fs::create_directories(RulesFile());
    Start();
    EXPECT_EQ(ui.messages.size(), 0u);
    ASSERT_TRUE(OpenMatchFromStartScreen(ids.compId));
    const std::string told = "The season's rules cannot be read. " + RulesFile();
    EXPECT_EQ(ToldOf(told), 1);
    EXPECT_EQ(ToldOf("scored under the default rules"), 1);
    // As told, a side out scores no point under the default rules.
    Menu(ID_GAME_SIDE_OUT);
    Menu(ID_GAME_SIDE_OUT);
    EXPECT_EQ(Points(), 0);
    EXPECT_EQ(ToldOf(told), 1);
}

}  // namespace rules_file_damaged_test
