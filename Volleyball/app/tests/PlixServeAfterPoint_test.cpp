// Who serves after a point (F8) or a side out (F7) given to either side,
// typed at the real main window: the side that wins the serve turns one
// place and its next player serves; the side that keeps it keeps its
// server. The scorer turns the panel to the other side with X or with its
// team button first, takes plays back and reopens the match; the window
// must name the same server each way. The test keeps its own tally of the
// rotation: starters as typed, a side turning one place each time it wins
// the serve back.

#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <fstream>
#include <sstream>

#include "Volleyball/app/PlixDlgPrintSelect.h"
#include "Volleyball/app/tests/ScorerAtWindow.h"

namespace serve_after_point {

class ServeAfterPoint : public ScorerAtWindow {
protected:
    void F8() { FrameKey(Qt::Key_F8); }
    void F7() { FrameKey(Qt::Key_F7); }
    void PressX() { Key(Qt::Key_X); }
    // The side's team button, then back into the serve field.
    void TeamButton(TTmID side) { ChooseServingTeam(side == home); }
};

TEST_F(ServeAfterPoint, TheSideThatWinsTheServeTurnsWhicheverWayTheRallyIsEntered) {
    // The lineups, the visitors' turn last: they serve first.
    TypeLineups();
    ExpectServer(v[0], "first serve");
    // The visitors' first server errs: the home side turns, its second
    // starter serves, and wins a rally.
    ServiceError();
    ExpectServer(h[1], "home side won the serve");
    Ace(v[3]);
    ExpectServer(h[1], "home side kept the serve");

    // X to the visitors, F8: the visitors won a rally the home side served.
    PressX();
    F8();
    EXPECT_EQ(Score(1, visitor), 1);
    ExpectServer(v[1], "F8 for the visitors after X");
    // The visitors serve it, and lose it.
    ServiceError();
    ExpectServer(h[2], "home side won the serve back");

    // The same point taken back and given again: the home side serves again.
    Ace(v[3]);
    PressX();
    F8();
    ExpectServer(v[2], "F8 for the visitors after X, second time");
    RemoveLastPlay(true);
    EXPECT_EQ(Score(1, visitor), 1);
    ExpectServer(h[2], "the point taken back");
    // The visitors' team button this time.
    TeamButton(visitor);
    F8();
    ExpectServer(v[2], "F8 for the visitors after their team button");
    // F8 again for the side serving keeps its server.
    F8();
    EXPECT_EQ(Score(1, visitor), 3);
    ExpectServer(v[2], "F8 for the side serving");

    // X to the home side, F7: the home side lost a rally the visitors served,
    // so the visitors keep the serve and their server.
    PressX();
    F7();
    ExpectServer(v[2], "F7 for the home side after X");
    // F7 for the side serving passes the serve: the home side turns.
    F7();
    ExpectServer(h[3], "F7 for the visitors");

    // Closed and opened again after a point given to the side receiving.
    TeamButton(visitor);
    F8();
    ExpectServer(v[3], "F8 for the visitors after their team button, before closing");
    Menu(ID_FILE_CLOSE_MATCH);
    OpenMatchFromMenu();
    ExpectServer(v[3], "reopened");
    // The panel's way: the visitors' server aces, then loses a rally.
    Ace(h[0]);
    ExpectServer(v[3], "ace after reopening");
    ServeReceived(h[1]);
    Kill(h[2]);
    ExpectServer(h[4], "home side won the serve with a kill");
    EXPECT_EQ(Stat(1, v[3], "SA"), 1);
}

// The play-by-play report of points given with F8: the row of a point names
// the team entry of the side it was given for, as it names the server of a
// served rally, without a comma left hanging after it.
TEST_F(ServeAfterPoint, ThePlayByPlayNamesTheTeamOfAPointWithoutAHangingComma) {
    TypeLineups();
    ChooseServingTeam(true);
    Ace(v[1]);
    F8();
    PressX();
    F8();
    // File > Print In Game..., Play by Play.
    std::vector<std::string> shown;
    CPlixDlgPrintSelect::SetPageOpener([&](const std::string& path) {
        shown.push_back(path);
        return true;
    });
    bool chosen = false;
    WhenShown<CPlixDlgPrintSelect>([&](CPlixDlgPrintSelect* dlg) {
        for (QListWidgetItem* item : dlg->GetReportList()->findItems("Play by Play", Qt::MatchExactly)) {
            item->setSelected(true);
            chosen = true;
        }
        dlg->GetViewButton()->click();
    });
    Menu(ID_FILE_PRINT_IN_GAME);
    CPlixDlgPrintSelect::SetPageOpener(nullptr);
    ASSERT_TRUE(chosen);
    ASSERT_EQ(shown.size(), 1u);
    std::ifstream in(shown[0]);
    std::stringstream page;
    page << in.rdbuf();
    const std::string html = page.str();
    // The served rally names its server; each point its side's team entry.
    const std::string team = TPlrID(home.GetTeamPlayer()).GetLastName();
    const std::string indent = [] {
        std::string s;
        for (int i = 0; i < 10; ++i) s += "&nbsp;";
        return s;
    }();
    const std::string cell = "vertical-align:top\">";
    EXPECT_NE(html.find(cell + h[0].GetLastName() + "&#44;&nbsp;" + h[0].GetFirstName().substr(0, 1) + "</td>"),
              std::string::npos)
        << html;
    EXPECT_NE(html.find(cell + team + "</td><td style=\"text-align:left\">Point "), std::string::npos) << html;
    EXPECT_NE(html.find(cell + indent + team + "</td><td style=\"text-align:left\">" + indent + "Point "),
              std::string::npos)
        << html;
    EXPECT_EQ(html.find(team + "&#44;"), std::string::npos) << html;
}

}  // namespace serve_after_point
