#pragma once
// Base64 (RFC 4648, standard alphabet, padded) for the upload text of a
// match and for binary values inside XML.

#include <cstddef>
#include <cstdint>
#include <string>

// The padded encoding of length bytes, without line breaks.
std::string Base64Encode(const uint8_t* input, size_t length);

enum class EBase64Text {
    // Whole padded groups of four and nothing else.
    eStrict,
    // As XML carries it: blanks between the characters are skipped and the
    // padding of the last group may be left off.
    eXmlContent,
};

// The bytes of a Base64 text; false (out empty or partial) for a text that
// is not one.
bool Base64Decode(const std::string& text, std::string& out, EBase64Text form = EBase64Text::eStrict);
