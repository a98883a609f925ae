// The worker thread: its life, its waits on descriptors, timeouts and
// messages, and the exception trap.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <mutex>
#include <vector>

#include "Common/Dll/KorvexWebCast/VnThread.h"
#include "Common/Dll/KorvexWebCast/tests/WaitFor.h"
#include "Platform/TempFolder.h"
#include "Platform/testkit/Slowness.h"

namespace {

using namespace std::chrono_literals;

// Its members serve as the callbacks given to the loop. Call counts are atomics so the test thread
// can read them while the worker runs, and the mutex guards the message list and the release flag.
class CWorker : public CVnThread<CWorker> {
public:
    using CVnThreadCore::GetHandleCount;
    using CVnThreadCore::JoinThread;

    // Release comes first. A worker parked in Block waits only for the release flag, so without it
    // the stop would run out its 5 seconds and JoinThread would never return.
    ~CWorker() override {
        Release();
        StopThread(kVnNoHandle, 5000);
        JoinThread();
    }

    // Returning false ends the loop. With timeoutsToRun 3 the calls answer true, true, false, so
    // exactly three timeouts are counted.
    bool OnTimeout() { return ++timeouts < timeoutsToRun; }
    bool OnSignal() { return ++signals < signalsToRun; }
    // Always keeps the loop going. On the third call it resets the event itself, after which the
    // event stops firing.
    bool OnManualEvent() {
        if (++signals == 3) ResetVnEvent(manualEvent);
        return true;
    }
    // The bool return only fits the handler signature. A copy of thrown escapes into the loop's
    // exception trap.
    bool Throw() { throw thrown; }
    // Blocks until released (or until a stop asks it to end).
    bool Block() {
        // Set before waiting, so the test can tell the worker has entered the callback.
        blocked = true;
        std::unique_lock<std::mutex> lock(mutex);
        released.wait(lock, [&] { return release; });
        return true;
    }
    void Release() {
        std::lock_guard<std::mutex> lock(mutex);
        release = true;
        released.notify_all();
    }
    // Records each message in arrival order. Answering 0 for kEndMessage is what ends the loop.
    long OnMessage(HWND, UINT message, WPARAM w, LPARAM l) {
        std::lock_guard<std::mutex> lock(mutex);
        messages.push_back({message, w, l});
        return message == kEndMessage ? 0 : 1;
    }
    void Async(long a, unsigned long b) {
        // The sum is added before the throw, so a call that throws still counts.
        asyncSum += a + static_cast<long>(b);
        if (a < 0) throw std::runtime_error("swallowed");
    }
    void OnStopRequested() override {
        // Runs when a stop is requested. With releaseOnStop set it lets a blocked callback return,
        // so the thread can end within the stop's wait.
        if (releaseOnStop) Release();
    }
    std::vector<SVnMessage> Messages() {
        std::lock_guard<std::mutex> lock(mutex);
        return messages;
    }
    DWORD ExitCode() {
        // Preset to a value no test expects, so an exit code that was never fetched cannot pass
        // for 0.
        DWORD code = 12345;
        GetExitCode(&code);
        return code;
    }

    static constexpr UINT kEndMessage = 0x401;
    std::atomic<int> timeouts{0}, signals{0};
    // Counts far beyond any test's, so by default the handlers never end the loop.
    int timeoutsToRun = 1 << 30, signalsToRun = 1 << 30;
    VnHandle manualEvent = kVnNoHandle;
    std::exception_ptr thrownPtr;
    CDBException thrown{"the season file is locked"};
    std::atomic<bool> blocked{false};
    bool releaseOnStop = false;
    std::atomic<long> asyncSum{0};

private:
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    std::vector<SVnMessage> messages;
};

// fcntl fails with EBADF only for a closed descriptor, so any other outcome counts as open.
bool IsOpen(int fd) { return fcntl(fd, F_GETFD) != -1 || errno != EBADF; }

TEST(VnThread, StartsOnceStopsAtOnceWhenIdleAndStartsAgain) {
    CWorker w;
    // Before any start there is no thread to stop or to post to, so both calls give E_HANDLE.
    EXPECT_EQ(w.StopThread(kVnNoHandle, 100), E_HANDLE);
    EXPECT_EQ(w.PostThreadMessageA(0x400, 0, 0), E_HANDLE);
    EXPECT_FALSE(w.IsThreadRunning());

    const DWORD id = w.StartThread(INFINITE);
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(w.IsStarted());
    EXPECT_TRUE(w.IsThreadRunning());
    EXPECT_EQ(w.StartThread(60000), id);  // the same thread; only the timeout changes
    EXPECT_EQ(w.GetWaitTimeout(), 60000u);

    // Woken at once: a thread left to the end of its minute's wait would
    // not have ended when StopThread gives up (1, not S_OK).
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(w.StopThread(kVnNoHandle, static_cast<DWORD>(TestBoundMs(10000))), S_OK);
    EXPECT_LT(std::chrono::steady_clock::now() - begin, TestBound(10s));
    EXPECT_FALSE(w.IsThreadRunning());
    EXPECT_FALSE(w.IsStarted());
    EXPECT_EQ(w.GetThreadId(), 0u);
    // A thread stopped this way reports exit code 0.
    EXPECT_EQ(w.ExitCode(), 0u);

    const DWORD again = w.StartThread(INFINITE);
    EXPECT_NE(again, 0u);
    // A restart makes a new thread with its own id.
    EXPECT_NE(again, id);
    EXPECT_TRUE(w.IsThreadRunning());
}

TEST(VnThread, TimeoutsCallTheHandlerUntilItReturnsFalse) {
    CWorker w;
    w.timeoutsToRun = 3;
    w.SetTimeoutHandler(&w, &CWorker::OnTimeout);
    // With a 1 ms timeout the handler answers true twice and false on the third call.
    w.StartThread(1);
    ASSERT_TRUE(WaitFor([&] { return !w.IsThreadRunning(); }));
    EXPECT_EQ(w.timeouts.load(), 3);
    EXPECT_EQ(w.ExitCode(), 0u);
}

TEST(VnThread, WithoutTimeoutHandlerTheFirstTimeoutEndsTheLoopUnlessHandlesChanged) {
    CWorker plain;
    // With no timeout handler, the first 10 ms timeout ends the thread on its own.
    plain.StartThread(10);
    ASSERT_TRUE(WaitFor([&] { return !plain.IsThreadRunning(); }));

    // An event added after the loop took its entries: the first timeout
    // takes them anew and the loop goes on, and now sees the event.
    CWorker w;
    w.signalsToRun = 1;
    w.SetMessageHandler(&w, &CWorker::OnMessage);
    w.StartThread(100);
    // Its arrival proves the loop has taken its entries and is waiting before the event is added.
    w.PostThreadMessageA(0x400, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return w.Messages().size() == 1; }));  // the loop is waiting
    const VnHandle event = w.AddEvent(&w, &CWorker::OnSignal, true);
    ASSERT_NE(event, kVnNoHandle);
    SetVnEvent(event);
    ASSERT_TRUE(WaitFor([&] { return !w.IsThreadRunning(); }));
    EXPECT_EQ(w.signals.load(), 1);
}

TEST(VnThread, MessagesReachTheHandlerInOrderAndRefreshTakesNewHandles) {
    CWorker w;
    w.SetMessageHandler(&w, &CWorker::OnMessage);
    w.signalsToRun = 1;
    w.StartThread(INFINITE);
    EXPECT_EQ(w.PostThreadMessageA(0x400, 7, -3), S_OK);
    EXPECT_EQ(w.PostThreadMessageA(0x402, 8, 9), S_OK);
    ASSERT_TRUE(WaitFor([&] { return w.Messages().size() == 2; }));
    EXPECT_EQ(w.Messages()[0].message, 0x400u);
    EXPECT_EQ(w.Messages()[0].wParam, 7u);
    EXPECT_EQ(w.Messages()[0].lParam, -3);
    EXPECT_EQ(w.Messages()[1].message, 0x402u);

    // The loop waits without limit: a new event counts once it is told.
    const VnHandle event = w.AddEvent(&w, &CWorker::OnSignal, true, kVnNoHandle, true);
    EXPECT_EQ(w.RefreshHandles(), S_OK);
    ASSERT_TRUE(WaitFor([&] { return !w.IsThreadRunning(); }));
    EXPECT_EQ(w.signals.load(), 1);
    EXPECT_FALSE(IsVnEventSet(event));   // an auto-reset event: the wait took it
    EXPECT_EQ(w.Messages().size(), 2u);  // the refresh is the loop's own

    // A handler that answers 0 ends the loop; what is still queued is
    // handed to it after.
    CWorker m;
    m.SetMessageHandler(&m, &CWorker::OnMessage);
    // Created suspended, so both messages are queued before the loop runs. The thread does not
    // count as started until resumed.
    m.StartThread(INFINITE, CREATE_SUSPENDED);
    m.PostThreadMessageA(CWorker::kEndMessage, 0, 0);
    m.PostThreadMessageA(0x403, 0, 0);
    EXPECT_FALSE(m.IsStarted());
    m.ResumeThread();
    ASSERT_TRUE(WaitFor([&] { return !m.IsThreadRunning(); }));
    ASSERT_EQ(m.Messages().size(), 2u);
    // The loop ended on kEndMessage, yet 0x403 still reached the handler.
    EXPECT_EQ(m.Messages()[1].message, 0x403u);
}

TEST(VnThread, EventsTimersAndFolderChangesCallTheirCallbacks) {
    CWorker w;
    w.manualEvent = CreateVnEvent(true, true);
    w.AddEvent(&w, &CWorker::OnManualEvent, true, w.manualEvent, true, true);
    w.StartThread(INFINITE);
    // A given event resets like an auto-reset one; the callback resets this
    // one itself after its third call.
    ASSERT_TRUE(WaitFor([&] { return w.signals.load() >= 1; }));
    w.StopThread(kVnNoHandle, 5000);
    EXPECT_FALSE(IsVnEventSet(w.manualEvent));
    w.RemoveAllHandles();

    // A manual-reset event made here stays set until the callback resets it.
    CWorker manual;
    // This event is made manual-reset and set. It fires on every pass until OnManualEvent resets
    // it on the third call.
    manual.manualEvent = manual.AddEvent(&manual, &CWorker::OnManualEvent, true, kVnNoHandle, true, true);
    manual.StartThread(INFINITE);
    ASSERT_TRUE(WaitFor([&] { return manual.signals.load() >= 3; }));
    // The pause gives a fourth call time to show up, but the count must stay at 3.
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(manual.signals.load(), 3);

    CWorker timer;
    timer.signalsToRun = 3;
    // The timer has a 2 ms period, and OnSignal ends the loop on its third tick.
    ASSERT_NE(timer.AddTimer(&timer, &CWorker::OnSignal, 2, 0, 0, true), kVnNoHandle);
    timer.StartThread(INFINITE);
    ASSERT_TRUE(WaitFor([&] { return !timer.IsThreadRunning(); }));
    EXPECT_EQ(timer.signals.load(), 3);

    TempFolder dir;
    std::filesystem::create_directory(dir.Path() / "sub");
    CWorker files;
    files.signalsToRun = 2;
    // A file path whose folder does not exist cannot be watched, so no handle comes back.
    EXPECT_EQ(files.AddDirNotify(&files, &CWorker::OnSignal, dir.File("missing/x.txt"), false, 0, true), kVnNoHandle);
    // A file's path watches its folder; the subtree its folders.
    ASSERT_NE(files.AddDirNotify(&files, &CWorker::OnSignal, dir.File("not-yet.txt"), true, 0, true), kVnNoHandle);
    files.StartThread(INFINITE);
    // A new file in the watched folder gives the first signal.
    std::ofstream(dir.File("new.txt")) << "x";
    ASSERT_TRUE(WaitFor([&] { return files.signals.load() >= 1; }));
    // A file in the subfolder gives the second signal. That ends the loop, since signalsToRun is
    // 2.
    std::ofstream((dir.Path() / "sub" / "deep.txt").string()) << "y";
    ASSERT_TRUE(WaitFor([&] { return !files.IsThreadRunning(); }));
}

TEST(VnThread, TimersDueAtOnceFireOnlyWhenAskedTo) {
    // Waits at most 20 ms, far less than the 10-second period, so only an immediate firing counts
    // as readable.
    const auto readable = [](int fd) {
        pollfd p{fd, POLLIN, 0};
        return poll(&p, 1, 20) == 1;
    };
    const int t = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK);
    ASSERT_TRUE(CVnThreadCore::StartTimer(t, 10000, 0, 0, 0));
    EXPECT_FALSE(readable(t));  // the first signal comes after one period
    // A nonzero fourth argument makes the timer fire at once as well as after each period.
    ASSERT_TRUE(CVnThreadCore::StartTimer(t, 10000, 0, 1, 0));
    EXPECT_TRUE(readable(t));
    EXPECT_TRUE(CVnThreadCore::StopTimer(t));
    EXPECT_FALSE(readable(t));  // stopping drops a signal not yet taken
    close(t);
    // Without a descriptor, both calls fail.
    EXPECT_FALSE(CVnThreadCore::StartTimer(kVnNoHandle, 1, 1, 0, 0));
    EXPECT_FALSE(CVnThreadCore::StopTimer(kVnNoHandle));
}

TEST(VnThread, RemovingEntriesClosesOnlyTheHandlesItOwns) {
    CWorker w;
    // Made by the entry, so the entry owns it. The lent event is passed in and stays the caller's.
    const VnHandle owned = w.AddEvent(&w, &CWorker::OnSignal, true);
    const VnHandle lent = CreateVnEvent(false, false);
    ASSERT_EQ(w.AddEvent(&w, &CWorker::OnSignal, false, lent), lent);
    // An entry needs both a handle and an object. Refused entries are not counted.
    EXPECT_EQ(w.AddHandle(&w, &CWorker::OnSignal, kVnNoHandle, true), kVnNoHandle);
    EXPECT_EQ(w.AddHandle(nullptr, &CWorker::OnSignal, lent, true), kVnNoHandle);
    EXPECT_EQ(w.GetHandleCount(), 2);
    // 2 is refused while the worker holds two entries.
    EXPECT_EQ(w.CloseEntry(2), E_INVALIDARG);
    EXPECT_EQ(w.RemoveAllHandles(), S_OK);
    EXPECT_EQ(w.GetHandleCount(), 0);
    EXPECT_FALSE(IsOpen(owned));
    EXPECT_TRUE(IsOpen(lent));
    CloseVnHandle(lent);
}

TEST(VnThread, NamesAndPriority) {
    CWorker w;
    EXPECT_EQ(w.SetThreadName(nullptr), E_POINTER);
    EXPECT_EQ(w.SetThreadName(std::string(261, 'n').c_str()), E_INVALIDARG);
    // A thread never named reports "CVnThread".
    EXPECT_EQ(w.GetThreadName(), "CVnThread");
    // Priority can only be set on a running thread.
    EXPECT_EQ(w.SetThreadPriority(THREAD_PRIORITY_LOWEST), E_FAIL);  // no thread
    w.StartThread(INFINITE);
    EXPECT_EQ(w.SetThreadName("KorvexWebCast worker"), S_OK);
    EXPECT_EQ(w.GetThreadName(), "KorvexWebCast worker");
    int tid = 0;
    ASSERT_TRUE(WaitFor([&] {
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
            std::string name;
            std::getline(std::ifstream(task.path() / "comm"), name);
            // Linux keeps at most 15 characters of a thread's name, so the name set above is found
            // as its first 15.
            if (name == "KorvexWebCast w") tid = std::stoi(task.path().filename().string());
        }
        return tid != 0;
    }));
    EXPECT_EQ(w.SetThreadPriority(THREAD_PRIORITY_LOWEST), S_OK);
    // THREAD_PRIORITY_LOWEST shows up as nice value 10 on that thread.
    EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(tid)), 10);
}

TEST(VnThread, StopWaitsOutAWorkerThatDoesNotEndAndTheOwnerJoinsItLater) {
    CWorker w;
    w.AddEvent(&w, &CWorker::Block, true, kVnNoHandle, true);
    w.StartThread(INFINITE);
    ASSERT_TRUE(WaitFor([&] { return w.blocked.load(); }));
    // The blocked callback keeps the thread past the 20 ms limit. StopThread gives 1 and leaves
    // the thread running.
    EXPECT_EQ(w.StopThread(kVnNoHandle, 20), 1);
    EXPECT_TRUE(w.IsThreadRunning());  // not killed
    w.Release();
    ASSERT_TRUE(WaitFor([&] { return !w.IsThreadRunning(); }));
    // Once the thread has ended, a second stop finds it finished and gives S_OK.
    EXPECT_EQ(w.StopThread(kVnNoHandle, 1000), S_OK);

    // A stop that can interrupt the work ends the worker within its wait,
    // and sets the stop event it is given.
    CWorker s;
    s.releaseOnStop = true;
    s.AddEvent(&s, &CWorker::Block, true, kVnNoHandle, true);
    s.StartThread(INFINITE);
    ASSERT_TRUE(WaitFor([&] { return s.blocked.load(); }));
    const VnHandle stop = CreateVnEvent(true, false);
    // The stop reaches OnStopRequested, which releases Block, so the thread ends well inside the 5
    // seconds.
    EXPECT_EQ(s.StopThread(stop, 5000), S_OK);
    EXPECT_TRUE(IsVnEventSet(stop));
    CloseVnHandle(stop);
}

// One case for the trap: a thrower and the text DescribeVnException must give, or null for the
// system's error text.
struct SThrown {
    std::function<void()> raise;
    const char* text;
};

TEST(VnThread, TheExceptionTrapNamesWhatWasThrown) {
    // Each standard type must be named as its own class, not a base. std::bad_cast falls back to
    // std::exception, a bool prints as true, and an int gets the generic text.
    const std::vector<SThrown> cases = {
        {[] { throw CDBException("disk I/O error"); }, "CDBException: disk I/O error"},
        {[] { throw std::overflow_error("o"); }, "std::overflow_error: o"},
        {[] { throw std::out_of_range("index 9"); }, "std::out_of_range: index 9"},
        {[] { throw std::invalid_argument("arg"); }, "std::invalid_argument: arg"},
        {[] { throw std::logic_error("l"); }, "std::logic_error: l"},
        {[] { throw std::runtime_error("r"); }, "std::runtime_error: r"},
        {[] { throw std::bad_alloc(); }, "std::bad_alloc: std::bad_alloc"},
        {[] { throw std::bad_cast(); }, "std::exception: std::bad_cast"},
        {[] { throw true; }, "true"},
        {[] { throw static_cast<long>(ENOENT); }, nullptr},  // the system's text, in the user's language
        {[] { throw 2; }, "Unknown exception"},
    };
    for (const auto& c : cases) {
        std::exception_ptr e;
        try {
            c.raise();
        } catch (...) {
            e = std::current_exception();
        }
        char buf[256];
        // strerror_r is used in its GNU form, which returns the text pointer. That text is
        // compared with the trap's text for ENOENT.
        EXPECT_EQ(DescribeVnException(e), c.text ? c.text : strerror_r(ENOENT, buf, sizeof(buf)));
    }
}

TEST(VnThread, AnEscapingExceptionEndsTheThreadWithCode1000AndIsReported) {
    std::mutex mutex;
    std::vector<std::pair<std::string, std::string>> reports;
    // Collects every report the trap makes, under a lock, since workers report from their own
    // threads.
    SetVnProblemReporter([&](const std::string& caption, const std::string& text) {
        std::lock_guard<std::mutex> lock(mutex);
        reports.emplace_back(caption, text);
    });
    CWorker w;
    w.SetThreadName("Season reader");
    w.AddEvent(&w, &CWorker::Throw, true, kVnNoHandle, true);
    w.StartThread(INFINITE);
    ASSERT_TRUE(WaitFor([&] { return !w.IsThreadRunning(); }));
    // An exception escaping a callback ends the thread with this exit code instead of 0.
    EXPECT_EQ(w.ExitCode(), kVnThreadExceptionExitCode);

    CWorker quiet;
    // Turns off the report for this worker only. It still ends with the same code.
    quiet.SetShowExceptionMessages(false);
    quiet.AddEvent(&quiet, &CWorker::Throw, true, kVnNoHandle, true);
    quiet.StartThread(INFINITE);
    ASSERT_TRUE(WaitFor([&] { return !quiet.IsThreadRunning(); }));
    EXPECT_EQ(quiet.ExitCode(), kVnThreadExceptionExitCode);
    SetVnProblemReporter(nullptr);

    // Only the named worker reported, and its message carries the thread name and the exception's
    // description.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].first, "CVnThread Exception");
    EXPECT_EQ(reports[0].second,
              "Season reader : Exception occured\n\n     CDBException: the season file is locked\n\n     Thread "
              "terminating.\n\n");
}

TEST(VnThread, AsyncCallsRunOnTheirOwnThreadsAndAreJoined) {
    CWorker w;
    // A call that starts gives a positive value.
    EXPECT_GT(CWorker::ExecuteAsync(&w, &CWorker::Async, 2, 3), 0);
    EXPECT_GT(CWorker::ExecuteAsync(&w, &CWorker::Async, -10, 4), 0);  // throws; swallowed
    // A null object starts nothing and gives 0.
    EXPECT_EQ(CWorker::ExecuteAsync(nullptr, &CWorker::Async, 1, 1), 0);
    // Waits for every async thread, so the sum below is final.
    CVnThreadCore::JoinAsyncThreads();
    // The first call adds 2 + 3 = 5 and the throwing one adds -10 + 4 = -6, giving -1.
    EXPECT_EQ(w.asyncSum.load(), 5 - 6);
}

}  // namespace
