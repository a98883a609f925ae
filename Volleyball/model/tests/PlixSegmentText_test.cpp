#include "Volleyball/model/GIPRec.h"
#include "Volleyball/model/testkit/PlayFixture.h"

namespace {

// An event whose running score after it is given by the test.
class CScoredEvent : public CKorvexEvent {
public:
    CScoredEvent(int home, int visitor, int rallies) : CKorvexEvent(1, 0), after(0, home, visitor, rallies) {}
    void ComputeGIP(IKorvexGIPRec& out) const override { out.CopyFrom(after); }
    GIPRec after;
};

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
    const Case cases[] = {
        {1, 1, {nobody, attacker, defender}, "", "Serve by #2 Brooks (HCH) reception by #2 Bennett (RVR)"},
        {1, 1, {nobody, attacker, defender}, "deep", "Serve by #2 Brooks (HCH) reception by #2 Bennett (RVR) deep"},
        {1, 2, {nobody, attacker}, "", "Serve by #2 Brooks (HCH)"},
        {1, 2, {}, "", "Serve by "},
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
        {2, 16, {nobody, attacker}, "", "Attack by #2 Brooks (HCH) blocked back"},
        {3, 3, {nobody, attacker, defender}, "", "Service ace by #2 Brooks (HCH) reception error by #2 Bennett (RVR)"},
        {3, 3, {nobody, attacker}, "", "Service ace by #2 Brooks (HCH) reception error by "},
        {4, 25, {nobody, attacker}, "", "Service error by #2 Brooks (HCH)"},
        {4, 25, {nobody, attacker, defender}, "", "Service error by #2 Brooks (HCH) (RVR)"},
        {4, 0, {nobody, attacker}, "long", "Service error by #2 Brooks (HCH) long"},
        {5, 5, {setter, attacker}, "", "Kill by #2 Brooks assist by #1 Alvarez (HCH)"},
        {5, 5, {nobody, attacker}, "", "Kill by #2 Brooks (HCH)"},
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
        {6, 8, {setter, attacker}, "", "Attack error by #2 Brooks assist attempt by #1 Alvarez (HCH)"},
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
    for (const Case& c : cases) {
        std::unique_ptr<CPlixSegment> play(new CPlixSegment(home, c.type, c.sub));
        for (size_t slot = 0; slot < c.slots.size(); ++slot)
            play->SetPlayer(static_cast<int>(slot), c.slots[slot].GetValue());
        play->SetCommentary(c.commentary);
        EXPECT_EQ(play->GetPlayText(), c.expected) << c.type << "/" << c.sub;
    }
}

TEST_F(PlayText, ErrorsCardsAndOtherPlays) {
    TPlrID visitorTeamPlayer = visitor.GetTeamPlayer(), homeTeamPlayer = home.GetTeamPlayer();
    EXPECT_EQ(Text(7, 13, {setter}, "ignored"), "BHE by #1 Alvarez (HCH)");
    EXPECT_EQ(Text(7, 27, {setter}), "Set Error (BHE) by #1 Alvarez (HCH)");
    EXPECT_EQ(Text(7, 13, {}), "BHE by # ");
    EXPECT_EQ(Text(20, 26, {setter}, "ignored"), "Set Error by #1 Alvarez (HCH)");
    EXPECT_EQ(Text(20, 26, {}), "Set Error by # ");

    EXPECT_EQ(Text(8, 0, {}), "Point ");
    EXPECT_EQ(Text(8, 0, {}, "net"), "Point net");
    EXPECT_EQ(Text(9, 0, {}), "Side Out ");
    EXPECT_EQ(Text(10, 25, {}), "Replay ");
    EXPECT_EQ(Text(10, 25, {}, "ball in"), "Replay ball in");

    EXPECT_EQ(Text(11, 19, {nobody, attacker}, "ignored"), "Yellow Card Received By #2 Brooks (HCH)");
    EXPECT_EQ(Text(13, 19, {nobody, attacker}), "Red Card Received By #2 Brooks (HCH)");
    EXPECT_EQ(Text(11, 19, {}), "Yellow Card Received By # ");
    EXPECT_EQ(Text(13, 20, {visitorTeamPlayer}), "Red Card Received By RVR Coach");
    EXPECT_EQ(Text(11, 21, {visitorTeamPlayer}), "Yellow Card Received By RVR Bench");
    EXPECT_EQ(Text(11, 22, {homeTeamPlayer}), "Yellow Card Received By HCH Crowd");
    EXPECT_EQ(Text(11, 20, {}), "Yellow Card Received By  Coach");
    EXPECT_EQ(Text(11, 0, {attacker}), "Yellow Card Received By ");
    EXPECT_EQ(Text(13, 0, {}), "Red Card Received By ");

    EXPECT_EQ(Text(12, 18, {nobody, attacker, setter}), "#2 Brooks in for #1 Alvarez ");
    EXPECT_EQ(Text(12, 18, {nobody, attacker, setter}, "injury"), "#2 Brooks in for #1 Alvarez injury");
    EXPECT_EQ(Text(12, 18, {}), "#  in for #  ");
    EXPECT_EQ(Text(12, 17, {nobody, attacker, TPlrID(0)}), "#2 Brooks starting at position 1 ");
    EXPECT_EQ(Text(12, 17, {nobody, attacker, TPlrID(5)}, "libero"), "#2 Brooks starting at position 6 libero");
    EXPECT_EQ(Text(12, 17, {}), " starting at position 1 ");

    EXPECT_EQ(Text(14, 25, {nobody, homeTeamPlayer}), "Time Out Taken By HCH ");
    EXPECT_EQ(Text(15, 25, {nobody, visitorTeamPlayer}, "coach"), "Time Out Taken By RVR coach");
    EXPECT_EQ(Text(15, 25, {}), "Time Out Taken By  ");

    EXPECT_EQ(Text(18, 23, {}), "Start Rally Scoring ");
    EXPECT_EQ(Text(18, 24, {}, "x"), "End Rally Scoring x");
    EXPECT_EQ(Text(19, 25, {}), "Dummy Play ");
    EXPECT_EQ(Text(21, 25, {}, "ignored", visitor), "RVR keeps the ball in play and sends a free ball over the net");
    EXPECT_EQ(Text(0, 0, {}), "Unknown Play Type ");
    EXPECT_EQ(Text(22, 0, {}, "odd"), "Unknown Play Type odd");
}

TEST_F(PlayText, EndOfGameShowsTheScoreAfterTheEventBefore) {
    AddEvent(2, 1, home, new CScoredEvent(23, 25, 48));
    CKorvexEvent* end = AddEvent(2, 5, TTmID());
    CPlixSegment* won = AddPlay(end, visitor, 16, 0);
    EXPECT_EQ(won->GetPlayText(), "RVR wins 25 - 23 in 48 rallies");
    CPlixSegment* tie = AddPlay(end, TTmID(), 16, 0);
    EXPECT_EQ(tie->GetPlayText(), "Tie 25 - 23 in 48 rallies");

    AddEvent(3, 1, home, new CScoredEvent(25, 20, 45));
    CPlixSegment* homeWin = AddPlay(AddEvent(3, 5, TTmID()), home, 16, 0);
    EXPECT_EQ(homeWin->GetPlayText(), "HCH wins 25 - 20 in 45 rallies");

    // The first event of its game: the empty score.
    CPlixSegment* first = AddPlay(AddEvent(4, 5, TTmID()), TTmID(), 16, 0);
    EXPECT_EQ(first->GetPlayText(), "Tie 0 - 0 in -1 rallies");
}

TEST_F(PlayText, EndOfMatchCountsTheGamesEachTeamWon) {
    db->ExecuteRaw("UPDATE COMPETITIONS SET NUMPERIODS = 4");
    const int scores[][2] = {{25, 20}, {18, 25}, {25, 23}, {25, 10}};  // home, visitor
    for (int g = 0; g < 4; ++g) {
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
    EXPECT_EQ(Text(17, 0, {}, "ignored"), "Match Over: 3 - 1");
    GKorvexActiveCompClient::CloseComp();
    EXPECT_EQ(Text(17, 0, {}), "Match Over: 0 - 0");
}

TEST_F(PlayText, ReportCellIndentsTheVisitorAndEscapesNamesAndCommentary) {
    TPlrID oneill = Player(ids.visitorTeam, 8);  // #13 Clara O'Neill
    db->ExecuteRaw("UPDATE ROSTERS SET LASTNAME = 'Brooks & <Co>' WHERE LASTNAME = 'Brooks'");

    std::unique_ptr<CPlixSegment> visitorPlay(MakePlay(visitor, 5, 5, {nobody, oneill}));
    visitorPlay->SetCommentary("a \"clean\" <b>kill</b>");
    EXPECT_EQ(visitorPlay->GetPlayText(), "Kill by #13 O'Neill (RVR) a \"clean\" <b>kill</b>");
    TPlixPbpCellRow row;
    visitorPlay->AddPbpTextCell(row);
    std::unique_ptr<CPlixSegment> homePlay(MakePlay(home, 3, 3, {nobody, attacker}));
    homePlay->AddPbpTextCell(row);

    ASSERT_EQ(row.size(), 2u);
    EXPECT_EQ(
        row[0].text,
        "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;Kill by #13 O&#39;Neill (RVR) a &quot;clean&quot; "
        "&lt;b&gt;kill&lt;/b&gt;");
    EXPECT_EQ(row[0].hAlign, "LEFT");
    EXPECT_EQ(row[1].text, "Service ace by #2 Brooks &amp; &lt;Co&gt; (HCH) reception error by ");
    EXPECT_EQ(row[1].hAlign, "LEFT");
}
