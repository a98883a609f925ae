/*
 * Emulates a Windows-style worker thread on Linux. Events are eventfds, and the thread runs a loop
 * that polls the registered handles plus one queue eventfd. Posted messages go into a deque under
 * m_queueMutex, and the queue eventfd is signalled. m_state with m_stateChanged guards and
 * announces the started, ended and suspended states and the exit code. m_life serializes
 * StartThread, StopThread and JoinThread, and m_lock guards the name, the handlers and the
 * options. Alongside are detached-style async calls that are joined later, a process-wide problem
 * reporter, and a describer that names exceptions.
 */
#include "Common/Dll/KorvexWebCast/VnThread.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <list>
#include <memory>
#include <new>

namespace {

constexpr size_t kMaxNameLength = 260;
constexpr size_t kMaxMessageText = 1000;

// Guards the reporter returned by Reporter(), a function-local static.
std::mutex g_reporterMutex;
VnProblemReporter& Reporter() {
    static VnProblemReporter reporter;
    return reporter;
}

// A null text becomes empty, and a longer one is cut to 1000 bytes.
std::string Cut(const char* text) {
    std::string s = text ? text : "";
    if (s.size() > kMaxMessageText) s.resize(kMaxMessageText);
    return s;
}

std::string SystemMessage(long code) {
    char buf[256];
    // The GNU strerror_r returns a pointer to the message, which may or may not be buf; it is
    // copied before buf goes out of scope.
    return Cut(strerror_r(static_cast<int>(code), buf, sizeof(buf)));
}

// The first 15 bytes the system keeps of a thread's name, not cutting a
// character in two.
std::string NativeName(const std::string& name) {
    // Linux keeps 15 bytes of a thread name plus the terminator. Example: 14 ASCII bytes followed
    // by a 2-byte character at indexes 14–15. name[15] is a continuation byte, so n steps back to
    // 14, and the result keeps 14 bytes.
    if (name.size() <= 15) return name;
    size_t n = 15;
    while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) --n;
    return name.substr(0, n);
}

// Reading an eventfd returns its counter and resets it to zero. On a nonblocking eventfd whose
// counter is zero the read fails, giving false.
bool ReadCounter(VnHandle fd) {
    uint64_t value = 0;
    return ::read(fd, &value, sizeof(value)) == static_cast<ssize_t>(sizeof(value));
}

// Reads until read returns 0 or fails.
void Drain(VnHandle fd) {
    char buf[4096];
    while (::read(fd, buf, sizeof(buf)) > 0) {
    }
}

// The threads ExecuteAsync started: each is joined once it is done, when
// the next one starts, and all of them when the library goes.
class CAsyncThreads {
public:
    ~CAsyncThreads() { JoinAll(); }

    // Finished threads are joined and dropped first, so the list holds only running or unjoined
    // ones. Returns a running count starting at 1, or -1 when the thread cannot be created.
    intptr_t Start(std::function<void()> call) {
        auto done = std::make_shared<std::atomic<bool>>(false);
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_items.begin(); it != m_items.end();) {
            if (*it->done) {
                it->thread.join();
                it = m_items.erase(it);
            } else {
                ++it;
            }
        }
        try {
            // done is shared with the item, so the flag outlives both sides. It is set even when
            // the call throws, because exceptions are swallowed.
            std::thread t([call = std::move(call), done] {
                try {
                    call();
                } catch (...) {
                }
                *done = true;
            });
            m_items.push_back({std::move(t), done});
        } catch (...) {
            return -1;
        }
        return ++m_count;
    }

    // The list is swapped out under the mutex and joined outside it, so a running call can start
    // more async threads without deadlock. The loop repeats until a swap finds the list empty,
    // which picks up threads started during the joins.
    void JoinAll() {
        for (;;) {
            std::list<SItem> items;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                items.swap(m_items);
            }
            if (items.empty()) return;
            for (auto& item : items) item.thread.join();
        }
    }

private:
    struct SItem {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::mutex m_mutex;
    std::list<SItem> m_items;
    intptr_t m_count = 0;
};

CAsyncThreads& AsyncThreads() {
    static CAsyncThreads threads;
    return threads;
}

// Pre-incremented, so ids start at 1 and 0 means no thread.
std::atomic<DWORD> g_nextThreadId{0};

}  // namespace

// ---- Events and reports ----

VnHandle CreateVnEvent(bool manualReset, bool initiallySignalled) {
    (void)manualReset;  // the waiter decides whether its wait resets it
    // manualReset is not stored. The counter stays readable until read, and the loop decides by
    // the entry's own manualReset.
    return ::eventfd(initiallySignalled ? 1 : 0, EFD_NONBLOCK | EFD_CLOEXEC);
}

bool SetVnEvent(VnHandle event) {
    if (event < 0) return false;
    const uint64_t one = 1;
    // Each set adds 1 to the counter, so several sets before one read are consumed together.
    return ::write(event, &one, sizeof(one)) == static_cast<ssize_t>(sizeof(one));
}

bool ResetVnEvent(VnHandle event) {
    if (event < 0) return false;
    // On an unset event the read fails; that is ignored, and the result is still true.
    ReadCounter(event);
    return true;
}

bool IsVnEventSet(VnHandle event) {
    pollfd p{event, POLLIN, 0};
    // A poll with zero timeout tests readiness without consuming the counter.
    return event >= 0 && ::poll(&p, 1, 0) == 1 && (p.revents & POLLIN);
}

void CloseVnHandle(VnHandle handle) {
    if (handle >= 0) ::close(handle);
}

void SetVnProblemReporter(VnProblemReporter reporter) {
    std::lock_guard<std::mutex> lock(g_reporterMutex);
    Reporter() = std::move(reporter);
}

// The reporter is copied under the mutex and called outside it, so a reporter that reports again
// or replaces itself does not deadlock. Without a reporter the text goes to stderr.
void ReportVnProblem(const std::string& caption, const std::string& text) {
    VnProblemReporter reporter;
    {
        std::lock_guard<std::mutex> lock(g_reporterMutex);
        reporter = Reporter();
    }
    if (reporter)
        reporter(caption, text);
    else
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
}

namespace {

template <class E>
bool Is(const std::exception& e) {
    return dynamic_cast<const E*>(&e) != nullptr;
}

// The standard exceptions by name, the most particular first.
const struct {
    // The first test that matches wins, so a derived type must come before its base. For example,
    // std::out_of_range must precede std::logic_error.
    bool (*is)(const std::exception&);
    const char* name;
} kStandardExceptions[] = {
    {Is<std::overflow_error>, "std::overflow_error"}, {Is<std::underflow_error>, "std::underflow_error"},
    {Is<std::range_error>, "std::range_error"},       {Is<std::out_of_range>, "std::out_of_range"},
    {Is<std::length_error>, "std::length_error"},     {Is<std::invalid_argument>, "std::invalid_argument"},
    {Is<std::domain_error>, "std::domain_error"},     {Is<std::logic_error>, "std::logic_error"},
    {Is<std::runtime_error>, "std::runtime_error"},   {Is<std::bad_alloc>, "std::bad_alloc"},
};

}  // namespace

// Rethrowing recovers the dynamic type. CDBException is tried before std::exception, a thrown bool
// prints "true" or "false", and a thrown long is read as an errno value.
std::string DescribeVnException(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const CDBException& x) {
        return "CDBException: " + Cut(x.what());
    } catch (const std::exception& x) {
        for (const auto& kind : kStandardExceptions)
            if (kind.is(x)) return std::string(kind.name) + ": " + x.what();
        return std::string("std::exception: ") + x.what();
    } catch (bool b) {
        return b ? "true" : "false";
    } catch (long code) {
        return SystemMessage(code);
    } catch (...) {
        return "Unknown exception";
    }
}

// ---- The thread ----

CVnThreadCore::CVnThreadCore() : m_queueEvent(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

// Waits 5 s for the thread to stop, then JoinThread waits without limit. Entry handles are closed
// once each, even when several entries share a handle. The queue eventfd is closed last, after the
// thread is gone.
CVnThreadCore::~CVnThreadCore() {
    StopThread(kVnNoHandle, 5000);
    JoinThread();
    std::vector<CVnEventEntry> entries;
    {
        CVnCriticalSectionLock lock(m_lock);
        entries.swap(m_entries);
    }
    std::vector<VnHandle> closed;
    for (auto& e : entries) {
        if (!e.close || e.handle < 0 || std::find(closed.begin(), closed.end(), e.handle) != closed.end()) continue;
        closed.push_back(e.handle);
        CloseEntryHandle(e);
    }
    CloseVnHandle(m_queueEvent);
}

// A live thread is not restarted: its id is returned. One that has ended is joined first.
DWORD CVnThreadCore::StartThread(DWORD waitTimeoutMs, DWORD creationFlags, void* security, unsigned stackSize) {
    (void)security;
    (void)stackSize;
    std::lock_guard<std::mutex> life(m_life);
    m_waitTimeout = waitTimeoutMs;
    std::unique_lock<std::mutex> state(m_state);
    if (m_thread.joinable()) {
        if (!m_ended) return m_threadId;
        m_thread.join();  // it has ended: only its return is left
    }
    {
        // A new thread starts with an empty queue.
        std::lock_guard<std::mutex> queue(m_queueMutex);
        // Messages posted to the previous thread are dropped, and its queue counter is reset with
        // them.
        m_queue.clear();
        ReadCounter(m_queueEvent);
    }
    const DWORD id = ++g_nextThreadId;
    m_threadId = id;
    m_ended = false;
    m_started = false;
    m_suspended = (creationFlags & CREATE_SUSPENDED) != 0;
    try {
        // The thread starts while this thread holds m_state, so Entry blocks at its first lock
        // until wait_for below releases it.
        m_thread = std::thread(&CVnThreadCore::Entry, this, id);
    } catch (...) {
        m_ended = true;
        m_threadId = 0;
        return 0;
    }
    // With CREATE_SUSPENDED, Entry waits on m_suspended until ResumeThread or a stop clears it.
    if (m_suspended) return id;
    // Waits up to 2 s for PreThreadProc to succeed or the thread to end, and returns the id even
    // on a timeout.
    m_stateChanged.wait_for(state, std::chrono::milliseconds(2000), [&] { return m_started || m_ended; });
    return id;
}

// Returns false when the thread was not suspended; otherwise it wakes Entry.
bool CVnThreadCore::ResumeThread() {
    std::lock_guard<std::mutex> state(m_state);
    if (!m_suspended) return false;
    m_suspended = false;
    m_stateChanged.notify_all();
    return true;
}

void CVnThreadCore::Entry(CVnThreadCore* self, DWORD id) {
    (void)id;
    // The kernel thread id is what SetThreadPriority needs; it is 0 when no thread runs.
    self->m_tid = static_cast<int>(::gettid());
    {
        std::unique_lock<std::mutex> state(self->m_state);
        self->m_stateChanged.wait(state, [&] { return !self->m_suspended; });
    }
    DWORD code = 0;
    // When PreThreadProc fails, ThreadProc and PostThreadProc are skipped and the exit code is 0.
    // m_started is never set, so StartThread's wait ends on m_ended.
    if (self->PreThreadProc()) {
        {
            std::lock_guard<std::mutex> state(self->m_state);
            self->m_started = true;
            self->m_stateChanged.notify_all();
        }
        try {
            code = self->ThreadProc();
        } catch (...) {
            code = kVnThreadExceptionExitCode;
            bool rethrow = false, show = true;
            std::string name;
            {
                // The options are read at the moment of the exception, so later
                // SetExceptionOptions calls still apply.
                CVnCriticalSectionLock lock(self->m_lock);
                rethrow = self->m_rethrow;
                show = self->m_showExceptions;
                name = self->m_name;
            }
            if (rethrow) throw;  // the run time's end for an unhandled exception
            if (show)
                ReportVnProblem("CVnThread Exception", name + " : Exception occured\n\n     " +
                                                           DescribeVnException(std::current_exception()) +
                                                           "\n\n     Thread terminating.\n\n");
        }
        {
            std::lock_guard<std::mutex> state(self->m_state);
            // Cleared before PostThreadProc, so IsStarted reports false during cleanup.
            self->m_started = false;
        }
        self->PostThreadProc();
    }
    self->m_tid = 0;
    std::lock_guard<std::mutex> state(self->m_state);
    // The exit code is published together with m_ended, so StopThread and JoinThread wake with the
    // code already set.
    self->m_exitCode = code;
    self->m_hasExitCode = true;
    self->m_ended = true;
    self->m_stateChanged.notify_all();
}

HRESULT CVnThreadCore::StopThread(VnHandle stopEvent, DWORD waitMs) {
    {
        std::lock_guard<std::mutex> state(m_state);
        if (!m_thread.joinable()) return E_HANDLE;
        // A thread cannot join itself, so it only queues WM_QUIT and returns 1.
        if (m_thread.get_id() == std::this_thread::get_id()) {
            // From a handler: the loop ends when the handler returns.
            std::lock_guard<std::mutex> queue(m_queueMutex);
            m_queue.push_back({WM_QUIT, 0, 0});
            SetVnEvent(m_queueEvent);
            return 1;
        }
    }
    // m_state is released above before m_life is taken. StartThread and JoinThread take m_life
    // first, then m_state, and the reverse order here could deadlock.
    std::lock_guard<std::mutex> life(m_life);
    {
        std::lock_guard<std::mutex> queue(m_queueMutex);
        // WM_QUIT is queued behind earlier messages, which are handled first.
        m_queue.push_back({WM_QUIT, 0, 0});
        SetVnEvent(m_queueEvent);
    }
    if (stopEvent >= 0) SetVnEvent(stopEvent);
    // OnStopRequested runs for a thread that blocks elsewhere; it is called without any lock held.
    OnStopRequested();
    std::unique_lock<std::mutex> state(m_state);
    // Checked again: another stop or join may have joined the thread in between.
    if (!m_thread.joinable()) return E_HANDLE;
    // A suspended thread is released so it can run and end.
    m_suspended = false;
    m_stateChanged.notify_all();
    const auto ended = [&] { return m_ended; };
    if (waitMs == INFINITE)
        m_stateChanged.wait(state, ended);
    else if (!m_stateChanged.wait_for(state, std::chrono::milliseconds(waitMs), ended))
        return 1;
    m_thread.join();
    m_threadId = 0;
    return S_OK;
}

// Posts no WM_QUIT, so it waits without limit for the thread to end by itself. Called on the
// thread itself, it returns at once.
void CVnThreadCore::JoinThread() {
    std::lock_guard<std::mutex> life(m_life);
    std::unique_lock<std::mutex> state(m_state);
    if (!m_thread.joinable() || m_thread.get_id() == std::this_thread::get_id()) return;
    m_suspended = false;
    m_stateChanged.notify_all();
    m_stateChanged.wait(state, [&] { return m_ended; });
    m_thread.join();
    m_threadId = 0;
}

bool CVnThreadCore::IsStarted() const {
    std::lock_guard<std::mutex> state(m_state);
    return m_started;
}

bool CVnThreadCore::IsThreadRunning() const {
    std::lock_guard<std::mutex> state(m_state);
    return m_thread.joinable() && !m_ended;
}

DWORD CVnThreadCore::GetThreadId() const {
    std::lock_guard<std::mutex> state(m_state);
    return m_threadId;
}

bool CVnThreadCore::GetExitCode(DWORD* code) const {
    std::lock_guard<std::mutex> state(m_state);
    if (!code || !m_hasExitCode) return false;
    *code = m_exitCode;
    return true;
}

// With PRIO_PROCESS and a thread id, setpriority sets that thread's nice value. Other priorities
// map to -5×priority clamped to -20..19: 2 gives -10, and -2 gives 10. A negative nice value needs
// privilege, so it can fail with E_FAIL.
HRESULT CVnThreadCore::SetThreadPriority(int priority) {
    const int tid = m_tid;
    if (tid == 0) return E_FAIL;
    int nice = 0;
    switch (priority) {
        case THREAD_PRIORITY_IDLE:
            nice = 19;
            break;
        case THREAD_PRIORITY_TIME_CRITICAL:
            nice = -20;
            break;
        default:
            nice = std::clamp(-5 * priority, -20, 19);
    }
    return ::setpriority(PRIO_PROCESS, static_cast<id_t>(tid), nice) == 0 ? S_OK : E_FAIL;
}

HRESULT CVnThreadCore::PostThreadMessageA(UINT message, WPARAM wParam, LPARAM lParam) {
    {
        std::lock_guard<std::mutex> state(m_state);
        // No id means the thread never started or was joined. A thread that has ended but is not
        // yet joined still accepts posts.
        if (m_threadId == 0) return E_HANDLE;
    }
    std::lock_guard<std::mutex> queue(m_queueMutex);
    m_queue.push_back({message, wParam, lParam});
    return SetVnEvent(m_queueEvent) ? S_OK : E_FAIL;
}

bool CVnThreadCore::TakeMessage(SVnMessage& message) {
    std::lock_guard<std::mutex> queue(m_queueMutex);
    if (m_queue.empty()) return false;
    message = m_queue.front();
    m_queue.pop_front();
    // The counter is read only when the queue empties, so the eventfd stays readable while
    // messages remain. With three posts, only the third take resets it.
    if (m_queue.empty()) ReadCounter(m_queueEvent);
    return true;
}

HRESULT CVnThreadCore::SetThreadName(const char* name) {
    if (!name) return E_POINTER;
    const std::string text(name);
    // The name is stored even before start. It reaches the native thread only while running, cut
    // by NativeName.
    if (text.size() > kMaxNameLength) return E_INVALIDARG;
    {
        CVnCriticalSectionLock lock(m_lock);
        m_name = text;
    }
    std::lock_guard<std::mutex> state(m_state);
    if (m_started && m_thread.joinable() && !m_ended)
        pthread_setname_np(m_thread.native_handle(), NativeName(text).c_str());
    return S_OK;
}

std::string CVnThreadCore::GetThreadName() const {
    CVnCriticalSectionLock lock(m_lock);
    return m_name;
}

// Runs on the thread itself at loop start, so a name set before StartThread takes effect.
void CVnThreadCore::ApplyNativeName() { pthread_setname_np(pthread_self(), NativeName(GetThreadName()).c_str()); }

void CVnThreadCore::SetDispatchMessages(bool on) {
    CVnCriticalSectionLock lock(m_lock);
    m_dispatchMessages = on;
}

void CVnThreadCore::SetShowExceptionMessages(bool on) {
    CVnCriticalSectionLock lock(m_lock);
    m_showExceptions = on;
}

void CVnThreadCore::SetExceptionOptions(bool rethrow, bool show) {
    CVnCriticalSectionLock lock(m_lock);
    m_rethrow = rethrow;
    m_showExceptions = show;
}

// ThreadProc copies the handlers once when it starts, so a callback set while it runs takes effect
// at the next start.
HRESULT CVnThreadCore::SetTimeoutCallback(std::function<bool()> callback) {
    CVnCriticalSectionLock lock(m_lock);
    m_timeoutHandler = std::move(callback);
    return S_OK;
}

HRESULT CVnThreadCore::SetMessageCallback(std::function<long(HWND, UINT, WPARAM, LPARAM)> callback) {
    CVnCriticalSectionLock lock(m_lock);
    m_messageHandler = std::move(callback);
    return S_OK;
}

// Async calls are not tied to this object's thread or its lifetime.
intptr_t CVnThreadCore::ExecuteAsyncCall(std::function<void()> call) { return AsyncThreads().Start(std::move(call)); }

void CVnThreadCore::JoinAsyncThreads() { AsyncThreads().JoinAll(); }

// ---- The loop ----

DWORD CVnThreadCore::ThreadProc() {
    ApplyNativeName();
    std::function<bool()> onTimeout;
    std::function<long(HWND, UINT, WPARAM, LPARAM)> onMessage;
    {
        CVnCriticalSectionLock lock(m_lock);
        onTimeout = m_timeoutHandler;
        onMessage = m_messageHandler;
    }
    std::vector<CVnEventEntry> entries;
    std::vector<pollfd> fds;
    // entries[i] matches fds[i], and the queue eventfd sits last, at index entries.size(). The
    // list is rebuilt on a refresh message or after a poll failure when m_handlesModified is set.
    const auto build = [&] {
        entries = EntriesNow();
        fds.clear();
        for (const auto& e : entries) fds.push_back({e.handle, POLLIN, 0});
        fds.push_back({m_queueEvent, POLLIN, 0});  // queued input, last
    };
    build();
    for (;;) {
        SVnMessage message;
        // Queued messages are all taken before any poll, so they have priority over handles.
        if (TakeMessage(message)) {
            if (message.message == WM_QUIT) break;
            if (message.message == kVnRefreshHandlesMessage) {
                build();
                continue;
            }
            // A handler that returns 0 ends the loop.
            if (onMessage && onMessage(nullptr, message.message, message.wParam, message.lParam) == 0) break;
            bool dispatch = false;
            {
                CVnCriticalSectionLock lock(m_lock);
                dispatch = m_dispatchMessages;
            }
            if (dispatch) PreTranslateMessage(&message);  // there are no windows to dispatch to
            continue;
        }
        for (auto& f : fds) f.revents = 0;
        const DWORD wait = m_waitTimeout;
        // INFINITE becomes -1, which makes poll block; other values are capped at INT_MAX.
        const int ms = wait == INFINITE ? -1 : static_cast<int>(std::min<DWORD>(wait, INT_MAX));
        const int n = ::poll(fds.data(), fds.size(), ms);
        // A poll cut short by a signal is retried.
        if (n < 0 && errno == EINTR) continue;
        bool failed = n < 0;
        // On a timeout, a handler that returns false ends the loop. Without a handler the timeout
        // counts as a failure, which ends the loop unless the handles were modified.
        if (n == 0) {
            if (onTimeout) {
                if (!onTimeout()) break;
                continue;
            }
            failed = true;
        } else if (n > 0) {
            size_t i = 0;
            while (i < entries.size() && fds[i].revents == 0) ++i;
            // Only the queue was ready; the next pass takes the message.
            if (i == entries.size()) continue;  // input arrived
            if (fds[i].revents & (POLLNVAL | POLLERR)) {
                failed = true;
            } else {
                CVnEventEntry& e = entries[i];
                bool signalled = true;
                // A manual-reset event is not read, so it stays signalled and fires on each pass
                // until someone resets it. If the read fails because the counter was already
                // taken, the callback is skipped.
                if (e.kind == kEvent && !e.manualReset)
                    signalled = ReadCounter(e.handle);  // an auto-reset event: the wait resets it
                else if (e.kind == kWaitableTimer)
                    signalled = ReadCounter(e.handle);
                else if (e.kind == kChangeNotification)
                    Drain(e.handle);  // ready for the next notification
                // A callback that returns false ends the loop.
                if (signalled && !e.callback()) break;
                continue;
            }
        }
        if (failed) {
            if (m_handlesModified.load()) {
                build();
                continue;
            }
            break;
        }
    }
    // Messages still queued, refresh requests included, go to the handler, and its result is
    // ignored. Without a handler they stay queued until StartThread clears them.
    if (onMessage) {
        SVnMessage left;
        while (TakeMessage(left)) onMessage(nullptr, left.message, left.wParam, left.lParam);
    }
    // The exit code is always 0; only an exception sets another.
    return 0;
}
