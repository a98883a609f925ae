#pragma once
// What the start screen and the match dialogs list of the open season: its
// matches, teams and tournaments, and the making of a new season. Reads the
// open season's database; each list is read fresh on every call.
// User-interface thread.

#include <functional>
#include <string>
#include <utility>
#include <vector>

struct SKorvexMatchRow {
    unsigned long compId = 0;
    std::string date;       // "YYYY-MM-DD", or empty
    std::string startTime;  // "HH:MM:SS", or empty
    unsigned long visitorTeam = 0, homeTeam = 0;
    std::string visitor, home;  // team names
    int status = 2;             // EKorvexCompStatus: 0 final, 1 in progress, 2 not played
    int entryMode = 2;          // 0 match totals, 1 game by game, 2 play by play
    int numPeriods = 0;
};

class CKorvexSeasonCatalog {
public:
    // The open season's matches by date, start time and number; empty when
    // no season is open or it cannot be read (the user is told).
    static std::vector<SKorvexMatchRow> ListMatches();
    // Teams (id, name) by name; tournaments (id, name) by name.
    static std::vector<std::pair<unsigned long, std::string>> ListTeams();
    static std::vector<std::pair<unsigned long, std::string>> ListTournaments();

    // "Final", "In Progress", "Not Played".
    static std::string StatusText(int status);
    // "Box Score by Match", "Box Score by Game", "Play by Play".
    static std::string EntryModeText(int entryMode);
    // A match as one line: "2026-09-05  Ridgeview at Harbor City".
    static std::string Describe(const SKorvexMatchRow& match);
    // A match of the open season as "match 12: RVR at HCH" (the teams'
    // abbreviations), or "match 12" when its teams cannot be read.
    static std::string NameMatch(unsigned long compId);
    // The open match as "Ridgeview at Harbor City, 2026-09-05"; "" when none is open.
    static std::string DescribeOpenMatch();

    // The longest season name taken.
    static constexpr size_t kMaxSeasonName = 60;
    // Why a name cannot be a new season ("" when it can): empty, too long,
    // not one folder name, or the name of an existing season (any case).
    static std::string CheckNewSeasonName(const std::string& name);
    // Makes the season (folder, database) and opens it. The season open
    // now stays open until the new one is made and open: beforeSwitch runs
    // then (the open match closes into its own season), and the new season
    // takes its place. 1 on success; 0 after telling the user why, the
    // season open before still open.
    static int CreateSeason(const std::string& name, const std::function<void()>& beforeSwitch = {});
};
