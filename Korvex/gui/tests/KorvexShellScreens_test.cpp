// The core's screens on a real season: the start screen with the core's main
// window, and the Teams... and Rosters... tables.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include "Korvex/core/shell/KorvexButtonColors.h"
#include "Korvex/core/testkit/SeasonFixture.h"
#include "Korvex/gui/KorvexDlgTables.h"
#include "Korvex/gui/KorvexMainFrame.h"
#include "Korvex/gui/KorvexPlayEntryButton.h"
#include "Korvex/gui/KorvexViewWelcome.h"
#include "Korvex/gui/testkit/QtTestApp.h"

namespace {

// Listed first among the fixture's bases, so the Qt application exists before SeasonFixture's
// constructor runs, since bases are built in the order they are declared.
struct SQtFirst {
    SQtFirst() { QtTestApp(); }
};

class KorvexShellScreens : public SQtFirst, public SeasonFixture {
protected:
    // The frame is destroyed first, and then widgets queued with deleteLater are deleted, all
    // before the season fixture's own teardown.
    void TearDown() override {
        frame.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SeasonFixture::TearDown();
    }
    // Builds a fresh frame on each call, replacing any earlier one; OnCreate must return 0.
    CKorvexMainFrame& Frame() {
        frame = std::make_unique<CKorvexMainFrame>();
        EXPECT_EQ(frame->OnCreate(), 0);
        return *frame;
    }
    std::unique_ptr<CKorvexMainFrame> frame;
};

TEST_F(KorvexShellScreens, StartScreenListsTheSeasonsMatchesAndOpensOne) {
    // "Test" is opened last, and the chooser is expected to list both seasons with "Test" current.
    ASSERT_EQ(GKorvexSeasonDBClient::OpenSeason("Earlier"), 1);
    ASSERT_EQ(GKorvexSeasonDBClient::OpenSeason("Test"), 1);
    CKorvexMainFrame& f = Frame();
    auto* welcome = dynamic_cast<CKorvexViewWelcome*>(f.GetView());
    ASSERT_NE(welcome, nullptr);
    // The view mode is -1 while the start screen shows, and 2 once a match is opened with no
    // sport.
    EXPECT_EQ(f.GetViewMode(), -1);
    auto* seasons = welcome->findChild<QComboBox*>("seasonChooser");
    ASSERT_EQ(seasons->count(), 2);
    EXPECT_EQ(seasons->currentText(), "Test");
    auto* list = welcome->findChild<QTableWidget*>("matchList");
    ASSERT_EQ(list->rowCount(), 1);
    // The six cells are compared as one list, so a mismatch shows the whole row.
    const QStringList row = {list->item(0, 0)->text(), list->item(0, 1)->text(), list->item(0, 2)->text(),
                             list->item(0, 3)->text(), list->item(0, 4)->text(), list->item(0, 5)->text()};
    EXPECT_EQ(row, (QStringList{"2026-09-05", "19:00", "Ridgeview", "Harbor City", "Not Played", "Play by Play"}));
    // With one match listed, that match is selected, and it is the fixture's competition.
    EXPECT_EQ(welcome->GetSelectedMatch(), ids.compId);

    welcome->findChild<QPushButton*>("openMatch")->click();
    EXPECT_EQ(GKorvexActiveCompClient::GetOpenCompIDValue(), ids.compId);
    EXPECT_EQ(f.GetViewMode(), 2);  // no sport: the core's base view of the mode
    ASSERT_NE(f.GetView()->findChild<QLabel*>("baseViewText"), nullptr);
    EXPECT_EQ(f.GetView()->findChild<QLabel*>("baseViewMatch")->text(), "Ridgeview at Harbor City, 2026-09-05");

    f.CloseCompetition();
    // CloseCompetition puts a start screen back as the view, so the pointer is looked up again.
    welcome = dynamic_cast<CKorvexViewWelcome*>(f.GetView());
    ASSERT_NE(welcome, nullptr);
    // Choosing another season opens it; its list is empty.
    seasons = welcome->findChild<QComboBox*>("seasonChooser");
    seasons->setCurrentIndex(seasons->findText("Earlier"));
    EXPECT_EQ(GKorvexSeasonDBClient::GetOpenSeasonName(), "Earlier");
    welcome = dynamic_cast<CKorvexViewWelcome*>(f.GetView());
    EXPECT_EQ(welcome->findChild<QTableWidget*>("matchList")->rowCount(), 0);
}

TEST_F(KorvexShellScreens, TeamsTableAddsATeamWithItsTeamPlayer) {
    CKorvexDlgTeams dlg;
    QTableWidget* t = dlg.GetTable();
    ASSERT_EQ(t->rowCount(), 2);
    EXPECT_EQ(t->item(0, 0)->text(), "Harbor City");
    // The added row is row 2; its columns 0 and 2 take the name and the abbreviation.
    dlg.AddRow();
    t->item(2, 0)->setText("Lakeside");
    t->item(2, 2)->setText("LKS");
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // Saving adds one team and one roster row numbered TM for it.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TEAMS"), 3);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ROSTERS R JOIN TEAMS T ON T.TMID = R.TMID "
                     "WHERE T.ABBREV = 'LKS' AND R.NUMBER = 'TM'"),
              1);

    // A team that plays in a match stays, and the dialog stays open with the reason.
    CKorvexDlgTeams again;
    // Row 1's team plays in the fixture's match, so accepting is refused and the count stays at 3.
    again.DeleteRow(1);
    again.accept();
    EXPECT_NE(again.result(), QDialog::Accepted);
    EXPECT_NE(ui.messages.back().text.find("plays in matches"), std::string::npos);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TEAMS"), 3);
}

TEST_F(KorvexShellScreens, RostersTableSavesOneTeamAtATimeAndAsksBeforeLeavingChanges) {
    CKorvexDlgRosters dlg({"Setter", "OH"});
    ASSERT_EQ(dlg.GetTeamChooser()->currentText(), "Harbor City");
    QTableWidget* t = dlg.GetTable();
    // The first team has 12 roster rows: column 0 holds the number, column 2 the last name and
    // column 4 the position.
    ASSERT_EQ(t->rowCount(), 12);
    EXPECT_EQ(t->item(0, 0)->text(), "1");
    EXPECT_EQ(t->item(0, 2)->text(), "Alvarez");
    t->item(0, 4)->setText("Setter");
    // Rows 0 and 1 are both numbered 1; the message counts rows from one, so it names rows 1 and
    // 2.
    t->item(1, 0)->setText("1");  // a duplicate number
    dlg.accept();
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(ui.messages.back().text, "Rows 1 and 2 have the same jersey number 1.");
    t->item(1, 0)->setText("2");

    // Another team with changes pending: the answer decides.
    ui.answers = {IDYES};
    dlg.GetTeamChooser()->setCurrentIndex(1);
    EXPECT_EQ(ui.messages.back().text, "Save the changes to the roster before showing another team?");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ROSTERS WHERE POSITION = 'Setter'"), 1);
    EXPECT_EQ(dlg.GetTable()->item(0, 2)->text(), "Bennett");
    dlg.GetTable()->item(0, 2)->setText("Changed");
    // IDNO drops the change to the second team, so no "Changed" name is stored.
    ui.answers = {IDNO};
    dlg.GetTeamChooser()->setCurrentIndex(0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ROSTERS WHERE LASTNAME = 'Changed'"), 0);
}

TEST_F(KorvexShellScreens, PlayEntryButtonsTakeTheColoursChosenInTheSettings) {
    CKorvexPlayEntryButton button(1090, "Serve");
    // Before any setting, the style sheet carries the default background colour of play entry
    // buttons.
    button.SetRegColorsToBtn(1);
    EXPECT_NE(button.styleSheet().indexOf(
                  QColor::fromRgb(CKorvexButtonColors::GetDefault(CKorvexButtonColors::PlayEntry).back).name()),
              -1);
    ASSERT_EQ(CKorvexButtonColors::Set(CKorvexButtonColors::PlayEntry, {0x112233, 0xFFEEDD}), 1);
    button.SetRegColorsToBtn(1);
    // The colours are looked for in lower case, the form that QColor::name gives.
    EXPECT_NE(button.styleSheet().indexOf("#112233"), -1) << button.styleSheet().toStdString();
    EXPECT_NE(button.styleSheet().indexOf("#ffeedd"), -1) << button.styleSheet().toStdString();
}

}  // namespace
