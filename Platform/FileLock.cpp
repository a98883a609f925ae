/*
 * Routes every lock call through one function. A process-wide fault makes that function fail with
 * a chosen errno, and a call interrupted by a signal is retried.
 */
#include "Platform/FileLock.h"

#include <fcntl.h>

#include <atomic>
#include <cerrno>

namespace {

std::atomic<int> g_lockFault{0};

}  // namespace

int FileLockCall(int fd, int cmd, struct flock* lock) {
    if (const int fault = g_lockFault.load()) {
        errno = fault;
        return -1;
    }
    int rc;
    // Retried while EINTR. Any other failure returns -1 with errno kept.
    while ((rc = ::fcntl(fd, cmd, lock)) != 0 && errno == EINTR) {
    }
    return rc;
}

bool IsLockingUnsupported(int error) { return error == ENOLCK || error == EOPNOTSUPP || error == EINVAL; }

void SetFileLockFault(int error) { g_lockFault.store(error); }
