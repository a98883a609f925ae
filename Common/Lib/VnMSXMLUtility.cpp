/*
 * Copies, renames and edits nodes and attributes through the IXMLDOMNode interfaces of XmlDom.
 * Helpers that make a node first find the owner document with OwnerOf and call its createNode.
 * They then fill the new node with CopyAttributes and CopyChildNodes, which deep-clone one item at
 * a time from a snapshot child list or the element's attribute map. New nodes are returned
 * detached, and the caller inserts them. Attribute helpers go through the element's attribute map,
 * and SetAttributeValue falls back to AddAttribute when the name is absent.
 */
#include "Common/Lib/VnMSXMLUtility.h"

namespace {

// Stylesheet text, loaded into a fresh document on every call of CopyNodeByIdentityXsl. It
// rebuilds each element and attribute under its local-name(), so no namespace survives the copy.
const char kIdentityXsl[] =
    "<?xml version=\"1.0\"?>"
    "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
    "<xsl:output method=\"xml\" indent=\"yes\" encoding=\"UTF-8\"/>"
    "<xsl:template match=\"/\"><xsl:apply-templates/></xsl:template>"
    "<xsl:template match=\"*\">"
    "<xsl:element name=\"{local-name()}\">"
    "<xsl:for-each select=\"@*\"><xsl:attribute name=\"{local-name()}\"><xsl:value-of select=\".\"/>"
    "</xsl:attribute></xsl:for-each>"
    "<xsl:apply-templates select=\"*\"/>"
    "<xsl:value-of select=\"text()\"/>"
    "</xsl:element>"
    "</xsl:template>"
    "</xsl:stylesheet>";

// Gives the document that can create nodes for `node`. A document node is asked for its own
// IXMLDOMDocument2 interface, and any other node for its owner. The result is null when either
// call fails, and each caller tests for that before createNode.
CComPtr<IXMLDOMDocument2> OwnerOf(IXMLDOMNode* node) {
    CComPtr<IXMLDOMDocument2> doc;
    DOMNodeType type = NODE_INVALID;
    node->get_nodeType(&type);
    if (type == NODE_DOCUMENT)
        node->QueryInterface(IID_IXMLDOMDocument2, reinterpret_cast<void**>(&doc));
    else
        node->get_ownerDocument(&doc);
    return doc;
}

}  // namespace

int CVnMSXMLUtility::CopyNodeByIdentityXsl(IXMLDOMNode* source, IXMLDOMNode** out) {
    // A non-empty *out is refused rather than overwritten, so a reference the caller holds is
    // never lost.
    if (!source || !out || *out) return 0;
    CComPtr<IXMLDOMDocument2> sheet, result;
    VARIANT_BOOL ok = VARIANT_FALSE;
    // `ok` is checked as well, because loadXML reports a parse failure as S_FALSE, which FAILED
    // does not catch.
    if (FAILED(CreateXmlDocument(&sheet)) || FAILED(sheet->loadXML(kIdentityXsl, &ok)) || !ok) return 0;
    if (FAILED(CreateXmlDocument(&result))) return 0;
    if (FAILED(source->transformNodeToObject(sheet, result))) return 0;
    // The copy is the first child of the result document, picked by XPath from its root. The
    // node's handle keeps that document's core alive after `result` is released. If the transform
    // produced nothing, selectSingleNode returns S_FALSE, so this still returns 1 with *out null.
    return FAILED(result->selectSingleNode("/child::node()", out)) ? 0 : 1;
}

int CVnMSXMLUtility::CopyAttributes(IXMLDOMNode* source, IXMLDOMNode* target) {
    if (!source || !target) return 0;
    CComPtr<IXMLDOMNamedNodeMap> from, to;
    // The test is != S_OK rather than FAILED: get_attributes answers S_FALSE with no map for
    // anything but an element, so a non-element source or target gives 0.
    if (source->get_attributes(&from) != S_OK || target->get_attributes(&to) != S_OK) return 0;
    long n = 0;
    from->get_length(&n);
    // Each clone goes through setNamedItem, which replaces a same-named attribute already on the
    // target. On a failure, the attributes copied so far stay on the target.
    for (long i = 0; i < n; ++i) {
        CComPtr<IXMLDOMNode> attr, clone;
        if (from->get_item(i, &attr) != S_OK || FAILED(attr->cloneNode(true, &clone))) return 0;
        if (FAILED(to->setNamedItem(clone, nullptr))) return 0;
    }
    return 1;
}

int CVnMSXMLUtility::CopyChildNodes(IXMLDOMNode* source, IXMLDOMNode* target) {
    if (!source || !target) return 0;
    CComPtr<IXMLDOMNodeList> children;
    if (FAILED(source->get_childNodes(&children))) return 0;
    long n = 0;
    children->get_length(&n);
    // The child list is a snapshot taken once, so appending into the target cannot change n, even
    // when target is source. Clones keep the source order, and a failure stops part way, keeping
    // what was already appended.
    for (long i = 0; i < n; ++i) {
        CComPtr<IXMLDOMNode> child, clone;
        if (children->get_item(i, &child) != S_OK || FAILED(child->cloneNode(true, &clone))) return 0;
        if (FAILED(target->appendChild(clone, nullptr))) return 0;
    }
    return 1;
}

int CVnMSXMLUtility::RenameNode(IXMLDOMNode* source, const std::string& name, const std::string& namespaceURI,
                                IXMLDOMNode** out) {
    if (!source || !out) return 0;
    // The new node is made in the source's own document and with the source's type. XmlDom's
    // createNode accepts only elements, attributes, text and comments, so other types give 0.
    CComPtr<IXMLDOMDocument2> doc = OwnerOf(source);
    DOMNodeType type = NODE_INVALID;
    source->get_nodeType(&type);
    if (!doc || FAILED(doc->createNode(type, name, namespaceURI, out)) || !*out) return 0;
    // Only elements carry attributes; for every type the children are then deep-copied. When a
    // later step fails, *out still holds the partly built node.
    if (type == NODE_ELEMENT && !CopyAttributes(source, *out)) return 0;
    return CopyChildNodes(source, *out);
}

int CVnMSXMLUtility::CopyWithNewChildNames(IXMLDOMNode* source, const std::string& childName,
                                           const std::string& namespaceURI, IXMLDOMNode** out) {
    if (!source || !out) return 0;
    CComPtr<IXMLDOMDocument2> doc = OwnerOf(source);
    DOMNodeType type = NODE_INVALID;
    std::string baseName;
    source->get_nodeType(&type);
    source->get_baseName(&baseName);
    // The outer node takes the source's name without any prefix and is placed in namespaceURI.
    // Only the children are rebuilt below it.
    if (!doc || FAILED(doc->createNode(type, baseName, namespaceURI, out)) || !*out) return 0;
    CComPtr<IXMLDOMNodeList> children;
    if (FAILED(source->get_childNodes(&children))) return 0;
    long n = 0;
    children->get_length(&n);
    // Each child is recreated under childName. Example: <list><a x="1">t</a>hi</list> with "item"
    // gives <list><item x="1">t</item>hi</list>, because the text child stays a text node and its
    // name is ignored.
    for (long i = 0; i < n; ++i) {
        CComPtr<IXMLDOMNode> child, renamed;
        DOMNodeType childType = NODE_INVALID;
        if (children->get_item(i, &child) != S_OK) return 0;
        child->get_nodeType(&childType);
        if (FAILED(doc->createNode(childType, childName, namespaceURI, &renamed)) || !renamed) return 0;
        if (childType == NODE_ELEMENT && !CopyAttributes(child, renamed)) return 0;
        if (!CopyChildNodes(child, renamed)) return 0;
        // createNode makes text nodes empty, and a text node has no children to copy, so its
        // content is set here.
        if (childType == NODE_TEXT) {
            std::string text;
            child->get_text(&text);
            renamed->put_text(text);
        }
        if (FAILED((*out)->appendChild(renamed, nullptr))) return 0;
    }
    return 1;
}

int CVnMSXMLUtility::GetAttributeNode(IXMLDOMNode* node, const std::string& name, IXMLDOMNode** out) {
    // *out is cleared first, and 1 is returned whether or not the attribute exists, so callers
    // test *out. Because *out is overwritten, it must not hold a reference on entry.
    if (!node || !out) return 0;
    *out = nullptr;
    CComPtr<IXMLDOMNamedNodeMap> attrs;
    // For a non-element, no map comes back, so *out stays null.
    if (node->get_attributes(&attrs) == S_OK) attrs->getNamedItem(name, out);
    return 1;
}

int CVnMSXMLUtility::GetAttributeValue(IXMLDOMNode* node, const std::string& name, VARIANT* out) {
    if (!node || !out) return 0;
    CComPtr<IXMLDOMNode> attr;
    // An absent attribute gives 0. get_nodeValue clears *out before writing a BSTR, so *out must
    // be an initialized VARIANT.
    GetAttributeNode(node, name, &attr);
    if (!attr) return 0;
    return SUCCEEDED(attr->get_nodeValue(out)) ? 1 : 0;
}

int CVnMSXMLUtility::AddAttribute(IXMLDOMNode* element, const std::string& name, const std::string& namespaceURI,
                                  const VARIANT& value) {
    if (!element) return 0;
    CComPtr<IXMLDOMDocument2> doc = OwnerOf(element);
    CComPtr<IXMLDOMNode> attr;
    CComPtr<IXMLDOMNamedNodeMap> attrs;
    // The attribute is built and given its value before it is attached; setNamedItem then replaces
    // any attribute of the same name. put_nodeValue converts the VARIANT to text, so VT_I4 42 is
    // stored as "42".
    if (!doc || FAILED(doc->createNode(NODE_ATTRIBUTE, name, namespaceURI, &attr))) return 0;
    if (FAILED(attr->put_nodeValue(value))) return 0;
    if (element->get_attributes(&attrs) != S_OK) return 0;
    return SUCCEEDED(attrs->setNamedItem(attr, nullptr)) ? 1 : 0;
}

int CVnMSXMLUtility::SetAttributeValue(IXMLDOMNode* element, const std::string& name, const VARIANT& value) {
    if (!element) return 0;
    CComPtr<IXMLDOMNode> attr;
    GetAttributeNode(element, name, &attr);
    // An absent attribute is added without a namespace. An existing one keeps its node and only
    // its value changes.
    if (!attr) return AddAttribute(element, name, std::string(), value);
    return SUCCEEDED(attr->put_nodeValue(value)) ? 1 : 0;
}

HRESULT CVnMSXMLUtility::LoadXmlString(const std::string& xml, IXMLDOMDocument2** out) {
    if (!out) return E_INVALIDARG;
    // Any document already in *out is released and the pointer cleared on entry, so after any
    // failure the caller holds null rather than the old document.
    if (*out) (*out)->Release();
    *out = nullptr;
    CComPtr<IXMLDOMDocument2> doc;
    VARIANT_BOOL ok = VARIANT_FALSE;
    if (FAILED(CreateXmlDocument(&doc))) return E_FAIL;
    // XmlDom accepts both settings and does nothing with them.
    doc->put_async(VARIANT_FALSE);
    doc->put_resolveExternals(VARIANT_FALSE);
    // On a parse error, `doc` is released by its CComPtr, so no half-loaded document reaches the
    // caller.
    if (doc->loadXML(xml, &ok) != S_OK || !ok) return E_FAIL;
    *out = doc.Detach();
    return S_OK;
}
