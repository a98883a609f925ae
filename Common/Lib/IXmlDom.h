#pragma once
// The DOM interfaces of the XML documents that XmlDom.h makes: documents,
// nodes, node lists and attribute maps, reference-counted, in the manner the
// webcast engines were designed against. A library that builds its own copy
// of XmlDom hands its nodes to the others through these alone.

#include <string>

#include "Platform/Com/ComBase.h"
#include "Platform/Com/Variant.h"

enum DOMNodeType {
    NODE_INVALID = 0,
    NODE_ELEMENT = 1,
    NODE_ATTRIBUTE = 2,
    NODE_TEXT = 3,
    NODE_CDATA_SECTION = 4,
    NODE_PROCESSING_INSTRUCTION = 7,
    NODE_COMMENT = 8,
    NODE_DOCUMENT = 9,
};

constexpr IID IID_IXMLDOMNode = {0x2933BF80, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
constexpr IID IID_IXMLDOMDocument = {0x2933BF81, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
constexpr IID IID_IXMLDOMDocument2 = {0x2933BF95, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
constexpr IID IID_IXMLDOMNodeList = {0x2933BF82, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
constexpr IID IID_IXMLDOMNamedNodeMap = {0x2933BF83, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};

class IXMLDOMNodeList;
class IXMLDOMNamedNodeMap;
class IXMLDOMDocument2;

// Results: S_OK; S_FALSE with a null out node where there is nothing to
// give (no parent, no match, no such attribute); E_POINTER for a missing
// out pointer; E_INVALIDARG for a bad name, node or XPath; E_FAIL otherwise.
class IXMLDOMNode : public IUnknown {
public:
    virtual HRESULT get_nodeType(DOMNodeType* type) = 0;
    // The qualified name ("rs:data"); "#text", "#document" and the like
    // for nodes without a name.
    virtual HRESULT get_nodeName(std::string* name) = 0;
    // The name without its prefix.
    virtual HRESULT get_baseName(std::string* name) = 0;
    // All text below the node (an attribute's value).
    virtual HRESULT get_text(std::string* text) = 0;
    // Replaces the node's children by one text node (an attribute's value).
    virtual HRESULT put_text(const std::string& text) = 0;
    // The value of an attribute, text, comment or instruction as VT_BSTR;
    // VT_NULL for elements and documents.
    virtual HRESULT get_nodeValue(VARIANT* value) = 0;
    // Sets such a value from its text form; E_FAIL for an element.
    virtual HRESULT put_nodeValue(const VARIANT& value) = 0;
    // The node and everything below it as XML text.
    virtual HRESULT get_xml(std::string* xml) = 0;

    virtual HRESULT get_parentNode(IXMLDOMNode** parent) = 0;
    virtual HRESULT get_firstChild(IXMLDOMNode** child) = 0;
    virtual HRESULT get_childNodes(IXMLDOMNodeList** children) = 0;
    virtual HRESULT get_attributes(IXMLDOMNamedNodeMap** attributes) = 0;  // S_FALSE for non-elements
    virtual HRESULT get_ownerDocument(IXMLDOMDocument2** document) = 0;

    // Appends (refChild null) or inserts before refChild, which must be a
    // child of this node. A node already in the tree moves; a node of
    // another document is copied. out (may be null) is the node inserted.
    virtual HRESULT insertBefore(IXMLDOMNode* newChild, IXMLDOMNode* refChild, IXMLDOMNode** out) = 0;
    virtual HRESULT appendChild(IXMLDOMNode* newChild, IXMLDOMNode** out) = 0;
    virtual HRESULT removeChild(IXMLDOMNode* child, IXMLDOMNode** out) = 0;
    virtual HRESULT replaceChild(IXMLDOMNode* newChild, IXMLDOMNode* oldChild, IXMLDOMNode** out) = 0;
    // A copy in the same document, not in the tree; deep copies children.
    virtual HRESULT cloneNode(bool deep, IXMLDOMNode** clone) = 0;

    // XPath 1.0 from this node, with the document's selection namespaces.
    virtual HRESULT selectSingleNode(const std::string& xpath, IXMLDOMNode** node) = 0;
    virtual HRESULT selectNodes(const std::string& xpath, IXMLDOMNodeList** nodes) = 0;

    // Attributes of an element by name: get gives S_FALSE when absent.
    virtual HRESULT getAttribute(const std::string& name, std::string* value) = 0;
    virtual HRESULT setAttribute(const std::string& name, const std::string& value) = 0;

    // Applies a stylesheet (a document or a node of one) to this node.
    // Text: as the stylesheet's output element says (method, encoding).
    virtual HRESULT transformNode(IXMLDOMNode* stylesheet, std::string* text) = 0;
    // Object: the result's nodes replace the children of `result`.
    virtual HRESULT transformNodeToObject(IXMLDOMNode* stylesheet, IXMLDOMDocument2* result) = 0;
};

class IXMLDOMNodeList : public IUnknown {
public:
    virtual HRESULT get_length(long* length) = 0;
    // S_FALSE and null outside 0..length-1.
    virtual HRESULT get_item(long index, IXMLDOMNode** node) = 0;
};

class IXMLDOMNamedNodeMap : public IUnknown {
public:
    virtual HRESULT get_length(long* length) = 0;
    virtual HRESULT get_item(long index, IXMLDOMNode** node) = 0;
    virtual HRESULT getNamedItem(const std::string& name, IXMLDOMNode** attribute) = 0;
    // Sets an attribute node (one of another element or document is
    // copied), replacing one of the same name.
    virtual HRESULT setNamedItem(IXMLDOMNode* attribute, IXMLDOMNode** out) = 0;
    virtual HRESULT removeNamedItem(const std::string& name, IXMLDOMNode** removed) = 0;
};

class IXMLDOMDocument2 : public IXMLDOMNode {
public:
    virtual HRESULT get_documentElement(IXMLDOMNode** element) = 0;
    virtual HRESULT createElement(const std::string& name, IXMLDOMNode** element) = 0;
    virtual HRESULT createAttribute(const std::string& name, IXMLDOMNode** attribute) = 0;
    virtual HRESULT createTextNode(const std::string& text, IXMLDOMNode** node) = 0;
    virtual HRESULT createProcessingInstruction(const std::string& target, const std::string& data,
                                                IXMLDOMNode** node) = 0;
    // An element or attribute, in a namespace when the URI is not empty.
    virtual HRESULT createNode(DOMNodeType type, const std::string& name, const std::string& namespaceURI,
                               IXMLDOMNode** node) = 0;
    // Replaces the content by the parsed text. *ok false (and S_FALSE) when
    // the text is not well-formed or declares a DTD; the content then stays.
    virtual HRESULT loadXML(const std::string& text, VARIANT_BOOL* ok) = 0;
    // "SelectionNamespaces" ("xmlns:rs='urn:...' xmlns:z='#RowsetSchema'"),
    // "SelectionLanguage" ("XPath") and "NewParser" are taken; others fail.
    virtual HRESULT setProperty(const std::string& name, const VARIANT& value) = 0;
    // Asynchronous loading and external resolving never happen here; the
    // switches are accepted for callers written against them.
    virtual HRESULT put_async(VARIANT_BOOL on) = 0;
    virtual HRESULT put_resolveExternals(VARIANT_BOOL on) = 0;
};
