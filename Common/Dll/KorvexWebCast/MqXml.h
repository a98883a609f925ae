#pragma once
// A small wrapper over the XML documents of Common/Lib: CXml holds one
// document, CXmlNode one node, CXmlNodes one node list. The webcast document,
// the play-by-play editor and the configuration file are built with it.
//
// Failures show in the results (FALSE, an empty wrapper, an empty text, -1);
// nothing throws and nothing is logged. Operations never hand out a null
// owning pointer: a failed one gives a wrapper that holds nothing.
//
// Names of elements and attributes are checked before use (a name that
// cannot be one fails); text is UTF-8. Loading never reads anything from
// outside the text: no network, no entities, no DTD.
//
// Threads: no locking of its own; a document and its nodes belong to one
// thread at a time (the engine guards its document with its lock).

#include <map>
#include <memory>
#include <string>

#include "Common/Dll/KorvexWebCast/KorvexWebCastTypes.h"
#include "Common/Lib/XmlDom.h"

namespace MqXml {

enum MSXML_VERSION { MSXML_UNKNOWN = 0, MSXML26 = 26, MSXML30 = 30, MSXML40 = 40, MSXML50 = 50, MSXML60 = 60 };

class CXmlNodes;

class KWC_EXPORT CXmlNode {
public:
    CXmlNode() = default;
    explicit CXmlNode(IXMLDOMNode* node) : m_node(node) {}
    virtual ~CXmlNode() = default;

    bool IsNull() const { return !m_node; }
    IXMLDOMNode* GetRawNode() const { return m_node; }

    // The node's text.
    BOOL GetValue(std::string& value) const;
    std::string GetValue() const;
    // The text as an integer; an empty text is first replaced by "0".
    int GetValueInt();
    BOOL SetValue(const std::string& value);

    // The attribute's value, or an empty one when the node has no such
    // attribute; FALSE only when the node has no attributes at all.
    BOOL GetAttribute(const std::string& name, std::string& value) const;
    // The value, or the default (when given) for a missing or empty one.
    std::string GetAttribute(const std::string& name, const char* defaultValue) const;
    int GetAttributeInt(const std::string& name, int defaultValue) const;
    double GetAttributeDouble(const std::string& name, double defaultValue) const;
    // Sets "prefix:name" (or name alone), replacing one of the same name.
    BOOL SetAttribute(const std::string& name, const std::string& value, const std::string& prefix = "");
    BOOL SetAttributeInt(const std::string& name, int value, const std::string& prefix = "");

    // The first child element whose local name is name; when there is none
    // and create is TRUE, a new one appended.
    std::unique_ptr<CXmlNode> GetChild(const std::string& name, BOOL create = TRUE);
    // Appends (a node already in a tree moves); failures are ignored.
    void AppendChild(CXmlNode& child);
    BOOL HasChildren() const;
    // Removes every child node, last first.
    BOOL RemoveChildren();
    std::unique_ptr<CXmlNodes> GetChildren() const;
    std::unique_ptr<CXmlNode> SelectSingleNode(const std::string& xpath) const;
    std::unique_ptr<CXmlNodes> SelectNodes(const std::string& xpath) const;

private:
    CComPtr<IXMLDOMNode> m_node;
};

class KWC_EXPORT CXmlNodes {
public:
    CXmlNodes() = default;
    explicit CXmlNodes(IXMLDOMNodeList* list) : m_list(list) {}
    virtual ~CXmlNodes() = default;

    // -1 for an empty wrapper.
    long GetLength() const;
    // An empty wrapper outside 0..length-1 (also on an empty list wrapper).
    std::unique_ptr<CXmlNode> GetItem(long index) const;

private:
    CComPtr<IXMLDOMNodeList> m_list;
};

class KWC_EXPORT CXml {
public:
    CXml() = default;
    // Copies share the document; path, version and namespaces are copied.
    CXml(const CXml& other) = default;
    CXml& operator=(const CXml& other) = default;
    virtual ~CXml() = default;

    // Loads a file (the path is kept); FALSE without touching the document
    // when it cannot be read.
    BOOL Open(const char* path);
    // A new document: the XML declaration and the root element.
    BOOL Create(const char* name, const char* prefix = "", const char* namespaceUri = "");
    // A new document from text.
    BOOL LoadXml(const std::string& text);
    void Close();

    std::string GetXmlFile() const { return m_path; }
    MSXML_VERSION GetVersion() const { return m_version; }
    IXMLDOMDocument2* GetRawDoc() const { return m_doc; }
    static BOOL IsFileExist(const std::string& path);

    // A new element, not yet in the tree: "prefix:name" or name alone.
    std::unique_ptr<CXmlNode> CreateNode(const char* name, const char* prefix = "", const char* namespaceUri = "");
    void AddSelectionNamespace(const char* prefix, const char* uri);
    std::unique_ptr<CXmlNode> GetRoot() const;

    // Writes the document whole or not at all (a temporary file renamed
    // over the target). A null path writes to the kept one; a new path is
    // kept on success. Files are made with SetFileMode's mode (0644).
    BOOL Save(const char* path = nullptr);
    // The same, indented, in the given encoding ("UTF-8" when null).
    BOOL SaveWithFormatted(const char* path = nullptr, const char* encoding = nullptr);
    static BOOL SaveStreamToFile(const std::string& bytes, const char* path, unsigned mode = 0644);
    void SetFileMode(unsigned mode) { m_fileMode = mode; }

    // Evaluated on the root element; an empty wrapper without one.
    std::unique_ptr<CXmlNode> SelectSingleNode(const char* xpath) const;
    std::unique_ptr<CXmlNodes> SelectNodes(const char* xpath) const;

    // Base64 of bytes (empty without a document), and back: length becomes
    // the byte count; with a buffer (large enough), the bytes are written.
    std::string Base64Encode(const unsigned char* data, DWORD length) const;
    BOOL Base64Decode(const std::string& text, unsigned char* buffer, long& length) const;

protected:
    // A new empty document in place of any held one.
    BOOL CreateInstance();

private:
    BOOL WriteText(const std::string& text, const char* path);

    CComPtr<IXMLDOMDocument2> m_doc;
    std::string m_path;
    MSXML_VERSION m_version = MSXML_UNKNOWN;
    std::map<std::string, std::string> m_namespaces;  // prefix -> URI
    unsigned m_fileMode = 0644;
};

}  // namespace MqXml
