// The KX XML export: one match as a game file that the game XML import
// reads back (root "vbgame", source "Korvex" first).

#include <libxml/tree.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <map>
#include <memory>
#include <vector>

#include "Common/Lib/GameXmlStats.h"
#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/exchange/KorvexImportCheck.h"
#include "Korvex/core/exchange/KorvexImportExportFile.h"
#include "Korvex/core/exchange/KorvexXmlChars.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/AtomicFile.h"
#include "Platform/Format.h"
#include "Platform/UIService.h"

namespace {

// Adds the attribute name with the given text to node. Both strings pass through XmlChars, so
// libxml copies them from the caller's buffers.
void Attr(xmlNode* node, const char* name, const std::string& value) {
    xmlNewProp(node, XmlChars(name), XmlChars(value.c_str()));
}

// Writes a number as its decimal text, so 1250 becomes "1250". The game, count and sum attributes
// all go through this overload.
void Attr(xmlNode* node, const char* name, long long value) { Attr(node, name, std::to_string(value)); }

// Appends an empty element with no namespace under parent and returns it, so the caller can add
// attributes to it.
xmlNode* Child(xmlNode* parent, const char* name) { return xmlNewChild(parent, nullptr, XmlChars(name), nullptr); }

// A stored date "YYYY-MM-DD[...]" as "MM/DD/YYYY"; empty when it is none.
std::string UsDate(const std::string& stored) {
    // Only the first ten characters are looked at, so a time after the date is ignored. Month, day
    // and year are taken from positions 5–6, 8–9 and 0–3.
    std::string date = stored.substr(0, 10);
    // A value shorter than ten characters, or one that is not a real calendar date, gives empty
    // text, and the caller then leaves the attribute out.
    if (date.size() != 10 || !KorvexIsIsoDateTime(date)) return std::string();
    return date.substr(5, 2) + "/" + date.substr(8, 2) + "/" + date.substr(0, 4);
}

// A stored time ("HH:MM[:SS]", or after a date) as "h:mm AM"; empty when none.
std::string ClockTime(const std::string& stored) {
    // When character 10 is a space or 'T', the text after it is the time; otherwise the whole
    // value is treated as a time.
    std::string t = stored.size() > 11 && (stored[10] == ' ' || stored[10] == 'T') ? stored.substr(11) : stored;
    // Only "HH:MM" or "HH:MM:SS" that passes the range check is accepted. Any seconds are read but
    // then dropped.
    if ((t.size() != 5 && t.size() != 8) || !KorvexIsIsoDateTime(t)) return std::string();
    const int h = ParseLeadingInt(t.substr(0, 2));
    const int m = ParseLeadingInt(t.substr(3, 2));
    // Hour 0 becomes 12 AM, and hours 12 and later are PM. For example "00:05" gives "12:05 AM",
    // "12:00" gives "12:00 PM" and "13:40" gives "1:40 PM".
    return Format("%d:%02d %s", h % 12 == 0 ? 12 : h % 12, m, h < 12 ? "AM" : "PM");
}

// The SEASON columns a player element carries: games played and started,
// and every column the statistics groups are made of.
const std::vector<std::string>& SumColumns() {
    // Built once, on the first call. PLAYED and STARTED come first, then the columns of the groups
    // in order of first appearance. A column shared by several stats is listed once.
    static const std::vector<std::string> columns = [] {
        std::vector<std::string> out = {"PLAYED", "STARTED"};
        for (const SGameXmlGroup& group : kGameXmlGroups)
            for (const SGameXmlStat& stat : group.stats)
                for (size_t c = 0; c < stat.ColumnCount(); ++c)
                    if (std::find(out.begin(), out.end(), stat.columns[c]) == out.end()) out.push_back(stat.columns[c]);
        return out;
    }();
    return columns;
}

// Returns the position of column in SumColumns, found by a linear search.
size_t SumIndex(const char* column) {
    const auto& columns = SumColumns();
    return static_cast<size_t>(std::find(columns.begin(), columns.end(), column) - columns.begin());
}

// A player's sums over the match, in the order of SumColumns.
using Sums = std::vector<long long>;

// The queries of a game file, each with the match (and the team) bound:
// prepared once for a connection and kept with it, so that the files of
// many matches cost their rows, not a translation and a plan each.
const char* const kMatchSql =
    "SELECT OC, OFT, OE, DATE, CITY, STATE, ARENA, STARTTIME, ENDTIME, ATTENDANCE, COMPTYPEID, LOCATION, "
    "REFEREE1, REFEREE2, V_TMID, H_TMID, ENTRYMODE, VISITORRECORD, HOMERECORD FROM COMPETITIONS WHERE COMPID = ?";
// Bound with the team id. A team with no row gives no step, and the caller then writes empty
// attributes.
const char* const kTeamSql = "SELECT ABBREV, LOCATION, NICKNAME, TEAMCODE FROM TEAMS WHERE TMID = ?";
// Scores come in PERIODNUM order, and that order fixes both the linescore and the order of the
// attack elements.
const char* const kScoresSql = "SELECT PERIODNUM, SCORE FROM PERIODS WHERE COMPID = ? AND TMID = ? ORDER BY PERIODNUM";
// Used when the match was entered as totals: one row per game, read straight from PERIODTOTALS.
const char* const kTotalsAttackSql =
    "SELECT PERIODNUM, TEAM_KILLS AS K, TEAM_ERRORS AS E, TEAM_ATTEMPTS AS OA FROM PERIODTOTALS WHERE COMPID = ? "
    "AND TMID = ?";
// Used otherwise: the players' SEASON rows are summed per game, counting only players on this
// team's roster.
const char* const kPlayersAttackSql =
    "SELECT PERIODNUM, SUM(K) AS K, SUM(E) AS E, SUM(OA) AS OA FROM SEASON WHERE COMPID = ? AND PLRID IN (SELECT "
    "PLRID FROM ROSTERS WHERE TMID = ?) GROUP BY PERIODNUM";
// Binds the team first and the match second, in the order of its placeholders. It keeps the TM
// row, active players and anyone with SEASON rows in this match. Ordering by PLRID keeps the
// player order stable.
const char* const kRosterSql =
    "SELECT PLRID, NUMBER, FIRSTNAME, LASTNAME, PLRCODE FROM ROSTERS WHERE TMID = ? AND (TRIM(NUMBER) = 'TM' OR "
    "PLRACTIVE <> 0 OR PLRID IN (SELECT PLRID FROM SEASON WHERE COMPID = ?)) ORDER BY PLRID";

// Builds "SELECT PLRID, SUM(c) AS sc, ..." once. Result column c+1 holds the sum of
// SumColumns()[c], and the reading loop depends on that.
const std::string& SumsSql() {
    static const std::string sql = [] {
        std::string out = "SELECT PLRID";
        for (const std::string& c : SumColumns()) out += Format(", SUM(%s) AS s%s", c.c_str(), c.c_str());
        return out + " FROM SEASON WHERE COMPID = ? GROUP BY PLRID";
    }();
    return sql;
}

// A query of the season's connection, run with its ids bound and held in
// the connection's cache while it lives (the match's query outlives the
// others asked for meanwhile); reset when it goes (the connection keeps it
// for the next file).
class CQuery {
public:
    // m_st refers into the statement that m_held keeps, which works because m_held is declared
    // first. Reset clears any state left from an earlier use before binding. Ids bind to
    // placeholders 1, 2, ... in list order, so the list must follow the order of the ? marks in
    // the SQL.
    CQuery(CKorvexDatabase& db, const std::string& sql, std::initializer_list<unsigned long> ids)
        : m_held(db.CachedJet(sql)), m_st(*m_held) {
        m_st.Reset();
        int i = 0;
        for (unsigned long id : ids) m_st.Bind(++i, static_cast<int64_t>(id));
    }
    // Resetting on destruction leaves the cached statement ready for the next CQuery built on the
    // same SQL.
    ~CQuery() { m_st.Reset(); }
    CQuery(const CQuery&) = delete;
    CQuery& operator=(const CQuery&) = delete;

    bool Step() { return m_st.Step(); }
    std::string Text(int column) const { return m_st.Column(column).AsString(); }
    long long Int(int column) const { return m_st.Column(column).AsInt64(); }

private:
    // Keeps the connection's cache entry for the life of the query.
    CKorvexCachedStatement m_held;
    // The statement that Step and the column readers use.
    CKorvexStatement& m_st;
};

}  // namespace

// The season an export reads: the open season's connection, or the
// season's own file opened read-only for the export.
class CKorvexImportExportFile::CExportSeason {
public:
    // Uses the open season's connection when a season is open and season is either empty or that
    // season's name. Otherwise it opens the season's database file itself.
    explicit CExportSeason(const std::string& season) {
        if (GKorvexSeasonDBClient::IsSeasonOpen() &&
            (season.empty() || GKorvexSeasonDBClient::GetOpenSeasonName() == season)) {
            m_db = GKorvexSeasonDBClient::GetDatabase();
            return;
        }
        m_own = std::make_unique<CKorvexDatabase>();
        m_own->Open(GKorvexNameGenerator::GetSeasonDBPath(season), false, true);
        m_db = m_own.get();
    }
    CKorvexDatabase& Db() { return *m_db; }

private:
    // Set only when this object opened the connection, so the open season's connection is never
    // closed here.
    std::unique_ptr<CKorvexDatabase> m_own;
    CKorvexDatabase* m_db = nullptr;
};

int CKorvexImportExportFile::ExportKorvexCompetitionFileXML(const std::string& path, const std::string& season,
                                                            unsigned long compId) {
    // The single-file form of the call below, with the same result.
    return ExportKorvexCompetitionFilesXML({{path, compId}}, season);
}

int CKorvexImportExportFile::ExportKorvexCompetitionFilesXML(
    const std::vector<std::pair<std::string, unsigned long>>& files, const std::string& season) {
    // Every file is built in memory first. Any failed build or database exception returns 0 before
    // a single file is written.
    std::vector<std::pair<std::string, std::string>> built;
    built.reserve(files.size());
    try {
        // Scoped inside the try block, so a connection opened here is closed before the files are
        // written.
        CExportSeason db(season);
        for (const auto& [path, compId] : files) {
            std::string bytes;
            if (!BuildKorvexCompetitionXML(path, db.Db(), compId, bytes)) return 0;
            built.emplace_back(path, std::move(bytes));
        }
    } catch (const std::exception& e) {
        GKorvexSeasonDBClient::ReportError(e);
        return 0;
    }
    // A single file is written on its own, and its result is returned as is. Several files are
    // written together through WriteFilesAtomic.
    if (built.size() == 1) return WriteWholeFile(built.front().first, built.front().second);
    std::string error;
    if (WriteFilesAtomic(built, &error)) return 1;
    // The failure is reported against the first path, or an empty name when the list was empty.
    ReportExportFailure(files.empty() ? std::string() : files.front().first, error);
    return 0;
}

int CKorvexImportExportFile::BuildKorvexCompetitionXML(const std::string& path, CKorvexDatabase& db,
                                                       unsigned long compId, std::string& bytes) {
    // comp stays in scope until the function ends, so its statement stays held while the other
    // queries are taken from the same cache.
    CQuery comp(db, kMatchSql, {compId});
    if (!comp.Step()) {
        GetUIService().MessageBox(Format("The match %lu cannot be exported: it is not in the season.", compId), "",
                                  MB_OK | MB_ICONERROR);
        return 0;
    }
    // The column numbers follow the select list of kMatchSql: 14 is V_TMID, 15 is H_TMID and 16 is
    // ENTRYMODE.
    const unsigned long visitor = static_cast<unsigned long>(comp.Int(14));
    const unsigned long home = static_cast<unsigned long>(comp.Int(15));
    // ENTRYMODE 0 takes the attack totals from PERIODTOTALS; any other value sums the players'
    // rows.
    const bool totalsMode = comp.Int(16) == 0;

    // The deleter frees the whole tree on every return, including the early failure after
    // serializing.
    std::unique_ptr<xmlDoc, void (*)(xmlDoc*)> doc(xmlNewDoc(XmlChars("1.0")), xmlFreeDoc);
    xmlNode* root = xmlNewNode(nullptr, XmlChars(GetKxXmlRootText().c_str()));
    xmlDocSetRootElement(doc.get(), root);
    Attr(root, "source", "Korvex");
    Attr(root, "version", "1");
    Attr(root, "oc", comp.Text(0));
    Attr(root, "of", comp.Text(1));
    Attr(root, "oe", comp.Text(2));

    xmlNode* venue = Child(root, "venue");
    // The date, start and end attributes are written only when their stored values are valid.
    if (std::string d = UsDate(comp.Text(3)); !d.empty()) Attr(venue, "date", d);
    std::string location = comp.Text(4);
    // Gives "CITY, STATE", or the city alone when the state is empty.
    if (!comp.Text(5).empty()) location += ", " + comp.Text(5);
    Attr(venue, "location", location);
    Attr(venue, "arena", comp.Text(6));
    if (std::string t = ClockTime(comp.Text(7)); !t.empty()) Attr(venue, "start", t);
    if (std::string t = ClockTime(comp.Text(8)); !t.empty()) Attr(venue, "end", t);
    Attr(venue, "attend", comp.Int(9));
    Attr(venue, "leaguegame", comp.Int(10) == 3 ? "Y" : "N");
    // A LOCATION of "N", in either case, marks the match as neutral.
    Attr(venue, "neutralgame", EqualsNoCase(comp.Text(11), "N") ? "Y" : "N");
    xmlNode* officials = Child(venue, "officials");
    // Both official elements are always written, even when a referee's name is empty.
    for (auto [title, column] : {std::pair{"1st Referee", 12}, std::pair{"2nd Referee", 13}}) {
        xmlNode* o = Child(officials, "official");
        Attr(o, "title", title);
        Attr(o, "name", comp.Text(column));
    }
    // Visitor record first, then home, matching the index chosen from vh below.
    const std::string records[2] = {comp.Text(17), comp.Text(18)};

    // Every player's sums over the match.
    const size_t sumCount = SumColumns().size();
    // Keyed by PLRID. Players without SEASON rows in the match have no entry.
    std::map<unsigned long, Sums> players;
    {
        // Scoped so that the sums statement is reset before any of the team queries run.
        CQuery rs(db, SumsSql(), {compId});
        while (rs.Step()) {
            Sums& s = players[static_cast<unsigned long>(rs.Int(0))];
            s.resize(sumCount);
            for (size_t c = 0; c < sumCount; ++c) s[c] = rs.Int(static_cast<int>(c + 1));
        }
    }
    // All-zero sums for roster players without rows, so that s[played] and s[started] can always
    // be read.
    const Sums none(sumCount, 0);
    static const size_t played = SumIndex("PLAYED"), started = SumIndex("STARTED");

    for (auto [vh, team] : {std::pair{"V", visitor}, std::pair{"H", home}}) {
        xmlNode* node = Child(root, "team");
        Attr(node, "vh", vh);
        {
            CQuery t(db, kTeamSql, {team});
            const bool found = t.Step();
            Attr(node, "id", found ? t.Text(0) : std::string());
            Attr(node, "name", found ? t.Text(1) : std::string());
            Attr(node, "nickname", found ? t.Text(2) : std::string());
            Attr(node, "code", found ? t.Text(3) : std::string());
        }
        Attr(node, "record", records[*vh == 'V' ? 0 : 1]);

        std::string line;
        std::vector<long long> games;
        {
            CQuery periods(db, kScoresSql, {compId, team});
            while (periods.Step()) {
                // Scores are joined with commas, e.g. 25,23,15. games keeps the matching PERIODNUM
                // values in the same order.
                line += (line.empty() ? "" : ",") + std::to_string(periods.Int(1));
                games.push_back(periods.Int(0));
            }
        }
        Attr(Child(node, "linescore"), "line", line);

        // Attack totals per game: the match-totals rows, or the players' sums.
        std::map<long long, std::array<long long, 3>> attack;
        {
            CQuery a(db, totalsMode ? kTotalsAttackSql : kPlayersAttackSql, {compId, team});
            while (a.Step()) attack[a.Int(0)] = {a.Int(1), a.Int(2), a.Int(3)};
        }
        xmlNode* byGame = Child(node, "attackbygame");
        for (long long g : games) {
            // operator[] supplies zeros for a game that has a score but no attack row.
            const auto [k, e, oa] = attack[g];
            xmlNode* ag = Child(byGame, "attackgame");
            Attr(ag, "game", g);
            Attr(ag, "k", k);
            Attr(ag, "e", e);
            // The total attempts are k + e + oa: for instance 12, 5 and 20 give 37.
            Attr(ag, "ta", k + e + oa);
        }

        // The team's roster: its active players (those who did not play
        // too), its team player and anybody of it with rows in the match.
        CQuery roster(db, kRosterSql, {team, compId});
        while (roster.Step()) {
            const auto id = static_cast<unsigned long>(roster.Int(0));
            const std::string number = roster.Text(1);
            const std::string first = roster.Text(2);
            const std::string last = roster.Text(3);
            const bool teamPlayer = Trim(number) == "TM";
            const auto found = players.find(id);
            const Sums& s = found != players.end() ? found->second : none;
            xmlNode* p = Child(node, "player");
            // The TM row is named TEAM in both name attributes. Other players get the trimmed
            // "first last" and "last,first".
            Attr(p, "name", teamPlayer ? std::string("TEAM") : Trim(first + " " + last));
            Attr(p, "checkname", teamPlayer ? std::string("TEAM") : last + "," + first);
            Attr(p, "uni", number);
            Attr(p, "code", roster.Text(4));
            // Played and started counts are written for every roster row, as zeros for players
            // without rows.
            Attr(p, kGameXmlPlayed, s[played]);
            Attr(p, kGameXmlStarted[0], s[started]);
            // A player who did not play is on the roster, without figures.
            if (found == players.end() && !teamPlayer) continue;
            for (const SGameXmlGroup& group : kGameXmlGroups) {
                xmlNode* g = Child(p, group.element);
                for (const SGameXmlStat& stat : group.stats) {
                    long long sum = 0;
                    // Each stat's attribute is the sum of its columns, so a stat over two columns
                    // holding 3 and 4 writes 7.
                    for (size_t c = 0; c < stat.ColumnCount(); ++c) sum += s[SumIndex(stat.columns[c])];
                    Attr(g, stat.attribute, sum);
                }
            }
        }
    }
    xmlChar* out = nullptr;
    int size = 0;
    // The final argument 1 asks libxml to indent the output.
    xmlDocDumpFormatMemoryEnc(doc.get(), &out, &size, "UTF-8", 1);
    if (!out) {
        ReportExportFailure(path, "the game file could not be built");
        return 0;
    }
    // The buffer is copied into bytes and then freed with xmlFree, as libxml requires.
    bytes.assign(reinterpret_cast<const char*>(out), static_cast<size_t>(size));
    xmlFree(out);
    return 1;
}
