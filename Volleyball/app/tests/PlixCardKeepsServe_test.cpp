// A card given between rallies, typed at the real main window (F3, the
// player's number, Y, P, Enter), or the scoring switched from the Game
// Control menu: it moves no serve. After a rally won by a
// side out, a card to the side that has just won the serve, or to the side
// receiving (X first), leaves the panel, the serve field and the serve mark
// with the side serving, as the match closed and opened again has them and
// as the rules have it: the side that wins the serve turns one place and
// its next player serves.

#include <QTest>

#include "Volleyball/app/tests/ScorerAtWindow.h"

namespace card_keeps_serve {

class CardKeepsServe : public ScorerAtWindow {
protected:
    int Cards() {
        int n = 0;
        for (CKorvexEvent* e = Game(1)->GetHeadEvent(); e; e = e->GetNextEvent()) n += e->GetEventType() == eEventCard;
        return n;
    }
};

TEST_F(CardKeepsServe, ACardAfterASideOutLeavesTheServeWithTheSideThatWonIt) {
    TypeLineups();
    ExpectServer(v[0], "first serve");
    // The visitors' first server errs: the home side turns and serves.
    ServiceError();
    ExpectServer(h[1], "home side won the serve");
    YellowCard(h[1]);
    EXPECT_EQ(Cards(), 1);
    ExpectServer(h[1], "a card to the side serving");
    // The home side serves, the visitors receive and err in attack.
    ServeReceived(v[2]);
    AttackError(v[3]);  // the visitors' error: the home side keeps the serve
    ExpectServer(h[1], "home side kept the serve");
    ServiceError();
    ExpectServer(v[1], "visitors won the serve");
    // X to the home side, a card to a home player: the visitors still serve.
    Key(Qt::Key_X);
    YellowCard(h[4]);
    EXPECT_EQ(Cards(), 2);
    ExpectServer(v[1], "a card to the side receiving");
    Menu(ID_FILE_CLOSE_MATCH);
    OpenMatchFromMenu();
    Key(Qt::Key_Escape);  // the match opens in the card state it was left in
    ExpectServer(v[1], "reopened");
    // The visitors' server aces: the visitors keep the serve and the server.
    Ace(h[0]);
    ExpectServer(v[1], "ace after the cards");
    // Game 1 is scored by side out: a point only to the side serving (the
    // home side's attack error won, the visitors' ace).
    EXPECT_EQ(Score(1, home), 1);
    EXPECT_EQ(Score(1, visitor), 1);
}

// Game Control > Rally Score between rallies moves no serve either: after a
// side out the side that won the serve keeps it, and the next rally is
// scored by the rally.
TEST_F(CardKeepsServe, TheScoringSwitchedAfterASideOutLeavesTheServeWithTheSideThatWonIt) {
    TypeLineups();
    ServiceError();
    ExpectServer(h[1], "home side won the serve");
    EXPECT_EQ(Score(1, visitor), 0);  // game 1 is scored by side out
    Menu(ID_GAME_RALLY_SCORE);
    ExpectServer(h[1], "the scoring switched to rally scoring");
    // The home server errs: by the rally, the visitors score as they win
    // the serve back and turn.
    ServiceError();
    ExpectServer(v[1], "visitors won the serve");
    EXPECT_EQ(Score(1, visitor), 1);
    Menu(ID_FILE_CLOSE_MATCH);
    OpenMatchFromMenu();
    ExpectServer(v[1], "reopened");
}

}  // namespace card_keeps_serve
