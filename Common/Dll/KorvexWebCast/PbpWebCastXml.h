#pragma once
// The play-by-play part of the library engine's webcast document, edited
// node by node (the shared editor of Common/Lib, on the engine's document).
// Every operation holds the engine lock, so an edit never meets a rebuild
// half done. The library keeps no log: failures show in the results only.
//
// Each operation sets its success flag (1 or 0) and returns an HRESULT:
// E_POINTER for a missing flag, E_INVALIDARG for missing text or node and
// for a parent or position that does not exist, E_FAIL otherwise.

#include <atomic>
#include <string>

#include "Common/Dll/KorvexWebCast/KorvexWebCastTypes.h"
#include "Common/Dll/KorvexWebCast/MqXml.h"
#include "Common/Lib/PbpEditor.h"
#include "Common/Lib/VnLocks.h"

namespace KorvexWebCast2 {

class CKorvexWebCast;

class KWC_EXPORT CPbpWebCastXml {
public:
    // Over the engine's lock and document; the engine owns the editor.
    CPbpWebCastXml(CVnCriticalSection* lock, MqXml::CXml* document, CKorvexWebCast* engine);
    virtual ~CPbpWebCastXml() = default;

    // Creates, or edits when the id is in "PlayByPlay" already, a node below
    // the parent (ZORCAST_ID_ROOT: "PlayByPlay") at a position among its
    // siblings (ZORCAST_ID_FIRST, ZORCAST_ID_LAST or an index).
    HRESULT Add(long parentId, long childIndex, long id, long teamId, const wchar_t* text, const wchar_t* shot,
                int* success);
    HRESULT EditPbpNode(long teamId, const wchar_t* text, const wchar_t* shot, IXMLDOMNode* node,
                        IXMLDOMDocument2* document);
    // Removes every node with the id from both trees (ZORCAST_ID_ROOT:
    // empties them); success 0 when none has it.
    HRESULT Delete(long id, int* success);
    // The same, once the root ("plays" when empty) is in "PlayByPlayCstv".
    HRESULT DeleteCstvPbpNodes(long id, const wchar_t* rootName, int* success);
    // "PlayByPlay" as XML text.
    HRESULT GetXML(std::string* xml, int* success);
    // Replaces "PlayByPlay" by the one in the text (parsed before the lock
    // is taken).
    HRESULT SetXML(const wchar_t* xml, int* success);
    // Puts a node the client built into "PlayByPlayCstv" (made when
    // missing): under the node with the parent id below the root (the top
    // for 0), before its child with the sibling id when found, else last.
    // Marks the document dirty and sets the engine's option "Dirty".
    HRESULT PbpAddXml(const wchar_t* root, long parent, long sibling, IXMLDOMNode* node, int* success);
    // A copy of the engine's whole document.
    HRESULT get_XmlDoc(IXMLDOMDocument2** document);
    int IsDirty() const { return m_dirty.load(); }

    // Both trees emptied, in the document given.
    int ClearPlayByPlay(IXMLDOMDocument2* document);
    static int ClearPlayByPlay(IXMLDOMDocument2* document, const wchar_t* treeName);
    static int CreatePbpChildNode(long id, long teamId, const wchar_t* text, const wchar_t* shot, IXMLDOMNode* parent,
                                  IXMLDOMDocument2* document, IXMLDOMNode** node);
    static int CreatePbpChildNodeName(IXMLDOMNode* parent, std::string* name);
    static int GetContainerNodeName(IXMLDOMNode* node, IXMLDOMNode* parent, std::string* name);
    // "//*[@ID=\"id\"]": the node with the id anywhere in the document.
    static std::string MakePbpIDSearchString(long id);
    static std::string MakePbpDelSearchString(long id);
    static int MakePbpCstvSearchString(IXMLDOMDocument2* document, const std::string& root, long parent,
                                       const std::string* sibling, std::string* path);
    // The library keeps no log.
    static void LogMessage(const char*) {}

private:
    CVnCriticalSection* m_lock;
    MqXml::CXml* m_document;
    CKorvexWebCast* m_engine;
    std::atomic<int> m_dirty{0};
};

}  // namespace KorvexWebCast2
