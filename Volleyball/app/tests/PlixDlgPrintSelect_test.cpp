/*
 * Tests the report selection dialog with a match of the fixture's season open. It checks that the
 * dialog lists the model's reports and set boxes, and that the page break option follows the
 * combined option. When View is clicked, the dialog writes the chosen pages, posts a status line
 * and passes the page to a page opener. SetUp installs that opener so no browser starts: it
 * records each path and returns the browser flag, and the tests flip that flag to reach the
 * message given when no browser starts. TearDown removes the opener and closes the match before
 * the season fixture goes.
 */
#include "Volleyball/app/PlixDlgPrintSelect.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <filesystem>

#include "Korvex/core/records/KorvexActiveComp.h"
#include "Korvex/core/settings/KvRegistry.h"
#include "Korvex/gui/testkit/QtTestApp.h"
#include "Platform/Format.h"
#include "Volleyball/reports/testkit/PlixMatchReportSeason.h"

namespace {

class PlixDlgPrintSelectTest : public PlixMatchReportSeason {
protected:
    void SetUp() override {
        QtTestApp();
        PlixMatchReportSeason::SetUp();
        // The lambda captures this and reads browser at each call, so setting browser to false
        // before the second dialog changes what the opener reports.
        CPlixDlgPrintSelect::SetPageOpener([this](const std::string& path) {
            shown.push_back(path);
            return browser;
        });
    }
    void TearDown() override {
        // Clearing the opener keeps the static hook from holding a lambda that points at a fixture
        // already torn down.
        CPlixDlgPrintSelect::SetPageOpener(nullptr);
        // Closes the match each test opened with OpenComp, so the next test starts with none open.
        GKorvexActiveCompClient::CloseComp();
        PlixMatchReportSeason::TearDown();
    }
    std::vector<std::string> shown;
    bool browser = true;  // whether a browser starts for a page
};

// The dialog shows the model's choices, prints the selected reports over the
// checked games and shows what it wrote.
TEST_F(PlixDlgPrintSelectTest, PrintsTheSelectedReportsAndShowsThem) {
    const unsigned long match = ids.matches[5];
    ASSERT_EQ(GKorvexActiveCompClient::OpenComp(match), 1);
    CPlixDlgPrintSelect dlg;
    EXPECT_EQ(dlg.windowTitle(), "Select Report(s)");
    // Six reports are listed; index 5 is the last, Pass Ratings.
    ASSERT_EQ(dlg.GetReportList()->count(), 6);
    EXPECT_EQ(dlg.GetReportList()->item(5)->text(), "Pass Ratings");
    EXPECT_EQ(dlg.GetGamesLabel()->text(), "Include Sets:");
    for (int g = 1; g <= 5; ++g) {
        EXPECT_EQ(dlg.GetGameBox(g)->text(), QString("Set %1").arg(g));
        EXPECT_TRUE(dlg.GetGameBox(g)->isChecked() && dlg.GetGameBox(g)->isEnabled());
    }
    // Page break is enabled only while the combined box is checked, and it follows the box both on
    // and off.
    EXPECT_FALSE(dlg.GetPageBreakBox()->isEnabled());
    dlg.GetCombinedBox()->setChecked(true);
    EXPECT_TRUE(dlg.GetPageBreakBox()->isEnabled());
    dlg.GetCombinedBox()->setChecked(false);
    EXPECT_FALSE(dlg.GetPageBreakBox()->isEnabled());

    dlg.GetReportList()->item(0)->setSelected(true);
    // Sets 2 to 5 stay checked, so the view still goes ahead; the second test unchecks all five to
    // reach the refusal.
    dlg.GetGameBox(1)->setChecked(false);
    dlg.GetViewButton()->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // The one page is named from the match id, e.g. match 42 gives box_42.html in the fixture's
    // folder.
    EXPECT_EQ(shown, std::vector<std::string>{InFolder(Format("box_%lu.html", match))});
    EXPECT_EQ(Messages(), std::vector<std::string>{});
    // The folder is taken from the written path, so the status text is compared against the same
    // directory.
    const std::string folder = std::filesystem::path(shown[0]).parent_path().string();
    EXPECT_EQ(ui.statuses, std::vector<std::string>{"Wrote 1 page to " + folder});

    // No browser to show them: the user is told where the pages are.
    browser = false;
    CPlixDlgPrintSelect again;
    again.GetReportList()->item(0)->setSelected(true);
    again.GetReportList()->item(1)->setSelected(true);
    again.GetViewButton()->click();
    // The count in the status is pluralised: "1 page" above, "2 pages" here.
    EXPECT_EQ(ui.statuses.back(), "Wrote 2 pages to " + folder);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_NE(Messages()[0].find("no web browser could be started"), std::string::npos) << Messages()[0];
    EXPECT_NE(Messages()[0].find(folder), std::string::npos) << Messages()[0];
}

// With no game checked the dialog says so and stays; Escape closes it and
// keeps the file options; a match kept as totals has no games to choose.
TEST_F(PlixDlgPrintSelectTest, NoGameEscapeAndMatchTotals) {
    // A match kept as totals has no per-set data, so all five set boxes are disabled.
    ASSERT_EQ(GKorvexActiveCompClient::OpenComp(ids.matchTotals[0]), 1);
    CPlixDlgPrintSelect dlg;
    for (int g = 1; g <= 5; ++g) EXPECT_FALSE(dlg.GetGameBox(g)->isEnabled());
    // open() shows the dialog and returns at once, so its visibility can be checked after the
    // click.
    dlg.open();
    dlg.GetReportList()->item(1)->setSelected(true);
    for (int g = 1; g <= 5; ++g) dlg.GetGameBox(g)->setChecked(false);
    dlg.GetViewButton()->click();
    // With no set checked, View shows kNoGame and the dialog stays open.
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(Messages(), std::vector<std::string>{CPlixPrintSelectModel::kNoGame});
    dlg.GetCombinedBox()->setChecked(true);
    dlg.reject();
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    int combined = 0;
    // The combined option was stored even though the dialog was rejected; 1 is read back.
    CKvRegistry().PoGetCombinedFileOption(&combined);
    EXPECT_EQ(combined, 1);
    EXPECT_TRUE(shown.empty());
}

}  // namespace
