#pragma once
// Case and character classes of ASCII, the same under every locale. Names of
// tables, columns, sections, keys and play types are ASCII, and the C
// library's tolower, toupper and isspace follow the user's locale: under a
// Turkish one 'I' lower-cases to itself, so "INGAME" and "ingame" would
// differ. Name handling uses these and nothing else.

#include <string>
#include <string_view>

constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr bool IsAsciiSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
constexpr bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsAsciiAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool IsAsciiAlnum(char c) { return IsAsciiAlpha(c) || IsAsciiDigit(c); }
// Not empty, and nothing but 0-9: a jersey number as a scorer types it.
constexpr bool IsAllAsciiDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!IsAsciiDigit(c)) return false;
    return true;
}

// Equal when only the case of ASCII letters differs; other bytes compare as
// they are.
bool EqualsNoCase(std::string_view a, std::string_view b);
std::string ToUpperAscii(std::string s);
std::string ToLowerAscii(std::string s);
