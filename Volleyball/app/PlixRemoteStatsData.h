#pragma once
// The event that carries one line received from a remote entry station to
// the main window. The receiving thread
// makes the data and posts the event; from then on the event owns it, and
// the main window frees it after handling (an event never handled frees it
// with itself). Any thread may post; the main window handles it on the
// user-interface thread.

#include <QEvent>
#include <memory>
#include <string>

#include "Volleyball/stats/PlixRemoteStatsData.h"

class QObject;

class CPlixRemoteStatsEvent : public QEvent {
public:
    // The name the event type is registered under.
    static constexpr const char* kMessageName = "KORVEX_VB_REMOTE_STATS_MESSAGE";
    // The registered event type (the same for the whole process).
    static QEvent::Type EventType();

    explicit CPlixRemoteStatsEvent(std::unique_ptr<CPlixRemoteStatsData> data);
    ~CPlixRemoteStatsEvent() override;
    std::unique_ptr<CPlixRemoteStatsData> TakeData() { return std::move(m_data); }

private:
    std::unique_ptr<CPlixRemoteStatsData> m_data;
};

// Posts the data to the receiver (the main window); safe from any thread.
void PostRemoteStats(QObject* receiver, std::unique_ptr<CPlixRemoteStatsData> data);
