/*
 * Binds a UDP socket to the configured IPv4 address and port, runs one receive thread, and passes
 * each datagram from an allowed sender to HandleReceivedData. The Ex subclass strips one line
 * ending and caps the length before calling HandleReceivedText. Open parses the sender list,
 * creates the socket and an eventfd, and starts the thread last; each failure in Open goes through
 * Fail, which records the reason and closes both descriptors. Close signals the eventfd so the
 * poll loop returns, joins the thread, then closes the descriptors. Refused and lost counts are
 * atomics because the receive thread writes them while other threads read them.
 */
#include "Platform/KvCommPort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "Platform/Format.h"

namespace {

// Larger than any datagram a remote station sends; a longer one is cut.
constexpr size_t kReceiveBuffer = 65536;
// The system's queue of datagrams not yet read: room for a burst while the
// receive thread is not running (the system may grant less).
constexpr int kSocketQueueBytes = 4 * 1024 * 1024;

bool ParseIPv4(const std::string& text, uint32_t& address) {
    in_addr a{};
    if (inet_pton(AF_INET, text.c_str(), &a) != 1) return false;
    address = a.s_addr;
    return true;
}

void CloseFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

}  // namespace

CKvCommPort::~CKvCommPort() { Close(); }

// Returns 0 so Open can end with it directly; it leaves m_thread alone, which holds because every
// call comes before the thread starts.
int CKvCommPort::Fail(const std::string& reason) {
    m_lastError = Format("port %d: %s", m_port, reason.c_str());
    CloseFd(m_socket);
    CloseFd(m_wake);
    m_boundPort = 0;
    return 0;
}

int CKvCommPort::Open() {
    // An open port returns 1 without rereading its settings, so changed settings take effect only
    // after Close and Open.
    if (IsOpen()) return 1;
    m_lastError.clear();
    if (m_type != kTypeUdp || m_protocol != kProtocolLines)
        return Fail(Format("port type %d with protocol %d is not supported", m_type, m_protocol));
    if (m_port < 0 || m_port > 65535) return Fail("not a port number");

    // The loop ends once what remains trims to empty, so a trailing comma ends the list; each
    // address stays in network byte order, so it compares directly with a sender's sin_addr.
    m_allowed.clear();
    std::string rest = m_allowedSenders;
    while (!Trim(rest).empty()) {
        const size_t comma = rest.find(',');
        const std::string item = Trim(rest.substr(0, comma));
        rest = comma == std::string::npos ? std::string() : rest.substr(comma + 1);
        uint32_t address = 0;
        if (!ParseIPv4(item, address)) return Fail("\"" + item + "\" is not an IPv4 address of an allowed sender");
        m_allowed.push_back(address);
    }

    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(static_cast<uint16_t>(m_port));
    if (!ParseIPv4(Trim(m_address), local.sin_addr.s_addr))
        return Fail("\"" + m_address + "\" is not an IPv4 address to listen on");

    // Non-blocking, so the inner recvmsg loop ends with an error once the queue is empty instead
    // of waiting.
    m_socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_socket < 0) return Fail(std::strerror(errno));
    // Both are best effort: a smaller queue loses more in a burst, and
    // without the count the losses go uncounted.
    const int queueBytes = kSocketQueueBytes, one = 1;
    ::setsockopt(m_socket, SOL_SOCKET, SO_RCVBUF, &queueBytes, sizeof queueBytes);
    ::setsockopt(m_socket, SOL_SOCKET, SO_RXQ_OVFL, &one, sizeof one);
    if (::bind(m_socket, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0)
        return Fail(std::strerror(errno));
    // With port 0 the system picks the port, and reading it back here is what lets GetBoundPort
    // report it.
    sockaddr_in bound{};
    socklen_t boundLength = sizeof bound;
    if (::getsockname(m_socket, reinterpret_cast<sockaddr*>(&bound), &boundLength) != 0)
        return Fail(std::strerror(errno));
    m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wake < 0) return Fail(std::strerror(errno));
    m_boundPort = ntohs(bound.sin_port);
    try {
        // Started last, so the socket, eventfd and sender list it reads are all set before it
        // runs.
        m_thread = std::thread([this] { ReceiveLoop(); });
    } catch (const std::system_error& e) {
        return Fail(e.what());
    }
    return 1;
}

void CKvCommPort::Close() {
    // Not joinable means never opened, failed or already closed, so a second Close does nothing.
    if (!m_thread.joinable()) return;
    const uint64_t one = 1;
    // Wakes the loop; an eventfd write only fails when interrupted.
    while (::write(m_wake, &one, sizeof one) < 0 && errno == EINTR) {
    }
    // Joined before the descriptors close, so the loop never polls or reads a closed descriptor.
    m_thread.join();
    // m_lost is this socket's own running count; a new socket counts from zero, so moving it into
    // m_lostBefore keeps GetLostCount growing across reopens.
    m_lostBefore += m_lost.exchange(0);
    CloseFd(m_socket);
    CloseFd(m_wake);
    m_boundPort = 0;
}

bool CKvCommPort::SenderAllowed(uint32_t address) const {
    if (m_allowed.empty()) return true;
    for (uint32_t a : m_allowed)
        if (a == address) return true;
    return false;
}

void CKvCommPort::ReceiveLoop() {
    std::vector<char> buffer(kReceiveBuffer);
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(uint32_t))];
    pollfd fds[2] = {{m_socket, POLLIN, 0}, {m_wake, POLLIN, 0}};
    for (;;) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // The wake is checked before data, so Close does not wait for queued datagrams to drain.
        if (fds[1].revents != 0) return;
        if (fds[0].revents & (POLLERR | POLLNVAL)) return;
        // Take every datagram that is waiting, then poll again.
        for (;;) {
            sockaddr_in from{};
            iovec data{buffer.data(), buffer.size()};
            msghdr msg{};
            msg.msg_name = &from;
            msg.msg_namelen = sizeof from;
            msg.msg_iov = &data;
            msg.msg_iovlen = 1;
            msg.msg_control = control;
            msg.msg_controllen = sizeof control;
            // MSG_TRUNC makes n the datagram's full length even when it exceeds the buffer, which
            // is why the length is capped below.
            const ssize_t n = ::recvmsg(m_socket, &msg, MSG_TRUNC);
            if (n < 0) break;  // EAGAIN: nothing more now
            // The system's running count of datagrams it had to drop.
            for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c))
                if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SO_RXQ_OVFL) {
                    uint32_t dropped = 0;
                    std::memcpy(&dropped, CMSG_DATA(c), sizeof dropped);
                    // Stored, not added: the value is already the system's running total for this
                    // socket.
                    m_lost.store(dropped);
                }
            // Datagrams from senders not on a non-empty list are read and counted, never handed
            // on.
            if (from.sin_family != AF_INET || !SenderAllowed(from.sin_addr.s_addr)) {
                ++m_refused;
                continue;
            }
            // A 70000-byte datagram gives n = 70000 and a length of 65536.
            const size_t length = std::min(static_cast<size_t>(n), buffer.size());
            HandleReceivedData(buffer.data(), static_cast<int>(length));
        }
    }
}

CKvCommPortEx::~CKvCommPortEx() = default;

void CKvCommPortEx::HandleReceivedData(const char* data, int length) {
    // "ab\r\n" (4) becomes "ab" (2); a trailing "\r" without "\n" stays.
    if (length > 0 && data[length - 1] == '\n') {
        --length;
        if (length > 0 && data[length - 1] == '\r') --length;
    }
    const int maxLength = GetMaxTransLength();
    // A maximum of 0 or less means no cap; a maximum of 10 cuts 25 bytes to 10.
    if (maxLength > 0 && length > maxLength) length = maxLength;
    HandleReceivedText(data, length);
}
