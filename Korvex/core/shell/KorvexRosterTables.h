#pragma once
// The season's teams and a team's roster as the Teams... and Rosters...
// editors show them: rows read from the open season, checked as a whole and
// saved as one action (one transaction: all rows land or none).
//
// Each team keeps its team player (jersey "TM", last name "TEAM") that holds
// the team's own statistics: it is made with the team, never shown in the
// roster and its number is reserved. Jersey numbers are digits (the play
// entry panel takes players by typed number) and differ within a team. Teams
// that play in a match and players with statistics or named in a match's
// play-by-play are not deleted: the season's statistics would lose their
// owners, and the match file would no longer open. User-interface thread.

#include <string>
#include <vector>

struct SKorvexTeamRow {
    unsigned long tmid = 0;  // 0 for a team not saved yet
    std::string location, nickname, abbrev, shortName;
};

struct SKorvexPlayerRow {
    unsigned long plrid = 0;  // 0 for a player not saved yet
    std::string number, firstName, lastName, year, position;
    int active = 1;
};

class CKorvexTeamTable {
public:
    // The open season's teams by id.
    static std::vector<SKorvexTeamRow> Load();
    // "" when the rows can be saved, else what to correct: every team needs
    // a location or a nickname, and no text may be longer than its column.
    static std::string Check(const std::vector<SKorvexTeamRow>& rows);
    // Writes the rows (new ones get their ids and team players) and deletes
    // the teams in `deleted` with their players. 1 on success; 0 after a
    // message, with nothing changed.
    static int Save(std::vector<SKorvexTeamRow>& rows, const std::vector<unsigned long>& deleted);
};

class CKorvexRosterTable {
public:
    // The team's players by jersey number (numerically), without the team
    // player.
    static std::vector<SKorvexPlayerRow> Load(unsigned long team);
    // "" when the rows can be saved, else what to correct (names the row).
    static std::string Check(const std::vector<SKorvexPlayerRow>& rows);
    // As CKorvexTeamTable::Save, for one team's roster; makes the team
    // player when the team has none.
    static int Save(unsigned long team, std::vector<SKorvexPlayerRow>& rows, const std::vector<unsigned long>& deleted);
};

// The bound of a season column (0: none), from the schema.
int KorvexColumnSize(const std::string& table, const std::string& column);
