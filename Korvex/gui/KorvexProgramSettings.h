#pragma once
// The program's own section of its settings file and the season it names,
// which the program opens again at its next start.

inline constexpr char kProgramSection[] = "Korvex";
inline constexpr char kLastSeasonKey[] = "Last Season";
