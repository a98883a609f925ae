#pragma once
// The port through which a second entry station sends home-team statistics
// to the box-score screen. Its receive thread splits each line into a
// CPlixRemoteStatsData and posts it, as the event that owns it, to the
// target (the user-interface thread's receiver, else the main window); the
// line is checked and applied there. At most kMaxWaiting lines wait at a
// time: further lines are dropped (and counted) until the user-interface
// thread catches up.
//
// Settings, section "Remote Stats": "Address" (default "0.0.0.0"), "Port"
// (default 32226; 0 takes a free port, which GetBoundPort tells) and
// "Allowed Senders" (IPv4 addresses, comma-separated; empty takes any).
//
// Owned by the box-score view; Open, Close and SetTargetThread on the
// user-interface thread.

#include <atomic>
#include <memory>

#include "Platform/KvCommPort.h"

class QObject;

class CPlixRemoteStatsPortEx : public CKvCommPortEx {
public:
    static constexpr int kDefaultPort = 32226;
    static constexpr int kMaxTransLength = 500;
    static constexpr int kMaxWaiting = 1024;

    CPlixRemoteStatsPortEx();
    ~CPlixRemoteStatsPortEx() override;

    // Reads the settings and opens the port; the main window in use now
    // receives lines until a target is set. 1 on success; 0 after telling
    // the user the port and the reason.
    int Open();
    void SetTargetThread(QObject* receiver) { m_target.store(receiver); }
    // The event type lines are posted as (registered once per process).
    int GetMessageId() const { return m_messageId; }
    // Lines posted and not yet freed.
    int GetWaiting() const { return m_waiting->load(); }
    // Lines dropped here since the port was made: over the waiting limit,
    // from senders not allowed, lost before they were read. Any thread.
    long long GetDroppedCount() const { return m_droppedHere.load() + GetRefusedCount() + GetLostCount(); }
    // This port's number, never 0 and never another port's in this
    // process: every line it receives carries it (CPlixRemoteStatsData::Link).
    unsigned long long GetLinkId() const { return m_linkId; }

protected:
    int HandleReceivedText(const char* text, int length) override;

private:
    int m_messageId = 0;
    const unsigned long long m_linkId;
    std::atomic<QObject*> m_target{nullptr};
    std::atomic<QObject*> m_mainWindow{nullptr};
    // Shared with the lines in flight, which may outlive the port.
    std::shared_ptr<std::atomic<int>> m_waiting = std::make_shared<std::atomic<int>>(0);
    std::atomic<long long> m_droppedHere{0};
};
