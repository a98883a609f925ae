/*
 * Tests the competition text format and its helpers. Values are written with KorvexAppendValue
 * under a heading and a signature, then read back with KorvexParseText, to check escaping, NULL
 * handling and row layouts. Malformed texts must throw CKorvexTextError that names the right line
 * and reason. The parsers for whole numbers, reals, dates and clock times are checked against
 * their accepted and refused forms, and base64 is checked both ways.
 */
#include <gtest/gtest.h>

#include "Korvex/core/exchange/KorvexBase64.h"
#include "Korvex/core/exchange/KorvexCompetitionText.h"
#include "Korvex/core/exchange/KorvexImportCheck.h"
#include "Korvex/core/exchange/KorvexImportExportFileSections.h"

namespace {

using Value = CKorvexImportExportFileSections::Value;

// KorvexReadSignature sets body to the offset where the text after the signature starts, and the
// sections are parsed from there. Parse errors escape as exceptions, which is how the refused
// cases below catch them.
CKorvexImportExportFileSections Parse(const std::string& text) {
    CKorvexImportExportFileSections s;
    size_t body = 0;
    KorvexReadSignature(text, &body);
    KorvexParseText(text, body, s);
    return s;
}

}  // namespace

// Each value is one that would break the row layout if written raw. Every one must come back
// unchanged: NULL as no value, and the numbers as their AsString text.
TEST(CompetitionText, EveryEscapedCharacterAndNullRoundTrip) {
    std::vector<CKorvexVariant> values = {
        CKorvexVariant(),                                    // NULL
        CKorvexVariant(""),                                  // empty, not NULL
        CKorvexVariant("a\tb"),                              // would shift a column
        CKorvexVariant("line\r\nbreak\n"),                   // would end a row
        CKorvexVariant("]["),                                // would end or open a row
        CKorvexVariant("{}"),                                // would open a heading
        CKorvexVariant("back\\slash\\"),                     // the escape itself
        CKorvexVariant("\\N"),                               // the NULL mark as text
        CKorvexVariant(std::string("\x01\x07\x1F\x7F", 4)),  // control bytes
        CKorvexVariant("Łódź Štěpánková 日本"),              // UTF-8 kept as it is
        CKorvexVariant(-42),
        CKorvexVariant(0.125),
    };
    std::string text = KorvexTextSignature(kKorvexKindCompetition);
    std::vector<std::string> columns;
    for (size_t i = 0; i < values.size(); ++i) columns.push_back("C" + std::to_string(i));
    text += KorvexTextHeading("T", columns) + "\r\n[";
    for (size_t i = 0; i < values.size(); ++i) {
        if (i) text += '\t';
        KorvexAppendValue(text, values[i]);
    }
    text += "]\r\n";
    // Nothing of a value can break the row: one line for it, no raw control byte.
    const std::string row = text.substr(text.find('['));
    EXPECT_EQ(row.find('\x07'), std::string::npos);
    EXPECT_EQ(row.find('\n'), row.size() - 1);

    CKorvexImportExportFileSections s = Parse(text);
    ASSERT_EQ(s.GetNumSections(), 1);
    ASSERT_EQ(s.GetNumDataRecords(0), 1);
    const auto& got = s.GetSection(0).records[0].values;
    ASSERT_EQ(got.size(), values.size());
    EXPECT_FALSE(got[0].has_value());
    for (size_t i = 1; i < values.size(); ++i) {
        ASSERT_TRUE(got[i].has_value()) << i;
        EXPECT_EQ(*got[i], values[i].AsString()) << i;
    }
}

// A record's values are packed together: one changed, NULLed, filled or
// added leaves every other as it was.
TEST(CompetitionText, AValueChangedInARecordLeavesTheOthersAsTheyWere) {
    // The row of record 0 holds a NULL in B (\N) and an empty, non-NULL D, produced by the
    // trailing tab before the bracket.
    auto s =
        Parse(KorvexTextSignature(kKorvexKindCompetition) + "{T\tA\tB\tC\tD}\r\n[1\t\\N\tthree\t]\r\n[5\t6\t7\t8]");
    std::vector<Value> want = {"1", std::nullopt, "three", ""};
    // Field letters map to indices, so A is want[0] and D is want[3]. Record 1's D is checked
    // after every step, to show that a change to record 0 never spills into the next record.
    auto check = [&](const char* step) {
        for (size_t f = 0; f < want.size(); ++f)
            EXPECT_EQ(s.GetSectionValue(0, std::string(1, char('A' + f)), 0), want[f]) << step << ", field " << f;
        EXPECT_EQ(s.GetSectionData(0, "D", 1), "8") << step << ": the other record";
    };
    check("as read");
    // The steps lengthen a value, fill a NULL, NULL a value, set the last field, and then undo
    // each of these. Every kind of change therefore meets every field position.
    const struct {
        const char* field;
        Value value;
    } steps[] = {{"A", "a much longer first value"},
                 {"B", "filled"},
                 {"C", std::nullopt},
                 {"D", "last"},
                 {"A", ""},
                 {"B", std::nullopt},
                 {"C", "back"},
                 {"D", std::nullopt},
                 {"D", ""}};
    for (const auto& step : steps) {
        ASSERT_EQ(s.SetSectionData(0, step.field, 0, step.value), 1);
        want[static_cast<size_t>(step.field[0] - 'A')] = step.value;
        check(step.field);
    }
    // A field the section lacks is added, empty in the other records; the
    // values before it stay, a NULL last one included.
    ASSERT_EQ(s.SetSectionData(0, "D", 0, std::nullopt), 1);
    want[3] = std::nullopt;
    ASSERT_EQ(s.SetSectionData(0, "E", 1, Value("new")), 1);
    EXPECT_EQ(s.GetSectionValue(0, "E", 1), Value("new"));
    // F is added through record 0, so record 1 gets an empty F rather than a NULL one, and the E
    // set earlier in record 1 stays.
    ASSERT_EQ(s.SetSectionData(0, "F", 0, Value("six")), 1);
    EXPECT_EQ(s.GetSectionValue(0, "F", 1), Value(""));
    EXPECT_EQ(s.GetSectionValue(0, "E", 1), Value("new"));
    EXPECT_EQ(s.GetSectionData(0, "C", 1), "7");
    // Record 0 never set E, so its E is empty, while its F is "six".
    want.push_back("");
    want.push_back("six");
    for (size_t f = 0; f < want.size(); ++f)
        EXPECT_EQ(s.GetSectionValue(0, std::string(1, char('A' + f)), 0), want[f]) << "field " << f;
}

TEST(CompetitionText, RowsAdjacentOrOnePerLineReadAlike) {
    const std::string sig = KorvexTextSignature(kKorvexKindCompetition);
    auto a = Parse(sig + "{T\tA\tB}\r\n[1\tx][2\ty]\r\n[3\tz]\r\n");
    auto b = Parse(sig + "{T\tA\tB}\n[1\tx]\n[2\ty]\n\n[3\tz]");
    auto c = Parse(sig + "{T\tA\tB}[1\tx][2\ty][3\tz]");
    for (auto* s : {&a, &b, &c}) {
        ASSERT_EQ(s->GetNumDataRecords(0), 3);
        EXPECT_EQ(s->GetSectionData(0, "B", 2), "z");
    }
    // Line numbers count the text's lines, the signature being line 1.
    EXPECT_EQ(a.GetSection(0).records[2].line, 4);
    EXPECT_EQ(b.GetSection(0).records[2].line, 6);
}

// name becomes the test's name, line is the line the error must report, and reason is a part its
// message must contain.
struct SBadText {
    const char* name;
    std::string text;
    int line;
    const char* reason;
};

class CompetitionTextRefused : public ::testing::TestWithParam<SBadText> {};

TEST_P(CompetitionTextRefused, NamesLineAndReason) {
    const SBadText& bad = GetParam();
    try {
        Parse(bad.text);
        FAIL() << "accepted: " << bad.name;
    } catch (const CKorvexTextError& e) {
        EXPECT_EQ(e.Line(), bad.line) << bad.name;
        EXPECT_NE(std::string(e.what()).find(bad.reason), std::string::npos) << bad.name << ": " << e.what();
    }
}

const std::string kSig = "KORVEX\tCOMPETITION\t1\r\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, CompetitionTextRefused,
    ::testing::Values(SBadText{"no signature", "{T\tA}\r\n[1]\r\n", 1, "signature"},
                      SBadText{"other version", "KORVEX\tCOMPETITION\t2\r\n{T\tA}", 1, "version \"2\""},
                      SBadText{"signature only", "KORVEX\tCOMPETITION\t1", 1, "nothing but"},
                      SBadText{"too many values", kSig + "{T\tA\tB}\r\n[1\t2\t3]\r\n", 3, "3 values where"},
                      SBadText{"too few values", kSig + "{T\tA\tB}\r\n[1\t2]\r\n[1]\r\n", 4, "1 values where"},
                      SBadText{"unknown escape", kSig + "{T\tA}\r\n[a\\qb]", 3, "unknown escape"},
                      SBadText{"short hex escape", kSig + "{T\tA}\r\n[\\x4]", 3, "two hex digits"},
                      SBadText{"raw control byte", kSig + "{T\tA}\r\n[a\x01z]", 3, "control byte"},
                      SBadText{"raw bracket", kSig + "{T\tA}\r\n[a[b]", 3, "unescaped"},
                      SBadText{"line break in row", kSig + "{T\tA}\r\n[a\r\nb]", 3, "line ends"},
                      SBadText{"unterminated", kSig + "{T\tA}\r\n[abc", 3, "ends before"},
                      SBadText{"bad UTF-8", kSig + "{T\tA}\r\n[\xC3\x28]", 3, "UTF-8"},
                      SBadText{"escaped bad UTF-8", kSig + "{T\tA}\r\n[\\xC3]", 3, "UTF-8"},
                      SBadText{"NULL with text", kSig + "{T\tA}\r\n[\\Nx]", 3, "stand alone"},
                      SBadText{"row first", kSig + "[1]\r\n", 2, "before any heading"},
                      SBadText{"stray text", kSig + "{T\tA}\r\n[1] x", 3, "where a heading"},
                      SBadText{"heading without column", kSig + "{T}\r\n", 2, "names no column"}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so every other character
        // becomes '_'. For example, "too many values" becomes too_many_values.
        std::string n = info.param.name;
        for (char& c : n)
            if (!isalnum(static_cast<unsigned char>(c))) c = '_';
        return n;
    });

TEST(CompetitionText, ValueFormsOfTheColumns) {
    int64_t n = 0;
    // The most negative int64 is accepted, while one past INT64_MAX, a leading plus sign,
    // surrounding spaces, decimals and hex are all refused.
    EXPECT_TRUE(KorvexParseWhole("-9223372036854775808", n));
    EXPECT_EQ(n, INT64_MIN);
    for (const char* bad : {"", "-", "+1", " 1", "1 ", "1.0", "9223372036854775808", "0x10"})
        EXPECT_FALSE(KorvexParseWhole(bad, n)) << bad;
    double d = 0;
    EXPECT_TRUE(KorvexParseReal("0.125", d));
    EXPECT_EQ(d, 0.125);
    for (const char* bad : {"0,5", "inf", "nan", "1e999", ""}) EXPECT_FALSE(KorvexParseReal(bad, d)) << bad;
    // An empty value counts as a valid date-time. The leap day is accepted in 2024 but refused in
    // 2023.
    for (const char* ok : {"", "2024-02-29", "2026-09-05 19:30:00", "2026-09-05T19:30:00", "19:30", "23:59:59"})
        EXPECT_TRUE(KorvexIsIsoDateTime(ok)) << ok;
    for (const char* bad : {"2023-02-29", "2026-13-01", "09/05/2026", "24:00", "19:60", "2026-09-05 7:30"})
        EXPECT_FALSE(KorvexIsIsoDateTime(bad)) << bad;
    std::string iso;
    // A US m/d/yyyy date becomes a zero-padded ISO date, and an impossible day such as February 30
    // is refused.
    EXPECT_TRUE(KorvexUsDateToIso("9/5/2026", iso));
    EXPECT_EQ(iso, "2026-09-05");
    EXPECT_FALSE(KorvexUsDateToIso("02/30/2026", iso));
    // 12 AM maps to hour 00 and PM adds 12, and the AM/PM marker is matched regardless of case.
    EXPECT_TRUE(KorvexClockTimeToIso("8:00 PM", iso));
    EXPECT_EQ(iso, "20:00:00");
    EXPECT_TRUE(KorvexClockTimeToIso("12:05 am", iso));
    EXPECT_EQ(iso, "00:05:00");
    for (const char* bad : {"13:00 PM", "8 PM", "8:00 XM", "25:00"})
        EXPECT_FALSE(KorvexClockTimeToIso(bad, iso)) << bad;
}

TEST(Base64, StandardAlphabetPaddedAndDecodedBack) {
    // Each input is padded with '=' to a multiple of four characters: one leftover byte gives two
    // '=', two leftover bytes give one.
    const std::pair<const char*, const char*> vectors[] = {{"", ""},
                                                           {"f", "Zg=="},
                                                           {"fo", "Zm8="},
                                                           {"foo", "Zm9v"},
                                                           {"foob", "Zm9vYg=="},
                                                           {"fooba", "Zm9vYmE="},
                                                           {"foobar", "Zm9vYmFy"}};
    for (auto [plain, encoded] : vectors) {
        EXPECT_EQ(CKorvexBase64::Encode(plain), encoded);
        std::string back;
        ASSERT_TRUE(CKorvexBase64::Decode(encoded, back));
        EXPECT_EQ(back, plain);
    }
    // All 256 byte values encode to 86 groups, which is 344 characters. EncodeBuffer returns that
    // length and ends the text with a NUL, which is why the string built from the buffer has size
    // n.
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    std::unique_ptr<char[]> buffer;
    size_t n = CKorvexBase64::CreateMatchingEncodingBuffer(bytes.size(), buffer);
    EXPECT_EQ(CKorvexBase64::EncodeBuffer(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), buffer.get()),
              n);
    std::string encoded(buffer.get());
    EXPECT_EQ(encoded.size(), n);
    // The output has no line breaks and none of the characters from the URL-safe alphabet.
    EXPECT_EQ(encoded.find_first_of("\r\n-_"), std::string::npos);
    std::string back;
    ASSERT_TRUE(CKorvexBase64::Decode(encoded, back));
    EXPECT_EQ(back, bytes);
    // Rejected inputs include short or excess padding, data after padding, a character outside the
    // alphabet, and a second group after a padded one.
    for (const char* bad : {"Zg=", "Z===", "Zg=a", "Zm9v!A==", "Zg==Zg=="})
        EXPECT_FALSE(CKorvexBase64::Decode(bad, back)) << bad;
}
