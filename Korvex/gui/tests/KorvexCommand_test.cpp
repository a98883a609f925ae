#include "Korvex/gui/KorvexCommand.h"

#include <gtest/gtest.h>

namespace {

struct STarget : IKorvexCommandTarget {
    const CKorvexCommandMap& GetCommandMap() const override { return map; }
    CKorvexCommandMap map;
};

TEST(KorvexCommandRouter, TheFirstRuleDecidesAndOnlyEnabledCommandsRun) {
    STarget view, frame, app;
    std::vector<std::string> ran;
    frame.map.OnCommand(1, [&] { ran.push_back("frame 1"); });
    app.map.OnCommand(1, [&] { ran.push_back("app 1"); });
    view.map.OnUpdate(2, [](CKorvexCmdUI& ui) { ui.SetCheck(1); });
    frame.map.OnUpdate(2, [](CKorvexCmdUI& ui) { ui.Enable(false); });
    app.map.OnCommand(2, [&] { ran.push_back("app 2"); });
    frame.map.OnUpdate(3, [](CKorvexCmdUI& ui) { ui.Enable(false); });
    frame.map.OnCommand(3, [&] { ran.push_back("frame 3"); });
    frame.map.OnUpdate(3, [](CKorvexCmdUI& ui) { ui.Enable(true); });  // a second entry is ignored
    CKorvexCommandRouter::Targets targets{&view, nullptr, &frame, &app};

    // No rule, a handler: enabled; the first target with a handler runs it.
    EXPECT_TRUE(CKorvexCommandRouter::Update(targets, 1).IsEnabled());
    EXPECT_FALSE(CKorvexCommandRouter::Update(targets, 1).IsCheckSet());
    EXPECT_TRUE(CKorvexCommandRouter::Execute(targets, 1));
    // The view's rule decides, even where a later target would disable.
    CKorvexCmdUI two = CKorvexCommandRouter::Update(targets, 2);
    EXPECT_TRUE(two.IsEnabled());
    EXPECT_TRUE(two.IsChecked());
    EXPECT_TRUE(CKorvexCommandRouter::Execute(targets, 2));
    // Disabled by its rule, so its handler never runs.
    EXPECT_FALSE(CKorvexCommandRouter::Update(targets, 3).IsEnabled());
    EXPECT_FALSE(CKorvexCommandRouter::Execute(targets, 3));
    // Nobody handles it: disabled.
    EXPECT_FALSE(CKorvexCommandRouter::Update(targets, 4).IsEnabled());
    EXPECT_FALSE(CKorvexCommandRouter::Execute(targets, 4));
    EXPECT_EQ(ran, (std::vector<std::string>{"frame 1", "app 2"}));
}

}  // namespace
