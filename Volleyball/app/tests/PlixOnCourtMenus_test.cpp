// The on-court lists' substitution menu at the real main window, offscreen,
// where it crosses other paths: the team that does not have the entry, the
// substitution taken back with Ctrl+X, the match closed and opened again.

#include <QTest>

#include "Volleyball/app/tests/ScorerAtWindow.h"
#include "Volleyball/model/PlixSegment.h"

namespace oncourt_menus {

class OnCourtMenus : public ScorerAtWindow {
protected:
    template <class List>
    void RightClick(List& list, TPlrID p) {
        const int row = list.FindPlayer(p);
        ASSERT_GE(row, 0) << "#" << p.GetTrimmedJerseyNumber() << " has no row";
        list.scrollToItem(list.item(row, 0));
        QTest::mouseClick(list.viewport(), Qt::RightButton, {}, list.visualItemRect(list.item(row, 0)).center());
        QCoreApplication::processEvents();
    }
    // The players a menu offered, by id, its heading and separator left out.
    std::vector<unsigned long> Offered(const std::vector<SUIMenuItem>& menu) {
        std::vector<unsigned long> out;
        for (const SUIMenuItem& item : menu)
            if (item.id > 0) out.push_back(static_cast<unsigned long>(item.id));
        return out;
    }
    int64_t InGame(TPlrID p) { return Stat(1, p, "INGAME"); }
};

// The visitors' court list answers while the home side serves, offering
// the bench in jersey-number order (#9 before #11 and the rest); the substitute
// comes in on the row of the player he replaces, and Ctrl+X puts both back,
// the menu offering the substitute again.
TEST_F(OnCourtMenus, TheVisitorsSubstitutionFromTheirCourtListAndTakenBack) {
    TypeLineups();
    ChooseServingTeam(true);
    Ace(v[2]);
    ASSERT_EQ(GActiveTeam::GetActiveTMID(), home);
    CPlixInGameListCtrl& court = view->GetCourtList(false);
    const int row = court.FindPlayer(v[3]);
    // The six typed in the lineup are on court; the sample roster's other
    // six, by jersey number, are on the bench.
    std::vector<unsigned long> bench;
    for (size_t i = 6; i < v.size(); ++i) bench.push_back(v[i].GetValue());
    ASSERT_EQ(bench.size(), 6u);
    ASSERT_EQ(v[6].GetTrimmedJerseyNumber(), "9");
    ASSERT_EQ(v[7].GetTrimmedJerseyNumber(), "11");

    ui.menuAnswers.push_back(static_cast<int>(v[7].GetValue()));
    RightClick(court, v[3]);
    ASSERT_EQ(ui.menus.size(), 1u);
    EXPECT_EQ(ui.menus[0][0].text, "Incoming Sub:");
    EXPECT_EQ(Offered(ui.menus[0]), bench);
    EXPECT_EQ(court.FindPlayer(v[7]), row);
    EXPECT_EQ(court.FindPlayer(v[3]), -1);
    EXPECT_EQ(InGame(v[7]), 1);
    EXPECT_EQ(InGame(v[3]), 0);
    EXPECT_EQ(GActiveTeam::GetActiveTMID(), home) << "the menu turned the panel to the visitors";

    RemoveLastPlay(false);
    EXPECT_EQ(court.FindPlayer(v[3]), row);
    EXPECT_EQ(court.FindPlayer(v[7]), -1);
    EXPECT_EQ(InGame(v[7]), 0);
    EXPECT_EQ(InGame(v[3]), 1);
    ui.menuAnswers.push_back(0);
    RightClick(court, v[3]);
    ASSERT_EQ(ui.menus.size(), 2u);
    EXPECT_EQ(Offered(ui.menus[1]), bench);

    // The home side's next serve is entered as before.
    Ace(v[2]);
    EXPECT_EQ(Score(1, home), 2);

    // Closed and opened again: the court shows the lineup the plays left,
    // and the menu enters the substitution once more.
    Menu(ID_FILE_CLOSE_MATCH);
    OpenMatchFromMenu();
    CPlixInGameListCtrl& reopened = view->GetCourtList(false);
    ASSERT_EQ(reopened.FindPlayer(v[3]), row);
    ui.menuAnswers.push_back(static_cast<int>(v[7].GetValue()));
    RightClick(reopened, v[3]);
    ASSERT_EQ(ui.menus.size(), 3u);
    EXPECT_EQ(Offered(ui.menus[2]), bench);
    EXPECT_EQ(reopened.FindPlayer(v[7]), row);
    EXPECT_EQ(InGame(v[7]), 1);
    EXPECT_EQ(InGame(v[3]), 0);
}

}  // namespace oncourt_menus
