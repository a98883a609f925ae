// The cast's life: Start, Stop, the cast loop, FinalUpload, and the
// engine's stylesheet transforms.
#include <atomic>
#include <chrono>

#include "Common/Dll/ZorWebCast/EngineFormat.h"
#include "Common/Dll/ZorWebCast/KorvexWebCast.h"

using namespace ZorWebCast;

namespace {

// Tests: called when an output waits for a hand-over.
std::atomic<void (*)()> g_handOverWaitHook{nullptr};

}  // namespace

// The hook is atomic so a test can install or clear it while the cast thread is reading it.
void CKorvexWebCast::SetHandOverWaitHook(void (*hook)()) { g_handOverWaitHook = hook; }

HRESULT CKorvexWebCast::Start() {
    // m_lifeMutex serialises Start, Stop and Restart, so two callers never create or join the
    // thread at once.
    std::lock_guard<std::mutex> life(m_lifeMutex);
    {
        CVnCriticalSectionLock lock(m_lock);
        if (m_running) return S_OK;
    }
    // A loop that ended on its own is joined before a new one starts.
    if (m_thread.joinable()) m_thread.join();
    {
        CVnCriticalSectionLock lock(m_lock);
        ClearPlayByPlay(GetWebCastDocument());
    }
    SetupConnection();
    {
        std::lock_guard<std::mutex> signal(m_signalMutex);
        m_stopRequested = false;
        // The loop's first wait sees this flag at once, so the first pass counts as a refresh and
        // needs no one-second timeout.
        m_refreshRequested = true;  // the first pass runs at once
    }
    m_stopFlag = false;
    // A fresh schedule makes the first pass start from a clean timing state rather than from the
    // last cast's.
    m_schedule = CCastSchedule();
    {
        CVnCriticalSectionLock lock(m_lock);
        // m_running is set before the thread exists; ThreadUpdate clears it again whenever the
        // loop ends.
        m_running = true;
    }
    try {
        m_thread = std::thread([this] { ThreadUpdate(); });
    } catch (...) {
        CVnCriticalSectionLock lock(m_lock);
        m_running = false;
        Log("CKorvexWebCsat(Start): InitThread failed!");
        return E_FAIL;
    }
    return S_OK;
}

HRESULT CKorvexWebCast::Stop() {
    std::lock_guard<std::mutex> life(m_lifeMutex);
    {
        std::lock_guard<std::mutex> signal(m_signalMutex);
        m_stopRequested = true;
        // The signal wakes the loop from any of its timed waits; m_stopRequested is what those
        // waits check.
        m_signal.notify_all();
    }
    m_stopFlag = true;
    // An output waiting for a hand-over gives up.
    {
        std::lock_guard<std::mutex> handOver(m_handOverMutex);
        // Waiters in ProduceOutput also test m_stopFlag, so this wake-up lets them leave with no
        // copy.
        m_handOverDone.notify_all();
    }
    // Interrupting the reader lets a pass blocked in a read return, so the join below can finish.
    m_reader.Interrupt();
    if (m_thread.joinable()) m_thread.join();
    // A final upload on another thread ends its transfer at the flag, which
    // stays up until it has.
    { std::lock_guard<std::mutex> outputs(m_outputMutex); }
    {
        std::lock_guard<std::mutex> read(m_readMutex);
        m_reader.Close();
    }
    {
        CVnCriticalSectionLock lock(m_lock);
        m_running = false;
        m_setupDone = false;
        // -1 marks that no snapshot has been taken since the stop.
        m_snapshotVersion = -1;
    }
    {
        std::lock_guard<std::mutex> signal(m_signalMutex);
        // The stop flags are lowered last so the next Start begins with a loop that is not told to
        // stop.
        m_stopRequested = false;
    }
    m_stopFlag = false;
    return S_OK;
}

HRESULT CKorvexWebCast::BeginHandOver() {
    std::lock_guard<std::mutex> handOver(m_handOverMutex);
    ++m_handOvers;
    return S_OK;
}

HRESULT CKorvexWebCast::EndHandOver() {
    std::lock_guard<std::mutex> handOver(m_handOverMutex);
    // An End without a matching Begin is refused, so the count never goes below zero.
    if (m_handOvers == 0) return E_FAIL;
    // Only the last End of nested hand-overs wakes the waiting output.
    if (--m_handOvers == 0) m_handOverDone.notify_all();
    return S_OK;
}

HRESULT CKorvexWebCast::Restart() {
    HRESULT stopped = Stop();
    // Start runs even if Stop failed; either failure makes the result E_FAIL.
    HRESULT started = Start();
    return FAILED(stopped) || FAILED(started) ? E_FAIL : S_OK;
}

bool CKorvexWebCast::WaitForStop(long ms) {
    std::unique_lock<std::mutex> signal(m_signalMutex);
    // Returns true if a stop is requested within ms milliseconds, and false on timeout.
    return m_signal.wait_for(signal, std::chrono::milliseconds(ms), [this] { return m_stopRequested; });
}

void CKorvexWebCast::ThreadUpdate() {
    bool first = true;
    try {
        for (;;) {
            unsigned long outType = 0;
            {
                CVnCriticalSectionLock lock(m_lock);
                outType = OutTypeLocked();
            }
            std::unique_lock<std::mutex> signal(m_signalMutex);
            // With no outputs enabled, the loop only polls for a stop once a second.
            if (outType == 0) {
                if (m_signal.wait_for(signal, std::chrono::milliseconds(1000), [this] { return m_stopRequested; }))
                    break;
                continue;
            }
            // Stop wins over a refresh that arrives with it.
            const bool woken = m_signal.wait_for(signal, std::chrono::milliseconds(1000),
                                                 [this] { return m_stopRequested || m_refreshRequested; });
            if (m_stopRequested) break;
            // The predicate is false only on timeout, so byRefresh is true for a refresh wake-up.
            // For example, a refresh at 300 ms gives byRefresh true, and the pass runs as
            // RunPass(false, true, first).
            const bool byRefresh = woken && m_refreshRequested;
            m_refreshRequested = false;
            // The 100 ms pause lets changes arriving just after a refresh join the same pass; only
            // a stop cuts it short.
            if (m_signal.wait_for(signal, std::chrono::milliseconds(100), [this] { return m_stopRequested; })) break;
            // The signal mutex is released before the pass so Stop and refresh requests are not
            // blocked behind a long upload.
            signal.unlock();
            RunPass(!byRefresh, byRefresh, first);
            first = false;
        }
    } catch (const std::exception& e) {
        Log(std::string("CKorvexWebCsat(ThreadUpdate): Exception! Desc: ") + e.what() + ".");
    } catch (...) {
        Log("CKorvexWebCsat(ThreadUpdate): Exception!");
    }
    CVnCriticalSectionLock lock(m_lock);
    // Clearing m_running here lets Start see a loop that ended on its own and join it before
    // starting another.
    m_running = false;  // every end of the loop leaves the engine stopped
    SetOptionText("Process", "FALSE");
}

bool CKorvexWebCast::ProduceOutput(EWebCastOutput what, bool final, CComPtr<IXMLDOMDocument2>& copy) {
    std::shared_ptr<IWebCastOutputStep> step;
    {
        CVnCriticalSectionLock lock(m_lock);
        // The output step is copied under the lock and used outside it.
        step = m_outputs;
        SetOptionText("Process", "TRUE");
    }
    // The outputs only read the document: one copy serves a whole pass. It
    // is taken once the client has handed over what it is handing (the
    // bracket is checked and the copy made without a Begin in between); a
    // Stop meanwhile leaves the output without one.
    if (!copy) {
        std::unique_lock<std::mutex> handOver(m_handOverMutex);
        if (m_handOvers > 0 && !m_stopFlag)
            if (void (*hook)() = g_handOverWaitHook.load()) hook();
        // The wait ends when all hand-overs have ended or a stop is flagged; with a stop, copy
        // stays null and the output reports failure.
        m_handOverDone.wait(handOver, [this] { return m_handOvers == 0 || m_stopFlag; });
        if (!m_stopFlag) copy = CopyWebCastDocument();
        handOver.unlock();
        std::lock_guard<std::mutex> pass(m_passMutex);
        // A new pass copy resets the cached game XML, so the cache never outlives the copy it was
        // made from.
        m_passCopy = copy;
        m_passGameXml.clear();
        m_passGameXmlMade = false;
    }
    bool ok = copy && step->Produce(*this, what, copy, final);
    SetOptionText("Process", "FALSE");
    return ok;
}

bool CKorvexWebCast::GameXmlText(IXMLDOMNode* doc, std::string& xml) {
    const auto ofThePass = [&] { return m_passCopy && doc == static_cast<IXMLDOMNode*>(m_passCopy.Get()); };
    {
        std::lock_guard<std::mutex> pass(m_passMutex);
        // The cache is used only for the copy of the current pass; any other node is transformed
        // every time.
        if (m_passGameXmlMade && ofThePass()) {
            xml = m_passGameXml;
            return true;
        }
    }
    ++m_gameXmlTransforms;
    // The transform runs outside m_passMutex, so two callers may both transform before either
    // stores the result.
    if (!TransformToText(3, doc, &xml)) return false;
    std::lock_guard<std::mutex> pass(m_passMutex);
    if (ofThePass()) {
        m_passGameXml = xml;
        m_passGameXmlMade = true;
    }
    return true;
}

void CKorvexWebCast::EndPass() {
    std::lock_guard<std::mutex> pass(m_passMutex);
    m_passCopy.Release();
    m_passGameXml.clear();
    m_passGameXmlMade = false;
}

bool CKorvexWebCast::RunPass(bool byTimeout, bool byRefresh, bool first) {
    RefreshDatabase();
    long refreshTime = 0, cstvChoice = 0;
    unsigned long outType = 0;
    bool startUploads = false;
    {
        CVnCriticalSectionLock lock(m_lock);
        refreshTime = m_refreshTime;
        cstvChoice = m_cstvRefreshTime;
        outType = OutTypeLocked();
        // Start uploads run once, on the first pass after Start, and only when the webcast is
        // enabled and m_outputXML is off.
        startUploads = first && m_webCastEnabled && !m_outputXML;
    }
    const CCastSchedule::SPass pass = m_schedule.Next(byTimeout, byRefresh, outType, refreshTime,
                                                      GetCstvRefreshInterval(cstvChoice), m_cstvPending.load());
    // m_outputMutex keeps a pass and FinalUpload from producing outputs at the same time, and lets
    // Stop wait for either.
    std::lock_guard<std::mutex> outputs(m_outputMutex);
    if (m_stopFlag) return false;
    if (pass.cstv) {
        // Before the pass's copy: a play that arrives after it sets the flag
        // again; a failed upload sets it, so the next pass sends the match
        // again.
        m_cstvPending = false;
        SetOptionText("Dirty", "FALSE");
    }
    CComPtr<IXMLDOMDocument2> copy;
    struct SEnd {
        CKorvexWebCast& engine;
        ~SEnd() { engine.EndPass(); }
    } end{*this};
    if (startUploads) ProduceOutput(EWebCastOutput::StartUploads, false, copy);
    if (pass.feed) ProduceOutput(EWebCastOutput::GameFeed, false, copy);
    // Every output of the pass shares the one copy taken by the first ProduceOutput.
    if (pass.cstv && !ProduceOutput(EWebCastOutput::Cstv, false, copy)) m_cstvPending = true;
    if (pass.xml) ProduceOutput(EWebCastOutput::Xml, false, copy);
    if (pass.html) ProduceOutput(EWebCastOutput::Html, false, copy);
    if (pass.sync) ProduceOutput(EWebCastOutput::Sync, false, copy);
    return true;
}

HRESULT CKorvexWebCast::FinalUpload(long* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = 0;
    std::lock_guard<std::mutex> outputs(m_outputMutex);
    RefreshDatabase();
    unsigned long outType = 0;
    {
        CVnCriticalSectionLock lock(m_lock);
        outType = OutTypeLocked();
    }
    // Success only when every enabled output arrived; each failure is logged
    // by its output.
    bool all = true;
    // A Stop meanwhile ends the upload: what is left is not sent.
    if (m_stopFlag) {
        // With outType zero, no output is produced and the result stays 0.
        outType = 0;
        all = false;
    }
    CComPtr<IXMLDOMDocument2> copy;
    struct SEnd {
        CKorvexWebCast& engine;
        ~SEnd() { engine.EndPass(); }
    } end{*this};
    // Cstv goes first and its flag is cleared before the copy, matching RunPass.
    if (outType & kOutCstv) {
        m_cstvPending = false;
        SetOptionText("Dirty", "FALSE");
        if (!ProduceOutput(EWebCastOutput::Cstv, true, copy)) {
            m_cstvPending = true;
            all = false;
        }
    }
    const auto produce = [&](unsigned long bit, EWebCastOutput what) {
        // ProduceOutput is evaluated before && all, so each enabled output is still tried after an
        // earlier one failed; a stop skips all later outputs.
        if ((outType & bit) && !m_stopFlag) all = ProduceOutput(what, true, copy) && all;
    };
    produce(kOutXml, EWebCastOutput::Xml);
    produce(kOutHtml, EWebCastOutput::Html);
    produce(kOutSync, EWebCastOutput::Sync);
    produce(kOutLiveScore, EWebCastOutput::LiveScore);
    *pVal = all && !m_stopFlag ? 1 : 0;
    return S_OK;
}

bool CKorvexWebCast::SetStylesheet(int kind, const std::string& xslt) {
    // Valid kinds are 0 to 6 except 5; any other kind is refused.
    if (kind < 0 || kind > 6 || kind == 5) return false;
    CVnCriticalSectionLock lock(m_lock);
    CComPtr<IXMLDOMDocument2> doc;
    if (!m_styleCookies[kind] || !Git().Get(m_styleCookies[kind], IID_IXMLDOMDocument2, reinterpret_cast<void**>(&doc)))
        return false;
    VARIANT_BOOL ok = VARIANT_FALSE;
    // Success needs both an S_OK result and a parse that loadXML reports as good.
    return doc->loadXML(xslt, &ok) == S_OK && ok;
}

int CKorvexWebCast::TransformToText(int kind, IXMLDOMNode* source, std::string* out) {
    if (!source || !out) return 0;
    if (kind < 0 || kind > 6 || kind == 5) return 0;
    CComPtr<IXMLDOMDocument2> sheet;
    {
        CVnCriticalSectionLock lock(m_lock);
        // Only the lookup of the stylesheet holds m_lock; the transform runs outside it.
        if (!m_styleCookies[kind] ||
            !Git().Get(m_styleCookies[kind], IID_IXMLDOMDocument2, reinterpret_cast<void**>(&sheet)))
            return 0;
    }
    // The stylesheet does not change once loaded; the caller holds the
    // engine lock when the source is the live document.
    return SUCCEEDED(source->transformNode(sheet, out)) ? 1 : 0;
}

int CKorvexWebCast::TransformToNode(int kind, IXMLDOMNode* source, IXMLDOMNode** out) {
    if (!source || !out) return 0;
    if (kind < 0 || kind > 6 || kind == 5) return 0;
    CComPtr<IXMLDOMDocument2> sheet, result;
    {
        CVnCriticalSectionLock lock(m_lock);
        if (!m_styleCookies[kind] ||
            !Git().Get(m_styleCookies[kind], IID_IXMLDOMDocument2, reinterpret_cast<void**>(&sheet)))
            return 0;
    }
    if (FAILED(CreateXmlDocument(&result)) || FAILED(source->transformNodeToObject(sheet, result))) return 0;
    // The result is the first node under the new document's root. No match gives S_FALSE, which is
    // not FAILED, so that case still returns 1.
    return FAILED(result->selectSingleNode("/child::node()", out)) ? 0 : 1;
}

HRESULT CKorvexWebCast::get_XmlDoc(IXMLDOMDocument2** ppVal) {
    if (!ppVal) return E_FAIL;
    // The database is refreshed before taking m_lock, and the transform of the live document then
    // runs with the lock held.
    RefreshDatabase();
    CVnCriticalSectionLock lock(m_lock);
    CComPtr<IXMLDOMDocument2> doc = GetWebCastDocument(), sheet, result;
    if (!doc || !m_styleCookies[3] ||
        !Git().Get(m_styleCookies[3], IID_IXMLDOMDocument2, reinterpret_cast<void**>(&sheet)))
        return E_FAIL;
    if (FAILED(CreateXmlDocument(&result)) || FAILED(doc->transformNodeToObject(sheet, result))) return E_FAIL;
    *ppVal = result.Detach();
    return S_OK;
}
