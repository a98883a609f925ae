/*
 * Tests the Base64 encoder and decoder. Encoding every prefix of a six-byte string covers each
 * tail length and is checked against known text, then decoded back. Decoding is tried in the
 * strict default form and in the XML-content form on good and malformed text. All 256 byte values
 * also round-trip.
 */
#include "Platform/Base64.h"

#include <gtest/gtest.h>

TEST(Base64, EncodesEveryTailLength) {
    const std::string bytes = "foobar";
    // expected[n] encodes the first n bytes: "f" alone gives "Zg" plus "==", and every third byte
    // completes a group of four characters.
    const char* expected[] = {"", "Zg==", "Zm8=", "Zm9v", "Zm9vYg==", "Zm9vYmE=", "Zm9vYmFy"};
    for (size_t n = 0; n <= bytes.size(); ++n) {
        const std::string text = Base64Encode(reinterpret_cast<const uint8_t*>(bytes.data()), n);
        EXPECT_EQ(text, expected[n]) << n;
        std::string back;
        ASSERT_TRUE(Base64Decode(text, back)) << text;
        EXPECT_EQ(back, bytes.substr(0, n));
    }
}

TEST(Base64, TheTwoFormsOfText) {
    struct Case {
        const char* text;
        bool strict;  // accepted as whole padded groups
        bool xml;     // accepted as XML content
        const char* bytes;
    };
    const Case cases[] = {
        {"Zm9vYg==", true, true, "foob"},
        {"Zm9vYg", false, true, "foob"},           // padding left off
        {" Zm9v\r\n Yg== ", false, true, "foob"},  // blanks between
        {"Zm9vY", false, false, ""},               // one character over a group
        {"Zm=9", false, false, ""},                // padding inside
        {"Zg===", false, false, ""},               // too much padding
        {"Zm9v!", false, false, ""},               // not of the alphabet
    };
    for (const Case& c : cases) {
        std::string out;
        // The same out is reused for both forms, so it is compared only when that form accepts the
        // text.
        EXPECT_EQ(Base64Decode(c.text, out), c.strict) << c.text;
        if (c.strict) {
            EXPECT_EQ(out, c.bytes) << c.text;
        }
        EXPECT_EQ(Base64Decode(c.text, out, EBase64Text::eXmlContent), c.xml) << c.text;
        if (c.xml) {
            EXPECT_EQ(out, c.bytes) << c.text;
        }
    }
    // Every byte value survives.
    std::string all;
    // Values from 128 up are stored through char, so the bytes above 127 are covered too.
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    std::string back;
    ASSERT_TRUE(Base64Decode(Base64Encode(reinterpret_cast<const uint8_t*>(all.data()), all.size()), back));
    EXPECT_EQ(back, all);
}
