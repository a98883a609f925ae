#pragma once
// The open season and its database, process-wide. Everything that reads or
// writes statistics goes through here; it is used on the user-interface
// thread only. While a CKorvexSeasonBinding is in force (a report run on the
// season selected for reports), the open season's name, its database and
// whether one is open are the bound season's.

#include <string>
#include <utility>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/KorvexSqlError.h"

// The one rule for "no season is open": every operation of the database
// layer that needs the open season (writes, record reads, statistics) is
// refused without one: the user is told kKorvexNoSeasonOpen and the
// operation gives 0 (reads give nothing). Only the look-ups of names and
// numbers for display (TTmID, TPlrID, TCompID) quietly give "" or 0.
extern const char* const kKorvexNoSeasonOpen;

// The failure thrown inside an operation that needs the open season when
// none is open; reported as the rule above says.
class CKorvexNoSeasonError : public CKorvexSqlError {
public:
    CKorvexNoSeasonError() : CKorvexSqlError(kKorvexNoSeasonOpen, "", SQLITE_MISUSE) {}
};

class GKorvexSeasonDBClient {
public:
    // Opens the season's database, brings its tables to this program's
    // version and makes it the open season; closes any season that was
    // open. A season with nothing of it there yet (no file, no folder or an
    // empty one) is made; one whose file is missing while its folder holds
    // something, or that this program had open, is not (its file was
    // deleted or moved: nothing is made empty in its place unasked). 1 on
    // success; 0 after telling the user why: a missing file as above, a
    // file that cannot be written (read-only file, folder or disk), a file
    // of a newer version of the program, or any failure of the database.
    [[nodiscard]] static int OpenSeason(const std::string& season);
    // The same for a season asked to be made (New Season, the tools that
    // make the sample and generated seasons): made even where a former
    // season of that name left its folder; one that is there is opened.
    [[nodiscard]] static int CreateSeason(const std::string& season);
    static void CloseSeason();
    static bool IsSeasonOpen();
    static const std::string& GetOpenSeasonName();

    // The open season's database, or nullptr when no season is open.
    static CKorvexDatabase* GetDatabase();
    // The open season's database; throws CKorvexNoSeasonError without one.
    static CKorvexDatabase& RequireDatabase();

    // Runs one Jet statement on the open season. 1 on success; 0 after
    // showing the error.
    [[nodiscard]] static int Execute(const std::string& jetSql);

    // Removes a match's rows from a table keyed by COMPID and PERIODNUM:
    // every row when afterGame is 0, else the rows of the games after it.
    [[nodiscard]] static int DeleteStats(unsigned long compId, const std::string& table, int afterGame);
    // Removes one team's rows of a match from a table with a TMID column.
    [[nodiscard]] static int DeleteTeamStats(unsigned long compId, unsigned long teamId, const std::string& table);
    // Gives one team's rows of a match to another team: rows of fromTeam get
    // TMID toTeam (the new team first, as the callers name them).
    [[nodiscard]] static int UpdateTeamStats(unsigned long compId, unsigned long toTeam, unsigned long fromTeam,
                                             const std::string& table);
    // 1 when the table holds rows of the match beyond the given game.
    static int CheckTableHasStatsBeyond(unsigned long compId, const std::string& table, int game);
    // 1 when the table holds a figure of the match beyond the given game: a
    // row with a value other than 0 outside the match, game, team and
    // player (the empty rows a larger number of games added hold none).
    static int CheckTableHasFiguresBeyond(unsigned long compId, const std::string& table, int game);

    // Reports a database failure to the user (the no-season rule included).
    static void ReportError(const std::exception& e);
    // Tells the user that no season is open.
    static void ReportNoSeason();
    // Tells the user what the database could not do unasked: a rollback
    // that failed, a notice that failed after its action committed.
    static void ReportUnreported(CKorvexDatabase& db);

private:
    static int Open(const std::string& season, bool asked);
};

// Runs one operation that reads at its edge: a failure is shown to the user
// and the operation gives 0. Operations that write use KorvexWrite.
template <class Operation>
int KorvexGuard(Operation&& operation) {
    try {
        return operation();
    } catch (const std::exception& e) {
        GKorvexSeasonDBClient::ReportError(e);
        return 0;
    }
}

// The one write path: runs one user action (work returns nonzero on
// success) in one transaction on the given database. It commits when work
// succeeds (running the action's before-commit steps, such as saving the
// match file, then its notices); otherwise everything rolls back, with what
// the action changed outside the database. A failure (an exception from
// SQLite or I/O, another program holding the season longer than the busy
// timeout, a rollback that failed) is shown through the UI service and the
// connection is left ready for the next action. 1 on success, 0 otherwise;
// without a database the action is refused by the no-season rule. Nested
// calls join the outer action as a savepoint: when one fails, the caller
// gets 0 and its own action fails too.
template <class Work>
[[nodiscard]] int KorvexWriteOn(CKorvexDatabase* db, Work&& work) {
    if (!db) {
        GKorvexSeasonDBClient::ReportNoSeason();
        return 0;
    }
    int done = 0;
    try {
        CKorvexTransaction tx(*db);
        if (work()) {
            tx.Commit();
            done = 1;
        } else {
            tx.RollBack();
        }
    } catch (const std::exception& e) {
        GKorvexSeasonDBClient::ReportError(e);
    }
    GKorvexSeasonDBClient::ReportUnreported(*db);
    return done;
}

// KorvexWriteOn on the open season.
template <class Work>
[[nodiscard]] int KorvexWrite(Work&& work) {
    return KorvexWriteOn(GKorvexSeasonDBClient::GetDatabase(), std::forward<Work>(work));
}

// Queues a notice (to a screen or the webcast) to go out when the open
// season's current action commits; at once when none is running or no
// season is open. Dropped when the action rolls back.
void KorvexAfterCommit(std::function<void()> notice);
