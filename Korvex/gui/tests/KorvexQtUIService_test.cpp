#include "Korvex/gui/KorvexQtUIService.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include "Korvex/gui/testkit/QtTestApp.h"

namespace {

struct SCase {
    unsigned type;
    int key;
    int answer;
};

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
        QTest::keyClick(box, static_cast<Qt::Key>(c.key));
        // Escape is refused by a Yes/No box: answer it so the test ends.
        QPointer<QMessageBox> still(box);
        QTimer::singleShot(0, [still] {
            if (still && still->isVisible()) still->button(QMessageBox::No)->click();
        });
    });
    EXPECT_EQ(ui.MessageBox("Delete this play & its stats?", "", c.type), c.answer);
    EXPECT_EQ(text, "Delete this play & its stats?");
}

INSTANTIATE_TEST_SUITE_P(Answers, QtUIService,
                         testing::Values(SCase{MB_OK, Qt::Key_Return, IDOK}, SCase{MB_OKCANCEL, Qt::Key_Return, IDOK},
                                         SCase{MB_OKCANCEL | MB_DEFBUTTON2, Qt::Key_Return, IDCANCEL},
                                         SCase{MB_OKCANCEL, Qt::Key_Escape, IDCANCEL},
                                         SCase{MB_YESNO, Qt::Key_Return, IDYES},
                                         SCase{MB_YESNO | MB_DEFBUTTON2, Qt::Key_Return, IDNO},
                                         SCase{MB_YESNO | MB_ICONQUESTION, Qt::Key_Escape, IDNO}));

TEST_F(QtUIService, AnExceptionIsShownUnderTheProgramsCaptionAsPlainText) {
    CKorvexQtUIService ui;
    QString title;
    Qt::TextFormat format = Qt::AutoText;
    WhenShown<QMessageBox>([&](QMessageBox* box) {
        title = box->windowTitle();
        format = box->textFormat();
        QTest::keyClick(box, Qt::Key_Return);
    });
    ui.ShowExceptionMessage("<b>disk full</b>");
    EXPECT_EQ(title, "Plix");
    EXPECT_EQ(format, Qt::PlainText);
}

TEST_F(QtUIService, WaitCursorNests) {
    CKorvexQtUIService ui;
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

}  // namespace
