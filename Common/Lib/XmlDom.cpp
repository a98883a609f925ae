/*
 * Implements the IXMLDOMDocument2, IXMLDOMNodeList and IXMLDOMNamedNodeMap interfaces over libxml2
 * trees, with XSLT through libxslt. CNode wraps one xmlNode of any kind, the document node
 * included, plus a shared CDocCore that owns the xmlDoc. Handles register their node with Hold and
 * Drop, detached nodes go to the core through AddOrphan instead of being freed, and each change
 * calls Changed. CNodeList is a fixed snapshot of held nodes, while CAttributeMap reads its
 * element's attribute chain afresh on every call. Transform compiles the stylesheet's owner
 * document, cached per core generation, and runs it on a document or a single-node copy.
 */
#include "Common/Lib/XmlDom.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <memory>
#include <mutex>
#include <vector>

#include "Common/Lib/XmlDomCore.h"
#include "Platform/CLocaleScope.h"

namespace {

// The libxml2 side, each name this file takes of it.
using XmlDomCore::CDocCore;
using XmlDomCore::Dump;
using XmlDomCore::FreeStylesheet;
using XmlDomCore::g_prefs;
using XmlDomCore::Link;
using XmlDomCore::LinkAttribute;
using XmlDomCore::ParseSafely;
using XmlDomCore::S;
using XmlDomCore::SilentStructured;
using XmlDomCore::StylePtr;
using XmlDomCore::X;
using XmlDomCore::XmlInit;

class CNode;
class CNodeList;

// One class serves every node kind and the document itself. The constructor's Hold and the
// destructor's Drop keep the core's per-node handle count exact, and MoveInto reads that count to
// decide whether a node may leave its document.
class CNode final : public IXMLDOMDocument2 {
public:
    CNode(std::shared_ptr<CDocCore> core, xmlNodePtr node) : m_core(std::move(core)), m_node(node) {
        m_core->Hold(m_node);
    }
    ~CNode() override { m_core->Drop(m_node); }

    // Every node handed out goes through here, so each lookup makes a new handle, even for a node
    // already wrapped. A null node gives S_FALSE with *out null, which callers pass on as "not
    // found". A null out pointer creates nothing and still returns S_OK.
    static HRESULT Out(const std::shared_ptr<CDocCore>& core, xmlNodePtr n, IXMLDOMNode** out) {
        if (!out) return S_OK;
        *out = nullptr;
        if (!n) return S_FALSE;
        *out = MakeComObject<CNode>(core, n).Detach();
        return S_OK;
    }

    // IUnknown
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        // IUnknown is answered with the IXMLDOMNode pointer. An element asked for IXMLDOMDocument2
        // gets E_NOINTERFACE, so callers reach its document through get_ownerDocument.
        if (riid == IID_IUnknown || riid == IID_IXMLDOMNode) {
            *ppv = static_cast<IXMLDOMNode*>(this);
        } else if ((riid == IID_IXMLDOMDocument || riid == IID_IXMLDOMDocument2) && IsDocument()) {
            *ppv = static_cast<IXMLDOMDocument2*>(this);
        } else {
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return m_refs.AddRefImpl(); }
    ULONG Release() override { return m_refs.ReleaseImpl(this); }

    // Compared with the current core's document, so after MoveInto the node is judged against its
    // new document.
    bool IsDocument() const { return m_node == reinterpret_cast<xmlNodePtr>(m_core->doc); }
    xmlNodePtr Node() const { return m_node; }
    const std::shared_ptr<CDocCore>& Core() const { return m_core; }

    // IXMLDOMNode
    HRESULT get_nodeType(DOMNodeType* type) override {
        if (!type) return E_POINTER;
        // Kinds without a case, such as DTD, entity reference or fragment nodes, become
        // NODE_INVALID while the call still succeeds.
        switch (m_node->type) {
            case XML_ELEMENT_NODE:
                *type = NODE_ELEMENT;
                break;
            case XML_ATTRIBUTE_NODE:
                *type = NODE_ATTRIBUTE;
                break;
            case XML_TEXT_NODE:
                *type = NODE_TEXT;
                break;
            case XML_CDATA_SECTION_NODE:
                *type = NODE_CDATA_SECTION;
                break;
            case XML_PI_NODE:
                *type = NODE_PROCESSING_INSTRUCTION;
                break;
            case XML_COMMENT_NODE:
                *type = NODE_COMMENT;
                break;
            case XML_DOCUMENT_NODE:
                *type = NODE_DOCUMENT;
                break;
            default:
                *type = NODE_INVALID;
        }
        return S_OK;
    }
    HRESULT get_nodeName(std::string* name) override {
        if (!name) return E_POINTER;
        switch (m_node->type) {
            case XML_TEXT_NODE:
                *name = "#text";
                break;
            case XML_CDATA_SECTION_NODE:
                *name = "#cdata-section";
                break;
            case XML_COMMENT_NODE:
                *name = "#comment";
                break;
            case XML_DOCUMENT_NODE:
                *name = "#document";
                break;
            // Elements, attributes and processing instructions. A namespace prefix is joined with
            // a colon, so an element item in prefix p reads "p:item".
            default:
                *name = (m_node->ns && m_node->ns->prefix) ? S(m_node->ns->prefix) + ":" + S(m_node->name)
                                                           : S(m_node->name);
        }
        return S_OK;
    }
    HRESULT get_baseName(std::string* name) override {
        if (!name) return E_POINTER;
        // Other kinds answer S_FALSE with an empty name.
        if (m_node->type != XML_ELEMENT_NODE && m_node->type != XML_ATTRIBUTE_NODE && m_node->type != XML_PI_NODE) {
            name->clear();
            return S_FALSE;
        }
        *name = S(m_node->name);
        // A colon can sit in the stored name itself when the node was created with a prefixed name
        // and no namespace URI (see createNode), so "p:item" still yields "item".
        size_t colon = name->find(':');
        if (colon != std::string::npos) name->erase(0, colon + 1);
        return S_OK;
    }
    HRESULT get_text(std::string* text) override {
        if (!text) return E_POINTER;
        xmlNodePtr n = m_node;
        // A document's text is its root element's text, and an empty document gives an empty
        // string.
        if (IsDocument()) n = xmlDocGetRootElement(m_core->doc);
        text->clear();
        if (!n) return S_OK;
        // xmlNodeGetContent joins all descendant text in order: <a>x<b>y</b></a> gives "xy".
        xmlChar* content = xmlNodeGetContent(n);
        *text = S(content);
        xmlFree(content);
        return S_OK;
    }
    HRESULT put_text(const std::string& text) override {
        switch (m_node->type) {
            case XML_ELEMENT_NODE: {
                // Old children are unlinked and parked with the core rather than freed, because
                // handles may still point into them. An empty string then leaves the element with
                // no children.
                while (xmlNodePtr c = m_node->children) {
                    xmlUnlinkNode(c);
                    m_core->AddOrphan(c);
                }
                if (!text.empty()) Link(m_node, xmlNewDocTextLen(m_core->doc, X(text), int(text.size())), nullptr);
                break;
            }
            case XML_ATTRIBUTE_NODE: {
                // An attribute's value is its text children. They are replaced by at most one new
                // text node, and by none for an empty string.
                xmlFreeNodeList(m_node->children);
                m_node->children = m_node->last = nullptr;
                if (!text.empty()) {
                    xmlNodePtr t = xmlNewDocTextLen(m_core->doc, X(text), int(text.size()));
                    t->parent = m_node;
                    m_node->children = m_node->last = t;
                }
                break;
            }
            case XML_TEXT_NODE:
            case XML_CDATA_SECTION_NODE:
            case XML_COMMENT_NODE:
            case XML_PI_NODE:
                xmlNodeSetContentLen(m_node, X(text), int(text.size()));
                break;
            default:
                // Documents and the remaining kinds cannot take text.
                return E_FAIL;
        }
        m_core->Changed();
        return S_OK;
    }
    HRESULT get_nodeValue(VARIANT* value) override {
        if (!value) return E_POINTER;
        // *value must hold a valid VARIANT, since it is cleared before writing. Elements and
        // documents give VT_NULL; other kinds give their text as a BSTR.
        VariantClear(value);
        if (m_node->type == XML_ELEMENT_NODE || m_node->type == XML_DOCUMENT_NODE) {
            value->vt = VT_NULL;
            return S_OK;
        }
        std::string text;
        get_text(&text);
        value->vt = VT_BSTR;
        value->bstrVal = Utf8ToBstr(text);
        return S_OK;
    }
    HRESULT put_nodeValue(const VARIANT& value) override {
        if (m_node->type == XML_ELEMENT_NODE || m_node->type == XML_DOCUMENT_NODE) return E_FAIL;
        CComVariant text;
        // Any VARIANT that converts to a string is accepted, so VT_I4 42 becomes "42". A failed
        // conversion returns its HRESULT unchanged.
        HRESULT hr = VariantChangeType(&text, &value, 0, VT_BSTR);
        if (FAILED(hr)) return hr;
        return put_text(BstrToUtf8(text.bstrVal));
    }
    HRESULT get_xml(std::string* xml) override {
        if (!xml) return E_POINTER;
        xml->clear();
        if (IsDocument()) {
            // A document is written as its top-level children, each followed by CR LF.
            for (xmlNodePtr c = m_node->children; c; c = c->next) *xml += Dump(m_core->doc, c) + "\r\n";
            return S_OK;
        }
        *xml = Dump(m_core->doc, m_node);
        // libxml2 writes an attribute with a leading blank, as ` x="1"`; the blank is dropped to
        // give `x="1"`.
        if (m_node->type == XML_ATTRIBUTE_NODE && !xml->empty() && (*xml)[0] == ' ') xml->erase(0, 1);
        return S_OK;
    }
    HRESULT get_parentNode(IXMLDOMNode** parent) override {
        if (!parent) return E_POINTER;
        // An attribute's parent here is its element, as libxml2 links it. The document has no
        // parent, which is answered with S_FALSE.
        return Out(m_core, m_node->type == XML_DOCUMENT_NODE ? nullptr : m_node->parent, parent);
    }
    HRESULT get_firstChild(IXMLDOMNode** child) override {
        if (!child) return E_POINTER;
        // An attribute's text children are not exposed as DOM children, so it reports none.
        return Out(m_core, m_node->type == XML_ATTRIBUTE_NODE ? nullptr : m_node->children, child);
    }
    HRESULT get_childNodes(IXMLDOMNodeList** children) override;
    HRESULT get_attributes(IXMLDOMNamedNodeMap** attributes) override;
    HRESULT get_ownerDocument(IXMLDOMDocument2** document) override {
        if (!document) return E_POINTER;
        *document = MakeComObject<CNode>(m_core, reinterpret_cast<xmlNodePtr>(m_core->doc)).Detach();
        return S_OK;
    }

    HRESULT insertBefore(IXMLDOMNode* newChild, IXMLDOMNode* refChild, IXMLDOMNode** out) override {
        if (out) *out = nullptr;
        // Only nodes of this implementation can be linked. Others are converted by ImportForeign,
        // and the call starts again with the copy.
        auto* child = dynamic_cast<CNode*>(newChild);
        if (!child && newChild) {
            // A node of another implementation (another copy of this code,
            // in a library the program loaded) arrives as a copy.
            CComPtr<IXMLDOMNode> copy;
            HRESULT hr = ImportForeign(newChild, &copy);
            return FAILED(hr) ? hr : insertBefore(copy, refChild, out);
        }
        auto* ref = refChild ? dynamic_cast<CNode*>(refChild) : nullptr;
        // refChild, when given, must be one of these nodes and, as checked below, a direct child
        // of this node.
        if (!child || (refChild && !ref)) return E_INVALIDARG;
        // Only elements and the document take children.
        if (m_node->type != XML_ELEMENT_NODE && !IsDocument()) return E_FAIL;
        xmlNodePtr before = ref ? ref->m_node : nullptr;
        if (before && before->parent != m_node) return E_INVALIDARG;
        xmlNodePtr n = child->m_node;
        const xmlElementType t = n->type;
        if (t == XML_ATTRIBUTE_NODE || t == XML_DOCUMENT_NODE) return E_INVALIDARG;
        if (IsDocument()) {
            // The document accepts no text at the top level, and a second root element is refused.
            // Re-inserting the current root is allowed, since root then equals n.
            if (t == XML_TEXT_NODE || t == XML_CDATA_SECTION_NODE) return E_FAIL;
            xmlNodePtr root = xmlDocGetRootElement(m_core->doc);
            if (t == XML_ELEMENT_NODE && root && root != n) return E_FAIL;
        }
        bool wasTop = false;  // the top element of its own document: no outside namespaces
        // A node from another document is moved when MoveInto allows it, so the caller's handle
        // keeps naming the inserted node. Otherwise a deep copy is inserted, and only the returned
        // handle names it.
        if (child->m_core != m_core) {
            if (child->MoveInto(m_core, wasTop)) {
                n = child->m_node;
            } else {
                n = xmlDocCopyNode(n, m_core->doc, 1);
                if (!n) return E_FAIL;
            }
        } else {
            // Inserting a node before itself leaves the tree as it was.
            if (n == before) return Out(m_core, n, out);
            // Walking up from this node refuses a child that is this node or one of its ancestors,
            // which would make a cycle.
            for (xmlNodePtr a = m_node; a; a = a->parent)
                if (a == n) return E_INVALIDARG;  // into itself
            // Unlinking first lets the node move within this document.
            if (n->parent) xmlUnlinkNode(n);
        }
        Link(m_node, n, before);
        if (child->m_core->hasNamespaces) m_core->hasNamespaces = true;
        // xmlReconciliateNs declares the namespaces the subtree uses but no longer sees from its
        // new place. It runs only when the document may hold namespaces and the node carries any
        // namespace data or children.
        if (m_core->hasNamespaces && !wasTop && (n->ns || n->nsDef || n->children)) xmlReconciliateNs(m_core->doc, n);
        m_core->Changed();
        return Out(m_core, n, out);
    }
    HRESULT appendChild(IXMLDOMNode* newChild, IXMLDOMNode** out) override {
        return insertBefore(newChild, nullptr, out);
    }
    HRESULT removeChild(IXMLDOMNode* oldChild, IXMLDOMNode** out) override {
        if (out) *out = nullptr;
        auto* child = dynamic_cast<CNode*>(oldChild);
        // Only a direct child of this node from the same document can be removed, and never an
        // attribute.
        if (!child || child->m_core != m_core || child->m_node->parent != m_node ||
            child->m_node->type == XML_ATTRIBUTE_NODE)
            return E_INVALIDARG;
        xmlNodePtr n = child->m_node;
        xmlUnlinkNode(n);
        m_core->Changed();
        HRESULT hr = Out(m_core, n, out);  // hold it before it can be collected
        // The detached node is parked with the core instead of being freed.
        m_core->AddOrphan(n);
        return hr;
    }
    HRESULT replaceChild(IXMLDOMNode* newChild, IXMLDOMNode* oldChild, IXMLDOMNode** out) override {
        if (out) *out = nullptr;
        auto* old = dynamic_cast<CNode*>(oldChild);
        if (!old || old->m_core != m_core || old->m_node->parent != m_node) return E_INVALIDARG;
        // Replacing a node with itself changes nothing and returns it.
        if (newChild == oldChild) return Out(m_core, old->m_node, out);
        // Holds the old node's handle so `old` stays valid for the rest of the call.
        CComPtr<IXMLDOMNode> keepOld(oldChild);
        // A document's root element cannot go through insertBefore, which refuses a second root,
        // so it is swapped in place instead.
        HRESULT hr = IsDocument() && old->m_node->type == XML_ELEMENT_NODE ? ReplaceDocumentElement(newChild, old)
                                                                           : insertBefore(newChild, oldChild, nullptr);
        if (FAILED(hr)) return hr;
        // After an ordinary insert the old node is still a child and is removed here.
        // ReplaceDocumentElement has already detached it, so in that case it is only returned.
        if (old->m_node->parent == m_node) return removeChild(oldChild, out);
        return Out(m_core, old->m_node, out);
    }
    HRESULT cloneNode(bool deep, IXMLDOMNode** clone) override {
        if (!clone) return E_POINTER;
        *clone = nullptr;
        // A document clone gets a new core with its own xmlDoc copy and keeps the selection
        // namespaces and the namespace flag. A shallow copy has no children.
        if (IsDocument()) {
            xmlDocPtr copy = xmlCopyDoc(m_core->doc, deep ? 1 : 0);
            if (!copy) return E_FAIL;
            auto core = std::make_shared<CDocCore>(copy);
            core->namespaces = m_core->namespaces;
            core->hasNamespaces = m_core->hasNamespaces.load();
            return Out(core, reinterpret_cast<xmlNodePtr>(copy), clone);
        }
        // Mode 2 of xmlDocCopyNode copies attributes and namespaces without children, so a shallow
        // element clone keeps its attributes. An attribute is copied on its own.
        xmlNodePtr n = m_node->type == XML_ATTRIBUTE_NODE
                           ? reinterpret_cast<xmlNodePtr>(xmlCopyProp(nullptr, reinterpret_cast<xmlAttrPtr>(m_node)))
                           : xmlDocCopyNode(m_node, m_core->doc, deep ? 1 : 2);
        if (!n) return E_FAIL;
        n->parent = nullptr;
        // The clone stays detached in this document, parked with the core until it is inserted.
        HRESULT hr = Out(m_core, n, clone);
        m_core->AddOrphan(n);
        return hr;
    }

    HRESULT Select(const std::string& xpath, std::vector<xmlNodePtr>& nodes) {
        // Evaluates with this node as context, so relative paths start here. Prefixes set by
        // setProperty("SelectionNamespaces") are registered, and libxml2's error output is
        // silenced.
        xmlXPathContextPtr ctx = xmlXPathNewContext(m_core->doc);
        if (!ctx) return E_FAIL;
        ctx->node = m_node;
        ctx->error = SilentStructured;
        for (const auto& [prefix, uri] : m_core->namespaces) xmlXPathRegisterNs(ctx, X(prefix), X(uri));
        xmlXPathObjectPtr res = xmlXPathEvalExpression(X(xpath), ctx);
        HRESULT hr = S_OK;
        // A syntax error gives E_INVALIDARG, and a non-node result such as count(*) gives E_FAIL.
        // An empty node set is S_OK with nothing added.
        if (!res) {
            hr = E_INVALIDARG;
        } else if (res->type != XPATH_NODESET) {
            hr = E_FAIL;
        } else if (res->nodesetval) {
            for (int i = 0; i < res->nodesetval->nodeNr; ++i) {
                xmlNodePtr n = res->nodesetval->nodeTab[i];
                // Namespace nodes are skipped: libxml2 returns them as xmlNs records, not tree
                // nodes a handle could wrap.
                if (n && n->type != XML_NAMESPACE_DECL) nodes.push_back(n);
            }
        }
        xmlXPathFreeObject(res);
        xmlXPathFreeContext(ctx);
        return hr;
    }
    HRESULT selectSingleNode(const std::string& xpath, IXMLDOMNode** node) override {
        if (!node) return E_POINTER;
        *node = nullptr;
        std::vector<xmlNodePtr> nodes;
        HRESULT hr = Select(xpath, nodes);
        if (FAILED(hr)) return hr;
        // The first node of the set, which libxml2 sorts in document order. No match gives
        // S_FALSE.
        return Out(m_core, nodes.empty() ? nullptr : nodes.front(), node);
    }
    HRESULT selectNodes(const std::string& xpath, IXMLDOMNodeList** list) override;

    HRESULT getAttribute(const std::string& name, std::string* value) override {
        if (!value) return E_POINTER;
        value->clear();
        // Only elements have attributes; any other node gives E_FAIL. A missing attribute gives
        // S_FALSE and an empty value.
        if (m_node->type != XML_ELEMENT_NODE) return E_FAIL;
        xmlAttrPtr a = xmlHasProp(m_node, X(name));
        if (!a) return S_FALSE;
        xmlChar* v = xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(a));
        *value = S(v);
        xmlFree(v);
        return S_OK;
    }
    HRESULT setAttribute(const std::string& name, const std::string& value) override {
        if (m_node->type != XML_ELEMENT_NODE) return E_FAIL;
        // The name is checked first. xmlSetProp then replaces an attribute of the same name or
        // adds one.
        if (!IsValidXmlName(name)) return E_INVALIDARG;
        if (!xmlSetProp(m_node, X(name), X(value))) return E_FAIL;
        m_core->Changed();
        return S_OK;
    }

    HRESULT Transform(IXMLDOMNode* stylesheet, xmlDocPtr& result, StylePtr& style);
    HRESULT transformNode(IXMLDOMNode* stylesheet, std::string* text) override {
        if (!text) return E_POINTER;
        xmlDocPtr result = nullptr;
        StylePtr style;
        HRESULT hr = Transform(stylesheet, result, style);
        if (FAILED(hr)) return hr;
        xmlChar* buf = nullptr;
        int len = 0;
        // xsltSaveResultToString writes the result as the stylesheet's xsl:output asks, so method,
        // encoding and indentation come from the sheet. `style` keeps the compiled sheet alive
        // even if the core's cache is replaced meanwhile.
        int rc = xsltSaveResultToString(&buf, &len, result, style.get());
        xmlFreeDoc(result);
        if (rc != 0) return E_FAIL;
        text->assign(buf ? reinterpret_cast<const char*>(buf) : "", size_t(len));
        xmlFree(buf);
        return S_OK;
    }
    HRESULT transformNodeToObject(IXMLDOMNode* stylesheet, IXMLDOMDocument2* resultDoc) override {
        auto* target = dynamic_cast<CNode*>(resultDoc);
        // The target must be a document of this implementation.
        if (!target || !target->IsDocument()) return E_INVALIDARG;
        xmlDocPtr result = nullptr;
        StylePtr style;
        HRESULT hr = Transform(stylesheet, result, style);
        if (FAILED(hr)) return hr;
        // The target is cleared only after the transform has succeeded, so a failing stylesheet
        // leaves it as it was.
        target->ClearDocument();
        target->m_core->hasNamespaces = true;  // a stylesheet may write any
        xmlNodePtr docNode = target->m_node;
        for (xmlNodePtr c = result->children; c; c = c->next) {
            // The DTD is not carried over. Every other top-level node is deep-copied into the
            // target's document before the result is freed.
            if (c->type == XML_DTD_NODE) continue;
            xmlNodePtr copy = xmlDocCopyNode(c, target->m_core->doc, 1);
            if (copy) Link(docNode, copy, nullptr);
        }
        xmlFreeDoc(result);
        target->m_core->Changed();
        return S_OK;
    }

    // IXMLDOMDocument2
    HRESULT get_documentElement(IXMLDOMNode** element) override {
        if (!element) return E_POINTER;
        // Only the document answers, and an empty document gives S_FALSE.
        if (!IsDocument()) return E_FAIL;
        return Out(m_core, xmlDocGetRootElement(m_core->doc), element);
    }
    HRESULT createElement(const std::string& name, IXMLDOMNode** element) override {
        // Elements made here have no namespace, and a prefixed name is kept whole as the local
        // name.
        return createNode(NODE_ELEMENT, name, std::string(), element);
    }
    HRESULT createAttribute(const std::string& name, IXMLDOMNode** attribute) override {
        return createNode(NODE_ATTRIBUTE, name, std::string(), attribute);
    }
    HRESULT createTextNode(const std::string& text, IXMLDOMNode** node) override {
        if (!node) return E_POINTER;
        *node = nullptr;
        if (!IsDocument()) return E_FAIL;
        // The text node, empty or not, stays detached until inserted.
        return Orphan(xmlNewDocTextLen(m_core->doc, X(text), int(text.size())), node);
    }
    HRESULT createProcessingInstruction(const std::string& target, const std::string& data,
                                        IXMLDOMNode** node) override {
        if (!node) return E_POINTER;
        *node = nullptr;
        if (!IsDocument()) return E_FAIL;
        if (!IsValidXmlName(target)) return E_INVALIDARG;
        return Orphan(xmlNewDocPI(m_core->doc, X(target), X(data)), node);
    }
    HRESULT createNode(DOMNodeType type, const std::string& name, const std::string& uri, IXMLDOMNode** node) override {
        if (!node) return E_POINTER;
        *node = nullptr;
        if (!IsDocument()) return E_FAIL;
        // Text and comments ignore `name` and start empty.
        if (type == NODE_TEXT) return createTextNode(std::string(), node);
        if (type == NODE_COMMENT) return Orphan(xmlNewDocComment(m_core->doc, BAD_CAST ""), node);
        // Other kinds, processing instructions among them, are refused here.
        if (type != NODE_ELEMENT && type != NODE_ATTRIBUTE) return E_INVALIDARG;
        if (!IsValidXmlName(name)) return E_INVALIDARG;
        // An attribute ignores `uri`.
        if (type == NODE_ATTRIBUTE)
            return Orphan(reinterpret_cast<xmlNodePtr>(xmlNewDocProp(m_core->doc, X(name), nullptr)), node);
        std::string prefix, local = name;
        size_t colon = name.find(':');
        // A prefix is split off only when a URI is given. ("p:item", a URI) makes local name item
        // with xmlns:p declared on the element itself, while ("p:item", empty) keeps "p:item" as
        // the name.
        if (!uri.empty() && colon != std::string::npos) {
            prefix = name.substr(0, colon);
            local = name.substr(colon + 1);
        }
        xmlNodePtr n = xmlNewDocNode(m_core->doc, nullptr, X(local), nullptr);
        if (!n) return E_OUTOFMEMORY;
        if (!uri.empty()) {
            // Marks the core so that later inserts reconcile namespaces.
            m_core->hasNamespaces = true;
            xmlNsPtr ns = xmlNewNs(n, X(uri), prefix.empty() ? nullptr : X(prefix));
            xmlSetNs(n, ns);
        }
        return Orphan(n, node);
    }
    HRESULT loadXML(const std::string& text, VARIANT_BOOL* ok) override {
        if (ok) *ok = VARIANT_FALSE;
        if (!IsDocument()) return E_FAIL;
        xmlDocPtr parsed = ParseSafely(text);
        // A parse failure returns S_FALSE with *ok false and leaves the document's old content in
        // place.
        if (!parsed) return S_FALSE;
        ClearDocument();
        // Any "xmlns" in the text, even inside content, turns on namespace reconciling for later
        // inserts.
        if (text.find("xmlns") != std::string::npos) m_core->hasNamespaces = true;
        while (xmlNodePtr c = parsed->children) {
            xmlUnlinkNode(c);
            // xmlSetTreeDoc rebinds each moved subtree to this document, so freeing `parsed` below
            // releases only its emptied shell.
            xmlSetTreeDoc(c, m_core->doc);
            Link(m_node, c, nullptr);
        }
        xmlFreeDoc(parsed);
        m_core->Changed();
        if (ok) *ok = VARIANT_TRUE;
        return S_OK;
    }
    HRESULT setProperty(const std::string& name, const VARIANT& value) override {
        if (!IsDocument()) return E_FAIL;
        // These two names are accepted with no effect. Any other name except SelectionNamespaces
        // gives E_INVALIDARG.
        if (name == "SelectionLanguage" || name == "NewParser") return S_OK;
        if (name != "SelectionNamespaces") return E_INVALIDARG;
        CComVariant text;
        if (FAILED(VariantChangeType(&text, &value, 0, VT_BSTR))) return E_INVALIDARG;
        // Declarations "xmlns:p='uri'" separated by blanks.
        std::vector<std::pair<std::string, std::string>> found;
        const std::string decls = BstrToUtf8(text.bstrVal);
        size_t i = 0;
        // Example: "xmlns:a='u1' xmlns:b='u2'" yields (a, u1) and (b, u2). The prefix runs from
        // after "xmlns:" to '=', and the value from after the opening quote to the matching quote.
        while ((i = decls.find("xmlns:", i)) != std::string::npos) {
            size_t eq = decls.find('=', i);
            // A malformed declaration returns E_INVALIDARG and keeps the previous list.
            if (eq == std::string::npos || eq + 1 >= decls.size()) return E_INVALIDARG;
            const char quote = decls[eq + 1];
            size_t end = decls.find(quote, eq + 2);
            if ((quote != '\'' && quote != '"') || end == std::string::npos) return E_INVALIDARG;
            found.emplace_back(decls.substr(i + 6, eq - i - 6), decls.substr(eq + 2, end - eq - 2));
            i = end + 1;
        }
        // The list is replaced as a whole, so a string without declarations clears it.
        m_core->namespaces = std::move(found);
        return S_OK;
    }
    // Accepted and ignored; loadXML parses before it returns.
    HRESULT put_async(VARIANT_BOOL) override { return S_OK; }
    HRESULT put_resolveExternals(VARIANT_BOOL) override { return S_OK; }

    // Takes this node (and its tree) out of its document into `target`'s,
    // when no other handle reaches into it and neither document shares
    // strings through a dictionary; this handle then belongs to `target`.
    // False (nothing changed) otherwise.
    bool MoveInto(const std::shared_ptr<CDocCore>& target, bool& wasTop) {
        // Attributes and documents are never moved.
        if (m_node->type == XML_ATTRIBUTE_NODE || m_node->type == XML_DOCUMENT_NODE) return false;
        // With a dictionary, node names may point into strings that a document's dictionary owns,
        // so such trees are copied instead.
        if (m_core->doc->dict || target->doc->dict) return false;
        {
            std::lock_guard<std::mutex> lock(m_core->mutex);
            // Refuses when another handle names this node (a count above 1) or when any handle
            // names a descendant, since those handles would keep the old core.
            for (const auto& h : m_core->handles) {
                if (h.first == m_node) {
                    if (h.second != 1) return false;
                    continue;
                }
                for (xmlNodePtr a = h.first; a; a = a->parent)
                    if (a == m_node) return false;
            }
            // The node leaves the source core's bookkeeping, so that core no longer counts or
            // parks it.
            m_core->orphans.erase(m_node);
            m_core->handles.erase(m_node);
            // wasTop tells insertBefore to skip namespace reconciling.
            wasTop = m_node->parent == reinterpret_cast<xmlNodePtr>(m_core->doc);
            if (m_node->parent) xmlUnlinkNode(m_node);
            m_core->Changed();
        }
        // Rebinds every node of the subtree to the target's document, after which this handle
        // registers with the target core.
        xmlSetTreeDoc(m_node, target->doc);
        // The source core is released only on return, after the node is held by the target.
        std::shared_ptr<CDocCore> source = std::move(m_core);
        m_core = target;
        m_core->Hold(m_node);
        return true;
    }

    // Removes every child of the document.
    void ClearDocument() {
        // Children are parked rather than freed, as put_text does for an element, because handles
        // may still name them.
        while (xmlNodePtr c = m_node->children) {
            xmlUnlinkNode(c);
            m_core->AddOrphan(c);
        }
        m_core->Changed();
    }

    // The compiled form of the stylesheet document, kept until it changes.
    StylePtr Compiled() {
        // styleMutex serializes compilation, so concurrent transforms with one stylesheet compile
        // it once per generation.
        std::lock_guard<std::mutex> lock(m_core->styleMutex);
        const uint64_t gen = m_core->generation;
        if (m_core->style && m_core->styleGeneration == gen) return m_core->style;
        // libxslt keeps the document it parses as part of the stylesheet and frees it with the
        // sheet, so a copy is compiled and this document stays editable.
        xmlDocPtr copy = xmlCopyDoc(m_core->doc, 1);
        if (!copy) return nullptr;
        xsltStylesheetPtr s = xsltParseStylesheetDoc(copy);
        // On failure the copy is freed and null is returned. The stale cache entry is left, and
        // the next call tries again.
        if (!s) {
            xmlFreeDoc(copy);
            return nullptr;
        }
        m_core->style = StylePtr(s, FreeStylesheet);
        m_core->styleGeneration = gen;
        return m_core->style;
    }

private:
    // A copy in this document of an element or text node of another
    // implementation, made from its XML text (parsed as safely as any).
    HRESULT ImportForeign(IXMLDOMNode* foreign, IXMLDOMNode** copy) {
        DOMNodeType type = NODE_INVALID;
        if (FAILED(foreign->get_nodeType(&type))) return E_INVALIDARG;
        // Text is taken as a string. An element is re-read from its XML text, and only that
        // parse's root is copied in. Other kinds are refused with E_INVALIDARG.
        if (type == NODE_TEXT) {
            std::string text;
            if (FAILED(foreign->get_text(&text))) return E_INVALIDARG;
            return Orphan(xmlNewDocTextLen(m_core->doc, X(text), int(text.size())), copy);
        }
        std::string xml;
        if (type != NODE_ELEMENT || FAILED(foreign->get_xml(&xml))) return E_INVALIDARG;
        xmlDocPtr parsed = ParseSafely(xml);
        xmlNodePtr root = parsed ? xmlDocGetRootElement(parsed) : nullptr;
        xmlNodePtr n = root ? xmlDocCopyNode(root, m_core->doc, 1) : nullptr;
        if (parsed) xmlFreeDoc(parsed);
        if (!n) return E_INVALIDARG;
        return Orphan(n, copy);
    }
    HRESULT Orphan(xmlNodePtr n, IXMLDOMNode** out) {
        // A null node from a failed libxml2 allocation gives E_OUTOFMEMORY. The handle is made
        // before the node is parked.
        if (!n) return E_OUTOFMEMORY;
        HRESULT hr = Out(m_core, n, out);
        m_core->AddOrphan(n);
        return hr;
    }
    HRESULT ReplaceDocumentElement(IXMLDOMNode* newChild, CNode* old) {
        auto* child = dynamic_cast<CNode*>(newChild);
        // The new root must be an element of this implementation. A root from another document is
        // always copied, never moved.
        if (!child || child->m_node->type != XML_ELEMENT_NODE) return E_INVALIDARG;
        xmlNodePtr n = child->m_node;
        if (child->m_core != m_core) {
            n = xmlDocCopyNode(n, m_core->doc, 1);
            if (!n) return E_FAIL;
        } else if (n->parent) {
            xmlUnlinkNode(n);
        }
        // The new root takes the old one's position among the document's children. The old root is
        // then parked, so handles to it stay usable.
        Link(m_node, n, old->m_node);
        xmlUnlinkNode(old->m_node);
        m_core->AddOrphan(old->m_node);
        m_core->Changed();
        return S_OK;
    }

    // Owner of the document. MoveInto can swap it, so each use reads it afresh.
    std::shared_ptr<CDocCore> m_core;
    xmlNodePtr m_node;
    CComRefCount m_refs;
};

// A fixed list of nodes, each held while the list lives.
class CNodeList final : public IXMLDOMNodeList {
public:
    CNodeList(std::shared_ptr<CDocCore> core, std::vector<xmlNodePtr> nodes)
        : m_core(std::move(core)), m_nodes(std::move(nodes)) {
        for (xmlNodePtr n : m_nodes) m_core->Hold(n);
    }
    ~CNodeList() override {
        for (xmlNodePtr n : m_nodes) m_core->Drop(n);
    }
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        return QueryOneInterface<IXMLDOMNodeList>(this, IID_IXMLDOMNodeList, riid, ppv);
    }
    ULONG AddRef() override { return m_refs.AddRefImpl(); }
    ULONG Release() override { return m_refs.ReleaseImpl(this); }
    HRESULT get_length(long* length) override {
        if (!length) return E_POINTER;
        *length = long(m_nodes.size());
        return S_OK;
    }
    HRESULT get_item(long index, IXMLDOMNode** node) override {
        if (!node) return E_POINTER;
        *node = nullptr;
        // Out-of-range indexes give S_FALSE with a null node, which loops use as their end.
        if (index < 0 || size_t(index) >= m_nodes.size()) return S_FALSE;
        return CNode::Out(m_core, m_nodes[size_t(index)], node);
    }

private:
    std::shared_ptr<CDocCore> m_core;
    std::vector<xmlNodePtr> m_nodes;
    CComRefCount m_refs;
};

// Keeps a reference to its element's handle and walks the live attribute chain on each call.
// Changes therefore show at once, and indexes shift after a removal.
class CAttributeMap final : public IXMLDOMNamedNodeMap {
public:
    explicit CAttributeMap(CComPtr<CNode> element) : m_element(std::move(element)) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        return QueryOneInterface<IXMLDOMNamedNodeMap>(this, IID_IXMLDOMNamedNodeMap, riid, ppv);
    }
    ULONG AddRef() override { return m_refs.AddRefImpl(); }
    ULONG Release() override { return m_refs.ReleaseImpl(this); }

    HRESULT get_length(long* length) override {
        if (!length) return E_POINTER;
        long n = 0;
        for (xmlAttrPtr a = Element()->properties; a; a = a->next) ++n;
        *length = n;
        return S_OK;
    }
    HRESULT get_item(long index, IXMLDOMNode** node) override {
        if (!node) return E_POINTER;
        *node = nullptr;
        xmlAttrPtr a = Element()->properties;
        for (long i = 0; a && i < index; ++i) a = a->next;
        // A negative index gives no node and S_FALSE, as an index past the end does.
        if (index < 0) a = nullptr;
        return CNode::Out(m_element->Core(), reinterpret_cast<xmlNodePtr>(a), node);
    }
    HRESULT getNamedItem(const std::string& name, IXMLDOMNode** attribute) override {
        if (!attribute) return E_POINTER;
        // A missing name gives S_FALSE with a null node.
        return CNode::Out(m_element->Core(), reinterpret_cast<xmlNodePtr>(xmlHasProp(Element(), X(name))), attribute);
    }
    HRESULT setNamedItem(IXMLDOMNode* attribute, IXMLDOMNode** out) override {
        if (out) *out = nullptr;
        auto* attr = dynamic_cast<CNode*>(attribute);
        if (!attr || attr->Node()->type != XML_ATTRIBUTE_NODE) return E_INVALIDARG;
        xmlNodePtr n = attr->Node();
        const auto& core = m_element->Core();
        // An attribute already on this element is returned unchanged.
        if (n->parent == Element()) return CNode::Out(core, n, out);
        // An attribute from another document is copied and the copy attached, so the caller's
        // handle keeps naming the original. Within this document, an attribute still attached
        // elsewhere is refused.
        if (attr->Core() != core) {
            n = reinterpret_cast<xmlNodePtr>(xmlCopyProp(nullptr, reinterpret_cast<xmlAttrPtr>(n)));
            if (!n) return E_FAIL;
            xmlSetTreeDoc(n, core->doc);
        } else if (n->parent) {
            return E_INVALIDARG;  // an attribute of another element
        }
        // A same-named attribute is replaced: it is detached and parked with the core.
        if (xmlAttrPtr same = xmlHasProp(Element(), n->name)) {
            xmlUnlinkNode(reinterpret_cast<xmlNodePtr>(same));
            core->AddOrphan(reinterpret_cast<xmlNodePtr>(same));
        }
        LinkAttribute(Element(), reinterpret_cast<xmlAttrPtr>(n));
        core->Changed();
        return CNode::Out(core, n, out);
    }
    HRESULT removeNamedItem(const std::string& name, IXMLDOMNode** removed) override {
        if (removed) *removed = nullptr;
        xmlAttrPtr a = xmlHasProp(Element(), X(name));
        // A missing name gives S_FALSE.
        if (!a) return S_FALSE;
        const auto& core = m_element->Core();
        auto n = reinterpret_cast<xmlNodePtr>(a);
        xmlUnlinkNode(n);
        core->Changed();
        HRESULT hr = CNode::Out(core, n, removed);
        core->AddOrphan(n);
        return hr;
    }

private:
    xmlNodePtr Element() const { return m_element->Node(); }
    CComPtr<CNode> m_element;
    CComRefCount m_refs;
};

HRESULT CNode::get_childNodes(IXMLDOMNodeList** children) {
    if (!children) return E_POINTER;
    std::vector<xmlNodePtr> nodes;
    // An attribute's text children are not listed. Every other node lists its direct children as
    // they are at this moment.
    if (m_node->type != XML_ATTRIBUTE_NODE)
        for (xmlNodePtr c = m_node->children; c; c = c->next) nodes.push_back(c);
    *children = MakeComObject<CNodeList>(m_core, std::move(nodes)).Detach();
    return S_OK;
}

HRESULT CNode::get_attributes(IXMLDOMNamedNodeMap** attributes) {
    if (!attributes) return E_POINTER;
    *attributes = nullptr;
    // Only elements have a map; other nodes give S_FALSE and null.
    if (m_node->type != XML_ELEMENT_NODE) return S_FALSE;
    *attributes = MakeComObject<CAttributeMap>(CComPtr<CNode>(this)).Detach();
    return S_OK;
}

HRESULT CNode::selectNodes(const std::string& xpath, IXMLDOMNodeList** list) {
    if (!list) return E_POINTER;
    *list = nullptr;
    std::vector<xmlNodePtr> nodes;
    HRESULT hr = Select(xpath, nodes);
    if (FAILED(hr)) return hr;
    *list = MakeComObject<CNodeList>(m_core, std::move(nodes)).Detach();
    return S_OK;
}

// Discards libxslt's messages; failure is judged from the context state afterwards.
void SilentTransformError(void*, const char*, ...) {}

HRESULT CNode::Transform(IXMLDOMNode* stylesheet, xmlDocPtr& result, StylePtr& style) {
    auto* sheet = dynamic_cast<CNode*>(stylesheet);
    // Any node of a stylesheet document may be passed, and its whole owner document is compiled.
    if (!sheet) return E_INVALIDARG;
    CComPtr<IXMLDOMDocument2> sheetDoc;
    sheet->get_ownerDocument(&sheetDoc);
    style = static_cast<CNode*>(sheetDoc.Get())->Compiled();
    if (!style) return E_FAIL;

    // A node other than the document is transformed as the top of a
    // document of its own.
    xmlDocPtr source = m_core->doc;
    xmlDocPtr temporary = nullptr;
    // A non-document node is deep-copied as the only top-level node of a temporary document. The
    // sheet therefore sees it as the root element and sees none of its ancestors.
    if (!IsDocument()) {
        temporary = xmlNewDoc(BAD_CAST "1.0");
        xmlNodePtr copy = xmlDocCopyNode(m_node, temporary, 1);
        // Attributes cannot be transformed alone.
        if (!copy || copy->type == XML_ATTRIBUTE_NODE) {
            if (copy) xmlFreeNode(copy);
            xmlFreeDoc(temporary);
            return E_FAIL;
        }
        Link(reinterpret_cast<xmlNodePtr>(temporary), copy, nullptr);
        source = temporary;
    }
    xsltTransformContextPtr ctx = xsltNewTransformContext(style.get(), source);
    if (!ctx) {
        xmlFreeDoc(temporary);
        return E_FAIL;
    }
    // The shared security preferences apply to every transform.
    xsltSetCtxtSecurityPrefs(g_prefs, ctx);
    xsltSetTransformErrorFunc(ctx, nullptr, SilentTransformError);
    {
        // libxml2 writes a number that is not whole (a team's 7.5 blocks)
        // with printf: in the user's locale it would be "7,5".
        CCLocaleScope numbers;
        result = xsltApplyStylesheetUser(style.get(), source, nullptr, nullptr, nullptr, ctx);
    }
    // A result produced while the context ended in an error state is discarded.
    const bool ok = result && ctx->state == XSLT_STATE_OK;
    xsltFreeTransformContext(ctx);
    // The temporary copy is freed only after the context that refers to it.
    if (temporary) xmlFreeDoc(temporary);
    if (!ok) {
        if (result) xmlFreeDoc(result);
        result = nullptr;
        return E_FAIL;
    }
    return S_OK;
}

}  // namespace

// Each document gets its own core. A failed xmlDoc allocation gives E_OUTOFMEMORY.
HRESULT CreateXmlDocument(IXMLDOMDocument2** document) {
    if (!document) return E_POINTER;
    auto core = std::make_shared<CDocCore>();
    if (!core->doc) return E_OUTOFMEMORY;
    *document = MakeComObject<CNode>(core, reinterpret_cast<xmlNodePtr>(core->doc)).Detach();
    return S_OK;
}

HRESULT AppendElementWithAttributes(IXMLDOMNode* parent, const std::string& name,
                                    const std::vector<std::pair<const std::string*, std::string>>& attributes) {
    // Builds the element and its attributes in one pass under an element of this implementation.
    // Names are used as given, without IsValidXmlName, so callers pass checked names. Each
    // attribute name pointer must be non-null.
    auto* p = dynamic_cast<CNode*>(parent);
    if (!p || p->Node()->type != XML_ELEMENT_NODE) return E_INVALIDARG;
    xmlDocPtr doc = p->Core()->doc;
    xmlNodePtr element = xmlNewDocNode(doc, nullptr, X(name), nullptr);
    if (!element) return E_OUTOFMEMORY;
    xmlAttrPtr last = nullptr;
    for (const auto& [attrName, value] : attributes) {
        xmlAttrPtr a = xmlNewDocProp(doc, X(*attrName), nullptr);
        // An attribute that libxml2 cannot allocate is left out, and the rest are still added.
        if (!a) continue;
        xmlNodePtr text = xmlNewDocTextLen(doc, X(value), static_cast<int>(value.size()));
        // The value becomes the attribute's single text child, the same layout put_text keeps.
        a->children = a->last = text;
        if (text) text->parent = reinterpret_cast<xmlNodePtr>(a);
        a->parent = element;
        // Chaining by hand keeps the input order.
        if (last) {
            last->next = a;
            a->prev = last;
        } else {
            element->properties = a;
        }
        last = a;
    }
    Link(p->Node(), element, nullptr);
    // One Changed call covers the whole element.
    p->Core()->Changed();
    return S_OK;
}

HRESULT SetChildElementAttribute(IXMLDOMNode* parent, long index, const std::string& name, const std::string& value) {
    auto* p = dynamic_cast<CNode*>(parent);
    if (!p || index < 0) return E_INVALIDARG;
    // Only element children count for the index: among [text, <a>, comment, <b>], index 1 picks
    // <b>.
    xmlNodePtr child = p->Node()->type == XML_ATTRIBUTE_NODE ? nullptr : p->Node()->children;
    for (long i = 0; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE) continue;
        // i is compared before it grows, so it counts the elements seen before this one.
        if (i++ == index) break;
    }
    // An index past the last element child, or a parent with no children, gives E_INVALIDARG.
    if (!child) return E_INVALIDARG;
    if (!IsValidXmlName(name)) return E_INVALIDARG;
    if (!xmlSetProp(child, X(name), X(value))) return E_FAIL;
    p->Core()->Changed();
    return S_OK;
}

bool IsValidXmlName(const std::string& name) {
    // An embedded NUL would cut the name short when passed to libxml2, so it is refused outright.
    if (name.empty() || name.find('\0') != std::string::npos) return false;
    XmlInit();
    // Flag 0 refuses leading and trailing blanks. A colon is allowed, so "p:item" passes.
    return xmlValidateName(X(name), 0) == 0;
}
