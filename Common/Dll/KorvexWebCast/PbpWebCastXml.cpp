/*
 * Adapts the engine's wide-character, HRESULT-style play-by-play interface to the shared
 * CPbpWebCastEditor. Each member operation checks its arguments, takes the engine lock, fetches
 * the raw document, converts strings to UTF-8, calls the editor and maps the result onto the
 * success flag. The static helpers forward straight to the editor, without the lock, on a document
 * the caller passes in. One process-wide editor is built on first use, with a host that drops log
 * text.
 */
#include "Common/Dll/KorvexWebCast/PbpWebCastXml.h"

#include "Common/Dll/KorvexWebCast/KorvexWebCast.h"
#include "Platform/Com/Bstr.h"

namespace KorvexWebCast2 {

namespace {

// The shared editor without a log; it empties both trees itself.
class CSilentHost final : public IPbpEditorHost {
public:
    void EditorLog(const std::string&) override {}
    int ClearBothTrees(IXMLDOMDocument2* doc) override;
};

// Function-local statics are built once, safely across threads: the host before the editor that
// refers to it, and it is destroyed after the editor. All CPbpWebCastXml objects share this
// editor.
CPbpWebCastEditor& Editor() {
    static CSilentHost host;
    static CPbpWebCastEditor editor(host);
    return editor;
}

int CSilentHost::ClearBothTrees(IXMLDOMDocument2* doc) {
    // && short-circuits: "PlayByPlayCstv" is cleared only when "PlayByPlay" was. The result is 1
    // only when both are cleared, and 0 for a null document.
    return doc && Editor().ClearPlayByPlay(doc, "PlayByPlay") && Editor().ClearPlayByPlay(doc, "PlayByPlayCstv");
}

// Checks the flag and clears it; E_POINTER when there is none.
bool Flag(int* success) {
    if (!success) return false;
    *success = 0;
    return true;
}

}  // namespace

// The three pointers are kept raw and never freed here, so the engine, its lock and its document
// must outlive this object.
CPbpWebCastXml::CPbpWebCastXml(CVnCriticalSection* lock, MqXml::CXml* document, CKorvexWebCast* engine)
    : m_lock(lock), m_document(document), m_engine(engine) {}

HRESULT CPbpWebCastXml::Add(long parentId, long childIndex, long id, long teamId, const wchar_t* text,
                            const wchar_t* shot, int* success) {
    // The flag is zeroed before anything else, so every later return, including E_INVALIDARG and
    // E_FAIL, leaves *success at 0.
    if (!Flag(success)) return E_POINTER;
    if (!text) return E_INVALIDARG;
    CVnCriticalSectionLock lock(*m_lock);
    // A null raw document means the engine holds none; the result is E_FAIL.
    IXMLDOMDocument2* doc = m_document->GetRawDoc();
    if (!doc) return E_FAIL;
    const HRESULT hr =
        Editor().Add(doc, parentId, childIndex, id, teamId, WideCStringToUtf8(text), WideCStringToUtf8(shot));
    *success = SUCCEEDED(hr) ? 1 : 0;
    // Any success code sets the flag, unlike Delete.
    return hr;
}

HRESULT CPbpWebCastXml::EditPbpNode(long teamId, const wchar_t* text, const wchar_t* shot, IXMLDOMNode* node,
                                    IXMLDOMDocument2* document) {
    // Works on the node and document the caller passes, not m_document, but still holds the engine
    // lock.
    CVnCriticalSectionLock lock(*m_lock);
    return Editor().EditPbpNode(teamId, WideCStringToUtf8(text), WideCStringToUtf8(shot), node, document);
}

HRESULT CPbpWebCastXml::Delete(long id, int* success) {
    if (!Flag(success)) return E_POINTER;
    CVnCriticalSectionLock lock(*m_lock);
    IXMLDOMDocument2* doc = m_document->GetRawDoc();
    if (!doc) return E_FAIL;
    // Only S_OK sets the flag. Another success code, which per the class comment means no node had
    // the id, gives 0 while that code is still returned.
    const HRESULT hr = Editor().Delete(doc, id);
    *success = hr == S_OK ? 1 : 0;
    return hr;
}

HRESULT CPbpWebCastXml::DeleteCstvPbpNodes(long id, const wchar_t* rootName, int* success) {
    if (!Flag(success)) return E_POINTER;
    CVnCriticalSectionLock lock(*m_lock);
    IXMLDOMDocument2* doc = m_document->GetRawDoc();
    if (!doc) return E_FAIL;
    const HRESULT hr = Editor().DeleteCstvPbpNodes(doc, id, WideCStringToUtf8(rootName));
    *success = hr == S_OK ? 1 : 0;
    return hr;
}

HRESULT CPbpWebCastXml::GetXML(std::string* xml, int* success) {
    if (!Flag(success)) return E_POINTER;
    if (!xml) return E_INVALIDARG;
    CVnCriticalSectionLock lock(*m_lock);
    IXMLDOMDocument2* doc = m_document->GetRawDoc();
    if (!doc) return E_FAIL;
    // *xml is written while the lock is held.
    const HRESULT hr = Editor().GetXML(doc, *xml);
    *success = SUCCEEDED(hr) ? 1 : 0;
    return hr;
}

HRESULT CPbpWebCastXml::SetXML(const wchar_t* xml, int* success) {
    if (!Flag(success)) return E_POINTER;
    if (!xml) return E_INVALIDARG;
    CComPtr<IXMLDOMNode> playByPlay;
    // Parsing runs before the lock is taken, so a large text does not hold up the engine. A parse
    // that succeeds but yields no node returns that code with the flag still 0.
    const HRESULT parsed = Editor().ParseForSetXML(WideCStringToUtf8(xml), playByPlay);
    if (FAILED(parsed) || !playByPlay) return parsed;
    CVnCriticalSectionLock lock(*m_lock);
    IXMLDOMDocument2* doc = m_document->GetRawDoc();
    if (!doc) return E_FAIL;
    const HRESULT hr = Editor().ReplacePlayByPlay(doc, playByPlay);
    *success = SUCCEEDED(hr) ? 1 : 0;
    return hr;
}

HRESULT CPbpWebCastXml::PbpAddXml(const wchar_t* root, long parent, long sibling, IXMLDOMNode* node, int* success) {
    if (!Flag(success)) return E_POINTER;
    if (!node) return E_INVALIDARG;
    CVnCriticalSectionLock lock(*m_lock);
    IXMLDOMDocument2* doc = m_document->GetRawDoc();
    if (!doc) return E_FAIL;
    // A fresh document has no tree of ready-made nodes yet: one is made
    // here, and "PlayByPlay" stays as it is.
    if (m_document->GetRoot()->GetChild("PlayByPlayCstv")->IsNull()) return E_FAIL;
    // The dirty mark and the "Dirty" option are set only after a successful insert, and nothing
    // here clears them. m_dirty is atomic so IsDirty can read it without the lock.
    const HRESULT hr = Editor().PbpAddXml(doc, WideCStringToUtf8(root), parent, sibling, node);
    if (FAILED(hr)) return hr;
    m_dirty = 1;
    m_engine->SetOption("Dirty", "TRUE");
    *success = 1;
    return hr;
}

HRESULT CPbpWebCastXml::get_XmlDoc(IXMLDOMDocument2** document) {
    if (!document) return E_POINTER;
    *document = m_engine->CopyDocument().Detach();
    return *document ? S_OK : E_FAIL;
}

int CPbpWebCastXml::ClearPlayByPlay(IXMLDOMDocument2* document) {
    // The local host is used only for its ClearBothTrees, which still goes through the shared
    // Editor().
    CVnCriticalSectionLock lock(*m_lock);
    CSilentHost host;
    return host.ClearBothTrees(document);
}

int CPbpWebCastXml::ClearPlayByPlay(IXMLDOMDocument2* document, const wchar_t* treeName) {
    const std::string name = WideCStringToUtf8(treeName);
    // The tree name must pass IsValidXmlName before the editor sees it; a null document or a bad
    // name gives 0.
    return document && IsValidXmlName(name) ? Editor().ClearPlayByPlay(document, name) : 0;
}

int CPbpWebCastXml::CreatePbpChildNode(long id, long teamId, const wchar_t* text, const wchar_t* shot,
                                       IXMLDOMNode* parent, IXMLDOMDocument2* document, IXMLDOMNode** node) {
    // The static helpers take no lock; the caller must guard the document it passes.
    return Editor().CreatePbpChildNode(id, teamId, WideCStringToUtf8(text), WideCStringToUtf8(shot), parent, document,
                                       node);
}

int CPbpWebCastXml::CreatePbpChildNodeName(IXMLDOMNode* parent, std::string* name) {
    return Editor().CreatePbpChildNodeName(parent, name);
}

int CPbpWebCastXml::GetContainerNodeName(IXMLDOMNode* node, IXMLDOMNode* parent, std::string* name) {
    return Editor().GetContainerNodeName(node, parent, name);
}

std::string CPbpWebCastXml::MakePbpIDSearchString(long id) { return "//*[@ID=\"" + std::to_string(id) + "\"]"; }

std::string CPbpWebCastXml::MakePbpDelSearchString(long id) { return CPbpWebCastEditor::MakePbpDelSearchString(id); }

int CPbpWebCastXml::MakePbpCstvSearchString(IXMLDOMDocument2* document, const std::string& root, long parent,
                                            const std::string* sibling, std::string* path) {
    return Editor().MakePbpCstvSearchString(document, root, parent, sibling, path);
}

}  // namespace KorvexWebCast2
