/*
 * Opens the remote-stats UDP port from the "Remote Stats" settings and turns each received line
 * into an owned data object posted to the user-interface thread. The receive thread calls
 * HandleReceivedText, which posts to the target set by SetTargetThread, else to the main window
 * found at Open. A shared counter, raised before each post and lowered when the data is destroyed,
 * caps the lines in flight. A line with no receiver, or over the cap, only raises the drop count.
 */
#include "Volleyball/app/PlixRemoteStatsPortEx.h"

#include <QApplication>
#include <QMainWindow>
#include <QWidget>

#include "Korvex/core/settings/KvRegistry.h"
#include "Platform/Format.h"
#include "Platform/UIService.h"
#include "Volleyball/app/PlixRemoteStatsData.h"

namespace {

constexpr char kSection[] = "Remote Stats";

// A line on its way: counts itself among the waiting ones until freed.
class CWaitingRemoteStatsData : public CPlixRemoteStatsData {
public:
    // The destructor lowers the count the port raised in HandleReceivedText; the shared_ptr keeps
    // the counter alive even if the port is destroyed first.
    explicit CWaitingRemoteStatsData(std::shared_ptr<std::atomic<int>> waiting) : m_waiting(std::move(waiting)) {}
    ~CWaitingRemoteStatsData() override { m_waiting->fetch_sub(1); }

private:
    std::shared_ptr<std::atomic<int>> m_waiting;
};

unsigned long long NextLinkId() {
    static std::atomic<unsigned long long> next{1};
    return next.fetch_add(1);
}

QObject* FindMainWindow() {
    if (!qApp) return nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(w)) return w;
    return nullptr;
}

}  // namespace

CPlixRemoteStatsPortEx::CPlixRemoteStatsPortEx() : m_linkId(NextLinkId()) {
    SetName("VB Remote Stats");
    SetProtocol(kProtocolLines);
    SetType(kTypeUdp);
    SetPort(kDefaultPort);
    SetMaxTransLength(kMaxTransLength);
    m_messageId = CPlixRemoteStatsEvent::EventType();
}

CPlixRemoteStatsPortEx::~CPlixRemoteStatsPortEx() {
    if (IsOpen()) Close();
}

int CPlixRemoteStatsPortEx::Open() {
    if (IsOpen()) return 1;
    CKvRegistry settings;
    std::string address = "0.0.0.0", senders;
    int port = kDefaultPort;
    settings.GetIniString(kSection, "Address", address);
    settings.GetIniInt(kSection, "Port", &port);
    settings.GetIniString(kSection, "Allowed Senders", senders);
    SetAddress(address);
    SetPort(port);
    SetAllowedSenders(senders);
    m_mainWindow.store(FindMainWindow());
    if (CKvCommPortEx::Open()) return 1;
    GetUIService().MessageBox(Format("The remote stats port cannot be opened (%s).", GetLastError().c_str()),
                              "Remote Stats", MB_OK | MB_ICONWARNING);
    return 0;
}

int CPlixRemoteStatsPortEx::HandleReceivedText(const char* text, int length) {
    QObject* receiver = m_target.load();
    if (!receiver) receiver = m_mainWindow.load();
    if (!receiver || length < 0) {
        ++m_droppedHere;
        return 1;
    }
    // fetch_add returns the old count, so with kMaxWaiting at 1024 the lines counted 0 to 1023
    // pass. The next one is undone and dropped.
    if (m_waiting->fetch_add(1) >= kMaxWaiting) {
        m_waiting->fetch_sub(1);
        ++m_droppedHere;
        return 1;
    }
    auto data = std::make_unique<CWaitingRemoteStatsData>(m_waiting);
    data->SetFromLine(text, static_cast<size_t>(length));
    data->Link = m_linkId;
    PostRemoteStats(receiver, std::move(data));
    return 1;
}
