#pragma once
// The temporary file of one atomic write and the folder it is made in
// (AtomicFile.cpp's own): kept apart from it for its length.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>

namespace atomic_file_detail {

// Takes the lock of a file or folder this process has just made, waiting
// for it. False when it was not taken, or when another program's sweep took
// it for a stale one between its making and the lock (then no name links to
// it any more): the caller makes another.
inline bool LockFresh(int fd) {
    int rc;
    while ((rc = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
    }
    struct stat st;
    return rc == 0 && ::fstat(fd, &st) == 0 && st.st_nlink > 0;
}

// The temporary file of one write, locked while it lives and removed unless
// it was renamed into place.
class CTemporary {
public:
    ~CTemporary() {
        if (m_fd >= 0) ::close(m_fd);
        if (!m_name.empty()) ::unlinkat(m_dirFd, m_name.c_str(), 0);
    }
    // Creates and locks a fresh temporary file for `target` in its folder,
    // open as dirFd, made with the permission bits `mode` less the umask (as
    // the kernel makes a file); errno on failure.
    bool Create(int dirFd, const std::filesystem::path& target, unsigned mode) {
        thread_local std::mt19937_64 random(std::random_device{}() ^ static_cast<uint64_t>(::getpid()));
        static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        m_dirFd = dirFd;
        for (int attempt = 0; attempt < 64; ++attempt) {
            std::string name = "." + target.filename().string() + ".XXXXXX";
            for (size_t i = name.size() - 6; i < name.size(); ++i) name[i] = kLetters[random() % 62];
            int fd = ::openat(dirFd, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode & 07777);
            if (fd < 0 && errno == EEXIST) continue;
            if (fd < 0) return false;
            if (LockFresh(fd)) {
                m_fd = fd;
                m_name = name;
                return true;
            }
            ::close(fd);
        }
        errno = EEXIST;
        return false;
    }
    int Fd() const { return m_fd; }
    // Its name in the folder.
    const std::string& Name() const { return m_name; }
    // The file is the target now: nothing to remove.
    void Release() { m_name.clear(); }

private:
    int m_fd = -1, m_dirFd = -1;
    std::string m_name;
};

// A folder held open.
struct SFolderFd {
    int fd = -1;
    bool syncable = true;  // false when opened only to name things in it (it cannot be read)
    ~SFolderFd() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace atomic_file_detail
