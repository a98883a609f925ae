// The game XML import: a match that another scoring program wrote as a
// "vbgame" file, turned into competition text and imported by the core.

#include <libxml/tree.h>

#include <algorithm>
#include <iterator>
#include <map>

#include "Korvex/core/exchange/KorvexCompetitionText.h"
#include "Korvex/core/exchange/KorvexImportCheck.h"
#include "Platform/Format.h"
#include "Platform/UIService.h"
#include "Volleyball/exchange/PlixImportExportFile.h"

namespace {

const char* const kSideTeamXPath[3] = {"", "/vbgame/team[@vh='V']", "/vbgame/team[@vh='H']"};

// Text that must appear in a game file's opening tag, upper-cased, for each
// accepted source that names itself right after the root.
const char* const kSourcePrefixes[] = {"VBGAME SOURCE=\"PLIX CLASSIC", "VBGAME SOURCE=\"KORVEX NEXT GEN",
                                       "VBGAME SOURCE=\"VOLLEYBALL ACE", "VBGAME SOURCE=\"KORVEX",
                                       "VBGAME SOURCE=\"PRESTO"};
// Sources that may name themselves anywhere in the tag.
const char* const kSourceWords[] = {"LIVESTATS IN-ARENA TOOL", "GENIUS SPORTS"};

void Plain(const std::string& text) { GetUIService().MessageBox(text, "", MB_OK); }

void AppendValue(std::string& row, const std::string& value) {
    row += '\t';
    KorvexAppendEscaped(row, value);
}

// The first child element of a player with the group's name, any case.
xmlNode* Group(xmlNode* player, const std::string& name) {
    for (xmlNode* c = player->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && EqualsNoCase(reinterpret_cast<const char*>(c->name), name)) return c;
    return nullptr;
}

// Whether one of the player's figures is above 0: a box score may hold a
// player's figures without the games he played (left at 0).
bool HasAFigure(xmlNode* player) {
    for (const SGameXmlGroup& group : kGameXmlGroups) {
        xmlNode* node = Group(player, group.element);
        for (const SGameXmlStat& stat : group.stats) {
            int64_t n = 0;
            if (node && KorvexParseWhole(CKorvexImportExportFile::KvGetAttributeFromMap(node, stat.attribute, ""), n) &&
                n > 0)
                return true;
        }
    }
    return false;
}

}  // namespace

int CPlixImportExportFile::ImportVbgameFileAtPath(const std::string& path, int) {
    m_strFilePath = path;
    std::string error;
    if (!m_OutputFile.OpenForRead(path, kMaxImportBytes, &error)) {
        GetUIService().MessageBox("The file \"" + path + "\" cannot be imported: " + error + ".", "",
                                  MB_OK | MB_ICONERROR);
        return 0;
    }
    if (!IsKnownVbgameFile()) {
        GetUIService().MessageBox("The file \"" + path +
                                      "\" cannot be imported: it is not a game file of a program whose game files "
                                      "this program reads. Nothing was imported.",
                                  "", MB_OK | MB_ICONERROR);
        return 0;
    }
    return ImportVbgameFile();
}

int CPlixImportExportFile::IsKnownVbgameFile() {
    std::string tag;
    ReadUntilChar(tag, '>', "\r\n");
    tag = ToUpperAscii(tag);
    if (tag.find("<?XML VERSION") != std::string::npos) {
        ReadUntilChar(tag, '>', "\r\n");
        tag = ToUpperAscii(tag);
    }
    for (const char* prefix : kSourcePrefixes)
        if (tag.find(prefix) != std::string::npos) return 1;
    if (tag.find("VBGAME SOURCE") != std::string::npos)
        for (const char* word : kSourceWords)
            if (tag.find(word) != std::string::npos) return 1;
    return 0;
}

int CPlixImportExportFile::ReadVbgameGameCount() {
    const std::string line =
        KvGetTextFromNode(std::string(kSideTeamXPath[1]) + "/linescore/@line", "0", "Visiting LINESCORE not found!");
    std::vector<uint32_t> games;
    if (!LoadDWordIdArrayFromString(games, line, ",")) {
        std::vector<xmlNode*> node = SelectNodes(std::string(kSideTeamXPath[1]) + "/linescore");
        RefuseXml(node.empty() ? nullptr : node.front(),
                  "the visiting team's line score \"" + line + "\" is not a list of whole numbers");
        return 0;
    }
    m_nGameCount = static_cast<int32_t>(games.size());
    return 1;
}

int CPlixImportExportFile::ImportVbgameFile() {
    const std::string text = BuildVbgameText();
    return text.empty() ? 0 : ImportKorvexCompetitionFile(1, text);
}

std::string CPlixImportExportFile::BuildVbgameText() {
    m_bImportAborted = false;
    m_nGameCount = 0;
    std::string text = ImportKorvexXMLCompetitionFile1();
    if (text.empty() || m_bImportAborted) return std::string();
    if (!ReadVbgameGameCount()) return std::string();

    text += BuildKxXmlHeader(
        {"COMPETITIONS",  "COMPID",     "V_TMID",     "H_TMID",   "DATE",  "STARTTIME", "ENDTIME", "ATTENDANCE",
         "STATUS",        "ENTRYMODE",  "COMPTYPEID", "LOCATION", "ARENA", "CITY",      "STATE",   "HOMERECORD",
         "VISITORRECORD", "NUMPERIODS", "REFEREE1",   "REFEREE2", "OC",    "OFT",       "OE"});
    text += "\r\n";
    text += BuildVbgameCompetitionRow();
    if (m_bImportAborted) return std::string();
    text += BuildKxXmlPeriodString();
    if (m_bImportAborted) return std::string();
    text +=
        BuildKxXmlHeader({"PERIODTOTALS", "COMPID", "PERIODNUM", "TMID", "TEAM_KILLS", "TEAM_ERRORS", "TEAM_ATTEMPTS"});
    text += "\r\n" + BuildVbgamePeriodTotalsRows(1) + "\r\n" + BuildVbgamePeriodTotalsRows(2);
    if (m_bImportAborted) return std::string();
    std::vector<std::string> season = {"SEASON", "COMPID", "PERIODNUM", "PLRID", "PLAYED", "STARTED"};
    for (const SGameXmlGroup& group : kGameXmlGroups)
        for (const SGameXmlStat& stat : group.stats)
            season.push_back(stat.ColumnCount() == 1 ? stat.columns[0] : GameXmlRestColumn(group, stat));
    text += BuildKxXmlHeader(season);
    text += "\r\n" + BuildVbgamePlayerRows(1) + "\r\n" + BuildVbgamePlayerRows(2);
    if (m_bImportAborted) return std::string();
    return text;
}

std::string CPlixImportExportFile::BuildVbgameCompetitionRow() {
    std::vector<xmlNode*> venues = SelectNodes("/vbgame/venue");
    if (venues.empty()) {
        // Without its venue a game file has no date, place or officials.
        Plain("No competition information found!");
        m_bImportAborted = true;
        return std::string();
    }
    xmlNode* venue = venues.front();
    std::string date = KvGetAttributeFromMap(venue, "date", "10/10/2000");
    // A time the file does not carry stays unknown: one made up here would
    // show as the match's start, and as its length beside the other time.
    std::string start = KvGetAttributeFromMap(venue, "start", "");
    std::string end = KvGetAttributeFromMap(venue, "end", "");
    long long attend = 0;
    if (!KvGetCountAttribute(venue, "attend", 0, attend) || !XmlDateToIso(date) ||
        (!start.empty() && !XmlTimeToIso(start, "start time")) || (!end.empty() && !XmlTimeToIso(end, "end time")))
        return std::string();
    const bool league = EqualsNoCase(KvGetAttributeFromMap(venue, "leaguegame", "N"), "Y");
    const bool neutral = EqualsNoCase(KvGetAttributeFromMap(venue, "neutralgame", "N"), "Y");

    std::string city, state;
    PlixSplitVbgameLocation(KvGetAttributeFromMap(venue, "location", ""), city, state);
    std::vector<std::string> referees;
    for (xmlNode* o : SelectNodes("/vbgame/venue/officials/official[@title='1st Referee' or @title='2nd Referee']")) {
        if (referees.size() == 2) break;
        referees.push_back(KvGetAttributeFromMap(o, "name", " "));
    }
    while (referees.size() < 2) referees.push_back(" ");

    std::string row = "[1\t1\t2";
    AppendValue(row, date);
    for (const std::string& v : {start, end}) {
        if (v.empty())
            row += "\t\\N";
        else
            AppendValue(row, v);
    }
    row += Format("\t%lld\t0\t0\t%d", attend, league ? 3 : 2);
    AppendValue(row, neutral ? "N" : "H");
    AppendValue(row, KvGetAttributeFromMap(venue, "arena", " "));
    AppendValue(row, city);
    AppendValue(row, state);
    AppendValue(row, KvGetTextFromNode(std::string(kSideTeamXPath[2]) + "/@record", " ", ""));
    AppendValue(row, KvGetTextFromNode(std::string(kSideTeamXPath[1]) + "/@record", " ", ""));
    row += Format("\t%d", m_nGameCount);
    for (const std::string& r : referees) AppendValue(row, r);
    for (const std::string& v : BuildKxXmlOriginalValues()) AppendValue(row, v);
    return row + "]";
}

std::string CPlixImportExportFile::BuildVbgamePeriodTotalsRows(int side) {
    std::vector<xmlNode*> games = SelectNodes(std::string(kSideTeamXPath[side]) + "/attackbygame/attackgame");
    if (games.empty()) {
        Plain(side == 1 ? "No Visiting team attacks by game data found!" : "No Home team attacks by game data found!");
        return std::string();
    }
    std::string rows;
    int game = 0;
    for (xmlNode* g : games) {
        ++game;
        long long k = 0, e = 0, ta = 0;
        if (!KvGetCountAttribute(g, "k", 0, k) || !KvGetCountAttribute(g, "e", 0, e) ||
            !KvGetCountAttribute(g, "ta", 0, ta))
            return std::string();
        // Attempts that were neither kill nor error; a file may give fewer.
        rows += Format("[1\t%d\t%d\t%lld\t%lld\t%lld]", game, side, k, e, ta - (k + e));
    }
    return rows;
}

std::string CPlixImportExportFile::BuildVbgameGroupValues(xmlNode* player, const SGameXmlGroup& group) {
    xmlNode* node = Group(player, group.element);
    std::map<std::string, long long> value;
    for (const SGameXmlStat& stat : group.stats) {
        long long v = 0;
        if (node && !KvGetCountAttribute(node, stat.attribute, 0, v)) return std::string();
        value[stat.attribute] = v;
    }
    std::string out;
    for (const SGameXmlStat& stat : group.stats) {
        long long v = value[stat.attribute];
        // A total gives the column that the group's other figures leave.
        if (GameXmlRestColumn(group, stat)) {
            for (const SGameXmlStat& other : group.stats)
                if (&other != &stat && other.ColumnCount() == 1 && stat.Counts(other.columns[0]))
                    v -= value[other.attribute];
            v = std::max(0LL, v);
        }
        out += Format("\t%lld", v);
    }
    return out;
}

std::string CPlixImportExportFile::BuildVbgamePlayerRows(int side) {
    std::vector<xmlNode*> players;
    for (xmlNode* p : SelectNodes(std::string(kSideTeamXPath[side]) + "/player")) {
        long long gp = 0;
        if (!KvGetCountAttribute(p, kGameXmlPlayed, 0, gp)) return std::string();
        if (gp != 0 || HasAFigure(p)) players.push_back(p);
    }
    if (players.empty()) {
        Plain(side == 1 ? "No Visiting team stats data found!" : "No Home team stats data found!");
        return std::string();
    }
    std::string rows;
    bool hasTeam = false;
    for (xmlNode* p : players) {
        long long gp = 0, gs = 0;
        if (!KvGetCountAttribute(p, kGameXmlPlayed, 0, gp)) return std::string();
        // Games started, or the mark of a starter where a file has only that.
        for (const char* started : kGameXmlStarted)
            if (KvHasAttribute(p, started)) {
                if (!KvGetCountAttribute(p, started, 0, gs)) return std::string();
                break;
            }
        const std::string name = XmlPlayerKey(p);
        const long id = GetPlayerId(side, name);
        if (id < 0) {
            RefuseXml(p, "the player \"" + name + "\" is not on the team's roster in the file");
            return std::string();
        }
        if (IsXmlTeamPlayer(p)) {
            hasTeam = true;
            gp = std::max<long long>(gp, m_nGameCount);
        }
        std::string row = Format("[1\t1\t%ld\t%lld\t%lld", id, gp, gs);
        for (const SGameXmlGroup& group : kGameXmlGroups) {
            std::string values = BuildVbgameGroupValues(p, group);
            if (m_bImportAborted) return std::string();
            row += values;
        }
        rows += row + "]";
    }
    if (!hasTeam) {
        const long id = GetPlayerId(side, "TEAM");
        if (id != -1) {
            rows += Format("[1\t1\t%ld\t%d\t0", id, m_nGameCount);
            for (size_t i = 0; i < 3 * std::size(kGameXmlGroups); ++i) rows += "\t0";
            rows += "]";
        }
    }
    return rows;
}

void PlixSplitVbgameLocation(const std::string& location, std::string& city, std::string& state) {
    // The parts between commas, blanks around them dropped, empty ones left
    // out; a last part that is a postal code (digits, perhaps "-" and more
    // digits) goes too, as does such a code after the state ("QZ 57049").
    // Of what remains the last part is the state (its blanks removed) and
    // the one before it the city; anything before that is the street. One
    // part is the city alone; none leaves both blank.
    //   "Tarnwick, QZ" -> Tarnwick / QZ; "Tarnwick" -> Tarnwick / " ";
    //   "300 Quarry Ln,, North Alder Bend, QZ, 57049" -> North Alder Bend / QZ.
    std::vector<std::string> parts;
    for (size_t at = 0; at <= location.size();) {
        size_t comma = location.find(',', at);
        if (comma == std::string::npos) comma = location.size();
        std::string part = Trim(location.substr(at, comma - at));
        if (!part.empty()) parts.push_back(part);
        at = comma + 1;
    }
    auto postalCode = [](const std::string& part) {
        bool digits = false;
        for (char c : part) {
            if (c >= '0' && c <= '9')
                digits = true;
            else if (c != '-' && c != ' ')
                return false;
        }
        return digits;
    };
    if (parts.size() > 1 && postalCode(parts.back())) parts.pop_back();
    // "ST 57049" as one part: the state with its code after it.
    if (!parts.empty()) {
        const size_t blank = parts.back().rfind(' ');
        if (blank != std::string::npos && postalCode(parts.back().substr(blank + 1)))
            parts.back() = Trim(parts.back().substr(0, blank));
    }
    city = " ";
    state = " ";
    if (parts.size() == 1) city = parts.front();
    if (parts.size() >= 2) {
        city = parts[parts.size() - 2];
        state.clear();
        for (char c : parts.back())
            if (c != ' ') state += c;
    }
}
