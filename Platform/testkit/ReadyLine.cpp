#include "Platform/testkit/ReadyLine.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>

#include "Platform/testkit/Slowness.h"

namespace {

std::string Printed(const std::string& output, const std::string& errorFile) {
    std::string text = output.empty() ? "nothing on its output" : "on its output: \"" + output + "\"";
    if (!errorFile.empty()) {
        std::ifstream in(errorFile, std::ios::binary);
        std::ostringstream errors;
        errors << in.rdbuf();
        const std::string e = errors.str();
        text += e.empty() ? ", nothing on its error output" : ", on its error output: \"" + e + "\"";
    }
    return text;
}

std::string EndOf(int status) {
    if (WIFEXITED(status)) return "it exited with status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "it was killed by signal " + std::to_string(WTERMSIG(status));
    return "it ended";
}

}  // namespace

SReadyLine WaitForReadyLine(int fd, pid_t pid, const std::string& what, const std::string& errorFile) {
    SReadyLine r;
    const auto limit = TestBound(std::chrono::seconds(60));
    const auto until = std::chrono::steady_clock::now() + limit;
    std::string output;
    bool closed = false;
    int status = 0;
    char buffer[4096];
    // Until a whole line arrives, the process ends or closes its output, or
    // the time runs out.
    while (output.find('\n') == std::string::npos && !closed) {
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            r.reaped = true;
            break;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 100))) <= 0) continue;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0)
            output.append(buffer, static_cast<size_t>(n));
        else
            closed = true;
    }
    if (!r.reaped && (closed || output.find('\n') != std::string::npos)) {
        // A process that closed its output has most likely ended: give it a
        // moment, so that the message can say how. One that printed its line
        // and ended at once is no more ready than one that never printed it.
        for (int i = 0; i < (closed ? 100 : 1) && !r.reaped; ++i) {
            if (::waitpid(pid, &status, WNOHANG) == pid)
                r.reaped = true;
            else if (closed)
                ::usleep(10000);
        }
    }
    if (r.reaped) {
        // What it wrote before it ended is still in the pipe.
        pollfd p{fd, POLLIN, 0};
        while (::poll(&p, 1, 0) > 0) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0) break;
            output.append(buffer, static_cast<size_t>(n));
        }
    }
    const size_t end = output.find('\n');
    if (end != std::string::npos && !r.reaped) {
        r.ready = true;
        r.line = output.substr(0, end);
        r.rest = output.substr(end + 1);
        return r;
    }
    std::string why;
    if (r.reaped)
        why = EndOf(status) + (end != std::string::npos ? " right after it printed it" : " before it printed it");
    else if (closed)
        why = "it closed its output before it printed it";
    else
        why = "it did not come within " + std::to_string(limit.count() / 1000) + " s";
    r.error = "waited for " + what + ": " + why + "; the process printed " + Printed(output, errorFile);
    return r;
}
