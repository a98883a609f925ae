/*
 * Tests the season export dialog in its season-to-date and career forms against the season
 * fixture, then the career command of the running program on a full disk. Run() takes the chosen
 * team or conference, the path and the XML box, writes the export and reports through the
 * fixture's status, message and opened lists. When no file name is given, Run() returns 0 and
 * posts one message. SetUp sets the competition's status to 0 and adds one conference holding the
 * home team, so the conference list has exactly one entry.
 */
#include "Volleyball/app/PlixDlgSeasonExport.h"

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/testkit/SeasonFixture.h"
#include "Korvex/gui/testkit/QtTestApp.h"
#include "Platform/Format.h"
#include "Platform/testkit/FileText.h"
#include "Platform/testkit/MountNamespace.h"
#include "Volleyball/app/PlixResource.h"
#include "Volleyball/app/tests/AppFixture.h"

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
    // Ids are stored in the item data as qlonglong, so the id is wrapped the same way before
    // findData. A missing id gives index -1 and clears the choice.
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
    // rfind with position 0 tests whether the file starts with the season-to-date header.
    EXPECT_EQ(ReadFileText(text).rfind("KORVEX\tSEASONTODATE\t1", 0), 0u);
    const std::string team = dlg.GetChoiceBox()->currentText().toStdString();
    EXPECT_EQ(ui.statuses.back(), "Exported the season to date of " + team + " to " + text);
    // With the XML box checked, the same team is written as XML and the status names the XML form.
    dlg.GetXmlBox()->setChecked(true);
    dlg.GetPathEdit()->setText(QString::fromStdString(xml));
    EXPECT_EQ(dlg.Run(), 1);
    EXPECT_NE(ReadFileText(xml).find("<vbseason>"), std::string::npos);
    EXPECT_EQ(ui.statuses.back(), "Exported the season statistics XML of " + team + " to " + xml);

    // A conference: its list, and no XML form.
    dlg.GetConferenceButton()->setChecked(true);
    // Switching to conferences reloads the choice box with the one conference added in SetUp.
    ASSERT_EQ(dlg.GetChoiceBox()->count(), 1);
    EXPECT_EQ(dlg.GetChoiceBox()->currentText(), "Lakes");
    // XML has no conference form, so the box is disabled and unchecked.
    EXPECT_FALSE(dlg.GetXmlBox()->isEnabled());
    EXPECT_FALSE(dlg.GetXmlBox()->isChecked());
    dlg.GetPathEdit()->setText(QString::fromStdString(conf));
    EXPECT_EQ(dlg.Run(), 1);
    EXPECT_EQ(ReadFileText(conf).rfind("KORVEX\tCONFSEASONTODATE\t1", 0), 0u);
}

TEST_F(PlixDlgSeasonExportTest, CareerReportsOfTheChosenTeamOpenTheIndex) {
    // The career form needs no path: it writes VB_career.xml into the season's folder and opens
    // the index page there.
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

// File > Print Career Reports with the season on a disk that is full: the
// export stops at the first file it cannot write and says so once, naming
// the file and the disk's reason; no page is opened.
class CareerOnAFullDisk : public AppOnASmallDisk {};

TEST_F(CareerOnAFullDisk, PrintCareerReportsSaysOnceWhichFileWasNotWritten) {
    const std::string data = DataFolder();
    // The program starts before the disk is filled, so only the export meets the lack of space.
    Start();
    FillDisk(data);
    bool shown = false;
    // The callback runs once the dialog shows. It picks the visitor team and clicks OK, then
    // rejects the dialog if it is still open so the command can return.
    WhenShown<CPlixDlgSeasonExport>([&](CPlixDlgSeasonExport* dlg) {
        shown = true;
        QComboBox* team = dlg->GetChoiceBox();
        team->setCurrentIndex(team->findData(QVariant::fromValue<qlonglong>(static_cast<qlonglong>(ids.visitorTeam))));
        QTest::mouseClick(dlg->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        if (dlg->isVisible()) dlg->reject();
    });
    Frame().GetCommandAction(ID_FILE_CAREER_REPORTS)->trigger();
    ASSERT_TRUE(shown);

    // Exceptions and messages are merged, so the single report is counted whichever way it was
    // raised.
    std::vector<std::string> said = ui.exceptions;
    for (const auto& m : ui.messages) said.push_back(m.text);
    ASSERT_EQ(said.size(), 1u) << testing::PrintToString(said);
    EXPECT_NE(said[0].find("VB_career.xml"), std::string::npos) << said[0];
    // The report includes the system's text for ENOSPC, the out-of-space error.
    EXPECT_NE(said[0].find(std::strerror(ENOSPC)), std::string::npos) << said[0];
    EXPECT_TRUE(ui.opened.empty());
    Stop();
}

}  // namespace
