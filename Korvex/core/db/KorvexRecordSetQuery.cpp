// The record set's query: its parts, and the one Jet SELECT they make.

#include <algorithm>
#include <charconv>
#include <cstring>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "Korvex/core/db/JetSql.h"
#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/KorvexRecordSet.h"
#include "Korvex/core/db/KorvexRecordSetText.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/db/KorvexSqlError.h"
#include "Korvex/core/db/SeasonSchema.h"
#include "Platform/Ascii.h"
#include "Platform/Format.h"
#include "Platform/UIService.h"

namespace KorvexRecordSetText {

// Trims the name and keeps what follows its last dot: " SEASON.GOALS " gives "GOALS", a name
// without a dot comes back trimmed, and a name ending in a dot gives an empty string.
std::string Unqualified(const std::string& name) {
    std::string t = Trim(name);
    size_t dot = t.rfind('.');
    return dot == std::string::npos ? t : t.substr(dot + 1);
}

// The number a text holds, in the C locale, when it holds nothing else.
std::optional<double> ParseNumber(const std::string& text) {
    // The text is trimmed first, then read with std::from_chars, which is locale-independent and
    // takes no leading '+'. "12.5" gives 12.5, while "12x", "+3" and an empty text give nullopt
    // because the whole trimmed text must be consumed.
    std::string t = Trim(text);
    double d = 0;
    auto res = std::from_chars(t.data(), t.data() + t.size(), d);
    if (t.empty() || res.ec != std::errc() || res.ptr != t.data() + t.size()) return std::nullopt;
    return d;
}

}  // namespace KorvexRecordSetText

namespace {

// Fixed aliases that From gives to a subquery, to the played view and to the opponents' TEAMS
// join; Qualifier returns them for those source kinds.
const char kSubQuery[] = "SUBQRY";
const char kSeasonPlayed[] = "SEASONPLAYED";
const char kOpponents[] = "OPPTEAMS";

// The prefix of a field's result name, so a sum of GOALS is named "sumGOALS". None and constant
// share "no". Any other aggregate gives nullptr, which AddField refuses and BuildAggrName turns
// into no prefix.
const char* AggregatePrefix(int aggregate) {
    switch (aggregate) {
        case eSQLNone:
        case eSQLConstant:
            return "no";
        case eSQLSum:
            return "sum";
        case eSQLMax:
            return "max";
        case eSQLFirst:
            return "fst";
        default:
            return nullptr;
    }
}

// ASCII names compared without regard to case (the builder compares many).
bool SameName(const std::string& a, const std::string& b) {
    // Names of different lengths differ at once. Only 'A' to 'Z' are folded; every other byte must
    // match exactly.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + ('a' - 'A'));
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + ('a' - 'A'));
        if (x != y) return false;
    }
    return true;
}

// Letters, digits and '_' make up a name; anything else ends it.
bool IsNameChar(char c) { return IsAsciiAlnum(c) || c == '_'; }

// False when a formula cannot name a result column: every result name starts
// with an aggregate prefix followed by a name, so most formulas ("SUM(K)")
// need no closer look.
bool MayNameAResult(const std::string& formula) {
    // Each position that starts a word (not preceded by a name character) is tested against each
    // prefix, ignoring case, and the prefix must be followed by a name character. For "SUM(K)",
    // "sum" matches at 0 but is followed by '(', so the result is false; "sumGOALS/2" gives true.
    static const char* const prefixes[] = {"no", "sum", "fst", "max"};
    for (size_t i = 0; i < formula.size(); ++i) {
        if (i > 0 && IsNameChar(formula[i - 1])) continue;
        for (const char* p : prefixes) {
            size_t n = std::strlen(p), k = 0;
            while (k < n && i + k < formula.size() && AsciiLower(formula[i + k]) == p[k]) ++k;
            if (k == n && i + n < formula.size() && IsNameChar(formula[i + n])) return true;
        }
    }
    return false;
}

// A name Jet takes as it stands is left alone; any other is quoted by QuoteJetName.
std::string JetName(const std::string& name) { return IsPlainJetName(name) ? name : QuoteJetName(name); }

// "T.F" with each part bracketed when it needs it.
std::string JetColumn(const std::string& dotted) {
    // Splits at every dot and passes each part through JetName, so only the parts that need it are
    // quoted; a name with no dot is one part.
    std::string out;
    size_t from = 0;
    for (;;) {
        size_t dot = dotted.find('.', from);
        out += JetName(dotted.substr(from, dot == std::string::npos ? std::string::npos : dot - from));
        if (dot == std::string::npos) return out;
        out += '.';
        from = dot + 1;
    }
}

// A value as a Jet literal: a number as a number, anything else as text.
std::string Literal(const std::string& value) {
    // A value that parses whole as a number is rewritten by FormatNumber, so " 3 " goes in as a
    // bare number. Anything else becomes quoted Jet text.
    if (auto d = ParseNumber(value)) return FormatNumber(*d);
    return QuoteJetText(value);
}

bool IsComparison(const std::string& op) {
    // Exact and case-sensitive, so "in" is refused while "IN" is taken; callers trim the operator
    // before it gets here.
    static const char* const ops[] = {"=", "<>", "<", ">", "<=", ">=", "!=", "IN"};
    for (const char* o : ops)
        if (op == o) return true;
    return false;
}

// A piece of a query's key: its length, then its text, so that no text can
// run into the next.
void AppendKeyPart(std::string& key, std::string_view part) {
    // The length comes first and ends at ':', so "ab" is written as "2:ab". A part that contains a
    // colon cannot then be mistaken for the start of the next part.
    AppendWhole(key, static_cast<long long>(part.size()));
    key += ':';
    key += part;
}

// The texts of the queries built before, by their parts but the numbers
// that go in as parameters: a report builds the same few queries for every
// match or team of a run. Each is kept as its bound text cut at its
// parameters; the literal text puts the numbers in their places. Kept per
// thread, up to a size.
struct SBuiltSql {
    // The bound text cut at each "?", so a query with n parameters has n+1 pieces.
    std::vector<std::string> pieces;
};

class CBuiltSqlCache {
public:
    // The pointer points into the map and stays good only until the next Keep, which may clear the
    // map.
    const SBuiltSql* Find(const std::string& key) const {
        const auto at = m_built.find(key);
        return at == m_built.end() ? nullptr : &at->second;
    }
    void Keep(const std::string& key, SBuiltSql built) {
        // Size counts the key and all pieces. An entry larger than an eighth of the limit (16 KiB)
        // is not kept. When a new entry would pass 128 KiB, the whole cache is dropped rather than
        // evicting single entries.
        size_t size = key.size();
        for (const std::string& p : built.pieces) size += p.size();
        if (size > kMostBytes / 8) return;
        if (m_bytes + size > kMostBytes) {
            m_built.clear();
            m_bytes = 0;
        }
        m_bytes += size;
        m_built.emplace(key, std::move(built));
    }

private:
    static constexpr size_t kMostBytes = 128 * 1024;
    std::unordered_map<std::string, SBuiltSql> m_built;
    size_t m_bytes = 0;
};

CBuiltSqlCache& BuiltSql() {
    // Each thread gets its own cache, so Find and Keep need no locking, and a pointer from Find is
    // only used on the thread that got it.
    thread_local CBuiltSqlCache cache;
    return cache;
}

// Whether a WHERE criterion's number goes in as a parameter (as the
// builder's Criteria decides it).
bool IsBoundValue(const std::string& op, const std::string& value) { return op != "IN" && ParseNumber(value); }

}  // namespace

// ---------------------------------------------------------------- the SQL text

// Turns the parts into one Jet SELECT.
class CKorvexRecordSet::CBuilder {
public:
    // With params, a number compared in a WHERE criterion goes in as a
    // parameter ("?") and its literal text is added to params, in order.
    // With keptSums, a MatchSums source reads the season's kept sums; else
    // the view that sums the SEASON rows as the query reads them.
    explicit CBuilder(const CKorvexRecordSet& rs, std::vector<std::string>* params = nullptr, bool keptSums = false)
        : m_rs(rs), m_params(params), m_keptSums(keptSums) {
        // m_defs runs parallel to m_sources by index. An Opponents source looks up TEAMS, its
        // joined table. HasColumn treats a null entry as a table with no known columns.
        for (const auto& s : rs.m_sources)
            m_defs.push_back(FindSeasonTable(s.kind == ESource::Opponents ? std::string("TEAMS") : s.table));
    }

    // Literal text only: no parameters are collected.
    std::string Sql() const {
        std::string sql;
        Sql(sql, nullptr);
        return sql;
    }

    // The text with the numbers of its criteria written in (literal) and,
    // when bound is given, the same text with those numbers as parameters
    // (their texts go to the params given at construction); all but the
    // WHERE clause is built once for both.
    void Sql(std::string& literal, std::string* bound) const {
        // The select list and FROM are built once into head. The literal text is made from a copy
        // of head before head is moved into the bound text, so these two lines must stay in this
        // order.
        std::string head = "SELECT ";
        for (size_t i = 0; i < m_rs.m_fields.size(); ++i) {
            if (i) head += ", ";
            head += FieldExpr(i, 0) + " AS " + JetName(m_rs.m_fields[i].alias);
        }
        // With no fields added, the query selects every column.
        if (m_rs.m_fields.empty()) head += "*";
        // From throws CKorvexSqlError when a played or opponents source lacks the table it joins
        // to.
        head += From();
        literal = head + Criteria(" WHERE ", m_rs.m_where, false, nullptr);
        // m_params may itself be null; then no number is bound, and the bound text equals the
        // literal text.
        if (bound) *bound = std::move(head) + Criteria(" WHERE ", m_rs.m_where, false, m_params);
        std::string tail;
        // A GROUP BY entry that names a table is qualified by that table's alias when it has one;
        // a bare field is resolved by ColumnRef.
        if (!m_rs.m_groups.empty()) {
            tail += " GROUP BY ";
            for (size_t i = 0; i < m_rs.m_groups.size(); ++i) {
                const SOrder& g = m_rs.m_groups[i];
                if (i) tail += ", ";
                tail +=
                    g.table.empty() ? ColumnRef(g.field) : JetName(QualifierOf(g.table)) + "." + JetName(Trim(g.field));
            }
        }
        // HAVING never binds parameters (params is nullptr), so its numbers stay in both texts;
        // PartsKey keeps them in the key for that reason.
        tail += Criteria(" HAVING ", m_rs.m_having, true, nullptr);
        if (!m_rs.m_orders.empty()) {
            tail += " ORDER BY ";
            // An ORDER BY entry that matches a field of the record set is ordered by that field's
            // full expression rather than its alias; any other entry goes through ColumnRef.
            for (size_t i = 0; i < m_rs.m_orders.size(); ++i) {
                const SOrder& o = m_rs.m_orders[i];
                if (i) tail += ", ";
                int f = m_rs.FindFieldIndex(o.field);
                tail += (f >= 0 ? FieldExpr(static_cast<size_t>(f), 0) : ColumnRef(o.field)) +
                        (o.ascending ? " ASC" : " DESC");
            }
        }
        // GROUP BY, HAVING and ORDER BY are identical in both texts, so the tail is built once and
        // appended to each.
        literal += tail;
        if (bound) *bound += tail;
    }

private:
    // Special kinds use their fixed aliases. A table or match-sums source is known by its alias,
    // or by its table name when it has none; match sums is added with the alias "SEASON".
    static std::string Qualifier(const SSource& s) {
        switch (s.kind) {
            case ESource::SubQuery:
                return kSubQuery;
            case ESource::SeasonPlayed:
                return kSeasonPlayed;
            case ESource::Opponents:
                return kOpponents;
            default:
                return s.alias.empty() ? s.table : s.alias;
        }
    }

    // The name a table is known by in the query (its alias when it has one).
    std::string QualifierOf(const std::string& table) const {
        // Matches the trimmed name against the table name or alias of table and match-sums
        // sources, ignoring case. A name that matches none is returned trimmed as given.
        std::string t = Trim(table);
        for (const auto& s : m_rs.m_sources)
            if ((s.kind == ESource::Table || s.kind == ESource::MatchSums) &&
                (EqualsNoCase(s.table, t) || EqualsNoCase(s.alias, t)))
                return Qualifier(s);
        return t;
    }

    std::string TableRef(const std::string& path, const std::string& table) const {
        // A table in the home database, or one with no path, is named plainly; a table in another
        // database goes through JetCrossDatabaseName.
        if (path.empty() || path == m_rs.m_homePath) return JetName(table);
        return JetCrossDatabaseName(path, table);
    }

    bool HasColumn(size_t source, const std::string& column) const {
        // The played view has its four fixed columns, and a subquery has the aliases read from its
        // SELECT. Any other source is checked against its season table definition.
        const SSource& s = m_rs.m_sources[source];
        if (s.kind == ESource::SeasonPlayed) {
            static const std::vector<std::string> played = {"COMPPLAYED", "SP_COMPID", "SP_PLRID", "SP_PERIODNUM"};
            for (const auto& c : played)
                if (SameName(c, column)) return true;
            return false;
        }
        if (s.kind == ESource::SubQuery) {
            for (const auto& c : s.columns)
                if (SameName(c, column)) return true;
            return false;
        }
        if (const SKorvexTableDef* def = m_defs[source])
            for (const auto& c : def->columns)
                if (SameName(c.name, column)) return true;
        return false;
    }

    // A column named by a bare name is taken from the first table that has it,
    // so that a name two joined tables share is not ambiguous.
    std::string ColumnRef(const std::string& name) const {
        // A dotted name is used as written. A bare name is qualified by the first source, in
        // order, that has the column; opponents are skipped. If the first and third sources both
        // have COMPID, the first one's qualifier is used. A name no source has stays bare.
        std::string t = Trim(name);
        if (t.find('.') != std::string::npos) return JetColumn(t);
        for (size_t i = 0; i < m_rs.m_sources.size(); ++i)
            if (m_rs.m_sources[i].kind != ESource::Opponents && HasColumn(i, t))
                return JetName(Qualifier(m_rs.m_sources[i])) + "." + JetName(t);
        return JetName(t);
    }

    // Unlike ColumnRef, this also counts the opponents' TEAMS columns, so Expand never replaces a
    // name that any source has.
    bool IsSourceColumn(const std::string& name) const {
        for (size_t i = 0; i < m_rs.m_sources.size(); ++i)
            if (HasColumn(i, name)) return true;
        return false;
    }

    std::string FieldExpr(size_t i, int depth) const {
        // A constant field is a literal of its formula, or of its constant when the formula is
        // empty. Any other field takes its column or expanded formula and wraps it in its
        // aggregate: a sum field GOALS becomes "SUM(SEASON.GOALS)" when SEASON is the first source
        // with GOALS.
        const SField& f = m_rs.m_fields[i];
        if (f.aggregate == eSQLConstant) return Literal(f.formula.empty() ? f.constant : f.formula);
        std::string base = f.formula.empty() ? ColumnRef(f.name) : Expand(f.formula, i, depth);
        switch (f.aggregate) {
            case eSQLSum:
                return "SUM(" + base + ")";
            case eSQLMax:
                return "MAX(" + base + ")";
            case eSQLFirst:
                return "FIRST(" + base + ")";
            default:
                return base;
        }
    }

    // A formula naming another field by its result name gets that field's
    // expression: SQLite cannot read a select alias in the same select list.
    std::string Expand(const std::string& formula, size_t self, int depth) const {
        // Depth past 8 returns the formula unchanged, which stops fields that name each other from
        // recursing forever. A dotted name or a source column is answered with nullopt and is not
        // replaced. Another field's alias becomes its expression in parentheses, so
        // "sumGOALS/sumSHOTS" becomes "(SUM(...))/(SUM(...))".
        if (depth > 8 || !MayNameAResult(formula)) return formula;
        return RewriteJetNames(formula, [&](const std::string& name) -> std::optional<std::string> {
            if (name.find('.') != std::string::npos || IsSourceColumn(name)) return std::nullopt;
            for (size_t j = 0; j < m_rs.m_fields.size(); ++j)
                if (j != self && SameName(m_rs.m_fields[j].alias, name)) return "(" + FieldExpr(j, depth + 1) + ")";
            return std::nullopt;
        });
    }

    // Finds only plain table sources, so a match-sums source aliased SEASON does not satisfy a
    // search for "SEASON".
    const SSource* FindTable(const char* table) const {
        for (const auto& s : m_rs.m_sources)
            if (s.kind == ESource::Table && EqualsNoCase(s.table, table)) return &s;
        return nullptr;
    }

    // The first source opens FROM and ignores any join field it has. A later table with no join
    // field is added after a comma. One with a join field becomes an INNER JOIN of its field with
    // otherField of otherTable, each side named by its alias.
    std::string From() const {
        std::string sql;
        for (size_t i = 0; i < m_rs.m_sources.size(); ++i) {
            const SSource& s = m_rs.m_sources[i];
            switch (s.kind) {
                case ESource::Table:
                case ESource::MatchSums: {
                    // Match sums reads the kept MATCHSUMS table when the builder was asked for
                    // kept sums; otherwise it reads the SEASON_TOTALS view.
                    const std::string& table =
                        s.kind == ESource::Table ? s.table : std::string(m_keptSums ? "MATCHSUMS" : "SEASON_TOTALS");
                    std::string ref = TableRef(s.path, table) + (s.alias.empty() ? "" : " AS " + JetName(s.alias));
                    if (i == 0) {
                        sql += " FROM " + ref;
                    } else if (Trim(s.field).empty()) {
                        sql += ", " + ref;
                    } else {
                        sql += " INNER JOIN " + ref + " ON " + JetName(Qualifier(s)) + "." + JetName(Trim(s.field)) +
                               " = " + JetName(QualifierOf(s.otherTable)) + "." + JetName(Trim(s.otherField));
                    }
                    break;
                }
                case ESource::SubQuery:
                    // With kept sums, a subquery uses its kept-sums text when it has one; it is
                    // always aliased SUBQRY.
                    sql += std::string(i == 0 ? " FROM " : ", ") + "(" +
                           (m_keptSums && !s.sqlKeptSums.empty() ? s.sqlKeptSums : s.sql) + ") AS " + kSubQuery;
                    break;
                case ESource::SeasonPlayed: {
                    // The played view joins on the SEASON table's COMPID, PLRID and PERIODNUM, so
                    // it needs a plain SEASON source and cannot be the first source.
                    const SSource* season = FindTable("SEASON");
                    if (!season || i == 0)
                        throw CKorvexSqlError("Matches played need the SEASON table in the query.", "");
                    const std::string q = JetName(Qualifier(*season));
                    // A player's first game played of each match: a played
                    // row with no played row before it. Written without
                    // grouping so that the database looks up only the rows
                    // the query reads, not every row of the season. The
                    // earlier rows are looked up by player and match (a
                    // handful of games): the unary + keeps SQLite from
                    // taking the match's games before the row's instead,
                    // every player's.
                    const std::string table = TableRef(season->path, season->table);
                    sql +=
                        " LEFT JOIN (SELECT SP_ROW.COMPID AS SP_COMPID, SP_ROW.PLRID AS SP_PLRID, SP_ROW.PERIODNUM "
                        "AS SP_PERIODNUM, 1 AS COMPPLAYED FROM " +
                        table + " AS SP_ROW WHERE SP_ROW.PLAYED > 0 AND NOT EXISTS (SELECT 1 FROM " + table +
                        " AS SP_EARLIER WHERE SP_EARLIER.PLRID = SP_ROW.PLRID AND SP_EARLIER.COMPID = "
                        "SP_ROW.COMPID AND SP_EARLIER.PLAYED > 0 AND +SP_EARLIER.PERIODNUM < SP_ROW.PERIODNUM)) AS " +
                        kSeasonPlayed + " ON (" + kSeasonPlayed + ".SP_COMPID = " + q + ".COMPID AND " + kSeasonPlayed +
                        ".SP_PLRID = " + q + ".PLRID AND " + kSeasonPlayed + ".SP_PERIODNUM = " + q + ".PERIODNUM)";
                    break;
                }
                case ESource::Opponents: {
                    const SSource* comp = FindTable("COMPETITIONS");
                    if (!comp) throw CKorvexSqlError("The opponent needs the COMPETITIONS table in the query.", "");
                    const std::string c = JetName(Qualifier(*comp));
                    // The team id is written into the text. IIf picks the side that is not that
                    // team: with team 7, H_TMID 7 and V_TMID 12, the join finds TEAMS row 12.
                    const std::string team = ::Format("%lu", s.team);
                    sql += " LEFT JOIN " + TableRef(comp->path, "TEAMS") + " AS " + kOpponents + " ON " + kOpponents +
                           ".TMID = IIf(" + c + ".H_TMID = " + team + ", " + c + ".V_TMID, " + c + ".H_TMID)";
                    break;
                }
            }
        }
        return sql;
    }

    // With params, a number compared in a WHERE criterion is a parameter.
    std::string Criteria(const char* keyword, const std::vector<SCriterion>& list, bool having,
                         std::vector<std::string>* params) const {
        std::string sql;
        // An error stored when a criterion was added is thrown only here, at build time. Text
        // criteria go in as written. In HAVING, a field of the record set uses its expression, and
        // any other column is summed.
        for (const auto& c : list) {
            if (!c.error.empty()) throw CKorvexSqlError(c.error, "");
            std::string term;
            if (!c.text.empty()) {
                term = c.text;
            } else {
                if (!IsComparison(c.op))
                    throw CKorvexSqlError("Unknown comparison \"" + c.op + "\" on " + c.field + ".", "");
                int f = having ? m_rs.FindFieldIndex(c.field) : -1;
                std::string lhs = f >= 0 ? FieldExpr(static_cast<size_t>(f), 0)
                                         : (having ? "SUM(" + ColumnRef(c.field) + ")" : ColumnRef(c.field));
                // Only WHERE numbers are bound; an IN list and non-numeric values are written into
                // the text. Parameters are pushed in the order the criteria are visited.
                if (params && !having && IsBoundValue(c.op, c.value)) {
                    term = lhs + " " + c.op + " ?";
                    params->push_back(c.value);
                } else {
                    term = lhs + " " + c.op + " " + c.value;
                }
            }
            // The first term opens the clause, so the first criterion's andJoin is unused. Each
            // later term is joined by its own andJoin, and every term is parenthesised.
            sql += sql.empty() ? keyword : (c.andJoin ? " AND " : " OR ");
            sql += "(" + term + ")";
        }
        return sql;
    }

    // The builder holds a reference to the record set and must not outlive it.
    const CKorvexRecordSet& m_rs;
    std::vector<std::string>* m_params;
    bool m_keptSums;
    std::vector<const SKorvexTableDef*> m_defs;  // per source, when a season table
};

// ---------------------------------------------------------------- parts

int CKorvexRecordSet::AddField(const std::string& name, int aggregate, const std::string& formula,
                               const std::string& format, int, const std::string& constant) {
    // The refusal is shown through the UI service and 0 is returned; no field is added.
    if (!AggregatePrefix(aggregate) || Trim(name).empty()) {
        GetUIService().ShowExceptionMessage(
            ::Format("Cannot add the field \"%s\" with aggregate %d.", name.c_str(), aggregate));
        return 0;
    }
    SField f;
    f.name = Trim(name);
    f.aggregate = aggregate;
    f.formula = formula;
    f.format = format;
    f.constant = constant;
    // The alias is the prefix plus the unqualified name, so a sum of "SEASON.GOALS" is named
    // "sumGOALS".
    f.alias = BuildAggrName(f.name, aggregate);
    m_fields.push_back(std::move(f));
    // The remembered name-to-index lookups go stale when fields change, so they are dropped.
    m_fieldsAsked.clear();
    return 1;
}

// Removes every field whose name equals the bare name, or "table.name" when a table is given,
// ignoring case.
void CKorvexRecordSet::RemoveField(const std::string& name, const std::string& table) {
    const std::string n = Trim(name);
    const std::string qualified = Trim(table).empty() ? std::string() : Trim(table) + "." + n;
    std::erase_if(m_fields, [&](const SField& f) {
        return EqualsNoCase(f.name, n) || (!qualified.empty() && EqualsNoCase(f.name, qualified));
    });
    m_fieldsAsked.clear();
}

// Table and alias are trimmed here; the join field and other table are trimmed when From writes
// them.
int CKorvexRecordSet::AddTable(const std::string& dbPath, const std::string& table, const std::string& field,
                               const std::string& otherTable, const std::string& otherField, const std::string& alias) {
    if (Trim(table).empty()) {
        GetUIService().ShowExceptionMessage("A table of the query has no name.");
        return 0;
    }
    SSource s;
    s.path = dbPath;
    s.table = Trim(table);
    s.field = field;
    s.otherTable = otherTable;
    s.otherField = otherField;
    s.alias = Trim(alias);
    m_sources.push_back(std::move(s));
    return 1;
}

int CKorvexRecordSet::AddTableMatchSums(const std::string& dbPath, const std::string& field,
                                        const std::string& otherTable, const std::string& otherField) {
    // Aliased SEASON so that columns resolve as SEASON columns; From decides which sums table the
    // source actually reads.
    if (!AddTable(dbPath, "MATCHSUMS", field, otherTable, otherField, "SEASON")) return 0;
    m_sources.back().kind = ESource::MatchSums;
    return 1;
}

bool CKorvexRecordSet::KeptSumsReady() {
    for (const auto& s : m_sources) {
        // Kept sums serve only the home database: a match-sums source, or a subquery built over
        // one, in another database makes the answer false.
        if (s.kind == ESource::MatchSums && !s.path.empty() && s.path != m_homePath) return false;
        for (const std::string& path : s.sumsPaths)
            if (!path.empty() && path != m_homePath) return false;
    }
    // Acquire is called before m_db is used by the refresh.
    Acquire();
    return RefreshSeasonMatchSums(*m_db);
}

int CKorvexRecordSet::AddTableComp() {
    const SSource* joinTo = nullptr;
    for (const auto& s : m_sources) {
        if (s.kind != ESource::Table && s.kind != ESource::MatchSums) continue;
        // COMPETITIONS already present as a table source is left as it is.
        if (EqualsNoCase(s.table, "COMPETITIONS")) return 1;
        // Competitions joins on COMPID to the first table source that has that column, or else to
        // the first source when it is a plain table.
        if (!joinTo && FindSeasonColumn(s.table, "COMPID")) joinTo = &s;
    }
    if (!joinTo && !m_sources.empty() && m_sources.front().kind == ESource::Table) joinTo = &m_sources.front();
    // With nothing to join to, COMPETITIONS is added from the home database with no join field: it
    // opens FROM when there are no sources, and is otherwise added after a comma.
    if (!joinTo) return AddTable(m_homePath, "COMPETITIONS");
    // The alias and path are copied before AddTable pushes onto m_sources, because the push can
    // move the sources and leave joinTo dangling.
    std::string other = joinTo->alias.empty() ? joinTo->table : joinTo->alias;
    std::string path = joinTo->path;
    return AddTable(path, "COMPETITIONS", "COMPID", other, "COMPID");
}

int CKorvexRecordSet::AddTableSeasonPlayed() {
    // Only one played source is kept; a second call adds nothing and still succeeds.
    for (const auto& s : m_sources)
        if (s.kind == ESource::SeasonPlayed) return 1;
    SSource s;
    s.kind = ESource::SeasonPlayed;
    m_sources.push_back(std::move(s));
    return 1;
}

int CKorvexRecordSet::AddTableOpponents(unsigned long teamId) {
    // The opponents join reads COMPETITIONS, so that table is added or found first.
    if (!AddTableComp()) return 0;
    SSource s;
    s.kind = ESource::Opponents;
    s.team = teamId;
    m_sources.push_back(std::move(s));
    // Adds the field "OPPTEAMSHORT" with the formula "OPPTEAMS.TEAMSHORT", which gets the alias
    // "noOPPTEAMSHORT".
    return AddField("OPPTEAMSHORT", eSQLNone, std::string(kOpponents) + ".TEAMSHORT");
}

int CKorvexRecordSet::AddTableSubQuery(const std::string& sql) {
    SSource s;
    s.kind = ESource::SubQuery;
    s.sql = sql;
    try {
        // The subquery's column names come from its SELECT aliases. If they cannot be read, the
        // error is reported, 0 is returned and no source is added.
        s.columns = JetSelectAliases(sql);
    } catch (const std::exception& e) {
        GKorvexSeasonDBClient::ReportError(e);
        return 0;
    }
    m_sources.push_back(std::move(s));
    return 1;
}

int CKorvexRecordSet::AddTableSubQuery(const CKorvexRecordSet& inner) {
    // The inner record set's SQL becomes the subquery, and its SELECT aliases become the columns.
    if (!AddTableSubQuery(inner.DebugSQLString(0))) return 0;
    SSource& s = m_sources.back();
    for (const auto& source : inner.m_sources)
        if (source.kind == ESource::MatchSums) s.sumsPaths.push_back(source.path);
    if (s.sumsPaths.empty()) return 1;
    // A kept-sums text is built only when the inner query reads match sums. If building it fails,
    // the subquery just added is removed again.
    try {
        s.sqlKeptSums = CBuilder(inner, nullptr, true).Sql();
    } catch (const std::exception& e) {
        GKorvexSeasonDBClient::ReportError(e);
        m_sources.pop_back();
        return 0;
    }
    return 1;
}

void CKorvexRecordSet::AddWhereCriteria(const std::string& criteria, int andJoin) {
    SCriterion c;
    c.andJoin = andJoin != 0;
    c.text = criteria;
    // An empty criterion is kept along with an error rather than dropped, so that building the
    // query throws.
    if (Trim(criteria).empty()) c.error = "An empty criterion was added to the query.";
    m_where.push_back(std::move(c));
}

void CKorvexRecordSet::AddWhereCriteria(const std::string& field, const std::string& op, double value, int andJoin,
                                        int) {
    SCriterion c;
    c.andJoin = andJoin != 0;
    c.field = Trim(field);
    c.op = Trim(op);
    // The number is stored as text by FormatNumber; the operator is checked only when the query is
    // built.
    c.value = FormatNumber(value);
    m_where.push_back(std::move(c));
}

void CKorvexRecordSet::AddCompIDArrayWhere(const std::string& compIds) {
    SCriterion c;
    c.field = "COMPID";
    c.op = "IN";
    std::string list;
    size_t from = 0;
    // Splits at commas and trims each id; blank entries are skipped, so "1, 2,,3" gives "(1, 2,
    // 3)". A trailing comma leaves an empty last piece, which is skipped.
    while (from <= compIds.size()) {
        size_t comma = compIds.find(',', from);
        std::string id = Trim(compIds.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        unsigned long long n = 0;
        auto res = std::from_chars(id.data(), id.data() + id.size(), n);
        if (!id.empty()) {
            // An id that is not wholly an unsigned number records an error (the last bad id wins),
            // and the build will then throw.
            if (res.ec != std::errc() || res.ptr != id.data() + id.size())
                c.error = "\"" + id + "\" is not a match number.";
            list += (list.empty() ? "" : ", ") + std::to_string(n);
        }
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    c.value = "(" + list + ")";
    m_where.push_back(std::move(c));
}

void CKorvexRecordSet::AddHavingCriteria(const std::string& field, const std::string& op, const std::string& value,
                                         int andJoin) {
    SCriterion c;
    c.andJoin = andJoin != 0;
    c.field = Trim(field);
    c.op = Trim(op);
    // Stored as a literal: a number bare, anything else quoted. Because HAVING values are never
    // bound, the value goes straight into the text.
    c.value = Literal(value);
    m_having.push_back(std::move(c));
}

void CKorvexRecordSet::AddHavingCriteria(const std::string& field, const std::string& op, double value, int andJoin) {
    // The number is formatted and then parsed again by Literal, which writes it as a bare number.
    AddHavingCriteria(field, op, FormatNumber(value), andJoin);
}

void CKorvexRecordSet::AddGroupByField(const std::string& field, const std::string& table) {
    // A group stores ascending as true; the GROUP BY text ignores it.
    m_groups.push_back({Trim(field), Trim(table), true});
}

void CKorvexRecordSet::AddOrderByField(const std::string& field, int ascending) {
    m_orders.push_back({Trim(field), std::string(), ascending != 0});
}

std::string CKorvexRecordSet::BuildSql() const { return CBuilder(*this).Sql(); }

std::string CKorvexRecordSet::DebugSQLString(int) const {
    try {
        // On failure the error is reported and an empty string is returned in place of SQL.
        return BuildSql();
    } catch (const std::exception& e) {
        GKorvexSeasonDBClient::ReportError(e);
        return std::string();
    }
}

std::string CKorvexRecordSet::BuildAggrName(const std::string& field, int aggregate, const std::string& table) {
    // Takes the prefix plus the unqualified field, qualified by the table when one is given:
    // ("T.GOALS", max, "X") gives "X.maxGOALS". An unknown aggregate gives no prefix.
    const char* prefix = AggregatePrefix(aggregate);
    std::string name = std::string(prefix ? prefix : "") + Unqualified(field);
    return Trim(table).empty() ? name : Trim(table) + "." + name;
}

int CKorvexRecordSet::FindFieldIndex(const std::string& name) const {
    // Remembers lookups by the exact, untrimmed, case-sensitive text asked for, including misses
    // (-1), up to 64 of them. AddField and RemoveField clear the list because indexes change.
    for (const auto& [asked, index] : m_fieldsAsked)
        if (asked == name) return index;
    const int index = LookUpField(name);
    if (m_fieldsAsked.size() < 64) m_fieldsAsked.emplace_back(name, index);
    return index;
}

int CKorvexRecordSet::LookUpField(const std::string& name) const {
    // A name without blanks around it (the usual one) is not copied.
    const bool blanks = !name.empty() && (IsAsciiSpace(name.front()) || IsAsciiSpace(name.back()));
    const std::string trimmed = blanks ? Trim(name) : std::string();
    const std::string& n = blanks ? trimmed : name;
    // Three passes in order: field name, then alias, then unqualified name, each taking the first
    // field that matches. "GOALS" finds "SEASON.GOALS" in the third pass unless some field is
    // named or aliased GOALS.
    for (size_t i = 0; i < m_fields.size(); ++i)
        if (SameName(m_fields[i].name, n)) return static_cast<int>(i);
    for (size_t i = 0; i < m_fields.size(); ++i)
        if (SameName(m_fields[i].alias, n)) return static_cast<int>(i);
    for (size_t i = 0; i < m_fields.size(); ++i)
        if (SameName(Unqualified(m_fields[i].name), n)) return static_cast<int>(i);
    return -1;
}

const CKorvexRecordSet::SField* CKorvexRecordSet::FindField(const std::string& name) const {
    int i = FindFieldIndex(name);
    // The pointer points into m_fields and is invalidated when a field is added or removed.
    return i < 0 ? nullptr : &m_fields[static_cast<size_t>(i)];
}

std::string CKorvexRecordSet::GetAggrName(const std::string& field) const {
    const SField* f = FindField(field);
    // A name that matches no field comes back trimmed.
    return f ? f->alias : Trim(field);
}

std::string CKorvexRecordSet::PartsKey(bool keptSums) const {
    // Every part that shapes the SQL text is written, tagged F, S, W, H and G by section; numbers
    // bound as WHERE parameters are left out. The capacity is reserved up front because keys for
    // queries with many parts are long.
    std::string key;
    key.reserve(2048);
    key += keptSums ? 'k' : '-';
    AppendKeyPart(key, m_homePath);
    key += 'F';
    for (const SField& f : m_fields) {
        AppendWhole(key, f.aggregate);
        for (const std::string* part : {&f.name, &f.formula, &f.constant, &f.alias}) AppendKeyPart(key, *part);
    }
    key += 'S';
    for (const SSource& src : m_sources) {
        AppendWhole(key, static_cast<int>(src.kind));
        key += ',';
        AppendWhole(key, static_cast<long long>(src.team));
        for (const std::string* part : {&src.path, &src.table, &src.field, &src.otherTable, &src.otherField, &src.alias,
                                        &src.sql, &src.sqlKeptSums})
            AppendKeyPart(key, *part);
        AppendWhole(key, static_cast<long long>(src.columns.size()));
        for (const std::string& c : src.columns) AppendKeyPart(key, c);
    }
    auto criteria = [&](char tag, const std::vector<SCriterion>& list, bool where) {
        // Leaving the bound numbers out lets queries that differ only in those numbers share one
        // key and one cache entry.
        key += tag;
        for (const SCriterion& c : list) {
            key += c.andJoin ? '&' : '|';
            for (const std::string* part : {&c.text, &c.field, &c.op, &c.error}) AppendKeyPart(key, *part);
            // A number bound as a parameter is no part of the text.
            if (!(where && c.text.empty() && IsBoundValue(c.op, c.value))) AppendKeyPart(key, c.value);
        }
    };
    criteria('W', m_where, true);
    criteria('H', m_having, false);
    // Groups and orders are both tagged 'G'; every group is written with '+' because a group's
    // ascending is always true.
    for (const auto* list : {&m_groups, &m_orders}) {
        key += 'G';
        for (const SOrder& o : *list) {
            key += o.ascending ? '+' : '-';
            AppendKeyPart(key, o.field);
            AppendKeyPart(key, o.table);
        }
    }
    return key;
}

void CKorvexRecordSet::BuildSqlOnce(bool keptSums, std::string& literal, std::string& bound,
                                    std::vector<std::string>& params) const {
    const std::string key = PartsKey(keptSums);
    // On a cache hit, the WHERE numbers are collected in the order Criteria binds them. params
    // must be empty on entry, since its whole size is checked against the piece count.
    if (const SBuiltSql* built = BuiltSql().Find(key)) {
        for (const SCriterion& c : m_where)
            if (c.text.empty() && IsBoundValue(c.op, c.value)) params.push_back(c.value);
        if (params.size() + 1 == built->pieces.size()) {
            // The pieces are joined twice, once with the numbers and once with "?". For pieces
            // "A(X = ", ") AND (Y = ", ")" and params "3", "5", the literal text is "A(X = 3) AND
            // (Y = 5)".
            literal = bound = built->pieces[0];
            for (size_t i = 0; i < params.size(); ++i) {
                literal.append(params[i]).append(built->pieces[i + 1]);
                bound.append("?").append(built->pieces[i + 1]);
            }
            return;
        }
        // When the count does not match, the numbers are discarded and the query is built in full.
        params.clear();
    }
    // A full build fills params in the same criteria order that the hit path uses.
    CBuilder(*this, &params, keptSums).Sql(literal, &bound);
    // Kept when the bound text's every "?" is a parameter of ours, so that
    // the numbers put in their places give the literal text exactly.
    SBuiltSql built;
    size_t from = 0;
    // Cuts at every '?', including any inside text criteria or quoted values; the extra pieces
    // then fail the count check, and nothing is kept.
    for (size_t q = bound.find('?'); q != std::string::npos; q = bound.find('?', from)) {
        built.pieces.push_back(bound.substr(from, q - from));
        from = q + 1;
    }
    built.pieces.push_back(bound.substr(from));
    if (built.pieces.size() != params.size() + 1) return;
    std::string again = built.pieces[0];
    for (size_t i = 0; i < params.size(); ++i) again.append(params[i]).append(built.pieces[i + 1]);
    // The entry is kept only if putting the numbers back into the pieces gives exactly the literal
    // text; otherwise the texts are still returned, just not cached.
    if (again == literal) BuiltSql().Keep(key, std::move(built));
}
