#pragma once
// printf-style formatting into std::string, always in the C locale: numbers
// written into SQL, files and reports must not pick up a user's decimal comma.

#include <cstdarg>
#include <string>

#include "Platform/Ascii.h"

std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string FormatV(const char* fmt, va_list args);

// Shortest round-trip text of a double in the C locale ("12.5", "3", "-0.25").
std::string FormatNumber(double value);

// Without ASCII blanks at either end (never the locale's idea of a blank).
std::string Trim(const std::string& s);
