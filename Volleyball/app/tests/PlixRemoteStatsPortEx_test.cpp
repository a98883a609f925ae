/*
 * Tests the remote stats UDP port. Each test points the settings at a temporary config root with a
 * loopback address and port 0, so the socket number is read back with GetBoundPort. Test datagrams
 * are sent from CUdpSender, and the port posts what it receives to a CLineReceiver as
 * CPlixRemoteStatsEvent events. Delivery only happens while the Qt event loop runs, which is what
 * WaitFor does. The port also counts posted lines not yet handled, which GetWaiting reports and
 * kMaxWaiting caps.
 */
#include "Volleyball/app/PlixRemoteStatsPortEx.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Korvex/core/settings/KvRegistry.h"
#include "Korvex/gui/testkit/QtTestApp.h"
#include "Platform/TempFolder.h"
#include "Platform/UIService.h"
#include "Platform/testkit/ScriptedUIService.h"
#include "Platform/testkit/Slowness.h"
#include "Platform/testkit/UdpSender.h"
#include "Volleyball/app/PlixRemoteStatsData.h"

namespace {

// Takes the posted lines as the main window would.
class CLineReceiver : public QObject {
public:
    // Other event types go to QObject::event. The line's data is taken and its six fields are
    // joined with '|', so missing fields stay empty: "HCH\tSET" becomes "HCH|SET||||".
    bool event(QEvent* e) override {
        if (e->type() != CPlixRemoteStatsEvent::EventType()) return QObject::event(e);
        const auto data = static_cast<CPlixRemoteStatsEvent*>(e)->TakeData();
        lines.push_back(data->Team + "|" + data->Command + "|" + data->Game + "|" + data->PlayerId + "|" +
                        data->StatCode + "|" + data->Amount);
        return true;
    }
    // Joined lines in the order they were handled.
    std::vector<std::string> lines;
};

class PlixRemoteStatsPortTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The config root is set before any settings are written, so the INI values below land in
        // the temporary folder.
        QtTestApp();
        GKorvexNameGenerator::SetConfigRoot(dir.Path().string());
        ASSERT_EQ(1, settings.SetIniString("Remote Stats", "Address", "127.0.0.1"));
        ASSERT_EQ(1, settings.SetIniString("Remote Stats", "Port", "0"));
    }
    // Clears the config root so a later test does not read this test's folder.
    void TearDown() override { GKorvexNameGenerator::SetConfigRoot(""); }

    // Runs the event loop until n lines have arrived (long enough to tell a
    // lost line from a slow machine).
    void WaitFor(CLineReceiver& r, size_t n) {
        QElapsedTimer t;
        t.start();
        // Handles events in 20 ms slices up to the time bound. On timeout it returns quietly, and
        // the caller's EXPECT reports the shortfall.
        while (r.lines.size() < n && t.elapsed() < TestBoundMs(20000))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    TempFolder dir;
    CScriptedUIService ui;
    // Messages the port shows to the user are collected in ui.messages, as the in-use test reads
    // them.
    CUIServiceScope scope{ui};
    CKvRegistry settings;
};

TEST_F(PlixRemoteStatsPortTest, ItIsTheRemoteStatsUdpPortOfFiveHundredCharacters) {
    CPlixRemoteStatsPortEx port;
    EXPECT_EQ("VB Remote Stats", port.GetName());
    EXPECT_EQ(32226, port.GetPort());
    EXPECT_EQ(500, port.GetMaxTransLength());
    EXPECT_EQ(CPlixRemoteStatsEvent::EventType(), port.GetMessageId());
    EXPECT_EQ(0, port.IsOpen());  // not opened by construction
}

TEST_F(PlixRemoteStatsPortTest, LinesReachTheTargetSplitAndInOrder) {
    CLineReceiver receiver;
    CPlixRemoteStatsPortEx port;
    ASSERT_EQ(1, port.Open());
    port.SetTargetThread(&receiver);
    CUdpSender sender;
    std::vector<std::string> expected;
    for (int i = 0; i < 100; ++i) {
        // Each datagram is one line ending in "\r\n". The expected text has no terminator, so the
        // port strips it.
        sender.Send(port.GetBoundPort(), "HCH\tINCREMENT\t1\t" + std::to_string(i) + "\tk\t1\r\n");
        expected.push_back("HCH|INCREMENT|1|" + std::to_string(i) + "|k|1");
    }
    WaitFor(receiver, expected.size());
    EXPECT_EQ(expected, receiver.lines);
    // Every delivered line is no longer counted as waiting.
    EXPECT_EQ(0, port.GetWaiting());
}

TEST_F(PlixRemoteStatsPortTest, AtMostTheLimitWaitsAndEveryLineIsFreed) {
    CLineReceiver receiver;
    auto port = std::make_unique<CPlixRemoteStatsPortEx>();
    ASSERT_EQ(1, port->Open());
    port->SetTargetThread(&receiver);
    CUdpSender sender;
    // Twenty more datagrams than the cap are sent while no events are handled, so the waiting
    // count must stop at kMaxWaiting.
    const int sent = CPlixRemoteStatsPortEx::kMaxWaiting + 20;
    for (int i = 0; i < sent; ++i) sender.Send(port->GetBoundPort(), "HCH\tSET");
    // Nothing is handled yet: the port stops at the limit.
    QElapsedTimer t;
    t.start();
    // Sleeps instead of processing events, so the posted lines stay unhandled.
    while (port->GetWaiting() < CPlixRemoteStatsPortEx::kMaxWaiting && t.elapsed() < TestBoundMs(20000))
        QThread::msleep(5);
    port->Close();
    EXPECT_EQ(CPlixRemoteStatsPortEx::kMaxWaiting, port->GetWaiting());
    // The port may go before its lines: they free themselves all the same.
    port.reset();
    WaitFor(receiver, CPlixRemoteStatsPortEx::kMaxWaiting);
    EXPECT_EQ(static_cast<size_t>(CPlixRemoteStatsPortEx::kMaxWaiting), receiver.lines.size());

    // Lines never delivered are freed with their receiver (the sanitizer
    // pass checks that nothing leaks).
    auto gone = std::make_unique<CLineReceiver>();
    CPlixRemoteStatsPortEx again;
    ASSERT_EQ(1, again.Open());
    again.SetTargetThread(gone.get());
    sender.Send(again.GetBoundPort(), "HCH\tSET");
    t.restart();
    while (again.GetWaiting() < 1 && t.elapsed() < TestBoundMs(20000)) QThread::msleep(5);
    again.Close();
    // The receiver goes with one line still posted to it, and the waiting count drops to zero.
    gone.reset();
    EXPECT_EQ(0, again.GetWaiting());
}

TEST_F(PlixRemoteStatsPortTest, APortInUseIsReportedWithThePortAndTheReason) {
    CPlixRemoteStatsPortEx first;
    ASSERT_EQ(1, first.Open());
    // The second port is configured to the first port's bound port, so its Open fails.
    ASSERT_EQ(1, settings.SetIniString("Remote Stats", "Port", std::to_string(first.GetBoundPort())));
    CPlixRemoteStatsPortEx second;
    EXPECT_EQ(0, second.Open());
    EXPECT_EQ(0, second.IsOpen());
    ASSERT_EQ(1u, ui.messages.size());
    EXPECT_NE(std::string::npos, ui.messages[0].text.find(std::to_string(first.GetBoundPort())));
    EXPECT_NE(std::string::npos, ui.messages[0].text.find(std::strerror(EADDRINUSE)));
}

TEST_F(PlixRemoteStatsPortTest, OnlyAllowedSendersAreHeard) {
    ASSERT_EQ(1, settings.SetIniString("Remote Stats", "Allowed Senders", "127.0.0.2"));
    CLineReceiver receiver;
    CPlixRemoteStatsPortEx port;
    ASSERT_EQ(1, port.Open());
    port.SetTargetThread(&receiver);
    CUdpSender("127.0.0.1").Send(port.GetBoundPort(), "HCH\tSUBOUT\t1\t1");
    CUdpSender("127.0.0.2").Send(port.GetBoundPort(), "HCH\tSET");
    WaitFor(receiver, 1);
    EXPECT_EQ(std::vector<std::string>{"HCH|SET||||"}, receiver.lines);
}

}  // namespace
