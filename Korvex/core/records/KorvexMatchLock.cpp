#include "Korvex/core/records/KorvexMatchLock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>

#include "Platform/Ascii.h"
#include "Platform/FileLock.h"

namespace fs = std::filesystem;

namespace {

// More than any holder line needs; a bigger file is read only this far.
constexpr size_t kMaxLockText = 1024;
constexpr size_t kMaxHostName = 253;
// How often a lock file removed by its holder between this program's opening
// and locking it is looked for again.
constexpr int kAttempts = 8;

struct flock Whole(short type) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;
    return fl;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// What is at a path, as a user is told of it.
std::string KindOf(const struct stat& st) {
    if (S_ISLNK(st.st_mode)) return "a symbolic link";
    if (S_ISFIFO(st.st_mode)) return "a named pipe (FIFO)";
    if (S_ISDIR(st.st_mode)) return "a folder";
    if (S_ISSOCK(st.st_mode)) return "a socket";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "a device";
    if (st.st_nlink != 1) return "a file with " + std::to_string(st.st_nlink) + " names (hard links)";
    return "a file";
}

std::string NotALockFile(const std::string& path, const std::string& kind) {
    return "the lock file \"" + path + "\" is " + kind +
           ", not a lock file this program made; it was left as it is (remove it if nobody should have it there)";
}

// Opens the lock file at path without following a link and without waiting
// on a pipe, and checks that it is a regular file with no other name. -1 when
// it is not (or cannot be opened): *why says so and *err holds the errno of
// a failed open (0 when something else is there).
int OpenLockFile(const std::string& path, int flags, std::string* why, int* err) {
    *err = 0;
    const int fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    struct stat st {};
    if (fd < 0) {
        const int e = errno;
        if ((e == ELOOP || e == EISDIR || e == ENXIO || e == EMLINK) && ::lstat(path.c_str(), &st) == 0 &&
            !S_ISREG(st.st_mode)) {
            if (why) *why = NotALockFile(path, KindOf(st));
            return -1;
        }
        *err = e;
        if (why) *why = "the lock file \"" + path + "\" cannot be opened (" + std::strerror(e) + ")";
        return -1;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1) {
        if (why) *why = NotALockFile(path, KindOf(st));
        ::close(fd);
        return -1;
    }
    return fd;
}

std::string ThisHost() {
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0) return "unknown";
    return name;
}

// The host as far as it is made of the characters a host name holds: the
// text comes from whatever wrote the file, and is shown.
std::string HostPart(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (out.size() >= kMaxHostName || !(IsAsciiAlnum(c) || c == '.' || c == '-')) break;
        out += c;
    }
    return out;
}

template <class T>
T ParseNumber(const std::string& text) {
    T value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

SKorvexMatchHolder ReadHolder(int fd) {
    SKorvexMatchHolder holder;
    char buf[kMaxLockText];
    const ssize_t n = pread(fd, buf, sizeof buf, 0);
    if (n <= 0) return holder;
    std::string text(buf, static_cast<size_t>(n));
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "host")
            holder.host = HostPart(value);
        else if (key == "pid")
            holder.pid = ParseNumber<long>(value);
        else if (key == "since")
            holder.since = static_cast<std::time_t>(ParseNumber<long long>(value));
    }
    return holder;
}

bool WriteHolder(int fd) {
    const std::string text = "host=" + ThisHost() + "\npid=" + std::to_string(getpid()) +
                             "\nsince=" + std::to_string(static_cast<long long>(std::time(nullptr))) + "\n";
    // Over what the last holder wrote, then cut to its length: the file is
    // never emptied before the lock is this program's.
    if (pwrite(fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) return false;
    if (ftruncate(fd, static_cast<off_t>(text.size())) != 0) return false;
    return fsync(fd) == 0;
}

}  // namespace

std::string CKorvexMatchLock::LockPathFor(const std::string& matchFile) { return matchFile + ".lock"; }

CKorvexMatchLock::EResult CKorvexMatchLock::Take(const std::string& matchFile, SKorvexMatchHolder* holder,
                                                 std::string* why) {
    Release();
    const std::string path = LockPathFor(matchFile);
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        int err = 0;
        int fd = OpenLockFile(path, O_RDWR | O_CREAT, why, &err);
        if (fd < 0) {
            if (err == EACCES || err == EROFS || err == EPERM) {
                // A folder this program may not write: it can still learn who
                // holds it.
                std::string ignored;
                int readErr = 0;
                fd = OpenLockFile(path, O_RDONLY, &ignored, &readErr);
                if (fd >= 0) {
                    if (holder) *holder = ReadHolder(fd);
                    ::close(fd);
                }
                if (why) *why = "the lock file \"" + path + "\" cannot be written (" + std::strerror(err) + ")";
            }
            return kFailed;
        }
        struct flock fl = Whole(F_WRLCK);
        if (FileLockCall(fd, F_OFD_SETLK, &fl) != 0) {
            const int e = errno;
            if (e == EAGAIN || e == EACCES) {
                if (holder) *holder = ReadHolder(fd);
                ::close(fd);
                return kTakenByOther;
            }
            ::close(fd);
            if (why) *why = "the lock file \"" + path + "\" cannot be locked (" + std::strerror(e) + ")";
            return IsLockingUnsupported(e) ? kCannotLock : kFailed;
        }
        // The last holder removes the file as it lets go: a lock taken on the
        // file it removed is nobody's business, so the path must still name
        // the file locked here. And a second name given to the file since it
        // was opened would let a write reach elsewhere.
        struct stat held {
        }, named{};
        if (::fstat(fd, &held) != 0 || ::lstat(path.c_str(), &named) != 0 || !SameFile(held, named)) {
            ::close(fd);
            continue;
        }
        if (held.st_nlink != 1) {
            ::close(fd);
            if (why) *why = NotALockFile(path, KindOf(held));
            return kFailed;
        }
        if (!WriteHolder(fd)) {
            const int e = errno;
            ::close(fd);
            if (why) *why = "the lock file \"" + path + "\" cannot be written (" + std::strerror(e) + ")";
            return kFailed;
        }
        m_fd = fd;
        m_path = path;
        return kHeld;
    }
    if (why) *why = "the lock file \"" + path + "\" keeps being replaced by another program";
    return kFailed;
}

CKorvexMatchLock::EResult CKorvexMatchLock::Probe(const std::string& matchFile, SKorvexMatchHolder* holder,
                                                  std::string* why) {
    const std::string path = LockPathFor(matchFile);
    int err = 0;
    const int fd = OpenLockFile(path, O_RDONLY, why, &err);
    if (fd < 0) return err == ENOENT ? kFree : kFailed;
    struct flock fl = Whole(F_WRLCK);
    EResult result = kFree;
    if (FileLockCall(fd, F_OFD_GETLK, &fl) != 0) {
        const int e = errno;
        if (why) *why = "the lock file \"" + path + "\" cannot be locked (" + std::strerror(e) + ")";
        result = IsLockingUnsupported(e) ? kCannotLock : kFailed;
    } else if (fl.l_type != F_UNLCK) {
        if (holder) *holder = ReadHolder(fd);
        result = kTakenByOther;
    }
    ::close(fd);
    return result;
}

void CKorvexMatchLock::Release() {
    if (m_fd < 0) return;
    // Removed while still locked, and only while it is the file locked here:
    // a program that opened it just before waits on nothing (the lock is
    // never waited for) and, finding the path gone once it locks, makes a
    // new one.
    struct stat held {
    }, named{};
    if (::fstat(m_fd, &held) == 0 && ::lstat(m_path.c_str(), &named) == 0 && SameFile(held, named))
        ::unlink(m_path.c_str());
    ::close(m_fd);
    m_fd = -1;
    m_path.clear();
}

std::string CKorvexMatchLock::Describe(const SKorvexMatchHolder& holder) {
    std::string text = "host " + (holder.host.empty() ? std::string("unknown") : holder.host);
    if (holder.pid > 0) text += ", process " + std::to_string(holder.pid);
    if (holder.since > 0) {
        std::tm local{};
        char when[32] = {};
        if (localtime_r(&holder.since, &local) && std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local))
            text += std::string(", since ") + when;
    }
    return text;
}
