#include "Volleyball/app/PlixDlgPrintOuts.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <filesystem>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/gui/testkit/QtTestApp.h"
#include "Platform/Format.h"
#include "Volleyball/reports/PlixPOReportFactory.h"
#include "Volleyball/reports/testkit/PlixPOSectionsReport.h"
#include "Volleyball/reports/testkit/PlixReportSeason.h"

namespace {

class PlixDlgPrintOutsTest : public PlixReportSeason {
protected:
    void SetUp() override {
        QtTestApp();
        PlixReportSeason::SetUp();
        PlixRegisterSectionsReport(300);
        PlixRegisterSectionsReport(1000);
    }
    void TearDown() override {
        CPlixPOReportFactory::UnregisterAll();
        PlixReportSeason::TearDown();
    }
};

TEST_F(PlixDlgPrintOutsTest, ListsTheRegisteredReportsAndTheConferenceOptions) {
    CPlixDlgPrintOuts dlg;
    ASSERT_EQ(dlg.GetReportList(CKorvexPrintOutsModel::eCumulative)->count(), 1);
    EXPECT_EQ(dlg.GetReportList(CKorvexPrintOutsModel::eCumulative)->item(0)->text(), "Season Box");
    EXPECT_EQ(dlg.GetReportList(CKorvexPrintOutsModel::eConference)->item(0)->text(), "Team Stats");
    EXPECT_EQ(dlg.GetReportList(CKorvexPrintOutsModel::eCbyC)->count(), 0);
    EXPECT_EQ(dlg.GetConferenceReportBox()->count(), 7);
    EXPECT_EQ(dlg.GetConferenceReportBox()->itemText(1), "Individual Stats");
    ASSERT_EQ(dlg.GetConferenceTable()->rowCount(), 6);
    EXPECT_EQ(dlg.GetConferenceTable()->item(0, CPlixDlgPrintOuts::eColStatistic)->text(), "Hitting Percentage");
    EXPECT_EQ(dlg.GetConferenceTable()->item(0, CPlixDlgPrintOuts::eColRows)->text(), "10");
    dlg.GetConferenceReportBox()->setCurrentIndex(1);
    EXPECT_EQ(dlg.GetConferenceTable()->rowCount(), 7);
}

// What is typed is kept as a number (text counts as none) and saved with the
// run; the chosen report is written for each chosen team.
TEST_F(PlixDlgPrintOutsTest, OptionsAreSavedAsNumbersWhenReportsArePrinted) {
    CPlixDlgPrintOuts dlg;
    QTableWidget* table = dlg.GetConferenceTable();
    table->item(1, CPlixDlgPrintOuts::eColRows)->setText("25");
    table->item(2, CPlixDlgPrintOuts::eColRows)->setText("many");
    table->item(1, CPlixDlgPrintOuts::eColMinAverage)->setText("1.5");
    table->item(2, CPlixDlgPrintOuts::eColMinAverage)->setText("abc");
    table->item(3, CPlixDlgPrintOuts::eColInclude)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(table->item(2, CPlixDlgPrintOuts::eColRows)->text(), "10");
    EXPECT_EQ(table->item(2, CPlixDlgPrintOuts::eColMinAverage)->text(), "");
    dlg.GetMinPlayedEdit()->setText("0.25");

    for (int i = 0; i < dlg.GetTeamList()->count(); ++i)
        dlg.GetTeamList()->item(i)->setCheckState(i < 2 ? Qt::Checked : Qt::Unchecked);
    dlg.GetReportList(CKorvexPrintOutsModel::eCumulative)->item(0)->setSelected(true);
    ASSERT_EQ(dlg.Print(), 1) << (Messages().empty() ? "" : Messages()[0]);
    EXPECT_EQ(dlg.GetLastRun().written, 2);
    for (const auto& r : dlg.GetLastRun().reports) EXPECT_TRUE(std::filesystem::exists(r.FILEPATH)) << r.FILEPATH;
    EXPECT_TRUE(std::filesystem::exists(InFolder("index.html")));

    CKorvexPOConfMainReport saved(1000);
    for (const char* key : {"Tm Hitting Percentage", "Tm Kills", "Tm Assists", "Tm Ser Aces", "Tm Blocks", "Tm Digs"})
        saved.AddSubReport(key, 0, key);
    saved.LoadSettings();
    EXPECT_EQ(saved.GetNumRecordsToShow(1), 25);
    EXPECT_EQ(saved.GetNumRecordsToShow(2), 10);
    EXPECT_EQ(saved.GetMinAvgValue(1), 1.5);
    EXPECT_EQ(saved.GetMinAvgValue(2), 0.0);
    EXPECT_EQ(saved.GetIncludeInOverallReport(3), 0);
    EXPECT_EQ(saved.GetMinPercentPlayed(), 0.25);
}

}  // namespace
