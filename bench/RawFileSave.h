#pragma once
// The raw baseline of saving a file whole, for the benchmarks: the bytes
// written to a temporary file beside it with plain POSIX calls, synced,
// renamed over it, and the folder synced, as every save of the program is.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

inline bool RawSaveFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::string temp = path + ".XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0) return false;
    bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) && ::fsync(fd) == 0;
    ::close(fd);
    ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dir < 0) return false;
    ok = ok && ::fsync(dir) == 0;
    ::close(dir);
    return ok;
}

namespace raw_file_save {

inline bool SyncFolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dir < 0) return false;
    const bool ok = ::fsync(dir) == 0;
    ::close(dir);
    return ok;
}

}  // namespace raw_file_save

// A page saved as a report is: a temporary file beside it (".NAME.XXXXXX")
// given the page's permissions, the bytes, its sync, the rename, the
// folder's sync.
inline bool RawSavePage(const std::string& path, std::string_view bytes, mode_t mode = 0644) {
    const size_t slash = path.find_last_of('/');
    std::string temp = slash == std::string::npos
                           ? "." + path + ".XXXXXX"
                           : path.substr(0, slash + 1) + "." + path.substr(slash + 1) + ".XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0) return false;
    bool ok = ::fchmod(fd, mode) == 0 &&
              ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) && ::fsync(fd) == 0;
    ::close(fd);
    ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    return raw_file_save::SyncFolderOf(path) && ok;
}

// Pages put in place together, `perSync` at a time, as a print run puts
// its pages: each written whole into a staging folder beside them with its
// permissions and nothing synced, then one sync of the file system, each
// renamed over its page, the folder synced and the staging folder removed.
inline bool RawSavePagesTogether(const std::vector<std::pair<std::string, std::string>>& pages, size_t perSync,
                                 mode_t mode = 0644) {
    bool ok = true;
    for (size_t from = 0; ok && from < pages.size(); from += perSync) {
        const size_t to = std::min(pages.size(), from + perSync);
        const std::string& first = pages[from].first;
        const size_t slash = first.find_last_of('/');
        std::string staging =
            (slash == std::string::npos ? std::string() : first.substr(0, slash + 1)) + ".export.XXXXXX";
        if (!::mkdtemp(staging.data())) return false;
        std::vector<std::string> staged;
        for (size_t i = from; ok && i < to; ++i) {
            staged.push_back(staging + "/" + std::to_string(i - from));
            const int fd = ::open(staged.back().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd < 0) return false;
            const std::string& bytes = pages[i].second;
            ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
                 ::fchmod(fd, mode) == 0;
            ::close(fd);
        }
        const int d = ::open(staging.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ok = ok && d >= 0 && ::syncfs(d) == 0;
        if (d >= 0) ::close(d);
        for (size_t i = from; ok && i < to; ++i) ok = ::rename(staged[i - from].c_str(), pages[i].first.c_str()) == 0;
        ok = ok && raw_file_save::SyncFolderOf(first) && ::rmdir(staging.c_str()) == 0;
    }
    return ok;
}
