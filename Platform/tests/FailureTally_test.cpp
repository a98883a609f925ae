#include "Platform/FailureTally.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "Platform/AtomicFile.h"
#include "Platform/TempFolder.h"
#include "Platform/testkit/AtomicFileFault.h"
#include "Platform/testkit/ScriptedUIService.h"

namespace failure_tally_test {

// While the tally is in force, the failures of items are counted and told
// once at the end; every other call (questions, waits, the status bar,
// files, choices) reaches the service in force as it would without it.
TEST(FailureTally, CountsFailuresAndPassesEveryOtherCallOn) {
    CScriptedUIService ui;
    CUIServiceScope scope(ui);
    ui.answers = {IDNO};
    ui.promptAnswers = {std::string("typed")};
    ui.menuAnswers = {3};
    ui.fileAnswers = {"/data/a.xml"};
    ui.resolutions = {{1, 0}};
    {
        CFailureTally tally;
        IUIService& shown = GetUIService();
        EXPECT_EQ(&shown, &tally);
        shown.MessageBox("Cannot read match 4.", "", MB_OK | MB_ICONERROR);
        shown.ShowExceptionMessage("The season is locked.");
        shown.ShowFailure("Cannot write page 6.", EFailureKind::eItem);
        EXPECT_EQ(shown.MessageBox("Go on?", "", MB_YESNO | MB_ICONQUESTION), IDNO);
        std::string text;
        EXPECT_EQ(shown.PromptString("Name", "Name:", text), 1);
        EXPECT_EQ(text, "typed");
        EXPECT_EQ(shown.TrackPopupMenu({{3, "Third"}}), 3);
        std::string path;
        EXPECT_EQ(shown.PromptOpenFile("Open", "XML (*.xml)", path), 1);
        EXPECT_EQ(path, "/data/a.xml");
        SUIChoice choice;
        choice.items = {"one"};
        choice.actions = {"Skip", "Take"};
        int selected = -1;
        EXPECT_EQ(shown.ChooseResolution(choice, &selected), 1);
        EXPECT_EQ(shown.OpenWithDesktop("/data/a.html"), 1);
        shown.ShowWaiting("Waiting for the season.");
        shown.ShowWaiting("");
        shown.ShowStatus("Wrote 3 pages");
        auto progress = shown.BeginProgress("Writing", 4);
        progress.reset();

        EXPECT_EQ(tally.Count(), 3);
        EXPECT_EQ(tally.First(), "Cannot read match 4.");
        ASSERT_EQ(ui.messages.size(), 1u);  // the question alone
        tally.Report("3 of the 9 reports were not written.");
    }
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].text, "3 of the 9 reports were not written.\n\nThe first reason:\nCannot read match 4.");
    EXPECT_EQ(ui.prompts.size(), 1u);
    EXPECT_EQ(ui.menus.size(), 1u);
    EXPECT_EQ(ui.choices.size(), 1u);
    EXPECT_EQ(ui.opened, std::vector<std::string>{"/data/a.html"});
    EXPECT_EQ(ui.waits, (std::vector<std::string>{"Waiting for the season.", ""}));
    EXPECT_EQ(ui.statuses, std::vector<std::string>{"Wrote 3 pages"});
    EXPECT_EQ(ui.progress.size(), 1u);
    EXPECT_EQ(&GetUIService(), &ui);
}

// Whether the work can go on is the failure's kind, decided where the
// system said why: a write that met a full disk is hopeless, while a text
// that merely quotes the system's words (a name in it, say) is not.
TEST(FailureTally, AFullDiskIsHopelessByItsKindNotByItsText) {
    CScriptedUIService ui;
    CUIServiceScope scope(ui);
    CFailureTally tally;
    const std::string words = std::string(std::strerror(ENOSPC)) + ", " + std::strerror(EACCES);
    GetUIService().MessageBox("No team \"" + words + "\" in the season.", "", MB_OK | MB_ICONERROR);
    GetUIService().ShowExceptionMessage("Cannot read \"" + words + "\".");
    GetUIService().ShowFailure("The player \"" + words + "\" has no rows.", EFailureKind::eItem);
    EXPECT_FALSE(tally.Hopeless());

    TempFolder dir;
    SFailure failure;
    {
        CAtomicFileFaultScope full({0});
        EXPECT_EQ(WriteFileAtomic(dir.File("page.html"), "<html></html>", &failure), 0);
    }
    EXPECT_EQ(failure.kind, EFailureKind::eStorage);
    GetUIService().ShowFailure(failure.text, failure.kind);
    EXPECT_TRUE(tally.Hopeless());
    EXPECT_EQ(tally.Count(), 4);
    tally.Report("4 failed.");
}

}  // namespace failure_tally_test
