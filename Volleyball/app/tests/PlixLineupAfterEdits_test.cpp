// The lineups, the serve and the next game at the real main window,
// offscreen, after the scorer has gone back over what was entered: an
// earlier rally changed in the play-by-play list while the last play is a
// substitution, and the end of a match or a game taken back. The window
// is held against a tally kept from the rules alone (CReferenceScorer).

#include <QTest>

#include "Korvex/core/pbp/KorvexCompetition.h"
#include "Korvex/core/pbp/KorvexEvent.h"
#include "Korvex/core/pbp/KorvexPeriod.h"
#include "Volleyball/app/tests/LineupAtWindow.h"
#include "Volleyball/model/PlixSegment.h"
#include "Volleyball/model/testkit/ReferenceScorer.h"

namespace lineup_after_edits {

using ESide = CReferenceScorer::ESide;

class LineupAfterEdits : public LineupAtWindow {
protected:
    // Ctrl+L on the last play, `typed` over one of its fields, Enter: the
    // change is refused with `told` alone and the panel keeps it for
    // correcting; Esc then leaves it.
    void ExpectLastPlayChangeRefused(bool defensiveField, const std::string& typed, const std::string& told) {
        ui.messages.clear();
        Key(Qt::Key_L, Qt::ControlModifier);
        ASSERT_TRUE(Panel().GetEditMode());
        CKorvexPlayEntryPlayer& field = defensiveField ? Panel().GetDefensiveField() : Panel().GetOffensiveField();
        field.SetItemFocus();
        field.selectAll();
        QTest::keyClicks(Focus(), QString::fromStdString(typed));
        Key(Qt::Key_Return);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, told);
        EXPECT_TRUE(Panel().GetEditMode()) << "the change was taken";
        Key(Qt::Key_Escape);
        ASSERT_FALSE(Panel().GetEditMode());
    }
};

// An ace found to have been a service error after the scorer entered a
// substitution: changed in the list (and, later, another rally shown and
// left with Esc), the panel is at the next serve with the server the
// rotation gives, and the next rally typed goes in.
TEST_F(LineupAfterEdits, ARallyChangedInTheListWithASubstitutionLastLeavesThePanelAtTheNextServe) {
    CReferenceScorer tally;
    BeginGame(tally);
    Ace(Court(visitor)[2]);
    tally.RallyWonBy(CReferenceScorer::kHome);
    Substitute(h[7], h[1]);
    tally.Substitute(CReferenceScorer::kHome, h[7].GetValue(), h[1].GetValue());
    Ace(Court(visitor)[2]);  // to be made a service error
    Substitute(h[6], h[2]);
    CReferenceScorer typed = tally;
    typed.RallyWonBy(CReferenceScorer::kHome);
    typed.Substitute(CReferenceScorer::kHome, h[6].GetValue(), h[2].GetValue());
    ExpectAtServe(typed, "as typed");

    // The home server erred: the visitors win the serve back and turn.
    tally.RallyWonBy(CReferenceScorer::kVisitor);
    tally.Substitute(CReferenceScorer::kHome, h[6].GetValue(), h[2].GetValue());
    CKorvexSegment* second = Rally(1, 2)->GetHeadSegment();
    ClickInList(second);
    ASSERT_TRUE(Panel().GetEditMode());
    Key(Qt::Key_E);
    Key(Qt::Key_Return);
    ASSERT_FALSE(Panel().GetEditMode());
    ASSERT_EQ(second->GetPlayType(), CPlixSegment::kServiceError);
    ExpectAtServe(tally, "the second ace made a service error");

    // The visitors' server errs in turn: the home side turns, and the
    // substitute in the rotation place after its last server serves.
    ServiceError();
    tally.RallyWonBy(CReferenceScorer::kHome);
    ASSERT_EQ(tally.Server(), h[7].GetValue());
    ExpectAtServe(tally, "the next rally typed");

    // Another substitution last, a rally shown from the list and left.
    Substitute(h[8], h[3]);
    tally.Substitute(CReferenceScorer::kHome, h[8].GetValue(), h[3].GetValue());
    ClickInList(Rally(1, 1)->GetHeadSegment());
    ASSERT_TRUE(Panel().GetEditMode());
    Key(Qt::Key_Escape);
    ASSERT_FALSE(Panel().GetEditMode());
    ExpectAtServe(tally, "a rally shown in the list and left with Esc");
}

// The server replaced, and his substitute replaced in turn before the next
// rally: the second substitute serves after a point given to the serving
// side (F8) and after a side out of the side receiving (F7), which name no
// server. The first substitute, back on the bench, was named to serve.
TEST_F(LineupAfterEdits, TheServersSecondSubstituteServesAfterAPointOrASideOut) {
    CReferenceScorer tally;
    BeginGame(tally);
    Ace(v[2]);
    tally.RallyWonBy(CReferenceScorer::kHome);
    const struct SCase {
        const char* name;
        size_t first, second;
        bool sideOut;
    } cases[] = {{"F8 for the side serving", 6, 7, false}, {"F7 for the side receiving", 8, 9, true}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TPlrID server(tally.Server());
        Substitute(h[c.first], server);
        Substitute(h[c.second], h[c.first]);
        tally.Substitute(CReferenceScorer::kHome, h[c.first].GetValue(), server.GetValue());
        tally.Substitute(CReferenceScorer::kHome, h[c.second].GetValue(), h[c.first].GetValue());
        ASSERT_EQ(tally.Server(), h[c.second].GetValue());
        ExpectAtServe(tally, "substituted twice");
        if (c.sideOut) {
            Key(Qt::Key_X);
            FrameKey(Qt::Key_F7);
            tally.SideOut(CReferenceScorer::kVisitor);
        } else {
            FrameKey(Qt::Key_F8);
            tally.Point(CReferenceScorer::kHome);
        }
        ExpectAtServe(tally, "after the rally");
    }
    ExpectKeptThroughRebuildAndReopen();
    ExpectAtServe(tally, "opened again");
}

// A substitution shown again with Ctrl+L and changed so that the player
// coming in is already on court, or the player going out is on the bench,
// is refused as it would be when typed: the scorer is told why, the panel
// keeps the change for correcting, and Esc leaves the substitution, the
// court and the marks as they were.
TEST_F(LineupAfterEdits, ASubstitutionChangedIntoOneTheCourtDoesNotAllowIsRefused) {
    CReferenceScorer tally;
    BeginGame(tally);
    Ace(Court(visitor)[2]);
    tally.RallyWonBy(CReferenceScorer::kHome);
    Substitute(h[6], h[2]);
    tally.Substitute(CReferenceScorer::kHome, h[6].GetValue(), h[2].GetValue());
    struct SCase {
        const char* what;
        bool incoming;  // the field changed: the player coming in, or going out
        TPlrID typed;
        std::string told;
    };
    const SCase cases[] = {
        {"a player on court brought in", true, h[3],
         h[3].GetLastName() + " Is Already In The Game And Can Not Be Subbed In"},
        {"a player on the bench taken out", false, h[9],
         h[9].GetLastName() + " Is Not In The Game And Can Not Be Subbed Out"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectLastPlayChangeRefused(!c.incoming, c.typed.GetTrimmedJerseyNumber(), c.told);
        if (HasFatalFailure()) return;
        ExpectAtServe(tally, "the change left");
        EXPECT_EQ(Stat(1, h[6], "INGAME"), 1);
        EXPECT_EQ(Stat(1, h[2], "INGAME"), 0);
        EXPECT_EQ(Stat(1, h[3], "INGAME"), 1);
        EXPECT_EQ(Stat(1, h[9], "PLAYED"), 0);
    }
    // Rebuild Stats finds the figures the window kept.
    const std::string stored = MatchFigures();
    ui.answers.push_back(IDYES);
    Menu(ID_EDIT_REBUILD_STATS);
    ui.answers.clear();
    EXPECT_EQ(MatchFigures(), stored);
}

// So is the last starter typed, changed with Ctrl+L into a player already
// starting, or into a rotation place another starter holds.
TEST_F(LineupAfterEdits, AStarterChangedIntoOneTheLineupHasIsRefused) {
    TypeLineups();
    const std::vector<TPlrID> starters(v.begin(), v.begin() + 6);
    ASSERT_EQ(Court(visitor), starters);
    struct SCase {
        const char* what;
        bool position;  // the field changed: the rotation place, or the player
        std::string typed, told;
    };
    const SCase cases[] = {
        {"a starter typed again", false, v[0].GetTrimmedJerseyNumber(),
         v[0].GetLastName() + " Is Already In The Game And Can Not Be Subbed In"},
        {"a place taken", true, "1", v[0].GetLastName() + " Is Already In The Game in the Selected Rotation Position"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectLastPlayChangeRefused(c.position, c.typed, c.told);
        if (HasFatalFailure()) return;
        EXPECT_EQ(Court(visitor), starters);
        for (TPlrID p : starters) EXPECT_EQ(Stat(1, p, "STARTED"), 1) << p.GetTrimmedJerseyNumber();
    }
    // The visitors' first server serves.
    EXPECT_EQ(ServeField(), v[0]);
    Ace(Court(home)[2]);
    EXPECT_EQ(Score(1, visitor), 1);
}

// Game 1 won with a substitute on court and ended; whatever ended it is
// taken back but the end of the game, Start Next Game opens game 2 with
// game 1's starters (not the substitute) once Use Previous Starting Players
// is chosen, and the next serve goes in.
class NextGameAfterAnEndTakenBack : public LineupAfterEdits {
protected:
    void PlayGameOne() {
        TypeLineups();
        ChooseServingTeam(true);
        Substitute(h[6], h[2]);
        PointsTo(1, home, 25);
    }
    void ExpectGameTwoStarts(const char* when) {
        SCOPED_TRACE(when);
        ASSERT_EQ(Game(2), nullptr);
        Menu(ID_GAME_START_NEXT_GAME);
        ASSERT_NE(Game(2), nullptr) << "Start Next Game did nothing";
        EXPECT_EQ(Game(3), nullptr);
        EXPECT_EQ(GKorvexActiveCompClient::GetOpenPeriod(), 2);
        // Game 1 ends once, won by the home side.
        int ends = 0;
        for (CKorvexEvent* e = Game(1)->GetHeadEvent(); e; e = e->GetNextEvent())
            if (e->GetEventType() == eEventEndOfPeriod) ++ends;
        EXPECT_EQ(ends, 1);
        Menu(ID_GAME_PREVIOUS_STARTERS);
        ChooseServingTeam(false);
        std::vector<TPlrID> starters(h.begin(), h.begin() + 6);
        EXPECT_EQ(Court(home), starters);
        EXPECT_EQ(Court(visitor), std::vector<TPlrID>(v.begin(), v.begin() + 6));
        EXPECT_EQ(ServeField(), v[0]);
        Ace(Court(home)[2]);
        EXPECT_EQ(Score(2, visitor), 1);
        EXPECT_EQ(Score(1, home), 25);
    }
};

TEST_F(NextGameAfterAnEndTakenBack, MatchFinishedTakenBackWithCtrlX) {
    PlayGameOne();
    Menu(ID_GAME_MATCH_FINISHED);
    ASSERT_TRUE(GKorvexActiveCompClient::IsCompFinished());
    RemoveLastPlay(true);
    ASSERT_FALSE(GKorvexActiveCompClient::IsCompFinished());
    ExpectGameTwoStarts("match end taken back");
}

TEST_F(NextGameAfterAnEndTakenBack, GameTwoDeletedAndTheEndOfGameOneKept) {
    PlayGameOne();
    NextGame(false);
    ASSERT_NE(Game(2), nullptr);
    Ace(Court(home)[2]);
    ClickInList(Game(2));
    ui.answers.push_back(IDYES);  // remove the game
    ui.answers.push_back(IDNO);   // but not the play that ended game 1
    Menu(ID_EDIT_DELETE_GAME);
    ASSERT_TRUE(ui.answers.empty());
    ASSERT_EQ(Game(2), nullptr);
    ExpectGameTwoStarts("game 2 deleted");
}

}  // namespace lineup_after_edits
