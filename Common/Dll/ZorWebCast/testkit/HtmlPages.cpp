/*
 * Parses HTML with libxml2 so tests can read what the parser complained of and the text of the
 * nodes an XPath selects, and runs headless Chromium to get the DOM it built from a page file. The
 * constructor points libxml2's error handler at Collect with m_problems as its target, so every
 * message of that one parse lands in the object. Texts does the XPath work, and Text and Count are
 * built on it. Collapse makes the text of each node comparable however the page was laid out.
 */
#include "Common/Dll/ZorWebCast/testkit/HtmlPages.h"

#include <libxml/HTMLparser.h>
#include <libxml/xpath.h>

#include "Platform/testkit/HeadlessChromium.h"

namespace {

// The handler gets, as user, the m_problems vector the constructor registered.
void Collect(void* user, xmlErrorPtr error) {
    auto* problems = static_cast<std::vector<std::string>*>(user);
    // A message the library left null is recorded as an empty text.
    std::string message = error->message ? error->message : "";
    while (!message.empty() && message.back() == '\n') message.pop_back();
    problems->push_back("line " + std::to_string(error->line) + ": " + message);
}

// Turns each run of blanks into one space and drops runs at either end: "  a \n b  " gives "a b".
// The leading run finds out empty, and the trailing run is never followed by a character.
std::string Collapse(const std::string& text) {
    std::string out;
    bool blank = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // A non-breaking space (UTF-8 C2 A0) counts as a blank.
        const bool nbsp = c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xA0;
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || nbsp) {
            blank = true;
            // Skips the A0 byte so the pair counts as one blank.
            if (nbsp) ++i;
            continue;
        }
        if (blank && !out.empty()) out += ' ';
        blank = false;
        out += static_cast<char>(c);
    }
    return out;
}

}  // namespace

CHtmlDom::CHtmlDom(const std::string& html, const char* encoding) {
    // The handler is the calling thread's; it is put back at once.
    xmlSetStructuredErrorFunc(&m_problems, Collect);
    // HTML_PARSE_NONET keeps the parser from fetching anything over the network.
    htmlDocPtr doc = htmlReadMemory(html.data(), static_cast<int>(html.size()), "page.htm", encoding, HTML_PARSE_NONET);
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    // When the parse fails m_doc stays empty, so Texts gives no texts, Text gives "" and Count
    // gives 0. Copies of a CHtmlDom share the one document, which is freed with the last of them.
    if (doc) m_doc = std::shared_ptr<void>(doc, [](void* d) { xmlFreeDoc(static_cast<xmlDocPtr>(d)); });
}

std::vector<std::string> CHtmlDom::Texts(const std::string& xpath) const {
    std::vector<std::string> texts;
    if (!m_doc) return texts;
    xmlXPathContextPtr ctx = xmlXPathNewContext(static_cast<xmlDocPtr>(m_doc.get()));
    xmlXPathObjectPtr res = xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(xpath.c_str()), ctx);
    // A null result (a bad expression) or one that is not a node set, such as a number from
    // count(), gives no texts.
    if (res && res->type == XPATH_NODESET && res->nodesetval) {
        for (int i = 0; i < res->nodesetval->nodeNr; ++i) {
            // The content is the text of the node and all its descendants, allocated by libxml2
            // and so freed with xmlFree.
            xmlChar* content = xmlNodeGetContent(res->nodesetval->nodeTab[i]);
            texts.push_back(Collapse(content ? reinterpret_cast<const char*>(content) : ""));
            xmlFree(content);
        }
    }
    xmlXPathFreeObject(res);
    xmlXPathFreeContext(ctx);
    return texts;
}

std::string CHtmlDom::Text(const std::string& xpath) const {
    const auto texts = Texts(xpath);
    return texts.empty() ? std::string() : texts.front();
}

// A node-set XPath is counted by its nodes; any other kind counts 0.
int CHtmlDom::Count(const std::string& xpath) const { return static_cast<int>(Texts(xpath).size()); }

std::string ChromiumUnavailable() {
    return HeadlessChromiumAvailable() ? std::string()
                                       : "Chromium (Debian package chromium) is not installed, or no network "
                                         "namespace can be made for it here";
}

std::string ChromiumDom(const std::string& pagePath, std::string* why) {
    // A page that gave no DOM (Chromium starved on a loaded machine) is tried
    // once more.
    for (int attempt = 0; attempt < 2; ++attempt) {
        bool ok = false;
        // Each run passes why along, so after two failures it holds the account of the last one.
        std::string dom = RunHeadlessChromium("--dump-dom " + ShellQuote("file://" + pagePath), &ok, 60, why);
        // A run counts only when it reports success and printed something; otherwise the loop runs
        // Chromium once more, twice at most.
        if (ok && !dom.empty()) return dom;
    }
    return std::string();
}
