#pragma once
// XML documents for the webcast engines, behind the DOM interfaces of
// IXmlDom.h (documents, nodes, node lists, attribute maps, XPath selection,
// XSLT), over libxml2 and libxslt (XmlDomCore.h).
//
// Safety: text is parsed without network access, without entity
// substitution and without any DTD (a document that declares one is
// refused); element and attribute names are checked before they are
// created; text and attribute values are set as text, never parsed;
// stylesheets may not read or write files or the network.
//
// Threads: a document and its nodes may be used from any thread, one thread
// at a time (the engines hold their lock); references may be dropped on any
// thread. Different documents are independent.
//
// Strings are UTF-8. A node inserted into another document moves there when
// no other handle reaches into it (a tree built in a scratch document and
// then put in place); otherwise it is copied and the original stays.

#include <string>
#include <utility>
#include <vector>

#include "Common/Lib/IXmlDom.h"

// A new empty document.
HRESULT CreateXmlDocument(IXMLDOMDocument2** document);

// Appends to `parent` a new element with attributes, for building many rows
// quickly. The element and attribute names must have passed
// IsValidXmlName (the caller checks them once); values are set as text.
HRESULT AppendElementWithAttributes(IXMLDOMNode* parent, const std::string& name,
                                    const std::vector<std::pair<const std::string*, std::string>>& attributes);

// True when the text can be an element or attribute name.
bool IsValidXmlName(const std::string& name);

// Sets (as text) an attribute of the index-th child element of `parent`,
// keeping its place among the attributes when it is there; E_INVALIDARG
// when there is no such child.
HRESULT SetChildElementAttribute(IXMLDOMNode* parent, long index, const std::string& name, const std::string& value);
