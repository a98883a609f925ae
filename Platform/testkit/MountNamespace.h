#pragma once
// A mount namespace of the process's own, in which a test may mount a small
// disk (a tmpfs of a few megabytes) or make one read-only without touching
// the system's mounts.

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

// Enters a mount namespace of this process's own, whose mounts are not
// shared with the system's: as root, or through a user namespace where the
// system allows one (then only in a process of one thread). False when
// neither can be had.
inline bool OwnMountNamespace() {
    const auto put = [](const char* file, const std::string& text) {
        const int fd = open(file, O_WRONLY);
        const bool ok = fd >= 0 && write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        if (fd >= 0) close(fd);
        return ok;
    };
    if (unshare(CLONE_NEWNS) != 0) {
        const uid_t uid = getuid();
        const gid_t gid = getgid();
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
        put("/proc/self/setgroups", "deny");
        if (!put("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !put("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
            return false;
    }
    return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// A folder whose contents were moved onto a tmpfs of their own, unmounted
// when this goes.
struct SSmallDisk {
    std::string folder;
    std::string error;  // why the disk could not be made; empty when it was
    SSmallDisk() = default;
    SSmallDisk(const SSmallDisk&) = delete;
    SSmallDisk& operator=(const SSmallDisk&) = delete;
    ~SSmallDisk() {
        if (error.empty() && !folder.empty()) umount2(folder.c_str(), MNT_DETACH);
    }
};

// Puts a folder's files on a tmpfs of `size` ("16m") mounted over it, in the
// process's own mount namespace (OwnMountNamespace must have been entered),
// so that the program under test meets a disk that fills.
inline void MoveOntoSmallDisk(const std::string& folder, const std::string& size, SSmallDisk& disk) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path copy = fs::path(folder).parent_path() / (fs::path(folder).filename().string() + ".before-disk");
    fs::copy(folder, copy, fs::copy_options::recursive, ec);
    if (ec) {
        disk.error = "cannot copy " + folder + ": " + ec.message();
        return;
    }
    disk.folder = folder;
    if (mount("tmpfs", folder.c_str(), "tmpfs", 0, ("size=" + size).c_str()) != 0) {
        disk.error = std::string("cannot mount a tmpfs on ") + folder + ": " + std::strerror(errno);
        return;
    }
    fs::copy(copy, folder, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    if (ec) disk.error = "cannot copy onto the small disk: " + ec.message();
}

// Fills the disk that holds `folder` with a file of its own, so that the next
// write of the program under test meets a full disk.
inline void FillDisk(const std::string& folder) {
    std::ofstream filler(folder + "/filler", std::ios::binary);
    const std::string block(4096, 'x');
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {
    }
}
