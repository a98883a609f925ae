// Configure > Matches and Games...: replacing a team of a match or changing
// its entry mode takes the match's statistics along, after a question,
// and the match's reports follow.

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <fstream>
#include <functional>
#include <sstream>

#include "Korvex/core/pbp/KorvexPbpDoc.h"
#include "Korvex/core/records/KorvexDBRecord.h"
#include "Korvex/gui/KorvexViewWelcome.h"
#include "Platform/Format.h"
#include "Volleyball/app/PlixDlgMatchFull.h"
#include "Volleyball/app/PlixDlgPrintSelect.h"
#include "Volleyball/app/PlixResource.h"
#include "Volleyball/app/tests/AppFixture.h"
#include "Volleyball/model/testkit/PlixMatchBuilder.h"

namespace {

using Dlg = CPlixDlgMatchFull;

class MatchStatsMove : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        Start();
        // A third team: Ridgeview's numbers but 17 and 21.
        ASSERT_EQ(KorvexWrite([&] {
                      CKorvexDBTeamRec team;
                      team.LOCATION = "Eastport";
                      team.NICKNAME = "Eagles";
                      team.ABBREV = team.TEAMSHORT = "EPE";
                      if (!team.AddRecord()) return 0;
                      eastport = team.GetAutoNumber();
                      const char* const numbers[] = {"TM", "2", "3", "4", "5", "6", "8", "9", "11", "13", "15"};
                      for (const char* n : numbers) {
                          CKorvexDBPlayerRec p;
                          p.TMID = eastport;
                          p.NUMBER = n;
                          p.LASTNAME = std::string(n) == "TM" ? "TEAM" : std::string("East") + n;
                          p.FIRSTNAME = "Eve";
                          if (!p.AddRecord()) return 0;
                      }
                      return 1;
                  }),
                  1);
    }
    unsigned long Player(unsigned long team, const std::string& number) {
        return static_cast<unsigned long>(
            Scalar(Format("SELECT PLRID FROM ROSTERS WHERE TMID = %lu AND NUMBER = '%s'", team, number.c_str())));
    }
    void Stat(unsigned long match, int game, unsigned long player, int kills, int played = 1) {
        CKorvexStatement st(
            *GKorvexSeasonDBClient::GetDatabase(),
            "INSERT INTO SEASON (COMPID, PERIODNUM, PLRID, PLAYED, K, E, OA) VALUES (?, ?, ?, ?, ?, 1, 2)");
        st.Bind(1, static_cast<int64_t>(match)).Bind(2, game).Bind(3, static_cast<int64_t>(player));
        st.Bind(4, played).Bind(5, kills).Run();
    }
    void Score(unsigned long match, unsigned long team, int game, int score) {
        CKorvexStatement st(*GKorvexSeasonDBClient::GetDatabase(),
                            "INSERT OR REPLACE INTO PERIODS (COMPID, TMID, PERIODNUM, SCORE) VALUES (?, ?, ?, ?)");
        st.Bind(1, static_cast<int64_t>(match)).Bind(2, static_cast<int64_t>(team)).Bind(3, game).Bind(4, score).Run();
    }
    // A match entered game by game: three games won by the visitors, two of
    // their players and their team player with kills in each game, one home
    // player too.
    unsigned long MatchWithStats(int entryMode) {
        const unsigned long match = AddMatch(entryMode, 0);
        for (int g = 1; g <= 3; ++g) {
            Stat(match, g, Player(ids.visitorTeam, "2"), 3);
            Stat(match, g, Player(ids.visitorTeam, "17"), 1);
            Stat(match, g, Player(ids.visitorTeam, "TM"), 0);
            Stat(match, g, Player(ids.homeTeam, "1"), 2);
            Score(match, ids.visitorTeam, g, 25);
            Score(match, ids.homeTeam, g, 20 + g);
        }
        return match;
    }
    // Runs Configure > Matches and Games..., shows the match, lets act
    // change the fields, saves and closes.
    void EditMatch(unsigned long match, const std::function<void(Dlg*)>& act) {
        bool shown = false;
        WhenShown<Dlg>([&](Dlg* dlg) {
            shown = true;
            dlg->m_matchSelect->setCurrentIndex(dlg->m_matchSelect->findData(static_cast<qulonglong>(match)));
            act(dlg);
            QTest::mouseClick(dlg->m_save, Qt::LeftButton);
            QTest::mouseClick(dlg->m_close, Qt::LeftButton);
        });
        ASSERT_TRUE(Frame().RunCommand(ID_CONFIG_MATCHES));
        EXPECT_TRUE(shown);
    }
    static void Pick(QComboBox* combo, const char* text) {
        const int index = combo->findText(text);
        ASSERT_GE(index, 0) << text;
        combo->setCurrentIndex(index);
    }
    std::string LastQuestion() const { return ui.messages.empty() ? std::string() : ui.messages.back().text; }

    unsigned long eastport = 0;
};

// Yes moves each player's statistics to the new team's player with the same
// number, the scores with the team; a number nobody wears loses its
// statistics; the box score of the match shows the new team.
TEST_F(MatchStatsMove, ReplacingATeamMovesItsStatisticsAndTheBoxScoreFollows) {
    const unsigned long match = MatchWithStats(1);
    ui.answers = {IDYES};
    EditMatch(match, [&](Dlg* dlg) { Pick(dlg->m_visitor, "Eastport"); });
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].type, static_cast<unsigned>(MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON3));
    EXPECT_EQ(LastQuestion(),
              "The match has statistics of Ridgeview (3 players with statistics, 3 game scores), who will no longer "
              "play in it.\n\nYes: move them to Eastport: each player's statistics go to the Eastport player who "
              "wears the same number, and the game scores and attack totals go with the team. The statistics of 1 "
              "player of Ridgeview whose number no Eastport player wears (#17) are deleted.\nNo: delete them.\n"
              "Cancel: change nothing.");

    EXPECT_EQ(Scalar(Format("SELECT V_TMID FROM COMPETITIONS WHERE COMPID = %lu", match)), eastport);
    EXPECT_EQ(
        Scalar(Format("SELECT SUM(K) FROM SEASON WHERE COMPID = %lu AND PLRID = %lu", match, Player(eastport, "2"))),
        9);
    EXPECT_EQ(
        Scalar(Format("SELECT COUNT(*) FROM SEASON WHERE COMPID = %lu AND PLRID = %lu", match, Player(eastport, "TM"))),
        3);
    EXPECT_EQ(Scalar(Format("SELECT COUNT(*) FROM SEASON s JOIN ROSTERS r ON r.PLRID = s.PLRID WHERE s.COMPID = %lu "
                            "AND r.TMID = %lu",
                            match, ids.visitorTeam)),
              0);
    EXPECT_EQ(Scalar(Format("SELECT SUM(SCORE) FROM PERIODS WHERE COMPID = %lu AND TMID = %lu", match, eastport)), 75);
    EXPECT_EQ(Scalar(Format("SELECT COUNT(*) FROM PERIODS WHERE COMPID = %lu AND TMID = %lu", match, ids.visitorTeam)),
              0);
    EXPECT_EQ(Scalar(Format("SELECT SUM(K) FROM SEASON WHERE COMPID = %lu AND PLRID = %lu", match,
                            Player(ids.homeTeam, "1"))),
              6);

    // The match's box score, printed from the open match.
    auto* welcome = dynamic_cast<CKorvexViewWelcome*>(Frame().GetView());
    ASSERT_NE(welcome, nullptr);
    welcome->Refresh();
    welcome->SelectMatch(match);
    QTest::mouseClick(welcome->findChild<QPushButton*>("openMatch"), Qt::LeftButton);
    ASSERT_EQ(GKorvexActiveCompClient::GetOpenCompIDValue(), match);
    std::vector<std::string> shown;
    CPlixDlgPrintSelect::SetPageOpener([&](const std::string& path) {
        shown.push_back(path);
        return true;
    });
    WhenShown<CPlixDlgPrintSelect>([](CPlixDlgPrintSelect* dlg) {
        dlg->GetReportList()->item(0)->setSelected(true);
        dlg->GetViewButton()->click();
    });
    EXPECT_TRUE(Frame().RunCommand(ID_FILE_PRINT_IN_GAME));
    CPlixDlgPrintSelect::SetPageOpener(nullptr);
    ASSERT_EQ(shown.size(), 1u);
    std::ifstream in(shown[0]);
    std::stringstream page;
    page << in.rdbuf();
    // The new team by its abbreviation, its player with the kills moved.
    EXPECT_NE(page.str().find("Team: EPE"), std::string::npos);
    EXPECT_NE(page.str().find("East2, Eve"), std::string::npos);
    EXPECT_EQ(page.str().find("RVR"), std::string::npos);
    EXPECT_EQ(page.str().find("Bennett"), std::string::npos);
}

// No deletes the team's statistics; Cancel keeps the match as it was;
// teams that only swap sides keep theirs without a question.
TEST_F(MatchStatsMove, NoDeletesCancelKeepsAndASwapAsksNothing) {
    const unsigned long match = MatchWithStats(1);
    auto visitorRows = [&] {
        return Scalar(
            Format("SELECT COUNT(*) FROM SEASON s JOIN ROSTERS r ON r.PLRID = s.PLRID WHERE s.COMPID = %lu "
                   "AND r.TMID = %lu",
                   match, ids.visitorTeam));
    };
    ui.answers = {IDCANCEL};
    EditMatch(match, [&](Dlg* dlg) { Pick(dlg->m_visitor, "Eastport"); });
    EXPECT_EQ(Scalar(Format("SELECT V_TMID FROM COMPETITIONS WHERE COMPID = %lu", match)), ids.visitorTeam);
    EXPECT_EQ(visitorRows(), 9);

    ui.messages.clear();
    EditMatch(match, [&](Dlg* dlg) {
        Pick(dlg->m_visitor, "Harbor City");
        Pick(dlg->m_home, "Ridgeview");
    });
    EXPECT_TRUE(ui.messages.empty()) << LastQuestion();
    EXPECT_EQ(Scalar(Format("SELECT H_TMID FROM COMPETITIONS WHERE COMPID = %lu", match)), ids.visitorTeam);
    EXPECT_EQ(visitorRows(), 9);

    ui.answers = {IDNO};
    EditMatch(match, [&](Dlg* dlg) { Pick(dlg->m_home, "Eastport"); });
    EXPECT_EQ(Scalar(Format("SELECT H_TMID FROM COMPETITIONS WHERE COMPID = %lu", match)), eastport);
    EXPECT_EQ(visitorRows(), 0);
    EXPECT_EQ(Scalar(Format("SELECT COUNT(*) FROM SEASON WHERE COMPID = %lu", match)), 3);
    EXPECT_EQ(Scalar(Format("SELECT COUNT(*) FROM PERIODS WHERE COMPID = %lu AND TMID = %lu", match, ids.visitorTeam)),
              0);
}

// Game by game to match totals folds every game into the first, the attack
// totals of each game kept; back to game by game keeps the totals in the
// first game as played there and clears the typed attack totals.
TEST_F(MatchStatsMove, EntryModeToAndFromMatchTotals) {
    const unsigned long match = MatchWithStats(1);
    const unsigned long two = Player(ids.visitorTeam, "2");
    ui.answers = {IDYES};
    EditMatch(match, [&](Dlg* dlg) { dlg->m_entryMode->setCurrentIndex(dlg->m_entryMode->findData(0)); });
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(LastQuestion().find("Box Score by Match keeps one total per player"), std::string::npos);
    EXPECT_EQ(Scalar(Format("SELECT ENTRYMODE FROM COMPETITIONS WHERE COMPID = %lu", match)), 0);
    EXPECT_EQ(Scalar(Format("SELECT COUNT(*) FROM SEASON WHERE COMPID = %lu AND PERIODNUM > 1", match)), 0);
    EXPECT_EQ(Scalar(Format("SELECT K FROM SEASON WHERE COMPID = %lu AND PLRID = %lu", match, two)), 9);
    EXPECT_EQ(Scalar(Format("SELECT PLAYED FROM SEASON WHERE COMPID = %lu AND PLRID = %lu", match, two)), 3);
    // Each game's attacks of the team: kills 3 + 1, errors 2, others 4.
    EXPECT_EQ(Scalar(Format("SELECT COUNT(*) FROM PERIODTOTALS WHERE COMPID = %lu AND TMID = %lu AND TEAM_KILLS = 4 "
                            "AND TEAM_ERRORS = 3 AND TEAM_ATTEMPTS = 6",
                            match, ids.visitorTeam)),
              3);

    ui.messages.clear();
    ui.answers = {IDNO};
    EditMatch(match, [&](Dlg* dlg) { dlg->m_entryMode->setCurrentIndex(dlg->m_entryMode->findData(1)); });
    EXPECT_EQ(Scalar(Format("SELECT ENTRYMODE FROM COMPETITIONS WHERE COMPID = %lu", match)), 0);
    ui.answers = {IDYES};
    EditMatch(match, [&](Dlg* dlg) { dlg->m_entryMode->setCurrentIndex(dlg->m_entryMode->findData(1)); });
    EXPECT_NE(LastQuestion().find("stay in the first game"), std::string::npos);
    EXPECT_EQ(Scalar(Format("SELECT ENTRYMODE FROM COMPETITIONS WHERE COMPID = %lu", match)), 1);
    EXPECT_EQ(Scalar(Format("SELECT PLAYED FROM SEASON WHERE COMPID = %lu AND PLRID = %lu", match, two)), 1);
    EXPECT_EQ(Scalar(Format("SELECT K FROM SEASON WHERE COMPID = %lu AND PLRID = %lu", match, two)), 9);
    EXPECT_EQ(Scalar(Format("SELECT COUNT(*) FROM PERIODTOTALS WHERE COMPID = %lu AND (TEAM_KILLS <> 0 OR TEAM_ERRORS "
                            "<> 0 OR TEAM_ATTEMPTS <> 0)",
                            match)),
              0);
}

// The open match keeps its teams and entry mode, and so does a match whose
// plays name a team's players.
TEST_F(MatchStatsMove, TheOpenMatchAndAMatchWithPlaysKeepTheirTeams) {
    const unsigned long match = MatchWithStats(1);
    UseTestViews();
    ASSERT_EQ(Frame().OpenCompetitionById(match), 1);
    EditMatch(match, [&](Dlg* dlg) { Pick(dlg->m_visitor, "Eastport"); });
    EXPECT_EQ(LastQuestion(), "This match is open. Close it before changing its teams or its entry mode.");
    EXPECT_EQ(Scalar(Format("SELECT V_TMID FROM COMPETITIONS WHERE COMPID = %lu", match)), ids.visitorTeam);
    ASSERT_TRUE(Frame().RunCommand(ID_FILE_CLOSE_MATCH));

    // The sample match, entered play by play, with a game in its file.
    {
        CKorvexPbpDoc doc;
        doc.NewDocument(ids.compId);
        CPlixMatchBuilder(*doc.GetCompetition()).AddGame();
        ASSERT_EQ(doc.SaveDocumentAs(GKorvexNameGenerator::GetPbpFilePath(kSeason, ids.compId)), 1);
    }
    ui.messages.clear();
    EditMatch(ids.compId, [&](Dlg* dlg) { Pick(dlg->m_visitor, "Eastport"); });
    EXPECT_EQ(LastQuestion(),
              "The plays of this match name the players of Ridgeview. The teams of a match entered play by play can "
              "be changed only before its first play is entered.");
    EXPECT_EQ(Scalar(Format("SELECT V_TMID FROM COMPETITIONS WHERE COMPID = %lu", ids.compId)), ids.visitorTeam);
    // Its other fields still save.
    EditMatch(ids.compId, [&](Dlg* dlg) { dlg->m_arena->setText("North Gym"); });
    EXPECT_EQ(
        Scalar(Format("SELECT COUNT(*) FROM COMPETITIONS WHERE COMPID = %lu AND ARENA = 'North Gym'", ids.compId)), 1);
}

}  // namespace
