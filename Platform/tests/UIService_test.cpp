#include "Platform/UIService.h"
#include "Platform/testkit/ScriptedUIService.h"

#include <gtest/gtest.h>

TEST(UIService, DefaultAnswersFollowTheButtonSet) {
    EXPECT_EQ(DefaultAnswer(MB_OK | MB_ICONERROR), IDOK);
    EXPECT_EQ(DefaultAnswer(MB_YESNO), IDYES);
    EXPECT_EQ(DefaultAnswer(MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(DefaultAnswer(MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);
}

TEST(UIService, ScriptedServiceAnswersInOrderAndRecords) {
    CScriptedUIService ui;
    ui.answers = {IDNO};
    CUIServiceScope scope(ui);
    EXPECT_EQ(GetUIService().MessageBox("Delete?", "", MB_YESNO), IDNO);
    EXPECT_EQ(GetUIService().MessageBox("Again?", "", MB_YESNO | MB_DEFBUTTON2), IDNO);
    GetUIService().ShowExceptionMessage("disk full");
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].text, "Delete?");
    EXPECT_EQ(ui.exceptions, std::vector<std::string>{"disk full"});
}
