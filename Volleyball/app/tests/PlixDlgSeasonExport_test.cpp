#include "Volleyball/app/PlixDlgSeasonExport.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <filesystem>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/testkit/SeasonFixture.h"
#include "Korvex/gui/testkit/QtTestApp.h"
#include "Platform/Format.h"
#include "Platform/testkit/FileText.h"

namespace {

class PlixDlgSeasonExportTest : public SeasonFixture {
protected:
    void SetUp() override {
        QtTestApp();
        SeasonFixture::SetUp();
        db->ExecuteRaw(Format("UPDATE COMPETITIONS SET STATUS = 0 WHERE COMPID = %lu", ids.compId));
        db->ExecuteRaw("INSERT INTO CONFERENCES (CONFID, NAME) VALUES (4, 'Lakes')");
        db->ExecuteRaw(Format("INSERT INTO CONFTEAMS (CONFID, TMID) VALUES (4, %lu)", ids.homeTeam));
    }
    static void Choose(QComboBox* box, unsigned long id) {
        box->setCurrentIndex(box->findData(QVariant::fromValue<qlonglong>(static_cast<qlonglong>(id))));
    }
};

TEST_F(PlixDlgSeasonExportTest, ExportsTheChosenTeamOrConferenceToTheNamedFile) {
    CPlixDlgSeasonExport dlg(CPlixDlgSeasonExport::eSeasonToDate);
    EXPECT_EQ(dlg.GetChoiceBox()->count(), 2);  // the two teams
    Choose(dlg.GetChoiceBox(), ids.homeTeam);
    // Without a file name nothing is written and the user is told.
    EXPECT_EQ(dlg.Run(), 0);
    ASSERT_EQ(ui.messages.size(), 1u);

    const std::string text = dir.File("team.txt"), xml = dir.File("team.xml"), conf = dir.File("conf.txt");
    dlg.GetPathEdit()->setText(QString::fromStdString(text));
    EXPECT_EQ(dlg.Run(), 1);
    EXPECT_EQ(ReadFileText(text).rfind("KORVEX\tSEASONTODATE\t1", 0), 0u);
    const std::string team = dlg.GetChoiceBox()->currentText().toStdString();
    EXPECT_EQ(ui.statuses.back(), "Exported the season to date of " + team + " to " + text);
    dlg.GetXmlBox()->setChecked(true);
    dlg.GetPathEdit()->setText(QString::fromStdString(xml));
    EXPECT_EQ(dlg.Run(), 1);
    EXPECT_NE(ReadFileText(xml).find("<vbseason>"), std::string::npos);
    EXPECT_EQ(ui.statuses.back(), "Exported the season statistics XML of " + team + " to " + xml);

    // A conference: its list, and no XML form.
    dlg.GetConferenceButton()->setChecked(true);
    ASSERT_EQ(dlg.GetChoiceBox()->count(), 1);
    EXPECT_EQ(dlg.GetChoiceBox()->currentText(), "Lakes");
    EXPECT_FALSE(dlg.GetXmlBox()->isEnabled());
    EXPECT_FALSE(dlg.GetXmlBox()->isChecked());
    dlg.GetPathEdit()->setText(QString::fromStdString(conf));
    EXPECT_EQ(dlg.Run(), 1);
    EXPECT_EQ(ReadFileText(conf).rfind("KORVEX\tCONFSEASONTODATE\t1", 0), 0u);
}

TEST_F(PlixDlgSeasonExportTest, CareerReportsOfTheChosenTeamOpenTheIndex) {
    CPlixDlgSeasonExport dlg(CPlixDlgSeasonExport::eCareer);
    Choose(dlg.GetChoiceBox(), ids.visitorTeam);
    EXPECT_EQ(dlg.Run(), 1);
    const std::string folder = GKorvexNameGenerator::GetSeasonPath("Test");
    EXPECT_TRUE(std::filesystem::exists(folder + "/VB_career.xml"));
    EXPECT_EQ(ui.opened, std::vector<std::string>{folder + "/KorvexCareerReportIndex.html"});
    const std::string team = dlg.GetChoiceBox()->currentText().toStdString();
    EXPECT_EQ(ui.statuses, std::vector<std::string>{"Exported the career of " + team + " to " + folder});
    EXPECT_TRUE(ui.messages.empty());

    // No browser to show the pages: the user is told where they are.
    ui.openAnswer = 0;
    EXPECT_EQ(dlg.Run(), 1);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find("no web browser could be started"), std::string::npos);
    EXPECT_NE(ui.messages[0].text.find(folder), std::string::npos) << ui.messages[0].text;
}

}  // namespace
