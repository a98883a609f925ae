// The seasons a user makes and works in and the settings file that
// remembers them, across starts of the program: what the New Season box
// lets be typed is made, remembered and opened again at the next start; a
// settings file made read-only is complained about only when something in
// it has to change, the recent matches too (one written by hand too), and
// one that cannot be read is said to be unreadable; one a later version wrote keeps
// what this one does not know; a match of another season chosen from Recent
// Matches while a figure is still being typed keeps the figure in its own
// season.

#include <unistd.h>

#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "Korvex/core/records/KorvexStatCells.h"
#include "Korvex/core/settings/KvRegistry.h"
#include "Korvex/gui/KorvexProgramSettings.h"
#include "Platform/KorvexIniFile.h"
#include "Volleyball/app/PlixDlgConfigurations.h"
#include "Volleyball/app/PlixViewBox.h"
#include "Volleyball/app/tests/AppFixture.h"
#include "Volleyball/app/tests/GridTyping.h"
#include "Volleyball/app/tests/ScorerAtWindow.h"
#include "Volleyball/stats/PlixCompRec.h"

namespace fs = std::filesystem;

namespace plix_across_starts {

using AcrossStarts = AppFixture;

QComboBox* SeasonChooser(CMainFrame& frame) {
    auto* welcome = dynamic_cast<CKorvexViewWelcome*>(frame.GetView());
    return welcome ? welcome->findChild<QComboBox*>("seasonChooser") : nullptr;
}

// A name as long as the box takes, in letters of two bytes each and the
// dotted and dotless I's of the Turkish alphabet.
TEST_F(AcrossStarts, ANameAsLongAsTheNewSeasonBoxTakesIsMadeInAnyLettersAndOpenedAgainNextStart) {
    CMainFrame& frame = Start();
    QString name;
    while (name.size() < 60) name += QString::fromUtf8("Güz Dönemi Öğrenci Şampiyonası Iİıi ");
    name = name.left(59) + QString::fromUtf8("ş");
    const std::string typed = name.toStdString();
    ASSERT_GT(typed.size(), 60u);  // more bytes than letters
    ui.promptAnswers = {typed};
    auto* welcome = dynamic_cast<CKorvexViewWelcome*>(frame.GetView());
    ASSERT_NE(welcome, nullptr);
    QTest::mouseClick(welcome->findChild<QPushButton*>("newSeason"), Qt::LeftButton);
    ASSERT_EQ(ui.prompts.size(), 1u);
    // The box took every letter: a line edit counts characters.
    EXPECT_EQ(ui.prompts.back().maxLength, static_cast<size_t>(name.size()));
    EXPECT_TRUE(ui.messages.empty()) << ui.messages.front().text;
    EXPECT_EQ(GKorvexSeasonDBClient::GetOpenSeasonName(), typed);
    EXPECT_TRUE(fs::exists(GKorvexNameGenerator::GetSeasonDBPath(typed)));

    Stop();
    CMainFrame& again = Start({});
    EXPECT_EQ(GKorvexSeasonDBClient::GetOpenSeasonName(), typed);
    QComboBox* chooser = SeasonChooser(again);
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->currentText(), name);
    EXPECT_EQ(CKvRegistry().GetString(kProgramSection, kLastSeasonKey, ""), typed);
}

std::string Bytes(const std::string& path) {
    std::ostringstream text;
    text << std::ifstream(path, std::ios::binary).rdbuf();
    return text.str();
}

// A station whose settings were made read-only (a shared computer, set up
// once): starting and closing the program there changes nothing in them,
// so nothing is said; choosing another season would, and is said once.
TEST_F(AcrossStarts, AReadOnlySettingsFileIsComplainedAboutOnlyWhenASettingMustChange) {
    CMainFrame& first = Start();
    ui.promptAnswers = {std::string("Bahar 2027")};
    QTest::mouseClick(dynamic_cast<CKorvexViewWelcome*>(first.GetView())->findChild<QPushButton*>("newSeason"),
                      Qt::LeftButton);
    ASSERT_EQ(GKorvexSeasonDBClient::GetOpenSeasonName(), "Bahar 2027");
    first.close();
    Stop();
    const std::string ini = CKvRegistry::GetSettingsFilePath();
    const std::string kept = Bytes(ini);
    ASSERT_NE(kept.find("Bahar 2027"), std::string::npos);
    fs::permissions(ini, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    ui.exceptions.clear();

    CMainFrame& again = Start({});
    EXPECT_EQ(GKorvexSeasonDBClient::GetOpenSeasonName(), "Bahar 2027");
    again.close();
    EXPECT_TRUE(ui.exceptions.empty()) << ui.exceptions.front();
    Stop();

    CMainFrame& third = Start({});
    QComboBox* chooser = SeasonChooser(third);
    ASSERT_NE(chooser, nullptr);
    chooser->setCurrentIndex(chooser->findText("Sample"));
    EXPECT_EQ(GKorvexSeasonDBClient::GetOpenSeasonName(), "Sample");
    ASSERT_EQ(ui.exceptions.size(), 1u);
    EXPECT_NE(ui.exceptions[0].find("\"Last Season\""), std::string::npos) << ui.exceptions[0];
    EXPECT_NE(ui.exceptions[0].find("read-only"), std::string::npos) << ui.exceptions[0];
    EXPECT_EQ(Bytes(ini), kept);

    // A match opened goes to the top of Recent Matches, which the file
    // cannot keep: said, and the menu still offers it in this run. Opened
    // again, the list is as it was and nothing is said.
    ui.exceptions.clear();
    ASSERT_TRUE(OpenMatchFromStartScreen(ids.compId));
    ASSERT_EQ(ui.exceptions.size(), 1u);
    EXPECT_NE(ui.exceptions[0].find("\"Recent File List\""), std::string::npos) << ui.exceptions[0];
    EXPECT_NE(ui.exceptions[0].find("read-only"), std::string::npos) << ui.exceptions[0];
    ASSERT_EQ(third.GetRecentFiles().size(), 1u);
    EXPECT_EQ(third.GetRecentFiles()[0], GKorvexNameGenerator::GetPbpFilePath("Sample", ids.compId));
    third.OpenCompetitionFile(third.GetRecentFiles()[0]);
    EXPECT_EQ(ui.exceptions.size(), 1u);
    EXPECT_EQ(Bytes(ini), kept);
}

// A settings file written by hand on a station set up once (the season to
// open, nothing else) and made read-only: starting the program there twice
// says nothing at start, since none of the user's settings has to change.
TEST_F(AcrossStarts, AHandWrittenReadOnlySettingsFileIsNotComplainedAboutAtStart) {
    const std::string ini = CKvRegistry::GetSettingsFilePath();
    fs::create_directories(fs::path(ini).parent_path());
    std::ofstream(ini) << "[" << kProgramSection << "]\n" << kLastSeasonKey << "=Sample\n";
    const std::string kept = Bytes(ini);
    fs::permissions(ini, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        ui.exceptions.clear();
        CMainFrame& frame = Start({});
        EXPECT_EQ(GKorvexSeasonDBClient::GetOpenSeasonName(), "Sample");
        EXPECT_TRUE(ui.exceptions.empty()) << ui.exceptions.front();
        // (Closing keeps the window's place, which the file does not hold:
        // that one is said.)
        frame.close();
        Stop();
    }
    EXPECT_EQ(Bytes(ini), kept);
}

// A settings file that cannot be read (a folder in its place; without read
// permission, when the test is not run by root): choosing a season says
// that the settings file cannot be read, naming why, not that the folder
// should be writable; and the file is left as it was.
TEST_F(AcrossStarts, ASettingsFileThatCannotBeReadIsSaidToBeUnreadable) {
    const std::string ini = CKvRegistry::GetSettingsFilePath();
    struct SCase {
        const char* what;
        std::function<bool()> make;  // false: cannot be made here
        const char* why;
    };
    const SCase cases[] = {
        {"a folder in its place",
         [&] {
             fs::remove_all(ini);
             return fs::create_directories(ini);
         },
         "is not a readable file"},
        {"no read permission",
         [&] {
             fs::remove_all(ini);
             std::ofstream(ini) << "[" << kProgramSection << "]\n" << kLastSeasonKey << "=Sample\n";
             fs::permissions(ini, fs::perms::owner_write);
             return ::geteuid() != 0;  // root reads it all the same
         },
         "Permission denied"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        fs::create_directories(fs::path(ini).parent_path());
        if (!c.make()) continue;
        ui.exceptions.clear();
        CMainFrame& frame = Start({});
        QComboBox* chooser = SeasonChooser(frame);
        ASSERT_NE(chooser, nullptr);
        chooser->setCurrentIndex(chooser->findText("Sample"));
        EXPECT_EQ(GKorvexSeasonDBClient::GetOpenSeasonName(), "Sample");
        ASSERT_FALSE(ui.exceptions.empty());
        for (const std::string& said : ui.exceptions) {
            EXPECT_NE(said.find("Unable to read the settings file"), std::string::npos) << said;
            EXPECT_NE(said.find(c.why), std::string::npos) << said;
            EXPECT_EQ(said.find("can be written"), std::string::npos) << said;
        }
        EXPECT_NE(ui.exceptions.back().find("\"Last Season\""), std::string::npos) << ui.exceptions.back();
        frame.close();
        Stop();
    }
}

// The last run left a match of another season among the recent matches.
// The scorer types a kill into the open box score and, before leaving the
// cell, picks that match from File > Recent Matches: the kill is the first
// match's, in its own season, and the other season's match opens.
TEST_F(AcrossStarts, ARecentMatchOfAnotherSeasonTakenMidFigureLeavesTheFigureInItsOwnSeason) {
    const SSampleSeason other = CreateSampleSeason("Bahar 2027");
    ASSERT_NE(other.compId, 0u);
    GKorvexSeasonDBClient::CloseSeason();
    const std::string otherFile = GKorvexNameGenerator::GetPbpFilePath("Bahar 2027", other.compId);
    ASSERT_TRUE(
        CKorvexIniFile::WriteString(CKvRegistry::GetSettingsFilePath(), "Recent File List", "File1", otherFile));

    CMainFrame& frame = Start();
    const unsigned long match = AddMatch(1, 1);  // box score by game
    {
        CPlixCompRec rec;
        rec.SetAutoNumber(match);
        ASSERT_TRUE(rec.GetRecord());
        ASSERT_EQ(rec.AddPeriodTotalRecs(), 1);
    }
    ASSERT_EQ(frame.OpenCompetitionById(match), 1);
    frame.show();
    auto* view = dynamic_cast<CPlixViewBox*>(frame.GetView());
    ASSERT_NE(view, nullptr);
    CPlixViewBoxListCtrl& grid = view->HomeStats();
    const TPlrID player(SampleSeasonRoster(ids.homeTeam).at(2));
    // 12 typed, the editor left open.
    ASSERT_NE(TypeIntoGridCell(grid, grid.FindPlayer(player), grid.GetColFromStat("K"), "12"), nullptr);

    auto* recent = frame.findChild<QMenu*>("recentMenu");
    ASSERT_NE(recent, nullptr);
    QAction* entry = nullptr;
    for (QAction* a : recent->actions())
        if (a->text().contains("Bahar 2027")) entry = a;
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(ui.messages.empty()) << ui.messages.front().text;
    EXPECT_EQ(GKorvexSeasonDBClient::GetOpenSeasonName(), "Bahar 2027");
    EXPECT_EQ(GKorvexActiveCompClient::GetOpenCompIDValue(), other.compId);

    Stop();
    Start();
    int64_t kills = -1;
    ASSERT_TRUE(KorvexGetStat(match, 1, player, "K", kills));
    EXPECT_EQ(kills, 12);
}

// A settings file that a later version of the program wrote, with a section
// and keys this one does not know. The scorer sets the assist field first
// and match totals in Configure > Configurations...: the file keeps every
// line it had, and after a restart the match screen starts rally entry in
// the assist field and shows match totals.
class NewerSettingsAcrossStarts : public ScorerAtWindow {
protected:
    static constexpr const char* kLater[] = {"[Later Section]", "Shiny=1",       "; kept by a later version",
                                             "[Preferences]",   "Later Key=abc", "[Options]",
                                             "Later Option=7"};
    void BeforeStart() override {
        const std::string ini = CKvRegistry::GetSettingsFilePath();
        fs::create_directories(fs::path(ini).parent_path());
        std::ofstream out(ini, std::ios::binary);
        for (const char* line : kLater) out << line << "\n";
    }
};

TEST_F(NewerSettingsAcrossStarts, WhatItDoesNotKnowIsKeptAndTheDefaultsChosenHoldAfterARestart) {
    using Dlg = CPlixDlgConfigurations;
    bool shown = false;
    WhenShown<Dlg>([&](Dlg* dlg) {
        shown = true;
        EXPECT_TRUE(dlg->GetRadio(Dlg::IDC_ATTACK_PLAYER)->isChecked());
        EXPECT_TRUE(dlg->GetRadio(Dlg::IDC_GAME_TOTALS)->isChecked());
        dlg->GetRadio(Dlg::IDC_ASSIST_PLAYER)->setChecked(true);
        dlg->GetRadio(Dlg::IDC_MATCH_TOTALS)->setChecked(true);
        dlg->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    Menu(ID_CONFIG_CONFIGURATIONS);
    ASSERT_TRUE(shown);
    const std::string text = Bytes(CKvRegistry::GetSettingsFilePath());
    size_t at = 0;
    for (const char* line : kLater) {
        at = text.find(std::string(line) + "\n", at);
        ASSERT_NE(at, std::string::npos) << line << " in\n" << text;
    }
    ASSERT_EQ(CKorvexIniFile::ReadString(CKvRegistry::GetSettingsFilePath(), "Preferences", "Start With Attacker", ""),
              "0");
    ASSERT_EQ(CKorvexIniFile::ReadString(CKvRegistry::GetSettingsFilePath(), "Options", "Show Match Totals", ""), "1");

    Stop();
    Start();
    OpenMatchFromMenu();
    EXPECT_EQ(view->GetStatList(true).GetShowCompTotals(), 1);
    EXPECT_EQ(view->GetStatList(false).GetShowCompTotals(), 1);
    TypeLineups();
    ChooseServingTeam(false);
    ServeReceived(h[0]);
    ASSERT_EQ(State(), ePlixEntryRally);
    EXPECT_EQ(QApplication::focusWidget(), &Panel().GetAssistField());
    EXPECT_TRUE(ui.exceptions.empty()) << ui.exceptions.front();
}

}  // namespace plix_across_starts
