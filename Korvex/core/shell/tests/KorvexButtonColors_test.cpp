/*
 * Checks that button colours are kept in the settings section "Button Colors" as "#RRGGBB" text,
 * and that a stored value which does not parse reads back as that colour's default.
 */
#include "Korvex/core/shell/KorvexButtonColors.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Korvex/core/settings/KvRegistry.h"
#include "Korvex/core/testkit/SeasonFixture.h"

namespace buttoncolors_test {

class KorvexButtonColors : public SeasonFolderFixture {};

TEST_F(KorvexButtonColors, KeptInTheSettingsWithDefaultsForWhatCannotBeRead) {
    // Made first so the settings have a folder to be written into.
    std::filesystem::create_directories(GKorvexNameGenerator::GetConfigRoot());
    using B = CKorvexButtonColors;
    EXPECT_EQ(B::Get(B::HomeTeam), B::GetDefault(B::HomeTeam));
    ASSERT_EQ(B::Set(B::VisitorTeam, {0x00FF7F, 0x102030}), 1);
    EXPECT_EQ(B::Get(B::VisitorTeam), (SKorvexColorPair{0x00FF7F, 0x102030}));
    EXPECT_EQ(CKvRegistry().GetString("Button Colors", "Visitor Team Back", ""), "#00FF7F");
    EXPECT_EQ(B::Get(B::PlayEntry), B::GetDefault(B::PlayEntry));

    // Refused forms: a word, five digits, non-hex digits, seven digits, and digits with no leading
    // '#'.
    for (const char* bad : {"red", "#12345", "#GGGGGG", "#1234567", "123456"}) {
        CKvRegistry().SetIniString("Button Colors", "Visitor Team Text", bad);
        EXPECT_EQ(B::Get(B::VisitorTeam).text, B::GetDefault(B::VisitorTeam).text) << bad;
    }
    unsigned rgb = 0;
    // Blanks around the value are ignored and hex digits are read in either case.
    EXPECT_TRUE(B::ParseColor(" #a0b1C2 ", rgb));
    EXPECT_EQ(rgb, 0xA0B1C2u);
}

}  // namespace buttoncolors_test
