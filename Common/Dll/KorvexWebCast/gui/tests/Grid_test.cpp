/*
 * Tests the grid control's drawing, text callback, cell colours, key and click handling, tooltips,
 * header clicks and scrolling on the fixture's shown grid. Drawing checks capture the viewport and
 * count pixels of a known colour inside cell rectangles instead of comparing whole images.
 */
#include <QHeaderView>
#include <QScrollBar>

#include "Common/Dll/KorvexWebCast/gui/FlatHdrCtrl.h"
#include "Common/Dll/KorvexWebCast/gui/tests/GridFixture.h"

namespace {

// Counts pixels exactly equal to color. QRect's right() and bottom() are inclusive, hence the <=
// bounds.
int CountPixels(const QImage& image, const QRect& area, QColor color) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) == color.rgb()) ++n;
    return n;
}

TEST_F(GridTest, TrueAndFalseCellsShowCheckBoxesOtherTextsShowAsText) {
    // With this flag, cells whose text is exactly "TRUE" or "FALSE" are drawn as a box.
    grid.m_flags = GLC_CHECKBOXES;
    grid.SetItemText(0, 1, "TRUE");
    grid.SetItemText(1, 1, "FALSE");
    grid.SetItemText(2, 1, "true");  // not the true text: drawn as text
    const QColor mark(200, 0, 0);
    // Each row's cell in column 1 gets the mark as its text colour, so a tick or text drawn in
    // that colour can be told apart from the black frame.
    for (int r = 0; r < 3; ++r) grid.GetItemDataPtr(r)->GetSubItemData(1)->m_textColor = mark;
    grid.viewport()->repaint();
    const QImage shot = Shot();

    const QRect checked = grid.GetCellRect(0, 1).adjusted(1, 1, -2, -2);  // inside the grid lines
    const QRect empty = grid.GetCellRect(1, 1).adjusted(1, 1, -2, -2);
    const QRect text = grid.GetCellRect(2, 1).adjusted(1, 1, -2, -2);
    // An 11 by 11 frame has 4 × 11 − 4 = 40 pixels, each corner counted once.
    EXPECT_EQ(CountPixels(shot, checked, Qt::black), 40);  // the box's frame, 11 by 11
    EXPECT_EQ(CountPixels(shot, checked, mark), 21);       // seven strokes of three
    EXPECT_EQ(CountPixels(shot, empty, Qt::black), 40);
    EXPECT_EQ(CountPixels(shot, empty, mark), 0);
    // The "true" cell has no black frame; only its text, in the mark colour, is drawn.
    EXPECT_EQ(CountPixels(shot, text, Qt::black), 0);
    EXPECT_GT(CountPixels(shot, text, mark), 0);
}

TEST_F(GridTest, GridLinesRunBetweenCellsAndNotAtAllWithBothNoLineFlags) {
    // Lines are drawn in the palette's Dark colour, and each case samples one pixel where a line
    // would run.
    const QColor line = grid.palette().color(QPalette::Dark);
    const auto bottomOf = [&](int row, int column) {
        const QRect r = grid.GetCellRect(row, column);
        return QPoint(r.center().x(), r.bottom());
    };
    const auto rightOf = [&](int row, int column) {
        const QRect r = grid.GetCellRect(row, column);
        return QPoint(r.right(), r.center().y());
    };
    struct {
        uint32_t flags;
        bool innerHorz, lastHorz, innerVert, lastVert;
    } cases[] = {
        {0, true, true, true, true},
        {GLC_NOHORZLINES, false, true, true, true},
        {GLC_NOVERTLINES, true, true, false, true},
        {GLC_NOHORZLINES | GLC_NOVERTLINES, false, false, false, false},
    };
    for (const auto& c : cases) {
        grid.m_flags = c.flags;
        grid.viewport()->repaint();
        const QImage shot = Shot();
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(shot.pixel(bottomOf(0, 2)) == line.rgb(), c.innerHorz);
        EXPECT_EQ(shot.pixel(bottomOf(2, 2)) == line.rgb(), c.lastHorz);
        EXPECT_EQ(shot.pixel(rightOf(1, 1)) == line.rgb(), c.innerVert);
        EXPECT_EQ(shot.pixel(rightOf(1, 3)) == line.rgb(), c.lastVert);
    }
}

TEST_F(GridTest, TheRowHeaderIsAButtonFaceAndTheMarkerPointsAtTheFocusedRow) {
    grid.m_flags = GLC_ROWHEADER | GLC_ROWMARKER;
    for (int r = 0; r < 3; ++r) grid.SetItemText(r, 0, "");  // only the marker is drawn there
    // The click makes row 1 the focused row that the marker points at.
    Click(1, 2);
    grid.viewport()->repaint();
    const QImage shot = Shot();
    const QColor face = grid.palette().color(QPalette::Button);
    const QColor marker = grid.palette().color(QPalette::ButtonText);
    const QRect header = grid.GetCellRect(0, 0).adjusted(2, 2, -2, -2);
    // More than half of the inset header cell is button face.
    EXPECT_GT(CountPixels(shot, header, face), header.width() * header.height() / 2);
    EXPECT_GT(CountPixels(shot, grid.GetCellRect(1, 0), marker), 6);  // the triangle
    EXPECT_EQ(CountPixels(shot, grid.GetCellRect(0, 0), marker), 0);
    EXPECT_EQ(CountPixels(shot, grid.GetCellRect(2, 0), marker), 0);
}

// A grid whose texts come from elsewhere.
class CCallbackGrid : public CVnGridListCtrl {
public:
    // Ignores any stored text and builds "row/column", so row 0 column 1 reads "0/1".
    void GetCellText(int row, int column, QString& text) const override {
        text = QString("%1/%2").arg(row).arg(column);
    }
};

TEST(GridTextCallback, TheListsTextsComeFromGetCellText) {
    SQtApp app;
    CCallbackGrid grid;
    grid.InsertColumn(0, "A");
    grid.InsertColumn(1, "B");
    grid.InsertItem(0, "stored");
    const QModelIndex cell = grid.model()->index(0, 1);
    // Without GLC_TEXTCALLBACK the model reads stored texts, and this cell has none.
    EXPECT_EQ(grid.model()->data(cell).toString(), "");
    grid.m_flags = GLC_TEXTCALLBACK;
    EXPECT_EQ(grid.model()->data(cell).toString(), "0/1");
    EXPECT_EQ(grid.GetItemText(0, 0), "stored");  // the list's own text stays
}

TEST_F(GridTest, CellsCarryTheirOwnColoursAndAColumnAddedLaterUsesTheLists) {
    // Row 3 appends a fourth row. Image 2 goes on column 0 only; the other cells get -1 and the
    // palette's Base background.
    const int row = grid.InsertItem(3, "with image", 2);
    EXPECT_EQ(grid.GetCellImage(row, 0), 2);
    EXPECT_EQ(grid.GetCellImage(row, 1), -1);
    EXPECT_EQ(grid.GetCellBkColor(row, 1), grid.palette().color(QPalette::Base));

    // Every cell of the chosen row turns (0, 191, 255) while row 0 keeps Base; with -1, row 0 gets
    // the same colour.
    grid.SetRowBackground(row);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(grid.GetCellBkColor(row, c), QColor(0, 191, 255));
    EXPECT_EQ(grid.GetCellBkColor(0, 0), grid.palette().color(QPalette::Base));
    grid.SetRowBackground(-1);
    EXPECT_EQ(grid.GetCellBkColor(0, 0), QColor(0, 191, 255));

    // A column added after the rows has no per-cell data. Its background follows the palette as it
    // is when read, its image is -1 and its sub-item pointer is null.
    grid.InsertColumn(4, "Late", LVCFMT_RIGHT, 50);
    QPalette other = grid.palette();
    other.setColor(QPalette::Base, QColor(1, 2, 3));
    grid.setPalette(other);
    EXPECT_EQ(grid.GetCellBkColor(0, 4), QColor(1, 2, 3));  // the list's own, as it is now
    EXPECT_EQ(grid.GetCellImage(0, 4), -1);
    EXPECT_EQ(grid.GetItemDataPtr(0)->GetSubItemData(4), nullptr);

    CItemData data;
    CSubItemData cell;
    cell.m_image = 5;
    // SetSubItemData returns 0 for a null cell and 1 when it stores one. The stored image stays 5
    // after the caller's cell changes, until the cell is set again.
    EXPECT_EQ(data.SetSubItemData(1, nullptr), 0);
    EXPECT_EQ(data.SetSubItemData(1, &cell), 1);
    cell.m_image = 6;  // a copy was kept
    EXPECT_EQ(data.GetSubItemData(1)->m_image, 5);
    EXPECT_EQ(data.SetSubItemData(1, &cell), 1);
    EXPECT_EQ(data.GetSubItemData(1)->m_image, 6);
}

TEST_F(GridTest, KeyMovesChangeTheCurrentCellAndNeverEdit) {
    // The row header takes column 0, so the cells run from column 1 and Left stops there.
    grid.m_flags = GLC_ROWHEADER | GLC_EDITABLE | GLC_EDITONFIRSTCLICK;
    Click(1, 1);
    // With GLC_EDITONFIRSTCLICK the very first click on (1,1) edits it.
    ASSERT_EQ(grid.edits, (std::vector<std::pair<int, int>>{{1, 1}}));
    EXPECT_EQ(grid.GetCurrentColumn(), 1);

    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        int column;
    } moves[] = {
        {Qt::Key_Right, Qt::NoModifier, 2}, {Qt::Key_Right, Qt::NoModifier, 3},
        {Qt::Key_Right, Qt::NoModifier, 3},  // the last column
        {Qt::Key_Left, Qt::NoModifier, 2},  {Qt::Key_Left, Qt::NoModifier, 1},
        {Qt::Key_Left, Qt::NoModifier, 1},  // never into the row header
        {Qt::Key_Tab, Qt::NoModifier, 2},   {Qt::Key_Backtab, Qt::ShiftModifier, 1},
    };
    for (const auto& m : moves) {
        grid.setFocus();
        Key(m.key, m.modifiers);
        EXPECT_EQ(grid.GetCurrentColumn(), m.column) << m.key;
        EXPECT_EQ(grid.GetFocusedItem(), 1);
    }
    EXPECT_EQ(grid.edits.size(), 1u);

    // Enter edits only when the grid takes it before the dialog.
    grid.setFocus();
    Key(Qt::Key_Return);
    EXPECT_EQ(grid.edits.size(), 1u);
    // With GLC_ENTEREDITS, Return edits the current cell, (1,1).
    grid.m_flags |= GLC_ENTEREDITS;
    Key(Qt::Key_Return);
    EXPECT_EQ(grid.edits.back(), std::make_pair(1, 1));

    EXPECT_TRUE(grid.selectionModel()->hasSelection());
    // Escape clears the selection.
    Key(Qt::Key_Escape);
    EXPECT_FALSE(grid.selectionModel()->hasSelection());
}

TEST_F(GridTest, WholeRowSelectionHasNoCurrentCell) {
    grid.m_flags = 0x235 | GLC_ENTEREDITS;  // as the configuration dialog, and Enter
    Click(2, 2);
    EXPECT_EQ(grid.edits, (std::vector<std::pair<int, int>>{{2, 2}}));  // the first click
    // With whole rows selected there is no current column (-1), and every cell of row 2 shows as
    // highlighted. So Return edits nothing, and Right only clears the selection.
    EXPECT_EQ(grid.GetCurrentColumn(), -1);
    EXPECT_TRUE(grid.IsCellHighlighted(2, 0));
    EXPECT_TRUE(grid.IsCellHighlighted(2, 3));
    Key(Qt::Key_Return);
    EXPECT_EQ(grid.edits.size(), 1u);
    Key(Qt::Key_Right);
    EXPECT_FALSE(grid.selectionModel()->hasSelection());
    EXPECT_EQ(grid.edits.size(), 1u);
}

TEST_F(GridTest, WithoutFirstClickEditingOnlyAHighlightedCellIsEdited) {
    grid.m_flags = GLC_EDITABLE;
    // Without first-click editing, the first click only highlights (0,2); a second click on that
    // highlighted cell edits it.
    Click(0, 2);
    EXPECT_TRUE(grid.edits.empty());
    EXPECT_TRUE(grid.IsCellHighlighted(0, 2));
    EXPECT_FALSE(grid.IsCellHighlighted(0, 1));
    Click(0, 2);
    EXPECT_EQ(grid.edits, (std::vector<std::pair<int, int>>{{0, 2}}));
    // Without the focus the selection is not shown (unless always).
    grid.clearFocus();
    EXPECT_FALSE(grid.IsCellHighlighted(0, 2));
    grid.SetShowSelectionAlways(true);
    EXPECT_TRUE(grid.IsCellHighlighted(0, 2));
}

TEST_F(GridTest, ACutTextShowsInATooltipOfAtMost79Characters) {
    const QString longText(100, QChar('w'));
    grid.SetItemText(1, 3, longText);
    // A tooltip id packs the cell as row × 1024 + column + 1, so (1,3) gives 1028. Id 0 means no
    // tooltip, as for a text that fits its cell.
    const int id = grid.ToolTipIdAt(CellCentre(1, 3));
    EXPECT_EQ(id, 1 * 1024 + 3 + 1);
    // Of the 100 characters, only the first 79 are shown.
    EXPECT_EQ(grid.ToolTipText(id), longText.left(79));
    EXPECT_EQ(grid.ToolTipIdAt(CellCentre(1, 2)), 0);      // it fits
    // 3 × 1024 + 1 is row 3, column 0, past the last of the three rows.
    EXPECT_EQ(grid.ToolTipText(3 * 1024 + 1), QString());  // no such row
    EXPECT_EQ(grid.ToolTipText(0), QString());

    // A 60-character heading in a 40-pixel column is cut, so the header control offers the whole
    // heading as its tooltip; column 0's heading fits.
    grid.InsertColumn(4, QString(60, QChar('W')), LVCFMT_LEFT, 40);
    EXPECT_EQ(grid.GetHeaderCtrl()->ItemToolTip(4), QString(60, QChar('W')));
    EXPECT_EQ(grid.GetHeaderCtrl()->ItemToolTip(0), QString());
}

TEST_F(GridTest, AClickOnAHeaderItemGoesToOnColumnClick) {
    QHeaderView* header = grid.horizontalHeader();
    const QPoint at(header->sectionViewportPosition(2) + 30, header->height() / 2);
    // 30 pixels into section 2. The click reaches OnColumnClick with 2 and leaves no header item
    // pressed (-1).
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(grid.columnClicks, std::vector<int>{2});
    EXPECT_EQ(grid.GetHeaderCtrl()->PressedItem(), -1);
}

TEST_F(GridTest, EnsureCellVisibleScrollsTheCellIn) {
    // A 300-pixel column in a 220-pixel view forces horizontal scrolling.
    grid.setColumnWidth(3, 300);
    grid.resize(220, 200);
    QApplication::processEvents();
    QScrollBar* bar = grid.horizontalScrollBar();
    ASSERT_EQ(bar->value(), 0);
    grid.EnsureCellVisible(0, 3);
    const QRect cell = grid.GetCellRect(0, 3);
    EXPECT_GT(bar->value(), 0);
    EXPECT_LE(cell.x(), 0);  // wider than the view: its left edge comes first
    grid.m_flags = GLC_ROWHEADER;
    // With a row header, bringing column 1 in scrolls back to 0.
    grid.EnsureCellVisible(0, 1);
    EXPECT_EQ(bar->value(), 0);  // with the row header in view
}

}  // namespace
