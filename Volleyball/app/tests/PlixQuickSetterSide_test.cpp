// The quick setter offered in the assist field of a rally at the real main
// window, offscreen, while the scorer turns the panel to the other side
// with X: the quick players are made from the statistics lists' menu, and
// what the rally credits is read from the season.

#include "Volleyball/app/tests/ScorerAtWindow.h"

namespace quicksetterside {

class QuickSetterSide : public ScorerAtWindow {
protected:
    // The statistics list's quick-player menu: the player made quick player
    // 1 (the setter) of his side.
    void MakeQuickSetter(TPlrID p) {
        const bool homeSide = p.GetTeam() == home;
        Menu(homeSide ? ID_VIEW_HOME_ONLY : ID_VIEW_VISITOR_ONLY);
        CPlixPbpStatListCtrl& list = view->GetStatList(homeSide);
        const int row = list.FindPlayer(p);
        ASSERT_GE(row, 0);
        ui.menuAnswers.push_back(2);
        list.ShowQuickPlayerMenu(list.visualItemRect(list.item(row, 0)).center());
        ASSERT_EQ(homeSide ? Panel().GetHomeQuickPlayer1() : Panel().GetVisitorQuickPlayer1(), p);
        QTest::mouseClick(&Panel().GetOffensiveField(), Qt::LeftButton);
    }
    CKorvexPlayEntryPlayer& Assist() { return Panel().GetAssistField(); }
    int64_t AssistAttempts(TPlrID p) { return Stat(1, p, "ASSIST") + Stat(1, p, "EASSIST") + Stat(1, p, "OASSIST"); }
};

// The home side receives, its setter (#3) offered; X turns the panel to the
// visitors, whose #3 nobody named: the assist field offers the visitors'
// own quick setter, or nobody while they have none.
TEST_F(QuickSetterSide, XInARallyOffersTheOtherSidesSetterNotTheSameNumber) {
    MakeQuickSetter(h[2]);
    ASSERT_EQ(h[2].GetTrimmedJerseyNumber(), v[1].GetTrimmedJerseyNumber());
    TypeLineups();
    ChooseServingTeam(false);
    ServeReceived(h[0]);
    ASSERT_EQ(State(), ePlixEntryRally);
    ASSERT_EQ(Assist().GetPlayerID(0), h[2]);

    // The visitors have no quick setter: their attack has no assist.
    Key(Qt::Key_X);
    ASSERT_EQ(GActiveTeam::GetActiveTMID(), visitor);
    EXPECT_FALSE(Assist().GetPlayerID(0).IsValid());
    EXPECT_TRUE(Assist().text().isEmpty());
    AttackDug(v[2], h[1]);
    EXPECT_EQ(Stat(1, v[2], "OA"), 1);
    EXPECT_EQ(Stat(1, h[1], "DIG"), 1);
    EXPECT_EQ(AssistAttempts(v[1]), 0);

    // Now they have one; the home side's attack is offered its setter
    // again, and X gives the visitors theirs.
    MakeQuickSetter(v[4]);
    ASSERT_EQ(State(), ePlixEntryRally);
    ASSERT_EQ(GActiveTeam::GetActiveTMID(), home);
    ASSERT_EQ(Assist().GetPlayerID(0), h[2]);
    Key(Qt::Key_X);
    EXPECT_EQ(Assist().GetPlayerID(0), v[4]);
    AttackDug(v[3], h[4]);
    EXPECT_EQ(AssistAttempts(v[4]), 1);
    EXPECT_EQ(AssistAttempts(v[1]), 0);
    EXPECT_EQ(AssistAttempts(h[2]), 0);

    // A number typed into the field is the scorer's: X leaves it to name
    // the other side's player who wears it.
    ASSERT_EQ(GActiveTeam::GetActiveTMID(), home);
    QTest::mouseClick(&Assist(), Qt::LeftButton);
    Key(Qt::Key_End);
    for (int i = 0; i < 4; ++i) Key(Qt::Key_Backspace);
    Type(h[5]);
    Key(Qt::Key_X);
    EXPECT_EQ(Assist().text().toStdString(), h[5].GetTrimmedJerseyNumber());
}

}  // namespace quicksetterside
