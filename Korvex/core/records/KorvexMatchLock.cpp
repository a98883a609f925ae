#include "Korvex/core/records/KorvexMatchLock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// More than any holder line needs; a bigger file is read only this far.
constexpr size_t kMaxLockText = 1024;
constexpr size_t kMaxHostName = 64;

bool LockWhole(int fd) {
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;
    return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

std::string ThisHost() {
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0) return "unknown";
    return name;
}

// Printable ASCII only: the text comes from whatever wrote the file.
std::string Printable(const std::string& text, size_t max) {
    std::string out;
    for (char c : text) {
        if (out.size() >= max) break;
        if (c >= 0x20 && c < 0x7f) out += c;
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
            holder.host = Printable(value, kMaxHostName);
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
    if (ftruncate(fd, 0) != 0) return false;
    if (pwrite(fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) return false;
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
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        // A folder this program may not write: it can still learn who holds it.
        const int err = errno;
        fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            if (holder) *holder = ReadHolder(fd);
            close(fd);
        }
        if (why) *why = "the lock file \"" + path + "\" cannot be written (" + std::strerror(err) + ")";
        return kFailed;
    }
    if (!LockWhole(fd)) {
        const int err = errno;
        if (err == EAGAIN || err == EACCES) {
            if (holder) *holder = ReadHolder(fd);
            close(fd);
            return kTakenByOther;
        }
        close(fd);
        if (why) *why = "the lock file \"" + path + "\" cannot be locked (" + std::strerror(err) + ")";
        return kFailed;
    }
    if (!WriteHolder(fd)) {
        const int err = errno;
        close(fd);
        if (why) *why = "the lock file \"" + path + "\" cannot be written (" + std::strerror(err) + ")";
        return kFailed;
    }
    m_fd = fd;
    return kHeld;
}

void CKorvexMatchLock::Release() {
    if (m_fd < 0) return;
    // The file stays: removing it would let a third program lock a new file
    // while a second one still waits on the old one.
    close(m_fd);
    m_fd = -1;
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
