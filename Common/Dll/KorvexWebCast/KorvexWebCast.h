#pragma once
// The library webcast engine: holds the webcast document of the open match
// and rebuilds it from the season database on its worker thread, once per
// interval: "Options" from the option table, "Database" from every table of
// the season (a table with a COMPID column limited to the match). Its
// play-by-play editor edits the document's "PlayByPlay" and
// "PlayByPlayCstv". It keeps the outputs' settings (Load, Configure) and
// sends nothing itself.
//
// Threads: the client calls from its threads (Configure from the
// user-interface thread); the worker rebuilds; the output timer's thread
// only takes and leaves the engine lock. The engine lock (recursive)
// guards the document, the options and the settings, and is held only to
// put a rebuild in place: the season file is read, and new rows are built,
// outside it. Stop interrupts a read under way; nothing is freed while the
// worker or the timer lives.

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Common/Dll/KorvexWebCast/IWebCastConfigDialog.h"
#include "Common/Dll/KorvexWebCast/MqXml.h"
#include "Common/Dll/KorvexWebCast/VnThread.h"
#include "Common/Dll/KorvexWebCast/VnTimer.h"
#include "Common/Dll/KorvexWebCast/WebCastConfig.h"
#include "Common/Lib/SeasonReader.h"
#include "Common/Lib/VnLocks.h"

namespace KorvexWebCast2 {
class CKorvexWebCast;
class CPbpWebCastXml;
}  // namespace KorvexWebCast2

extern template class KWC_EXPORT CVnThread<KorvexWebCast2::CKorvexWebCast>;

namespace KorvexWebCast2 {

// The rows of one season table as a rebuild read them: the columns that can
// be attribute names, and per row their values as text.
struct SReadTable {
    std::string name;
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> rows;
};
struct SSeasonRead {
    bool unchanged = false;  // nothing committed since the last read
    std::vector<SReadTable> tables;
};

// Bits of get_OutType.
inline constexpr DWORD kOutHtml = 0x01;
inline constexpr DWORD kOutXml = 0x02;
inline constexpr DWORD kOutTidelink = 0x20;

class KWC_EXPORT CKorvexWebCast : public CVnThread<CKorvexWebCast> {
public:
    // The document "Webcast" with an empty "PlayByPlay"; no settings.
    CKorvexWebCast();
    // Stops the worker (and waits for it), then the timer, before any
    // member goes.
    ~CKorvexWebCast() override;

    // ---- Settings (before Start; again at any time) ----

    // Reads the settings file: the user's, else the one beside the program;
    // with neither, the settings stay as they were. Always TRUE. A file
    // that is there but is no settings document (unreadable, damaged, cut
    // short) gives the default settings and TakeLoadProblem says so; the
    // user's is renamed aside with ".damaged", never saved over.
    BOOL Load();
    // What the last Load has to tell the user (empty when nothing), once.
    std::string TakeLoadProblem();
    // Runs the configuration dialog. On OK its intervals and outputs become
    // the settings (also when none were loaded), are saved to the user's
    // file, and a running worker restarts with the new interval. TRUE when
    // confirmed and saved; a failed save is shown through the dialog.
    BOOL Configure();
    void SetCurrentDB(const std::string& path);
    std::string GetCurrentDb() const;
    void SetCompId(int id);
    HRESULT put_CompID(long id);
    HRESULT get_CompID(long* id) const;
    // The option table: names exact, ordered bytewise; numbers as "%d".
    BOOL SetOption(const std::string& name, const std::string& value);
    BOOL SetOption(const std::string& name, int value);
    BOOL SetOption(const std::string& name, long value);
    // A name not in the table is added with an empty value.
    BOOL GetOption(const std::string& name, std::string& value);
    // The value read as a decimal integer (0 without digits).
    BOOL GetOption(const std::string& name, long& value);
    // Values the client keeps here; the engine does nothing with them.
    HRESULT put_TidelinkEnabled(BOOL on);
    HRESULT get_TidelinkEnabled(BOOL* on) const;
    HRESULT put_IsWhiteBrand(BOOL on);
    HRESULT put_WhiteBrandUrl(const wchar_t* url);
    HRESULT put_WhiteBrandDefaultUrl(const wchar_t* url);
    HRESULT put_WhiteBrandLocalUrl(const wchar_t* url);
    HRESULT put_Enable(long on);
    HRESULT get_Enable(long* on) const;

    // ---- Running ----

    // Starts the worker (first rebuild one interval later) and, with
    // settings, the output timer. FALSE without settings (the worker runs
    // all the same).
    BOOL Start();
    BOOL raw_Start() { return Start(); }
    // Stops the worker (up to 5 s); FALSE when it did not end in time (it
    // ends by itself and is joined later). The output timer keeps running.
    BOOL Stop();
    BOOL raw_Stop() { return Stop(); }
    HRESULT get_Running(BOOL* running) const;
    // The kinds of the configured outputs: kOutHtml, kOutXml, kOutTidelink.
    HRESULT get_OutType(DWORD* kinds) const;
    // The output timer's tick: takes and leaves the engine lock.
    static void HtmlThread(DWORD timerId, intptr_t user);
    static std::string GetAppDir();

    CPbpWebCastXml& PlayByPlay() { return *m_editor; }
    std::shared_ptr<CWebCastConfig> GetConfig() const;
    // A copy of the webcast document taken under the engine lock.
    CComPtr<IXMLDOMDocument2> CopyDocument() const;

    // ---- For the program and tests ----

    // The dialog Configure runs (else the process-wide default).
    void SetConfigDialogFactory(WebCastConfigDialogFactory factory);
    // Where a database error goes, once for each distinct one until a
    // rebuild succeeds (default: the worker's problem reporter).
    void SetErrorReporter(std::function<void(const std::string&)> reporter);
    // The program's folder, whose settings file is read when the user has
    // none (default GetAppDir()).
    void SetProgramFolder(const std::string& folder);
    // One rebuild now, on the calling thread: 1, or 0 when there is no
    // season file (the worker would end).
    int RebuildNow();
    // How long the last rebuild held the engine lock.
    long long LastLockHoldNanoseconds() const { return m_lockHoldNs.load(); }
    CVnTimer& OutputTimer() { return m_timer; }

protected:
    void OnStopRequested() override;

private:
    friend class CPbpWebCastXml;

    bool ThreadUpdate();
    int ExtractTableData();
    void ReadSeason(const std::string& path, long compId, SSeasonRead& read);
    void PutInPlace(SSeasonRead& read, long compId);
    void ReportOnce(const std::string& text);
    DWORD GetDBProcessWaitTime() const;
    // A member set or read under the engine lock (E_POINTER for no out).
    template <class T>
    HRESULT PutLocked(T& member, const T& value);
    template <class T>
    HRESULT GetLocked(const T& member, T* out) const;

    MqXml::CXml m_document;
    std::map<std::string, std::string> m_options;
    std::string m_dbPath;
    long m_compId = 0;
    CVnTimer m_timer;
    mutable CVnCriticalSection m_lock;  // the engine lock
    std::shared_ptr<CWebCastConfig> m_config;
    int m_dbInterval = 0;  // seconds; 0 until Configure
    BOOL m_tidelinkEnabled = 0, m_isWhiteBrand = 0;
    std::string m_whiteBrandDefaultUrl, m_whiteBrandUrl, m_whiteBrandLocalUrl;
    long m_enable = 0;
    WebCastConfigDialogFactory m_dialogFactory;
    std::function<void(const std::string&)> m_errorReporter;
    std::string m_programFolder;
    std::string m_loadProblem;
    std::shared_ptr<CPbpWebCastXml> m_editor;

    // Start, Stop and Configure one at a time.
    std::mutex m_control;
    // The rebuild: one at a time; the reader and what the document shows.
    std::mutex m_rebuildMutex;
    std::atomic<bool> m_interrupt{false};
    CSeasonReader m_reader;
    std::vector<SSeasonTable> m_tables;  // as the file's schema m_tablesSchema has them
    int64_t m_tablesSchema = -1;
    int64_t m_readVersion = -1;
    long m_readCompId = 0;
    std::string m_lastError;
    std::vector<SReadTable> m_shown;  // the rows in the document
    long m_shownCompId = 0;
    CComPtr<IXMLDOMNode> m_database;            // its "Database" (engine lock)
    std::vector<CComPtr<IXMLDOMNode>> m_datas;  // its "Data" elements, table by table
    std::atomic<long long> m_lockHoldNs{0};
};

}  // namespace KorvexWebCast2

// For programs that load the library with dlopen.
extern "C" KWC_EXPORT KorvexWebCast2::CKorvexWebCast* KorvexWebCastCreateEngine();
extern "C" KWC_EXPORT void KorvexWebCastDestroyEngine(KorvexWebCast2::CKorvexWebCast* engine);
