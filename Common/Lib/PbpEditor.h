#pragma once
// The play-by-play part of a webcast document, edited node by node:
// "PlayByPlay" (Competition > Periods/Period > Events/Event >
// Segments/Segment, each with "ID", optional "TeamID" and "Shot", and a
// "DisplayString") and "PlayByPlayCstv" (ready-made nodes the client
// builds, found by their "ID"). Shared by both webcast engines: the engine
// takes its lock, fetches its document, and calls these with it; failures
// are written through the host's log with the engine's texts.

#include <string>

#include "Common/Lib/XmlDom.h"

// Insertion points of the play-by-play interface.
enum ZorCastPbpID : long {
    ZORCAST_ID_UNKNOWN = -4,
    ZORCAST_ID_NONE = -3,
    ZORCAST_ID_ROOT = -2,
    ZORCAST_ID_LAST = -1,
    ZORCAST_ID_FIRST = 0,
};

class IPbpEditorHost {
public:
    virtual ~IPbpEditorHost() = default;
    virtual void EditorLog(const std::string& text) = 0;
    // Empties both trees (the engine takes its tree-clearing lock); 1 or 0.
    virtual int ClearBothTrees(IXMLDOMDocument2* doc) = 0;
};

class CPbpWebCastEditor {
public:
    explicit CPbpWebCastEditor(IPbpEditorHost& host) : m_host(host) {}

    // Creates or edits a node of "PlayByPlay"; the text must be given.
    HRESULT Add(IXMLDOMDocument2* doc, long idParent, long childIndex, long id, long teamId, const std::string& text,
                const std::string& shot);
    // Removes every node with the id from both trees (ROOT: empties both),
    // and nothing outside them. S_FALSE when no node has it.
    HRESULT Delete(IXMLDOMDocument2* doc, long id);
    // The same below a root of "PlayByPlayCstv" ("plays" when empty).
    HRESULT DeleteCstvPbpNodes(IXMLDOMDocument2* doc, long id, const std::string& rootName);
    // "PlayByPlay" as XML text.
    HRESULT GetXML(IXMLDOMDocument2* doc, std::string& xml);
    // Parses the text for SetXML before any lock is taken: its "PlayByPlay"
    // element, or E_INVALIDARG with a log line.
    HRESULT ParseForSetXML(const std::string& xml, CComPtr<IXMLDOMNode>& playByPlay);
    // Puts a parsed "PlayByPlay" in place of the document's.
    HRESULT ReplacePlayByPlay(IXMLDOMDocument2* doc, IXMLDOMNode* playByPlay);
    // Inserts a client's node into "PlayByPlayCstv": under the node with the
    // parent id below the root (the top for 0), before its child with the
    // sibling id when that is found, else at the end.
    HRESULT PbpAddXml(IXMLDOMDocument2* doc, const std::string& root, long parent, long sibling, IXMLDOMNode* node);

    // Replaces the named tree under "Webcast" by an empty one; 1 or 0.
    int ClearPlayByPlay(IXMLDOMDocument2* doc, const std::string& treeName);

    HRESULT EditPbpNode(long teamId, const std::string& text, const std::string& shot, IXMLDOMNode* node,
                        IXMLDOMDocument2* doc);
    int CreatePbpChildNode(long id, long teamId, const std::string& text, const std::string& shot, IXMLDOMNode* parent,
                           IXMLDOMDocument2* doc, IXMLDOMNode** out);
    int CreatePbpChildNodeName(IXMLDOMNode* parent, std::string* name);
    int GetContainerNodeName(IXMLDOMNode* node, IXMLDOMNode* parent, std::string* name);
    static std::string MakePbpIDSearchString(long id);
    static std::string MakePbpDelSearchString(long id);
    // The XPath of a parent (and sibling) in "PlayByPlayCstv"; 0 when the
    // document is missing or the root is not a valid name.
    int MakePbpCstvSearchString(IXMLDOMDocument2* doc, const std::string& root, long parent, const std::string* sibling,
                                std::string* path);

private:
    HRESULT RemoveAll(IXMLDOMNodeList* nodes);
    HRESULT RemoveFromTrees(IXMLDOMDocument2* doc, long id);

    IPbpEditorHost& m_host;
};
