#pragma once
// The raw baseline of saving a file whole, for the benchmarks: the bytes
// written to a temporary file beside it with plain POSIX calls, synced,
// renamed over it, and the folder synced, as every save of the program is.

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <string>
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
