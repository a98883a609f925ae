// The volleyball tweet templates: defaults, the season file, the markups and
// the switch to the tied end-of-game text.

#include "Volleyball/app/PlixTwitter.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Korvex/core/pbp/KorvexPbpScreens.h"
#include "Korvex/core/testkit/SeasonFixture.h"
#include "Korvex/core/testkit/SeasonRows.h"
#include "Platform/KorvexIniFile.h"

namespace fs = std::filesystem;

namespace {

// Records the last text the twitter object sets; it starts as "(none)", so a test can tell whether
// the bar was written at all.
class CTweetBar : public IKorvexTweetBar {
public:
    void SetTweetText(const std::string& t) override { text = t; }
    std::string text = "(none)";
};

// Gives each test the season named "Test" through SeasonFixture, whose ini file the templates are
// loaded from and saved to.
class PlixTwitterTest : public SeasonFixture {
protected:
    std::string File() { return GKorvexNameGenerator::GetConfigIniSeasonPath("Test"); }
    // Reads the whole season ini file as one string, so a test can look for lines in it or compare
    // it before and after a save.
    std::string ReadFile() {
        std::ifstream in(File());
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Stores one game's score for the fixture's two teams, then opens the match so that the open
    // match is the one just written to.
    void Score(int game, int home, int visitor) {
        PutGameScore(*db, ids.compId, ids.homeTeam, ids.visitorTeam, game, home, visitor);
        GKorvexActiveCompClient::OpenComp(ids.compId);
    }
};

// A file without the templates' section gives four defaults, one for each of situations 1, 2, 6
// and 7, in the same order as Situations(), all enabled.
TEST_F(PlixTwitterTest, AFileWithoutTheSectionGivesTheFourDefaultsEnabled) {
    CPlixTwitter twitter;
    twitter.WriteDefaultTemplates("Test");  // no templates yet: nothing is written
    EXPECT_FALSE(fs::exists(File()));
    // A file holding only another section, so every template must come from the defaults.
    std::ofstream(File()) << "[OTHER]\nKey=1\n";
    twitter.LoadTemplates("Test");
    ASSERT_EQ(twitter.GetTemplates().size(), 4u);
    const int situations[] = {1, 2, 6, 7};
    for (size_t i = 0; i < 4; ++i) {
        const SKorvexTwitterTemplate& t = twitter.GetTemplates()[i];
        const CPlixTwitter::SSituation& s = CPlixTwitter::Situations()[i];
        EXPECT_EQ(t.situation, situations[i]);
        EXPECT_EQ(t.enabled, 1);
        EXPECT_EQ(t.text, s.defaultText);
        EXPECT_EQ(t.defaultText, s.defaultText);
        EXPECT_EQ(t.caption, s.caption);
    }
    EXPECT_EQ(twitter.GetTwitterTemplate(2)->text,
              "<<AbbrWinning>> over <<AbbrLosing>> <<ScoreWinning>> - <<ScoreLosing>>. Final Boxscore at "
              "<<LinkSchedule>>. #<<League>> #<<Sport>>");
    EXPECT_EQ(twitter.GetTwitterTemplate(7)->caption, "On End of Period Tied");
    twitter.LoadTemplates("");  // no season: nothing happens
    EXPECT_EQ(twitter.GetTemplates().size(), 4u);
}

TEST_F(PlixTwitterTest, TemplatesMakeTheRoundTripThroughOneWriteOfTheFile) {
    // The comment line must outlive the save; the switch's value "yes" is not a number.
    std::ofstream(File()) << "; the season's file\n[TWITTER]\nOnOpenEnabled=yes\n";
    CPlixTwitter twitter;
    twitter.LoadTemplates("Test");
    EXPECT_EQ(twitter.GetTwitterTemplate(1)->enabled, 1);  // a malformed switch reads as on
    twitter.GetTwitterTemplate(1)->text = "Live: <<AbbrHome>>";
    twitter.GetTwitterTemplate(6)->enabled = 0;
    twitter.GetTwitterTemplate(2)->caption = "Final";
    // Counts the file reads that SaveTemplates makes: one read of the file and one write of it.
    const unsigned long reads = CKorvexIniFile::GetDiskReadCount();
    twitter.SaveTemplates("Test");
    EXPECT_EQ(CKorvexIniFile::GetDiskReadCount(), reads + 1);  // one read, one write

    CPlixTwitter again;
    again.LoadTemplates("Test");
    EXPECT_EQ(again.GetTwitterTemplate(1)->text, "Live: <<AbbrHome>>");
    EXPECT_EQ(again.GetTwitterTemplate(6)->enabled, 0);
    EXPECT_EQ(again.GetTwitterTemplate(2)->caption, "Final");
    EXPECT_NE(ReadFile().find("; the season's file"), std::string::npos);
    EXPECT_NE(ReadFile().find("OnEndPeriodEnabled=0"), std::string::npos);

    // Writing the defaults puts back every text and switch, not the texts in memory.
    again.WriteDefaultTemplates("Test");
    // The text in memory keeps the edit; only a fresh load below sees what the defaults wrote to
    // the file.
    EXPECT_EQ(again.GetTwitterTemplate(1)->text, "Live: <<AbbrHome>>");
    EXPECT_EQ(again.GetTwitterTemplate(6)->enabled, 1);
    CPlixTwitter third;
    third.LoadTemplates("Test");
    EXPECT_EQ(third.GetTwitterTemplate(1)->text, CPlixTwitter::Situations()[0].defaultText);
    EXPECT_EQ(third.GetTwitterTemplate(6)->enabled, 1);
    EXPECT_EQ(third.GetTwitterTemplate(2)->caption, "Final");  // captions are not defaults

    // A file that cannot be written stays as it was, and the user is told.
    const std::string before = ReadFile();
    ::chmod(File().c_str(), 0444);
    third.SaveTemplates("Test");
    EXPECT_EQ(ReadFile(), before);
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_NE(ui.messages.back().text.find("could not be saved"), std::string::npos);
}

TEST_F(PlixTwitterTest, EndOfAGameWithTheMatchLevelUsesTheTiedText) {
    CPlixTwitter twitter;
    CTweetBar bar;
    twitter.SetTwitterBar(&bar);
    twitter.LoadTemplates("Test");
    Score(1, 25, 20);
    // A return of 1 means the bar was written: at 1-0 after game 1, the end-of-game text of
    // situation 6 is used.
    EXPECT_EQ(twitter.UpdateTweetText(nullptr, 6), 1);
    EXPECT_EQ(bar.text, "End of 1st game, HCH leads 1 - 0.");
    Score(2, 18, 25);
    GKorvexActiveCompClient::SetOpenPeriod(2);
    // Game 2 lost 18-25 levels the match at 1 - 1, so asking for situation 6 gives the tied text
    // of situation 7 instead.
    EXPECT_EQ(twitter.UpdateTweetText(nullptr, 6), 1);
    EXPECT_EQ(bar.text, "End of 2nd game, HCH and RVR tied at 1.");

    // A disabled template leaves the bar alone.
    twitter.GetTwitterTemplate(7)->enabled = 0;
    bar.text = "kept";
    // With template 7 disabled, the level match gives 0 and leaves the bar untouched.
    EXPECT_EQ(twitter.UpdateTweetText(nullptr, 6), 0);
    EXPECT_EQ(bar.text, "kept");
    GKorvexActiveCompClient::CloseComp();
    EXPECT_EQ(twitter.UpdateTweetText(nullptr, 2), 0);  // no match
}

TEST_F(PlixTwitterTest, OrdinalsAndNoClock) {
    // Games 1 to 5 get a suffix; 0 and 6, outside that range, give an empty text.
    const std::pair<int, const char*> ordinals[] = {{0, ""},    {1, "1st"}, {2, "2nd"}, {3, "3rd"},
                                                    {4, "4th"}, {5, "5th"}, {6, ""}};
    for (auto [game, text] : ordinals) EXPECT_EQ(CPlixTwitter::Ordinal(game), text) << game;
    CPlixTwitter twitter;
    GKorvexActiveCompClient::OpenComp(ids.compId);
    GKorvexActiveCompClient::SetOpenPeriod(6);
    // Nothing to say: each part goes with the word leading into it.
    std::string text = "Game <<CurGameText>> is on at <<Clock>>.";
    // Game 6 has no ordinal and there is no clock, so "Game " and " at " are dropped with their
    // empty markups, which leaves "is on.".
    twitter.ReplaceMarkups(text, nullptr);
    EXPECT_EQ(text, "is on.");
    GKorvexActiveCompClient::SetOpenPeriod(3);
    text = "<<CurGameText>>";
    twitter.ReplaceMarkups(text, nullptr);
    EXPECT_EQ(text, "3rd");
    // CurGameText is the last markup in the list, and its number is 19.
    EXPECT_EQ(twitter.GetMarkups().back().name, "CurGameText");
    EXPECT_EQ(twitter.GetMarkups().back().number, 19);
}

}  // namespace
