/*
 * Tests of CKorvexQtUIService, which turns message-box flags named as in the Windows API, prompts,
 * popup menus, wait cursors and progress reports into Qt dialogs. Every test answers the dialog
 * from a callback passed to WhenShown and then checks the service's return value. The progress
 * tests find the progress dialog by its object name "progress". The last test checks the shared
 * rule that a progress bar steps aside while any question is open.
 */
#include "Korvex/gui/KorvexQtUIService.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include "Korvex/gui/KorvexQtChoiceDialog.h"
#include "Korvex/gui/testkit/QtTestApp.h"

namespace {

// type holds the MB_ flags, key is the Qt key sent to the box, and answer is the ID the call must
// return.
struct SCase {
    unsigned type;
    int key;
    int answer;
};
// A case is named by its figures, not by its bytes.
void PrintTo(const SCase& c, std::ostream* os) { *os << "type " << c.type << " key " << c.key; }

class QtUIService : public testing::TestWithParam<SCase> {
protected:
    void SetUp() override { QtTestApp(); }
};

TEST_P(QtUIService, EnterTakesTheDefaultButtonAndEscapeChangesNothing) {
    const SCase& c = GetParam();
    CKorvexQtUIService ui;
    QString text;
    WhenShown<QMessageBox>([&](QMessageBox* box) {
        text = box->text();
        // Return takes the default button chosen by the MB_DEFBUTTON flag; Escape takes the
        // cancelling answer where the box has one.
        QTest::keyClick(box, static_cast<Qt::Key>(c.key));
        // Escape is refused by a Yes/No box: answer it so the test ends.
        QPointer<QMessageBox> still(box);
        QTimer::singleShot(0, [still] {
            if (still && still->isVisible()) still->button(QMessageBox::No)->click();
        });
    });
    // The ampersand must reach the box as plain text, not be taken as a mnemonic marker.
    EXPECT_EQ(ui.MessageBox("Delete this play & its stats?", "", c.type), c.answer);
    EXPECT_EQ(text, "Delete this play & its stats?");
}

// Example: MB_OKCANCEL | MB_DEFBUTTON2 makes Cancel the default, so Return gives IDCANCEL, while
// plain MB_OKCANCEL gives IDOK.
INSTANTIATE_TEST_SUITE_P(Answers, QtUIService,
                         testing::Values(SCase{MB_OK, Qt::Key_Return, IDOK}, SCase{MB_OKCANCEL, Qt::Key_Return, IDOK},
                                         SCase{MB_OKCANCEL | MB_DEFBUTTON2, Qt::Key_Return, IDCANCEL},
                                         SCase{MB_OKCANCEL, Qt::Key_Escape, IDCANCEL},
                                         SCase{MB_YESNO, Qt::Key_Return, IDYES},
                                         SCase{MB_YESNO | MB_DEFBUTTON2, Qt::Key_Return, IDNO},
                                         SCase{MB_YESNO | MB_ICONQUESTION, Qt::Key_Escape, IDNO},
                                         SCase{MB_YESNOCANCEL | MB_DEFBUTTON3, Qt::Key_Return, IDCANCEL},
                                         SCase{MB_YESNOCANCEL | MB_DEFBUTTON2, Qt::Key_Return, IDNO},
                                         SCase{MB_YESNOCANCEL, Qt::Key_Escape, IDCANCEL}));

TEST_F(QtUIService, AnExceptionIsShownUnderTheProgramsCaptionAsPlainText) {
    CKorvexQtUIService ui;
    QString title;
    Qt::TextFormat format = Qt::AutoText;
    WhenShown<QMessageBox>([&](QMessageBox* box) {
        title = box->windowTitle();
        format = box->textFormat();
        QTest::keyClick(box, Qt::Key_Return);
    });
    // Markup in the message must be shown literally, so the box is expected to use plain-text
    // format.
    ui.ShowExceptionMessage("<b>disk full</b>");
    EXPECT_EQ(title, "Plix");
    EXPECT_EQ(format, Qt::PlainText);
}

TEST_F(QtUIService, WaitCursorNests) {
    CKorvexQtUIService ui;
    // The calls count: two sets need two clears before the override cursor goes, and a third clear
    // with none pending leaves no cursor.
    ui.SetWaitCursor(true);
    ui.SetWaitCursor(true);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    ui.SetWaitCursor(false);
    EXPECT_NE(QApplication::overrideCursor(), nullptr);
    ui.SetWaitCursor(false);
    ui.SetWaitCursor(false);  // one too many does no harm
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A wait for another program: the busy cursor, and what it waits for in
// the window's status bar, both gone when it ends.
TEST_F(QtUIService, AWaitShowsTheBusyCursorAndSaysWhatItWaitsFor) {
    QMainWindow window;
    // A message is shown and then cleared, so the status bar starts out empty.
    window.statusBar()->showMessage("before");
    window.statusBar()->clearMessage();
    // The service is given the window, whose status bar it writes the waiting text to.
    CKorvexQtUIService ui(&window);
    ui.ShowWaiting("Waiting for the season database s.sqlite: another program is writing to it.");
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    EXPECT_EQ(window.statusBar()->currentMessage(),
              "Waiting for the season database s.sqlite: another program is writing to it.");
    // An empty text ends the wait, removing both the cursor and the status message.
    ui.ShowWaiting("");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(window.statusBar()->currentMessage(), "");
    ui.ShowWaiting("");  // nothing to end
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(QtUIService, PromptGivesTheTypedTextBoundedByTheLimitAndCancelKeepsTheOld) {
    CKorvexQtUIService ui;
    std::string text = "old";
    QString title, label;
    WhenShown<QInputDialog>([&](QInputDialog* dlg) {
        title = dlg->windowTitle();
        label = dlg->labelText();
        QLineEdit* edit = dlg->findChild<QLineEdit*>();
        edit->selectAll();
        // Seventeen characters are typed over the selection, and with a limit of 11 only the first
        // 11 end up in the string.
        QTest::keyClicks(edit, "Spring 2027 extra");
        QTest::keyClick(edit, Qt::Key_Return);
    });
    EXPECT_EQ(ui.PromptString("New Season", "Name of the season:", text, 11), 1);
    EXPECT_EQ(text, "Spring 2027");
    EXPECT_EQ(title, "New Season");
    EXPECT_EQ(label, "Name of the season:");

    WhenShown<QInputDialog>([](QInputDialog* dlg) {
        QTest::keyClicks(dlg->findChild<QLineEdit*>(), "changed");
        QTest::keyClick(dlg, Qt::Key_Escape);
    });
    // The title may be empty. Escape answers 0 and leaves the string as it was, even though the
    // field was edited.
    EXPECT_EQ(ui.PromptString("", "Name:", text), 0);
    EXPECT_EQ(text, "Spring 2027");
}

TEST_F(QtUIService, PopupMenuGivesTheChosenItemsIdOrZero) {
    CKorvexQtUIService ui;
    // The first item has id 0; the separator is read back as "-". Each action's data carries the
    // item's id, which is what the menu returns.
    std::vector<SUIMenuItem> items = {
        {0, "Incoming Sub:", false}, SUIMenuItem::Separator(), {12, "#4 Patel"}, {13, "#7 Lindqvist"}};
    QStringList texts;
    WhenShown<QMenu>([&](QMenu* menu) {
        for (QAction* a : menu->actions()) texts << (a->isSeparator() ? "-" : a->text());
        for (QAction* a : menu->actions())
            if (a->data().toInt() == 13) menu->setActiveAction(a);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    EXPECT_EQ(ui.TrackPopupMenu(items), 13);
    EXPECT_EQ(texts, (QStringList{"Incoming Sub:", "-", "#4 Patel", "#7 Lindqvist"}));

    WhenShown<QMenu>([](QMenu* menu) { QTest::keyClick(menu, Qt::Key_Escape); });
    // A menu closed with Escape answers 0.
    EXPECT_EQ(ui.TrackPopupMenu(items), 0);
}

TEST_F(QtUIService, ProgressShowsTheWorkAndCancelStopsIt) {
    CKorvexQtUIService ui;
    std::unique_ptr<IProgress> progress = ui.BeginProgress("Writing reports", 12);
    QProgressDialog* dlg = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<QProgressDialog*>(w); p && p->objectName() == "progress") dlg = p;
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->maximum(), 12);
    progress->Step(3);
    progress->SetText("Match 3 of 12");
    EXPECT_EQ(dlg->value(), 3);
    EXPECT_EQ(dlg->labelText(), "Writing reports\nMatch 3 of 12");
    EXPECT_FALSE(progress->IsCancelled());
    // The dialog is shown explicitly, because a short piece of work does not show it yet.
    dlg->show();
    // A longer text, or none, leaves Cancel where the user aims at it.
    QPushButton* cancel = dlg->findChild<QPushButton*>();
    // Cancel's screen position is recorded, and neither a longer text nor an empty one may move
    // it.
    const QPoint at = cancel->mapToGlobal(QPoint(0, 0));
    progress->SetText("Writing Box Score Points: Northern Highlands Regional Community College Lady Highlanders");
    EXPECT_EQ(cancel->mapToGlobal(QPoint(0, 0)), at);
    EXPECT_TRUE(dlg->labelText().startsWith("Writing reports\nWriting Box Score")) << dlg->labelText().toStdString();
    progress->SetText("");
    EXPECT_EQ(cancel->mapToGlobal(QPoint(0, 0)), at);
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_TRUE(progress->IsCancelled());

    // A total beyond the bar's range is shown in thousandths; none makes it move without end.
    progress->Begin("Exporting", 10'000'000'000LL);
    progress->SetPosition(2'500'000'000LL);
    EXPECT_EQ(dlg->maximum(), 1000);
    EXPECT_EQ(dlg->value(), 250);
    // A zero total sets maximum 0, which QProgressDialog shows as a busy bar with no end.
    progress->Begin("Importing", 0);
    EXPECT_EQ(dlg->maximum(), 0);
    progress.reset();
    // Releasing the IProgress must leave no progress dialog among the top-level widgets.
    for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_EQ(qobject_cast<QProgressDialog*>(w), nullptr);
}

// A question asked while work shows its progress: the bar, application
// modal, would lie over the question and block it. It steps aside while the
// question is open, also when its time to appear comes meanwhile, and is
// back once the question is answered.
TEST_F(QtUIService, NoProgressCoversAQuestion) {
    CKorvexQtUIService ui;
    std::unique_ptr<IProgress> progress = ui.BeginProgress("Importing", 0);
    QProgressDialog* dlg = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<QProgressDialog*>(w); p && p->objectName() == "progress") dlg = p;
    ASSERT_NE(dlg, nullptr);
    progress->SetPosition(1);
    // Only one position has been reported, so the delayed bar has not appeared yet.
    EXPECT_FALSE(dlg->isVisible());  // short work shows no bar

    // The question comes before the bar was due, and stays open past that.
    bool shownDuringChoice = true;
    WhenShown<CKorvexQtChoiceDialog>([&](CKorvexQtChoiceDialog* question) {
        // The question stays open 600 ms; the test relies on the bar's delay running out during
        // that time.
        QTest::qWait(600);
        shownDuringChoice = dlg->isVisible();
        question->reject();
    });
    SUIChoice choice;
    choice.title = "Resolve Team";
    choice.text = "This team of the file is not in the season:\nRiver Vale";
    choice.actions = {"Stop Import", "Add as New Team"};
    choice.needsItem = {false, false};
    int selected = 0;
    EXPECT_EQ(ui.ChooseResolution(choice, &selected), -1);
    EXPECT_FALSE(shownDuringChoice);
    // Once the question is gone, the bar whose time came meanwhile shows.
    EXPECT_TRUE(dlg->isVisible());  // the work has taken its moment: the bar is back

    // A bar already up steps aside for a message box too.
    bool shownDuringBox = true;
    WhenShown<QMessageBox>([&](QMessageBox* box) {
        shownDuringBox = dlg->isVisible();
        QTest::keyClick(box, Qt::Key_Return);
    });
    ui.MessageBox("The time of the match is not in the file.", "", MB_OK);
    EXPECT_FALSE(shownDuringBox);
    // The bar, hidden while the box was open, is visible again once the box is answered.
    EXPECT_TRUE(dlg->isVisible());
    progress.reset();
}

}  // namespace
