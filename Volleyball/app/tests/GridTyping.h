#pragma once
// A figure typed into a cell of a statistics grid as the scorer types it:
// the first key opens the cell's in-place editor, the rest go to it.

#include <QLineEdit>
#include <QString>
#include <QTest>
#include <string>

// The editor, left open; null when the first key opened none (and the rest
// of the text was not typed).
template <class Grid>
QLineEdit* TypeIntoGridCell(Grid& grid, int row, int column, const std::string& text) {
    grid.SetSelectedRow(row, column);
    grid.setFocus(Qt::OtherFocusReason);
    QTest::keyClick(&grid, text.at(0));
    auto* editor = qobject_cast<QLineEdit*>(grid.indexWidget(grid.currentIndex()));
    if (editor) QTest::keyClicks(editor, QString::fromStdString(text.substr(1)));
    return editor;
}
