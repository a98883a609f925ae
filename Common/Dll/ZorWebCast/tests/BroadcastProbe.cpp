// Run by the broadcast test inside a network namespace of its own (unshare
// -n): brings the loopback up, routes the limited broadcast address to it,
// listens on 0.0.0.0 and has an engine broadcast a text of three datagrams
// to 255.255.255.255. Prints "PROBE" first, then "RECEIVED <n> <text size>"
// when the text came back whole; exit 0 on success, 77 when the namespace
// cannot be set up, 1 otherwise.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "Common/Dll/ZorWebCast/KorvexWebCast.h"
#include "Platform/ConfigFolder.h"
#include "Platform/TempFolder.h"

extern char** environ;

namespace {

bool Run(std::vector<std::string> args) {
    const char* ip = ::access("/usr/sbin/ip", X_OK) == 0 ? "/usr/sbin/ip" : "/sbin/ip";
    args.insert(args.begin(), ip);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int status = 0;
    return posix_spawn(&pid, ip, nullptr, nullptr, argv.data(), environ) == 0 && waitpid(pid, &status, 0) == pid &&
           WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(
            "Usage: zorwebcast_broadcast_probe\n\n"
            "The broadcast test's probe, run inside a network namespace of its own (unshare -n):\n"
            "has a webcast engine broadcast three datagrams to 255.255.255.255 on the loopback and\n"
            "says whether they came back whole. Never run it outside such a namespace.\n",
            stdout);
        return 0;
    }
    std::printf("PROBE\n");
    std::fflush(stdout);
    if (!Run({"link", "set", "lo", "up"}) || !Run({"route", "add", "255.255.255.255/32", "dev", "lo"})) {
        std::printf("cannot bring up the loopback or route the broadcast address\n");
        return 77;
    }
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0) return 1;
    socklen_t n = sizeof any;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&any), &n);

    TempFolder dir;
    std::ofstream(dir.File("WebCast.ini")) << "[WebCast]\nLogFolder=" << dir.Path().string() << "\n";
    SetPlixConfigFolder(dir.Path().string());
    ZorWebCast::CKorvexWebCast* engine = nullptr;
    if (FAILED(ZorWebCast::CKorvexWebCast::CreateInstance(&engine))) return 1;
    engine->put_Port(ntohs(any.sin_port));
    std::string text;
    for (int i = 0; text.size() < 2500; ++i) text += "<play ID=\"" + std::to_string(i) + "\"/>";
    const HRESULT hr = engine->UdpOutput(text);
    engine->Release();
    if (FAILED(hr)) return 1;

    std::string received;
    int count = 0;
    pollfd p{fd, POLLIN, 0};
    char buffer[2048];
    while (::poll(&p, 1, 100) > 0) {
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got < 12) return 1;
        received.append(buffer + 8, size_t(got) - 12);
        ++count;
    }
    std::printf("RECEIVED %d %zu\n", count, received.size());
    return received == text && count == 3 ? 0 : 1;
}
