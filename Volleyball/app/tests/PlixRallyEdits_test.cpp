// Plays and serves added, inserted and removed inside rallies already
// played, through the Edit menu with the rally's row clicked in the
// play-by-play list, the new play filled in at the panel: the season's rows
// are those of the corrected match typed from the start in a fresh season,
// and stay so through Rebuild Stats and the match opened again.

#include <functional>

#include "Volleyball/app/PlixViewBox.h"
#include "Volleyball/app/tests/LineupAtWindow.h"
#include "Volleyball/model/PlixSegment.h"

namespace rally_edits {

class RallyEdits : public RallyScoredLineupAtWindow {
protected:
    // The serve of a rally shown in the panel is given its server; the
    // serve field is clicked first, as a scorer does for a new serve.
    void TypeServer(TPlrID server) {
        QTest::mouseClick(&Panel().GetOffensiveField(), Qt::LeftButton);
        Type(server);
    }
    // The match's rows in the season, its play-by-play list and its own row
    // once the match is typed from the start in a fresh season by `enter`
    // (the lineups typed and every game in rally scoring, as here).
    std::string FreshFigures(const std::function<void()>& enter) {
        Stop();
        TempFolder fresh;
        GKorvexNameGenerator::SetDataRoot((fresh.Path() / "data").string());
        GKorvexNameGenerator::SetConfigRoot((fresh.Path() / "config").string());
        const SSampleSeason made = CreateSampleSeason(kSeason);
        EXPECT_EQ(made.compId, ids.compId);
        GKorvexSeasonDBClient::CloseSeason();
        Start();
        OpenMatchFromMenu();
        SaveRallyScoringGames({true, true, true});
        TypeLineups();
        enter();
        std::string figures = MatchFigures() + Listing() + MatchRow();
        Stop();
        GKorvexNameGenerator::SetDataRoot((dir.Path() / "data").string());
        GKorvexNameGenerator::SetConfigRoot((dir.Path() / "config").string());
        return figures;
    }
    // The match's own row: its status and result.
    std::string MatchRow() {
        CKorvexStatement st(*GKorvexSeasonDBClient::GetDatabase(), "SELECT * FROM COMPETITIONS WHERE COMPID = ?");
        st.Bind(1, static_cast<int64_t>(ids.compId));
        std::string out = "COMPETITIONS\n";
        while (st.Step())
            for (int c = 0; c < st.ColumnCount(); ++c) out += st.ColumnName(c) + "=" + st.ColumnText(c) + ",";
        return out + "\n";
    }
    // The play-by-play list as the scorer reads it: every game, rally and
    // play, with the running score each rally shows.
    std::string Listing() {
        std::string out;
        auto text = [&](const IZorLibEditableObject* obj) {
            const QModelIndex item = view->GetTree().FindItem(obj);
            return item.isValid() ? item.data().toString().toStdString() : std::string("(not listed)");
        };
        for (CKorvexPeriod* g = view->GetDocument()->GetCompetition()->GetHeadPeriod(); g; g = g->GetNextPeriod()) {
            out += text(g) + "\n";
            for (CKorvexEvent* e = g->GetHeadEvent(); e; e = e->GetNextEvent()) {
                out += "  " + text(e) + "\n";
                for (CKorvexSegment* p = e->GetHeadSegment(); p; p = p->GetNextSegment())
                    out += "    " + text(p) + "\n";
            }
        }
        return out;
    }
    // Rebuild Stats keeps what the edits stored, and so does the match
    // closed and opened again; gives the figures and the list.
    std::string ExpectKeptThroughRebuildAndReopen() {
        return ScorerAtWindow::ExpectKeptThroughRebuildAndReopen() + Listing() + MatchRow();
    }
};

// A serve added after the last rally of a game that is over, the next game
// under way, made an ace: the game's score and its winner move, the next
// game keeps its own.
TEST_F(RallyEdits, AServeAddedAfterTheLastRallyOfAnEndedGame) {
    const TPlrID receiverH = h[2], receiverV = v[2];
    auto game1 = [&] {
        ChooseServingTeam(true);
        Ace(receiverV);  // home 1-0
        Ace(receiverV);  // home 2-0
        ServiceError();  // visitors 2-1, their serve
        Ace(receiverH);  // visitors 2-2
    };
    game1();
    NextGame(true);
    Ace(receiverV);
    ASSERT_EQ(Score(1, home), 2);
    ASSERT_EQ(Score(1, visitor), 2);

    ClickInList(Rally(1, 4)->GetHeadSegment());
    ASSERT_TRUE(Offered(ID_EDIT_ADD_SERVE));
    Menu(ID_EDIT_ADD_SERVE);
    CKorvexEvent* added = Rally(1, 5);
    ASSERT_NE(added, nullptr);
    ASSERT_EQ(added->GetHeadSegment()->GetPlayType(), CPlixSegment::kServe);
    ASSERT_TRUE(Panel().GetEditMode());
    TypeServer(v[1]);  // the visitors' server: they turned one place to win the serve
    Key(Qt::Key_A);
    Key(Qt::Key_Tab);
    Type(receiverH);
    Key(Qt::Key_Return);
    ASSERT_FALSE(Panel().GetEditMode());

    // The rules: the visitors' ace makes game 1 2-3; game 2 is 1-0.
    EXPECT_EQ(Score(1, home), 2);
    EXPECT_EQ(Score(1, visitor), 3);
    EXPECT_EQ(Score(2, home), 1);
    EXPECT_EQ(Score(2, visitor), 0);
    EXPECT_EQ(TTmID(Game(1)->GetTailEvent()->GetHeadSegment()->GetTMID()), visitor) << "game 1's winner";
    const std::string edited = ExpectKeptThroughRebuildAndReopen();

    const std::string fresh = FreshFigures([&] {
        game1();
        Ace(receiverH);
        NextGame(true);
        Ace(receiverV);
    });
    EXPECT_EQ(edited, fresh);
}

// A rally typed as the serve and the visitors' kill was longer: a play
// added after the serve (the visitors' attack dug) and one inserted before
// the kill (the home attack dug). The score stays; the attacks and digs
// are credited once each.
TEST_F(RallyEdits, PlaysAddedAndInsertedInsideAMiddleRally) {
    const TPlrID receiverV = v[2];
    auto before = [&] {
        ChooseServingTeam(true);
        Ace(receiverV);  // home 1-0
        ServeReceived(v[1]);
    };
    auto after = [&] {
        Kill(v[3]);  // visitors 1-1, their serve
        Ace(h[1]);   // visitors 1-2
    };
    before();
    after();
    ASSERT_EQ(Score(1, visitor), 2);

    CKorvexEvent* rally = Rally(1, 2);
    ASSERT_NO_FATAL_FAILURE(AttackDugFromMenu(ID_EDIT_ADD_PLAY, rally->GetHeadSegment(), v[2], h[3]));

    ASSERT_NO_FATAL_FAILURE(AttackDugFromMenu(ID_EDIT_INSERT_PLAY, rally->GetTailSegment(), h[2], v[4]));

    EXPECT_EQ(Score(1, home), 1);
    EXPECT_EQ(Score(1, visitor), 2);
    const std::string edited = ExpectKeptThroughRebuildAndReopen();
    const std::string fresh = FreshFigures([&] {
        before();
        AttackDug(v[2], h[3]);
        AttackDug(h[2], v[4]);
        after();
    });
    EXPECT_EQ(edited, fresh);
}

// At the end of the game under way: a serve added after the last rally and
// made a serve received, then a play added after it, then the rally goes on
// from the panel: every play lands in order, the score is the rules'.
TEST_F(RallyEdits, AServeAndAPlayAddedAtTheEndOfTheGameUnderWay) {
    const TPlrID receiverV = v[2];
    ChooseServingTeam(true);
    Ace(receiverV);  // home 1-0
    Ace(receiverV);  // home 2-0

    ClickInList(Rally(1, 2)->GetHeadSegment());
    Menu(ID_EDIT_ADD_SERVE);
    ASSERT_NE(Rally(1, 3), nullptr);
    TypeServer(h[0]);
    Key(Qt::Key_Tab);
    Type(v[1]);
    Key(Qt::Key_Return);
    ASSERT_FALSE(Panel().GetEditMode());
    ASSERT_NO_FATAL_FAILURE(AttackDugFromMenu(ID_EDIT_ADD_PLAY, Rally(1, 3)->GetHeadSegment(), v[2], h[3]));
    // The rally goes on: the home kill.
    EXPECT_EQ(State(), ePlixEntryRally);
    Kill(h[2]);
    EXPECT_EQ(Score(1, home), 3);
    EXPECT_EQ(Score(1, visitor), 0);
    CKorvexEvent* third = Rally(1, 3);
    ASSERT_NE(third, nullptr);
    std::vector<int> types;
    for (CKorvexSegment* p = third->GetHeadSegment(); p; p = p->GetNextSegment()) types.push_back(p->GetPlayType());
    EXPECT_EQ(types, (std::vector<int>{CPlixSegment::kServe, CPlixSegment::kAttack, CPlixSegment::kKill}));
    EXPECT_EQ(Rally(1, 4), nullptr);
    const std::string edited = ExpectKeptThroughRebuildAndReopen();
    const std::string fresh = FreshFigures([&] {
        ChooseServingTeam(true);
        Ace(receiverV);
        Ace(receiverV);
        ServeReceived(v[1]);
        AttackDug(v[2], h[3]);
        Kill(h[2]);
    });
    EXPECT_EQ(edited, fresh);
}

// A serve added at the end of the game under way and made an ace, then
// taken back with Ctrl+X.
TEST_F(RallyEdits, AServeAddedAtTheEndTakenBackWithCtrlX) {
    ChooseServingTeam(true);
    Ace(v[2]);
    Ace(v[2]);
    const std::string two = MatchFigures();
    ClickInList(Rally(1, 2)->GetHeadSegment());
    Menu(ID_EDIT_ADD_SERVE);
    TypeServer(h[0]);
    Key(Qt::Key_A);
    Key(Qt::Key_Tab);
    Type(v[2]);
    Key(Qt::Key_Return);
    ASSERT_EQ(Score(1, home), 3);
    RemoveLastPlay(true);
    EXPECT_EQ(Score(1, home), 2);
    EXPECT_EQ(Rally(1, 3), nullptr);
    EXPECT_EQ(MatchFigures(), two);
    ExpectServer(h[0], "after Ctrl+X");
    Ace(v[2]);
    EXPECT_EQ(Score(1, home), 3);
    ExpectKeptThroughRebuildAndReopen();
}

// A finished match: serves added in its first game turn that game round.
TEST_F(RallyEdits, ServesAddedInAFinishedMatchTurnItsFirstGame) {
    ChooseServingTeam(true);
    Ace(v[2]);  // home 1-0
    NextGame(true);
    Ace(v[2]);
    Menu(ID_GAME_MATCH_FINISHED);
    ASSERT_TRUE(GKorvexActiveCompClient::IsCompFinished());

    ClickInList(Rally(1, 1)->GetHeadSegment());
    Menu(ID_EDIT_ADD_SERVE);
    TypeServer(h[0]);
    ServiceError();  // visitors 1-1, their serve
    ASSERT_FALSE(Panel().GetEditMode());
    ClickInList(Rally(1, 2)->GetHeadSegment());
    Menu(ID_EDIT_ADD_SERVE);
    TypeServer(v[1]);
    Key(Qt::Key_A);
    Key(Qt::Key_Tab);
    Type(h[2]);
    Key(Qt::Key_Return);
    ASSERT_FALSE(Panel().GetEditMode());
    EXPECT_EQ(Score(1, home), 1);
    EXPECT_EQ(Score(1, visitor), 2);
    EXPECT_EQ(TTmID(Game(1)->GetTailEvent()->GetHeadSegment()->GetTMID()), visitor);
    const std::string edited = ExpectKeptThroughRebuildAndReopen();
    const std::string fresh = FreshFigures([&] {
        ChooseServingTeam(true);
        Ace(v[2]);
        ServiceError();
        Ace(h[2]);
        NextGame(true);
        Ace(v[2]);
        Menu(ID_GAME_MATCH_FINISHED);
    });
    EXPECT_EQ(edited, fresh);
}

// The middle one of three games deleted, then a fourth game begun on the
// previous game's starters.
TEST_F(RallyEdits, AMiddleGameDeletedThenTheNextGameOnThePreviousStarters) {
    ChooseServingTeam(true);
    Ace(v[2]);
    NextGame(false);
    Ace(h[2]);
    Ace(h[2]);
    NextGame(true);
    Ace(v[3]);
    ASSERT_NE(Game(3), nullptr);
    ClickInList(Game(2));
    ui.answers.push_back(IDYES);
    Menu(ID_EDIT_DELETE_GAME);
    EXPECT_TRUE(ui.answers.empty());
    ui.answers.clear();
    ASSERT_EQ(Game(3), nullptr);
    EXPECT_EQ(Score(2, home), 1);
    EXPECT_EQ(Score(2, visitor), 0);
    NextGame(false);
    EXPECT_EQ(Court(home), std::vector<TPlrID>(h.begin(), h.begin() + 6));
    Ace(h[4]);
    EXPECT_EQ(Score(3, visitor), 1);
    const std::string edited = ExpectKeptThroughRebuildAndReopen();
    // Box Score by Game: game by game, each receiver's errors are the aces
    // served at him in that game.
    Menu(ID_VIEW_BOX_BY_GAME);
    auto* box = dynamic_cast<CPlixViewBox*>(Frame().GetView());
    ASSERT_NE(box, nullptr);
    QComboBox& selector = box->GameSelector();
    struct {
        int game;
        TPlrID receiver;
        bool homeSide;
    } const receptions[] = {{1, v[2], false}, {2, v[3], false}, {3, h[4], true}};
    selector.setFocus(Qt::OtherFocusReason);
    for (const auto& r : receptions) {
        SCOPED_TRACE(r.game);
        while (selector.currentIndex() > r.game - 1) QTest::keyClick(&selector, Qt::Key_Up);
        while (selector.currentIndex() < r.game - 1) QTest::keyClick(&selector, Qt::Key_Down);
        ASSERT_EQ(GKorvexActiveCompClient::GetOpenPeriod(), r.game);
        CPlixViewBoxListCtrl& grid = r.homeSide ? box->HomeStats() : box->VisitorStats();
        for (TPlrID p : r.homeSide ? h : v) {
            const int row = grid.FindPlayer(p);
            if (row < 0) continue;
            const std::string shown = grid.GetItemText(row, grid.GetColFromStat("RE"));
            EXPECT_EQ(shown.empty() ? "0" : shown, p == r.receiver ? "1" : "0") << p.GetTrimmedJerseyNumber();
        }
    }
    const std::string fresh = FreshFigures([&] {
        ChooseServingTeam(true);
        Ace(v[2]);
        NextGame(true);
        Ace(v[3]);
        NextGame(false);
        Ace(h[4]);
    });
    EXPECT_EQ(edited, fresh);
}

// A serve inserted before the first rally of a later game, and one before
// the end of the game before it.
TEST_F(RallyEdits, ServesInsertedAtTheStartOfAGameAndBeforeAGameEnd) {
    ChooseServingTeam(true);
    Ace(v[2]);  // home 1-0
    NextGame(false);
    Ace(h[2]);  // visitors 0-1 in game 2
    ClickInList(Rally(2, 1)->GetHeadSegment());
    Menu(ID_EDIT_INSERT_SERVE);
    TypeServer(v[0]);
    Key(Qt::Key_A);
    Key(Qt::Key_Tab);
    Type(h[3]);
    Key(Qt::Key_Return);
    ASSERT_FALSE(Panel().GetEditMode());
    ClickInList(Game(1)->GetTailEvent()->GetHeadSegment());
    ASSERT_TRUE(Offered(ID_EDIT_INSERT_SERVE));
    Menu(ID_EDIT_INSERT_SERVE);
    TypeServer(h[0]);
    Key(Qt::Key_A);
    Key(Qt::Key_Tab);
    Type(v[3]);
    Key(Qt::Key_Return);
    ASSERT_FALSE(Panel().GetEditMode());
    EXPECT_EQ(Score(1, home), 2);
    EXPECT_EQ(Score(2, visitor), 2);
    ExpectServer(v[0], "after the edits");
    const std::string edited = ExpectKeptThroughRebuildAndReopen();
    const std::string fresh = FreshFigures([&] {
        ChooseServingTeam(true);
        Ace(v[2]);
        Ace(v[3]);
        NextGame(false);
        Ace(h[3]);
        Ace(h[2]);
    });
    EXPECT_EQ(edited, fresh);
}

// A serve added and left as it came (Esc), then deleted; a filler play
// added and left, then deleted.
TEST_F(RallyEdits, AServeAndAFillerLeftEmptyThenDeleted) {
    ChooseServingTeam(true);
    Ace(v[2]);
    ServeReceived(v[1]);
    Kill(v[3]);
    Ace(h[2]);
    const std::string before = MatchFigures();
    ClickInList(Rally(1, 1)->GetHeadSegment());
    Menu(ID_EDIT_ADD_SERVE);
    Key(Qt::Key_Escape);
    ClickInList(Rally(1, 3)->GetHeadSegment());
    Menu(ID_EDIT_ADD_PLAY);
    Key(Qt::Key_Escape);
    ExpectRebuildKeepsTheFigures("left empty");
    ClickInList(Rally(1, 3)->GetHeadSegment()->GetNextSegment());
    Menu(ID_EDIT_DELETE_PLAY);
    ClickInList(Rally(1, 2)->GetHeadSegment());
    ui.answers.push_back(IDOK);
    Menu(ID_EDIT_DELETE_PLAY);
    ui.answers.clear();
    EXPECT_EQ(MatchFigures(), before);
    ExpectServer(v[1], "after the deletions");
    ExpectKeptThroughRebuildAndReopen();
}

// Two rallies left out in the middle of a game typed again: a side out
// each way added after the first rally, and the server of the rally after
// them corrected. The server named next is the rules'.
TEST_F(RallyEdits, TwoRalliesLeftOutAddedAndTheNextServerCorrected) {
    ChooseServingTeam(true);
    Ace(v[2]);  // h[0]: home 1-0
    Ace(v[2]);  // typed for h[0]; served by h[1] after the two left out
    ClickInList(Rally(1, 1)->GetHeadSegment());
    Menu(ID_EDIT_ADD_SERVE);
    TypeServer(h[0]);
    ServiceError();  // visitors 1-1, their serve
    ClickInList(Rally(1, 2)->GetHeadSegment());
    Menu(ID_EDIT_ADD_SERVE);
    TypeServer(v[1]);
    ServiceError();  // home 2-1, their serve: h[1]
    ClickInList(Rally(1, 4)->GetHeadSegment());
    RetypePlayerComingIn(h[0], h[1]);
    ASSERT_FALSE(Panel().GetEditMode());
    EXPECT_EQ(Score(1, home), 3);
    EXPECT_EQ(Score(1, visitor), 1);
    ExpectServer(h[1], "after the edits");
    const std::string edited = ExpectKeptThroughRebuildAndReopen();
    ExpectServer(h[1], "opened again");
    const std::string fresh = FreshFigures([&] {
        ChooseServingTeam(true);
        Ace(v[2]);
        ServiceError();
        ServiceError();
        Ace(v[2]);
    });
    EXPECT_EQ(edited, fresh);
}

// A serve put before the first rally of a game, by Insert Serve there or by
// Add Serve after the starters, is the serve of the side that serves the
// game first (the home side here, in both games): it was the visitors',
// whose numbers the serve field then took, so the home server typed named
// nobody and the serve could not be entered.
TEST_F(RallyEdits, AServeBeforeTheFirstRallyIsTheFirstServingSides) {
    ChooseServingTeam(true);
    Ace(v[2]);
    NextGame(true);
    Ace(v[3]);

    auto homeAce = [&](TPlrID receiver) {
        ASSERT_TRUE(Panel().GetEditMode());
        TypeServer(h[0]);
        Key(Qt::Key_A);
        Key(Qt::Key_Tab);
        Type(receiver);
        Key(Qt::Key_Return);
        ASSERT_FALSE(Panel().GetEditMode()) << "the serve was not taken";
    };
    ClickInList(Rally(2, 1)->GetHeadSegment());
    Menu(ID_EDIT_INSERT_SERVE);
    homeAce(v[3]);
    CKorvexSegment* visitorsStarter = nullptr;
    for (CKorvexEvent* e = Game(1)->GetHeadEvent(); e; e = e->GetNextEvent())
        if (e->GetEventType() == eEventVisitorStarters) visitorsStarter = e->GetHeadSegment();
    ASSERT_NE(visitorsStarter, nullptr);
    ClickInList(visitorsStarter);
    Menu(ID_EDIT_ADD_SERVE);
    homeAce(v[2]);

    // The rules: two home aces in each game, the home server keeping the serve.
    for (int game : {1, 2}) {
        EXPECT_EQ(Score(game, home), 2);
        EXPECT_EQ(Score(game, visitor), 0);
    }
    ExpectServer(h[0], "after the edits");
    const std::string edited = ExpectKeptThroughRebuildAndReopen();
    const std::string fresh = FreshFigures([&] {
        ChooseServingTeam(true);
        Ace(v[2]);
        Ace(v[2]);
        NextGame(true);
        Ace(v[3]);
        Ace(v[3]);
    });
    EXPECT_EQ(edited, fresh);
}

// The Edit menu's items for a play shown in the panel (its row clicked), one
// play of each kind. Insert Play puts a filler inside a rally: it is not
// offered before a card or a substitution, where it made a rally of their
// event that never ended (the card, filled in, went into a rally with a
// serve and no outcome; the substitution told of a player not in the game).
TEST_F(RallyEdits, TheEditItemsOfferedForEachKindOfPlay) {
    ChooseServingTeam(true);
    Ace(v[2]);
    ServeReceived(v[1]);
    AttackDug(v[2], h[3]);
    Kill(h[2]);
    Substitute(h[6], h[1]);
    FrameKey(Qt::Key_F3);
    Type(h[2]);
    Key(Qt::Key_Y);
    Key(Qt::Key_P);
    Key(Qt::Key_Return);
    Key(Qt::Key_Escape);
    FrameKey(Qt::Key_F8);
    Menu(ID_GAME_RALLY_SCORE);
    NextGame(true);
    Ace(v[2]);
    Menu(ID_GAME_MATCH_FINISHED);
    const std::string before = MatchFigures() + Listing();
    ui.messages.clear();

    auto eventOf = [&](int game, int kind) {
        for (CKorvexEvent* e = Game(game)->GetHeadEvent(); e; e = e->GetNextEvent())
            if (e->GetEventType() == kind) return e->GetHeadSegment();
        return static_cast<CKorvexSegment*>(nullptr);
    };
    CKorvexSegment* rally = Rally(1, 2)->GetHeadSegment();
    struct {
        const char* shown;
        CKorvexSegment* play;
        bool addPlay, insertPlay, addServe, insertServe, deletePlay;
    } const cases[] = {
        {"a home starter", eventOf(1, eEventHomeStarters), false, false, false, false, false},
        {"a visitors' starter", eventOf(1, eEventVisitorStarters), false, false, true, false, false},
        {"an ace", Rally(1, 1)->GetHeadSegment(), true, false, true, true, true},
        {"a serve received", rally, true, false, true, true, true},
        {"an attack dug", rally->GetNextSegment(), true, true, true, true, true},
        {"a kill", rally->GetNextSegment()->GetNextSegment(), true, true, true, true, true},
        {"a substitution", eventOf(1, eEventSubs), true, false, true, true, true},
        {"a card", eventOf(1, eEventCard), true, false, true, true, true},
        {"a point given (F8)", Rally(1, 3)->GetHeadSegment(), true, false, true, true, true},
        {"a switch of scoring", eventOf(1, eEventRallyScoring), false, false, true, true, true},
        {"an end of game", eventOf(1, eEventEndOfPeriod), false, false, false, true, true},
        {"the end of the match", eventOf(2, eEventEndOfComp), false, false, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        ASSERT_NE(c.play, nullptr);
        ClickInList(c.play);
        ASSERT_TRUE(Panel().GetEditMode());
        EXPECT_EQ(Offered(ID_EDIT_ADD_PLAY), c.addPlay);
        EXPECT_EQ(Offered(ID_EDIT_INSERT_PLAY), c.insertPlay);
        EXPECT_EQ(Offered(ID_EDIT_ADD_SERVE), c.addServe);
        EXPECT_EQ(Offered(ID_EDIT_INSERT_SERVE), c.insertServe);
        EXPECT_EQ(Offered(ID_EDIT_DELETE_PLAY), c.deletePlay);
        Key(Qt::Key_Escape);
    }
    EXPECT_TRUE(ui.messages.empty()) << ui.messages.front().text;
    EXPECT_EQ(MatchFigures() + Listing(), before);
}

}  // namespace rally_edits
