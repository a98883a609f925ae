// Edit > Check For Errors at the real main window, offscreen, with the
// plays typed at the panel and then edited: the red marks in the list, the
// count in the status bar and the finding shown for a row clicked in the
// list tell of the same plays, and of none that was deleted since.

#include <QBrush>
#include <QTest>

#include "Korvex/core/pbp/KorvexCompetition.h"
#include "Korvex/core/pbp/KorvexEvent.h"
#include "Korvex/gui/KorvexStatusBar.h"
#include "Volleyball/app/tests/LineupAtWindow.h"
#include "Volleyball/model/testkit/ReferenceScorer.h"

namespace check_findings {

// A serve received and nothing typed after it waits for the rally's next
// play: the check asks for more.
constexpr const char* kNeedsMore = "This play requires more information be entered.";

class CheckFindings : public LineupAtWindow {
protected:
    std::string Count() { return Frame().GetKorvexStatusBar()->GetPaneText(0); }
    std::string Shown() { return Frame().GetKorvexStatusBar()->GetPaneText(1); }
    bool Red(const IZorLibEditableObject* obj) {
        const QModelIndex item = view->GetTree().FindItem(obj);
        return item.isValid() && item.data(Qt::ForegroundRole).value<QBrush>().color() == QColor(Qt::red);
    }
    // Every row of the list that is marked red.
    std::vector<const IZorLibEditableObject*> RedRows() {
        std::vector<const IZorLibEditableObject*> out;
        for (CKorvexPeriod* g = view->GetDocument()->GetCompetition()->GetHeadPeriod(); g; g = g->GetNextPeriod())
            for (CKorvexEvent* e = g->GetHeadEvent(); e; e = e->GetNextEvent()) {
                if (Red(e)) out.push_back(e);
                for (CKorvexSegment* p = e->GetHeadSegment(); p; p = p->GetNextSegment())
                    if (Red(p)) out.push_back(p);
            }
        return out;
    }
    // The row clicked in the list, the finding read from the status bar,
    // the edit left with Esc.
    std::string ShownFor(const IZorLibEditableObject* obj) {
        ClickInList(obj);
        const std::string shown = Shown();
        Key(Qt::Key_Escape);
        return shown;
    }
};

// A rally left waiting after its serve is found and marked, and the click
// on its serve tells why; a row without a finding tells nothing.
TEST_F(CheckFindings, AClickedRowShowsItsOwnFinding) {
    CReferenceScorer tally;
    BeginGame(tally);
    Ace(Court(visitor)[2]);
    ServeReceived(Court(visitor)[2]);
    CKorvexSegment* ace = Rally(1, 1)->GetHeadSegment();
    CKorvexSegment* waiting = Rally(1, 2)->GetHeadSegment();
    ASSERT_NE(waiting, nullptr);

    Menu(ID_EDIT_CHECK_ERRORS);
    EXPECT_EQ(RedRows(), std::vector<const IZorLibEditableObject*>{waiting});
    EXPECT_EQ(Count(), "1 Issue");
    EXPECT_EQ(ShownFor(waiting), kNeedsMore);
    EXPECT_EQ(ShownFor(ace), "");
    // From one row to the other, the panel showing a play all along.
    ClickInList(waiting);
    ClickInList(ace);
    EXPECT_EQ(Shown(), "");
    ClickInList(waiting);
    EXPECT_EQ(Shown(), kNeedsMore);
    Key(Qt::Key_Escape);
    EXPECT_EQ(Shown(), "");
    // Ctrl+L shows the waiting serve too; entered again as it stands, the
    // panel is back at entry and tells of nothing.
    Key(Qt::Key_L, Qt::ControlModifier);
    ASSERT_EQ(Panel().GetDisplayedPlay(), waiting);
    EXPECT_EQ(Shown(), kNeedsMore);
    Key(Qt::Key_Return);
    ASSERT_FALSE(Panel().GetEditMode());
    EXPECT_EQ(Shown(), "");
    EXPECT_EQ(RedRows(), std::vector<const IZorLibEditableObject*>{waiting});
    EXPECT_EQ(Count(), "1 Issue");
}

// The waiting rally taken back with Ctrl+X: its serve is gone, and with it
// its mark, its count and its finding; the serve typed in its place is
// another play, without a finding, until the check is made again.
TEST_F(CheckFindings, APlayTakenBackTakesItsFindingAlong) {
    CReferenceScorer tally;
    BeginGame(tally);
    Ace(Court(visitor)[2]);
    ServeReceived(Court(visitor)[2]);
    Menu(ID_EDIT_CHECK_ERRORS);
    ASSERT_EQ(Count(), "1 Issue");

    RemoveLastPlay(true);
    EXPECT_TRUE(RedRows().empty());
    EXPECT_EQ(Count(), "");
    EXPECT_TRUE(view->GetMediator().GetErrors().empty());

    Ace(Court(visitor)[3]);
    CKorvexSegment* again = Rally(1, 2)->GetHeadSegment();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(ShownFor(again), "");
    EXPECT_EQ(Count(), "");
    Menu(ID_EDIT_CHECK_ERRORS);
    EXPECT_TRUE(RedRows().empty());
    EXPECT_EQ(Count(), "");
}

// Two rallies waiting for their next play (the first one's kill deleted
// from the list), then the second one's serve deleted from the list with
// Edit > Delete Play: the count, the marks and the clicked rows tell of the
// first one alone.
TEST_F(CheckFindings, APlayDeletedFromTheListLeavesTheOtherFinding) {
    CReferenceScorer tally;
    BeginGame(tally);
    ServeReceived(Court(visitor)[2]);
    AttackDug(Court(visitor)[3], h[4]);
    Kill(h[3]);
    ServeReceived(Court(visitor)[2]);
    CKorvexSegment* dug = Rally(1, 1)->GetHeadSegment()->GetNextSegment();
    CKorvexSegment* kill = dug ? dug->GetNextSegment() : nullptr;
    CKorvexSegment* waiting = Rally(1, 2)->GetHeadSegment();
    ASSERT_NE(kill, nullptr);
    ASSERT_NE(waiting, nullptr);
    ClickInList(kill);
    Menu(ID_EDIT_DELETE_PLAY);
    ui.answers.clear();
    ASSERT_EQ(dug->GetNextSegment(), nullptr);

    Menu(ID_EDIT_CHECK_ERRORS);
    ASSERT_EQ(RedRows(), (std::vector<const IZorLibEditableObject*>{dug, waiting}));
    ASSERT_EQ(Count(), "2 Issues");

    ClickInList(waiting);
    ui.answers.push_back(IDOK);
    Menu(ID_EDIT_DELETE_PLAY);
    EXPECT_TRUE(ui.answers.empty()) << "the whole rally was not asked about";
    ui.answers.clear();
    ASSERT_EQ(Rally(1, 2), nullptr);
    EXPECT_EQ(RedRows(), std::vector<const IZorLibEditableObject*>{dug});
    EXPECT_EQ(Count(), "1 Issue");
    EXPECT_EQ(Shown(), "");
    EXPECT_EQ(ShownFor(dug), kNeedsMore);
}

// A rally of game 1 left waiting (its kill deleted from the list), then
// games 1 and 2 played out and game 3 begun: the check made in game 3
// finds and marks game 1's play and tells of it when clicked; game 2
// deleted leaves it so; the match closed and opened again shows no marks
// and no count until the check is made again, which finds it once more.
TEST_F(CheckFindings, AFindingInGameOneFollowsGameThree) {
    CReferenceScorer tally;
    BeginGame(tally);
    ServeReceived(Court(visitor)[2]);
    AttackDug(Court(visitor)[3], h[4]);
    Kill(h[3]);
    Ace(Court(visitor)[2]);
    CKorvexSegment* dug = Rally(1, 1)->GetHeadSegment()->GetNextSegment();
    ASSERT_NE(dug, nullptr);
    ClickInList(dug->GetNextSegment());
    Menu(ID_EDIT_DELETE_PLAY);
    ui.answers.clear();
    ASSERT_EQ(dug->GetNextSegment(), nullptr);
    PointsTo(1, home, 25);
    NextGame(true);
    PointsTo(2, home, 25);
    NextGame(true);
    Ace(Court(visitor)[2]);
    ASSERT_EQ(GKorvexActiveCompClient::GetOpenPeriod(), 3);

    const auto expectFound = [&](const char* when) {
        SCOPED_TRACE(when);
        Menu(ID_EDIT_CHECK_ERRORS);
        EXPECT_EQ(RedRows(), std::vector<const IZorLibEditableObject*>{dug});
        EXPECT_EQ(Count(), "1 Issue");
        EXPECT_EQ(ShownFor(dug), kNeedsMore);
        // The ace of the game being scored.
        const CKorvexEvent* ace = Rally(GKorvexActiveCompClient::GetOpenPeriod(), 1);
        ASSERT_NE(ace, nullptr);
        EXPECT_EQ(ShownFor(ace->GetHeadSegment()), "");
    };
    expectFound("in game 3");

    ClickInList(Game(2));
    ui.answers.push_back(IDYES);
    Menu(ID_EDIT_DELETE_GAME);
    ui.answers.clear();
    ASSERT_EQ(Game(3), nullptr);
    EXPECT_EQ(RedRows(), std::vector<const IZorLibEditableObject*>{dug});
    EXPECT_EQ(Count(), "1 Issue");
    expectFound("game 2 deleted");

    Menu(ID_FILE_CLOSE_MATCH);
    OpenMatchFromMenu();
    EXPECT_TRUE(RedRows().empty());
    EXPECT_EQ(Count(), "");
    dug = Rally(1, 1)->GetHeadSegment()->GetNextSegment();
    ASSERT_NE(dug, nullptr);
    ASSERT_EQ(dug->GetNextSegment(), nullptr);
    expectFound("the match opened again");
}

// A substitution deleted from the list after its substitute served an
// ace: the ace names a player not on court. Edit > Include Subs in Check
// for Errors, ticked and unticked, checks at once each time: the ace is
// found, marked and told of with the setting on, and with it off nothing is.
TEST_F(CheckFindings, IncludeSubsTickedAndUntickedChecksAtOnce) {
    CReferenceScorer tally;
    BeginGame(tally);
    Ace(Court(visitor)[2]);
    Substitute(h[6], h[1]);
    ServiceError();
    ServiceError();
    ASSERT_EQ(ServeField(), h[6]);
    Ace(Court(visitor)[2]);
    CKorvexSegment* ace = Rally(1, 4)->GetHeadSegment();
    ClickInList(SubstitutionOf(h[6]));
    Menu(ID_EDIT_DELETE_PLAY);
    ASSERT_EQ(SubstitutionOf(h[6]), nullptr);
    const auto ticked = [&] { return Frame().QueryCommand(ID_EDIT_INCLUDE_SUBS).IsChecked(); };
    ASSERT_FALSE(ticked());

    Menu(ID_EDIT_CHECK_ERRORS);
    EXPECT_TRUE(RedRows().empty());
    EXPECT_EQ(Count(), "");
    for (bool on : {true, false, true}) {
        SCOPED_TRACE(on ? "ticked" : "unticked");
        Menu(ID_EDIT_INCLUDE_SUBS);
        ASSERT_EQ(ticked(), on);
        EXPECT_EQ(RedRows(),
                  on ? std::vector<const IZorLibEditableObject*>{ace} : std::vector<const IZorLibEditableObject*>{});
        EXPECT_EQ(Count(), on ? "1 Issue" : "");
        EXPECT_EQ(ShownFor(ace), on ? "This play involves a player that is not marked as in-game." : "");
    }
    // Rebuild Stats checks again, as the setting asks.
    ui.answers.push_back(IDYES);
    Menu(ID_EDIT_REBUILD_STATS);
    ui.answers.clear();
    EXPECT_EQ(RedRows(), std::vector<const IZorLibEditableObject*>{ace});
    EXPECT_EQ(Count(), "1 Issue");
}

// A serve inserted before the first rally and made an ace, while the
// second rally waits: the waiting serve keeps its mark and the count
// while the serve is inserted and typed, and the check made again finds it
// alone, the rallies after the inserted one being whole.
TEST_F(CheckFindings, AServeInsertedBeforeKeepsTheMarksAfterIt) {
    CReferenceScorer tally;
    BeginGame(tally);
    Ace(Court(visitor)[2]);
    ServeReceived(Court(visitor)[2]);
    CKorvexSegment* waiting = Rally(1, 2)->GetHeadSegment();
    Menu(ID_EDIT_CHECK_ERRORS);
    ASSERT_EQ(RedRows(), std::vector<const IZorLibEditableObject*>{waiting});

    ClickInList(Rally(1, 1)->GetHeadSegment());
    Menu(ID_EDIT_INSERT_SERVE);
    ASSERT_TRUE(Panel().GetEditMode());
    EXPECT_EQ(RedRows(), std::vector<const IZorLibEditableObject*>{waiting});
    EXPECT_EQ(Count(), "1 Issue");
    EXPECT_EQ(Shown(), "");
    QTest::mouseClick(&Panel().GetOffensiveField(), Qt::LeftButton);
    Type(h[0]);
    Key(Qt::Key_A);
    Key(Qt::Key_Tab);
    Type(Court(visitor)[2]);
    Key(Qt::Key_Return);
    ASSERT_FALSE(Panel().GetEditMode());
    ASSERT_EQ(Rally(1, 3)->GetHeadSegment(), waiting);
    EXPECT_EQ(RedRows(), std::vector<const IZorLibEditableObject*>{waiting});
    EXPECT_EQ(Count(), "1 Issue");
    Menu(ID_EDIT_CHECK_ERRORS);
    EXPECT_EQ(RedRows(), std::vector<const IZorLibEditableObject*>{waiting});
    EXPECT_EQ(Count(), "1 Issue");
}

}  // namespace check_findings
