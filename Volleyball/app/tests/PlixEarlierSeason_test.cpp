// A season file of an earlier version of the program, met the way a user
// meets it: the program started on that season. The file is written with
// SQLite's own calls from the SQL text the earlier version's file holds,
// as that version left it (write-ahead log, closed). Opening it upgrades
// it, and the earlier version could no longer open it: a copy of the file
// as it was is kept beside it, once, and the user is told so once.

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/db/SeasonSchema.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/testkit/FileText.h"
#include "Volleyball/app/tests/AppFixture.h"

namespace earlier_season {

namespace fs = std::filesystem;

// A season file as version 3 (the first package's) wrote it.
const char* const kVersion3 = PLIX_TEST_DATA "/../../../../Korvex/core/db/tests/data/season_v3.sql";

// Runs SQL on a file outside the program; the first column of the last row.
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

class EarlierSeason : public AppFixture {};

// Opened once: the copy is the file as it was, byte for byte, and opens as
// version 3; one message names it. Opened again: no copy and no message.
// A file already at the copy's name is never written over. Each case is a
// season of its own.
TEST_F(EarlierSeason, ItsFirstOpeningKeepsACopyOfTheFileAsItWasAndSaysSoOnce) {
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
        if (c.inTheWay) EXPECT_EQ(ReadFileText(path + ".v3"), users);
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

}  // namespace earlier_season
