#include "AppFixture.h"
// AppFixture first: it brings the model headers before Qt's.

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <string>

#include "Korvex/core/records/KorvexStatCells.h"
#include "Korvex/gui/KorvexTabListGroup.h"
#include "Volleyball/app/PlixGameScoreListCtrl.h"
#include "Volleyball/app/PlixViewBox.h"
#include "Volleyball/app/tests/BoxScoreAtWindow.h"

// The box-score screen where the scorer's paths cross: a figure typed and
// the game or the team shown changed before the cell is left, "+" and "-"
// after another team's or grid's tab was chosen.
namespace box_grid_crossings {

class BoxGridCrossings : public BoxScoreAtWindow {
protected:
    int64_t Stat(TPlrID p, int game, const char* column) {
        int64_t v = 0;
        KorvexGetStat(match, game, p, column, v);
        return v;
    }
    TPlrID VisitorPlayer(int index) {
        return TPlrID(SampleSeasonRoster(ids.visitorTeam).at(static_cast<size_t>(index)));
    }
    // A tab clicked with the mouse, as the scorer picks a team or a grid.
    static void ClickTab(CKorvexTabListGroup& tabs, int index) {
        QTabBar* bar = tabs.GetTabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
        QCoreApplication::processEvents();
    }
};

// "+" and "-" step the cell of the grid on screen: once the other team's tab
// (or F10, F11) or the other grid's tab is chosen, the grid now hidden is
// never stepped (the home player's kills went up while the visitors' grid
// was shown). A figure still being typed when the tab is chosen stays the
// home player's, in the game it was typed for.
TEST_F(BoxGridCrossings, PlusAndMinusStepTheGridShownAfterATabIsChosen) {
    CPlixViewBox& view = Open(1);
    QApplication::setActiveWindow(&Frame());
    ASSERT_FALSE(view.TeamTabs().ShowsAllLists());
    const TPlrID home = HomePlayer(2), visitor = VisitorPlayer(3);
    CPlixViewBoxListCtrl& visitorStats = view.VisitorStats();
    visitorStats.SetSelectedRow(visitorStats.FindPlayer(visitor), visitorStats.GetColFromStat("K"));
    CPlixViewBoxListCtrl& homeStats = view.HomeStats();
    ASSERT_NE(nullptr, TypeInto(homeStats, homeStats.FindPlayer(home), "K", "7"));

    ClickTab(view.TeamTabs(), 1);  // the visitors
    ASSERT_TRUE(visitorStats.isVisible());
    EXPECT_EQ(7, Stat(home, 1, "K"));
    view.PlusButton().click();
    view.PlusButton().click();
    view.MinusButton().click();
    EXPECT_EQ(1, Stat(visitor, 1, "K"));
    EXPECT_EQ(7, Stat(home, 1, "K"));
    EXPECT_EQ("1", visitorStats.GetItemText(visitorStats.FindPlayer(visitor), visitorStats.GetColFromStat("K")));

    // View > Home Team Only (F10): the home grid again, its cell as left.
    Menu(ID_VIEW_HOME_ONLY);
    view.PlusButton().click();
    EXPECT_EQ(8, Stat(home, 1, "K"));
    EXPECT_EQ(1, Stat(visitor, 1, "K"));
    Menu(ID_VIEW_VISITOR_ONLY);
    view.MinusButton().click();
    EXPECT_EQ(0, Stat(visitor, 1, "K"));
    EXPECT_EQ(8, Stat(home, 1, "K"));

    // The visitors' pass ratings: nothing chosen there, "+" steps nothing.
    ClickTab(*dynamic_cast<CKorvexTabListGroup*>(view.TeamTabs().GetList(1)), 1);
    ASSERT_TRUE(view.VisitorPass().isVisible());
    view.PlusButton().click();
    EXPECT_EQ(0, Stat(visitor, 1, "K"));
    EXPECT_EQ(8, Stat(home, 1, "K"));
}

// A figure being typed when the scorer picks another game (a click on the
// game selector, then the arrow key) stays in the game it was typed for; the grid then shows the
// game chosen, and the figure typed there is that game's.
TEST_F(BoxGridCrossings, AFigureTypedBeforeAnotherGameIsChosenStaysInItsGame) {
    CPlixViewBox& view = Open(1);
    QApplication::setActiveWindow(&Frame());
    const TPlrID p = HomePlayer(2);
    CPlixViewBoxListCtrl& stats = view.HomeStats();
    const int row = stats.FindPlayer(p);
    ASSERT_NE(nullptr, TypeInto(stats, row, "K", "7"));
    view.GameSelector().setFocus(Qt::MouseFocusReason);
    QTest::keyClick(&view.GameSelector(), Qt::Key_Down);
    QCoreApplication::processEvents();
    EXPECT_EQ(2, GKorvexActiveCompClient::GetOpenPeriod());
    EXPECT_EQ(7, Stat(p, 1, "K"));
    EXPECT_EQ(0, Stat(p, 2, "K"));
    EXPECT_EQ("0", stats.GetItemText(row, stats.GetColFromStat("K")));
    Enter(stats, row, "K", "3");
    EXPECT_EQ(3, Stat(p, 2, "K"));
    EXPECT_EQ(7, Stat(p, 1, "K"));
}

}  // namespace box_grid_crossings
