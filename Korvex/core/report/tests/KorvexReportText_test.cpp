#include "Korvex/core/report/KorvexReportText.h"
#include "Korvex/core/report/KorvexPrint.h"
#include "Platform/Format.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

TEST(KorvexReportText, NumbersInTheReportsForms) {
    struct {
        double value;
        int decimals;
        bool percent;
        const char* text;
    } cases[] = {
        {0.25, 3, false, ".250"},    {1, 3, false, "1.000"},     {-0.125, 3, false, "-.125"}, {0, 3, false, ".000"},
        {-0.0001, 3, false, ".000"}, {2.3333, 2, false, "2.33"}, {7, 0, false, "7"},          {45.45, 1, true, "45.5"},
        {0.5, 1, true, ".5"},        {NAN, 2, false, "0.00"},    {12.5, 0, false, "13"},
    };
    for (const auto& c : cases) EXPECT_EQ(KorvexFormatDecimals(c.value, c.decimals, c.percent), c.text) << c.value;
}

// A whole-number form on a real number prints the real, never a misread.
TEST(KorvexReportText, PrintfFormsFitTheValue) {
    struct {
        const char* form;
        double value;
        const char* text;
    } cases[] = {
        {"%.3d", 0.25, "0.250"},     {"%.3d", 7, "007"},        {"%d", 3.5, "3.500000"},
        {"%.0f", 2.5, "3"},          {"%.3f", 0.25, "0.250"},   {"(%d-%s)", 3, "(3-%s)"},
        {"%5.1f%%", 9.25, "  9.3%"}, {"no form", 1, "no form"}, {"%", 2, "%"},
    };
    for (const auto& c : cases) EXPECT_EQ(KorvexFormatValue(c.form, c.value), c.text) << c.form;
    // A huge width or precision is cut down, never overflows.
    const std::string wide = KorvexFormatValue("%99999999999999.99999999999f", 1.5);
    EXPECT_EQ(wide.size(), 64u);
    EXPECT_EQ(wide.substr(42), "1.50000000000000000000");
}

// A figure that ends in a half rounds up, as a scorer rounds it by hand
// and as the NCAA's figures are published, in every form a report prints
// it: a half exactly in binary (2.25, 0.0625) went to the even digit, and
// one a little below in binary (0.85 is 0.8499999...) went down, while 0.65
// went up. Kills, digs and attempts over sets: 9 / 4, 17 / 20, 13 / 20,
// 1 / 16, 7 / 80.
TEST(KorvexReportText, AFigureEndingInAHalfRoundsUpInEveryForm) {
    struct {
        double value;
        const char* form;
        const char* text;
    } cases[] = {
        {9.0 / 4, "%.1f", "2.3"},      {11.0 / 4, "%.1f", "2.8"},   {17.0 / 20, "%.1f", "0.9"},
        {13.0 / 20, "%.1f", "0.7"},    {1.0 / 16, "%.3f", "0.063"}, {7.0 / 80, "%.3f", "0.088"},
        {-1.0 / 16, "%.3f", "-0.063"}, {1.0 / 8, "%5.2f", " 0.13"}, {1.0 / 8, "%4.2f", "0.13"},
        {2.675, "%.2f", "2.68"},       {99.995, "%.2f", "100.00"},  {0.4999, "%.3f", "0.500"},
        {0.04999, "%.1f", "0.0"},      {2.5, "%.0f", "3"},          {0.1 + 0.2, "%.1f", "0.3"},
        {2.0 / 3, "%.2f", "0.67"},     {1e-300, "%.2f", "0.00"},
    };
    for (const auto& c : cases) EXPECT_EQ(KorvexFormatValue(c.form, c.value), c.text) << c.form << " of " << c.value;
    // The fractions and per-set columns of the report tables.
    EXPECT_EQ(KorvexFormatDecimals(1.0 / 16, 3), ".063");
    EXPECT_EQ(KorvexFormatDecimals(17.0 / 20, 1), "0.9");
    EXPECT_EQ(KorvexFormatDecimals(1.0 / 8, 2), "0.13");
}

// The forms reports print most go without printf: every digit and every
// sign must still be printf's in the C locale (of the figure rounded as
// above), whatever the user's (a German one writes a decimal comma).
TEST(KorvexReportText, PlainFormsPrintExactlyAsPrintf) {
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    const double values[] = {0,     -0.0,   0.5,    1.5,    2.5,       -2.5,    0.125,   0.0625,  1e15,
                             -7,    123456, 0.4999, 0.5001, 2.675,     1.005,   -0.0004, 9.9995,  1e-7,
                             -1e-7, 3e20,   45.45,  0.3333, 1.0 / 3.0, 2.0 / 3, 99.995,  -99.995, 8.125};
    const char* const forms[] = {"%.0f", "%.1f", "%.2f", "%.3f", "%.4f", "%.20f", "%d", "%i", "%u", "(%.0f-"};
    for (const char* form : forms)
        for (double v : values) {
            const bool real = form[1] == '.' || form[2] == '.';
            const bool whole = v == std::floor(v) && std::fabs(v) < 9e15;
            const char* precision = std::strchr(form, '.');
            // printf in the C locale, as every report's numbers are
            const std::string expected = real    ? Format(form, RoundedAsWritten(v, std::atoi(precision + 1)))
                                         : whole ? Format("%lld", static_cast<long long>(v))
                                                 : Format("%.6f", v);
            EXPECT_EQ(KorvexFormatValue(form, v), expected) << form << " of " << v;
        }
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(KorvexReportText, DatesInEnglishWhateverTheLocale) {
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    struct {
        const char* stored;
        const char* form;
        const char* text;
    } cases[] = {
        {"2026-09-05", "%m/%d/%Y", "09/05/2026"},
        {"2026-09-05 19:30:00", "%a, %b %e, %Y %I:%M %p", "Sat, Sep 5, 2026 07:30 pm"},
        {"2024-02-29", "%A %B %d %y", "Thursday February 29 24"},
        {"00:05:00", "%I:%M %p", "12:05 am"},
        {"12:00", "%I:%M%p", "12:00pm"},
        {"2023-02-29", "%m/%d/%Y", ""},  // no such day
        {"2026-13-01", "%m/%d/%Y", ""},
        {"garbage", "%m/%d/%Y", ""},
        {"", "%Y", ""},
        {"19:30:00", "%Y", ""},  // a time has no date
        {"2026-09-05 25:00:00", "%H", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(KorvexFormatDate(c.stored, c.form), c.text) << c.stored;
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(KorvexReportText, LeadingZeroOfAFraction) {
    EXPECT_EQ(CKorvexPrint::ExtractLeadingZero("0.250"), ".250");
    EXPECT_EQ(CKorvexPrint::ExtractLeadingZero("-0.5"), "-.5");
    EXPECT_EQ(CKorvexPrint::ExtractLeadingZero("1.000"), "1.000");
    EXPECT_EQ(CKorvexPrint::ExtractLeadingZero("10.5"), "10.5");
}

TEST(KorvexReportText, IdListsTakeOnlyNumbers) {
    std::vector<unsigned long> ids;
    EXPECT_EQ(LoadDWordIdArrayFromString(" 100, 105 ,x,-3,0,,4294967296,7;1,4294967295", ids), 3);
    EXPECT_EQ(ids, (std::vector<unsigned long>{100, 105, 4294967295ul}));
    EXPECT_EQ(BuildCompIdArrayString(ids), "100,105,4294967295");
    EXPECT_EQ(BuildCompIdArrayString({1, 2}, ", "), "1, 2");
    EXPECT_EQ(BuildCompIdArrayString({}), "");
    EXPECT_EQ(LoadDWordIdArrayFromString("12|15", ids, "|"), 2);
    EXPECT_EQ(LoadDWordIdArrayFromString("", ids), 0);
    EXPECT_TRUE(ids.empty());
}

}  // namespace
