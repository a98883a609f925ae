// The seasons a user makes and works in and the settings file that
// remembers them, across starts of the program: what the New Season box
// lets be typed is made, remembered and opened again at the next start; a
// settings file made read-only is complained about only when something in
// it has to change.

#include <QComboBox>
#include <QPushButton>
#include <QString>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Korvex/core/settings/KvRegistry.h"
#include "Korvex/gui/KorvexProgramSettings.h"
#include "Volleyball/app/tests/AppFixture.h"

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
}

}  // namespace plix_across_starts
