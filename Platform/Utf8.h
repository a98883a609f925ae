#pragma once
// Lengths of UTF-8 text as a reader counts them: in letters, not bytes. The
// season's columns bound their texts in letters, and a report pads a cell to
// a width in letters.

#include <cstddef>
#include <string_view>

// The letters (code points) of a UTF-8 text: every byte but a continuation.
constexpr size_t Utf8Length(std::string_view text) {
    size_t n = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}
