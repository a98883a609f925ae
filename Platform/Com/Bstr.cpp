/*
 * Builds BSTRs on malloc with a byte count ahead of the characters, and converts between UTF-8,
 * wide text and ISO-8859-1 through one code-point decoder and one encoder. Bad input yields U+FFFD
 * instead of failing.
 */
#include "Platform/Com/Bstr.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace {

// A BSTR's byte length sits in the four bytes before its first character.
constexpr size_t kPrefix = sizeof(uint32_t) > alignof(OLECHAR) ? sizeof(uint32_t) : alignof(OLECHAR);

// The byte count follows the code point's size: U+00E9 gives 0xC3 0xA9.
void AppendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes the code point at text[i], advancing i; U+FFFD for a bad sequence.
uint32_t NextUtf8(const std::string& text, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char b = byte(i++);
    if (b < 0x80) return b;
    // The lead byte sets how many continuation bytes follow. 0xC0, 0xC1 and bytes from 0xF5 up are
    // refused, since they start only overlong or out-of-range forms.
    int more = b >= 0xF0 && b < 0xF5 ? 3 : b >= 0xE0 ? 2 : b >= 0xC2 && b < 0xE0 ? 1 : -1;
    if (more < 0) return 0xFFFD;
    // Keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07 for one, two or three continuations.
    uint32_t c = b & (0x3F >> more);
    for (int k = 0; k < more; ++k) {
        // A bad continuation byte is not consumed, so the next call starts at it.
        if (i >= text.size() || (byte(i) & 0xC0) != 0x80) return 0xFFFD;
        c = (c << 6) | (byte(i++) & 0x3F);
    }
    const uint32_t least[] = {0, 0x80, 0x800, 0x10000};
    // Refuses overlong forms, values past U+10FFFF and surrogates.
    if (c < least[more] || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) return 0xFFFD;
    return c;
}

}  // namespace

BSTR SysAllocStringLen(const OLECHAR* s, uint32_t len) {
    // Room for the prefix, len characters and a terminator.
    auto* block = static_cast<char*>(std::malloc(kPrefix + (size_t(len) + 1) * sizeof(OLECHAR)));
    if (!block) return nullptr;
    const uint32_t bytes = len * sizeof(OLECHAR);
    // The byte count goes in the last four bytes of the prefix, directly before the characters.
    std::memcpy(block + kPrefix - sizeof(uint32_t), &bytes, sizeof(bytes));
    auto* str = reinterpret_cast<OLECHAR*>(block + kPrefix);
    if (s)
        std::wmemcpy(str, s, len);
    else
        std::wmemset(str, 0, len);
    // The terminator is not counted in the length.
    str[len] = 0;
    return str;
}

BSTR SysAllocString(const OLECHAR* s) {
    return s ? SysAllocStringLen(s, static_cast<uint32_t>(std::wcslen(s))) : nullptr;
}

void SysFreeString(BSTR s) {
    // Frees from the block's start, so it takes only strings made by SysAllocStringLen.
    if (s) std::free(reinterpret_cast<char*>(s) - kPrefix);
}

uint32_t SysStringLen(BSTR s) {
    if (!s) return 0;
    uint32_t bytes = 0;
    std::memcpy(&bytes, reinterpret_cast<char*>(s) - sizeof(uint32_t), sizeof(bytes));
    return bytes / sizeof(OLECHAR);
}

std::wstring Utf8ToWide(const std::string& text) {
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) out += static_cast<wchar_t>(NextUtf8(text, i));
    return out;
}

std::string WideToUtf8(const std::wstring& text) {
    std::string out;
    out.reserve(text.size());
    for (wchar_t w : text) {
        auto c = static_cast<uint32_t>(w);
        // Surrogates and out-of-range wide values become U+FFFD.
        if (c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) c = 0xFFFD;
        AppendUtf8(out, c);
    }
    return out;
}

std::string WideCStringToUtf8(const wchar_t* text) { return text ? WideToUtf8(text) : std::string(); }

std::string BstrToUtf8(BSTR s) { return s ? WideToUtf8(std::wstring(s, SysStringLen(s))) : std::string(); }

BSTR Utf8ToBstr(const std::string& text) {
    std::wstring w = Utf8ToWide(text);
    return SysAllocStringLen(w.data(), static_cast<uint32_t>(w.size()));
}

std::string Utf8ToCodePage(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        uint32_t c = NextUtf8(text, i);
        // Code points below 0x100 are ISO-8859-1 bytes as they stand; any other, such as U+20AC,
        // becomes '?'.
        out += c < 0x100 ? static_cast<char>(c) : '?';
    }
    return out;
}

std::string CodePageToUtf8(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    // Each byte is its own code point, so 0xE9 becomes 0xC3 0xA9.
    for (char ch : text) AppendUtf8(out, static_cast<unsigned char>(ch));
    return out;
}
