// The core's side of the game XML import: loading the file safely (no
// network, no entity substitution, no document type), the opening part of
// its competition text and the small readers the driver uses.

#include <libxml/parser.h>
#include <libxml/xpath.h>

#include <algorithm>
#include <string>

#include "Korvex/core/exchange/KorvexCompetitionText.h"
#include "Korvex/core/exchange/KorvexImportCheck.h"
#include "Korvex/core/exchange/KorvexImportExportFile.h"
#include "Korvex/core/exchange/KorvexXmlChars.h"
#include "Platform/Format.h"
#include "Platform/UIService.h"

namespace {

// A null libxml string reads as "".
std::string Text(const xmlChar* s) { return s ? reinterpret_cast<const char*>(s) : ""; }

// The teams of a game file: 1 the visitors, 2 the home team.
const char* const kSideXPath[3] = {"", "/vbgame/team[@vh='V']", "/vbgame/team[@vh='H']"};
// Index 0 is unused in both tables, since sides are numbered 1 and 2.
const char* const kSideName[3] = {"", "visiting team", "home team"};

// The words of a text, blanks and tabs between them dropped.
std::vector<std::string> NameWords(const std::string& text) {
    // Only blanks and tabs separate words: "  Ana\tde Souza" gives "Ana", "de", "Souza".
    std::vector<std::string> words;
    for (size_t at = 0; at < text.size();) {
        const size_t start = text.find_first_not_of(" \t", at);
        if (start == std::string::npos) break;
        // When no blank follows, the word runs to the end of the text.
        const size_t end = std::min(text.find_first_of(" \t", start), text.size());
        words.push_back(text.substr(start, end - start));
        at = end;
    }
    return words;
}

// A text's letters without blanks, to compare a name with a check name.
std::string NameLetters(const std::string& text) {
    // "de Souza" gives "deSouza".
    std::string out;
    for (char c : text)
        if (c != ' ' && c != '\t') out += c;
    return out;
}

// A player's first and last name from its element. The name attribute
// keeps the letter case. A comma in it means "Last, First", as in-arena
// stat systems write it; should the check name ("LAST,FIRST") give the two
// parts the other way round, the file wrote "First, Last". Without a comma
// the check name only says where the last name begins: the name's last
// words whose letters are the check name's last name (any case, blanks left
// out), else as many last words as that last name has. Without a check name
// the first word is the first name and the rest the last name; a name too
// short to split takes the check name's parts.
void SplitPlayerName(const std::string& name, const std::string& check, std::string& first, std::string& last) {
    const std::vector<std::string> words = NameWords(name);
    // This joins parts from index from up to, but not including, to, with one blank between them.
    auto joinOf = [](const std::vector<std::string>& parts, size_t from, size_t to) {
        std::string out;
        for (size_t i = from; i < to; ++i) out += (i > from ? " " : "") + parts[i];
        return out;
    };
    const size_t comma = check.find(',');
    if (const size_t nameComma = name.find(','); nameComma != std::string::npos) {
        if (comma != std::string::npos) {
            // A last name with a comma of its own ("Ruiz, Jr."): the check
            // name cut at its last comma gives the two parts, which the name
            // holds as "First Last" or as "Last, First".
            const size_t checkCut = check.rfind(',');
            const std::string checkLast = NameLetters(check.substr(0, checkCut));
            const std::string checkFirst = NameLetters(check.substr(checkCut + 1));
            // Each split of the name's words is tried. For "Luis Ruiz, Jr." with check name "RUIZ,
            // JR.,LUIS", split 1 gives first "Luis" and last "Ruiz, Jr.", whose letters "Ruiz,Jr."
            // match "RUIZ,JR.".
            for (size_t split = 1; split < words.size(); ++split)
                if (EqualsNoCase(NameLetters(joinOf(words, 0, split)), checkFirst) &&
                    EqualsNoCase(NameLetters(joinOf(words, split, words.size())), checkLast)) {
                    first = joinOf(words, 0, split);
                    last = joinOf(words, split, words.size());
                    return;
                }
            // Here the name holds "Last, First" with a comma inside the last name: "Ruiz, Jr.,
            // Luis" gives last "Ruiz, Jr." and first "Luis". This applies only when the name has a
            // second comma.
            const size_t nameCut = name.rfind(',');
            if (nameCut != nameComma && EqualsNoCase(NameLetters(name.substr(0, nameCut)), checkLast) &&
                EqualsNoCase(NameLetters(name.substr(nameCut + 1)), checkFirst)) {
                const std::vector<std::string> lastWords = NameWords(name.substr(0, nameCut));
                const std::vector<std::string> firstWords = NameWords(name.substr(nameCut + 1));
                last = joinOf(lastWords, 0, lastWords.size());
                first = joinOf(firstWords, 0, firstWords.size());
                return;
            }
        }
        // This is the plain "Last, First" case, cut at the name's first comma: "Souza, Ana" gives
        // last "Souza", first "Ana".
        const std::vector<std::string> before = NameWords(name.substr(0, nameComma));
        const std::vector<std::string> after = NameWords(name.substr(nameComma + 1));
        last = joinOf(before, 0, before.size());
        first = joinOf(after, 0, after.size());
        if (comma != std::string::npos) {
            const std::string checkLast = NameLetters(check.substr(0, comma));
            const std::string checkFirst = NameLetters(check.substr(comma + 1));
            // For "Ana, Souza" with check name "SOUZA,ANA", the parts cross-match, so they are
            // swapped to first "Ana", last "Souza".
            if (!EqualsNoCase(NameLetters(last), checkLast) && EqualsNoCase(NameLetters(first), checkLast) &&
                EqualsNoCase(NameLetters(last), checkFirst))
                std::swap(first, last);
        }
        return;
    }
    auto join = [&](size_t from, size_t to) { return joinOf(words, from, to); };
    // With no check name, "Ana Maria Souza" gives first "Ana" and last "Maria Souza". A single
    // word "Souza" gives first "" and last "Souza", and an empty name gives both "".
    if (comma == std::string::npos) {
        first = words.size() > 1 ? words.front() : std::string();
        last = words.empty() ? std::string() : join(words.size() > 1 ? 1 : 0, words.size());
        return;
    }
    const std::string checkLast = Trim(check.substr(0, comma)), checkFirst = Trim(check.substr(comma + 1));
    // The split starts at 1, so at least one word stays for the first name. For "Ana Maria de
    // Souza" with check "DE SOUZA,ANA MARIA", split 2 gives first "Ana Maria", last "de Souza".
    for (size_t split = 1; split < words.size(); ++split)
        if (EqualsNoCase(NameLetters(join(split, words.size())), NameLetters(checkLast))) {
            first = join(0, split);
            last = join(split, words.size());
            return;
        }
    // This counts the words of the check's last name: "DE SOUZA" counts 2, so "Ana M. D. Souza"
    // gives first "Ana M.", last "D. Souza".
    size_t lastWords = 0;
    for (size_t i = 0; i < checkLast.size(); ++i)
        if (checkLast[i] != ' ' && (i == 0 || checkLast[i - 1] == ' ')) ++lastWords;
    if (lastWords > 0 && words.size() > lastWords) {
        first = join(0, words.size() - lastWords);
        last = join(words.size() - lastWords, words.size());
    } else if (words.size() == 1 && EqualsNoCase(words.front(), checkLast)) {
        first = checkFirst;
        last = words.front();
    } else {
        // Otherwise, for example an empty name or too few words, both parts come from the check
        // name.
        first = checkFirst;
        last = checkLast;
    }
}

// Bounds that no game file of a real match comes near (a five-game match
// with its play-by-play has a few thousand elements, and its largest element
// a few dozen attributes), checked on the bytes before the parser sees them:
// the parser's time grows with the square of one element's attributes, and
// a file far past them is no match.
constexpr size_t kMaxXmlElements = 20000;
constexpr size_t kMaxXmlAttributes = 50000;
constexpr size_t kMaxXmlElementAttributes = 100;

// elements counts start tags, attributes counts all attributes of all tags, and mostOnOne is the
// largest count on any one tag.
struct SXmlCounts {
    size_t elements = 0;
    size_t attributes = 0;
    size_t mostOnOne = 0;
};

// The start tags and attributes of an XML text, counted without parsing it:
// comments, CDATA sections, declarations and end tags are passed over, and
// so are quoted values (an attribute is an "=" of a start tag).
SXmlCounts CountXml(const std::string& text) {
    SXmlCounts counts;
    // This returns the index just past the end marker. When the marker is missing it returns the
    // text's size, which ends the scan.
    auto skipTo = [&](size_t from, const char* end) {
        const size_t at = text.find(end, from);
        return at == std::string::npos ? text.size() : at + std::char_traits<char>::length(end);
    };
    // Searching from the text's end returns npos, which is not below the size, so the loop stops.
    for (size_t i = text.find('<'); i < text.size(); i = text.find('<', i)) {
        if (text.compare(i, 4, "<!--") == 0) {
            i = skipTo(i + 4, "-->");
        } else if (text.compare(i, 9, "<![CDATA[") == 0) {
            i = skipTo(i + 9, "]]>");
        } else if (i + 1 < text.size() && (text[i + 1] == '?' || text[i + 1] == '!' || text[i + 1] == '/')) {
            i = skipTo(i + 1, ">");
        } else {
            ++counts.elements;
            size_t attributes = 0;
            char quote = 0;
            // This scans the start tag up to its '>' outside quotes.
            for (++i; i < text.size(); ++i) {
                const char c = text[i];
                if (quote) {
                    if (c == quote) quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '=') {
                    // An '=' inside quotes is not counted: <a x="1=2" y='3'> counts 2 attributes.
                    ++attributes;
                } else if (c == '>') {
                    break;
                }
            }
            counts.attributes += attributes;
            counts.mostOnOne = std::max(counts.mostOnOne, attributes);
        }
    }
    return counts;
}

// The row's columns follow the ROSTERS heading in order: PLRID, TMID (the side's number), NUMBER,
// FIRSTNAME, LASTNAME, PLRCODE. Texts are escaped, and the numbers are written bare.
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
    // xmlGetProp returns a copy owned by the caller, freed just below.
    xmlChar* value = xmlGetProp(node, XmlChars(name.c_str()));
    if (!value) return defaultValue;
    std::string out = Text(value);
    xmlFree(value);
    // Programs write attributes they have no value for as end="": missing.
    return Trim(out).empty() ? defaultValue : out;
}

// An attribute counts only when present and not blank.
bool CKorvexImportExportFile::KvHasAttribute(const xmlNode* node, const std::string& name) {
    return !KvGetAttributeFromMap(node, name, "").empty();
}

bool CKorvexImportExportFile::IsXmlTeamPlayer(const xmlNode* player) {
    // Both tests trim blanks and ignore case, so " tm " marks a team player.
    return EqualsNoCase(Trim(KvGetAttributeFromMap(player, "name", "")), "TEAM") ||
           EqualsNoCase(Trim(KvGetAttributeFromMap(player, "uni", "")), "TM");
}

std::string CKorvexImportExportFile::XmlPlayerKey(const xmlNode* player) {
    // Every team player of a side shares the key "TEAM". Two players without a name both get
    // "Default" and so collide.
    return IsXmlTeamPlayer(player) ? "TEAM" : KvGetAttributeFromMap(player, "name", "Default");
}

// With no node, the message names no element or line. Every refusal both shows the error and marks
// the import aborted.
void CKorvexImportExportFile::RefuseXml(const xmlNode* node, const std::string& reason) {
    std::string where;
    if (node) where = Format("element <%s> on line %ld: ", Text(node->name).c_str(), xmlGetLineNo(node));
    m_lastError =
        "The file \"" + m_strFilePath + "\" cannot be imported: " + where + reason + ". Nothing was imported.";
    ShowError(m_lastError);
    m_bImportAborted = true;
}

// An absent or blank attribute gives the default and true. A value that is negative or not whole
// is refused, and value keeps the default.
bool CKorvexImportExportFile::KvGetCountAttribute(const xmlNode* node, const std::string& name, long long defaultValue,
                                                  long long& value) {
    value = defaultValue;
    const std::string text = KvGetAttributeFromMap(node, name, "");
    if (text.empty()) return true;
    int64_t n = 0;
    if (!KorvexParseWhole(text, n) || n < 0) {
        RefuseXml(node, "the attribute " + name + " (\"" + text + "\") is not a whole number of at least 0");
        return false;
    }
    value = n;
    return true;
}

// The nodes belong to the document, so they stay valid only while m_pGameDocument holds it.
// Freeing the XPath result frees its node list, not the nodes.
std::vector<xmlNode*> CKorvexImportExportFile::SelectNodes(const std::string& xpath) const {
    std::vector<xmlNode*> nodes;
    if (!m_pGameDocument) return nodes;
    xmlXPathContextPtr ctx = xmlXPathNewContext(m_pGameDocument.get());
    if (!ctx) return nodes;
    xmlXPathObjectPtr result = xmlXPathEvalExpression(XmlChars(xpath.c_str()), ctx);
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
    // When nothing matches, the message is shown only if one was given, and the default is
    // returned.
    if (nodes.empty()) {
        if (!message.empty()) GetUIService().MessageBox(message, "", MB_OK);
        return defaultValue;
    }
    // The content is the text of the first match and all its descendants, joined.
    xmlChar* content = xmlNodeGetContent(nodes.front());
    std::string out = Text(content);
    xmlFree(content);
    return out;
}

// Nothing is added unless every part parses, so on failure the list is left as it was. Blank text
// succeeds and adds nothing. "25, 23,15" with "," appends 25, 23 and 15.
bool CKorvexImportExportFile::LoadDWordIdArrayFromString(std::vector<uint32_t>& list, const std::string& text,
                                                         const std::string& separator) {
    std::vector<uint32_t> parsed;
    if (!Trim(text).empty()) {
        size_t start = 0;
        for (;;) {
            size_t at = text.find(separator, start);
            std::string part = Trim(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
            int64_t n = 0;
            // Each part must lie in 0..4294967295 to fit a uint32_t.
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
    // An unknown side and name gives -1.
    return it == m_xmlPlayerIds.end() ? -1 : it->second;
}

std::string CKorvexImportExportFile::BuildKxXmlHeader(const std::vector<std::string>& list) {
    // The first entry is the table's name and the rest are its columns.
    if (list.empty()) return "{}";
    return KorvexTextHeading(list.front(), std::vector<std::string>(list.begin() + 1, list.end()));
}

bool CKorvexImportExportFile::XmlDateToIso(std::string& value) {
    std::string iso;
    // When the text is not a US date, the user is prompted. If that fails too, the import is
    // marked aborted.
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
    // The same as for dates, with what naming the value in the prompt.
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
    // Ids run across both sides from 1, visitors first: with 12 visiting players, the home team's
    // first player is 13. Only the first team element of a side and its direct player children
    // count.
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
            const std::string name = XmlPlayerKey(p);
            // A second player with the same key, including a second team player, refuses the whole
            // file.
            if (!m_xmlPlayerIds.emplace(std::make_pair(side, name), next).second) {
                RefuseXml(p, IsXmlTeamPlayer(p) ? std::string("the ") + kSideName[side] +
                                                      " has two team players "
                                                      "(players named \"TEAM\" or numbered \"TM\")"
                                                : "the player \"" + name + "\" comes twice in the " + kSideName[side]);
                return false;
            }
            ++next;
        }
    }
    return true;
}

// The steps run in order: read the bytes within kMaxImportBytes, count tags, parse, refuse a DTD,
// check the root, number the players, then build the text. Any refusal returns "" with the import
// marked aborted.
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
    // Counting runs before libxml sees the bytes, so an oversized file is refused without being
    // parsed.
    const SXmlCounts counts = CountXml(bytes);
    if (counts.elements > kMaxXmlElements || counts.attributes > kMaxXmlAttributes ||
        counts.mostOnOne > kMaxXmlElementAttributes) {
        RefuseXml(nullptr, Format("it has %zu elements and %zu attributes, %zu of them on one element; a game file "
                                  "has at most %zu elements, %zu attributes and %zu on one element",
                                  counts.elements, counts.attributes, counts.mostOnOne, kMaxXmlElements,
                                  kMaxXmlAttributes, kMaxXmlElementAttributes));
        return std::string();
    }
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt) {
        RefuseXml(nullptr, "there is not enough memory to read it");
        return std::string();
    }
    // No network, no entity substitution, no document type loaded.
    xmlDocPtr doc = xmlCtxtReadMemory(ctxt, bytes.data(), static_cast<int>(bytes.size()), m_strFilePath.c_str(),
                                      nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    // The error is read from the context before the context is freed.
    if (!doc) {
        const xmlError* e = xmlCtxtGetLastError(ctxt);
        std::string why = e && e->message ? Trim(e->message) : "unknown error";
        int line = e ? e->line : 0;
        xmlFreeParserCtxt(ctxt);
        RefuseXml(nullptr, Format("line %d: it is not well-formed XML (%s)", line, why.c_str()));
        return std::string();
    }
    xmlFreeParserCtxt(ctxt);
    // From here the document is owned by m_pGameDocument. A later refusal leaves it held until the
    // next load resets it.
    m_pGameDocument.reset(doc);
    xmlNode* root = xmlDocGetRootElement(doc);
    // A document type is refused even though it was not loaded.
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
    // The team attributes name, nickname, id and code fill LOCATION, NICKNAME, ABBREV and TEAMCODE
    // in that order, and TMID is the side's number.
    text += BuildKxXmlHeader({"TEAMS", "TMID", "LOCATION", "NICKNAME", "ABBREV", "TEAMCODE"}) + "\r\n";
    for (int side = 1; side <= 2; ++side) {
        // front() has an element here, because LoadXmlSides refused any side without a team
        // element.
        xmlNode* team = SelectNodes(kSideXPath[side]).front();
        text += "[" + std::to_string(side);
        for (const char* attr : {"name", "nickname", "id", "code"}) {
            text += '\t';
            KorvexAppendEscaped(text, KvGetAttributeFromMap(team, attr, ""));
        }
        text += "]\r\n";
    }
    text += BuildKxXmlHeader({"ROSTERS", "PLRID", "TMID", "NUMBER", "FIRSTNAME", "LASTNAME", "PLRCODE"}) + "\r\n";
    // New ids continue after those already given: with 25 players numbered, a missing team player
    // gets 26.
    long next = static_cast<long>(m_xmlPlayerIds.size()) + 1;
    for (int side = 1; side <= 2; ++side) {
        xmlNode* team = SelectNodes(kSideXPath[side]).front();
        for (xmlNode* p = team->children; p; p = p->next) {
            if (p->type != XML_ELEMENT_NODE || Text(p->name) != "player") continue;
            const bool teamPlayer = IsXmlTeamPlayer(p);
            // A team player is written with number "TM", last name "TEAM" and an empty first name.
            std::string first, last = "TEAM", number = "TM";
            if (!teamPlayer) {
                SplitPlayerName(KvGetAttributeFromMap(p, "name", "Default"), KvGetAttributeFromMap(p, "checkname", ""),
                                first, last);
                number = KvGetAttributeFromMap(p, "uni", "");
            }
            // The id is looked up by the same key LoadXmlSides numbered, so roster rows match the
            // ids used later.
            text += RosterRow(GetPlayerId(side, XmlPlayerKey(p)), side, number, first, last,
                              KvGetAttributeFromMap(p, "code", "")) +
                    "\r\n";
        }
        // Every side has its team player, which carries the team's own figures.
        if (GetPlayerId(side, "TEAM") < 0) {
            // The new id is recorded so that later lookups of this side's team player find it.
            m_xmlPlayerIds[{side, "TEAM"}] = next;
            text += RosterRow(next++, side, "TM", "", "TEAM", "") + "\r\n";
        }
    }
    return text;
}

// Every row's COMPID is 1. A visitors' line "25,23,15" gives
// [1\t1\t1\t25][1\t1\t2\t23][1\t1\t3\t15]. A side with no line score gets one period scored 0.
std::string CKorvexImportExportFile::BuildKxXmlPeriodString() {
    std::string text = BuildKxXmlHeader({"PERIODS", "COMPID", "TMID", "PERIODNUM", "SCORE"}) + "\r\n";
    for (int side = 1; side <= 2; ++side) {
        std::vector<xmlNode*> lines = SelectNodes(std::string(kSideXPath[side]) + "/linescore");
        std::vector<uint32_t> scores;
        const std::string line = lines.empty() ? "0" : KvGetAttributeFromMap(lines.front(), "line", "0");
        if (!LoadDWordIdArrayFromString(scores, line, ",")) {
            // front() is reached only when a line score exists, because the "0" used without one
            // always parses.
            RefuseXml(lines.front(), "its line score \"" + line + "\" is not a list of whole numbers");
            return std::string();
        }
        // Each side's rows stay on one line, with a line break only between the two sides.
        if (side == 2) text += "\r\n";
        for (size_t g = 0; g < scores.size(); ++g) text += Format("[1\t%d\t%zu\t%u]", side, g + 1, scores[g]);
    }
    return text;
}

std::vector<std::string> CKorvexImportExportFile::BuildKxXmlOriginalValues() {
    // The root's oc, of and oe attributes are given in that order. Each is "" when missing or
    // blank, or when no document is loaded.
    xmlNode* root = m_pGameDocument ? xmlDocGetRootElement(m_pGameDocument.get()) : nullptr;
    return {KvGetAttributeFromMap(root, "oc", ""), KvGetAttributeFromMap(root, "of", ""),
            KvGetAttributeFromMap(root, "oe", "")};
}
