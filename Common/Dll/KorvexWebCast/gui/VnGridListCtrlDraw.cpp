// Drawing the grid: each cell's background, grid lines, row header and
// marker, image, check box or text, and the focused row's dotted frame.

#include <QPainter>

#include "Common/Dll/KorvexWebCast/gui/VnGridListCtrl.h"
#include "Common/Dll/KorvexWebCast/gui/VnGridModel.h"

namespace {

// The system's edge width, by which column 0 reaches left.
constexpr int kEdge = 2;
// Side in pixels of the drawn check box square; its one-pixel black border leaves a 9-pixel inside
// for the tick.
constexpr int kCheckBox = 11;

}  // namespace

// Repaints at once, not on the next update, the union of the row's first and last cells, widened
// kEdge to the left so column 0's widened background is included; a row outside the model is
// ignored.
void CVnGridListCtrl::RedrawRow(int row) {
    if (!m_model->Has(row)) return;
    viewport()->repaint(GetCellRect(row, 0).united(GetCellRect(row, GetColumnCount() - 1)).adjusted(-kEdge, 0, 0, 0));
}

void CVnGridListCtrl::paintEvent(QPaintEvent* e) {
    // The base class paints the cells first, so the focus frame drawn afterwards lies on top of
    // them.
    QTableView::paintEvent(e);
    const int row = GetFocusedItem();
    if (row < 0) return;
    QPainter painter(viewport());
    DrawCellFocus(row, painter);
}

// Background before text, so the image, check box or text land over the fill, grid lines and row
// header.
void CVnGridListCtrl::DrawCell(int row, int column, QPainter& painter) {
    const QRect rect = GetCellRect(row, column);
    const bool highlighted = IsCellHighlighted(row, column);
    DrawCellBackground(row, column, rect, highlighted, painter);
    DrawCellText(row, column, rect, highlighted, painter);
}

void CVnGridListCtrl::DrawCellBackground(int row, int column, const QRect& rect, bool highlighted, QPainter& painter) {
    QRect fill = rect;
    if (column == 0) fill.setLeft(fill.left() - kEdge);
    painter.fillRect(fill, highlighted ? GetCellHighlightBkColor(row, column) : GetCellBkColor(row, column));

    // With both flags set no line is drawn at all, not even the closing ones; with one set, that
    // direction is drawn only at the edge, e.g. with GLC_NOHORZLINES and 3 rows only row 2 gets
    // its bottom line.
    const bool noHorz = (m_flags & GLC_NOHORZLINES) != 0, noVert = (m_flags & GLC_NOVERTLINES) != 0;
    if (!(noHorz && noVert)) {
        painter.setPen(m_gridLineColor);
        if (!noHorz || row == GetItemCount() - 1)
            painter.drawLine(rect.left() - 1, rect.bottom(), rect.right(), rect.bottom());
        if (!noVert || column == GetColumnCount() - 1)
            painter.drawLine(rect.right(), rect.top(), rect.right(), rect.bottom());
    }

    // A raised button face: the highlight colour fills the whole cell and stays visible one pixel
    // beyond the face's right and bottom, while the shadow lines run along the face's own right
    // and bottom edges.
    if (column == 0 && (m_flags & GLC_ROWHEADER)) {
        painter.fillRect(rect, m_buttonHighlight);
        const QRect face = rect.adjusted(0, 0, -1, -1);
        painter.fillRect(face, m_buttonFace);
        painter.setPen(m_buttonFace);
        painter.drawLine(face.topLeft(), face.topRight());
        painter.drawLine(face.topLeft(), face.bottomLeft());
        painter.setPen(m_buttonShadow);
        painter.drawLine(face.topRight(), face.bottomRight());
        painter.drawLine(face.bottomLeft(), face.bottomRight());
    }

    // Trace for a 20-pixel row: the inner height is 18, so q = 4, top = in.y + 4 and bottom = in.y
    // + 13; the loop draws columns 9, 7, 5, 3 and 1 pixels tall, a triangle 5 pixels wide.
    if (column == 0 && (m_flags & GLC_ROWMARKER) && row == GetFocusedItem()) {
        painter.setPen((m_flags & GLC_ROWHEADER) ? m_buttonText
                       : highlighted             ? GetCellHighlightTextColor(row, column)
                                                 : GetCellTextColor(row, column));
        const QRect in = rect.adjusted(1, 1, -1, -1);
        const int q = in.height() / 4;
        int x = in.x() + in.width() - q - 5;
        int top = in.y() + q, bottom = in.y() + q + in.height() / 2;
        // One-pixel columns, each one shorter at both ends: a triangle
        // pointing right.
        for (; top < bottom; ++x, ++top, --bottom) painter.drawLine(x, top, x, bottom - 1);
    }
}

void CVnGridListCtrl::DrawCellText(int row, int column, const QRect& rect, bool highlighted, QPainter& painter) {
    // Over a row header the text always uses the button text colour, whatever the highlight.
    const QColor color = column == 0 && (m_flags & GLC_ROWHEADER) ? m_buttonText
                         : highlighted                            ? GetCellHighlightTextColor(row, column)
                                                                  : GetCellTextColor(row, column);
    QString text;
    GetCellText(row, column, text);
    QRect area = rect;
    const int image = GetCellImage(row, column);
    // An image index outside the list draws nothing and takes no room; a drawn image is centred
    // vertically and pushes the text area right by its width.
    if (!m_images.empty() && image >= 0 && image < static_cast<int>(m_images.size())) {
        const QPixmap& pixmap = m_images[image];
        painter.drawPixmap(area.x(), area.y() + (area.height() - pixmap.height()) / 2, pixmap);
        area.setLeft(area.left() + pixmap.width());
    }

    // Only an exact, case-sensitive match with m_trueText or m_falseText becomes a box, centred in
    // the area left after the image; such cells never show their text.
    if ((m_flags & GLC_CHECKBOXES) && (text == m_trueText || text == m_falseText)) {
        const QRect box(area.x() + (area.width() - kCheckBox) / 2, area.y() + (area.height() - kCheckBox) / 2,
                        kCheckBox, kCheckBox);
        painter.fillRect(box, Qt::black);
        painter.fillRect(box.adjusted(1, 1, -1, -1),
                         highlighted ? GetCellHighlightBkColor(row, column) : GetCellBkColor(row, column));
        if (text == m_trueText) {
            // Seven strokes three pixels tall: down for three, up for four.
            painter.setPen(color);
            // The strokes span box.y + 2 (i = 6) down to box.y + 8 (i = 2), inside the 9-pixel
            // interior.
            const int x = box.x() + 2, y = box.y() + 4;
            const int drop[7] = {0, 1, 2, 1, 0, -1, -2};
            for (int i = 0; i < 7; ++i) painter.drawLine(x + i, y + drop[i], x + i, y + drop[i] + 2);
        }
        return;
    }

    const QFontMetrics metrics(font());
    const int blank = metrics.horizontalAdvance(QLatin1Char(' '));
    // One space of margin on the left and two on the right: with a 4-pixel space and a 50-pixel
    // area, the text gets x + 4 to x + 42. When the area is too narrow the ends are swapped: width
    // 10 gives a 2-pixel area from x + 2, width 6 puts the left end before the cell and nothing is
    // drawn.
    int left = area.x() + blank, right = area.x() + area.width() - 2 * blank;
    if (left > right) {
        std::swap(left, right);
        if (left < rect.x()) return;
    }
    const QRect textArea(left, area.y(), right - left, area.height());
    painter.setFont(font());
    painter.setPen(color);
    // The column's alignment, centred vertically on one line; a text too wide is cut with an
    // ellipsis, its whole text being left to the tooltip.
    painter.drawText(textArea, static_cast<int>(m_model->Alignment(column)) | Qt::AlignVCenter | Qt::TextSingleLine,
                     metrics.elidedText(text, Qt::ElideRight, textArea.width()));
}

void CVnGridListCtrl::DrawCellFocus(int row, QPainter& painter) {
    // The frame appears only while the grid has the focus, and only on the focused row.
    if (!hasFocus() || row != GetFocusedItem()) return;
    const bool header = m_flags & GLC_ROWHEADER;
    QRect rect;
    // A row-wide frame starts at column 1 when column 0 is a row header; without one it reaches
    // kEdge further left like column 0's background. Otherwise only the current cell is framed,
    // and no frame shows when there is no current cell or it is the header column.
    if ((m_flags & GLC_FULLROWSELECT) || ((m_flags & GLC_FIRSTCOLUMNSELECTSROW) && m_currentColumn == 0)) {
        rect = GetCellRect(row, header ? 1 : 0).united(GetCellRect(row, GetColumnCount() - 1));
        if (!header) rect.setLeft(rect.left() - kEdge);
    } else {
        if (m_currentColumn < 0 || (m_currentColumn == 0 && header)) return;
        rect = GetCellRect(row, m_currentColumn);
    }
    // Inset 2 pixels; a cell too small to keep any area gets no frame.
    rect.adjust(2, 2, -2, -2);
    if (rect.width() <= 0 || rect.height() <= 0) return;
    QPen pen(palette().color(QPalette::Text));
    pen.setStyle(Qt::DotLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Shrunk by one because drawRect's outline extends one pixel past the width and height.
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
}
