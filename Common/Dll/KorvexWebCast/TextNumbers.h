#pragma once
// Numbers read from the start of a text the way the C library's atol and
// atof do (leading blanks, a sign, then digits up to the first other
// character; 0 when there are none), but always in the C locale and
// clamped instead of overflowing.

#include <charconv>
#include <cstdint>
#include <limits>
#include <string>

#include "Platform/Ascii.h"

inline size_t SkipBlanks(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && IsAsciiSpace(text[i])) ++i;
    return i;
}

inline long long ParseLeadingInteger(const std::string& text, long long low = std::numeric_limits<long long>::min(),
                                     long long high = std::numeric_limits<long long>::max()) {
    size_t i = SkipBlanks(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && IsAsciiDigit(text[i]); ++i) {
        const int digit = text[i] - '0';
        if (!negative && value > (high - digit) / 10) return high;
        if (negative && -value < (low + digit) / 10) return low;
        value = value * 10 + digit;
    }
    value = negative ? -value : value;
    return value < low ? low : value > high ? high : value;
}

inline int ParseLeadingInt(const std::string& text) {
    return static_cast<int>(
        ParseLeadingInteger(text, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

inline double ParseLeadingDouble(const std::string& text) {
    size_t i = SkipBlanks(text);
    if (i < text.size() && text[i] == '+') ++i;
    double value = 0;
    const auto result = std::from_chars(text.data() + i, text.data() + text.size(), value);
    return result.ec == std::errc() ? value : 0.0;
}
