/*
 * Gives grid tests a CVnGridListCtrl subclass that logs EditCell, OnEndEdit and OnColumnClick
 * calls into public vectors. It passes the first two on to the real grid. The fixture fills a grid
 * of four columns and three rows, shows it and waits until it is the active, focused window. Tests
 * set m_flags, drive clicks and keys through the helpers, and compare the logs with what they
 * expect.
 */
#pragma once
// A grid on screen (offscreen, Fusion style) that records what it is asked
// to do: the cells it would edit, the ends of edits and column clicks.

#include <gtest/gtest.h>

#include <QTest>
#include <functional>
#include <optional>
#include <vector>

#include "Common/Dll/KorvexWebCast/gui/InPlaceEditors.h"
#include "Common/Dll/KorvexWebCast/gui/VnGridListCtrl.h"
#include "Common/Lib/gui/testkit/GuiTestApp.h"
#include "Platform/testkit/Slowness.h"

class CRecordingGrid : public CVnGridListCtrl {
public:
    struct SEnd {
        int row, column;
        std::optional<QString> text;
    };

    // Logged before the base runs; afterwards openEditor, if a test set one, can open an editor
    // for the same cell.
    void EditCell(int row, int column) override {
        edits.emplace_back(row, column);
        CVnGridListCtrl::EditCell(row, column);
        if (openEditor) openEditor(row, column);
    }
    void OnEndEdit(int row, int column, const std::optional<QString>& text) override {
        ends.push_back({row, column, text});
        CVnGridListCtrl::OnEndEdit(row, column, text);
    }
    // Not passed to the base: the click is only recorded.
    void OnColumnClick(int column) override { columnClicks.push_back(column); }

    std::vector<std::pair<int, int>> edits;
    std::vector<SEnd> ends;
    std::vector<int> columnClicks;
    std::function<void(int, int)> openEditor;
};

class GridTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Four 70-pixel columns. Column 0 holds "row r" and the others "rRcC", so row 1 column 2
        // reads "r1c2".
        for (int c = 0; c < 4; ++c) grid.InsertColumn(c, QString("Col %1").arg(c), LVCFMT_LEFT, 70);
        for (int r = 0; r < 3; ++r) {
            grid.InsertItem(r, QString("row %1").arg(r));
            for (int c = 1; c < 4; ++c) grid.SetItemText(r, c, QString("r%1c%2").arg(r).arg(c));
        }
        grid.resize(400, 200);
        grid.show();
        grid.activateWindow();
        // Setup fails if the window is not active within TestBoundMs(30000); without activation,
        // focus and keys would not reach the grid.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&grid, TestBoundMs(30000)));
        grid.setFocus();
    }

    QPoint CellCentre(int row, int column) const { return grid.GetCellRect(row, column).center(); }
    // The click goes to the viewport, the coordinates that GetCellRect measures in.
    void Click(int row, int column) { QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, CellCentre(row, column)); }
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(&grid, static_cast<Qt::Key>(key), modifiers);
    }
    // Captures the viewport only, so cell rectangles index the image directly.
    QImage Shot() { return grid.viewport()->grab().toImage(); }

    // The application object is declared before the grid, so it is built first and destroyed last.
    SQtApp app;
    CRecordingGrid grid;
};
