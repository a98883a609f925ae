// The on-court lists of the real main window, offscreen, clicked with the
// mouse while the starters are typed: a row of the team entering gives its
// rotation place to the panel's position field, and the starter typed goes
// there; a row of the other team's list leaves the field as it was.

#include <QTest>

#include "Volleyball/app/tests/ScorerAtWindow.h"

namespace court_list_at_window {

class CourtListAtWindow : public ScorerAtWindow {
protected:
    // A row of a team's on-court list clicked with the mouse.
    void ClickRow(bool homeTeam, int row) {
        CPlixInGameListCtrl& court = view->GetCourtList(homeTeam);
        QTest::mouseClick(court.viewport(), Qt::LeftButton, {}, court.visualItemRect(court.item(row, 0)).center());
        QCoreApplication::processEvents();
    }
    std::string PositionField() { return Panel().GetDefensiveField().text().toStdString(); }
};

TEST_F(CourtListAtWindow, AClickedRowOfTheTeamEnteringPlacesTheStarterTyped) {
    FrameKey(Qt::Key_F2);
    ASSERT_EQ(State(), ePlixEntrySubs);
    // The home starter typed, then the fourth row of the home list clicked:
    // rotation place 4, and the starter stands there.
    Type(h[0]);
    ClickRow(true, 3);
    EXPECT_EQ(PositionField(), "4");
    Key(Qt::Key_Return);
    EXPECT_EQ(Court(home)[3], h[0]);
    EXPECT_EQ(Court(home)[0], TPlrID());

    // The visitors entering: a home row clicked changes nothing, a
    // visitors' row gives its place.
    Key(Qt::Key_X);
    Type(v[0]);
    const std::string offered = PositionField();
    ClickRow(true, 5);
    EXPECT_EQ(PositionField(), offered);
    ClickRow(false, 2);
    EXPECT_EQ(PositionField(), "3");
    Key(Qt::Key_Return);
    EXPECT_EQ(Court(visitor)[2], v[0]);
    EXPECT_EQ(Court(home)[3], h[0]);
    EXPECT_TRUE(ui.messages.empty()) << ui.messages[0].text;
}

}  // namespace court_list_at_window
