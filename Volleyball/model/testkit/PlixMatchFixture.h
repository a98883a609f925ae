/*
 * Builds on SampleMatchFixture. SetUp puts a CPlixMatchBuilder over the fixture's match and adds
 * one game, `game`, which the event helpers fill unless they are given another. Plays go through
 * the builder, so a play refused by its event is freed, and the helpers check each placement with
 * EXPECT_EQ. AddRally and AddSingle make an event and then place its plays in the order given.
 */
#pragma once
// The sample season with its match open and a match of the test's own, in
// memory, built with the match builder: games, events and plays placed as
// the scorer would have entered them, for the event and game tests.

#include <array>
#include <initializer_list>
#include <memory>
#include <vector>

#include "Korvex/core/testkit/SeasonFixture.h"
#include "Volleyball/model/PlixRules.h"
#include "Volleyball/model/testkit/PlixMatchBuilder.h"
#include "Volleyball/model/testkit/SeasonRuleWriter.h"

class PlixMatchFixture : public SampleMatchFixture {
protected:
    void SetUp() override {
        SampleMatchFixture::SetUp();
        builder = std::make_unique<CPlixMatchBuilder>(*match);
        // Made before any test body runs, so AddEvent without `into` always has a game to use.
        game = AddGame();
    }
    void TearDown() override {
        // The builder holds a reference to *match, so it is dropped before the match is.
        builder.reset();
        SampleMatchFixture::TearDown();
    }

    void SetRule(const char* key, int value) { WriteSeasonRule(key, value); }

    CPlixGame* AddGame() { return builder->AddGame(); }
    CPlixEvent* AddEvent(int kind, TTmID team, CPlixGame* into = nullptr) {
        return CPlixMatchBuilder::AddEvent(into ? into : game, kind, team);
    }
    // A play with players 1 and 2.
    static CPlixSegment* MakePlay(TTmID team, int type, int sub = 0, TPlrID p1 = TPlrID(), TPlrID p2 = TPlrID()) {
        auto* p = new CPlixSegment(team, type, sub);
        // Both slots are always written, even with an empty TPlrID.
        p->SetPlayer(CPlixSegment::kSlotLead, p1.GetValue());
        p->SetPlayer(CPlixSegment::kSlotDefender, p2.GetValue());
        return p;
    }
    static int AddPlay(CPlixEvent* e, CPlixSegment* p) { return CPlixMatchBuilder::AddPlay(e, p); }
    static CPlixSegment* AddFull(CPlixEvent* e, TTmID team, int type, int sub, const std::array<TPlrID, 5>& players) {
        return CPlixMatchBuilder::AddFull(e, team, type, sub, players);
    }
    CPlixEvent* AddStarters(TTmID team, const std::vector<TPlrID>& players) {
        return CPlixMatchBuilder::AddStarters(game, team, team == home, players);
    }
    void AddBothStarters() {
        AddStarters(home, homePlayers);
        AddStarters(visitor, visitorPlayers);
    }

    // One play of a rally; without a player or sub, the play gets an empty player and sub 0.
    struct P {
        TTmID team;
        int type;
        TPlrID player = TPlrID();
        int sub = 0;
    };
    // A rally filed under the team of its first play.
    CPlixEvent* AddRally(std::initializer_list<P> plays) {
        // Needs at least one play, since the event's team is read from the first.
        CPlixEvent* e = AddEvent(eEventRally, plays.begin()->team);
        // Only the lead slot gets a player here.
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
        // Computed on a fresh GIPRec, so only what the event writes shows.
        e->ComputeGIP(r);
        return r;
    }
    static std::vector<CPlixEvent*> Events(const CPlixGame* g) {
        std::vector<CPlixEvent*> out;
        // Each event is cast unchecked, so the game must hold only CPlixEvents.
        for (CKorvexEvent* e = g->GetHeadEvent(); e; e = e->GetNextEvent()) out.push_back(static_cast<CPlixEvent*>(e));
        return out;
    }

    std::unique_ptr<CPlixMatchBuilder> builder;
    CPlixGame* game = nullptr;
};

// Play types, short.
constexpr int kServe = CPlixSegment::kServe, kAttack = CPlixSegment::kAttack, kAce = CPlixSegment::kServiceAce,
              kServiceError = CPlixSegment::kServiceError, kKill = CPlixSegment::kKill,
              kAttackError = CPlixSegment::kAttackError, kPoint = CPlixSegment::kPoint,
              kSideOut = CPlixSegment::kSideOut, kReplay = CPlixSegment::kReplay;
