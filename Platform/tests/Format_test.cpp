/*
 * Tests the formatting and parsing helpers. Format is printf-style and its output may be longer
 * than 1000 characters. Numbers are written and read with a dot while the calling thread's locale
 * uses a comma. The case-insensitive and trimming helpers are checked as well. Paired parsers are
 * compared: one takes a whole text or nothing, the other reads only the leading number.
 */
#include "Platform/Format.h"

#include <gtest/gtest.h>
#include <locale.h>

TEST(Format, FormatsLikePrintf) {
    EXPECT_EQ(Format("%s_%d", "sbox", 12), "sbox_12");
    EXPECT_EQ(Format("%.3f", 0.25), "0.250");
    std::string longText(1000, 'x');
    // The 1000 characters plus two brackets give 1002, so the text must not be cut short.
    EXPECT_EQ(Format("<%s>", longText.c_str()).size(), 1002u);
}

TEST(Format, IgnoresTheUsersDecimalComma) {
    // A German locale must not turn 12.5 into "12,5" in SQL or reports.
    const char* names[] = {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8"};
    // Tries each name until newlocale succeeds; with none installed the test is skipped.
    locale_t other = locale_t(0);
    for (const char* n : names)
        if ((other = newlocale(LC_ALL_MASK, n, locale_t(0))) != locale_t(0)) break;
    if (other == locale_t(0)) GTEST_SKIP() << "no locale with a decimal comma installed";
    // uselocale changes only this thread; the previous locale is restored and the new one freed
    // afterwards.
    locale_t previous = uselocale(other);
    EXPECT_EQ(Format("%.1f", 12.5), "12.5");
    EXPECT_EQ(FormatNumber(12.5), "12.5");
    uselocale(previous);
    freelocale(other);
}

TEST(Format, NameHelpers) {
    EXPECT_TRUE(EqualsNoCase("Season", "SEASON"));
    EXPECT_FALSE(EqualsNoCase("SEASON", "SEASONS"));
    EXPECT_EQ(ToUpperAscii("fstLastName"), "FSTLASTNAME");
    EXPECT_EQ(Trim("  a b \t\r\n"), "a b");
    EXPECT_EQ(FormatNumber(3.0), "3");
    EXPECT_EQ(FormatNumber(-0.25), "-0.25");
}

// Numbers are read the same under a locale with a decimal comma: "4.5" is
// four and a half, not four.
TEST(Format, ReadsNumbersInTheCLocaleWhateverTheUsersLocale) {
    locale_t comma = locale_t(0);
    for (const char* n : {"de_DE.UTF-8", "de_DE.utf8", "tr_TR.UTF-8", "tr_TR.utf8"})
        if ((comma = newlocale(LC_ALL_MASK, n, locale_t(0))) != locale_t(0)) break;
    // Unlike the test above, this one still runs without a comma locale, checking the cases in the
    // current one.
    locale_t previous = comma != locale_t(0) ? uselocale(comma) : locale_t(0);

    struct SCase {
        const char* text;
        bool whole;
        double number;
        double leading;
    };
    // Surrounding blanks are allowed in a whole number. "4,5" fails whole and leads with 4.
    // "1e400" and "inf" give false and 0 from both.
    const SCase cases[] = {
        {"4.5", true, 4.5, 4.5}, {" 104.5 ", true, 104.5, 104.5}, {"+2", true, 2, 2},   {"-0.25", true, -0.25, -0.25},
        {"4,5", false, 0, 4},    {"12abc", false, 0, 12},         {"", false, 0, 0},    {"abc", false, 0, 0},
        {"+-3", false, 0, 0},    {"1e400", false, 0, 0},          {"inf", false, 0, 0}, {".5", true, 0.5, 0.5},
    };
    for (const SCase& c : cases) {
        double value = -99;
        EXPECT_EQ(ParseWholeNumber(c.text, value), c.whole) << c.text;
        // On failure the output is left as it was, so -99 stays.
        EXPECT_EQ(value, c.whole ? c.number : -99) << c.text;
        EXPECT_EQ(ParseLeadingDouble(c.text), c.leading) << c.text;
    }
    if (comma != locale_t(0)) {
        uselocale(previous);
        freelocale(comma);
    }
}

TEST(Format, ReadsWholeNumbersAndLeadingOnesWithoutOverflow) {
    struct SCase {
        const char* text;
        bool whole;
        long long number;
        long long leading;
    };
    // One past INT64_MAX fails as a whole number, yet its leading read clamps to INT64_MAX; the
    // huge negative clamps to INT64_MIN.
    const SCase cases[] = {
        {"42", true, 42, 42},
        {"  -7\t", true, -7, -7},
        {"+8", true, 8, 8},
        {"12.5", false, 0, 12},
        {"3 4", false, 0, 3},
        {"", false, 0, 0},
        {"x9", false, 0, 0},
        {"9223372036854775807", true, INT64_MAX, INT64_MAX},
        {"9223372036854775808", false, 0, INT64_MAX},
        {"-99999999999999999999", false, 0, INT64_MIN},
    };
    for (const SCase& c : cases) {
        long long value = -99;
        EXPECT_EQ(ParseWholeInteger(c.text, value), c.whole) << c.text;
        EXPECT_EQ(value, c.whole ? c.number : -99) << c.text;
        EXPECT_EQ(ParseLeadingInteger(c.text), c.leading) << c.text;
    }
    EXPECT_EQ(ParseLeadingInt("99999999999"), INT32_MAX);
    // Values outside 0 to 64 come back as the nearer bound, 250 as 64 and -5 as 0.
    EXPECT_EQ(ParseLeadingInteger("250", 0, 64), 64);
    EXPECT_EQ(ParseLeadingInteger("-5", 0, 64), 0);
}
