/*
 * Checks the parsed sections of an import file before their rows are used, and supplies the
 * number, date and time parsers that the game XML export also calls. CChecker::Run first checks
 * each section's table, heading and values by column type, then collects the keys of every table,
 * then checks that referencing columns name rows of the file. It then places the opponents' rows
 * and enforces the match and team counts. Each step relies on the ones before it: later steps
 * parse id values without checking them again. Every problem is thrown as a CKorvexTextError that
 * carries the line it was found on.
 */
#include "Korvex/core/exchange/KorvexImportCheck.h"

#include <array>
#include <charconv>
#include <cmath>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Korvex/core/db/SeasonSchema.h"
#include "Korvex/core/exchange/KorvexCompetitionText.h"
#include "Korvex/core/exchange/KorvexImportExportFileSections.h"
#include "Platform/Format.h"

namespace {

// One import table's rules: what its heading must hold, its key, the columns that reference other
// tables, and where its column types are taken from.
struct STableRule {
    const char* table;
    // Columns the heading must contain; their values may still be absent unless the column is an
    // id.
    std::vector<const char*> required;
    std::vector<const char*> key;  // unique within the file
    // Columns that name a row of another table of the file (by its key).
    std::vector<std::pair<const char*, const char*>> refs;
    // The season table whose columns the section has (the table itself
    // when not given).
    const char* columnsOf = nullptr;
};

// Built once. Every ref targets a table with a one-column key (TEAMS, ROSTERS or COMPETITIONS),
// and only such keys are recorded for reference checks. A COMPID key on the opponents' rows allows
// one such row per match.
const std::vector<STableRule>& Rules() {
    static const std::vector<STableRule> rules = {
        {"TEAMS", {"TMID", "LOCATION", "NICKNAME", "ABBREV"}, {"TMID"}, {}},
        {"ROSTERS", {"PLRID", "TMID", "NUMBER", "FIRSTNAME", "LASTNAME"}, {"PLRID"}, {{"TMID", "TEAMS"}}},
        {"COMPETITIONS", {"COMPID", "V_TMID", "H_TMID"}, {"COMPID"}, {{"V_TMID", "TEAMS"}, {"H_TMID", "TEAMS"}}},
        {"PERIODS",
         {"COMPID", "TMID", "PERIODNUM"},
         {"COMPID", "TMID", "PERIODNUM"},
         {{"COMPID", "COMPETITIONS"}, {"TMID", "TEAMS"}}},
        {"PERIODTOTALS",
         {"COMPID", "TMID", "PERIODNUM"},
         {"COMPID", "TMID", "PERIODNUM"},
         {{"COMPID", "COMPETITIONS"}, {"TMID", "TEAMS"}}},
        {"SEASON",
         {"COMPID", "PERIODNUM", "PLRID"},
         {"COMPID", "PERIODNUM", "PLRID"},
         {{"COMPID", "COMPETITIONS"}, {"PLRID", "ROSTERS"}}},
        // One row per match: the opponents' totals, kept under the id of
        // one of their players, who need not be a row of the file.
        {kKorvexOpponentsSeason, {"COMPID", "PERIODNUM"}, {"COMPID"}, {{"COMPID", "COMPETITIONS"}}, "SEASON"},
    };
    return rules;
}

// Looks the table up ignoring case; returns null for a table with no rule.
const STableRule* FindRule(const std::string& table) {
    for (const auto& r : Rules())
        if (EqualsNoCase(r.table, table)) return &r;
    return nullptr;
}

// Key columns, PERIODNUM and referencing columns count as ids, and CheckSection then requires them
// to be whole numbers of at least 1.
bool IsIdColumn(const STableRule& rule, const std::string& column) {
    if (KorvexListedNoCase(rule.key, column) || EqualsNoCase(column, "PERIODNUM")) return true;
    for (const auto& [col, table] : rule.refs)
        if (EqualsNoCase(col, column)) return true;
    return false;
}

// A value longer than 40 characters is cut to 40 with "..." added, then escaped and quoted for use
// in messages.
std::string Quote(std::string_view value) {
    std::string shown = value.size() > 40 ? std::string(value.substr(0, 40)) + "..." : std::string(value);
    return "\"" + KorvexEscapeValue(shown) + "\"";
}

// False when the text is too short to hold count characters from from. Only ASCII digits pass.
bool Digits(std::string_view t, size_t from, size_t count) {
    if (t.size() < from + count) return false;
    for (size_t i = from; i < from + count; ++i)
        if (t[i] < '0' || t[i] > '9') return false;
    return true;
}

// Assumes Digits has already accepted the range, so the value has no sign or other characters.
int Number(std::string_view t, size_t from, size_t count) {
    int n = 0;
    for (char c : t.substr(from, count)) n = n * 10 + (c - '0');
    return n;
}

// Requires "YYYY-MM-DD" with a real month and day. Century years are leap years only when
// divisible by 400, so day 29 of month 2 is refused in 1900 and accepted in 2000.
bool IsDate(std::string_view t) {
    if (t.size() != 10 || !Digits(t, 0, 4) || t[4] != '-' || !Digits(t, 5, 2) || t[7] != '-' || !Digits(t, 8, 2))
        return false;
    int y = Number(t, 0, 4), m = Number(t, 5, 2), d = Number(t, 8, 2);
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m < 1 || m > 12 || d < 1) return false;
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= days[m - 1] + (m == 2 && leap ? 1 : 0);
}

// Hours must be 00–23, and minutes and seconds 00–59. The seconds part is optional.
bool IsTime(std::string_view t) {
    if (t.size() != 5 && t.size() != 8) return false;
    if (!Digits(t, 0, 2) || t[2] != ':' || !Digits(t, 3, 2)) return false;
    if (Number(t, 0, 2) > 23 || Number(t, 3, 2) > 59) return false;
    if (t.size() == 8 && (t[5] != ':' || !Digits(t, 6, 2) || Number(t, 6, 2) > 59)) return false;
    return true;
}

// The key of a row: its id values, the unused ones 0 (no key has more than
// three columns). Held by value, so that a file of many rows does not cost
// an allocated text per row.
using TRowKey = std::array<int64_t, 3>;

// Combines the hash of each of the three values in turn, so every position of the key affects the
// result.
struct SRowKeyHash {
    size_t operator()(const TRowKey& k) const {
        size_t h = 0;
        for (int64_t v : k) h = h * 1000003u ^ std::hash<int64_t>()(v);
        return h;
    }
};

class CChecker {
public:
    // Holds the sections by reference, since checking renames tables and columns and drops
    // repeated match rows. The rules are copied.
    CChecker(CKorvexImportExportFileSections& s, const SKorvexImportRules& rules) : m_s(s), m_rules(rules) {}

    // Sections are checked first so that later steps can parse id values unchecked. Keys must be
    // complete before references are looked up.
    void Run() {
        for (int sec = 0; sec < m_s.GetNumSections(); ++sec) CheckSection(sec);
        CollectKeys();
        CheckReferences();
        // The teams found here are discarded; the call is made only for the errors it throws on
        // unplaceable opponents' rows.
        for (int sec : m_s.GetSectionNums(kKorvexOpponentsSeason)) KorvexOpponentsTeams(m_s, sec);
        // Counts distinct match ids, since identical copies of a match have already collapsed into
        // one.
        if (m_rules.oneMatch && m_keys["COMPETITIONS"].size() != 1)
            throw CKorvexTextError(
                1, Format("it holds %zu matches where a packed file holds one", m_keys["COMPETITIONS"].size()));
        if (m_s.GetSectionNumFromString("TEAMS") < 0 || m_keys["TEAMS"].empty())
            throw CKorvexTextError(1, "it holds no team");
    }

private:
    // The heading: a known table, known columns once each, the required
    // ones present; then every value against its column.
    void CheckSection(int sec) {
        auto& section = m_s.GetSection(sec);
        const STableRule* rule = FindRule(section.table);
        if (!rule) throw CKorvexTextError(section.line, "unknown section \"" + section.table + "\"");
        // The table and column names are replaced with the rule's spelling, so later lookups by
        // these names find them.
        section.table = rule->table;
        struct SColumn {
            EKorvexColumnType type;
            bool id;
        };
        std::vector<SColumn> columns;
        std::set<std::string> seen;
        for (auto& f : section.fields) {
            // The opponents' section takes its column types from SEASON through columnsOf.
            const SKorvexColumnDef* def = FindSeasonColumn(rule->columnsOf ? rule->columnsOf : rule->table, f);
            if (!def) throw CKorvexTextError(section.line, "unknown column \"" + f + "\" of " + rule->table);
            f = def->name;
            if (!seen.insert(f).second)
                throw CKorvexTextError(section.line, "the column " + f + " of " + rule->table + " comes twice");
            // columns runs parallel to section.fields, one entry per heading column.
            columns.push_back({def->type, IsIdColumn(*rule, f)});
        }
        for (const char* r : rule->required)
            if (!seen.count(r))
                throw CKorvexTextError(section.line,
                                       std::string("the heading of ") + rule->table + " has no column " + r);
        for (const auto& rec : section.records) {
            for (size_t c = 0; c < columns.size(); ++c) {
                // An absent value is empty here and appears as \N in messages.
                const auto v = rec.values.view(c);
                const std::string& name = section.fields[c];
                auto bad = [&](const std::string& why) {
                    throw CKorvexTextError(rec.line, "the value " + (v ? Quote(*v) : std::string("\\N")) + " of " +
                                                         name + " in " + rule->table + " " + why);
                };
                // An id must be present and a whole number of at least 1, whatever the column's
                // declared type, so "0" and "-3" are refused.
                if (columns[c].id) {
                    int64_t id;
                    if (!v) bad("is missing: an id is needed");
                    if (!KorvexParseWhole(*v, id) || id < 1) bad("is not an id (a whole number of at least 1)");
                    continue;
                }
                switch (columns[c].type) {
                    // Key and Counter values must be present whole numbers.
                    case EKorvexColumnType::Key:
                    case EKorvexColumnType::Counter: {
                        int64_t n;
                        if (!v) bad("is missing: a number is needed");
                        if (!KorvexParseWhole(*v, n)) bad("is not a whole number in range");
                        break;
                    }
                    // Integer, Boolean, Real and DateTime values may be absent but must parse when
                    // present. Text takes anything.
                    case EKorvexColumnType::Integer: {
                        int64_t n;
                        if (v && !KorvexParseWhole(*v, n)) bad("is not a whole number in range");
                        break;
                    }
                    case EKorvexColumnType::Boolean: {
                        int64_t n;
                        // Only "1" and "0" pass, so "2" and "yes" are refused.
                        if (v && (!KorvexParseWhole(*v, n) || (n != 0 && n != 1))) bad("is not 1 or 0 (yes or no)");
                        break;
                    }
                    case EKorvexColumnType::Real: {
                        double d;
                        if (v && !KorvexParseReal(*v, d)) bad("is not a number");
                        break;
                    }
                    case EKorvexColumnType::DateTime:
                        if (v && !KorvexIsIsoDateTime(*v)) bad("is not a date or time (YYYY-MM-DD, HH:MM:SS)");
                        break;
                    case EKorvexColumnType::Text:
                        break;
                }
            }
        }
    }

    // Parses an id value that CheckSection has already confirmed is present and whole.
    int64_t Id(int sec, int field, const CKorvexImportExportFileSections::SRecord& rec) const {
        int64_t id = 0;
        KorvexParseWhole(*rec.values.view(static_cast<size_t>(field)), id);
        (void)sec;
        return id;
    }

    // Every key once; equal copies of a match collapse into the first.
    void CollectKeys() {
        std::map<int64_t, std::map<std::string, CKorvexImportExportFileSections::Value>> matches;
        for (const STableRule& rule : Rules()) {
            std::unordered_set<TRowKey, SRowKeyHash> keys;
            for (int sec : m_s.GetSectionNums(rule.table)) {
                auto& section = m_s.GetSection(sec);
                std::vector<int> fields;
                for (const char* k : rule.key) fields.push_back(m_s.GetFieldIndex(sec, k));
                keys.reserve(keys.size() + section.records.size());
                std::vector<size_t> dropped;
                for (size_t r = 0; r < section.records.size(); ++r) {
                    const auto& rec = section.records[r];
                    TRowKey ids{};
                    for (size_t i = 0; i < fields.size(); ++i) ids[i] = Id(sec, fields[i], rec);
                    if (keys.insert(ids).second) {
                        if (fields.size() == 1) m_keys[rule.table].insert(ids[0]);
                        // Keeps the first copy of each match, to compare against later copies.
                        if (std::string(rule.table) == "COMPETITIONS") matches[ids[0]] = RowOf(section, rec);
                        continue;
                    }
                    // Rows are compared by column name, so a copy in a section with its columns in
                    // another order still counts as equal, while one with a missing column does
                    // not.
                    if (std::string(rule.table) == "COMPETITIONS" && matches[ids[0]] == RowOf(section, rec)) {
                        dropped.push_back(r);
                        continue;
                    }
                    std::string what;
                    for (size_t i = 0; i < fields.size(); ++i)
                        what += std::string(i ? ", " : "") + rule.key[i] + " " + std::to_string(ids[i]);
                    if (std::string(rule.table) == "COMPETITIONS")
                        throw CKorvexTextError(rec.line, "the match " + what + " comes twice with different values");
                    throw CKorvexTextError(rec.line,
                                           std::string("a row of ") + rule.table + " with " + what + " comes twice");
                }
                // Erasing from the back keeps the earlier recorded indices valid.
                for (auto it = dropped.rbegin(); it != dropped.rend(); ++it)
                    section.records.erase(section.records.begin() + static_cast<long>(*it));
            }
        }
    }

    static std::map<std::string, CKorvexImportExportFileSections::Value> RowOf(
        const CKorvexImportExportFileSections::SSection& section, const CKorvexImportExportFileSections::SRecord& rec) {
        std::map<std::string, CKorvexImportExportFileSections::Value> row;
        // Maps each heading column to its value in this row.
        for (size_t i = 0; i < section.fields.size(); ++i) row[section.fields[i]] = rec.values[i];
        return row;
    }

    // Each referencing value must be a key collected from the target table anywhere in the file;
    // otherwise it throws at that row's line.
    void CheckReferences() {
        for (const STableRule& rule : Rules()) {
            for (int sec : m_s.GetSectionNums(rule.table)) {
                const auto& section = m_s.GetSection(sec);
                for (const auto& [column, table] : rule.refs) {
                    int f = m_s.GetFieldIndex(sec, column);
                    const auto& known = m_keys[table];
                    for (const auto& rec : section.records) {
                        int64_t id = Id(sec, f, rec);
                        if (!known.count(id))
                            throw CKorvexTextError(rec.line,
                                                   Format("%s %lld of %s is not a row of %s in the file", column,
                                                          static_cast<long long>(id), rule.table, table));
                    }
                }
            }
        }
    }

    CKorvexImportExportFileSections& m_s;
    SKorvexImportRules m_rules;
    // Table name to the ids of tables with one-column keys; this is the set that references are
    // checked against.
    std::map<std::string, std::unordered_set<int64_t>> m_keys;
};

}  // namespace

void KorvexCheckImportSections(CKorvexImportExportFileSections& sections, const SKorvexImportRules& rules) {
    // Returns normally only when every check passes; the first problem found is thrown.
    CChecker(sections, rules).Run();
}

bool KorvexParseWhole(std::string_view text, int64_t& value) {
    // std::from_chars accepts no leading '+' and no spaces. The whole text must be consumed, and
    // out-of-range values fail, so "12a" and "+5" are refused.
    if (text.empty()) return false;
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (*begin == '-' && text.size() == 1) return false;
    auto [ptr, ec] = std::from_chars(begin, end, value);
    return ec == std::errc() && ptr == end;
}

bool KorvexParseReal(std::string_view text, double& value) {
    // A leading '+' is refused, and isfinite also refuses infinity and NaN text that from_chars
    // would accept.
    if (text.empty() || text[0] == '+') return false;
    const char* begin = text.data();
    const char* end = begin + text.size();
    auto [ptr, ec] = std::from_chars(begin, end, value, std::chars_format::general);
    return ec == std::errc() && ptr == end && std::isfinite(value);
}

bool KorvexIsIsoDateTime(std::string_view text) {
    // Empty text counts as valid. Otherwise the length chooses the form: 10 for a date, 5 or 8 for
    // a time, or a date, a space or 'T', and a time.
    if (text.empty()) return true;
    if (text.size() == 10) return IsDate(text);
    if (text.size() == 5 || text.size() == 8) return IsTime(text);
    if (text.size() > 11 && (text[10] == ' ' || text[10] == 'T'))
        return IsDate(text.substr(0, 10)) && IsTime(text.substr(11));
    return false;
}

// Returns, in row order, the team that each opponents' row belongs to: the one team of its match
// outside the own side. For example, a match with visitor 4 and home 7 and an own side of {7}
// gives 4.
std::vector<int64_t> KorvexOpponentsTeams(const CKorvexImportExportFileSections& s, int section) {
    auto id = [&](int sec, const char* field, int record) {
        int64_t v = 0;
        KorvexParseWhole(s.GetSectionData(sec, field, record), v);
        return v;
    };
    // The own side: the teams of the players with SEASON rows.
    std::map<int64_t, int64_t> teamOfPlayer;
    for (int sec : s.GetSectionNums("ROSTERS"))
        for (int r = 0; r < s.GetNumDataRecords(sec); ++r) teamOfPlayer[id(sec, "PLRID", r)] = id(sec, "TMID", r);
    std::set<int64_t> own;
    for (int sec : s.GetSectionNums("SEASON"))
        for (int r = 0; r < s.GetNumDataRecords(sec); ++r) own.insert(teamOfPlayer[id(sec, "PLRID", r)]);
    std::map<int64_t, std::pair<int64_t, int64_t>> sides;
    for (int sec : s.GetSectionNums("COMPETITIONS"))
        for (int r = 0; r < s.GetNumDataRecords(sec); ++r)
            sides[id(sec, "COMPID", r)] = {id(sec, "V_TMID", r), id(sec, "H_TMID", r)};
    std::vector<int64_t> teams;
    const auto& records = s.GetSection(section).records;
    for (int r = 0; r < static_cast<int>(records.size()); ++r) {
        const int64_t comp = id(section, "COMPID", r);
        const auto it = sides.find(comp);
        if (it == sides.end())
            throw CKorvexTextError(records[static_cast<size_t>(r)].line,
                                   Format("the opponents' row of the match %lld names a match that is not a row of "
                                          "COMPETITIONS in the file",
                                          static_cast<long long>(comp)));
        const auto [visitor, home] = it->second;
        const bool visitorOut = !own.count(visitor), homeOut = !own.count(home);
        // Both teams outside the own side, or both inside it, leave the row with no single
        // opponent, and it throws.
        if (visitorOut == homeOut)
            throw CKorvexTextError(records[static_cast<size_t>(r)].line,
                                   Format(visitorOut ? "the opponents' row of the match %lld cannot be placed: "
                                                       "neither of its teams has player rows in the file"
                                                     : "the opponents' row of the match %lld cannot be placed: "
                                                       "the match has no team outside the own side",
                                          static_cast<long long>(comp)));
        teams.push_back(visitorOut ? visitor : home);
    }
    return teams;
}
