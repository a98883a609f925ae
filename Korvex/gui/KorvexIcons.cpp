/*
 * Paints a text label, centred in bold, on a rounded face of the given colour with a darker
 * border, into a transparent pixmap drawn at double resolution, and returns it as an icon.
 */
#include "Korvex/gui/KorvexIcons.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>

QIcon KorvexTextIcon(const QString& text, const QColor& face) {
    // Twice the shown size, so the icon stays sharp on dense screens.
    const QSize size(58, 36);
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(face.darker(160), 2));
    p.setBrush(face);
    p.drawRoundedRect(QRectF(1, 1, size.width() - 2, size.height() - 2), 7, 7);
    QFont font("DejaVu Sans");
    font.setBold(true);
    // Labels over three characters get the smaller size: "Undo" is drawn at 15 pixels, "Sub" at
    // 19.
    font.setPixelSize(text.size() > 3 ? 15 : 19);
    p.setFont(font);
    p.setPen(face.lightness() > 128 ? QColor(0x1A, 0x1A, 0x1A) : Qt::white);
    p.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, text);
    p.end();
    // Ratio 2 makes the 58×36 pixmap lay out as 29×18 logical pixels.
    pixmap.setDevicePixelRatio(2.0);
    return QIcon(pixmap);
}
