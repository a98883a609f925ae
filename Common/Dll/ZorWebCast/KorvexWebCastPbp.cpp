// The play-by-play interface: the webcast document's play-by-play trees
// edited under the engine lock.
#include "Common/Dll/ZorWebCast/KorvexWebCast.h"

using namespace ZorWebCast;

// ---- Play-by-play ----

HRESULT CKorvexWebCast::PbpDocument(const char* failure, CComPtr<IXMLDOMDocument2>& doc) {
    // A zero m_webcastCookie fails at once without logging; the failure text is logged only when a
    // cookie exists but GetWebCastDocument returns no document.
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
    // m_lock is taken before the document is fetched and held through the editor call, so the
    // fetch and the edit happen as one step against other engine calls.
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
    // Only an exact S_OK counts as success here, so S_FALSE or another success code from the
    // editor returns that code with *pbSuccess left at 0.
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
    // Whatever the caller's variant held is freed before the new BSTR is stored; the caller then
    // owns that BSTR.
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
    // A successful parse that yields no node returns that success code while *pbSuccess stays 0.
    if (FAILED(hr) || !parsed) return hr;
    CVnCriticalSectionLock lock(m_lock);
    // SetXML fetches the document directly, without the m_webcastCookie check that PbpDocument
    // makes.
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
    // Marks CSTV output as pending and the document as "Dirty", but only after the editor
    // succeeded.
    m_cstvPending = true;
    SetOptionText("Dirty", "TRUE");
    // The flag is set under m_signalMutex before notify_all, so a waiter that tests
    // m_refreshRequested under that mutex cannot miss the wake-up.
    if (m_cstvRefreshTime == 5) {
        std::lock_guard<std::mutex> signal(m_signalMutex);
        m_refreshRequested = true;
        m_signal.notify_all();
    }
    *bSus = 1;
    return hr;
}
