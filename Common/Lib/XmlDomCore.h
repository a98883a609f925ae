#pragma once
// The libxml2 side of the XML documents of XmlDom.h: the parser's and the
// stylesheets' set-up, safe parsing, the core that every handle of one
// document shares, and the linking and writing of nodes. For XmlDom.cpp.

#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxslt/security.h>
#include <libxslt/xsltInternals.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace XmlDomCore {

inline const xmlChar* X(const std::string& s) { return reinterpret_cast<const xmlChar*>(s.c_str()); }
inline std::string S(const xmlChar* s) { return s ? reinterpret_cast<const char*>(s) : std::string(); }

void SilentStructured(void*, xmlErrorPtr);

// The stylesheets' security preferences: no file, no network.
extern xsltSecurityPrefsPtr g_prefs;

// Parser and stylesheet set-up, once per process: stylesheets may touch no
// file and no network, and their errors are not printed.
void XmlInit();

// Parses text into a document without a dictionary (so its nodes can move
// into another document), refusing any DTD.
xmlDocPtr ParseSafely(const std::string& text);

void FreeStylesheet(xsltStylesheetPtr s);
using StylePtr = std::shared_ptr<xsltStylesheet>;

// What every handle of one document shares: the libxml2 document, the nodes
// that are out of the tree (created or removed, freed once no handle
// reaches them), and the selection namespaces.
struct CDocCore {
    xmlDocPtr doc = nullptr;
    std::mutex mutex;  // handles, orphans
    std::unordered_map<xmlNodePtr, int> handles;
    std::unordered_set<xmlNodePtr> orphans;
    std::vector<std::pair<std::string, std::string>> namespaces;
    std::atomic<uint64_t> generation{0};
    // Whether any node may carry a namespace: without, moved trees need no
    // namespace repair.
    std::atomic<bool> hasNamespaces{false};
    std::mutex styleMutex;
    StylePtr style;
    uint64_t styleGeneration = ~uint64_t(0);

    CDocCore() {
        XmlInit();
        doc = xmlNewDoc(BAD_CAST "1.0");
        if (doc) doc->encoding = xmlStrdup(BAD_CAST "UTF-8");  // attributes keep their characters
    }
    explicit CDocCore(xmlDocPtr d) : doc(d) {
        if (doc && !doc->encoding) doc->encoding = xmlStrdup(BAD_CAST "UTF-8");
    }
    ~CDocCore() {
        // Roots first, then free: an orphan may sit inside another one.
        std::vector<xmlNodePtr> roots;
        for (xmlNodePtr n : orphans)
            if (!n->parent) roots.push_back(n);
        for (xmlNodePtr n : roots) xmlFreeNode(n);
        xmlFreeDoc(doc);
    }

    void Hold(xmlNodePtr n) {
        std::lock_guard<std::mutex> lock(mutex);
        ++handles[n];
    }
    // A reference may go on any thread, while another uses the document:
    // only the count changes here. Unreached nodes are freed by the next
    // change of the document (or with it), on the thread that uses it.
    void Drop(xmlNodePtr n) {
        std::lock_guard<std::mutex> lock(mutex);
        auto it = handles.find(n);
        if (it != handles.end() && --it->second == 0) handles.erase(it);
    }
    void AddOrphan(xmlNodePtr n) {
        std::lock_guard<std::mutex> lock(mutex);
        orphans.insert(n);
        CollectLocked();
    }
    void Changed() { ++generation; }

    // Frees the out-of-tree nodes that no handle reaches.
    void CollectLocked() {
        for (auto it = orphans.begin(); it != orphans.end();) {
            if ((*it)->parent)
                it = orphans.erase(it);  // back in a tree: freed with it
            else
                ++it;
        }
        if (orphans.empty()) return;
        std::unordered_set<xmlNodePtr> reached;
        for (const auto& h : handles) {
            xmlNodePtr n = h.first;
            while (n->parent) n = n->parent;
            reached.insert(n);
        }
        for (auto it = orphans.begin(); it != orphans.end();) {
            if (!reached.count(*it)) {
                xmlFreeNode(*it);
                it = orphans.erase(it);
            } else {
                ++it;
            }
        }
    }
};

void Link(xmlNodePtr parent, xmlNodePtr child, xmlNodePtr before);
void LinkAttribute(xmlNodePtr element, xmlAttrPtr attr);

// UTF-8 text, characters beyond ASCII written as they are.
std::string Dump(xmlDocPtr doc, xmlNodePtr node);

}  // namespace XmlDomCore
