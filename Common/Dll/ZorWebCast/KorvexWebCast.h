#pragma once
// The webcast server engine: holds every output's settings, the webcast
// document of the open match (options, the match's rows from the season
// database, the play-by-play trees), and the cast loop that refreshes the
// rows once a second and drives the outputs.
//
// Threads: interface calls arrive on any thread; the cast loop runs on its
// own. The engine lock (recursive) guards the document, the options, the
// properties and the snapshot's filters, and is held only briefly: reads of
// the season file, transforms of a pass and transfers run outside it, on a
// copy or into a scratch document that is swapped in under it. An output
// mutex keeps a loop pass and FinalUpload apart. Stop raises a flag that
// ends waits, reads and transfers, and always joins the loop.

#include <atomic>
#include <condition_variable>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Common/Dll/ZorWebCast/CastSchedule.h"
#include "Common/Dll/ZorWebCast/IKorvexWebCast.h"
#include "Common/Dll/ZorWebCast/KorvexWebCastMembers.h"
#include "Common/Dll/ZorWebCast/VnInetFile.h"
#include "Common/Dll/ZorWebCast/WebCastOutputs.h"
#include "Common/Dll/ZorWebCast/WebCastSettings.h"
#include "Common/Lib/PbpEditor.h"
#include "Common/Lib/SeasonReader.h"
#include "Common/Lib/VnLocks.h"
#include "Platform/Com/ComModule.h"
#include "Platform/Com/Persist.h"

// The library's classes and what keeps it in use (KorvexWebCastModule.cpp).
CComModule& ZorWebCastModule();

// In a namespace of its own: the program's webcast client has the same
// class name, and tests link both.
namespace ZorWebCast {

class CKorvexWebCast final : public CWebCastDualPart<IKorvexWebCast>,
                             public CWebCastDualPart<IKorvexWebCastPbp>,
                             public IConnectionPointContainer,
                             public ISpecifyPropertyPages,
                             public IPersistStorage,
                             public IPersistStreamInit,
                             public IPersistPropertyBag,
                             private IPbpEditorHost {
public:
    // A new engine, set up, with one reference held by the caller.
    static HRESULT CreateInstance(CKorvexWebCast** engine);
    // For the class factory: a new engine, aggregated in `outer` when one is
    // given (then riid must be IID_IUnknown and the engine's own IUnknown
    // comes back), asked for riid.
    static HRESULT CreateObject(IUnknown* outer, REFIID riid, void** ppv);

    // IUnknown: the controlling object's (the aggregating one's, or the
    // engine's own).
    HRESULT QueryInterface(REFIID riid, void** ppv) override { return m_controlling->QueryInterface(riid, ppv); }
    ULONG AddRef() override { return m_controlling->AddRef(); }
    ULONG Release() override { return m_controlling->Release(); }

    // IConnectionPointContainer: no connection points.
    HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) override { return NoConnectionPoints(points); }
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** point) override {
        return NoConnectionPoint(riid, point);
    }

#define ZOR_STRING(Name)                     \
    HRESULT get_##Name(BSTR* pVal) override; \
    HRESULT put_##Name(BSTR newVal) override;
#define ZOR_LONG(Name)                       \
    HRESULT get_##Name(long* pVal) override; \
    HRESULT put_##Name(long newVal) override;
    ZOR_STRING(SeasonDBPath)
    ZOR_STRING(UploadURL)
    ZOR_STRING(UserName)
    ZOR_STRING(Password)
    ZOR_LONG(Port)
    ZOR_LONG(RefreshTime)
    ZOR_LONG(Enable)
    ZOR_LONG(CompID)
    ZOR_LONG(AutoGenFileName)
    ZOR_LONG(OutputXML)
    ZOR_LONG(LiveScore)
    ZOR_LONG(Log)
    ZOR_LONG(UploadWebIndex)
    ZOR_STRING(IndexPage)
    ZOR_LONG(WebCastEnabled)
    ZOR_STRING(CstvUsn)
    ZOR_STRING(CstvPsw)
    ZOR_LONG(CstvRefreshTime)
    ZOR_LONG(CstvPort)
    ZOR_LONG(CstvEnabled)
    ZOR_STRING(CstvUrl)
    ZOR_LONG(DefaultPort)
    ZOR_LONG(CstvDefaultPort)
    ZOR_STRING(CstvUrlPath)
    ZOR_STRING(TidelinkURL)
    ZOR_LONG(SyncPort)
    ZOR_LONG(TidelinkEnabled)
    ZOR_LONG(SyncDefaultPort)
    ZOR_STRING(MAC)
    ZOR_LONG(UdpPort)
    ZOR_STRING(GameFile)
    ZOR_STRING(HomeFile)
    ZOR_STRING(VsrFile)
    ZOR_LONG(PlaywireEnabled)
    ZOR_LONG(NetworkEnabled)
    ZOR_LONG(FileEnabled)
    ZOR_LONG(DefaultUdp)
    ZOR_LONG(IsWhiteBrand)
    ZOR_STRING(WhiteBrandUrl)
    ZOR_LONG(WhiteBrandPort)
    ZOR_STRING(WhiteBrandDefaultUrl)
    ZOR_STRING(WhiteBrandLocalUrl)
    ZOR_STRING(ResultsHost)
    ZOR_STRING(ConfigHost)
#undef ZOR_STRING
#undef ZOR_LONG

    HRESULT Start() override;
    HRESULT Stop() override;
    HRESULT Restart() override;
    HRESULT GetStatus(IXMLDOMNode** ppNode) override;
    HRESULT get_Running(long* pVal) override;
    HRESULT get_PlayByPlay(IDispatch** ppVal) override;
    HRESULT get_version(BSTR* pVal) override;
    HRESULT SetOption(BSTR bstrName, VARIANT varValue) override;
    HRESULT GetOption(BSTR bstrName, VARIANT* pvarValue) override;
    HRESULT get_OutType(unsigned long* pVal) override;
    HRESULT get_XmlDoc(IXMLDOMDocument2** ppVal) override;
    HRESULT FinalUpload(long* pVal) override;
    HRESULT BeginHandOver() override;
    HRESULT EndHandOver() override;
    // Tests: a function called on the cast's thread each time an output
    // finds a hand-over under way and waits for it (nullptr: none).
    static void SetHandOverWaitHook(void (*hook)());

    // The saved settings (KorvexWebCastPersist.cpp): the mapped properties
    // (WebCastPropertyMap), the options and, in a stream or storage, the
    // trailing properties. Every property goes through the engine's own
    // accessors, so their defaults and effects apply. Passwords are saved as
    // they are (the format holds them): whoever keeps the bytes keeps them
    // for the user alone.
    HRESULT GetPages(CAUUID* pages) override;
    HRESULT GetClassID(CLSID* clsid) override;
    HRESULT IsDirty() override;
    HRESULT InitNew() override;
    HRESULT Load(IStream* stream) override;
    HRESULT Save(IStream* stream, BOOL clearDirty) override;
    HRESULT GetSizeMax(uint64_t* size) override;
    HRESULT InitNew(IStorage* storage) override;
    HRESULT Load(IStorage* storage) override;
    HRESULT Save(IStorage* storage, BOOL sameAsLoad) override;
    HRESULT SaveCompleted(IStorage* storage) override;
    HRESULT HandsOffStorage() override;
    HRESULT Load(IPropertyBag* bag, IErrorLog* log) override;
    HRESULT Save(IPropertyBag* bag, BOOL clearDirty, BOOL saveAll) override;

    // IKorvexWebCastPbp
    HRESULT Add(long lIDParent, long lChildIndex, long lID, long lTeamID, BSTR bstrString, BSTR bstrShot,
                long* bSuccess) override;
    HRESULT Delete(long lID, long* pbSuccess) override;
    HRESULT GetXML(VARIANT* pvarXML, long* pbSuccess) override;
    HRESULT SetXML(BSTR bstrXML, long* pbSuccess) override;
    HRESULT PbpAddXml(BSTR bstrRoot, long lParent, long lSibling, IXMLDOMNode* pNode, long* bSus) override;
    HRESULT DeleteCstvPbpNodes(long lID, BSTR bstrRootName, long* pbSuccess) override;

    // ---- The engine's own operations (for the outputs and tests) ----

    // Writes one line to "WebCast.log" when the Log property is on.
    HRESULT Log(const std::string& text);
    // Puts an upload that arrived (or a failure, with its text) into the
    // status document: <Status LastUpload="hh:mm:ss" LastErrorTime="..."
    // LastError="..."/>, times local.
    void NoteStatus(bool delivered, const std::string& error = std::string());
    // The webcast document (a new reference), or null.
    CComPtr<IXMLDOMDocument2> GetWebCastDocument();
    // A deep copy of the webcast document taken under the engine lock.
    CComPtr<IXMLDOMDocument2> CopyWebCastDocument();
    // How many copies were taken so far (a pass of the outputs takes one).
    long long DocumentCopies() const { return m_documentCopies.load(); }
    // How many times the game XML was made from a document so far: a pass
    // makes it once, however many of its outputs send it.
    long long GameXmlTransforms() const { return m_gameXmlTransforms.load(); }

    int CleanDocument(IXMLDOMDocument2* doc);
    int ClearOptions(IXMLDOMDocument2* doc);
    int ClearDatabase(IXMLDOMDocument2* doc);
    int ClearPlayByPlay(IXMLDOMDocument2* doc, const std::string& treeName);
    int ClearPlayByPlay(IXMLDOMDocument2* doc);
    int SetFileGenOptions();
    int UpdateFileNameOption();
    HRESULT SetOptionText(const std::string& name, const std::string& value);
    std::string GetOptionText(const std::string& name);

    // The season snapshot: opens the file and reads the match's team ids
    // and the table filters; RefreshDatabase reads the match's rows outside
    // the engine lock and swaps them in under it (a failure keeps the last
    // "Database"). Both false on failure, logged once until it changes.
    bool SetupConnection();
    bool RefreshDatabase();
    // How long the last refresh held the engine lock to swap its rows in.
    long long LastSwapNanoseconds() const { return m_lastSwapNs.load(); }

    // The rows of one table as read: attribute names, and per row the
    // (attribute, text) pairs present, in column order.
    struct SSnapTable {
        std::string name;
        std::vector<std::string> attributes;
        std::vector<std::vector<std::pair<int, std::string>>> rows;
    };
    // The rows of one table as a rowset document (the form a saved
    // recordset has), for callers that want the copy-stylesheet path.
    int SaveRecordsetToDoc(const std::string& table, IXMLDOMDocument2** out);

    // Stylesheet kinds 0-4 and 6 (5 has none). Loading one replaces it.
    bool SetStylesheet(int kind, const std::string& xslt);
    int TransformToNode(int kind, IXMLDOMNode* source, IXMLDOMNode** out);
    int TransformToText(int kind, IXMLDOMNode* source, std::string* out);

    // ---- Outputs (run on the cast loop or in FinalUpload, never under the
    // engine lock; each logs its own failures) ----

    // The stylesheet resource of a kind for this host program; 0 for none.
    int GetXSLT_ID(int kind) const;
    // Loads each kind's stylesheet from the library (a kind without one is
    // left empty); the outcome of the last kind's load.
    bool LoadXSLT();
    // The game page and the play-by-play page, uploaded. `delivered` (when
    // given) tells whether both arrived.
    HRESULT OutputHtml(IXMLDOMNode* doc, bool* delivered = nullptr);
    // The game XML as the game feed (32), the XML document (2) or the CSTV
    // upload (4), by upload or as datagrams.
    HRESULT OutputXML(IXMLDOMNode* doc, long kind, bool* delivered = nullptr);
    // Broadcasts the text as webcast datagrams, 80 ms apart (a pause ends at
    // once on Stop, which abandons the rest: E_ABORT).
    HRESULT UdpOutput(const std::string& text);
    bool UploadWebcast(int pbp, const std::string& text, CVnInetFile& inet);
    bool Upload(const std::string& fileName, const std::string& text);
    bool UploadIndexPage();
    bool UploadImages();
    bool UploadImage(int id, const std::string& fileName);
    bool UploadCstv(const std::string& text, CVnInetFile& inet);
    bool UploadPlaywire(const std::string& text, CVnInetFile& inet);
    // The sports-results update; 1 when the post was accepted.
    int UploadLiveScoreToTTServer(IXMLDOMNode* doc);
    // The synchronisation post; true when everything due was accepted (a
    // match without a league id has nothing due).
    bool PostMsg(IXMLDOMNode* doc, bool final);
    // The sync service's URL for an application code, from the client-URL
    // file of the configured host; empty when there is none. 1, or 0 after
    // an exception.
    int GetClientUrl(const std::string& code, std::string& url);
    // A transfer object with the engine's agent name, timeouts and stop flag.
    CVnInetFile NewInetFile();

    const SWebCastSettings& Settings() const { return m_settings; }
    // The settings with the engine's own hosts in place of the file's where
    // it has them.
    SWebCastSettings EffectiveSettings() const;
    // Raised by Stop; transfers and pauses of the outputs watch it.
    const std::atomic<bool>& StopFlag() const { return m_stopFlag; }
    // Waits up to ms for Stop; true when stopping. For the outputs' pauses.
    bool WaitForStop(long ms);
    bool CstvPending() const { return m_cstvPending.load(); }
    const std::string& HostPath() const { return m_hostPath; }

    // Test seams.
    void SetOutputStep(std::shared_ptr<IWebCastOutputStep> step);
    void SetClock(std::function<time_t()> clock);
    void SetHostPath(const std::string& path);
    void SetLogSink(std::function<void(const std::string&)> sink);
    void SetSysClassNet(const std::string& folder) { m_sysClassNet = folder; }
    // Where datagrams go (255.255.255.255, the local network's broadcast).
    void SetUdpAddress(const std::string& ipv4);
    // Replaces the settings read from "WebCast.ini"; before Start.
    void SetSettings(const SWebCastSettings& settings);

private:
    // The engine's own IUnknown: its reference count and interfaces,
    // whoever aggregates it.
    class CInnerUnknown final : public IUnknown {
    public:
        explicit CInnerUnknown(CKorvexWebCast& engine) : m_engine(engine) {}
        HRESULT QueryInterface(REFIID riid, void** ppv) override { return m_engine.InternalQueryInterface(riid, ppv); }
        ULONG AddRef() override { return m_engine.InternalAddRef(); }
        ULONG Release() override { return m_engine.InternalRelease(); }

    private:
        CKorvexWebCast& m_engine;
    };

    explicit CKorvexWebCast(IUnknown* outer = nullptr);
    ~CKorvexWebCast() override;
    HRESULT InternalQueryInterface(REFIID riid, void** ppv);
    ULONG InternalAddRef() { return ++m_count; }
    ULONG InternalRelease();
    // The library's hold on the process-wide interface table, shared by
    // every engine of the process.
    static CSmartGIT& Git();
    HRESULT FinalConstruct();
    void FinalRelease();

    // IPbpEditorHost
    void EditorLog(const std::string& text) override { Log(text); }
    int ClearBothTrees(IXMLDOMDocument2* doc) override { return ClearPlayByPlay(doc); }

    // A mapped property through the engine's IDispatch; a put of a
    // RefreshTime that is not above 0 puts 10000 (and says so in the log).
    HRESULT GetMapped(DISPID dispid, CComVariant& value);
    HRESULT PutMapped(DISPID dispid, const VARIANT& value);

    HRESULT GetString(const std::string& member, BSTR* out, HRESULT nullResult = E_POINTER);
    HRESULT PutString(std::string& member, BSTR value);
    // The webcast document for a play-by-play method (the caller holds the
    // engine lock); E_FAIL, and the method's line when it cannot be had.
    HRESULT PbpDocument(const char* failure, CComPtr<IXMLDOMDocument2>& doc);
    // A string property that takes `fill` when read while empty.
    HRESULT GetFilledString(std::string& member, const std::string& fill, BSTR* out);
    HRESULT GetLong(const long& member, long* out, HRESULT nullResult = E_POINTER);
    HRESULT PutLong(long& member, long value);
    void LogOnce(const std::string& text);
    void ThreadUpdate();
    bool RunPass(bool byTimeout, bool byRefresh, bool first);
    // One output from `copy`, the pass's copy of the document (made here
    // when still null).
    bool ProduceOutput(EWebCastOutput what, bool final, CComPtr<IXMLDOMDocument2>& copy);
    // The game XML of a document; made once for the pass's copy and kept
    // for the pass's other outputs.
    bool GameXmlText(IXMLDOMNode* doc, std::string& xml);
    // The pass's copy is no longer used: what was made of it goes.
    void EndPass();
    bool HostIsPlix() const;
    // The UploadURL getter's text in the code page, with the web output's
    // credentials and port given to `inet`.
    std::string WebTarget(CVnInetFile& inet);
    // One upload; a failure is logged with the reason ("<prefix>upload to
    // ... failed").
    bool Send(const char* prefix, CVnInetFile& inet, const std::string& url, const std::string& data);
    unsigned long OutTypeLocked() const;
    bool ReadSnapshot(std::vector<SSnapTable>& snap, std::string& failure, bool& unchanged);

    std::atomic<ULONG> m_count{0};
    CInnerUnknown m_inner{*this};
    IUnknown* m_controlling;
    CComModuleLock m_moduleLock{ZorWebCastModule()};
    mutable CVnCriticalSection m_lock;  // the engine lock
    CVnCriticalSection m_treeLock;      // taken while both trees are emptied
    CPbpWebCastEditor m_editor{*this};

    // Properties.
    std::string m_seasonDBPath, m_uploadURL, m_cstvUrl, m_tidelinkURL, m_userName, m_cstvUsn, m_password, m_cstvPsw,
        m_indexPage, m_mac, m_gameFile, m_homeFile, m_vsrFile, m_whiteBrandUrl, m_whiteBrandDefaultUrl,
        m_whiteBrandLocalUrl, m_resultsHost, m_configHost;
    long m_port = 0, m_cstvPort = 0, m_syncPort = 0, m_refreshTime = 10000, m_cstvRefreshTime = 0, m_enable = 0,
         m_udpPort = 32233, m_whiteBrandPort = 80, m_outputXML = 0, m_liveScore = 0, m_uploadWebIndex = 0, m_log = 1,
         m_defaultPort = 1, m_cstvDefaultPort = 1, m_syncDefaultPort = 1, m_defaultUdp = 1, m_webCastEnabled = 1,
         m_playwireEnabled = 0, m_cstvEnabled = 0, m_tidelinkEnabled = 0, m_fileEnabled = 0, m_networkEnabled = 1,
         m_isWhiteBrand = 0;
    long m_compID = 0;
    std::atomic<bool> m_requiresSave{false};
    long m_autoGenFileName = 0;
    std::map<std::string, CComVariant> m_options;  // names exact, ordered bytewise
    std::string m_hostPath;
    SWebCastSettings m_settings;
    std::string m_sysClassNet = "/sys/class/net";
    std::string m_udpAddress = "255.255.255.255";

    // Documents in the interface table, by cookie (0: none).
    DWORD m_statusCookie = 0, m_webcastCookie = 0, m_spareCookie = 0;
    DWORD m_styleCookies[7] = {};

    // The snapshot. m_readMutex serialises use of the reader; the filters
    // and team ids are guarded by the engine lock.
    std::mutex m_readMutex;
    CSeasonReader m_reader;
    bool m_setupDone = false;
    long m_setupCompID = 0;
    std::string m_setupPath;
    long m_homeTeam = 0, m_visitorTeam = 0;
    struct SFilter {
        SSeasonTable table;
        bool byCompID;  // else by the two teams
    };
    std::vector<SFilter> m_filters;
    // A copy of the filters, the match and its teams, taken under the lock.
    void FiltersNow(std::vector<SFilter>& filters, long& compId, long& home, long& visitor);
    std::string m_lastFailure;
    std::atomic<long long> m_documentCopies{0};
    // The copy of the running pass and its game XML (m_passMutex): the
    // outputs only read the copy, so what one made serves the others.
    std::mutex m_passMutex;
    CComPtr<IXMLDOMDocument2> m_passCopy;
    std::string m_passGameXml;
    bool m_passGameXmlMade = false;
    std::atomic<long long> m_gameXmlTransforms{0};
    // What the status document shows (GetStatus): the time of the last
    // delivered upload, and the last failure with its time.
    std::string m_lastUpload;
    std::pair<std::string, std::string> m_lastError;
    std::atomic<long long> m_lastSwapNs{0};
    // The file's commit counter and the match when the rows in the document
    // were read (-1: none): an unchanged file needs no new rows.
    int64_t m_snapshotVersion = -1;
    long m_snapshotCompID = 0;
    // The rows now in the document, and its "Database" and "data" elements
    // (engine lock), so a refresh changes only what changed.
    std::mutex m_refreshMutex;  // one refresh at a time
    std::vector<SSnapTable> m_snap;
    long m_snapCompID = 0;
    CComPtr<IXMLDOMNode> m_snapDatabase;
    std::vector<CComPtr<IXMLDOMNode>> m_snapData;

    // The cast loop.
    std::mutex m_lifeMutex;    // Start, Stop, Restart, release
    std::mutex m_outputMutex;  // a pass against FinalUpload
    std::thread m_thread;
    bool m_running = false;  // engine lock
    std::mutex m_signalMutex;
    std::condition_variable m_signal;
    bool m_stopRequested = false, m_refreshRequested = false;
    std::atomic<bool> m_stopFlag{false};
    std::atomic<bool> m_cstvPending{false};
    // Hand-overs under way (BeginHandOver less EndHandOver): while any is,
    // an output waits before it copies the document.
    std::mutex m_handOverMutex;
    std::condition_variable m_handOverDone;
    int m_handOvers = 0;
    CCastSchedule m_schedule;
    std::shared_ptr<IWebCastOutputStep> m_outputs;

    std::function<time_t()> m_clock;
    std::function<void(const std::string&)> m_logSink;
};

}  // namespace ZorWebCast
