/*
 * Tests the grid's in-place editors. Each Create…Editor call opens a widget over a cell only while
 * the grid is editable, and each kind of editor ends by reaching OnEndEdit with its text, or with
 * no text when cancelled, and is then deleted. The tests drive the editors with simulated keys and
 * clicks. They then let queued and deferred events run before checking the single end that the
 * recording grid collected.
 */
#include <QCalendarWidget>
#include <QPointer>

#include "Common/Dll/KorvexWebCast/gui/tests/GridFixture.h"

namespace {

class EditorsTest : public GridTest {
protected:
    void SetUp() override {
        GridTest::SetUp();
        // Both flags are on, so every factory below makes an editor; the first test clears
        // GLC_EDITABLE to show that this flag alone stops them.
        grid.m_flags = GLC_EDITABLE | GLC_EDITONFIRSTCLICK;
    }
    // Lets queued work and deferred deletes run.
    static void Settle() {
        // Three rounds, because one editor's end can queue further work. Deferred deletes are sent
        // explicitly so that a finished editor is really gone and its QPointer is null before the
        // checks.
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // Checks that exactly one edit ended. With none, it returns an end at row -1, column -1, so
    // the callers' field checks fail instead of reading an empty vector.
    const CRecordingGrid::SEnd& OnlyEnd() {
        EXPECT_EQ(grid.ends.size(), 1u);
        static const CRecordingGrid::SEnd none{-1, -1, std::nullopt};
        return grid.ends.empty() ? none : grid.ends.back();
    }
};

TEST_F(EditorsTest, NoFactoryMakesAnEditorWhileTheGridIsNotEditable) {
    grid.m_flags = GLC_EDITONFIRSTCLICK;
    EXPECT_EQ(grid.CreateComboEditor(0, 1, 0, 0), nullptr);
    EXPECT_EQ(grid.CreateEditEditor(0, 1, 0, "x", 0), nullptr);
    EXPECT_EQ(grid.CreateSpinEditor(0, 1, 0, 0, 9, "1", 0), nullptr);
    EXPECT_EQ(grid.CreateButtonEditor(0, 1, 0, "...", 0, 7), nullptr);
    EXPECT_EQ(grid.CreateDateTimeEditor(0, 1, 0, QDateTime::currentDateTime(), "", 0), nullptr);
    // No widget was created under the viewport either.
    EXPECT_TRUE(grid.viewport()->findChildren<QWidget*>().isEmpty());
}

TEST_F(EditorsTest, AnEditBoxEndsWithItsTextOnEnterAndWithNoneOnEscape) {
    QPointer<CEditIPE> edit = grid.CreateEditEditor(1, 2, 0, "old", 0);
    ASSERT_TRUE(edit);
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->selectedText(), "old");
    // Placed over the cell, one pixel up and left.
    EXPECT_EQ(edit->geometry().topLeft(), grid.GetCellRect(1, 2).topLeft() - QPoint(1, 1));
    QTest::keyClicks(edit, "typed");
    QTest::keyClick(edit, Qt::Key_Return);
    Settle();
    EXPECT_EQ(OnlyEnd().row, 1);
    EXPECT_EQ(OnlyEnd().column, 2);
    EXPECT_EQ(OnlyEnd().text, std::optional<QString>("typed"));
    EXPECT_EQ(grid.GetItemText(1, 2), "r1c2");  // the cell is not written
    EXPECT_FALSE(edit);
    EXPECT_TRUE(grid.hasFocus());

    grid.ends.clear();
    // With kIpeDigits the box drops the typed letter, so "4x2" becomes "42"; the explicit width of
    // 80 is kept.
    edit = grid.CreateEditEditor(2, 1, kIpeDigits, "", 80);
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->width(), 80);
    QTest::keyClicks(edit, "4x2");
    EXPECT_EQ(edit->text(), "42");
    QTest::keyClick(edit, Qt::Key_Escape);
    Settle();
    EXPECT_EQ(OnlyEnd().text, std::nullopt);
    EXPECT_FALSE(edit);
}

TEST_F(EditorsTest, AnEditEndsWhenTheFocusLeavesIt) {
    QPointer<CEditIPE> edit = grid.CreateEditEditor(0, 1, 0, "kept", 0);
    ASSERT_TRUE(edit);
    // A click on another cell: the open edit ends first, then that cell's.
    grid.openEditor = [this](int row, int column) { grid.CreateEditEditor(row, column, 0, "next", 0); };
    Click(2, 3);
    Settle();
    // Only the first end is checked, the one for the edit that lost the focus.
    ASSERT_GE(grid.ends.size(), 1u);
    EXPECT_EQ(grid.ends[0].text, std::optional<QString>("kept"));
    EXPECT_FALSE(edit);
    auto* next = grid.viewport()->findChild<CEditIPE*>();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->text(), "next");
}

TEST_F(EditorsTest, AComboBoxEndsWhenItsListClosesWithTheChosenItem) {
    QPointer<CComboBoxIPE> combo = grid.CreateComboEditor(1, 1, 0, 0);
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->currentIndex(), -1);
    combo->addItems({"One", "Two", "Three"});
    combo->showPopup();
    Settle();
    // Opening the list does not end the edit.
    EXPECT_TRUE(grid.ends.empty());  // the list is open: still editing
    combo->setCurrentIndex(2);
    combo->hidePopup();
    Settle();
    EXPECT_EQ(OnlyEnd().text, std::optional<QString>("Three"));
    EXPECT_FALSE(combo);

    grid.ends.clear();
    // kIpeDropDown gives a combo that takes typed text, so the typed "Typed" rather than a list
    // item is the result when focus moves to the grid.
    combo = grid.CreateComboEditor(1, 1, kIpeDropDown, 0);
    ASSERT_TRUE(combo);
    combo->addItems({"One", "Two"});
    QTest::keyClicks(combo, "Typed");
    grid.setFocus();
    Settle();
    EXPECT_EQ(OnlyEnd().text, std::optional<QString>("Typed"));

    grid.ends.clear();
    combo = grid.CreateComboEditor(1, 1, 0, 0);
    combo->addItems({"One"});
    combo->setCurrentIndex(0);
    // Escape cancels even with an item chosen, so the end carries no text.
    QTest::keyClick(combo, Qt::Key_Escape);
    Settle();
    EXPECT_EQ(OnlyEnd().text, std::nullopt);
}

TEST_F(EditorsTest, ASpinEditEndsWithItsNumberAndCloses) {
    QPointer<CSpinnerIPE> spin = grid.CreateSpinEditor(0, 3, 0, 1, 20, "7", 0);
    ASSERT_TRUE(spin);
    EXPECT_EQ(spin->value(), 7);
    // Two Up presses take 7 to 9, and the end reports the number as text.
    QTest::keyClick(spin, Qt::Key_Up);
    QTest::keyClick(spin, Qt::Key_Up);
    QTest::keyClick(spin, Qt::Key_Return);
    Settle();
    EXPECT_EQ(OnlyEnd().text, std::optional<QString>("9"));
    EXPECT_FALSE(spin);
    EXPECT_TRUE(grid.viewport()->findChildren<QWidget*>().isEmpty());
}

TEST_F(EditorsTest, AButtonEndsWithNoTextClickedOrLeft) {
    QPointer<CButtonIPE> button = grid.CreateButtonEditor(1, 3, 0, "...", 0, 12);
    ASSERT_TRUE(button);
    const QRect cell = grid.GetCellRect(1, 3);
    // The button sits at the cell's right edge: 17 pixels wide, starting 19 pixels left of the
    // cell's right end, one pixel below its top and 3 pixels shorter. For example, a 70-pixel cell
    // starting at x 140 puts the button at x 191 to 207.
    EXPECT_EQ(button->geometry(), QRect(cell.x() + cell.width() - 19, cell.y() + 1, 17, cell.height() - 3));
    QTest::mouseClick(button, Qt::LeftButton);
    Settle();
    EXPECT_EQ(OnlyEnd().text, std::nullopt);
    EXPECT_FALSE(button);

    grid.ends.clear();
    button = grid.CreateButtonEditor(1, 3, 0, "...", 0, 12);
    ASSERT_TRUE(button);
    // Leaving with Tab ends the edit with no text, just as a click does.
    QTest::keyClick(button, Qt::Key_Tab);
    Settle();
    EXPECT_EQ(OnlyEnd().text, std::nullopt);
}

TEST_F(EditorsTest, ADatePickerKeepsEditingWhileItsCalendarIsOpenAndEndsWhenItCloses) {
    const QDateTime start(QDate(2026, 9, 5), QTime(19, 0));
    QPointer<CDateTimeIPE> picker = grid.CreateDateTimeEditor(2, 2, 0, start, "yyyy-MM-dd", 0);
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->text(), "2026-09-05");
    QCalendarWidget* calendar = picker->calendarWidget();
    ASSERT_NE(calendar, nullptr);
    // The click lands 4 pixels inside the right edge, on the drop-down arrow, and opens the
    // calendar.
    QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(picker->width() - 4, picker->height() / 2));
    Settle();
    ASSERT_TRUE(calendar->isVisible());
    EXPECT_TRUE(grid.ends.empty());
    // A day chosen: the calendar closes and the edit ends with it.
    calendar->setSelectedDate(QDate(2026, 9, 12));
    // activated is emitted by hand, as a user's choice would emit it; setSelectedDate on its own
    // does not emit it.
    emit calendar->activated(QDate(2026, 9, 12));
    Settle();
    EXPECT_EQ(OnlyEnd().text, std::optional<QString>("2026-09-12"));
    EXPECT_FALSE(picker);
}

}  // namespace
