/*
 * Encodes bytes as padded Base64 three at a time, and decodes by gathering 6-bit values into
 * 24-bit groups that yield three bytes each. Padding and a short last group are checked only after
 * the whole text has been read.
 */
#include "Platform/Base64.h"

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Gives a character's 6-bit value, or -1 for anything outside the alphabet; '=' and blanks are
// dealt with before this is called.
int Sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

std::string Base64Encode(const uint8_t* input, size_t length) {
    std::string out;
    // Each started group of three bytes gives four characters: 4 bytes reserve (4+2)/3*4 = 8.
    out.reserve((length + 2) / 3 * 4);
    for (size_t i = 0; i < length; i += 3) {
        // Missing bytes of a short tail count as 0, and their characters become '='. For example,
        // the single byte 0x4D gives v = 0x4D0000, indices 19 and 16, and so "TQ==".
        const uint32_t b1 = i + 1 < length ? input[i + 1] : 0;
        const uint32_t b2 = i + 2 < length ? input[i + 2] : 0;
        const uint32_t v = (uint32_t(input[i]) << 16) | (b1 << 8) | b2;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += i + 1 < length ? kAlphabet[(v >> 6) & 63] : '=';
        out += i + 2 < length ? kAlphabet[v & 63] : '=';
    }
    return out;
}

bool Base64Decode(const std::string& text, std::string& out, EBase64Text form) {
    const bool xml = form == EBase64Text::eXmlContent;
    out.clear();
    out.reserve(text.size() / 4 * 3);
    uint32_t bits = 0;
    int count = 0, padding = 0;
    for (char c : text) {
        if (xml && (c == ' ' || c == '\t' || c == '\r' || c == '\n')) continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        const int v = Sextet(c);
        // Any character after an '=' is refused, so padding can only end the text.
        if (v < 0 || padding > 0) return false;
        bits = (bits << 6) | static_cast<uint32_t>(v);
        if (++count == 4) {
            out += static_cast<char>((bits >> 16) & 0xFF);
            out += static_cast<char>((bits >> 8) & 0xFF);
            out += static_cast<char>(bits & 0xFF);
            bits = 0;
            count = 0;
        }
    }
    // A lone leftover sextet cannot make a byte, and padding must complete the last group. "TQ="
    // has count 2 and padding 1, which is not 4, so it fails.
    if (count == 1 || padding > 2 || (padding > 0 && count + padding != 4)) return false;
    if (!xml && padding == 0 && count != 0) return false;
    // Two sextets hold 12 bits, and the top 8 are one byte; three hold 18, giving two bytes with
    // the low 2 bits dropped.
    if (count == 2) out += static_cast<char>((bits >> 4) & 0xFF);
    if (count == 3) {
        out += static_cast<char>((bits >> 10) & 0xFF);
        out += static_cast<char>((bits >> 2) & 0xFF);
    }
    return true;
}
