/*
 * Loads the server engine through the class table, keeps its settings in a stream file in the
 * configuration folder, and forwards the client's Engine* operations to the engine's main and
 * play-by-play interfaces. RegisterInstalledEngine checks that the program's two libraries are
 * present and named by the table, registers those that are not, and keeps its problem text for
 * InstallProblem and for EngineLoad's message. EngineLoad restores the saved settings or starts
 * fresh ones, sets the output mask and gets the play-by-play interface. Save writes the settings
 * back, from EditSettings and EngineRelease. The settings dialog runs through the SettingsEditor
 * set with SetSettingsEditor.
 */
#include "Korvex/core/webcast/clients/KorvexWebCastServerClient.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "Platform/Com/ComClassTable.h"
#include "Platform/Com/ComRuntime.h"
#include "Platform/Com/Persist.h"
#include "Platform/ConfigFolder.h"
#include "Platform/DamagedFile.h"
#include "Platform/ProgramFolder.h"

namespace fs = std::filesystem;

namespace {

// A function-local static, so the editor given to SetSettingsEditor serves every client; it stays
// empty until set, and EditSettings refuses to run without it.
CKorvexWebCastServerClient::SettingsEditor& Editor() {
    static CKorvexWebCastServerClient::SettingsEditor editor;
    return editor;
}

// Eight hex digits after "0x": an hr of -1 gives "0xFFFFFFFF", 10 characters plus the terminator,
// within the 16 bytes.
std::string Code(HRESULT hr) {
    char text[16];
    std::snprintf(text, sizeof(text), "0x%08X", static_cast<unsigned>(hr));
    return text;
}

// The ProgID is turned into a class id first; the instance is made in-process only when that
// lookup succeeded, and either step may write its reason into `why`.
HRESULT CreateEngine(CComPtr<IKorvexWebCast>& engine, std::string& why) {
    CLSID clsid{};
    HRESULT hr = CLSIDFromProgID(kKorvexWebCastProgID, &clsid, &why);
    if (SUCCEEDED(hr))
        hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IKorvexWebCast,
                              reinterpret_cast<void**>(&engine), &why);
    // The reason is in words; a code alone would tell the user nothing.
    if (FAILED(hr) && why.empty()) why = "The webcast engine could not be made.";
    return hr;
}

// The last RegisterInstalledEngine result: empty before it ran or when both libraries were fine.
std::string& Problem() {
    static std::string problem;
    return problem;
}

// Whether two files hold the same bytes, read a block at a time (neither
// is loaded to find out).
bool SameBytes(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    const auto size = fs::file_size(a, ec);
    // A size that cannot be read on either side, or that differs, means different without opening
    // either file.
    if (ec || fs::file_size(b, ec) != size || ec) return false;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> x(std::fopen(a.c_str(), "rb"), &std::fclose);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> y(std::fopen(b.c_str(), "rb"), &std::fclose);
    if (!x || !y) return false;
    std::vector<char> p(64 * 1024), q(64 * 1024);
    for (;;) {
        const size_t n = std::fread(p.data(), 1, p.size(), x.get());
        if (std::fread(q.data(), 1, q.size(), y.get()) != n || std::memcmp(p.data(), q.data(), n) != 0) return false;
        // A short block ends the loop; the files match only when both reached their end, so a read
        // error counts as different. Two 100 KB files: 65536 bytes, then 36864 < 65536, then both
        // must be at their end.
        if (n < p.size()) return std::feof(x.get()) && std::feof(y.get());
    }
}

// Whether the table names `library` as the server of the class, or a copy
// of it: the same file installed in another folder (a second copy of the
// program on the same settings). Registering our own would load the
// library and the TLS libraries it links only to write another path for
// the same code.
bool Serves(const CComClassTable& table, const CLSID& clsid, const fs::path& library) {
    // The server path is the class's InprocServer32 value; a missing or empty value means not
    // served.
    const std::string* server = table.GetValue("CLSID\\" + GuidToString(clsid) + "\\InprocServer32");
    if (!server || server->empty()) return false;
    std::error_code ec;
    // The same file on disk matches at once; otherwise, or when comparing fails, only a regular
    // file with identical bytes counts.
    if (fs::equivalent(*server, library, ec) && !ec) return true;
    return fs::is_regular_file(*server, ec) && SameBytes(*server, library);
}

}  // namespace

std::string CKorvexWebCastServerClient::RegisterInstalledEngine(const std::string& folder) {
    // An empty folder means the program's own library folder.
    const fs::path where = folder.empty() ? fs::path(GetProgramLibraryFolder()) : fs::path(folder);
    struct SLibrary {
        const char* file;
        CLSID served;  // a class it serves: registered when the table names the file for it
        bool byProgId;
        const char* missing;  // what a missing file means
    } libraries[] = {{kEngineLibrary, CLSID_KorvexWebCast, true, "the file is missing, so the webcast cannot run."},
                     {kPagesLibrary, CLSID_PPKorvexWebCast, false,
                      "the file is missing, so the webcast settings cannot be edited."}};
    std::string problems;
    const auto problem = [&problems](const fs::path& file, const std::string& why) {
        // Problems are joined one per line, each as the quoted path, a colon and the reason.
        problems += (problems.empty() ? "" : "\n") + ("\"" + file.string() + "\": " + why);
    };
    CComClassTable table;
    std::string error;
    // An unreadable table is not fatal: every library that is present is then registered.
    const bool readable = table.Load(CComClassTable::DefaultPath(), &error);
    for (const SLibrary& library : libraries) {
        const fs::path file = where / library.file;
        std::error_code ec;
        if (!fs::exists(file, ec)) {
            problem(file, library.missing);
            continue;
        }
        // Skipped only when the table already serves this class from this file (or its copy); the
        // engine library, made through its ProgID, also needs the ProgID's class entry.
        if (readable && Serves(table, library.served, file) &&
            (!library.byProgId || table.GetValue(std::string(kKorvexWebCastProgID) + "\\CLSID")))
            continue;
        std::string why;
        if (FAILED(ComRegisterServer(file.string(), false, &why)))
            problem(file, why.empty() ? "it cannot be registered." : why);
    }
    // What was loaded only to register itself goes again.
    CoFreeUnusedLibraries();
    // Stored even when empty, so a later successful run clears an earlier problem.
    Problem() = problems;
    return problems;
}

const std::string& CKorvexWebCastServerClient::InstallProblem() { return Problem(); }

std::string CKorvexWebCastServerClient::SettingsPath() {
    return (fs::path(GetPlixConfigFolder()) / kSettingsFile).string();
}

void CKorvexWebCastServerClient::SetSettingsEditor(SettingsEditor editor) { Editor() = std::move(editor); }

CKorvexWebCastServerClient::~CKorvexWebCastServerClient() { Close(); }

bool CKorvexWebCastServerClient::EngineLoad(std::string& why) {
    CComPtr<IKorvexWebCast> engine;
    if (FAILED(CreateEngine(engine, why))) {
        // Why the program's own engine is not there says more than the
        // table's answer.
        if (!Problem().empty()) why = Problem() + "\n" + why;
        return false;
    }
    const std::string path = SettingsPath();
    std::error_code ec;
    CComPtr<IPersistStreamInit> persist;
    // Without this interface settings can neither be loaded nor saved, so the load fails.
    if (FAILED(engine->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persist)))) {
        why = "The webcast engine cannot keep its settings.";
        return false;
    }
    // No saved file: InitNew gives the engine its defaults.
    if (fs::exists(path, ec)) {
        CComPtr<IStream> stream;
        std::string error;
        HRESULT hr = OpenFileStream(path, STGM_READ, &stream, &error);
        // hr covers both opening the file and loading from it, so either failure takes the
        // recovery path.
        if (SUCCEEDED(hr)) hr = persist->Load(stream.Get());
        if (FAILED(hr)) {
            // A damaged file is put aside, not overwritten, and the engine
            // starts afresh (a half-read one would mix two sets of settings).
            Tell("The saved webcast settings could not be read" + (error.empty() ? "" : " (" + error + ")") + ". " +
                 SetAsideDamagedFile(path) + ", and the webcast starts from its default settings.");
            persist.Release();
            engine.Release();
            // A fresh engine replaces the one that failed to load; if it cannot be made, the load
            // fails.
            if (FAILED(CreateEngine(engine, why)) ||
                FAILED(engine->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persist))))
                return false;
            persist->InitNew();
        }
    } else {
        persist->InitNew();
    }
    // The program lets its user switch on every output the pages offer;
    // the mask is not the user's to keep, so a saved one is overridden.
    if (FAILED(engine->put_Enable(kPermissions))) {
        why = "The webcast engine did not take the outputs the program allows.";
        return false;
    }
    CComPtr<IKorvexWebCastPbp> pbp;
    if (FAILED(engine->QueryInterface(IID_IKorvexWebCastPbp, reinterpret_cast<void**>(&pbp)))) {
        why = "The webcast engine offers no play-by-play.";
        return false;
    }
    // The members are set only after every step succeeded, so a failed load leaves both null.
    m_engine = engine;
    m_pbp = pbp;
    return true;
}

bool CKorvexWebCastServerClient::Save(std::string& why) {
    CComPtr<IPersistStreamInit> persist;
    if (!m_engine || FAILED(m_engine->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persist)))) {
        why = "There is no webcast engine to save.";
        return false;
    }
    const std::string path = SettingsPath();
    std::error_code ec;
    // A folder that cannot be made is not reported here; opening the file then fails with its own
    // error.
    fs::create_directories(fs::path(path).parent_path(), ec);
    CComPtr<IStream> stream;
    std::string error;
    HRESULT hr = OpenFileStream(path, STGM_WRITE | STGM_CREATE, &stream, &error);
    // The second argument clears the engine's changed flag once saved; the stream is committed
    // only after a good save.
    if (SUCCEEDED(hr)) hr = persist->Save(stream.Get(), 1);
    if (SUCCEEDED(hr)) hr = stream->Commit(STGC_DEFAULT);
    if (FAILED(hr)) {
        why = "They could not be written to \"" + path + "\"" + (error.empty() ? "" : ": " + error) + " (" + Code(hr) +
              ").";
        return false;
    }
    return true;
}

int CKorvexWebCastServerClient::SaveSettings() {
    std::string why;
    if (Save(why)) return 1;
    Tell("The webcast settings could not be saved.\n" + why);
    return 0;
}

int CKorvexWebCastServerClient::EditSettings() {
    if (!IsOpen() && !Open()) return 0;
    const SettingsEditor& editor = Editor();
    CComPtr<ISpecifyPropertyPages> specify;
    CAUUID ids{};
    if (!editor || FAILED(m_engine->QueryInterface(IID_ISpecifyPropertyPages, reinterpret_cast<void**>(&specify))) ||
        FAILED(specify->GetPages(&ids))) {
        Tell("The webcast settings cannot be edited in this program: its settings pages are not installed.");
        return 0;
    }
    // The page ids are copied and the array freed with CoTaskMemFree, as GetPages allocates it for
    // the caller.
    std::vector<CLSID> pages(ids.pElems, ids.pElems + ids.cElems);
    CoTaskMemFree(ids.pElems);
    // An editor returning false (the dialog not confirmed) gives 0 and saves nothing.
    if (!editor(m_engine.Get(), pages)) return 0;
    return SaveSettings();
}

bool CKorvexWebCastServerClient::EngineRelease(std::string& why) {
    bool saved = true;
    if (m_engine) {
        // The engine is stopped before its settings are written; with no engine there is nothing
        // to save and the release counts as saved.
        m_engine->Stop();
        saved = Save(why);
    }
    m_pbp.Release();
    m_engine.Release();
    // Both interfaces are released whether or not the save worked, so COM may unload the library
    // no object uses.
    CoFreeUnusedLibraries();
    return saved;
}

bool CKorvexWebCastServerClient::EngineSetMatch(const std::string& seasonFile, unsigned long compId) {
    CComBSTR path(seasonFile);
    // The match id is set only when the season path was taken.
    return SUCCEEDED(m_engine->put_SeasonDBPath(path)) && SUCCEEDED(m_engine->put_CompID(static_cast<long>(compId)));
}

bool CKorvexWebCastServerClient::EngineStart(std::string& why) {
    const HRESULT hr = m_engine->Start();
    if (FAILED(hr)) why = "The engine did not start (" + Code(hr) + ").";
    return SUCCEEDED(hr);
}

bool CKorvexWebCastServerClient::EngineStop() { return SUCCEEDED(m_engine->Stop()); }

// The base client counts nested hand-overs; each of these passes one begin or end straight to the
// engine.
void CKorvexWebCastServerClient::EngineBeginHandOver() { m_engine->BeginHandOver(); }

void CKorvexWebCastServerClient::EngineEndHandOver() { m_engine->EndHandOver(); }

bool CKorvexWebCastServerClient::EngineHasOutput() {
    unsigned long outputs = 0;
    if (FAILED(m_engine->get_OutType(&outputs))) return false;
    // The sports-results update goes with the final upload only.
    outputs &= ~0x10UL;
    // The web output goes nowhere without its URL.
    CComBSTR url;
    // The URL is read only when a web output is on; a failed read counts as no URL.
    if ((outputs & 0x03) && (FAILED(m_engine->get_UploadURL(&url)) || url.Utf8().empty())) outputs &= ~0x03UL;
    return outputs != 0;
}

bool CKorvexWebCastServerClient::EngineUploadStatus(std::string& lastUpload, std::string& lastErrorTime,
                                                    std::string& lastError) {
    CComPtr<IXMLDOMNode> status;
    // No status means no record (false); a status with no "Status" element is a record with
    // nothing in it, leaving the strings unchanged.
    if (FAILED(m_engine->GetStatus(&status)) || !status) return false;
    CComPtr<IXMLDOMNode> element;
    if (status->selectSingleNode("Status", &element) != S_OK || !element) return true;
    const auto attribute = [&element](const char* name, std::string& value) {
        CComPtr<IXMLDOMNode> node;
        // A missing attribute leaves its string as the caller passed it.
        if (element->selectSingleNode(std::string("@") + name, &node) == S_OK && node) node->get_text(&value);
    };
    attribute("LastUpload", lastUpload);
    attribute("LastErrorTime", lastErrorTime);
    attribute("LastError", lastError);
    return true;
}

bool CKorvexWebCastServerClient::EngineRunning() {
    long running = 0;
    return SUCCEEDED(m_engine->get_Running(&running)) && running;
}

bool CKorvexWebCastServerClient::EngineFinalUpload() {
    long delivered = 0;
    return SUCCEEDED(m_engine->FinalUpload(&delivered)) && delivered;
}

void CKorvexWebCastServerClient::EngineCancelFinalUpload() {
    // Only one cancel runs at a time: a second call before EngineCancelDone joins the first does
    // nothing.
    if (m_cancel.joinable()) return;
    // The engine's Stop ends every transfer at once and waits for the
    // upload to let go, so it runs beside the window.
    CComPtr<IKorvexWebCast> engine = m_engine;
    // The thread holds its own reference to the engine, so releasing the client's pointer
    // meanwhile cannot free it under the Stop.
    m_cancel = std::thread([engine] { engine->Stop(); });
}

void CKorvexWebCastServerClient::EngineCancelDone() {
    if (m_cancel.joinable()) m_cancel.join();
}

bool CKorvexWebCastServerClient::SetVariantOption(const std::string& name, const VARIANT& value) {
    CComBSTR n(name);
    return SUCCEEDED(m_engine->SetOption(n, value));
}

bool CKorvexWebCastServerClient::EngineSetOption(const std::string& name, const std::string& value) {
    return SetVariantOption(name, CComVariant(value));
}

bool CKorvexWebCastServerClient::EngineSetOption(const std::string& name, long value) {
    // The value is narrowed to 32 bits, so the variant holds a 32-bit integer whatever the width
    // of long.
    return SetVariantOption(name, CComVariant(static_cast<int32_t>(value)));
}

bool CKorvexWebCastServerClient::EngineAdd(long parentId, long childIndex, long id, long teamId,
                                           const std::string& text) {
    CComBSTR display(text), shot("");
    long ok = 0;
    // Success needs the call to succeed and the engine's flag set; the second text is always
    // empty.
    return SUCCEEDED(m_pbp->Add(parentId, childIndex, id, teamId, display, shot, &ok)) && ok;
}

bool CKorvexWebCastServerClient::EngineDelete(long id) {
    long ok = 0;
    return SUCCEEDED(m_pbp->Delete(id, &ok));
}

bool CKorvexWebCastServerClient::EnginePbpAddXml(const std::string& root, long parentId, long siblingId,
                                                 const CKorvexXmlNode& node) {
    CComPtr<IXMLDOMNode> element;
    if (!MakeEngineNode(node, element)) return false;
    CComBSTR rootName(root);
    long ok = 0;
    return SUCCEEDED(m_pbp->PbpAddXml(rootName, parentId, siblingId, element, &ok)) && ok;
}

bool CKorvexWebCastServerClient::EngineDeleteCstvPbpNodes(long id, const std::string& root) {
    CComBSTR rootName(root);
    long ok = 0;
    return SUCCEEDED(m_pbp->DeleteCstvPbpNodes(id, rootName, &ok));
}
