/*
 * Tests a UDP port that hands each received datagram to a handler as one text line. CRecordingPort
 * overrides that handler to store the lines under a mutex and wake WaitFor, so a test can send
 * datagrams with CUdpSender and then block until enough lines have arrived. The cases cover
 * line-end trimming and the length cut, the allowed-sender filter, the error texts of a failed
 * Open, and Close followed by reopening the same port.
 */
#include "Platform/KvCommPort.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/testkit/Slowness.h"
#include "Platform/testkit/UdpSender.h"

namespace {

class CRecordingPort : public CKvCommPortEx {
public:
    // Port 0 leaves the choice of port to the system, so GetBoundPort reports the real number. The
    // maximum of 500 is the length the cut-to-maximum cases expect.
    CRecordingPort() {
        SetType(kTypeUdp);
        SetProtocol(kProtocolLines);
        SetPort(0);
        SetMaxTransLength(500);
        SetAddress("127.0.0.1");
    }
    // Closing here, in the derived destructor, stops delivery before the mutex and the line list
    // are destroyed.
    ~CRecordingPort() override { Close(); }

    // Waits until n lines have arrived (long enough to tell a lost line from
    // a slow machine).
    std::vector<std::string> WaitFor(size_t n) {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The predicate also covers lines that arrived before the wait began. On timeout, whatever
        // has arrived is returned, so the caller's size check shows what was lost.
        m_arrived.wait_for(lock, TestBound(std::chrono::seconds(20)), [&] { return m_lines.size() >= n; });
        return m_lines;
    }

protected:
    int HandleReceivedText(const char* text, int length) override {
        // The lock is needed because lines arrive on the port's side while WaitFor reads the same
        // list.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.emplace_back(text, static_cast<size_t>(length));
        m_arrived.notify_all();
        return 1;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::vector<std::string> m_lines;
};

TEST(KvCommPort, EachDatagramIsOneLineWithoutItsOneLineEndAndCutToTheMaximum) {
    CRecordingPort port;
    ASSERT_EQ(1, port.Open()) << port.GetLastError();
    ASSERT_GT(port.GetBoundPort(), 0);
    const std::string longLine(600, 'x');
    // Only one trailing line end is removed. "a\n\n" keeps one "\n", and a lone "\r" stays. The
    // length given to the handler keeps the embedded NUL. 600 'x' are cut to 500, and 500 'y' plus
    // "\r\n" give exactly 500 'y'.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"HOME\tSET", "HOME\tSET"},
        {"a\r\n", "a"},
        {"a\n", "a"},
        {"a\n\n", "a\n"},  // only one line end goes
        {"a\r", "a\r"},
        {"\n", ""},
        {std::string("x\0y", 3), std::string("x\0y", 3)},
        {longLine, std::string(500, 'x')},
        {std::string(500, 'y') + "\r\n", std::string(500, 'y')},
    };
    CUdpSender sender;
    for (const auto& c : cases) sender.Send(port.GetBoundPort(), c.first);
    const auto lines = port.WaitFor(cases.size());
    ASSERT_EQ(cases.size(), lines.size());
    for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(cases[i].second, lines[i]) << "case " << i;
}

TEST(KvCommPort, LinesFromASenderNotAllowedAreDropped) {
    CRecordingPort port;
    // The spaces around each entry are ignored.
    port.SetAllowedSenders(" 10.1.2.3 , 127.0.0.2");
    ASSERT_EQ(1, port.Open()) << port.GetLastError();
    CUdpSender stranger("127.0.0.1"), friendly("127.0.0.2");
    stranger.Send(port.GetBoundPort(), "from a stranger");
    friendly.Send(port.GetBoundPort(), "from a friend");
    // Loopback keeps the order of sending, so the first line was seen first.
    const auto lines = port.WaitFor(1);
    EXPECT_EQ(std::vector<std::string>{"from a friend"}, lines);
}

TEST(KvCommPort, OpenRefusesWithThePortAndTheReason) {
    CRecordingPort first;
    ASSERT_EQ(1, first.Open());
    ASSERT_EQ(1, first.Open());  // already open: nothing more
    struct SCase {
        const char* name;
        std::function<void(CRecordingPort&)> setUp;
        std::string reason;
    };
    const int taken = first.GetBoundPort();
    // Each failing Open must return 0, leave the port closed, and leave an error text that begins
    // with "port " and contains the reason.
    const std::vector<SCase> cases = {
        // The system's own text, in the user's language.
        {"port in use", [&](CRecordingPort& p) { p.SetPort(taken); }, std::strerror(EADDRINUSE)},
        {"bad sender", [](CRecordingPort& p) { p.SetAllowedSenders("127.0.0.1,nobody"); }, "\"nobody\""},
        {"bad address", [](CRecordingPort& p) { p.SetAddress("localhost"); }, "\"localhost\""},
        {"other type", [](CRecordingPort& p) { p.SetType(2); }, "not supported"},
        {"other protocol", [](CRecordingPort& p) { p.SetProtocol(0); }, "not supported"},
    };
    for (const auto& c : cases) {
        CRecordingPort second;
        c.setUp(second);
        EXPECT_EQ(0, second.Open()) << c.name;
        EXPECT_EQ(0, second.IsOpen()) << c.name;
        EXPECT_NE(std::string::npos, second.GetLastError().find(c.reason)) << c.name << ": " << second.GetLastError();
        EXPECT_EQ(0u, second.GetLastError().find("port ")) << c.name;
    }
    // The in-use error also names the port number itself.
    EXPECT_NE(std::string::npos,
              [&] {
                  CRecordingPort second;
                  second.SetPort(taken);
                  second.Open();
                  return second.GetLastError();
              }()
                  .find(std::to_string(taken)));
}

TEST(KvCommPort, CloseStopsDeliveryAndTheSamePortOpensAgain) {
    CRecordingPort port;
    ASSERT_EQ(1, port.Open());
    const int number = port.GetBoundPort();
    port.Close();
    EXPECT_EQ(0, port.IsOpen());
    EXPECT_EQ(0, port.GetBoundPort());
    port.Close();  // twice is harmless

    // The port is free again: a new one binds it, and the old one hears
    // nothing sent there.
    CRecordingPort other;
    other.SetPort(number);
    ASSERT_EQ(1, other.Open()) << other.GetLastError();
    CUdpSender().Send(number, "after close");
    EXPECT_EQ(std::vector<std::string>{"after close"}, other.WaitFor(1));
    // WaitFor(0) returns at once, with whatever the closed port recorded.
    EXPECT_TRUE(port.WaitFor(0).empty());
}

}  // namespace
