#include "Korvex/core/pbp/KorvexMatchFileWatch.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>

namespace {

// Our own rename, and whatever anyone else does to the file: an open (a
// reader, or a writer about to write or map it), a write, a truncation, a
// change of mode, times or links, a close after writing, a rename or removal.
constexpr uint32_t kWatchedEvents = IN_OPEN | IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVE_SELF | IN_DELETE_SELF;

std::mutex g_watchFaultMutex;
SMatchFileWatchFault g_watchFault;
std::atomic<uint64_t> g_watchAnswers{0};

SMatchFileWatchFault CurrentWatchFault() {
    std::lock_guard<std::mutex> lock(g_watchFaultMutex);
    return g_watchFault;
}

bool IsSameInode(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool IsSameTime(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

}  // namespace

CKorvexMatchFileWatch::~CKorvexMatchFileWatch() {
    Drop();
    if (m_inotify >= 0) ::close(m_inotify);
}

bool CKorvexMatchFileWatch::SeesEveryWriter(int64_t fileSystemType) {
    switch (static_cast<uint32_t>(fileSystemType)) {
        case 0xEF53u:      // ext2, ext3, ext4
        case 0x58465342u:  // xfs
        case 0x9123683Eu:  // btrfs
        case 0x01021994u:  // tmpfs
        case 0xF2F52010u:  // f2fs
        case 0x3153464Au:  // jfs
        case 0xCA451A4Eu:  // bcachefs
            return true;
        default:  // NFS, SMB/CIFS, FUSE, 9p, overlays, and anything unknown
            return false;
    }
}

void CKorvexMatchFileWatch::Arm(int fd) {
    Drop();
    const SMatchFileWatchFault fault = CurrentWatchFault();
    if (fault.noInotify) return;
    if (m_inotify < 0) m_inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_inotify < 0) return;  // out of instances: the bytes are compared
    // The writer's descriptor names the new file whatever its name is now.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    m_fd = ::open(self.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0) return;
    m_watch = ::inotify_add_watch(m_inotify, self.c_str(), kWatchedEvents);
    if (m_watch < 0 || ::fstat(m_fd, &m_st) != 0) {
        Drop();
        return;
    }
    // The file system's type, asked once for each device.
    if (!m_typeKnown || m_typeDevice != m_st.st_dev) {
        struct statfs fs;
        m_typeKnown = ::fstatfs(m_fd, &fs) == 0;
        m_typeDevice = m_st.st_dev;
        m_type = m_typeKnown ? static_cast<int64_t>(fs.f_type) : 0;
    }
    if (!m_typeKnown || !SeesEveryWriter(fault.fileSystemType ? fault.fileSystemType : m_type)) Drop();
}

void CKorvexMatchFileWatch::Settle(const std::string& path) {
    if (m_watch < 0) return;
    // Once the path names the kept file, what a look at the path shows is
    // that file as it is.
    struct stat named;
    if (!Drain(IN_MOVE_SELF | IN_CLOSE_WRITE) || ::lstat(path.c_str(), &named) != 0 || !IsSameInode(named, m_st)) {
        Drop();
        return;
    }
    m_st = named;
    m_settled = true;
}

void CKorvexMatchFileWatch::Drop() {
    m_settled = false;
    if (m_watch >= 0) ::inotify_rm_watch(m_inotify, m_watch);
    m_ended = m_watch >= 0 ? m_watch : m_ended;
    m_watch = -1;
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

bool CKorvexMatchFileWatch::Unchanged(const std::string& path) {
    if (!m_settled) return false;
    struct stat now;
    const bool same = Drain(0) && ::lstat(path.c_str(), &now) == 0 && IsSameInode(now, m_st) &&
                      now.st_size == m_st.st_size && now.st_nlink == m_st.st_nlink &&
                      IsSameTime(now.st_mtim, m_st.st_mtim) && IsSameTime(now.st_ctim, m_st.st_ctim);
    // An event once read is gone from the queue: the watch cannot answer
    // again until the next save.
    if (!same) {
        Drop();
        return false;
    }
    g_watchAnswers.fetch_add(1, std::memory_order_relaxed);
    return true;
}

bool CKorvexMatchFileWatch::Drain(uint32_t expected) {
    // The kernel gives as many events as fit: a read that left room for
    // one more, of the longest kind, emptied the queue.
    constexpr size_t kLongest = sizeof(struct inotify_event) + NAME_MAX + 1;
    alignas(struct inotify_event) char buffer[4096];
    bool onlyExpected = true;
    for (;;) {
        const ssize_t got = ::read(m_inotify, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return onlyExpected && errno == EAGAIN;
        if (got == 0) return false;
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + at);
            // What the watch of the file before still said, up to its end,
            // is of that file alone.
            const bool before = event->wd == m_ended && m_ended != m_watch;
            if (!before && (event->wd != m_watch || (event->mask & ~expected) != 0)) onlyExpected = false;
            at += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
        }
        if (static_cast<size_t>(got) + kLongest <= sizeof buffer) return onlyExpected;
    }
}

void SetMatchFileWatchFault(const SMatchFileWatchFault& fault) {
    std::lock_guard<std::mutex> lock(g_watchFaultMutex);
    g_watchFault = fault;
}

uint64_t CountMatchFileWatchAnswers() { return g_watchAnswers.load(std::memory_order_relaxed); }
