/*
 * Writes single statistic cells of the SEASON table and clears a match's statistics. A write
 * checks the column name against the season schema, then the database and ids, creates the (match,
 * period, player) row if it is missing, and then adds to or sets the cell with one UPDATE. Each
 * public call catches any std::exception, reports it through GKorvexSeasonDBClient::ReportError
 * and returns 0, or returns 1 on success.
 */
#include "KorvexSeasonStats.h"

#include "KorvexDatabase.h"
#include "KorvexSeasonDB.h"
#include "SeasonSchema.h"

namespace {

// A SEASON counter column that a play may write; the keys are not.
std::string CheckedColumn(const std::string& column) {
    const SKorvexColumnDef* c = FindSeasonColumn("SEASON", column);
    if (!c || c->type != EKorvexColumnType::Counter || c->name == "COMPID" || c->name == "PERIODNUM" ||
        c->name == "PLRID")
        throw CKorvexSqlError("\"" + column + "\" is not a statistic of the SEASON table.", "");
    // The name returned is the schema's own spelling in quotes, so only schema names reach the SQL
    // text: "k" becomes "K" in quotes.
    return "\"" + c->name + "\"";
}

void CheckCell(CKorvexDatabase* db, TPbpCompID compId, int period, TPbpPlayerID player) {
    if (!db) throw CKorvexSqlError("No season is open.", "");
    if (!IsValidPbpID(compId) || period < 1 || !IsValidPbpID(player))
        throw CKorvexSqlError("A statistic was written without its match, game or player.", "");
}

void EnsureRow(CKorvexDatabase& db, TPbpCompID compId, int period, TPbpPlayerID player) {
    // Relies on SEASON's UNIQUE (COMPID, PERIODNUM, PLRID): an existing row is left as it is, and
    // a new row starts with every counter at its default of 0.
    CKorvexStatement st(db, "INSERT OR IGNORE INTO SEASON (COMPID, PERIODNUM, PLRID) VALUES (?, ?, ?)");
    st.Bind(1, static_cast<int64_t>(compId)).Bind(2, period).Bind(3, static_cast<int64_t>(player));
    st.Run();
}

int WriteCell(CKorvexDatabase* db, TPbpCompID compId, int period, TPbpPlayerID player, const std::string& column,
              int value, bool add) {
    try {
        // The column is checked before the database and ids, so a bad name is reported even when
        // no season is open.
        std::string col = CheckedColumn(column);
        CheckCell(db, compId, period, player);
        EnsureRow(*db, compId, period, player);
        // Example: adding to column K gives "K" = "K" + ?, so AddToStat(db, m, 2, p, "K", 3)
        // raises that player's K cell in game 2 by 3; setting gives "K" = ?.
        std::string set = add ? col + " = " + col + " + ?" : col + " = ?";
        CKorvexStatement st(*db, "UPDATE SEASON SET " + set + " WHERE COMPID = ? AND PERIODNUM = ? AND PLRID = ?");
        st.Bind(1, value).Bind(2, static_cast<int64_t>(compId)).Bind(3, period).Bind(4, static_cast<int64_t>(player));
        st.Run();
        return 1;
    } catch (const std::exception& e) {
        GKorvexSeasonDBClient::ReportError(e);
        return 0;
    }
}

}  // namespace

int UKorvexSeasonStats::AddToStat(CKorvexDatabase* db, TPbpCompID compId, int period, TPbpPlayerID player,
                                  const std::string& column, int amount) {
    return WriteCell(db, compId, period, player, column, amount, true);
}

int UKorvexSeasonStats::SetStat(CKorvexDatabase* db, TPbpCompID compId, int period, TPbpPlayerID player,
                                const std::string& column, int value) {
    return WriteCell(db, compId, period, player, column, value, false);
}

int UKorvexSeasonStats::ZeroMatch(CKorvexDatabase* db, TPbpCompID compId,
                                  const std::vector<std::string>& seasonColumns) {
    try {
        if (!db) throw CKorvexSqlError("No season is open.", "");
        if (!seasonColumns.empty()) {
            std::string set;
            // For {"K", "E"} the list is "K" = 0, "E" = 0; a name that fails CheckedColumn throws
            // before anything is written.
            for (const auto& c : seasonColumns) set += (set.empty() ? "" : ", ") + CheckedColumn(c) + " = 0";
            CKorvexStatement st(*db, "UPDATE SEASON SET " + set + " WHERE COMPID = ?");
            st.Bind(1, static_cast<int64_t>(compId));
            st.Run();
        }
        // PERIODS scores are zeroed even when seasonColumns is empty.
        CKorvexStatement scores(*db, "UPDATE PERIODS SET SCORE = 0 WHERE COMPID = ?");
        scores.Bind(1, static_cast<int64_t>(compId));
        scores.Run();
        return 1;
    } catch (const std::exception& e) {
        GKorvexSeasonDBClient::ReportError(e);
        return 0;
    }
}

const std::vector<std::string>& UKorvexSeasonStats::PlayCreditedColumns() {
    // Each of these is a counter of the SEASON schema, so CheckedColumn accepts all of them;
    // USERDEF1 to USERDEF3, P1 to P3, PTOT and PATT are left out.
    static const std::vector<std::string> columns = {
        "PLAYED", "STARTED", "INGAME", "K",  "E",  "OA", "OASSIST", "EASSIST", "ASSIST",  "SA",  "SE",
        "SO",     "REC",     "RE",     "DIG", "BS", "BA", "BE",      "OBLOCKS", "OBLOCKA", "BHE",
    };
    return columns;
}
