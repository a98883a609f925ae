#pragma once
// The sample season fixture, with the core building its match records as the
// volleyball record.

#include <memory>

#include "Korvex/core/testkit/SeasonFixture.h"
#include "Volleyball/stats/PlixCompRec.h"
#include "Volleyball/stats/PlixDBPeriodTotRec.h"

class PlixSeasonFixture : public SeasonFixture {
protected:
    void SetUp() override {
        GKorvexActiveCompClient::SetCompRecFactory([] { return std::make_unique<CPlixCompRec>(); });
        SeasonFixture::SetUp();
    }
    void TearDown() override {
        SeasonFixture::TearDown();
        GKorvexActiveCompClient::SetCompRecFactory(nullptr);
    }
    // The match record, read.
    CPlixCompRec Match() {
        CPlixCompRec rec;
        rec.SetAutoNumber(ids.compId);
        EXPECT_EQ(rec.GetRecord(), 1);
        return rec;
    }
};

// The sample match open for box-score entry game by game, game 1 open.
class PlixOpenMatchFixture : public PlixSeasonFixture {
protected:
    void SetUp() override {
        PlixSeasonFixture::SetUp();
        ASSERT_EQ(1, GKorvexActiveCompClient::OpenComp(ids.compId));
        GKorvexActiveCompClient::SetEntryMode(1);
        GKorvexActiveCompClient::SetOpenPeriod(1);
    }
};
