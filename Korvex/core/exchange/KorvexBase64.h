#pragma once
// Base64 as RFC 4648 gives it: the standard alphabet, "=" padding, no line
// breaks. The upload text of a match is its file's bytes in this form.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class CKorvexBase64 {
public:
    // Allocates a buffer for the encoding of length input bytes (with room
    // for a closing zero) and returns the encoded length.
    static size_t CreateMatchingEncodingBuffer(size_t length, std::unique_ptr<char[]>& buffer);
    // Writes the encoding of length bytes into output (which has room for
    // it, as CreateMatchingEncodingBuffer gives) followed by a zero; returns
    // the encoded length.
    static size_t EncodeBuffer(const uint8_t* input, size_t length, char* output);

    static std::string Encode(const uint8_t* input, size_t length);
    static std::string Encode(const std::string& bytes) {
        return Encode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    // The bytes of a Base64 text; false for a text that is not one.
    static bool Decode(const std::string& text, std::string& bytes);
};
