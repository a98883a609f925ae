#include "Volleyball/app/PlixDlgPrintOuts.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <unistd.h>

#include <QApplication>
#include <QBackingStore>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/report/testkit/ReportHtml.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Korvex/core/settings/KvRegistry.h"
#include "Korvex/gui/KorvexQtUIService.h"
#include "Korvex/gui/testkit/QtTestApp.h"
#include "Platform/Format.h"
#include "Platform/testkit/FileText.h"
#include "Platform/testkit/MountNamespace.h"
#include "Platform/testkit/Slowness.h"
#include "Volleyball/app/MainFrame.h"
#include "Volleyball/app/PlixApp.h"
#include "Volleyball/app/PlixResource.h"
#include "Volleyball/reports/PlixPOReportFactory.h"
#include "Volleyball/reports/testkit/PlixPOSectionsReport.h"
#include "Volleyball/reports/testkit/PlixReportSeason.h"

namespace {

class PlixDlgPrintOutsTest : public PlixReportSeason {
protected:
    void SetUp() override {
        QtTestApp();
        PlixReportSeason::SetUp();
        // The program's own reports, when a test before this one started it.
        CPlixPOReportFactory::UnregisterAll();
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
    // A second conference report's options are kept beside the first's.
    dlg.GetConferenceReportBox()->setCurrentIndex(1);
    table->item(0, CPlixDlgPrintOuts::eColRows)->setText("7");
    dlg.GetConferenceReportBox()->setCurrentIndex(0);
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
    // Every replacement of the settings file is written first as a new
    // temporary file beside it (".Settings.ini.XXXXXX"; its lock file is
    // made once).
    const std::filesystem::path settings = CKvRegistry::GetSettingsFilePath();
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, settings.parent_path().c_str(), IN_CREATE), 0);
    dlg.show();
    QTest::mouseClick(dlg.GetPrintButton(), Qt::LeftButton);
    ASSERT_EQ(dlg.result(), QDialog::Accepted) << (Messages().empty() ? "" : Messages()[0]);
    int replaced = 0;
    alignas(inotify_event) char events[64 * 1024];
    for (ssize_t n; (n = ::read(watch, events, sizeof events)) > 0;)
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(events + at);
            const std::string name = e->len ? e->name : "";
            if (name.rfind("." + settings.filename().string() + ".", 0) == 0 && !name.ends_with(".lock")) ++replaced;
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        }
    ::close(watch);
    // The options of the run and of the conference reports (some 25 values
    // a report) are a few writes of the file, not one per value.
    EXPECT_GE(replaced, 1);
    EXPECT_LE(replaced, 12);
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
    // The dialog opened again shows what was saved of both.
    CPlixDlgPrintOuts again;
    EXPECT_EQ(again.GetConferenceTable()->item(1, CPlixDlgPrintOuts::eColRows)->text(), "25");
    again.GetConferenceReportBox()->setCurrentIndex(1);
    EXPECT_EQ(again.GetConferenceTable()->item(0, CPlixDlgPrintOuts::eColRows)->text(), "7");
}

// Under a locale whose decimal separator is a comma, the boxes take and show
// "0,5"; what is saved is the number, in the file's own form "0.5".
TEST_F(PlixDlgPrintOutsTest, NumbersAreTypedWithTheUsersDecimalSeparator) {
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    {
        CPlixDlgPrintOuts dlg;
        dlg.show();
        QTableWidget* table = dlg.GetConferenceTable();
        table->item(1, CPlixDlgPrintOuts::eColMinAverage)->setText("1,25");
        EXPECT_EQ(table->item(1, CPlixDlgPrintOuts::eColMinAverage)->text().toStdString(), "1,25");
        // A point is taken as well, and shown in the user's form.
        table->item(2, CPlixDlgPrintOuts::eColMinAverage)->setText("1.5");
        EXPECT_EQ(table->item(2, CPlixDlgPrintOuts::eColMinAverage)->text().toStdString(), "1,5");
        // Both separators at once are no number: none is kept.
        table->item(3, CPlixDlgPrintOuts::eColMinAverage)->setText("1.000,5");
        EXPECT_EQ(table->item(3, CPlixDlgPrintOuts::eColMinAverage)->text().toStdString(), "");
        QLineEdit* played = dlg.GetMinPlayedEdit();
        played->clear();
        QTest::keyClicks(played, "0,5");
        dlg.GetReportList(CKorvexPrintOutsModel::eCumulative)->item(0)->setSelected(true);
        QTest::mouseClick(dlg.GetPrintButton(), Qt::LeftButton);
        ASSERT_EQ(dlg.result(), QDialog::Accepted) << (Messages().empty() ? "" : Messages()[0]);
    }
    CKorvexPOConfMainReport saved(1000);
    for (const char* key : {"Tm Hitting Percentage", "Tm Kills", "Tm Assists", "Tm Ser Aces", "Tm Blocks", "Tm Digs"})
        saved.AddSubReport(key, 0, key);
    saved.LoadSettings();
    EXPECT_EQ(saved.GetMinPercentPlayed(), 0.5);
    EXPECT_EQ(saved.GetMinAvgValue(1), 1.25);
    std::ifstream file(CKvRegistry::GetSettingsFilePath());
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("=0.5"), std::string::npos) << text;
    EXPECT_EQ(text.find("0,5"), std::string::npos) << text;
    CPlixDlgPrintOuts again;
    EXPECT_EQ(again.GetMinPlayedEdit()->text().toStdString(), "0,5");
    QLocale::setDefault(before);
}

// A report page and the report folder's index replaced by links to files
// elsewhere: the next print run puts its pages in place of the links, and
// the files they named are byte for byte as they were.
TEST_F(PlixDlgPrintOutsTest, APrintRunReplacesLinksInTheReportFolderAndLeavesWhatTheyNamed) {
    const auto printOneTeam = [](CPlixDlgPrintOuts& dlg) {
        for (int i = 0; i < dlg.GetTeamList()->count(); ++i)
            dlg.GetTeamList()->item(i)->setCheckState(i < 1 ? Qt::Checked : Qt::Unchecked);
        dlg.GetReportList(CKorvexPrintOutsModel::eCumulative)->item(0)->setSelected(true);
        dlg.show();
        QTest::mouseClick(dlg.GetPrintButton(), Qt::LeftButton);
    };
    std::string page;
    {
        CPlixDlgPrintOuts first;
        printOneTeam(first);
        ASSERT_EQ(first.result(), QDialog::Accepted) << (Messages().empty() ? "" : Messages()[0]);
        ASSERT_EQ(first.GetLastRun().reports.size(), 1u);
        page = first.GetLastRun().reports[0].FILEPATH;
    }
    const std::string kept = "<p>the athletic department's own page</p>\n";
    const std::filesystem::path elsewhere =
        std::filesystem::path(InFolder("index.html")).parent_path().parent_path().parent_path().parent_path();
    std::vector<std::string> named;
    for (const std::string& path : {page, InFolder("index.html")}) {
        const std::string target = (elsewhere / ("kept-" + std::filesystem::path(path).filename().string())).string();
        std::ofstream(target) << kept;
        std::filesystem::remove(path);
        std::filesystem::create_symlink(target, path);
        named.push_back(target);
    }
    CPlixDlgPrintOuts second;
    printOneTeam(second);
    ASSERT_EQ(second.result(), QDialog::Accepted) << (Messages().empty() ? "" : Messages()[0]);
    for (const std::string& target : named) {
        std::ifstream in(target);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), kept) << target;
    }
    for (const std::string& path : {page, InFolder("index.html")}) {
        EXPECT_FALSE(std::filesystem::is_symlink(path)) << path;
        EXPECT_GT(std::filesystem::file_size(path), kept.size()) << path;
    }
}

// Print Season... from the main window: the conference options' "Sort By
// Totals" orders the statistics of the conference team report by their
// totals, and without it by their averages per set.
class PrintSeasonWindow : public PlixReportSeason {
protected:
    void SetUp() override {
        QtTestApp();
        PlixReportSeason::SetUp();
        GKorvexSeasonDBClient::CloseSeason();
        app = std::make_unique<CPlixApp>();
        app->SetCommandLine({"--season", kSeason});
        ASSERT_EQ(app->InitInstance(), 1);
    }
    void TearDown() override {
        app->ExitInstance();
        app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CPlixPOReportFactory::UnregisterAll();
        PlixReportSeason::TearDown();
    }
    // Prints the conference team report of the first conference with the
    // box as given; the rows of its "Kills" table.
    std::vector<std::vector<std::string>> PrintKills(bool byTotals) {
        bool shown = false;
        WhenShown<CPlixDlgPrintOuts>([&](CPlixDlgPrintOuts* dlg) {
            shown = true;
            QComboBox* conference = dlg->GetConferenceBox();
            conference->setCurrentIndex(conference->findData(static_cast<qulonglong>(ids.conferences[0])));
            QListWidget* list = dlg->GetReportList(CKorvexPrintOutsModel::eConference);
            for (int i = 0; i < list->count(); ++i) list->item(i)->setSelected(list->item(i)->text() == "Team Stats");
            QCheckBox* box = dlg->GetSortByTotalsBox();
            if (box->isChecked() != byTotals) QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
            QTest::mouseClick(dlg->GetPrintButton(), Qt::LeftButton);
            if (dlg->isVisible()) dlg->reject();
        });
        EXPECT_TRUE(static_cast<CMainFrame*>(app->GetMainFrame())->RunCommand(ID_FILE_PRINT_SEASON));
        EXPECT_TRUE(shown);
        const std::string page = InFolder(std::string(CPlixPOReportFactory::FindReport(1000)->stem) + ".html");
        const auto tables = CHtmlPage::Load(page).Tables();
        // The outer table, then one table per statistic: Hitting Percentage, Kills, ...
        return tables.size() > 2 ? tables[2].rows : std::vector<std::vector<std::string>>{};
    }
    static std::vector<double> Column(const std::vector<std::vector<std::string>>& rows, size_t column) {
        std::vector<double> values;
        for (size_t r = 1; r < rows.size(); ++r) {
            const std::string& text = rows[r].at(column);
            double v = -1;
            std::from_chars(text.data(), text.data() + text.size(), v);
            values.push_back(v);
        }
        return values;
    }
    std::unique_ptr<CPlixApp> app;
};

TEST_F(PrintSeasonWindow, SortByTotalsChangesTheOrderOfTheConferenceTeamReport) {
    const auto byTotals = PrintKills(true);
    ASSERT_GT(byTotals.size(), 3u);
    EXPECT_EQ(byTotals[0], (std::vector<std::string>{"Team", "Set", "No", "Avg/S"}));
    unsigned long saved = 0;
    CKvRegistry().PoGetConfSortByTotal(&saved, "");
    EXPECT_EQ(saved, 1u);
    const auto byRates = PrintKills(false);
    ASSERT_EQ(byRates.size(), byTotals.size());
    const std::vector<double> totals = Column(byTotals, 2), rates = Column(byRates, 3);
    EXPECT_TRUE(std::is_sorted(totals.rbegin(), totals.rend())) << testing::PrintToString(totals);
    EXPECT_TRUE(std::is_sorted(rates.rbegin(), rates.rend())) << testing::PrintToString(rates);
    std::vector<std::string> teamsByTotals, teamsByRates;
    for (size_t r = 1; r < byTotals.size(); ++r) {
        teamsByTotals.push_back(byTotals[r][0]);
        teamsByRates.push_back(byRates[r][0]);
    }
    EXPECT_NE(teamsByTotals, teamsByRates);
    // The box shows the order kept in the settings.
    WhenShown<CPlixDlgPrintOuts>([](CPlixDlgPrintOuts* dlg) {
        EXPECT_FALSE(dlg->GetSortByTotalsBox()->isChecked());
        dlg->reject();
    });
    static_cast<CMainFrame*>(app->GetMainFrame())->RunCommand(ID_FILE_PRINT_SEASON);
}

// Print Season... from the main window with the program's own message
// boxes: a report that cannot be written (Individual High, its menu of
// players closed without a choice) says so in a box while the run goes; the
// dialog has stepped aside
// under it and let go of its window's pixels. The dialog opened again from
// the menu prints.
TEST_F(PrintSeasonWindow, TheDialogStepsAsideUnderARunsMessageAndPrintsWhenOpenedAgain) {
    CKorvexQtUIService boxes;
    SetUIService(&boxes);
    struct SScriptedAgain {
        IUIService* ui;
        ~SScriptedAgain() { SetUIService(ui); }
    } scriptedAgain{&ui};
    const auto chooseOnly = [](CPlixDlgPrintOuts* dlg, const char* report, int teams) {
        for (int i = 0; i < dlg->GetTeamList()->count(); ++i)
            dlg->GetTeamList()->item(i)->setCheckState(i < teams ? Qt::Checked : Qt::Unchecked);
        dlg->GetPlayerBox()->setCurrentIndex(0);  // (none)
        for (int l = 0; l < CKorvexPrintOutsModel::eNumLists; ++l) {
            QListWidget* list = dlg->GetReportList(static_cast<CKorvexPrintOutsModel::EList>(l));
            for (int i = 0; list && i < list->count(); ++i) list->item(i)->setSelected(list->item(i)->text() == report);
        }
    };
    QPointer<CPlixDlgPrintOuts> dialog;
    std::vector<std::string> said;
    bool asideUnderBox = false;
    QSize heldUnderBox(-1, -1);
    // The menu of the team's players is closed without a choice; each box
    // is answered as the user reads it; under the first, the dialog is
    // looked at.
    bool answering = false;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (answering) return;
        if (QWidget* menu = QApplication::activePopupWidget()) {
            QTest::keyClick(menu, Qt::Key_Escape);
            return;
        }
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible()) continue;
            answering = true;
            if (said.empty() && dialog) {
                asideUnderBox = QTest::qWaitFor([&] { return !dialog->isVisible(); }, TestBoundMs(5000));
                heldUnderBox = dialog->backingStore()->size();
            }
            said.push_back(box->text().toStdString());
            QTest::keyClick(box, Qt::Key_Return);
            answering = false;
            return;
        }
    });
    answer.start(5);
    WhenShown<CPlixDlgPrintOuts>([&](CPlixDlgPrintOuts* dlg) {
        dialog = dlg;
        chooseOnly(dlg, "Individual High", 2);
        QTest::mouseClick(dlg->GetPrintButton(), Qt::LeftButton);
        if (dlg->isVisible()) dlg->reject();
    });
    EXPECT_TRUE(static_cast<CMainFrame*>(app->GetMainFrame())->RunCommand(ID_FILE_PRINT_SEASON));
    ASSERT_FALSE(said.empty());
    EXPECT_NE(said[0].find("Unable To Create Individual High Report:"), std::string::npos) << said[0];
    EXPECT_TRUE(asideUnderBox);
    EXPECT_LE(heldUnderBox.width() * heldUnderBox.height(), 1);

    said.clear();
    int result = -1;
    CKorvexPrintOutsModel::SRunResult run;
    WhenShown<CPlixDlgPrintOuts>([&](CPlixDlgPrintOuts* dlg) {
        chooseOnly(dlg, "Season Box", 1);
        QTest::mouseClick(dlg->GetPrintButton(), Qt::LeftButton);
        result = dlg->result();
        run = dlg->GetLastRun();
        if (dlg->isVisible()) dlg->reject();
    });
    EXPECT_TRUE(static_cast<CMainFrame*>(app->GetMainFrame())->RunCommand(ID_FILE_PRINT_SEASON));
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_TRUE(said.empty()) << testing::PrintToString(said);
    ASSERT_EQ(run.reports.size(), 1u);
    EXPECT_EQ(run.reports[0].REPORTID, 300);
    EXPECT_TRUE(std::filesystem::exists(run.reports[0].FILEPATH)) << run.reports[0].FILEPATH;
}

// Every report of the generated season printed onto a disk with 6 MB free,
// and onto one that is read-only: the run stops at the first report the
// disk refuses and says once, at its end, how many reports were not written
// and why; every page written is whole and no staging folder is left.
TEST_F(PrintSeasonWindow, APrintRunOntoAFullDiskSaysOnceHowManyReportsWereNotWritten) {
    const struct {
        const char* disk;
        bool readOnly;
        int reason;  // errno
    } cases[] = {
        {"6 MB free", false, ENOSPC},
        {"read-only", true, EROFS},
    };
    const std::string folder = ReportFolder();
    std::filesystem::create_directories(folder);
    if (!OwnMountNamespace()) GTEST_SKIP() << "no mount namespace here to make a small disk";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.disk);
        ASSERT_EQ(mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=6m"), 0) << std::strerror(errno);
        struct SUnmount {
            std::string path;
            ~SUnmount() { umount2(path.c_str(), MNT_DETACH); }
        } unmount{folder};
        if (c.readOnly) {
            ASSERT_EQ(mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
        }
        ui.messages.clear();
        bool shown = false;
        CKorvexPrintOutsModel::SRunResult run;
        WhenShown<CPlixDlgPrintOuts>([&](CPlixDlgPrintOuts* dlg) {
            shown = true;
            for (int l = 0; l < CKorvexPrintOutsModel::eNumLists; ++l) {
                QListWidget* list = dlg->GetReportList(static_cast<CKorvexPrintOutsModel::EList>(l));
                for (int i = 0; list && i < list->count(); ++i) list->item(i)->setSelected(true);
            }
            QTest::mouseClick(dlg->GetPrintButton(), Qt::LeftButton);
            run = dlg->GetLastRun();
            if (dlg->isVisible()) dlg->reject();
        });
        EXPECT_TRUE(static_cast<CMainFrame*>(app->GetMainFrame())->RunCommand(ID_FILE_PRINT_SEASON));
        ASSERT_TRUE(shown);

        const std::vector<std::string> messages = Messages();
        ASSERT_EQ(messages.size(), 1u) << testing::PrintToString(messages);
        const std::string& said = messages[0];
        EXPECT_GT(run.failed, 0);
        EXPECT_NE(said.find(Format("%d of the %d reports were not written.", run.failed, run.failed + run.written)),
                  std::string::npos)
            << said;
        EXPECT_NE(said.find(std::strerror(c.reason)), std::string::npos) << said;
        EXPECT_NE(said.find("The run stopped"), std::string::npos) << said;
        // What was written is whole; nothing half-made is left behind.
        int pages = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            EXPECT_EQ(name.find(".export."), std::string::npos) << entry.path();
            if (!entry.is_regular_file() || entry.path().extension() != ".html") continue;
            ++pages;
            const std::string text = ReadFileText(entry.path().string());
            EXPECT_TRUE(text.ends_with("</html>\n")) << entry.path() << " ends " << text.substr(text.size() - 40);
        }
        EXPECT_EQ(pages > 0, !c.readOnly);
    }
}

// Print Season... opens on the season the start screen shows, whatever
// season was printed last (a conference office prints the season it
// works in, not the one another user printed).
TEST_F(PrintSeasonWindow, OpensOnTheSeasonOnScreenNotTheSeasonPrintedLast) {
    const std::filesystem::path folder =
        std::filesystem::path(GKorvexNameGenerator::GetSeasonDBPath(kSeason)).parent_path();
    std::filesystem::copy(folder, folder.parent_path() / "Other Season",
                          std::filesystem::copy_options::recursive);
    std::vector<std::string> opened;
    const auto printInOther = [&](CPlixDlgPrintOuts* dlg) {
        opened.push_back(dlg->GetSeasonBox()->currentText().toStdString());
        dlg->GetSeasonBox()->setCurrentIndex(dlg->GetSeasonBox()->findText("Other Season"));
        QListWidget* list = dlg->GetReportList(CKorvexPrintOutsModel::eConference);
        for (int i = 0; i < list->count(); ++i) list->item(i)->setSelected(list->item(i)->text() == "Team Stats");
        QTest::mouseClick(dlg->GetPrintButton(), Qt::LeftButton);
        if (dlg->isVisible()) dlg->reject();
    };
    WhenShown<CPlixDlgPrintOuts>(printInOther);
    EXPECT_TRUE(static_cast<CMainFrame*>(app->GetMainFrame())->RunCommand(ID_FILE_PRINT_SEASON));
    std::string printed;
    CKvRegistry().PoGetSelSeason(printed);
    ASSERT_EQ(printed, "Other Season");
    ASSERT_EQ(GKorvexSeasonDBClient::GetOpenSeasonName(), kSeason);
    WhenShown<CPlixDlgPrintOuts>([&](CPlixDlgPrintOuts* dlg) {
        opened.push_back(dlg->GetSeasonBox()->currentText().toStdString());
        dlg->reject();
    });
    EXPECT_TRUE(static_cast<CMainFrame*>(app->GetMainFrame())->RunCommand(ID_FILE_PRINT_SEASON));
    EXPECT_EQ(opened, (std::vector<std::string>{kSeason, kSeason}));
}
}  // namespace
