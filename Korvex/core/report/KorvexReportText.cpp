/*
 * Turns numbers, stored dates and id lists into report text, always in the C locale and whatever
 * the user's locale is. The number formatters rebuild a printf conversion themselves: the common
 * plain forms go to AppendFixed or AppendWhole, and only flagged or widened forms reach Format,
 * with halves first rounded up by RoundedAsWritten. The date formatter checks the stored text
 * fully before it prints anything, so a bad field gives an empty result rather than a wrong date.
 * The id list functions use to_chars and from_chars, so no locale can add digit grouping.
 */
#include "Korvex/core/report/KorvexReportText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "Platform/Format.h"

std::string KorvexFormatDecimals(double value, int decimals, bool percent) {
    // NaN and infinities print as zero.
    if (!std::isfinite(value)) value = 0;
    // Decimals are clamped to 0..9, so -2 prints no decimals and 15 prints nine.
    decimals = decimals < 0 ? 0 : (decimals > 9 ? 9 : decimals);
    // Fixed notation without printf's cost or locale, a half rounded up.
    std::string out;
    // Format is only the fallback for when AppendFixed cannot write the value. It gets the value
    // already rounded, so both ways round a half up.
    if (!AppendFixed(out, value, decimals)) out = Format("%.*f", decimals, RoundedAsWritten(value, decimals));
    // A small negative rounds to "-0.00". Only '-', '0' and '.' remain, so the sign is dropped and
    // the result is "0.00".
    if (!out.empty() && out[0] == '-' && out.find_first_not_of("-0.") == std::string::npos)
        out.erase(0, 1);  // no negative zero
    // With no decimals there is no fraction, and the "0" must stay. Otherwise "0.250" becomes
    // ".250" and "-0.250" becomes "-.250".
    if ((percent || decimals == 3) && decimals > 0) {
        if (out.compare(0, 2, "0.") == 0)
            out.erase(0, 1);
        else if (out.compare(0, 3, "-0.") == 0)
            out.erase(1, 1);
    }
    return out;
}

namespace {

// The plain conversions, with no flags or width, that reports print by the
// thousand ("%.0f", "%.3f", "%d"), as printf prints them in the C locale but
// for a half, which rounds up as a person rounds it (RoundedAsWritten);
// false for any other form.
bool AppendPlainConversion(std::string& out, char conv, int precision, double value, bool whole) {
    // Only 'f' with an explicit precision is plain here. A bare "%f" falls through to the general
    // path.
    if ((conv == 'f' || conv == 'F') && precision >= 0) return AppendFixed(out, value, precision);
    // This path needs a whole value, which holds the cast below inside long long.
    if ((conv == 'd' || conv == 'i' || conv == 'u') && whole && precision < 0) {
        AppendWhole(out, static_cast<long long>(value));
        return true;
    }
    return false;
}

bool IsOneOf(char c, std::string_view set) { return set.find(c) != std::string_view::npos; }

}  // namespace

// Any later conversion in the form is copied out as text and not filled: "%d of %d" with 7 gives
// "7 of %d".
std::string KorvexFormatValue(const std::string& form, double value) {
    if (!std::isfinite(value)) value = 0;
    // Find the one conversion and rebuild it for the value.
    std::string out;
    bool used = false;
    for (size_t i = 0; i < form.size(); ++i) {
        if (form[i] != '%') {
            out += form[i];
            continue;
        }
        // "%%" is a literal percent and does not count as the conversion.
        if (i + 1 < form.size() && form[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        size_t j = i + 1;
        std::string flags;
        while (j < form.size() && IsOneOf(form[j], "-+ 0#")) flags += form[j++];
        int width = 0, precision = -1;
        // Widths and precisions are kept small whatever the form says.
        while (j < form.size() && form[j] >= '0' && form[j] <= '9')
            width = std::min(1000, width * 10 + (form[j++] - '0'));
        if (j < form.size() && form[j] == '.') {
            precision = 0;
            ++j;
            while (j < form.size() && form[j] >= '0' && form[j] <= '9')
                precision = std::min(1000, precision * 10 + (form[j++] - '0'));
        }
        while (j < form.size() && IsOneOf(form[j], "hlLqjzt")) ++j;
        // A form that ends in the middle of a conversion, or a conversion after the first, is
        // copied through as written, with its letter when there is one.
        if (j >= form.size() || used) {
            out += form.substr(i, j - i + (j < form.size() ? 1 : 0));
            i = j;
            continue;
        }
        width = width > 64 ? 64 : width;
        precision = precision > 20 ? 20 : precision;
        const char conv = form[j];
        // The value counts as whole only if it is integral and below 9e15 in size, so the cast to
        // long long cannot overflow.
        const bool whole = value == std::floor(value) && std::fabs(value) < 9e15;
        used = true;
        i = j;
        // Example: "%.0f" of 2.5 has no flags or width, so it takes the plain path and prints "3".
        if (flags.empty() && width == 0 && AppendPlainConversion(out, conv, precision, value, whole)) continue;
        std::string pattern = "%" + flags + (width ? std::to_string(width) : "");
        if ((conv == 'd' || conv == 'i' || conv == 'u') && whole) {
            // Length modifiers in the form were skipped. The value is always passed as long long,
            // so the pattern always ends in "lld".
            pattern += (precision >= 0 ? "." + std::to_string(precision) : "") + "lld";
            out += Format(pattern.c_str(), static_cast<long long>(value));
        } else if (conv == 'd' || conv == 'i' || conv == 'u') {
            // Example: "%.3d" of 0.25 becomes "%.3f" and prints "0.250". With no precision, six
            // decimals are used.
            pattern += "." + std::to_string(precision >= 0 ? precision : 6) + "f";
            out += Format(pattern.c_str(), value);
        } else if (IsOneOf(conv, "fF")) {
            // "%5.2f", "%4.2f": the plain form's digits, in the width asked.
            pattern += (precision >= 0 ? "." + std::to_string(precision) : "") + conv;
            // Example: "%5.2f" of 3.14159 formats RoundedAsWritten(3.14159, 2) as " 3.14".
            out += Format(pattern.c_str(), RoundedAsWritten(value, precision >= 0 ? precision : 6));
        } else if (IsOneOf(conv, "eEgG")) {
            pattern += (precision >= 0 ? "." + std::to_string(precision) : "") + conv;
            out += Format(pattern.c_str(), value);
        } else {
            // Any other conversion letter ('s', 'x', ...) prints the number in FormatNumber's form
            // and ignores the flags and width.
            out += FormatNumber(value);
        }
    }
    return out;
}

namespace {

const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
const char* const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

bool ReadNumber(const std::string& s, size_t at, size_t len, int& out) {
    if (at + len > s.size()) return false;
    // Every one of the len characters must be digits that from_chars consumes. "2024" reads, but
    // "20x4" and a field running past the end do not.
    auto res = std::from_chars(s.data() + at, s.data() + at + len, out);
    return res.ec == std::errc() && res.ptr == s.data() + at + len;
}

// 0 Sunday .. 6 Saturday.
int DayOfWeek(int y, int m, int d) {
    // January and February count as months of the previous year, so a leap day falls at the end of
    // that year. Example: 2024-03-01 gives (2024 + 506 - 20 + 5 + 2 + 1) % 7 = 5, a Friday.
    static const int t[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (m < 3) y -= 1;
    return (y + y / 4 - y / 100 + y / 400 + t[m - 1] + d) % 7;
}

// Gregorian rule: 1900 is not a leap year, 2000 is.
bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// A field of a date as "%0Nd" prints it (no sign: the fields are never negative).
void AppendPadded(std::string& out, int value, int width) {
    char buf[16];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    // Zeros are added until width is reached, and a wider number is not cut: 7 at width 2 gives
    // "07", and 2024 at width 1 stays "2024".
    for (int n = static_cast<int>(res.ptr - buf); n < width; ++n) out += '0';
    out.append(buf, res.ptr);
}

}  // namespace

std::string KorvexFormatDate(const std::string& stored, const std::string& form) {
    const std::string s = Trim(stored);
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, se = 0;
    bool hasDate = false, hasTime = false;
    size_t timeAt = std::string::npos;
    // A date is recognised only by dashes at positions 4 and 7. Anything else is read as a bare
    // time from the start.
    if (s.size() >= 10 && s[4] == '-' && s[7] == '-') {
        if (!ReadNumber(s, 0, 4, y) || !ReadNumber(s, 5, 2, mo) || !ReadNumber(s, 8, 2, d)) return std::string();
        static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        // The day is checked against the real month length: "2024-02-29" passes, but "2023-02-29"
        // and "2024-04-31" give an empty text.
        if (y < 1 || mo < 1 || mo > 12 || d < 1 || d > days[mo - 1] + (mo == 2 && IsLeap(y) ? 1 : 0))
            return std::string();
        hasDate = true;
        if (s.size() > 10) {
            // After the date only a space or 'T' may follow, and then a time is required.
            // "2024-01-05T" alone fails.
            if (s[10] != ' ' && s[10] != 'T') return std::string();
            timeAt = 11;
        }
    } else {
        timeAt = 0;
    }
    if (timeAt != std::string::npos) {
        if (s.size() < timeAt + 5 || s[timeAt + 2] != ':') return std::string();
        if (!ReadNumber(s, timeAt, 2, h) || !ReadNumber(s, timeAt + 3, 2, mi)) return std::string();
        if (s.size() >= timeAt + 8) {
            if (s[timeAt + 5] != ':' || !ReadNumber(s, timeAt + 6, 2, se)) return std::string();
            // Seconds may be followed by a fraction after '.'. The fraction is not read, and
            // anything else after the seconds is refused.
            if (s.size() > timeAt + 8 && s[timeAt + 8] != '.') return std::string();
        } else if (s.size() != timeAt + 5) {
            return std::string();
        }
        // A seconds value of 60 is allowed, which leaves room for a leap second.
        if (h > 23 || mi > 59 || se > 60) return std::string();
        hasTime = true;
    }
    if (!hasDate && !hasTime) return std::string();
    std::string out;
    for (size_t i = 0; i < form.size(); ++i) {
        // A lone '%' at the end of the form is copied as it is.
        if (form[i] != '%' || i + 1 >= form.size()) {
            out += form[i];
            continue;
        }
        const char c = form[++i];
        const bool needsDate = std::string_view("YymdebBaA").find(c) != std::string_view::npos;
        const bool needsTime = std::string_view("HIMSp").find(c) != std::string_view::npos;
        // A field the stored value does not have makes the whole result empty. For example, "%H"
        // applied to a plain date returns "".
        if ((needsDate && !hasDate) || (needsTime && !hasTime)) return std::string();
        switch (c) {
            case 'Y':
                AppendPadded(out, y, 4);
                break;
            case 'y':
                AppendPadded(out, y % 100, 2);
                break;
            case 'm':
                AppendPadded(out, mo, 2);
                break;
            case 'd':
                AppendPadded(out, d, 2);
                break;
            case 'e':
                AppendPadded(out, d, 1);
                break;
            case 'b':
                out.append(kMonths[mo - 1], 3);
                break;
            case 'B':
                out += kMonths[mo - 1];
                break;
            case 'a':
                out.append(kDays[DayOfWeek(y, mo, d)], 3);
                break;
            case 'A':
                out += kDays[DayOfWeek(y, mo, d)];
                break;
            case 'H':
                AppendPadded(out, h, 2);
                break;
            case 'I':
                // On the 12-hour clock, 0 shows as 12 and 13 shows as 01.
                AppendPadded(out, h % 12 == 0 ? 12 : h % 12, 2);
                break;
            case 'M':
                AppendPadded(out, mi, 2);
                break;
            case 'S':
                AppendPadded(out, se, 2);
                break;
            case 'p':
                out += h < 12 ? "am" : "pm";
                break;
            case '%':
                out += '%';
                break;
            // Unknown directives are written back unchanged, with their '%'.
            default:
                out += '%';
                out += c;
        }
    }
    return out;
}

std::string BuildCompIdArrayString(const std::vector<unsigned long>& ids, const std::string& separator) {
    std::string out;
    // 24 characters hold the 20 digits of the largest 64-bit unsigned long.
    char digits[24];
    for (size_t i = 0; i < ids.size(); ++i) {
        if (i) out += separator;
        out.append(digits, std::to_chars(digits, digits + sizeof digits, ids[i]).ptr);
    }
    return out;
}

int LoadDWordIdArrayFromString(const std::string& text, std::vector<unsigned long>& ids, const std::string& separator) {
    ids.clear();
    const std::string sep = separator.empty() ? std::string(",") : separator;
    size_t pos = 0;
    // The test uses <= so that the text after the last separator is read, even when that text is
    // empty. An empty input yields one empty item, which is skipped, so the result is 0.
    while (pos <= text.size()) {
        size_t end = text.find(sep, pos);
        if (end == std::string::npos) end = text.size();
        const std::string item = Trim(text.substr(pos, end - pos));
        unsigned long long n = 0;
        // For an unsigned target, from_chars accepts no sign. "-5", "+5" and a number too large
        // for unsigned long long all fail and are skipped.
        auto res = std::from_chars(item.data(), item.data() + item.size(), n);
        if (!item.empty() && res.ec == std::errc() && res.ptr == item.data() + item.size() && n >= 1 &&
            n <= 0xFFFFFFFFull)
            ids.push_back(static_cast<unsigned long>(n));
        pos = end + sep.size();
    }
    return static_cast<int>(ids.size());
}
