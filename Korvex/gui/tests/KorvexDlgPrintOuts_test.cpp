#include "Korvex/gui/KorvexDlgPrintOuts.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <utility>

#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Korvex/core/settings/KvRegistry.h"
#include "Korvex/core/testkit/SeasonFixture.h"
#include "Korvex/gui/KorvexQtUIService.h"
#include "Korvex/gui/testkit/QtTestApp.h"
#include "Platform/Format.h"
#include "Platform/testkit/Slowness.h"

namespace {

// A program's part in a few lines: one season report (7) and one report
// read once (8); exports are recorded, not written.
class CRecordingModel : public CKorvexPrintOutsModel {
public:
    void FillCumulativeReports() override { Add(GetCumulativeListBoxPointer(), "Team Sheet", 7); }
    void FillConferenceReports() override { Add(GetConferenceListBoxPointer(), "League Sheet", 8); }
    int ExportJob(const SKorvexPrintJob& job, CKorvexPageBatch&) override {
        exports.push_back(Format("%d/%lu", job.id, job.team));
        if (during) std::exchange(during, nullptr)();
        return 1;
    }
    std::vector<std::string> exports;
    std::function<void()> during;  // once, inside the first export

private:
    static void Add(IKorvexReportList* list, const char* title, int id) {
        if (list) list->SetItemData(list->AddString(title), id);
    }
};

class DlgPrintOutsTest : public SeasonFixture {
protected:
    void SetUp() override {
        QtTestApp();
        SeasonFixture::SetUp();
        CKorvexPrintOutsModel::SSelection s;
        s.season = "Test";
        s.matches = {ids.compId};
        s.teams = {ids.visitorTeam};
        model.StoreSelection(s);
    }
    CRecordingModel model;
};

TEST_F(DlgPrintOutsTest, ShowsTheStoredSelectionAndTheProgramsLists) {
    CKvRegistry().PoSetCombinedFileOption(0);
    CKorvexDlgPrintOuts dlg(model);
    EXPECT_EQ(dlg.GetSeasonBox()->currentText(), "Test");
    ASSERT_EQ(dlg.GetMatchList()->count(), 1);
    EXPECT_EQ(dlg.GetMatchList()->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(dlg.GetMatchList()->item(0)->text(), "09/05/2026  Ridgeview at Harbor City");
    ASSERT_EQ(dlg.GetTeamList()->count(), 2);
    EXPECT_EQ(dlg.GetTeamList()->item(0)->text(), "Harbor City");
    EXPECT_EQ(dlg.GetTeamList()->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(dlg.GetTeamList()->item(1)->checkState(), Qt::Checked);
    EXPECT_EQ(dlg.GetPlayerBox()->count(), 13);  // (none) and the visitors' twelve
    EXPECT_EQ(dlg.GetReportList(CKorvexPrintOutsModel::eCumulative)->item(0)->text(), "Team Sheet");
    EXPECT_EQ(dlg.GetReportList(CKorvexPrintOutsModel::eInGame)->count(), 0);
    // Page breaks only with the combined file.
    EXPECT_FALSE(dlg.GetPageBreakBox()->isEnabled());
    dlg.GetCombinedBox()->setChecked(true);
    EXPECT_TRUE(dlg.GetPageBreakBox()->isEnabled());
}

TEST_F(DlgPrintOutsTest, PrintStoresTheChoicesAndRunsEachReportForItsTeams) {
    CKorvexDlgPrintOuts dlg(model);
    dlg.GetTeamList()->item(0)->setCheckState(Qt::Checked);
    dlg.GetShowNameBox()->setChecked(true);
    dlg.GetReportList(CKorvexPrintOutsModel::eCumulative)->item(0)->setSelected(true);
    dlg.GetReportList(CKorvexPrintOutsModel::eConference)->item(0)->setSelected(true);
    EXPECT_EQ(dlg.ChosenReports(), (std::vector<int>{7, 8}));
    EXPECT_EQ(dlg.Print(), 1);
    EXPECT_EQ(model.exports,
              (std::vector<std::string>{Format("7/%lu", ids.homeTeam), Format("7/%lu", ids.visitorTeam), "8/0"}));
    const auto stored = model.LoadSelection();
    EXPECT_EQ(stored.teams, (std::vector<unsigned long>{ids.homeTeam, ids.visitorTeam}));
    int show = 0;
    CKvRegistry().PoGetShowReportName(&show);
    EXPECT_EQ(show, 1);
    EXPECT_TRUE(ui.messages.empty());
    // The status bar says what was written, and where.
    EXPECT_EQ(ui.statuses,
              std::vector<std::string>{"Wrote 3 pages to " + GKorvexNameGenerator::GetReportPath(stored.season)});
}

// Print pressed again while the reports run (the run turns the event loop,
// so the press arrives): the run goes on once, and the dialog closes once.
TEST_F(DlgPrintOutsTest, PrintPressedAgainDuringTheRunIsNotASecondRun) {
    CKorvexDlgPrintOuts dlg(model);
    dlg.GetReportList(CKorvexPrintOutsModel::eCumulative)->item(0)->setSelected(true);
    dlg.show();
    int closed = 0;
    QObject::connect(&dlg, &QDialog::accepted, [&] { ++closed; });
    bool enabled = true;
    model.during = [&] {
        enabled = dlg.GetPrintButton()->isEnabled();
        QTest::mouseClick(dlg.GetPrintButton(), Qt::LeftButton);
        dlg.GetPrintButton()->click();
    };
    QTest::mouseClick(dlg.GetPrintButton(), Qt::LeftButton);
    EXPECT_FALSE(enabled);
    EXPECT_EQ(model.exports, std::vector<std::string>{Format("7/%lu", ids.visitorTeam)});
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(dlg.GetLastRun().written, 1);
}

// A run long enough to show the program's progress window: the dialog stays
// on the screen under it, with Print off while the run goes; Cancel leaves
// the dialog as it was, with its choices, and Print runs from it once more.
// The dialog run modally, as the menu runs it, and shown on its own.
TEST_F(DlgPrintOutsTest, TheWindowStaysUnderTheRunsProgressAndCancelLeavesItAsItWas) {
    CKorvexQtUIService qtUi;
    SetUIService(&qtUi);
    struct SScriptedAgain {
        IUIService* ui;
        ~SScriptedAgain() { SetUIService(ui); }
    } scriptedAgain{&ui};
    for (const bool modal : {true, false}) {
        SCOPED_TRACE(modal ? "exec" : "show");
        model.exports.clear();
        CKorvexDlgPrintOuts dlg(model);
        bool shownUnderBar = false, printOff = false, stillShown = false;
        QSize windowSize;
        // In the first report the bar's moment passes; in the second the bar
        // is up, and the user presses its Cancel.
        model.during = [&] {
            QTest::qWait(600);
            model.during = [&] {
                QProgressDialog* bar = nullptr;
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* p = qobject_cast<QProgressDialog*>(w); p && p->isVisible()) bar = p;
                ASSERT_NE(bar, nullptr);
                // What the bar's showing set going has had its turn.
                QTest::qWait(50);
                shownUnderBar = dlg.isVisible() && bar->isVisible();
                printOff = !dlg.GetPrintButton()->isEnabled();
                QTest::mouseClick(bar->findChild<QPushButton*>(), Qt::LeftButton);
            };
        };
        const auto runs = [&] {
            for (int i = 0; i < dlg.GetTeamList()->count(); ++i) dlg.GetTeamList()->item(i)->setCheckState(Qt::Checked);
            dlg.GetReportList(CKorvexPrintOutsModel::eCumulative)->item(0)->setSelected(true);
            dlg.GetReportList(CKorvexPrintOutsModel::eConference)->item(0)->setSelected(true);
            windowSize = dlg.size();
            QTest::mouseClick(dlg.GetPrintButton(), Qt::LeftButton);
            stillShown = dlg.isVisible();
            EXPECT_TRUE(dlg.GetPrintButton()->isEnabled());
            EXPECT_EQ(dlg.ChosenReports(), (std::vector<int>{7, 8}));
            EXPECT_EQ(dlg.size(), windowSize);
            QTest::mouseClick(dlg.GetPrintButton(), Qt::LeftButton);
        };
        if (modal) {
            WhenShown<CKorvexDlgPrintOuts>([&](CKorvexDlgPrintOuts*) { runs(); });
            // A dialog still up long after its second run has failed; it goes.
            QTimer::singleShot(TestBoundMs(20000), &dlg, [&dlg] { dlg.reject(); });
            EXPECT_EQ(dlg.exec(), QDialog::Accepted);
        } else {
            dlg.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
            runs();
            EXPECT_EQ(dlg.result(), QDialog::Accepted);
        }
        EXPECT_TRUE(shownUnderBar);
        EXPECT_TRUE(printOff);
        EXPECT_TRUE(stillShown);
        // The cancelled run wrote the two team sheets; the second, everything.
        const std::string home = Format("7/%lu", ids.homeTeam), visitor = Format("7/%lu", ids.visitorTeam);
        EXPECT_EQ(model.exports, (std::vector<std::string>{home, visitor, home, visitor, "8/0"}));
        EXPECT_FALSE(dlg.isVisible());
    }
}

TEST_F(DlgPrintOutsTest, PrintWithoutAReportSaysSo) {
    CKorvexDlgPrintOuts dlg(model);
    EXPECT_EQ(dlg.Print(), 0);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, CKorvexDlgPrintOuts::kNoReport);
    EXPECT_TRUE(model.exports.empty());
}

}  // namespace
