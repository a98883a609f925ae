/*
 * Runs a callback at a fixed period on a thread of the timer's own. StartPeriodic gives each tick
 * series a new process-wide id and starts Run with it. Run waits on m_cancelled until the next
 * deadline or until m_id no longer equals its id. Kill clears m_id, wakes the wait and joins the
 * thread; when Kill is called from a tick, the thread is kept, and the next StartPeriodic joins
 * it. m_mutex guards every field; Run drops it while the callback runs.
 */
#include "Common/Dll/KorvexWebCast/VnTimer.h"

#include <algorithm>
#include <atomic>
#include <chrono>

namespace {
// Pre-incremented, so the first id handed out is 1 and 0 stays free to mean "no series".
std::atomic<DWORD> g_nextTimerId{0};
}

CVnTimer::~CVnTimer() { Kill(); }

void CVnTimer::SetCallback(Callback callback, intptr_t user) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_callback = callback;
    m_user = user;
}

bool CVnTimer::StartPeriodic(long delayMs) {
    {
        // A series killed from its own tick may still be ending.
        std::thread ended;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Joining the calling thread from a tick would throw, so a start from the timer's own
            // thread is refused.
            if (m_id != 0 || m_thread.get_id() == std::this_thread::get_id()) return false;
            // Taken out under the lock but joined outside it, because Run must lock m_mutex to see
            // its id gone and return.
            ended.swap(m_thread);
        }
        if (ended.joinable()) ended.join();
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    // Checked again because another thread may have started a series between the two locks.
    if (m_id != 0 || m_thread.joinable()) return false;
    // For example, 0 becomes 1000 and 5000000 becomes kMaxPeriodMs (1000000).
    const long delay = delayMs <= 0 ? 1000 : std::min(delayMs, kMaxPeriodMs);
    const DWORD id = ++g_nextTimerId;
    m_delay = delay;
    m_id = id;
    try {
        // Thread creation can throw; the id and delay are then reset so the timer reads as not
        // running.
        m_thread = std::thread(&CVnTimer::Run, this, id, delay);
    } catch (...) {
        m_id = 0;
        m_delay = 0;
        return false;
    }
    return true;
}

void CVnTimer::Kill() {
    std::thread thread;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_id = 0;  // the running series sees it is no longer the timer's
        m_delay = 0;
        m_cancelled.notify_all();
        if (m_thread.get_id() == std::this_thread::get_id()) return;  // from a tick: it ends after
        thread.swap(m_thread);
    }
    // Joined outside the lock, because a tick under way locks m_mutex again after its callback.
    if (thread.joinable()) thread.join();
}

bool CVnTimer::IsRunning() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_id != 0;
}

long CVnTimer::GetDelay() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_delay;
}

DWORD CVnTimer::GetTimerId() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_id;
}

void CVnTimer::Run(DWORD id, long delayMs) {
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::milliseconds(delayMs);
    auto next = Clock::now() + period;
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        // The predicate guards against spurious wakeups, and a Kill followed by a new start also
        // ends this series, since the new id differs.
        if (m_cancelled.wait_until(lock, next, [&] { return m_id != id; })) return;
        // Copied under the lock and called unlocked, so the callback may call Kill or SetCallback
        // without deadlocking.
        const Callback callback = m_callback;
        const intptr_t user = m_user;
        lock.unlock();
        if (callback) callback(id, user);
        lock.lock();
        next += period;
        const auto now = Clock::now();
        // With a 1000 ms period and a callback that took 2500 ms, next falls behind now, so the
        // next tick comes 1000 ms from now rather than at once.
        if (next < now) next = now + period;  // late: no catch-up burst
    }
}
