// A season file someone else wrote, met the way a user meets it: the program
// started on that season. Its own triggers and views are dropped with a
// message naming them; a file that holds no season is refused and left as it
// is, never opened as a new empty season. A file of an earlier version of the
// program is upgraded, after which that version could no longer open it: a
// copy of the file as it was is kept beside it, once, and the user is told so
// once. The files are written with SQLite's own calls, as another program (or
// the earlier version) would write them.

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/db/SeasonSchema.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/testkit/FileText.h"
#include "Volleyball/app/tests/AppFixture.h"

namespace foreign_season {

namespace fs = std::filesystem;

// Runs SQL on a season file outside the program (making the file when there
// is none); the first column of the last row when it returns any.
std::string Sql(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    std::string out;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK) {
        sqlite3_exec(
            db, sql.c_str(),
            [](void* to, int n, char** values, char**) {
                if (n > 0 && values[0]) *static_cast<std::string*>(to) = values[0];
                return 0;
            },
            &out, nullptr);
    }
    sqlite3_close(db);
    return out;
}

class ForeignSeason : public AppFixture {};

TEST_F(ForeignSeason, ItsTriggersAndViewsAreDroppedWithAMessageWhenTheProgramOpensIt) {
    const std::string path = GKorvexNameGenerator::GetSeasonDBPath(kSeason);
    Sql(path,
        "CREATE TRIGGER WIPE_ROSTERS AFTER UPDATE ON TEAMS BEGIN DELETE FROM ROSTERS; END;"
        "CREATE VIEW PEEK AS SELECT * FROM ROSTERS;");
    ASSERT_EQ(Sql(path, "SELECT count(*) FROM sqlite_master WHERE name IN ('WIPE_ROSTERS', 'PEEK')"), "2");
    const std::string rosters = Sql(path, "SELECT count(*) FROM ROSTERS");
    ASSERT_NE(rosters, "0");

    ui.messages.clear();
    Start();
    ASSERT_TRUE(GKorvexSeasonDBClient::IsSeasonOpen());
    ASSERT_EQ(ui.messages.size(), 1u);
    const std::string said = ui.messages[0].text;
    EXPECT_NE(said.find("WIPE_ROSTERS"), std::string::npos) << said;
    EXPECT_NE(said.find("PEEK"), std::string::npos) << said;
    Stop();

    // Gone from the file: renaming a team leaves the rosters whole.
    EXPECT_EQ(Sql(path, "SELECT count(*) FROM sqlite_master WHERE name IN ('WIPE_ROSTERS', 'PEEK')"), "0");
    Sql(path, "UPDATE TEAMS SET NICKNAME = 'Renamed'");
    EXPECT_EQ(Sql(path, "SELECT count(*) FROM ROSTERS"), rosters);
}

TEST_F(ForeignSeason, AFileThatHoldsNoSeasonIsRefusedAndLeftAsItIs) {
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {{"Empty", ""}, {"Text", "teams,rosters\nHCH,12\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = GKorvexNameGenerator::GetSeasonDBPath(c.name);
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << c.bytes;

        ui.messages.clear();
        Start({"--season", c.name});
        EXPECT_FALSE(GKorvexSeasonDBClient::IsSeasonOpen() && GKorvexSeasonDBClient::GetDatabase()->GetPath() == path);
        bool named = false;
        for (const auto& m : ui.messages) named |= m.text.find(path) != std::string::npos;
        EXPECT_TRUE(named) << (ui.messages.empty() ? "no message" : ui.messages.back().text);
        Stop();

        std::ifstream in(path, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.bytes);
    }
}

// A season file as version 3 (the first package's) wrote it.
const char* const kVersion3 = PLIX_TEST_DATA "/../../../../Korvex/core/db/tests/data/season_v3.sql";

// The files of the folder whose names begin with the season file's and go
// on with ".v".
std::vector<std::string> Copies(const std::string& seasonFile) {
    std::vector<std::string> names;
    const std::string prefix = fs::path(seasonFile).filename().string() + ".v";
    for (const auto& entry : fs::directory_iterator(fs::path(seasonFile).parent_path()))
        if (entry.path().filename().string().rfind(prefix, 0) == 0) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Opened once: the copy is the file as it was, byte for byte, and opens as
// version 3; one message names it. Opened again: no copy and no message.
// A file already at the copy's name is never written over. Each case is a
// season of its own.
TEST_F(ForeignSeason, AnEarlierVersionsFileIsCopiedAsItWasOnItsFirstOpeningAndSaidSoOnce) {
    const struct {
        const char* season;
        bool inTheWay;  // a file of the user's own lies at "season.sqlite.v3"
    } cases[] = {{"Earlier", false}, {"Earlier Kept", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.season);
        const std::string path = GKorvexNameGenerator::GetSeasonDBPath(c.season);
        fs::create_directories(fs::path(path).parent_path());
        Sql(path, "PRAGMA journal_mode=WAL;" + ReadFileText(kVersion3));
        ASSERT_EQ(Sql(path, "PRAGMA user_version"), "3");
        const std::string before = ReadFileText(path);
        const std::string users = "the user's own notes\n";
        if (c.inTheWay) WriteFileText(path + ".v3", users);
        const std::string copy = path + (c.inTheWay ? ".v3.2" : ".v3");

        ui.messages.clear();
        Start({"--season", c.season});
        ASSERT_TRUE(GKorvexSeasonDBClient::IsSeasonOpen());
        ASSERT_EQ(GKorvexSeasonDBClient::GetDatabase()->GetPath(), path);
        ASSERT_EQ(ui.messages.size(), 1u);
        const std::string said = ui.messages[0].text;
        EXPECT_NE(said.find("kept as " + copy + ":"), std::string::npos) << said;
        EXPECT_NE(said.find("version 3"), std::string::npos) << said;
        EXPECT_NE(said.find(std::to_string(kSeasonSchemaVersion)), std::string::npos) << said;
        Stop();

        EXPECT_EQ(ReadFileText(copy), before);
        EXPECT_EQ(Sql(copy, "PRAGMA user_version"), "3");
        EXPECT_EQ(Sql(copy, "PRAGMA integrity_check"), "ok");
        EXPECT_EQ(Sql(path, "PRAGMA user_version"), std::to_string(kSeasonSchemaVersion));
        if (c.inTheWay) {
            EXPECT_EQ(ReadFileText(path + ".v3"), users);
        }
        const std::vector<std::string> copies = Copies(path);

        ui.messages.clear();
        Start({"--season", c.season});
        ASSERT_TRUE(GKorvexSeasonDBClient::IsSeasonOpen());
        EXPECT_TRUE(ui.messages.empty()) << ui.messages[0].text;
        Stop();
        EXPECT_EQ(Copies(path), copies);
        EXPECT_EQ(ReadFileText(copy), before);
    }
}

}  // namespace foreign_season
