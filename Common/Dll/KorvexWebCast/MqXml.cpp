/*
 * Wraps the IXMLDOM document, node and node-list pointers of Common/Lib in small value classes.
 * Each accessor tolerates a null inner pointer and answers FALSE, an empty text or an empty
 * wrapper. CXml keeps the document, the file path, the version and a map of selection namespaces.
 * Open, Create and LoadXml all go through CreateInstance, which calls Close first and so drops
 * everything held before. Both save paths end in WriteText, which writes the whole file
 * atomically; the formatted save re-parses the serialized text with libxml2 to indent and
 * re-encode it.
 */
#include "Common/Dll/KorvexWebCast/MqXml.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "Platform/AtomicFile.h"
#include "Platform/Base64.h"
#include "Platform/Format.h"

namespace MqXml {

namespace {

// Example: ("ID", "z") gives "z:ID", and ("ID", "") gives "ID".
std::string QualifiedName(const std::string& name, const std::string& prefix) {
    return prefix.empty() ? name : prefix + ":" + name;
}

}  // namespace

// ---- CXmlNode ----

BOOL CXmlNode::GetValue(std::string& value) const {
    // Cleared first, so any failure leaves value empty rather than stale.
    value.clear();
    // Only S_OK counts as success; other success codes return FALSE.
    return m_node && m_node->get_text(&value) == S_OK;
}

std::string CXmlNode::GetValue() const {
    std::string value;
    GetValue(value);
    return value;
}

// Not const: an empty text is written back as "0". ParseLeadingInt turns " 12abc" into 12. A node
// that cannot be read returns 0 and is left unchanged.
int CXmlNode::GetValueInt() {
    std::string text;
    if (!GetValue(text)) return 0;
    if (text.empty()) {
        SetValue("0");
        return 0;
    }
    return ParseLeadingInt(text);
}

BOOL CXmlNode::SetValue(const std::string& value) { return m_node && m_node->put_text(value) == S_OK; }

BOOL CXmlNode::GetAttribute(const std::string& name, std::string& value) const {
    // FALSE only when there is no node or no attribute map. An invalid name returns TRUE with an
    // empty value, and so does any success code from getAttribute.
    value.clear();
    CComPtr<IXMLDOMNamedNodeMap> attributes;
    if (!m_node || m_node->get_attributes(&attributes) != S_OK) return FALSE;
    if (!IsValidXmlName(name)) return TRUE;  // no attribute can have it
    return SUCCEEDED(m_node->getAttribute(name, &value));
}

std::string CXmlNode::GetAttribute(const std::string& name, const char* defaultValue) const {
    std::string value;
    GetAttribute(name, value);
    // An attribute that is present but empty also yields the default; a null default gives "".
    return value.empty() && defaultValue ? std::string(defaultValue) : value;
}

int CXmlNode::GetAttributeInt(const std::string& name, int defaultValue) const {
    std::string value;
    GetAttribute(name, value);
    // Only an empty value falls back to the default. "abc" gives 0, and "  -7px" gives -7.
    return value.empty() ? defaultValue : ParseLeadingInt(value);
}

double CXmlNode::GetAttributeDouble(const std::string& name, double defaultValue) const {
    std::string value;
    GetAttribute(name, value);
    // As above, "abc" gives 0.0 rather than the default.
    return value.empty() ? defaultValue : ParseLeadingDouble(value);
}

BOOL CXmlNode::SetAttribute(const std::string& name, const std::string& value, const std::string& prefix) {
    // Requires S_OK exactly; the prefix is joined by QualifiedName.
    return m_node && m_node->setAttribute(QualifiedName(name, prefix), value) == S_OK;
}

BOOL CXmlNode::SetAttributeInt(const std::string& name, int value, const std::string& prefix) {
    return SetAttribute(name, std::to_string(value), prefix);
}

// The name is checked before it is spliced into the XPath text, and a valid XML name cannot hold
// the apostrophe that closes the literal. Matching on local-name() also finds children that carry
// a namespace prefix.
std::unique_ptr<CXmlNode> CXmlNode::GetChild(const std::string& name, BOOL create) {
    if (!m_node || !IsValidXmlName(name)) return std::make_unique<CXmlNode>();
    CComPtr<IXMLDOMNode> child;
    if (m_node->selectSingleNode("*[local-name(.) = '" + name + "']", &child) == S_OK)
        return std::make_unique<CXmlNode>(child);
    // The new element is made with an empty namespace URI. If any step fails, or create is FALSE,
    // the result is an empty wrapper.
    CComPtr<IXMLDOMDocument2> owner;
    CComPtr<IXMLDOMNode> made, appended;
    if (!create || FAILED(m_node->get_ownerDocument(&owner)) || !owner ||
        FAILED(owner->createNode(NODE_ELEMENT, name, "", &made)) || FAILED(m_node->appendChild(made, &appended)))
        return std::make_unique<CXmlNode>();
    return std::make_unique<CXmlNode>(appended);
}

void CXmlNode::AppendChild(CXmlNode& child) {
    // Nothing reports whether the append failed.
    if (m_node && child.m_node) m_node->appendChild(child.m_node, nullptr);
}

BOOL CXmlNode::HasChildren() const {
    CComPtr<IXMLDOMNode> child;
    // "child::*" matches elements only, so a node with nothing but text gives FALSE.
    return m_node && m_node->selectSingleNode("child::*", &child) == S_OK;
}

// Removes every kind of child node, not only elements. It stops at the first failure and returns
// FALSE, keeping the removals already made. A length that cannot be read leaves n at 0 and returns
// TRUE.
BOOL CXmlNode::RemoveChildren() {
    CComPtr<IXMLDOMNodeList> children;
    if (!m_node || FAILED(m_node->get_childNodes(&children))) return FALSE;
    long n = 0;
    children->get_length(&n);
    // Walking from the end keeps the indexes of the remaining children valid while earlier ones
    // are removed.
    for (long i = n - 1; i >= 0; --i) {
        CComPtr<IXMLDOMNode> child;
        if (children->get_item(i, &child) != S_OK || FAILED(m_node->removeChild(child, nullptr))) return FALSE;
    }
    return TRUE;
}

// Elements only; text and comment nodes are left out.
std::unique_ptr<CXmlNodes> CXmlNode::GetChildren() const { return SelectNodes("child::*"); }

std::unique_ptr<CXmlNode> CXmlNode::SelectSingleNode(const std::string& xpath) const {
    CComPtr<IXMLDOMNode> node;
    // No match, or a failed query, leaves node null, so the result is an empty wrapper.
    if (m_node) m_node->selectSingleNode(xpath, &node);
    return std::make_unique<CXmlNode>(node);
}

std::unique_ptr<CXmlNodes> CXmlNode::SelectNodes(const std::string& xpath) const {
    CComPtr<IXMLDOMNodeList> list;
    // A failed query gives an empty wrapper (length -1), not a partial list.
    if (m_node && FAILED(m_node->selectNodes(xpath, &list))) list.Release();
    return std::make_unique<CXmlNodes>(list);
}

// ---- CXmlNodes ----

long CXmlNodes::GetLength() const {
    // -1 tells a missing list or a failed count apart from an empty list's 0.
    long n = -1;
    if (!m_list || FAILED(m_list->get_length(&n))) return -1;
    return n;
}

std::unique_ptr<CXmlNode> CXmlNodes::GetItem(long index) const {
    CComPtr<IXMLDOMNode> node;
    // An index out of range leaves node null.
    if (m_list) m_list->get_item(index, &node);
    return std::make_unique<CXmlNode>(node);
}

// ---- CXml ----

BOOL CXml::CreateInstance() {
    // Close runs first, so a failure here leaves the object with no document, no path and no
    // namespaces.
    Close();
    CComPtr<IXMLDOMDocument2> doc;
    if (FAILED(CreateXmlDocument(&doc))) return FALSE;
    // XPath is needed for the local-name() queries in GetChild.
    doc->setProperty("SelectionLanguage", CComVariant("XPath"));
    m_doc = doc;
    m_version = MSXML60;
    return TRUE;
}

void CXml::Close() {
    // Every Open, Create and LoadXml passes through here, so selection namespaces must be added
    // again after each one.
    m_namespaces.clear();
    m_path.clear();
    m_version = MSXML_UNKNOWN;
    m_doc.Release();
}

BOOL CXml::IsFileExist(const std::string& path) {
    std::error_code ec;
    // Needs a regular file readable by this process; a directory fails.
    return std::filesystem::is_regular_file(path, ec) && ::access(path.c_str(), R_OK) == 0;
}

BOOL CXml::Open(const char* path) {
    if (!path || !IsFileExist(path)) return FALSE;
    std::ifstream in(path, std::ios::binary);
    if (!in) return FALSE;
    // The checks above run before CreateInstance, so an unreadable file keeps the old document. A
    // parse failure comes after CreateInstance, when the old document is already gone and m_path
    // names the new file.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad() || !CreateInstance()) return FALSE;
    m_path = path;
    VARIANT_BOOL ok = VARIANT_FALSE;
    // Both the HRESULT and the parser's flag must report success.
    return m_doc->loadXML(text, &ok) == S_OK && ok;
}

BOOL CXml::Create(const char* name, const char* prefix, const char* namespaceUri) {
    if (!CreateInstance()) return FALSE;
    CComPtr<IXMLDOMNode> declaration;
    // The declaration goes in as a processing instruction before the root.
    if (FAILED(m_doc->createProcessingInstruction("xml", "version=\"1.0\"", &declaration)) ||
        FAILED(m_doc->appendChild(declaration, nullptr)))
        return FALSE;
    // A null name gives an empty wrapper here, and Create returns FALSE.
    std::unique_ptr<CXmlNode> root = CreateNode(name, prefix, namespaceUri);
    return !root->IsNull() && SUCCEEDED(m_doc->appendChild(root->GetRawNode(), nullptr));
}

BOOL CXml::LoadXml(const std::string& text) {
    if (!CreateInstance()) return FALSE;
    VARIANT_BOOL ok = VARIANT_FALSE;
    return m_doc->loadXML(text, &ok) == S_OK && ok;
}

std::unique_ptr<CXmlNode> CXml::CreateNode(const char* name, const char* prefix, const char* namespaceUri) {
    CComPtr<IXMLDOMNode> node;
    // A null prefix or URI is treated as empty.
    if (m_doc && name)
        m_doc->createNode(NODE_ELEMENT, QualifiedName(name, prefix ? prefix : ""), namespaceUri ? namespaceUri : "",
                          &node);
    return std::make_unique<CXmlNode>(node);
}

void CXml::AddSelectionNamespace(const char* prefix, const char* uri) {
    if (!prefix || !uri) return;
    // The whole property is rebuilt from the map on each call. Prefixes a→u1 and b→u2 give
    // "xmlns:a='u1' xmlns:b='u2' ", and adding a prefix again replaces its URI. Without a document
    // the pair is only stored, and the next CreateInstance clears it.
    m_namespaces[prefix] = uri;
    std::string declarations;
    for (const auto& [p, u] : m_namespaces) declarations += "xmlns:" + p + "='" + u + "' ";
    if (m_doc) m_doc->setProperty("SelectionNamespaces", CComVariant(declarations));
}

std::unique_ptr<CXmlNode> CXml::GetRoot() const {
    CComPtr<IXMLDOMNode> root;
    if (m_doc) m_doc->get_documentElement(&root);
    return std::make_unique<CXmlNode>(root);
}

BOOL CXml::WriteText(const std::string& text, const char* path) {
    // Fails when there is no path given and none kept.
    const std::string target = path ? std::string(path) : m_path;
    if (target.empty() || !SaveStreamToFile(text, target.c_str(), m_fileMode)) return FALSE;
    // The new path is kept only after a successful write.
    if (path) m_path = path;
    return TRUE;
}

BOOL CXml::Save(const char* path) {
    std::string text;
    if (!m_doc || FAILED(m_doc->get_xml(&text))) return FALSE;
    return WriteText(text, path);
}

BOOL CXml::SaveWithFormatted(const char* path, const char* encoding) {
    std::string text;
    // xmlReadMemory takes an int size, hence the INT32_MAX bound.
    if (!m_doc || FAILED(m_doc->get_xml(&text)) || text.size() > size_t(INT32_MAX)) return FALSE;
    if (!encoding) encoding = "UTF-8";
    // The lookup only proves libxml2 knows the encoding name; the handler is closed at once.
    xmlCharEncodingHandlerPtr handler = xmlFindCharEncodingHandler(encoding);
    if (!handler) return FALSE;
    xmlCharEncCloseFunc(handler);
    // NOBLANKS drops whitespace-only text, so format=1 re-indents from scratch. NONET keeps the
    // parser off the network.
    xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, "UTF-8",
                                  XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc) return FALSE;
    xmlChar* out = nullptr;
    int size = 0;
    // out stays null on failure; size is the byte count in the requested encoding.
    xmlDocDumpFormatMemoryEnc(doc, &out, &size, encoding, 1);
    xmlFreeDoc(doc);
    if (!out) return FALSE;
    const std::string formatted(reinterpret_cast<const char*>(out), static_cast<size_t>(size));
    xmlFree(out);
    return WriteText(formatted, path);
}

BOOL CXml::SaveStreamToFile(const std::string& bytes, const char* path, unsigned mode) {
    // Only a result of exactly 1 from WriteFileAtomic counts as written.
    return path && WriteFileAtomic(path, bytes, nullptr, mode) == 1;
}

std::unique_ptr<CXmlNode> CXml::SelectSingleNode(const char* xpath) const {
    // A relative XPath is evaluated from the root element, so "Child" finds the root's child.
    return xpath ? GetRoot()->SelectSingleNode(xpath) : std::make_unique<CXmlNode>();
}

std::unique_ptr<CXmlNodes> CXml::SelectNodes(const char* xpath) const {
    return xpath ? GetRoot()->SelectNodes(xpath) : std::make_unique<CXmlNodes>();
}

std::string CXml::Base64Encode(const unsigned char* data, DWORD length) const {
    // Null data with length 0 is accepted and encodes nothing.
    if (!m_doc || (!data && length)) return std::string();
    return ::Base64Encode(data, length);
}

BOOL CXml::Base64Decode(const std::string& text, unsigned char* buffer, long& length) const {
    std::string bytes;
    if (!m_doc || !::Base64Decode(text, bytes, EBase64Text::eXmlContent)) return FALSE;
    // length is set before copying, so a call with a null buffer reports the size to allocate.
    length = static_cast<long>(bytes.size());
    if (buffer) std::memcpy(buffer, bytes.data(), bytes.size());
    return TRUE;
}

}  // namespace MqXml
