#pragma once
// printf-style formatting into std::string, always in the C locale: numbers
// written into SQL, files and reports must not pick up a user's decimal comma.

#include <cstdarg>
#include <limits>
#include <string>
#include <string_view>

#include "Platform/Ascii.h"

std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string FormatV(const char* fmt, va_list args);

// Shortest round-trip text of a double in the C locale ("12.5", "3", "-0.25").
std::string FormatNumber(double value);
// A figure rounded at precision decimals as a person rounds it: its decimal
// text (the shortest that reads back as the value: 0.85 for 17 / 20) with a
// 5 after the last digit kept rounding away from zero, returned as the
// nearest double, which printf's and to_chars's "%.Nf" then print with
// those digits. printf alone rounds the binary value, which lies a little
// above or below such a half: 0.85 printed 0.8 and 0.65 printed 0.7, and an
// exact half went to the even digit (2.25 printed 2.2). Values that need no
// rounding, that are not finite or too large for decimals come back as
// they are.
double RoundedAsWritten(double value, int precision);
// "%.Nf" and "%lld" as the C locale writes them, appended without printf
// (reports write them by the thousand); "%.Nf" rounded as RoundedAsWritten
// rounds. AppendFixed is false, appending nothing, where to_chars cannot (a
// value too long for its buffer).
bool AppendFixed(std::string& out, double value, int precision);
void AppendWhole(std::string& out, long long value);

// Numbers read from text, always in the C locale. Inside the running program
// the C library's strtod, atof, atoi and sscanf follow the user's locale (a
// decimal comma under a German one), so every number the program reads goes
// through these instead.
//
// The whole text, ASCII blanks around it and a leading '+' allowed, as one
// number; false (value unchanged) when anything else is there, when there is
// no number, or when it does not fit.
bool ParseWholeInteger(std::string_view text, long long& value);
bool ParseWholeNumber(std::string_view text, double& value);  // finite values only
// The number at the start of a text, read as atol and atof read it (leading
// blanks, a sign, then as much as forms a number; 0 when there is none), but
// clamped to [low, high] instead of overflowing.
long long ParseLeadingInteger(std::string_view text, long long low = std::numeric_limits<long long>::min(),
                              long long high = std::numeric_limits<long long>::max());
int ParseLeadingInt(std::string_view text);
double ParseLeadingDouble(std::string_view text);  // 0 for what is not finite

// Without ASCII blanks at either end (never the locale's idea of a blank).
std::string Trim(const std::string& s);
