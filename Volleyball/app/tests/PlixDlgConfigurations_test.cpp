// The Configurations dialog in the real main window, offscreen, on a
// temporary sample season: without a match, and on the play-by-play screen
// where its quick players, default field and statistics totals take effect.

#include "Volleyball/app/PlixDlgConfigurations.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "Korvex/core/records/KorvexDBRecord.h"
#include "Korvex/core/settings/KvRegistry.h"
#include "Volleyball/app/PlixPlayEntryDialog.h"
#include "Volleyball/app/PlixRegistry.h"
#include "Volleyball/app/PlixResource.h"
#include "Volleyball/app/PlixViewPbp.h"
#include "Volleyball/app/tests/AppFixture.h"

namespace {

using Dlg = CPlixDlgConfigurations;

// The three quick-player lists of each team, in slot order, so that index i pairs the home and
// visitor list of the same slot in the loops below.
constexpr int kHomeLists[3] = {Dlg::IDC_HOME_LIST1, Dlg::IDC_HOME_LIST2, Dlg::IDC_HOME_LIST3};
constexpr int kVisitorLists[3] = {Dlg::IDC_VISITOR_LIST1, Dlg::IDC_VISITOR_LIST2, Dlg::IDC_VISITOR_LIST3};

// Reads the saved default through the registry and gives -1 when nothing is stored, so a test can
// tell an unset value from a stored 0.
int StartWithAttackerSetting() {
    int v = -1;
    return CPlixRegistry().GetStartWithAttacker(&v) ? v : -1;
}
int MatchTotalsSetting() {
    int v = -1;
    return CPlixRegistry().GetShowCompTotals(&v) ? v : -1;
}

// Worked cases: " 7" becomes "07" and " 0" becomes "00", while "7", "12", " 12" and " A" are kept
// as they are; the number and the name are always joined by two spaces.
TEST(PlixDlgConfigurationsLabel, NumberIsPaddedOnlyForASpaceAndOneDigit) {
    struct {
        const char* number;
        const char* label;
    } cases[] = {
        {" 7", "07  Nora Lindqvist"}, {" 0", "00  Nora Lindqvist"},   {"12", "12  Nora Lindqvist"},
        {"7", "7  Nora Lindqvist"},   {" 12", " 12  Nora Lindqvist"}, {" A", " A  Nora Lindqvist"},
    };
    for (const auto& c : cases) {
        CKorvexDBPlayerRec player;
        player.NUMBER = c.number;
        player.FIRSTNAME = "Nora";
        player.LASTNAME = "Lindqvist";
        EXPECT_EQ(Dlg::PlayerLabel(player), c.label) << '"' << c.number << '"';
    }
}

// Each test starts the main window on the fixture's sample season; tests that use Panel, Quick,
// SetQuick, view, h or v must call OpenMatch first, since view stays null until then.
class ConfigurationsTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        Start();
    }
    // OpenCompetitionById returns 1 when the match opens; h and v then hold each team's roster in
    // the sample's order, which the list test below expects to match the dialog's order by number.
    void OpenMatch() {
        ASSERT_EQ(Frame().OpenCompetitionById(ids.compId), 1);
        view = dynamic_cast<CPlixViewPbp*>(Frame().GetView());
        ASSERT_NE(view, nullptr);
        for (unsigned long p : SampleSeasonRoster(ids.homeTeam)) h.emplace_back(p);
        for (unsigned long p : SampleSeasonRoster(ids.visitorTeam)) v.emplace_back(p);
    }
    CPlixPlayEntryDialog& Panel() { return view->GetPanel(); }
    // Slots in the order home 1 to 3, then visitor 1 to 3, the same order SetQuick takes and the
    // tests' expected vectors use.
    std::vector<TPlrID> Quick() {
        CPlixPlayEntryDialog& p = Panel();
        return {p.GetHomeQuickPlayer1(),    p.GetHomeQuickPlayer2(),    p.GetHomeQuickPlayer3(),
                p.GetVisitorQuickPlayer1(), p.GetVisitorQuickPlayer2(), p.GetVisitorQuickPlayer3()};
    }
    void SetQuick(const std::vector<TPlrID>& q) {
        CPlixPlayEntryDialog& p = Panel();
        p.SetHomeQuickPlayer1(q[0]);
        p.SetHomeQuickPlayer2(q[1]);
        p.SetHomeQuickPlayer3(q[2]);
        p.SetVisitorQuickPlayer1(q[3]);
        p.SetVisitorQuickPlayer2(q[4]);
        p.SetVisitorQuickPlayer3(q[5]);
    }
    // Finds the item by its data, the player's id as a qulonglong; the ASSERT fails the test when
    // the player is not listed, but it returns only from this helper, so the caller goes on.
    static void Choose(QComboBox* list, TPlrID player) {
        const int index = list->findData(QVariant::fromValue<qulonglong>(player.GetValue()));
        ASSERT_GE(index, 0);
        list->setCurrentIndex(index);
    }
    // The " No Default Player" item carries 0, which reads back as an empty TPlrID.
    static TPlrID Selected(QComboBox* list) {
        return TPlrID(static_cast<unsigned long>(list->currentData().toULongLong()));
    }

    // Configure > Configurations... (Ctrl+D), act, then OK.
    void ConfigureAndOk(const std::function<void(Dlg*)>& act) {
        // The handler is registered before Menu runs the command because the dialog runs modally
        // inside Menu; it acts and clicks OK from within that loop, and shown reveals a command
        // that opened no dialog.
        bool shown = false;
        WhenShown<Dlg>([&](Dlg* dlg) {
            shown = true;
            act(dlg);
            dlg->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        Menu(ID_CONFIG_CONFIGURATIONS);
        EXPECT_TRUE(shown);
    }
    // Read whole and in binary, so the comparison after the read-only save notices any changed
    // byte.
    static std::string Bytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    CPlixViewPbp* view = nullptr;
    std::vector<TPlrID> h, v;
};

// The dialog is built but never exec'd; accept() alone applies and saves, and a second dialog
// built afterwards shows what was read back from the settings.
TEST_F(ConfigurationsTest, WithoutAMatchTheListsAreEmptyAndDisabledAndOkSavesTheTwoDefaults) {
    Dlg dlg(&Frame());
    EXPECT_EQ(dlg.windowTitle(), "Configurations");
    EXPECT_EQ(dlg.GetHeaderTitle()->text(), "Configurations");
    EXPECT_TRUE(dlg.GetHeaderDescription()->text().contains("Game Totals or Match Totals.  Quick Player Entry"));
    EXPECT_EQ(dlg.GetRadio(Dlg::IDC_ASSIST_PLAYER)->text(), "&Assist Player");
    EXPECT_EQ(dlg.GetRadio(Dlg::IDC_ATTACK_PLAYER)->text(), "A&ttack Player");
    // Nothing set yet: attack field first, game totals.
    EXPECT_TRUE(dlg.GetRadio(Dlg::IDC_ATTACK_PLAYER)->isChecked());
    EXPECT_TRUE(dlg.GetRadio(Dlg::IDC_GAME_TOTALS)->isChecked());
    // With no match open, all six lists are empty and disabled, and the labels show the generic
    // team names.
    for (int i = 0; i < 3; ++i) {
        for (int id : {kHomeLists[i], kVisitorLists[i]}) {
            EXPECT_EQ(dlg.GetList(id)->count(), 0) << id;
            EXPECT_FALSE(dlg.GetList(id)->isEnabled()) << id;
        }
    }
    EXPECT_EQ(dlg.GetLabel(Dlg::IDC_VISITOR_LABEL2)->text(), "Visitor");
    EXPECT_EQ(dlg.GetLabel(Dlg::IDC_HOME_LABEL3)->text(), "Home");

    dlg.GetRadio(Dlg::IDC_ASSIST_PLAYER)->setChecked(true);
    dlg.GetRadio(Dlg::IDC_MATCH_TOTALS)->setChecked(true);
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(StartWithAttackerSetting(), 0);
    EXPECT_EQ(MatchTotalsSetting(), 1);
    Dlg again(&Frame());
    EXPECT_TRUE(again.GetRadio(Dlg::IDC_ASSIST_PLAYER)->isChecked());
    EXPECT_TRUE(again.GetRadio(Dlg::IDC_MATCH_TOTALS)->isChecked());
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(ui.exceptions.empty());
}

// Visitor slot 1 gets the home player h[0], which the visitor list cannot show, so it falls back
// to item 0.
TEST_F(ConfigurationsTest, ListsHoldEachTeamsPlayersByNumberAndShowTheCurrentQuickPlayers) {
    OpenMatch();
    // A visitor slot holding a player of the other team shows no player.
    SetQuick({TPlrID(), h[3], h[11], h[0], v[10], TPlrID()});
    Dlg dlg(&Frame());
    const QString homeAbbr = QString::fromStdString(TTmID(ids.homeTeam).GetAbbr());
    const QString visitorAbbr = QString::fromStdString(TTmID(ids.visitorTeam).GetAbbr());
    for (int id : {Dlg::IDC_HOME_LABEL1, Dlg::IDC_HOME_LABEL2, Dlg::IDC_HOME_LABEL3})
        EXPECT_EQ(dlg.GetLabel(id)->text(), homeAbbr);
    for (int id : {Dlg::IDC_VISITOR_LABEL1, Dlg::IDC_VISITOR_LABEL2, Dlg::IDC_VISITOR_LABEL3})
        EXPECT_EQ(dlg.GetLabel(id)->text(), visitorAbbr);

    QComboBox* home = dlg.GetList(Dlg::IDC_HOME_LIST2);
    EXPECT_TRUE(home->isEnabled());
    // Item 0 is " No Default Player" with data 0, and items 1 to 12 are the players.
    ASSERT_EQ(home->count(), 13);  // twelve players, no team player
    EXPECT_EQ(home->itemText(0), " No Default Player");
    EXPECT_EQ(home->itemData(0).toULongLong(), 0u);
    // Numbers in order as numbers: 1, 2, ... 9 before 10.
    EXPECT_EQ(home->itemText(1), "1  Maya Alvarez");
    EXPECT_EQ(home->itemText(8), "9  Hannah Kowalski");
    EXPECT_EQ(home->itemText(9), "10  Leah Dubois");
    // Item i holds h[i - 1], so the roster order is the dialog's order by number.
    for (int i = 1; i < 13; ++i)
        EXPECT_EQ(home->itemData(i).toULongLong(), h[static_cast<size_t>(i - 1)].GetValue()) << i;
    EXPECT_EQ(dlg.GetList(Dlg::IDC_VISITOR_LIST1)->itemText(1), "2  Isla Bennett");

    const std::vector<TPlrID> shown = {
        Selected(dlg.GetList(Dlg::IDC_HOME_LIST1)),    Selected(dlg.GetList(Dlg::IDC_HOME_LIST2)),
        Selected(dlg.GetList(Dlg::IDC_HOME_LIST3)),    Selected(dlg.GetList(Dlg::IDC_VISITOR_LIST1)),
        Selected(dlg.GetList(Dlg::IDC_VISITOR_LIST2)), Selected(dlg.GetList(Dlg::IDC_VISITOR_LIST3))};
    EXPECT_EQ(shown, (std::vector<TPlrID>{TPlrID(), h[3], h[11], TPlrID(), v[10], TPlrID()}));
    // Selections made while the dialog is filled count as no change; only a change after that sets
    // a flag.
    for (int id : kHomeLists) EXPECT_EQ(dlg.GetChangeFlag(id), 0);
    for (int id : kVisitorLists) EXPECT_EQ(dlg.GetChangeFlag(id), 0);
}

// SetQuick puts the home player h[5] into visitor slot 1, so that list starts on item 0.
TEST_F(ConfigurationsTest, OkAppliesOnlyTheChangedListsAndNoDefaultPlayerClears) {
    OpenMatch();
    SetQuick({h[0], h[1], h[2], h[5], v[1], v[2]});
    Dlg dlg(&Frame());
    // The visitors' player 1 is another team's and shows as none; left as
    // it is, OK must not clear it.
    ASSERT_EQ(dlg.GetList(Dlg::IDC_VISITOR_LIST1)->currentIndex(), 0);
    Choose(dlg.GetList(Dlg::IDC_HOME_LIST2), h[4]);
    // Choosing item 0 counts as a change and clears home slot 1.
    dlg.GetList(Dlg::IDC_HOME_LIST1)->setCurrentIndex(0);
    EXPECT_EQ(dlg.GetChangeFlag(Dlg::IDC_HOME_LIST1), 1);
    EXPECT_EQ(dlg.GetChangeFlag(Dlg::IDC_HOME_LIST2), 1);
    EXPECT_EQ(dlg.GetChangeFlag(Dlg::IDC_HOME_LIST3), 0);
    dlg.accept();
    // Visitor slot 1 keeps h[5] because its flag stayed 0, and home slot 3 keeps h[2] for the same
    // reason.
    EXPECT_EQ(Quick(), (std::vector<TPlrID>{TPlrID(), h[4], h[2], h[5], v[1], v[2]}));
    // The statistics lists mark the new quick player (2, the opposite) and
    // no longer the cleared one.
    CPlixPbpStatListCtrl& list = view->GetStatList(true);
    // Image 2 marks a quick player, and 0 marks a player with no quick slot.
    EXPECT_EQ(list.GetItemImage(list.FindPlayer(h[4])), 2);
    EXPECT_EQ(list.GetItemImage(list.FindPlayer(h[0])), 0);
}

TEST_F(ConfigurationsTest, MatchTotalsSwitchesBothListsAndIsKeptForTheNextMatchOpened) {
    OpenMatch();
    ASSERT_EQ(view->GetStatList(true).GetShowCompTotals(), 0);
    ASSERT_EQ(Panel().GetStartWithAttacker(), 1);
    {
        Dlg dlg(&Frame());
        dlg.GetRadio(Dlg::IDC_MATCH_TOTALS)->setChecked(true);
        dlg.GetRadio(Dlg::IDC_ASSIST_PLAYER)->setChecked(true);
        dlg.accept();
    }
    EXPECT_EQ(view->GetStatList(true).GetShowCompTotals(), 1);
    EXPECT_EQ(view->GetStatList(false).GetShowCompTotals(), 1);
    // With match totals on, the list shows period 0.
    EXPECT_EQ(view->GetStatList(true).GetShownPeriod(), 0);
    EXPECT_EQ(Panel().GetStartWithAttacker(), 0);
    EXPECT_EQ(MatchTotalsSetting(), 1);
    EXPECT_EQ(StartWithAttackerSetting(), 0);

    // Closing and reopening the match shows that the saved defaults, not the previous view's
    // state, drive the new screen.
    Frame().CloseCompetition();
    OpenMatch();
    EXPECT_EQ(view->GetStatList(true).GetShowCompTotals(), 1);
    EXPECT_EQ(view->GetStatList(false).GetShowCompTotals(), 1);
    EXPECT_EQ(Panel().GetStartWithAttacker(), 0);
}

// A station's settings file made read-only: OK with the defaults as they
// are has nothing to save and says nothing; the two defaults changed are
// told once, and the match still takes them.
TEST_F(ConfigurationsTest, AReadOnlySettingsFileIsToldOnceAndOnlyWhenADefaultChanged) {
    OpenMatch();
    const std::string ini = CKvRegistry::GetSettingsFilePath();
    const std::string kept = Bytes(ini);
    ASSERT_FALSE(kept.empty());
    // Only owner_read is left, so the settings file can no longer be written; exceptions from
    // start-up are dropped so that only the dialog's are counted.
    std::filesystem::permissions(ini, std::filesystem::perms::owner_read);
    ui.exceptions.clear();

    // Both defaults left as they are: nothing is saved and no exception is raised.
    ConfigureAndOk([](Dlg* dlg) {
        ASSERT_TRUE(dlg->GetRadio(Dlg::IDC_ATTACK_PLAYER)->isChecked());
        ASSERT_TRUE(dlg->GetRadio(Dlg::IDC_GAME_TOTALS)->isChecked());
    });
    EXPECT_TRUE(ui.exceptions.empty()) << ui.exceptions.front();

    ConfigureAndOk([](Dlg* dlg) {
        dlg->GetRadio(Dlg::IDC_ASSIST_PLAYER)->setChecked(true);
        dlg->GetRadio(Dlg::IDC_MATCH_TOTALS)->setChecked(true);
    });
    // The two changed defaults give exactly one exception, not one for each setting.
    ASSERT_EQ(ui.exceptions.size(), 1u);
    EXPECT_NE(ui.exceptions[0].find("read-only"), std::string::npos) << ui.exceptions[0];
    EXPECT_EQ(Bytes(ini), kept);
    // The save fails, yet the open match still takes both new values.
    EXPECT_EQ(Panel().GetStartWithAttacker(), 0);
    EXPECT_EQ(view->GetStatList(true).GetShowCompTotals(), 1);
    EXPECT_EQ(view->GetStatList(false).GetShowCompTotals(), 1);
}

// reject() after every list and both radio groups were changed must leave the quick players, the
// view and the stored settings as they were.
TEST_F(ConfigurationsTest, CancelChangesNothing) {
    OpenMatch();
    SetQuick({h[0], h[1], h[2], v[0], v[1], v[2]});
    const int attackBefore = StartWithAttackerSetting(), totalsBefore = MatchTotalsSetting();
    Dlg dlg(&Frame());
    for (int id : kHomeLists) dlg.GetList(id)->setCurrentIndex(0);
    for (int id : kVisitorLists) dlg.GetList(id)->setCurrentIndex(0);
    dlg.GetRadio(Dlg::IDC_MATCH_TOTALS)->setChecked(true);
    dlg.GetRadio(Dlg::IDC_ASSIST_PLAYER)->setChecked(true);
    dlg.reject();
    EXPECT_EQ(Quick(), (std::vector<TPlrID>{h[0], h[1], h[2], v[0], v[1], v[2]}));
    EXPECT_EQ(view->GetStatList(true).GetShowCompTotals(), 0);
    EXPECT_EQ(Panel().GetStartWithAttacker(), 1);
    EXPECT_EQ(MatchTotalsSetting(), totalsBefore);
    EXPECT_EQ(StartWithAttackerSetting(), attackBefore);
}

TEST_F(ConfigurationsTest, TheConfigureCommandRunsTheDialogOnThePlayByPlayScreen) {
    OpenMatch();
    ASSERT_TRUE(Frame().QueryCommand(ID_CONFIG_CONFIGURATIONS).IsEnabled());
    bool shown = false;
    // Posted before RunCommand, the timer fires inside the dialog's modal loop, where the active
    // modal widget is the dialog; if the ASSERT fails it leaves only the lambda, and shown stays
    // false for the check below.
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<Dlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        shown = true;
        Choose(dlg->GetList(Dlg::IDC_VISITOR_LIST3), v[7]);
        dlg->accept();
    });
    EXPECT_TRUE(Frame().RunCommand(ID_CONFIG_CONFIGURATIONS));
    EXPECT_TRUE(shown);
    EXPECT_EQ(Panel().GetVisitorQuickPlayer3(), v[7]);
}

}  // namespace
