#pragma once
// One worker thread with its own message queue that also waits on a set of
// registered descriptors: events (eventfd), waitable timers (timerfd),
// folder change notifications (inotify) or any other pollable descriptor.
// When a descriptor is signalled, the wait times out or a message arrives,
// the loop calls a member function of the owner; an exception that escapes
// ends the thread with exit code 1000 and is reported.
//
// CVnThreadCore does the work; CVnThread<T> adds the typed handlers of an
// owner class T (usually T derives from CVnThread<T>). A derived class whose
// handlers use its own members must stop the thread in its own destructor:
// the core's destructor runs after those members are gone.
//
// Threads: every operation may be called from any thread; the handlers run
// on the worker. Stopping is cooperative: the thread is never killed, and
// it is always joined before the object goes.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Common/Dll/KorvexWebCast/KorvexWebCastTypes.h"
#include "Common/Lib/VnLocks.h"

// A descriptor the loop can wait on; kVnNoHandle is none.
using VnHandle = int;
inline constexpr VnHandle kVnNoHandle = -1;

inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_QUIT = 0x0012;
// Makes the loop take the registered descriptors anew.
inline constexpr UINT kVnRefreshHandlesMessage = 0x13FFD;

inline constexpr DWORD CREATE_SUSPENDED = 0x4;
inline constexpr DWORD kVnThreadExceptionExitCode = 1000;
// Folder changes watched when no filter is given: names of files and
// folders, attributes, size, last write, creation and security.
inline constexpr DWORD kVnDefaultNotifyFilter = 0x15F;

enum : int {
    THREAD_PRIORITY_IDLE = -15,
    THREAD_PRIORITY_LOWEST = -2,
    THREAD_PRIORITY_BELOW_NORMAL = -1,
    THREAD_PRIORITY_NORMAL = 0,
    THREAD_PRIORITY_ABOVE_NORMAL = 1,
    THREAD_PRIORITY_HIGHEST = 2,
    THREAD_PRIORITY_TIME_CRITICAL = 15,
};

// An error of the season database, as the worker's exception report names
// it ("CDBException: ...").
class KWC_EXPORT CDBException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Events: an auto-reset event is reset by the wait that sees it; a
// manual-reset one stays set until reset.
KWC_EXPORT VnHandle CreateVnEvent(bool manualReset, bool initiallySignalled);
KWC_EXPORT bool SetVnEvent(VnHandle event);
KWC_EXPORT bool ResetVnEvent(VnHandle event);
KWC_EXPORT bool IsVnEventSet(VnHandle event);
KWC_EXPORT void CloseVnHandle(VnHandle handle);

// Where the worker's problem reports go (caption, text): standard error
// until the program installs its own (the user-interface thread shows them).
using VnProblemReporter = std::function<void(const std::string& caption, const std::string& text)>;
KWC_EXPORT void SetVnProblemReporter(VnProblemReporter reporter);
KWC_EXPORT void ReportVnProblem(const std::string& caption, const std::string& text);

// The text the exception trap gives an exception.
KWC_EXPORT std::string DescribeVnException(std::exception_ptr e);

struct SVnMessage {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

class KWC_EXPORT CVnThreadCore {
public:
    // Kinds of registered descriptor.
    enum EEntryKind : int { kAnyHandle = 0, kEvent = 1, kWaitableTimer = 2, kChangeNotification = 3 };

    struct CVnEventEntry {
        std::function<bool()> callback;  // true goes on, false ends the thread
        VnHandle handle = kVnNoHandle;
        bool close = false;  // closed when the entry goes
        int kind = kAnyHandle;
        bool manualReset = false;  // events: the wait leaves it set
    };

    CVnThreadCore();
    // Stops the thread as StopThread(none, 5000) does and joins it.
    virtual ~CVnThreadCore();
    CVnThreadCore(const CVnThreadCore&) = delete;
    CVnThreadCore& operator=(const CVnThreadCore&) = delete;

    // Starts the worker (a running one is kept: only the wait timeout
    // changes) and waits up to 2 s for its loop to begin. The thread's id,
    // or 0 when no thread could be started. Security attributes and stack
    // size are accepted for callers written against them and not used.
    DWORD StartThread(DWORD waitTimeoutMs, DWORD creationFlags = 0, void* security = nullptr, unsigned stackSize = 0);
    // Lets a thread started with CREATE_SUSPENDED run.
    bool ResumeThread();
    // Posts quit, sets the stop event when given, asks the owner to end any
    // long work (OnStopRequested) and waits up to waitMs. E_HANDLE without
    // a thread; 0 when it ended; 1 when it still runs (it is not killed:
    // it ends by itself and is joined by a later stop or the destructor).
    HRESULT StopThread(VnHandle stopEvent, DWORD waitMs);
    bool IsStarted() const;
    bool IsThreadRunning() const;
    DWORD GetThreadId() const;
    // The exit code of the last thread that ended; false while none has.
    bool GetExitCode(DWORD* code) const;
    // Windows-style priorities (THREAD_PRIORITY_*) as the thread's nice
    // value; E_FAIL without a thread or when the system refuses.
    HRESULT SetThreadPriority(int priority);
    HRESULT PostThreadMessageA(UINT message, WPARAM wParam, LPARAM lParam);
    // E_POINTER for null, E_INVALIDARG above 260 characters. The system
    // shows the first 15 bytes; GetThreadName gives the whole name.
    HRESULT SetThreadName(const char* name);
    std::string GetThreadName() const;

    void SetWaitTimeout(DWORD ms) { m_waitTimeout = ms; }
    DWORD GetWaitTimeout() const { return m_waitTimeout; }
    void SetDispatchMessages(bool on);
    void SetShowExceptionMessages(bool on);
    void SetExceptionOptions(bool rethrow, bool show);

    // Removes every entry with the handle (kVnNoHandle: all), closing those
    // whose close flag is set.
    HRESULT RemoveHandle(VnHandle handle);
    HRESULT RemoveAllHandles() { return RemoveHandle(kVnNoHandle); }
    // Closes the handle of one entry without removing it.
    HRESULT CloseEntry(int index);
    HRESULT CloseEntry(CVnEventEntry* entry);
    // Makes the running loop take the entries anew.
    HRESULT RefreshHandles() { return PostThreadMessageA(kVnRefreshHandlesMessage, 0, 0); }

    // Waitable timers: a relative due time in milliseconds (or 100 ns
    // units) and a period; without fireAtOnce, a timer due at once first
    // fires after one period. The resume flag is accepted and not used.
    static bool StartTimer(VnHandle timer, DWORD periodMs, DWORD dueMs, int fireAtOnce, int resume);
    static bool StartTimerNS(VnHandle timer, DWORD periodMs, int64_t due100ns, int fireAtOnce, int resume);
    static bool StopTimer(VnHandle timer);

    // Waits for every thread ExecuteAsync started to end (also done when the
    // library is unloaded).
    static void JoinAsyncThreads();

protected:
    // The main loop; its result is the thread's exit code.
    virtual DWORD ThreadProc();
    virtual bool PreThreadProc() { return true; }
    virtual bool PostThreadProc() { return true; }
    virtual bool PreTranslateMessage(SVnMessage*) { return false; }
    // Called by StopThread (on the stopping thread) after the quit message
    // is posted: the place to interrupt long work of a handler.
    virtual void OnStopRequested() {}

    // Waits without limit for a thread that StopThread left running.
    void JoinThread();

    int GetHandleCount() const;
    void SetHandleModify(int modified) { m_handlesModified.exchange(modified); }

    // The typed layer's slots.
    HRESULT SetTimeoutCallback(std::function<bool()> callback);
    HRESULT SetMessageCallback(std::function<long(HWND, UINT, WPARAM, LPARAM)> callback);
    VnHandle AddEntry(CVnEventEntry entry);
    VnHandle NewEventEntry(std::function<bool()> callback, bool close, VnHandle event, bool initiallySignalled,
                           bool manualReset);
    VnHandle NewTimerEntry(std::function<bool()> callback, DWORD period, DWORD due, int fireAtOnce, bool close,
                           int resume);
    VnHandle NewDirNotifyEntry(std::function<bool()> callback, const std::string& path, bool subtree, DWORD filter,
                               bool close);
    static intptr_t ExecuteAsyncCall(std::function<void()> call);

private:
    static void Entry(CVnThreadCore* self, DWORD id);
    bool TakeMessage(SVnMessage& message);
    std::vector<CVnEventEntry> EntriesNow();
    void ApplyNativeName();
    static void CloseEntryHandle(CVnEventEntry& entry);

    mutable CVnCriticalSection m_lock;  // entries, handlers, flags, name
    std::function<bool()> m_timeoutHandler;
    std::function<long(HWND, UINT, WPARAM, LPARAM)> m_messageHandler;
    std::vector<CVnEventEntry> m_entries;
    std::atomic<int> m_handlesModified{0};
    std::atomic<DWORD> m_waitTimeout{INFINITE};
    bool m_dispatchMessages = true, m_showExceptions = true, m_rethrow = false;
    std::string m_name = "CVnThread";

    // The queue: messages, and an eventfd set while it holds any.
    std::mutex m_queueMutex;
    std::deque<SVnMessage> m_queue;
    VnHandle m_queueEvent = kVnNoHandle;

    // The thread. m_life keeps starts and stops apart; m_state guards the
    // rest, with m_stateChanged for waits on it.
    std::mutex m_life;
    mutable std::mutex m_state;
    std::condition_variable m_stateChanged;
    std::thread m_thread;
    DWORD m_threadId = 0;
    bool m_started = false, m_ended = true, m_suspended = false, m_hasExitCode = false;
    DWORD m_exitCode = 0;
    std::atomic<int> m_tid{0};
};

template <class T>
class CVnThread : public CVnThreadCore {
public:
    using Callback = bool (T::*)();
    using MessageFn = long (T::*)(HWND, UINT, WPARAM, LPARAM);
    using AsyncFn = void (T::*)(long, unsigned long);

    // Handlers are read by the loop without the lock: set them before
    // StartThread.
    HRESULT SetTimeoutHandler(T* object, Callback handler) {
        return SetTimeoutCallback(object && handler ? Bind(object, handler) : std::function<bool()>());
    }
    HRESULT SetMessageHandler(T* object, MessageFn handler) {
        std::function<long(HWND, UINT, WPARAM, LPARAM)> call;
        if (object && handler)
            call = [object, handler](HWND w, UINT m, WPARAM wp, LPARAM lp) { return (object->*handler)(w, m, wp, lp); };
        return SetMessageCallback(std::move(call));
    }

    // Each gives the registered handle, or kVnNoHandle (nothing registered).
    VnHandle AddHandle(T* object, Callback callback, VnHandle handle, bool close) {
        if (!object || !callback || handle < 0) return kVnNoHandle;
        return AddEntry({Bind(object, callback), handle, close, kAnyHandle, false});
    }
    // A new event unless one is given (a given one resets as auto-reset).
    // Names and security attributes are accepted and not used: events are
    // not shared between processes.
    VnHandle AddEvent(T* object, Callback callback, bool close, VnHandle event = kVnNoHandle,
                      bool initiallySignalled = false, bool manualReset = false, const char* name = nullptr,
                      void* security = nullptr) {
        (void)name;
        (void)security;
        if (!object || !callback) return kVnNoHandle;
        return NewEventEntry(Bind(object, callback), close, event, initiallySignalled, manualReset);
    }
    // A new waitable timer, armed when a period or due time is given.
    VnHandle AddTimer(T* object, Callback callback, DWORD period, DWORD due, int fireAtOnce, bool close,
                      void* security = nullptr, bool manualReset = false, const char* name = nullptr, int resume = 0) {
        (void)security;
        (void)manualReset;
        (void)name;
        if (!object || !callback) return kVnNoHandle;
        return NewTimerEntry(Bind(object, callback), period, due, fireAtOnce, close, resume);
    }
    VnHandle AddTimer(T* object, Callback callback, VnHandle timer, bool close) {
        if (!object || !callback || timer < 0) return kVnNoHandle;
        return AddEntry({Bind(object, callback), timer, close, kWaitableTimer, false});
    }
    // Changes in a folder (a file's path watches its folder); filter 0 is
    // kVnDefaultNotifyFilter. With subtree, the folders inside it when it is
    // registered are watched too.
    VnHandle AddDirNotify(T* object, Callback callback, const std::string& path, bool subtree, DWORD filter,
                          bool close) {
        if (!object || !callback) return kVnNoHandle;
        return NewDirNotifyEntry(Bind(object, callback), path, subtree, filter, close);
    }
    VnHandle AddDirNotify(T* object, Callback callback, VnHandle notification, bool close) {
        if (!object || !callback || notification < 0) return kVnNoHandle;
        return AddEntry({Bind(object, callback), notification, close, kChangeNotification, false});
    }

    // Runs object->fn(a, b) on a thread of its own (exceptions swallowed).
    // The thread is tracked and joined, at the latest when the library is
    // unloaded. A non-zero number, or -1 when no thread could be started.
    static intptr_t ExecuteAsync(T* object, AsyncFn fn, long a, unsigned long b) {
        if (!object || !fn) return 0;
        return ExecuteAsyncCall([object, fn, a, b] { (object->*fn)(a, b); });
    }

private:
    static std::function<bool()> Bind(T* object, Callback fn) {
        return [object, fn] { return (object->*fn)(); };
    }
};
