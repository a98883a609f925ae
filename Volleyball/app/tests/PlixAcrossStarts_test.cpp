// The seasons a user makes and works in, across starts of the program:
// what the New Season box lets be typed is made, remembered and opened
// again at the next start.

#include <QComboBox>
#include <QPushButton>
#include <QString>
#include <filesystem>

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

}  // namespace plix_across_starts
