#include "Platform/Ascii.h"

#include <gtest/gtest.h>
#include <locale.h>

#include "Platform/Format.h"

namespace {

// Runs `check` with a Turkish locale in force on this thread.
template <class F>
void UnderTurkishLocale(F check) {
    locale_t turkish = locale_t(0);
    for (const char* n : {"tr_TR.UTF-8", "tr_TR.utf8", "tr_TR"})
        if ((turkish = newlocale(LC_ALL_MASK, n, locale_t(0))) != locale_t(0)) break;
    if (turkish == locale_t(0)) GTEST_SKIP() << "tr_TR.UTF-8 is not installed (scripts/setup --test makes it)";
    locale_t previous = uselocale(turkish);
    check();
    uselocale(previous);
    freelocale(turkish);
}

}  // namespace

// Under a Turkish locale the C library lower-cases 'I' to itself; names must
// still match.
TEST(Ascii, FoldsOnlyAsciiWhateverTheLocale) {
    UnderTurkishLocale([] {
        EXPECT_TRUE(EqualsNoCase("INGAME", "ingame"));
        EXPECT_TRUE(EqualsNoCase("Include Subs in Check for Errors", "INCLUDE SUBS IN CHECK FOR ERRORS"));
        EXPECT_EQ(ToLowerAscii("PLAYED INGAME"), "played ingame");
        EXPECT_EQ(ToUpperAscii("fstLastName_i"), "FSTLASTNAME_I");
        // Bytes outside ASCII are never folded or trimmed: they are parts of
        // UTF-8 letters ("İ" is C4 B0, "à" is C3 A0).
        EXPECT_FALSE(EqualsNoCase("\xC4\xB0", "i"));
        EXPECT_EQ(ToLowerAscii("\xC4\xB0STANBUL"), "\xC4\xB0stanbul");
        EXPECT_EQ(Trim(" \t\xC3\xA0\r\n"), "\xC3\xA0");
    });
}

TEST(Ascii, CharacterClasses) {
    const struct {
        char c;
        bool space, digit, alpha;
    } cases[] = {{' ', true, false, false},     {'\v', true, false, false},   {'7', false, true, false},
                 {'I', false, false, true},     {'z', false, false, true},    {'_', false, false, false},
                 {'\xA0', false, false, false}, {'\xDD', false, false, false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(k.c)));
        EXPECT_EQ(IsAsciiSpace(k.c), k.space);
        EXPECT_EQ(IsAsciiDigit(k.c), k.digit);
        EXPECT_EQ(IsAsciiAlpha(k.c), k.alpha);
        EXPECT_EQ(IsAsciiAlnum(k.c), k.digit || k.alpha);
    }
    EXPECT_EQ(AsciiLower('I'), 'i');
    EXPECT_EQ(AsciiUpper('i'), 'I');
    EXPECT_EQ(AsciiLower('\xDD'), '\xDD');
}
