#pragma once
// The one match builder of the model's tests and benchmarks: games, events
// and plays placed into any match tree as the scorer would have entered
// them (nothing is credited), plays made with their player slots, and the
// sample season's rosters. PlixMatchFixture puts it on the sample season
// with a match of its own.

#include <array>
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
#include "tools/SampleSeason.h"

// A team's players of the open sample season, in roster order.
inline std::vector<TPlrID> SampleRoster(unsigned long team) {
    std::vector<TPlrID> players;
    for (unsigned long id : SampleSeasonRoster(team)) players.push_back(TPlrID(id));
    return players;
}

// A new play of a team with its player slots from slot 0 on; the caller
// owns it.
inline CPlixSegment* MakePlixPlay(TTmID team, int type, int sub, std::initializer_list<TPlrID> slots = {}) {
    auto* play = new CPlixSegment(team, type, sub);
    int slot = 0;
    for (TPlrID p : slots) play->SetPlayer(slot++, p.GetValue());
    return play;
}

class CPlixMatchBuilder {
public:
    explicit CPlixMatchBuilder(CKorvexCompetition& match) : m_match(match) {}

    // A new game after the last one.
    CPlixGame* AddGame() {
        auto* g = new CPlixGame(1);
        EXPECT_EQ(m_match.AddObject(g, m_match.GetLastChild()), 1);
        return g;
    }
    // A new event last in a game.
    static CPlixEvent* AddEvent(CKorvexPeriod* game, int kind, TTmID team) {
        auto* e = new CPlixEvent(kind, team);
        EXPECT_EQ(game->AddEvent(e, nullptr), 1);
        return e;
    }
    // Places a play last in an event, which keeps it when it accepts it
    // (1); a play refused is freed (0).
    static int AddPlay(CKorvexEvent* e, CPlixSegment* p) {
        const int added = e->AddSegment(p, nullptr);
        if (!added) delete p;
        return added;
    }
    // A play with all five slots given, placed last in an event.
    static CPlixSegment* AddFull(CKorvexEvent* e, TTmID team, int type, int sub, const std::array<TPlrID, 5>& slots) {
        auto* p = new CPlixSegment(team, type, sub);
        for (int i = 0; i < 5; ++i) p->SetPlayer(i, slots[static_cast<size_t>(i)].GetValue());
        EXPECT_EQ(AddPlay(e, p), 1);
        return p;
    }
    // A starting lineup last in a game: the players at positions 0-5 in the
    // order given.
    static CPlixEvent* AddStarters(CKorvexPeriod* game, TTmID team, bool home, const std::vector<TPlrID>& players) {
        CPlixEvent* e = AddEvent(game, home ? eEventHomeStarters : eEventVisitorStarters, TTmID());
        for (size_t i = 0; i < 6 && i < players.size(); ++i)
            EXPECT_EQ(AddPlay(e, MakePlixPlay(team, CPlixSegment::kSubOrStarter, CPlixSegment::kSubStarter,
                                              {TPlrID(), players[i], TPlrID(i)})),
                      1);
        return e;
    }

private:
    CKorvexCompetition& m_match;
};

class PlixMatchFixture : public SeasonFixture {
protected:
    void SetUp() override {
        SeasonFixture::SetUp();
        ASSERT_EQ(GKorvexActiveCompClient::OpenComp(ids.compId), 1);
        home = TTmID(ids.homeTeam);
        visitor = TTmID(ids.visitorTeam);
        homePlayers = SampleRoster(ids.homeTeam);
        visitorPlayers = SampleRoster(ids.visitorTeam);
        match = std::make_unique<CKorvexCompetition>(ids.compId);
        builder = std::make_unique<CPlixMatchBuilder>(*match);
        game = AddGame();
    }
    void TearDown() override {
        builder.reset();
        match.reset();
        SeasonFixture::TearDown();
    }

    void SetRule(const char* key, int value) { WriteSeasonRule(key, value); }

    CPlixGame* AddGame() { return builder->AddGame(); }
    CPlixEvent* AddEvent(int kind, TTmID team, CPlixGame* into = nullptr) {
        return CPlixMatchBuilder::AddEvent(into ? into : game, kind, team);
    }
    // A play with slots 1 and 2.
    static CPlixSegment* MakePlay(TTmID team, int type, int sub = 0, TPlrID p1 = TPlrID(), TPlrID p2 = TPlrID()) {
        return MakePlixPlay(team, type, sub, {TPlrID(), p1, p2});
    }
    static int AddPlay(CPlixEvent* e, CPlixSegment* p) { return CPlixMatchBuilder::AddPlay(e, p); }
    static CPlixSegment* AddFull(CPlixEvent* e, TTmID team, int type, int sub, const std::array<TPlrID, 5>& slots) {
        return CPlixMatchBuilder::AddFull(e, team, type, sub, slots);
    }
    CPlixEvent* AddStarters(TTmID team, const std::vector<TPlrID>& players) {
        return CPlixMatchBuilder::AddStarters(game, team, team == home, players);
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
    std::unique_ptr<CPlixMatchBuilder> builder;
    CPlixGame* game = nullptr;
};

// Play types, short.
constexpr int kServe = CPlixSegment::kServe, kAttack = CPlixSegment::kAttack, kAce = CPlixSegment::kServiceAce,
              kServiceError = CPlixSegment::kServiceError, kKill = CPlixSegment::kKill,
              kAttackError = CPlixSegment::kAttackError, kPoint = CPlixSegment::kPoint,
              kSideOut = CPlixSegment::kSideOut, kReplay = CPlixSegment::kReplay;
