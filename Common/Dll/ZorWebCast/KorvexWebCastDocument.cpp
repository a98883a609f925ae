// The webcast document's resets (the document, its options, the match's
// "Database", the play-by-play trees), its options and the status
// document.
#include <langinfo.h>
#include <locale.h>

#include "Common/Dll/ZorWebCast/KorvexWebCast.h"
#include "Common/Dll/ZorWebCast/VnInetFile.h"
#include "Platform/Format.h"
#include "Platform/HtmlEscape.h"

using namespace ZorWebCast;

// ---- Document resets ----

int CKorvexWebCast::CleanDocument(IXMLDOMDocument2* doc) {
    // A null document gives 0. Every other failure also gives 0, possibly after the old content is
    // gone, so callers check the result before relying on the tree.
    if (!doc) return 0;
    CComPtr<IXMLDOMNode> root, child, pi, webcast;
    if (FAILED(doc->selectSingleNode("/", &root)) || !root) {
        Log("CKorvexWebCsat(CleanDocument): selectSingleNode!");
        return 0;
    }
    while (root->get_firstChild(&child) == S_OK) root->removeChild(child, nullptr);
    // The declaration goes in before the root element; a document holds only the declaration and
    // one empty Webcast element on success.
    if (FAILED(doc->createProcessingInstruction("xml", "version=\"1.0\"", &pi)) ||
        FAILED(doc->appendChild(pi, nullptr)))
        return 0;
    if (FAILED(doc->createElement("Webcast", &webcast)) || FAILED(doc->appendChild(webcast, nullptr))) return 0;
    return 1;
}

int CKorvexWebCast::ClearOptions(IXMLDOMDocument2* doc) {
    if (!doc) return 0;
    CComPtr<IXMLDOMNode> webcast, options, parent, fresh;
    // A missing Webcast element makes selectSingleNode return S_FALSE, which fails this S_OK test.
    // A missing Options element only fails if the call itself fails; then options is null and
    // nothing is removed.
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
    // The new empty Options element is appended after any other Webcast children, so its position
    // can differ from where the old one stood.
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
    // S_FALSE with no node passes the FAILED test above, so the missing Webcast element is caught
    // here, without a log line.
    if (!webcast) return 0;
    if (FAILED(doc->selectSingleNode("/Webcast/Database", &database))) {
        Log("CKorvexWebCsat(ClearDatabase): selectSingleNode failed!");
        return 0;
    }
    if (database && FAILED(webcast->removeChild(database, nullptr))) {
        Log("CKorvexWebCsat(ClearDatabase): remove child failed!");
        return 0;
    }
    // The competition id is read under m_lock and copied out, so the element below is built from
    // one consistent value without holding the lock.
    long compId = 0;
    {
        CVnCriticalSectionLock lock(m_lock);
        compId = m_compID;
    }
    if (FAILED(doc->createElement("Database", &db))) return 0;
    db->setAttribute("Name", "Korvex");
    db->setAttribute("Type", "SingleGame");
    db->setAttribute("Provider", "ADO");
    // For example, an m_compID of 42 gives CompID="42". The Database element always ends up with
    // one empty Tables child and sits last under Webcast.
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
    // Both trees are cleared under m_treeLock so no reader sees one cleared and the other not. The
    // && stops at the first failure, leaving PlayByPlayCstv untouched if PlayByPlay could not be
    // cleared.
    return ClearPlayByPlay(doc, "PlayByPlay") && ClearPlayByPlay(doc, "PlayByPlayCstv") ? 1 : 0;
}

// ---- Options ----

HRESULT CKorvexWebCast::SetOption(BSTR bstrName, VARIANT varValue) {
    if (!bstrName) return E_INVALIDARG;
    const std::string name = BstrToUtf8(bstrName);
    // The value is copied into a CComVariant that owns its contents, so the caller's VARIANT can
    // be released after the call.
    CComVariant value(varValue);
    CVnCriticalSectionLock lock(m_lock);
    // An empty value removes the name from the map only; an Options element already written for it
    // stays in the document.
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
    // An existing element of that name is reused; selectSingleNode returns S_FALSE when none
    // exists, and a new element is made.
    if (options->selectSingleNode(name, &element) != S_OK) {
        hr = doc->createElement(name, &element);
        if (FAILED(hr)) return hr;
    }
    std::string text;
    CComVariant converted;
    // Any variant type that converts to a string is accepted; for example, a VT_I4 of 5 becomes
    // the text "5". A type that does not convert returns that error, with the map already updated.
    hr = VariantChangeType(&converted, &value, 0, VT_BSTR);
    if (FAILED(hr)) return hr;
    hr = element->put_text(BstrToUtf8(converted.bstrVal));
    if (FAILED(hr)) return hr;
    // Appending an element that is already a child moves it to the end of Options rather than
    // duplicating it.
    hr = options->appendChild(element, nullptr);
    // Setting AutoGenFileName also recomputes the FileName option. That call sets FileName through
    // SetOption, which does not match this name, so it does not recurse further.
    if (EqualsNoCase(name, "AutoGenFileName")) UpdateFileNameOption();
    return hr;
}

HRESULT CKorvexWebCast::GetOption(BSTR bstrName, VARIANT* pvarValue) {
    if (!bstrName) return E_INVALIDARG;
    if (!pvarValue) return E_POINTER;
    CVnCriticalSectionLock lock(m_lock);
    // The out value is cleared first, so an unknown name returns S_OK with VT_EMPTY rather than an
    // error.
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
    // An unknown name or a failed lookup yields an empty string.
    if (SUCCEEDED(GetOption(n, &v))) v.ToText(text);
    return text;
}

HRESULT CKorvexWebCast::GetStatus(IXMLDOMNode** ppNode) {
    if (!ppNode) return E_POINTER;
    // The caller must pass an empty out pointer; a non-null one is refused so it is never
    // overwritten.
    if (*ppNode) return E_INVALIDARG;
    CVnCriticalSectionLock lock(m_lock);
    CComPtr<IXMLDOMDocument2> status;
    if (!m_statusCookie || !Git().Get(m_statusCookie, IID_IXMLDOMDocument2, reinterpret_cast<void**>(&status)))
        return E_FAIL;
    // A deep clone is returned, so the caller can read or change it while NoteStatus keeps
    // rewriting the original.
    return status->cloneNode(true, ppNode);
}

void CKorvexWebCast::NoteStatus(bool delivered, const std::string& error) {
    std::function<time_t()> clock;
    {
        CVnCriticalSectionLock lock(m_lock);
        // The clock function is copied under the lock and called outside it, so a slow or test
        // clock never runs while m_lock is held.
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
        // A failure records the time and message and leaves the last upload time as it was.
        m_lastError = {when, error};
    }
    CComPtr<IXMLDOMDocument2> status;
    if (!m_statusCookie || !Git().Get(m_statusCookie, IID_IXMLDOMDocument2, reinterpret_cast<void**>(&status))) return;
    // The whole Status element is rebuilt each time from the two remembered values. For example, a
    // success at 14:05:09 after an earlier error gives <Status LastUpload="14:05:09"/>. The error
    // text is escaped so quotes or angle brackets cannot break the attribute.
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
    // tzset fills tzname from the environment before it is read below.
    tzset();
    tm local{};
    localtime_r(&now, &local);
    // struct tm counts months from 0 and years from 1900, hence the +1 and +1900; the date is
    // month/day/year without padding.
    SetOptionText("FileGenDate", Format("%d/%d/%d", local.tm_mon + 1, local.tm_mday, local.tm_year + 1900));
    // 12-hour time with the user's AM/PM words; too long for its room of
    // 8 characters, and the time is left out.
    std::string ampm = local.tm_hour < 12 ? "AM" : "PM";
    if (locale_t user = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0))) {
        ampm = nl_langinfo_l(local.tm_hour < 12 ? AM_STR : PM_STR, user);
        freelocale(user);
    }
    // The hour maps 0 to 12, 13 to 1 and 12 stays 12. For example, 13:30 becomes "01:30 PM",
    // exactly 8 characters.
    int hour = local.tm_hour % 12;
    if (hour == 0) hour = 12;
    std::string time = Format("%02d:%02d", hour, local.tm_min);
    if (!ampm.empty()) time += " " + ampm;
    // Length is counted in wide characters, not UTF-8 bytes, so a non-ASCII AM/PM word counts once
    // per character. Returning 0 here leaves FileGenTime unchanged while FileGenDate has already
    // been set.
    if (Utf8ToWide(time).size() > 8) return 0;
    // On Linux the standard zone name is already its abbreviation.
    time += " ";
    // tzname[0] is used even when daylight time is in effect.
    time += tzname[0] ? tzname[0] : "";
    return SUCCEEDED(SetOptionText("FileGenTime", time)) ? 1 : 0;
}

int CKorvexWebCast::UpdateFileNameOption() {
    CVnCriticalSectionLock lock(m_lock);
    // With automatic names on, FileName mirrors the AutoGenFileName option; an empty or missing
    // one makes an empty value, which SetOption only erases from the map.
    if (m_autoGenFileName) {
        CComVariant value;
        CComBSTR name("AutoGenFileName");
        GetOption(name, &value);
        CComBSTR fileName("FileName");
        SetOption(fileName, value);
        return 1;
    }
    // Otherwise, FileName is the file part of the upload URL.
    CVnInetFile::CVnUrlComponents url;
    url.SetUrl(m_uploadURL);
    std::string file;
    url.GetFileName(file);
    SetOptionText("FileName", file);
    return 1;
}
