#pragma once
// The match reports: the box scores (100, 101, 103, 104), the short box
// (102), the pass ratings (105) and the play-by-play pages (200, 201).

// Registers them with the catalogue; called once at start-up (and by tests).
void PlixRegisterMatchReports();
