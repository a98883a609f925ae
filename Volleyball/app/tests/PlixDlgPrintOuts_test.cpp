#include "Volleyball/app/PlixDlgPrintOuts.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <unistd.h>

#include <QApplication>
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
#include "Volleyball/app/tests/FigurePlaces.h"
#include "Volleyball/reports/PlixPOReportFactory.h"
#include "Volleyball/reports/testkit/PlixPOSectionsReport.h"
#include "Volleyball/reports/testkit/PlixReportIds.h"
#include "Volleyball/reports/testkit/PlixReportSeason.h"

namespace {

class PlixDlgPrintOutsTest : public PlixReportSeason {
protected:
    void SetUp() override {
        QtTestApp();
        PlixReportSeason::SetUp();
        // The program's own reports, when a test before this one started it.
        CPlixPOReportFactory::UnregisterAll();
        PlixRegisterSectionsReport(kReportSeasonBox);
        PlixRegisterSectionsReport(kReportConfTeamStats);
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

    CKorvexPOConfMainReport saved(kReportConfTeamStats);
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
    CKorvexPOConfMainReport saved(kReportConfTeamStats);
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
        const std::string page =
            InFolder(std::string(CPlixPOReportFactory::FindReport(kReportConfTeamStats)->stem) + ".html");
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
// dialog stays on the screen under it. The dialog opened again from the menu
// prints.
TEST_F(PrintSeasonWindow, TheDialogStaysUnderARunsMessageAndPrintsWhenOpenedAgain) {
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
    bool shownUnderBox = false;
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
                // What the box's showing set going has had its turn.
                QTest::qWait(50);
                shownUnderBox = dialog && dialog->isVisible() && box->isVisible();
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
    EXPECT_TRUE(shownUnderBox);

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
    EXPECT_EQ(run.reports[0].REPORTID, kReportSeasonBox);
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

using TRow = std::vector<std::string>;

// The reports' printed forms and readings, met the way a user meets them:
// File > Print Season..., the lists clicked in the print-outs dialog, Print,
// and the pages read from the report folder. Expected texts are written out
// from the rules of each report, not worked out by the report code.
class PrintedForms : public PrintSeasonWindow {
protected:
    // A team that never met `from`, with matches of its own (0 when none).
    unsigned long TeamThatNeverMet(unsigned long from) {
        return static_cast<unsigned long>(Number(Format(
            "SELECT t.TMID FROM TEAMS t WHERE t.TMID <> %lu AND t.TMID NOT IN (SELECT H_TMID FROM COMPETITIONS "
            "WHERE V_TMID = %lu UNION SELECT V_TMID FROM COMPETITIONS WHERE H_TMID = %lu) AND EXISTS (SELECT 1 FROM "
            "COMPETITIONS c WHERE c.STATUS = 0 AND (c.H_TMID = t.TMID OR c.V_TMID = t.TMID)) ORDER BY t.TMID LIMIT 1",
            from, from, from)));
    }
    // File > Print Season...: only these matches, teams and reports (by
    // their titles in the lists) checked, then Print.
    void Print(const std::vector<unsigned long>& matches, const std::vector<unsigned long>& teams,
               const std::vector<std::string>& reports) {
        const auto checkOnly = [](QListWidget* list, const std::vector<unsigned long>& ids) {
            for (int i = 0; i < list->count(); ++i) {
                const auto id = static_cast<unsigned long>(list->item(i)->data(Qt::UserRole).toULongLong());
                const bool on = std::find(ids.begin(), ids.end(), id) != ids.end();
                list->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
            }
        };
        bool shown = false;
        int result = -1;
        WhenShown<CPlixDlgPrintOuts>([&](CPlixDlgPrintOuts* dlg) {
            shown = true;
            checkOnly(dlg->GetMatchList(), matches);
            checkOnly(dlg->GetTeamList(), teams);
            for (int l = 0; l < CKorvexPrintOutsModel::eNumLists; ++l) {
                QListWidget* list = dlg->GetReportList(static_cast<CKorvexPrintOutsModel::EList>(l));
                for (int i = 0; list && i < list->count(); ++i) {
                    const std::string title = list->item(i)->text().toStdString();
                    list->item(i)->setSelected(std::find(reports.begin(), reports.end(), title) != reports.end());
                }
            }
            QTest::mouseClick(dlg->GetPrintButton(), Qt::LeftButton);
            result = dlg->result();
            if (dlg->isVisible()) dlg->reject();
        });
        EXPECT_TRUE(static_cast<CMainFrame*>(app->GetMainFrame())->RunCommand(ID_FILE_PRINT_SEASON));
        ASSERT_TRUE(shown);
        ASSERT_EQ(result, QDialog::Accepted) << testing::PrintToString(Messages());
    }

    // The page of a report as it lies in the report folder.
    static std::vector<SHtmlTable> Page(int report, unsigned long second) {
        const std::string name = Format("%s_%lu.html", CPlixPOReportFactory::FindReport(report)->stem, second);
        const CHtmlPage page = CHtmlPage::Load(InFolder(name));
        EXPECT_TRUE(page.Errors().empty()) << name << ": " << testing::PrintToString(page.Errors());
        return page.Tables();
    }
    // The rows of any table of the page that pass `take`.
    template <class Take>
    static std::vector<TRow> Rows(const std::vector<SHtmlTable>& tables, Take take) {
        std::vector<TRow> rows;
        for (const SHtmlTable& t : tables)
            for (const TRow& r : t.rows)
                if (take(r)) rows.push_back(r);
        return rows;
    }
    static bool Holds(const TRow& row, const std::string& text) {
        return std::find(row.begin(), row.end(), text) != row.end();
    }

    int64_t Number(const std::string& sql) { return Scalar(sql); }
    std::string Text(const std::string& sql) {
        CKorvexStatement st(Db(), sql);
        return st.Step() ? st.ColumnText(0) : std::string();
    }
};

// One match, one team: a player with an attack percentage of -0.300, 1 of 4
// sets, 3 of 4 good serves and 3 of 4 receptions; the team player with 1 kill
// in 4 attacks. Season Box and Team Statistics print a negative fraction
// with its 0 ("-0.300", the team's 2 - 4 over 14 "-0.143"); the detailed box
// score drops the 0 of the attack percentage alone (".250", "-.300"), keeps
// it on the set, serve and reception percentages ("0.250", "0.750") and on
// every percentage of the team player's row ("0.250").
TEST_F(PrintedForms, EachReportPrintsItsFractionsInItsOwnForm) {
    // A finished match of the season and its home team.
    const unsigned long match =
        static_cast<unsigned long>(Number("SELECT min(COMPID) FROM COMPETITIONS WHERE STATUS = 0 AND FORFEIT = 0"));
    ASSERT_GT(match, 0u);
    const unsigned long team =
        static_cast<unsigned long>(Number(Format("SELECT H_TMID FROM COMPETITIONS WHERE COMPID = %lu", match)));
    const std::string roster = Format("SELECT PLRID FROM ROSTERS WHERE TMID = %lu", team);
    const unsigned long player = static_cast<unsigned long>(Number(
        Format("SELECT min(PLRID) FROM SEASON WHERE COMPID = %lu AND PERIODNUM = 1 AND PLAYED > 0 AND PLRID IN (%s "
               "AND NUMBER <> 'TM')",
               match, roster.c_str())));
    const unsigned long teamPlayer = static_cast<unsigned long>(Number(roster + " AND NUMBER = 'TM'"));
    ASSERT_GT(player, 0u);
    ASSERT_GT(teamPlayer, 0u);
    Db().ExecuteRaw(Format(
        "UPDATE SEASON SET K = 0, E = 0, OA = 0, ASSIST = 0, OASSIST = 0, EASSIST = 0, SA = 0, SE = 0, SO = 0, "
        "REC = 0, RE = 0 WHERE COMPID = %lu AND PLRID IN (%s);"
        "UPDATE SEASON SET K = 1, E = 4, OA = 5, ASSIST = 1, OASSIST = 3, SA = 1, SE = 1, SO = 2, REC = 3, RE = 1 "
        "WHERE COMPID = %lu AND PERIODNUM = 1 AND PLRID = %lu;"
        "INSERT INTO SEASON (COMPID, PERIODNUM, PLRID, PLAYED) VALUES (%lu, 1, %lu, 1) ON CONFLICT DO NOTHING;"
        "UPDATE SEASON SET PLAYED = 1, K = 1, OA = 3 WHERE COMPID = %lu AND PERIODNUM = 1 AND PLRID = %lu;",
        match, roster.c_str(), match, player, match, teamPlayer, match, teamPlayer));
    const std::string number = Text(Format("SELECT NUMBER FROM ROSTERS WHERE PLRID = %lu", player));

    Print({match}, {team}, {"Box Score Detailed", "Season Box", "Team Statistics"});

    // Box Score Detailed: No, Player, GP, K, E, TA, Pct, A, TA, Pct, SA, SE,
    // TA, Pct, Dig, BHE, BS, BA, BE, REC, RE, Pct.
    const auto box = Page(kReportBoxScoreDetailed, match);
    // The player's row: the number, 1 kill and 4 errors (the other team may
    // have the same number).
    const auto players =
        Rows(box, [&](const TRow& r) { return r.size() == 22 && r[0] == number && r[3] == "1" && r[4] == "4"; });
    ASSERT_EQ(players.size(), 1u) << testing::PrintToString(Rows(box, [](const TRow& r) { return r.size() == 22; }));
    EXPECT_EQ(players[0][6], "-.300");
    EXPECT_EQ(players[0][9], "0.250");
    EXPECT_EQ(players[0][13], "0.750");
    EXPECT_EQ(players[0][21], "0.750");
    const auto teamRows = Rows(box, [](const TRow& r) { return r.size() == 22 && r[0] == "TM"; });
    ASSERT_FALSE(teamRows.empty());
    // The home team player's: 1 kill, no error (a blank cell), 4 attacks.
    const auto teamLine = std::find_if(teamRows.begin(), teamRows.end(),
                                       [](const TRow& r) { return r[3] == "1" && r[4].empty() && r[5] == "4"; });
    ASSERT_NE(teamLine, teamRows.end()) << testing::PrintToString(teamRows);
    EXPECT_EQ((*teamLine)[6], "0.250");
    const auto totals = Rows(box, [](const TRow& r) { return r.size() == 22 && r[1] == "Team Totals:"; });
    ASSERT_FALSE(totals.empty());
    EXPECT_TRUE(std::any_of(totals.begin(), totals.end(), [](const TRow& r) {
        return r[6] == "-.143" && r[9] == "0.250" && r[13] == "0.750" && r[21] == "0.750";
    })) << testing::PrintToString(totals);

    // Season Box: the player's row and the team's totals.
    const auto seasonBox = Page(kReportSeasonBox, team);
    const auto seasonPlayer = Rows(seasonBox, [&](const TRow& r) { return r.size() > 6 && Holds(r, "-0.300"); });
    ASSERT_EQ(seasonPlayer.size(), 1u);
    EXPECT_TRUE(Rows(seasonBox, [](const TRow& r) { return Holds(r, "-.300"); }).empty());
    EXPECT_FALSE(Rows(seasonBox, [](const TRow& r) { return r.size() > 6 && Holds(r, "-0.143"); }).empty());

    // Team Statistics: the team's column of "Attack Pct".
    const auto teamStats =
        Rows(Page(kReportTeamStatistics, team), [](const TRow& r) { return r.size() == 4 && r[1] == "Attack Pct"; });
    ASSERT_EQ(teamStats.size(), 1u);
    EXPECT_EQ(teamStats[0][2], "-0.143");
}

// A player who played for one team and was then moved to another (his
// roster row names the new team) brings none of the old team's matches onto
// the new team's Season Box, Team Statistics, Season Pass Ratings and Season
// Serving: they read the new team's own selected matches, where he has no
// rows yet. The new team's pages printed before and after the move are the
// same, its Season Box totals the kills of its own matches; on the old team's
// Team Statistics his kills now count among the opponents'.
TEST_F(PrintedForms, APlayerMovedToAnotherTeamBringsNoneOfHisOldMatchesToIt) {
    const unsigned long from = ids.teams[0];
    // The old team's player with the most kills and receptions rated.
    const unsigned long player = static_cast<unsigned long>(Number(Format(
        "SELECT s.PLRID FROM SEASON s JOIN ROSTERS r ON r.PLRID = s.PLRID WHERE r.TMID = %lu AND r.NUMBER <> 'TM' "
        "GROUP BY s.PLRID HAVING sum(s.PATT) > 0 ORDER BY sum(s.K) DESC LIMIT 1",
        from)));
    ASSERT_GT(player, 0u);
    ASSERT_GT(Number(Format("SELECT sum(K) FROM SEASON WHERE PLRID = %lu", player)), 0);
    const unsigned long to = TeamThatNeverMet(from);
    ASSERT_GT(to, 0u);
    // The new team's own kills, as its players' rows in its matches give them.
    const int64_t ownKills = Number(
        Format("SELECT sum(s.K) FROM SEASON s JOIN ROSTERS r ON r.PLRID = s.PLRID WHERE r.TMID = %lu AND s.COMPID IN "
               "(SELECT COMPID FROM COMPETITIONS WHERE H_TMID = %lu OR V_TMID = %lu)",
               to, to, to));
    // His kills in the old team's matches.
    const int64_t hisKills = Number(Format("SELECT sum(K) FROM SEASON WHERE PLRID = %lu", player));
    const std::vector<std::string> reports = {"Season Box", "Team Statistics", "Season Pass Ratings", "Season Serving"};
    const std::vector<int> newTeamPages = {kReportSeasonBox, kReportTeamStatistics, kReportSeasonPassRatings,
                                           kReportSeasonServing};
    const auto killsRow = [](const std::vector<SHtmlTable>& page) {
        const auto rows = Rows(page, [](const TRow& r) { return r.size() == 4 && r[1] == "Kills"; });
        EXPECT_EQ(rows.size(), 1u);
        return rows.empty() ? TRow(4) : rows[0];
    };
    const auto boxKills = [](const std::vector<SHtmlTable>& page) {
        return figure_places::Under(page, "# Player", "TOTALS", 0)["K"];
    };

    Print(ids.matches, {to, from}, reports);
    std::vector<std::vector<SHtmlTable>> before;
    for (int id : newTeamPages) before.push_back(Page(id, to));
    const auto& statsBefore = before[1];
    EXPECT_EQ(killsRow(statsBefore)[2], std::to_string(ownKills));
    EXPECT_EQ(boxKills(before[0]), std::to_string(ownKills));
    const TRow oldTeamBefore = killsRow(Page(kReportTeamStatistics, from));

    Db().ExecuteRaw(Format("UPDATE ROSTERS SET TMID = %lu WHERE PLRID = %lu", to, player));
    Print(ids.matches, {to, from}, reports);
    // On the old team's page his kills have gone over to the opponents'.
    const TRow oldTeamAfter = killsRow(Page(kReportTeamStatistics, from));
    EXPECT_EQ(oldTeamAfter[2], std::to_string(std::stoll(oldTeamBefore[2]) - hisKills));
    EXPECT_EQ(oldTeamAfter[3], std::to_string(std::stoll(oldTeamBefore[3]) + hisKills));
    const auto cells = [](const std::vector<SHtmlTable>& tables) {
        std::vector<std::vector<TRow>> all;
        for (const SHtmlTable& t : tables) all.push_back(t.rows);
        return all;
    };
    for (size_t p = 0; p < newTeamPages.size(); ++p)
        EXPECT_EQ(cells(Page(newTeamPages[p], to)), cells(before[p])) << reports[p];
    EXPECT_EQ(boxKills(Page(kReportSeasonBox, to)), std::to_string(ownKills));
}

// The same move seen on the new team's Category Leaders, state sheet and
// match-by-match pass ratings and serving: they read the team's own selected
// matches too, so its pages printed before and after the move are the same
// and the player's block on the player pages lists no match. His old
// matches gave him a line of kills on the leaders and the sheet (and the
// sheet's Team Totals his old team's figures), and rows on the match-by-match
// pages under opponents the team never met.
TEST_F(PrintedForms, AMovedPlayersOldMatchesStayOffTheNewTeamsLeadersSheetAndMatchByMatch) {
    const unsigned long from = ids.teams[0];
    const unsigned long player = static_cast<unsigned long>(Number(Format(
        "SELECT s.PLRID FROM SEASON s JOIN ROSTERS r ON r.PLRID = s.PLRID WHERE r.TMID = %lu AND r.NUMBER <> 'TM' "
        "AND r.PLRACTIVE <> 0 GROUP BY s.PLRID HAVING sum(s.PATT) > 0 AND sum(s.SA) > 0 ORDER BY sum(s.K) DESC "
        "LIMIT 1",
        from)));
    ASSERT_GT(player, 0u);
    const unsigned long to = TeamThatNeverMet(from);
    ASSERT_GT(to, 0u);
    const std::string lastName = Text(Format("SELECT LASTNAME FROM ROSTERS WHERE PLRID = %lu", player));
    ASSERT_FALSE(lastName.empty());
    const std::vector<std::string> reports = {"Category Leaders",
                                              "Team High",
                                              "SDHSAA Season Stats Sheet",
                                              "Team Match by Match Pass Ratings",
                                              "Team Match by Match Serving",
                                              "Player Match by Match Pass Ratings",
                                              "Player Match by Match Serving"};
    const std::vector<int> samePages = {kReportCategoryLeaders, kReportTeamHigh, kReportStateAssociationSheet,
                                        kReportTeamMatchByMatchPassRatings, kReportTeamMatchByMatchServing};
    const std::vector<int> playerPages = {kReportPlayerMatchByMatchPassRatings, kReportPlayerMatchByMatchServing};
    const auto cells = [](const std::vector<SHtmlTable>& tables) {
        std::vector<std::vector<TRow>> all;
        for (const SHtmlTable& t : tables) all.push_back(t.rows);
        return all;
    };
    // A match's row of a match table: its date (m/d/yyyy) first or after
    // the opponent.
    const auto matchRows = [](const std::vector<SHtmlTable>& page) {
        const auto isDate = [](const std::string& text) {
            return std::count(text.begin(), text.end(), '/') == 2 && text.size() >= 8 && text.size() <= 10;
        };
        return Rows(page,
                    [&](const TRow& r) { return (r.size() > 0 && isDate(r[0])) || (r.size() > 1 && isDate(r[1])); });
    };

    Print(ids.matches, {to}, reports);
    std::vector<std::vector<SHtmlTable>> before;
    for (int id : samePages) before.push_back(Page(id, to));
    std::vector<size_t> playerRowsBefore;
    for (int id : playerPages) {
        const auto rows = matchRows(Page(id, to));
        EXPECT_FALSE(rows.empty()) << id;
        playerRowsBefore.push_back(rows.size());
    }
    // His old matches are there to bring: the old team's leaders list him.
    Print(ids.matches, {from}, {"Category Leaders"});
    EXPECT_FALSE(Rows(Page(kReportCategoryLeaders, from), [&](const TRow& r) {
                     return std::any_of(r.begin(), r.end(),
                                        [&](const std::string& c) { return c.find(lastName) != std::string::npos; });
                 }).empty());

    Db().ExecuteRaw(Format("UPDATE ROSTERS SET TMID = %lu WHERE PLRID = %lu", to, player));
    Print(ids.matches, {to}, reports);
    for (size_t p = 0; p < samePages.size(); ++p)
        EXPECT_EQ(cells(Page(samePages[p], to)), cells(before[p])) << samePages[p];
    for (size_t p = 0; p < playerPages.size(); ++p)
        EXPECT_EQ(matchRows(Page(playerPages[p], to)).size(), playerRowsBefore[p]) << playerPages[p];
}

// The report option "Selected Match" left naming a match the season does
// not have (a settings file of an earlier session, of another season): the
// run's match report prints the match chosen in the dialog, its team
// report none, so neither fails on the option, which the run leaves as it
// was.
TEST_F(PrintedForms, ARunReadsNoMatchFromTheSelectedMatchOption) {
    ASSERT_EQ(CKvRegistry().PoSetSelComp(987654), 1);
    Print({ids.matches[0]}, {ids.teams[0]}, {"Box Score", "Season Box"});
    EXPECT_TRUE(Messages().empty()) << testing::PrintToString(Messages());
    EXPECT_FALSE(Page(100, ids.matches[0]).empty());
    EXPECT_FALSE(Page(300, ids.teams[0]).empty());
    unsigned long option = 0;
    CKvRegistry().PoGetSelComp(&option);
    EXPECT_EQ(option, 987654u);
}

// The games of Print In Game... left in the report options (the program
// stopped while that dialog printed, or another copy of it printing the
// open match at that moment): the match reports of a run print every game
// of their match, as they do without it, and their titles name no games.
TEST_F(PrintedForms, ARunPrintsEveryGameWhateverGamesPrintInGameLeftChosen) {
    const unsigned long match = ids.matches[0];
    const std::vector<int> reports = {kReportBoxScore, kReportBoxScoreDetailed, kReportPassRatings};
    const auto pages = [&] {
        std::vector<std::pair<std::string, std::vector<SHtmlTable>>> out;
        for (int id : reports) {
            const std::string name = Format("%s_%lu.html", CPlixPOReportFactory::FindReport(id)->stem, match);
            out.emplace_back(CHtmlPage::Load(InFolder(name)).Title(), Page(id, match));
        }
        return out;
    };
    const std::vector<std::string> titles = {"Box Score", "Box Score Detailed", "Pass Ratings"};
    Print({match}, {}, titles);
    const auto whole = pages();
    ASSERT_EQ(whole[0].first, "Box Score");
    ASSERT_EQ(CKvRegistry().PoSetPeriodSelect("PERIODNUM in (2)"), 1);
    Print({match}, {}, titles);
    const auto again = pages();
    for (size_t r = 0; r < reports.size(); ++r) {
        SCOPED_TRACE(titles[r]);
        EXPECT_EQ(again[r].first, whole[r].first);
        ASSERT_EQ(again[r].second.size(), whole[r].second.size());
        for (size_t t = 0; t < whole[r].second.size(); ++t)
            EXPECT_EQ(again[r].second[t].rows, whole[r].second[t].rows) << "table " << t;
    }
}

// Print Season... opens on the season the start screen shows, whatever
// season was printed last (a conference office prints the season it
// works in, not the one another user printed).
TEST_F(PrintSeasonWindow, OpensOnTheSeasonOnScreenNotTheSeasonPrintedLast) {
    const std::filesystem::path folder =
        std::filesystem::path(GKorvexNameGenerator::GetSeasonDBPath(kSeason)).parent_path();
    std::filesystem::copy(folder, folder.parent_path() / "Other Season", std::filesystem::copy_options::recursive);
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
