// The grid's mouse, keys and focus: clicks that highlight and edit a cell,
// Tab and the arrow keys that move the current cell, Enter and Escape, and
// the tooltips of cut texts.

#include <QCoreApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QToolTip>

#include "Common/Dll/KorvexWebCast/gui/VnGridListCtrl.h"

void CVnGridListCtrl::mousePressEvent(QMouseEvent* e) {
    const QPoint point = e->position().toPoint();
    const int row = rowAt(point.y());
    const int column = GetColumnAtPoint(row, point);

    if (e->button() == Qt::RightButton) {
        // The base class updates the selection first, so isRowSelected below sees the click's
        // result.
        QTableView::mousePressEvent(e);
        if (row >= 0 && column >= 0) {
            const bool rowWide =
                (m_flags & GLC_FULLROWSELECT) || ((m_flags & GLC_FIRSTCOLUMNSELECTSROW) && m_highlightedColumn == 0);
            // A right click inside a row-wide highlight, or on the highlighted column of a
            // selected row, leaves the current cell as it is; elsewhere the clicked cell becomes
            // current.
            if (!selectionModel()->isRowSelected(row, QModelIndex()) || (!rowWide && column != m_highlightedColumn))
                m_currentColumn = m_highlightedColumn = column;
        }
        viewport()->repaint();
        return;
    }
    if (e->button() != Qt::LeftButton) {
        QTableView::mousePressEvent(e);
        return;
    }
    // A left click outside every cell drops the highlight and leaves the rest to the base class.
    if (row < 0 || column < 0) {
        m_highlightedColumn = -1;
        QTableView::mousePressEvent(e);
        return;
    }
    // Read before the selection changes: without GLC_EDITONFIRSTCLICK, only a second click on a
    // cell already highlighted edits it.
    const bool wasHighlighted = IsCellHighlighted(row, column);
    // Moving to another column clears the selection of every row, so the highlight follows one
    // column only.
    if (!(m_flags & GLC_FULLROWSELECT) && column != m_highlightedColumn) ClearSelectionOfAllRows();
    // With full-row selection there is no current cell (-1), which MoveCurrentCell and Enter then
    // treat as nothing to move or edit.
    m_currentColumn = m_highlightedColumn = (m_flags & GLC_FULLROWSELECT) ? -1 : column;
    QTableView::mousePressEvent(e);
    RedrawRow(row);
    // m_suppressNextEdit is set only by the click MoveCurrentCell simulates; it is reset after
    // every press, so it affects one click at most.
    if (!m_suppressNextEdit && (m_flags & GLC_EDITABLE) && ((m_flags & GLC_EDITONFIRSTCLICK) || wasHighlighted))
        EditCell(row, column);
    m_suppressNextEdit = false;
}

void CVnGridListCtrl::mouseReleaseEvent(QMouseEvent* e) {
    // The hot row the list tracks goes with the button.
    const int row = rowAt(e->position().toPoint().y());
    QTableView::mouseReleaseEvent(e);
    // RedrawRow ignores -1, so a release outside every row repaints nothing.
    RedrawRow(row);
}

void CVnGridListCtrl::wheelEvent(QWheelEvent* e) {
    // The wheel takes the focus first, so the grid shows its focus frame while it scrolls.
    if (!hasFocus()) setFocus(Qt::OtherFocusReason);
    QTableView::wheelEvent(e);
}

void CVnGridListCtrl::focusInEvent(QFocusEvent* e) {
    QTableView::focusInEvent(e);
    // The whole viewport is repainted, since the focus frame is drawn only while the grid has the
    // focus.
    viewport()->update();
}

void CVnGridListCtrl::focusOutEvent(QFocusEvent* e) {
    QTableView::focusOutEvent(e);
    viewport()->update();
}

void CVnGridListCtrl::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    viewport()->update();
}

void CVnGridListCtrl::ClearSelectionOfAllRows() { selectionModel()->clearSelection(); }

bool CVnGridListCtrl::event(QEvent* e) {
    // Tab moves the current cell, then the focus moves on as usual.
    if (e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        // OnKeyDown runs before the base class handles the key; the event is not consumed.
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) OnKeyDown(key->key(), key->modifiers());
    }
    return QTableView::event(e);
}

bool CVnGridListCtrl::viewportEvent(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        const int id = ToolTipIdAt(help->pos());
        // Id 0 means the text fits, so any tooltip shown is hidden.
        if (id == 0) {
            QToolTip::hideText();
        } else {
            // Ids pack row * 1024 + column + 1: id 2051 gives row 2, column 2; passing the cell's
            // rectangle hides the tip once the pointer leaves that cell.
            const int row = (id - 1) / 1024, column = (id - 1) % 1024;
            QToolTip::showText(help->globalPos(), ToolTipText(id), viewport(), GetCellRect(row, column));
        }
        // Every tooltip event is consumed, so the base class never shows its own.
        return true;
    }
    return QTableView::viewportEvent(e);
}

void CVnGridListCtrl::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
            // Left and Right move between cells instead of the view's own column navigation.
            OnKeyDown(e->key(), e->modifiers());
            e->accept();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter edits only when the grid takes it before its dialog.
            if (m_flags & GLC_ENTEREDITS) {
                OnKeyDown(e->key(), e->modifiers());
                e->accept();
            } else {
                // Ignored, so the key reaches the parent, e.g. a dialog's default button.
                e->ignore();
            }
            return;
        case Qt::Key_Escape:
            // The selection goes; the dialog then has the key too.
            OnKeyDown(e->key(), e->modifiers());
            e->ignore();
            return;
        default:
            QTableView::keyPressEvent(e);
    }
}

void CVnGridListCtrl::OnKeyDown(int key, Qt::KeyboardModifiers modifiers) {
    switch (key) {
        case Qt::Key_Tab:
            // Tab with Shift moves left, like Backtab.
            MoveCurrentCell(!(modifiers & Qt::ShiftModifier), modifiers);
            break;
        case Qt::Key_Backtab:
            MoveCurrentCell(false, modifiers);
            break;
        case Qt::Key_Right:
        case Qt::Key_Left:
            MoveCurrentCell(key == Qt::Key_Right, modifiers);
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Needs a focused row and a current cell; with full-row selection the current column
            // is -1, so Enter does nothing.
            if (GetFocusedItem() >= 0 && m_currentColumn >= 0) EditCell(GetFocusedItem(), m_currentColumn);
            break;
        case Qt::Key_Escape:
            ClearSelectionOfAllRows();
            break;
        default:
            break;
    }
}

void CVnGridListCtrl::MoveCurrentCell(bool right, Qt::KeyboardModifiers modifiers) {
    const int row = GetFocusedItem();
    const int column = m_currentColumn;
    // From no cell (always so when whole rows are selected) the move only
    // clears the selection.
    if (row < 0 || column < 0) {
        ClearSelectionOfAllRows();
        return;
    }
    const bool header = m_flags & GLC_ROWHEADER;
    // Nothing moves past the last column, nor left of column 0, or of column 1 when column 0 is a
    // row header.
    if (right ? column >= GetColumnCount() - 1 : column <= (header ? 1 : 0)) return;
    const QRect cell = GetCellRect(row, column);
    // The target is found 2 pixels beyond the cell's edge by position: a cell at x = 100, 80 wide,
    // probes x = 182 going right and x = 98 going left.
    const QPoint beside =
        right ? QPoint(cell.x() + cell.width() + 2, cell.y() + 2) : QPoint(cell.x() - 2, cell.y() + 2);
    const int target = GetColumnAtPoint(row, beside);
    if (target < 0 || (header && target == 0)) return;
    ClearSelectionOfAllRows();
    EnsureCellVisible(row, target);
    // A click on the cell, which must not start an edit.
    m_suppressNextEdit = true;
    const QRect to = GetCellRect(row, target);
    // Two pixels into the target cell, but never beyond its width, so a 1-pixel cell is hit at its
    // x.
    const QPoint at(to.x() + std::min(2, std::max(0, to.width() - 1)), to.y() + 2);
    // Ctrl and Shift are kept, so the simulated click extends or toggles the selection as a real
    // click would.
    const Qt::KeyboardModifiers keys = modifiers & (Qt::ControlModifier | Qt::ShiftModifier);
    QMouseEvent press(QEvent::MouseButtonPress, at, viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, keys);
    QCoreApplication::sendEvent(viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, viewport()->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        keys);
    QCoreApplication::sendEvent(viewport(), &release);
    m_suppressNextEdit = false;
}
