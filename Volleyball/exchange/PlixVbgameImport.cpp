// The game XML import: a match that another scoring program wrote as a
// "vbgame" file, turned into competition text and imported by the core.

#include <libxml/tree.h>

#include "Korvex/core/exchange/KorvexCompetitionText.h"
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
    text += BuildKxXmlHeader({"SEASON", "COMPID", "PERIODNUM", "PLRID",   "PLAYED", "STARTED", "K",    "E",
                              "OA",     "ASSIST", "EASSIST",   "OASSIST", "SA",     "SE",      "SO",   "DIG",
                              "RE",     "REC",    "BS",        "BA",      "BE",     "BHE",     "PTOT", "PATT"});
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
    std::string start = KvGetAttributeFromMap(venue, "start", "8:00 PM");
    std::string end = KvGetAttributeFromMap(venue, "end", "8:00 PM");
    long long attend = 0;
    if (!KvGetCountAttribute(venue, "attend", 0, attend) || !XmlDateToIso(date) || !XmlTimeToIso(start, "start time") ||
        !XmlTimeToIso(end, "end time"))
        return std::string();
    const bool league = EqualsNoCase(KvGetAttributeFromMap(venue, "leaguegame", "N"), "Y");
    const bool neutral = EqualsNoCase(KvGetAttributeFromMap(venue, "neutralgame", "N"), "Y");

    std::string city = " ", state = " ";
    const std::string location = KvGetAttributeFromMap(venue, "location", "");
    if (!location.empty()) {
        size_t comma = location.find(',');
        if (comma == std::string::npos || comma == 0) {
            city = location;
        } else {
            city = location.substr(0, comma);
            state.clear();
            for (char c : location.substr(comma))
                if (c != ',' && c != ' ') state += c;
        }
    }
    std::vector<std::string> referees;
    for (xmlNode* o : SelectNodes("/vbgame/venue/officials/official[@title='1st Referee' or @title='2nd Referee']")) {
        if (referees.size() == 2) break;
        referees.push_back(KvGetAttributeFromMap(o, "name", " "));
    }
    while (referees.size() < 2) referees.push_back(" ");

    std::string row = "[1\t1\t2";
    for (const std::string& v : {date, start, end}) AppendValue(row, v);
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

std::string CPlixImportExportFile::BuildVbgameGroupValues(xmlNode* player, const std::string& group,
                                                          const std::vector<std::string>& attributes) {
    xmlNode* node = Group(player, group);
    long long v[3] = {0, 0, 0};
    for (size_t i = 0; i < 3 && node; ++i)
        if (!KvGetCountAttribute(node, attributes[i], 0, v[i])) return std::string();
    // The files give totals; the season keeps the attempts that were
    // neither of the first two (defense: receptions without an error).
    if (EqualsNoCase(group, "attack") || EqualsNoCase(group, "set") || EqualsNoCase(group, "serve"))
        v[2] = std::max(0LL, v[2] - v[0] - v[1]);
    else if (EqualsNoCase(group, "defense"))
        v[2] = std::max(0LL, v[2] - v[1]);
    return Format("\t%lld\t%lld\t%lld", v[0], v[1], v[2]);
}

std::string CPlixImportExportFile::BuildVbgamePlayerRows(int side) {
    std::vector<xmlNode*> players = SelectNodes(std::string(kSideTeamXPath[side]) + "/player[@gp!=0]");
    if (players.empty()) {
        Plain(side == 1 ? "No Visiting team stats data found!" : "No Home team stats data found!");
        return std::string();
    }
    static const std::vector<std::pair<const char*, std::vector<std::string>>> kGroups = {
        {"attack", {"k", "e", "ta"}},     {"set", {"a", "e", "ta"}},     {"serve", {"sa", "se", "ta"}},
        {"defense", {"dig", "re", "ta"}}, {"block", {"bs", "ba", "be"}}, {"misc", {"bhe", "ptot", "patt"}}};
    std::string rows;
    bool hasTeam = false;
    for (xmlNode* p : players) {
        long long gp = 0, gs = 0;
        if (!KvGetCountAttribute(p, "gp", 0, gp) || !KvGetCountAttribute(p, "gs", 0, gs)) return std::string();
        const std::string name = KvGetAttributeFromMap(p, "name", "Default");
        const long id = GetPlayerId(side, name);
        if (id < 0) {
            RefuseXml(p, "the player \"" + name + "\" is not on the team's roster in the file");
            return std::string();
        }
        if (name == "TEAM") {
            hasTeam = true;
            gp = std::max<long long>(gp, m_nGameCount);
        }
        std::string row = Format("[1\t1\t%ld\t%lld\t%lld", id, gp, gs);
        for (const auto& [group, attributes] : kGroups) {
            std::string values = BuildVbgameGroupValues(p, group, attributes);
            if (m_bImportAborted) return std::string();
            row += values;
        }
        rows += row + "]";
    }
    if (!hasTeam) {
        const long id = GetPlayerId(side, "TEAM");
        if (id != -1) {
            rows += Format("[1\t1\t%ld\t%d\t0", id, m_nGameCount);
            for (int i = 0; i < 18; ++i) rows += "\t0";
            rows += "]";
        }
    }
    return rows;
}
