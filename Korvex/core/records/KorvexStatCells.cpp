/*
 * Reads and writes single statistic cells of the SEASON table, whose rows are keyed by (COMPID,
 * PERIODNUM, PLRID). Every column name first passes through StatColumn, and the schema's spelling
 * it returns is the only text spliced into SQL; all values are bound. Write upserts a row, adding
 * or setting, inside KorvexWrite, and an add is first range-checked by KorvexCheckStatAdd so a sum
 * never leaves 64 bits. StepWithin moves a cell only while it stays within bounds, using one
 * UPDATE with an INSERT fallback. KorvexNoEmptyStatRows leaves a thread-local note that lets the
 * next KorvexDropEmptyStatRows of the same match skip its DELETE when nothing was written in
 * between.
 */
#include "Korvex/core/records/KorvexStatCells.h"

#include <sqlite3.h>

#include <climits>
#include <utility>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/db/KorvexSqlError.h"
#include "Korvex/core/db/SeasonSchema.h"
#include "Korvex/core/records/KorvexActiveComp.h"
#include "Platform/Format.h"

namespace {

// The schema's spelling of a writable SEASON counter; throws otherwise.
const std::string& StatColumn(const std::string& column) {
    // The three key columns are refused even when the schema types them as counters, so a
    // statistic write can never move a row's key. Returning c->name rather than the argument puts
    // the schema's spelling into the SQL.
    const SKorvexColumnDef* c = FindSeasonColumn("SEASON", column);
    if (!c || c->type != EKorvexColumnType::Counter || c->name == "COMPID" || c->name == "PERIODNUM" ||
        c->name == "PLRID")
        throw CKorvexSqlError("Unknown statistic column: " + column, "");
    return c->name;
}

// With add, the conflict clause sums the old cell and the new amount; without it, the amount
// replaces the cell. Example: cell 5 and amount 3 give 8 when adding and 3 when setting. A missing
// row is inserted holding 3 in both modes.
int Write(unsigned long compId, int game, TPlrID player, const std::string& column, int amount, bool add) {
    return KorvexWrite([&] {
        const std::string& col = StatColumn(column);
        // Checked before any SQL runs: match 0, a game below 1 or an invalid player throws.
        if (compId == 0 || game < 1 || !player.IsValid())
            throw CKorvexSqlError("A statistic was written without its match, game or player.", "");
        CKorvexDatabase& db = GKorvexSeasonDBClient::RequireDatabase();
        // Runs before the upsert, so a sum that would overflow throws and no statement writes.
        if (add) KorvexCheckStatAdd(db, compId, game, player.GetValue(), col, amount);
        std::string sql = "INSERT INTO SEASON (COMPID, PERIODNUM, PLRID, \"" + col +
                          "\") VALUES (?, ?, ?, ?) "
                          "ON CONFLICT (COMPID, PERIODNUM, PLRID) DO UPDATE SET \"" +
                          col +
                          "\" = " + (add ? "\"" + col + "\" + excluded.\"" + col + "\"" : "excluded.\"" + col + "\"");
        // The SQL text depends only on the column and the mode, so each pair reuses one cached
        // statement.
        CKorvexStatement& st = db.Cached(sql);
        st.Bind(1, static_cast<int64_t>(compId))
            .Bind(2, game)
            .Bind(3, static_cast<int64_t>(player.GetValue()))
            .Bind(4, amount);
        st.Run();
        return 1;
    });
}

}  // namespace

namespace {

// SQLite would carry the sum on as a floating value, which reads back as
// the wrong count: the add is refused instead, and the action with it.
void CheckRange(const std::string& column, int64_t now, int64_t amount) {
    // Compares against the limit minus amount, so the check itself cannot overflow. Example: now =
    // INT64_MAX - 1 and amount 2 gives INT64_MAX - 2 < now, so it throws.
    if ((amount > 0 && now > INT64_MAX - amount) || (amount < 0 && now < INT64_MIN - amount))
        throw CKorvexSqlError(Format("The %s count %lld cannot change by %lld: it would leave the range of counts a "
                                     "statistic can hold.",
                                     column.c_str(), static_cast<long long>(now), static_cast<long long>(amount)),
                              "");
}

}  // namespace

void KorvexCheckStatAdd(CKorvexDatabase& db, unsigned long compId, int game, unsigned long player,
                        const std::string& column, int64_t amount) {
    // A zero step cannot overflow, so no read is needed.
    if (amount == 0) return;
    CKorvexStatement& st =
        db.Cached("SELECT \"" + StatColumn(column) + "\" FROM SEASON WHERE COMPID = ? AND PERIODNUM = ? AND PLRID = ?");
    st.Bind(1, static_cast<int64_t>(compId)).Bind(2, game).Bind(3, static_cast<int64_t>(player));
    // A missing row counts as 0.
    const int64_t now = st.Step() ? st.ColumnInt(0) : 0;
    // Resets the cached statement so the next Cached call with the same text can bind again.
    st.Reset();
    CheckRange(column, now, amount);
}

// Only non-zero amounts are selected, in the order given, and now[i] advances only on those.
// Example: {K,0}, {DIG,5}, {SA,-1} selects "DIG", "SA"; DIG is checked against now[0] and SA
// against now[1].
void KorvexCheckStatAdds(CKorvexDatabase& db, unsigned long compId, int game, unsigned long player,
                         const std::vector<std::pair<std::string, int64_t>>& adds) {
    std::string columns;
    for (const auto& [column, amount] : adds)
        if (amount != 0) columns += (columns.empty() ? "\"" : ", \"") + StatColumn(column) + "\"";
    if (columns.empty()) return;
    CKorvexStatement& st =
        db.Cached("SELECT " + columns + " FROM SEASON WHERE COMPID = ? AND PERIODNUM = ? AND PLRID = ?");
    st.Bind(1, static_cast<int64_t>(compId)).Bind(2, game).Bind(3, static_cast<int64_t>(player));
    const bool found = st.Step();
    std::vector<int64_t> now;
    // With no row, now stays empty and every check below uses 0 instead.
    for (int i = 0; found && i < st.ColumnCount(); ++i) now.push_back(st.ColumnInt(i));
    st.Reset();
    size_t i = 0;
    for (const auto& [column, amount] : adds)
        if (amount != 0) {
            CheckRange(column, found ? now[i] : 0, amount);
            ++i;
        }
}

// Uses the same test as every read and write; only CKorvexSqlError is turned into false.
bool IsSeasonStatColumn(const std::string& column) {
    try {
        StatColumn(column);
        return true;
    } catch (const CKorvexSqlError&) {
        return false;
    }
}

int KorvexAddToStat(unsigned long compId, int game, TPlrID player, const std::string& column, int amount) {
    return Write(compId, game, player, column, amount, true);
}

int KorvexSetStat(unsigned long compId, int game, TPlrID player, const std::string& column, int value) {
    return Write(compId, game, player, column, value, false);
}

namespace {

// Steps the cell when its new value stays within [low, high]; a missing row
// counts from 0 and is made. Each statement writes whole or not at all, and
// only one of them writes. Throws on failure.
bool StepWithin(CKorvexDatabase& db, unsigned long compId, int game, TPlrID player, const std::string& column,
                int amount, int64_t low, int64_t high) {
    const std::string& col = StatColumn(column);
    if (compId == 0 || game < 1 || !player.IsValid())
        throw CKorvexSqlError("A statistic was written without its match, game or player.", "");
    // COALESCE lets a NULL cell step as 0.
    const std::string cell = "COALESCE(\"" + col + "\", 0)";
    // The bounds test sits in the WHERE clause, so the row changes only when its new value fits.
    // Example: cell 4, amount -5, low 0 gives -1, which is not between, so nothing changes. ?4
    // appears twice and binds once.
    CKorvexStatement& step =
        db.Cached("UPDATE SEASON SET \"" + col + "\" = " + cell +
                  " + ?4 WHERE COMPID = ?1 AND PERIODNUM = ?2 AND PLRID = ?3 AND " + cell + " + ?4 BETWEEN ?5 AND ?6");
    step.Bind(1, static_cast<int64_t>(compId))
        .Bind(2, game)
        .Bind(3, static_cast<int64_t>(player.GetValue()))
        .Bind(4, amount)
        .Bind(5, low)
        .Bind(6, high);
    step.Run();
    if (db.Changes() > 0) return true;
    // No row changed: either the row is missing or its value would leave the range. A missing row
    // would become amount itself, so an amount outside [low, high] cannot be inserted either.
    if (amount < low || amount > high) return false;
    // No row, or one whose cell would leave the range.
    CKorvexStatement& make = db.Cached("INSERT INTO SEASON (COMPID, PERIODNUM, PLRID, \"" + col +
                                       "\") VALUES (?, ?, ?, ?) ON CONFLICT (COMPID, PERIODNUM, PLRID) DO NOTHING");
    make.Bind(1, static_cast<int64_t>(compId))
        .Bind(2, game)
        .Bind(3, static_cast<int64_t>(player.GetValue()))
        .Bind(4, amount);
    // DO NOTHING makes an existing, out-of-range row insert nothing, so Changes is 0 and the step
    // reports false. A missing row is created holding amount, for example 1 within [0, 10].
    make.Run();
    return db.Changes() > 0;
}

}  // namespace

int KorvexStepStatInAction(unsigned long compId, int game, TPlrID player, const std::string& column, int amount,
                           int64_t low, int64_t high) {
    // The database pointer may be null; the first test checks it before any use.
    CKorvexDatabase* db = GKorvexSeasonDBClient::GetDatabase();
    // Outside a running transaction the step is an action of its own.
    if (!db || !db->IsOpen() || db->TransactionDepth() < 1 || sqlite3_get_autocommit(db->Handle()))
        return KorvexWriteOn(db,
                             [&] { return StepWithin(*db, compId, game, player, column, amount, low, high) ? 1 : 0; });
    try {
        // Called without an action or savepoint of its own, so a failure here leaves the
        // transaction's earlier writes in place.
        return StepWithin(*db, compId, game, player, column, amount, low, high) ? 1 : 0;
    } catch (const std::exception& e) {
        // A failure that ended the whole transaction fails the running
        // action with it; any other left the transaction as it was.
        if (sqlite3_get_autocommit(db->Handle())) throw;
        GKorvexSeasonDBClient::ReportError(e);
        return 0;
    }
}

int KorvexGetStat(unsigned long compId, int game, TPlrID player, const std::string& column, int64_t& value) {
    // Set before the guard, so a missing row or a failure leaves 0.
    value = 0;
    return KorvexGuard([&] {
        const std::string& col = StatColumn(column);
        CKorvexStatement& st = GKorvexSeasonDBClient::RequireDatabase().Cached(
            "SELECT \"" + col + "\" FROM SEASON WHERE COMPID = ? AND PERIODNUM = ? AND PLRID = ?");
        st.Bind(1, static_cast<int64_t>(compId)).Bind(2, game).Bind(3, static_cast<int64_t>(player.GetValue()));
        int found = 0;
        if (st.Step()) {
            value = st.ColumnInt(0);
            found = 1;
        }
        st.Reset();
        return found;
    });
}

int KorvexGetStat(unsigned long compId, int game, TPlrID player, const std::string& column, int& value) {
    int64_t wide = 0;
    value = 0;
    const int found = KorvexGetStat(compId, game, player, column, wide);
    // Example: 2147483649 exceeds INT_MAX, so it is reported, value stays 0 and 0 is returned. A
    // failed 64-bit read leaves wide at 0 and returns that read's answer.
    if (wide < INT_MIN || wide > INT_MAX) {
        GKorvexSeasonDBClient::ReportError(CKorvexSqlError(
            Format("The %s count %lld is too large to be read here.", column.c_str(), static_cast<long long>(wide)),
            ""));
        return 0;
    }
    value = static_cast<int>(wide);
    return found;
}

int CKorvexDBSeasonSingleStat::GetStat(TPlrID player, int64_t& value) const {
    // The match and game are the open ones at the time of the call, not at construction.
    return KorvexGetStat(GKorvexActiveCompClient::GetOpenCompIDValue(), GKorvexActiveCompClient::GetOpenPeriod(),
                         player, m_column, value);
}

int CKorvexDBSeasonSingleStat::GetStat(TPlrID player, int& value) const {
    return KorvexGetStat(GKorvexActiveCompClient::GetOpenCompIDValue(), GKorvexActiveCompClient::GetOpenPeriod(),
                         player, m_column, value);
}

int CKorvexDBSeasonSingleStat::SetStat(TPlrID player, int value) const {
    return KorvexSetStat(GKorvexActiveCompClient::GetOpenCompIDValue(), GKorvexActiveCompClient::GetOpenPeriod(),
                         player, m_column, value);
}

int CKorvexDBSeasonSingleStat::AddToStat(TPlrID player, int amount) const {
    return KorvexAddToStat(GKorvexActiveCompClient::GetOpenCompIDValue(), GKorvexActiveCompClient::GetOpenPeriod(),
                           player, m_column, amount);
}

int KorvexZeroMatchStats(CKorvexDatabase* db, unsigned long compId, const std::vector<std::string>& seasonColumns) {
    return KorvexWriteOn(db, [&] {
        if (!seasonColumns.empty()) {
            std::string set;
            // One UPDATE covers every game and player row of the match; an empty list skips SEASON
            // entirely, while PERIODS scores are still zeroed.
            for (const auto& c : seasonColumns) set += (set.empty() ? "\"" : ", \"") + StatColumn(c) + "\" = 0";
            CKorvexStatement& st = db->Cached("UPDATE SEASON SET " + set + " WHERE COMPID = ?");
            st.Bind(1, static_cast<int64_t>(compId));
            st.Run();
        }
        // Every rebuild starts here: its statements are prepared once.
        CKorvexStatement& scores = db->Cached("UPDATE PERIODS SET SCORE = 0 WHERE COMPID = ?");
        scores.Bind(1, static_cast<int64_t>(compId));
        scores.Run();
        return 1;
    });
}

namespace {

// What KorvexNoEmptyStatRows was told last, with the connection's count of
// changed rows then (compId 0: nothing).
struct SNoEmptyRows {
    const CKorvexDatabase* db = nullptr;
    unsigned long compId = 0;
    // TotalChanges never counts below 0, so -1 matches no connection.
    int64_t changes = -1;
};
// Per thread, so a note left by one thread's writer is never used by another thread.
thread_local SNoEmptyRows t_noEmptyRows;

}  // namespace

void KorvexNoEmptyStatRows(CKorvexDatabase& db, unsigned long compId) {
    t_noEmptyRows = {&db, compId, db.TotalChanges()};
    // Rolled back, the rows are as they were before; committed, another
    // program may change them.
    const auto forget = [] { t_noEmptyRows = {}; };
    // Cleared on either outcome, so the note cannot outlive the action it was made in.
    db.OnRollback(forget);
    db.AfterCommit(forget);
}

void KorvexDropEmptyStatRows(CKorvexDatabase& db, unsigned long compId) {
    // No row written since the writer left none empty: a rebuild's rows,
    // read back once already, are not read a third time.
    const SNoEmptyRows told = std::exchange(t_noEmptyRows, {});
    // Example: the note records 120 total changes; a drop seeing 120 returns at once, while one
    // further write makes it 121 and the DELETE runs.
    if (told.db == &db && told.compId == compId && told.changes == db.TotalChanges()) return;
    // Built once per process from the schema, leaving out the same key columns as StatColumn.
    // Because NULL = 0 is not true in SQL, a row with any NULL counter is kept.
    static const std::string sql = [] {
        std::string zero;
        for (const SKorvexColumnDef& c : FindSeasonTable("SEASON")->columns)
            if (c.type == EKorvexColumnType::Counter && c.name != "COMPID" && c.name != "PERIODNUM" &&
                c.name != "PLRID")
                zero += " AND \"" + c.name + "\" = 0";
        return "DELETE FROM SEASON WHERE COMPID = ?" + zero;
    }();
    CKorvexStatement& st = db.Cached(sql);
    st.Bind(1, static_cast<int64_t>(compId));
    st.Run();
}
