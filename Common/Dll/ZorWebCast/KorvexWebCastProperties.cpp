// The engine's properties: plain values, the passwords kept out of the log,
// and those read or put with an effect.
#include "Common/Dll/ZorWebCast/EngineFormat.h"
#include "Common/Dll/ZorWebCast/KorvexWebCast.h"
#include "Common/Dll/ZorWebCast/VnLogFile.h"

using namespace ZorWebCast;

// ---- Properties ----

HRESULT CKorvexWebCast::GetString(const std::string& member, BSTR* out, HRESULT nullResult) {
    // nullResult varies by property: the ZOR_PLAIN_LONG lines below pass E_POINTER or E_INVALIDARG
    // for a null pointer.
    if (!out) return nullResult;
    // GetFilledString and get_UploadURL call this while already holding m_lock, so those nested
    // acquisitions rely on m_lock letting the same thread take it again.
    CVnCriticalSectionLock lock(m_lock);
    *out = Utf8ToBstr(member);
    return S_OK;
}

HRESULT CKorvexWebCast::GetFilledString(std::string& member, const std::string& fill, BSTR* out) {
    if (!out) return E_POINTER;
    CVnCriticalSectionLock lock(m_lock);
    // The fill is written back into the member, so after one read an empty m_cstvUrl holds
    // DefaultCstvUrl's value and keeps it even if that default later changes.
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

// Each use expands to a get/put pair that goes through GetString and PutString, both under m_lock.
#define ZOR_PLAIN_STRING(Name, member)                                                 \
    HRESULT CKorvexWebCast::get_##Name(BSTR* pVal) { return GetString(member, pVal); } \
    HRESULT CKorvexWebCast::put_##Name(BSTR newVal) { return PutString(member, newVal); }
// nullResult applies only to the getter; the setter stores any value unchecked.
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
    // The rejected value leaves m_refreshTime unchanged; Load's PutMapped swaps a saved
    // non-positive value for the default before it reaches this setter.
    if (newVal <= 0) return E_INVALIDARG;  // the loop divides by it
    return PutLong(m_refreshTime, newVal);
}

// With AutoGenFileName on, the result is the stored folder, then a single '/', then the
// AutoGenFileName option or "webcast.html": "site/dir" and "site/dir/" both give
// "site/dir/webcast.html" when the option is empty.
HRESULT CKorvexWebCast::get_UploadURL(BSTR* pVal) {
    if (!pVal) return E_POINTER;
    CVnCriticalSectionLock lock(m_lock);
    // m_uploadURL itself never holds the file name; only the returned copy does.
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
    // Putting the same URL again returns early and skips UpdateFileNameOption.
    if (url == m_uploadURL) return S_OK;
    m_uploadURL = url;
    UpdateFileNameOption();
    return S_OK;
}

HRESULT CKorvexWebCast::get_CompID(long* pVal) { return GetLong(m_compID, pVal); }
HRESULT CKorvexWebCast::put_CompID(long newVal) {
    CVnCriticalSectionLock lock(m_lock);
    if (newVal == m_compID) return S_OK;
    // Only a change of competition resets the PlayClock option to "00:00"; putting the current ID
    // leaves the clock as it is.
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
    // QueryInterface adds a reference, which the caller owns and must release.
    HRESULT hr = QueryInterface(IID_IKorvexWebCastPbp, reinterpret_cast<void**>(&pbp));
    if (SUCCEEDED(hr)) *ppVal = pbp;
    return hr;
}

// The version text is fixed in code and does not come from the saved settings.
HRESULT CKorvexWebCast::get_version(BSTR* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = Utf8ToBstr("2.2.17.0");
    return S_OK;
}

// The caller must already hold m_lock, as get_OutType does.
unsigned long CKorvexWebCast::OutTypeLocked() const {
    unsigned long out = 0;
    // An enabled webcast sets exactly one of kOutXml or kOutHtml, chosen by m_outputXML; the other
    // flags are set independently.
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
    // m_whiteBrandDefaultUrl is passed by reference, so holding the lock here keeps it from
    // changing while it is copied into an empty m_whiteBrandUrl.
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
    // An empty value clears the override; any other value must pass IsWebCastHostName, and a
    // rejected value leaves the old host in place.
    if (!host.empty() && !IsWebCastHostName(host)) return E_INVALIDARG;
    return PutString(m_resultsHost, newVal);
}
HRESULT CKorvexWebCast::get_ConfigHost(BSTR* pVal) { return GetString(m_configHost, pVal); }
HRESULT CKorvexWebCast::put_ConfigHost(BSTR newVal) {
    const std::string host = BstrToUtf8(newVal);
    if (!host.empty() && !IsWebCastHostName(host)) return E_INVALIDARG;
    return PutString(m_configHost, newVal);
}

// Each non-empty override replaces the matching host in a copy of m_settings; an empty one keeps
// the base value, and m_settings itself is never changed.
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
    // The given text is kept only when the BSTR is non-null and its code-page form is at least 12
    // bytes; a null or shorter value is replaced by GetMacAddressText(m_sysClassNet).
    m_mac = newVal && Utf8ToCodePage(value).size() >= 12 ? value : GetMacAddressText(m_sysClassNet);
    return S_OK;
}

// The path is always derived from CstvUrl and the document, so a put is accepted and ignored.
HRESULT CKorvexWebCast::put_CstvUrlPath(BSTR) { return S_OK; }

HRESULT CKorvexWebCast::get_CstvUrlPath(BSTR* pVal) {
    if (!pVal) return E_POINTER;
    CVnCriticalSectionLock lock(m_lock);
    CComPtr<IXMLDOMDocument2> doc = GetWebCastDocument();
    if (!doc) return E_FAIL;
    CComBSTR urlB;
    // get_CstvUrl runs while m_lock is already held and fills in DefaultCstvUrl when m_cstvUrl is
    // empty.
    get_CstvUrl(&urlB);
    // Expanded in its own letters: the tokens are ASCII, and a folder named
    // in Turkish keeps its name.
    const std::string url = urlB.Utf8();
    if (url.empty()) return E_FAIL;
    // attr clears text first and reports false unless selectSingleNode returns exactly S_OK, so
    // S_FALSE for a missing node also counts as absent.
    const auto attr = [&](const std::string& xpath, std::string& text) {
        CComPtr<IXMLDOMNode> node;
        text.clear();
        if (doc->selectSingleNode(xpath, &node) != S_OK) return false;
        node->get_text(&text);
        return true;
    };
    const auto homeTeam = [&](std::string& id) {
        // A home team ID that is empty or holds anything but digits fails the call before the ID
        // is placed inside the quoted XPath filters below.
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
        // A '<' with no closing '>' takes the rest of the URL as its token and ends the loop.
        size_t close = url.find('>', i + 1);
        const std::string token = url.substr(i + 1, close == std::string::npos ? std::string::npos : close - i - 1);
        i = close == std::string::npos ? url.size() : close;
        // A repeated token reuses its first value without another lookup: with CSTV_TMID "42",
        // "a/<CSTVTM>/<CSTVTM>.xml" becomes "a/42/42.xml".
        if (auto it = found.find(token); it != found.end()) {
            out += it->second;
            continue;
        }
        std::string value, id, text;
        if (token == "CSTVTM") {
            if (!homeTeam(id)) return E_FAIL;
            attr("//Table[@Name = 'TEAMS']/data/row[@TMID = '" + id + "']/@CSTV_TMID", text);
            // A team row without CSTV_TMID gives "0" rather than a failure.
            value = text.empty() ? "0" : text;
        } else if (token == "CSTVGAME") {
            // This fails only when both the attribute and the row are missing; a row without
            // CSTV_COMPID gives "0".
            if (!attr("//Table[@Name = 'COMPETITIONS']/data/row/@CSTV_COMPID", text) &&
                !attr("//Table[@Name = 'COMPETITIONS']/data/row", id))
                return E_FAIL;
            value = text.empty() ? "0" : text;
        } else if (token == "CSTVSG") {
            if (!homeTeam(id)) return E_FAIL;
            if (!attr("//Table[@Name = 'TEAMS']/data/row[@TMID = '" + id + "']/@GENDER", text) || text.empty())
                return E_FAIL;
            // Any GENDER text other than "False", including "True", gives "w-".
            value = text == "False" ? "m-" : "w-";
            if (m_hostPath.find("PLIX") == std::string::npos) return E_FAIL;
            value += "volybl";
        } else {
            // An unknown token fails the whole expansion, and nothing is written to *pVal.
            return E_FAIL;
        }
        found[token] = value;
        out += value;
    }
    *pVal = Utf8ToBstr(out);
    return S_OK;
}
