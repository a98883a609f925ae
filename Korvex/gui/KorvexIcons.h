#pragma once
// The program's own toolbar icons: a short word or sign drawn on a tinted
// button face, so every button reads without a picture file.

#include <QColor>
#include <QIcon>
#include <QString>

QIcon KorvexTextIcon(const QString& text, const QColor& face = QColor(0xE4, 0xEA, 0xF2));
