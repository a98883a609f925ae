#pragma once
// Reading a webcast document in tests: the XML of the node an XPath
// selects, and the names of the tables its season snapshot holds.

#include <string>
#include <vector>

#include "Common/Lib/XmlDom.h"

// The XML text of the first node the XPath selects; empty when none.
inline std::string SelectedXml(IXMLDOMNode* doc, const std::string& xpath) {
    CComPtr<IXMLDOMNode> node;
    std::string xml;
    if (doc && doc->selectSingleNode(xpath, &node) == S_OK) node->get_xml(&xml);
    return xml;
}

// The "Name" of every "Table" of the snapshot, in document order.
inline std::vector<std::string> SnapshotTableNames(IXMLDOMNode* doc) {
    std::vector<std::string> names;
    CComPtr<IXMLDOMNodeList> tables;
    if (!doc || FAILED(doc->selectNodes("//Tables/Table/@Name", &tables))) return names;
    long n = 0;
    tables->get_length(&n);
    for (long i = 0; i < n; ++i) {
        CComPtr<IXMLDOMNode> a;
        std::string name;
        if (tables->get_item(i, &a) == S_OK && SUCCEEDED(a->get_text(&name))) names.push_back(name);
    }
    return names;
}
