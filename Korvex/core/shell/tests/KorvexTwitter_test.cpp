/*
 * Tests how tweet text is made. Replace substitutes each markup once, and when the value is empty
 * it drops the word that leads into the markup. FormatStartTime gives a 12-hour clock time. With a
 * season open, the core markups come from the open match's game scores and from the Twitter
 * settings.
 */
#include "Korvex/core/shell/KorvexTwitter.h"

#include <gtest/gtest.h>

#include "Korvex/core/records/KorvexActiveComp.h"
#include "Korvex/core/settings/KvRegistry.h"
#include "Korvex/core/testkit/SeasonFixture.h"
#include "Korvex/core/testkit/SeasonRows.h"

namespace {

TEST(KorvexTwitterText, ReplaceTakesEveryMarkupOnceEvenWhenTheValueHoldsIt) {
    std::string text = "<<A>> vs <<A>>, <<B>> <<A";
    // The value holds the markup itself, yet it is not replaced again, so replacing cannot loop;
    // the unclosed "<<A" stays.
    CKorvexTwitter::Replace(text, "A", "<<A>>!");
    EXPECT_EQ(text, "<<A>>! vs <<A>>!, <<B>> <<A");
}

// A part with nothing to say is left out with the word that leads into it.
TEST(KorvexTwitterText, AnEmptyPartGoesWithItsLeadingWord) {
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"Stats at <<X>>. #<<X>> #Volleyball", "Stats. #Volleyball"},
        {"Match starting at <<X>>.  Follow", "Match starting.  Follow"},
        {"<<X>> first", "first"},
        {"no part here", "no part here"},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        CKorvexTwitter::Replace(text, "X", "");
        EXPECT_EQ(text, c.expected) << c.text;
    }
}

TEST(KorvexTwitterText, StartTimeReadsAsAClockTime) {
    EXPECT_EQ(CKorvexTwitter::FormatStartTime("19:00:00"), "7:00 PM");
    // Hour 0 reads as 12 AM and hour 12 as 12 PM. Seconds are optional. An hour past 23 cannot be
    // read.
    EXPECT_EQ(CKorvexTwitter::FormatStartTime("00:05"), "12:05 AM");
    EXPECT_EQ(CKorvexTwitter::FormatStartTime("12:30:00"), "12:30 PM");
    EXPECT_EQ(CKorvexTwitter::FormatStartTime(""), "");
    EXPECT_EQ(CKorvexTwitter::FormatStartTime("25:00"), "");
}

class KorvexTwitterMatch : public SeasonFixture {
protected:
    void Score(int game, int home, int visitor) {
        PutGameScore(*db, ids.compId, ids.homeTeam, ids.visitorTeam, game, home, visitor);
    }
};

TEST_F(KorvexTwitterMatch, CoreMarkupsComeFromTheOpenMatch) {
    CKorvexTwitter twitter;
    EXPECT_EQ(twitter.UpdateTweetText(nullptr, 1), 0);  // no match to tell of
    std::string none = "<<AbbrHome>> <<Sport>>";
    // With no open match, only markups that need no match, such as Sport, are filled.
    twitter.ReplaceMarkups(none, nullptr);
    EXPECT_EQ(none, "<<AbbrHome>> Volleyball");

    Score(1, 30, 25);
    Score(2, 20, 30);
    Score(3, 22, 30);
    // Opened after the scores are written, so the match that is read in holds them.
    ASSERT_EQ(GKorvexActiveCompClient::OpenComp(ids.compId), 1);
    EXPECT_EQ(twitter.UpdateTweetText(nullptr, 1), 1);
    ASSERT_EQ(CKvRegistry().SetIniString("Twitter", "League", "NCAA"), 1);
    // Home took game 1 and the visitor took games 2 and 3, so the visitor is the winning side at
    // 2-1. LinkSchedule is not set.
    std::string text =
        "<<AbbrWinning>> leads <<AbbrLosing>> <<ScoreWinning>>-<<ScoreLosing>> (<<AbbrHome>> <<ScoreHome>>, "
        "<<NameVisitor>> <<ScoreVisitor>>) at <<StartTime>> #<<League>> <<LinkSchedule>>.";
    twitter.ReplaceMarkups(text, nullptr);
    EXPECT_EQ(text, "RVR leads HCH 2-1 (HCH 1, Ridgeview 2) at 7:00 PM.");  // no link: "#NCAA" led into it

    // Level: the home team reads as the leader.
    Score(4, 30, 10);
    // Opened again so that the fourth game's score is read in.
    GKorvexActiveCompClient::OpenComp(ids.compId);
    text = "<<AbbrWinning>> <<ScoreWinning>> <<AbbrLosing>> <<ScoreLosing>>";
    twitter.ReplaceMarkups(text, nullptr);
    EXPECT_EQ(text, "HCH 2 RVR 2");
}

}  // namespace
