#pragma once
// The season reports of the catalogue: 300 season box, 301 season box
// detailed, 302 season results, 303 season results detailed, 304 team
// statistics, 306 season pass ratings and 307 season serving. Each is
// exported once per chosen team over the selected matches.

// Registers the season reports with the catalogue; called once at start-up
// (and by tests).
void PlixRegisterSeasonReports();
