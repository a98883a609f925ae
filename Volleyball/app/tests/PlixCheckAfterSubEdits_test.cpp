// A substitution deleted from the play-by-play list after the game went on,
// at the real main window, offscreen: the serve and the court follow the
// rotation the rules give (held against CReferenceScorer), the marks follow
// the plays left as Rebuild Stats works them out, and Edit > Check For
// Errors, with Include Subs in Check for Errors on, names the plays that
// now bring in or name a player who is not on court.

#include <QTest>

#include "Korvex/core/pbp/KorvexCompetition.h"
#include "Korvex/core/pbp/KorvexEvent.h"
#include "Korvex/core/pbp/KorvexPeriod.h"
#include "Volleyball/app/tests/LineupAtWindow.h"
#include "Volleyball/model/PlixDocumentParser.h"
#include "Volleyball/model/PlixSegment.h"
#include "Volleyball/model/testkit/ReferenceScorer.h"

namespace check_after_sub_edits {

constexpr CReferenceScorer::ESide kHome = CReferenceScorer::kHome, kVisitor = CReferenceScorer::kVisitor;

class CheckAfterSubEdits : public LineupAtWindow {
protected:
    // The game begun, home's ace, h[6] in for h[1] (the tally is not told:
    // the substitution is to be deleted), h[0]'s service error, the
    // visitors' service error: home turns and the substitute is to serve.
    void SubstituteAtServe(CReferenceScorer& tally) {
        BeginGame(tally);
        Ace(Court(visitor)[2]);
        tally.RallyWonBy(kHome);
        Substitute(h[6], h[1]);
        ServiceError();
        tally.RallyWonBy(kVisitor);
        ServiceError();
        tally.RallyWonBy(kHome);
        ASSERT_EQ(ServeField(), h[6]);
    }
    // The play chosen in the list, Edit > Delete Play.
    void DeleteFromList(CKorvexSegment* play) {
        ASSERT_NE(play, nullptr);
        ClickInList(play);
        ASSERT_TRUE(Panel().GetEditMode());
        Menu(ID_EDIT_DELETE_PLAY);
        ASSERT_FALSE(Panel().GetEditMode());
    }
    // Edit > Include Subs in Check for Errors ticked, Edit > Check For
    // Errors: the plays found not on court, and the count in the status bar.
    std::vector<const IKorvexEditableObject*> FoundOffCourt() {
        if (!Frame().QueryCommand(ID_EDIT_INCLUDE_SUBS).IsChecked()) Menu(ID_EDIT_INCLUDE_SUBS);
        EXPECT_TRUE(Frame().QueryCommand(ID_EDIT_INCLUDE_SUBS).IsChecked());
        Menu(ID_EDIT_CHECK_ERRORS);
        std::vector<const IKorvexEditableObject*> out;
        for (const SPlixPbpFinding& f : view->GetMediator().GetErrors()) {
            EXPECT_EQ(f.text, CPlixDocumentParser::kNotInGameText) << "a finding of another kind";
            out.push_back(f.object);
        }
        return out;
    }
    int64_t Marks(TPlrID p, const char* column) { return Stat(1, p, column); }
};

// Home wins the serve back with a substitute in the rotation place that
// serves, and he serves an ace; the substitution is then found never to
// have been made and is deleted in the list. The player in that place now
// serves again (not the substitute, who is on the bench), the court list
// agrees, and the check names the ace the substitute is written to have
// served.
TEST_F(CheckAfterSubEdits, AfterASubstitutionDeletedThePlayerInItsPlaceServesAndTheCheckNamesTheOldServes) {
    CReferenceScorer tally;
    ASSERT_NO_FATAL_FAILURE(SubstituteAtServe(tally));
    Ace(Court(visitor)[2]);
    tally.RallyWonBy(kHome);
    CKorvexSegment* offCourtAce = Rally(1, 4)->GetHeadSegment();
    ASSERT_EQ(TPlrID(offCourtAce->GetPlayer(CPlixSegment::kSlotLead)), h[6]);
    EXPECT_TRUE(FoundOffCourt().empty());

    DeleteFromList(SubstitutionOf(h[6]));
    ExpectAtServe(tally, "the substitution deleted");
    EXPECT_EQ(FoundOffCourt(), std::vector<const IKorvexEditableObject*>{offCourtAce});
    // The ace still credits the substitute; he is on the bench.
    EXPECT_EQ(Marks(h[6], "INGAME"), 0);
    EXPECT_EQ(Marks(h[1], "INGAME"), 1);

    // The game goes on from there: h[1] serves an ace, then errs; the
    // visitors err; the place after his serves.
    Ace(Court(visitor)[2]);
    tally.RallyWonBy(kHome);
    ExpectAtServe(tally, "the next ace");
    ServiceError();
    tally.RallyWonBy(kVisitor);
    ServiceError();
    tally.RallyWonBy(kHome);
    ExpectAtServe(tally, "the serve won back");
}

// The ace of a substitute whose substitution was deleted, then Rebuild
// Stats: the ace is still his as typed (the check names it for the scorer
// to mend), he is still off court, and the rebuild finds every figure the
// deletion left.
TEST_F(CheckAfterSubEdits, RebuildStatsAfterASubstitutionDeletedKeepsTheOffCourtAceAsTyped) {
    CReferenceScorer tally;
    ASSERT_NO_FATAL_FAILURE(SubstituteAtServe(tally));
    const TPlrID receiver = Court(visitor)[2];
    Ace(receiver);
    tally.RallyWonBy(kHome);
    CKorvexSegment* offCourtAce = Rally(1, 4)->GetHeadSegment();
    DeleteFromList(SubstitutionOf(h[6]));
    ExpectRebuildKeepsTheFigures("the substitution deleted");
    ExpectAtServe(tally, "rebuilt");
    EXPECT_EQ(Marks(h[6], "SA"), 1);
    EXPECT_EQ(Marks(h[6], "INGAME"), 0);
    EXPECT_EQ(Marks(h[1], "INGAME"), 1);
    EXPECT_EQ(Marks(h[1], "SA"), 0);
    EXPECT_EQ(Stat(1, receiver, "RE"), 1);
    EXPECT_EQ(FoundOffCourt(), std::vector<const IKorvexEditableObject*>{offCourtAce});
}

// The same with the substitute's serve lost: home gains the serve back
// after it, and the place after his serves, not the first starter.
TEST_F(CheckAfterSubEdits, AfterASubstitutionDeletedTheServeWonBackGoesToThePlaceAfterIt) {
    CReferenceScorer tally;
    ASSERT_NO_FATAL_FAILURE(SubstituteAtServe(tally));
    ServiceError();  // the substitute's
    tally.RallyWonBy(kVisitor);
    CKorvexSegment* offCourtServe = Rally(1, 4)->GetHeadSegment();

    DeleteFromList(SubstitutionOf(h[6]));
    ExpectAtServe(tally, "the substitution deleted");
    ServiceError();  // the visitors': home wins the serve back
    tally.RallyWonBy(kHome);
    ExpectAtServe(tally, "the serve won back");
    EXPECT_EQ(FoundOffCourt(), std::vector<const IKorvexEditableObject*>{offCourtServe});
}

// A substitution that deleting an earlier one made impossible: it changes
// nothing on court, so the starters stay on court, and the players it or
// the deleted one brought in have neither played the game nor are on
// court, now and after Rebuild Stats (which finds the same figures); the
// check names that later substitution alone.
class ImpossibleSubstitution : public CheckAfterSubEdits {
protected:
    void EnterAndDelete(std::pair<TPlrID, TPlrID> first, std::pair<TPlrID, TPlrID> later,
                        const std::vector<TPlrID>& unplayed) {
        CReferenceScorer tally;
        BeginGame(tally);
        Ace(Court(visitor)[2]);
        tally.RallyWonBy(kHome);
        Substitute(first.first, first.second);
        Ace(Court(visitor)[2]);
        tally.RallyWonBy(kHome);
        Substitute(later.first, later.second);
        Ace(Court(visitor)[2]);
        tally.RallyWonBy(kHome);
        CKorvexSegment* impossible = SubstitutionOf(later.first);
        ASSERT_NE(impossible, nullptr);

        DeleteFromList(SubstitutionOf(first.first));
        // Nobody came in: the tally has the starters on court.
        ExpectAtServe(tally, "the first substitution deleted");
        std::string figures;
        for (const char* when : {"the first substitution deleted", "Rebuild Stats"}) {
            SCOPED_TRACE(when);
            for (TPlrID p : unplayed) {
                EXPECT_EQ(Marks(p, "PLAYED"), 0) << "#" << p.GetTrimmedJerseyNumber();
                EXPECT_EQ(Marks(p, "INGAME"), 0) << "#" << p.GetTrimmedJerseyNumber();
            }
            for (size_t i = 0; i < 6; ++i) {
                EXPECT_EQ(Marks(h[i], "PLAYED"), 1) << "#" << h[i].GetTrimmedJerseyNumber();
                EXPECT_EQ(Marks(h[i], "INGAME"), 1) << "#" << h[i].GetTrimmedJerseyNumber();
            }
            if (figures.empty()) {
                figures = MatchFigures();
                ui.answers.push_back(IDYES);
                Menu(ID_EDIT_REBUILD_STATS);
                ui.answers.clear();
            } else {
                EXPECT_EQ(MatchFigures(), figures) << "Rebuild Stats changed the figures";
            }
        }
        EXPECT_EQ(FoundOffCourt(), std::vector<const IKorvexEditableObject*>{impossible});
    }
};

// h[7] for h[6] after h[6] for h[1]: it takes out a player on the bench.
TEST_F(ImpossibleSubstitution, ASubstituteReplacedWhoNeverCameIn) {
    EnterAndDelete({h[6], h[1]}, {h[7], h[6]}, {h[6], h[7]});
}

// h[1] back for h[2] after h[6] for h[1]: it brings in a player on court.
TEST_F(ImpossibleSubstitution, APlayerBroughtBackWhoNeverWentOut) {
    EnterAndDelete({h[6], h[1]}, {h[1], h[2]}, {h[6]});
}

// The first substitution changed in the list to bring in another player
// (h[8] for h[1], not h[6]): the later h[7] for h[6] can no longer be made.
// The court and the marks have h[8] on court in h[1]'s place and nobody
// else in, and the check names the later substitution.
TEST_F(ImpossibleSubstitution, AnEarlierSubstitutionChangedInTheList) {
    CReferenceScorer tally;
    BeginGame(tally);
    Ace(Court(visitor)[2]);
    tally.RallyWonBy(kHome);
    Substitute(h[6], h[1]);
    Ace(Court(visitor)[2]);
    tally.RallyWonBy(kHome);
    Substitute(h[7], h[6]);
    Ace(Court(visitor)[2]);
    tally.RallyWonBy(kHome);
    CKorvexSegment* later = SubstitutionOf(h[7]);
    ASSERT_NE(later, nullptr);

    ClickInList(SubstitutionOf(h[6]));
    ASSERT_NO_FATAL_FAILURE(RetypePlayerComingIn(h[6], h[8]));
    ASSERT_FALSE(Panel().GetEditMode());
    ASSERT_NE(SubstitutionOf(h[8]), nullptr);
    tally.Substitute(kHome, h[8].GetValue(), h[1].GetValue());
    ExpectAtServe(tally, "the first substitution changed");
    for (TPlrID p : {h[6], h[7]}) {
        EXPECT_EQ(Marks(p, "PLAYED"), 0) << "#" << p.GetTrimmedJerseyNumber();
        EXPECT_EQ(Marks(p, "INGAME"), 0) << "#" << p.GetTrimmedJerseyNumber();
    }
    EXPECT_EQ(Marks(h[8], "PLAYED"), 1);
    EXPECT_EQ(Marks(h[8], "INGAME"), 1);
    EXPECT_EQ(Marks(h[1], "INGAME"), 0);
    const std::string figures = MatchFigures();
    ui.answers.push_back(IDYES);
    Menu(ID_EDIT_REBUILD_STATS);
    ui.answers.clear();
    EXPECT_EQ(MatchFigures(), figures) << "Rebuild Stats changed the figures";
    EXPECT_EQ(FoundOffCourt(), std::vector<const IKorvexEditableObject*>{later});
}

// The server substituted before the first serve (h[6] for h[0]), three
// rallies played, then a serve inserted before the first of them and made
// an ace by the substitute: the court, the server and the score are the
// rules' with that ace first, the check finds nobody off court, and so it
// stays after Rebuild Stats and with the match opened again.
TEST_F(CheckAfterSubEdits, AServeInsertedBeforeTheFirstAfterTheServerWasSubstitutedKeepsTheLineup) {
    CReferenceScorer typed;  // the rallies as typed; the tally below has the inserted one first
    BeginGame(typed);
    Substitute(h[6], h[0]);
    ASSERT_EQ(ServeField(), h[6]);
    const TPlrID receiver = Court(visitor)[2];
    Ace(receiver);
    ServiceError();
    ServiceError();
    ASSERT_EQ(ServeField(), h[1]) << "the serve won back goes round to the next place";

    ClickInList(Rally(1, 1)->GetHeadSegment());
    ASSERT_TRUE(Panel().GetEditMode());
    Menu(ID_EDIT_INSERT_SERVE);
    CKorvexEvent* inserted = Rally(1, 1);
    ASSERT_EQ(inserted->GetHeadSegment()->GetPlayType(), CPlixSegment::kServe);
    ASSERT_TRUE(Panel().GetEditMode());
    QTest::mouseClick(&Panel().GetOffensiveField(), Qt::LeftButton);
    Type(h[6]);
    Key(Qt::Key_A);
    Key(Qt::Key_Tab);
    Type(receiver);
    Key(Qt::Key_Return);
    ASSERT_EQ(inserted->GetHeadSegment()->GetPlayType(), CPlixSegment::kServiceAce);

    // The rules: the substitution, two aces, the substitute's service
    // error, the visitors' service error.
    CReferenceScorer tally;
    tally.StartGame();
    CReferenceScorer::TCourt hc{}, vc{};
    for (size_t i = 0; i < 6; ++i) hc[i] = h[i].GetValue(), vc[i] = v[i].GetValue();
    tally.Starters(kHome, hc);
    tally.Starters(kVisitor, vc);
    tally.ChooseServe(kHome);
    tally.Substitute(kHome, h[6].GetValue(), h[0].GetValue());
    for (CReferenceScorer::ESide won : {kHome, kHome, kVisitor, kHome}) tally.RallyWonBy(won);

    const auto expectAll = [&](const char* when) {
        SCOPED_TRACE(when);
        ExpectAtServe(tally, when);
        EXPECT_EQ(Marks(h[6], "SA"), 2);
        EXPECT_EQ(Marks(h[6], "INGAME"), 1);
        EXPECT_EQ(Marks(h[0], "INGAME"), 0);
        EXPECT_EQ(Stat(1, receiver, "RE"), 2);
        EXPECT_TRUE(FoundOffCourt().empty());
    };
    expectAll("the serve inserted");
    const std::string figures = MatchFigures();
    ui.answers.push_back(IDYES);
    Menu(ID_EDIT_REBUILD_STATS);
    ui.answers.clear();
    EXPECT_EQ(MatchFigures(), figures) << "Rebuild Stats changed the figures";
    expectAll("Rebuild Stats");
    Menu(ID_FILE_CLOSE_MATCH);
    OpenMatchFromMenu();
    expectAll("the match opened again");
    EXPECT_EQ(MatchFigures(), figures);
}

}  // namespace check_after_sub_edits
