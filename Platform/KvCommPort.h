#pragma once
// A communication port that receives text lines from another station. The
// one kind the program uses is type 3 with protocol 1: a UDP port on which
// each datagram carries one line. Open binds the port and starts one receive
// thread; the thread hands each line to HandleReceivedText and never touches
// anything else of the port's owner. Close wakes and joins the thread, so
// once it returns no handler call is running or will run.
//
// Settings and Open/Close belong to the owner's thread; HandleReceivedText
// runs on the receive thread. A class that supplies the handler closes the
// port in its own destructor, so no call reaches a half-destroyed object.

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

class CKvCommPort {
public:
    // The type and protocol of a UDP line port.
    static constexpr int kTypeUdp = 3;
    static constexpr int kProtocolLines = 1;

    CKvCommPort() = default;
    virtual ~CKvCommPort();
    CKvCommPort(const CKvCommPort&) = delete;
    CKvCommPort& operator=(const CKvCommPort&) = delete;

    void SetName(const std::string& name) { m_name = name; }
    void SetProtocol(const int& protocol) { m_protocol = protocol; }
    void SetType(const int& type) { m_type = type; }
    // 0 asks the system for a free port (GetBoundPort tells which).
    void SetPort(const int& port) { m_port = port; }
    void SetMaxTransLength(const int& length) { m_maxTransLength = length; }
    // The IPv4 address to bind ("0.0.0.0": every interface).
    void SetAddress(const std::string& address) { m_address = address; }
    // The IPv4 addresses lines are taken from, comma-separated; empty takes
    // lines from any sender. Checked by Open.
    void SetAllowedSenders(const std::string& senders) { m_allowedSenders = senders; }

    const std::string& GetName() const { return m_name; }
    int GetPort() const { return m_port; }
    int GetMaxTransLength() const { return m_maxTransLength; }

    // Binds the port and starts receiving. 1 on success (also when already
    // open); 0 otherwise, with the reason in GetLastError ("port 32226:
    // Address already in use").
    int Open();
    // Stops receiving and joins the receive thread. Safe when not open.
    void Close();
    int IsOpen() const { return m_thread.joinable() ? 1 : 0; }
    // The port the socket is bound to while open (0 when closed).
    int GetBoundPort() const { return m_boundPort; }
    const std::string& GetLastError() const { return m_lastError; }
    // Datagrams dropped since the port was made: from senders not allowed,
    // and lost before they could be read (the system's receive queue was
    // full). Any thread.
    long long GetRefusedCount() const { return m_refused.load(); }
    long long GetLostCount() const { return m_lostBefore.load() + m_lost.load(); }

protected:
    // One received datagram from an allowed sender, as received. Receive
    // thread.
    virtual void HandleReceivedData(const char* data, int length) = 0;

private:
    int Fail(const std::string& reason);
    void ReceiveLoop();
    bool SenderAllowed(uint32_t address) const;

    std::string m_name;
    int m_protocol = 0;
    int m_type = 0;
    int m_port = 0;
    int m_maxTransLength = 0;
    std::string m_address = "0.0.0.0";
    std::string m_allowedSenders;

    std::vector<uint32_t> m_allowed;  // network byte order; empty: any
    int m_socket = -1;
    int m_wake = -1;  // eventfd that ends the receive loop
    int m_boundPort = 0;
    std::string m_lastError;
    std::thread m_thread;
    std::atomic<long long> m_refused{0};
    // The system's count of the open socket, and those of sockets before it.
    std::atomic<long long> m_lost{0};
    std::atomic<long long> m_lostBefore{0};
};

// The text-delivering port: a datagram becomes one line without its one
// trailing "\n" or "\r\n", cut to the maximum transfer length.
class CKvCommPortEx : public CKvCommPort {
public:
    ~CKvCommPortEx() override;

protected:
    // One line (not NUL-terminated; it may hold NUL bytes). Receive thread.
    // The result is the handler's own; the port does not look at it.
    virtual int HandleReceivedText(const char* text, int length) = 0;

private:
    void HandleReceivedData(const char* data, int length) final;
};
