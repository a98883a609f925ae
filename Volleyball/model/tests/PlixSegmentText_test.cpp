/*
 * Checks the text a play produces for display and for the play-by-play report. The PlayText
 * fixture names five rostered players and builds single plays whose slots, commentary and team the
 * tests set. Play text combines the play wording, player numbers and names, team abbreviations and
 * the commentary, though some play types drop the commentary. End-of-game text reads the score of
 * the previous event in the game, and end-of-match text reads per-game scores. The report cell
 * escapes HTML and indents visitor plays.
 */
#include "Volleyball/model/GIPRec.h"
#include "Volleyball/model/testkit/PlayFixture.h"

namespace {

using namespace PlixPlay;

// An event whose running score after it is given by the test.
class CScoredEvent : public CKorvexEvent {
public:
    // The running score is fixed at construction, so tests can set the score an end-of-game play
    // reads without playing rallies.
    CScoredEvent(int home, int visitor, int rallies) : CKorvexEvent(eEventRally, 0), after(0, home, visitor, rallies) {}
    // Ignores the event's own plays and hands back the stored score.
    void ComputeGIP(IKorvexGIPRec& out) const override { out.CopyFrom(after); }
    GIPRec after;
};

// The five players are the home setter and attacker plus three visitors. `nobody` stays
// default-constructed and is used to leave a slot empty.
class PlayText : public PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        setter = Player(ids.homeTeam, 0);       // #1 Alvarez, HCH
        attacker = Player(ids.homeTeam, 1);     // #2 Brooks, HCH
        defender = Player(ids.visitorTeam, 0);  // #2 Bennett, RVR
        second = Player(ids.visitorTeam, 1);    // #3 Castillo, RVR
        third = Player(ids.visitorTeam, 2);     // #4 Sorensen, RVR
    }
    // Builds a detached play, defaulting to the home team when no valid team is given, and returns
    // its text. The unique_ptr owns the play because it is never added to an event.
    std::string Text(int type, int sub, std::initializer_list<TPlrID> slots, const std::string& commentary = "",
                     TTmID team = TTmID()) {
        std::unique_ptr<CPlixSegment> play(MakePlay(team.IsValid() ? team : home, type, sub, slots));
        play->SetCommentary(commentary);
        return play->GetPlayText();
    }

    TPlrID setter, attacker, defender, second, third, nobody;
};

}  // namespace

TEST_F(PlayText, ServesAttacksAndTheirOutcomes) {
    struct Case {
        int type, sub;
        std::vector<TPlrID> slots;
        std::string commentary, expected;
    };
    // An empty commentary can still leave a trailing space, for example "Serve by " for a serve
    // with no slots. Block lists name the later blockers first and the slot-2 player last, joined
    // with ", and".
    const Case cases[] = {
        {kServe,
         kSubServeReceived,
         {nobody, attacker, defender},
         "",
         "Serve by #2 Brooks (HCH) reception by #2 Bennett (RVR)"},
        {kServe,
         kSubServeReceived,
         {nobody, attacker, defender},
         "deep",
         "Serve by #2 Brooks (HCH) reception by #2 Bennett (RVR) deep"},
        {kServe, kSubServeNoReception, {nobody, attacker}, "", "Serve by #2 Brooks (HCH)"},
        {kServe, kSubServeNoReception, {}, "", "Serve by "},
        {2,
         15,
         {setter, attacker, defender},
         "",
         "Attack by #2 Brooks assist attempt by #1 Alvarez (HCH) dug by #2 Bennett (RVR)"},
        {2,
         16,
         {nobody, attacker, defender, second, third},
         "",
         "Attack by #2 Brooks (HCH) blocked back by #3 Castillo, #4 Sorensen, and #2 Bennett (RVR)"},
        {2,
         16,
         {nobody, attacker, defender, nobody, third},
         "",
         "Attack by #2 Brooks (HCH) blocked back by #4 Sorensen, and #2 Bennett (RVR)"},
        {kAttack, kSubAttackBlockedBack, {nobody, attacker}, "", "Attack by #2 Brooks (HCH) blocked back"},
        {kServiceAce,
         kSubAceReceptionError,
         {nobody, attacker, defender},
         "",
         "Service ace by #2 Brooks (HCH) reception error by #2 Bennett (RVR)"},
        {kServiceAce,
         kSubAceReceptionError,
         {nobody, attacker},
         "",
         "Service ace by #2 Brooks (HCH) reception error by "},
        {kServiceError, kSubNoDetail, {nobody, attacker}, "", "Service error by #2 Brooks (HCH)"},
        {kServiceError, kSubNoDetail, {nobody, attacker, defender}, "", "Service error by #2 Brooks (HCH) (RVR)"},
        {kServiceError, kSubNone, {nobody, attacker}, "long", "Service error by #2 Brooks (HCH) long"},
        {kKill, kSubKillAssisted, {setter, attacker}, "", "Kill by #2 Brooks assist by #1 Alvarez (HCH)"},
        {kKill, kSubKillAssisted, {nobody, attacker}, "", "Kill by #2 Brooks (HCH)"},
        {5,
         6,
         {setter, attacker, defender},
         "",
         "Kill by #2 Brooks assist by #1 Alvarez (HCH) block error by #2 Bennett (RVR)"},
        {5,
         7,
         {setter, attacker, defender},
         "",
         "Kill by #2 Brooks assist by #1 Alvarez (HCH) BHE by #2 Bennett (RVR)"},
        {kAttackError,
         kSubAttackError,
         {setter, attacker},
         "",
         "Attack error by #2 Brooks assist attempt by #1 Alvarez (HCH)"},
        {6,
         9,
         {nobody, attacker, defender, second},
         "",
         "Attack error by #2 Brooks (HCH) block by #3 Castillo, #2 Bennett (RVR)"},
        {6,
         9,
         {setter, attacker, defender, second, third},
         "wide",
         "Attack error by #2 Brooks assist attempt by #1 Alvarez (HCH) block by #3 Castillo, #4 Sorensen, and #2 "
         "Bennett (RVR) wide"},
    };
    // Each case builds a fresh home play and sets slots by their index in the case, so `nobody`
    // entries leave gaps.
    for (const Case& c : cases) {
        std::unique_ptr<CPlixSegment> play(new CPlixSegment(home, c.type, c.sub));
        for (size_t slot = 0; slot < c.slots.size(); ++slot)
            play->SetPlayer(static_cast<int>(slot), c.slots[slot].GetValue());
        play->SetCommentary(c.commentary);
        EXPECT_EQ(play->GetPlayText(), c.expected) << c.type << "/" << c.sub;
    }
}

TEST_F(PlayText, ErrorsCardsAndOtherPlays) {
    // Team players stand for a whole team. Cards to the coach, bench or crowd and time-outs print
    // that team's abbreviation.
    TPlrID visitorTeamPlayer = visitor.GetTeamPlayer(), homeTeamPlayer = home.GetTeamPlayer();
    // Ball-handling errors, set errors, cards and free balls do not add the commentary, as the
    // "ignored" cases show.
    EXPECT_EQ(Text(kBallHandlingError, kSubBallHandling, {setter}, "ignored"), "BHE by #1 Alvarez (HCH)");
    EXPECT_EQ(Text(kBallHandlingError, kSubSetErrorBallHandling, {setter}), "Set Error (BHE) by #1 Alvarez (HCH)");
    EXPECT_EQ(Text(kBallHandlingError, kSubBallHandling, {}), "BHE by # ");
    EXPECT_EQ(Text(kSetError, kSubSetError, {setter}, "ignored"), "Set Error by #1 Alvarez (HCH)");
    EXPECT_EQ(Text(kSetError, kSubSetError, {}), "Set Error by # ");

    EXPECT_EQ(Text(kPoint, kSubNone, {}), "Point ");
    EXPECT_EQ(Text(kPoint, kSubNone, {}, "net"), "Point net");
    EXPECT_EQ(Text(kSideOut, kSubNone, {}), "Side Out ");
    EXPECT_EQ(Text(kReplay, kSubNoDetail, {}), "Replay ");
    EXPECT_EQ(Text(kReplay, kSubNoDetail, {}, "ball in"), "Replay ball in");

    EXPECT_EQ(Text(kYellowCard, kSubCardPlayer, {nobody, attacker}, "ignored"),
              "Yellow Card Received By #2 Brooks (HCH)");
    EXPECT_EQ(Text(kRedCard, kSubCardPlayer, {nobody, attacker}), "Red Card Received By #2 Brooks (HCH)");
    EXPECT_EQ(Text(kYellowCard, kSubCardPlayer, {}), "Yellow Card Received By # ");
    EXPECT_EQ(Text(kRedCard, kSubCardCoach, {visitorTeamPlayer}), "Red Card Received By RVR Coach");
    EXPECT_EQ(Text(kYellowCard, kSubCardBench, {visitorTeamPlayer}), "Yellow Card Received By RVR Bench");
    EXPECT_EQ(Text(kYellowCard, kSubCardCrowd, {homeTeamPlayer}), "Yellow Card Received By HCH Crowd");
    EXPECT_EQ(Text(kYellowCard, kSubCardCoach, {}), "Yellow Card Received By  Coach");
    EXPECT_EQ(Text(kYellowCard, kSubNone, {attacker}), "Yellow Card Received By ");
    EXPECT_EQ(Text(kRedCard, kSubNone, {}), "Red Card Received By ");

    EXPECT_EQ(Text(kSubOrStarter, kSubSubstitution, {nobody, attacker, setter}), "#2 Brooks in for #1 Alvarez ");
    EXPECT_EQ(Text(kSubOrStarter, kSubSubstitution, {nobody, attacker, setter}, "injury"),
              "#2 Brooks in for #1 Alvarez injury");
    EXPECT_EQ(Text(kSubOrStarter, kSubSubstitution, {}), "#  in for #  ");
    // The starter's third slot holds a position, printed one higher: TPlrID(0) gives position 1
    // and TPlrID(5) gives position 6.
    EXPECT_EQ(Text(kSubOrStarter, kSubStarter, {nobody, attacker, TPlrID(0)}), "#2 Brooks starting at position 1 ");
    EXPECT_EQ(Text(kSubOrStarter, kSubStarter, {nobody, attacker, TPlrID(5)}, "libero"),
              "#2 Brooks starting at position 6 libero");
    EXPECT_EQ(Text(kSubOrStarter, kSubStarter, {}), " starting at position 1 ");

    EXPECT_EQ(Text(kHomeTimeOut, kSubNoDetail, {nobody, homeTeamPlayer}), "Time Out Taken By HCH ");
    EXPECT_EQ(Text(kVisitorTimeOut, kSubNoDetail, {nobody, visitorTeamPlayer}, "coach"), "Time Out Taken By RVR coach");
    EXPECT_EQ(Text(kVisitorTimeOut, kSubNoDetail, {}), "Time Out Taken By  ");

    EXPECT_EQ(Text(kRallyScoringSwitch, kSubRallyScoringOn, {}), "Start Rally Scoring ");
    EXPECT_EQ(Text(kRallyScoringSwitch, kSubRallyScoringOff, {}, "x"), "End Rally Scoring x");
    EXPECT_EQ(Text(kDummyPlay, kSubNoDetail, {}), "Dummy Play ");
    EXPECT_EQ(Text(kFreeBall, kSubNoDetail, {}, "ignored", visitor),
              "RVR keeps the ball in play and sends a free ball over the net");
    // Both kUnset and one past kLastPlayType fall back to "Unknown Play Type", and both keep the
    // commentary.
    EXPECT_EQ(Text(kUnset, kSubNone, {}), "Unknown Play Type ");
    EXPECT_EQ(Text(kLastPlayType + 1, kSubNone, {}, "odd"), "Unknown Play Type odd");
}

TEST_F(PlayText, EndOfGameShowsTheScoreAfterTheEventBefore) {
    // Game 2's last rally ends home 23, visitor 25, after 48 rallies. The end-of-game play reads
    // this score, not one from its own event.
    AddEvent(2, eEventRally, home, new CScoredEvent(23, 25, 48));
    CKorvexEvent* end = AddEvent(2, eEventEndOfPeriod, TTmID());
    CPlixSegment* won = AddPlay(end, visitor, kEndOfGame, kSubNone);
    EXPECT_EQ(won->GetPlayText(), "RVR wins 25 - 23 in 48 rallies");
    // A play with no team is reported as a tie, but it still shows the score of the event before.
    CPlixSegment* tie = AddPlay(end, TTmID(), kEndOfGame, kSubNone);
    EXPECT_EQ(tie->GetPlayText(), "Tie 25 - 23 in 48 rallies");

    AddEvent(3, eEventRally, home, new CScoredEvent(25, 20, 45));
    CPlixSegment* homeWin = AddPlay(AddEvent(3, eEventEndOfPeriod, TTmID()), home, kEndOfGame, kSubNone);
    EXPECT_EQ(homeWin->GetPlayText(), "HCH wins 25 - 20 in 45 rallies");

    // The first event of its game: the empty score.
    CPlixSegment* first = AddPlay(AddEvent(4, eEventEndOfPeriod, TTmID()), TTmID(), kEndOfGame, kSubNone);
    EXPECT_EQ(first->GetPlayText(), "Tie 0 - 0 in -1 rallies");
}

TEST_F(PlayText, EndOfMatchCountsTheGamesEachTeamWon) {
    // Four games are played, so the end-of-match count reads four rows from PERIODS for each team.
    db->ExecuteRaw("UPDATE COMPETITIONS SET NUMPERIODS = 4");
    const int scores[][2] = {{25, 20}, {18, 25}, {25, 23}, {25, 10}};  // home, visitor
    for (int g = 0; g < 4; ++g) {
        // The same statement is reused: Reset between the home and visitor inserts lets it be
        // bound again.
        CKorvexStatement st(*db, "INSERT OR REPLACE INTO PERIODS (COMPID, TMID, PERIODNUM, SCORE) VALUES (?, ?, ?, ?)");
        st.Bind(1, static_cast<int64_t>(ids.compId))
            .Bind(2, static_cast<int64_t>(ids.homeTeam))
            .Bind(3, g + 1)
            .Bind(4, scores[g][0]);
        st.Run();
        st.Reset();
        st.Bind(1, static_cast<int64_t>(ids.compId))
            .Bind(2, static_cast<int64_t>(ids.visitorTeam))
            .Bind(3, g + 1)
            .Bind(4, scores[g][1]);
        st.Run();
    }
    // Home wins games 1, 3 and 4 and the visitor wins game 2, which gives 3 - 1.
    EXPECT_EQ(Text(kEndOfMatch, kSubNone, {}, "ignored"), "Match Over: 3 - 1");
    // Once the competition is closed, the count reads no games and shows 0 - 0.
    GKorvexActiveCompClient::CloseComp();
    EXPECT_EQ(Text(kEndOfMatch, kSubNone, {}), "Match Over: 0 - 0");
}

TEST_F(PlayText, ReportCellIndentsTheVisitorAndEscapesNamesAndCommentary) {
    TPlrID oneill = Player(ids.visitorTeam, 8);  // #13 Clara O'Neill
    // Renames the attacker so the report cell has to escape '&', '<' and '>'.
    db->ExecuteRaw("UPDATE ROSTERS SET LASTNAME = 'Brooks & <Co>' WHERE LASTNAME = 'Brooks'");

    std::unique_ptr<CPlixSegment> visitorPlay(MakePlay(visitor, kKill, kSubKillAssisted, {nobody, oneill}));
    visitorPlay->SetCommentary("a \"clean\" <b>kill</b>");
    // The plain play text keeps quotes and tags as typed; only the report cell escapes them.
    EXPECT_EQ(visitorPlay->GetPlayText(), "Kill by #13 O'Neill (RVR) a \"clean\" <b>kill</b>");
    TPlixPbpCellRow row;
    // AddPbpTextCell appends one cell per call, so the visitor play is row[0] and the home play is
    // row[1].
    visitorPlay->AddPbpTextCell(row);
    std::unique_ptr<CPlixSegment> homePlay(MakePlay(home, kServiceAce, kSubAceReceptionError, {nobody, attacker}));
    homePlay->AddPbpTextCell(row);

    ASSERT_EQ(row.size(), 2u);
    // A visitor play is prefixed with ten non-breaking spaces, and the apostrophe, quotes and
    // angle brackets are turned into HTML entities.
    EXPECT_EQ(
        row[0].text,
        "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;Kill by #13 O&#39;Neill (RVR) a &quot;clean&quot; "
        "&lt;b&gt;kill&lt;/b&gt;");
    EXPECT_EQ(row[0].hAlign, "LEFT");
    // The home play gets no indent, and both cells are left-aligned.
    EXPECT_EQ(row[1].text, "Service ace by #2 Brooks &amp; &lt;Co&gt; (HCH) reception error by ");
    EXPECT_EQ(row[1].hAlign, "LEFT");
}
