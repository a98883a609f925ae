/*
 * Implements the column/value row and the base record's database path. A record turns its fields
 * into a CKorvexDBRow with SetFields and reads a row back with GetFields, and GetRecord,
 * HasRecord, SetRecord, AddRecord and DeleteRecord turn these into SQL on the season database.
 * Every table and column name is checked against the season schema before it reaches SQL. A read
 * by autonumber key goes through a cached prepared statement, and any other read goes through the
 * record's filter string after db.Translate. SetRecord works only after a successful GetRecord or
 * AddRecord, or after SetLoaded. The team, player and game-score records' column maps follow.
 */
#include "Korvex/core/records/KorvexDBRecord.h"

#include <climits>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/db/KorvexSqlError.h"
#include "Korvex/core/db/SeasonSchema.h"
#include "Platform/Format.h"

namespace {

// With no open season database this throws CKorvexNoSeasonError, so callers never see a null
// database.
CKorvexDatabase& RequireDb(const IKorvexDBRecord& rec) {
    CKorvexDatabase* db = rec.GetDatabaseObject();
    if (!db) throw CKorvexNoSeasonError();
    return *db;
}

// The schema's own spelling of a table; unknown names never reach SQL.
const SKorvexTableDef& CheckedTable(const std::string& table) {
    const SKorvexTableDef* t = FindSeasonTable(table);
    if (!t) throw CKorvexSqlError("Unknown table: " + table, "");
    return *t;
}

std::string CheckedColumn(const SKorvexTableDef& t, const std::string& column) {
    const SKorvexColumnDef* c = FindSeasonColumn(t.name, column);
    if (!c) throw CKorvexSqlError("Unknown column " + column + " of " + t.name, "");
    // The column is returned quoted, in the schema's spelling rather than the caller's.
    return "\"" + c->name + "\"";
}

CKorvexDBRow ReadRow(CKorvexStatement& st) {
    CKorvexDBRow row;
    // Columns are named as the statement reports them and kept in result order.
    for (int i = 0; i < st.ColumnCount(); ++i) row.Set(st.ColumnName(i), st.Column(i));
    return row;
}

}  // namespace

// ---------------------------------------------------------------- row

CKorvexVariant CKorvexDBRow::Get(const std::string& column) const {
    // The lookup is a linear, case-insensitive search; the first match wins, and a missing column
    // gives an empty variant.
    for (const auto& [name, value] : m_values)
        if (EqualsNoCase(name, column)) return value;
    return {};
}

bool CKorvexDBRow::Has(const std::string& column) const {
    for (const auto& v : m_values)
        if (EqualsNoCase(v.first, column)) return true;
    return false;
}

int CKorvexDBRow::GetInt32(const std::string& column) const {
    const int64_t v = GetInt(column);
    // Example: a stored 3000000000 is out of range and throws rather than wrapping.
    if (v < INT_MIN || v > INT_MAX)
        throw CKorvexSqlError(
            Format("The value %lld of %s is out of range.", static_cast<long long>(v), column.c_str()), "");
    return static_cast<int>(v);
}

// An existing entry is replaced in place, keeping its first spelling and position; otherwise the
// column is appended. The order of Set calls is therefore the column order of the UPDATE and
// INSERT statements.
void CKorvexDBRow::Set(const std::string& column, const CKorvexVariant& value) {
    for (auto& [name, v] : m_values)
        if (EqualsNoCase(name, column)) {
            v = value;
            return;
        }
    m_values.emplace_back(column, value);
}

// ---------------------------------------------------------------- record base

CKorvexDatabase* IKorvexDBRecord::GetDatabaseObject() const { return GKorvexSeasonDBClient::GetDatabase(); }

namespace {

// The key of a record read by its autonumber: the column and the number.
// A record that selects its row by other criteria keeps them.
bool KeyOf(const IKorvexDBRecord& rec, std::string& column, int64_t& value) {
    // A record counts as keyed only when its filter text equals the base autonumber filter, so a
    // derived record with its own criteria is read through its filter instead.
    const auto* keyed = dynamic_cast<const IKorvexDBAutoNumberRecord*>(&rec);
    if (!keyed || keyed->GetFilterString() != keyed->IKorvexDBAutoNumberRecord::GetFilterString()) return false;
    column = keyed->GetAutoNumberField();
    value = static_cast<int64_t>(keyed->GetAutoNumber());
    return true;
}

// Steps a cached statement once and leaves it reset (no read stays open):
// the row it gave, if any.
bool StepOnce(CKorvexStatement& st, CKorvexDBRow* row) {
    // The destructor resets the statement on every exit, including a throw from ReadRow, so a
    // cached statement is never left mid-read.
    struct SReset {
        CKorvexStatement& st;
        ~SReset() { st.Reset(); }
    } reset{st};
    if (!st.Step()) return false;
    if (row) *row = ReadRow(st);
    return true;
}

// The first row of the record's table that the record selects, its columns
// as `what` names them. A row by its key is read through one statement per
// table, prepared once with the key bound (reports read records by the
// thousand); other criteria are prepared for the read.
bool FirstRow(const IKorvexDBRecord& rec, CKorvexDatabase& db, const SKorvexTableDef& t, const char* what,
              CKorvexDBRow* row) {
    const std::string select = std::string("SELECT ") + what + " FROM \"" + t.name + "\" WHERE ";
    std::string column;
    int64_t key = 0;
    if (KeyOf(rec, column, key)) {
        // The cache key is the SQL text, so there is one statement per table and key column and
        // only the key is rebound.
        CKorvexStatement& st = db.Cached(select + CheckedColumn(t, column) + " = ? LIMIT 1");
        st.Bind(1, key);
        return StepOnce(st, row);
    }
    // A statement is prepared fresh on each call; LIMIT 1 keeps only the first row in the
    // database's order.
    CKorvexStatement st(db, select + db.Translate(rec.GetFilterString()) + " LIMIT 1");
    if (!st.Step()) return false;
    if (row) *row = ReadRow(st);
    return true;
}

}  // namespace

int IKorvexDBRecord::GetRecord() {
    // The loaded flag is cleared first, so a failed read, or a GetFields that returns 0, leaves
    // the record unloaded.
    m_loaded = false;
    const int ok = KorvexGuard([&] {
        CKorvexDatabase& db = RequireDb(*this);
        CKorvexDBRow row;
        return FirstRow(*this, db, CheckedTable(GetTableName()), "*", &row) ? GetFields(row) : 0;
    });
    m_loaded = ok != 0;
    return ok;
}

int IKorvexDBRecord::HasRecord() const {
    return KorvexGuard([&] {
        CKorvexDatabase& db = RequireDb(*this);
        // Selecting the constant 1 checks that the row exists without reading its columns.
        return FirstRow(*this, db, CheckedTable(GetTableName()), "1", nullptr) ? 1 : 0;
    });
}

int IKorvexDBRecord::SetRecord() {
    // An unloaded record returns 0 without touching the database.
    if (!m_loaded) return 0;
    return KorvexWriteOn(GetDatabaseObject(), [&] {
        CKorvexDatabase& db = RequireDb(*this);
        const SKorvexTableDef& t = CheckedTable(GetTableName());
        CKorvexDBRow row;
        if (!SetFields(row)) return 0;
        std::string m_auto = GetAutoNumberColumn();
        std::string sets;
        std::vector<CKorvexVariant> values;
        for (const auto& [name, value] : row.Values()) {
            // The key column is never put in SET; the row is picked by GetFilterString instead.
            if (!m_auto.empty() && EqualsNoCase(name, m_auto)) continue;
            sets += (sets.empty() ? "" : ", ") + CheckedColumn(t, name) + " = ?";
            values.push_back(value);
        }
        // With no column to write, the method returns 1 without running a statement.
        if (sets.empty()) return 1;
        CKorvexStatement st(db, "UPDATE \"" + t.name + "\" SET " + sets + " WHERE " + db.Translate(GetFilterString()));
        for (size_t i = 0; i < values.size(); ++i) st.Bind(static_cast<int>(i + 1), values[i]);
        st.Run();
        // The result is 1 only when a row changed; a filter that matches nothing gives 0.
        return db.Changes() > 0 ? 1 : 0;
    });
}

int IKorvexDBRecord::AddRecord() {
    return KorvexWriteOn(GetDatabaseObject(), [&] {
        CKorvexDatabase& db = RequireDb(*this);
        const SKorvexTableDef& t = CheckedTable(GetTableName());
        CKorvexDBRow row;
        if (!SetFields(row)) return 0;
        std::string m_auto = GetAutoNumberColumn();
        std::string cols, marks;
        std::vector<CKorvexVariant> values;
        for (const auto& [name, value] : row.Values()) {
            // A zero autonumber asks the database for a new key.
            if (!m_auto.empty() && EqualsNoCase(name, m_auto) && value.AsInt64() == 0) continue;
            cols += (cols.empty() ? "" : ", ") + CheckedColumn(t, name);
            marks += marks.empty() ? "?" : ", ?";
            values.push_back(value);
        }
        // When every column was skipped, DEFAULT VALUES still creates a row.
        std::string sql = cols.empty() ? "INSERT INTO \"" + t.name + "\" DEFAULT VALUES"
                                       : "INSERT INTO \"" + t.name + "\" (" + cols + ") VALUES (" + marks + ")";
        CKorvexStatement st(db, sql);
        for (size_t i = 0; i < values.size(); ++i) st.Bind(static_cast<int>(i + 1), values[i]);
        st.Run();
        // The last inserted rowid is handed to OnAutoNumberAssigned only for records that have an
        // autonumber column.
        if (!m_auto.empty()) OnAutoNumberAssigned(static_cast<unsigned long>(db.LastInsertRowId()));
        m_loaded = true;
        return 1;
    });
}

int IKorvexDBRecord::DeleteRecord() {
    return KorvexWriteOn(GetDatabaseObject(), [&] {
        CKorvexDatabase& db = RequireDb(*this);
        const SKorvexTableDef& t = CheckedTable(GetTableName());
        CKorvexStatement st(db, "DELETE FROM \"" + t.name + "\" WHERE " + db.Translate(GetFilterString()));
        st.Run();
        // The record is marked unloaded even when no row matched the filter.
        m_loaded = false;
        return 1;
    });
}

std::string IKorvexDBAutoNumberRecord::GetFilterString() const {
    // Example: COMPID 17 gives "[COMPID]=17", which is the text KeyOf compares against.
    return Format("[%s]=%lu", GetAutoNumberField().c_str(), GetAutoNumber());
}

// ---------------------------------------------------------------- teams

bool CKorvexDBTeamRec::HasRequiredData() const { return !LOCATION.empty() || !NICKNAME.empty(); }

// LM is cleared here, although SetFields never writes it back.
void CKorvexDBTeamRec::Reset() {
    SetAutoNumber(0);
    LOCATION.clear();
    NICKNAME.clear();
    ABBREV.clear();
    TEAMSHORT.clear();
    HEADCOACH.clear();
    LM = 0;
}

int CKorvexDBTeamRec::GetFields(const CKorvexDBRow& rs) {
    OnAutoNumberAssigned(static_cast<unsigned long>(rs.GetInt("TMID")));
    LOCATION = rs.GetString("LOCATION");
    NICKNAME = rs.GetString("NICKNAME");
    ABBREV = rs.GetString("ABBREV");
    TEAMSHORT = rs.GetString("TEAMSHORT");
    HEADCOACH = rs.GetString("HEADCOACH");
    // LM is read from LEAGUEID, but SetFields leaves that column out, so SetRecord never changes
    // it.
    LM = static_cast<unsigned long>(rs.GetInt("LEAGUEID"));
    return 1;
}

int CKorvexDBTeamRec::SetFields(CKorvexDBRow& rs) const {
    rs.Set("TMID", GetAutoNumber());
    rs.Set("LOCATION", LOCATION);
    rs.Set("NICKNAME", NICKNAME);
    rs.Set("ABBREV", ABBREV);
    rs.Set("TEAMSHORT", TEAMSHORT);
    rs.Set("HEADCOACH", HEADCOACH);
    return 1;
}

// ---------------------------------------------------------------- players

void CKorvexDBPlayerRec::Reset() {
    SetAutoNumber(0);
    TMID = 0;
    NUMBER.clear();
    FIRSTNAME.clear();
    LASTNAME.clear();
    // A reset player is active (1), unlike the other cleared fields.
    PLRACTIVE = 1;
    PLRCODE.clear();
    YEAR.clear();
}

int CKorvexDBPlayerRec::GetFields(const CKorvexDBRow& rs) {
    OnAutoNumberAssigned(static_cast<unsigned long>(rs.GetInt("PLRID")));
    TMID = static_cast<unsigned long>(rs.GetInt("TMID"));
    NUMBER = rs.GetString("NUMBER");
    FIRSTNAME = rs.GetString("FIRSTNAME");
    LASTNAME = rs.GetString("LASTNAME");
    PLRACTIVE = rs.GetInt32("PLRACTIVE");
    PLRCODE = rs.GetString("PLRCODE");
    YEAR = rs.GetString("YEAR");
    return 1;
}

int CKorvexDBPlayerRec::SetFields(CKorvexDBRow& rs) const {
    rs.Set("PLRID", GetAutoNumber());
    rs.Set("TMID", TMID);
    rs.Set("NUMBER", NUMBER);
    rs.Set("FIRSTNAME", FIRSTNAME);
    rs.Set("LASTNAME", LASTNAME);
    rs.Set("PLRACTIVE", PLRACTIVE);
    rs.Set("PLRCODE", PLRCODE);
    rs.Set("YEAR", YEAR);
    return 1;
}

std::vector<CKorvexDBPlayerRec> CKorvexDBPlayerRec::GetArray(TTmID team, int activeOnly,
                                                             const std::vector<std::string>& sortFields,
                                                             int excludeTeamPlayer, unsigned long keptMatch) {
    std::vector<CKorvexDBPlayerRec> players;
    const int ok = KorvexGuard([&] {
        CKorvexDatabase& db = GKorvexSeasonDBClient::RequireDatabase();
        const SKorvexTableDef& t = CheckedTable("ROSTERS");
        std::string order;
        // Each sort field is checked against ROSTERS; PLRID always ends the ORDER BY as a
        // tie-breaker, and no sort fields gives ORDER BY PLRID.
        for (const auto& f : sortFields) order += CheckedColumn(t, f) + ", ";
        std::string sql = "SELECT * FROM ROSTERS WHERE TMID = ?";
        // With keptMatch, inactive players who have SEASON rows in that match are still listed.
        if (activeOnly && keptMatch != 0)
            sql += " AND (PLRACTIVE <> 0 OR PLRID IN (SELECT PLRID FROM SEASON WHERE COMPID = ?))";
        else if (activeOnly)
            sql += " AND PLRACTIVE <> 0";
        // This drops the roster entry whose trimmed number is "TM".
        if (excludeTeamPlayer) sql += " AND TRIM(NUMBER) <> 'TM'";
        sql += " ORDER BY " + order + "PLRID";
        CKorvexStatement st(db, sql);
        st.Bind(1, static_cast<int64_t>(team.GetValue()));
        // The second parameter is bound only when its clause was added to the SQL.
        if (activeOnly && keptMatch != 0) st.Bind(2, static_cast<int64_t>(keptMatch));
        while (st.Step()) {
            CKorvexDBPlayerRec p;
            p.GetFields(ReadRow(st));
            // Marking each player loaded lets SetRecord update the players that are returned.
            p.SetLoaded(true);
            players.push_back(std::move(p));
        }
        return 1;
    });
    // On failure the list comes back empty rather than partly filled.
    if (!ok) players.clear();
    return players;
}

// ---------------------------------------------------------------- game scores

std::string CKorvexDBPeriodRec::GetFilterString() const {
    // Example: match 17, team 4, game 2 gives "[COMPID]=17 AND [TMID]=4 AND [PERIODNUM]=2".
    return Format("[COMPID]=%lu AND [TMID]=%lu AND [PERIODNUM]=%d", COMPID, TMID, PERIODNUM);
}

void CKorvexDBPeriodRec::Reset() {
    COMPID = TMID = 0;
    PERIODNUM = SCORE = 0;
}

int CKorvexDBPeriodRec::GetFields(const CKorvexDBRow& rs) {
    COMPID = static_cast<unsigned long>(rs.GetInt("COMPID"));
    TMID = static_cast<unsigned long>(rs.GetInt("TMID"));
    PERIODNUM = rs.GetInt32("PERIODNUM");
    SCORE = rs.GetInt("SCORE");
    return 1;
}

int CKorvexDBPeriodRec::SetFields(CKorvexDBRow& rs) const {
    rs.Set("COMPID", COMPID);
    rs.Set("TMID", TMID);
    rs.Set("PERIODNUM", PERIODNUM);
    rs.Set("SCORE", SCORE);
    return 1;
}

int CKorvexDBPeriodScoreRec::GetRecord() {
    // Scores are cleared and both teams looked up before the zero check, so COMPID 0 returns 0
    // with both scores 0.
    m_HomeScore = m_VisitorScore = 0;
    m_HomeTeam = TCompID(COMPID).GetHomeTeam();
    m_VisitorTeam = TCompID(COMPID).GetVisitorTeam();
    if (COMPID == 0) return 0;
    return KorvexGuard([&] {
        CKorvexStatement& st = GKorvexSeasonDBClient::RequireDatabase().Cached(
            "SELECT TMID, SCORE FROM PERIODS WHERE COMPID = ? AND PERIODNUM = ?");
        st.Bind(1, static_cast<int64_t>(COMPID)).Bind(2, PERIODNUM);
        int found = 0;
        // Rows of teams that are neither side are ignored; found is set when either side has a
        // row, and a side without a row keeps score 0.
        while (st.Step()) {
            TTmID team(static_cast<unsigned long>(st.ColumnInt(0)));
            const int64_t score = st.ColumnInt(1);
            if (team == m_HomeTeam) {
                m_HomeScore = score;
                found = 1;
            } else if (team == m_VisitorTeam) {
                m_VisitorScore = score;
                found = 1;
            }
        }
        // The cached statement is reset once its rows are read, so it can be rebound on the next
        // call.
        st.Reset();
        return found;
    });
}

TTmID CKorvexDBPeriodScoreRec::GetWinTeam() const {
    // Example: 25-23 makes the home team the winner; equal scores return a default TTmID.
    if (m_HomeScore > m_VisitorScore) return m_HomeTeam;
    if (m_VisitorScore > m_HomeScore) return m_VisitorTeam;
    return TTmID();
}
