#pragma once
// A temporary data folder (the sample season open in it for SeasonFixture),
// with the user's answers scripted.

#include <gtest/gtest.h>

#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/records/KorvexActiveComp.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/TempFolder.h"
#include "Platform/UIService.h"
#include "Platform/testkit/ScriptedUIService.h"
#include "tools/SampleSeason.h"

// The data folder alone: no season is open until the test opens one.
class SeasonFolderFixture : public ::testing::Test {
protected:
    void SetUp() override {
        GKorvexNameGenerator::SetDataRoot(dir.Path().string());
        GKorvexNameGenerator::SetConfigRoot((dir.Path() / "config").string());
    }
    void TearDown() override {
        GKorvexActiveCompClient::CloseComp();
        GKorvexSeasonDBClient::CloseSeason();
        GKorvexNameGenerator::SetDataRoot("");
        GKorvexNameGenerator::SetConfigRoot("");
    }

    TempFolder dir;
    CScriptedUIService ui;
    CUIServiceScope uiScope{ui};
};

class SeasonFixture : public SeasonFolderFixture {
protected:
    void SetUp() override {
        SeasonFolderFixture::SetUp();
        ids = CreateSampleSeason("Test");
        ASSERT_NE(ids.compId, 0u);
        db = GKorvexSeasonDBClient::GetDatabase();
    }
    // A real player of a team (not the team player) by its place in the
    // roster, from 0.
    TPlrID Player(unsigned long team, int index = 0) {
        const std::vector<unsigned long> roster = SampleSeasonRoster(team);
        return index >= 0 && index < static_cast<int>(roster.size()) ? TPlrID(roster[static_cast<size_t>(index)])
                                                                     : TPlrID();
    }
    int64_t Scalar(const std::string& sql) {
        CKorvexStatement st(*db, sql);
        return st.Step() ? st.ColumnInt(0) : -1;
    }

    SSampleSeason ids;
    CKorvexDatabase* db = nullptr;
};
