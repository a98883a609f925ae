// The KX XML export: one match as a game file that the game XML import
// reads back (root "vbgame", source "Korvex" first).

#include <libxml/tree.h>

#include <algorithm>
#include <map>
#include <vector>

#include "Korvex/core/exchange/KorvexDBImportExportRecordset.h"
#include "Korvex/core/exchange/KorvexImportCheck.h"
#include "Korvex/core/exchange/KorvexImportExportFile.h"
#include "Platform/AtomicFile.h"
#include "Platform/Format.h"
#include "Platform/GameXmlStats.h"
#include "Platform/UIService.h"

namespace {

const xmlChar* X(const char* s) { return reinterpret_cast<const xmlChar*>(s); }

void Attr(xmlNode* node, const char* name, const std::string& value) { xmlNewProp(node, X(name), X(value.c_str())); }

void Attr(xmlNode* node, const char* name, long long value) { Attr(node, name, std::to_string(value)); }

xmlNode* Child(xmlNode* parent, const char* name) { return xmlNewChild(parent, nullptr, X(name), nullptr); }

// A stored date "YYYY-MM-DD[...]" as "MM/DD/YYYY"; empty when it is none.
std::string UsDate(const std::string& stored) {
    std::string date = stored.substr(0, 10);
    if (date.size() != 10 || !KorvexIsIsoDateTime(date)) return std::string();
    return date.substr(5, 2) + "/" + date.substr(8, 2) + "/" + date.substr(0, 4);
}

// A stored time ("HH:MM[:SS]", or after a date) as "h:mm AM"; empty when none.
std::string ClockTime(const std::string& stored) {
    std::string t = stored.size() > 11 && (stored[10] == ' ' || stored[10] == 'T') ? stored.substr(11) : stored;
    if ((t.size() != 5 && t.size() != 8) || !KorvexIsIsoDateTime(t)) return std::string();
    const int h = ParseLeadingInt(t.substr(0, 2));
    const int m = ParseLeadingInt(t.substr(3, 2));
    return Format("%d:%02d %s", h % 12 == 0 ? 12 : h % 12, m, h < 12 ? "AM" : "PM");
}

// One player's or one game's figures, by column.
using Sums = std::map<std::string, long long>;

long long Get(const Sums& s, const char* column) {
    auto it = s.find(column);
    return it == s.end() ? 0 : it->second;
}

// The SEASON columns a player element carries: games played and started,
// and every column the statistics groups are made of.
std::vector<std::string> SumColumns() {
    std::vector<std::string> columns = {"PLAYED", "STARTED"};
    for (const SGameXmlGroup& group : kGameXmlGroups)
        for (const SGameXmlStat& stat : group.stats)
            for (size_t c = 0; c < stat.ColumnCount(); ++c)
                if (std::find(columns.begin(), columns.end(), stat.columns[c]) == columns.end())
                    columns.push_back(stat.columns[c]);
    return columns;
}

}  // namespace

int CKorvexImportExportFile::ExportKorvexCompetitionFileXML(const std::string& path, const std::string& season,
                                                            unsigned long compId) {
    std::string bytes;
    return BuildKorvexCompetitionXML(path, season, compId, bytes) && WriteWholeFile(path, bytes);
}

int CKorvexImportExportFile::ExportKorvexCompetitionFilesXML(
    const std::vector<std::pair<std::string, unsigned long>>& files, const std::string& season) {
    std::vector<std::pair<std::string, std::string>> built;
    built.reserve(files.size());
    for (const auto& [path, compId] : files) {
        std::string bytes;
        if (!BuildKorvexCompetitionXML(path, season, compId, bytes)) return 0;
        built.emplace_back(path, std::move(bytes));
    }
    std::string error;
    if (WriteFilesAtomic(built, &error)) return 1;
    ReportExportFailure(files.empty() ? std::string() : files.front().first, error);
    return 0;
}

int CKorvexImportExportFile::BuildKorvexCompetitionXML(const std::string& path, const std::string& season,
                                                       unsigned long compId, std::string& bytes) {
    CKorvexDBGenericRecordset comp(season);
    if (!comp.Open(Format("SELECT * FROM COMPETITIONS WHERE COMPID = %lu", compId))) return 0;
    if (comp.IsEOF()) {
        GetUIService().MessageBox(Format("The match %lu cannot be exported: it is not in the season.", compId), "",
                                  MB_OK | MB_ICONERROR);
        return 0;
    }
    auto field = [&](const char* name) { return comp.GetFieldValue(name).AsString(); };
    const unsigned long visitor = static_cast<unsigned long>(comp.GetFieldValue("V_TMID").AsInt64());
    const unsigned long home = static_cast<unsigned long>(comp.GetFieldValue("H_TMID").AsInt64());
    const bool totalsMode = comp.GetFieldValue("ENTRYMODE").AsInt64() == 0;

    std::unique_ptr<xmlDoc, void (*)(xmlDoc*)> doc(xmlNewDoc(X("1.0")), xmlFreeDoc);
    xmlNode* root = xmlNewNode(nullptr, X(GetKxXmlRootText().c_str()));
    xmlDocSetRootElement(doc.get(), root);
    Attr(root, "source", "Korvex");
    Attr(root, "version", "1");
    Attr(root, "oc", field("OC"));
    Attr(root, "of", field("OFT"));
    Attr(root, "oe", field("OE"));

    xmlNode* venue = Child(root, "venue");
    if (std::string d = UsDate(field("DATE")); !d.empty()) Attr(venue, "date", d);
    std::string location = field("CITY");
    if (!field("STATE").empty()) location += ", " + field("STATE");
    Attr(venue, "location", location);
    Attr(venue, "arena", field("ARENA"));
    if (std::string t = ClockTime(field("STARTTIME")); !t.empty()) Attr(venue, "start", t);
    if (std::string t = ClockTime(field("ENDTIME")); !t.empty()) Attr(venue, "end", t);
    Attr(venue, "attend", comp.GetFieldValue("ATTENDANCE").AsInt64());
    Attr(venue, "leaguegame", comp.GetFieldValue("COMPTYPEID").AsInt64() == 3 ? "Y" : "N");
    Attr(venue, "neutralgame", EqualsNoCase(field("LOCATION"), "N") ? "Y" : "N");
    xmlNode* officials = Child(venue, "officials");
    for (auto [title, column] : {std::pair{"1st Referee", "REFEREE1"}, std::pair{"2nd Referee", "REFEREE2"}}) {
        xmlNode* o = Child(officials, "official");
        Attr(o, "title", title);
        Attr(o, "name", field(column));
    }

    // Every player's sums over the match.
    std::map<unsigned long, Sums> players;
    {
        std::string sql = "SELECT PLRID";
        const std::vector<std::string> columns = SumColumns();
        for (const std::string& c : columns) sql += Format(", SUM(%s) AS s%s", c.c_str(), c.c_str());
        sql += Format(" FROM SEASON WHERE COMPID = %lu GROUP BY PLRID", compId);
        CKorvexDBGenericRecordset rs(season);
        if (!rs.Open(sql)) return 0;
        for (; !rs.IsEOF(); rs.MoveNext()) {
            Sums& s = players[static_cast<unsigned long>(rs.GetFieldValue("PLRID").AsInt64())];
            for (const std::string& c : columns) s[c] = rs.GetFieldValue("s" + c).AsInt64();
        }
    }

    for (auto [vh, team] : {std::pair{"V", visitor}, std::pair{"H", home}}) {
        CKorvexDBGenericRecordset t(season);
        if (!t.Open(Format("SELECT * FROM TEAMS WHERE TMID = %lu", team))) return 0;
        xmlNode* node = Child(root, "team");
        Attr(node, "vh", vh);
        Attr(node, "id", t.GetFieldValue("ABBREV").AsString());
        Attr(node, "name", t.GetFieldValue("LOCATION").AsString());
        Attr(node, "nickname", t.GetFieldValue("NICKNAME").AsString());
        Attr(node, "code", t.GetFieldValue("TEAMCODE").AsString());
        Attr(node, "record", field(*vh == 'V' ? "VISITORRECORD" : "HOMERECORD"));

        CKorvexDBGenericRecordset periods(season);
        if (!periods.Open(Format("SELECT PERIODNUM, SCORE FROM PERIODS WHERE COMPID = %lu AND TMID = %lu "
                                 "ORDER BY PERIODNUM",
                                 compId, team)))
            return 0;
        std::string line;
        std::vector<long long> games;
        for (; !periods.IsEOF(); periods.MoveNext()) {
            line += (line.empty() ? "" : ",") + std::to_string(periods.GetFieldValue("SCORE").AsInt64());
            games.push_back(periods.GetFieldValue("PERIODNUM").AsInt64());
        }
        Attr(Child(node, "linescore"), "line", line);

        // Attack totals per game: the match-totals rows, or the players' sums.
        std::map<long long, Sums> attack;
        CKorvexDBGenericRecordset a(season);
        const std::string sql =
            totalsMode ? Format(
                             "SELECT PERIODNUM, TEAM_KILLS AS K, TEAM_ERRORS AS E, TEAM_ATTEMPTS AS OA "
                             "FROM PERIODTOTALS WHERE COMPID = %lu AND TMID = %lu",
                             compId, team)
                       : Format(
                             "SELECT PERIODNUM, SUM(K) AS K, SUM(E) AS E, SUM(OA) AS OA FROM SEASON "
                             "WHERE COMPID = %lu AND PLRID IN (SELECT PLRID FROM ROSTERS WHERE TMID = %lu) "
                             "GROUP BY PERIODNUM",
                             compId, team);
        if (!a.Open(sql)) return 0;
        for (; !a.IsEOF(); a.MoveNext()) {
            Sums& s = attack[a.GetFieldValue("PERIODNUM").AsInt64()];
            for (const char* c : {"K", "E", "OA"}) s[c] = a.GetFieldValue(c).AsInt64();
        }
        xmlNode* byGame = Child(node, "attackbygame");
        for (long long g : games) {
            const Sums& s = attack[g];
            xmlNode* ag = Child(byGame, "attackgame");
            Attr(ag, "game", g);
            Attr(ag, "k", Get(s, "K"));
            Attr(ag, "e", Get(s, "E"));
            Attr(ag, "ta", Get(s, "K") + Get(s, "E") + Get(s, "OA"));
        }

        // The team's roster: its active players (those who did not play
        // too), its team player and anybody of it with rows in the match.
        CKorvexDBGenericRecordset roster(season);
        if (!roster.Open(Format("SELECT * FROM ROSTERS WHERE TMID = %lu AND (TRIM(NUMBER) = 'TM' OR PLRACTIVE <> 0 OR "
                                "PLRID IN (SELECT PLRID FROM SEASON WHERE COMPID = %lu)) ORDER BY PLRID",
                                team, compId)))
            return 0;
        for (; !roster.IsEOF(); roster.MoveNext()) {
            const auto id = static_cast<unsigned long>(roster.GetFieldValue("PLRID").AsInt64());
            const std::string number = roster.GetFieldValue("NUMBER").AsString();
            const std::string first = roster.GetFieldValue("FIRSTNAME").AsString();
            const std::string last = roster.GetFieldValue("LASTNAME").AsString();
            const bool teamPlayer = Trim(number) == "TM";
            const Sums& s = players.count(id) ? players.at(id) : Sums();
            xmlNode* p = Child(node, "player");
            Attr(p, "name", teamPlayer ? std::string("TEAM") : Trim(first + " " + last));
            Attr(p, "checkname", teamPlayer ? std::string("TEAM") : last + "," + first);
            Attr(p, "uni", number);
            Attr(p, "code", roster.GetFieldValue("PLRCODE").AsString());
            Attr(p, kGameXmlPlayed, Get(s, "PLAYED"));
            Attr(p, kGameXmlStarted[0], Get(s, "STARTED"));
            // A player who did not play is on the roster, without figures.
            if (!players.count(id) && !teamPlayer) continue;
            for (const SGameXmlGroup& group : kGameXmlGroups) {
                xmlNode* g = Child(p, group.element);
                for (const SGameXmlStat& stat : group.stats) {
                    long long sum = 0;
                    for (size_t c = 0; c < stat.ColumnCount(); ++c) sum += Get(s, stat.columns[c]);
                    Attr(g, stat.attribute, sum);
                }
            }
        }
    }

    xmlChar* out = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(doc.get(), &out, &size, "UTF-8", 1);
    if (!out) {
        ReportExportFailure(path, "the game file could not be built");
        return 0;
    }
    bytes.assign(reinterpret_cast<const char*>(out), static_cast<size_t>(size));
    xmlFree(out);
    return 1;
}
