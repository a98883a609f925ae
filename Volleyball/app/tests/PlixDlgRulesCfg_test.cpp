// The rules dialog: its states, its exact messages, and a save that checks
// both point values before one write of the file.

#include "Volleyball/app/PlixDlgRulesCfg.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <fstream>
#include <sstream>

#include "Korvex/core/testkit/SeasonFixture.h"
#include "Korvex/gui/testkit/QtTestApp.h"

namespace {

// The application object before any widget of the fixture.
struct SQtBeforeTheRulesDialog {
    // Bases are built in declaration order and members after them, so the Qt application exists
    // before the dlg member is constructed.
    SQtBeforeTheRulesDialog() { QtTestApp(); }
};

class PlixDlgRulesCfgTest : public SQtBeforeTheRulesDialog, public SeasonFixture {
protected:
    void SetUp() override {
        SeasonFixture::SetUp();
        // Opening "Other" creates a second season, so the file list holds two names. Only Test
        // gets the rules file written below.
        ASSERT_EQ(GKorvexSeasonDBClient::OpenSeason("Other"), 1);  // a second season, "Other" before "Test"
        path = CKorvexRules::GetRulesFilePath("Test");
        // Test's rules: five periods, rally mode in games 2 and 5, 15 points in the deciding game,
        // 25 in the others, and sets hidden. The tests compare against these values.
        std::ofstream(path) << "[Rules]\nNumberOfPeriods=5\nStartInRallyModeGame2=TRUE\nStartInRallyModeGame5=TRUE\n"
                               "PtsInDecidingGame=15\nPtsInNonDecingGame=25\nShowSets=FALSE\n";
        // OnInitDialog is called directly, without showing the dialog, after the file exists so it
        // can list both seasons.
        dlg.OnInitDialog();
    }
    std::string ReadFile() {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Selects by shown text; findText gives -1 for an unknown name, which would clear the
    // selection.
    void Choose(const char* season) { dlg.m_files->setCurrentIndex(dlg.m_files->findText(season)); }
    // Only the message texts are kept, so a whole list can be compared in one expectation.
    std::vector<std::string> Texts() {
        std::vector<std::string> texts;
        for (const auto& m : ui.messages) texts.push_back(m.text);
        return texts;
    }

    std::string path;
    CPlixDlgRulesCfg dlg;
};

// The dialog opens on the open season's rules, shown and ready to edit;
// with no season open, on nothing, everything disabled and blank.
TEST_F(PlixDlgRulesCfgTest, OpensOnTheOpenSeasonsRulesElseOnNothing) {
    ASSERT_EQ(GKorvexSeasonDBClient::OpenSeason("Test"), 1);
    CPlixDlgRulesCfg seasons;
    seasons.OnInitDialog();
    EXPECT_EQ(seasons.m_files->currentText(), "Test");
    EXPECT_TRUE(seasons.m_save->isEnabled());
    EXPECT_TRUE(seasons.m_fiveGames->isChecked());
    // m_game is indexed from 0, so m_game[1] and m_game[4] are games 2 and 5, the two rally-mode
    // games in the file.
    EXPECT_TRUE(seasons.m_game[1]->isChecked());
    EXPECT_TRUE(seasons.m_game[4]->isChecked());
    EXPECT_FALSE(seasons.m_game[0]->isChecked());
    EXPECT_EQ(seasons.m_nonDeciding->text(), "25");
    EXPECT_FALSE(seasons.m_showSets->isChecked());

    GKorvexSeasonDBClient::CloseSeason();
    CPlixDlgRulesCfg none;
    none.OnInitDialog();
    EXPECT_EQ(none.windowTitle(), "Volleyball Rules Configuration");
    ASSERT_EQ(none.m_files->count(), 2);
    EXPECT_EQ(none.m_files->itemText(0), "Other");
    // With no season open, no file is chosen (index -1) and every control is disabled.
    EXPECT_EQ(none.m_files->currentIndex(), -1);
    for (QWidget* w : std::initializer_list<QWidget*>{none.m_save, none.m_reset, none.m_threeGames, none.m_fiveGames,
                                                      none.m_game[0], none.m_game[3], none.m_game[4], none.m_showSets,
                                                      none.m_deciding, none.m_nonDeciding})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    // The blank state shows 15 for both point values, five games and sets shown, rather than any
    // file's values.
    EXPECT_EQ(none.m_deciding->text(), "15");
    EXPECT_EQ(none.m_nonDeciding->text(), "15");
    EXPECT_TRUE(none.m_fiveGames->isChecked());
    EXPECT_TRUE(none.m_showSets->isChecked());
    // Closing with no file chosen asks nothing.
    none.OnClose();
    // With no file chosen, closing gives result 1 and asks no question.
    EXPECT_EQ(none.result(), 1);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(PlixDlgRulesCfgTest, ShowsAFileAndThreeGamesTurnsOffGamesFourAndFive) {
    Choose("Test");
    EXPECT_TRUE(dlg.m_fiveGames->isChecked());
    EXPECT_FALSE(dlg.m_game[0]->isChecked());
    EXPECT_TRUE(dlg.m_game[1]->isChecked());
    EXPECT_TRUE(dlg.m_game[4]->isChecked());
    EXPECT_EQ(dlg.m_nonDeciding->text(), "25");
    EXPECT_FALSE(dlg.m_showSets->isChecked());
    EXPECT_TRUE(dlg.m_game[4]->isEnabled());

    // Three games disables games 4 and 5; the save then clears their rally flags and keeps game
    // 2's flag.
    dlg.m_threeGames->click();
    EXPECT_FALSE(dlg.m_game[3]->isEnabled());
    EXPECT_FALSE(dlg.m_game[4]->isEnabled());
    // Save returns 1 when the file is written and 0 when it is refused.
    ASSERT_EQ(dlg.Save(), 1);
    CKorvexRules rules;
    rules.LoadRules("Test");
    EXPECT_EQ(rules.GetIntRule("NumberOfPeriods", 0), 3);
    EXPECT_EQ(rules.GetBoolRule("StartInRallyModeGame4", 1), 0);
    EXPECT_EQ(rules.GetBoolRule("StartInRallyModeGame5", 1), 0);
    EXPECT_EQ(rules.GetBoolRule("StartInRallyModeGame2", 0), 1);
    EXPECT_FALSE(dlg.HasUnsavedChanges());
}

TEST_F(PlixDlgRulesCfgTest, IllegalPointsAreRefusedBeforeAnythingIsWritten) {
    Choose("Test");
    const std::string before = ReadFile();
    // Points must lie in 1 to 255: 0, 256 and an empty field are refused. The deciding value is
    // checked first, so its message comes before the non-deciding one.
    struct SCase {
        const char* deciding;
        const char* nonDeciding;
        const char* message;  // nullptr when accepted
    } cases[] = {
        {"0", "25", "Illegal value for Points in Deciding Game"},
        {"256", "25", "Illegal value for Points in Deciding Game"},
        {"", "25", "Illegal value for Points in Deciding Game"},
        {"15", "0", "Illegal value for Points in Non-Deciding Game"},
        {"15", "999", "Illegal value for Points in Non-Deciding Game"},
        {"1", "255", nullptr},
    };
    for (const SCase& c : cases) {
        // Each case carries a period change, so a refused save that still wrote something would
        // show in the file.
        dlg.m_threeGames->click();  // a change that must not land with an illegal value
        dlg.m_deciding->setText(c.deciding);
        dlg.m_nonDeciding->setText(c.nonDeciding);
        ui.messages.clear();
        if (c.message) {
            EXPECT_EQ(dlg.Save(), 0) << c.deciding << " " << c.nonDeciding;
            EXPECT_EQ(Texts(), std::vector<std::string>{c.message});
            EXPECT_EQ(ui.messages[0].type, MB_OK);
            // A refused save leaves the file byte for byte as it was.
            EXPECT_EQ(ReadFile(), before);
        } else {
            EXPECT_EQ(dlg.Save(), 1);
            EXPECT_TRUE(ui.messages.empty());
        }
    }
    // Only the last, accepted case was written, together with its three-game change.
    EXPECT_NE(ReadFile().find("PtsInDecidingGame=1\n"), std::string::npos);
    EXPECT_NE(ReadFile().find("PtsInNonDecingGame=255\n"), std::string::npos);
    EXPECT_NE(ReadFile().find("NumberOfPeriods=3\n"), std::string::npos);
}

TEST_F(PlixDlgRulesCfgTest, AReadOnlyFileIsNotWrittenAndTheControlsShowTheFileAgain) {
    Choose("Test");
    const std::string before = ReadFile();
    ::chmod(path.c_str(), 0444);
    dlg.m_nonDeciding->setText("21");
    dlg.m_game[0]->setChecked(true);
    EXPECT_EQ(dlg.Save(), 0);
    // A read-only rules file is refused with an error icon.
    EXPECT_EQ(Texts(), std::vector<std::string>{"Unable to save changes\nRules File is Read Only."});
    EXPECT_EQ(ui.messages[0].type, MB_OK | MB_ICONERROR);
    EXPECT_EQ(ReadFile(), before);
    // After the refusal the controls are reloaded from the file, so the typed 21 and the checked
    // game 1 are undone.
    EXPECT_EQ(dlg.m_nonDeciding->text(), "25");
    EXPECT_FALSE(dlg.m_game[0]->isChecked());
}

TEST_F(PlixDlgRulesCfgTest, ResetShowsTheLoadedFileAndClosingAsksAboutChanges) {
    Choose("Test");
    dlg.m_nonDeciding->setText("21");
    // Reset reloads the chosen file, showing its 25, and leaves no pending change.
    dlg.m_reset->click();
    EXPECT_EQ(dlg.m_nonDeciding->text(), "25");  // the file's value, not the blank 15
    EXPECT_FALSE(dlg.HasUnsavedChanges());

    dlg.m_showSets->setChecked(true);
    // Answers are taken in order by the message boxes; IDNO closes without writing.
    ui.answers = {IDNO};
    dlg.OnClose();
    ASSERT_EQ(Texts(), std::vector<std::string>{"Do you want to save changes to rules file?"});
    // The question defaults to its second button, No.
    EXPECT_EQ(ui.messages[0].type, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    EXPECT_EQ(dlg.result(), 1);
    EXPECT_NE(ReadFile().find("ShowSets=FALSE"), std::string::npos);

    ui.answers = {IDYES};
    // Rejecting asks the same question; IDYES writes the pending change.
    dlg.reject();
    EXPECT_NE(ReadFile().find("ShowSets=TRUE"), std::string::npos);
}

TEST_F(PlixDlgRulesCfgTest, ChangesPendingWhenAnotherFileIsChosenGoToTheirOwnFile) {
    Choose("Test");
    dlg.m_nonDeciding->setText("21");
    // Choosing another file with pending edits asks to save them; yes writes them to Test before
    // Other is loaded.
    ui.answers = {IDYES};
    Choose("Other");
    CKorvexRules test, other;
    test.LoadRules("Test");
    other.LoadRules("Other");
    EXPECT_EQ(test.GetIntRule("PtsInNonDecingGame", 0), 21);
    // Other has no rules file, so GetIntRule returns the 0 passed as its fallback.
    EXPECT_EQ(other.GetIntRule("PtsInNonDecingGame", 0), 0);  // Other's file was not written
    EXPECT_EQ(dlg.m_nonDeciding->text(), "30");               // Other's rules are shown: the defaults
    EXPECT_EQ(dlg.GetRules().GetPath(), CKorvexRules::GetRulesFilePath("Other"));
}

// Another file chosen, the save of the pending changes refused: the list
// goes back to the file the edits belong to, and they stay.
TEST_F(PlixDlgRulesCfgTest, ASaveRefusedWhenAnotherFileIsChosenStaysOnTheFileOfTheEdits) {
    Choose("Test");
    // 0 is an illegal non-deciding value, so the save asked for on switching is refused.
    dlg.m_nonDeciding->setText("0");
    dlg.m_game[0]->setChecked(true);
    ui.answers = {IDYES};
    Choose("Other");
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(Texts().back(), "Illegal value for Points in Non-Deciding Game");
    // The list returns to Test, and the rules path and the edits stay with it.
    EXPECT_EQ(dlg.m_files->currentText(), "Test");
    EXPECT_EQ(dlg.GetRules().GetPath(), CKorvexRules::GetRulesFilePath("Test"));
    EXPECT_TRUE(dlg.m_game[0]->isChecked());
    EXPECT_EQ(dlg.m_nonDeciding->text(), "0");
}

TEST_F(PlixDlgRulesCfgTest, PointFieldsTakeDigitsOnly) {
    Choose("Test");
    dlg.m_deciding->clear();
    // The point fields drop every key but digits, so "2x1-" leaves "21".
    QTest::keyClicks(dlg.m_deciding, "2x1-");
    EXPECT_EQ(dlg.m_deciding->text(), "21");
}

}  // namespace
