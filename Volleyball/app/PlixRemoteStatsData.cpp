#include "Volleyball/app/PlixRemoteStatsData.h"

#include <QCoreApplication>

QEvent::Type CPlixRemoteStatsEvent::EventType() {
    // Registered once, like a named window message.
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

CPlixRemoteStatsEvent::CPlixRemoteStatsEvent(std::unique_ptr<CPlixRemoteStatsData> data)
    : QEvent(EventType()), m_data(std::move(data)) {}

CPlixRemoteStatsEvent::~CPlixRemoteStatsEvent() = default;

void PostRemoteStats(QObject* receiver, std::unique_ptr<CPlixRemoteStatsData> data) {
    // Qt takes the event and deletes it after delivery, or with the
    // receiver when it is never delivered.
    QCoreApplication::postEvent(receiver, new CPlixRemoteStatsEvent(std::move(data)));
}
