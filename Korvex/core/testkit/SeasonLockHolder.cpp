/*
 * Runs the lock-holder program with two pipes: its standard input is the control pipe, whose
 * closing tells it to stop, and its standard output carries one line per time it took the lock.
 * The constructor returns only after the first line arrives. Release closes the control pipe,
 * reaps the process, counts the lines left and returns the total, or -1. The move constructor
 * takes the process and pipes and leaves -1 in the source, so the source's destructor does
 * nothing.
 */
#include "Korvex/core/testkit/SeasonLockHolder.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <utility>

#include "Platform/testkit/ReadyLine.h"

extern char** environ;

namespace {

// Reads what the other process has written so far (waiting up to waitMs
// for the first byte); counts the lines.
int ReadLines(int fd, int waitMs) {
    int lines = 0;
    pollfd p{fd, POLLIN, 0};
    while (poll(&p, 1, waitMs) > 0) {
        char buf[256];
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) break;
        for (ssize_t i = 0; i < n; ++i) lines += buf[i] == '\n';
        // After the first read, later polls do not wait: they only drain what is already in the
        // pipe.
        waitMs = 0;
    }
    return lines;
}

}  // namespace

CSeasonLockHolder::CSeasonLockHolder(const std::string& path, int holdMs, int periodMs) {
    int control[2], output[2];
    if (pipe(control) != 0 || pipe(output) != 0) {
        ADD_FAILURE() << "no pipes for the lock holder";
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child reads the control pipe as standard input and writes to the output pipe as standard
    // output; it closes its copies of the other ends, so the parent closing m_control gives it end
    // of file.
    posix_spawn_file_actions_adddup2(&actions, control[0], 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    posix_spawn_file_actions_addclose(&actions, control[1]);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    const std::string hold = std::to_string(holdMs), period = std::to_string(periodMs);
    char* argv[] = {const_cast<char*>(KORVEX_LOCK_HOLDER), const_cast<char*>(path.c_str()),
                    const_cast<char*>(hold.c_str()), const_cast<char*>(period.c_str()), nullptr};
    int rc = posix_spawn(&m_pid, KORVEX_LOCK_HOLDER, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(control[0]);
    close(output[1]);
    m_control = control[1];
    m_output = output[0];
    if (rc != 0) {
        ADD_FAILURE() << "the lock holder " << KORVEX_LOCK_HOLDER << " did not start";
        m_pid = -1;
        return;
    }
    // The first line says the lock is held.
    const SReadyLine ready = WaitForReadyLine(m_output, m_pid, "the lock holder's \"held\" line for " + path);
    if (ready.reaped) m_pid = -1;
    if (!ready.ready) {
        ADD_FAILURE() << ready.error;
        return;
    }
    // The ready line counts once, and each newline read past it counts one more: a rest holding
    // one newline gives 2.
    m_holds = 1 + static_cast<int>(std::count(ready.rest.begin(), ready.rest.end(), '\n'));
}

CSeasonLockHolder::CSeasonLockHolder(CSeasonLockHolder&& other) noexcept
    : m_pid(std::exchange(other.m_pid, -1)),
      m_control(std::exchange(other.m_control, -1)),
      m_output(std::exchange(other.m_output, -1)),
      m_holds(other.m_holds) {}

CSeasonLockHolder::~CSeasonLockHolder() { Release(); }

int CSeasonLockHolder::Release() {
    // A second Release returns the same count, while a holder that never started or exited early
    // still has its output open and gives -1.
    if (m_pid < 0) return m_output < 0 ? m_holds : -1;
    close(m_control);
    m_control = -1;
    int status = 0;
    waitpid(m_pid, &status, 0);
    m_pid = -1;
    // The child has exited, so the lines still in the pipe can be read without waiting.
    m_holds += ReadLines(m_output, 0);
    close(m_output);
    m_output = -1;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        ADD_FAILURE() << "the lock holder failed (status " << status << ")";
        return -1;
    }
    return m_holds;
}
