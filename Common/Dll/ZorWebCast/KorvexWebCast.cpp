// Construction and release, the properties, the options and the document's
// resets of the webcast server engine.
#include "Common/Dll/ZorWebCast/KorvexWebCast.h"

#include <dlfcn.h>
#include <langinfo.h>
#include <locale.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "Common/Dll/ZorWebCast/EngineFormat.h"
#include "Common/Dll/ZorWebCast/VnInetFile.h"
#include "Common/Dll/ZorWebCast/VnLogFile.h"
#include "Common/Dll/ZorWebCast/WebCastStatus.h"
#include "Platform/Format.h"
#include "Platform/HtmlEscape.h"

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

// ---- Document resets ----

int CKorvexWebCast::CleanDocument(IXMLDOMDocument2* doc) {
    if (!doc) return 0;
    CComPtr<IXMLDOMNode> root, child, pi, webcast;
    if (FAILED(doc->selectSingleNode("/", &root)) || !root) {
        Log("CKorvexWebCsat(CleanDocument): selectSingleNode!");
        return 0;
    }
    while (root->get_firstChild(&child) == S_OK) root->removeChild(child, nullptr);
    if (FAILED(doc->createProcessingInstruction("xml", "version=\"1.0\"", &pi)) ||
        FAILED(doc->appendChild(pi, nullptr)))
        return 0;
    if (FAILED(doc->createElement("Webcast", &webcast)) || FAILED(doc->appendChild(webcast, nullptr))) return 0;
    return 1;
}

int CKorvexWebCast::ClearOptions(IXMLDOMDocument2* doc) {
    if (!doc) return 0;
    CComPtr<IXMLDOMNode> webcast, options, parent, fresh;
    if (doc->selectSingleNode("Webcast", &webcast) != S_OK ||
        FAILED(doc->selectSingleNode(std::string("/") + "Webcast" + "/" + "Options", &options))) {
        Log("CKorvexWebCsat(ClearOptions): selectSingleNode failed!");
        return 0;
    }
    if (options) {
        if (options->get_parentNode(&parent) != S_OK) {
            Log("CKorvexWebCsat(ClearOptions): get parent node failed!");
            return 0;
        }
        if (FAILED(parent->removeChild(options, nullptr))) {
            Log("CKorvexWebCsat(ClearOptions): remove child failed!");
            return 0;
        }
    }
    if (FAILED(doc->createElement("Options", &fresh)) || FAILED(webcast->appendChild(fresh, nullptr))) return 0;
    return 1;
}

int CKorvexWebCast::ClearDatabase(IXMLDOMDocument2* doc) {
    if (!doc) return 0;
    CComPtr<IXMLDOMNode> webcast, database, db, tables;
    HRESULT hr = doc->selectSingleNode("/Webcast", &webcast);
    if (FAILED(hr)) {
        Log("CKorvexWebCsat(ClearDatabase): selectSingleNode failed!");
        return 0;
    }
    if (!webcast) return 0;
    if (FAILED(doc->selectSingleNode("/Webcast/Database", &database))) {
        Log("CKorvexWebCsat(ClearDatabase): selectSingleNode failed!");
        return 0;
    }
    if (database && FAILED(webcast->removeChild(database, nullptr))) {
        Log("CKorvexWebCsat(ClearDatabase): remove child failed!");
        return 0;
    }
    long compId = 0;
    {
        CVnCriticalSectionLock lock(m_lock);
        compId = m_compID;
    }
    if (FAILED(doc->createElement("Database", &db))) return 0;
    db->setAttribute("Name", "Korvex");
    db->setAttribute("Type", "SingleGame");
    db->setAttribute("Provider", "ADO");
    db->setAttribute("CompID", std::to_string(compId));
    if (FAILED(doc->createElement("Tables", &tables)) || FAILED(db->appendChild(tables, nullptr)) ||
        FAILED(webcast->appendChild(db, nullptr)))
        return 0;
    return 1;
}

int CKorvexWebCast::ClearPlayByPlay(IXMLDOMDocument2* doc, const std::string& treeName) {
    return doc ? m_editor.ClearPlayByPlay(doc, treeName) : 0;
}

int CKorvexWebCast::ClearPlayByPlay(IXMLDOMDocument2* doc) {
    if (!doc) return 0;
    CVnCriticalSectionLock trees(m_treeLock);
    return ClearPlayByPlay(doc, "PlayByPlay") && ClearPlayByPlay(doc, "PlayByPlayCstv") ? 1 : 0;
}

// ---- Options ----

HRESULT CKorvexWebCast::SetOption(BSTR bstrName, VARIANT varValue) {
    if (!bstrName) return E_INVALIDARG;
    const std::string name = BstrToUtf8(bstrName);
    CComVariant value(varValue);
    CVnCriticalSectionLock lock(m_lock);
    if (value.vt == VT_EMPTY) {
        m_options.erase(name);
        return S_OK;
    }
    m_options[name] = value;
    CComPtr<IXMLDOMDocument2> doc = GetWebCastDocument();
    if (!doc) return E_FAIL;
    CComPtr<IXMLDOMNode> options, element;
    HRESULT hr = doc->selectSingleNode(std::string("/") + "Webcast" + "/" + "Options", &options);
    if (FAILED(hr)) return hr;
    if (!options) return E_FAIL;
    // The name is checked before it reaches XPath or element creation.
    if (!IsValidXmlName(name)) return doc->createElement(name, &element);
    if (options->selectSingleNode(name, &element) != S_OK) {
        hr = doc->createElement(name, &element);
        if (FAILED(hr)) return hr;
    }
    std::string text;
    CComVariant converted;
    hr = VariantChangeType(&converted, &value, 0, VT_BSTR);
    if (FAILED(hr)) return hr;
    hr = element->put_text(BstrToUtf8(converted.bstrVal));
    if (FAILED(hr)) return hr;
    hr = options->appendChild(element, nullptr);
    if (EqualsNoCase(name, "AutoGenFileName")) UpdateFileNameOption();
    return hr;
}

HRESULT CKorvexWebCast::GetOption(BSTR bstrName, VARIANT* pvarValue) {
    if (!bstrName) return E_INVALIDARG;
    if (!pvarValue) return E_POINTER;
    CVnCriticalSectionLock lock(m_lock);
    VariantClear(pvarValue);
    auto it = m_options.find(BstrToUtf8(bstrName));
    if (it == m_options.end()) return S_OK;
    return VariantCopy(pvarValue, &it->second);
}

HRESULT CKorvexWebCast::SetOptionText(const std::string& name, const std::string& value) {
    CComBSTR n(name);
    CComVariant v(value);
    return SetOption(n, v);
}

std::string CKorvexWebCast::GetOptionText(const std::string& name) {
    CComBSTR n(name);
    CComVariant v;
    std::string text;
    if (SUCCEEDED(GetOption(n, &v))) v.ToText(text);
    return text;
}

HRESULT CKorvexWebCast::GetStatus(IXMLDOMNode** ppNode) {
    if (!ppNode) return E_POINTER;
    if (*ppNode) return E_INVALIDARG;
    CVnCriticalSectionLock lock(m_lock);
    CComPtr<IXMLDOMDocument2> status;
    if (!m_statusCookie || !Git().Get(m_statusCookie, IID_IXMLDOMDocument2, reinterpret_cast<void**>(&status)))
        return E_FAIL;
    return status->cloneNode(true, ppNode);
}

void CKorvexWebCast::NoteStatus(bool delivered, const std::string& error) {
    std::function<time_t()> clock;
    {
        CVnCriticalSectionLock lock(m_lock);
        clock = m_clock;
    }
    const time_t now = clock ? clock() : std::time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    const std::string when = Format("%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    CVnCriticalSectionLock lock(m_lock);
    if (delivered) {
        m_lastUpload = when;
        m_lastError = {};  // an upload went through: what failed before is past
    } else {
        m_lastError = {when, error};
    }
    CComPtr<IXMLDOMDocument2> status;
    if (!m_statusCookie || !Git().Get(m_statusCookie, IID_IXMLDOMDocument2, reinterpret_cast<void**>(&status))) return;
    std::string xml = "<Status";
    if (!m_lastUpload.empty()) xml += " LastUpload=\"" + m_lastUpload + "\"";
    if (!m_lastError.first.empty())
        xml += " LastErrorTime=\"" + m_lastError.first + "\" LastError=\"" + HtmlEscape(m_lastError.second) + "\"";
    xml += "/>";
    VARIANT_BOOL ok = VARIANT_FALSE;
    status->loadXML(xml, &ok);
}

int CKorvexWebCast::SetFileGenOptions() {
    std::function<time_t()> clock;
    {
        CVnCriticalSectionLock lock(m_lock);
        clock = m_clock;
    }
    const time_t now = clock ? clock() : std::time(nullptr);
    tzset();
    tm local{};
    localtime_r(&now, &local);
    SetOptionText("FileGenDate", Format("%d/%d/%d", local.tm_mon + 1, local.tm_mday, local.tm_year + 1900));
    // 12-hour time with the user's AM/PM words; too long for its room of
    // 8 characters, and the time is left out.
    std::string ampm = local.tm_hour < 12 ? "AM" : "PM";
    if (locale_t user = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0))) {
        ampm = nl_langinfo_l(local.tm_hour < 12 ? AM_STR : PM_STR, user);
        freelocale(user);
    }
    int hour = local.tm_hour % 12;
    if (hour == 0) hour = 12;
    std::string time = Format("%02d:%02d", hour, local.tm_min);
    if (!ampm.empty()) time += " " + ampm;
    if (Utf8ToWide(time).size() > 8) return 0;
    // On Linux the standard zone name is already its abbreviation.
    time += " ";
    time += tzname[0] ? tzname[0] : "";
    return SUCCEEDED(SetOptionText("FileGenTime", time)) ? 1 : 0;
}

int CKorvexWebCast::UpdateFileNameOption() {
    CVnCriticalSectionLock lock(m_lock);
    if (m_autoGenFileName) {
        CComVariant value;
        CComBSTR name("AutoGenFileName");
        GetOption(name, &value);
        CComBSTR fileName("FileName");
        SetOption(fileName, value);
        return 1;
    }
    CVnInetFile::CVnUrlComponents url;
    url.SetUrl(m_uploadURL);
    std::string file;
    url.GetFileName(file);
    SetOptionText("FileName", file);
    return 1;
}

// ---- Properties ----

HRESULT CKorvexWebCast::GetString(const std::string& member, BSTR* out, HRESULT nullResult) {
    if (!out) return nullResult;
    CVnCriticalSectionLock lock(m_lock);
    *out = Utf8ToBstr(member);
    return S_OK;
}

HRESULT CKorvexWebCast::GetFilledString(std::string& member, const std::string& fill, BSTR* out) {
    if (!out) return E_POINTER;
    CVnCriticalSectionLock lock(m_lock);
    if (member.empty()) member = fill;  // kept, as the saved settings show it
    return GetString(member, out);
}

HRESULT CKorvexWebCast::PutString(std::string& member, BSTR value) {
    CVnCriticalSectionLock lock(m_lock);
    member = BstrToUtf8(value);
    return S_OK;
}

HRESULT CKorvexWebCast::GetLong(const long& member, long* out, HRESULT nullResult) {
    if (!out) return nullResult;
    CVnCriticalSectionLock lock(m_lock);
    *out = member;
    return S_OK;
}

HRESULT CKorvexWebCast::PutLong(long& member, long value) {
    CVnCriticalSectionLock lock(m_lock);
    member = value;
    return S_OK;
}

#define ZOR_PLAIN_STRING(Name, member)                                                 \
    HRESULT CKorvexWebCast::get_##Name(BSTR* pVal) { return GetString(member, pVal); } \
    HRESULT CKorvexWebCast::put_##Name(BSTR newVal) { return PutString(member, newVal); }
#define ZOR_PLAIN_LONG(Name, member, nullResult)                                                 \
    HRESULT CKorvexWebCast::get_##Name(long* pVal) { return GetLong(member, pVal, nullResult); } \
    HRESULT CKorvexWebCast::put_##Name(long newVal) { return PutLong(member, newVal); }

ZOR_PLAIN_STRING(SeasonDBPath, m_seasonDBPath)
ZOR_PLAIN_STRING(UserName, m_userName)
ZOR_PLAIN_STRING(IndexPage, m_indexPage)
ZOR_PLAIN_STRING(CstvUsn, m_cstvUsn)
ZOR_PLAIN_STRING(GameFile, m_gameFile)
ZOR_PLAIN_STRING(WhiteBrandDefaultUrl, m_whiteBrandDefaultUrl)
ZOR_PLAIN_STRING(WhiteBrandLocalUrl, m_whiteBrandLocalUrl)
ZOR_PLAIN_LONG(Port, m_port, E_POINTER)
ZOR_PLAIN_LONG(Enable, m_enable, E_POINTER)
ZOR_PLAIN_LONG(AutoGenFileName, m_autoGenFileName, E_INVALIDARG)
ZOR_PLAIN_LONG(OutputXML, m_outputXML, E_INVALIDARG)
ZOR_PLAIN_LONG(LiveScore, m_liveScore, E_INVALIDARG)
ZOR_PLAIN_LONG(Log, m_log, E_POINTER)
ZOR_PLAIN_LONG(UploadWebIndex, m_uploadWebIndex, E_INVALIDARG)
ZOR_PLAIN_LONG(WebCastEnabled, m_webCastEnabled, E_POINTER)
ZOR_PLAIN_LONG(CstvRefreshTime, m_cstvRefreshTime, E_POINTER)
ZOR_PLAIN_LONG(CstvPort, m_cstvPort, E_POINTER)
ZOR_PLAIN_LONG(CstvEnabled, m_cstvEnabled, E_POINTER)
ZOR_PLAIN_LONG(DefaultPort, m_defaultPort, E_POINTER)
ZOR_PLAIN_LONG(CstvDefaultPort, m_cstvDefaultPort, E_POINTER)
ZOR_PLAIN_LONG(SyncPort, m_syncPort, E_POINTER)
ZOR_PLAIN_LONG(TidelinkEnabled, m_tidelinkEnabled, E_POINTER)
ZOR_PLAIN_LONG(SyncDefaultPort, m_syncDefaultPort, E_POINTER)
ZOR_PLAIN_LONG(UdpPort, m_udpPort, E_POINTER)
ZOR_PLAIN_LONG(PlaywireEnabled, m_playwireEnabled, E_POINTER)
ZOR_PLAIN_LONG(NetworkEnabled, m_networkEnabled, E_POINTER)
ZOR_PLAIN_LONG(FileEnabled, m_fileEnabled, E_POINTER)
ZOR_PLAIN_LONG(DefaultUdp, m_defaultUdp, E_POINTER)
ZOR_PLAIN_LONG(IsWhiteBrand, m_isWhiteBrand, E_POINTER)
ZOR_PLAIN_LONG(WhiteBrandPort, m_whiteBrandPort, E_POINTER)
#undef ZOR_PLAIN_STRING
#undef ZOR_PLAIN_LONG

// Passwords never reach the log.
HRESULT CKorvexWebCast::get_Password(BSTR* pVal) { return GetString(m_password, pVal); }
HRESULT CKorvexWebCast::put_Password(BSTR newVal) {
    CVnLogFile::Instance().AddSecret(BstrToUtf8(newVal));
    return PutString(m_password, newVal);
}
HRESULT CKorvexWebCast::get_CstvPsw(BSTR* pVal) { return GetString(m_cstvPsw, pVal); }
HRESULT CKorvexWebCast::put_CstvPsw(BSTR newVal) {
    CVnLogFile::Instance().AddSecret(BstrToUtf8(newVal));
    return PutString(m_cstvPsw, newVal);
}

HRESULT CKorvexWebCast::get_RefreshTime(long* pVal) { return GetLong(m_refreshTime, pVal); }
HRESULT CKorvexWebCast::put_RefreshTime(long newVal) {
    if (newVal <= 0) return E_INVALIDARG;  // the loop divides by it
    return PutLong(m_refreshTime, newVal);
}

HRESULT CKorvexWebCast::get_UploadURL(BSTR* pVal) {
    if (!pVal) return E_POINTER;
    CVnCriticalSectionLock lock(m_lock);
    if (!m_autoGenFileName) return GetString(m_uploadURL, pVal);
    std::string url = m_uploadURL;
    if (url.empty() || url.back() != '/') url += "/";
    std::string name = GetOptionText("AutoGenFileName");
    url += name.empty() ? "webcast.html" : name;
    *pVal = Utf8ToBstr(url);
    return S_OK;
}

HRESULT CKorvexWebCast::put_UploadURL(BSTR newVal) {
    CVnCriticalSectionLock lock(m_lock);
    const std::string url = BstrToUtf8(newVal);
    if (url == m_uploadURL) return S_OK;
    m_uploadURL = url;
    UpdateFileNameOption();
    return S_OK;
}

HRESULT CKorvexWebCast::get_CompID(long* pVal) { return GetLong(m_compID, pVal); }
HRESULT CKorvexWebCast::put_CompID(long newVal) {
    CVnCriticalSectionLock lock(m_lock);
    if (newVal == m_compID) return S_OK;
    SetOptionText("PlayClock", "00:00");
    m_compID = newVal;
    return S_OK;
}

HRESULT CKorvexWebCast::get_Running(long* pVal) {
    if (!pVal) return E_POINTER;
    CVnCriticalSectionLock lock(m_lock);
    *pVal = m_running ? 1 : 0;
    return S_OK;
}

HRESULT CKorvexWebCast::get_PlayByPlay(IDispatch** ppVal) {
    if (!ppVal) return E_POINTER;
    *ppVal = nullptr;
    IKorvexWebCastPbp* pbp = nullptr;
    HRESULT hr = QueryInterface(IID_IKorvexWebCastPbp, reinterpret_cast<void**>(&pbp));
    if (SUCCEEDED(hr)) *ppVal = pbp;
    return hr;
}

HRESULT CKorvexWebCast::get_version(BSTR* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = Utf8ToBstr("2.2.17.0");
    return S_OK;
}

unsigned long CKorvexWebCast::OutTypeLocked() const {
    unsigned long out = 0;
    if (m_webCastEnabled) out |= m_outputXML ? kOutXml : kOutHtml;
    if (m_cstvEnabled) out |= kOutCstv;
    if (m_tidelinkEnabled) out |= kOutSync;
    if (m_liveScore) out |= kOutLiveScore;
    if (m_playwireEnabled) out |= kOutGameFeed;
    return out;
}

HRESULT CKorvexWebCast::get_OutType(unsigned long* pVal) {
    if (!pVal) return E_POINTER;
    CVnCriticalSectionLock lock(m_lock);
    *pVal = OutTypeLocked();
    return S_OK;
}

HRESULT CKorvexWebCast::get_CstvUrl(BSTR* pVal) {
    return GetFilledString(m_cstvUrl, m_settings.DefaultCstvUrl(), pVal);
}
HRESULT CKorvexWebCast::put_CstvUrl(BSTR newVal) { return PutString(m_cstvUrl, newVal); }

HRESULT CKorvexWebCast::get_HomeFile(BSTR* pVal) { return GetFilledString(m_homeFile, "home.xml", pVal); }
HRESULT CKorvexWebCast::put_HomeFile(BSTR newVal) { return PutString(m_homeFile, newVal); }

HRESULT CKorvexWebCast::get_VsrFile(BSTR* pVal) { return GetFilledString(m_vsrFile, "visitor.xml", pVal); }
HRESULT CKorvexWebCast::put_VsrFile(BSTR newVal) { return PutString(m_vsrFile, newVal); }

HRESULT CKorvexWebCast::get_WhiteBrandUrl(BSTR* pVal) {
    CVnCriticalSectionLock lock(m_lock);  // the default is read under it too
    return GetFilledString(m_whiteBrandUrl, m_whiteBrandDefaultUrl, pVal);
}
HRESULT CKorvexWebCast::put_WhiteBrandUrl(BSTR newVal) { return PutString(m_whiteBrandUrl, newVal); }

// No lookup here: a getter never waits on the network.
HRESULT CKorvexWebCast::get_TidelinkURL(BSTR* pVal) {
    return GetFilledString(m_tidelinkURL, m_settings.DefaultSyncUrl(), pVal);
}
HRESULT CKorvexWebCast::put_TidelinkURL(BSTR newVal) { return PutString(m_tidelinkURL, newVal); }

// A host typed where a host name belongs would be put into a URL as it
// stands: only a host name (or nothing) is taken.
HRESULT CKorvexWebCast::get_ResultsHost(BSTR* pVal) { return GetString(m_resultsHost, pVal); }
HRESULT CKorvexWebCast::put_ResultsHost(BSTR newVal) {
    const std::string host = BstrToUtf8(newVal);
    if (!host.empty() && !IsWebCastHostName(host)) return E_INVALIDARG;
    return PutString(m_resultsHost, newVal);
}
HRESULT CKorvexWebCast::get_ConfigHost(BSTR* pVal) { return GetString(m_configHost, pVal); }
HRESULT CKorvexWebCast::put_ConfigHost(BSTR newVal) {
    const std::string host = BstrToUtf8(newVal);
    if (!host.empty() && !IsWebCastHostName(host)) return E_INVALIDARG;
    return PutString(m_configHost, newVal);
}

SWebCastSettings CKorvexWebCast::EffectiveSettings() const {
    CVnCriticalSectionLock lock(m_lock);
    SWebCastSettings settings = m_settings;
    if (!m_resultsHost.empty()) settings.resultsHost = m_resultsHost;
    if (!m_configHost.empty()) settings.configHost = m_configHost;
    return settings;
}

HRESULT CKorvexWebCast::get_MAC(BSTR* pVal) { return GetString(m_mac, pVal); }
HRESULT CKorvexWebCast::put_MAC(BSTR newVal) {
    const std::string value = BstrToUtf8(newVal);
    CVnCriticalSectionLock lock(m_lock);
    m_mac = newVal && Utf8ToCodePage(value).size() >= 12 ? value : GetMacAddressText(m_sysClassNet);
    return S_OK;
}

HRESULT CKorvexWebCast::put_CstvUrlPath(BSTR) { return S_OK; }

HRESULT CKorvexWebCast::get_CstvUrlPath(BSTR* pVal) {
    if (!pVal) return E_POINTER;
    CVnCriticalSectionLock lock(m_lock);
    CComPtr<IXMLDOMDocument2> doc = GetWebCastDocument();
    if (!doc) return E_FAIL;
    CComBSTR urlB;
    get_CstvUrl(&urlB);
    const std::string url = Utf8ToCodePage(urlB.Utf8());
    if (url.empty()) return E_FAIL;
    const auto attr = [&](const std::string& xpath, std::string& text) {
        CComPtr<IXMLDOMNode> node;
        text.clear();
        if (doc->selectSingleNode(xpath, &node) != S_OK) return false;
        node->get_text(&text);
        return true;
    };
    const auto homeTeam = [&](std::string& id) {
        if (!attr("//Table[@Name = 'COMPETITIONS']/data/row/@H_TMID", id) || id.empty()) return false;
        return id.find_first_not_of("0123456789") == std::string::npos;
    };
    std::map<std::string, std::string> found;
    std::string out;
    for (size_t i = 0; i < url.size(); ++i) {
        if (url[i] != '<') {
            out += url[i];
            continue;
        }
        size_t close = url.find('>', i + 1);
        const std::string token = url.substr(i + 1, close == std::string::npos ? std::string::npos : close - i - 1);
        i = close == std::string::npos ? url.size() : close;
        if (auto it = found.find(token); it != found.end()) {
            out += it->second;
            continue;
        }
        std::string value, id, text;
        if (token == "CSTVTM") {
            if (!homeTeam(id)) return E_FAIL;
            attr("//Table[@Name = 'TEAMS']/data/row[@TMID = '" + id + "']/@CSTV_TMID", text);
            value = text.empty() ? "0" : text;
        } else if (token == "CSTVGAME") {
            if (!attr("//Table[@Name = 'COMPETITIONS']/data/row/@CSTV_COMPID", text) &&
                !attr("//Table[@Name = 'COMPETITIONS']/data/row", id))
                return E_FAIL;
            value = text.empty() ? "0" : text;
        } else if (token == "CSTVSG") {
            if (!homeTeam(id)) return E_FAIL;
            if (!attr("//Table[@Name = 'TEAMS']/data/row[@TMID = '" + id + "']/@GENDER", text) || text.empty())
                return E_FAIL;
            value = text == "False" ? "m-" : "w-";
            if (m_hostPath.find("PLIX") == std::string::npos) return E_FAIL;
            value += "volybl";
        } else {
            return E_FAIL;
        }
        found[token] = value;
        out += value;
    }
    *pVal = Utf8ToBstr(CodePageToUtf8(out));
    return S_OK;
}

// ---- Play-by-play ----

HRESULT CKorvexWebCast::PbpDocument(const char* failure, CComPtr<IXMLDOMDocument2>& doc) {
    if (!m_webcastCookie) return E_FAIL;
    doc = GetWebCastDocument();
    if (doc) return S_OK;
    Log(failure);
    return E_FAIL;
}

HRESULT CKorvexWebCast::Add(long lIDParent, long lChildIndex, long lID, long lTeamID, BSTR bstrString, BSTR bstrShot,
                            long* bSuccess) {
    if (!bSuccess) return E_POINTER;
    *bSuccess = 0;
    if (!bstrString) return E_INVALIDARG;
    CVnCriticalSectionLock lock(m_lock);
    CComPtr<IXMLDOMDocument2> doc;
    if (FAILED(PbpDocument("CKorvexWebCsat(Add): get doc failed!", doc))) return E_FAIL;
    HRESULT hr = m_editor.Add(doc, lIDParent, lChildIndex, lID, lTeamID, BstrToUtf8(bstrString), BstrToUtf8(bstrShot));
    *bSuccess = SUCCEEDED(hr) ? 1 : 0;
    return hr;
}

HRESULT CKorvexWebCast::Delete(long lID, long* pbSuccess) {
    if (!pbSuccess) return E_POINTER;
    *pbSuccess = 0;
    CVnCriticalSectionLock lock(m_lock);
    CComPtr<IXMLDOMDocument2> doc;
    if (FAILED(PbpDocument("CKorvexWebCsat(Delete): get source doc failed!", doc))) return E_FAIL;
    HRESULT hr = m_editor.Delete(doc, lID);
    *pbSuccess = hr == S_OK ? 1 : 0;
    return hr;
}

HRESULT CKorvexWebCast::DeleteCstvPbpNodes(long lID, BSTR bstrRootName, long* pbSuccess) {
    if (!pbSuccess) return E_POINTER;
    *pbSuccess = 0;
    CVnCriticalSectionLock lock(m_lock);
    CComPtr<IXMLDOMDocument2> doc;
    if (FAILED(PbpDocument("CKorvexWebCsat(Delete): get source doc failed!", doc))) return E_FAIL;
    HRESULT hr = m_editor.DeleteCstvPbpNodes(doc, lID, BstrToUtf8(bstrRootName));
    *pbSuccess = hr == S_OK ? 1 : 0;
    return hr;
}

HRESULT CKorvexWebCast::GetXML(VARIANT* pvarXML, long* pbSuccess) {
    if (!pbSuccess) return E_POINTER;
    *pbSuccess = 0;
    if (!pvarXML) return E_INVALIDARG;
    CVnCriticalSectionLock lock(m_lock);
    CComPtr<IXMLDOMDocument2> doc;
    if (FAILED(PbpDocument("CKorvexWebCsat(GetXML): get source node failed!", doc))) return E_FAIL;
    std::string xml;
    HRESULT hr = m_editor.GetXML(doc, xml);
    if (FAILED(hr)) return hr;
    VariantClear(pvarXML);
    pvarXML->vt = VT_BSTR;
    pvarXML->bstrVal = Utf8ToBstr(xml);
    *pbSuccess = 1;
    return S_OK;
}

HRESULT CKorvexWebCast::SetXML(BSTR bstrXML, long* pbSuccess) {
    if (!pbSuccess) return E_POINTER;
    *pbSuccess = 0;
    if (!bstrXML) return E_INVALIDARG;
    CComPtr<IXMLDOMNode> parsed;
    HRESULT hr = m_editor.ParseForSetXML(BstrToUtf8(bstrXML), parsed);  // before the lock
    if (FAILED(hr) || !parsed) return hr;
    CVnCriticalSectionLock lock(m_lock);
    CComPtr<IXMLDOMDocument2> doc = GetWebCastDocument();
    if (!doc) {
        Log("CKorvexWebCsat(SetXML): get source doc failed!");
        return E_FAIL;
    }
    hr = m_editor.ReplacePlayByPlay(doc, parsed);
    *pbSuccess = SUCCEEDED(hr) ? 1 : 0;
    return hr;
}

HRESULT CKorvexWebCast::PbpAddXml(BSTR bstrRoot, long lParent, long lSibling, IXMLDOMNode* pNode, long* bSus) {
    if (!bSus) return E_POINTER;
    *bSus = 0;
    if (!pNode) return E_INVALIDARG;
    CVnCriticalSectionLock lock(m_lock);
    CComPtr<IXMLDOMDocument2> doc;
    if (FAILED(PbpDocument("CKorvexWebCsat(PbpAddXml): get doc failed!", doc))) return E_FAIL;
    HRESULT hr = m_editor.PbpAddXml(doc, BstrToUtf8(bstrRoot), lParent, lSibling, pNode);
    if (FAILED(hr)) return hr;
    m_cstvPending = true;
    SetOptionText("Dirty", "TRUE");
    if (m_cstvRefreshTime == 5) {
        std::lock_guard<std::mutex> signal(m_signalMutex);
        m_refreshRequested = true;
        m_signal.notify_all();
    }
    *bSus = 1;
    return hr;
}
