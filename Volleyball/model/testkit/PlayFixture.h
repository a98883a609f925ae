#pragma once
// The sample season with its match open, and a match tree to put plays in:
// match > games > events > plays, owned by the fixture.

#include <memory>

#include "Korvex/core/pbp/KorvexCompetition.h"
#include "Korvex/core/pbp/KorvexEvent.h"
#include "Korvex/core/pbp/KorvexPeriod.h"
#include "Korvex/core/records/KorvexStatCells.h"
#include "Korvex/core/testkit/SeasonFixture.h"
#include "Volleyball/model/PlixSegment.h"
#include "Volleyball/model/testkit/PlixMatchBuilder.h"

// The core's own games and events, so that a play is credited as itself,
// whatever an event of the sport would make of it.
class PlayFixture : public SampleMatchFixture {
protected:
    // Game n of the match, added (with the games before it) when missing.
    CKorvexPeriod* Game(int n) {
        while (match->NumberOfPeriods() < n) {
            auto* game = new CKorvexPeriod();
            EXPECT_EQ(match->AddObject(game, match->GetTailPeriod()), 1);
        }
        CKorvexPeriod* game = match->GetHeadPeriod();
        for (int i = 1; i < n; ++i) game = game->GetNextPeriod();
        return game;
    }
    // A new event at the end of a game (owned by the game).
    CKorvexEvent* AddEvent(int game, int kind, TTmID team, CKorvexEvent* event = nullptr) {
        if (!event) event = new CKorvexEvent(kind, team.GetValue());
        EXPECT_EQ(Game(game)->AddEvent(event, nullptr), 1);
        return event;
    }
    // A play at the end of an event (owned by the event), with its players.
    CPlixSegment* AddPlay(CKorvexEvent* event, TTmID team, int type, int sub,
                          std::initializer_list<TPlrID> players = {}) {
        auto* play = MakePlay(team, type, sub, players);
        EXPECT_EQ(event->AddSegment(play, nullptr), 1);
        return play;
    }
    static CPlixSegment* MakePlay(TTmID team, int type, int sub, std::initializer_list<TPlrID> players = {}) {
        return MakePlixPlay(team, type, sub, players);
    }
    // A SEASON cell of the open match, -1 when the row does not exist.
    int Cell(int game, TPlrID player, const std::string& column) {
        int value = 0;
        return KorvexGetStat(ids.compId, game, player, column, value) ? value : -1;
    }
};
