#pragma once
// Forked copies of the test process, for tests of what several processes or
// a killed one do to a shared file.

#include <sys/types.h>

#include <functional>
#include <vector>

struct SChildEnd {
    bool exited = false;    // returned from its body
    int code = -1;          // the body's result when it exited
    int signal = 0;         // the signal that ended it, otherwise
    bool timedOut = false;  // still running at the time limit (then killed)
};

// Runs `body` in a fork of this process; its result becomes the exit code
// (an exception gives 99). The child leaves with _exit: no test teardown runs
// in it.
pid_t StartChild(const std::function<int()>& body);
// Waits for a child for at most `timeoutMs` (times the tests' slowness
// factor, Slowness.h); one still running then is killed.
SChildEnd WaitForChild(pid_t pid, int timeoutMs);
// StartChild then WaitForChild.
SChildEnd RunInChild(const std::function<int()>& body, int timeoutMs);
// Runs each body in its own child, all released at the same moment (so that
// they really overlap), and waits for them all.
std::vector<SChildEnd> RunTogether(const std::vector<std::function<int()>>& bodies, int timeoutMs);
