#include "Korvex/core/db/KorvexSeasonBinding.h"

#include <gtest/gtest.h>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/KorvexRecordSet.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/records/KorvexDBRecord.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/TempFolder.h"
#include "Platform/UIService.h"
#include "Platform/testkit/ScriptedUIService.h"

namespace {

// Seasons "Open" and "Other", each with team 1 named after its season;
// "Open" is the open season.
class SeasonBindingTest : public ::testing::Test {
protected:
    void SetUp() override {
        GKorvexNameGenerator::SetDataRoot(dir.Path().string());
        for (const char* season : {"Other", "Open"}) {
            ASSERT_EQ(GKorvexSeasonDBClient::OpenSeason(season), 1);
            CKorvexStatement st(*GKorvexSeasonDBClient::GetDatabase(),
                                "INSERT INTO TEAMS (TMID, LOCATION) VALUES (1, ?)");
            st.Bind(1, std::string(season) + " U");
            st.Run();
        }
        open = GKorvexSeasonDBClient::GetDatabase();
    }
    void TearDown() override {
        GKorvexSeasonDBClient::CloseSeason();
        GKorvexNameGenerator::SetDataRoot("");
    }
    static std::string TeamName() {
        CKorvexDBTeamRec team(TTmID(1));
        return team.GetRecord() ? team.LOCATION : std::string("(none)");
    }

    TempFolder dir;
    CScriptedUIService ui;
    CUIServiceScope scope{ui};
    CKorvexDatabase* open = nullptr;
};

TEST_F(SeasonBindingTest, RecordsQueriesAndWritesUseTheBoundSeasonUntilItGoes) {
    {
        CKorvexSeasonBinding other("Other");
        ASSERT_TRUE(other.IsValid()) << other.GetError();
        EXPECT_EQ(GKorvexSeasonDBClient::GetOpenSeasonName(), "Other");
        EXPECT_NE(GKorvexSeasonDBClient::GetDatabase(), open);
        EXPECT_EQ(TeamName(), "Other U");
        // A query of the bound season reads its rows.
        CKorvexRecordSet rs("Other", GKorvexNameGenerator::GetCommonKorvexAppPath());
        rs.AddField("LOCATION", eSQLNone);
        rs.AddTable("", "TEAMS");
        ASSERT_EQ(rs.OpenBuildString(), 1);
        EXPECT_EQ(rs.GetFieldValueAsString("LOCATION"), "Other U");
        // The one write path writes into the bound season.
        EXPECT_EQ(KorvexWrite([] {
                      GKorvexSeasonDBClient::GetDatabase()->Execute("DELETE * FROM SUM_TEAM;");
                      GKorvexSeasonDBClient::GetDatabase()->ExecuteRaw("INSERT INTO SUM_TEAM (TMID) VALUES (1)");
                      return 1;
                  }),
                  1);
        {
            // Bindings nest: the open season bound inside uses its own connection.
            CKorvexSeasonBinding inner("Open");
            ASSERT_TRUE(inner.IsValid());
            EXPECT_EQ(GKorvexSeasonDBClient::GetDatabase(), open);
            EXPECT_EQ(TeamName(), "Open U");
        }
        EXPECT_EQ(TeamName(), "Other U");
    }
    EXPECT_EQ(GKorvexSeasonDBClient::GetOpenSeasonName(), "Open");
    EXPECT_EQ(GKorvexSeasonDBClient::GetDatabase(), open);
    EXPECT_EQ(TeamName(), "Open U");
    CKorvexStatement open_sums(*open, "SELECT COUNT(*) FROM SUM_TEAM");
    ASSERT_TRUE(open_sums.Step());
    EXPECT_EQ(open_sums.ColumnInt(0), 0);
    CKorvexDatabase other;
    other.Open(GKorvexNameGenerator::GetSeasonDBPath("Other"), false, true);
    CKorvexStatement other_sums(other, "SELECT COUNT(*) FROM SUM_TEAM");
    ASSERT_TRUE(other_sums.Step());
    EXPECT_EQ(other_sums.ColumnInt(0), 1);
}

TEST_F(SeasonBindingTest, ASeasonWithoutADatabaseBindsNothing) {
    for (const char* season : {"Missing", "../Open", ""}) {
        CKorvexSeasonBinding binding(season);
        EXPECT_FALSE(binding.IsValid()) << season;
        EXPECT_FALSE(binding.GetError().empty());
        EXPECT_EQ(GKorvexSeasonDBClient::GetOpenSeasonName(), "Open");
        EXPECT_EQ(GKorvexSeasonDBClient::GetDatabase(), open);
    }
    EXPECT_FALSE(std::filesystem::exists(GKorvexNameGenerator::GetSeasonDBPath("Missing")));
}

// A run on the open season keeps going to its connection even when a
// binding to it outlives the season being closed: then nothing is bound.
TEST_F(SeasonBindingTest, BindingOfAClosedOpenSeasonGivesNoDatabase) {
    CKorvexSeasonBinding binding("Open");
    ASSERT_TRUE(binding.IsValid());
    GKorvexSeasonDBClient::CloseSeason();
    EXPECT_EQ(GKorvexSeasonDBClient::GetDatabase(), nullptr);
    EXPECT_EQ(KorvexWrite([] { return 1; }), 0);
}

}  // namespace
