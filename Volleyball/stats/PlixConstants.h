#pragma once
// The fixed lists of names that screens, reports and exports share. Each list
// ends with an empty entry; readers walk it from the start and stop there, so
// no list carries a count. The order of the entries is part of each list's
// meaning (item data, pairing of a key list with its title list by index).

#include <string>
#include <vector>

// Titles of the reports offered during a match.
extern const char* const InGameReportTitles[];
// Volleyball positions offered for a roster.
extern const char* const PlayerPositions[];
// Keys of the season's rules file, in the order the core registers them.
extern const char* const RuleKeys[];

// Conference report categories: a key list and a title list of equal length,
// paired by index. Team statistics, individual statistics, team statistics
// against opponents.
extern const char* const ConfTeamCategoryKeys[];
extern const char* const ConfTeamCategoryTitles[];
extern const char* const ConfIndividualCategoryKeys[];
extern const char* const ConfIndividualCategoryTitles[];
extern const char* const ConfOpponentCategoryKeys[];
extern const char* const ConfOpponentCategoryTitles[];
// High and low reports: one pair for the team reports and one for the
// individual reports, with the same entries (both keyed "TmHi ...").
extern const char* const ConfTeamHighLowCategoryKeys[];
extern const char* const ConfTeamHighLowCategoryTitles[];
extern const char* const ConfIndividualHighLowCategoryKeys[];
extern const char* const ConfIndividualHighLowCategoryTitles[];

// Column names of the MaxPreps competition export, after "Jersey".
extern const char* const MaxPrepsExportNames[];
// Column heads of the detailed printed box score.
extern const char* const BoxScoreColumnHeads[];
// Column heads of the normal printed box score, padded with non-breaking
// spaces so that short heads line up.
extern const char* const BoxScoreColumnHeadsPadded[];

// The non-breaking-space entity the reports use for spacer cells.
extern const char* const HtmlNbsp;

// The alias under which the matches a player started are summed: the match
// record's fold of a match into game 1 and the career export both use it.
extern const char* const MatchesStartedAlias;

// The entries of a list up to its closing empty entry.
std::vector<std::string> ConstantTableEntries(const char* const table[]);
// The number of entries before the closing empty entry.
int ConstantTableCount(const char* const table[]);
