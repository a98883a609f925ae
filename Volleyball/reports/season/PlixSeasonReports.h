#pragma once
// The season reports of the catalogue, each exported once per chosen team
// over the selected matches: 300 season box, 301 season box detailed, 302
// season results, 303 season results detailed, 304 team statistics, 305
// category leaders, 306 season pass ratings, 307 season serving, 308 the
// state association's sheet; the match-by-match reports 400 to 408 (team,
// opponents, players, one player, comparison, pass ratings and serving);
// the match highs 500 to 502 (team, players, one player).

// Registers the season reports with the catalogue; called once at start-up
// (and by tests).
void PlixRegisterSeasonReports();
