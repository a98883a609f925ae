/*
 * Tests of the service's choice dialog and of opening files through the desktop launcher. Each
 * dialog test registers a callback with WhenShown that reads and answers the dialog, then calls
 * the service and checks what it returns and what it writes to the out-parameter. The launcher
 * tests put a scripted xdg-open alone on PATH for the single service call, then restore PATH. They
 * poll with bounded waits for what the script writes to a file or for a message.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "Korvex/gui/KorvexQtChoiceDialog.h"
#include "Korvex/gui/KorvexQtStart.h"
#include "Korvex/gui/KorvexQtUIService.h"
#include "Korvex/gui/testkit/QtTestApp.h"
#include "Platform/TempFolder.h"
#include "Platform/testkit/FileText.h"
#include "Platform/testkit/Slowness.h"

namespace {

// Of the three actions only the third, at index 2, needs a candidate from the list. The text's
// line breaks are expected to reach the dialog's label unchanged.
SUIChoice TeamChoice() {
    SUIChoice c;
    c.title = "Resolve Team";
    c.text = "This team of the file is not in the season:\nLakeside\nLoons\nLKL";
    c.items = {"Harbor City Herons (HCH)", "Ridgeview Rams (RVR)"};
    c.actions = {"Stop Import", "Add as New Team", "Use Selected Team"};
    c.needsItem = {false, false, true};
    return c;
}

// Returns the first push button child whose text matches exactly, or nullptr; callers dereference
// it directly, so a renamed button fails by crashing the test.
QPushButton* Button(QWidget* w, const QString& text) {
    for (auto* b : w->findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

class QtQuestions : public testing::Test {
protected:
    // QtTestApp is called before any widget is built, so a QApplication exists for every test.
    void SetUp() override { QtTestApp(); }
};

TEST_F(QtQuestions, AChoiceNeedsACandidateOnlyForTheAnswersThatUseOne) {
    CKorvexQtUIService ui;
    bool disabledAtFirst = false;
    QString shownText;
    WhenShown<CKorvexQtChoiceDialog>([&](CKorvexQtChoiceDialog* d) {
        shownText = d->findChild<QLabel*>()->text();
        // This is read before any row is chosen: the item-needing action must start disabled while
        // Stop Import is enabled.
        disabledAtFirst = !Button(d, "Use Selected Team")->isEnabled() && Button(d, "Stop Import")->isEnabled();
        d->findChild<QListWidget*>()->setCurrentRow(1);
        Button(d, "Use Selected Team")->click();
    });
    int selected = -1;
    // The result is the index of the clicked action and the out-parameter gets the chosen row,
    // here 2 and 1.
    EXPECT_EQ(ui.ChooseResolution(TeamChoice(), &selected), 2);
    EXPECT_EQ(selected, 1);
    EXPECT_TRUE(disabledAtFirst);
    EXPECT_TRUE(shownText.contains("Lakeside\nLoons"));
}

TEST_F(QtQuestions, AChoiceClosedWithoutAnAnswerIsNone) {
    CKorvexQtUIService ui;
    WhenShown<CKorvexQtChoiceDialog>([](CKorvexQtChoiceDialog* d) { QTest::keyClick(d, Qt::Key_Escape); });
    int selected = 5;
    // Escape answers -1 and overwrites the out-parameter too, from 5 to -1.
    EXPECT_EQ(ui.ChooseResolution(TeamChoice(), &selected), -1);
    EXPECT_EQ(selected, -1);
}

// Opening a file through the desktop's launcher, as a user's system has
// it: a launcher that opens it, one whose browser cannot show it (none
// installed, or one that refuses to start), and no launcher at all.
TEST_F(QtQuestions, AFileNoBrowserCanShowIsNamedInAMessage) {
    struct SCase {
        const char* launcher;  // the script of "xdg-open", or nullptr for none
        int opened;            // what opening answers at once
        bool message;          // whether a message names the file afterwards
    };
    const SCase cases[] = {
        {"#!/bin/sh\necho \"$1\" >> \"${0%/*}/opened\"\n", 1, false},
        {"#!/bin/sh\necho 'xdg-open: no method available for opening' >&2\nexit 3\n", 1, true},
        {"#!/bin/sh\necho 'Running as root without --no-sandbox is not supported' >&2\nexit 4\n", 1, true},
        {nullptr, 0, false},
    };
    // The path contains spaces, and the message check expects it in double quotes.
    const std::string file = "/tmp/season/Plix Users Manual.html";
    const QByteArray path = qgetenv("PATH");
    // Every message box shown is read and closed.
    QString said;
    // Every 5 ms the timer accepts each visible message box and collects its text, so no box
    // blocks the loop.
    QTimer boxes;
    QObject::connect(&boxes, &QTimer::timeout, [&said] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                said += box->text();
                box->accept();
            }
    });
    boxes.start(5);
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.launcher ? c.launcher : "no launcher");
        said.clear();
        TempFolder bin;
        if (c.launcher) {
            std::ofstream(bin.File("xdg-open")) << c.launcher;
            std::filesystem::permissions(bin.File("xdg-open"), std::filesystem::perms::owner_all);
        }
        // PATH holds only the temporary folder, so only the scripted xdg-open can be found; the
        // old value is put back right after the call.
        qputenv("PATH", QByteArray::fromStdString(bin.Path().string()));
        CKorvexQtUIService ui;
        CUIServiceScope scope(ui);
        EXPECT_EQ(ui.OpenWithDesktop(file), c.opened);
        qputenv("PATH", path);
        const auto settled = [&] {
            return c.message ? !said.isEmpty() : ReadFileText(bin.File("opened")) == file + "\n";
        };
        QElapsedTimer clock;
        clock.start();
        while (c.launcher && !settled() && clock.elapsed() < TestBoundMs(10000)) QTest::qWait(20);
        QTest::qWait(100);  // time for a message that should not come
        if (c.message) {
            EXPECT_TRUE(said.contains(QString::fromStdString("\"" + file + "\""))) << said.toStdString();
        } else {
            EXPECT_TRUE(said.isEmpty()) << said.toStdString();
        }
        if (c.launcher && !c.message) {
            EXPECT_EQ(ReadFileText(bin.File("opened")), file + "\n");
        }
    }
}

// Where the session gave no runtime folder, the program makes its own and
// removes it at exit; the browser it starts outlives it, so the browser is
// not handed that folder.
TEST_F(QtQuestions, TheBrowserIsNotHandedTheProgramsOwnRuntimeFolder) {
    // The caller's value and whether it was set are kept, so both can be restored at the end.
    const QByteArray given = qgetenv("XDG_RUNTIME_DIR");
    const bool wasSet = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    qunsetenv("XDG_RUNTIME_DIR");
    // With the variable unset, start-up must create its own folder and export its path in
    // XDG_RUNTIME_DIR.
    PrepareQtStart();
    ASSERT_NE(OwnRuntimeFolder(), nullptr);
    EXPECT_EQ(qgetenv("XDG_RUNTIME_DIR").toStdString(), OwnRuntimeFolder());
    EXPECT_TRUE(std::filesystem::is_directory(OwnRuntimeFolder()));

    TempFolder bin;
    // The script records the XDG_RUNTIME_DIR it receives, or "none" when the variable is unset in
    // its environment.
    std::ofstream(bin.File("xdg-open")) << "#!/bin/sh\necho \"${XDG_RUNTIME_DIR-none}\" > \"${0%/*}/given\"\n";
    std::filesystem::permissions(bin.File("xdg-open"), std::filesystem::perms::owner_all);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QByteArray::fromStdString(bin.Path().string()));
    CKorvexQtUIService ui;
    CUIServiceScope scope(ui);
    EXPECT_EQ(ui.OpenWithDesktop("/tmp/season/reports/box.html"), 1);
    qputenv("PATH", path);
    QElapsedTimer clock;
    clock.start();
    while (ReadFileText(bin.File("given")).empty() && clock.elapsed() < TestBoundMs(10000)) QTest::qWait(20);
    // "none" means the launcher's environment lacks the variable entirely, rather than holding an
    // empty value.
    EXPECT_EQ(ReadFileText(bin.File("given")), "none\n");

    if (wasSet) qputenv("XDG_RUNTIME_DIR", given);
    else qunsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
