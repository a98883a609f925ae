// Time-outs (F6) and cards (F3) typed at the real main window where other
// paths cross them: changed with Ctrl+L or from the play-by-play list, taken
// back, deleted from the list, the match rebuilt and opened again. Under the
// rules a time-out and a yellow card change neither the score nor the serve;
// each game here is scored by the rally.

#include <QTest>

#include "Volleyball/app/tests/LineupAtWindow.h"

namespace time_outs_and_cards {

class TimeOutsAndCards : public RallyScoredLineupAtWindow {
protected:
    // F6, the visitors' chosen with T, Enter.
    void TimeOut(bool homeTeam) {
        FrameKey(Qt::Key_F6);
        ASSERT_EQ(State(), ePlixEntryTimeOut);
        if (!homeTeam) Key(Qt::Key_T);
        Key(Qt::Key_Return);
    }
    // The events of a kind in game 1, in order.
    std::vector<CKorvexEvent*> EventsOf(int kind) {
        std::vector<CKorvexEvent*> out;
        for (CKorvexEvent* e = Game(1)->GetHeadEvent(); e; e = e->GetNextEvent())
            if (e->GetEventType() == kind) out.push_back(e);
        return out;
    }
    void ExpectScore(int homePoints, int visitorPoints, const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(Score(1, home), homePoints);
        EXPECT_EQ(Score(1, visitor), visitorPoints);
    }
    // The time-out's play names the side that took it, in its slot and in
    // the line the play-by-play list shows for it.
    void ExpectTimeOutOf(TTmID team, const char* when) {
        SCOPED_TRACE(when);
        const std::vector<CKorvexEvent*> timeOuts = EventsOf(eEventTimeOut);
        ASSERT_EQ(timeOuts.size(), 1u);
        CKorvexSegment* play = timeOuts[0]->GetHeadSegment();
        ASSERT_NE(play, nullptr);
        EXPECT_EQ(play->GetPlayType(), team == home ? 14 : 15);
        EXPECT_EQ(play->GetPlayer(1), team.GetTeamPlayer().GetValue());
        const QModelIndex row = view->GetTree().FindItem(play);
        ASSERT_TRUE(row.isValid());
        EXPECT_TRUE(row.data().toString().contains(QString::fromStdString("Time Out Taken By " + team.GetAbbr())))
            << row.data().toString().toStdString();
    }
};

// A time-out given to the wrong side is given to the other as the scorer
// changes any play: Ctrl+L shows it with the Home and Visitor buttons, T
// (or a click on the other) and Enter. The serve state it was shown in
// offered neither, T did nothing and the time-out stayed the wrong side's.
TEST_F(TimeOutsAndCards, ATimeOutChangedGoesToTheOtherSide) {
    ServiceError();  // the visitors': home 1-0, home serves
    ExpectServer(h[1], "home won the serve");
    TimeOut(true);  // the visitors called it
    ExpectTimeOutOf(home, "as typed");

    Key(Qt::Key_L, Qt::ControlModifier);
    ASSERT_TRUE(Panel().GetEditMode());
    EXPECT_EQ(State(), ePlixEntryTimeOut);
    EXPECT_EQ(Play(), (std::pair{14, 25}));
    Key(Qt::Key_T);
    EXPECT_EQ(Play(), (std::pair{15, 25}));
    Key(Qt::Key_Return);
    EXPECT_FALSE(Panel().GetEditMode());
    ExpectTimeOutOf(visitor, "changed with Ctrl+L");
    ExpectScore(1, 0, "changed with Ctrl+L");
    ExpectServer(h[1], "changed with Ctrl+L");

    // Chosen in the list and given back with the Home button, then the
    // panel's Enter clicked.
    ClickInList(EventsOf(eEventTimeOut)[0]->GetHeadSegment());
    ASSERT_TRUE(Panel().GetEditMode());
    EXPECT_EQ(Play(), (std::pair{15, 25}));
    CKorvexPlayEntryButton* homeButton = Panel().GetButton(CPlixPlayEntryDialog::kIdHome);
    ASSERT_TRUE(homeButton->isVisibleTo(&Panel()));
    QTest::mouseClick(homeButton, Qt::LeftButton);
    QTest::mouseClick(Panel().GetEnterButton(), Qt::LeftButton);
    EXPECT_FALSE(Panel().GetEditMode());
    ExpectTimeOutOf(home, "changed from the list");
    ExpectServer(h[1], "changed from the list");

    Ace(v[1]);  // home 2-0
    ExpectScore(2, 0, "ace after the time-out");
    ExpectRebuildKeepsTheFigures("time-out changed");
    Menu(ID_FILE_CLOSE_MATCH);
    OpenMatchFromMenu();
    ExpectTimeOutOf(home, "reopened");
    ExpectServer(h[1], "reopened");
}

// Time-outs and cards taken back with Ctrl+X or deleted from the list leave
// the score and the serve where the rallies put them, and Rebuild Stats
// finds the same figures.
TEST_F(TimeOutsAndCards, TakenBackOrDeletedTheyLeaveScoreAndServe) {
    ExpectServer(v[0], "first serve");
    TimeOut(true);
    ExpectServer(v[0], "a time-out before the first serve");
    ServiceError();  // home 1-0
    TimeOut(false);
    ExpectServer(h[1], "the visitors' time-out");
    RemoveLastPlay(true);
    EXPECT_EQ(EventsOf(eEventTimeOut).size(), 1u);
    ExpectScore(1, 0, "time-out taken back");
    ExpectServer(h[1], "time-out taken back");
    YellowCard(h[2]);
    RemoveLastPlay(false);
    EXPECT_TRUE(EventsOf(eEventCard).empty());
    ExpectServer(h[1], "card taken back");

    Ace(v[1]);  // home 2-0
    YellowCard(h[3]);
    ServiceError();  // the home server's: 2-1, visitors serve
    Key(Qt::Key_X);
    YellowCard(h[4]);  // to the side receiving
    ExpectScore(2, 1, "cards");
    ExpectServer(v[1], "a card to the side receiving");

    // The first time-out and the first card deleted from the list.
    for (int kind : {eEventTimeOut, eEventCard}) {
        ClickInList(EventsOf(kind)[0]->GetHeadSegment());
        ASSERT_TRUE(Panel().GetEditMode());
        ui.answers.push_back(IDOK);  // a time-out takes its event
        Menu(ID_EDIT_DELETE_PLAY);
        ui.answers.clear();
        EXPECT_FALSE(Panel().GetEditMode());
    }
    EXPECT_TRUE(EventsOf(eEventTimeOut).empty());
    EXPECT_EQ(EventsOf(eEventCard).size(), 1u);
    ExpectScore(2, 1, "deleted from the list");
    EXPECT_EQ(State(), ePlixEntryCard);  // the last play a card: waiting for another
    Key(Qt::Key_Escape);
    ExpectServer(v[1], "deleted from the list");
    ExpectRebuildKeepsTheFigures("taken back and deleted");
    Menu(ID_EDIT_CHECK_ERRORS);
    EXPECT_TRUE(view->GetMediator().GetErrors().empty());
}

// A card given to the side receiving (X first), to a player or to the
// coach, and changed to red with Ctrl+L stays that side's: the player or
// the coach it was given to, in the play and in the line the play-by-play
// list shows, also in the match opened again. It went to the serving
// side's team entry ("Red Card Received By #TM TEAM (HOM)", "HOM Coach"),
// the panel being back with the side serving.
TEST_F(TimeOutsAndCards, ACardToTheSideReceivingChangedToRedStaysThatSides) {
    const struct SCase {
        const char* name;
        bool toPlayer;
    } cases[] = {{"a player", true}, {"the coach", false}};
    ServiceError();  // the visitors': home 1-0, home serves
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        Key(Qt::Key_X);
        FrameKey(Qt::Key_F3);
        if (c.toPlayer) Type(v[3]);
        Key(Qt::Key_Y);
        Key(c.toPlayer ? Qt::Key_P : Qt::Key_C);
        Key(Qt::Key_Return);
        Key(Qt::Key_Escape);
        ExpectServer(h[1], "a card to the side receiving");
        Key(Qt::Key_L, Qt::ControlModifier);
        ASSERT_EQ(State(), ePlixEntryCard);
        Key(Qt::Key_R);
        Key(Qt::Key_Return);
        ASSERT_FALSE(Panel().GetEditMode());
        Key(Qt::Key_Escape);
        ExpectServer(h[1], "the card changed");
    }
    const std::string to[] = {"Red Card Received By #" + v[3].GetTrimmedJerseyNumber() + " " + v[3].GetLastName() +
                                  " (" + visitor.GetAbbr() + ")",
                              "Red Card Received By " + visitor.GetAbbr() + " Coach"};
    for (const char* when : {"changed", "reopened"}) {
        SCOPED_TRACE(when);
        const std::vector<CKorvexEvent*> cards = EventsOf(eEventCard);
        ASSERT_EQ(cards.size(), 1u);  // the second joined the first
        size_t n = 0;
        for (CKorvexSegment* card = cards[0]->GetHeadSegment(); card; card = card->GetNextSegment(), ++n) {
            ASSERT_LT(n, std::size(to));
            EXPECT_EQ(card->GetPlayType(), 13);
            EXPECT_EQ(TTmID(card->GetTMID()), visitor);
            const QModelIndex row = view->GetTree().FindItem(card);
            ASSERT_TRUE(row.isValid());
            EXPECT_EQ(row.data().toString().trimmed().toStdString(), to[n]);
        }
        EXPECT_EQ(n, std::size(to));
        ExpectScore(1, 0, "red cards");
        if (std::string(when) == "changed") {
            Menu(ID_FILE_CLOSE_MATCH);
            OpenMatchFromMenu();
        }
    }
}

// F8 or F7 while a time-out, a card, a substitution or the switch of the
// scoring is shown for changing puts the point or side out after it, in a
// rally of its own as when typed after one, and it counts: the point to the
// side the panel enters for, the side out's rally to the other side. Each
// joined the event shown, where it scored nothing.
TEST_F(TimeOutsAndCards, APointOrSideOutAfterATimeOutOrCardShownCounts) {
    ServiceError();  // the visitors': home 1-0, home serves
    TimeOut(false);
    Ace(v[1]);  // home 2-0
    ClickInList(EventsOf(eEventTimeOut)[0]->GetHeadSegment());
    ASSERT_TRUE(Panel().GetEditMode());
    FrameKey(Qt::Key_F8);  // the home side's point after the time-out
    EXPECT_FALSE(Panel().GetEditMode());
    ExpectScore(3, 0, "a point after the time-out");
    ExpectServer(h[1], "a point after the time-out");

    YellowCard(h[2]);
    ClickInList(EventsOf(eEventCard)[0]->GetHeadSegment());
    ASSERT_TRUE(Panel().GetEditMode());
    FrameKey(Qt::Key_F7);  // the home side loses the rally after the card
    EXPECT_FALSE(Panel().GetEditMode());
    ExpectScore(3, 1, "a side out after the card");
    ExpectServer(v[1], "a side out after the card");

    // So after a substitution (the home side's, the visitors serving) and
    // after the switch to side-out scoring: the visitors' points.
    Substitute(h[6], h[4]);
    ClickInList(EventsOf(eEventSubs).at(0)->GetHeadSegment());
    FrameKey(Qt::Key_F8);
    ExpectScore(3, 2, "a point after the substitution");
    Menu(ID_GAME_RALLY_SCORE);
    ClickInList(EventsOf(eEventRallyScoring).at(0)->GetHeadSegment());
    FrameKey(Qt::Key_F8);
    ExpectScore(3, 3, "a point after the switch");
    ExpectServer(v[1], "a point after the switch");

    // The time-out, the card, the substitution and the switch keep their
    // one play each.
    for (int kind : {eEventTimeOut, eEventCard, eEventSubs, eEventRallyScoring}) {
        CKorvexEvent* e = EventsOf(kind).at(0);
        EXPECT_EQ(e->NumberOfSegments(), 1);
        ASSERT_NE(e->GetNextEvent(), nullptr);
        EXPECT_EQ(e->GetNextEvent()->GetEventType(), eEventRally);
    }
    ExpectRebuildKeepsTheFigures("after the time-out and the card");
    Menu(ID_FILE_CLOSE_MATCH);
    OpenMatchFromMenu();
    ExpectScore(3, 3, "reopened");
    ExpectServer(v[1], "reopened");
}

// A card entered leaves the panel waiting for another; a play of an earlier
// rally looked at in the list meanwhile (and given a commentary) and left
// with Esc brings it back to that wait, and Esc then goes on to the next
// serve. It went on to the rally state of the play looked at: no server,
// and the next keys typed as a rally in play.
TEST_F(TimeOutsAndCards, ACardsWaitLeftAfterARallyPlayWasShownGoesOnToTheServe) {
    ServiceError();  // the visitors': home 1-0, home serves
    ServeReceived(v[1]);
    AttackDug(v[2], h[3]);
    Kill(h[4]);  // home 2-0
    ExpectServer(h[1], "home kept the serve");
    CKorvexSegment* attack = Rally(1, 2)->GetHeadSegment()->GetNextSegment();
    ASSERT_EQ(attack->GetPlayType(), CPlixSegment::kAttack);
    for (const bool commented : {false, true}) {
        SCOPED_TRACE(commented ? "a commentary added" : "looked at");
        FrameKey(Qt::Key_F3);
        Type(h[2]);
        Key(Qt::Key_Y);
        Key(Qt::Key_P);
        Key(Qt::Key_Return);
        ASSERT_EQ(State(), ePlixEntryCard);
        ClickInList(attack);
        ASSERT_TRUE(Panel().GetEditMode());
        if (commented) {
            ui.promptAnswers.push_back("a long rally");
            Menu(ID_EDIT_COMMENTARY);
            EXPECT_TRUE(ui.promptAnswers.empty());
        }
        Key(Qt::Key_Escape);
        EXPECT_FALSE(Panel().GetEditMode());
        EXPECT_EQ(State(), ePlixEntryCard);
        Key(Qt::Key_Escape);
        ExpectServer(h[1], "the card's wait left");
        ExpectScore(2, 0, "the card's wait left");
    }
    Ace(v[3]);  // home 3-0
    ExpectScore(3, 0, "the next rally");
    ExpectServer(h[1], "the next rally");
}

}  // namespace time_outs_and_cards
