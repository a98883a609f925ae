/*
 * Draws the mark fresh on each call into a transparent 32-pixel pixmap and wraps it as an icon;
 * nothing is cached.
 */
#include "Korvex/gui/KorvexBalanceImageList.h"

#include <QPainter>
#include <QPixmap>

QIcon CKorvexBalanceImageList::PassFail(bool pass) {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Green disc for pass, red for fail, inset 2 pixels; a white tick or two crossing strokes go
    // on top.
    p.setBrush(pass ? QColor(0x2E, 0x9E, 0x48) : QColor(0xC8, 0x2A, 0x2A));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(2, 2, 28, 28));
    p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (pass) {
        p.drawPolyline(QPolygonF({QPointF(9, 16.5), QPointF(14, 21.5), QPointF(23, 11)}));
    } else {
        p.drawLine(QPointF(11, 11), QPointF(21, 21));
        p.drawLine(QPointF(21, 11), QPointF(11, 21));
    }
    p.end();
    return QIcon(pixmap);
}
