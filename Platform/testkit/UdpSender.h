#pragma once
// A UDP socket of the test's own on a loopback address, sending datagrams
// to a port on 127.0.0.1 (what a remote entry station would send).

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

class CUdpSender {
public:
    explicit CUdpSender(const char* from = "127.0.0.1") {
        m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, from, &local.sin_addr);
        EXPECT_EQ(0, ::bind(m_fd, reinterpret_cast<sockaddr*>(&local), sizeof local));
    }
    ~CUdpSender() { ::close(m_fd); }
    CUdpSender(const CUdpSender&) = delete;
    CUdpSender& operator=(const CUdpSender&) = delete;

    void Send(int port, const std::string& text) const {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
        ASSERT_EQ(static_cast<ssize_t>(text.size()),
                  ::sendto(m_fd, text.data(), text.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to));
    }

private:
    int m_fd = -1;
};
