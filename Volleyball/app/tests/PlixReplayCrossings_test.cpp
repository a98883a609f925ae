// A replayed rally (F9) where it meets the list's edits: the plays of the
// rally before the replay count for nobody, however the rally came to hold
// them, and the same server serves again. The figures are held against a
// tally written here from the plays that count, against Rebuild Stats and
// against the match closed and opened again.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Volleyball/app/tests/ScorerAtWindow.h"
#include "Volleyball/model/PlixSegment.h"

namespace replay_crossings {

class ReplayCrossings : public RallyScoredAtWindow {
protected:
    void Replay() {
        ASSERT_EQ(State(), ePlixEntryRally);
        FrameKey(Qt::Key_F9);
        Key(Qt::Key_Return);
    }
    // The figures of the players named: the columns a serve received and an
    // attack dug credit.
    std::string Figures(const std::vector<TPlrID>& players) {
        std::string out;
        for (TPlrID p : players)
            for (const char* column : {"SO", "REC", "OA", "DIG", "K"})
                out += "#" + p.GetTrimmedJerseyNumber() + " " + column + "=" + std::to_string(Stat(1, p, column)) + " ";
        return out;
    }
    // The same text from a tally: each (player, column) named once counts one.
    static std::string Tallied(const std::vector<TPlrID>& players,
                               const std::vector<std::pair<TPlrID, std::string>>& credits) {
        std::string out;
        for (TPlrID p : players)
            for (const char* column : {"SO", "REC", "OA", "DIG", "K"}) {
                int n = 0;
                for (const auto& [who, col] : credits) n += who == p && col == column ? 1 : 0;
                out += "#" + p.GetTrimmedJerseyNumber() + " " + column + "=" + std::to_string(n) + " ";
            }
        return out;
    }
    static std::string Zeros(const std::vector<TPlrID>& players) { return Tallied(players, {}); }
};

// A play put into a replayed rally from the list (Insert Play on the
// replay, Add Play on its serve) and filled in is a play of that rally: it
// counts for nobody, as the plays typed before the replay do, and the
// server serves the rally again.
TEST_F(ReplayCrossings, APlayPutIntoAReplayedRallyCountsForNobody) {
    ChooseServingTeam(true);
    const TPlrID server = ServeField();
    ServeReceived(v[1]);
    AttackDug(v[2], h[3]);
    Replay();
    ExpectServer(server, "after the replay");
    ASSERT_EQ(Figures({server, v[1], v[2], h[3]}), Zeros({server, v[1], v[2], h[3]}));

    CKorvexEvent* rally = Rally(1, 1);
    ASSERT_EQ(rally->GetTailSegment()->GetPlayType(), CPlixSegment::kReplay);
    ASSERT_NO_FATAL_FAILURE(AttackDugFromMenu(ID_EDIT_INSERT_PLAY, rally->GetTailSegment(), h[2], v[4]));

    ASSERT_NO_FATAL_FAILURE(AttackDugFromMenu(ID_EDIT_ADD_PLAY, rally->GetHeadSegment(), v[3],
                                              h[5]));  // the play after the serve is the receivers'

    const std::vector<TPlrID> all = {server, v[1], v[2], h[3], h[2], v[4], v[3], h[5]};
    EXPECT_EQ(Figures(all), Zeros(all));
    EXPECT_EQ(Score(1, home), 0);
    EXPECT_EQ(Score(1, visitor), 0);
    ExpectServer(server, "after the plays put in");
    ExpectKeptThroughRebuildAndReopen();
    EXPECT_EQ(Figures(all), Zeros(all));

    // The replay deleted from the list: the rally was played out after all,
    // and every play of it counts, the ones put in too.
    rally = Rally(1, 1);
    ClickInList(rally->GetTailSegment());
    Menu(ID_EDIT_DELETE_PLAY);
    ExpectListsShowGame(1);
    EXPECT_EQ(Figures(all), Tallied(all, {{server, "SO"},
                                          {v[1], "REC"},
                                          {v[3], "OA"},
                                          {h[5], "DIG"},
                                          {v[2], "OA"},
                                          {h[3], "DIG"},
                                          {h[2], "OA"},
                                          {v[4], "DIG"}}));
    EXPECT_EQ(Score(1, home), 0);
    EXPECT_EQ(Score(1, visitor), 0);
    ExpectKeptThroughRebuildAndReopen();
}

// A replay taken back with Ctrl+X: the rally goes on, its plays count again,
// and the kill that ends it scores.
TEST_F(ReplayCrossings, AReplayTakenBackGivesTheRallyItsPlaysAgain) {
    ChooseServingTeam(true);
    const TPlrID server = ServeField();
    ServeReceived(v[1]);
    AttackDug(v[2], h[3]);
    Replay();
    RemoveLastPlay(false);
    ExpectListsShowGame(1);
    EXPECT_EQ(State(), ePlixEntryRally);
    EXPECT_EQ(Stat(1, server, "SO"), 1);
    EXPECT_EQ(Stat(1, v[1], "REC"), 1);
    EXPECT_EQ(Stat(1, v[2], "OA"), 1);
    EXPECT_EQ(Stat(1, h[3], "DIG"), 1);
    Kill(h[3]);
    EXPECT_EQ(Score(1, home), 1);
    ExpectKeptThroughRebuildAndReopen();
    EXPECT_EQ(Stat(1, h[3], "DIG"), 1);
    EXPECT_EQ(Stat(1, h[3], "K"), 1);
}

// The first rally of a side that has just won the serve, replayed: the same
// server serves it again, and nothing of the replayed rally counts.
TEST_F(ReplayCrossings, AReplayAfterASideOutKeepsTheNewServer) {
    ChooseServingTeam(true);
    ServeReceived(v[1]);
    Kill(v[2]);  // side out: visitors 0-1
    const TPlrID server = ServeField();
    ASSERT_EQ(server.GetTeam(), visitor);
    ServeReceived(h[1]);
    Replay();
    ExpectServer(server, "after the replay");
    EXPECT_EQ(Stat(1, server, "SO"), 0);  // the replayed serve
    EXPECT_EQ(Stat(1, h[1], "REC"), 0);
    EXPECT_EQ(Score(1, visitor), 1);
    ServeReceived(h[1]);
    Kill(h[2]);
    EXPECT_EQ(Score(1, home), 1);
    EXPECT_EQ(Stat(1, server, "SO"), 1);
    ExpectKeptThroughRebuildAndReopen();
}

// Rally Score pressed twice (off, then on again) around a replayed rally, and
// the first switch deleted from the list: every later rally is scored by the
// rally, the replayed one by nobody.
TEST_F(ReplayCrossings, RallyScoreSwitchedTwiceAroundAReplayAndOneSwitchDeleted) {
    ChooseServingTeam(true);
    Ace(v[1]);                  // home 1-0
    Menu(ID_GAME_RALLY_SCORE);  // side-out scoring
    ServiceError();             // the serve passes: 1-0, visitors serving
    EXPECT_EQ(Score(1, home), 1);
    EXPECT_EQ(Score(1, visitor), 0);
    const TPlrID vs = ServeField();
    ServeReceived(h[1]);
    Replay();
    ExpectServer(vs, "after the replay");
    Ace(h[2]);                  // visitors 1-1
    Menu(ID_GAME_RALLY_SCORE);  // rally scoring again
    ServiceError();             // home 2-1, and the serve: its second server
    EXPECT_EQ(Score(1, home), 2);
    EXPECT_EQ(Score(1, visitor), 1);
    ExpectServer(h[1], "before the delete");
    // Without the first switch the service error of rally 2 scores for the
    // visitors: 2-2.
    CKorvexEvent* sw = nullptr;
    for (CKorvexEvent* e = Game(1)->GetHeadEvent(); e; e = e->GetNextEvent())
        if (e->GetHeadSegment() && e->GetHeadSegment()->GetPlayType() == CPlixSegment::kRallyScoringSwitch) {
            sw = e;
            break;
        }
    ASSERT_NE(sw, nullptr);
    ClickInList(sw->GetHeadSegment());
    ui.answers = {IDOK, IDYES};
    Menu(ID_EDIT_DELETE_PLAY);
    ui.answers.clear();
    EXPECT_EQ(Score(1, home), 2);
    EXPECT_EQ(Score(1, visitor), 2);
    ExpectServer(h[1], "after the delete");
    ExpectKeptThroughRebuildAndReopen();
    EXPECT_EQ(Score(1, home), 2);
    EXPECT_EQ(Score(1, visitor), 2);
    ExpectServer(h[1], "opened again");
}

// Game 1 with rallies replayed after a reception, after an attack dug twice
// and as the first rally of a side that has just won the serve; game 2 the
// same rallies without the replayed ones. The season's rows of the two games
// are the same, player by player and column by column, and so are their
// scores; and they stay so through Rebuild Stats and the match reopened.
TEST_F(ReplayCrossings, AGameWithReplayedRalliesCountsAsTheGameWithoutThem) {
    auto game = [&](bool replays) {
        auto replayed = [&](const std::function<void()>& rally) {
            if (!replays) return;
            const TPlrID server = ServeField();
            rally();
            Replay();
            ExpectServer(server, "after a replay");
        };
        replayed([&] { ServeReceived(v[1]); });
        replayed([&] {
            ServeReceived(v[2]);
            AttackDug(v[3], h[3]);
        });
        ServeReceived(v[1]);
        Kill(v[2]);  // the visitors win the serve
        replayed([&] {
            ServeReceived(h[1]);
            AttackDug(h[2], v[4]);
            AttackDug(v[4], h[4]);
        });
        Ace(h[2]);
        ServiceError();  // home serves again
        replayed([&] { ServeReceived(v[5]); });
        ServeReceived(v[5]);
        AttackDug(v[1], h[2]);
        Kill(h[2]);
    };
    ChooseServingTeam(true);
    game(true);
    NextGame(true);
    game(false);
    auto rows = [&](int n) {
        std::string out;
        CKorvexStatement st(*GKorvexSeasonDBClient::GetDatabase(),
                            "SELECT * FROM SEASON WHERE COMPID = ? AND PERIODNUM = ? ORDER BY PLRID");
        st.Bind(1, static_cast<int64_t>(ids.compId));
        st.Bind(2, static_cast<int64_t>(n));
        while (st.Step()) {
            for (int c = 0; c < st.ColumnCount(); ++c)
                if (st.ColumnName(c) != "PERIODNUM") out += st.ColumnName(c) + "=" + st.ColumnText(c) + ",";
            out += "\n";
        }
        return out + "score " + std::to_string(Score(n, home)) + "-" + std::to_string(Score(n, visitor));
    };
    EXPECT_EQ(rows(1), rows(2));
    EXPECT_EQ(Score(2, home), 2);
    EXPECT_EQ(Score(2, visitor), 2);
    ExpectKeptThroughRebuildAndReopen();
    EXPECT_EQ(rows(1), rows(2));
}

// A replay and a Rally Score switch have nothing to type: clicked in the
// list (to look at them, or to add a commentary), the panel shows them and
// Esc leaves them, as it leaves any play, back at the next serve. The keys
// stayed with the list and the panel kept the play shown: no serve field,
// the court lists of the play's time.
TEST_F(ReplayCrossings, AReplayOrASwitchClickedInTheListIsLeftWithEsc) {
    ChooseServingTeam(true);
    const TPlrID server = ServeField();
    ServeReceived(v[1]);
    AttackDug(v[2], h[3]);
    Replay();
    Menu(ID_GAME_RALLY_SCORE);  // side-out scoring
    Ace(v[4]);                  // home 1-0
    ExpectServer(server, "before the clicks");
    const struct SCase {
        const char* name;
        CKorvexSegment* play;
    } cases[] = {{"the replay", Rally(1, 1)->GetTailSegment()},
                 {"the switch", Rally(1, 1)->GetNextEvent()->GetHeadSegment()}};
    ASSERT_EQ(cases[0].play->GetPlayType(), CPlixSegment::kReplay);
    ASSERT_EQ(cases[1].play->GetPlayType(), CPlixSegment::kRallyScoringSwitch);
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        ClickInList(c.play);
        ASSERT_TRUE(Panel().GetEditMode());
        Key(Qt::Key_Escape);
        EXPECT_FALSE(Panel().GetEditMode());
        ExpectServer(server, "left with Esc");
        // A commentary added on the way changes nothing of that.
        ClickInList(c.play);
        ui.promptAnswers.push_back("looked at");
        Menu(ID_EDIT_COMMENTARY);
        EXPECT_TRUE(ui.promptAnswers.empty());
        Key(Qt::Key_Escape);
        EXPECT_FALSE(Panel().GetEditMode());
        EXPECT_EQ(c.play->GetCommentary(), "looked at");
        ExpectServer(server, "a commentary added, left with Esc");
    }
    EXPECT_EQ(Score(1, home), 1);
    EXPECT_EQ(Score(1, visitor), 0);
}

// A play of a replayed rally changed into a replay in the panel (clicked in
// the list, F9): it is now the rally's first replay, so the plays after it
// count and those before it count for nobody, as Rebuild Stats has them.
// The replays taken out of the list one by one: the rally counts as the
// replays left say.
TEST_F(ReplayCrossings, APlayChangedIntoAReplayThenTheReplaysTakenOut) {
    ChooseServingTeam(true);
    const TPlrID server = ServeField();
    ServeReceived(v[1]);
    AttackDug(v[2], h[3]);
    AttackDug(h[2], v[4]);
    AttackDug(v[3], h[5]);
    Replay();
    const std::vector<TPlrID> all = {server, v[1], v[2], h[3], h[2], v[4], v[3], h[5]};
    ASSERT_EQ(Figures(all), Zeros(all));
    CKorvexEvent* rally = Rally(1, 1);
    CKorvexSegment* attack = rally->GetHeadSegment()->GetNextSegment();

    ClickInList(attack);
    ASSERT_TRUE(Panel().GetEditMode());
    Replay();
    ASSERT_FALSE(Panel().GetEditMode());
    ASSERT_EQ(attack->GetPlayType(), CPlixSegment::kReplay);
    const std::string after = Tallied(all, {{h[2], "OA"}, {v[4], "DIG"}, {v[3], "OA"}, {h[5], "DIG"}});
    EXPECT_EQ(Figures(all), after);
    ExpectListsShowGame(1);
    EXPECT_EQ(Score(1, home), 0);
    EXPECT_EQ(Score(1, visitor), 0);
    ExpectServer(server, "after the change");
    ExpectKeptThroughRebuildAndReopen();
    EXPECT_EQ(Figures(all), after);

    // The new replay taken out of the list: the replay at the end is the
    // rally's first again, and the rally counts for nobody.
    ClickInList(Rally(1, 1)->GetHeadSegment()->GetNextSegment());
    Menu(ID_EDIT_DELETE_PLAY);
    ExpectListsShowGame(1);
    EXPECT_EQ(Figures(all), Zeros(all));
    ExpectServer(server, "the new replay taken out");
    ExpectKeptThroughRebuildAndReopen();
    EXPECT_EQ(Figures(all), Zeros(all));

    // And the replay at the end: the rally was played out, every play left
    // counts.
    ClickInList(Rally(1, 1)->GetTailSegment());
    ASSERT_EQ(Rally(1, 1)->GetTailSegment()->GetPlayType(), CPlixSegment::kReplay);
    Menu(ID_EDIT_DELETE_PLAY);
    ExpectListsShowGame(1);
    const std::string played =
        Tallied(all, {{server, "SO"}, {v[1], "REC"}, {h[2], "OA"}, {v[4], "DIG"}, {v[3], "OA"}, {h[5], "DIG"}});
    EXPECT_EQ(Figures(all), played);
    ExpectKeptThroughRebuildAndReopen();
    EXPECT_EQ(Figures(all), played);
}

// A play put into a replayed rally from the list (Insert Play) and made a
// replay (F9): the plays after it count, those before it count for nobody.
TEST_F(ReplayCrossings, AReplayPutIntoAReplayedRally) {
    ChooseServingTeam(true);
    const TPlrID server = ServeField();
    ServeReceived(v[1]);
    AttackDug(v[2], h[3]);
    AttackDug(h[2], v[4]);
    Replay();
    const std::vector<TPlrID> all = {server, v[1], v[2], h[3], h[2], v[4]};
    ASSERT_EQ(Figures(all), Zeros(all));

    CKorvexSegment* second = Rally(1, 1)->GetTailSegment()->GetPrevSegment();
    ClickInList(second);
    ASSERT_TRUE(Offered(ID_EDIT_INSERT_PLAY));
    Menu(ID_EDIT_INSERT_PLAY);
    ASSERT_TRUE(Panel().GetEditMode());
    Replay();
    ASSERT_FALSE(Panel().GetEditMode());
    ASSERT_EQ(second->GetPrevSegment()->GetPlayType(), CPlixSegment::kReplay);
    const std::string after = Tallied(all, {{h[2], "OA"}, {v[4], "DIG"}});
    EXPECT_EQ(Figures(all), after);
    ExpectListsShowGame(1);
    ExpectServer(server, "after the replay put in");
    ExpectKeptThroughRebuildAndReopen();
    EXPECT_EQ(Figures(all), after);
}

}  // namespace replay_crossings
