#pragma once
// A temporary data folder with the sample season open; the core builds its
// match records as the volleyball record.

#include <gtest/gtest.h>

#include <memory>

#include "KorvexActiveComp.h"
#include "KorvexNameGenerator.h"
#include "KorvexSeasonDB.h"
#include "PlixCompRec.h"
#include "PlixDBPeriodTotRec.h"
#include "SampleSeason.h"
#include "TempFolder.h"
#include "UIService.h"

class PlixSeasonFixture : public ::testing::Test {
protected:
    void SetUp() override {
        GKorvexNameGenerator::SetDataRoot(dir.Path().string());
        GKorvexNameGenerator::SetConfigRoot((dir.Path() / "config").string());
        GKorvexActiveCompClient::SetCompRecFactory([] { return std::make_unique<CPlixCompRec>(); });
        ids = CreateSampleSeason("Test");
        ASSERT_NE(ids.compId, 0u);
        db = GKorvexSeasonDBClient::GetDatabase();
    }
    void TearDown() override {
        GKorvexActiveCompClient::CloseComp();
        GKorvexActiveCompClient::SetCompRecFactory(nullptr);
        GKorvexSeasonDBClient::CloseSeason();
        GKorvexNameGenerator::SetDataRoot("");
        GKorvexNameGenerator::SetConfigRoot("");
    }
    // A real player (not the team player) of a team, by roster order.
    TPlrID Player(unsigned long team, int index = 0) {
        CKorvexStatement st(*db, "SELECT PLRID FROM ROSTERS WHERE TMID = ? AND NUMBER <> 'TM' ORDER BY PLRID LIMIT 1 OFFSET ?");
        st.Bind(1, static_cast<int64_t>(team)).Bind(2, index);
        return st.Step() ? TPlrID(static_cast<unsigned long>(st.ColumnInt(0))) : TPlrID();
    }
    int64_t Scalar(const std::string& sql) {
        CKorvexStatement st(*db, sql);
        return st.Step() ? st.ColumnInt(0) : -1;
    }
    // The match record, read.
    CPlixCompRec Match() {
        CPlixCompRec rec;
        rec.SetAutoNumber(ids.compId);
        EXPECT_EQ(rec.GetRecord(), 1);
        return rec;
    }

    TempFolder dir;
    CScriptedUIService ui;
    CUIServiceScope uiScope{ui};
    SSampleSeason ids;
    CKorvexDatabase* db = nullptr;
};
