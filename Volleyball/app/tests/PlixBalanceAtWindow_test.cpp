#include "AppFixture.h"
// AppFixture first: it brings the model headers before Qt's.

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Volleyball/app/PlixDlgBalance.h"
#include "Volleyball/app/PlixResource.h"
#include "Volleyball/app/PlixViewBox.h"
#include "Volleyball/app/tests/BoxScoreAtWindow.h"
#include "Volleyball/app/tests/ScorerAtWindow.h"
#include "Volleyball/stats/PlixCompRec.h"

// Game Control > Balance and the line score's games won where the match's
// paths cross: a match entered game by game seen by match, and a match
// scored play by play whose earlier games are edited or deleted from the
// list. The figures are held against what the scorer typed and what the
// other screens show.
namespace balance_at_window {

// Both pages of Game Control > Balance, by the team's abbreviation.
std::map<std::string, CPlixDlgBalance::SResult> BalancePages(const std::function<void(int)>& menu) {
    std::map<std::string, CPlixDlgBalance::SResult> pages;
    WhenShown<QDialog>([&](QDialog* sheet) {
        for (CPlixDlgBalance* page : sheet->findChildren<CPlixDlgBalance*>())
            pages[page->GetTitle()] = page->GetResult();
        sheet->reject();
    });
    menu(ID_GAME_BALANCE);
    return pages;
}

enum : int { kServeAces = 1042, kOppReceptionErrors = 1068, kKills = 1070, kTeamBlocks = 1046 };
enum : int { kOppAttackErrors = 1072, kTotalAttacks = 1066, kKillsErrorsOppDigs = 1074, kPlayerErrors = 1130 };

class BoxBalance : public BoxScoreAtWindow {
protected:
    // A figure typed into a home player's cell and ended with Enter.
    void EnterHome(TPlrID p, const char* field, const std::string& text) {
        CPlixViewBoxListCtrl& grid = View().HomeStats();
        Enter(grid, grid.FindPlayer(p), field, text);
    }
    // The game chosen in the selector with the keyboard.
    void ChooseGame(int game) {
        QComboBox& selector = View().GameSelector();
        selector.setFocus(Qt::OtherFocusReason);
        while (selector.currentIndex() < game - 1) QTest::keyClick(&selector, Qt::Key_Down);
        ASSERT_EQ(GKorvexActiveCompClient::GetOpenPeriod(), game);
    }
    std::string Shown(TPlrID p, const char* field) {
        CPlixViewBoxListCtrl& grid = View().HomeStats();
        return grid.GetItemText(grid.FindPlayer(p), grid.GetColFromStat(field));
    }
    std::map<std::string, CPlixDlgBalance::SResult> Balance() {
        return BalancePages([this](int id) { Menu(id); });
    }
};

// Entered game by game, Balance weighs the game chosen; on Box Score by
// Match it weighs the match the screen shows (it weighed game 1 there).
TEST_F(BoxBalance, ByGameItWeighsTheChosenGameAndByMatchTheWholeMatch) {
    Open(1);
    const std::string team = TTmID(ids.homeTeam).GetAbbr();
    const TPlrID a = HomePlayer(1), b = HomePlayer(4);
    EnterHome(a, "K", "3");
    ChooseGame(2);
    EnterHome(a, "K", "4");
    EnterHome(b, "E", "2");

    std::map<std::string, CPlixDlgBalance::SResult> pages = Balance();
    ASSERT_EQ(pages.count(team), 1u);
    EXPECT_EQ(pages[team].Text(kKills), "4");
    EXPECT_EQ(pages[team].Text(kPlayerErrors), "2");

    Menu(ID_VIEW_BOX_BY_MATCH);
    ASSERT_EQ(Shown(a, "K"), "7");
    pages = Balance();
    EXPECT_EQ(pages[team].Text(kKills), "7") << "the screen shows 3 + 4 kills";
    EXPECT_EQ(pages[team].Text(kPlayerErrors), "2");

    Menu(ID_VIEW_BOX_BY_GAME);
    ASSERT_EQ(Shown(a, "K"), "3");
    EXPECT_EQ(Balance()[team].Text(kKills), "3");
}

class PbpBalance : public RallyScoredAtWindow {
protected:
    // The "GW" cell of a team's row, the line score's last column.
    std::string GamesWon(TTmID team) { return LineCell(team, view->GetLineScore().GetColumnCount() - 1); }
    std::map<std::string, CPlixDlgBalance::SResult> Balance() {
        return BalancePages([this](int id) { Menu(id); });
    }
    void NextGame(bool homeServes) {
        Menu(ID_GAME_START_NEXT_GAME);
        Menu(ID_GAME_PREVIOUS_STARTERS);
        ChooseServingTeam(homeServes);
    }
};

// Three games scored rally by rally (a game ends when the scorer ends it:
// its winner is the side ahead). An ace of game 1 made a service error in
// the list gives game 1 to the other side; Delete Game takes game 1 and its
// figures out. The games won and both Balance pages follow, each time.
TEST_F(PbpBalance, GamesWonAndBalanceFollowAnEarlierGameEditedAndDeleted) {
    // Game 1: a home ace. Game 2, the visitors serving: the home side
    // receives and attacks, the visitors dig and attack, the home side
    // blocks; then the visitors receive the home serve and kill. Game 3
    // under way: a visitors' ace.
    ChooseServingTeam(true);
    Ace(Court(visitor)[2]);
    NextGame(false);
    ServeReceived(Court(home)[1]);
    AttackDug(Court(home)[3], Court(visitor)[2]);
    Blocked(Court(visitor)[3], Court(home)[2]);
    ServeReceived(Court(visitor)[1]);
    Kill(Court(visitor)[4]);
    NextGame(false);
    Ace(Court(home)[2]);
    ASSERT_EQ(Score(2, home), 1);
    ASSERT_EQ(Score(2, visitor), 1);
    ASSERT_EQ(Score(3, visitor), 1);
    // Game 2 tied 1-1 is won by nobody; game 3 is being played.
    EXPECT_EQ(GamesWon(home), "1");
    EXPECT_EQ(GamesWon(visitor), "0");

    ClickInList(Rally(1, 1)->GetHeadSegment());
    ASSERT_TRUE(Panel().GetEditMode());
    Key(Qt::Key_E);
    Key(Qt::Key_Return);
    ASSERT_EQ(Score(1, visitor), 1);
    EXPECT_EQ(GamesWon(home), "0");
    EXPECT_EQ(GamesWon(visitor), "1");

    ClickInList(Game(1));
    ui.answers.push_back(IDYES);
    Menu(ID_EDIT_DELETE_GAME);
    ui.answers.clear();
    EXPECT_EQ(LineCell(home, 1), "1");
    EXPECT_EQ(LineCell(visitor, 1), "1");
    EXPECT_EQ(LineCell(visitor, 2), "1");
    EXPECT_EQ(GamesWon(home), "0");
    EXPECT_EQ(GamesWon(visitor), "0");

    // Left: the old game 2 and the visitors' ace of the old game 3.
    std::map<std::string, CPlixDlgBalance::SResult> pages = Balance();
    CPlixDlgBalance::SResult& hp = pages[home.GetAbbr()];
    CPlixDlgBalance::SResult& vp = pages[visitor.GetAbbr()];
    struct {
        const CPlixDlgBalance::SResult& page;
        int id;
        const char* shown;
    } const cells[] = {
        {hp, kServeAces, "0"},
        {hp, kOppReceptionErrors, "0"},
        {hp, kKills, "0"},
        {hp, kTeamBlocks, "1.0"},
        {hp, kOppAttackErrors, "1"},
        {hp, kTotalAttacks, "1"},
        {hp, kKillsErrorsOppDigs, "1"},
        {vp, kServeAces, "1"},
        {vp, kOppReceptionErrors, "1"},
        {vp, kKills, "1"},
        {vp, kTeamBlocks, "0.0"},
        {vp, kOppAttackErrors, "0"},
        {vp, kTotalAttacks, "2"},
        {vp, kKillsErrorsOppDigs, "2"},
    };
    for (const auto& c : cells)
        EXPECT_EQ(c.page.Text(c.id), c.shown) << (&c.page == &hp ? "home " : "visitors ") << c.id;
    for (const auto* page : {&hp, &vp})
        for (size_t row = 0; row < 8; ++row) EXPECT_TRUE(page->pass[row]) << row;
}

// Scored play by play and seen on Box Score by Game, Balance weighs the
// game the screen shows, as it does for a match entered game by game (it
// weighed the whole match beside one game's figures); by match the whole.
TEST_F(PbpBalance, OnBoxScoreByGameItWeighsTheGameShown) {
    // Game 1: a home ace. Game 2, the visitors serving: the home side
    // receives and kills.
    ChooseServingTeam(true);
    Ace(Court(visitor)[2]);
    NextGame(false);
    ServeReceived(Court(home)[1]);
    Kill(Court(home)[3]);
    ASSERT_EQ(Score(1, home), 1);
    ASSERT_EQ(Score(2, home), 1);

    Menu(ID_VIEW_BOX_BY_GAME);
    auto* box = dynamic_cast<CPlixViewBox*>(Frame().GetView());
    ASSERT_NE(box, nullptr);
    QComboBox& selector = box->GameSelector();
    ASSERT_EQ(selector.currentText(), "2");
    struct {
        int game;  // 0: Box Score by Match
        const char *aces, *oppReceptionErrors, *kills;
    } const cases[] = {{2, "0", "0", "1"}, {1, "1", "1", "0"}, {0, "1", "1", "1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.game);
        if (c.game == 0) {
            Menu(ID_VIEW_BOX_BY_MATCH);
        } else {
            selector.setFocus(Qt::OtherFocusReason);
            while (selector.currentIndex() > c.game - 1) QTest::keyClick(&selector, Qt::Key_Up);
            ASSERT_EQ(GKorvexActiveCompClient::GetOpenPeriod(), c.game);
        }
        std::map<std::string, CPlixDlgBalance::SResult> pages = Balance();
        ASSERT_EQ(pages.count(home.GetAbbr()), 1u);
        const CPlixDlgBalance::SResult& hp = pages[home.GetAbbr()];
        EXPECT_EQ(hp.Text(kServeAces), c.aces);
        EXPECT_EQ(hp.Text(kOppReceptionErrors), c.oppReceptionErrors);
        EXPECT_EQ(hp.Text(kKills), c.kills);
    }
}

}  // namespace balance_at_window
