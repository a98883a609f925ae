// A finished match corrected from the play-by-play list of the real main
// window, offscreen: plays of a game already ended chosen in the list and
// changed in the panel so that the other team wins the game. The rules
// (rally scoring to 25, by two) say who won; the line ending the game, the
// match's end, the season's game scores, Balance and the match opened
// again must all say the same.

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QTest>

#include "Korvex/core/pbp/KorvexCompetition.h"
#include "Korvex/core/pbp/KorvexEvent.h"
#include "Korvex/core/pbp/KorvexPeriod.h"
#include "Korvex/core/pbp/KorvexSegment.h"
#include "Platform/Format.h"
#include "Volleyball/app/PlixDlgBalance.h"
#include "Volleyball/app/PlixDlgRulesCfg.h"
#include "Volleyball/app/tests/ScorerAtWindow.h"
#include "Volleyball/model/PlixSegment.h"
#include "Volleyball/model/testkit/ReferenceScorer.h"

namespace game_winner_edited {

class GameWinnerEdited : public ScorerAtWindow {
protected:
    // Game 1 as typed: 23 rounds of a home service error and a visitors'
    // service error (23-23), then two home aces: 25-23 for the home side,
    // and Match Finished.
    void GameOneWonByHome() {
        SaveRallyScoringGames({true});  // game 1 scored rally by rally
        TypeLineups();
        ChooseServingTeam(true);
        for (int n = 0; n < 23; ++n) {
            ServiceError();
            ServiceError();
        }
        receiver = Court(visitor)[2];
        Ace(receiver);
        Ace(receiver);
        ASSERT_EQ(Score(1, home), 25);
        ASSERT_EQ(Score(1, visitor), 23);
        Menu(ID_GAME_MATCH_FINISHED);
        ASSERT_TRUE(GKorvexActiveCompClient::IsCompFinished());
    }
    CKorvexEvent* LastEventOfKind(int kind) {
        CKorvexEvent* found = nullptr;
        for (CKorvexPeriod* g = Game(1); g; g = g->GetNextPeriod())
            for (CKorvexEvent* e = g->GetHeadEvent(); e; e = e->GetNextEvent())
                if (e->GetEventType() == kind) found = e;
        return found;
    }
    // An ace of the list chosen and turned into a service error in the
    // panel: the receiver had not erred, the server had.
    void AceMadeServiceError(CKorvexEvent* rally) {
        ASSERT_NE(rally, nullptr);
        ASSERT_EQ(rally->GetHeadSegment()->GetPlayType(), CPlixSegment::kServiceAce);
        ClickInList(rally->GetHeadSegment());
        ASSERT_TRUE(Panel().GetEditMode());
        Key(Qt::Key_E);
        Key(Qt::Key_Return);
        ASSERT_FALSE(Panel().GetEditMode());
        ASSERT_EQ(rally->GetHeadSegment()->GetPlayType(), CPlixSegment::kServiceError);
    }
    // What the list shows on an object's row.
    std::string ListText(const IZorLibEditableObject* obj) {
        const QModelIndex item = view->GetTree().FindItem(obj);
        return item.isValid() ? item.data().toString().toStdString() : std::string("(not listed)");
    }
    // Game 1 won 25-23 by `winner`, as the window, the play-by-play and the
    // season have it.
    void ExpectGameOneWonBy(TTmID winner, const char* when) {
        SCOPED_TRACE(when);
        const TTmID loser = winner == home ? visitor : home;
        EXPECT_EQ(Score(1, winner), 25);
        EXPECT_EQ(Score(1, loser), 23);
        EXPECT_EQ(LineCell(winner, 1), "25");
        EXPECT_EQ(LineCell(loser, 1), "23");
        CKorvexEvent* gameEnd = LastEventOfKind(eEventEndOfPeriod);
        ASSERT_NE(gameEnd, nullptr);
        ASSERT_NE(gameEnd->GetHeadSegment(), nullptr);
        EXPECT_EQ(TTmID(gameEnd->GetHeadSegment()->GetTMID()), winner) << "the end of game 1 names the other team";
        EXPECT_EQ(ListText(gameEnd->GetHeadSegment()).rfind(winner.GetAbbr() + " wins 25 - 23", 0), 0u)
            << ListText(gameEnd->GetHeadSegment());
        CKorvexEvent* matchEnd = LastEventOfKind(eEventEndOfComp);
        ASSERT_NE(matchEnd, nullptr);
        EXPECT_EQ(TTmID(matchEnd->GetTeamid()), winner) << "the match's end names the other team";
        ASSERT_NE(matchEnd->GetHeadSegment(), nullptr);
        EXPECT_EQ(TTmID(matchEnd->GetHeadSegment()->GetTMID()), winner);
        const std::string over = winner == home ? "Match Over: 1 - 0" : "Match Over: 0 - 1";
        EXPECT_EQ(Trim(matchEnd->GetHeadSegment()->GetPlayText()), over);
    }
    // Game Control > Balance, both pages read as shown.
    std::vector<CPlixDlgBalance::SResult> Balance() {
        std::vector<CPlixDlgBalance::SResult> pages;
        WhenShown<QDialog>([&](QDialog* sheet) {
            for (CPlixDlgBalance* page : sheet->findChildren<CPlixDlgBalance*>()) pages.push_back(page->GetResult());
            sheet->reject();
        });
        Menu(ID_GAME_BALANCE);
        return pages;
    }

    TPlrID receiver;
};

TEST_F(GameWinnerEdited, TwoAcesMadeServiceErrorsGiveTheGameAndTheMatchToTheOtherTeam) {
    GameOneWonByHome();
    ExpectGameOneWonBy(home, "as typed");
    Menu(ID_FILE_CLOSE_MATCH);
    OpenMatchFromMenu();

    // The scorer finds that the last two rallies were home service errors.
    AceMadeServiceError(Rally(1, 47));
    AceMadeServiceError(Rally(1, 48));
    ExpectGameOneWonBy(visitor, "after the two edits");
    for (TPlrID p : h) EXPECT_EQ(Stat(1, p, "SA"), 0) << p.GetTrimmedJerseyNumber();
    EXPECT_EQ(Stat(1, receiver, "RE"), 0);

    // Balance: no ace left, and no reception error; both pages pass row 1.
    const std::vector<CPlixDlgBalance::SResult> pages = Balance();
    ASSERT_EQ(pages.size(), 2u);
    for (const CPlixDlgBalance::SResult& page : pages) {
        EXPECT_EQ(page.Text(1042), "0");
        EXPECT_EQ(page.Text(1068), "0");
        EXPECT_TRUE(page.pass[0]);
    }

    // Rebuild Stats finds the same; so does the match opened again.
    const std::string stored = MatchFigures();
    ui.answers.push_back(IDYES);
    Menu(ID_EDIT_REBUILD_STATS);
    ui.answers.clear();
    EXPECT_EQ(MatchFigures(), stored);
    ExpectGameOneWonBy(visitor, "after Rebuild Stats");
    Menu(ID_FILE_CLOSE_MATCH);
    OpenMatchFromMenu();
    ExpectGameOneWonBy(visitor, "the match opened again");
}

// A finished match's team entries carry the sets it had (the season's
// reports count a team's sets from them): a play of the match corrected in
// the list afterwards leaves them so, as Rebuild Stats has them.
TEST_F(GameWinnerEdited, APlayCorrectedAfterMatchFinishedKeepsTheTeamsSetsPlayed) {
    TypeLineups();
    ChooseServingTeam(true);
    receiver = Court(visitor)[1];
    for (int n = 0; n < 3; ++n) Ace(receiver);
    Menu(ID_GAME_MATCH_FINISHED);
    ASSERT_TRUE(GKorvexActiveCompClient::IsCompFinished());
    for (TTmID team : {home, visitor}) ASSERT_EQ(Stat(1, team.GetTeamPlayer(), "PLAYED"), 1);

    AceMadeServiceError(Rally(1, 2));
    EXPECT_EQ(Score(1, home), 2);
    for (TTmID team : {home, visitor})
        EXPECT_EQ(Stat(1, team.GetTeamPlayer(), "PLAYED"), 1) << "one set played, for " << team.GetAbbr();
    const std::string stored = MatchFigures();
    ui.answers.push_back(IDYES);
    Menu(ID_EDIT_REBUILD_STATS);
    ui.answers.clear();
    EXPECT_EQ(MatchFigures(), stored) << "Rebuild Stats changed the figures";
}

// Game 1 of a finished two-game match deleted from the list: one set is
// left, to the visitors, and the teams' entries carry that one.
TEST_F(GameWinnerEdited, AGameDeletedAfterMatchFinishedLeavesTheTeamsTheSetsLeft) {
    TypeLineups();
    ChooseServingTeam(true);
    for (int n = 0; n < 3; ++n) Ace(Court(visitor)[1]);
    Menu(ID_GAME_START_NEXT_GAME);
    Menu(ID_GAME_PREVIOUS_STARTERS);
    ChooseServingTeam(false);
    for (int n = 0; n < 2; ++n) Ace(Court(home)[1]);
    Menu(ID_GAME_MATCH_FINISHED);
    ASSERT_TRUE(GKorvexActiveCompClient::IsCompFinished());
    auto sets = [&](TTmID team) {
        return Scalar("SELECT COALESCE(SUM(PLAYED), 0) FROM SEASON WHERE COMPID = " + std::to_string(ids.compId) +
                      " AND PLRID = " + std::to_string(team.GetTeamPlayer().GetValue()));
    };
    for (TTmID team : {home, visitor}) ASSERT_EQ(sets(team), 2);

    ClickInList(Game(1));
    ui.answers.push_back(IDYES);
    Menu(ID_EDIT_DELETE_GAME);
    ui.answers.clear();
    EXPECT_EQ(Score(1, visitor), 2);
    for (TTmID team : {home, visitor}) EXPECT_EQ(sets(team), 1) << "one set left, for " << team.GetAbbr();
    CKorvexEvent* matchEnd = LastEventOfKind(eEventEndOfComp);
    ASSERT_NE(matchEnd, nullptr);
    EXPECT_EQ(TTmID(matchEnd->GetTeamid()), visitor);
    const std::string stored = MatchFigures();
    ui.answers.push_back(IDYES);
    Menu(ID_EDIT_REBUILD_STATS);
    ui.answers.clear();
    EXPECT_EQ(MatchFigures(), stored) << "Rebuild Stats changed the figures";
}

// Game 1 played in rally scoring, the season's rules then turned to
// side-out scoring for it, the match opened again and Rebuild Stats: the
// plays are scored again under the rules as they are now, and the rules
// give the game no winner. Its end says so, and the match's end counts the
// games won as rebuilt (the end kept naming the side that led before).
TEST_F(GameWinnerEdited, AGameRebuiltUnderChangedRulesNamesTheWinnerItsNewScoreGives) {
    using ESide = CReferenceScorer::ESide;
    const ESide kHome = CReferenceScorer::kHome, kVisitor = CReferenceScorer::kVisitor;
    PlayGameOneInRallyScoringAndFinish();
    const std::vector<ESide> rallies = {kHome, kHome, kVisitor, kVisitor, kHome};
    ASSERT_EQ(Score(1, home), 3);
    ASSERT_EQ(Score(1, visitor), 2);

    SaveRallyScoringGames({false});
    Menu(ID_FILE_CLOSE_MATCH);
    OpenMatchFromMenu();
    ui.answers = {IDYES};  // the rebuild tells the scores it changes
    Menu(ID_EDIT_REBUILD_STATS);
    ui.answers.clear();

    // The rules: game 1 scored side-out, game 2 as it was.
    CReferenceScorer model;
    model.StartGame();
    model.ChooseServe(kVisitor);
    for (ESide won : rallies) model.RallyWonBy(won);
    const int h1 = model.ScoreOf(1, kHome), v1 = model.ScoreOf(1, kVisitor);
    ASSERT_EQ(h1, v1) << "the rules give game 1 a winner";
    EXPECT_EQ(Score(1, home), h1);
    EXPECT_EQ(Score(1, visitor), v1);
    EXPECT_EQ(LineCell(home, 1), std::to_string(h1));
    CKorvexEvent* gameEnd = Game(1)->GetTailEvent();
    ASSERT_EQ(gameEnd->GetEventType(), eEventEndOfPeriod);
    EXPECT_FALSE(TTmID(gameEnd->GetHeadSegment()->GetTMID()).IsValid()) << "the end of game 1 names a winner";
    const std::string tie = "Tie " + std::to_string(h1) + " - " + std::to_string(v1);
    EXPECT_EQ(ListText(gameEnd->GetHeadSegment()).rfind(tie, 0), 0u) << ListText(gameEnd->GetHeadSegment());
    CKorvexEvent* matchEnd = LastEventOfKind(eEventEndOfComp);
    ASSERT_NE(matchEnd, nullptr);
    EXPECT_EQ(TTmID(matchEnd->GetTeamid()), home);  // game 2 alone is won
    EXPECT_EQ(Trim(matchEnd->GetHeadSegment()->GetPlayText()), "Match Over: 1 - 0");

    // The match file keeps it.
    Menu(ID_FILE_CLOSE_MATCH);
    OpenMatchFromMenu();
    gameEnd = Game(1)->GetTailEvent();
    EXPECT_FALSE(TTmID(gameEnd->GetHeadSegment()->GetTMID()).IsValid()) << "opened again";
}

// A serve inserted before the second rally of a game under way, made an ace
// in the panel: the game's score, the serve and the server are those of the
// rules with one more ace, and entry goes on from there.
TEST_F(GameWinnerEdited, AServeInsertedBeforeEarlierRalliesAndMadeAnAceScoresForItsTeam) {
    using ESide = CReferenceScorer::ESide;
    const ESide kHome = CReferenceScorer::kHome, kVisitor = CReferenceScorer::kVisitor;
    TypeLineups();
    ChooseServingTeam(true);
    receiver = Court(visitor)[1];
    for (int n = 0; n < 3; ++n) Ace(receiver);
    ServiceError();
    Ace(Court(home)[2]);
    ASSERT_EQ(Score(1, home), 3);
    ASSERT_EQ(Score(1, visitor), 1);

    ClickInList(Rally(1, 2)->GetHeadSegment());
    ASSERT_TRUE(Panel().GetEditMode());
    Menu(ID_EDIT_INSERT_SERVE);
    CKorvexEvent* inserted = Rally(1, 2);
    ASSERT_EQ(inserted->GetHeadSegment()->GetPlayType(), CPlixSegment::kServe);
    EXPECT_EQ(TTmID(inserted->GetTeamid()), home);
    ASSERT_TRUE(Panel().GetEditMode()) << "the new serve is shown for the scorer to fill in";
    // It names nobody yet: the scorer types the server, then the ace.
    QTest::mouseClick(&Panel().GetOffensiveField(), Qt::LeftButton);
    Type(h[0]);
    Key(Qt::Key_A);
    Key(Qt::Key_Tab);
    Type(receiver);
    Key(Qt::Key_Return);
    ASSERT_EQ(inserted->GetHeadSegment()->GetPlayType(), CPlixSegment::kServiceAce);

    // The rules: four home aces by the first server, his service error,
    // the visitors' ace.
    CReferenceScorer model;
    model.StartGame();
    CReferenceScorer::TCourt hc, vc;
    for (size_t i = 0; i < 6; ++i) hc[i] = h[i].GetValue(), vc[i] = v[i].GetValue();
    model.Starters(kHome, hc);
    model.Starters(kVisitor, vc);
    model.ChooseServe(kHome);
    for (ESide won : {kHome, kHome, kHome, kHome, kVisitor, kVisitor}) model.RallyWonBy(won);
    EXPECT_EQ(Score(1, home), model.ScoreOf(1, kHome));
    EXPECT_EQ(Score(1, visitor), model.ScoreOf(1, kVisitor));
    EXPECT_EQ(LineCell(home, 1), std::to_string(model.ScoreOf(1, kHome)));
    EXPECT_EQ(Stat(1, receiver, "RE"), 4);
    EXPECT_EQ(State(), ePlixEntryServe);
    EXPECT_EQ(ServeMark(), visitor);
    EXPECT_EQ(ServeField().GetValue(), model.Server());

    // The next rally is typed where the last one left off.
    Ace(Court(home)[2]);
    model.RallyWonBy(kVisitor);
    EXPECT_EQ(Score(1, visitor), model.ScoreOf(1, kVisitor));
    EXPECT_EQ(ServeField().GetValue(), model.Server());
}

}  // namespace game_winner_edited
