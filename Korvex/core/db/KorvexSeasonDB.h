#pragma once
// The open season and its database, process-wide. Everything that reads or
// writes statistics goes through here; it is used on the user-interface
// thread only. While a CKorvexSeasonBinding is in force (a report run on the
// season selected for reports), the open season's name, its database and
// whether one is open are the bound season's.

#include <string>

#include "Korvex/core/db/KorvexDatabase.h"

class GKorvexSeasonDBClient {
public:
    // Opens (creating when missing) the season's database and makes it the
    // open season; closes any season that was open. 1 on success; 0 after
    // telling the user why.
    static int OpenSeason(const std::string& season);
    static void CloseSeason();
    static bool IsSeasonOpen();
    static const std::string& GetOpenSeasonName();

    // The open season's database, or nullptr when no season is open.
    static CKorvexDatabase* GetDatabase();

    // Runs one Jet statement on the open season. 1 on success; 0 after
    // showing the error.
    static int Execute(const std::string& jetSql);

    // Removes a match's rows from a table keyed by COMPID and PERIODNUM:
    // every row when afterGame is 0, else the rows of the games after it.
    static int DeleteStats(unsigned long compId, const std::string& table, int afterGame);
    // Removes one team's rows of a match from a table with a TMID column.
    static int DeleteTeamStats(unsigned long compId, unsigned long teamId, const std::string& table);
    // Gives one team's rows of a match to another team: rows of fromTeam get
    // TMID toTeam (the new team first, as the callers name them).
    static int UpdateTeamStats(unsigned long compId, unsigned long toTeam, unsigned long fromTeam,
                               const std::string& table);
    // 1 when the table holds rows of the match beyond the given game.
    static int CheckTableHasStatsBeyond(unsigned long compId, const std::string& table, int game);

    // Reports a database failure to the user.
    static void ReportError(const std::exception& e);
    // Tells the user that no season is open.
    static void ReportNoSeason();
};

// Runs one database operation at its edge: a failure is shown to the user
// and the operation gives 0.
template <class Operation>
int KorvexGuard(Operation&& operation) {
    try {
        return operation();
    } catch (const std::exception& e) {
        GKorvexSeasonDBClient::ReportError(e);
        return 0;
    }
}

// The message of an action that writes while no season is open.
extern const char* const kKorvexNoSeasonOpen;

// The one write path: runs one user action (work returns nonzero on
// success) in one transaction on the open season. It commits when work
// succeeds (running the action's before-commit steps, such as saving the
// match file, then its notices); otherwise everything rolls back, with
// what the action changed outside the database. A failure (an exception
// from SQLite or I/O) is shown through the UI service. 1 on success, 0
// otherwise; with no season open the action is refused with a message.
// Nested calls join the outer action as a savepoint.
template <class Work>
[[nodiscard]] int KorvexWrite(Work&& work) {
    CKorvexDatabase* db = GKorvexSeasonDBClient::GetDatabase();
    if (!db) {
        GKorvexSeasonDBClient::ReportNoSeason();
        return 0;
    }
    try {
        CKorvexTransaction tx(*db);
        if (!work()) return 0;
        tx.Commit();
        return 1;
    } catch (const std::exception& e) {
        GKorvexSeasonDBClient::ReportError(e);
        return 0;
    }
}

// Queues a notice (to a screen or the webcast) to go out when the open
// season's current action commits; at once when none is running or no
// season is open. Dropped when the action rolls back.
void KorvexAfterCommit(std::function<void()> notice);
