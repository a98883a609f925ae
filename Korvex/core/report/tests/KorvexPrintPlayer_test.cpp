// What a report asks the user: the player of a one-player report, and a
// line of text while the page is written; and the filled texts of the
// match-high lists.

#include <gtest/gtest.h>

#include <optional>

#include "Korvex/core/report/KorvexPrint.h"
#include "Korvex/core/report/XZorDlgGetString.h"
#include "Korvex/core/report/tests/ReportTestSeason.h"

namespace {

using namespace report_test;

// The report's player: the one of the report options when it plays for the
// team, else the one the user picks in a menu of the team's players (by last
// name), none (and said) when the user closes the menu or the team has
// nobody to pick.
TEST_F(ReportTest, PlayerOfAOnePlayerReport) {
    GKorvexSeasonDBClient::GetDatabase()->ExecuteRaw(
        "INSERT INTO TEAMS (TMID, LOCATION) VALUES (3, 'Empty');"
        "INSERT INTO ROSTERS (PLRID, TMID, NUMBER, LASTNAME) VALUES (9, 3, 'TM', 'TEAM');"
        "UPDATE ROSTERS SET LASTNAME = 'Smith & Co' WHERE PLRID = 1");
    struct Case {
        const char* name;
        unsigned long team, optionPlayer;
        std::optional<int> answer;  // the item chosen in the menu; none: no menu expected
        int result;
        unsigned long player;
    } cases[] = {
        {"option's player of the team", 1, 2, std::nullopt, 1, 2},
        {"option's player of another team, picked", 1, 4, 2, 1, 1},
        {"no option, picked", 1, 0, 1, 1, 2},
        {"closed", 1, 0, 0, 0, 0},
        {"an item the menu does not have", 1, 0, 7, 0, 0},
        {"the team player is nobody's pick", 1, 3, 1, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.menus.clear();
        ui.menuAnswers.clear();
        ui.messages.clear();
        if (c.answer) ui.menuAnswers.push_back(*c.answer);
        CKvRegistry().PoSetSelPlayer(c.optionPlayer);
        CTestReport report;
        ASSERT_EQ(report.ExportFile(0, TTmID(c.team)), 1);
        EXPECT_EQ(report.GetPlayerForReport(), c.result);
        EXPECT_EQ(report.GetPlayer().GetValue(), c.player);
        // The record the page's heading shows is the player's, however found.
        if (c.result) {
            EXPECT_EQ(report.GetPlayerRecord().LASTNAME, c.player == 1 ? "Smith & Co" : "Jones");
        }
        ASSERT_EQ(ui.menus.size(), c.answer ? 1u : 0u);
        if (c.answer) {
            ASSERT_EQ(ui.menus[0].size(), 2u);
            EXPECT_EQ(ui.menus[0][0].text, "12 Bea Jones");
            EXPECT_EQ(ui.menus[0][1].text, "7 Ana Smith && Co");  // "&" shown as itself
        }
        // No player chosen is said, not left for the user to guess.
        if (c.result) {
            EXPECT_TRUE(ui.messages.empty());
        } else {
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_NE(ui.messages[0].text.find("A player must be chosen"), std::string::npos) << ui.messages[0].text;
        }
    }

    // A player set by the caller after one was found: the record follows.
    {
        CKvRegistry().PoSetSelPlayer(2);
        CTestReport report;
        ASSERT_EQ(report.ExportFile(0, TTmID(1)), 1);
        ASSERT_EQ(report.GetPlayerForReport(), 1);
        report.SetPlayer(TPlrID(4));
        EXPECT_EQ(report.GetPlayerRecord().LASTNAME, "Park");
    }

    // A team with nobody but its team player: said, and no menu shown.
    ui.menus.clear();
    ui.messages.clear();
    CTestReport report;
    ASSERT_EQ(report.ExportFile(0, TTmID(3)), 1);
    EXPECT_EQ(report.GetPlayerForReport(), 0);
    EXPECT_TRUE(ui.menus.empty());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find("no player"), std::string::npos);
}

// A question asked while the page is written reaches the user (the run's
// watch over database errors passes it on), and its answer the page.
TEST_F(ReportTest, LineOfTextAskedWhileThePageIsWritten) {
    ui.promptAnswers = {std::string("Pat & Co"), std::nullopt};
    std::string first = "proposed", second = "kept";
    int okFirst = -1, okSecond = -1;
    CTestReport report;
    ASSERT_EQ(report.Export([&](CTestReport&) {
        okFirst = CXZorDlgGetString::DoGetString2("Head Coach Name", "Name?", first, 1);
        okSecond = CXZorDlgGetString::DoGetString2("Qualified", "Qualified?", second, 1);
    }),
              1);
    EXPECT_EQ(okFirst, 1);
    EXPECT_EQ(first, "Pat & Co");
    EXPECT_EQ(okSecond, 0);
    EXPECT_EQ(second, "kept");
    ASSERT_EQ(ui.prompts.size(), 2u);
    EXPECT_EQ(ui.prompts[0].caption, "Head Coach Name");
    EXPECT_EQ(ui.prompts[1].prompt, "Qualified?");
}

TEST(KorvexPrintText, FormatStringFillsToTheWidth) {
    struct Case {
        const char* text;
        int width, justification;
        const char* out;
    } cases[] = {
        {".450", 4, 2, ".450"},
        {".45", 6, 2, "&nbsp;&nbsp;&nbsp;.45"},
        {"(9-2-20)", 12, 1, "&nbsp;&nbsp;(9-2-20)&nbsp;&nbsp;"},
        {"(9-2-2)", 10, 1, "&nbsp;(9-2-2)&nbsp;&nbsp;"},
        {" vs ", 5, 0, " vs &nbsp;"},
        {"é<", 4, 0, "é&lt;&nbsp;&nbsp;"},
        {"longer than the width", 4, 2, "longer than the width"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CKorvexPrint::FormatString(c.text, c.width, c.justification), c.out) << c.text;
}

}  // namespace
