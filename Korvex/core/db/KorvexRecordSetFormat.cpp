// The record set's values as text: a stored date in its short form, a number
// with its decimals, a value in its field's display form ("%.3f", "%s").

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <string_view>

#include "Korvex/core/db/KorvexRecordSet.h"
#include "Platform/Ascii.h"
#include "Platform/Format.h"

namespace {

// The year, month and day at the start of a stored date ("2026-09-12",
// perhaps followed by a time): up to four digits, then up to two and two,
// joined by '-'.
bool ReadStoredDate(const std::string& text, long long& y, long long& m, long long& d) {
    size_t at = 0;
    while (at < text.size() && IsAsciiSpace(text[at])) ++at;
    auto part = [&](size_t most, long long& into) {
        size_t end = at;
        while (end < text.size() && end - at < most && IsAsciiDigit(text[end])) ++end;
        if (end == at) return false;
        into = ParseLeadingInteger(std::string_view(text).substr(at, end - at));
        at = end;
        return true;
    };
    auto dash = [&] { return at < text.size() && text[at++] == '-'; };
    return part(4, y) && dash() && part(2, m) && dash() && part(2, d);
}

// printf of one value with a pattern made by FormatValue (hence not a literal).
std::string PrintOne(const char* pattern, ...) {
    va_list args;
    va_start(args, pattern);
    std::string s = FormatV(pattern, args);
    va_end(args);
    return s;
}

// The plain forms tables print by the thousand, written without printf:
// "%d" and "%i" (no flags, width or precision), "%.Nf" of a finite number
// (AppendFixed: a half rounded up) and "%s". False for any other.
bool AppendPlainForm(std::string& out, const std::string& pattern, char conv, const CKorvexVariant& v) {
    if (pattern == "%" && (conv == 'd' || conv == 'i')) {
        AppendWhole(out, static_cast<long long>(v.AsInt64()));
        return true;
    }
    if (pattern == "%" && conv == 's') {
        out += v.AsString().c_str();  // as far as printf's "%s" reads it
        return true;
    }
    if (pattern.size() > 2 && pattern[1] == '.' && (conv == 'f' || conv == 'F')) {
        const double value = v.AsDouble();
        int precision = 0;
        const auto [end, ec] = std::from_chars(pattern.data() + 2, pattern.data() + pattern.size(), precision);
        return std::isfinite(value) && ec == std::errc() && end == pattern.data() + pattern.size() &&
               AppendFixed(out, value, precision);
    }
    return false;
}

// Applies a display form such as "%.3f" or "%s" to a value. Only one
// conversion is used, and the value is converted to what it asks for, so a
// form that does not fit the value ("%.3d" of a real number) cannot misread it.
std::string FormatValue(const std::string& form, const CKorvexVariant& v) {
    std::string out;
    // The forms of nearly every cell, "%.Nf" and "%s", told at a glance:
    // written as AppendPlainForm writes them.
    if (form.size() == 4 && form[0] == '%' && form[1] == '.' && IsAsciiDigit(form[2]) &&
        (form[3] == 'f' || form[3] == 'F')) {
        const double value = v.AsDouble();
        if (std::isfinite(value) && AppendFixed(out, value, form[2] - '0')) return out;
        out.clear();
    } else if (form.size() == 2 && form[0] == '%' && form[1] == 's') {
        out = v.AsString();
        out.resize(std::strlen(out.c_str()));  // as far as printf's "%s" reads it
        return out;
    }
    bool used = false;
    size_t i = 0;
    while (i < form.size()) {
        if (form[i] != '%') {
            out += form[i++];
            continue;
        }
        if (i + 1 < form.size() && form[i + 1] == '%') {
            out += '%';
            i += 2;
            continue;
        }
        size_t j = i + 1;
        std::string pattern = "%";
        while (j < form.size() && std::string_view("-+ #0").find(form[j]) != std::string_view::npos)
            pattern += form[j++];
        auto digits = [&](std::string& into) {
            size_t k = j;
            while (j < form.size() && IsAsciiDigit(form[j])) ++j;
            if (j > k) into = std::to_string(ParseLeadingInteger(form.substr(k, j - k), 0, 64));
        };
        std::string width, precision;
        digits(width);
        pattern += width;
        int places = 6;  // printf's decimals of an "f" form without a precision
        if (j < form.size() && form[j] == '.') {
            ++j;
            digits(precision);
            pattern += "." + (precision.empty() ? std::string("0") : precision);
            places = precision.empty() ? 0 : ParseLeadingInt(precision);
        }
        while (j < form.size() && std::string_view("hlLqjzt").find(form[j]) != std::string_view::npos) ++j;
        const char conv = j < form.size() ? form[j] : '\0';
        if (used || std::string_view("diouxXfFeEgGs").find(conv) == std::string_view::npos || conv == '\0') {
            out += form.substr(i, j + 1 - i);
            i = j + 1;
            continue;
        }
        used = true;
        i = j + 1;
        if (AppendPlainForm(out, pattern, conv, v)) continue;
        switch (conv) {
            case 'd':
            case 'i':
                out += PrintOne((pattern + "lld").c_str(), static_cast<long long>(v.AsInt64()));
                break;
            case 's':
                out += PrintOne((pattern + "s").c_str(), v.AsString().c_str());
                break;
            case 'o':
            case 'u':
            case 'x':
            case 'X':
                out += PrintOne((pattern + "ll" + conv).c_str(), static_cast<unsigned long long>(v.AsInt64()));
                break;
            case 'f':
            case 'F':
                // With a width or flags: the plain form's digits, a half rounded up.
                out += PrintOne((pattern + conv).c_str(), RoundedAsWritten(v.AsDouble(), places));
                break;
            default:
                out += PrintOne((pattern + conv).c_str(), v.AsDouble());
                break;
        }
    }
    return out;
}

}  // namespace

std::string CKorvexRecordSet::GetFieldValueAsString(const std::string& name, int decimals, long long dateFormat) const {
    const CKorvexVariant& v = m_rows.Value(m_rows.FindColumn(name));
    if (v.IsNull()) return std::string();
    if (dateFormat == kKorvexShortDate && v.IsString()) {
        long long y = 0, m = 0, d = 0;
        if (ReadStoredDate(v.AsString(), y, m, d)) return ::Format("%02lld/%02lld/%04lld", m, d, y);
    }
    if ((v.IsInt() || v.IsDouble()) && decimals > 0) {
        std::string out;
        if (AppendFixed(out, v.AsDouble(), std::min(decimals, 20))) return out;
        return ::Format("%.*f", std::min(decimals, 20), v.AsDouble());
    }
    return v.AsString();
}

std::string CKorvexRecordSet::Format(const std::string& name, int, const std::string& format) const {
    const std::string* form = &format;
    if (form->empty())
        if (const SField* f = FindField(name)) form = &f->format;
    if (form->empty()) return GetFieldValueAsString(name);
    return FormatValue(*form, m_rows.Value(m_rows.FindColumn(name)));
}
