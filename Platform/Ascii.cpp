/*
 * Compares and converts ASCII letter case byte by byte through AsciiLower and AsciiUpper, leaving
 * every other byte unchanged.
 */
#include "Platform/Ascii.h"

bool EqualsNoCase(std::string_view a, std::string_view b) {
    // Strings of different lengths cannot match, since bytes are paired one to one.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

std::string ToUpperAscii(std::string s) {
    for (char& c : s) c = AsciiUpper(c);
    return s;
}

std::string ToLowerAscii(std::string s) {
    for (char& c : s) c = AsciiLower(c);
    return s;
}
