/*
 * Tests two static checks of the file manager. FindRulesFiles lists one Rules.ini per season
 * folder that holds a database, by season name. IsFileReadOnly reports whether a file, or the
 * folder a missing file would go into, cannot be written; an empty path counts as read-only.
 */
#include "Korvex/core/shell/KorvexFileManager.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Korvex/core/testkit/SeasonFixture.h"
#include "Platform/TempFolder.h"

namespace fs = std::filesystem;

namespace filemanager_test {

// A data folder of its own, whatever the test ends with.
class KorvexFileManagerSeasons : public SeasonFolderFixture {};

TEST_F(KorvexFileManagerSeasons, OneRulesFilePerSeasonWithADatabase) {
    ASSERT_EQ(GKorvexSeasonDBClient::OpenSeason("Spring"), 1);
    ASSERT_EQ(GKorvexSeasonDBClient::OpenSeason("Fall"), 1);
    GKorvexSeasonDBClient::CloseSeason();
    fs::create_directories(dir.Path() / "seasons" / "Empty");  // a folder without a database

    // Starts non-empty to show that the call replaces the list rather than adding to it.
    std::vector<CKorvexRulesFileStruc> entries{{"stale", "x"}};
    // The call answers the count found. Only two of the three folders count, because the folder
    // made without a database is skipped.
    EXPECT_EQ(CKorvexFileManager::FindRulesFiles(entries, 0), 2);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].GetDisplayName(), "Fall");
    EXPECT_EQ(entries[0].GetPathAndFile(), (dir.Path() / "seasons" / "Fall" / "Rules.ini").string());
    EXPECT_EQ(entries[1].GetDisplayName(), "Spring");
}

}  // namespace filemanager_test

TEST(KorvexFileManager, ReadOnlyWhenTheFileOrItsFolderCannotBeWritten) {
    TempFolder dir;
    std::string file = dir.File("Rules.ini");
    std::ofstream(file) << "[Rules]\n";
    EXPECT_EQ(CKorvexFileManager::IsFileReadOnly(file), 0);
    ::chmod(file.c_str(), 0444);
    EXPECT_EQ(CKorvexFileManager::IsFileReadOnly(file), 1);
    EXPECT_EQ(CKorvexFileManager::IsFileReadOnly(dir.File("missing.ini")), 0);
    EXPECT_EQ(CKorvexFileManager::IsFileReadOnly(""), 1);
    // Root ignores folder permission bits, so the locked-folder case cannot hold there.
    if (::geteuid() == 0) GTEST_SKIP() << "root may write into any folder";
    fs::create_directories(dir.Path() / "locked");
    ::chmod((dir.Path() / "locked").c_str(), 0555);
    EXPECT_EQ(CKorvexFileManager::IsFileReadOnly((dir.Path() / "locked" / "Rules.ini").string()), 1);
    ::chmod((dir.Path() / "locked").c_str(), 0755);
}
