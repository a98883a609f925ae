// A second program on a season file: takes its write lock (BEGIN
// IMMEDIATE), writes (so that what others have read goes stale) and holds
// the lock, either until its standard input closes or for hold ms of every
// period ms until then. Writes a line each time it has taken the lock. Used
// by the lock tests through CSeasonLockHolder.
//
//   korvex_lock_holder <file> <hold ms> <period ms>     (period 0: hold until told)

#include <poll.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Waits up to ms (forever when negative) for standard input to close.
bool StopAsked(int ms) {
    pollfd p{0, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) return false;
    char c;
    return read(0, &c, 1) <= 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(
            "Usage: korvex_lock_holder FILE HOLD_MS PERIOD_MS\n\n"
            "A second program on a season file for the lock tests: takes the file's write lock,\n"
            "writes, and holds the lock for HOLD_MS of every PERIOD_MS (0: until standard input\n"
            "closes), printing a line each time it has taken it.\n",
            stdout);
        return 0;
    }
    if (argc != 4) return 2;
    const int hold = std::atoi(argv[2]), period = std::atoi(argv[3]);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return 3;
    sqlite3_busy_timeout(db, 10000);
    for (;;) {
        const auto start = std::chrono::steady_clock::now();
        if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return 4;
        if (sqlite3_exec(db, "UPDATE COMPETITIONS SET ATTENDANCE = ATTENDANCE", nullptr, nullptr, nullptr) != SQLITE_OK)
            return 5;
        std::printf("held\n");
        std::fflush(stdout);
        bool stop = StopAsked(period == 0 ? -1 : hold);
        if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return 6;
        if (stop || period == 0) break;
        const auto used =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        if (StopAsked(std::max<int>(0, period - static_cast<int>(used.count())))) break;
    }
    sqlite3_close(db);
    return 0;
}
