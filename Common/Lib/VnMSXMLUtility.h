#pragma once
// Node helpers over the XML interfaces: copying through an identity
// stylesheet (which drops prefixes and namespaces), renaming, and attribute
// access. Each returns 1 on success and 0 on failure (LoadXmlString an
// HRESULT), takes no lock, and never throws.

#include "Common/Lib/XmlDom.h"

class CVnMSXMLUtility {
public:
    virtual ~CVnMSXMLUtility() = default;

    // A copy of the source made by the identity stylesheet: names lose
    // their prefixes; of an element's text only the first piece stays,
    // after its child elements. 0 when *out already holds a node.
    static int CopyNodeByIdentityXsl(IXMLDOMNode* source, IXMLDOMNode** out);
    static int CopyAttributes(IXMLDOMNode* source, IXMLDOMNode* target);
    static int CopyChildNodes(IXMLDOMNode* source, IXMLDOMNode* target);
    static int RenameNode(IXMLDOMNode* source, const std::string& name, const std::string& namespaceURI,
                          IXMLDOMNode** out);
    static int CopyWithNewChildNames(IXMLDOMNode* source, const std::string& childName, const std::string& namespaceURI,
                                     IXMLDOMNode** out);
    static int GetAttributeNode(IXMLDOMNode* node, const std::string& name, IXMLDOMNode** out);
    static int GetAttributeValue(IXMLDOMNode* node, const std::string& name, VARIANT* out);
    static int AddAttribute(IXMLDOMNode* element, const std::string& name, const std::string& namespaceURI,
                            const VARIANT& value);
    static int SetAttributeValue(IXMLDOMNode* element, const std::string& name, const VARIANT& value);
    static HRESULT LoadXmlString(const std::string& xml, IXMLDOMDocument2** out);
};
