// Configure > Rosters... opened in the middle of a match scored by keys at
// the real main window: what the roster editor may do to players the
// match's plays name, and what the match's screens show once it closes.

#include <QComboBox>
#include <QDialogButtonBox>
#include <QTabBar>
#include <QTableWidget>

#include "Korvex/gui/KorvexDlgTables.h"
#include "Korvex/gui/KorvexStatusBar.h"
#include "Volleyball/app/PlixDlgConfigurations.h"
#include "Volleyball/app/PlixViewBox.h"
#include "Volleyball/app/tests/BoxScoreAtWindow.h"
#include "Volleyball/app/tests/LineupAtWindow.h"
#include "Volleyball/app/tests/ScorerAtWindow.h"
#include "Volleyball/model/PlixPlayFacts.h"

namespace rostermidmatch {

// Configure > Rosters... chosen from the menu, the team's roster shown, act,
// then OK (and Cancel when OK left the dialog open).
void EditRoster(unsigned long team, const std::function<void(CKorvexDlgRosters*)>& act,
                const std::function<void()>& chooseMenu) {
    bool shown = false;
    WhenShown<CKorvexDlgRosters>([&](CKorvexDlgRosters* dlg) {
        shown = true;
        QComboBox* chooser = dlg->GetTeamChooser();
        chooser->setCurrentIndex(chooser->findData(static_cast<qulonglong>(team)));
        act(dlg);
        auto* buttons = dlg->findChild<QDialogButtonBox*>();
        buttons->button(QDialogButtonBox::Ok)->click();
        if (dlg->isVisible()) buttons->button(QDialogButtonBox::Cancel)->click();
    });
    chooseMenu();
    ASSERT_TRUE(shown);
}

// A new player typed into the roster's last row.
void AddPlayer(CKorvexDlgRosters* dlg, const char* number, const char* first, const char* last) {
    QTableWidget* t = dlg->GetTable();
    dlg->findChild<QPushButton*>("addRow")->click();
    const int r = t->rowCount() - 1;
    t->item(r, 0)->setText(number);
    t->item(r, 1)->setText(first);
    t->item(r, 2)->setText(last);
}

class RosterMidMatch : public LineupAtWindow {
protected:
    void EditHomeRoster(const std::function<void(CKorvexDlgRosters*)>& act) {
        EditRoster(ids.homeTeam, act, [this] { Menu(ID_CONFIG_ROSTERS); });
        // The window manager gives the main window back its activation once
        // the dialog has gone; the offscreen platform leaves that to us.
        Frame().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame(), TestBoundMs(30000)));
    }
    static int RowOf(CKorvexDlgRosters* dlg, TPlrID p) {
        QTableWidget* t = dlg->GetTable();
        for (int r = 0; r < t->rowCount(); ++r)
            if (t->item(r, 0)->data(Qt::UserRole).toULongLong() == p.GetValue()) return r;
        return -1;
    }
    static void Click(CKorvexDlgRosters* dlg, const char* button) { dlg->findChild<QPushButton*>(button)->click(); }
    // The number and name a statistics or on-court list shows for a player;
    // "" when it has no row for him.
    template <class List>
    static std::string Shown(List& list, TPlrID p) {
        const int row = list.FindPlayer(p);
        return row < 0 ? "" : list.GetItemText(row, 0) + " " + list.GetItemText(row, 1);
    }
    // "Active" cleared for each player named, on the roster of his team.
    static void ClearActive(CKorvexDlgRosters* dlg, const std::vector<TPlrID>& players) {
        for (TPlrID p : players) {
            ASSERT_GE(RowOf(dlg, p), 0) << p.GetTrimmedJerseyNumber();
            dlg->GetTable()->item(RowOf(dlg, p), 5)->setCheckState(Qt::Unchecked);
        }
    }
    // A team chosen in the dialog's team list.
    static void ChooseTeam(CKorvexDlgRosters* dlg, unsigned long team) {
        QComboBox* chooser = dlg->GetTeamChooser();
        chooser->setCurrentIndex(chooser->findData(static_cast<qulonglong>(team)));
    }
    // A figure of a player's row in his team's statistics list, as a number
    // (columns: 2 kills, 4 aces, 6 digs); -1 when the list has no row for him.
    int64_t Listed(TPlrID p, int column) {
        CPlixPbpStatListCtrl& list = view->GetStatList(p.GetTeam() == home);
        const int row = list.FindPlayer(p);
        if (row < 0) return -1;
        const std::string shown = list.GetItemText(row, column);
        return shown.empty() ? 0 : std::stoll(shown);
    }
    // A yellow card, by keys, to a home player.
    void YellowCardToHome(TPlrID player) {
        FrameKey(Qt::Key_F3);
        ASSERT_EQ(State(), ePlixEntryCard);
        view->GetTeamButton(true).click();
        QTest::mouseClick(&Panel().GetOffensiveField(), Qt::LeftButton);
        Type(player);
        Key(Qt::Key_Y);
        Key(Qt::Key_P);
        Key(Qt::Key_Return);
        FrameKey(Qt::Key_F3);
        ASSERT_EQ(State(), ePlixEntryServe);
    }
};

TEST_F(RosterMidMatch, APlayerNamedOnlyByACardIsNotDeletedAndTheMatchStillOpens) {
    TypeLineups();
    ChooseServingTeam(true);
    ServeReceived(v[1]);
    Kill(v[2]);
    // A player on the bench: the card credits him nothing, so the season
    // holds no figure of his.
    YellowCardToHome(h[8]);
    ASSERT_EQ(Scalar("SELECT COUNT(*) FROM SEASON WHERE PLRID = " + std::to_string(h[8].GetValue())), 0);
    ASSERT_TRUE(ui.messages.empty());

    EditHomeRoster([&](CKorvexDlgRosters* dlg) {
        dlg->GetTable()->setCurrentCell(RowOf(dlg, h[8]), 1);
        Click(dlg, "deleteRow");
        ASSERT_EQ(RowOf(dlg, h[8]), -1);
    });
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              "#10 Dubois is named in the play-by-play of a match of this season and cannot be deleted. Clear "
              "\"Active\" to take the player off the screens instead.");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ROSTERS WHERE PLRID = " + std::to_string(h[8].GetValue())), 1);

    // The match opens again with its card, and play goes on.
    ui.messages.clear();
    Menu(ID_FILE_CLOSE_MATCH);
    OpenMatchFromMenu();
    ASSERT_EQ(GKorvexActiveCompClient::GetOpenCompIDValue(), ids.compId);
    EXPECT_TRUE(ui.messages.empty()) << ui.messages[0].text;
    ExpectMatchFileHolds(1, PlixPlay::kYellowCard);
}

TEST_F(RosterMidMatch, ANumberChangedAndAPlayerAddedShowOnTheScreensAndTakePlays) {
    TypeLineups();
    ASSERT_EQ(Shown(view->GetStatList(true), h[2]), "3 Nguyen");
    unsigned long added = 0;
    EditHomeRoster([&](CKorvexDlgRosters* dlg) {
        QTableWidget* t = dlg->GetTable();
        t->item(RowOf(dlg, h[2]), 0)->setText("77");
        AddPlayer(dlg, "31", "Tova", "Brightwater");
    });
    EXPECT_TRUE(ui.messages.empty());
    added = static_cast<unsigned long>(Scalar("SELECT PLRID FROM ROSTERS WHERE LASTNAME = 'Brightwater'"));
    ASSERT_GT(added, 0u);
    const TPlrID newcomer(added);

    // The statistics list and the court show the number the roster has now,
    // and the new player has his row.
    EXPECT_EQ(Shown(view->GetStatList(true), h[2]), "77 Nguyen");
    EXPECT_EQ(Shown(view->GetCourtList(true), h[2]), "77 Nguyen");
    EXPECT_EQ(Shown(view->GetStatList(true), newcomer), "31 Brightwater");

    // Both take plays by their numbers, and the list shows what they were
    // credited as the season holds it.
    ChooseServingTeam(false);
    ServeReceived(h[0]);
    AttackDug(h[2], v[1]);  // typed "77"
    AttackDug(v[2], newcomer);
    EXPECT_EQ(Stat(1, h[2], "OA"), 1);
    EXPECT_EQ(Stat(1, newcomer, "DIG"), 1);
    CPlixPbpStatListCtrl& list = view->GetStatList(true);
    EXPECT_EQ(list.GetItemText(list.FindPlayer(newcomer), 6), "1");
}

// Rosters... saved while a rally's attack is typed but not entered: the
// player typed as attacker (a bench player with no plays yet) deleted from
// the roster, then the player typed instead given a new number. Enter
// waits until the attacker is on the roster, the field shows the number he
// wears, and the match file still opens with the attack credited to him.
TEST_F(RosterMidMatch, APlayBeingTypedNamesOnlyPlayersOfTheRosterSaved) {
    TypeLineups();
    ChooseServingTeam(false);
    ServeReceived(h[0]);
    ASSERT_EQ(State(), ePlixEntryRally);
    CKorvexPlayEntryPlayer& attacker = Panel().GetOffensiveField();
    const QString benched = QString::fromStdString(h[8].GetTrimmedJerseyNumber());
    Type(h[8]);
    Key(Qt::Key_Tab);
    Type(v[1]);
    ASSERT_EQ(attacker.GetPlayerID(0), h[8]);
    ASSERT_TRUE(Panel().GetEnterButton()->isEnabled());

    EditHomeRoster([&](CKorvexDlgRosters* dlg) {
        dlg->GetTable()->setCurrentCell(RowOf(dlg, h[8]), 1);
        Click(dlg, "deleteRow");
    });
    ASSERT_TRUE(ui.messages.empty()) << ui.messages[0].text;
    ASSERT_EQ(Scalar("SELECT COUNT(*) FROM ROSTERS WHERE PLRID = " + std::to_string(h[8].GetValue())), 0);
    // His number names nobody now: Enter enters nothing.
    EXPECT_EQ(attacker.text(), benched);
    EXPECT_FALSE(attacker.GetPlayerID(0).IsValid());
    Key(Qt::Key_Return);
    EXPECT_EQ(State(), ePlixEntryRally);
    EXPECT_EQ(view->GetMediator().GetCurrentPlay()->GetPlayType(), PlixPlay::kServe);

    // Another attacker typed; his number changes, and another player takes
    // the old one, before Enter.
    QTest::mouseClick(&attacker, Qt::LeftButton);
    Key(Qt::Key_End);
    for (int i = 0; i < 4; ++i) Key(Qt::Key_Backspace);
    Type(h[3]);
    const std::string old = h[3].GetTrimmedJerseyNumber();
    EditHomeRoster([&](CKorvexDlgRosters* dlg) {
        dlg->GetTable()->item(RowOf(dlg, h[3]), 0)->setText("44");
        dlg->GetTable()->item(RowOf(dlg, h[9]), 0)->setText(QString::fromStdString(old));
    });
    ASSERT_TRUE(ui.messages.empty()) << ui.messages[0].text;
    EXPECT_EQ(attacker.text(), "44");
    EXPECT_EQ(attacker.GetPlayerID(0), h[3]);
    Key(Qt::Key_Return);
    EXPECT_EQ(Stat(1, h[3], "OA"), 1);
    EXPECT_EQ(Stat(1, h[9], "OA"), 0);
    EXPECT_EQ(Stat(1, v[1], "DIG"), 1);

    Menu(ID_FILE_CLOSE_MATCH);
    OpenMatchFromMenu();
    EXPECT_TRUE(ui.messages.empty()) << ui.messages[0].text;
    ExpectMatchFileHolds(1, PlixPlay::kAttack);
}

// A bench player chosen for a quick-sub button, then deleted from the
// roster (he has played nothing, so the roster lets him go), and another
// chosen for a second button and made inactive. Each button forgets its
// substitute: pressing it offers the menu again and enters no substitution,
// and the match file still opens.
TEST_F(RosterMidMatch, AQuickSubTakenOffTheRosterIsNoLongerBroughtIn) {
    TypeLineups();
    ChooseServingTeam(true);
    const auto chooseSub = [&](int button, TPlrID sub) {
        ui.menuAnswers.push_back(static_cast<int>(sub.GetValue()));
        view->GetQuickSubButton(button).click();
        ASSERT_EQ(view->GetQuickSubButton(button).text().toStdString(), sub.GetJerseyNumber());
    };
    chooseSub(1, h[8]);
    chooseSub(2, h[9]);
    const std::string deleted = std::to_string(h[8].GetValue());
    EditHomeRoster([&](CKorvexDlgRosters* dlg) {
        dlg->GetTable()->item(RowOf(dlg, h[9]), 5)->setCheckState(Qt::Unchecked);
        dlg->GetTable()->setCurrentCell(RowOf(dlg, h[8]), 1);
        Click(dlg, "deleteRow");
    });
    ASSERT_TRUE(ui.messages.empty()) << ui.messages[0].text;
    ASSERT_EQ(Scalar("SELECT COUNT(*) FROM ROSTERS WHERE PLRID = " + deleted), 0);

    const std::vector<TPlrID> court = Court(home);
    for (int button : {1, 2}) {
        SCOPED_TRACE(button);
        EXPECT_EQ(view->GetQuickSubButton(button).text(), "");
        const size_t menus = ui.menus.size();
        view->GetQuickSubButton(button).click();  // the menu closed unanswered
        EXPECT_EQ(ui.menus.size(), menus + 1) << "no menu to choose another substitute";
        EXPECT_EQ(view->GetMediator().GetCurrentPlay()->GetSubPlayType(), PlixPlay::kSubStarter);
        EXPECT_EQ(Court(home), court);
    }
    EXPECT_EQ(
        Scalar("SELECT COUNT(*) FROM SEASON WHERE PLRID IN (" + deleted + ", " + std::to_string(h[9].GetValue()) + ")"),
        0);
    EXPECT_TRUE(ui.messages.empty()) << ui.messages[0].text;

    Menu(ID_FILE_CLOSE_MATCH);
    OpenMatchFromMenu();
    ASSERT_EQ(GKorvexActiveCompClient::GetOpenCompIDValue(), ids.compId);
    EXPECT_TRUE(ui.messages.empty()) << ui.messages[0].text;
}

// Rosters... clearing "Active", both teams in one visit to the dialog (the
// home roster saved when the visitors are chosen), for the home player due
// to serve, a home player and a visiting player on court. "Active" keeps
// them off the rosters of matches to come; the match they are playing in
// keeps them: their rows in the statistics lists, the serve, plays and a
// substitution typed by their numbers, after Ctrl+X of the substitution,
// after the match is opened again and after Rebuild Stats.
TEST_F(RosterMidMatch, PlayersMadeInactiveOnCourtStillTakeTheirPlaysInTheMatch) {
    TypeLineups();
    ChooseServingTeam(true);
    const TPlrID server = h[0], setter = h[2], passer = v[3];
    ExpectServer(server, "before the rosters are edited");
    ui.answers.push_back(IDYES);  // save the home roster before showing the visitors'
    EditHomeRoster([&](CKorvexDlgRosters* dlg) {
        ClearActive(dlg, {server, setter});
        ChooseTeam(dlg, ids.visitorTeam);
        ClearActive(dlg, {passer});
    });
    ASSERT_TRUE(ui.answers.empty()) << "the roster was not saved before the other team was shown";
    for (TPlrID p : {server, setter, passer})
        ASSERT_EQ(Scalar("SELECT PLRACTIVE FROM ROSTERS WHERE PLRID = " + std::to_string(p.GetValue())), 0);
    ui.messages.clear();

    for (TPlrID p : {server, setter, passer}) EXPECT_GE(Listed(p, 2), 0) << "#" << p.GetTrimmedJerseyNumber();
    ExpectServer(server, "made inactive");
    // Served, passed, attacked and dug, killed: a home point.
    ServeReceived(passer);
    AttackDug(passer, setter);
    Kill(setter);
    ExpectServer(server, "the home point");
    Ace(v[1]);
    // The setter subbed out by his number, and the substitution taken back.
    Substitute(h[6], setter);
    ASSERT_EQ(Court(home)[2], h[6]);
    RemoveLastPlay(false);
    ASSERT_EQ(Court(home)[2], setter);
    ui.messages.clear();  // the question Ctrl+X asks
    ServeReceived(passer);
    AttackDug(passer, setter);
    Kill(setter);
    EXPECT_TRUE(ui.messages.empty()) << ui.messages[0].text;

    // The tally: two rallies won by the setter's kill, one ace between them.
    const auto expectTally = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(Score(1, home), 3);
        EXPECT_EQ(Score(1, visitor), 0);
        EXPECT_EQ(Stat(1, server, "SA"), 1);
        EXPECT_EQ(Stat(1, server, "SO"), 2);
        EXPECT_EQ(Stat(1, passer, "REC"), 2);
        EXPECT_EQ(Stat(1, passer, "OA"), 2);
        EXPECT_EQ(Stat(1, setter, "DIG"), 2);
        EXPECT_EQ(Stat(1, setter, "K"), 2);
        EXPECT_EQ(Listed(server, 4), 1);
        EXPECT_EQ(Listed(setter, 2), 2);
        EXPECT_EQ(Listed(setter, 6), 2);
        EXPECT_EQ(Listed(passer, 6), 0);
    };
    expectTally("entered");
    ExpectServer(server, "after the plays");

    Menu(ID_FILE_CLOSE_MATCH);
    OpenMatchFromMenu();
    ASSERT_EQ(GKorvexActiveCompClient::GetOpenCompIDValue(), ids.compId);
    EXPECT_TRUE(ui.messages.empty()) << ui.messages[0].text;
    expectTally("the match opened again");
    ExpectServer(server, "the match opened again");
    ExpectRebuildKeepsTheFigures("made inactive");
    expectTally("Rebuild Stats");
    ExpectListsShowGame(1);
    ExpectMatchFileHolds(1, PlixPlay::kKill);
}

// A substitute who has played in the match (in for #3 and out again), on a
// quick-sub button, then made inactive: he keeps his row, but the button
// forgets him as the substitution menu leaves him out.
TEST_F(RosterMidMatch, AQuickSubWhoHasPlayedAndIsMadeInactiveIsNotBroughtInAgain) {
    TypeLineups();
    ChooseServingTeam(true);
    const TPlrID sub = h[6];
    Substitute(sub, h[2]);
    Substitute(h[2], sub);
    ASSERT_EQ(Stat(1, sub, "PLAYED"), 1);
    ui.menuAnswers.push_back(static_cast<int>(sub.GetValue()));
    view->GetQuickSubButton(4).click();
    ASSERT_EQ(view->GetQuickSubButton(4).text().toStdString(), sub.GetJerseyNumber());
    EditHomeRoster([&](CKorvexDlgRosters* dlg) { ClearActive(dlg, {sub}); });
    ASSERT_TRUE(ui.messages.empty()) << ui.messages[0].text;
    EXPECT_GE(Listed(sub, 2), 0);

    const std::vector<TPlrID> court = Court(home);
    const size_t menus = ui.menus.size();
    view->GetQuickSubButton(4).click();  // the menu closed unanswered
    ASSERT_EQ(ui.menus.size(), menus + 1) << "no menu to choose another substitute";
    for (const SUIMenuItem& item : ui.menus.back())
        EXPECT_NE(item.id, static_cast<int>(sub.GetValue())) << "the menu offers the inactive substitute";
    EXPECT_EQ(Court(home), court);
    EXPECT_EQ(view->GetQuickSubButton(4).text(), "");
}

// A substitute made inactive once he is on court, and his substitution
// then taken back: by Ctrl+X while it is the last play, or chosen in the
// play-by-play list after a rally and deleted there. What the plays gave
// him goes, and with it his row in the match: the season holds none (the
// exports list every player with one), and the statistics list leaves him
// out at once and once the match is opened again, as it does a player made
// inactive who never came on.
TEST_F(RosterMidMatch, AnInactiveSubstituteWhoseSubstitutionIsTakenBackLeavesTheMatch) {
    TypeLineups();
    ChooseServingTeam(true);
    struct {
        const char* how;
        TPlrID in, out;
        bool fromTheList;
    } cases[] = {{"Ctrl+X", h[6], h[2], false}, {"deleted in the list", h[7], h[4], true}};
    const auto rows = [&](TPlrID p) {
        return Scalar("SELECT COUNT(*) FROM SEASON WHERE COMPID = " + std::to_string(ids.compId) +
                      " AND PLRID = " + std::to_string(p.GetValue()));
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        Substitute(c.in, c.out);
        if (c.fromTheList) Ace(Court(visitor)[2]);
        ASSERT_EQ(Stat(1, c.in, "PLAYED"), 1);
        EditHomeRoster([&](CKorvexDlgRosters* dlg) { ClearActive(dlg, {c.in}); });
        ASSERT_TRUE(ui.messages.empty()) << ui.messages[0].text;
        if (c.fromTheList) {
            ClickInList(SubstitutionOf(c.in));
            ASSERT_TRUE(Panel().GetEditMode());
            Menu(ID_EDIT_DELETE_PLAY);
        } else {
            RemoveLastPlay(false);
            ui.messages.clear();  // the question Ctrl+X asks
        }
        ASSERT_EQ(SubstitutionOf(c.in), nullptr);
        ASSERT_EQ(Court(home)[c.fromTheList ? 4 : 2], c.out);
        EXPECT_EQ(rows(c.in), 0);
        EXPECT_EQ(Stat(1, c.out, "PLAYED"), 1);
        EXPECT_EQ(Listed(c.in, 2), -1) << "the statistics list still has his row";
    }
    ExpectRebuildKeepsTheFigures("the substitutions taken back");
    Menu(ID_FILE_CLOSE_MATCH);
    OpenMatchFromMenu();
    for (const auto& c : cases) {
        EXPECT_EQ(Listed(c.in, 2), -1) << c.how;
        EXPECT_GE(Listed(c.out, 2), 0) << c.how;
    }
    EXPECT_EQ(Score(1, home), 1);
}

// The home libero, chosen as quick player 3 from his row's menu in the
// statistics list, made inactive while on court: Configurations... shows him
// as the home player 3, whom ";" still enters to receive, as it did before
// (it showed " No Default Player"); a bench player made inactive with him is
// not offered.
TEST_F(RosterMidMatch, TheLiberoMadeInactiveIsStillEnteredByHisKey) {
    TypeLineups();
    ChooseServingTeam(false);
    const TPlrID libero = h[5];
    CPlixPbpStatListCtrl& list = view->GetStatList(true);
    const int row = list.FindPlayer(libero);
    ASSERT_GE(row, 0);
    list.scrollToItem(list.item(row, 0));
    ui.menuAnswers.push_back(4);  // "Set to Quick Player 3 (Libero) - ';'"
    QTest::mouseClick(list.viewport(), Qt::RightButton, {}, list.visualItemRect(list.item(row, 0)).center());
    ASSERT_TRUE(ui.menuAnswers.empty()) << "no menu on the libero's row";
    Panel().setFocus();
    QTest::mouseClick(&Panel().GetOffensiveField(), Qt::LeftButton);
    const auto receiveByKey = [&] {
        Key(Qt::Key_Tab);
        Key(Qt::Key_Semicolon);
        EXPECT_EQ(Panel().GetDefensiveField().GetPlayerID(0), libero);
        Key(Qt::Key_Return);
    };
    receiveByKey();
    ASSERT_EQ(Stat(1, libero, "REC"), 1);
    AttackError(h[3]);  // the visitors' point: they serve again

    const TPlrID benched = h[9];
    EditHomeRoster([&](CKorvexDlgRosters* dlg) { ClearActive(dlg, {libero, benched}); });
    ASSERT_TRUE(ui.messages.empty()) << ui.messages[0].text;
    bool shown = false;
    WhenShown<CPlixDlgConfigurations>([&](CPlixDlgConfigurations* dlg) {
        shown = true;
        QComboBox* list = dlg->GetList(CPlixDlgConfigurations::IDC_HOME_LIST3);
        EXPECT_EQ(list->currentData().toULongLong(), libero.GetValue()) << list->currentText().toStdString();
        EXPECT_EQ(list->findData(QVariant::fromValue<qulonglong>(benched.GetValue())), -1);
        dlg->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    Menu(ID_CONFIG_CONFIGURATIONS);
    ASSERT_TRUE(shown);
    Frame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame(), TestBoundMs(30000)));
    Panel().setFocus();
    QTest::mouseClick(&Panel().GetOffensiveField(), Qt::LeftButton);
    ExpectServer(v[0], "the visitors' point");
    receiveByKey();
    EXPECT_EQ(Stat(1, libero, "REC"), 2);
    EXPECT_EQ(State(), ePlixEntryRally);
}

// Teams... renaming the home team's abbreviation: the team button, the
// line score and the statistics tab show the new one.
TEST_F(RosterMidMatch, ATeamsNewAbbreviationShowsOnTheMatchScreen) {
    RenameAbbreviation(ids.homeTeam, "QRV");
    ASSERT_EQ(home.GetAbbr(), "QRV");
    EXPECT_EQ(view->GetTeamButton(true).text(), "QRV");
    EXPECT_EQ(view->GetLineScore().GetItemText(CKorvexLineScoreListCtrl::kHomeRow, 0), "QRV");
    EXPECT_EQ(view->GetTabs().GetTabBar()->tabText(0), "QRV");
}

// An abbreviation with an ampersand, as "A&M": Qt takes a button's or a
// tab's "&" as the mark of an Alt key, drawn as the line under the letter
// after it ("&&" is drawn as "&"). The team button and the statistics tab
// show it as typed, and Alt+M, pressed while the visitors serve, leaves the
// panel with them for the rally that follows.
TEST_F(RosterMidMatch, AnAbbreviationWithAnAmpersandShowsAsTypedAndTakesNoAltKey) {
    RenameAbbreviation(ids.homeTeam, "A&M");
    ASSERT_EQ(home.GetAbbr(), "A&M");
    ShowWindow();
    const auto drawn = [](const QString& caption) {
        QString out;
        for (qsizetype i = 0; i < caption.size(); ++i) {
            if (caption[i] == '&' && i + 1 < caption.size()) ++i;
            out += caption[i];
        }
        return out;
    };
    for (const QString& caption : {view->GetTeamButton(true).text(), view->GetTabs().GetTabBar()->tabText(0)}) {
        EXPECT_EQ(drawn(caption), "A&M") << caption.toStdString();
        EXPECT_TRUE(QKeySequence::mnemonic(caption).isEmpty()) << caption.toStdString();
    }
    TypeLineups();
    ExpectServer(v[0], "the visitors serve first");
    Key(Qt::Key_M, Qt::AltModifier);
    ExpectServer(v[0], "Alt+M pressed");
    // The visitors' server errs: the home side turns and serves.
    ServiceError();
    ExpectServer(h[1], "the home side won the serve");
}

// The box-score screen's grids: the player added has his row to type his
// figures into.
// Check For Errors, with Include Subs in Check for Errors on, after the
// rosters changed under a match: a substitute's substitution deleted after
// he served an ace, then his number changed, the starter of another place
// made inactive and a player added, who comes in for that starter and digs.
// The check names the ace alone, as it did before, and the list shows it
// with the number he wears now; neither the newcomer's substitution nor
// his dig is found; Rebuild Stats and the match opened again keep the
// findings and the figures the plays give.
TEST_F(RosterMidMatch, CheckForErrorsFollowsANumberChangedAPlayerMadeInactiveAndOneAdded) {
    TypeLineups();
    ChooseServingTeam(true);
    const TPlrID sub = h[6], starter = h[3];
    Ace(v[2]);
    Substitute(sub, h[1]);
    ServiceError();
    ServiceError();
    ASSERT_EQ(ServeField(), sub);
    Ace(v[2]);
    CKorvexSegment* offCourtAce = Rally(1, 4)->GetHeadSegment();
    ASSERT_EQ(TPlrID(offCourtAce->GetPlayer(PlixPlay::kSlotLead)), sub);
    // Found first, then deleted: its event goes with it.
    CKorvexSegment* substitution = nullptr;
    for (CKorvexEvent* e = Game(1)->GetHeadEvent(); e && !substitution; e = e->GetNextEvent())
        for (CKorvexSegment* p = e->GetHeadSegment(); p && !substitution; p = p->GetNextSegment())
            if (p->GetSubPlayType() == PlixPlay::kSubSubstitution) substitution = p;
    ASSERT_NE(substitution, nullptr);
    ClickInList(substitution);
    Menu(ID_EDIT_DELETE_PLAY);
    ui.answers.clear();
    Key(Qt::Key_Escape);
    const auto errors = [&] {
        std::vector<const IKorvexEditableObject*> out;
        for (const SPlixPbpFinding& f : view->GetMediator().GetErrors()) out.push_back(f.object);
        return out;
    };
    const auto rowText = [&](const IZorLibEditableObject* obj) {
        return view->GetTree().FindItem(obj).data(Qt::DisplayRole).toString().toStdString();
    };
    Menu(ID_EDIT_INCLUDE_SUBS);
    ASSERT_EQ(errors(), std::vector<const IKorvexEditableObject*>{offCourtAce});
    const std::string oldNumber = "#" + sub.GetTrimmedJerseyNumber() + " ";
    const bool rowNamesNumber = rowText(offCourtAce).find(oldNumber) != std::string::npos;

    EditHomeRoster([&](CKorvexDlgRosters* dlg) {
        dlg->GetTable()->item(RowOf(dlg, sub), 0)->setText("88");
        ClearActive(dlg, {starter});
        AddPlayer(dlg, "31", "Tova", "Brightwater");
    });
    ASSERT_TRUE(ui.messages.empty()) << ui.messages[0].text;
    const TPlrID newcomer(
        static_cast<unsigned long>(Scalar("SELECT PLRID FROM ROSTERS WHERE LASTNAME = 'Brightwater'")));
    ASSERT_TRUE(newcomer.IsValid());
    ASSERT_EQ(sub.GetTrimmedJerseyNumber(), "88");
    if (rowNamesNumber) {
        EXPECT_NE(rowText(offCourtAce).find("#88 "), std::string::npos) << rowText(offCourtAce);
        EXPECT_EQ(rowText(offCourtAce).find(oldNumber), std::string::npos) << rowText(offCourtAce);
    }
    // The newcomer in for the inactive starter, and his dig; the visitors'
    // attack killed back by the first starter.
    Substitute(newcomer, starter);
    ASSERT_EQ(view->GetCourtList(true).FindPlayer(starter), -1);
    ASSERT_GE(view->GetCourtList(true).FindPlayer(newcomer), 0);
    ServeReceived(v[2]);
    AttackDug(v[3], newcomer);
    Kill(h[0]);

    const auto expectFound = [&](const char* when) {
        SCOPED_TRACE(when);
        Menu(ID_EDIT_CHECK_ERRORS);
        EXPECT_EQ(errors(), std::vector<const IKorvexEditableObject*>{offCourtAce});
        EXPECT_EQ(Frame().GetKorvexStatusBar()->GetPaneText(0), "1 Issue");
        // The figures the plays give, by the rules: the ace is the
        // substitute's, who is not on court; the newcomer played and is on
        // court in place of the starter.
        EXPECT_EQ(Stat(1, sub, "SA"), 1);
        EXPECT_EQ(Stat(1, sub, "INGAME"), 0);
        EXPECT_EQ(Stat(1, newcomer, "DIG"), 1);
        EXPECT_EQ(Stat(1, newcomer, "PLAYED"), 1);
        EXPECT_EQ(Stat(1, newcomer, "INGAME"), 1);
        EXPECT_EQ(Stat(1, starter, "INGAME"), 0);
        EXPECT_EQ(Stat(1, h[0], "K"), 1);
    };
    expectFound("entered");
    ExpectRebuildKeepsTheFigures("the rosters changed");
    EXPECT_EQ(errors(), std::vector<const IKorvexEditableObject*>{offCourtAce}) << "Rebuild Stats";
    expectFound("rebuilt");
    Menu(ID_FILE_CLOSE_MATCH);
    OpenMatchFromMenu();
    offCourtAce = Rally(1, 4)->GetHeadSegment();
    expectFound("opened again");
}

class RosterMidBoxScore : public BoxScoreAtWindow {};

TEST_F(RosterMidBoxScore, APlayerAddedHasHisRowInTheGrid) {
    Start();
    const unsigned long match = AddMatch(1, 1);
    ASSERT_EQ(Frame().OpenCompetitionById(match), 1);
    auto* view = dynamic_cast<CPlixViewBox*>(Frame().GetView());
    ASSERT_NE(view, nullptr);
    const int rows = view->HomeStats().GetItemCount();
    EditRoster(
        ids.homeTeam, [](CKorvexDlgRosters* dlg) { AddPlayer(dlg, "31", "Tova", "Brightwater"); },
        [this] { Menu(ID_CONFIG_ROSTERS); });
    ASSERT_EQ(view->HomeStats().GetItemCount(), rows + 1);
    bool found = false;
    for (int r = 0; r < view->HomeStats().GetItemCount(); ++r)
        found = found || QString::fromStdString(view->HomeStats().GetItemText(r, 0)).trimmed() == "31";
    EXPECT_TRUE(found);
}

// A game-by-game match: a player with kills typed in game 1 made inactive,
// and one who has no figure in the match. The first keeps his row, with his
// kills, takes the digs typed next, and has it when the match is opened
// again; the second leaves the grid as "Active" asks.
TEST_F(RosterMidBoxScore, APlayerMadeInactiveKeepsHisRowWhereHeHasFigures) {
    CPlixViewBox* view = &Open(1);
    const TPlrID scorer = HomePlayer(2), unused = HomePlayer(9);
    const auto kills = [&](TPlrID p) {
        CPlixViewBoxListCtrl& grid = view->HomeStats();
        const int row = grid.FindPlayer(p);
        return row < 0 ? std::string("no row") : grid.GetItemText(row, grid.GetColFromStat("K"));
    };
    Enter(view->HomeStats(), view->HomeStats().FindPlayer(scorer), "K", "4");
    ASSERT_EQ(kills(scorer), "4");
    ASSERT_EQ(kills(unused), "0");
    EditRoster(
        ids.homeTeam,
        [&](CKorvexDlgRosters* dlg) {
            QTableWidget* t = dlg->GetTable();
            for (int r = 0; r < t->rowCount(); ++r) {
                const unsigned long id = t->item(r, 0)->data(Qt::UserRole).toULongLong();
                if (id == scorer.GetValue() || id == unused.GetValue()) t->item(r, 5)->setCheckState(Qt::Unchecked);
            }
        },
        [this] { Menu(ID_CONFIG_ROSTERS); });
    ASSERT_TRUE(ui.messages.empty()) << ui.messages[0].text;
    EXPECT_EQ(kills(scorer), "4");
    EXPECT_EQ(kills(unused), "no row");
    CPlixViewBoxListCtrl& grid = view->HomeStats();
    ASSERT_GE(grid.FindPlayer(scorer), 0);
    Enter(grid, grid.FindPlayer(scorer), "DIG", "3");
    const auto stored = [&](const char* column) {
        return Scalar("SELECT SUM(" + std::string(column) + ") FROM SEASON WHERE COMPID = " + std::to_string(match) +
                      " AND PLRID = " + std::to_string(scorer.GetValue()));
    };
    EXPECT_EQ(stored("K"), 4);
    EXPECT_EQ(stored("DIG"), 3);

    Menu(ID_FILE_CLOSE_MATCH);
    ASSERT_EQ(Frame().OpenCompetitionById(match), 1);
    view = &View();
    EXPECT_EQ(kills(scorer), "4");
    EXPECT_EQ(kills(unused), "no row");
}

}  // namespace rostermidmatch
