// A scorer at the real main window, offscreen: lineups and a game typed
// from the keyboard, plays taken back, the match closed and opened again,
// the program quit and started on the match file. After each step the
// window must show the match as it really stands: the panel's state and
// what it offers, the server, the serve mark, the line score, the
// statistics list of the open game against the season's rows, and the
// match file.

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <set>

#include "Common/Dll/ZorWebCast/gui/PPPlaywire.h"
#include "Common/Lib/gui/PropertyFrame.h"
#include "Common/Lib/gui/testkit/TemplateControl.h"
#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/pbp/KorvexCompetition.h"
#include "Korvex/core/pbp/KorvexEvent.h"
#include "Korvex/core/pbp/KorvexPeriod.h"
#include "Korvex/core/testkit/WebCastServerHost.h"
#include "Korvex/core/webcast/clients/KorvexWebCastEngineClient.h"
#include "Korvex/gui/KorvexDlgBarTwitter.h"
#include "Korvex/gui/KorvexDlgConferences.h"
#include "Korvex/gui/KorvexDlgOpenMatch.h"
#include "Platform/ProgramFolder.h"
#include "Platform/testkit/FileText.h"
#include "Platform/testkit/ScorerRounding.h"
#include "Platform/testkit/Slowness.h"
#include "Volleyball/app/PlixDlgRulesCfg.h"
#include "Volleyball/app/PlixPlayEntryDialog.h"
#include "Volleyball/app/PlixResource.h"
#include "Volleyball/app/PlixViewPbp.h"
#include "Volleyball/app/tests/AppFixture.h"
#include "Volleyball/app/tests/FigurePlaces.h"
#include "Volleyball/app/tests/ManualPages.h"
#include "Volleyball/app/tests/ScorerAtWindow.h"
#include "Volleyball/exchange/PlixImportExportFile.h"
#include "Volleyball/model/PlixSegment.h"
#include "Volleyball/reports/testkit/PlixReportIds.h"

namespace {

using namespace PlixPlay;

class ScriptedScorer : public ScorerAtWindow {};

TEST_F(ScriptedScorer, EveryWayIntoEntryLandsWhereTheMatchStands) {
    // ---- Starting lineups; the home team serves first.
    TypeLineups();
    EXPECT_EQ(State(), ePlixEntryServe);
    EXPECT_EQ(Court(home), std::vector<TPlrID>(h.begin(), h.begin() + 6));
    ChooseServingTeam(true);
    // The first serve of the game: the rotation names the server.
    EXPECT_EQ(ServeField(), h[0]);
    EXPECT_EQ(ServeMark(), home);

    // ---- A serve received, the visitors' attack dug, the home kill.
    ServeReceived(v[1]);
    EXPECT_EQ(State(), ePlixEntryRally);
    AttackDug(v[3], h[2]);
    // The rally is open: taking back the dig leaves it open, with the
    // visitors to play and the home serve.
    RemoveLastPlay(false);
    EXPECT_EQ(State(), ePlixEntryRally);
    EXPECT_EQ(GActiveTeam::GetActiveTMID(), visitor);
    EXPECT_EQ(ServeMark(), home);
    EXPECT_EQ(Stat(1, h[2], "DIG"), 0);
    AttackDug(v[3], h[2]);
    Kill(h[4]);
    EXPECT_EQ(Score(1, home), 1);
    EXPECT_EQ(State(), ePlixEntryServe);
    EXPECT_EQ(ServeField(), h[0]);
    // The rally has just ended: taking back the kill opens it again, the
    // home team still serving and attacking.
    RemoveLastPlay(false);
    EXPECT_EQ(Score(1, home), 0);
    EXPECT_EQ(State(), ePlixEntryRally);
    EXPECT_EQ(Play(), std::make_pair(int(kAttack), int(kSubAttackDug)));
    EXPECT_EQ(GActiveTeam::GetActiveTMID(), home);
    EXPECT_EQ(ServeMark(), home);
    EXPECT_EQ(Stat(1, h[4], "K"), 0);
    Kill(h[4]);
    EXPECT_EQ(Score(1, home), 1);
    EXPECT_EQ(ServeMark(), home);
    ExpectListsShowGame(1);

    // ---- Aces, a service error, the visitors' side of the game.
    Ace(v[4]);
    EXPECT_EQ(Stat(1, h[0], "SA"), 1);
    ServiceError();
    EXPECT_EQ(Score(1, home), 2);
    EXPECT_EQ(ServeMark(), visitor);
    EXPECT_EQ(State(), ePlixEntryServe);
    // The visitors' first serve: the player the side out rotated to serve.
    EXPECT_EQ(ServeField(), v[1]);
    ServeReceived(h[1]);
    AttackDug(h[3], v[5]);
    AttackError(v[2]);  // the visitors' attack out: a side out
    EXPECT_EQ(Score(1, visitor), 0);
    EXPECT_EQ(ServeMark(), home);
    EXPECT_EQ(ServeField(), h[1]);
    ServeReceived(v[2]);
    Blocked(v[3], h[5]);
    EXPECT_EQ(Stat(1, h[5], "BS"), 1);
    EXPECT_EQ(Score(1, home), 3);

    // ---- A visitors' time-out and a home substitution.
    FrameKey(Qt::Key_F6);
    EXPECT_EQ(State(), ePlixEntryTimeOut);
    Key(Qt::Key_T);
    Key(Qt::Key_Return);
    EXPECT_EQ(State(), ePlixEntryServe);
    EXPECT_EQ(ServeField(), h[1]);
    const TPlrID out = Court(home)[3];
    FrameKey(Qt::Key_F2);
    ASSERT_EQ(Play(), std::make_pair(int(kSubOrStarter), int(kSubSubstitution)));
    TypeTab(h[6]);
    Type(out);
    Key(Qt::Key_Return);
    EXPECT_EQ(view->GetCourtList(true).FindPlayer(out), -1);
    EXPECT_GE(view->GetCourtList(true).FindPlayer(h[6]), 0);
    // The panel stays in Subs for the next one; Esc leaves it.
    EXPECT_EQ(State(), ePlixEntrySubs);
    Key(Qt::Key_Escape);
    EXPECT_EQ(State(), ePlixEntryServe);
    EXPECT_EQ(ServeField(), h[1]);

    // ---- Aces to 25.
    while (Score(1, home) < 25) {
        const int before = static_cast<int>(Score(1, home));
        Ace(Court(visitor)[2]);
        ASSERT_EQ(Score(1, home), before + 1);
    }
    EXPECT_EQ(Stat(1, h[1], "SA"), 22);
    ExpectListsShowGame(1);
    EXPECT_EQ(LineCell(home, 6), "0");  // game 1 is still being played

    // ---- Game 2: the previous lineups, the visitors to serve.
    Menu(ID_GAME_START_NEXT_GAME);
    EXPECT_EQ(LineCell(home, 1), "25");
    EXPECT_EQ(LineCell(home, 6), "1");
    EXPECT_EQ(LineCell(visitor, 6), "0");
    ExpectListsShowGame(2);
    Menu(ID_GAME_PREVIOUS_STARTERS);
    EXPECT_EQ(Court(visitor), std::vector<TPlrID>(v.begin(), v.begin() + 6));
    ChooseServingTeam(false);
    EXPECT_EQ(State(), ePlixEntryServe);
    EXPECT_EQ(ServeField(), v[0]);
    EXPECT_EQ(ServeMark(), visitor);
    // The first play of the game taken back: the serve is offered again.
    Ace(h[3]);
    EXPECT_EQ(Score(2, visitor), 1);
    RemoveLastPlay(true);
    EXPECT_EQ(Score(2, visitor), 0);
    EXPECT_EQ(Stat(2, v[0], "SA"), 0);
    EXPECT_EQ(State(), ePlixEntryServe);
    EXPECT_EQ(ServeField(), v[0]);
    EXPECT_EQ(ServeMark(), visitor);
    EXPECT_EQ(GActiveTeam::GetActiveTMID(), visitor);

    Ace(h[3]);
    ServeReceived(h[2]);
    AttackDug(h[4], v[3]);
    Kill(v[2]);
    EXPECT_EQ(Score(2, visitor), 2);
    // Left in an open rally: the visitors serve and, the home attack dug,
    // are to play the ball.
    ServeReceived(h[2]);
    AttackDug(h[4], v[3]);
    ASSERT_EQ(State(), ePlixEntryRally);
    const std::set<int> offered = Offered();
    ExpectListsShowGame(2);
    ExpectMatchFileHolds(2, kAttack);

    // What a reopened window must show, whichever way it was opened.
    const auto expectOpenRally = [&](const char* how) {
        SCOPED_TRACE(how);
        EXPECT_EQ(State(), ePlixEntryRally);
        EXPECT_EQ(Play(), std::make_pair(int(kAttack), int(kSubAttackDug)));
        EXPECT_EQ(Offered(), offered);
        EXPECT_TRUE(Panel().GetButton(CPlixPlayEntryDialog::kIdKill)->isVisibleTo(&Panel()));
        EXPECT_EQ(GActiveTeam::GetActiveTMID(), visitor);
        EXPECT_EQ(ServeMark(), visitor);
        EXPECT_EQ(LineCell(home, 1), "25");
        EXPECT_EQ(LineCell(visitor, 2), "2");
        EXPECT_EQ(LineCell(home, 6), "1");
        EXPECT_EQ(LineCell(visitor, 6), "0");
        // Where the match stands, not that it starts.
        EXPECT_EQ(Frame().GetTwitterBar()->GetTwitterText(), "End of 1st game, HCH leads 1 - 0.");
        EXPECT_EQ(Court(visitor), std::vector<TPlrID>(v.begin(), v.begin() + 6));
        ExpectListsShowGame(2);
        ExpectMatchFileHolds(2, kAttack);
        // The play-by-play list at its last play, once laid out.
        QCoreApplication::processEvents();
        QScrollBar* plays = view->GetTree().verticalScrollBar();
        EXPECT_GT(plays->maximum(), 0);
        EXPECT_EQ(plays->value(), plays->maximum());
        // The current game's cells set their text colour with their
        // background: legible under a dark palette too.
        for (int row : {CKorvexLineScoreListCtrl::kHomeRow, CKorvexLineScoreListCtrl::kVisitorRow}) {
            const QTableWidgetItem* cell = view->GetLineScore().item(row, 2);
            ASSERT_NE(cell, nullptr);
            ASSERT_EQ(cell->background().style(), Qt::SolidPattern);
            ASSERT_EQ(cell->foreground().style(), Qt::SolidPattern);
            EXPECT_GT(std::abs(cell->background().color().lightness() - cell->foreground().color().lightness()), 128);
        }
    };

    // ---- File > Close Match, then Open Match.
    Menu(ID_FILE_CLOSE_MATCH);
    // The start screen lists the match as in progress.
    auto* matches = Frame().GetView()->findChild<QTableWidget*>("matchList");
    ASSERT_NE(matches, nullptr);
    int listed = 0;
    for (int r = 0; r < matches->rowCount(); ++r)
        if (matches->item(r, 0)->data(Qt::UserRole).toULongLong() == ids.compId) {
            ++listed;
            EXPECT_EQ(matches->item(r, 4)->text().toStdString(), "In Progress");
        }
    EXPECT_EQ(listed, 1);
    OpenMatchFromMenu();
    expectOpenRally("closed and opened");
    // Escape drops what was typed; the rally stays where it was.
    Type(h[4]);
    Key(Qt::Key_Escape);
    EXPECT_EQ(Panel().GetOffensiveField().text(), "");
    EXPECT_EQ(State(), ePlixEntryRally);

    // ---- The program quit and started on the match file.
    const std::string file = view->GetDocument()->GetPathName();
    Stop();
    Start({"--season", kSeason, file});
    ShowWindow();
    expectOpenRally("started on the match file");

    // Entry goes on from there: the visitors' attack goes out, the home
    // team gains the serve and turns one place.
    AttackError(v[2]);
    EXPECT_EQ(Score(2, visitor), 2);
    EXPECT_EQ(Score(2, home), 0);
    EXPECT_EQ(State(), ePlixEntryServe);
    EXPECT_EQ(ServeMark(), home);
    EXPECT_EQ(ServeField(), h[1]);
    ExpectMatchFileHolds(2, kAttackError);
}

// Who serves is what the rotation says, whatever came before: the lineups
// just typed, a match reopened and a point given with F8, a game started
// from the previous starters, its first play taken back. The test keeps its
// own tally of the rotation: starters in the order typed, a team turning one
// place each time it wins the serve back.
TEST_F(ScriptedScorer, TheRotationNamesTheServerAfterReopenUndoAndPreviousStarters) {
    // The lineups, the visitors' turn last: their server is offered, and
    // the serve mark stands by them.
    TypeLineups();
    ASSERT_EQ(State(), ePlixEntryServe);
    EXPECT_EQ(ServeField(), v[0]);
    EXPECT_EQ(ServeMark(), visitor);
    // A service error by the visitors' first server: the home team turns
    // one place, its second starter serves.
    ServiceError();
    EXPECT_EQ(Stat(1, v[0], "SE"), 1);
    EXPECT_EQ(ServeMark(), home);
    EXPECT_EQ(ServeField(), h[1]);

    // The program started again, the match opened with Ctrl+O and Enter;
    // F8, a point to the team serving, which keeps its server.
    Stop();
    Start();
    bool chosen = false;
    WhenShown<CKorvexDlgOpenMatch>([&](CKorvexDlgOpenMatch* dlg) {
        chosen = dlg->GetList()->rowCount() > 0;
        QTest::keyClick(dlg, Qt::Key_Return);
    });
    Menu(ID_FILE_OPEN_MATCH);
    ASSERT_TRUE(chosen);
    ShowWindow();
    EXPECT_EQ(ServeField(), h[1]);
    EXPECT_EQ(ServeMark(), home);
    // No game decided yet: the tweet bar keeps the match's opening text
    // rather than going blank.
    const std::string tweet = Frame().GetTwitterBar()->GetTwitterText();
    EXPECT_EQ(tweet.rfind("Match starting at ", 0), 0u) << tweet;
    EXPECT_NE(tweet.find("HCH vs RVR"), std::string::npos) << tweet;
    FrameKey(Qt::Key_F8);
    EXPECT_EQ(Score(1, home), 1);
    EXPECT_EQ(ServeField(), h[1]);
    ServiceError();
    EXPECT_EQ(Stat(1, h[1], "SE"), 1);
    EXPECT_EQ(Stat(1, h[0], "SE"), 0);
    EXPECT_EQ(ServeField(), v[1]);

    // Game 2 from the previous starters: the rotation's first server is in
    // the serve field at once, Enter is offered.
    Menu(ID_GAME_START_NEXT_GAME);
    Menu(ID_GAME_PREVIOUS_STARTERS);
    ASSERT_EQ(State(), ePlixEntryServe);
    const TTmID first = GActiveTeam::GetActiveTMID();
    EXPECT_EQ(ServeField(), first == home ? h[0] : v[0]);
    EXPECT_EQ(ServeMark(), first);
    Key(Qt::Key_E);  // a service error needs no more than the server
    EXPECT_TRUE(Panel().GetEnterButton()->isEnabled());
    Key(Qt::Key_Escape);
    ChooseServingTeam(true);
    EXPECT_EQ(ServeField(), h[0]);
    EXPECT_EQ(ServeMark(), home);
    // A home ace, the game's first play, taken back: the home team still
    // serves, with the same player, and the next ace is his.
    Ace(v[2]);
    EXPECT_EQ(Stat(2, h[0], "SA"), 1);
    RemoveLastPlay(true);
    EXPECT_EQ(Stat(2, h[0], "SA"), 0);
    EXPECT_EQ(State(), ePlixEntryServe);
    EXPECT_EQ(ServeMark(), home);
    EXPECT_EQ(GActiveTeam::GetActiveTMID(), home);
    EXPECT_EQ(ServeField(), h[0]);
    Ace(v[2]);
    EXPECT_EQ(Stat(2, h[0], "SA"), 1);
    EXPECT_EQ(Score(2, home), 1);
    ExpectMatchFileHolds(2, kServiceAce);
}

// The guide and the quick reference name each play button as the window
// shows it at the size the program starts with, and its key: a scorer
// reaches each state by the keys the guide gives and finds every button
// the pages list for it among those offered, under that caption and key.
TEST_F(ScriptedScorer, TheManualsNameEachButtonAsTheWindowShowsIt) {
    // What the pages list, state by state: "key caption".
    std::map<std::string, std::set<std::string>> listed[std::size(kManualPages)];
    for (size_t p = 0; p < std::size(kManualPages); ++p)
        for (const SManualKey& k : ManualKeys(kManualPages[p]))
            if (k.kind == "panel") listed[p][k.state].insert(k.key + " " + k.text);
    // What the window offers: each shown button with its key, as "key caption".
    const auto shown = [&] {
        std::set<std::string> out;
        QCoreApplication::processEvents();
        for (CKorvexPlayEntryButton* b : Panel().GetButtonList())
            if (b->isVisibleTo(&Panel()) && b->GetChar())
                out.insert(std::string(1, b->GetChar()) + " " + b->text().remove('&').toStdString());
        return out;
    };
    const auto expectListed = [&](const std::string& state, const std::set<std::string>& offered) {
        for (size_t p = 0; p < std::size(kManualPages); ++p) {
            const std::set<std::string>& rows = listed[p][state];
            ASSERT_FALSE(rows.empty()) << kManualPages[p] << " " << state;
            for (const std::string& row : rows)
                EXPECT_TRUE(offered.count(row)) << kManualPages[p] << " lists \"" << row << "\" in the " << state
                                                << " state; the window shows: " << ::testing::PrintToString(offered);
        }
    };
    TypeLineups();
    ChooseServingTeam(true);
    ASSERT_EQ(State(), ePlixEntryServe);
    expectListed("serve", shown());
    FrameKey(Qt::Key_F3);
    ASSERT_EQ(State(), ePlixEntryCard);
    expectListed("card", shown());
    FrameKey(Qt::Key_F3);  // and back to the serve
    ASSERT_EQ(State(), ePlixEntryServe);
    ServeReceived(v[1]);
    ASSERT_EQ(State(), ePlixEntryRally);
    std::set<std::string> rally = shown();
    // The ball-handling error's two kinds are offered once H is pressed.
    Key(Qt::Key_H);
    for (const std::string& b : shown()) rally.insert(b);
    Key(Qt::Key_Escape);
    expectListed("rally", rally);
}

// Escape drops what is being typed, as Cancel does, and leaves the panel in
// its state with that state's first play; pressed again with nothing to
// drop, it takes the panel out of Subs, Timeout and Card.
TEST_F(ScriptedScorer, EscapeDropsThePlayBeingEnteredInEveryState) {
    TypeLineups();
    ChooseServingTeam(true);
    const auto expectDropped = [&](const char* state, int expected, std::pair<int, int> first) {
        Key(Qt::Key_Escape);
        EXPECT_EQ(State(), expected) << state;
        EXPECT_EQ(Play(), first) << state;
        EXPECT_EQ(Panel().GetDefensiveField().text(), "") << state;
    };
    Key(Qt::Key_A);
    Key(Qt::Key_Tab);
    Type(v[3]);
    expectDropped("serve", ePlixEntryServe, {kServe, kSubServeReceived});
    EXPECT_EQ(ServeField(), h[0]);  // the server is offered again

    FrameKey(Qt::Key_F3);
    Type(h[2]);
    Key(Qt::Key_R);
    expectDropped("card", ePlixEntryCard, {kYellowCard, kSubCardPlayer});
    EXPECT_EQ(Panel().GetOffensiveField().text(), "");
    // With nothing left to drop, Esc goes back to the serve.
    const auto expectLeft = [&](const char* state) {
        Key(Qt::Key_Escape);
        EXPECT_EQ(State(), ePlixEntryServe) << state;
        EXPECT_EQ(ServeField(), h[0]) << state;
    };
    expectLeft("card");

    FrameKey(Qt::Key_F6);
    Key(Qt::Key_T);
    expectDropped("time-out", ePlixEntryTimeOut, {kHomeTimeOut, kSubNoDetail});
    expectLeft("time-out");

    FrameKey(Qt::Key_F2);
    TypeTab(h[6]);
    Type(h[2]);
    expectDropped("substitution", ePlixEntrySubs, {kSubOrStarter, kSubSubstitution});
    EXPECT_EQ(Panel().GetOffensiveField().text(), "");
    expectLeft("substitution");

    ServeReceived(v[1]);
    Type(v[3]);
    Key(Qt::Key_K);
    expectDropped("rally", ePlixEntryRally, {kAttack, kSubAttackDug});
    EXPECT_EQ(Panel().GetOffensiveField().text(), "");
    EXPECT_EQ(Score(1, home), 0);  // nothing was entered
}

// A point given on its own (F8): Ctrl+L has no player of it to show, so the
// panel stays ready for the next serve and the status bar says what to do;
// Ctrl+X's second question names the point that goes with its event.
TEST_F(ScriptedScorer, AfterAPointCtrlLSaysThereIsNothingToChangeAndCtrlXNamesThePoint) {
    TypeLineups();
    ChooseServingTeam(true);
    FrameKey(Qt::Key_F8);
    ASSERT_EQ(Score(1, home), 1);
    CKorvexSegment* point = view->GetMediator().GetCurrentPlay();
    ASSERT_NE(point, nullptr);
    ASSERT_EQ(point->GetPlayType(), kPoint);
    ui.statuses.clear();
    Key(Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(Panel().GetEditMode(), 0);
    EXPECT_EQ(State(), ePlixEntryServe);
    EXPECT_EQ(ServeField(), h[0]);  // the next server, as before
    ASSERT_FALSE(ui.statuses.empty());
    EXPECT_EQ(ui.statuses.back(),
              "The last play, \"Point\" for Harbor City, has no player to change; Ctrl+X removes it.");

    ui.messages.clear();
    RemoveLastPlay(true);
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].text,
              "This play cannot be removed alone: its whole event goes with it, with this play:\n  Point\n"
              "Do you wish to continue?");
    EXPECT_EQ(Score(1, home), 0);
}

// Rally scoring for game 1 saved while it is being played side-out: the
// scorer is told from when, and the next rally is played under it.
TEST_F(ScriptedScorer, RulesSavedDuringAGameTakeEffectFromItsNextRally) {
    TypeLineups();
    ChooseServingTeam(true);
    Ace(v[1]);
    ServiceError();  // a side out: no point under side-out scoring
    ASSERT_EQ(Score(1, home), 1);
    ASSERT_EQ(Score(1, visitor), 0);
    EXPECT_TRUE(Panel().GetRallyModeStatic().isHidden());
    Frame().UpdateCommandUI();
    EXPECT_FALSE(Frame().GetCommandAction(ID_GAME_RALLY_SCORE)->isChecked());

    bool saved = false;
    WhenShown<CPlixDlgRulesCfg>([&](CPlixDlgRulesCfg* dlg) {
        dlg->m_files->setCurrentIndex(dlg->m_files->findText(kSeason));
        dlg->m_game[0]->click();
        dlg->m_save->click();
        saved = true;
        dlg->m_close->click();
    });
    Menu(ID_CONFIG_RULES);
    ASSERT_TRUE(saved);
    ShowWindow();  // the scorer is back at the window
    CPlixRules rules;
    ASSERT_EQ(rules.LoadRules(kSeason), 1);
    ASSERT_EQ(rules.GetStartInRallyMode(1), 1);
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_NE(ui.messages.back().text.find("follows them from its next rally"), std::string::npos)
        << ui.messages.back().text;
    EXPECT_EQ(Score(1, home), 1);  // what was played stays as it was scored

    // The visitors serve, the home team kills: a point for the receivers.
    ServeReceived(h[1]);
    Kill(h[3]);
    EXPECT_EQ(Score(1, home), 2);
    EXPECT_FALSE(Panel().GetRallyModeStatic().isHidden());
    // Game Control > Rally Score is ticked while the game is scored so.
    Frame().UpdateCommandUI();
    EXPECT_TRUE(Frame().GetCommandAction(ID_GAME_RALLY_SCORE)->isChecked());
    ExpectMatchFileHolds(1, kKill);
}

// ---- One figure, one value: the plays of a match typed at the window, and
// every place that shows a figure of them, against the figures the NCAA
// rules give for the same plays, counted here play by play.

// What the plays give each player, as NCAA statistics count them.
class CNcaaTally {
public:
    void Add(TPlrID p, const char* counter, int n = 1) {
        m_players[p.GetValue()][counter] += n;
        m_games[m_game][p.GetValue()][counter] += n;
    }
    // The sample season scores side-out: a rally won by the serving team is
    // its point, one won by the receivers gives them the serve.
    void Serves(bool homeTeam) { m_serving = homeTeam; }
    void Point(bool homeTeam) {
        if (homeTeam == m_serving)
            ++m_score[static_cast<size_t>(m_game)][homeTeam ? 1 : 0];
        else
            m_serving = homeTeam;
    }
    void NextGame() { ++m_game; }
    // The figures of a team's players.
    figure_places::TFigures Figures(const std::vector<TPlrID>& team, bool homeTeam, bool finished) const {
        figure_places::TFigures f = figure_places::FiguresOf(CountsOf(m_players, team));
        // Games won count the games over: every game once the match is
        // finished, the ones before the game under way while it is played.
        int won = 0;
        for (size_t g = 0; g < m_score.size(); ++g) {
            const int own = m_score[g][homeTeam ? 1 : 0], other = m_score[g][homeTeam ? 0 : 1];
            if ((finished || static_cast<int>(g) < m_game) && own > other) ++won;
        }
        f["Won"] = std::to_string(won);
        // The standings count a match once it is finished, and no set of it before.
        int sets[2] = {};
        std::string scores;
        for (size_t g = 0; g <= static_cast<size_t>(m_game); ++g) {
            const int own = m_score[g][homeTeam ? 1 : 0], other = m_score[g][homeTeam ? 0 : 1];
            if (finished) ++sets[own > other ? 0 : 1];
            scores += (scores.empty() ? "" : " ") + std::to_string(own);
        }
        const int matchesWon = finished && sets[0] > sets[1] ? 1 : 0;
        const int matchesLost = finished && sets[0] < sets[1] ? 1 : 0;
        f["MatchesWon"] = std::to_string(matchesWon);
        f["MatchesLost"] = std::to_string(matchesLost);
        f["MatchPct"] = figure_places::Fraction(matchesWon, matchesWon + matchesLost);
        f["SetsWon"] = std::to_string(sets[0]);
        f["SetsLost"] = std::to_string(sets[1]);
        f["Scores"] = scores;
        // Sets played: every set begun, the one under way included.
        f["SP"] = std::to_string(m_game + 1);
        f["AcesPerSet"] = FixedAsScored(static_cast<double>(CountsOf(m_players, team)["SA"]) / (m_game + 1), 1);
        // The game being played (or the last one) alone.
        figure_places::TCounts game = CountsOf(m_games.at(m_game), team);
        for (const char* counter : {"K", "SA", "DIG"}) f[std::string("Game") + counter] = std::to_string(game[counter]);
        return f;
    }

private:
    using TPlayers = std::map<unsigned long, figure_places::TCounts>;
    static figure_places::TCounts CountsOf(const TPlayers& players, const std::vector<TPlrID>& team) {
        figure_places::TCounts sum;
        for (TPlrID p : team)
            if (auto f = players.find(p.GetValue()); f != players.end())
                for (const auto& [counter, n] : f->second) sum[counter] += n;
        return sum;
    }
    TPlayers m_players;
    std::map<int, TPlayers> m_games = {{0, {}}, {1, {}}};
    std::vector<std::array<int, 2>> m_score = std::vector<std::array<int, 2>>(2, {0, 0});
    int m_game = 0;
    bool m_serving = true;
};

class FiguresAgree : public ScriptedScorer {
protected:
    using TFigures = figure_places::TFigures;
    static constexpr const char* kConference = "Coast League";

    // The webcast engine of the build tree, beside the program, with its
    // stylesheets.
    void BeforeStart() override {
        host = std::make_unique<CWebCastServerHost>(EWebCastHostProgram::kPlix);
        SetProgramFolder(PLIX_PROGRAM_FOLDER);
    }
    void TearDown() override {
        Stop();
        SetProgramFolder("");
        host.reset();
        ScriptedScorer::TearDown();
    }
    // Webcast > Webcast Settings: the game XML output (Playwire) switched on,
    // to a file; then Webcast > Start.
    void StartWebcastGameXml() {
        bool shown = false;
        WhenShown<CPropertyFrame>([&](CPropertyFrame* frame) {
            for (int i = 0; i < frame->Tabs()->count(); ++i) {
                frame->Tabs()->setCurrentIndex(i);
                if (FindControl(frame->Tabs()->widget(i), CPPPlaywire::IDC_ENABLE)) break;
            }
            QWidget* page = frame->Tabs()->currentWidget();
            auto* enable = FindControl<QAbstractButton>(page, CPPPlaywire::IDC_ENABLE);
            auto* toFile = FindControl<QAbstractButton>(page, CPPPlaywire::IDC_FILE);
            auto* file = FindControl<QLineEdit>(page, CPPPlaywire::IDC_GAME_FILE);
            if (enable && toFile && file) {
                if (!enable->isChecked())
                    QTest::mouseClick(enable, Qt::LeftButton, {}, QPoint(6, enable->height() / 2));
                QTest::mouseClick(toFile, Qt::LeftButton, {}, QPoint(6, toFile->height() / 2));
                file->setFocus();
                file->selectAll();
                QTest::keyClick(file, Qt::Key_Delete);
                QTest::keyClicks(file, QString::fromStdString(webcastXml.string()));
                shown = enable->isChecked() && toFile->isChecked();
            }
            frame->OkButton()->click();
        });
        ASSERT_TRUE(Frame().RunCommand(CKorvexMainFrame::kIdWebCastSettings));
        std::string said;
        for (const auto& m : ui.messages) said += m.text + "\n";
        ASSERT_TRUE(shown) << "the game XML output's page was not filled in\n" << said;
        ASSERT_TRUE(Frame().RunCommand(CKorvexMainFrame::kIdWebCastStart));
        ASSERT_TRUE(Frame().GetWebCast().IsRunning());
        ShowWindow();
    }
    // The webcast's game XML file written anew after the last play. A pass
    // that took its copy of the match before the last play may still write
    // the file after it is removed; the engine's passes follow one another,
    // so the file the next pass writes holds the last play.
    void AwaitWebcastGameXml() {
        for (int pass = 0; pass < 2; ++pass) {
            std::filesystem::remove(webcastXml);
            QElapsedTimer clock;
            clock.start();
            while (!std::filesystem::exists(webcastXml) && clock.elapsed() < TestBoundMs(30000) &&
                   Frame().GetWebCast().IsRunning())
                QTest::qWait(50);
            if (!std::filesystem::exists(webcastXml)) {
                ADD_FAILURE() << ReadFileText(host->LogPath());
                return;
            }
        }
    }
    std::unique_ptr<CWebCastServerHost> host;
    std::filesystem::path webcastXml = dir.Path() / "webcast" / "game.xml";
    // The reports of the places and the conference's standings.
    const std::vector<int> kReports = [] {
        std::vector<int> ids = figure_places::kPlaceReports;
        ids.insert(ids.end(), {kReportConfStandings, kReportConfStandingsOneLine, kReportTeamMatchByMatch});
        return ids;
    }();

    // ---- The plays, typed at the window and counted by the rules.
    bool Home(TPlrID p) { return std::find(h.begin(), h.end(), p) != h.end(); }
    void CountAce(TPlrID receiver) {
        const TPlrID server = ServeField();
        tally.Add(server, "SA");
        tally.Add(receiver, "RE");
        tally.Point(Home(server));
        Ace(receiver);
    }
    void CountServeReceived(TPlrID receiver) {
        tally.Add(receiver, "REC");
        ServeReceived(receiver);
    }
    // An ace whose reception error goes to the receiving side's team entry.
    void CountTeamAce() {
        const TPlrID server = ServeField();
        tally.Add(server, "SA");
        tally.Add((Home(server) ? visitor : home).GetTeamPlayer(), "RE");
        tally.Point(Home(server));
        Key(Qt::Key_A);
        Key(Qt::Key_T);
        Key(Qt::Key_Return);
    }
    // A team's players and its team entry, whose counts are the team's too.
    std::vector<TPlrID> TeamOf(bool homeTeam) {
        std::vector<TPlrID> team = homeTeam ? h : v;
        team.push_back((homeTeam ? home : visitor).GetTeamPlayer());
        return team;
    }
    void CountServiceError() {
        tally.Add(ServeField(), "SE");
        tally.Point(!Home(ServeField()));
        ServiceError();
    }
    void CountAttackDug(TPlrID attacker, TPlrID digger) {
        tally.Add(attacker, "OA");
        tally.Add(digger, "DIG");
        AttackDug(attacker, digger);
    }
    void CountKill(TPlrID attacker) {
        tally.Add(attacker, "K");
        tally.Point(Home(attacker));
        Kill(attacker);
    }
    void CountAttackError(TPlrID attacker) {
        tally.Add(attacker, "E");
        tally.Point(!Home(attacker));
        AttackError(attacker);
    }
    void CountBlocked(TPlrID attacker, TPlrID blocker) {
        tally.Add(attacker, "E");  // a blocked attack is an attack error
        tally.Add(blocker, "BS");
        tally.Point(Home(blocker));
        Blocked(attacker, blocker);
    }

    // ---- The places: the reports, the game XML file and the screen.
    std::vector<figure_places::SPlace> Places() {
        // The reports of one run of Print Season, read by every place.
        const figure_places::TPages pages =
            figure_places::PrintSeason([this] { Menu(ID_FILE_PRINT_SEASON); }, kSeason, ids.compId,
                                       {ids.homeTeam, ids.visitorTeam}, kReports, kConference);
        ShowWindow();  // the scorer is back at the window
        std::vector<figure_places::SPlace> places = figure_places::ReportPlaces([this, pages](int id, bool homeTeam) {
            return figure_places::PageOf(pages, id, homeTeam ? ids.homeTeam : ids.visitorTeam);
        });
        // The conference's standings: a team's row by its abbreviation, its
        // overall matches and sets won and lost.
        for (int id : {kReportConfStandings, kReportConfStandingsOneLine})
            places.push_back({id == kReportConfStandings ? "conference standings" : "conference standings on one line",
                              [this, pages, id](bool homeTeam) {
                                  const std::string abbr = (homeTeam ? home : visitor).GetAbbr();
                                  for (const SHtmlTable& table : figure_places::PageOf(pages, id, 0).Tables())
                                      for (const auto& r : table.rows)
                                          if (r.size() == 12 && r[0] == abbr)
                                              return TFigures{{"MatchesWon", r[7]},
                                                              {"MatchesLost", r[8]},
                                                              {"SetsWon", r[9]},
                                                              {"SetsLost", r[10]},
                                                              {"MatchPct", r[11]}};
                                  return TFigures{};
                              }});
        // Its schedule: the team's points in each game begun, after its abbreviation.
        places.push_back({"conference schedule", [this, pages](bool homeTeam) {
                              const std::string abbr = (homeTeam ? home : visitor).GetAbbr();
                              for (const SHtmlTable& table :
                                   figure_places::PageOf(pages, kReportConfStandings, 0).Tables())
                                  for (const auto& r : table.rows)
                                      if (r.size() > 2 && r[0].empty() && r[1] == abbr) {
                                          std::string scores;
                                          for (size_t c = 2; c < r.size() && !r[c].empty(); ++c)
                                              scores += (scores.empty() ? "" : " ") + r[c];
                                          return TFigures{{"Scores", scores}};
                                      }
                              return TFigures{};
                          }});
        // The webcast's game XML: its players summed, and its team totals.
        for (bool totals : {false, true})
            places.push_back(
                {totals ? "webcast game XML's totals" : "webcast game XML's players", [this, totals](bool homeTeam) {
                     TFigures f =
                         figure_places::FiguresOf(figure_places::GameXmlCounts(webcastXml.string(), homeTeam, totals));
                     f.erase("Points");  // not in the file
                     return f;
                 }});
        places.push_back({"game XML export", [this](bool homeTeam) {
                              const std::string path = dir.File("match.xml");
                              EXPECT_EQ(
                                  CPlixImportExportFile().ExportKorvexCompetitionFileXML(path, kSeason, ids.compId), 1);
                              TFigures f = figure_places::FiguresOf(figure_places::GameXmlCounts(path, homeTeam));
                              f.erase("Points");  // not in the file
                              return f;
                          }});
        // Sets played: the team's in the match reports (the box score's
        // line of the team entry, once the match is finished), the season's
        // reports and its match by match, and what Team Statistics divides
        // by.
        const auto sets = [this, pages](int id, const std::string& first, const std::string& label, bool homeTeam) {
            const unsigned long team = homeTeam ? ids.homeTeam : ids.visitorTeam;
            const size_t which = id < kReportSeasonBox && homeTeam ? 1 : 0;
            return figure_places::Renamed(
                figure_places::Under(figure_places::PageOf(pages, id, team).Tables(), first, label, which),
                {{"SP", "SP"}});
        };
        places.push_back({"sets played in the pass ratings",
                          [sets](bool homeTeam) { return sets(kReportPassRatings, "NO", "Team Totals:", homeTeam); }});
        places.push_back({"sets played in the season box",
                          [sets](bool homeTeam) { return sets(kReportSeasonBox, "# Player", "TOTALS", homeTeam); }});
        places.push_back({"sets played in the season box detailed", [sets](bool homeTeam) {
                              return sets(kReportSeasonBoxDetailed, "# Player", "TOTALS", homeTeam);
                          }});
        // The season serving and pass ratings: the team's totals, and the
        // opponents' totals of the other team's page (the opponents played
        // the sets of the match too).
        for (int id : {kReportSeasonServing, kReportSeasonPassRatings}) {
            const std::string name = id == kReportSeasonServing ? "season serving" : "season pass ratings";
            places.push_back({"sets played in the " + name,
                              [sets, id](bool homeTeam) { return sets(id, "NO", "Team Totals:", homeTeam); }});
            places.push_back({"sets played of the opponents in the other team's " + name,
                              [sets, id](bool homeTeam) { return sets(id, "NO", "Opp Totals:", !homeTeam); }});
        }
        places.push_back({"sets played in the team's match by match",
                          [sets](bool homeTeam) { return sets(kReportTeamMatchByMatch, "Date", "TOTALS", homeTeam); }});
        if (GKorvexActiveCompClient::IsCompFinished())
            places.push_back({"sets played of the team entry in the detailed box score",
                              [sets](bool homeTeam) { return sets(kReportBoxScoreDetailed, "No", "TM", homeTeam); }});
        // The team's aces per set, in its own column and in the OPP column
        // of the other team's page (the opponents' divided by the sets the
        // page's team played, which are the match's).
        for (bool own : {true, false})
            places.push_back({own ? "aces per set in the team statistics"
                                  : "aces per set in the OPP column of the other team's team statistics",
                              [this, pages, own](bool homeTeam) {
                                  const unsigned long team = homeTeam == own ? ids.homeTeam : ids.visitorTeam;
                                  for (const SHtmlTable& table :
                                       figure_places::PageOf(pages, kReportTeamStatistics, team).Tables())
                                      for (const auto& r : table.rows)
                                          if (r.size() == 4 && r[1] == "Aces/Set")
                                              return TFigures{{"AcesPerSet", r[own ? 2 : 3]}};
                                  return TFigures{};
                              }});
        places.push_back({"line score on screen", [this](bool homeTeam) {
                              // Games won, in the line score's last column.
                              // and each game's points, in the columns of the games begun.
                              std::string scores;
                              for (int g = 1; g <= 5 && !LineCell(homeTeam ? home : visitor, g).empty(); ++g)
                                  scores += (scores.empty() ? "" : " ") + LineCell(homeTeam ? home : visitor, g);
                              return TFigures{{"Won", LineCell(homeTeam ? home : visitor, 6)}, {"Scores", scores}};
                          }});
        places.push_back({"statistics list of the game on screen", [this](bool homeTeam) {
                              CPlixPbpStatListCtrl& list = view->GetStatList(homeTeam);
                              int sums[3] = {};
                              for (TPlrID p : homeTeam ? h : v)
                                  if (const int row = list.FindPlayer(p); row >= 0)
                                      for (int c = 0; c < 3; ++c) {
                                          const std::string cell = list.GetItemText(row, 2 + 2 * c);
                                          sums[c] += cell.empty() ? 0 : std::stoi(cell);
                                      }
                              return TFigures{{"GameK", std::to_string(sums[0])},
                                              {"GameSA", std::to_string(sums[1])},
                                              {"GameDIG", std::to_string(sums[2])}};
                          }});
        return places;
    }
    void ExpectEveryPlaceAgrees(bool finished) {
        AwaitWebcastGameXml();
        std::vector<figure_places::SPlace> places = Places();
        // Written for both teams when the match is finished.
        if (finished)
            places.push_back({"season statistics XML", [this](bool homeTeam) {
                                  return figure_places::SeasonXmlTotals(
                                      GKorvexNameGenerator::GetSeasonPath(kSeason) +
                                      Format("/vbseason_%lu.xml", (homeTeam ? home : visitor).GetValue()));
                              }});
        figure_places::ExpectPlacesAgree(
            places, [&](bool homeTeam) { return tally.Figures(TeamOf(homeTeam), homeTeam, finished); },
            finished ? "match finished" : "game 2 under way");
    }

    CNcaaTally tally;
};

TEST_F(FiguresAgree, EveryPlaceShowsWhatThePlaysGiveInGameTwoAndWhenFinished) {
    // Configure > Conferences: a new conference of both teams.
    ASSERT_TRUE(figure_places::NewConference([this] { Menu(ID_CONFIG_CONFERENCES); }, kConference, "CL",
                                             {ids.homeTeam, ids.visitorTeam}));
    ShowWindow();
    std::filesystem::create_directories(webcastXml.parent_path());
    StartWebcastGameXml();
    TypeLineups();
    ChooseServingTeam(true);
    tally.Serves(true);
    // Game 1: a rally of each kind, then aces to 25.
    CountServeReceived(v[1]);
    CountAttackDug(v[3], h[2]);
    CountKill(h[4]);
    CountAce(v[4]);
    CountServiceError();
    CountServeReceived(h[1]);
    CountAttackDug(h[3], v[5]);
    CountAttackError(v[2]);
    CountServeReceived(v[2]);
    CountBlocked(v[3], h[5]);
    while (Score(1, home) < 25) CountAce(Court(visitor)[2]);
    // Game 2 under way: the visitors serve and lead.
    Menu(ID_GAME_START_NEXT_GAME);
    tally.NextGame();
    Menu(ID_GAME_PREVIOUS_STARTERS);
    ChooseServingTeam(false);
    tally.Serves(false);
    CountAce(h[3]);
    // A set after the first: an ace to the home side's team entry.
    CountTeamAce();
    CountServeReceived(h[2]);
    CountAttackDug(h[4], v[3]);
    CountKill(v[2]);
    CountServiceError();
    ExpectEveryPlaceAgrees(false);

    // The home team wins game 2 on aces, and the scorer ends the match, with
    // the season statistics XML to be written.
    while (Score(2, home) < 25) CountAce(Court(visitor)[1]);
    Menu(ID_CONFIG_OUTPUT_SEASON_XML);
    ASSERT_TRUE(Frame().GetCommandAction(ID_CONFIG_OUTPUT_SEASON_XML)->isChecked());
    Menu(ID_GAME_MATCH_FINISHED);
    ExpectEveryPlaceAgrees(true);
}

}  // namespace
