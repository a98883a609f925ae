// Construction and release of the webcast server engine: its identity and
// interfaces, the documents it keeps in the interface table, its log and
// its test seams. The document's resets and options are in
// KorvexWebCastDocument.cpp, the properties in KorvexWebCastProperties.cpp,
// the play-by-play methods in KorvexWebCastPbp.cpp.
#include "Common/Dll/ZorWebCast/KorvexWebCast.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "Common/Dll/ZorWebCast/VnLogFile.h"
#include "Common/Dll/ZorWebCast/WebCastStatus.h"
#include "Platform/Ascii.h"

using namespace ZorWebCast;

namespace {

// The program that loaded the library, which picks the stylesheets. Tests
// that stand for a program other than their own runner name it in
// PLIX_WEBCAST_HOST_PROGRAM.
std::string ReadHostPath() {
    if (const char* named = std::getenv("PLIX_WEBCAST_HOST_PROGRAM"); named && *named) return ToUpperAscii(named);
    char buf[4096];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    return n > 0 ? ToUpperAscii(std::string(buf, static_cast<size_t>(n))) : std::string();
}

}  // namespace

CSmartGIT& CKorvexWebCast::Git() {
    static CSmartGIT* const s_git = new CSmartGIT;
    return *s_git;
}

CKorvexWebCast::CKorvexWebCast(IUnknown* outer)
    : m_controlling(outer ? outer : static_cast<IUnknown*>(&m_inner)), m_outputs(MakeEngineOutputs()) {}

CKorvexWebCast::~CKorvexWebCast() = default;

HRESULT CKorvexWebCast::CreateInstance(CKorvexWebCast** engine) {
    if (!engine) return E_POINTER;
    *engine = nullptr;
    auto* object = new CKorvexWebCast;
    object->InternalAddRef();
    HRESULT hr = object->FinalConstruct();
    if (FAILED(hr)) {
        object->InternalRelease();
        return hr;
    }
    *engine = object;
    return S_OK;
}

HRESULT CKorvexWebCast::CreateObject(IUnknown* outer, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (outer && riid != IID_IUnknown) return CLASS_E_NOAGGREGATION;
    auto* object = new CKorvexWebCast(outer);
    object->InternalAddRef();  // held while it is set up
    HRESULT hr = object->FinalConstruct();
    if (SUCCEEDED(hr)) hr = object->InternalQueryInterface(riid, ppv);
    object->InternalRelease();
    return hr;
}

HRESULT CKorvexWebCast::FinalConstruct() {
    m_hostPath = ReadHostPath();
    std::vector<std::string> problems;
    m_settings = LoadWebCastSettings(problems);
    const std::string folder = ChooseLogFolder(m_settings);
    CVnLogFile::Instance().Open((std::filesystem::path(folder) / "WebCast.log").string(),
                                CVnLogFile::kFullPath | CVnLogFile::kAppend, 0xFF, 1, 0, 1000000);
    for (const auto& p : problems) Log(p);

    CSmartGIT& git = Git();
    if (!git.Create() && !git.IsCreated()) return E_FAIL;
    const auto newDoc = [&](DWORD& cookie) -> HRESULT {
        CComPtr<IXMLDOMDocument2> doc;
        HRESULT hr = CreateXmlDocument(&doc);
        if (FAILED(hr)) return hr;
        doc->setProperty("SelectionLanguage", CComVariant("XPath"));
        cookie = git.Register(IID_IXMLDOMDocument2, doc);
        return cookie == CSmartGIT::kNoCookie ? (cookie = 0, E_FAIL) : S_OK;
    };
    HRESULT hr = newDoc(m_statusCookie);
    for (int kind = 0; SUCCEEDED(hr) && kind <= 4; ++kind) hr = newDoc(m_styleCookies[kind]);
    if (SUCCEEDED(hr)) hr = newDoc(m_spareCookie);
    if (SUCCEEDED(hr)) hr = newDoc(m_webcastCookie);
    if (SUCCEEDED(hr)) hr = newDoc(m_styleCookies[6]);
    if (FAILED(hr)) return hr;

    CComPtr<IXMLDOMDocument2> doc = GetWebCastDocument();
    CleanDocument(doc);
    ClearOptions(doc);
    ClearDatabase(doc);
    ClearPlayByPlay(doc);
    m_cstvUrl = m_settings.DefaultCstvUrl();
    m_tidelinkURL = m_settings.DefaultSyncUrl();
    if (!LoadXSLT()) Log("CKorvexWebCsat(Start): LoadXSLT failed!");
    return S_OK;
}

ULONG CKorvexWebCast::InternalRelease() {
    const ULONG left = --m_count;
    if (left == 0) {
        // The last reference: the loop is stopped and joined before
        // anything it uses goes.
        FinalRelease();
        delete this;
    }
    return left;
}

void CKorvexWebCast::FinalRelease() {
    Stop();
    CSmartGIT& git = Git();
    for (DWORD* cookie : {&m_statusCookie, &m_spareCookie, &m_webcastCookie, &m_styleCookies[0], &m_styleCookies[1],
                          &m_styleCookies[2], &m_styleCookies[3], &m_styleCookies[4], &m_styleCookies[6]}) {
        if (*cookie) git.Revoke(*cookie);
        *cookie = 0;
    }
}

HRESULT CKorvexWebCast::InternalQueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (riid == IID_IUnknown) {
        // The identity is the engine's own IUnknown, also when aggregated.
        *ppv = static_cast<IUnknown*>(&m_inner);
        InternalAddRef();
        return S_OK;
    }
    // In the order its model looks: the engine's interface first, IDispatch
    // (that interface's) near the end.
    if (riid == IID_IKorvexWebCast)
        *ppv = static_cast<IKorvexWebCast*>(this);
    else if (riid == IID_IConnectionPointContainer)
        *ppv = static_cast<IConnectionPointContainer*>(this);
    else if (riid == IID_ISpecifyPropertyPages)
        *ppv = static_cast<ISpecifyPropertyPages*>(this);
    else if (riid == IID_IPersist || riid == IID_IPersistStorage)
        *ppv = static_cast<IPersistStorage*>(this);
    else if (riid == IID_IPersistStreamInit)
        *ppv = static_cast<IPersistStreamInit*>(this);
    else if (riid == IID_IPersistPropertyBag)
        *ppv = static_cast<IPersistPropertyBag*>(this);
    else if (riid == IID_IDispatch)
        *ppv = static_cast<IKorvexWebCast*>(this);
    else if (riid == IID_IKorvexWebCastPbp)
        *ppv = static_cast<IKorvexWebCastPbp*>(this);
    else
        return E_NOINTERFACE;
    AddRef();  // through the controlling object
    return S_OK;
}

HRESULT CKorvexWebCast::Log(const std::string& text) {
    long on = 0;
    {
        CVnCriticalSectionLock lock(m_lock);
        on = m_log;
        if (m_logSink) m_logSink(text);
    }
    // Every line is a failure: the status shows the last one, in plain words.
    NoteStatus(false, PlainStatusOf(text));
    if (on) CVnLogFile::Instance().WriteLine(text, 1);
    return S_OK;
}

void CKorvexWebCast::LogOnce(const std::string& text) {
    {
        CVnCriticalSectionLock lock(m_lock);
        if (text == m_lastFailure) return;
        m_lastFailure = text;
    }
    Log(text);
}

CComPtr<IXMLDOMDocument2> CKorvexWebCast::GetWebCastDocument() {
    CComPtr<IXMLDOMDocument2> doc;
    if (m_webcastCookie) Git().Get(m_webcastCookie, IID_IXMLDOMDocument2, reinterpret_cast<void**>(&doc));
    return doc;
}

CComPtr<IXMLDOMDocument2> CKorvexWebCast::CopyWebCastDocument() {
    ++m_documentCopies;
    CVnCriticalSectionLock lock(m_lock);
    CComPtr<IXMLDOMDocument2> doc = GetWebCastDocument();
    CComPtr<IXMLDOMNode> copy;
    CComPtr<IXMLDOMDocument2> out;
    if (doc && SUCCEEDED(doc->cloneNode(true, &copy)) && copy)
        copy->QueryInterface(IID_IXMLDOMDocument2, reinterpret_cast<void**>(&out));
    return out;
}

// ---- Seams ----

void CKorvexWebCast::SetOutputStep(std::shared_ptr<IWebCastOutputStep> step) {
    CVnCriticalSectionLock lock(m_lock);
    m_outputs = step ? std::move(step) : MakeEngineOutputs();
}

void CKorvexWebCast::SetClock(std::function<time_t()> clock) {
    CVnCriticalSectionLock lock(m_lock);
    m_clock = std::move(clock);
}

void CKorvexWebCast::SetHostPath(const std::string& path) {
    CVnCriticalSectionLock lock(m_lock);
    m_hostPath = ToUpperAscii(path);
    LoadXSLT();  // the stylesheets follow the host
}

void CKorvexWebCast::SetLogSink(std::function<void(const std::string&)> sink) {
    CVnCriticalSectionLock lock(m_lock);
    m_logSink = std::move(sink);
}
