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
    // The first real player (not the team player) of a team.
    TPlrID Player(unsigned long team, int index = 0) {
        CKorvexStatement st(
            *db, "SELECT PLRID FROM ROSTERS WHERE TMID = ? AND NUMBER <> 'TM' ORDER BY PLRID LIMIT 1 OFFSET ?");
        st.Bind(1, static_cast<int64_t>(team)).Bind(2, index);
        return st.Step() ? TPlrID(static_cast<unsigned long>(st.ColumnInt(0))) : TPlrID();
    }
    int64_t Scalar(const std::string& sql) {
        CKorvexStatement st(*db, sql);
        return st.Step() ? st.ColumnInt(0) : -1;
    }

    SSampleSeason ids;
    CKorvexDatabase* db = nullptr;
};
