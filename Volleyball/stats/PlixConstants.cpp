/*
 * Fixed string tables for the volleyball program, each ended by an empty string, plus two helpers
 * that read any such table up to that end. A table's length is never stored: it is found by
 * scanning for the end marker, so adding an entry before the trailing "" is enough for both
 * helpers to see it. Key and title tables that come in pairs match by position.
 */
#include "Volleyball/stats/PlixConstants.h"

// Three titles before the end marker, so ConstantTableCount returns 3 here.
const char* const InGameReportTitles[] = {"Box score: Match Totals", "Box score: Game by Game",
                                          "Play-by-play: Simple mode", ""};

// Ten positions; ConstantTableEntries returns them in this order.
const char* const PlayerPositions[] = {"Setter", "OH",  "MH",  "Opposite", "Passer", "Libero",
                                       "DS",     "LSH", "RSH", "MB",       ""};

// Nine keys, five of them one per game from game 1 to game 5; names are kept exactly as written
// here, spelling included.
const char* const RuleKeys[] = {"NumberOfPeriods",
                                "StartInRallyModeGame1",
                                "StartInRallyModeGame2",
                                "StartInRallyModeGame3",
                                "StartInRallyModeGame4",
                                "StartInRallyModeGame5",
                                "PtsInDecidingGame",
                                "PtsInNonDecingGame",
                                "ShowSets",
                                ""};

// Six keys; the title at the same index in ConfTeamCategoryTitles belongs to each, so an entry
// added here needs one at the same place there.
const char* const ConfTeamCategoryKeys[] = {
    "Tm Hitting Percentage", "Tm Kills", "Tm Assists", "Tm Ser Aces", "Tm Blocks", "Tm Digs", ""};
const char* const ConfTeamCategoryTitles[] = {
    "Hitting Percentage", "Kills", "Assists", "Service Aces", "Blocks", "Digs", ""};

// Seven keys, matched by position with the seven titles below; "Ind Points" has no counterpart in
// the team or opponent tables.
const char* const ConfIndividualCategoryKeys[] = {
    "Ind Points", "Ind Hitting Percentage", "Ind Kills", "Ind Assists", "Ind Ser Aces", "Ind Blocks", "Ind Digs", ""};
const char* const ConfIndividualCategoryTitles[] = {
    "Points", "Hitting Percentage", "Kills", "Assists", "Service Aces", "Blocks", "Digs", ""};

// Same six categories, in the same order, as the team table, matched by position with the titles
// below.
const char* const ConfOpponentCategoryKeys[] = {
    "Opp Hitting Percentage", "Opp Kills", "Opp Assists", "Opp Ser Aces", "Opp Blocks", "Opp Digs", ""};
const char* const ConfOpponentCategoryTitles[] = {"Hitting Percentage by Opponents",
                                                  "Kills by Opponents",
                                                  "Assists by Opponents",
                                                  "Service Aces by Opponents",
                                                  "Blocks by Opponents",
                                                  "Digs by Opponents",
                                                  ""};

// Eight keys matched by position with the eight titles that follow.
const char* const ConfTeamHighLowCategoryKeys[] = {"TmHi Points",
                                                   "TmHi Kills",
                                                   "TmHi Hit Percentage",
                                                   "TmHi Attack Attempts",
                                                   "TmHi Assists",
                                                   "TmHi Digs",
                                                   "TmHi Aces",
                                                   "TmHi Blocks",
                                                   ""};
const char* const ConfTeamHighLowCategoryTitles[] = {
    "Points", "Kills", "Hitting Percentage", "Attack Attempts", "Assists", "Digs", "Service Aces", "Blocks", ""};
// Holds the same eight strings as the team high-low keys, the TmHi prefix included.
const char* const ConfIndividualHighLowCategoryKeys[] = {"TmHi Points",
                                                         "TmHi Kills",
                                                         "TmHi Hit Percentage",
                                                         "TmHi Attack Attempts",
                                                         "TmHi Assists",
                                                         "TmHi Digs",
                                                         "TmHi Aces",
                                                         "TmHi Blocks",
                                                         ""};
const char* const ConfIndividualHighLowCategoryTitles[] = {
    "Points", "Kills", "Hitting Percentage", "Attack Attempts", "Assists", "Digs", "Service Aces", "Blocks", ""};

// Sixteen names, read like every other table up to the trailing empty string.
const char* const MaxPrepsExportNames[] = {"MatchGamesPlayed",
                                           "TotalServes",
                                           "ServingAces",
                                           "ServingErrors",
                                           "AttacksAttempts",
                                           "AttacksKills",
                                           "AttacksErrors",
                                           "ServingReceivedSuccess",
                                           "ServingReceivedErrors",
                                           "BlocksSolo",
                                           "BlocksAssists",
                                           "BlocksErrors",
                                           "BallHandlingAttempt",
                                           "Assists",
                                           "AssistsErrors",
                                           "Digs",
                                           ""};

// 24 headers: "TA" appears three times and "Pct" five, so only a header's position tells those
// columns apart.
const char* const BoxScoreColumnHeads[] = {"No",  "Player", "GP", "K",   "E",   "TA",  "Pct", "A",  "TA",
                                           "Pct", "SA",     "SE", "TA",  "Pct", "Dig", "BHE", "BS", "BA",
                                           "BE",  "REC",    "RE", "Pct", "PTS", "Pct", ""};

// Seventeen headers in a different set and order from the table above, so an index into one does
// not carry over to the other; each &nbsp; is one HTML non-breaking space.
const char* const BoxScoreColumnHeadsPadded[] = {"No",
                                                 "Player",
                                                 "GP",
                                                 "&nbsp;&nbsp;&nbsp;K",
                                                 "&nbsp;&nbsp;E",
                                                 "&nbsp;TA",
                                                 "Pct",
                                                 "Ast",
                                                 "&nbsp;SA",
                                                 "&nbsp;SE",
                                                 "&nbsp;RE",
                                                 "Dig",
                                                 "&nbsp;BS",
                                                 "&nbsp;BA",
                                                 "&nbsp;BE",
                                                 "BHE",
                                                 "PTS",
                                                 ""};

// One HTML non-breaking-space entity.
const char* const HtmlNbsp = "&nbsp;";

// The alias under which CPlixCompRec::GetAggregateForField returns its per-match count of starts.
const char* const MatchesStartedAlias = "COMPSTARTED";

// Copies entries until the first null pointer or empty string; that marker itself is not copied,
// so InGameReportTitles yields three strings.
std::vector<std::string> ConstantTableEntries(const char* const table[]) {
    std::vector<std::string> entries;
    // An empty string in the middle of a table ends the scan there, dropping every later entry.
    for (int i = 0; table[i] && *table[i]; ++i) entries.emplace_back(table[i]);
    return entries;
}

// Uses the same stop rule as ConstantTableEntries, so the count always equals the size of the
// vector it returns; PlayerPositions gives 10.
int ConstantTableCount(const char* const table[]) {
    int n = 0;
    while (table[n] && *table[n]) ++n;
    return n;
}
