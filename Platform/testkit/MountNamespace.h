#pragma once
// A mount namespace of the process's own, in which a test may mount a small
// disk (a tmpfs of a few megabytes) or make one read-only without touching
// the system's mounts.

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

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
