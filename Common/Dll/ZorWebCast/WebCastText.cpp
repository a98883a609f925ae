/*
 * Encodes outgoing text. A small UTF-8 decoder feeds the conversion of markup to ISO-8859-1. Form
 * encoding and URL path encoding share one percent-escape helper and differ only in which bytes
 * pass unchanged.
 */
#include "Common/Dll/ZorWebCast/WebCastText.h"

#include "Platform/Format.h"

namespace {

const char kHex[] = "0123456789ABCDEF";

void AppendPercent(std::string& out, unsigned char c) {
    out += '%';
    // High nibble, then low: 0xE9 gives "%E9".
    out += kHex[c >> 4];
    out += kHex[c & 15];
}

bool IsUnreserved(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

// The code point of the UTF-8 sequence at text[i] (advancing i); -1 for
// bytes that are not UTF-8.
long NextCodePoint(const std::string& text, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = byte(i);
    // The lead byte sets the number of continuation bytes; a stray continuation byte (0x80–0xBF)
    // or a byte from 0xF8 up is invalid.
    int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    // A sequence cut short at the end of the text consumes only its lead byte, giving one '?' and
    // decoding the rest afresh.
    if (extra < 0 || i + size_t(extra) >= text.size()) {
        ++i;
        return -1;
    }
    // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for 1, 2 or 3
    // continuation bytes.
    long cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        if ((byte(i + size_t(k)) & 0xC0) != 0x80) {
            ++i;
            return -1;
        }
        cp = (cp << 6) | (byte(i + size_t(k)) & 0x3F);
    }
    // An overlong form is rejected only after its bytes are consumed: C0 80 decodes to 0, below
    // 0x80, and gives a single '?'.
    static const long kLowest[] = {0, 0x80, 0x800, 0x10000};
    i += size_t(extra) + 1;
    // Surrogates and values above U+10FFFF are not characters and are rejected too.
    return cp < kLowest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) ? -1 : cp;
}

}  // namespace

std::string MarkupToLatin1(const std::string& utf8, bool asciiOnly) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const long cp = NextCodePoint(utf8, i);
        if (cp < 0)
            out += '?';
        else if (cp < (asciiOnly ? 0x80 : 0x100))
            out += static_cast<char>(cp);
        else
            out += Format("&#%ld;", cp);
    }
    return out;
}

std::string FormEncode(const std::string& value) {
    std::string out;
    out.reserve(value.size());
    for (unsigned char c : value) {
        if (c == ' ')
            out += '+';
        else if ((IsUnreserved(c) && c != '~') || c == '*')
            out += static_cast<char>(c);
        else
            AppendPercent(out, c);
    }
    return out;
}

std::string FormEncodeFields(const std::string& query, const std::vector<std::string>& keys) {
    std::vector<size_t> starts;
    size_t from = 0;
    for (const auto& key : keys) {
        // Each key is searched for after the previous "&KEY=", so the keys must appear in the
        // given order.
        const size_t at = query.find("&" + key + "=", from);
        if (at == std::string::npos) return query;
        starts.push_back(at);
        from = at + key.size() + 2;
    }
    // The first field must start the query; any text before it, or an empty key list, returns the
    // query unchanged.
    if (starts.empty() || starts.front() != 0) return query;
    std::string out;
    for (size_t k = 0; k < keys.size(); ++k) {
        const size_t value = starts[k] + keys[k].size() + 2;
        // A value runs up to the next key's field, so an '&' inside it is encoded: "&a=x y&b=1&2"
        // with keys a, b gives "&a=x+y&b=1%262".
        const size_t end = k + 1 < keys.size() ? starts[k + 1] : query.size();
        out += "&" + keys[k] + "=" + FormEncode(query.substr(value, end - value));
    }
    return out;
}

std::string UrlEncodePath(const std::string& path) {
    std::string out;
    out.reserve(path.size());
    for (unsigned char c : path) {
        // '/' stays so the segments of a path survive: "my dir/a b.htm" becomes
        // "my%20dir/a%20b.htm".
        if (IsUnreserved(c) || c == '/')
            out += static_cast<char>(c);
        else
            AppendPercent(out, c);
    }
    return out;
}
