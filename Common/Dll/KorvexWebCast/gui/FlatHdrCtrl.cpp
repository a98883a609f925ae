/*
 * Makes a grid header that handles its own column clicks instead of Qt's. A left press away from
 * the resize margins records the item in m_pressed. The left release sends that recorded item to
 * the grid's OnColumnClick, wherever the release lands. Tooltip events show an item's full text
 * only when the text is wider than its section.
 */
#include "Common/Dll/KorvexWebCast/gui/FlatHdrCtrl.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>

#include "Common/Dll/KorvexWebCast/gui/VnGridListCtrl.h"

CFlatHdrCtrl::CFlatHdrCtrl(CVnGridListCtrl* grid) : QHeaderView(Qt::Horizontal, grid), m_grid(grid) {
    // Flat items: the header draws no pressed buttons itself, but lights
    // the item under the mouse.
    setSectionsClickable(false);
    // Hover lighting needs the mouse tracking and WA_Hover set below, since no section is ever
    // drawn as selected.
    setHighlightSections(false);
    setSectionsMovable(false);
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

int CFlatHdrCtrl::ItemAwayFromEdges(const QPoint& point) const {
    const int item = logicalIndexAt(point);
    if (item < 0) return -1;
    // With a margin of 4 and a section spanning x 100 to 180, x 102 gives -1 while x 150 gives the
    // item.
    const int margin = style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, this);
    const int left = sectionViewportPosition(item), right = left + sectionSize(item);
    if (point.x() < left + margin || point.x() > right - margin) return -1;
    return item;
}

void CFlatHdrCtrl::mousePressEvent(QMouseEvent* e) {
    // The base handles the press first, so dragging a section edge still resizes it.
    QHeaderView::mousePressEvent(e);
    if (e->button() != Qt::LeftButton) return;
    m_pressed = ItemAwayFromEdges(e->position().toPoint());
    // Repainted so the pressed item is drawn as pressed.
    if (m_pressed >= 0) viewport()->update();
}

void CFlatHdrCtrl::mouseReleaseEvent(QMouseEvent* e) {
    QHeaderView::mouseReleaseEvent(e);
    // A press that started on an edge or outside any item leaves m_pressed at -1, and its release
    // reports nothing.
    if (e->button() != Qt::LeftButton || m_pressed < 0) return;
    const int item = m_pressed;
    // Reset before the grid is told, so code the grid runs sees no item pressed.
    m_pressed = -1;
    viewport()->update();
    if (m_grid) m_grid->OnColumnClick(item);
}

QString CFlatHdrCtrl::ItemToolTip(int item) const {
    if (!model() || item < 0 || item >= count()) return QString();
    const QString text = model()->headerData(item, orientation(), Qt::DisplayRole).toString();
    if (fontMetrics().horizontalAdvance(text) <= sectionSize(item)) return QString();
    // A long text is cut to kTipChars characters.
    return text.left(CVnGridListCtrl::kTipChars);
}

bool CFlatHdrCtrl::viewportEvent(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        const int item = logicalIndexAt(help->pos());
        const QString tip = ItemToolTip(item);
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, viewport());
        // Returning true keeps the base header from showing a tooltip of its own.
        return true;
    }
    return QHeaderView::viewportEvent(e);
}
