#include "Platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>

namespace fs = std::filesystem;

namespace {

std::mutex g_faultLock;
SAtomicFileFault g_fault;

SAtomicFileFault CurrentFault() {
    std::lock_guard<std::mutex> lock(g_faultLock);
    return g_fault;
}

int Fail(std::string* error, const std::string& path, int err) {
    if (error) *error = "\"" + path + "\": " + std::strerror(err);
    return 0;
}

}  // namespace

void SetAtomicFileFault(const SAtomicFileFault& fault) {
    std::lock_guard<std::mutex> lock(g_faultLock);
    g_fault = fault;
}

void ClearAtomicFileFault() { SetAtomicFileFault(SAtomicFileFault()); }

int WriteFileAtomic(const std::string& path, const std::string& data, std::string* error, unsigned mode) {
    const SAtomicFileFault fault = CurrentFault();
    fs::path target(path);
    fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    std::string temp = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    int fd = ::mkstemp(temp.data());
    if (fd < 0) return Fail(error, path, errno);
    mode_t mask = ::umask(0);
    ::umask(mask);
    bool ok = ::fchmod(fd, static_cast<mode_t>(mode) & ~mask) == 0;
    int err = ok ? 0 : errno;
    size_t done = 0;
    while (ok && done < data.size()) {
        size_t want = data.size() - done;
        if (fault.failAfterBytes >= 0) {
            size_t room =
                static_cast<size_t>(fault.failAfterBytes) > done ? static_cast<size_t>(fault.failAfterBytes) - done : 0;
            if (room == 0) {
                ok = false;
                err = ENOSPC;
                break;
            }
            want = std::min(want, room);
        }
        ssize_t n = ::write(fd, data.data() + done, want);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            err = n < 0 ? errno : EIO;
            break;
        }
        done += static_cast<size_t>(n);
    }
    if (ok && (fault.failSync || ::fsync(fd) != 0)) {
        ok = false;
        err = fault.failSync ? EIO : errno;
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && (fault.failRename || ::rename(temp.c_str(), path.c_str()) != 0)) {
        ok = false;
        err = fault.failRename ? EIO : errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return Fail(error, path, err);
    }
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return 1;
}
