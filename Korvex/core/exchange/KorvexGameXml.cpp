// The core's side of the game XML import: loading the file safely (no
// network, no entity substitution, no document type), the opening part of
// its competition text and the small readers the driver uses.

#include <libxml/parser.h>
#include <libxml/xpath.h>

#include "Korvex/core/exchange/KorvexCompetitionText.h"
#include "Korvex/core/exchange/KorvexImportCheck.h"
#include "Korvex/core/exchange/KorvexImportExportFile.h"
#include "Platform/Format.h"
#include "Platform/UIService.h"

namespace {

void ShowError(const std::string& text) { GetUIService().MessageBox(text, "", MB_OK | MB_ICONERROR); }

std::string Text(const xmlChar* s) { return s ? reinterpret_cast<const char*>(s) : ""; }

const xmlChar* X(const char* s) { return reinterpret_cast<const xmlChar*>(s); }

// The teams of a game file: 1 the visitors, 2 the home team.
const char* const kSideXPath[3] = {"", "/vbgame/team[@vh='V']", "/vbgame/team[@vh='H']"};
const char* const kSideName[3] = {"", "visiting team", "home team"};

std::string RosterRow(long id, int side, const std::string& number, const std::string& first, const std::string& last,
                      const std::string& code) {
    std::string row = "[" + std::to_string(id) + "\t" + std::to_string(side) + "\t";
    KorvexAppendEscaped(row, number);
    row += '\t';
    KorvexAppendEscaped(row, first);
    row += '\t';
    KorvexAppendEscaped(row, last);
    row += '\t';
    KorvexAppendEscaped(row, code);
    return row + "]";
}

}  // namespace

std::string CKorvexImportExportFile::KvGetAttributeFromMap(const xmlNode* node, const std::string& name,
                                                           const std::string& defaultValue) {
    if (!node) return defaultValue;
    xmlChar* value = xmlGetProp(node, X(name.c_str()));
    if (!value) return defaultValue;
    std::string out = Text(value);
    xmlFree(value);
    return out;
}

void CKorvexImportExportFile::RefuseXml(const xmlNode* node, const std::string& reason) {
    std::string where;
    if (node) where = Format("element <%s> on line %ld: ", Text(node->name).c_str(), xmlGetLineNo(node));
    m_lastError =
        "The file \"" + m_strFilePath + "\" cannot be imported: " + where + reason + ". Nothing was imported.";
    ShowError(m_lastError);
    m_bImportAborted = true;
}

bool CKorvexImportExportFile::KvGetCountAttribute(const xmlNode* node, const std::string& name, long long defaultValue,
                                                  long long& value) {
    value = defaultValue;
    xmlChar* raw = node ? xmlGetProp(node, X(name.c_str())) : nullptr;
    if (!raw) return true;
    std::string text = Text(raw);
    xmlFree(raw);
    int64_t n = 0;
    if (!KorvexParseWhole(text, n) || n < 0) {
        RefuseXml(node, "the attribute " + name + " (\"" + text + "\") is not a whole number of at least 0");
        return false;
    }
    value = n;
    return true;
}

std::vector<xmlNode*> CKorvexImportExportFile::SelectNodes(const std::string& xpath) const {
    std::vector<xmlNode*> nodes;
    if (!m_pGameDocument) return nodes;
    xmlXPathContextPtr ctx = xmlXPathNewContext(m_pGameDocument.get());
    if (!ctx) return nodes;
    xmlXPathObjectPtr result = xmlXPathEvalExpression(X(xpath.c_str()), ctx);
    if (result && result->type == XPATH_NODESET && result->nodesetval) {
        for (int i = 0; i < result->nodesetval->nodeNr; ++i) nodes.push_back(result->nodesetval->nodeTab[i]);
    }
    xmlXPathFreeObject(result);
    xmlXPathFreeContext(ctx);
    return nodes;
}

std::string CKorvexImportExportFile::KvGetTextFromNode(const std::string& xpath, const std::string& defaultValue,
                                                       const std::string& message) {
    std::vector<xmlNode*> nodes = SelectNodes(xpath);
    if (nodes.empty()) {
        if (!message.empty()) GetUIService().MessageBox(message, "", MB_OK);
        return defaultValue;
    }
    xmlChar* content = xmlNodeGetContent(nodes.front());
    std::string out = Text(content);
    xmlFree(content);
    return out;
}

bool CKorvexImportExportFile::LoadDWordIdArrayFromString(std::vector<uint32_t>& list, const std::string& text,
                                                         const std::string& separator) {
    std::vector<uint32_t> parsed;
    if (!Trim(text).empty()) {
        size_t start = 0;
        for (;;) {
            size_t at = text.find(separator, start);
            std::string part = Trim(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
            int64_t n = 0;
            if (!KorvexParseWhole(part, n) || n < 0 || n > 0xFFFFFFFFll) return false;
            parsed.push_back(static_cast<uint32_t>(n));
            if (at == std::string::npos) break;
            start = at + separator.size();
        }
    }
    list.insert(list.end(), parsed.begin(), parsed.end());
    return true;
}

long CKorvexImportExportFile::GetPlayerId(int side, const std::string& name) const {
    auto it = m_xmlPlayerIds.find({side, name});
    return it == m_xmlPlayerIds.end() ? -1 : it->second;
}

std::string CKorvexImportExportFile::BuildKxXmlHeader(const std::vector<std::string>& list) {
    if (list.empty()) return "{}";
    return KorvexTextHeading(list.front(), std::vector<std::string>(list.begin() + 1, list.end()));
}

bool CKorvexImportExportFile::XmlDateToIso(std::string& value) {
    std::string iso;
    if (KorvexUsDateToIso(value, iso)) {
        value = iso;
        return true;
    }
    if (PromptForNewDate(value, "date")) return true;
    m_bImportAborted = true;
    return false;
}

bool CKorvexImportExportFile::XmlTimeToIso(std::string& value, const std::string& what) {
    std::string iso;
    if (KorvexClockTimeToIso(value, iso)) {
        value = iso;
        return true;
    }
    if (PromptForNewDate(value, what)) return true;
    m_bImportAborted = true;
    return false;
}

// ---------------------------------------------------------------- loading

bool CKorvexImportExportFile::LoadXmlSides() {
    m_xmlPlayerIds.clear();
    long next = 1;
    for (int side = 1; side <= 2; ++side) {
        std::vector<xmlNode*> teams = SelectNodes(kSideXPath[side]);
        if (teams.empty()) {
            RefuseXml(xmlDocGetRootElement(m_pGameDocument.get()), std::string("it has no ") + kSideName[side] +
                                                                       " (a team element with vh=\"" +
                                                                       (side == 1 ? "V" : "H") + "\")");
            return false;
        }
        for (xmlNode* p = teams.front()->children; p; p = p->next) {
            if (p->type != XML_ELEMENT_NODE || Text(p->name) != "player") continue;
            std::string name = KvGetAttributeFromMap(p, "name", "Default");
            if (!m_xmlPlayerIds.emplace(std::make_pair(side, name), next).second) {
                RefuseXml(p, "the player \"" + name + "\" comes twice in the " + kSideName[side]);
                return false;
            }
            ++next;
        }
    }
    return true;
}

std::string CKorvexImportExportFile::ImportKorvexXMLCompetitionFile1() {
    m_pGameDocument.reset();
    m_xmlPlayerIds.clear();
    CKorvexOutputFile in;
    std::string error;
    if (!in.OpenForRead(m_strFilePath, kMaxImportBytes, &error)) {
        RefuseXml(nullptr, error);
        return std::string();
    }
    const std::string& bytes = in.GetContents();
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt) {
        RefuseXml(nullptr, "there is not enough memory to read it");
        return std::string();
    }
    // No network, no entity substitution, no document type loaded.
    xmlDocPtr doc = xmlCtxtReadMemory(ctxt, bytes.data(), static_cast<int>(bytes.size()), m_strFilePath.c_str(),
                                      nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc) {
        const xmlError* e = xmlCtxtGetLastError(ctxt);
        std::string why = e && e->message ? Trim(e->message) : "unknown error";
        int line = e ? e->line : 0;
        xmlFreeParserCtxt(ctxt);
        RefuseXml(nullptr, Format("line %d: it is not well-formed XML (%s)", line, why.c_str()));
        return std::string();
    }
    xmlFreeParserCtxt(ctxt);
    m_pGameDocument.reset(doc);
    xmlNode* root = xmlDocGetRootElement(doc);
    if (doc->intSubset || doc->extSubset) {
        RefuseXml(root, "it carries a document type (DTD), which game files must not");
        return std::string();
    }
    if (!root || Text(root->name) != GetKxXmlRootText()) {
        RefuseXml(root, "its root element is not <" + GetKxXmlRootText() + ">");
        return std::string();
    }
    if (!LoadXmlSides()) return std::string();

    std::string text = KorvexTextSignature(kKorvexKindCompetition);
    text += BuildKxXmlHeader({"TEAMS", "TMID", "LOCATION", "NICKNAME", "ABBREV", "TEAMCODE"}) + "\r\n";
    for (int side = 1; side <= 2; ++side) {
        xmlNode* team = SelectNodes(kSideXPath[side]).front();
        text += "[" + std::to_string(side);
        for (const char* attr : {"name", "nickname", "id", "code"}) {
            text += '\t';
            KorvexAppendEscaped(text, KvGetAttributeFromMap(team, attr, ""));
        }
        text += "]\r\n";
    }
    text += BuildKxXmlHeader({"ROSTERS", "PLRID", "TMID", "NUMBER", "FIRSTNAME", "LASTNAME", "PLRCODE"}) + "\r\n";
    long next = static_cast<long>(m_xmlPlayerIds.size()) + 1;
    for (int side = 1; side <= 2; ++side) {
        xmlNode* team = SelectNodes(kSideXPath[side]).front();
        for (xmlNode* p = team->children; p; p = p->next) {
            if (p->type != XML_ELEMENT_NODE || Text(p->name) != "player") continue;
            const std::string name = KvGetAttributeFromMap(p, "name", "Default");
            std::string first, last;
            if (name == "TEAM") {
                last = "TEAM";
            } else {
                std::string check = KvGetAttributeFromMap(p, "checkname", "");
                size_t comma = check.find(',');
                if (comma != std::string::npos) {
                    last = Trim(check.substr(0, comma));
                    first = Trim(check.substr(comma + 1));
                } else {
                    std::string full = Trim(name);
                    size_t blank = full.find(' ');
                    if (blank == std::string::npos) {
                        last = full;
                    } else {
                        first = full.substr(0, blank);
                        last = Trim(full.substr(blank + 1));
                    }
                }
            }
            text +=
                RosterRow(GetPlayerId(side, name), side, KvGetAttributeFromMap(p, "uni", name == "TEAM" ? "TM" : ""),
                          first, last, KvGetAttributeFromMap(p, "code", "")) +
                "\r\n";
        }
        // Every side has its team player, which carries the team's own figures.
        if (GetPlayerId(side, "TEAM") < 0) {
            m_xmlPlayerIds[{side, "TEAM"}] = next;
            text += RosterRow(next++, side, "TM", "", "TEAM", "") + "\r\n";
        }
    }
    return text;
}

std::string CKorvexImportExportFile::BuildKxXmlPeriodString() {
    std::string text = BuildKxXmlHeader({"PERIODS", "COMPID", "TMID", "PERIODNUM", "SCORE"}) + "\r\n";
    for (int side = 1; side <= 2; ++side) {
        std::vector<xmlNode*> lines = SelectNodes(std::string(kSideXPath[side]) + "/linescore");
        std::vector<uint32_t> scores;
        const std::string line = lines.empty() ? "0" : KvGetAttributeFromMap(lines.front(), "line", "0");
        if (!LoadDWordIdArrayFromString(scores, line, ",")) {
            RefuseXml(lines.front(), "its line score \"" + line + "\" is not a list of whole numbers");
            return std::string();
        }
        if (side == 2) text += "\r\n";
        for (size_t g = 0; g < scores.size(); ++g) text += Format("[1\t%d\t%zu\t%u]", side, g + 1, scores[g]);
    }
    return text;
}

std::vector<std::string> CKorvexImportExportFile::BuildKxXmlOriginalValues() {
    xmlNode* root = m_pGameDocument ? xmlDocGetRootElement(m_pGameDocument.get()) : nullptr;
    return {KvGetAttributeFromMap(root, "oc", ""), KvGetAttributeFromMap(root, "of", ""),
            KvGetAttributeFromMap(root, "oe", "")};
}
