/*
 * Formats and parses numbers alike in every locale. printf-style text runs under a C-locale scope,
 * and the rest uses to_chars and from_chars, which ignore the locale. The Whole parsers need the
 * entire trimmed text and leave value untouched on failure. The Leading parsers read a prefix and
 * fall back to a bound or 0. RoundedAsWritten rounds on decimal text, which AppendFixed prints.
 */
#include "Platform/Format.h"

#include "Platform/CLocaleScope.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

std::string FormatV(const char* fmt, va_list args) {
    CCLocaleScope scope;  // printf in the C locale, whatever the user's is
    char small[256];
    va_list copy;
    va_copy(copy, args);
    // vsnprintf consumes its va_list, so the first try uses a copy and the second the original. n
    // is the full length needed, and n < 0 is an encoding error.
    int n = std::vsnprintf(small, sizeof small, fmt, copy);
    va_end(copy);
    if (n < 0) return std::string();
    if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
    // Second pass sized exactly: n characters plus the NUL.
    std::vector<char> big(static_cast<size_t>(n) + 1);
    std::vsnprintf(big.data(), big.size(), fmt, args);
    return std::string(big.data(), static_cast<size_t>(n));
}

std::string Format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string s = FormatV(fmt, args);
    va_end(args);
    return s;
}

std::string FormatNumber(double value) {
    char buf[64];
    // Without a format, to_chars writes the shortest text that reads back to the same double.
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

namespace {

std::string_view TrimView(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && IsAsciiSpace(s[b])) ++b;
    while (e > b && IsAsciiSpace(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// Past a leading '+', which from_chars does not take, unless a '-' or
// another sign follows it.
std::string_view SkipPlus(std::string_view s) {
    // "+5" becomes "5". "+-5" and a lone "+" stay as they are, so from_chars rejects them.
    if (s.size() > 1 && s[0] == '+' && s[1] != '-' && s[1] != '+') s.remove_prefix(1);
    return s;
}

}  // namespace

bool ParseWholeInteger(std::string_view text, long long& value) {
    const std::string_view t = SkipPlus(TrimView(text));
    long long v = 0;
    const auto res = std::from_chars(t.data(), t.data() + t.size(), v);
    // Empty text, a value out of range and trailing characters all fail. " 42 " gives 42, while "4
    // 2" is false.
    if (t.empty() || res.ec != std::errc() || res.ptr != t.data() + t.size()) return false;
    value = v;
    return true;
}

bool ParseWholeNumber(std::string_view text, double& value) {
    const std::string_view t = SkipPlus(TrimView(text));
    double v = 0;
    const auto res = std::from_chars(t.data(), t.data() + t.size(), v);
    // from_chars accepts "inf" and "nan", so isfinite turns them away.
    if (t.empty() || res.ec != std::errc() || res.ptr != t.data() + t.size() || !std::isfinite(v)) return false;
    value = v;
    return true;
}

// Skips leading spaces, reads an optional sign and digits up to the first non-digit, and clamps
// the result to [low, high]. No digits gives 0, clamped.
long long ParseLeadingInteger(std::string_view text, long long low, long long high) {
    size_t i = 0;
    while (i < text.size() && IsAsciiSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && IsAsciiDigit(text[i]); ++i) {
        const int digit = text[i] - '0';
        // The check runs before value * 10 + digit. With high 2147483647 and digits "2147483648",
        // value 214748364 exceeds (2147483647 - 8) / 10 = 214748363, so the call returns high.
        if (!negative && value > (high - digit) / 10) return high;
        if (negative && -value < (low + digit) / 10) return low;
        value = value * 10 + digit;
    }
    value = negative ? -value : value;
    return value < low ? low : value > high ? high : value;
}

int ParseLeadingInt(std::string_view text) {
    return static_cast<int>(
        ParseLeadingInteger(text, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

double ParseLeadingDouble(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsAsciiSpace(text[i])) ++i;
    const std::string_view t = SkipPlus(text.substr(i));
    double value = 0;
    const auto res = std::from_chars(t.data(), t.data() + t.size(), value);
    // Reads the longest number prefix: "2.5kg" gives 2.5. No number, or one out of range or not
    // finite, gives 0.0.
    return res.ec == std::errc() && std::isfinite(value) ? value : 0.0;
}

std::string Trim(const std::string& s) { return std::string(TrimView(s)); }

double RoundedAsWritten(double value, int precision) {
    // Rounds half up on the magnitude, using its shortest decimal text instead of its binary
    // value. A value that is not finite, a precision outside 0..15, or a magnitude of 1e15 or more
    // is returned unchanged.
    if (!std::isfinite(value) || precision < 0 || precision > 15 || std::fabs(value) >= 1e15) return value;
    // The magnitude's shortest decimal text in fixed notation ("0.85",
    // "0.0625"); a value so small that it needs more than the buffer is
    // far below any half of the last digit.
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed);
    // The text only fails to fit for values far below 1, which round to a zero of the same sign.
    if (res.ec != std::errc()) return std::fabs(value) < 1 ? std::copysign(0.0, value) : value;
    std::string digits(buf, res.ptr);
    const size_t point = digits.find('.');
    // Already within precision: "0.0625" at 4 places is unchanged.
    if (point == std::string::npos || digits.size() - point - 1 <= static_cast<size_t>(precision)) return value;
    // Only the first dropped digit decides. "0.85" at 1 place sees '5' and goes up.
    const bool up = digits[point + 1 + static_cast<size_t>(precision)] >= '5';
    // Precision 0 drops the point as well.
    digits.resize(precision == 0 ? point : point + 1 + static_cast<size_t>(precision));
    if (up) {
        // Add one in the last kept place, carrying leftwards past the point.
        size_t i = digits.size();
        for (;;) {
            // The carry ran past every digit: "9.9" becomes "10.0".
            if (i == 0) {
                digits.insert(digits.begin(), '1');
                break;
            }
            char& c = digits[--i];
            if (c == '.') continue;
            if (c != '9') {
                ++c;
                break;
            }
            c = '0';
        }
    }
    double rounded = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), rounded);
    // copysign restores the sign, so -0.85 at 1 place gives -0.9.
    return std::copysign(rounded, value);
}

// Pre-rounds, then writes exactly `precision` places. If the text does not fit the buffer, it
// returns false and appends nothing.
bool AppendFixed(std::string& out, double value, int precision) {
    char buf[400];
    const auto res =
        std::to_chars(buf, buf + sizeof buf, RoundedAsWritten(value, precision), std::chars_format::fixed, precision);
    if (res.ec != std::errc()) return false;
    out.append(buf, res.ptr);
    return true;
}

void AppendWhole(std::string& out, long long value) {
    char buf[24];
    // 24 bytes hold any long long, whose text is at most 20 characters with the sign.
    out.append(buf, std::to_chars(buf, buf + sizeof buf, value).ptr);
}
