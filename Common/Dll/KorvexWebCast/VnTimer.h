#pragma once
// A periodic timer: a thread of its own calls the callback at a fixed rate
// (a tick that comes late does not bring a burst of catch-up ticks). It runs
// until Kill or the destructor, which cancel it and join its thread, so no
// tick comes once either has returned.
//
// Threads: any thread may set, start and kill it; the callback runs on the
// timer's thread and must not destroy its own timer.

#include <condition_variable>
#include <mutex>
#include <thread>

#include "Common/Dll/KorvexWebCast/KorvexWebCastTypes.h"

class KWC_EXPORT CVnTimer {
public:
    using Callback = void (*)(DWORD timerId, intptr_t user);
    // The longest period the timer takes, in milliseconds.
    static constexpr long kMaxPeriodMs = 1000000;

    CVnTimer() = default;
    virtual ~CVnTimer();
    CVnTimer(const CVnTimer&) = delete;
    CVnTimer& operator=(const CVnTimer&) = delete;

    void SetCallback(Callback callback, intptr_t user);
    // Starts ticking every delayMs (1000 for 0 or less; at most
    // kMaxPeriodMs). False, and the running period kept, when it runs.
    bool StartPeriodic(long delayMs);
    // Cancels the ticks and waits for a tick under way to end.
    void Kill();
    bool IsRunning() const;
    long GetDelay() const;
    // The running tick series' id (0: none).
    DWORD GetTimerId() const;

private:
    void Run(DWORD id, long delayMs);

    mutable std::mutex m_mutex;
    std::condition_variable m_cancelled;
    std::thread m_thread;
    long m_delay = 0;
    DWORD m_id = 0;  // the running series (0: none); a series whose id is gone ends
    Callback m_callback = nullptr;
    intptr_t m_user = 0;
};
