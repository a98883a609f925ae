#pragma once
// The one match builder of the model's tests and benchmarks: games, events
// and plays placed into any match tree as the scorer would have entered
// them (nothing is credited), plays made with their player players, and the
// sample season's rosters. PlixMatchFixture.h puts it on the sample season
// with a match of its own.

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <memory>
#include <vector>

#include "Korvex/core/pbp/KorvexCompetition.h"
#include "Korvex/core/testkit/SeasonFixture.h"
#include "Volleyball/model/PlixEvent.h"
#include "Volleyball/model/PlixGame.h"
#include "Volleyball/model/PlixSegment.h"
#include "tools/SampleSeason.h"

// A team's players of the open sample season, in roster order.
inline std::vector<TPlrID> SampleRoster(unsigned long team) {
    std::vector<TPlrID> players;
    for (unsigned long id : SampleSeasonRoster(team)) players.push_back(TPlrID(id));
    return players;
}

// A new play of a team with its player players from slot 0 on; the caller
// owns it.
inline CPlixSegment* MakePlixPlay(TTmID team, int type, int sub, std::initializer_list<TPlrID> players = {}) {
    auto* play = new CPlixSegment(team, type, sub);
    int slot = 0;
    for (TPlrID p : players) play->SetPlayer(slot++, p.GetValue());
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
    // A play with all five players given, placed last in an event.
    static CPlixSegment* AddFull(CKorvexEvent* e, TTmID team, int type, int sub, const std::array<TPlrID, 5>& players) {
        auto* p = new CPlixSegment(team, type, sub);
        for (int i = 0; i < 5; ++i) p->SetPlayer(i, players[static_cast<size_t>(i)].GetValue());
        EXPECT_EQ(AddPlay(e, p), 1);
        return p;
    }
    // A starting lineup last in a game: the players at positions 0-5 in the
    // order given.
    static CPlixEvent* AddStarters(CKorvexPeriod* game, TTmID team, bool home, const std::vector<TPlrID>& players) {
        CPlixEvent* e = AddEvent(game, home ? eEventHomeStarters : eEventVisitorStarters, TTmID());
        for (size_t i = 0; i < 6 && i < players.size(); ++i) {
            auto* starter = new CPlixSegment(team, CPlixSegment::kSubOrStarter, CPlixSegment::kSubStarter);
            starter->SetPlayer(CPlixSegment::kSlotIn, players[i].GetValue());
            starter->SetPlayer(CPlixSegment::kSlotPosition, static_cast<TPbpPlayerID>(i));
            EXPECT_EQ(AddPlay(e, starter), 1);
        }
        return e;
    }

private:
    CKorvexCompetition& m_match;
};

// The sample season with its match open, its teams and their rosters, and
// an empty match tree of the test's own (match > games > events > plays).
class SampleMatchFixture : public SeasonFixture {
protected:
    void SetUp() override {
        SeasonFixture::SetUp();
        ASSERT_EQ(GKorvexActiveCompClient::OpenComp(ids.compId), 1);
        home = TTmID(ids.homeTeam);
        visitor = TTmID(ids.visitorTeam);
        homePlayers = SampleRoster(ids.homeTeam);
        visitorPlayers = SampleRoster(ids.visitorTeam);
        match = std::make_unique<CKorvexCompetition>(ids.compId);
    }
    void TearDown() override {
        match.reset();
        SeasonFixture::TearDown();
    }

    TTmID home, visitor;
    std::vector<TPlrID> homePlayers, visitorPlayers;
    std::unique_ptr<CKorvexCompetition> match;
};
