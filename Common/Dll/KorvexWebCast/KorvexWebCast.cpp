// Construction, settings, options, starting and stopping of the library
// webcast engine.
#include "Common/Dll/KorvexWebCast/KorvexWebCast.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "Common/Dll/KorvexWebCast/PbpWebCastXml.h"
#include "Platform/Com/Bstr.h"
#include "Platform/DamagedFile.h"
#include "Platform/Format.h"

// Instantiates the worker-thread template for the engine here, matching the header's extern
// declaration, so its code is emitted once, inside this library.
template class CVnThread<KorvexWebCast2::CKorvexWebCast>;

namespace KorvexWebCast2 {

namespace {

std::mutex g_factoryMutex;
// A function-local static is built at its first use, so the default factory exists whenever either
// accessor runs; g_factoryMutex serializes the two accessors.
WebCastConfigDialogFactory& DefaultFactory() {
    static WebCastConfigDialogFactory factory;
    return factory;
}

}  // namespace

void SetDefaultConfigDialogFactory(WebCastConfigDialogFactory factory) {
    std::lock_guard<std::mutex> lock(g_factoryMutex);
    DefaultFactory() = std::move(factory);
}

// Returns a copy, so the caller can invoke the factory without holding the mutex.
WebCastConfigDialogFactory GetDefaultConfigDialogFactory() {
    std::lock_guard<std::mutex> lock(g_factoryMutex);
    return DefaultFactory();
}

CKorvexWebCast::CKorvexWebCast() : m_programFolder(KorvexWebCast2::GetAppDir()) {
    m_editor = std::make_shared<CPbpWebCastXml>(&m_lock, &m_document, this);
    // The worker calls ThreadUpdate once per wait period; its result decides whether the worker
    // carries on.
    SetTimeoutHandler(this, &CKorvexWebCast::ThreadUpdate);
    // The engine's address travels through the timer's integer argument, and HtmlThread casts it
    // back.
    m_timer.SetCallback(&CKorvexWebCast::HtmlThread, reinterpret_cast<intptr_t>(this));
    m_document.Create("Webcast");
    // Called only for its effect: it makes the empty "PlayByPlay" the new document starts with.
    // The returned node is dropped.
    m_document.GetRoot()->GetChild("PlayByPlay");
}

CKorvexWebCast::~CKorvexWebCast() {
    // The worker and the timer reach into the members: both are gone
    // before the first member is.
    StopThread(kVnNoHandle, 5000);
    // StopThread may give up after 5 s, so JoinThread still waits for the worker to end before the
    // timer and the members go.
    JoinThread();
    m_timer.Kill();
}

// ---- Settings ----

std::string CKorvexWebCast::GetAppDir() { return KorvexWebCast2::GetAppDir(); }

BOOL CKorvexWebCast::Load() {
    // Whatever is at a path counts as a settings file, also one that cannot
    // be read: taking it for none would let the next Configure save over it.
    const auto there = [](const std::string& path) {
        // The error_code overload keeps a failed lookup from throwing. Only not_found counts as
        // absent, so an unreadable path is still taken as a settings file.
        std::error_code ec;
        return !path.empty() &&
               std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found;
    };
    const std::string user = UserWebcastConfigPath();
    std::string path = user;
    if (!there(path)) {
        std::string folder;
        {
            CVnCriticalSectionLock lock(m_lock);
            folder = m_programFolder;
        }
        path = folder.empty() ? std::string() : folder + kWebcastConfigFile;
        // With neither file, m_config and m_loadProblem keep whatever they held before.
        if (!there(path)) return TRUE;
    }
    std::string damaged, problem;
    std::shared_ptr<CWebCastConfig> config = LoadWebcastConfig(path, &damaged);
    if (!damaged.empty()) {
        problem = "The webcast settings in \"" + path + "\" could not be read: " + damaged + ". ";
        if (path == user)
            // The next Configure would save the defaults over it: the user's
            // outputs and their accounts are kept aside to be mended by hand.
            problem += SetAsideDamagedFile(path) + ", and the webcast starts from its default settings.";
        else
            // Settings confirmed from now on go to the user's own file.
            problem += "The file is left as it is, and the webcast starts from its default settings.";
    }
    // A clean read also replaces m_loadProblem with an empty text, so an old message cannot
    // outlive a good load.
    CVnCriticalSectionLock lock(m_lock);
    m_config = std::move(config);
    m_loadProblem = std::move(problem);
    return TRUE;
}

std::string CKorvexWebCast::TakeLoadProblem() {
    CVnCriticalSectionLock lock(m_lock);
    return std::exchange(m_loadProblem, std::string());
}

BOOL CKorvexWebCast::Configure() {
    WebCastConfigDialogFactory factory;
    std::shared_ptr<CWebCastConfig> config;
    {
        CVnCriticalSectionLock lock(m_lock);
        // The factory and settings are copied under the lock and the modal dialog runs without it,
        // so a rebuild is not held up while the user edits.
        factory = m_dialogFactory;
        config = m_config;
    }
    // A factory set on this engine wins over the process-wide default.
    if (!factory) factory = GetDefaultConfigDialogFactory();
    if (!factory) return FALSE;
    std::unique_ptr<IWebCastConfigDialog> dialog = factory(config);
    if (!dialog || !dialog->DoModal()) return FALSE;

    // New settings in place of the old (another thread may be reading
    // those), made also when none were loaded.
    config = std::make_shared<CWebCastConfig>();
    config->SetHtmlTimeout(dialog->GetHtmlTimeout());
    config->SetXmlTimeout(dialog->GetXmlTimeout());
    config->SetWebcastTimeout(dialog->GetTidelinkTimeout());
    config->Outputs() = dialog->GetWebcastConfigs();
    {
        CVnCriticalSectionLock lock(m_lock);
        m_config = config;
        // The worker waits for the shortest of the three intervals: 30, 10 and 60 s give 10 s, so
        // a wait of 10000 ms.
        m_dbInterval = std::min({config->GetHtmlTimeout(), config->GetXmlTimeout(), config->GetWebcastTimeout()});
    }
    std::string why;
    const bool saved = SaveWebcastConfig(UserWebcastConfigPath(), config, &why);
    if (!saved)
        dialog->ShowSaveError("The webcast settings could not be saved:\n" + why +
                              "\n\nThey are used until the program ends.");

    // m_control keeps this restart from interleaving with Start or Stop. A worker that does not
    // stop within 5 s is not started again here.
    std::lock_guard<std::mutex> control(m_control);
    if (IsThreadRunning() && StopThread(kVnNoHandle, 5000) == S_OK) {
        // OnStopRequested set the flag while stopping; left set, it would make the new worker's
        // first read abort at once.
        m_interrupt = false;
        StartThread(GetDBProcessWaitTime());
    }
    // A failed save still leaves the new settings in use; only the result is FALSE.
    return saved ? TRUE : FALSE;
}

template <class T>
HRESULT CKorvexWebCast::PutLocked(T& member, const T& value) {
    CVnCriticalSectionLock lock(m_lock);
    member = value;
    return S_OK;
}

template <class T>
HRESULT CKorvexWebCast::GetLocked(const T& member, T* out) const {
    // A null out pointer gives E_POINTER without taking the lock.
    if (!out) return E_POINTER;
    CVnCriticalSectionLock lock(m_lock);
    *out = member;
    return S_OK;
}

void CKorvexWebCast::SetCurrentDB(const std::string& path) { PutLocked(m_dbPath, path); }

std::string CKorvexWebCast::GetCurrentDb() const {
    std::string path;
    GetLocked(m_dbPath, &path);
    return path;
}

void CKorvexWebCast::SetCompId(int id) { put_CompID(id); }

HRESULT CKorvexWebCast::put_CompID(long id) { return PutLocked(m_compId, id); }

HRESULT CKorvexWebCast::get_CompID(long* id) const { return GetLocked(m_compId, id); }

BOOL CKorvexWebCast::SetOption(const std::string& name, const std::string& value) {
    CVnCriticalSectionLock lock(m_lock);
    m_options[name] = value;
    return TRUE;
}

// Numbers are stored as text; GetOption(name, long&) parses them back.
BOOL CKorvexWebCast::SetOption(const std::string& name, int value) { return SetOption(name, Format("%d", value)); }

BOOL CKorvexWebCast::SetOption(const std::string& name, long value) { return SetOption(name, Format("%ld", value)); }

BOOL CKorvexWebCast::GetOption(const std::string& name, std::string& value) {
    CVnCriticalSectionLock lock(m_lock);
    // Because operator[] inserts the missing name, it also shows up under "Options" at the next
    // rebuild.
    value = m_options[name];
    return TRUE;
}

BOOL CKorvexWebCast::GetOption(const std::string& name, long& value) {
    std::string text;
    GetOption(name, text);
    value = static_cast<long>(ParseLeadingInteger(text));
    return TRUE;
}

HRESULT CKorvexWebCast::put_TidelinkEnabled(BOOL on) { return PutLocked(m_tidelinkEnabled, on); }

HRESULT CKorvexWebCast::get_TidelinkEnabled(BOOL* on) const { return GetLocked(m_tidelinkEnabled, on); }

HRESULT CKorvexWebCast::put_IsWhiteBrand(BOOL on) { return PutLocked(m_isWhiteBrand, on); }

HRESULT CKorvexWebCast::put_WhiteBrandUrl(const wchar_t* url) {
    // The wide string is converted to UTF-8 before it is stored.
    return PutLocked(m_whiteBrandUrl, WideCStringToUtf8(url));
}

HRESULT CKorvexWebCast::put_WhiteBrandDefaultUrl(const wchar_t* url) {
    return PutLocked(m_whiteBrandDefaultUrl, WideCStringToUtf8(url));
}

HRESULT CKorvexWebCast::put_WhiteBrandLocalUrl(const wchar_t* url) {
    return PutLocked(m_whiteBrandLocalUrl, WideCStringToUtf8(url));
}

HRESULT CKorvexWebCast::put_Enable(long on) { return PutLocked(m_enable, on); }

HRESULT CKorvexWebCast::get_Enable(long* on) const { return GetLocked(m_enable, on); }

std::shared_ptr<CWebCastConfig> CKorvexWebCast::GetConfig() const {
    CVnCriticalSectionLock lock(m_lock);
    // Configure installs a new object rather than editing this one, so a caller's pointer keeps
    // the settings as they were when it was taken.
    return m_config;
}

CComPtr<IXMLDOMDocument2> CKorvexWebCast::CopyDocument() const {
    CVnCriticalSectionLock lock(m_lock);
    CComPtr<IXMLDOMNode> copy;
    CComPtr<IXMLDOMDocument2> out;
    // A deep clone made under the lock cannot catch a rebuild halfway through being put in place.
    if (m_document.GetRawDoc() && SUCCEEDED(m_document.GetRawDoc()->cloneNode(true, &copy)) && copy)
        copy->QueryInterface(IID_IXMLDOMDocument2, reinterpret_cast<void**>(&out));
    return out;
}

void CKorvexWebCast::SetConfigDialogFactory(WebCastConfigDialogFactory factory) {
    CVnCriticalSectionLock lock(m_lock);
    m_dialogFactory = std::move(factory);
}

void CKorvexWebCast::SetErrorReporter(std::function<void(const std::string&)> reporter) {
    CVnCriticalSectionLock lock(m_lock);
    m_errorReporter = std::move(reporter);
}

void CKorvexWebCast::SetProgramFolder(const std::string& folder) {
    CVnCriticalSectionLock lock(m_lock);
    // Adds a trailing slash so Load can append the file name: "/opt/app" becomes "/opt/app/". An
    // empty folder stays empty, and Load then skips the program's file.
    m_programFolder = folder.empty() || folder.back() == '/' ? folder : folder + "/";
}

// ---- Running ----

DWORD CKorvexWebCast::GetDBProcessWaitTime() const {
    CVnCriticalSectionLock lock(m_lock);
    // Before Configure the interval is 0, which gives a 1 s wait.
    return m_dbInterval > 0 ? static_cast<DWORD>(m_dbInterval) * 1000 : 1000;
}

BOOL CKorvexWebCast::Start() {
    std::lock_guard<std::mutex> control(m_control);
    // A running worker is left as it is, with its current wait period.
    if (!IsThreadRunning()) {
        m_interrupt = false;
        StartThread(GetDBProcessWaitTime());
    }
    std::shared_ptr<CWebCastConfig> config = GetConfig();
    if (!config) return FALSE;
    // The period comes from the HTML interval: 15 s gives 15000 ms. A timer that is already
    // running keeps its old period, even after Configure.
    if (!m_timer.IsRunning()) m_timer.StartPeriodic(static_cast<long>(config->GetHtmlTimeout()) * 1000);
    return TRUE;
}

BOOL CKorvexWebCast::Stop() {
    std::lock_guard<std::mutex> control(m_control);
    if (!IsThreadRunning()) return TRUE;
    return StopThread(kVnNoHandle, 5000) == S_OK ? TRUE : FALSE;
}

void CKorvexWebCast::OnStopRequested() {
    // ReadSeason checks the flag table by table and BuildData every 1024 rows; Interrupt breaks
    // off a read already under way.
    m_interrupt = true;
    m_reader.Interrupt();
}

HRESULT CKorvexWebCast::get_Running(BOOL* running) const {
    if (!running) return E_POINTER;
    *running = IsThreadRunning() ? TRUE : FALSE;
    return S_OK;
}

HRESULT CKorvexWebCast::get_OutType(DWORD* kinds) const {
    if (!kinds) return E_POINTER;
    *kinds = 0;
    std::shared_ptr<CWebCastConfig> config = GetConfig();
    // Without settings the result is 0 with S_OK.
    if (!config) return S_OK;
    for (const auto& output : config->Outputs()) {
        if (!output) continue;
        switch (output->GetType()) {
            case WEBCAST_HTML:
                *kinds |= kOutHtml;
                break;
            case WEBCAST_XML:
                *kinds |= kOutXml;
                break;
            case WEBCAST_TIDELINK:
                *kinds |= kOutTidelink;
                break;
            default:
                break;  // a game feed has no bit
        }
    }
    return S_OK;
}

void CKorvexWebCast::HtmlThread(DWORD timerId, intptr_t user) {
    (void)timerId;
    auto* engine = reinterpret_cast<CKorvexWebCast*>(user);
    if (!engine) return;
    // The library has no output stage: a tick only waits for the document
    // to be whole.
    CVnCriticalSectionLock lock(engine->m_lock);
}

bool CKorvexWebCast::ThreadUpdate() { return ExtractTableData() != 0; }

int CKorvexWebCast::RebuildNow() {
    // When no worker runs, a flag left by an earlier Stop is cleared so this rebuild is not
    // abandoned. While the worker runs, a pending stop still wins.
    if (!IsThreadRunning()) m_interrupt = false;
    return ExtractTableData();
}

}  // namespace KorvexWebCast2

KorvexWebCast2::CKorvexWebCast* KorvexWebCastCreateEngine() {
    // No exception may cross the C interface; a failed construction gives nullptr.
    try {
        return new KorvexWebCast2::CKorvexWebCast;
    } catch (...) {
        return nullptr;
    }
}

// Deleting inside the library pairs with the new in KorvexWebCastCreateEngine; null is accepted.
void KorvexWebCastDestroyEngine(KorvexWebCast2::CKorvexWebCast* engine) { delete engine; }
