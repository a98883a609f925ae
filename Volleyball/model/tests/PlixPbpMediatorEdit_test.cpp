/*
 * Exercises the mediator's editing commands: removing, adding and inserting plays, serves and
 * games, changing plays, rebuilding and checking. Each is checked against the document, the season
 * database and the fake UI, tree, panel and status bar. Editing builds a fixed three-rally game
 * and records pointers into it. SEntryState captures what the next entry starts from, read live
 * and again after a save-and-load into a second mediator, so edits can be shown to leave the state
 * a fresh read of the document gives. GameRenumbering adds three games and PERIODTOTALS rows for
 * deleting a middle game. Answers to questions are queued in ui.answers before each command that
 * asks one.
 */
#include <gtest/gtest.h>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/pbp/KorvexPbpEditor.h"
#include "Korvex/core/testkit/FailingWrites.h"
#include "Volleyball/model/testkit/MediatorFixture.h"

class Editing : public MediatorFixture {
protected:
    // Lineups, then three rallies: home kill (1-0), a visitor side out, a
    // visitor point (1-1 after the side out under side-out scoring... the
    // visitors score on their own serve).
    void ThreeRallies() {
        BothStarters();
        // Rally 1: home serve, then h[3]'s kill with h[2]'s assist, 1-0.
        serve1 = Serve(home, h[0], v[1]);
        kill1 = Kill(home, h[3], h[2]);
        ASSERT_NE(kill1, nullptr);
        rally1 = kill1->GetEvent();
        // Rally 2: the visitors' kill against the home serve is a side out, with no point under
        // side-out scoring.
        ASSERT_NE(Serve(home, h[0], v[1]), nullptr);
        kill2 = Kill(visitor, v[2]);
        ASSERT_NE(kill2, nullptr);
        rally2 = kill2->GetEvent();
        // Rally 3: on their own serve the visitors score with v[4]'s kill, 1-1. Each rallyN is the
        // event that holds killN.
        ASSERT_NE(Serve(visitor, v[1], h[2]), nullptr);
        kill3 = Kill(visitor, v[4]);
        ASSERT_NE(kill3, nullptr);
        rally3 = kill3->GetEvent();
        ASSERT_EQ(Score(1, home), 1);
        ASSERT_EQ(Score(1, visitor), 1);
    }
    // What the next entry starts from: the team entering, the server and
    // the lineups on court.
    struct SEntryState {
        TPbpTeamID active;
        TPlrID server;
        TPbpPlayerArray homeCourt, visitorCourt;
        // The states are equal only when the active team, the server and both court arrays all
        // match.
        bool operator==(const SEntryState& o) const {
            return active == o.active && server == o.server && homeCourt == o.homeCourt &&
                   visitorCourt == o.visitorCourt;
        }
    };
    SEntryState Live() const { return {med->GetActiveTeam(), med->GetServer(), homeCourt.shown, visitorCourt.shown}; }
    // The same for the match as it stands, saved and opened again.
    SEntryState Rescored() {
        // The document is round-tripped through bytes into a separate document. A second mediator
        // with its own fake court lists restores its state from that copy, so nothing is shared
        // with the fixture's mediator.
        const auto bytes = doc.SaveToBytes();
        CKorvexPbpDoc copy;
        EXPECT_EQ(copy.LoadFromBytes(bytes.data(), bytes.size(), nullptr), 1);
        CPlixPbpMediator other;
        CPlixFakeCourtList homeList, visitorList;
        other.SetInGameLists(&homeList, &visitorList);
        other.SetDocument(&copy);
        other.RestoreState();
        SEntryState state{other.GetActiveTeam(), other.GetServer(), homeList.shown, visitorList.shown};
        // The live mediator restores its own state only after the copy's state has been captured.
        med->RestoreState();
        return state;
    }

    // Set by ThreeRallies, and null in tests that do not call it.
    CPlixSegment *serve1 = nullptr, *kill1 = nullptr, *kill2 = nullptr, *kill3 = nullptr;
    CKorvexEvent *rally1 = nullptr, *rally2 = nullptr, *rally3 = nullptr;
};

// Every question of the editing commands, word for word, with its buttons;
// refused, each leaves the match as it was.
TEST_F(Editing, QuestionsAreAskedWordForWordAndARefusalChangesNothing) {
    ThreeRallies();
    const auto kinds = Kinds(GameAt(1));
    const int kills = Cell(1, h[3], "K");

    // Cancel refuses the removal, so RemovePlay returns 0 after asking exactly one question.
    ui.answers = {IDCANCEL};
    EXPECT_EQ(med->RemovePlay(serve1), 0);
    ASSERT_EQ(ui.messages.size(), 1u);
    // The question names the plays that go with the rally, as the
    // play-by-play lists them.
    EXPECT_EQ(ui.messages[0].text,
              "This play cannot be removed alone: its whole event goes with it, with these 2 "
              "plays:\n  " +
                  serve1->GetPlayText() + "\n  " + kill1->GetPlayText() + "\nDo you wish to continue?");
    // The text must not be empty, or the comparison above would pass with blank play lines.
    EXPECT_NE(serve1->GetPlayText(), "");
    EXPECT_NE(kill1->GetPlayText(), "");
    EXPECT_EQ(ui.messages[0].type, MB_OKCANCEL);

    ui.answers = {IDNO};
    // The yes/no question defaults to No (MB_DEFBUTTON2), and answering No keeps the play.
    EXPECT_EQ(med->RemoveLastPlay(0), 0);
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].text, "Are you sure you want to remove the last play?");
    EXPECT_EQ(ui.messages[1].type, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);

    ui.answers = {IDNO};
    EXPECT_EQ(med->DeleteGame(GameAt(1)), 0);
    ASSERT_EQ(ui.messages.size(), 3u);
    EXPECT_EQ(ui.messages[2].text, "This action will permanently remove plays.\nDo you wish to continue?");
    EXPECT_EQ(ui.messages[2].type, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);

    // The first EndGame closes game 1. Ending the empty game 2 asks whether to remove it, and
    // Cancel makes EndGame return 0 with both games kept.
    ASSERT_EQ(med->EndGame(), 1);
    ASSERT_EQ(med->StartNextGame(), 1);
    ui.answers = {IDCANCEL};
    EXPECT_EQ(med->EndGame(), 0);
    ASSERT_EQ(ui.messages.size(), 4u);
    EXPECT_EQ(ui.messages[3].text, "There Is An Empty Game!  Should This Game Be Removed?");
    EXPECT_EQ(ui.messages[3].type, MB_OKCANCEL);
    EXPECT_EQ(Match()->NumberOfPeriods(), 2);

    // Game 1 differs from before only by the end-of-game event from the first EndGame, and its
    // kills and score are unchanged.
    auto withEnd = kinds;
    withEnd.push_back(eEventEndOfPeriod);
    EXPECT_EQ(Kinds(GameAt(1)), withEnd);
    EXPECT_EQ(Cell(1, h[3], "K"), kills);
    EXPECT_EQ(Score(1, home), 1);
}

TEST_F(Editing, RemovingAServeRemovesItsRallyAndRescoresTheRest) {
    ThreeRallies();
    // OK accepts removing the serve together with its rally. Rally 1 goes, along with its kill,
    // assist and point.
    ui.answers = {IDOK};
    ASSERT_EQ(med->RemovePlay(serve1), 1);
    EXPECT_EQ(Kinds(GameAt(1)),
              (std::vector<int>{eEventHomeStarters, eEventVisitorStarters, eEventRally, eEventRally}));
    EXPECT_EQ(Cell(1, h[3], "K"), 0);
    EXPECT_EQ(Cell(1, h[2], "ASSIST"), 0);
    // h[0] served both of home's rallies, so one serve remains credited.
    EXPECT_EQ(Cell(1, h[0], "SO"), 1);  // the second serve stays
    EXPECT_EQ(Score(1, home), 0);
    EXPECT_EQ(Score(1, visitor), 1);
    GIPRec before;
    // rally3's recorded running state is rescored without rally 1.
    rally3->GetGIPRec(before);
    EXPECT_EQ(before, GIPRec(0, 0, 0, 1));
    EXPECT_EQ(panel.editMode, 0);
}

TEST_F(Editing, RemovingAKillKeepsTheRallyAndRescoresTheGame) {
    ThreeRallies();
    visitorStats.updated.clear();
    // Removing a single play asks nothing; the rally keeps its serve and loses its point.
    ASSERT_EQ(med->RemovePlay(kill1), 1);
    EXPECT_EQ(rally1->NumberOfSegments(), 1);
    EXPECT_EQ(Cell(1, h[3], "K"), 0);
    EXPECT_EQ(Score(1, home), 0);
    EXPECT_EQ(Score(1, visitor), 1);
    GIPRec before;
    rally2->GetGIPRec(before);
    EXPECT_EQ(before.m_nHomePoints, 0);
    // The lists read the rally again (and the play as it was).
    EXPECT_FALSE(visitorStats.updated.empty());
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(Editing, RemovingTheCurrentPlayMakesThePlayBeforeItCurrent) {
    ThreeRallies();
    // After entry, the current segment is the last play entered.
    ASSERT_EQ(med->GetCurrentSegment(), kill3);
    CKorvexSegment* serve3 = kill3->GetPrevSegment();
    ui.answers = {IDYES};
    ASSERT_EQ(med->RemoveLastPlay(0), 1);
    EXPECT_EQ(med->GetCurrentSegment(), serve3);
    EXPECT_EQ(Score(1, visitor), 0);
    EXPECT_EQ(Cell(1, v[4], "K"), 0);
}

// Whatever play goes, the next entry starts where the plays that are left
// lead: the team on the ball, the server and the rotation.
TEST_F(Editing, RemovingAPlayGivesTheEntryStateOfThePlaysLeft) {
    ThreeRallies();
    ASSERT_NE(Serve(visitor, v[1], h[2]), nullptr);
    ASSERT_NE(Attack(home, h[3], v[4]), nullptr);
    // The added rally: the visitors serve, h[3] attacks and v[2] errs. Home gains the serve and
    // rotates.
    CPlixSegment* error = AttackError(visitor, v[2]);  // a side out: home serves, rotated
    ASSERT_NE(error, nullptr);
    ASSERT_EQ(med->GetActiveTeam(), home.GetValue());
    // Without the error, the home attack is the last play, so the visitors are to play and no
    // rotation has happened.
    ASSERT_EQ(med->RemovePlay(error), 1);
    EXPECT_EQ(med->GetActiveTeam(), visitor.GetValue());                    // the home attack is still in the air
    EXPECT_EQ(homeCourt.shown, Ids({h[0], h[1], h[2], h[3], h[4], h[5]}));  // not rotated
    EXPECT_TRUE(Live() == Rescored());

    // A whole side-out rally goes: the serve stays with the visitors.
    ui.answers = {IDOK};
    // rally3's next event is the rally added above, and removing its serve takes the whole rally.
    ASSERT_EQ(med->RemovePlay(rally3->GetNextEvent()->GetHeadSegment()), 1);
    ASSERT_EQ(med->RemovePlay(kill3), 1);
    // With rally 3 holding only its serve, the receiving home team is to play.
    EXPECT_EQ(med->GetActiveTeam(), home.GetValue());
    EXPECT_TRUE(Live() == Rescored());
    ui.answers = {IDOK};
    // With rally 3 gone, play is back after rally 2's side out: the visitors serve with v[1].
    ASSERT_EQ(med->RemovePlay(rally3->GetHeadSegment()), 1);
    EXPECT_EQ(med->GetActiveTeam(), visitor.GetValue());
    EXPECT_EQ(med->GetServer(), v[1]);
    EXPECT_TRUE(Live() == Rescored());
}

TEST_F(Editing, RemoveLastPlayDoesNothingWhileAPlayIsEditedOrInAnotherGame) {
    ThreeRallies();
    // While a play is being edited, RemoveLastPlay returns 0 without asking.
    panel.editMode = 1;
    EXPECT_EQ(med->RemoveLastPlay(0), 0);
    EXPECT_TRUE(ui.messages.empty());
    panel.editMode = 0;
    ASSERT_EQ(med->EndGame(), 1);
    ASSERT_EQ(med->StartNextGame(), 1);
    // Once game 2 is open, even Yes does not remove game 1's closing event.
    ui.answers = {IDYES};
    EXPECT_EQ(med->RemoveLastPlay(0), 0);
    EXPECT_EQ(GameAt(1)->GetTailEvent()->GetEventType(), eEventEndOfPeriod);
}

TEST_F(Editing, RemovingTheLastPlayOfAnEventRemovesTheEvent) {
    ThreeRallies();
    CPlixSegment* card = Card(visitor, v[3]);
    ASSERT_NE(card, nullptr);
    // The card was its event's only play, so the event goes too, without a question.
    ASSERT_EQ(med->RemovePlay(card), 1);
    EXPECT_EQ(GameAt(1)->GetTailEvent(), rally3);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(Editing, RemovingAReplayCreditsTheRallyAgain) {
    // Only a serve and an attack are entered, with no lineups; h[4] is credited the dig.
    ASSERT_NE(Serve(home, h[0], v[1]), nullptr);
    ASSERT_NE(Attack(visitor, v[2], h[4]), nullptr);
    CPlixSegment* replay = Enter(home, CPlixSegment::kReplay, CPlixSegment::kSubNoDetail);
    ASSERT_NE(replay, nullptr);
    // The replay voids the rally's credits. Removing it credits v[2]'s attack, h[4]'s dig and
    // h[0]'s serve again.
    ASSERT_EQ(Cell(1, v[2], "OA"), 0);
    ASSERT_EQ(med->RemovePlay(replay), 1);
    EXPECT_EQ(Cell(1, v[2], "OA"), 1);
    EXPECT_EQ(Cell(1, h[4], "DIG"), 1);
    EXPECT_EQ(Cell(1, h[0], "SO"), 1);
}

TEST_F(Editing, RemovingAStarterOrSubstitutionFlagsItsPartner) {
    BothStarters();
    CPlixSegment* sub = Sub(home, h[7], h[4]);
    ASSERT_NE(sub, nullptr);
    CKorvexSegment* starter = GameAt(1)->GetHeadEvent()->GetHeadSegment();
    // The fake checker returns this substitution when searched for the one that took the removed
    // starter off, and it records each search.
    checker.subOut = sub;
    ASSERT_EQ(med->RemovePlay(starter), 1);
    EXPECT_EQ(checker.searchedOut, std::vector<CKorvexSegment*>{starter});
    EXPECT_TRUE(med->GetEditor()->IsFlagged(sub));

    CPlixSegment* back = Sub(home, h[4], h[7]);
    ASSERT_NE(back, nullptr);
    // For a removed substitution, the search looks for the play that later brings the player back.
    checker.subIn = back;
    ASSERT_EQ(med->RemovePlay(sub), 1);
    EXPECT_EQ(checker.searchedIn, std::vector<CKorvexSegment*>{sub});
    EXPECT_TRUE(med->GetEditor()->IsFlagged(back));
}

TEST_F(Editing, AddPlayOnlyInsideARallyForTheTeamThatEntersNext) {
    ThreeRallies();
    // AddPlay after kill1 is refused.
    EXPECT_EQ(med->AddPlay(kill1), 0);
    CKorvexSegment* serve = rally2->GetHeadSegment();
    // AddPlay after rally 2's serve places a dummy play for the receiving visitors, then selects
    // it in the tree and shows it in the panel.
    ASSERT_EQ(med->AddPlay(serve), 1);
    CKorvexSegment* filler = serve->GetNextSegment();
    EXPECT_EQ(filler->GetPlayType(), CPlixSegment::kDummyPlay);
    EXPECT_EQ(filler->GetSubPlayType(), CPlixSegment::kSubNoDetail);
    EXPECT_EQ(filler->GetTMID(), visitor.GetValue());  // the receivers play next
    EXPECT_EQ(tree.selected, filler);
    EXPECT_EQ(panel.shown.back(), filler);

    // InsertPlay is refused before a serve but allowed before kill2.
    EXPECT_EQ(med->InsertPlay(serve), 0);  // nothing goes before the serve
    ASSERT_EQ(med->InsertPlay(kill2), 1);
    EXPECT_EQ(kill2->GetPrevSegment()->GetPlayType(), CPlixSegment::kDummyPlay);

    // Nor before a card: its event is no rally.
    CPlixSegment* card = Card(home, h[2]);
    ASSERT_NE(card, nullptr);
    // The card stays the first play of its card event.
    EXPECT_EQ(med->InsertPlay(card), 0);
    EXPECT_EQ(card->GetPrevSegment(), nullptr);
    EXPECT_EQ(card->GetEvent()->GetEventType(), eEventCard);
}

TEST_F(Editing, ServesAddedAndInsertedNextToEvents) {
    ThreeRallies();
    // After the side out the visitors serve.
    ASSERT_EQ(med->AddServe(rally2), 1);
    CKorvexEvent* added = rally2->GetNextEvent();
    EXPECT_EQ(added->GetTeamid(), visitor.GetValue());
    EXPECT_EQ(added->GetHeadSegment()->GetPlayType(), CPlixSegment::kServe);
    GIPRec state;
    added->GetGIPRec(state);
    EXPECT_EQ(state, GIPRec(0, 1, 0, 2));
    // A serve is never inserted before a lineup event.
    EXPECT_EQ(med->InsertServe(GameAt(1)->GetHeadEvent()), 0);  // never before a lineup

    // Before the first event of a game with nothing to go by: home serves.
    ASSERT_EQ(med->EndGame(), 1);
    ASSERT_EQ(med->StartNextGame(), 1);
    // Game 2 holds only a visitor time-out, which decides nothing, so the inserted serve is
    // home's.
    ASSERT_NE(TimeOut(visitor), nullptr);
    ASSERT_EQ(med->InsertServe(GameAt(2)->GetHeadEvent()), 1);
    CKorvexEvent* first = GameAt(2)->GetHeadEvent();
    EXPECT_EQ(first->GetEventType(), eEventRally);
    EXPECT_EQ(first->GetTeamid(), home.GetValue());
}

// A play placed by the editing commands is credited like an entered one, so
// what the scorer makes of it counts at once, not only after a rebuild.
TEST_F(Editing, PlacedPlaysCountOnceFilledIn) {
    ThreeRallies();
    ASSERT_EQ(med->InsertServe(rally3), 1);
    // InsertServe places the new event just before rally3. The placed serve is credited at once
    // (stats set 1).
    auto* serve = static_cast<CPlixSegment*>(rally3->GetPrevEvent()->GetHeadSegment());
    ASSERT_EQ(serve->GetPlayType(), CPlixSegment::kServe);
    EXPECT_EQ(serve->GetStatsSet(), 1);
    // ChangeObject is given an edited copy and credits the difference, here v[3]'s ace and h[4]'s
    // reception error.
    CPlixSegment ace(*serve);
    ace.SetPlayType(CPlixSegment::kServiceAce);
    ace.SetSubPlayType(3);
    ace.SetPlayer(1, v[3].GetValue());
    ace.SetPlayer(2, h[4].GetValue());
    // aces is read before the change so the check holds whatever v[3] already had.
    const int aces = Cell(1, v[3], "SA");
    ASSERT_EQ(med->ChangeObject(serve, ace), 1);
    EXPECT_EQ(Cell(1, v[3], "SA"), aces + 1);
    EXPECT_EQ(Cell(1, h[4], "RE"), 1);

    CKorvexSegment* serve2 = rally2->GetHeadSegment();
    ASSERT_EQ(med->AddPlay(serve2), 1);
    auto* filler = static_cast<CPlixSegment*>(serve2->GetNextSegment());
    // The filler from AddPlay becomes an attack by h[1] dug by v[5], both credited immediately.
    CPlixSegment dig(*filler);
    dig.SetPlayType(CPlixSegment::kAttack);
    dig.SetSubPlayType(15);
    dig.SetPlayer(1, h[1].GetValue());
    dig.SetPlayer(2, v[5].GetValue());
    ASSERT_EQ(med->ChangeObject(filler, dig), 1);
    EXPECT_EQ(Cell(1, h[1], "OA"), 1);
    EXPECT_EQ(Cell(1, v[5], "DIG"), 1);

    // Taken out again, each gives back what it credited.
    ASSERT_EQ(med->RemovePlay(filler), 1);
    EXPECT_EQ(Cell(1, v[5], "DIG"), 0);
}

// Removing a whole event (its plays, the voided plays, the re-scored game)
// reaches the season file in one commit, so a crash never leaves half of it.
TEST_F(Editing, RemovingAWholeEventIsOneCommit) {
    ThreeRallies();
    int commits = 0;
    // The hook counts every commit on the connection; returning 0 lets each one proceed.
    sqlite3_commit_hook(
        db->Handle(), [](void* n) { return ++*static_cast<int*>(n), 0; }, &commits);
    ui.answers = {IDOK};
    ASSERT_EQ(med->RemovePlay(serve1), 1);
    // The hook is cleared before the checks, so their queries are not counted.
    sqlite3_commit_hook(db->Handle(), nullptr, nullptr);
    EXPECT_EQ(commits, 1);
    EXPECT_EQ(Cell(1, h[3], "K"), 0);
    EXPECT_EQ(Score(1, home), 0);
}

TEST_F(Editing, EditedServeMovesItsRallyAndACardTurnsItsEventIntoACardEvent) {
    ThreeRallies();
    CKorvexSegment* serve = rally3->GetHeadSegment();
    // The copy of rally 3's serve is changed to home, and the rally's team follows it.
    CPlixSegment edited(*static_cast<CPlixSegment*>(serve));
    edited.SetTMID(home.GetValue());
    ASSERT_EQ(med->ChangeObject(serve, edited), 1);
    EXPECT_EQ(rally3->GetTeamid(), home.GetValue());

    // Copied from kill3 but applied to the serve: turning the serve into a yellow card makes rally
    // 3 a card event.
    CPlixSegment asCard(*kill3);
    asCard.SetPlayType(CPlixSegment::kYellowCard);
    asCard.SetSubPlayType(CPlixSegment::kSubCardPlayer);
    ASSERT_EQ(med->ChangeObject(serve, asCard), 1);
    EXPECT_EQ(rally3->GetEventType(), eEventCard);
}

TEST_F(Editing, RemovingTheMatchEndReopensTheMatch) {
    ThreeRallies();
    // Ending the match sets STATUS to 0.
    ASSERT_EQ(med->AddEvent(new CPlixEvent(eEventEndOfComp, TTmID())), 1);
    ASSERT_EQ(MatchValue("STATUS"), 0);
    ui.answers = {IDOK};
    // The current segment is the match end. Removing it sets STATUS back to 1 and keeps game 1's
    // end-of-game event.
    ASSERT_EQ(med->RemovePlay(med->GetCurrentSegment()), 1);
    EXPECT_EQ(MatchValue("STATUS"), 1);
    EXPECT_FALSE(GKorvexActiveCompClient::IsCompFinished());
    EXPECT_EQ(Kinds(GameAt(1)).back(), eEventEndOfPeriod);
}

TEST_F(Editing, DeletingTheLastGameAsksToRemoveTheLastPlay) {
    ThreeRallies();
    ASSERT_EQ(med->EndGame(), 1);
    ASSERT_EQ(med->StartNextGame(), 1);
    ASSERT_NE(Serve(visitor, v[2]), nullptr);
    ASSERT_NE(Point(visitor), nullptr);
    // Three answers: Yes to delete game 2, Yes to remove game 1's last play, OK to remove that
    // play's event.
    ui.answers = {IDYES, IDYES, IDOK};
    ASSERT_EQ(med->DeleteGame(GameAt(2)), 1);
    EXPECT_EQ(Match()->NumberOfPeriods(), 1);
    EXPECT_EQ(MatchValue("NUMPERIODS"), 1);
    EXPECT_EQ(Rows("PERIODS", "PERIODNUM = 2"), 0);
    // Then the last play, the end of game 1, goes with its event.
    ASSERT_EQ(ui.messages.size(), 3u);
    EXPECT_EQ(ui.messages[1].text, "Are you sure you want to remove the last play?");
    EXPECT_EQ(GameAt(1)->GetTailEvent(), rally3);
}

class GameRenumbering : public Editing {
protected:
    // Three games: 1-0 home, 0-2 visitor, 3-0 home, each with its kills,
    // and attack totals for games 2 and 3.
    void ThreeGames() {
        // Game 1 is h[0]'s ace, 1-0, entered without lineups.
        ASSERT_NE(Ace(home, h[0], v[1]), nullptr);
        ASSERT_EQ(med->EndGame(), 1);
        ASSERT_EQ(med->StartNextGame(), 1);
        ASSERT_NE(Serve(visitor, v[0]), nullptr);
        ASSERT_NE(Kill(visitor, v[5]), nullptr);
        ASSERT_NE(Serve(visitor, v[0]), nullptr);
        ASSERT_NE(Kill(visitor, v[5]), nullptr);
        ASSERT_EQ(med->EndGame(), 1);
        ASSERT_EQ(med->StartNextGame(), 1);
        for (int i = 0; i < 3; ++i) {
            ASSERT_NE(Serve(home, h[1]), nullptr);
            ASSERT_NE(Kill(home, h[6]), nullptr);
        }
        // PERIODTOTALS rows for games 2 and 3 for both teams, with TEAM_KILLS of 20 and 30, so a
        // moved row shows which game it came from.
        for (int game : {2, 3})
            for (TTmID team : {home, visitor})
                db->ExecuteRaw("INSERT INTO PERIODTOTALS (COMPID, TMID, PERIODNUM, TEAM_KILLS) VALUES (" +
                               std::to_string(ids.compId) + ", " + std::to_string(team.GetValue()) + ", " +
                               std::to_string(game) + ", " + std::to_string(game * 10) + ")");
        ASSERT_EQ(MatchValue("NUMPERIODS"), 3);
    }
    // Reads home's TEAM_KILLS for one game.
    int64_t Totals(int game) {
        return Scalar("SELECT TEAM_KILLS FROM PERIODTOTALS WHERE COMPID = " + std::to_string(ids.compId) +
                      " AND TMID = " + std::to_string(home.GetValue()) + " AND PERIODNUM = " + std::to_string(game));
    }
};

TEST_F(GameRenumbering, LaterGamesMoveDownWithTheirRows) {
    ThreeGames();
    ui.answers = {IDYES};
    // Deleting game 2 renumbers game 3 to 2. Its 3-0 score, h[6]'s 3 kills and its 30 total move
    // down, and nothing keeps number 3.
    ASSERT_EQ(med->DeleteGame(GameAt(2)), 1);
    ASSERT_EQ(Match()->NumberOfPeriods(), 2);
    EXPECT_EQ(MatchValue("NUMPERIODS"), 2);
    EXPECT_EQ(Rows("PERIODS", "PERIODNUM = 3"), 0);
    EXPECT_EQ(Score(2, home), 3);
    EXPECT_EQ(Score(2, visitor), 0);
    EXPECT_EQ(Score(1, home), 1);
    EXPECT_EQ(Cell(2, h[6], "K"), 3);
    // v[5]'s kills were all in the deleted game, and -1 is expected for that cell.
    EXPECT_EQ(Cell(2, v[5], "K"), -1);
    EXPECT_EQ(Rows("SEASON", "PERIODNUM = 3"), 0);
    EXPECT_EQ(Totals(2), 30);
    EXPECT_EQ(Rows("PERIODTOTALS", "PERIODNUM = 3"), 0);
    EXPECT_EQ(GKorvexActiveCompClient::GetOpenPeriod(), 2);
    // Only the deletion question is asked, since game 2 was not the last game.
    EXPECT_EQ(ui.messages.size(), 1u);  // not the last game: no second question

    // Play goes on in the game now numbered 2.
    ASSERT_NE(Serve(home, h[1]), nullptr);
    ASSERT_NE(Kill(home, h[6]), nullptr);
    EXPECT_EQ(Cell(2, h[6], "K"), 4);
    EXPECT_EQ(Score(2, home), 4);
}

TEST_F(GameRenumbering, AFailureMidwayLeavesEveryRowAndTheDocumentAsTheyWere) {
    ThreeGames();
    // Updates of PERIODNUM in SEASON fail while stuck exists, so the deletion fails partway.
    CFailingWrites stuck(*db, "SEASON", CFailingWrites::kUpdate, "PERIODNUM", "", "locked");
    ui.answers = {IDYES};
    EXPECT_EQ(med->DeleteGame(GameAt(2)), 0);
    // Every game, score, total and the game's stats flag are as they were before.
    EXPECT_EQ(Match()->NumberOfPeriods(), 3);
    EXPECT_EQ(MatchValue("NUMPERIODS"), 3);
    EXPECT_EQ(Score(2, visitor), 2);
    EXPECT_EQ(Cell(2, v[5], "K"), 2);
    EXPECT_EQ(Totals(2), 20);
    EXPECT_EQ(Totals(3), 30);
    EXPECT_EQ(GameAt(2)->GetStatsSet(), 1);

    // The game's statistics are still credited: removed later, they go.
    stuck.Remove();
    ui.answers = {IDYES};
    ASSERT_EQ(med->DeleteGame(GameAt(2)), 1);
    EXPECT_EQ(Cell(2, h[6], "K"), 3);
}

TEST_F(Editing, IssueCountAndTheFindingOfAnObjectInTheStatusBar) {
    ThreeRallies();
    // With no findings the first pane is empty, and the checker ran exactly once.
    med->CheckForErrors();
    EXPECT_EQ(statusBar.panes[0], "");
    EXPECT_EQ(checker.checks, 1);

    checker.findings = {{rally1, "This play is missing the starting serve."}};
    med->CheckForErrors();
    EXPECT_EQ(statusBar.panes[0], "1 Issue");
    EXPECT_EQ(tree.flagged, std::vector<const IKorvexEditableObject*>{rally1});

    // The count is of findings (3), while rally1, found twice, is flagged once.
    checker.findings = {{rally1, "first"}, {kill2, "second"}, {rally1, "third"}};
    tree.flagged.clear();
    med->CheckForErrors();
    EXPECT_EQ(statusBar.panes[0], "3 Issues");
    // An object found twice is marked, and the list told, once.
    EXPECT_EQ(tree.flagged, (std::vector<const IKorvexEditableObject*>{rally1, kill2}));
    for (const IKorvexEditableObject* obj : std::vector<const IKorvexEditableObject*>{rally1, kill2})
        EXPECT_TRUE(med->GetEditor()->IsFlagged(obj));
    EXPECT_FALSE(med->GetEditor()->IsFlagged(kill3));

    // An object's first finding is shown. An object with none clears the pane.
    med->ShowObjectIssue(rally1);
    EXPECT_EQ(statusBar.panes[1], "first");
    med->ShowObjectIssue(kill3);
    EXPECT_EQ(statusBar.panes[1], "");
    med->ShowObjectIssue(kill2);
    // While a play is edited, ShowObjectIssue leaves the pane as it was ("second" from kill2).
    panel.editMode = 1;
    med->ShowObjectIssue(rally1);
    EXPECT_EQ(statusBar.panes[1], "second");
    panel.editMode = 0;
    med->ShowObjectIssue(nullptr);
    EXPECT_EQ(statusBar.panes[1], "");

    // The next check's marks replace them; one taken off by hand stays off.
    checker.findings = {{kill3, "fourth"}, {kill2, "fifth"}};
    med->CheckForErrors();
    EXPECT_FALSE(med->GetEditor()->IsFlagged(rally1));
    for (const IKorvexEditableObject* obj : std::vector<const IKorvexEditableObject*>{kill2, kill3})
        EXPECT_TRUE(med->GetEditor()->IsFlagged(obj));
    med->GetEditor()->FlagObject(kill3, 0);
    med->GetEditor()->FlagObject(kill3, 0);
    EXPECT_FALSE(med->GetEditor()->IsFlagged(kill3));
    EXPECT_TRUE(med->GetEditor()->IsFlagged(kill2));
    med->GetEditor()->FlagObject(rally1, 1);
    med->GetEditor()->FlagObject(rally1, 1);
    EXPECT_TRUE(med->GetEditor()->IsFlagged(rally1));
    EXPECT_TRUE(med->GetEditor()->IsFlagged(kill2));
}

TEST_F(Editing, RebuildStatsRecreditsTheMatchThenChecksIt) {
    ThreeRallies();
    // Scores and credits are overwritten with wrong values so that only a rebuild can restore
    // them.
    db->ExecuteRaw("UPDATE SEASON SET K = 9, SO = 0; UPDATE PERIODS SET SCORE = 7;");
    homeStats.fullUpdates = visitorStats.fullUpdates = 0;
    checker.findings = {{rally2, "x"}};
    // The rebuild re-credits everything, updates each team's list fully once, then runs the check.
    ASSERT_EQ(med->RebuildComp(0), 1);
    EXPECT_EQ(Cell(1, h[3], "K"), 1);
    EXPECT_EQ(Cell(1, v[4], "K"), 1);
    EXPECT_EQ(Cell(1, h[0], "SO"), 2);
    EXPECT_EQ(Cell(1, h[5], "STARTED"), 1);
    EXPECT_EQ(Score(1, home), 1);
    EXPECT_EQ(Score(1, visitor), 1);
    EXPECT_EQ(homeStats.fullUpdates, 1);
    EXPECT_EQ(visitorStats.fullUpdates, 1);
    EXPECT_EQ(statusBar.panes[0], "1 Issue");
}

TEST_F(Editing, RestoreStateFollowsTheDocument) {
    ThreeRallies();
    // Removing kill3 and then rally 3's serve with its event leaves rally 2 last.
    ASSERT_EQ(med->RemovePlay(kill3), 1);
    ui.answers = {IDOK};
    ASSERT_EQ(med->RemovePlay(rally3->GetHeadSegment()), 1);
    med->RestoreState();
    // Back after the side out: the visitors' first server is the one the
    // rotation brings to the serving position.
    EXPECT_EQ(med->GetCurrentEvent(), rally2);
    EXPECT_EQ(med->GetServer(), v[1]);
    EXPECT_EQ(panel.defaultServer, v[1]);
    // The running state and default server match rally 2's side out, and the visitors' court is
    // rotated once.
    EXPECT_EQ(med->GetRunningState(), GIPRec(0, 1, 0, 2));
    EXPECT_EQ(homeCourt.shown.size(), 6u);
    EXPECT_EQ(visitorCourt.shown, Ids({v[1], v[2], v[3], v[4], v[5], v[0]}));
}

TEST_F(Editing, RemovingTheLastRallyAfterATimeOutRewritesTheScore) {
    ThreeRallies();
    ASSERT_NE(TimeOut(home), nullptr);
    ASSERT_NE(Serve(visitor, v[1]), nullptr);
    ASSERT_NE(Kill(visitor, v[2]), nullptr);
    ASSERT_EQ(Score(1, visitor), 2);
    ui.answers = {IDOK};
    // The tail event is the new rally. Removing its serve takes the rally and rewrites the
    // visitors' score from 2 to 1, with the time-out still before it.
    ASSERT_EQ(med->RemovePlay(GameAt(1)->GetTailEvent()->GetHeadSegment()), 1);
    EXPECT_EQ(Score(1, visitor), 1);
    EXPECT_EQ(Score(1, home), 1);
}

TEST_F(Editing, TheVolleyballCheckerCountsItsFindings) {
    // With no checker factory set, the volleyball checker is expected to run.
    med->SetCheckerFactory(nullptr);
    BothStarters();
    // A kill with no serve before it, and a serve left open, give 2 findings. The open serve is
    // the current segment and is flagged.
    CPlixSegment* kill = Kill(home, h[3]);     // a rally without its serve
    ASSERT_NE(Serve(visitor, v[0]), nullptr);  // left open
    ASSERT_EQ(med->RebuildComp(0), 1);
    EXPECT_EQ(statusBar.panes[0], "2 Issues");
    med->ShowObjectIssue(kill->GetEvent());
    EXPECT_EQ(statusBar.panes[1], "This play is missing the starting serve.");
    EXPECT_TRUE(med->GetEditor()->IsFlagged(med->GetCurrentSegment()));

    // Taking out a starter marks the substitution that took her off.
    ASSERT_NE(Kill(visitor, v[2]), nullptr);
    CPlixSegment* sub = Sub(home, h[8], h[2]);
    ASSERT_NE(sub, nullptr);
    // Two steps from the first lineup event's head reach its third segment. Removing that starter
    // flags the substitution that later took h[2] off.
    ASSERT_EQ(med->RemovePlay(GameAt(1)->GetHeadEvent()->GetHeadSegment()->GetNextSegment()->GetNextSegment()), 1);
    EXPECT_TRUE(med->GetEditor()->IsFlagged(sub));
}
