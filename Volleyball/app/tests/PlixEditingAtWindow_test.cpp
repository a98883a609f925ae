// A play shown for editing (a row of the play-by-play list clicked) while
// the scorer reaches for the window's other commands: F7 and F8, which
// place their play after the play shown, and Start Next Game and Match
// Finished, which move the match on. The panel is held against what it
// offered before the row was clicked, and the games against the plays.

#include "Volleyball/app/tests/ScorerAtWindow.h"
#include "Volleyball/model/PlixSegment.h"

namespace editing_at_window {

class EditingAtWindow : public RallyScoredAtWindow {
protected:
    // What the panel offers the scorer: its state, play, team and the
    // server in the serve field.
    std::string Entry() {
        return "state " + std::to_string(State()) + ", play " + std::to_string(Play().first) + "/" +
               std::to_string(Play().second) + ", team " + std::to_string(GActiveTeam::GetActiveTMID().GetValue()) +
               ", serve field '" + Panel().GetOffensiveField().text().toStdString() + "'";
    }
};

// F8 or F7 with a play shown for editing puts its play after that play,
// then the panel goes back to entry where the plays lead, as after Enter or
// Esc: it stayed in edit mode with every field empty, and the next play
// could be typed only after Esc.
TEST_F(EditingAtWindow, F7AndF8AfterThePlayShownEndTheEdit) {
    // Rally 1: a home ace. Rally 2: the home serve received, the visitors
    // kill. Rally 3 under way: the visitors' serve received.
    ChooseServingTeam(true);
    Ace(Court(visitor)[2]);
    ServeReceived(Court(visitor)[1]);
    Kill(Court(visitor)[4]);
    ServeReceived(Court(home)[1]);
    ASSERT_EQ(State(), ePlixEntryRally);
    struct {
        Qt::Key key;
        int rally;
    } const cases[] = {{Qt::Key_F8, 2}, {Qt::Key_F7, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key == Qt::Key_F8 ? "F8" : "F7");
        const std::string before = Entry();
        CKorvexEvent* rally = Rally(1, c.rally);
        ClickInList(rally->GetHeadSegment());
        ASSERT_TRUE(Panel().GetEditMode());
        FrameKey(c.key);
        ASSERT_NE(rally->GetHeadSegment()->GetNextSegment(), nullptr);
        EXPECT_EQ(rally->GetHeadSegment()->GetNextSegment()->GetPlayType(),
                  c.key == Qt::Key_F8 ? CPlixSegment::kPoint : CPlixSegment::kSideOut);
        EXPECT_FALSE(Panel().GetEditMode());
        EXPECT_EQ(Entry(), before);
    }
    // The rally under way goes on from the panel: the home attack is killed.
    const int64_t home1 = Score(1, home);
    Kill(Court(home)[3]);
    EXPECT_EQ(Score(1, home), home1 + 1);
}

// Start Next Game and Match Finished are not offered while a play is shown
// for editing, as Substitutions, Time Out and Card are not: taken, they
// ended the game or the match on the score before the change typed, left
// the panel editing a play of the game ended, and the change went nowhere.
TEST_F(EditingAtWindow, TheGameAndMatchMoveOnOnlyOnceTheEditIsDone) {
    // Three home aces; the second one was the server's error.
    ChooseServingTeam(true);
    for (int i = 2; i <= 4; ++i) Ace(Court(visitor)[static_cast<size_t>(i)]);
    ASSERT_EQ(Score(1, home), 3);
    ClickInList(Rally(1, 2)->GetHeadSegment());
    ASSERT_TRUE(Panel().GetEditMode());
    Key(Qt::Key_E);
    EXPECT_FALSE(Offered(ID_GAME_START_NEXT_GAME));
    EXPECT_FALSE(Offered(ID_GAME_MATCH_FINISHED));
    Key(Qt::Key_Return);
    ASSERT_FALSE(Panel().GetEditMode());
    // Rally scoring: the error gives the visitors the point, and the serve.
    EXPECT_EQ(Score(1, home), 2);
    EXPECT_EQ(Score(1, visitor), 1);

    ASSERT_TRUE(Offered(ID_GAME_START_NEXT_GAME));
    NextGame(false);
    ASSERT_NE(Game(2), nullptr);
    EXPECT_FALSE(Panel().GetEditMode());
    Ace(Court(home)[2]);
    EXPECT_EQ(Score(2, visitor), 1);
    EXPECT_EQ(Score(1, home), 2);
    EXPECT_EQ(Score(1, visitor), 1);
}

}  // namespace editing_at_window
