// The KX XML export: one match as a game file that the game XML import
// reads back (root "vbgame", source "Korvex" first).

#include <libxml/tree.h>

#include <map>

#include "Korvex/core/exchange/KorvexDBImportExportRecordset.h"
#include "Korvex/core/exchange/KorvexImportCheck.h"
#include "Korvex/core/exchange/KorvexImportExportFile.h"
#include "Platform/Format.h"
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

const char* const kSumColumns[] = {"PLAYED",  "STARTED", "K",  "E",   "OA",   "ASSIST", "EASSIST",
                                   "OASSIST", "SA",      "SE", "SO",  "DIG",  "REC",    "RE",
                                   "BS",      "BA",      "BE", "BHE", "PTOT", "PATT"};

}  // namespace

int CKorvexImportExportFile::ExportKorvexCompetitionFileXML(const std::string& path, const std::string& season,
                                                            unsigned long compId) {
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
        for (const char* c : kSumColumns) sql += Format(", SUM(%s) AS s%s", c, c);
        sql += Format(" FROM SEASON WHERE COMPID = %lu GROUP BY PLRID", compId);
        CKorvexDBGenericRecordset rs(season);
        if (!rs.Open(sql)) return 0;
        for (; !rs.IsEOF(); rs.MoveNext()) {
            Sums& s = players[static_cast<unsigned long>(rs.GetFieldValue("PLRID").AsInt64())];
            for (const char* c : kSumColumns) s[c] = rs.GetFieldValue(std::string("s") + c).AsInt64();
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

        CKorvexDBGenericRecordset roster(season);
        if (!roster.Open(Format("SELECT * FROM ROSTERS WHERE TMID = %lu AND (TRIM(NUMBER) = 'TM' OR PLRID IN "
                                "(SELECT PLRID FROM SEASON WHERE COMPID = %lu)) ORDER BY PLRID",
                                team, compId)))
            return 0;
        for (; !roster.IsEOF(); roster.MoveNext()) {
            const auto id = static_cast<unsigned long>(roster.GetFieldValue("PLRID").AsInt64());
            const std::string number = roster.GetFieldValue("NUMBER").AsString();
            const std::string first = roster.GetFieldValue("FIRSTNAME").AsString();
            const std::string last = roster.GetFieldValue("LASTNAME").AsString();
            const bool teamPlayer = Trim(number) == "TM";
            const Sums& s = players[id];
            xmlNode* p = Child(node, "player");
            Attr(p, "name", teamPlayer ? std::string("TEAM") : Trim(first + " " + last));
            Attr(p, "checkname", teamPlayer ? std::string("TEAM") : last + "," + first);
            Attr(p, "uni", number);
            Attr(p, "code", roster.GetFieldValue("PLRCODE").AsString());
            Attr(p, "gp", Get(s, "PLAYED"));
            Attr(p, "gs", Get(s, "STARTED"));
            xmlNode* g = Child(p, "attack");
            Attr(g, "k", Get(s, "K"));
            Attr(g, "e", Get(s, "E"));
            Attr(g, "ta", Get(s, "K") + Get(s, "E") + Get(s, "OA"));
            g = Child(p, "set");
            Attr(g, "a", Get(s, "ASSIST"));
            Attr(g, "e", Get(s, "EASSIST"));
            Attr(g, "ta", Get(s, "ASSIST") + Get(s, "EASSIST") + Get(s, "OASSIST"));
            g = Child(p, "serve");
            Attr(g, "sa", Get(s, "SA"));
            Attr(g, "se", Get(s, "SE"));
            Attr(g, "ta", Get(s, "SA") + Get(s, "SE") + Get(s, "SO"));
            g = Child(p, "defense");
            Attr(g, "dig", Get(s, "DIG"));
            Attr(g, "re", Get(s, "RE"));
            Attr(g, "ta", Get(s, "REC") + Get(s, "RE"));
            g = Child(p, "block");
            Attr(g, "bs", Get(s, "BS"));
            Attr(g, "ba", Get(s, "BA"));
            Attr(g, "be", Get(s, "BE"));
            g = Child(p, "misc");
            Attr(g, "bhe", Get(s, "BHE"));
            Attr(g, "ptot", Get(s, "PTOT"));
            Attr(g, "patt", Get(s, "PATT"));
        }
    }

    xmlChar* out = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(doc.get(), &out, &size, "UTF-8", 1);
    if (!out) {
        ReportExportFailure(path, "the game file could not be built");
        return 0;
    }
    std::string bytes(reinterpret_cast<const char*>(out), static_cast<size_t>(size));
    xmlFree(out);
    return WriteWholeFile(path, bytes);
}
