/*
 * Forks test bodies into child processes and reaps them within a deadline. StartChild forks, and
 * WaitForChild polls until the child ends or is killed. RunTogether holds every child at a shared
 * pipe until all have been forked, so their bodies start together.
 */
#include "Platform/testkit/ChildProcess.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "Platform/testkit/Slowness.h"

pid_t StartChild(const std::function<int()>& body) {
    pid_t pid = ::fork();
    // A failed fork hands -1 to the caller, and WaitForChild turns that into an all-default end.
    if (pid != 0) return pid;
    int code = 99;
    try {
        code = body();
    } catch (...) {
    }
    ::_exit(code);
}

SChildEnd WaitForChild(pid_t pid, int timeoutMs) {
    SChildEnd end;
    if (pid < 0) return end;
    const auto deadline = std::chrono::steady_clock::now() + TestBound(std::chrono::milliseconds(timeoutMs));
    int status = 0;
    for (;;) {
        pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) break;
        if (r < 0) return end;
        if (std::chrono::steady_clock::now() >= deadline) {
            end.timedOut = true;
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (WIFEXITED(status)) {
        // A child that exited just before the kill still has a normal exit status; exited stays
        // false so that timedOut alone describes it.
        end.exited = !end.timedOut;
        end.code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        end.signal = WTERMSIG(status);
    }
    return end;
}

SChildEnd RunInChild(const std::function<int()>& body, int timeoutMs) {
    return WaitForChild(StartChild(body), timeoutMs);
}

std::vector<SChildEnd> RunTogether(const std::vector<std::function<int()>>& bodies, int timeoutMs) {
    int start[2];
    if (::pipe(start) != 0) return std::vector<SChildEnd>(bodies.size());
    std::vector<pid_t> pids;
    for (const auto& body : bodies)
        pids.push_back(StartChild([&] {
            ::close(start[1]);
            char c;
            // Each child closes its own write end. Once the parent closes its copy, no write end
            // is left, read returns 0 (end of file) and every body goes on. Any other result means
            // the start failed.
            if (::read(start[0], &c, 1) != 0) return 98;  // released when the pipe closes
            return body();
        }));
    ::close(start[0]);
    ::close(start[1]);
    std::vector<SChildEnd> ends;
    for (pid_t pid : pids) ends.push_back(WaitForChild(pid, timeoutMs));
    return ends;
}
