#pragma once
// The CPU time this process has used so far, user and system, all threads:
// read before and after a piece of work, it tells the work's CPU beside its
// wall time (waiting on the disk shows as the difference).

#include <sys/resource.h>

inline long ProcessCpuMs() {
    rusage use{};
    ::getrusage(RUSAGE_SELF, &use);
    return (use.ru_utime.tv_sec + use.ru_stime.tv_sec) * 1000L + (use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1000L;
}
