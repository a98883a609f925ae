#pragma once
// Makes the match file's watch behave while the scope lives as on a file
// system of another type (a network one), or as when no inotify instance is
// left: for tests of the fallback that reads the file.

#include "Korvex/core/pbp/KorvexMatchFileWatch.h"

class CMatchFileWatchFaultScope {
public:
    explicit CMatchFileWatchFaultScope(const SMatchFileWatchFault& fault) { SetMatchFileWatchFault(fault); }
    ~CMatchFileWatchFaultScope() { SetMatchFileWatchFault({}); }
    CMatchFileWatchFaultScope(const CMatchFileWatchFaultScope&) = delete;
    CMatchFileWatchFaultScope& operator=(const CMatchFileWatchFaultScope&) = delete;
};
