#pragma once
// Builds a match in memory on the sample season for the event and game
// tests: games, events and plays placed as the scorer would enter them.

#include <initializer_list>
#include <memory>
#include <vector>

#include "Korvex/core/pbp/KorvexCompetition.h"
#include "Korvex/core/testkit/SeasonFixture.h"
#include "Volleyball/model/PlixEvent.h"
#include "Volleyball/model/PlixGame.h"
#include "Volleyball/model/PlixRules.h"
#include "Volleyball/model/PlixSegment.h"
#include "Volleyball/model/testkit/SeasonRuleWriter.h"

class PlixMatchFixture : public SeasonFixture {
protected:
    void SetUp() override {
        SeasonFixture::SetUp();
        ASSERT_EQ(GKorvexActiveCompClient::OpenComp(ids.compId), 1);
        home = TTmID(ids.homeTeam);
        visitor = TTmID(ids.visitorTeam);
        for (int i = 0; i < 12; ++i) {
            homePlayers.push_back(Player(ids.homeTeam, i));
            visitorPlayers.push_back(Player(ids.visitorTeam, i));
        }
        match = std::make_unique<CKorvexCompetition>(ids.compId);
        game = AddGame();
    }
    void TearDown() override {
        match.reset();
        SeasonFixture::TearDown();
    }

    void SetRule(const char* key, int value) { WriteSeasonRule(key, value); }

    CPlixGame* AddGame() {
        auto* g = new CPlixGame(1);
        EXPECT_EQ(match->AddObject(g, match->GetLastChild()), 1);
        return g;
    }

    CPlixEvent* AddEvent(int kind, TTmID team, CPlixGame* into = nullptr) {
        auto* e = new CPlixEvent(kind, team);
        EXPECT_EQ((into ? into : game)->AddEvent(e, nullptr), 1);
        return e;
    }

    static CPlixSegment* MakePlay(TTmID team, int type, int sub = 0, TPlrID p1 = TPlrID(), TPlrID p2 = TPlrID()) {
        auto* p = new CPlixSegment(team, type, sub);
        p->SetPlayer(CPlixSegment::kSlotLead, p1.GetValue());
        p->SetPlayer(CPlixSegment::kSlotDefender, p2.GetValue());
        return p;
    }

    // Adds a play; the event keeps it when it accepts it.
    int AddPlay(CPlixEvent* e, CPlixSegment* p) {
        int added = e->AddSegment(p, nullptr);
        if (!added) delete p;
        return added;
    }

    // A starting lineup: the players at positions 0-5 in the order given.
    CPlixEvent* AddStarters(TTmID team, const std::vector<TPlrID>& players) {
        CPlixEvent* e = AddEvent(team == home ? eEventHomeStarters : eEventVisitorStarters, TTmID());
        for (size_t i = 0; i < 6 && i < players.size(); ++i)
            EXPECT_EQ(AddPlay(e, MakePlay(team, CPlixSegment::kSubOrStarter, CPlixSegment::kSubStarter, players[i],
                                          TPlrID(i))),
                      1);
        return e;
    }
    void AddBothStarters() {
        AddStarters(home, homePlayers);
        AddStarters(visitor, visitorPlayers);
    }

    struct P {
        TTmID team;
        int type;
        TPlrID player = TPlrID();
        int sub = 0;
    };
    // A rally filed under the team of its first play.
    CPlixEvent* AddRally(std::initializer_list<P> plays) {
        CPlixEvent* e = AddEvent(eEventRally, plays.begin()->team);
        for (const P& p : plays) EXPECT_EQ(AddPlay(e, MakePlay(p.team, p.type, p.sub, p.player)), 1);
        return e;
    }
    CPlixEvent* AddSingle(int kind, TTmID team, int type, int sub = 0, TPlrID p1 = TPlrID(), TPlrID p2 = TPlrID()) {
        CPlixEvent* e = AddEvent(kind, team);
        EXPECT_EQ(AddPlay(e, MakePlay(team, type, sub, p1, p2)), 1);
        return e;
    }

    static GIPRec After(const CPlixEvent* e) {
        GIPRec r;
        e->ComputeGIP(r);
        return r;
    }
    static std::vector<CPlixEvent*> Events(const CPlixGame* g) {
        std::vector<CPlixEvent*> out;
        for (CKorvexEvent* e = g->GetHeadEvent(); e; e = e->GetNextEvent()) out.push_back(static_cast<CPlixEvent*>(e));
        return out;
    }

    TTmID home, visitor;
    std::vector<TPlrID> homePlayers, visitorPlayers;
    std::unique_ptr<CKorvexCompetition> match;
    CPlixGame* game = nullptr;
};

// Play types, short.
constexpr int kServe = CPlixSegment::kServe, kAttack = CPlixSegment::kAttack, kAce = CPlixSegment::kServiceAce,
              kServiceError = CPlixSegment::kServiceError, kKill = CPlixSegment::kKill,
              kAttackError = CPlixSegment::kAttackError, kPoint = CPlixSegment::kPoint,
              kSideOut = CPlixSegment::kSideOut, kReplay = CPlixSegment::kReplay;
