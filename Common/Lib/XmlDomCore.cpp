/*
 * Sets up libxml2 and libxslt once per process, parses text into documents that carry no DTD and
 * no dictionary, splices nodes and attributes into a tree by their pointers, and writes a node out
 * as text. ParseSafely calls XmlInit before parsing. Link and LinkAttribute only set pointers:
 * they neither detach a node from its old place nor change its document.
 */
#include "Common/Lib/XmlDomCore.h"

#include <libxml/parser.h>
#include <libxslt/transform.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltutils.h>

namespace {

void SilentGeneric(void*, const char*, ...) {}

// NODICT keeps names inside the nodes, so the nodes can move into another document; NOBLANKS drops
// whitespace-only text, and NOCDATA turns CDATA into plain text nodes.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NODICT | XML_PARSE_NOBLANKS | XML_PARSE_NOERROR |
                              XML_PARSE_NOWARNING | XML_PARSE_NOCDATA;

}  // namespace

namespace XmlDomCore {

void SilentStructured(void*, xmlErrorPtr) {}

xsltSecurityPrefsPtr g_prefs = nullptr;

void XmlInit() {
    // Concurrent first calls wait until the one that runs the set-up has finished.
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        xsltInit();
        g_prefs = xsltNewSecurityPrefs();
        for (xsltSecurityOption o : {XSLT_SECPREF_READ_FILE, XSLT_SECPREF_WRITE_FILE, XSLT_SECPREF_CREATE_DIRECTORY,
                                     XSLT_SECPREF_READ_NETWORK, XSLT_SECPREF_WRITE_NETWORK})
            xsltSetSecurityPrefs(g_prefs, o, xsltSecurityForbid);
        // Made the default, so each transformation context created after this inherits the
        // forbidden file and network access.
        xsltSetDefaultSecurityPrefs(g_prefs);
        xsltSetGenericErrorFunc(nullptr, SilentGeneric);
    });
}

xmlDocPtr ParseSafely(const std::string& text) {
    XmlInit();
    // xmlReadMemory takes an int length, so longer text is refused rather than cut by the cast.
    if (text.size() > size_t(INT32_MAX)) return nullptr;
    xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, "UTF-8", kParseOptions);
    if (!doc) return nullptr;
    // Any DOCTYPE leaves an internal or external subset, so such a document is freed and refused,
    // as is one holding a dictionary.
    if (doc->intSubset || doc->extSubset || doc->dict) {
        xmlFreeDoc(doc);
        return nullptr;
    }
    return doc;
}

void FreeStylesheet(xsltStylesheetPtr s) {
    if (s) xsltFreeStylesheet(s);
}

// The child's old siblings are not updated, so it must already be detached. With `before`, which
// must be a child of `parent`, the child goes just before it and becomes the first child when
// `before` had no previous sibling; with null, it goes after `parent->last`.
void Link(xmlNodePtr parent, xmlNodePtr child, xmlNodePtr before) {
    child->parent = parent;
    if (before) {
        child->next = before;
        child->prev = before->prev;
        if (before->prev)
            before->prev->next = child;
        else
            parent->children = child;
        before->prev = child;
    } else {
        child->next = nullptr;
        child->prev = parent->last;
        if (parent->last)
            parent->last->next = child;
        else
            parent->children = child;
        parent->last = child;
    }
}

// Walks to the end of the list, so existing attributes keep their order; a duplicate name is not
// checked.
void LinkAttribute(xmlNodePtr element, xmlAttrPtr attr) {
    attr->parent = element;
    attr->next = nullptr;
    attr->prev = nullptr;
    if (!element->properties) {
        element->properties = attr;
        return;
    }
    xmlAttrPtr last = element->properties;
    while (last->next) last = last->next;
    last->next = attr;
    attr->prev = last;
}

std::string Dump(xmlDocPtr doc, xmlNodePtr node) {
    xmlOutputBufferPtr buf = xmlAllocOutputBuffer(nullptr);
    if (!buf) return std::string();
    // Level 0 and format 0 add no indentation.
    xmlNodeDumpOutput(buf, doc, node, 0, 0, "UTF-8");
    xmlOutputBufferFlush(buf);
    // Copied before the close, which frees the buffer's content.
    std::string out(reinterpret_cast<const char*>(xmlOutputBufferGetContent(buf)), xmlOutputBufferGetSize(buf));
    xmlOutputBufferClose(buf);
    return out;
}

}  // namespace XmlDomCore
