#pragma once
// The program's text (UTF-8) as Qt's widgets take it.

#include <QString>
#include <QTextDocument>
#include <string>

inline QString ToQString(const std::string& text) { return QString::fromStdString(text); }

// A text that comes (in part) from outside, as a tool tip: Qt takes a tip
// that looks like markup for rich text, so such a tip is escaped and shows
// its characters as they are.
inline QString PlainToolTip(const std::string& text) {
    const QString tip = QString::fromStdString(text);
    return Qt::mightBeRichText(tip) ? "<p style=\"white-space:pre-wrap\">" + tip.toHtmlEscaped() + "</p>" : tip;
}
