// Views by entry mode: the class each mode asks for, its form, and the
// core's base view for what nobody serves.

#include "Volleyball/app/PlixViewFactory.h"
#include "Volleyball/app/PlixViewPbp.h"

#include <gtest/gtest.h>

#include <QLabel>

#include "Korvex/gui/KorvexView.h"
#include "Korvex/gui/testkit/QtTestApp.h"
#include "Volleyball/app/PlixRemoteStatsData.h"

namespace {

class CMarkedView : public CKorvexView {};

TEST(PlixViewFactory, ModesAskForTheirViewClassAndFormAndFallBackToTheBaseView) {
    QtTestApp();
    CPlixViewFactory factory;
    // The views of the program register with the factory; here the
    // modes fall back to the base view when nothing is registered.
    CPlixViewFactory::RegisterViewClass("CPlixViewBox", nullptr);
    struct SCase {
        int mode;
        const char* className;
        int form;
    } cases[] = {{0, "CPlixViewBox", 160},
                 {1, "CPlixViewBox", 160},
                 {2, "CPlixViewPbp", 101},
                 {3, "CPlixViewPbp", 101},
                 {7, "", 0},
                 {-1, "", 0}};
    for (const SCase& c : cases) {
        EXPECT_STREQ(CPlixViewFactory::GetViewClassName(c.mode), c.className) << c.mode;
        EXPECT_EQ(factory.GetWndResource(c.mode), c.form) << c.mode;
        // The play-by-play view is registered; for the others the core's
        // base view says there is none yet.
        std::unique_ptr<CKorvexView> view = factory.CreateView(c.mode);
        ASSERT_NE(view, nullptr);
        if (std::string(c.className) == "CPlixViewPbp")
            EXPECT_NE(dynamic_cast<CPlixViewPbp*>(view.get()), nullptr) << c.mode;
        else
            EXPECT_NE(view->findChild<QLabel*>("baseViewText"), nullptr) << c.mode;
        EXPECT_EQ(view->GetWndResource(), c.form);
    }

    CPlixViewFactory::RegisterViewClass("CPlixViewPbp", [] { return std::make_unique<CMarkedView>(); });
    EXPECT_TRUE(CPlixViewFactory::IsViewClassRegistered("CPlixViewPbp"));
    EXPECT_NE(dynamic_cast<CMarkedView*>(factory.NewView(3).get()), nullptr);
    EXPECT_EQ(dynamic_cast<CMarkedView*>(factory.NewView(1).get()), nullptr);
    EXPECT_EQ(dynamic_cast<CMarkedView*>(factory.NewView(7).get()), nullptr);
    CPlixViewFactory::RegisterViewClass("CPlixViewPbp", nullptr);
    EXPECT_FALSE(CPlixViewFactory::IsViewClassRegistered("CPlixViewPbp"));
}

TEST(PlixRemoteStatsData, ClearEmptiesAllSixFieldsAndTheEventTypeIsOneForTheProcess) {
    CPlixRemoteStatsData data;
    data.Team = "HCH";
    data.Command = "SET";
    data.Game = "2";
    data.PlayerId = "14";
    data.StatCode = "k";
    data.Amount = "-1";
    data.Clear();
    for (const std::string* f : {&data.Team, &data.Command, &data.Game, &data.PlayerId, &data.StatCode, &data.Amount})
        EXPECT_EQ(*f, "");
    EXPECT_EQ(CPlixRemoteStatsEvent::EventType(), CPlixRemoteStatsEvent::EventType());
    EXPECT_GE(CPlixRemoteStatsEvent::EventType(), QEvent::User);
}

}  // namespace
