#pragma once
// A scorer at the real main window, offscreen: the match opened from the
// File menu, keys typed into the entry panel as the scorer types them, and
// what the window shows read back from its lists, panel and line score.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/pbp/KorvexCompetition.h"
#include "Korvex/core/pbp/KorvexEvent.h"
#include "Korvex/core/pbp/KorvexPeriod.h"
#include "Korvex/core/pbp/KorvexSegment.h"
#include "Korvex/gui/KorvexDlgOpenMatch.h"
#include "Korvex/gui/KorvexPbpTreeCtrl.h"
#include "Platform/testkit/Slowness.h"
#include "Volleyball/app/PlixDlgRulesCfg.h"
#include "Volleyball/app/PlixPlayEntryDialog.h"
#include "Volleyball/app/PlixResource.h"
#include "Volleyball/app/PlixViewPbp.h"
#include "Volleyball/app/tests/AppFixture.h"
#include "Volleyball/app/tests/PbpViewSteps.h"

class ScorerAtWindow : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        home = TTmID(ids.homeTeam);
        visitor = TTmID(ids.visitorTeam);
        BeforeStart();
        Start();
        OpenMatchFromMenu();
        for (unsigned long p : SampleSeasonRoster(ids.homeTeam)) h.emplace_back(p);
        for (unsigned long p : SampleSeasonRoster(ids.visitorTeam)) v.emplace_back(p);
    }

    // What a test sets up before the program starts.
    virtual void BeforeStart() {}

    // ---- The window.
    void ShowWindow() {
        Frame().show();
        Frame().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame(), TestBoundMs(30000)));
        view = dynamic_cast<CPlixViewPbp*>(Frame().GetView());
        ASSERT_NE(view, nullptr);
        view->GetPanel().setFocus();
    }
    // File > Open Match, the match chosen in its list.
    void OpenMatchFromMenu() {
        bool chosen = false;
        WhenShown<CKorvexDlgOpenMatch>([&](CKorvexDlgOpenMatch* dlg) {
            QTableWidget* list = dlg->GetList();
            for (int r = 0; r < list->rowCount(); ++r)
                if (list->item(r, 0)->data(Qt::UserRole).toULongLong() == ids.compId) {
                    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                      list->visualItemRect(list->item(r, 1)).center());
                    chosen = true;
                }
            for (QPushButton* b : dlg->findChildren<QPushButton*>())
                if (b->text().remove('&') == "Open") b->click();
        });
        Menu(ID_FILE_OPEN_MATCH);
        ASSERT_TRUE(chosen);
        ShowWindow();
    }
    CPlixPlayEntryDialog& Panel() { return view->GetPanel(); }
    QWidget* Focus() {
        QWidget* w = QApplication::focusWidget();
        return w ? w : &Panel();
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(Focus(), key, mods);
        QCoreApplication::processEvents();
    }
    void FrameKey(Qt::Key key) {
        QTest::keyClick(&Frame(), key);
        QCoreApplication::processEvents();
    }
    void Type(TPlrID p) { QTest::keyClicks(Focus(), QString::fromStdString(p.GetTrimmedJerseyNumber())); }
    void TypeTab(TPlrID p) {
        Type(p);
        Key(Qt::Key_Tab);
    }
    // The scorer clicks the team that serves, then back into the serve field.
    void ChooseServingTeam(bool homeTeam) {
        view->GetTeamButton(homeTeam).click();
        QTest::mouseClick(&Panel().GetOffensiveField(), Qt::LeftButton);
    }
    // Ctrl+X, Remove Last Play, answered Yes (and OK to removing the whole
    // rally when the play opened it).
    void RemoveLastPlay(bool wholeEvent) {
        ui.answers.push_back(IDYES);
        if (wholeEvent) ui.answers.push_back(IDOK);
        Key(Qt::Key_X, Qt::ControlModifier);
        EXPECT_TRUE(ui.answers.empty()) << "a question was not asked";
        ui.answers.clear();
    }

    // A short match whose game 1 only rally scoring gives a winner: game 1
    // saved to rally scoring, the visitors serving first, five rallies won
    // by home, home, visitors, visitors, home (3-2 under rally scoring, a
    // tie under side-out), then game 2 with one home ace and Match Finished.
    void PlayGameOneInRallyScoringAndFinish() {
        SaveRallyScoringGames({true});
        TypeLineups();
        ChooseServingTeam(false);
        ServiceError();          // the visitors': won by the home side
        Ace(Court(visitor)[1]);  // home
        ServiceError();          // the home side's: visitors
        Ace(Court(home)[1]);     // visitors
        ServiceError();          // home
        NextGame(true);
        Ace(Court(visitor)[1]);
        Menu(ID_GAME_MATCH_FINISHED);
    }

    // Configure > Rules: the season's rules file chosen, the boxes set as
    // `set` sets them, Save, Close; the window active again.
    void SaveRules(const std::function<void(CPlixDlgRulesCfg&)>& set) {
        bool saved = false;
        WhenShown<CPlixDlgRulesCfg>([&](CPlixDlgRulesCfg* dlg) {
            dlg->m_files->setCurrentIndex(dlg->m_files->findText(kSeason));
            set(*dlg);
            dlg->m_save->click();
            saved = true;
            dlg->m_close->click();
        });
        Menu(ID_CONFIG_RULES);
        ASSERT_TRUE(saved);
        ShowWindow();
    }
    // The first games' "start in rally scoring" boxes ticked or cleared as
    // given, the others left as they are.
    void SaveRallyScoringGames(const std::vector<bool>& rallyGames) {
        SaveRules([&](CPlixDlgRulesCfg& dlg) {
            for (size_t g = 0; g < rallyGames.size(); ++g)
                if (dlg.m_game[g]->isChecked() != rallyGames[g]) dlg.m_game[g]->click();
        });
    }

    // ---- Plays, as typed. The server is already in the serve field.
    void Ace(TPlrID receiver) {
        Key(Qt::Key_A);
        Key(Qt::Key_Tab);
        Type(receiver);
        Key(Qt::Key_Return);
    }
    void ServeReceived(TPlrID receiver) {
        Key(Qt::Key_Tab);
        Type(receiver);
        Key(Qt::Key_Return);
    }
    void ServiceError() {
        Key(Qt::Key_E);
        Key(Qt::Key_Return);
    }
    // Rally entry starts in the attacker's field.
    void AttackDug(TPlrID attacker, TPlrID digger) {
        TypeTab(attacker);
        Type(digger);
        Key(Qt::Key_Return);
    }
    // An attack dug put into a finished rally from the Edit menu (Add Play
    // after the play clicked in the list, Insert Play before it), typed in
    // the panel, which leaves the edit once it is entered.
    void AttackDugFromMenu(int command, CKorvexSegment* at, TPlrID attacker, TPlrID digger) {
        ClickInList(at);
        ASSERT_TRUE(Offered(command));
        Menu(command);
        ASSERT_TRUE(Panel().GetEditMode());
        AttackDug(attacker, digger);
        ASSERT_FALSE(Panel().GetEditMode());
    }
    void Kill(TPlrID attacker) {
        Type(attacker);
        Key(Qt::Key_K);
        Key(Qt::Key_Return);
    }
    void AttackError(TPlrID attacker) {
        Type(attacker);
        Key(Qt::Key_E);
        Key(Qt::Key_Return);
    }
    void Blocked(TPlrID attacker, TPlrID blocker) {
        Type(attacker);
        Key(Qt::Key_B);
        Key(Qt::Key_Tab);
        Type(blocker);
        Key(Qt::Key_Return);
    }

    // A row of the play-by-play list clicked: the panel shows its play.
    void ClickInList(const IZorLibEditableObject* obj) { ClickListRow(*view, obj); }

    // ---- What the window shows.
    int State() { return Panel().GetEntryState(); }
    std::pair<int, int> Play() { return {Panel().GetPlayType(), Panel().GetSubPlayType()}; }
    TPlrID ServeField() { return Panel().GetOffensiveField().GetPlayerID(0); }
    // The row the line score marks as serving.
    TTmID ServeMark() { return ServeMarkOf(*view); }
    // The window names `server` to serve next, for its side: in the serve
    // field, by the serve mark, as the side the panel enters for, first in
    // the side's court list.
    void ExpectServer(TPlrID server, const char* when) {
        SCOPED_TRACE(when);
        const TTmID side = server.GetTeam();
        EXPECT_EQ(State(), ePlixEntryServe);
        EXPECT_EQ(ServeField().GetValue(), server.GetValue())
            << "serve field #" << ServeField().GetTrimmedJerseyNumber() << ", wanted #"
            << server.GetTrimmedJerseyNumber();
        EXPECT_EQ(ServeMark(), side);
        EXPECT_EQ(GActiveTeam::GetActiveTMID(), side);
        EXPECT_EQ(Court(side).front().GetValue(), server.GetValue());
    }
    std::string LineCell(TTmID team, int col) {
        return view->GetLineScore().GetItemText(
            team == home ? CKorvexLineScoreListCtrl::kHomeRow : CKorvexLineScoreListCtrl::kVisitorRow, col);
    }
    // The panel's buttons a scorer can press now.
    std::set<int> Offered() {
        std::set<int> out;
        for (CKorvexPlayEntryButton* b : Panel().GetButtonList())
            if (b->isVisibleTo(&Panel()) && b->isEnabled()) out.insert(b->GetControlID());
        return out;
    }
    // And a menu item offered, as the fixture tells it.
    using AppFixture::Offered;
    std::vector<TPlrID> Court(TTmID team) {
        std::vector<TPlrID> out;
        for (int r = 0; r < 6; ++r) out.emplace_back(view->GetCourtList(team == home).GetPlayer(r));
        return out;
    }
    int64_t Stat(int game, TPlrID p, const char* column) {
        return Scalar("SELECT COALESCE(SUM(" + std::string(column) +
                      "), 0) FROM SEASON WHERE COMPID = " + std::to_string(ids.compId) +
                      " AND PERIODNUM = " + std::to_string(game) + " AND PLRID = " + std::to_string(p.GetValue()));
    }
    int64_t Score(int game, TTmID t) {
        return Scalar("SELECT SCORE FROM PERIODS WHERE COMPID = " + std::to_string(ids.compId) +
                      " AND PERIODNUM = " + std::to_string(game) + " AND TMID = " + std::to_string(t.GetValue()));
    }
    // F8 (a point for the team serving) until the team reaches the points:
    // the team serving must be the one named.
    void PointsTo(int game, TTmID team, int points) {
        while (Score(game, team) < points) {
            const int64_t before = Score(game, team);
            FrameKey(Qt::Key_F8);
            ASSERT_EQ(Score(game, team), before + 1);
        }
    }
    // The next game started with the starters of the last, and the team
    // that serves first chosen.
    void NextGame(bool homeServes) {
        Menu(ID_GAME_START_NEXT_GAME);
        Menu(ID_GAME_PREVIOUS_STARTERS);
        ChooseServingTeam(homeServes);
    }
    // Kills, aces and digs of every player in the statistics lists are
    // those of the game's SEASON rows.
    void ExpectListsShowGame(int game) {
        EXPECT_EQ(GKorvexActiveCompClient::GetOpenPeriod(), game);
        for (TTmID team : {home, visitor}) {
            CPlixPbpStatListCtrl& list = view->GetStatList(team == home);
            for (TPlrID p : team == home ? h : v) {
                const int row = list.FindPlayer(p);
                ASSERT_GE(row, 0) << p.GetValue();
                for (const auto& [col, column] : {std::pair{2, "K"}, std::pair{4, "SA"}, std::pair{6, "DIG"}}) {
                    const std::string shown = list.GetItemText(row, col);
                    const int64_t stored = Stat(game, p, column);
                    EXPECT_EQ(shown.empty() ? 0 : std::stoll(shown), stored)
                        << "game " << game << " player " << p.GetTrimmedJerseyNumber() << " " << column;
                }
            }
        }
    }
    // The match's statistics and game scores as the season holds them, as
    // text, but for the columns named in `leftOut`.
    std::string MatchFigures(const std::set<std::string>& leftOut = {}) {
        std::string out;
        for (const char* table : {"SEASON", "PERIODS", "PERIODTOTALS"}) {
            CKorvexStatement st(*GKorvexSeasonDBClient::GetDatabase(),
                                "SELECT * FROM " + std::string(table) + " WHERE COMPID = ? ORDER BY 1, 2, 3, 4");
            st.Bind(1, static_cast<int64_t>(ids.compId));
            out += std::string(table) + "\n";
            while (st.Step()) {
                for (int c = 0; c < st.ColumnCount(); ++c)
                    if (!leftOut.count(st.ColumnName(c))) out += st.ColumnText(c) + ",";
                out += "\n";
            }
        }
        return out;
    }
    // Edit > Rebuild Stats, answered Yes: the figures every step stored are
    // those it makes again from the plays. Gives the figures.
    std::string ExpectRebuildKeepsTheFigures(const std::string& when = "") {
        const std::string stored = MatchFigures();
        ui.answers.push_back(IDYES);
        Menu(ID_EDIT_REBUILD_STATS);
        ui.answers.clear();
        EXPECT_EQ(MatchFigures(), stored) << (when.empty() ? "" : when + ": ") << "Rebuild Stats changed the figures";
        return stored;
    }
    // Rebuild Stats keeps the figures, and the match closed and opened
    // again holds them. Gives the figures.
    std::string ExpectKeptThroughRebuildAndReopen() {
        const std::string stored = ExpectRebuildKeepsTheFigures("after the edit");
        Menu(ID_FILE_CLOSE_MATCH);
        OpenMatchFromMenu();
        EXPECT_EQ(MatchFigures(), stored) << "the match opened again";
        return stored;
    }
    // The n-th game of the match in the window (from 1).
    CKorvexPeriod* Game(int n) { return NthGame(*view, n); }
    // The n-th rally of a game (from 1).
    CKorvexEvent* Rally(int game, int n) { return NthRally(*view, game, n); }
    // The match file holds the plays the window has.
    void ExpectMatchFileHolds(int games, int lastType) {
        CKorvexPbpDoc reread;
        ASSERT_TRUE(reread.OpenDocument(view->GetDocument()->GetPathName()));
        CKorvexCompetition* match = reread.GetCompetition();
        int count = 0;
        CKorvexSegment* last = nullptr;
        for (CKorvexPeriod* g = match->GetHeadPeriod(); g; g = g->GetNextPeriod(), ++count)
            for (CKorvexEvent* e = g->GetHeadEvent(); e; e = e->GetNextEvent())
                if (e->GetTailSegment()) last = e->GetTailSegment();
        EXPECT_EQ(count, games);
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(last->GetPlayType(), lastType);
    }
    // F3, the player's number, Y, P, Enter, Esc: a yellow card to a player
    // of the side the panel enters for (the card state stays for another
    // card until Esc).
    void YellowCard(TPlrID player) {
        FrameKey(Qt::Key_F3);
        Type(player);
        Key(Qt::Key_Y);
        Key(Qt::Key_P);
        Key(Qt::Key_Return);
        ASSERT_EQ(State(), ePlixEntryCard);
        Key(Qt::Key_Escape);
    }
    void TypeLineups() {
        FrameKey(Qt::Key_F2);
        ASSERT_EQ(State(), ePlixEntrySubs);
        for (int i = 0; i < 6; ++i) TypeTab(h[static_cast<size_t>(i)]);
        Key(Qt::Key_X);
        for (int i = 0; i < 6; ++i) TypeTab(v[static_cast<size_t>(i)]);
    }

    CPlixViewPbp* view = nullptr;
    TTmID home, visitor;
    std::vector<TPlrID> h, v;
};

// A match ready for its first serve: every game in rally scoring and both
// teams' lineups typed.
class RallyScoredAtWindow : public ScorerAtWindow {
protected:
    void SetUp() override {
        ScorerAtWindow::SetUp();
        if (HasFatalFailure()) return;
        SaveRallyScoringGames({true, true, true});
        TypeLineups();
    }
};
