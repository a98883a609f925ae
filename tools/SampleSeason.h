#pragma once
// The sample season: two teams with 12-player rosters, each with its team
// player ("TM", "TEAM"), and one scheduled match between them. Used by
// scripts/run on first start and by tests that need a season.

#include <string>
#include <vector>

struct SSampleSeason {
    unsigned long homeTeam = 0, visitorTeam = 0;
    unsigned long compId = 0;
    bool made = false;  // filled by this call, not found filled already
};

// Opens the season (creating its database) and fills it when it has no
// teams yet. Returns the ids; 0 ids when the season could not be opened.
SSampleSeason CreateSampleSeason(const std::string& season);

// Gives the season the rules college matches are played under today when it
// has no rules file yet: rally scoring in every game, 25 points a game, 15
// in the deciding game, best of five. A season made otherwise keeps the
// program's defaults. 1 when the rules are there.
int SetCollegeRules(const std::string& season);

// The players of a team of the open season in id order, its team player
// aside: the twelve of a sample team's roster.
std::vector<unsigned long> SampleSeasonRoster(unsigned long team);
