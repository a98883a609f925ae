#pragma once
// The grid's header: flat items that light up under the mouse; a click
// finished on an item goes to the grid's OnColumnClick, and an item whose
// text is cut shows it in a tooltip. User-interface thread.

#include <QHeaderView>

class CVnGridListCtrl;

class CFlatHdrCtrl : public QHeaderView {
public:
    explicit CFlatHdrCtrl(CVnGridListCtrl* grid);

    // The item pressed now; -1 for none.
    int PressedItem() const { return m_pressed; }
    // The tooltip of an item (at most 79 characters): its text when the
    // item is too narrow for it, else empty.
    QString ItemToolTip(int item) const;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    bool viewportEvent(QEvent* e) override;

private:
    // The item under a point, away from the edges where widths are dragged.
    int ItemAwayFromEdges(const QPoint& point) const;

    CVnGridListCtrl* m_grid;
    int m_pressed = -1;
};
