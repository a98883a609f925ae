/*
 * Tests the process-wide UI service that GetUIService() returns. It covers the default answer for
 * a set of message-box flags, and a scripted service that stands in while a CUIServiceScope lives
 * and records each call. It also covers progress objects from BeginProgress, first on the console
 * service and then on the scripted one.
 */
#include "Platform/UIService.h"
#include "Platform/testkit/ScriptedUIService.h"

#include <gtest/gtest.h>

// With no default-button flag the first button is the answer. MB_DEFBUTTON2 and MB_DEFBUTTON3 pick
// the second and third, so MB_YESNOCANCEL | MB_DEFBUTTON3 gives IDCANCEL.
TEST(UIService, DefaultAnswersFollowTheButtonSet) {
    EXPECT_EQ(DefaultAnswer(MB_OK | MB_ICONERROR), IDOK);
    EXPECT_EQ(DefaultAnswer(MB_YESNO), IDYES);
    EXPECT_EQ(DefaultAnswer(MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(DefaultAnswer(MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);
    EXPECT_EQ(DefaultAnswer(MB_YESNOCANCEL), IDYES);
    EXPECT_EQ(DefaultAnswer(MB_YESNOCANCEL | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(DefaultAnswer(MB_YESNOCANCEL | MB_DEFBUTTON3), IDCANCEL);
}

TEST(UIService, ScriptedServiceAnswersInOrderAndRecords) {
    CScriptedUIService ui;
    ui.answers = {IDNO};
    CUIServiceScope scope(ui);
    EXPECT_EQ(GetUIService().MessageBox("Delete?", "", MB_YESNO), IDNO);
    EXPECT_EQ(GetUIService().MessageBox("Again?", "", MB_YESNO | MB_DEFBUTTON2), IDNO);
    GetUIService().ShowExceptionMessage("disk full");
    // Only the two MessageBox calls land in messages; ShowExceptionMessage is kept apart in
    // exceptions.
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].text, "Delete?");
    EXPECT_EQ(ui.exceptions, std::vector<std::string>{"disk full"});
}

namespace {

// Long work as reports and exports do it: a stage per part, a step per item,
// stopping at the first check after Cancel. Gives the items done.
int CountItems(int items) {
    auto progress = GetUIService().BeginProgress("Exporting", items);
    int done = 0;
    for (; done < items && !progress->IsCancelled(); ++done) {
        progress->SetText("Match " + std::to_string(done + 1));
        progress->Step();
    }
    return done;
}

}  // namespace

TEST(UIService, ProgressRunsToTheEndUnlessCancelled) {
    // The console shows nothing and never cancels.
    EXPECT_EQ(CountItems(50), 50);
    auto quiet = GetUIService().BeginProgress("Report", 10);
    quiet->SetPosition(25);
    // SetPosition holds the position within 0..total: 25 on a total of 10 reads 10, and -3 reads
    // 0.
    EXPECT_EQ(static_cast<CProgress&>(*quiet).GetPosition(), 10);  // never past the total
    quiet->SetPosition(-3);
    EXPECT_EQ(static_cast<CProgress&>(*quiet).GetPosition(), 0);

    CScriptedUIService ui;
    CUIServiceScope scope(ui);
    EXPECT_EQ(CountItems(4), 4);
    ui.cancelProgressAt = 3;
    // CountItems checks IsCancelled before each item, so cancelling at 3 ends its loop with 3
    // items done.
    EXPECT_EQ(CountItems(10), 3);
    ui.cancelProgressAt = -1;
    {
        // Begin opens a new stage in the same record: its title joins the titles, the total
        // becomes 2, and the one Step after it leaves the position at 1.
        auto staged = GetUIService().BeginProgress("Reading", 0);
        staged->Step(7);  // no total: any position
        staged->Begin("Writing", 2);
        staged->Step();
        EXPECT_FALSE(staged->IsCancelled());
        ASSERT_EQ(ui.progress.size(), 3u);
        EXPECT_TRUE(ui.progress[2].open);
    }
    // The record outlives the progress object; leaving the block only marks it closed.
    ASSERT_EQ(ui.progress.size(), 3u);
    EXPECT_EQ(ui.progress[0].titles, std::vector<std::string>{"Exporting"});
    EXPECT_EQ(ui.progress[0].texts.back(), "Match 4");
    EXPECT_EQ(ui.progress[0].position, 4);
    EXPECT_FALSE(ui.progress[0].cancelled);
    EXPECT_TRUE(ui.progress[1].cancelled);
    EXPECT_EQ(ui.progress[1].position, 3);
    EXPECT_EQ(ui.progress[2].titles, (std::vector<std::string>{"Reading", "Writing"}));
    EXPECT_EQ(ui.progress[2].total, 2);
    EXPECT_EQ(ui.progress[2].position, 1);
    EXPECT_FALSE(ui.progress[2].open);
}
