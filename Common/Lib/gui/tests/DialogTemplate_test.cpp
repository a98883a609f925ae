/*
 * Checks the dialog-unit arithmetic against the font's metrics. Builds one template with every
 * kind of style and checks the result in a shown, active window: geometry, ids used as object
 * names, label buddies, group-box stacking, focus policies, the digit filter, password echo, tab
 * order and Alt mnemonics.
 */
#include "Common/Lib/gui/DialogTemplate.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include "Korvex/gui/testkit/QtTestApp.h"
#include "Platform/testkit/Slowness.h"

namespace {

TEST(DialogUnits, AQuarterCharacterAcrossAndAnEighthOfTheHeightDown) {
    QtTestApp();
    const QFont font = DialogFont("MS Sans Serif", 8);
    const CDialogUnits units(font);
    const QFontMetrics m(font);
    // BaseY must equal the font height exactly, while BaseX only has to be within 2 pixels of the
    // average character width.
    EXPECT_EQ(units.BaseY(), m.height());
    EXPECT_NEAR(units.BaseX(), m.averageCharWidth(), 2);
    EXPECT_EQ(units.ToPixelsX(4), units.BaseX());
    EXPECT_EQ(units.ToPixelsY(8), units.BaseY());
    // 400 units is exactly 100 bases with nothing to round; for 2 units with BaseX 7, (14+2)/4
    // gives 4, so 3.5 rounds up.
    EXPECT_EQ(units.ToPixelsX(400), 100 * units.BaseX());
    // Rounded to the nearest pixel.
    EXPECT_EQ(units.ToPixelsX(2), (units.BaseX() * 2 + 2) / 4);
    EXPECT_EQ(units.ToPixels(4, 8, 8, 16), QRect(units.BaseX(), units.BaseY(), 2 * units.BaseX(), 2 * units.BaseY()));
}

TEST(DialogTemplate, PlacesControlsInTemplateOrderWithTheirStylesAndMnemonics) {
    QtTestApp();
    QWidget owner;
    QWidget* custom = nullptr;
    // The maker records the widget it made, so the test can check that the template files it under
    // id 16 and places it.
    const CDialogTemplate t(&owner, DialogFont("MS Sans Serif", 8), 200, 100,
                            {
                                {10, EDlgKind::Label, "&Name:", 5, 5, 30, 8},
                                {11, EDlgKind::Edit, "", 40, 4, 50, 14, kDlgDigits},
                                {0, EDlgKind::Label, "Plain", 5, 25, 30, 8},
                                {12, EDlgKind::GroupBox, "&Group", 2, 1, 190, 90},
                                {13, EDlgKind::CheckBox, "&Check", 5, 40, 60, 10},
                                {14, EDlgKind::Edit, "", 40, 60, 50, 14, kDlgPassword | kDlgDisabled},
                                {15, EDlgKind::Radio, "Radio", 100, 40, 40, 10, kDlgNoTabStop},
                                {16, EDlgKind::Custom, "", 100, 60, 80, 30},
                            },
                            [&](const SDlgControl&, QWidget* parent) { return custom = new QWidget(parent); });
    const CDialogUnits& u = t.Units();
    // The owner gets the template's 200 by 100 units as its size.
    EXPECT_EQ(owner.size(), QSize(u.ToPixelsX(200), u.ToPixelsY(100)));
    EXPECT_EQ(t.Control(11)->geometry(), u.ToPixels(40, 4, 50, 14));
    EXPECT_EQ(t.Control(16), custom);
    EXPECT_EQ(custom->geometry(), u.ToPixels(100, 60, 80, 30));
    EXPECT_EQ(t.Control(99), nullptr);
    // Each control is named by its id, which is how FindControl reaches it.
    EXPECT_EQ(t.Control(11)->objectName(), "11");

    // A label's mnemonic goes to the next control that takes the focus.
    EXPECT_EQ(t.Get<QLabel>(10)->buddy(), t.Control(11));
    // A group box is drawn behind the controls, wherever it stands.
    const QObjectList& stack = owner.children();
    // The group box comes after edit 11 in the template, yet it sits before it among the owner's
    // children, so it is drawn beneath it.
    EXPECT_LT(stack.indexOf(t.Control(12)), stack.indexOf(t.Control(11)));
    EXPECT_EQ(t.Control(12)->focusPolicy(), Qt::NoFocus);

    // kDlgNoTabStop leaves click focus only.
    EXPECT_EQ(t.Control(15)->focusPolicy(), Qt::ClickFocus);

    auto* digits = t.Get<QLineEdit>(11);
    // The letter is dropped; only digits reach the text.
    QTest::keyClicks(digits, "1a2");
    EXPECT_EQ(digits->text(), "12");
    EXPECT_EQ(t.Get<QLineEdit>(14)->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(t.Control(14)->isEnabled());

    owner.show();
    owner.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&owner, TestBoundMs(30000)));
    // Tab: the controls that take the focus by Tab, in template order.
    t.Control(11)->setFocus();
    // Labels and the group box take no focus, so Tab from 11 lands on the check box 13.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), t.Control(13));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);  // past the disabled and click-only ones
    EXPECT_EQ(QApplication::focusWidget(), t.Control(11));

    // The group box cannot take the focus, so its mnemonic goes to the next control in template
    // order that can, the check box; Alt+N goes to label 10's buddy.
    QTest::keyClick(&owner, Qt::Key_G, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), t.Control(13));
    QTest::keyClick(&owner, Qt::Key_N, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), t.Control(11));
}

}  // namespace
