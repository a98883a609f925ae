#pragma once
// The program's text (UTF-8) as Qt's widgets take it.

#include <QString>
#include <string>

inline QString ToQString(const std::string& text) { return QString::fromStdString(text); }
