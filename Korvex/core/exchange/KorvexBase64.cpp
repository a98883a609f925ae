#include "Korvex/core/exchange/KorvexBase64.h"

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

size_t CKorvexBase64::CreateMatchingEncodingBuffer(size_t length, std::unique_ptr<char[]>& buffer) {
    const size_t encoded = (length + 2) / 3 * 4;
    buffer = std::make_unique<char[]>(encoded + 1);
    return encoded;
}

size_t CKorvexBase64::EncodeBuffer(const uint8_t* input, size_t length, char* output) {
    size_t out = 0;
    size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        const uint32_t v = (uint32_t(input[i]) << 16) | (uint32_t(input[i + 1]) << 8) | input[i + 2];
        output[out++] = kAlphabet[(v >> 18) & 63];
        output[out++] = kAlphabet[(v >> 12) & 63];
        output[out++] = kAlphabet[(v >> 6) & 63];
        output[out++] = kAlphabet[v & 63];
    }
    if (i < length) {
        uint32_t v = uint32_t(input[i]) << 16;
        if (i + 1 < length) v |= uint32_t(input[i + 1]) << 8;
        output[out++] = kAlphabet[(v >> 18) & 63];
        output[out++] = kAlphabet[(v >> 12) & 63];
        output[out++] = i + 1 < length ? kAlphabet[(v >> 6) & 63] : '=';
        output[out++] = '=';
    }
    output[out] = '\0';
    return out;
}

std::string CKorvexBase64::Encode(const uint8_t* input, size_t length) {
    std::unique_ptr<char[]> buffer;
    size_t n = CreateMatchingEncodingBuffer(length, buffer);
    EncodeBuffer(input, length, buffer.get());
    return std::string(buffer.get(), n);
}

bool CKorvexBase64::Decode(const std::string& text, std::string& bytes) {
    bytes.clear();
    if (text.size() % 4 != 0) return false;
    bytes.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int pad = 0;
        uint32_t v = 0;
        for (size_t k = 0; k < 4; ++k) {
            const char c = text[i + k];
            int s = Sextet(c);
            if (c == '=' && last && k >= 2) {
                ++pad;
                s = 0;
            } else if (s < 0 || pad > 0) {
                return false;
            }
            v = (v << 6) | static_cast<uint32_t>(s);
        }
        bytes += static_cast<char>((v >> 16) & 0xFF);
        if (pad < 2) bytes += static_cast<char>((v >> 8) & 0xFF);
        if (pad < 1) bytes += static_cast<char>(v & 0xFF);
    }
    return true;
}
