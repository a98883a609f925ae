#pragma once
// The change number of each match's play-by-play file, kept in the season
// (MATCHFILES). Every action that saves a match file writes the file's new
// change number here in the same transaction; when a match is opened and
// its file's number differs from the season's, the two were not saved
// together (a crash between them) and the statistics are rebuilt from the
// file.

#include <cstdint>

// The change number last saved with the match's statistics: 0 for a match
// whose file was never saved with them, -1 when it cannot be read (the user
// has been told why, or that no season is open).
int64_t GetMatchFileChange(unsigned long compId);

// Records the match file's change number. Inside a running action it joins
// it (and goes back with it); alone it is its own action. 1 on success; 0
// after telling the user why.
[[nodiscard]] int SetMatchFileChange(unsigned long compId, int64_t changeNo);
