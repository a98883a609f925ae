#pragma once
// The program's text (UTF-8) as Qt's widgets take it.

#include <QString>
#include <QTextDocument>
#include <string>

inline QString ToQString(const std::string& text) { return QString::fromStdString(text); }

// A name of the season's (a team's abbreviation) as the caption of a button
// or a tab, which take "&" as the mark of their Alt key: "A&M" shows as it
// is, and Alt+M is left to the window.
inline QString PlainCaption(const std::string& text) {
    return QString::fromStdString(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// A text that comes (in part) from outside, as a tool tip: Qt takes a tip
// that looks like markup for rich text, so such a tip is escaped and shows
// its characters as they are.
inline QString PlainToolTip(const std::string& text) {
    const QString tip = QString::fromStdString(text);
    return Qt::mightBeRichText(tip) ? "<p style=\"white-space:pre-wrap\">" + tip.toHtmlEscaped() + "</p>" : tip;
}
