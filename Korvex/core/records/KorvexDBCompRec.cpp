/*
 * Implements the match record: its COMPETITIONS columns go to and from a CKorvexDBRow, a team's
 * result is worked out from the PERIODS scores, and the match's SEASON and PERIODS rows are kept
 * in step with its game count and its teams. Reads run under KorvexGuard. Each upkeep method runs
 * as one KorvexWrite action on the database returned by GKorvexSeasonDBClient::RequireDatabase.
 * GetScoreWinLoss loads one CKorvexDBPeriodScoreRec per game and passes the win counts to
 * ScoreWinLossFromGames, which callers holding the counts can also use directly.
 */
#include "Korvex/core/records/KorvexDBCompRec.h"

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/db/KorvexSqlError.h"
#include "Korvex/core/db/SeasonSchema.h"
#include "Platform/Format.h"
#include "Platform/HtmlEscape.h"

namespace {

// Runs a write with the match id bound to every parameter.
void RunForMatch(CKorvexDatabase& db, const std::string& sql, unsigned long compId) {
    CKorvexStatement st(db, sql);
    // Every placeholder gets the same match id, so one helper serves statements with one or
    // several "?"; a statement with no placeholder runs unbound.
    int n = sqlite3_bind_parameter_count(st.Handle());
    for (int i = 1; i <= n; ++i) st.Bind(i, static_cast<int64_t>(compId));
    st.Run();
}

}  // namespace

// Assigning a freshly built record puts every field back to its in-class default, for example
// STATUS not played, ENTRYMODE 2 and LOCATION "H".
void CKorvexDBCompRec::Reset() { *this = CKorvexDBCompRec(); }

int CKorvexDBCompRec::GetFields(const CKorvexDBRow& rs) {
    // The key is set through OnAutoNumberAssigned, the same hook AddRecord calls once an insert
    // has produced a key.
    OnAutoNumberAssigned(static_cast<unsigned long>(rs.GetInt("COMPID")));
    V_TMID = static_cast<unsigned long>(rs.GetInt("V_TMID"));
    H_TMID = static_cast<unsigned long>(rs.GetInt("H_TMID"));
    DATE = rs.GetString("DATE");
    STARTTIME = rs.GetString("STARTTIME");
    ENDTIME = rs.GetString("ENDTIME");
    ATTENDANCE = rs.GetInt("ATTENDANCE");
    // GetInt32 throws CKorvexSqlError for a stored value outside int range, while ATTENDANCE keeps
    // the full 64-bit read.
    STATUS = rs.GetInt32("STATUS");
    ENTRYMODE = rs.GetInt32("ENTRYMODE");
    COMPTYPEID = rs.GetInt32("COMPTYPEID");
    LOCATION = rs.GetString("LOCATION");
    NIGHTGAME = rs.GetInt32("NIGHTGAME");
    NUMPERIODS = rs.GetInt32("NUMPERIODS");
    FORFEIT = rs.GetInt32("FORFEIT");
    HOMERECORD = rs.GetString("HOMERECORD");
    VISITORRECORD = rs.GetString("VISITORRECORD");
    CITY = rs.GetString("CITY");
    STATE = rs.GetString("STATE");
    NOTES = rs.GetString("NOTES");
    return 1;
}

int CKorvexDBCompRec::SetFields(CKorvexDBRow& rs) const {
    // COMPID is written too: SetRecord leaves the key column out of its SET list, and AddRecord
    // leaves it out when it is 0 so that the database picks a new key.
    rs.Set("COMPID", GetAutoNumber());
    rs.Set("V_TMID", V_TMID);
    rs.Set("H_TMID", H_TMID);
    rs.Set("DATE", DATE);
    rs.Set("STARTTIME", STARTTIME);
    rs.Set("ENDTIME", ENDTIME);
    rs.Set("ATTENDANCE", ATTENDANCE);
    rs.Set("STATUS", STATUS);
    rs.Set("ENTRYMODE", ENTRYMODE);
    rs.Set("COMPTYPEID", COMPTYPEID);
    rs.Set("LOCATION", LOCATION);
    rs.Set("NIGHTGAME", NIGHTGAME);
    rs.Set("NUMPERIODS", NUMPERIODS);
    rs.Set("FORFEIT", FORFEIT);
    rs.Set("HOMERECORD", HOMERECORD);
    rs.Set("VISITORRECORD", VISITORRECORD);
    rs.Set("CITY", CITY);
    rs.Set("STATE", STATE);
    rs.Set("NOTES", NOTES);
    return 1;
}

char CKorvexDBCompRec::GetScoreWinLoss(unsigned long team, int* own, int* other) {
    int home = 0, visitor = 0;
    bool any = false;
    // Games are numbered 1..NUMPERIODS; with NUMPERIODS 0 nothing is counted and any stays false.
    for (int g = 1; g <= NUMPERIODS; ++g) {
        CKorvexDBPeriodScoreRec score(GetAutoNumber(), g);
        // A game with no PERIODS row for either side is skipped and does not make the match count
        // as scored.
        if (!score.GetRecord()) continue;
        any = true;
        // A level game yields a default TTmID, so it adds to neither count unless a side's id
        // equals that default value.
        TTmID win = score.GetWinTeam();
        if (win.GetValue() == H_TMID)
            ++home;
        else if (win.GetValue() == V_TMID)
            ++visitor;
    }
    // Example: NUMPERIODS 4, with games won 25-20, lost 18-25 and won 25-22 by home, and no rows
    // for game 4, gives home 2, visitor 1, any true.
    return ScoreWinLossFromGames(team, home, visitor, any, own, other);
}

char CKorvexDBCompRec::ScoreWinLossFromGames(unsigned long team, int home, int visitor, bool any, int* own,
                                             int* other) const {
    // The counts are written out before the membership check, so for a team in neither slot *own
    // gets the visitor count.
    bool isHome = team == H_TMID, isVisitor = team == V_TMID;
    int mine = isHome ? home : visitor, theirs = isHome ? visitor : home;
    if (own) *own = mine;
    if (other) *other = theirs;
    if (!isHome && !isVisitor) return ' ';
    // The forfeit checks come before the any check, so a forfeited match with no scores still
    // gives 'W' or 'L'. FORFEIT 1 (home forfeited) makes the visitor the winner; any value other
    // than 1 or 2 falls through to the counts.
    if (FORFEIT == 1) return isVisitor ? 'W' : 'L';
    if (FORFEIT == 2) return isHome ? 'W' : 'L';
    if (!any) return ' ';
    // Example: team is the visitor, with home 1 and visitor 3, so mine 3, theirs 1, and the result
    // is 'W'.
    if (mine > theirs) return 'W';
    if (mine < theirs) return 'L';
    return 'T';
}

char CKorvexDBCompRec::GetScoreWinLoss(unsigned long team, std::string& score) {
    int own = 0, other = 0;
    char r = GetScoreWinLoss(team, &own, &other);
    // There is no score text without a result; a forfeit with no games counted still gives "0-0".
    score = (r == ' ') ? std::string() : Format("%d-%d", own, other);
    return r;
}

std::string CKorvexDBCompRec::GetGameLocation(TTmID team) const {
    unsigned long t = team.GetValue();
    // A zero id, or one that is neither side, gives "".
    if (t == 0 || (t != H_TMID && t != V_TMID)) return std::string();
    // The neutral check trims LOCATION and ignores case, so " n " counts as neutral; any other
    // value, empty included, reads as a home site.
    if (EqualsNoCase(Trim(LOCATION), "N")) return "n";
    return t == H_TMID ? "h" : "a";
}

int CKorvexDBCompRec::GetGameNotesHTML(std::string& notes) const {
    notes = HtmlEscape(NOTES, true);
    return 1;
}

int CKorvexDBCompRec::AddPeriodRecs() {
    return KorvexWrite([&] {
        CKorvexDatabase& db = GKorvexSeasonDBClient::RequireDatabase();
        // OR IGNORE skips a row that breaks a table constraint instead of failing the whole
        // action.
        CKorvexStatement st(db, "INSERT OR IGNORE INTO PERIODS (COMPID, TMID, PERIODNUM) VALUES (?, ?, ?)");
        for (int g = 1; g <= NUMPERIODS; ++g) {
            for (unsigned long team : {H_TMID, V_TMID}) {
                // The single prepared statement is reset and rebound for each row, giving 2 ×
                // NUMPERIODS inserts (10 for five games).
                st.Reset();
                st.Bind(1, static_cast<int64_t>(GetAutoNumber())).Bind(2, static_cast<int64_t>(team)).Bind(3, g);
                st.Run();
            }
        }
        return 1;
    });
}

int CKorvexDBCompRec::DeleteStats() {
    return KorvexWrite([&] {
        CKorvexDatabase& db = GKorvexSeasonDBClient::RequireDatabase();
        // Both deletes run inside the one write action, SEASON first and then PERIODS.
        RunForMatch(db, "DELETE FROM SEASON WHERE COMPID = ?", GetAutoNumber());
        RunForMatch(db, "DELETE FROM PERIODS WHERE COMPID = ?", GetAutoNumber());
        return 1;
    });
}

int CKorvexDBCompRec::DeleteStatsBeyond(int game) {
    return KorvexWrite([&] {
        CKorvexDatabase& db = GKorvexSeasonDBClient::RequireDatabase();
        for (const char* table : {"SEASON", "PERIODS"}) {
            // Table names cannot be bound as parameters, so the two fixed names are formatted into
            // the SQL. Example: game 3 removes PERIODNUM 4 and above.
            CKorvexStatement st(db, Format("DELETE FROM %s WHERE COMPID = ? AND PERIODNUM > ?", table));
            st.Bind(1, static_cast<int64_t>(GetAutoNumber())).Bind(2, game);
            st.Run();
        }
        return 1;
    });
}

// SEASON is checked first; PERIODS is queried only when SEASON has no figures beyond the game.
int CKorvexDBCompRec::CheckCompHasStatsBeyond(int game) {
    // A game with a figure or a score, not one with the empty rows a larger
    // number of games gave it.
    return GKorvexSeasonDBClient::CheckTableHasFiguresBeyond(GetAutoNumber(), "SEASON", game) ||
           GKorvexSeasonDBClient::CheckTableHasFiguresBeyond(GetAutoNumber(), "PERIODS", game);
}

int CKorvexDBCompRec::GetNumStatRecords() {
    return KorvexGuard([&] {
        // This counts SEASON rows for the match over all games and players; no row from Step gives
        // 0.
        CKorvexStatement st(GKorvexSeasonDBClient::RequireDatabase(), "SELECT COUNT(*) FROM SEASON WHERE COMPID = ?");
        st.Bind(1, static_cast<int64_t>(GetAutoNumber()));
        return st.Step() ? static_cast<int>(st.ColumnInt(0)) : 0;
    });
}

int CKorvexDBCompRec::OneTeamsStatsDelete(unsigned long team) {
    return KorvexWrite([&] {
        CKorvexDatabase& db = GKorvexSeasonDBClient::RequireDatabase();
        CKorvexStatement s(
            db, "DELETE FROM SEASON WHERE COMPID = ? AND PLRID IN (SELECT PLRID FROM ROSTERS WHERE TMID = ?)");
        s.Bind(1, static_cast<int64_t>(GetAutoNumber())).Bind(2, static_cast<int64_t>(team));
        s.Run();
        CKorvexStatement p(db, "DELETE FROM PERIODS WHERE COMPID = ? AND TMID = ?");
        p.Bind(1, static_cast<int64_t>(GetAutoNumber())).Bind(2, static_cast<int64_t>(team));
        p.Run();
        return 1;
    });
}

int CKorvexDBCompRec::OneTeamsStatsMove(unsigned long a, unsigned long b) {
    return KorvexWrite([&] {
        CKorvexDatabase& db = GKorvexSeasonDBClient::RequireDatabase();
        int64_t comp = static_cast<int64_t>(GetAutoNumber());
        // PERIODS rows are moved by team id alone, before the player rows.
        CKorvexStatement p(db, "UPDATE PERIODS SET TMID = ? WHERE COMPID = ? AND TMID = ?");
        p.Bind(1, static_cast<int64_t>(b)).Bind(2, comp).Bind(3, static_cast<int64_t>(a));
        p.Run();
        // A player of team a hands his rows to the player of team b who wears
        // the same number; rows without such a player stay where they are.
        CKorvexStatement s(
            db,
            "UPDATE SEASON SET PLRID = (SELECT rb.PLRID FROM ROSTERS ra JOIN ROSTERS rb ON rb.TMID = ?2 "
            "AND TRIM(rb.NUMBER) = TRIM(ra.NUMBER) WHERE ra.PLRID = SEASON.PLRID) "
            "WHERE COMPID = ?1 AND PLRID IN (SELECT ra.PLRID FROM ROSTERS ra JOIN ROSTERS rb ON rb.TMID = ?2 "
            "AND TRIM(rb.NUMBER) = TRIM(ra.NUMBER) WHERE ra.TMID = ?3)");
        // The SQL uses numbered placeholders, so b is bound once and used twice. Jersey numbers
        // are compared after trimming, so " 7" on team a matches "7" on team b.
        s.Bind(1, comp).Bind(2, static_cast<int64_t>(b)).Bind(3, static_cast<int64_t>(a));
        s.Run();
        return 1;
    });
}

// The default aggregate is a plain sum; being virtual, it lets a derived record choose a different
// aggregate per column.
std::string CKorvexDBCompRec::GetAggregateForField(const std::string& field) const { return "SUM(" + field + ")"; }

int CKorvexDBCompRec::MoveStatsToFirstPeriod() {
    return KorvexWrite([&] {
        CKorvexDatabase& db = GKorvexSeasonDBClient::RequireDatabase();
        const SKorvexTableDef* season = FindSeasonTable("SEASON");
        std::string cols, aggs;
        for (const auto& c : season->columns) {
            // The three key columns are left out because the temp table supplies them itself: the
            // match id, game 1 and the grouping player.
            if (c.name == "COMPID" || c.name == "PERIODNUM" || c.name == "PLRID") continue;
            cols += ", \"" + c.name + "\"";
            // cols and aggs are built in the same loop, so the inserted column list and the
            // aggregate list stay in the same order.
            aggs += ", " + db.Translate(GetAggregateForField(c.name));
        }
        // A leftover temp table from an earlier run is dropped first, because CREATE TABLE would
        // fail if it were still there.
        db.ExecuteRaw("DROP TABLE IF EXISTS temp.kx_move");
        // Example: a player with 3 in a column in game 1 and 5 in game 2 ends up with one game-1
        // row holding 8.
        RunForMatch(db,
                    "CREATE TEMP TABLE kx_move AS SELECT COMPID, 1 AS PERIODNUM, PLRID" + aggs +
                        " FROM SEASON WHERE COMPID = ? GROUP BY PLRID",
                    GetAutoNumber());
        RunForMatch(db, "DELETE FROM SEASON WHERE COMPID = ?", GetAutoNumber());
        // SELECT * depends on the temp table's column order, COMPID, PERIODNUM, PLRID and then the
        // aggregates, which matches this column list.
        db.ExecuteRaw("INSERT INTO SEASON (COMPID, PERIODNUM, PLRID" + cols + ") SELECT * FROM temp.kx_move");
        db.ExecuteRaw("DROP TABLE temp.kx_move");
        return 1;
    });
}

int CKorvexDBCompRec::UpdatePlayedStat2(const std::string& table, const std::string& column) {
    return KorvexWrite([&] {
        CKorvexDatabase& db = GKorvexSeasonDBClient::RequireDatabase();
        const SKorvexTableDef* t = FindSeasonTable(table);
        const SKorvexColumnDef* played = t ? FindSeasonColumn(t->name, column) : nullptr;
        // An unknown table or column throws inside the write action rather than building SQL from
        // the name.
        if (!played) throw CKorvexSqlError("Unknown column " + column + " of " + table, "");
        std::string any;
        for (const auto& c : t->columns) {
            // Only Counter columns count as a statistic; the keys and the played column itself are
            // excluded.
            if (c.type != EKorvexColumnType::Counter || c.name == "COMPID" || c.name == "PERIODNUM" ||
                c.name == "PLRID" || c.name == played->name)
                continue;
            // Example: Counter columns KILLS and ACES give "\"KILLS\" <> 0 OR \"ACES\" <> 0".
            any += (any.empty() ? "" : " OR ") + ("\"" + c.name + "\" <> 0");
        }
        // Rows whose counters are all zero keep whatever played value they already had; they are
        // not set to 0.
        RunForMatch(db,
                    "UPDATE \"" + t->name + "\" SET \"" + played->name + "\" = 1 WHERE COMPID = ? AND (" + any + ")",
                    GetAutoNumber());
        return 1;
    });
}
