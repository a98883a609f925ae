/*
 * Parses report pages with libxml2's HTML parser, keeping every parser message through a
 * structured error handler, and reads their tables as the collapsed text of each cell. CHtmlPage
 * holds the parsed document behind a shared pointer whose deleter frees it, so copies of a page
 * share one tree. For the browser side, each page's body is wrapped in a div whose id carries the
 * page's index, headless Chromium dumps one combined page, and the dump is split back by those ids
 * into one serialized DOM per page. SameTablesAsChromium then compares both readings table by
 * table. The reason for the last failed Chromium run is kept in one static string.
 */
#include "Korvex/core/report/testkit/ReportHtml.h"

#include <libxml/HTMLparser.h>
#include <libxml/HTMLtree.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Platform/TempFolder.h"
#include "Platform/testkit/HeadlessChromium.h"

namespace fs = std::filesystem;

namespace {

// When the file cannot be opened, ok is set false and the returned text is empty.
std::string ReadFile(const std::string& path, bool* ok = nullptr) {
    std::ifstream in(path, std::ios::binary);
    if (ok) *ok = static_cast<bool>(in);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Blanks and non-breaking spaces as one blank, none at the ends.
std::string Collapse(const std::string& text) {
    // Leading blanks are dropped because blank is set only once out holds a character, and
    // trailing blanks are never written because a pending blank is emitted only before a following
    // character; for example, "  a\t\n b  " gives "a b".
    std::string out;
    bool blank = false;
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        bool space = c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
        // A UTF-8 non-breaking space is the two bytes C2 A0, so both bytes are consumed as one
        // blank and the ++i skips the second.
        if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xA0) {
            space = true;
            ++i;
        }
        if (space) {
            blank = !out.empty();
            continue;
        }
        if (blank) out += ' ';
        blank = false;
        out += static_cast<char>(c);
    }
    return out;
}

// Gives "" for a null node or a node without a name, so callers can compare names without
// checking.
std::string Name(const xmlNode* n) { return n && n->name ? reinterpret_cast<const char*>(n->name) : ""; }

std::string Content(const xmlNode* n) {
    // xmlNodeGetContent concatenates the text of the node and all of its descendants into a newly
    // allocated string, which is freed here after copying.
    xmlChar* c = xmlNodeGetContent(n);
    std::string s = c ? reinterpret_cast<const char*>(c) : "";
    xmlFree(c);
    return s;
}

std::string Attribute(const xmlNode* n, const char* attribute) {
    // A missing attribute and an empty one both give "".
    xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(attribute));
    std::string s = v ? reinterpret_cast<const char*>(v) : "";
    xmlFree(v);
    return s;
}

// Walks in document order: a node is visited before its children and its children before its next
// sibling. Only element nodes reach visit, but the children of every node are walked.
template <class Visit>
void Walk(const xmlNode* n, Visit&& visit) {
    for (; n; n = n->next) {
        if (n->type == XML_ELEMENT_NODE) visit(n);
        Walk(n->children, visit);
    }
}

// Depth-first, so the first match in document order wins; gives nullptr when there is none.
const xmlNode* FindFirst(const xmlNode* n, const std::string& name) {
    for (; n; n = n->next) {
        if (n->type == XML_ELEMENT_NODE && Name(n) == name) return n;
        if (const xmlNode* f = FindFirst(n->children, name)) return f;
    }
    return nullptr;
}

// The rows of one table: its own tr elements (in sections or not), not those
// of tables nested in its cells.
void CollectRows(const xmlNode* n, SHtmlTable& table) {
    for (; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE) continue;
        const std::string name = Name(n);
        // A nested table is skipped here, so its rows do not join the outer table's rows.
        // TablesUnder reads it separately.
        if (name == "table") continue;
        // Only the direct td and th children of the row become cells. A cell's text still includes
        // any table nested in it, because Content takes all descendant text.
        if (name == "tr") {
            std::vector<std::string> row;
            for (const xmlNode* c = n->children; c; c = c->next)
                if (c->type == XML_ELEMENT_NODE && (Name(c) == "td" || Name(c) == "th"))
                    row.push_back(Collapse(Content(c)));
            table.rows.push_back(std::move(row));
            continue;
        }
        // Descends through thead, tbody, tfoot and any other wrapper to reach the rows inside.
        CollectRows(n->children, table);
    }
}

std::vector<SHtmlTable> TablesUnder(const xmlNode* root) {
    std::vector<SHtmlTable> out;
    // Walk reaches every table, nested ones included, so an outer table is pushed before the
    // tables inside it.
    Walk(root, [&](const xmlNode* n) {
        if (Name(n) != "table") return;
        SHtmlTable t;
        CollectRows(n->children, t);
        out.push_back(std::move(t));
    });
    return out;
}

void CollectError(void* user, xmlErrorPtr error) {
    auto* errors = static_cast<std::vector<std::string>*>(user);
    std::string message = error && error->message ? error->message : "unknown parser error";
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
    errors->push_back("line " + std::to_string(error ? error->line : 0) + ": " + message);
}

xmlDocPtr ParseHtml(const std::string& html, std::vector<std::string>& errors) {
    // The handler is installed for this one parse only and removed right after, so the errors
    // vector receives only this document's messages. NONET keeps the parser off the network, and
    // NOIMPLIED stops it from adding html or body elements the markup does not have.
    xmlSetStructuredErrorFunc(&errors, CollectError);
    xmlDocPtr doc = htmlReadMemory(html.data(), static_cast<int>(html.size()), nullptr, "UTF-8",
                                   HTML_PARSE_NONET | HTML_PARSE_NOIMPLIED);
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    if (!doc) errors.push_back("the page could not be parsed at all");
    return doc;
}

// The body of a page (between its body tags).
std::string Body(const std::string& page) {
    // Returns the whole page when there is no "<body". If the body's '>' is missing, open becomes
    // npos and open + 1 wraps to 0, which also gives the whole page. Without a closing tag after
    // it, everything after '>' is returned. For example, "<html><body class=x>a</body></html>"
    // gives "a". rfind picks the last "</body>".
    size_t open = page.find("<body");
    if (open == std::string::npos) return page;
    open = page.find('>', open);
    const size_t close = page.rfind("</body>");
    if (open == std::string::npos || close == std::string::npos || close < open) return page.substr(open + 1);
    return page.substr(open + 1, close - open - 1);
}

}  // namespace

std::string SHtmlTable::Cell(size_t row, size_t column) const {
    // Out-of-range indexes give "" rather than throwing, so tests can probe cells without checking
    // sizes.
    return row < rows.size() && column < rows[row].size() ? rows[row][column] : std::string();
}

// Returns the first row in order whose first cell matches. The pointer refers into rows and stays
// valid only while the table is unchanged.
const std::vector<std::string>* SHtmlTable::FindRow(const std::string& first) const {
    for (const auto& r : rows)
        if (!r.empty() && r[0] == first) return &r;
    return nullptr;
}

CHtmlPage CHtmlPage::Parse(const std::string& html) {
    CHtmlPage page;
    // Parser messages are recorded even when no document comes back, so a page that failed to
    // parse has errors and no tree.
    xmlDocPtr doc = ParseHtml(html, page.m_errors);
    // The deleter frees the document when the last copy of the page goes.
    if (doc) page.m_doc = std::shared_ptr<void>(doc, [](void* d) { xmlFreeDoc(static_cast<xmlDocPtr>(d)); });
    return page;
}

CHtmlPage CHtmlPage::Load(const std::string& path) {
    bool ok = false;
    const std::string text = ReadFile(path, &ok);
    // An unreadable file gives one error entry and no document, so ParsesCleanly fails on it.
    if (!ok) {
        CHtmlPage page;
        page.m_errors.push_back("cannot read " + path);
        return page;
    }
    return Parse(text);
}

// A page without a document has no root. Every query then returns its empty result, because Walk
// and FindFirst accept null.
static const xmlNode* Root(const std::shared_ptr<void>& doc) {
    return doc ? xmlDocGetRootElement(static_cast<xmlDocPtr>(doc.get())) : nullptr;
}

std::string CHtmlPage::Title() const {
    const xmlNode* t = FindFirst(Root(m_doc), "title");
    return t ? Collapse(Content(t)) : std::string();
}

std::string CHtmlPage::Meta(const std::string& name) const {
    std::string out;
    Walk(Root(m_doc), [&](const xmlNode* n) {
        // out is overwritten on each match, so the last meta element with that name wins. The
        // result is "" when there is none.
        if (Name(n) == "meta" && Attribute(n, "name") == name) out = Attribute(n, "content");
    });
    return out;
}

std::vector<SHtmlTable> CHtmlPage::Tables() const {
    // Only tables under a body element are read. Because of NOIMPLIED, a page without a body tag
    // gives no tables.
    const xmlNode* body = FindFirst(Root(m_doc), "body");
    return body ? TablesUnder(body->children) : std::vector<SHtmlTable>();
}

std::string CHtmlPage::Text() const {
    const xmlNode* body = FindFirst(Root(m_doc), "body");
    return body ? Collapse(Content(body)) : std::string();
}

int CHtmlPage::Count(const std::string& element) const {
    int n = 0;
    // Names are compared as libxml2's HTML parser stores them, in lower case, so an upper-case
    // element name never matches.
    Walk(Root(m_doc), [&](const xmlNode* node) { n += Name(node) == element ? 1 : 0; });
    return n;
}

std::vector<std::string> CHtmlPage::Attributes(const std::string& element, const std::string& attribute) const {
    std::vector<std::string> out;
    Walk(Root(m_doc), [&](const xmlNode* n) {
        // Adds one entry per element, with "" where the attribute is missing, so indexes follow
        // the elements' document order.
        if (Name(n) == element) out.push_back(Attribute(n, attribute.c_str()));
    });
    return out;
}

::testing::AssertionResult ParsesCleanly(const std::string& path) {
    const CHtmlPage page = CHtmlPage::Load(path);
    // An unreadable file counts as an error here too, through Load.
    if (page.Errors().empty()) return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure() << path << " does not parse cleanly:";
    for (const auto& e : page.Errors()) failure << "\n  " << e;
    return failure;
}

bool CChromium::Available() { return HeadlessChromiumAvailable(); }

namespace {

std::string& LastChromiumProblem() {
    // One string shared by every Chromium run. It is written only when a run fails and is not
    // cleared by later successes.
    static std::string problem;
    return problem;
}

// Lays the pages' bodies side by side in one page, has Chromium build it,
// and puts each page's part of the DOM into out at its index.
void DumpInto(const std::vector<std::string>& pagePaths, const std::vector<size_t>& which,
              std::vector<std::string>& out) {
    TempFolder dir;
    // Each page's body goes into a div whose id ends in the page's index in pagePaths, not its
    // position in which. The split below relies on that.
    std::string batch = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>batch</title></head><body>";
    for (size_t i : which)
        batch += "<div id=\"plix-page-" + std::to_string(i) + "\">" + Body(ReadFile(pagePaths[i])) + "</div>";
    batch += "</body></html>";
    const std::string path = dir.File("batch.html");
    std::ofstream(path, std::ios::binary) << batch;
    bool ok = false;
    std::string why;
    // Time for Chromium to start, and for each page.
    const int seconds = 60 + 5 * static_cast<int>(which.size());
    const std::string dom = RunHeadlessChromium("--dump-dom " + ShellQuote("file://" + path), &ok, seconds, &why);
    // On failure, out is left untouched, so these pages keep empty entries and count as missing.
    if (!ok) {
        LastChromiumProblem() = why;
        return;
    }
    // Each page's part of the DOM, as serialized markup of its own.
    std::vector<std::string> errors;
    // Parser messages about Chromium's serialization are not checked; only a document that cannot
    // be built at all stops the split.
    xmlDocPtr doc = ParseHtml(dom, errors);
    if (!doc) {
        LastChromiumProblem() = "Chromium's DOM could not be read";
        return;
    }
    Walk(xmlDocGetRootElement(doc), [&](const xmlNode* n) {
        const std::string id = Attribute(n, "id");
        // rfind with position 0 is a prefix test: only divs whose id starts with "plix-page-" are
        // page wrappers.
        if (Name(n) != "div" || id.rfind("plix-page-", 0) != 0) return;
        // The prefix is 10 characters long, so "plix-page-12" gives 12. Indexes outside out are
        // ignored below.
        const size_t k = static_cast<size_t>(std::atoi(id.c_str() + 10));
        if (k >= out.size()) return;
        // Serialized as it stands: no blanks added between elements.
        xmlOutputBufferPtr buffer = xmlAllocOutputBuffer(nullptr);
        // Each child of the wrapper is dumped in turn, so the div itself is left out. Format 0
        // adds no indentation, which would otherwise become text between rows.
        for (xmlNode* c = n->children; c; c = c->next) htmlNodeDumpFormatOutput(buffer, doc, c, "UTF-8", 0);
        xmlOutputBufferFlush(buffer);
        // The serialized part is wrapped in a page of its own, with a body, so CHtmlPage::Parse
        // can read its tables.
        out[k] = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>dom</title></head><body>" +
                 std::string(reinterpret_cast<const char*>(xmlOutputBufferGetContent(buffer)),
                             xmlOutputBufferGetSize(buffer)) +
                 "</body></html>";
        xmlOutputBufferClose(buffer);
    });
    xmlFreeDoc(doc);
}

}  // namespace

std::vector<std::string> CChromium::DumpBodies(const std::vector<std::string>& pagePaths) {
    std::vector<std::string> out(pagePaths.size());
    // With no pages, or no Chromium, every entry stays empty. SameTablesAsChromium turns an empty
    // entry into a failure.
    if (pagePaths.empty() || !Available()) return out;
    std::vector<size_t> all(pagePaths.size());
    for (size_t i = 0; i < all.size(); ++i) all[i] = i;
    DumpInto(pagePaths, all, out);
    // A page that gave no DOM (Chromium starved on a loaded machine, or
    // killed) is tried once more, with the others that gave none.
    std::vector<size_t> missing;
    for (size_t i = 0; i < out.size(); ++i)
        if (out[i].empty()) missing.push_back(i);
    // Only the indexes still empty are sent again. Successful entries from the first round are
    // kept because DumpInto writes only the indexes it finds.
    if (!missing.empty()) DumpInto(pagePaths, missing, out);
    return out;
}

const std::string& CChromium::LastProblem() { return LastChromiumProblem(); }

bool CChromium::Screenshot(const std::string& pagePath, const std::string& pngPath, int width, int height) {
    // Tried twice, as a DOM is.
    for (int attempt = 0; attempt < 2; ++attempt) {
        bool ok = false;
        std::string why;
        RunHeadlessChromium("--screenshot=" + ShellQuote(pngPath) + " --window-size=" + std::to_string(width) + "," +
                                std::to_string(height) + " " + ShellQuote("file://" + pagePath),
                            &ok, 60, &why);
        std::error_code ec;
        if (ok && fs::file_size(pngPath, ec) > 0) return true;
        LastChromiumProblem() = why;
    }
    return false;
}

::testing::AssertionResult SameTablesAsChromium(const std::vector<std::string>& pagePaths) {
    // DumpBodies starts Chromium once for all the pages before any comparison is made.
    return SameTablesAsChromium(pagePaths, CChromium::DumpBodies(pagePaths));
}

::testing::AssertionResult SameTablesAsChromium(const std::vector<std::string>& pagePaths,
                                                const std::vector<std::string>& doms) {
    if (doms.size() != pagePaths.size()) return ::testing::AssertionFailure() << "not one DOM per page";
    for (size_t i = 0; i < pagePaths.size(); ++i) {
        // An empty DOM means both rounds of DumpBodies gave nothing for this page, or Chromium
        // could not run.
        if (doms[i].empty())
            return ::testing::AssertionFailure()
                   << "Chromium gave no DOM for " << pagePaths[i] << ", twice (" << CChromium::LastProblem() << ")";
        // Ours is read from the file as written; theirs comes from Chromium's serialized DOM,
        // parsed by the same code.
        const auto ours = CHtmlPage::Load(pagePaths[i]).Tables();
        const auto theirs = CHtmlPage::Parse(doms[i]).Tables();
        if (ours.size() != theirs.size())
            return ::testing::AssertionFailure()
                   << pagePaths[i] << ": " << ours.size() << " tables, Chromium has " << theirs.size();
        for (size_t t = 0; t < ours.size(); ++t)
            if (ours[t].rows != theirs[t].rows) {
                auto failure = ::testing::AssertionFailure() << pagePaths[i] << ": table " << t << " differs:\n  ours ";
                for (const auto& r : ours[t].rows) {
                    failure << "[";
                    for (const auto& c : r) failure << c << "|";
                    failure << "] ";
                }
                failure << "\n  Chromium ";
                for (const auto& r : theirs[t].rows) {
                    failure << "[";
                    for (const auto& c : r) failure << c << "|";
                    failure << "] ";
                }
                return failure;
            }
    }
    return ::testing::AssertionSuccess();
}
