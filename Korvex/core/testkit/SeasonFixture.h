#pragma once
// A temporary data folder with the sample season open and its match opened.

#include <gtest/gtest.h>

#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/records/KorvexActiveComp.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/TempFolder.h"
#include "Platform/UIService.h"
#include "Platform/testkit/ScriptedUIService.h"
#include "tools/SampleSeason.h"

class SeasonFixture : public ::testing::Test {
protected:
    void SetUp() override {
        GKorvexNameGenerator::SetDataRoot(dir.Path().string());
        GKorvexNameGenerator::SetConfigRoot((dir.Path() / "config").string());
        ids = CreateSampleSeason("Test");
        ASSERT_NE(ids.compId, 0u);
        db = GKorvexSeasonDBClient::GetDatabase();
    }
    void TearDown() override {
        GKorvexActiveCompClient::CloseComp();
        GKorvexSeasonDBClient::CloseSeason();
        GKorvexNameGenerator::SetDataRoot("");
        GKorvexNameGenerator::SetConfigRoot("");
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

    TempFolder dir;
    CScriptedUIService ui;
    CUIServiceScope uiScope{ui};
    SSampleSeason ids;
    CKorvexDatabase* db = nullptr;
};
