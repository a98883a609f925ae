/*
 * Forwards each engine operation of the client to the engine object the library's factory makes,
 * turning UTF-8 text into wide strings for the play-by-play calls. EngineLoad makes and loads the
 * engine, and each later Engine* call dereferences m_engine unchecked, so it relies on a load that
 * succeeded. EngineRelease destroys the engine and nulls the pointer, so Close from the destructor
 * after an earlier Close finds nothing left to destroy.
 */
#include "Korvex/core/webcast/clients/KorvexWebCastLibraryClient.h"

#include "Common/Dll/KorvexWebCast/KorvexWebCast.h"
#include "Common/Dll/KorvexWebCast/PbpWebCastXml.h"

CKorvexWebCastLibraryClient::~CKorvexWebCastLibraryClient() { Close(); }

int CKorvexWebCastLibraryClient::EditSettings() {
    // Opening first gives Configure an engine to act on; a failed Open has already told the user,
    // so 0 comes back without another message.
    if (!IsOpen() && !Open()) return 0;
    return m_engine->Configure() ? 1 : 0;
}

bool CKorvexWebCastLibraryClient::EngineLoad(std::string& why) {
    m_engine = KorvexWebCastCreateEngine();
    if (!m_engine) {
        why = "The webcast library could not make its engine.";
        return false;
    }
    m_engine->Load();
    // A problem the load reports reaches the user, but the load still counts as a success.
    if (const std::string problem = m_engine->TakeLoadProblem(); !problem.empty()) Tell(problem);
    return true;
}

// The reason is never set: releasing always succeeds.
bool CKorvexWebCastLibraryClient::EngineRelease(std::string&) {
    // The engine keeps its settings in its own file, saved when confirmed.
    if (m_engine) KorvexWebCastDestroyEngine(m_engine);  // stops its worker first
    m_engine = nullptr;
    return true;
}

bool CKorvexWebCastLibraryClient::EngineSetMatch(const std::string& seasonFile, unsigned long compId) {
    m_engine->SetCurrentDB(seasonFile);
    m_engine->SetCompId(static_cast<int>(compId));
    return true;
}

bool CKorvexWebCastLibraryClient::EngineStart(std::string& why) {
    // The engine keeps its trees across a start; the cast begins with both
    // empty, as the client then publishes the whole match.
    int cleared = 0;
    // Deleting from ZORCAST_ID_ROOT takes the whole tree; the count it reports is not used.
    m_engine->PlayByPlay().Delete(ZORCAST_ID_ROOT, &cleared);
    // Without settings the engine says so, but its worker runs all the
    // same: the document is kept up to date either way.
    m_engine->Start();
    // Start's own result is not looked at; only the running flag read after it decides success.
    BOOL running = FALSE;
    m_engine->get_Running(&running);
    if (!running) why = "The webcast engine's worker did not start.";
    return running != FALSE;
}

bool CKorvexWebCastLibraryClient::EngineStop() { return m_engine->Stop() != FALSE; }

bool CKorvexWebCastLibraryClient::EngineRunning() {
    BOOL running = FALSE;
    // Running needs both a succeeded call and a nonzero flag; a failed call reads as stopped.
    return SUCCEEDED(m_engine->get_Running(&running)) && running;
}

bool CKorvexWebCastLibraryClient::EngineFinalUpload() { return true; }

bool CKorvexWebCastLibraryClient::EngineSetOption(const std::string& name, const std::string& value) {
    return m_engine->SetOption(name, value) != FALSE;
}

bool CKorvexWebCastLibraryClient::EngineSetOption(const std::string& name, long value) {
    return m_engine->SetOption(name, value) != FALSE;
}

bool CKorvexWebCastLibraryClient::EngineAdd(long parentId, long childIndex, long id, long teamId,
                                            const std::string& text) {
    // The client's text is UTF-8; the engine takes wide text, with an empty string for the last
    // text argument.
    const std::wstring display = Utf8ToWide(text);
    int ok = 0;
    return SUCCEEDED(m_engine->PlayByPlay().Add(parentId, childIndex, id, teamId, display.c_str(), L"", &ok)) && ok;
}

bool CKorvexWebCastLibraryClient::EngineDelete(long id) {
    int ok = 0;
    return SUCCEEDED(m_engine->PlayByPlay().Delete(id, &ok));
}

bool CKorvexWebCastLibraryClient::EnginePbpAddXml(const std::string& root, long parentId, long siblingId,
                                                  const CKorvexXmlNode& node) {
    CComPtr<IXMLDOMNode> element;
    if (!MakeEngineNode(node, element)) return false;
    const std::wstring rootName = Utf8ToWide(root);
    int ok = 0;
    // Success needs both the call to succeed and the engine's flag to be set.
    return SUCCEEDED(m_engine->PlayByPlay().PbpAddXml(rootName.c_str(), parentId, siblingId, element, &ok)) && ok;
}

bool CKorvexWebCastLibraryClient::EngineDeleteCstvPbpNodes(long id, const std::string& root) {
    const std::wstring rootName = Utf8ToWide(root);
    int ok = 0;
    return SUCCEEDED(m_engine->PlayByPlay().DeleteCstvPbpNodes(id, rootName.c_str(), &ok));
}
