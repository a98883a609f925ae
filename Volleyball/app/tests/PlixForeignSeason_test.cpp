// A season file someone else wrote, met the way a user meets it: the program
// started on that season. Its own triggers and views are dropped with a
// message naming them; a file that holds no season is refused and left as it
// is, never opened as a new empty season. The files are written with SQLite's
// own calls, as another program would write them.

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Volleyball/app/tests/AppFixture.h"

namespace foreign_season {

namespace fs = std::filesystem;

// Runs SQL on a season file outside the program; the first column of the
// last row when it returns any.
std::string Sql(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    std::string out;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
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

}  // namespace foreign_season
