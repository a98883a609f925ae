// The rotation-position field, plays shown for editing, refused plays, the
// find mode and what the panel adds to a play on Enter.

#include "Volleyball/app/tests/PlixPanelFixture.h"

#include <ctime>

namespace {

using namespace PlixPlay;

class Editing : public PanelFixture {
protected:
    CPlixPlayEntryPlayerAndPosition& Position() { return entry->GetDefensiveField(); }
    CKorvexPlayEntryPlayer& Attacker() { return entry->GetOffensiveField(); }
    bool EnterEnabled() const { return entry->GetEnterButton()->isEnabled(); }
    // Enters the home serve of h[0] received by v[1] by keys.
    void KeyedServe() {
        Type(Number(h[0]));
        Key(Qt::Key_Tab);
        Type(Number(v[1]));
        Key(Qt::Key_Return);
        ASSERT_EQ(Last()->GetPlayType(), kServe);
    }
};

// ---------------------------------------------------------------- rotation position

TEST_F(Editing, StartersTakeTheOpenPositionOrTheOneTyped) {
    ASSERT_NE(Enter(home, kSubOrStarter, kSubStarter, {TPlrID(), h[0], TPlrID(0)}), nullptr);
    ASSERT_NE(Enter(home, kSubOrStarter, kSubStarter, {TPlrID(), h[1], TPlrID(1)}), nullptr);
    entry->SwitchState(ePlixEntrySubs);
    EXPECT_TRUE(Position().IsPositionMode());
    EXPECT_EQ(Position().text(), "3");
    EXPECT_EQ(Position().GetPlayerID(0).GetValue(), 2u);
    TypeTab(h[2]);
    EXPECT_EQ(Last()->GetSlotPlayer(kSlotIn), h[2]);
    EXPECT_EQ(Last()->GetPlayer(kSlotPosition), 2u);
    // A typed position: 5 is stored as 4.
    EXPECT_EQ(Position().text(), "4");
    Type(Number(h[3]));
    Position().SetItemFocus();
    Position().selectAll();
    Type("5");
    EXPECT_EQ(Position().GetPlayerID(0).GetValue(), 4u);
    Key(Qt::Key_Return);
    EXPECT_EQ(Last()->GetPlayer(kSlotPosition), 4u);
    // The selected empty row of the team's on-court list is the open one.
    homeCourt.shown = Ids({h[0], h[1], h[2], TPlrID(), TPlrID(), TPlrID()});
    homeCourt.selected = 5;
    entry->SwitchState(ePlixEntrySubs);
    EXPECT_EQ(Position().text(), "6");
}

TEST_F(Editing, EnterWaitsForAPositionOneToSix) {
    entry->SwitchState(ePlixEntrySubs);
    Type(Number(h[0]));
    ASSERT_TRUE(EnterEnabled());
    const struct SCase {
        const char* text;
        bool enter;
    } cases[] = {{"", false}, {"0", false}, {"7", false}, {"12", false}, {"1", true}, {"6", true}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.text);
        Position().SetItemFocus();
        Position().selectAll();
        Key(Qt::Key_Delete);
        Type(c.text);
        EXPECT_EQ(EnterEnabled(), c.enter);
    }
    // A quick player is no position.
    entry->SetHomeQuickPlayer1(h[5]);
    Key(Qt::Key_Comma);
    EXPECT_EQ(Position().text(), "6");
}

TEST_F(Editing, PositionModeLastsWhileAStarterIsEntered) {
    entry->SwitchState(ePlixEntrySubs);
    ASSERT_TRUE(Position().IsPositionMode());
    // A real player shown goes to the ordinary display.
    ASSERT_GE(h[8].GetValue(), 6u);
    Position().ShowPlayer(h[8], 1);
    EXPECT_EQ(Position().text(), Number(h[8]));
    // Any other play ends position mode and resolves the number again, for
    // a substitution among the same team's players.
    Position().ShowPlayer(TPlrID(2), 1);
    EXPECT_EQ(Position().text(), "3");
    entry->SwitchState(kSubOrStarter, kSubSubstitution);
    EXPECT_FALSE(Position().IsPositionMode());
    EXPECT_EQ(Position().GetPlayerID(0), h[2]);  // home #3
    entry->SwitchState(kAttack, kSubAttackDug);
    EXPECT_EQ(Position().GetTeamID(), visitor);
    EXPECT_EQ(Position().GetPlayerID(0), v[1]);  // visitors' #3
    // Outside position mode a position is not shown.
    Position().ShowPosition(4);
    EXPECT_EQ(Position().text(), "3");
}

// ---------------------------------------------------------------- refused plays

TEST_F(Editing, ARefusedSubstitutionStaysAsTypedForCorrection) {
    BothStarters();
    entry->SwitchState(ePlixEntrySubs);
    ASSERT_EQ(Play(), std::make_pair(12, 18));
    TypeTab(h[2]);  // already on court
    TypeTab(h[3]);
    EXPECT_FALSE(Messages().empty());
    EXPECT_EQ(Last()->GetPlayType(), kSubOrStarter);
    EXPECT_EQ(Last()->GetSubPlayType(), kSubStarter);
    EXPECT_EQ(entry->GetEntryState(), ePlixEntrySubs);
    EXPECT_EQ(Play(), std::make_pair(12, 18));
    EXPECT_EQ(Attacker().GetPlayerID(0), h[2]);
    EXPECT_EQ(Position().GetPlayerID(0), h[3]);
    EXPECT_EQ(GActiveTeam::GetActiveTMID(), home);
    // Corrected, it goes in.
    Attacker().SetItemFocus();
    Attacker().selectAll();
    Type(Number(h[8]));
    Key(Qt::Key_Return);
    EXPECT_EQ(Last()->GetSubPlayType(), kSubSubstitution);
    EXPECT_EQ(Cell(1, h[8], "INGAME"), 1);
    EXPECT_EQ(Cell(1, h[3], "INGAME"), 0);
}

// ---------------------------------------------------------------- editing

TEST_F(Editing, EnterAndChangeGiveTheShownPlayTheNewData) {
    BothStarters();
    KeyedServe();
    Last()->SetPlayHours(3);
    Last()->SetPlayMinutes(4);
    Last()->SetPlaySeconds(5);
    ASSERT_EQ(med->EditLastPlay(), 1);
    EXPECT_EQ(entry->GetEditMode(), 1);
    EXPECT_EQ(entry->GetEntryState(), ePlixEntryServe);
    EXPECT_EQ(Attacker().GetPlayerID(0), h[0]);
    EXPECT_EQ(Position().GetPlayerID(0), v[1]);
    EXPECT_FALSE(entry->GetChangeButton()->isHidden());

    Position().SetItemFocus();
    Position().selectAll();
    Type(Number(v[2]));
    Key(Qt::Key_Return);
    EXPECT_EQ(entry->GetEditMode(), 0);
    EXPECT_EQ(Cell(1, v[1], "REC"), 0);
    EXPECT_EQ(Cell(1, v[2], "REC"), 1);
    EXPECT_EQ(Cell(1, h[0], "SO"), 1);
    EXPECT_EQ(Last()->GetPlayHours() * 3600 + Last()->GetPlayMinutes() * 60 + Last()->GetPlaySeconds(), 11045);
    // Back to entering after the serve.
    EXPECT_EQ(entry->GetEntryState(), ePlixEntryRally);

    // The Change button does the same: the serve becomes an ace.
    ASSERT_EQ(med->EditLastPlay(), 1);
    Key(Qt::Key_I);
    EXPECT_EQ(Play(), std::make_pair(3, 3));
    entry->GetChangeButton()->click();
    EXPECT_EQ(Last()->GetPlayType(), kServiceAce);
    EXPECT_EQ(Cell(1, v[2], "REC"), 0);
    EXPECT_EQ(Cell(1, v[2], "RE"), 1);
    EXPECT_EQ(Cell(1, h[0], "SA"), 1);
    EXPECT_EQ(entry->GetEditMode(), 0);
}

TEST_F(Editing, CancelEndsEditingAndClearsTheFinding) {
    BothStarters();
    KeyedServe();
    ASSERT_EQ(med->EditLastPlay(), 1);
    statusBar.panes[1] = "A finding";
    Position().selectAll();
    Type(Number(v[3]));
    Key(Qt::Key_Escape);  // no key of the panel: the data stays
    entry->GetCancelButton()->click();
    EXPECT_EQ(entry->GetEditMode(), 0);
    EXPECT_EQ(entry->GetDisplayedPlay(), nullptr);
    EXPECT_EQ(statusBar.panes[1], "");
    EXPECT_EQ(Last()->GetSlotPlayer(kSlotDefender), v[1]);
    EXPECT_EQ(entry->GetEntryState(), ePlixEntryRally);
    // Outside edit mode Cancel empties the fields and starts the state again.
    Type(Number(v[4]));
    entry->GetCancelButton()->click();
    EXPECT_TRUE(entry->GetAssistField().text().isEmpty());
    EXPECT_EQ(Play(), std::make_pair(2, 15));
}

TEST_F(Editing, ShownPlaysThatStartOrHoldNothing) {
    BothStarters();
    KeyedServe();
    CPlixSegment* serve = Last();
    // A filler after the serve is shown in the rally state, empty: not even
    // the receivers' quick setter.
    entry->SetVisitorQuickPlayer1(v[2]);
    ASSERT_EQ(med->AddPlay(serve), 1);
    EXPECT_EQ(entry->GetEditMode(), 1);
    EXPECT_EQ(entry->GetDisplayedPlay()->GetPlayType(), kDummyPlay);
    EXPECT_EQ(entry->GetEntryState(), ePlixEntryRally);
    for (CKorvexPlayEntryPlayer* f : entry->GetPlayerFields()) EXPECT_TRUE(f->text().isEmpty());
    // A point that opens its rally is shown as a serve to enter.
    entry->GetCancelButton()->click();
    ASSERT_NE(Kill(visitor, v[2]), nullptr);
    CPlixSegment* point = Point(visitor);
    ASSERT_NE(point, nullptr);
    ASSERT_EQ(point->GetPrevSegment(), nullptr);
    ASSERT_EQ(med->ShowObject(point), 1);
    EXPECT_EQ(entry->GetEntryState(), ePlixEntryServe);
    EXPECT_EQ(Play(), std::make_pair(1, 1));
    EXPECT_TRUE(Attacker().text().isEmpty());
}

TEST_F(Editing, RallyModeShownWithThePlaysUnderRallyScoring) {
    BothStarters();
    KeyedServe();
    CPlixSegment* before = Last();
    ASSERT_NE(Kill(visitor, v[2]), nullptr);
    ASSERT_NE(RallyScoring(visitor, true), nullptr);
    EXPECT_FALSE(entry->GetRallyModeStatic().isHidden());
    ASSERT_NE(Serve(visitor, v[1]), nullptr);
    CPlixSegment* after = Last();
    ASSERT_EQ(med->ShowObject(before), 1);
    EXPECT_TRUE(entry->GetRallyModeStatic().isHidden());
    ASSERT_EQ(med->ShowObject(after), 1);
    EXPECT_FALSE(entry->GetRallyModeStatic().isHidden());
}

// ---------------------------------------------------------------- find mode

TEST_F(Editing, FindingAServeShowsTheNextLikeIt) {
    BothStarters();
    KeyedServe();
    CPlixSegment* first = Last();
    ASSERT_NE(Kill(visitor, v[2]), nullptr);
    ASSERT_NE(Serve(visitor, v[1], h[3]), nullptr);
    entry->StartFindServe(1);
    EXPECT_EQ(entry->GetFindKind(), 1);
    EXPECT_EQ(entry->GetEntryState(), ePlixEntryServe);
    EXPECT_FALSE(entry->GetFindButton()->isHidden());
    EXPECT_FALSE(entry->GetChangeFindButton()->isHidden());
    Type(Number(h[0]));
    entry->GetFindButton()->click();
    EXPECT_EQ(entry->GetDisplayedPlay(), first);
    EXPECT_EQ(tree.selected, first);
    entry->StartFindPlay(1);
    EXPECT_EQ(entry->GetFindKind(), 2);
    EXPECT_EQ(entry->GetEntryState(), ePlixEntryRally);
    EXPECT_TRUE(entry->GetRallyModeStatic().isHidden());
}

// ---------------------------------------------------------------- completing a play

TEST_F(Editing, EnterNamesTheTeamPlayersAndTheClockTime) {
    BothStarters();
    const std::time_t start = std::time(nullptr);
    KeyedServe();
    const std::time_t end = std::time(nullptr);
    std::tm a{}, b{};
    localtime_r(&start, &a);
    localtime_r(&end, &b);
    const int at = Last()->GetPlayHours() * 3600 + Last()->GetPlayMinutes() * 60 + Last()->GetPlaySeconds();
    if (a.tm_yday == b.tm_yday) {
        EXPECT_GE(at, a.tm_hour * 3600 + a.tm_min * 60 + a.tm_sec);
        EXPECT_LE(at, b.tm_hour * 3600 + b.tm_min * 60 + b.tm_sec);
    }
    ASSERT_NE(Kill(visitor, v[2]), nullptr);
    // A card to the coach names the side carded by its team player.
    entry->SwitchState(ePlixEntryCard);
    Key(Qt::Key_C);
    Key(Qt::Key_Return);
    ASSERT_EQ(Last()->GetPlayType(), kYellowCard);
    EXPECT_EQ(Last()->GetSubPlayType(), kSubCardCoach);
    EXPECT_EQ(Last()->GetSlotPlayer(kSlotSetter), visitor.GetTeamPlayer());
    // The home time-out names the home team.
    entry->SwitchState(ePlixEntryTimeOut);
    Key(Qt::Key_Return);
    ASSERT_EQ(Last()->GetPlayType(), kHomeTimeOut);
    EXPECT_EQ(Last()->GetSlotPlayer(kSlotLead), home.GetTeamPlayer());
}

}  // namespace
