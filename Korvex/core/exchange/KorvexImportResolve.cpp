/*
 * Turns the sections of an import into rows of the season database and ties imported teams and
 * players to rows already there. CKorvexSectionWriter maps a section's fields to season schema
 * columns, converts each text to its column's type, and inserts through a statement planned once
 * per section layout and reused for every record; Update writes a record over an existing row.
 * CKorvexImportMatcher takes teams and players whose names are equal, ignoring case. Otherwise it
 * shows a resolve dialog, whose choice adds a row through the writer, uses a chosen row or
 * refreshes it. It also asks before a match already stored is imported again.
 */
#include "Korvex/core/exchange/KorvexImportResolve.h"

#include <algorithm>
#include <stdexcept>

#include "Korvex/core/db/JetSql.h"
#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/SeasonSchema.h"
#include "Korvex/core/exchange/KorvexImportCheck.h"
#include "Korvex/core/exchange/KorvexImportExportFileSections.h"
#include "Korvex/core/report/XZorDlgGetString.h"
#include "Platform/Format.h"
#include "Platform/UIService.h"

namespace {

// An unknown column throws CKorvexSqlError, so a section field missing from the season schema
// stops the whole plan or update instead of being skipped.
const SKorvexColumnDef& Column(const std::string& table, const std::string& column) {
    const SKorvexColumnDef* c = FindSeasonColumn(table, column);
    if (!c) throw CKorvexSqlError("Unknown column " + column + " of " + table, "");
    return *c;
}

}  // namespace

// ---------------------------------------------------------------- writer

CKorvexSectionWriter::~CKorvexSectionWriter() = default;

CKorvexStatement& CKorvexSectionWriter::Statement(const std::string& sql) { return m_db.Cached(sql); }

namespace {

// Key, Counter, Integer and Boolean values are all parsed by KorvexParseWhole and bound as whole
// numbers.
bool IsWhole(EKorvexColumnType type) {
    return type == EKorvexColumnType::Key || type == EKorvexColumnType::Counter || type == EKorvexColumnType::Integer ||
           type == EKorvexColumnType::Boolean;
}

// Text that does not parse throws std::runtime_error, which aborts the write of that record.
int64_t WholeNumber(std::string_view value) {
    int64_t n = 0;
    if (!KorvexParseWhole(value, n)) throw std::runtime_error("Not a whole number: " + std::string(value));
    return n;
}

// NULL becomes an empty variant, whole types become long long and Real becomes a double; every
// other type keeps the text as it stands.
CKorvexVariant Typed(EKorvexColumnType type, const std::optional<std::string>& value) {
    if (!value) return CKorvexVariant();
    if (IsWhole(type)) return CKorvexVariant(static_cast<long long>(WholeNumber(*value)));
    if (type == EKorvexColumnType::Real) {
        double d = 0;
        if (!KorvexParseReal(*value, d)) throw std::runtime_error("Not a number: " + *value);
        return CKorvexVariant(d);
    }
    return CKorvexVariant(*value);
}

// Binds a record's value as Typed gives it, without the variant between:
// an import binds every value of every row.
void BindTyped(CKorvexStatement& st, int index, EKorvexColumnType type, std::optional<std::string_view> value) {
    // Whole numbers are parsed straight from the view, and text binds the view itself; only Real
    // goes through a copied string and Typed.
    if (!value)
        st.BindNull(index);
    else if (IsWhole(type))
        st.Bind(index, WholeNumber(*value));
    else if (type == EKorvexColumnType::Real)
        st.Bind(index, Typed(type, std::string(*value)));
    else
        st.BindText(index, *value);
}

}  // namespace

CKorvexVariant CKorvexSectionWriter::TypedValue(const std::string& table, const std::string& column,
                                                const std::optional<std::string>& value) {
    return Typed(Column(table, column).type, value);
}

CKorvexVariant CKorvexSectionWriter::TypedValue(const SKorvexColumnDef& column,
                                                const std::optional<std::string>& value) {
    return Typed(column.type, value);
}

// Uses the same parsing as Typed but returns false instead of throwing; NULL and non-numeric
// column types always fit, so a value can be tested before Insert would throw on it.
bool CKorvexSectionWriter::Fits(const SKorvexColumnDef& column, std::optional<std::string_view> value) {
    if (!value) return true;
    if (IsWhole(column.type)) {
        int64_t n = 0;
        return KorvexParseWhole(*value, n);
    }
    if (column.type == EKorvexColumnType::Real) {
        double d = 0;
        return KorvexParseReal(*value, d);
    }
    return true;
}

CKorvexSectionWriter::SPlan& CKorvexSectionWriter::Plan(const CKorvexImportExportFileSections& s, int section,
                                                        const Overrides& overrides,
                                                        const std::vector<std::string>& skip, const std::string& key) {
    // operator[] creates an empty plan for a new key; a plan counts as built once its statement is
    // set.
    SPlan& plan = m_plans[key];
    if (plan.statement) return plan;
    const auto& sec = s.GetSection(section);
    const SKorvexTableDef* def = FindSeasonTable(sec.table);
    if (!def) throw CKorvexSqlError("Unknown table " + sec.table, "");
    std::vector<std::string> columns;
    // File fields whose columns are skipped or given by an override are left out here, so no
    // column appears twice in the INSERT.
    for (size_t f = 0; f < sec.fields.size(); ++f) {
        const SKorvexColumnDef& c = Column(def->name, sec.fields[f]);
        if (KorvexListedNoCase(skip, c.name) || overrides.count(c.name)) continue;
        columns.push_back(c.name);
        // plan.fields holds the field's index in the record, or -1 below for an override;
        // plan.types holds the column type as an int, with 0 left unused for overrides.
        plan.fields.push_back(static_cast<int>(f));
        plan.types.push_back(static_cast<int>(c.type));
    }
    // Override columns come after the file's, in the overrides' iteration order, which Insert
    // follows when it takes their values.
    for (const auto& [name, value] : overrides) {
        columns.push_back(Column(def->name, name).name);
        plan.fields.push_back(-1);
        plan.types.push_back(0);
    }
    std::string sql = "INSERT INTO " + SeasonSqlName(def->name) + " (";
    std::string marks;
    for (size_t i = 0; i < columns.size(); ++i) {
        // For example, TEAMS with fields LOCATION and NICKNAME gives INSERT INTO TEAMS (LOCATION,
        // NICKNAME) VALUES (?, ?), with names as SeasonSqlName gives them.
        sql += (i ? ", " : "") + SeasonSqlName(columns[i]);
        marks += i ? ", ?" : "?";
    }
    sql += ") VALUES (" + marks + ")";
    // When every column is left out, the table's defaults fill the whole row.
    if (columns.empty()) sql = "INSERT INTO " + SeasonSqlName(def->name) + " DEFAULT VALUES";
    // Kept with the connection: the next import into the season writes the
    // same few tables.
    plan.statement = &m_db.Cached(sql);
    return plan;
}

int64_t CKorvexSectionWriter::Insert(const CKorvexImportExportFileSections& s, int section, int record,
                                     const Overrides& overrides, const std::vector<std::string>& skip) {
    // The plan of a section holds for every record with the same overrides.
    // Keyed by the store and the section's table too: several stores (one
    // per record of a fixed layout) each have their own section 0. Records
    // come section by section: the plan of the record before is checked
    // first, without making its key.
    const std::string& table = s.GetSection(section).table;
    // The previous call's plan is reused when the store, section, table, skip list and override
    // names all match; override values may differ.
    const bool same = m_last.plan && m_last.store == &s && m_last.section == section && m_last.table == table &&
                      m_last.skip == skip && m_last.overrides.size() == overrides.size() &&
                      std::equal(overrides.begin(), overrides.end(), m_last.overrides.begin(),
                                 [](const auto& o, const std::string& name) { return o.first == name; });
    if (!same) {
        // Override values are not part of the key, since one plan serves every record and each
        // record binds its own values; '#' separates override names from skip names, so override
        // {A} with no skip differs from no override with skip {A}.
        std::string key = std::to_string(reinterpret_cast<uintptr_t>(&s)) + "/" + std::to_string(section) + "/" + table;
        for (const auto& [name, value] : overrides) key += "|" + name;
        key += "#";
        for (const auto& name : skip) key += "|" + name;
        m_last = {&Plan(s, section, overrides, skip, key), &s, section, table, {}, skip};
        for (const auto& [name, value] : overrides) m_last.overrides.push_back(name);
    }
    SPlan& plan = *m_last.plan;
    const auto& rec = s.GetSection(section).records.at(static_cast<size_t>(record));
    CKorvexStatement& st = *plan.statement;
    // Reset comes before binding because the statement is reused from the record before.
    st.Reset();
    auto next = overrides.begin();
    for (size_t i = 0; i < plan.fields.size(); ++i) {
        const int p = static_cast<int>(i + 1);
        // Each -1 entry takes the next override, in the same order Plan appended them.
        if (plan.fields[i] < 0)
            st.Bind(p, (next++)->second);
        else
            BindTyped(st, p, static_cast<EKorvexColumnType>(plan.types[i]),
                      rec.values.view(static_cast<size_t>(plan.fields[i])));
    }
    st.Run();
    // Returns the new row's id, which callers take as the id of the new team or player.
    return m_db.LastInsertRowId();
}

void CKorvexSectionWriter::Update(const CKorvexImportExportFileSections& s, int section, int record,
                                  const std::string& key, int64_t id) {
    const auto& sec = s.GetSection(section);
    const SKorvexTableDef* def = FindSeasonTable(sec.table);
    if (!def) throw CKorvexSqlError("Unknown table " + sec.table, "");
    const auto& rec = sec.records.at(static_cast<size_t>(record));
    std::string sql = "UPDATE " + SeasonSqlName(def->name) + " SET ";
    std::vector<CKorvexVariant> values;
    // Every field except the key column is set from the record: with TMID as the key and fields
    // TMID, LOCATION, NICKNAME, the statement sets LOCATION and NICKNAME WHERE TMID equals id.
    for (size_t f = 0; f < sec.fields.size(); ++f) {
        const std::string& name = Column(def->name, sec.fields[f]).name;
        if (EqualsNoCase(name, key)) continue;
        sql += (values.empty() ? "" : ", ") + SeasonSqlName(name) + " = ?";
        values.push_back(TypedValue(def->name, name, rec.values[f]));
    }
    // A record that holds only the key column changes nothing.
    if (values.empty()) return;
    sql += " WHERE " + SeasonSqlName(Column(def->name, key).name) + " = ?";
    // Unlike Insert's plans, the SQL text is rebuilt on every call and then handed to Statement.
    CKorvexStatement& st = Statement(sql);
    for (size_t i = 0; i < values.size(); ++i) st.Bind(static_cast<int>(i + 1), values[i]);
    st.Bind(static_cast<int>(values.size() + 1), id);
    st.Run();
}

// ---------------------------------------------------------------- matcher

CKorvexImportMatcher::CKorvexImportMatcher(CKorvexDatabase& db, CKorvexSectionWriter& writer)
    : m_db(db), m_writer(writer) {}

// Reads every team of the season on each call with nothing cached, so teams added earlier in this
// import are included.
std::vector<SKorvexTeamChoice> CKorvexImportMatcher::SeasonTeams() {
    std::vector<SKorvexTeamChoice> teams;
    CKorvexStatement& st = m_db.Cached("SELECT TMID, LOCATION, NICKNAME, ABBREV FROM TEAMS ORDER BY LOCATION, TMID");
    while (st.Step())
        teams.push_back(
            {static_cast<unsigned long>(st.ColumnInt(0)), st.ColumnText(1), st.ColumnText(2), st.ColumnText(3)});
    return teams;
}

// Filled once per team from ROSTERS and then kept, so players inserted later by SaveNewPlayer are
// not in this list.
const std::vector<SKorvexPlayerChoice>& CKorvexImportMatcher::Players(unsigned long team) {
    auto it = m_players.find(team);
    if (it != m_players.end()) return it->second;
    std::vector<SKorvexPlayerChoice> players;
    CKorvexStatement& st = m_db.Cached(
        "SELECT PLRID, NUMBER, FIRSTNAME, LASTNAME, PLRCODE FROM ROSTERS WHERE TMID = ? ORDER BY NUMBER, PLRID");
    st.Bind(1, static_cast<int64_t>(team));
    while (st.Step())
        players.push_back({static_cast<unsigned long>(st.ColumnInt(0)), st.ColumnText(1), st.ColumnText(2),
                           st.ColumnText(3), st.ColumnText(4)});
    return m_players[team] = std::move(players);
}

// Only a found id is cached; 0 is not, so a team whose team player is added later is looked up
// again.
unsigned long CKorvexImportMatcher::GetTeamPlayer(unsigned long team) {
    if (auto it = m_teamPlayers.find(team); it != m_teamPlayers.end()) return it->second;
    CKorvexStatement& st =
        m_db.Cached("SELECT PLRID FROM ROSTERS WHERE TMID = ? AND TRIM(NUMBER) = 'TM' ORDER BY PLRID");
    st.Bind(1, static_cast<int64_t>(team));
    const unsigned long player = st.Step() ? static_cast<unsigned long>(st.ColumnInt(0)) : 0;
    // Reset, because at most one row is read and the cached statement would otherwise stay in the
    // middle of its result.
    st.Reset();
    if (player) m_teamPlayers[team] = player;
    return player;
}

// All three names must be equal, ignoring case; when several teams qualify the smallest id wins,
// and 0 means none does.
unsigned long CKorvexImportMatcher::FindEqualTeam(const std::string& location, const std::string& nickname,
                                                  const std::string& abbrev) {
    unsigned long equal = 0;
    for (const auto& t : SeasonTeams())
        if (EqualsNoCase(t.location, location) && EqualsNoCase(t.nickname, nickname) &&
            EqualsNoCase(t.abbrev, abbrev) && (equal == 0 || t.id < equal))
            equal = t.id;
    return equal;
}

bool CKorvexImportMatcher::AskWhenAlreadyThere(const SKorvexFileMatch& match) {
    // A side whose team the season does not know yet may be any team: the
    // user could still settle it on a team of the season.
    const unsigned long home = FindEqualTeam(match.home.location, match.home.nickname, match.home.abbrev);
    const unsigned long visitor = FindEqualTeam(match.visitor.location, match.visitor.nickname, match.visitor.abbrev);
    // A match without game scores (not played, or forfeited before it was)
    // is told by its date and both its teams; a date alone tells nothing.
    const bool noScores = match.home.scores.empty() && match.visitor.scores.empty();
    // true means go on with the import, so a match without scores that has an unknown team is
    // imported without asking.
    if (noScores && (home == 0 || visitor == 0)) return true;
    // Binding 0 for a side makes "? = 0" true, which drops the team condition for that side.
    CKorvexStatement same(
        m_db,
        "SELECT c.COMPID, strftime('%m/%d/%Y', c.DATE), v.LOCATION, h.LOCATION, c.H_TMID, c.V_TMID FROM "
        "COMPETITIONS c JOIN TEAMS v ON v.TMID = c.V_TMID JOIN TEAMS h ON h.TMID = c.H_TMID WHERE date(c.DATE) = "
        "date(?) AND (? = 0 OR c.H_TMID = ?) AND (? = 0 OR c.V_TMID = ?) ORDER BY c.COMPID");
    same.Bind(1, match.date);
    same.Bind(2, static_cast<int64_t>(home)).Bind(3, static_cast<int64_t>(home));
    same.Bind(4, static_cast<int64_t>(visitor)).Bind(5, static_cast<int64_t>(visitor));
    while (same.Step()) {
        const int64_t comp = same.ColumnInt(0);
        // Stores period scores per team, keyed by period number, so they can be compared whole
        // with the file's maps. Rows of other teams are ignored, and if both sides are one team
        // every row goes to home.
        std::map<int64_t, int64_t> held[2];  // the home team's games, the visitors'
        CKorvexStatement games(m_db, "SELECT TMID, PERIODNUM, SCORE FROM PERIODS WHERE COMPID = ?");
        games.Bind(1, comp);
        while (games.Step()) {
            const int64_t team = games.ColumnInt(0);
            if (team == same.ColumnInt(4) || team == same.ColumnInt(5))
                held[team == same.ColumnInt(4) ? 0 : 1][games.ColumnInt(1)] = games.ColumnInt(2);
        }
        // Only a stored match with exactly the same games and scores on both sides counts; a match
        // without scores equals one that has no periods stored.
        if (held[0] != match.home.scores || held[1] != match.visitor.scores) continue;
        std::string scores = noScores ? "no game scores" : "";
        // Scores are written visitor-home per game, e.g. "25-20, 25-22"; a game missing on the
        // home side shows 0.
        for (const auto& [game, score] : match.visitor.scores) {
            const auto other = match.home.scores.find(game);
            scores += (scores.empty() ? "" : ", ") +
                      Format("%lld-%lld", static_cast<long long>(score),
                             static_cast<long long>(other == match.home.scores.end() ? 0 : other->second));
        }
        const std::string text = Format("The season already has this match: %s at %s on %s (%s), match %lld.",
                                        same.ColumnText(2).c_str(), same.ColumnText(3).c_str(),
                                        same.ColumnText(1).c_str(), scores.c_str(), static_cast<long long>(comp)) +
                                 "\n\nImporting it again adds a second match and counts every figure of it "
                                 "twice. Import it anyway?";
        // No is the default button, so pressing Enter keeps the match out; only the first equal
        // competition is asked about.
        return GetUIService().MessageBox(text, "Import", MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION) == IDYES;
    }
    return true;
}

unsigned long CKorvexImportMatcher::ResolveTeam(const CKorvexImportExportFileSections& s, int section, int record,
                                                bool* isNew) {
    *isNew = false;
    const std::string location = s.GetSectionData(section, "LOCATION", record);
    const std::string nickname = s.GetSectionData(section, "NICKNAME", record);
    const std::string abbrev = s.GetSectionData(section, "ABBREV", record);
    // An equal team is taken without a dialog and counts as not new.
    if (unsigned long equal = FindEqualTeam(location, nickname, abbrev)) return equal;

    std::vector<SKorvexTeamChoice> teams = SeasonTeams();
    CKorvexDlgResolveImport dlg;
    // Closing the dialog gives 0.
    if (!dlg.ResolveTeam(teams, location + "\n" + nickname + "\n" + abbrev, 0)) return 0;
    switch (dlg.GetResolveChoice()) {
        case CKorvexDlgResolveImport::eAddNew: {
            // TMID is skipped so the new row takes no team id from the file, and LastInsertRowId
            // gives its own id.
            auto team = static_cast<unsigned long>(m_writer.Insert(s, section, record, {}, {"TMID"}));
            // Every new team gets a team player row with number 'TM' and last name TEAM; its id is
            // cached so GetTeamPlayer finds it without a query.
            CKorvexStatement& st = m_db.Cached(
                "INSERT INTO ROSTERS (TMID, NUMBER, FIRSTNAME, LASTNAME, PLRACTIVE) VALUES (?, 'TM', '', 'TEAM', 1)");
            st.Bind(1, static_cast<int64_t>(team));
            st.Run();
            m_teamPlayers[team] = static_cast<unsigned long>(m_db.LastInsertRowId());
            *isNew = true;
            // isNew lets ResolvePlayer add this team's players without asking, since none can be
            // there yet.
            return team;
        }
        case CKorvexDlgResolveImport::eUseSelected:
            return dlg.GetSelected();
        case CKorvexDlgResolveImport::eUseAndRefresh:
            // The chosen team's row is overwritten with the file's other values, and its TMID is
            // kept.
            m_writer.Update(s, section, record, "TMID", static_cast<int64_t>(dlg.GetSelected()));
            return dlg.GetSelected();
        default:
            return 0;
    }
}

// TMID comes from the resolved team, not from the file, and PLRID is left for the new row to take.
unsigned long CKorvexImportMatcher::SaveNewPlayer(const CKorvexImportExportFileSections& s, int section, int record,
                                                  unsigned long team) {
    return static_cast<unsigned long>(m_writer.Insert(s, section, record, {{"TMID", CKorvexVariant(team)}}, {"PLRID"}));
}

unsigned long CKorvexImportMatcher::ResolvePlayer(const CKorvexImportExportFileSections& s, int section, int record,
                                                  unsigned long team, bool teamIsNew) {
    const std::string number = s.GetSectionData(section, "NUMBER", record);
    const std::string first = s.GetSectionData(section, "FIRSTNAME", record);
    const std::string last = s.GetSectionData(section, "LASTNAME", record);
    const std::string code = s.GetSectionData(section, "PLRCODE", record);
    // A team player is recognized by first name "team" or by number TM, ignoring case, with spaces
    // trimmed from the number.
    const bool teamPlayer = EqualsNoCase(first, "team") || EqualsNoCase(Trim(number), "TM");
    // A player of a team added by this import is saved at once; only the team player goes on to be
    // looked up, because ResolveTeam already made that row.
    if (teamIsNew && !teamPlayer) return SaveNewPlayer(s, section, record, team);
    // Number, both names and code must all be equal, ignoring case; the number is not trimmed
    // here.
    for (const auto& p : Players(team))
        if (EqualsNoCase(p.number, number) && EqualsNoCase(p.firstName, first) && EqualsNoCase(p.lastName, last) &&
            EqualsNoCase(p.code, code))
            return p.id;
    if (teamPlayer) {
        if (unsigned long id = GetTeamPlayer(team)) return id;
    }
    CKorvexDlgResolvePlayer dlg;
    // The dialog shows e.g. "12 FIRST LAST (CODE)", trimmed when leading or trailing parts are
    // empty.
    std::string text = Trim(number + " " + first + " " + last);
    if (!code.empty()) text += " (" + code + ")";
    if (!dlg.ResolvePlayer(Players(team), text)) return 0;
    switch (dlg.GetResolveChoice()) {
        case CKorvexDlgResolvePlayer::eAddNew: {
            std::string free = Trim(number);
            // A number already worn by another player is replaced through FreeNumber; cancelling
            // there gives 0 and no player.
            if (!FreeNumber(team, Trim(first + " " + last), free)) return 0;
            // If the number is unchanged, the file's own NUMBER is written; otherwise an override
            // puts the typed number in its place.
            if (free == Trim(number)) return SaveNewPlayer(s, section, record, team);
            return static_cast<unsigned long>(m_writer.Insert(
                s, section, record, {{"TMID", CKorvexVariant(team)}, {"NUMBER", CKorvexVariant(free)}}, {"PLRID"}));
        }
        case CKorvexDlgResolvePlayer::eUseSelected:
            return dlg.GetSelected();
        default:
            return 0;
    }
}

bool CKorvexImportMatcher::FreeNumber(unsigned long team, const std::string& name, std::string& number) {
    // Two players of a team with one number: the scorer's number then
    // stands for neither of them, and the team's roster cannot be saved.
    auto wearer = [&](const std::string& wanted, std::string& who) {
        // Finds whoever on the team wears the trimmed number, leaving out the team player's TM
        // row; the first by PLRID is the one named.
        CKorvexStatement& st = m_db.Cached(
            "SELECT FIRSTNAME, LASTNAME FROM ROSTERS WHERE TMID = ? AND TRIM(NUMBER) = ? AND "
            "UPPER(TRIM(NUMBER)) <> 'TM' ORDER BY PLRID");
        st.Bind(1, static_cast<int64_t>(team));
        st.Bind(2, wanted);
        const bool worn = st.Step();
        if (worn) who = Trim(st.ColumnText(0) + " " + st.ColumnText(1));
        // Reset, because only the first row of the cached statement is read.
        st.Reset();
        return worn;
    };
    std::string who;
    // An empty number, or one that nobody wears, is kept as it is.
    if (number.empty() || !wearer(number, who)) return true;
    std::string prompt =
        who + " of the team wears number " + number + " already. Type another number for " + name + ":";
    std::string typed;
    const SKorvexColumnDef* column = FindSeasonColumn("ROSTERS", "NUMBER");
    // A typed number may be no longer than the NUMBER column's size; when the schema gives no
    // size, any length passes.
    const size_t longest = column && column->size > 0 ? static_cast<size_t>(column->size) : std::string::npos;
    for (;;) {
        // Cancel returns false and leaves number unchanged.
        if (!CXZorDlgGetString::DoGetString2("Import", prompt, typed, 1)) return false;
        typed = Trim(typed);
        // With a size of 3, "1234" and "12a" both fail here and get the digits-only prompt, while
        // "7" worn by someone gets the prompt saying it is worn too, and the loop asks again.
        const bool digits = IsAllAsciiDigits(typed) && typed.size() <= longest;
        if (digits && !wearer(typed, who)) {
            number = typed;
            return true;
        }
        prompt = digits ? who + " of the team wears number " + typed + " too. Type another number for " + name + ":"
                        : "A jersey number is made of digits only. Type a number for " + name + ":";
    }
}
