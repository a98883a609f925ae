/*
 * Encodes and decodes Base64 through the platform's Base64Encode and Base64Decode; the buffer
 * helpers size and fill a raw char array that ends with a zero.
 */
#include "Korvex/core/exchange/KorvexBase64.h"

#include <cstring>

#include "Platform/Base64.h"

size_t CKorvexBase64::CreateMatchingEncodingBuffer(size_t length, std::unique_ptr<char[]>& buffer) {
    // Three bytes give four characters and a partial group is rounded up, so 4 bytes give (6 / 3)
    // * 4 = 8.
    const size_t encoded = (length + 2) / 3 * 4;
    buffer = std::make_unique<char[]>(encoded + 1);
    return encoded;
}

size_t CKorvexBase64::EncodeBuffer(const uint8_t* input, size_t length, char* output) {
    const std::string text = Base64Encode(input, length);
    std::memcpy(output, text.data(), text.size());
    output[text.size()] = '\0';
    return text.size();
}

std::string CKorvexBase64::Encode(const uint8_t* input, size_t length) { return Base64Encode(input, length); }

bool CKorvexBase64::Decode(const std::string& text, std::string& bytes) { return Base64Decode(text, bytes); }
