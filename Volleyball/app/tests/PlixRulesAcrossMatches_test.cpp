// The season's rules changed between two matches, and a match carried to a
// season of other rules, at the real main window: the rules saved from the
// start screen score the next match opened, and a packed match keeps the
// games and the result it was played to under the rules of its own season.
// The truth is a tally kept from the rules alone (CReferenceScorer).

#include <QComboBox>
#include <QTest>
#include <filesystem>

#include "Korvex/core/pbp/KorvexEvent.h"
#include "Korvex/core/pbp/KorvexPeriod.h"
#include "Korvex/core/pbp/KorvexSegment.h"
#include "Platform/Format.h"
#include "Volleyball/app/tests/ExchangeAtWindow.h"
#include "Volleyball/app/tests/ScorerAtWindow.h"
#include "Volleyball/model/PlixRules.h"
#include "Volleyball/model/testkit/ReferenceScorer.h"

namespace rules_across_matches {

using ESide = CReferenceScorer::ESide;
const ESide kHome = CReferenceScorer::kHome, kVisitor = CReferenceScorer::kVisitor;

class RulesAcrossMatches : public ScorerAtWindow {
protected:
    void BeforeStart() override {
        // A second season with the same two teams, under the program's
        // default rules: every game in side-out scoring.
        ASSERT_NE(CreateSampleSeason("Away").compId, 0u);
        GKorvexSeasonDBClient::CloseSeason();
    }
    std::string ListText(const IZorLibEditableObject* obj) {
        const QModelIndex item = view->GetTree().FindItem(obj);
        return item.isValid() ? item.data().toString().toStdString() : std::string("(not listed)");
    }
    // Configure > Rules... on the start screen (no match open): game 1's
    // "start in rally scoring" box clicked, Save, Close.
    void ToggleGameOneRallyScoringWithNoMatchOpen() {
        ASSERT_FALSE(GKorvexActiveCompClient::IsCompOpen());
        bool saved = false;
        WhenShown<CPlixDlgRulesCfg>([&](CPlixDlgRulesCfg* dlg) {
            ASSERT_EQ(dlg->m_files->currentText().toStdString(), kSeason);
            dlg->m_game[0]->click();
            dlg->m_save->click();
            saved = true;
            dlg->m_close->click();
        });
        Menu(ID_CONFIG_RULES);
        ASSERT_TRUE(saved);
    }
};

// Rally scoring for game 1 saved while no match is open: the match opened
// next gives the receivers' kill a point, as it would after a restart.
TEST_F(RulesAcrossMatches, RulesSavedWithNoMatchOpenScoreTheNextMatchOpened) {
    Menu(ID_FILE_CLOSE_MATCH);
    ToggleGameOneRallyScoringWithNoMatchOpen();
    CPlixRules saved;
    ASSERT_EQ(saved.LoadRules(kSeason), 1);
    ASSERT_EQ(saved.GetStartInRallyMode(1), 1);

    OpenMatchFromMenu();
    TypeLineups();
    ChooseServingTeam(true);
    ServeReceived(v[1]);
    Kill(v[2]);
    CReferenceScorer model({true});
    model.StartGame();
    model.ChooseServe(kHome);
    model.RallyWonBy(kVisitor);
    EXPECT_EQ(Score(1, visitor), model.ScoreOf(1, kVisitor));
    EXPECT_EQ(Score(1, home), model.ScoreOf(1, kHome));
    EXPECT_EQ(LineCell(visitor, 1), std::to_string(model.ScoreOf(1, kVisitor)));
}

// A match played with game 1 in rally scoring, exported as a packed file
// and imported into a season whose rules score every game side-out: there
// the same plays would make game 1 a tie and the match 1-0. It comes in
// with game 1 won 3-2 by the home side and the match 2-0, and Rebuild
// Stats finds nothing to change.
TEST_F(RulesAcrossMatches, APackedMatchFromASeasonOfOtherRulesKeepsItsWinnersAndResult) {
    PlayGameOneInRallyScoringAndFinish();
    const std::vector<ESide> rallies = {kHome, kHome, kVisitor, kVisitor, kHome};
    Menu(ID_FILE_CLOSE_MATCH);

    // The truth: the rules of each season over the same rallies.
    CReferenceScorer played({true}), otherRules({false});
    for (CReferenceScorer* m : {&played, &otherRules}) {
        m->StartGame();
        m->ChooseServe(kVisitor);
        for (ESide won : rallies) m->RallyWonBy(won);
    }
    ASSERT_EQ(played.ScoreOf(1, kHome), 3);
    ASSERT_EQ(played.ScoreOf(1, kVisitor), 2);
    ASSERT_EQ(otherRules.ScoreOf(1, kHome), otherRules.ScoreOf(1, kVisitor)) << "the crossing shows nothing";
    CPlixRules away;
    ASSERT_EQ(away.LoadRules("Away"), 1);
    ASSERT_EQ(away.GetStartInRallyMode(1), 0);

    // File > Export as a packed file; the start screen turned to the other
    // season; File > Import of the file.
    const std::string packed = dir.File("Final.pbx");
    window_dialogs::CDialogAnswers dialogs;
    dialogs.items = {{"File format", "Korvex Pbp"}};
    dialogs.file = packed;
    Menu(ID_FILE_EXPORT);
    ASSERT_TRUE(std::filesystem::exists(packed));
    auto* seasons = Frame().findChild<QComboBox*>("seasonChooser");
    ASSERT_NE(seasons, nullptr);
    seasons->setCurrentIndex(seasons->findText("Away"));
    ASSERT_EQ(GKorvexSeasonDBClient::GetOpenSeasonName(), "Away");
    const int64_t before = Scalar("SELECT COALESCE(MAX(COMPID), 0) FROM COMPETITIONS");
    Menu(ID_FILE_IMPORT);
    const int64_t imported = Scalar("SELECT COALESCE(MAX(COMPID), 0) FROM COMPETITIONS");
    ASSERT_GT(imported, before);
    ids.compId = static_cast<unsigned long>(imported);  // the match opened and read from here on
    home = TTmID(static_cast<unsigned long>(
        Scalar("SELECT H_TMID FROM COMPETITIONS WHERE COMPID = " + std::to_string(imported))));
    visitor = TTmID(static_cast<unsigned long>(
        Scalar("SELECT V_TMID FROM COMPETITIONS WHERE COMPID = " + std::to_string(imported))));

    OpenMatchFromMenu();
    auto expectAsPlayed = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(Score(1, home), played.ScoreOf(1, kHome));
        EXPECT_EQ(Score(1, visitor), played.ScoreOf(1, kVisitor));
        EXPECT_EQ(LineCell(home, 1), "3");
        EXPECT_EQ(LineCell(visitor, 1), "2");
        CKorvexEvent* gameEnd = Game(1)->GetTailEvent();
        ASSERT_EQ(gameEnd->GetEventType(), eEventEndOfPeriod);
        EXPECT_EQ(TTmID(gameEnd->GetHeadSegment()->GetTMID()), home);
        EXPECT_EQ(ListText(gameEnd->GetHeadSegment()).rfind(home.GetAbbr() + " wins 3 - 2", 0), 0u)
            << ListText(gameEnd->GetHeadSegment());
        CKorvexEvent* matchEnd = Game(2)->GetTailEvent();
        ASSERT_EQ(matchEnd->GetEventType(), eEventEndOfComp);
        EXPECT_EQ(TTmID(matchEnd->GetTeamid()), home);
        EXPECT_EQ(Trim(matchEnd->GetHeadSegment()->GetPlayText()), "Match Over: 2 - 0");
    };
    expectAsPlayed("imported");
    const std::string stored = MatchFigures();
    ui.messages.clear();
    ui.answers = {IDNO};  // a question about changing a game's score would be refused
    Menu(ID_EDIT_REBUILD_STATS);
    EXPECT_EQ(ui.answers.size(), 1u) << "Rebuild Stats asked about changing a game's score";
    ui.answers.clear();
    EXPECT_EQ(MatchFigures(), stored);
    expectAsPlayed("after Rebuild Stats");
}

}  // namespace rules_across_matches
