#pragma once
// Holds a season file's write lock from another process, as a second copy of
// the program or any other SQLite program would: the lock tests see what a
// user sees when someone else writes to the season. The other process is a
// program of its own (korvex_lock_holder), not a fork of the test: a fork
// would inherit SQLite's record of the test's own locks on the same file
// and not really lock it.

#include <sys/types.h>

#include <string>

class CSeasonLockHolder {
public:
    // Takes the lock now and keeps it until Release. Returns once it is held.
    static CSeasonLockHolder Until(const std::string& path) { return CSeasonLockHolder(path, 0, 0); }
    // Holds it for holdMs of every periodMs, starting now, until Release.
    // Returns once it is held the first time.
    static CSeasonLockHolder Periodically(const std::string& path, int holdMs, int periodMs) {
        return CSeasonLockHolder(path, holdMs, periodMs);
    }

    CSeasonLockHolder(CSeasonLockHolder&& other) noexcept;
    CSeasonLockHolder& operator=(CSeasonLockHolder&&) = delete;
    ~CSeasonLockHolder();

    // The other process.
    pid_t Pid() const { return m_pid; }
    // True once the other process holds (or has held) the lock.
    bool Held() const { return m_holds > 0; }
    // Lets go of the lock and ends the other process; the number of times it
    // took the lock, or -1 when it failed.
    int Release();

private:
    CSeasonLockHolder(const std::string& path, int holdMs, int periodMs);

    pid_t m_pid = -1;
    int m_control = -1;  // the other process stops when this closes
    int m_output = -1;   // a line per time it took the lock
    int m_holds = 0;
};
