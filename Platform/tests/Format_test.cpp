#include "Platform/Format.h"

#include <gtest/gtest.h>
#include <locale.h>

TEST(Format, FormatsLikePrintf) {
    EXPECT_EQ(Format("%s_%d", "sbox", 12), "sbox_12");
    EXPECT_EQ(Format("%.3f", 0.25), "0.250");
    std::string longText(1000, 'x');
    EXPECT_EQ(Format("<%s>", longText.c_str()).size(), 1002u);
}

TEST(Format, IgnoresTheUsersDecimalComma) {
    // A German locale must not turn 12.5 into "12,5" in SQL or reports.
    const char* names[] = {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8"};
    locale_t other = locale_t(0);
    for (const char* n : names)
        if ((other = newlocale(LC_ALL_MASK, n, locale_t(0))) != locale_t(0)) break;
    if (other == locale_t(0)) GTEST_SKIP() << "no locale with a decimal comma installed";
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
