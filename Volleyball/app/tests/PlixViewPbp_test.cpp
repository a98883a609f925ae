// The play-by-play screen in the real main window, offscreen, on a
// temporary sample season: a match entered from the keyboard, the screen's
// command rules and its quick substitutions.

#include "Volleyball/app/PlixViewPbp.h"

#include <QApplication>
#include <QBrush>
#include <QColor>
#include <QTabWidget>
#include <QTest>
#include <map>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/pbp/KorvexCompetition.h"
#include "Korvex/core/pbp/KorvexEvent.h"
#include "Korvex/core/pbp/KorvexPbpEditor.h"
#include "Korvex/core/pbp/KorvexPeriod.h"
#include "Korvex/core/testkit/RecordingWebCast.h"
#include "Korvex/gui/KorvexStatusBar.h"
#include "Platform/testkit/Slowness.h"
#include "Volleyball/app/PlixPlayEntryDialog.h"
#include "Volleyball/app/PlixResource.h"
#include "Volleyball/app/tests/AppFixture.h"
#include "Volleyball/model/PlixSegment.h"

namespace {

using namespace PlixPlay;

class PbpViewTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        Start();
        ASSERT_EQ(Frame().OpenCompetitionById(ids.compId), 1);
        view = dynamic_cast<CPlixViewPbp*>(Frame().GetView());
        ASSERT_NE(view, nullptr);
        Frame().show();
        Frame().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame(), TestBoundMs(30000)));
        home = TTmID(ids.homeTeam);
        visitor = TTmID(ids.visitorTeam);
        for (unsigned long p : SampleSeasonRoster(ids.homeTeam)) h.emplace_back(p);
        for (unsigned long p : SampleSeasonRoster(ids.visitorTeam)) v.emplace_back(p);
        view->GetPanel().setFocus();
    }

    CPlixPlayEntryDialog& Panel() { return view->GetPanel(); }
    CPlixPbpMediator& Med() { return view->GetMediator(); }
    QWidget* Focus() {
        QWidget* w = QApplication::focusWidget();
        return w ? w : &Panel();
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(Focus(), key, mods);
        QCoreApplication::processEvents();
    }
    void Type(TPlrID p) { QTest::keyClicks(Focus(), QString::fromStdString(p.GetTrimmedJerseyNumber())); }
    void TypeTab(TPlrID p) {
        Type(p);
        Key(Qt::Key_Tab);
    }
    bool Run(int id) { return Frame().RunCommand(id); }
    // After the home team's serve: the visitors' attack dug, then the home
    // team's kill, typed in the attacker's field where rally entry starts.
    void ReceiversAttackDugThenServersKill() {
        TypeTab(v[3]);
        Type(h[2]);
        Key(Qt::Key_Return);
        Type(h[4]);
        Key(Qt::Key_K);
        Key(Qt::Key_Return);
    }
    // A command chosen from its menu, its state brought up to date first.
    void Choose(int id) {
        Frame().UpdateCommandUI();
        Frame().GetCommandAction(id)->trigger();
        QCoreApplication::processEvents();
    }
    void Lineups() {
        ASSERT_TRUE(Run(ID_GAME_SUBSTITUTIONS));
        for (int i = 0; i < 6; ++i) TypeTab(h[static_cast<size_t>(i)]);
        Key(Qt::Key_X);
        for (int i = 0; i < 6; ++i) TypeTab(v[static_cast<size_t>(i)]);
        ASSERT_TRUE(Med().LineupsComplete());
    }
    // The players shown on court, top row first.
    std::vector<TPlrID> Court(bool homeSide) {
        std::vector<TPlrID> out;
        for (int r = 0; r < 6; ++r) out.emplace_back(view->GetCourtList(homeSide).GetPlayer(r));
        return out;
    }
    int64_t Stat(int game, TPlrID p, const char* column) {
        return Scalar("SELECT SUM(" + std::string(column) +
                      ") FROM SEASON WHERE COMPID = " + std::to_string(ids.compId) +
                      " AND PERIODNUM = " + std::to_string(game) + " AND PLRID = " + std::to_string(p.GetValue()));
    }
    int64_t GameScore(int game, TTmID t) {
        return Scalar("SELECT SCORE FROM PERIODS WHERE COMPID = " + std::to_string(ids.compId) +
                      " AND PERIODNUM = " + std::to_string(game) + " AND TMID = " + std::to_string(t.GetValue()));
    }
    // Every SEASON cell of the match, as text.
    std::string SeasonRows() {
        CKorvexStatement st(*GKorvexSeasonDBClient::GetDatabase(),
                            "SELECT * FROM SEASON WHERE COMPID = ? ORDER BY PERIODNUM, PLRID");
        st.Bind(1, static_cast<int64_t>(ids.compId));
        std::string out;
        while (st.Step()) {
            for (int c = 0; c < st.ColumnCount(); ++c) out += std::to_string(st.ColumnInt(c)) + ",";
            out += "\n";
        }
        return out;
    }
    std::string LineCell(bool homeRow, int col) {
        return view->GetLineScore().GetItemText(
            homeRow ? CKorvexLineScoreListCtrl::kHomeRow : CKorvexLineScoreListCtrl::kVisitorRow, col);
    }
    std::string StatCell(bool homeSide, TPlrID p, int col) {
        CPlixPbpStatListCtrl& list = view->GetStatList(homeSide);
        return list.GetItemText(p.IsValid() ? list.FindPlayer(p) : list.GetTeamRow(), col);
    }
    CKorvexPeriod* GetDocumentGame(int n) {
        CKorvexPeriod* g = view->GetDocument()->GetCompetition()->GetHeadPeriod();
        for (int i = 1; g && i < n; ++i) g = g->GetNextPeriod();
        return g;
    }
    static int CountPlays(const CKorvexCompetition& match) {
        int plays = 0;
        for (CKorvexPeriod* g = match.GetHeadPeriod(); g; g = g->GetNextPeriod())
            for (CKorvexEvent* e = g->GetHeadEvent(); e; e = e->GetNextEvent()) plays += e->GetChildCount();
        return plays;
    }
    CPlixSegment* Last() { return dynamic_cast<CPlixSegment*>(Med().GetCurrentPlay()); }

    CPlixViewPbp* view = nullptr;
    TTmID home, visitor;
    std::vector<TPlrID> h, v;
};

TEST_F(PbpViewTest, AMatchEnteredByKeysReachesEveryScreenTheSeasonAndTheMatchFile) {
    CRecordingWebCast cast;
    CWebCastScope scope(cast);
    Lineups();
    // On court in rotation order, each row's image its position.
    EXPECT_EQ(Court(true), std::vector<TPlrID>(h.begin(), h.begin() + 6));
    EXPECT_EQ(Court(false), std::vector<TPlrID>(v.begin(), v.begin() + 6));
    for (int r = 0; r < 6; ++r) EXPECT_EQ(view->GetCourtList(true).GetItemImage(r), r);
    EXPECT_EQ(view->GetLineScore().GetColumnCount(), 7);  // five games and "GW"

    // Serve received; the receivers' attack dug; the servers' kill.
    // The home team serves first: its button.
    view->GetTeamButton(true).click();
    ASSERT_EQ(GActiveTeam::GetActiveTMID(), home);
    EXPECT_TRUE(view->GetTeamButton(true).isChecked());
    EXPECT_FALSE(view->GetTeamButton(false).isChecked());
    ASSERT_EQ(Panel().GetEntryState(), ePlixEntryServe);
    Panel().GetOffensiveField().setFocus();
    ASSERT_EQ(Focus(), &Panel().GetOffensiveField()) << Focus()->metaObject()->className();
    TypeTab(h[0]);
    Type(v[1]);
    Key(Qt::Key_Return);
    // Rally entry starts in the attacker's field (the setting's default).
    EXPECT_EQ(Focus(), &Panel().GetOffensiveField());
    ReceiversAttackDugThenServersKill();
    EXPECT_EQ(GameScore(1, home), 1);
    EXPECT_EQ(LineCell(true, 1), "1");
    EXPECT_EQ(view->GetLineScore().GetItemImage(CKorvexLineScoreListCtrl::kHomeRow), 0);
    EXPECT_EQ(view->GetLineScore().GetItemImage(CKorvexLineScoreListCtrl::kVisitorRow), 1);
    ASSERT_FALSE(cast.options.empty());
    EXPECT_EQ(cast.options.back(), std::make_pair(std::string("CurPoss"), std::string("H")));
    EXPECT_EQ(StatCell(true, h[4], 2), "1");  // K
    EXPECT_EQ(StatCell(true, h[0], 5), "1");  // TSA
    EXPECT_EQ(StatCell(true, h[2], 6), "1");  // DIG
    EXPECT_EQ(StatCell(true, TPlrID(), 2), "1");

    // An ace, then a service error: the visitors gain the serve and rotate.
    Key(Qt::Key_A);
    Key(Qt::Key_Tab);
    Type(v[4]);
    Key(Qt::Key_Return);
    Key(Qt::Key_E);
    Key(Qt::Key_Return);
    EXPECT_EQ(GameScore(1, home), 2);
    EXPECT_EQ(GameScore(1, visitor), 0);  // a side out
    EXPECT_EQ(view->GetLineScore().GetItemImage(CKorvexLineScoreListCtrl::kVisitorRow), 0);
    EXPECT_EQ(cast.options.back(), std::make_pair(std::string("CurPoss"), std::string("V")));
    EXPECT_EQ(Court(false), (std::vector<TPlrID>{v[1], v[2], v[3], v[4], v[5], v[0]}));
    EXPECT_TRUE(view->GetTeamButton(false).isChecked());
    EXPECT_EQ(StatCell(true, h[0], 4), "1");  // SA
    EXPECT_EQ(StatCell(true, h[0], 5), "3");  // TSA: a serve, an ace, an error

    // A blocked attack (two blockers): the team row counts each assist as a half.
    // The visitors' server is offered in the serve field.
    EXPECT_EQ(Panel().GetOffensiveField().GetPlayerID(0), v[1]);
    Key(Qt::Key_Tab);
    Type(h[1]);
    Key(Qt::Key_Return);
    TypeTab(h[5]);
    Type(v[2]);
    Key(Qt::Key_Return);
    Type(v[3]);
    Key(Qt::Key_B);
    Key(Qt::Key_Tab);
    TypeTab(h[3]);
    Type(h[4]);
    Key(Qt::Key_Return);
    EXPECT_EQ(Stat(1, h[3], "BA"), 1);
    EXPECT_EQ(StatCell(true, h[3], 3), "1");
    EXPECT_EQ(StatCell(true, TPlrID(), 3), "1.0");

    // F8 and F7 go to the team entering.
    const int64_t homeBefore = GameScore(1, home);
    ASSERT_TRUE(Run(ID_GAME_POINT));
    ASSERT_TRUE(Run(ID_GAME_SIDE_OUT));
    EXPECT_GE(GameScore(1, home) + GameScore(1, visitor), homeBefore + 1);

    // A time-out, a card, the rally-scoring switch.
    ASSERT_TRUE(Run(ID_GAME_TIME_OUT));
    EXPECT_EQ(Panel().GetEntryState(), ePlixEntryTimeOut);
    QTest::keyClick(&Panel(), Qt::Key_Return);
    EXPECT_EQ(Last()->GetPlayType() == kHomeTimeOut || Last()->GetPlayType() == kVisitorTimeOut, true);
    ASSERT_TRUE(Run(ID_GAME_CARD));
    EXPECT_EQ(Panel().GetEntryState(), ePlixEntryCard);
    Type(GActiveTeam::GetActiveTMID() == home ? h[2] : v[2]);
    Key(Qt::Key_Return);
    EXPECT_EQ(Last()->GetPlayType(), kYellowCard);
    // The card state stays for another card; F3 again ends it.
    EXPECT_EQ(Panel().GetEntryState(), ePlixEntryCard);
    ASSERT_TRUE(Run(ID_GAME_CARD));
    ASSERT_EQ(Panel().GetEntryState(), ePlixEntryServe);
    ASSERT_TRUE(Run(ID_GAME_RALLY_SCORE));
    EXPECT_EQ(std::make_pair(Last()->GetPlayType(), Last()->GetSubPlayType()),
              std::make_pair(int(kRallyScoringSwitch), int(kSubRallyScoringOn)));

    // A substitution from the on-court list's menu, then back by the
    // quick-substitution button of its row.
    ui.menuAnswers.push_back(static_cast<int>(h[8].GetValue()));
    CPlixInGameListCtrl& homeCourt = view->GetCourtList(true);
    const int row = homeCourt.FindPlayer(h[2]);
    ASSERT_GE(row, 0);
    ASSERT_EQ(homeCourt.ShowIncomingSubMenu(homeCourt.visualItemRect(homeCourt.item(row, 0)).center()), 1);
    ASSERT_FALSE(ui.menus.empty());
    EXPECT_EQ(ui.menus.back()[0].text, "Incoming Sub:");
    const int subRow = homeCourt.FindPlayer(h[8]);
    ASSERT_GE(subRow, 0);
    EXPECT_EQ(homeCourt.FindPlayer(h[2]), -1);
    EXPECT_EQ(Last()->GetPlayType(), kSubOrStarter);
    EXPECT_EQ(view->GetQuickSubButton(subRow).text().toStdString(), h[2].GetJerseyNumber());
    view->GetQuickSubButton(subRow).click();
    EXPECT_EQ(homeCourt.FindPlayer(h[2]), subRow);
    EXPECT_EQ(homeCourt.FindPlayer(h[8]), -1);

    // Points to 25 end game 1; Start Next Game opens game 2 with the
    // previous lineups.
    while (GameScore(1, home) < 25) {
        Med().SetActiveTeam(home.GetValue());
        ASSERT_TRUE(Run(ID_GAME_POINT));
    }
    Frame().UpdateCommandUI();
    ASSERT_TRUE(Frame().QueryCommand(ID_GAME_START_NEXT_GAME).IsEnabled());
    ASSERT_TRUE(Run(ID_GAME_START_NEXT_GAME));
    EXPECT_EQ(GKorvexActiveCompClient::GetOpenPeriod(), 2);
    ASSERT_TRUE(Run(ID_GAME_PREVIOUS_STARTERS));
    EXPECT_TRUE(Med().LineupsComplete());
    for (int game = 2; game <= 3; ++game) {
        while (GameScore(game, home) < 25) {
            Med().SetActiveTeam(home.GetValue());
            ASSERT_TRUE(Run(ID_GAME_POINT));
        }
        if (game == 3) break;
        ASSERT_TRUE(Run(ID_GAME_START_NEXT_GAME));
        ASSERT_TRUE(Run(ID_GAME_PREVIOUS_STARTERS));
    }
    Frame().UpdateCommandUI();
    ASSERT_TRUE(Frame().QueryCommand(ID_GAME_MATCH_FINISHED).IsEnabled());
    ASSERT_TRUE(Run(ID_GAME_MATCH_FINISHED));
    EXPECT_TRUE(GKorvexActiveCompClient::IsCompFinished());
    EXPECT_EQ(Scalar("SELECT NUMPERIODS FROM COMPETITIONS WHERE COMPID = " + std::to_string(ids.compId)), 3);
    EXPECT_EQ(Scalar("SELECT STATUS FROM COMPETITIONS WHERE COMPID = " + std::to_string(ids.compId)), 0);
    EXPECT_EQ(LineCell(true, 6), "3");
    EXPECT_EQ(LineCell(true, 2), "25");
    EXPECT_EQ(Stat(2, h[0], "K"), 0);
    // F7 and F8 enter nothing in a finished match.
    Frame().UpdateCommandUI();
    EXPECT_FALSE(Run(ID_GAME_POINT));
    EXPECT_FALSE(Run(ID_GAME_SIDE_OUT));

    // The tree shows the three games and every event of game 1.
    CKorvexPbpTreeCtrl& tree = view->GetTree();
    ASSERT_GE(tree.model()->rowCount(), 3);
    CKorvexPeriod* game1 = GetDocumentGame(1);
    ASSERT_NE(game1, nullptr);
    const QModelIndex g1 = tree.FindItem(game1);
    ASSERT_TRUE(g1.isValid());
    EXPECT_EQ(g1.data().toString().toStdString(), game1->GetPlayText());
    EXPECT_EQ(tree.model()->rowCount(g1), game1->GetChildCount());

    // The match file holds every play; Rebuild Stats leaves SEASON as it is.
    CKorvexPbpDoc reread;
    ASSERT_TRUE(reread.OpenDocument(view->GetDocument()->GetPathName()));
    EXPECT_EQ(CountPlays(*reread.GetCompetition()), CountPlays(*view->GetDocument()->GetCompetition()));
    const std::string before = SeasonRows();
    Frame().UpdateCommandUI();
    ASSERT_TRUE(Run(ID_EDIT_REBUILD_STATS));
    EXPECT_EQ(SeasonRows(), before);
}

}  // namespace

namespace {

// The enable and check rules of the screen's commands, state by state, as
// the menus and the keys see them.
TEST_F(PbpViewTest, CommandRulesFollowTheEntryStateTheEditFlagAndTheMatch) {
    struct SState {
        const char* name;
        std::function<void()> enter;
        // enabled / checked for: next game, finished, rally score, point,
        // card, subs, time-out, rebuild, previous starters
        const char* enabled;
        const char* checked;
    };
    const int ids_[] = {ID_GAME_START_NEXT_GAME, ID_GAME_MATCH_FINISHED, ID_GAME_RALLY_SCORE,
                        ID_GAME_POINT,           ID_GAME_CARD,           ID_GAME_SUBSTITUTIONS,
                        ID_GAME_TIME_OUT,        ID_EDIT_REBUILD_STATS,  ID_GAME_PREVIOUS_STARTERS};
    SState states[] = {
        {"serve, no plays", [] {}, "001111110", "000000000"},
        {"substitutions", [&] { Run(ID_GAME_SUBSTITUTIONS); }, "000101010", "000001000"},
        {"card", [&] { Run(ID_GAME_CARD); }, "000110010", "000010000"},
        {"time-out", [&] { Run(ID_GAME_TIME_OUT); }, "000100110", "000000100"},
        {"edit flag set", [&] { Med().SetEditFlag(1); }, "001100000", "000000000"},
    };
    for (SState& s : states) {
        s.enter();
        Frame().UpdateCommandUI();
        for (size_t i = 0; i < std::size(ids_); ++i) {
            CKorvexCmdUI ui = Frame().QueryCommand(ids_[i]);
            EXPECT_EQ(ui.IsEnabled(), s.enabled[i] == '1') << s.name << " command " << ids_[i];
            EXPECT_EQ(ui.IsChecked(), s.checked[i] == '1') << s.name << " command " << ids_[i];
            if (QAction* a = Frame().GetCommandAction(ids_[i])) {
                EXPECT_EQ(a->isEnabled(), s.enabled[i] == '1') << s.name << " action " << ids_[i];
            }
        }
        // Back to the serve state.
        Med().SetEditFlag(0);
        Panel().SwitchState(ePlixEntryServe);
    }
    // Find Play and Find Serve are never enabled; Check For Errors always.
    for (int id : {ID_EDIT_FIND_PLAY, ID_EDIT_FIND_SERVE}) EXPECT_FALSE(Frame().QueryCommand(id).IsEnabled()) << id;
    EXPECT_TRUE(Frame().QueryCommand(ID_EDIT_CHECK_ERRORS).IsEnabled());
    // The quick-substitution buttons go with Substitutions.
    Run(ID_GAME_CARD);
    Frame().UpdateCommandUI();
    EXPECT_FALSE(view->GetQuickSubButton(0).isEnabled());
    Run(ID_GAME_CARD);
    Frame().UpdateCommandUI();
    EXPECT_TRUE(view->GetQuickSubButton(0).isEnabled());
    // A finished match with no play edited: F7 and F8 enter nothing.
    GKorvexActiveCompClient::GetActiveComp()->GetComp().STATUS = 0;
    Frame().UpdateCommandUI();
    EXPECT_FALSE(Frame().QueryCommand(ID_GAME_POINT).IsEnabled());
    EXPECT_FALSE(Frame().QueryCommand(ID_GAME_SIDE_OUT).IsEnabled());
    QTest::keyClick(&Frame(), Qt::Key_F8);
    EXPECT_EQ(Med().GetCurrentPlay(), nullptr);
    Med().SetEditFlag(1);
    Frame().UpdateCommandUI();
    EXPECT_TRUE(Frame().QueryCommand(ID_GAME_POINT).IsEnabled());
    Med().SetEditFlag(0);
    GKorvexActiveCompClient::GetActiveComp()->GetComp().STATUS = 1;
}

TEST_F(PbpViewTest, KeysRunTheScreensCommands) {
    Lineups();
    view->GetTeamButton(true).click();
    // F8: a point for the team entering; Ctrl+X takes it back.
    QTest::keyClick(&Frame(), Qt::Key_F8);
    ASSERT_NE(Last(), nullptr);
    EXPECT_EQ(Last()->GetPlayType(), kPoint);
    EXPECT_EQ(GameScore(1, home), 1);
    ui.answers.push_back(IDYES);  // remove it
    QTest::keyClick(Focus(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(GameScore(1, home), 0);
    // F3 twice returns to the serve state.
    QTest::keyClick(&Frame(), Qt::Key_F3);
    EXPECT_EQ(Panel().GetEntryState(), ePlixEntryCard);
    QTest::keyClick(&Frame(), Qt::Key_F3);
    EXPECT_EQ(Panel().GetEntryState(), ePlixEntryServe);
}

TEST_F(PbpViewTest, QuickSubstitutionButtons) {
    // An empty row: the starters first.
    view->GetQuickSubButton(0).click();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages.back().text, CPlixViewPbp::kStartersFirstMessage);

    Lineups();
    // No substitute yet: the menu assigns one (the team without its team
    // player and the row's own player, by number).
    ui.menuAnswers.push_back(static_cast<int>(h[9].GetValue()));
    view->GetQuickSubButton(1).click();
    ASSERT_FALSE(ui.menus.empty());
    const std::vector<SUIMenuItem>& menu = ui.menus.back();
    EXPECT_EQ(menu[0].text, "Set Incoming Sub:");
    EXPECT_EQ(menu[0].id, -2);
    EXPECT_EQ(menu.size(), 2u + 11u);
    for (const SUIMenuItem& item : menu) EXPECT_NE(item.id, static_cast<int>(h[1].GetValue()));
    EXPECT_EQ(view->GetQuickSubButton(1).text().toStdString(), h[9].GetJerseyNumber());
    EXPECT_EQ(Med().GetCurrentPlay()->GetPlayType(), kSubOrStarter);  // nothing entered but the lineups
    EXPECT_EQ(Last()->GetSubPlayType(), kSubStarter);
    // Ctrl+click clears the assignment and the label.
    view->OnQuickSubButton(1, true);
    EXPECT_EQ(view->GetQuickSubButton(1).text(), "");
    // A substitute already on court is refused.
    ui.menuAnswers.push_back(static_cast<int>(h[3].GetValue()));
    view->GetQuickSubButton(1).click();
    view->GetQuickSubButton(1).click();
    EXPECT_EQ(ui.messages.back().text, h[3].GetLastName() + CPlixViewPbp::kAlreadyInGameMessage);
    EXPECT_EQ(Last()->GetSubPlayType(), kSubStarter);
    // Closing the menu assigns nothing.
    view->OnQuickSubButton(2, false);
    EXPECT_EQ(view->GetQuickSubButton(2).text(), "");
}

TEST_F(PbpViewTest, SwapTeamsTwiceRestoresEveryPlacementAndTwitterRecordsTheSetting) {
    std::vector<QRect> before;
    for (QWidget* w : std::initializer_list<QWidget*>{&view->GetCourtList(true), &view->GetCourtList(false),
                                                      &view->GetTeamButton(true), &view->GetTeamButton(false)})
        before.push_back(w->geometry());
    for (int i = 0; i < 12; ++i) before.push_back(view->GetQuickSubButton(i).geometry());
    ASSERT_TRUE(Run(ID_GAME_SWAP_TEAMS));
    EXPECT_EQ(view->GetCourtList(true).geometry(), before[1]);
    EXPECT_EQ(view->GetQuickSubButton(0).geometry(), before[4 + 6]);
    ASSERT_TRUE(Run(ID_GAME_SWAP_TEAMS));
    std::vector<QRect> after;
    for (QWidget* w : std::initializer_list<QWidget*>{&view->GetCourtList(true), &view->GetCourtList(false),
                                                      &view->GetTeamButton(true), &view->GetTeamButton(false)})
        after.push_back(w->geometry());
    for (int i = 0; i < 12; ++i) after.push_back(view->GetQuickSubButton(i).geometry());
    EXPECT_EQ(after, before);

    const bool shown = Frame().IsTwitterBarVisible();
    ASSERT_TRUE(Run(ID_VIEW_TWITTER));
    EXPECT_EQ(Frame().IsTwitterBarVisible(), !shown);
    int setting = -1;
    ASSERT_TRUE(CKvRegistry().GetShowdlgbarTwitter(&setting));
    EXPECT_EQ(setting, shown ? 0 : 1);
}

TEST_F(PbpViewTest, LayoutRunsOnlyOnItsMessageAndKeepsBothListsInBothTeamsMode) {
    EXPECT_EQ(view->OnRecalc(0, 329), 0);
    ASSERT_TRUE(Run(ID_VIEW_BOTH_TEAMS));
    view->resize(view->width() + 40, view->height() + 20);
    EXPECT_TRUE(view->GetStatList(true).isVisibleTo(view));
    EXPECT_TRUE(view->GetStatList(false).isVisibleTo(view));
    EXPECT_TRUE(Frame().QueryCommand(ID_VIEW_BOTH_TEAMS).IsChecked());
    ASSERT_TRUE(Run(ID_VIEW_VISITOR_ONLY));
    EXPECT_FALSE(view->GetStatList(true).isVisibleTo(view));
    EXPECT_TRUE(view->GetStatList(false).isVisibleTo(view));
    EXPECT_TRUE(Frame().QueryCommand(ID_VIEW_VISITOR_ONLY).IsChecked());
    EXPECT_FALSE(Frame().QueryCommand(ID_VIEW_HOME_ONLY).IsChecked());
    // The Home and Visitor buttons show the abbreviations.
    EXPECT_EQ(view->GetTeamButton(true).text().toStdString(), home.GetAbbr());
    EXPECT_EQ(view->GetTeamButton(false).text().toStdString(), visitor.GetAbbr());
}

TEST_F(PbpViewTest, QuickPlayerMenuSetsOneOfThreePlacesAndMarksTheRow) {
    CPlixPbpStatListCtrl& list = view->GetStatList(true);
    const int row = list.FindPlayer(h[2]);
    ASSERT_GE(row, 0);
    const QPoint point = list.visualItemRect(list.item(row, 0)).center();
    ui.menuAnswers.push_back(3);  // quick player 2
    list.ShowQuickPlayerMenu(point);
    ASSERT_FALSE(ui.menus.empty());
    EXPECT_EQ(ui.menus.back()[0].text, "#3 C. Nguyen");
    EXPECT_EQ(ui.menus.back()[3].text, "Set to Quick Player 2 (Opposite) - '.'");
    EXPECT_EQ(Panel().GetHomeQuickPlayer2(), h[2]);
    EXPECT_EQ(list.GetItemImage(row), 2);
    ui.menuAnswers.push_back(2);  // now quick player 1: leaves place 2
    list.ShowQuickPlayerMenu(point);
    EXPECT_EQ(Panel().GetHomeQuickPlayer1(), h[2]);
    EXPECT_FALSE(Panel().GetHomeQuickPlayer2().IsValid());
    EXPECT_EQ(list.GetItemImage(row), 1);
    ui.menuAnswers.push_back(2);  // removed again
    list.ShowQuickPlayerMenu(point);
    EXPECT_EQ(ui.menus.back()[2].text, "Remove from Quick Player 1 (Setter) - ','");
    EXPECT_FALSE(Panel().GetHomeQuickPlayer1().IsValid());
    EXPECT_EQ(list.GetItemImage(row), 0);
}

}  // namespace

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using PbpCrashTest = AppFixture;

// The program is killed right after a play was entered: started again, the
// match holds the play and the season's statistics are the play-by-play's.
TEST_F(PbpCrashTest, AKilledProgramReopensTheMatchWithItsLastPlay) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Start();
        if (Frame().OpenCompetitionById(ids.compId) != 1) _exit(3);
        auto* view = dynamic_cast<CPlixViewPbp*>(Frame().GetView());
        if (!view) _exit(4);
        CPlixPbpMediator& med = view->GetMediator();
        const std::vector<unsigned long> hp = SampleSeasonRoster(ids.homeTeam),
                                         vp = SampleSeasonRoster(ids.visitorTeam);
        for (const auto& [team, players] : {std::pair{ids.homeTeam, hp}, std::pair{ids.visitorTeam, vp}})
            for (size_t i = 0; i < 6; ++i) {
                auto* s = new CPlixSegment(TTmID(team), kSubOrStarter, kSubStarter);
                s->SetPlayer(kSlotIn, players[i]);
                s->SetPlayer(kSlotPosition, i);
                if (!med.EnterPlay(s)) _exit(5);
            }
        med.SetActiveTeam(ids.homeTeam);
        auto* ace = new CPlixSegment(TTmID(ids.homeTeam), kServiceAce, kSubAceReceptionError);
        ace->SetPlayer(kSlotLead, hp[0]);
        ace->SetPlayer(kSlotDefender, vp[1]);
        if (!med.EnterPlay(ace)) _exit(6);
        kill(getpid(), SIGKILL);
        _exit(7);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
    ASSERT_EQ(WTERMSIG(status), SIGKILL);

    Start();
    ASSERT_EQ(Frame().OpenCompetitionById(ids.compId), 1);
    auto* view = dynamic_cast<CPlixViewPbp*>(Frame().GetView());
    ASSERT_NE(view, nullptr);
    auto* last = dynamic_cast<CPlixSegment*>(view->GetMediator().GetCurrentPlay());
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->GetPlayType(), kServiceAce);
    EXPECT_EQ(Scalar("SELECT SUM(SA) FROM SEASON WHERE COMPID = " + std::to_string(ids.compId)), 1);
    EXPECT_EQ(Scalar("SELECT SCORE FROM PERIODS WHERE COMPID = " + std::to_string(ids.compId) +
                     " AND PERIODNUM = 1 AND TMID = " + std::to_string(ids.homeTeam)),
              1);
    const auto totals = [&] {
        return Scalar(
            "SELECT SUM(SA) * 1000000 + SUM(RE) * 10000 + SUM(STARTED) * 100 + SUM(PLAYED) FROM SEASON "
            "WHERE COMPID = " +
            std::to_string(ids.compId));
    };
    const int64_t before = totals();
    Frame().UpdateCommandUI();
    ASSERT_TRUE(Frame().RunCommand(ID_EDIT_REBUILD_STATS));
    EXPECT_EQ(totals(), before);
    EXPECT_TRUE(ui.messages.empty()) << ui.messages.front().text;
}

}  // namespace

#include "Volleyball/app/PlixDlgPrintSelect.h"

namespace {

// Ctrl+I runs the report selection of the open match and F4 the Balance
// sheet (home first); closing either changes nothing.
TEST_F(PbpViewTest, PrintInGameAndBalanceOpenTheirDialogs) {
    bool printShown = false;
    WhenShown<CPlixDlgPrintSelect>([&](CPlixDlgPrintSelect* dlg) {
        printShown = true;
        dlg->reject();
    });
    const std::string before = SeasonRows();
    ASSERT_TRUE(Run(ID_FILE_PRINT_IN_GAME));
    EXPECT_TRUE(printShown);
    std::string firstTab;
    WhenShown<QDialog>([&](QDialog* sheet) {
        if (auto* tabs = sheet->findChild<QTabWidget*>()) firstTab = tabs->tabText(0).toStdString();
        sheet->reject();
    });
    ASSERT_TRUE(Run(ID_GAME_BALANCE));
    EXPECT_EQ(firstTab, home.GetAbbr());
    EXPECT_EQ(SeasonRows(), before);
}

}  // namespace

namespace {

// The tree follows entries item by item; choosing a play selects it in the
// editor and shows it in the panel for editing.
TEST_F(PbpViewTest, TheTreeAddsEachPlayAndChoosingOneShowsItInThePanel) {
    Lineups();
    CKorvexPbpTreeCtrl& tree = view->GetTree();
    ASSERT_EQ(tree.model()->rowCount(), 1);
    const QPersistentModelIndex lineupItem = tree.FindItem(GetDocumentGame(1)->GetHeadEvent());
    ASSERT_TRUE(lineupItem.isValid());
    view->GetTeamButton(true).click();
    ASSERT_TRUE(Run(ID_GAME_POINT));
    CPlixSegment* point = Last();
    ASSERT_NE(point, nullptr);
    const QModelIndex item = tree.FindItem(point);
    ASSERT_TRUE(item.isValid());
    EXPECT_EQ(item.data().toString().toStdString(), point->GetPlayText());
    // The play is in sight: the rows above it are open, the rally's first
    // play having opened its event.
    for (QModelIndex above = item.parent(); above.isValid(); above = above.parent())
        EXPECT_TRUE(tree.isExpanded(above)) << above.data().toString().toStdString();
    // The lineup's row is where it was: nothing was rebuilt.
    EXPECT_EQ(tree.FindItem(GetDocumentGame(1)->GetHeadEvent()), QModelIndex(lineupItem));
    tree.setCurrentIndex(item);
    EXPECT_EQ(Med().GetEditor()->GetSelectedObject(), point);
    EXPECT_EQ(Panel().GetDisplayedPlay(), point);
    EXPECT_TRUE(Panel().GetEditMode());
}

// Edit > Check For Errors marks in red, in the match's tree, each play the
// check finds, and the status bar counts them; Rebuild Stats checks again
// and keeps the mark; a play that settles the finding takes it off.
TEST_F(PbpViewTest, CheckForErrorsMarksTheFoundPlaysInTheTreeAndRebuildKeepsThem) {
    Lineups();
    view->GetTeamButton(true).click();
    Panel().GetOffensiveField().setFocus();
    TypeTab(h[0]);
    Type(v[1]);
    Key(Qt::Key_Return);
    // A serve received and nothing after it: the rally wants its next play.
    CPlixSegment* serve = Last();
    ASSERT_NE(serve, nullptr);
    CKorvexPbpTreeCtrl& tree = view->GetTree();
    const auto red = [&](const IZorLibEditableObject* obj) {
        const QModelIndex item = tree.FindItem(obj);
        return item.isValid() && item.data(Qt::ForegroundRole).value<QBrush>().color() == QColor(Qt::red);
    };
    const auto issues = [&] { return Frame().GetKorvexStatusBar()->GetPaneText(0); };
    EXPECT_FALSE(red(serve));

    Choose(ID_EDIT_CHECK_ERRORS);
    EXPECT_TRUE(red(serve));
    EXPECT_FALSE(red(serve->GetEvent()));
    EXPECT_EQ(issues(), "1 Issue");

    Choose(ID_EDIT_REBUILD_STATS);
    EXPECT_TRUE(red(serve));
    EXPECT_EQ(issues(), "1 Issue");

    // The receivers' attack dug, the servers' kill: the rally is whole.
    Panel().GetOffensiveField().setFocus();
    ReceiversAttackDugThenServersKill();
    ASSERT_EQ(GameScore(1, home), 1);
    Choose(ID_EDIT_CHECK_ERRORS);
    EXPECT_FALSE(red(serve));
    EXPECT_EQ(issues(), "");
}

}  // namespace

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "Platform/testkit/MountNamespace.h"

namespace {

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Edit > Rebuild Stats with the season on a disk that is full: one message
// says the statistics were not rebuilt, with the disk's reason in full, and
// the season and the match file are as they were.
class PbpOnAFullDisk : public AppOnASmallDisk {};

TEST_F(PbpOnAFullDisk, RebuildStatsSaysOnceWhyNothingWasChanged) {
    namespace fs = std::filesystem;
    const std::string data = DataFolder();
    Start();
    ASSERT_EQ(Frame().OpenCompetitionById(ids.compId), 1);
    auto* view = dynamic_cast<CPlixViewPbp*>(Frame().GetView());
    ASSERT_NE(view, nullptr);
    const std::string match = view->GetDocument()->GetPathName();
    const std::string matchBefore = Bytes(match);
    const auto season = [&] {
        return Scalar("SELECT COUNT(*) * 1000000 + TOTAL(SA) * 1000 + TOTAL(PLAYED) FROM SEASON WHERE COMPID = " +
                      std::to_string(ids.compId));
    };
    const int64_t seasonBefore = season();
    FillDisk(data);

    Frame().UpdateCommandUI();
    QAction* rebuild = Frame().GetCommandAction(ID_EDIT_REBUILD_STATS);
    ASSERT_TRUE(rebuild->isEnabled());
    rebuild->trigger();

    std::vector<std::string> said = ui.exceptions;
    for (const auto& m : ui.messages) said.push_back(m.text);
    ASSERT_EQ(said.size(), 1u) << testing::PrintToString(said);
    EXPECT_NE(said[0].find("could not be rebuilt. Nothing was changed."), std::string::npos) << said[0];
    EXPECT_TRUE(said[0].find(std::strerror(ENOSPC)) != std::string::npos ||
                said[0].find("disk is full") != std::string::npos)
        << said[0];
    fs::remove(data + "/filler");
    EXPECT_EQ(season(), seasonBefore);
    EXPECT_EQ(Bytes(match), matchBefore);
    Stop();
}

}  // namespace
